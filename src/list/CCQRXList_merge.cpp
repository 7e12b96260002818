// CCQRXList: merging records. The user confirms, the owner agrees
// (MergeRecordsPossible), the user picks the master record in the
// multi-column chooser, and every other record is handed to the owner
// (MergeRecord) and then deleted as one record.
//
// The list moves no data itself: re-pointing the rows of other tables and
// carrying values over to the master are the owner's work. No transaction
// spans the merge: each deletion commits by itself, so the records merged
// before a failure stay merged, and a record another user holds is kept
// (the deletion says so). The command deletes records, so it asks what
// the delete command asks (the list's flags and the delete right) where it
// runs, besides the merge flag the menu enabling shows.
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "list/EventLoopYield.h"
#include "list/ListReading.h"
#include "records/SQLText.h"

namespace {

// The rows of the chooser: one cell per field of the layout's column list
// (program SQL; selected as the list's reading gives it, so a field the
// user may not read shows empty), the record's id as its tag. A query that
// fails leaves the chooser empty, so only Cancel is left.
struct ChooserRows {
  QStringList headings;
  std::vector<QStringList> rows;
  QList<qint64> tags;
};

ChooserRows chooserRows(QRXDatabase& database, const QString& modelTable, const QString& fields,
                        const QString& selectedFields, const std::vector<qint64>& ids, const QString& filterSubSelect) {
  ChooserRows chooser;
  chooser.headings = fields.split(u',');
  const std::shared_ptr<QRXTable> table = database.GetTable(modelTable);
  if (!table || !table->Names().namesRows()) return chooser;
  const RecordNames& names = table->Names();
  const RecordSetPtr records = database.SQLSelect(
      QStringLiteral("SELECT ") + names.idExpression(QString()) + QStringLiteral(" as rowid,") + selectedFields +
      QStringLiteral(" FROM ") + table->SQLName() + QStringLiteral(" WHERE ") +
      QRXDatabaseModule::SQLRestrictionToRows(names, QString(), ids, filterSubSelect));
  if (!records) return chooser;
  names.nameRows(*records, 1);
  EventLoopYield yield;
  const qint64 columns = chooser.headings.size();
  for (records->MoveFirst(); !records->IsEOF(); records->MoveNext()) {
    QStringList cells;
    for (qint64 column = 2; column <= columns + 1; ++column) cells << records->IdxField(column).StringValue();
    chooser.rows.push_back(cells);
    chooser.tags << records->IdxField(1).IntegerValue();
    yield.pass();
  }
  return chooser;
}

}  // namespace

bool CCQRXList::_EditionMergeRecords_Action() {
  if (IsIncludedList()) return false;
  const QString table = modelTableName();
  if (!mCanMerge || !mCanDeleteRecord || mDatabase == nullptr || !canDeleteRecordsIn(table)) return true;

  const QPointer<CCQRXList> self(this);
  const qint64 count = HasSelection() ? mSelectedRowIDs->Count() : mActualRecordCount;
  const bool confirmed = Utilitaires::ConfirmerCaution(
      kMergeRecordsConfirmation() + QString::number(count) + kMergeRecordsConfirmationEndSentence(), QString(),
      QString());
  if (!self || !confirmed) return true;

  const bool selected = HasSelection();
  const std::vector<qint64> ids = mergedRowIDs();
  if (!self || !owner().MergeRecordsPossible(*this, ids) || !self) return true;

  // Without a selection the records are the list's filter: beyond a few,
  // the chooser's query names them by the filter's own query.
  const QString filter = selected ? QString() : filterKeySubSelect();
  const ChooserRows chooser = chooserRows(*mDatabase, table, mFieldsForMergeSelection,
                                          columnReading().selectedColumnsOf(mFieldsForMergeSelection), ids, filter);
  if (!self) return true;
  const qint64 master = Utilitaires::SelectRowFromColumns(kMergeRecordsChooseMessage(), chooser.headings, chooser.rows,
                                                          chooser.tags);
  if (!self) return true;

  if (master > 0) {
    EventLoopYield yield;
    for (const qint64 id : ids) {
      if (id == master) continue;
      owner().MergeRecord(*this, id, master);
      if (!self) return true;
      DeleteRecord(mListDatabaseIndex, table, id);
      if (!self) return true;
      yield.pass();
      if (!self) return true;
    }
  }
  RedrawListbox(true, false);
  owner().changeRecords(*this, QStringLiteral("RECORDS"));
  return true;
}

// The selected ids in the order the selection holds them, else every id of
// the list's filter: the records the question counted.
std::vector<qint64> CCQRXList::mergedRowIDs() {
  if (!HasSelection()) return GetActualListOfRowID();
  std::vector<qint64> ids;
  ids.reserve(static_cast<size_t>(mSelectedRowIDs->Count()));
  const QPointer<CCQRXList> self(this);
  const QRXSelectionPtr selection = mSelectedRowIDs;
  EventLoopYield yield;
  selection->MoveFirst();
  do {
    ids.push_back(selection->Current());
    yield.pass();
  } while (self && !selection->MoveNext());
  return ids;
}
