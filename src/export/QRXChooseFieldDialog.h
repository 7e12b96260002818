// QRXChooseFieldDialog: the field chooser. A modal window in which the user
// checks the fields an export writes: the fields of a start table and,
// through its many-to-one and one-to-one links, the fields of the tables
// they point to, as deep as the user opens them. OK leaves the choice in
// `result`, the checked rows' texts joined by "|" (bare column names for
// the start table, "[table]column" for linked fields); Cancel, Escape and
// the close box leave "".
//
// The exports reach it through QRXDatabaseModule::QRXChooseLinkedFields,
// which the export layer's registration points at it. A caller makes one,
// calls a Constructor, puts its prompt into Message, runs it modally and
// reads result.
//
// The rules of the tree (rows, opening and closing, checks, the three lists
// of entries, restoring) are qrxexport::LinkedFieldTree; ListReponses, a
// QTreeWidget, mirrors it. Rows are made only when a folder opens; check
// changes made by code never reach AddOrRemoveCell. The Save and Open
// buttons keep the lists in .import-export files (ChooserModelFiles.h);
// QRXChooseFieldDialog_files.cpp holds them.
//
// Its controls are a layout table (chooserDesign) built by the designed
// windows' builder; the table's order is the tab order.
#pragma once

#include "db/QRXDatabase.h"
#include "export/ChooserModelFiles.h"
#include "export/LinkedFieldTree.h"
#include "platform/Localization.h"
#include "windows/DesignLayout.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
namespace qrxusers {
class Canvas;
}

namespace qrxexport {

namespace classes {
// The chooser's list: a tree of one column whose check boxes and moves the
// dialog handles.
inline constexpr char ChooseFieldList[] = "ChooseFieldList";
}  // namespace classes

// A tree list whose drop the window decides: a row dropped within the list
// is handed to dropRow with its new position among the shown rows, and the
// list itself moves nothing.
class ChooseFieldList : public QTreeWidget {
  Q_OBJECT
public:
  explicit ChooseFieldList(QWidget* parent = nullptr);
  std::function<void(int position)> dropRow;

  // The rows in the order shown, whatever their depth.
  QTreeWidgetItem* itemOfRow(int row) const;
  int rowOfItem(const QTreeWidgetItem* item) const;
  int rowCount() const;
  // The position a drop at the point gives: before the row under its upper
  // half, after it under its lower half, at the end below the last row.
  int dropPosition(const QPoint& point) const;

protected:
  void dropEvent(QDropEvent* event) override;
};

// Registers the export layer's control classes (the list above) unless a
// program registered its own under the same name.
void registerExportControlClasses();

}  // namespace qrxexport

class QRXChooseFieldDialog : public QDialog {
  Q_OBJECT
public:
  QRX_TEXT(QRXChooseFieldDialog, kCheckAll, "Check All");
  QRX_TEXT(QRXChooseFieldDialog, kImportExport, "Import-Export");
  QRX_TEXT(QRXChooseFieldDialog, kTheTableDoesNotExist, "The table does not exist");
  QRX_TEXT(QRXChooseFieldDialog, kThisExportHasBeenMadeForTheTable, "This export model has been made for the table ");
  QRX_TEXT(QRXChooseFieldDialog, kWrongFileFormat, "This file is not an export model.");
  // The model files' own failures: the file's path and the reason follow.
  QRX_TEXT(QRXChooseFieldDialog, kTheModelCouldNotBeSaved, "The export model could not be saved.");
  QRX_TEXT(QRXChooseFieldDialog, kTheModelCouldNotBeRead, "The export model could not be read.");
  QRX_TEXT(QRXChooseFieldDialog, kNotUTF8Text, "not UTF-8 text");
  QRX_TEXT(QRXChooseFieldDialog, kTooLarge, "larger than any export model");
  // Entries of a model naming a table or column the database lacks; the
  // entries follow, one a line.
  QRX_TEXT(QRXChooseFieldDialog, kFieldsLeftOut, "These fields of the export model no longer exist and were left out.");
  // The design's fixed texts.
  static constexpr char kMessagePlaceholder[] = "message";
  static constexpr char kSaveHelp[] = "Enregistre une sélection de champs dans un fichier sur le disque.";
  static constexpr char kOpenHelp[] = "Charge une sélection de champs précédemment enregistrée sur le disque.";

  static constexpr int kWidth = 394;
  static constexpr int kHeight = 324;
  static constexpr int kMinWidth = 332;
  static constexpr int kMinHeight = 204;

  // Creates the window and its controls; a Constructor then fills it.
  explicit QRXChooseFieldDialog(QWidget* parent = nullptr);
  ~QRXChooseFieldDialog() override;

  static std::vector<qrxwindows::ControlRecord> chooserDesign();

  // What QRXChooseLinkedFields shows: a chooser of the table of database
  // dbIndex with the prompt, run modally; its result once it ends.
  static QString chooseLinkedFields(qint64 dbIndex, const QString& message, const QString& table, bool allowReorder);

  // The start table of database dbIndex (1-based), or of the database
  // given; drag reordering of the list only when allowReorder. Both run
  // Event_Open.
  virtual void Constructor(qint64 dbIndex, const QString& tableName, bool allowReorder);
  virtual void Constructor(const QRXDatabasePtr& database, qint64 dbIndex, const QString& tableName, bool allowReorder);

  // ---- the controls
  qrxusers::Canvas* myIcon() const;
  QLabel* Message() const;
  QPushButton* OK() const;
  QPushButton* Cancel() const;
  qrxexport::ChooseFieldList* ListReponses() const;
  QCheckBox* cbSelectAllCheckBox() const;
  QToolButton* SaveBtn() const;
  QToolButton* OpenBtn() const;
  QToolButton* RecentBtn() const;

  // ---- the handlers
  virtual void OK_Action();
  virtual void Cancel_Action();
  virtual void ListReponses_DoubleClick();
  virtual void ListReponses_Change();
  virtual void ListReponses_CellClick();
  virtual void ListReponses_ExpandRow(int row);
  virtual void ListReponses_CellAction(int row, Qt::CheckState state);
  virtual void ListReponses_CollapseRow(int row);
  virtual void ListReponses_DragReorderRows(int position);
  virtual void cbSelectAllCheckBox_Action();
  virtual void SaveBtn_Action();
  virtual void SaveBtn_Open();
  virtual void OpenBtn_Action();
  virtual void OpenBtn_Open();
  virtual void RecentBtn_Action();
  virtual void RecentBtn_Open();
  // A typed key; true when the dialog took it.
  virtual bool Event_KeyDown(const QString& key);
  virtual void Event_Open();

  virtual void EnableOKButton();
  virtual void EnableSelectAllCheckBox();
  virtual void AddOrRemoveCell(const QString& text, Qt::CheckState state);

  void ExpandTableField(const QString& entry);
  void CheckTableField(const QString& entry);
  bool isTableFieldChecked(const QString& entry) const { return mTree.isTableFieldChecked(entry); }
  bool isTableFieldExpandable(const QString& entry) const { return mTree.isTableFieldExpandable(entry); }
  bool isTableFieldExpanded(const QString& entry) const { return mTree.isTableFieldExpanded(entry); }

  bool isSelectedWithCheckBoxes() const { return mCheckBoxes; }
  void setSelectedWithCheckBoxes(bool on);
  int numberOfSelectedCheckBoxes() const;

  // The tree the list mirrors.
  const qrxexport::LinkedFieldTree& tree() const { return mTree; }

  QString result;
  QString startTable;
  qint64 mDBIndex = 1;
  QRXDatabasePtr mDatabase;

private:
  qrxexport::LinkedFieldTree mTree;

public:
  // The tree's lists under the names a model file and a caller use.
  QStringList& CheckedTablesFieldsList = mTree.CheckedTablesFieldsList;
  QStringList& ExpandableRows = mTree.ExpandableRows;
  QStringList& ExpandedRows = mTree.ExpandedRows;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool takeKey(const QKeyEvent& event);
  void configureControls();
  void connectHandlers();
  void followTree();
  // The list made again from the tree's rows (after a move).
  void rebuildList();
  QTreeWidgetItem* makeItem(const qrxexport::LinkedFieldRow& row) const;
  void setItemCheck(QTreeWidgetItem* item, Qt::CheckState state) const;
  // The database the start table is looked up in.
  QRXDatabasePtr chooserDatabase() const;
  void applyModel(const qrxexport::ChooserModel& model);

  bool mCheckBoxes = false;
  // While set, the list's signals come from the dialog's own changes.
  int mMirroring = 0;
};
