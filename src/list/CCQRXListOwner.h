// The events a record list (CCQRXList) raises to the window that places it.
//
// A window handles an event by overriding it; every default is the answer
// of an unhandled event (false, the empty text, 0, no array, no
// dictionary), and the list then goes on with its own behaviour. A handler
// that answers true takes the action over. Where the list's rule depends on
// whether the window handled an event at all, the answer is a
// std::optional (nullopt: not handled).
//
// The placing window is not the list's page-control owner (SetOwner, which
// only the edit-record button uses); it registers here with
// CCQRXList::setListOwner. An owner detaches itself from its lists when it
// is destroyed, since Qt deletes a window's children after the window's
// own destructor has run.
#pragma once

#include "db/QRXDatabase.h"
#include "db/engine/DatabaseRecord.h"
#include "db/engine/RecordSet.h"
#include "grid/CommonListBoxOwner.h"
#include "grid/GridTypes.h"

#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class CCQRXList;
class QMimeData;
class QRXPageWindowInterface;
class QRXSelection;

class CCQRXListOwner {
public:
  CCQRXListOwner() = default;
  CCQRXListOwner(const CCQRXListOwner&) = delete;
  CCQRXListOwner& operator=(const CCQRXListOwner&) = delete;
  virtual ~CCQRXListOwner();

  // 1–5: geometry, opening and the list's database.
  virtual void Resizing(CCQRXList&) {}
  virtual void Resized(CCQRXList&) {}
  virtual void AdaptColumns(CCQRXList&) {}
  virtual void WindowBeforeEditing(CCQRXList&) {}
  // A database of the window's choice for the list; none keeps the list's
  // own registry index.
  virtual QRXDatabasePtr HandleSpecificQRXDatabase(CCQRXList&) { return nullptr; }
  // 6: true: the window opened the record itself.
  virtual bool HandleOpenPageWindow(CCQRXList&, qint64 /*databaseIndex*/, const QString& /*table*/, qint64 /*rowID*/) {
    return false;
  }
  // 7: the condition that takes the permanent clause's place; "" keeps it.
  virtual QString ReplacePermanentWhereClause(CCQRXList&, const QString& /*clause*/) { return QString(); }
  // 8–11: "Set Value to Selection".
  virtual QString SelectionSetValue_HandleChooseValue(CCQRXList&, const QString& /*field*/) { return QString(); }
  virtual QString SelectionSetValue_FieldForDisplayedField(CCQRXList&, const QString& /*field*/) { return QString(); }
  virtual std::optional<QStringList> SelectionSetValue_ValuesForField(CCQRXList&, const QString& /*field*/) {
    return std::nullopt;
  }
  virtual std::optional<QStringList> SelectionSetValue_FieldsList(CCQRXList&, const std::vector<qint64>& /*rowIDs*/) {
    return std::nullopt;
  }
  // 12: true: the window did the switch to the related table. rows: the
  // selected ids, or the list's filter as a lazily filled selection.
  virtual bool specificSwitchTo(CCQRXList&, const QString& /*table*/, const std::shared_ptr<QRXSelection>& /*rows*/) {
    return false;
  }
  // 13: the drag of rows out of the list; true: the window filled it.
  virtual bool SpecifyDragItem(CCQRXList&, QMimeData& /*dragItem*/) { return false; }
  // 14: default values of a record about to be inserted.
  virtual void AddRecordDefaultValues(CCQRXList&, DatabaseRecord& /*record*/) {}
  // 15: the records shown before an inversion.
  virtual void AfterInvertSelection(CCQRXList&, const std::shared_ptr<QRXSelection>& /*before*/) {}
  // 16: "SELECTION" or "RECORDS".
  virtual void changeRecords(CCQRXList&, const QString& /*what*/) {}
  // 17: a son record edited while its father page is not saved.
  virtual void DoTreatmentOfUnsavedQRXPageWindow(CCQRXList&, QRXPageWindowInterface* /*page*/,
                                                 DatabaseRecord& /*record*/) {}
  // 18: one aggregate value (index from 1) for the window to show.
  virtual void DispatchAggregateColumns(CCQRXList&, qint64 /*index*/, const QString& /*expression*/,
                                        const DatabaseField& /*value*/) {}
  // 19: true: the window duplicated the record itself.
  virtual bool HandleDuplicateEvent(CCQRXList&, qint64 /*databaseIndex*/, const QString& /*table*/, qint64 /*rowID*/) {
    return false;
  }
  virtual void AfterCellAction(CCQRXList&, qint64 /*row*/, qint64 /*column*/, qint64 /*rowID*/) {}
  virtual void TableDropped(CCQRXList&, const QString& /*table*/, const std::vector<qint64>& /*rowIDs*/) {}
  // 22: the grid's selection changed and the held row ids follow it.
  virtual void Change(CCQRXList&) {}
  // 23, 24: the values of an in-cell editor (row id -1: the row has none).
  virtual std::optional<ChoiceDictionary> ValuesForPopupMenu(CCQRXList&, qint64 /*row*/, qint64 /*column*/,
                                                             qint64 /*rowID*/) {
    return std::nullopt;
  }
  virtual std::optional<ChoiceDictionary> ValuesForCombobox(CCQRXList&, qint64 /*row*/, qint64 /*column*/,
                                                            qint64 /*rowID*/) {
    return std::nullopt;
  }
  // 25: true: the window writes the edited cell itself.
  virtual bool BeforeCellAction(CCQRXList&, qint64 /*row*/, qint64 /*column*/, qint64 /*rowID*/) { return false; }
  // 26: true: the window takes the dropped file.
  virtual bool folderItemDroppedonList(CCQRXList&, const QString& /*filePath*/) { return false; }
  // 27, 28: true: the window adds (deletes) itself.
  virtual bool ClicPlusButton(CCQRXList&) { return false; }
  virtual bool ClicMoinsButton(CCQRXList&) { return false; }
  // 29: the value the copy of a duplicated record gets; nullopt keeps it.
  virtual std::optional<QVariant> DuplicateFieldNewValue(CCQRXList&, const QString& /*table*/, const QString& /*field*/,
                                                         const QVariant& /*value*/, qint64 /*rowID*/) {
    return std::nullopt;
  }
  // 30: the expression to sort by for a clicked heading; "" keeps the column's.
  virtual QString FieldForHeaderPressed(CCQRXList&, qint64 /*column*/, const QString& /*columns*/,
                                        const QString& /*field*/) {
    return QString();
  }
  virtual void Close(CCQRXList&) {}
  // 32: true: the window refreshed the list after a data change.
  virtual bool dataChanged(CCQRXList&) { return false; }
  // 33: paints a "GRAW" cell.
  virtual void FormatGraphicRawCell(CCQRXList&, GridGraphics& /*g*/, const QString& /*text*/, qint64 /*row*/,
                                    qint64 /*column*/) {}
  // 34: the text of a "RAW" or "[code]" cell; nullopt: not handled.
  virtual std::optional<QString> FormatRawCell(CCQRXList&, RecordSet& /*recordSet*/, qint64 /*row*/, qint64 /*column*/,
                                               const QString& /*value*/, const QString& /*code*/) {
    return std::nullopt;
  }
  // 35: a search condition of the window's own ("" for none).
  virtual QString ComposeSQLSearch(CCQRXList&, const QString& /*whereClause*/, const QString& /*parameters*/) {
    return QString();
  }
  // 36: the list is set up.
  virtual void Open(CCQRXList&) {}
  // 37–38: links made by a drop.
  virtual void BeforeUpdate1NLink(CCQRXList&, const QString& /*table*/, RecordSet& /*row*/) {}
  virtual void BeforeCreateNNLink(CCQRXList&, const QString& /*linkTable*/, const QString& /*linkedTable*/,
                                  qint64 /*rowID*/, DatabaseRecord& /*linkRow*/) {}
  // 39–41: duplication.
  virtual bool RejectDuplicateRecord(CCQRXList&, qint64 /*rowID*/) { return false; }
  virtual void AfterDuplicateRecord(CCQRXList&, const QString& /*table*/, qint64 /*rowID*/, qint64 /*newRowID*/) {}
  virtual std::optional<QStringList> FieldsForFindDuplicates(CCQRXList&) { return std::nullopt; }
  // 42: true refuses the drop.
  virtual bool RejectDrop(CCQRXList&, const QMimeData& /*dragItem*/, qint64 /*action*/, const QString& /*table*/,
                          const std::vector<qint64>& /*rowIDs*/) {
    return false;
  }
  // 43–46: merge and deletion.
  virtual bool MergeRecordsPossible(CCQRXList&, const std::vector<qint64>& /*rowIDs*/) { return false; }
  virtual void MergeRecord(CCQRXList&, qint64 /*mergedRowID*/, qint64 /*keptRowID*/) {}
  virtual void AfterDeleteRecord(CCQRXList&, qint64 /*rowID*/) {}
  virtual void BeforeDeleteRecord(CCQRXList&, qint64 /*rowID*/) {}

private:
  friend class CCQRXList;
  std::vector<QPointer<CCQRXList>> mLists;  // the lists that report here
};
