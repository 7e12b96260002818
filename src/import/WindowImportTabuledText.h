// WindowImportTabuledText: the document window in which the user prepares
// the import of one separated-text file into one table. It shows what the
// exploration of the file found (a navigator over the explored rows, the
// record and field counts, the encoding), the separator presets, the
// mapping grid that pairs each source column with destination fields and
// options, two option check boxes, the buttons that save and load mapping
// models, and Import and Cancel.
//
// The import module (QRXImportTabuledText) makes one window per import and
// sets the destination, its database, the calling record list and the file
// before the exploration runs; the window is not modal, several may be open
// at once, and each owns its in-memory source database. It is deleted when
// it closes: by Cancel (nothing written, the list not redrawn) or by the
// import run at its end.
//
// The same class carries the working data of the import run: its public
// and private members keep their historical names, because the run, the
// mapping models and the generated import methods read them. The class is
// one header over several files, one per concern:
//   WindowImportTabuledText.cpp         the layout table, the constructor,
//                                       the icons, Import, Cancel, Recent
//   WindowImportTabuledText_source.cpp  the exploration of the file
//   WindowImportTabuledText_run.cpp     the import run (DoImport, over
//                                       ImportRun) and its mapping checks
//   WindowImportTabuledText_report.cpp  the run's statistics and report
//   WindowImportTabuledText_mapping.cpp the mapping grid's handlers, over
//                                       the widget-free ImportMapping
// and the model files add theirs.
//
// Contract with the run: it reads the grid (Cell, the column-2 CellTag),
// cbIgnoreFirstLine, cbGroupInsert (and may clear it), mSourceDB's table
// "source" (ids 1, 2, 3 … over the non-empty records), mNumberOfSourceFields,
// mDestinationTable, mDatabase, mParent and the texts below. While it writes
// it sets setImportRunning(true): Import, Cancel, a separator preset and
// closing the window are then refused. At its end it closes the window.
#pragma once

#include "appbase/PositionSavingWindow.h"
#include "db/QRXDatabase.h"
#include "db/engine/DatabaseRecord.h"
#include "db/engine/RecordSet.h"
#include "fields/pickers/CCQRXDataControl.h"
#include "grid/CommonListBoxOwner.h"
#include "import/ImportMappingRows.h"
#include "import/ImportStatistics.h"
#include "import/SourceExploration.h"
#include "platform/Localization.h"
#include "records/QRXModules.h"
#include "util/Encodings.h"
#include "windows/DesignLayout.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class CCQRXList;
class CommonListBox;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QKeyEvent;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class SQLiteDatabase;
namespace qrximport {
struct ImportModel;
struct ModelPlan;
struct RowPlan;
struct GeneratorSnapshot;
}  // namespace qrximport

class WindowImportTabuledText : public PositionSavingWindow, public CommonListBoxOwner, public CCQRXDataControlOwner {
  Q_OBJECT
public:
  QRX_TEXT(WindowImportTabuledText, kSource, "Source Field");
  QRX_TEXT(WindowImportTabuledText, kDestination, "Destination Field");
  QRX_TEXT(WindowImportTabuledText, kOptions, "Options");
  QRX_TEXT(WindowImportTabuledText, kWindowTitle, "Import a Tabuled Text File in ");
  QRX_TEXT(WindowImportTabuledText, kRecords, " Records");
  QRX_TEXT(WindowImportTabuledText, kFields, " Fields");
  QRX_TEXT(WindowImportTabuledText, kImport, "Import");
  QRX_TEXT(WindowImportTabuledText, kIgnoreFirstLine, "Ignore Source First Line");
  QRX_TEXT(WindowImportTabuledText, kKeyField, "Key Field");
  QRX_TEXT(WindowImportTabuledText, kCreateIfNotExists, "Create if not Exists");
  QRX_TEXT(WindowImportTabuledText, kDoNotReplaceIfExists, "Do not Replace if already Exists");
  QRX_TEXT(WindowImportTabuledText, kIgnore, "Ignore");
  QRX_TEXT(WindowImportTabuledText, kThisImportHasBeenMadeForTheTable,
           "This import model has been made for the table ");
  QRX_TEXT(WindowImportTabuledText, kWrongFileFormat, "This file is not an import model.");
  QRX_TEXT(WindowImportTabuledText, kTheTableDoesNotExist, "The table does not exist");
  QRX_TEXT(WindowImportTabuledText, kAppendtoFieldwithTab, "Append the data to the end of field after a tabulation");
  QRX_TEXT(WindowImportTabuledText, kImporting, "Importing Datas\u2026");
  QRX_TEXT(WindowImportTabuledText, kErrorTooManyKeyField, "You can have only one Key Field per import.");
  QRX_TEXT(WindowImportTabuledText, kErrorNoMapping, "You must at least use one field for importing.");
  QRX_TEXT(WindowImportTabuledText, kErrorImpossibleKeyField, "It is impossible to use this field as a key field");
  QRX_TEXT(WindowImportTabuledText, kErrorUnknownField, "No field of the database is named ");
  QRX_TEXT(WindowImportTabuledText, kErrorTheTable, "The table ");
  QRX_TEXT(WindowImportTabuledText, kErrorMultipleValues, " has multiples values for ");
  QRX_TEXT(WindowImportTabuledText, kImportOK, "The import went all OK.");
  QRX_TEXT(WindowImportTabuledText, kImportRecordAdded, " record(s) has been added.");
  QRX_TEXT(WindowImportTabuledText, kImportRecordModified, " record(s) has been modified.");
  QRX_TEXT(WindowImportTabuledText, kImportRecordUnchanged, " record(s) found and left as they were.");
  QRX_TEXT(WindowImportTabuledText, kImportRecordLinked, " row(s) linked to one of these records.");
  QRX_TEXT(WindowImportTabuledText, kErrorNoValue, " has no record for ");
  QRX_TEXT(WindowImportTabuledText, kErrorImpossibleUseLinkedKeyField,
           "It is impossible to use this linked field as a key");
  QRX_TEXT(WindowImportTabuledText, kCreateAndRenumber, "Create and Renumber");
  QRX_TEXT(WindowImportTabuledText, kErrorNoLinkedKey, " has no linked key field or no primary key.");
  QRX_TEXT(WindowImportTabuledText, kFillAutoBtn, "Fill destination auto.");
  QRX_TEXT(WindowImportTabuledText, kFirstLineColumnName, "Create Dest. from First Line");
  QRX_TEXT(WindowImportTabuledText, kGroupInserts, "Group \"INSERT INTO\"");
  QRX_TEXT(WindowImportTabuledText, kUnkownEncoding, "Unknown Text Encoding");
  QRX_TEXT(WindowImportTabuledText, kExploring, "Exploring the input File\u2026");
  QRX_TEXT(WindowImportTabuledText, kImportRecordSkipped, " record(s) has been skipped because of an error.");
  QRX_TEXT(WindowImportTabuledText, kImportRowsSkipped,
           " record(s) of the file could not be imported and were skipped; the others are ready to be kept.");
  QRX_TEXT(WindowImportTabuledText, kSkippedRowsHeading, "Records skipped:");
  QRX_TEXT(WindowImportTabuledText, kSkippedRowLine, "Line ");
  QRX_TEXT(WindowImportTabuledText, kSkippedRowsMore, "\u2026 and %1 more.");
  QRX_TEXT(WindowImportTabuledText, kOnlyInDatePartOrDestinationField, "Only in Date part or destination field");
  QRX_TEXT(WindowImportTabuledText, kOnlyInTimePartOrDestinationField, "Only in Time part or destination field");
  QRX_TEXT(WindowImportTabuledText, kNotEnoughtLinesInTheListToUseThatMapping,
           "Not enought lines in the list to use that mapping.");
  QRX_TEXT(WindowImportTabuledText, kCopySourceColumnsText, "Copy source columns text separated with tab");
  QRX_TEXT(WindowImportTabuledText, kCopySourceColumnsTextCommas, "Copy source columns text separated with commas");
  QRX_TEXT(WindowImportTabuledText, kManualColumnImport, "Manual\u2026");
  QRX_TEXT(WindowImportTabuledText, kHowmanyrecordsdoyouwanttoimport, "How many records do you want to import ?");
  QRX_TEXT(WindowImportTabuledText, kCreateImportMethod, "Create Import Method\u2026");
  QRX_TEXT(WindowImportTabuledText, kSetToNullIfZeroOrEmpty, "Set to NULL if zero or empty");
  QRX_TEXT(WindowImportTabuledText, kCannotReadInputFile, "The import file cannot be read: ");
  QRX_TEXT(WindowImportTabuledText, kInputFileIsEmpty, "The import file is empty: ");
  QRX_TEXT(WindowImportTabuledText, kInputFileIsNotText, "The import file is not a text file: ");
  QRX_TEXT(WindowImportTabuledText, kCannotSaveModel, "The import model cannot be saved: ");
  QRX_TEXT(WindowImportTabuledText, kCannotReadModel, "The import model cannot be read: ");
  QRX_TEXT(WindowImportTabuledText, kModelDestinationsNotFound,
           "These destinations of the import model are not fields of the database; their rows were left empty:");
  QRX_TEXT(WindowImportTabuledText, kErrorNoWriteRight, "You may not write into the field ");
  QRX_TEXT(WindowImportTabuledText, kErrorGeneratedColumn,
           "The database gives its values to the field, which an import cannot write: ");

  static constexpr int kWidth = 761;
  static constexpr int kHeight = 621;

  // Builds the window and its controls, hidden; Constructor finishes it.
  WindowImportTabuledText();
  ~WindowImportTabuledText() override;

  // Shows "Create Dest. from First Line" when asked, and the group check box
  // (visible, enabled, checked) when database 1 is a server database.
  virtual void Constructor(bool showCreateFieldFromHeader);

  // The window's layout table, in creation and tab order, and the separator
  // presets of PopupMenuSeparators ("Manual…" last).
  static std::vector<qrxwindows::ControlRecord> importDesign();
  static QStringList separatorPresets();

  // ---- the controls, in the order they are created
  CommonListBox* ListMappings() const;
  CCQRXDataControl* DCSource() const;
  QToolButton* OpenBtn() const;
  QToolButton* SaveBtn() const;
  QToolButton* PlusBtn() const;
  QToolButton* MoinsBtn() const;
  QPushButton* OKButton() const;
  QPushButton* CancelButton() const;
  QCheckBox* cbIgnoreFirstLine() const;
  QToolButton* RecentBtn() const;
  QPushButton* BtnFillAuto() const;
  QPushButton* BtnFirstLineIsColumnName() const;
  QCheckBox* cbGroupInsert() const;
  QComboBox* PopupMenuSeparators() const;
  QPushButton* BtnCreateImportMethod() const;
  QFrame* Placard1() const;
  QLabel* LabelNbRecords() const;
  QLabel* LabelNbFields() const;
  QLabel* LabelEncodage() const;

  // ---- the handlers of this file
  // The bevel buttons' icons, set once when the window is built.
  void OpenBtn_Open();
  void SaveBtn_Open();
  void PlusBtn_Open();
  void MoinsBtn_Open();
  void RecentBtn_Open();
  // Starts the run, unless one is under way; the run decides whether the
  // window closes.
  virtual void OKButton_Action();
  // Closes the window: nothing is written, the list is not redrawn.
  virtual void CancelButton_Action();
  virtual void RecentBtn_Action();

  // ---- the exploration of the file (WindowImportTabuledText_source.cpp)
  // Guesses the encoding and the separators, shows them; explores nothing.
  virtual void SearchInputEncodings();
  // Sets the three separator members from what the survey read of the
  // whole file: its counts and its opening lines.
  virtual void GuessSeparators(const qrximport::SeparatorCounts& counts);
  // Selects the popup item of the current separators (none when no preset
  // matches) without starting an exploration.
  virtual void DisplaySeparators();
  // Cuts the file into the table "source" of a new in-memory database and
  // hands its rows to the navigator. False when the file could not be
  // read (an alert said why): the opener then closes the window instead of
  // showing it.
  virtual bool InputFileToSourceDB();
  // A preset chosen in the popup: its separators, then a new exploration
  // ("Manual…" only gives the not-yet note).
  virtual void PopupMenuSeparators_Change();
  // The navigator's current source row into column 0 of the grid.
  virtual void DCSource_RedrawRecordSet(CCQRXDataControl& navigator, const RecordSetPtr& rs);

  // The separators in use (set by the guess or a preset).
  qrximport::Separators separators() const { return {mSeparateurChamp, mSeparateurLigne, mSeparateurLigneString}; }
  bool HandlesRedrawRecordSet(CCQRXDataControl&) override { return true; }
  void RedrawRecordSet(CCQRXDataControl& navigator, const RecordSetPtr& rs) override {
    DCSource_RedrawRecordSet(navigator, rs);
  }

  // ---- the mapping grid (WindowImportTabuledText_mapping.cpp)
  // A click in a cell of the selected row: a menu of destinations (column
  // 1) or options (column 2), or in-place editing of a calculated row's
  // source text; a click elsewhere only selects its row.
  virtual bool ListMappings_CellClick(qint64 row, qint64 column, qint64 x, qint64 y);
  // Minus follows the last click: enabled on a selected calculated row.
  virtual void ListMappings_Change();
  // Source texts look read-only: grey under column 0 of the source rows.
  virtual bool ListMappings_CellBackgroundPaint(GridGraphics& g, qint64 row, qint64 column);
  // The two copies of the source texts (Tab- or comma-separated).
  virtual bool ListMappings_ConstructContextualMenu(std::vector<platform::MenuItem>& base, qint64 x, qint64 y);
  virtual bool ListMappings_ContextualMenuAction(const platform::MenuItem& item);
  virtual void PlusBtn_Action();
  virtual void MoinsBtn_Action();
  // Destinations from the source texts shown, where they name a field.
  virtual void BtnFillAuto_Action();
  virtual void BtnFirstLineIsColumnName_Action();
  // The last click was on a calculated row, and a row is selected.
  bool IsLastClickEditableField() const;
  // Appends an empty calculated row with the source rows' dotted borders
  // (Plus, and the rows a mapping model adds); its index.
  qint64 AddMappingRow();

  bool CellClick(CommonListBox& grid, qint64 row, qint64 column, qint64 x, qint64 y) override;
  void Change(CommonListBox& grid) override;
  bool CellBackgroundPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column) override;
  bool ConstructContextualMenu(CommonListBox& grid, std::vector<platform::MenuItem>& base, qint64 x, qint64 y) override;
  bool ContextualMenuAction(CommonListBox& grid, const platform::MenuItem& item) override;

  // ---- the mapping models (WindowImportTabuledText_models.cpp)
  // Writes the grid and the option check boxes as an ".import" model.
  virtual void SaveBtn_Action();
  // Asks for a model and hands it to LoadMappings (no file when cancelled).
  virtual void OpenBtn_Action();
  // Reads and checks the whole model, then applies it by position: the
  // source rows' destinations and options, its calculated rows appended,
  // the two check boxes. A refused model changes nothing.
  virtual void LoadMappings(const QString& path);
  // The grid and the check boxes as a model.
  qrximport::ImportModel CurrentMappingModel() const;

  // ---- the import method generator (WindowImportTabuledText_generator.cpp)
  // The source text of an equivalent import method, onto the clipboard.
  virtual void BtnCreateImportMethod_Action();
  // What the generator reads of the window.
  qrximport::GeneratorSnapshot CurrentGeneratorSnapshot() const;

  // ---- the import run (WindowImportTabuledText_run.cpp, over ImportRun)
  // One press of Import: the mapping checked, every row of "source" written
  // in one transaction under a progress window, the report, then commit or
  // rollback on the user's answer. Returns at once while a run is under way.
  virtual void DoImport();
  // The grid's rows as the run reads them: columns 1 and 2 and the column-2
  // cell tag, row by row (see ImportMappingRows.h).
  qrximport::MappingRows mappingRows() const;
  // The mapping's two rules, each alerted ("You can have only one Key Field
  // per import.", then "You must at least use one field for importing.");
  // then the first destination the user may not write, or a password column
  // of the users and groups tables, alerted with its table.field; true when
  // nothing applies.
  // Then each linked table that receives a field but has no row making its
  // key, or no primary key: "The table " + the table + kErrorNoLinkedKey.
  virtual bool VerifyMappings();
  bool VerifyLinkedKeys(const qrximport::MappingRows& rows);
  QString KeyFieldOfListMapping() const;
  qint64 KeyFieldPositionOfListMapping() const;
  QStringList InvolvedTablesToImport() const;
  QStringList InvolvedFieldsForTable(const QString& table) const;

  // ---- key field and renumbering (WindowImportTabuledText_keys.cpp)
  // The key fields the run cannot use, each refused with
  // "It is impossible to use this field as a key field" and the row's
  // destination: on a calculated row, not exactly one field of the schema,
  // on a table without primary key; and a "Create and Renumber" source row
  // whose first destination names no field. True when none.
  bool VerifyKeyMappings();
  // The smallest integer value of source column `column` ("field" and the
  // number), '0' and NULL left out, and the first row when the first line is
  // ignored; -1 when it fails (mSourceDB's error tells).
  qint64 MinimumForImportField(qint64 column);
  // Adds offset to every value of the column that is not '0' or NULL; a
  // failure is alerted.
  void OffsetSourceFieldWIthInteger(qint64 column, qint64 offset);
  // Some row of the grid has the option "Create and Renumber".
  bool hasCreateAndRenumber() const;

  // ---- the run's statistics and report (WindowImportTabuledText_report.cpp)
  // One more record of the table added, modified, skipped because of an
  // error, or handled as a linked record; a table without an entry is
  // ignored (letter case is not).
  virtual void NewRecordForTableStat(const QString& table);
  virtual void ModifyRecordForTableStat(const QString& table);
  virtual void SkippedRecordForTableStat(const QString& table);
  virtual void LinkedRecordForTableStat(const QString& table);
  // Takes back one added record of the table: one created in a row and
  // deleted again before the row ended.
  void TakeBackNewRecordForTableStat(const QString& table);
  // Moves the count of records found and left as they were (a record a
  // later row changes leaves it again).
  void UnchangedRecordForTableStat(const QString& table, qint64 delta);
  // False for a reference of a renumbered table other than the renumbered
  // fields themselves.
  bool OkToCreateDatabaseRecord(const QString& reference) const;
  // A row of the file the run skipped: one more skipped record of the
  // table, and the row named in the report.
  void SkippedRowForReport(const QString& table, qrximport::SkippedRow row);
  // The report of tablesStats, in the order of tablesInvolved, then the
  // skipped rows named (the first hundred).
  QString ImportReport() const;
  // The report's heading: kImportOK when the run skipped no row, else the
  // number of rows skipped and kImportRowsSkipped.
  QString ImportReportTitle() const;

  // The registered import options offered for a destination field, in
  // registration order: those whose availability answers true when asked
  // with the window's database (which each option keeps).
  std::vector<QRXImportOptionPtr> AvailableImportOptions(const QString& tableFieldName,
                                                         const std::shared_ptr<QRXField>& field);

  // Set by the run while it writes: Import, Cancel, the separator presets
  // and closing the window are refused meanwhile.
  void setImportRunning(bool running);
  bool importRunning() const { return mImportRunning; }

  // ---- the working data of the set-up and of the run
  std::shared_ptr<SQLiteDatabase> mSourceDB;  // the explored file as the table "source"
  QString mDestinationTable;
  qint64 mNumberOfSourceFields = 0;
  qint64 mLastRowClick = 0;
  qint64 mLastColumnClick = 0;
  QStringList tablesInvolved;
  QHash<QString, QString> tablesStats;  // table -> the run's counters, comma-separated
  qrximport::SkippedRows skippedRows;   // the rows of the file the run skipped
  std::vector<std::shared_ptr<DatabaseRecord>> linkedTablesDR;
  std::vector<RecordSetPtr> linkedTablesRS;
  QStringList linkedKeyFields;
  QStringList linkedPrimaryKeyFields;
  QList<qint64> linkedKeyFieldsPositionOfListMapping;
  QList<qint64> linkedKeyFieldsRowIDForLink;
  QList<bool> linkedKeyFieldsAllowCreate;
  QList<bool> linkedKeyFieldsCreateRenumber;
  QList<bool> linkedKeyFieldsCreateIfNotExists;
  QList<bool> linkedTablesRSDoNotStore;
  QString inputFile;
  Utilitaires::TextEncoding inputFileEncodings;  // none until guessed
  QPointer<CCQRXList> mParent;                   // the list the import started from
  QRXDatabasePtr mDatabase;                      // the destination table's

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // A running import refuses the close, and so the quit, before any window
  // closes.
  bool MayQuit() override { return !mImportRunning; }

private:
  // The help tags of the two row buttons.
  QRX_TEXT(WindowImportTabuledText, kPlusBtnHelp, "Ajoute une nouvelle ligne d'import");
  QRX_TEXT(WindowImportTabuledText, kMoinsBtnHelp, "Supprime la ligne d'import s\u00e9lectionn\u00e9e");

  friend class ImportRun;
  void countForTableStat(const QString& table, int which, qint64 delta);

  void ApplyMappingPlan(const qrximport::ModelPlan& plan);
  void ApplyMappingRow(qint64 row, const qrximport::RowPlan& plan);

  void Layout();
  void CreateControls();
  void _CreateControls0();
  void configureGrid();
  void connectHandlers();
  template <class T>
  T* controlNamed(const char* name) const;

  qint64 mSeparateurChamp = 9;   // Tab
  qint64 mSeparateurLigne = 13;  // CR
  QStringList FieldsToCreateAndRenumber;
  QStringList TablesToCreateAndRenumber;
  QString mSeparateurLigneString;  // one or two characters; "" means CR
  bool mDisplayingSeparators = false;
  bool mImportRunning = false;
  // The last survey of the file: while the file is unchanged, its counts
  // give every exploration its record count without reading the file again.
  qrximport::FileSurvey mSurvey;
};
