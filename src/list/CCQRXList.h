// CCQRXList: the record list control. Every list window shows one, and a
// page window shows one or more as included lists of the records linked to
// its record (an artist's albums, a playlist's tracks).
//
// The list is configured by the public properties below, which the placing
// window sets from its layout before the list opens (Event_Open). From them
// it builds its own SQL (ListQueries), reads only the page of rows that its
// grid shows, keeps the user's selection as row ids across pages, and
// reports to the placing window through CCQRXListOwner.
//
// Trust: the layout texts (mTableName, mJoinClause, mWhereClause as a
// template, mSortClause, mPermanentWHereClause, mColumnFields,
// mAggregateColumns) are the program's own SQL and are written into the
// queries as they stand; never fill them from outside input. The values
// that do come from outside (the father value, the search text) are
// escaped or parsed by ListQueries.
//
// The class is large by nature; its code is split by concern:
//   CCQRXList.cpp           the model: naming, link kinds, database, owner
//   CCQRXList_queries.cpp   the SQL pieces of the list's queries
//   CCQRXList_controls.cpp  inner controls, geometry, focus, buttons, timers
//   CCQRXList_open.cpp      the set-up when the list opens
//   CCQRXList_redraw.cpp    counting, paging, scroll bars, information line
//   CCQRXList_refusals.cpp  changes the database refuses, undone; refused redraws
//   CCQRXList_format.cpp    display texts of a row, aggregates
//   CCQRXList_reading.cpp   what the user may read through the list
//   CCQRXList_paint.cpp     the grid's cell painting
//   CCQRXList_selection.cpp the selection held as row ids across pages
//   CCQRXList_keys.cpp      heading sort, Sort…, keys and typed search
//   CCQRXList_pages.cpp     opening the page windows of the selected records
//   CCQRXList_binding.cpp   data-change, search field and switch-to hooks
//   CCQRXList_find.cpp      Find…, Show All, Show Selected, Invert, Replace…
//   CCQRXList_sets.cpp      the current set and .set files
//   CCQRXList_menus.cpp     the menu handlers and their enabling
//   CCQRXList_copy.cpp      Copy: the selection or the filter as Tab/CR text
//   CCQRXList_modules.cpp   File > Print, Import and Export through the modules
//   CCQRXList_delete.cpp    deleting the selected records, one record, a list
//   CCQRXList_duplicate.cpp duplicating records with their linked rows
//   CCQRXList_drag.cpp      rows dragged out, records and files dropped in
//   CCQRXList_add.cpp       adding records: a page window or a row in place
//   CCQRXList_cells.cpp     in-place cell editing and the column answers
//   CCQRXList_order.cpp     the manual order: rows reordered by dragging
//   CCQRXList_merge.cpp     merging records into a master record
//   CCQRXList_duplicates.cpp the searches for duplicate records
//   CCQRXList_contextual.cpp the grid's contextual menu and its commands
// The public data members keep their historical names, which layouts and
// preference keys depend on.
#pragma once

#include "db/QRXDatabase.h"
#include "db/engine/RecordSet.h"
#include "grid/GridTypes.h"
#include "list/CCQRXListOwner.h"
#include "list/ListDrag.h"
#include "list/ListEditing.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "records/QRXPageControlInterface.h"
#include "records/QRXSelection.h"
#include "util/GridGeometry.h"
#include "util/TypedValues.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CommonListBox;
class ListColumnFormats;
class ListReading;
class MenuBar;
class QDrag;
class QLabel;
class QScrollBar;
class QTimer;
class QToolButton;
struct TableChange;

// What the list asks of the quick-search field attached to it
// (mAssociatedSearchField): the search condition, without WHERE, composed
// from the field's own text; "" when the field has nothing to search.
class CCQRXListSearchField {
public:
  virtual ~CCQRXListSearchField() = default;
  virtual QString ComposeSQLSearch(const QString& whereClause, const QString& whereParameters) = 0;
};

// The sort dialog the Sort… command shows (the search-and-sort layer
// installs one). show() runs it modally within the list's window; OK sets
// mResult and mSQLSortString, Cancel leaves mResult false.
class CCQRXListSortDialog {
public:
  virtual ~CCQRXListSortDialog() = default;
  virtual void show(CCQRXList& parentList, QWidget* window) = 0;
  bool mResult = false;
  QString mSQLSortString;
};

// The find dialog the Find… command shows (the search-and-sort layer
// installs one). show() runs it modally within the list's window; OK sets
// mResult and either mSQLSearchString (an advanced search, a complete
// condition whose literals the dialog has escaped) or FindFieldText (a
// simple search), and cbSearchInSelection narrows the search to the
// records shown. searchApplied() follows only when the list's database
// took the search (a refused one is undone, and the dialog is told
// nothing).
class CCQRXListFindDialog {
public:
  virtual ~CCQRXListFindDialog() = default;
  virtual void show(CCQRXList& parentList, QWidget* window) = 0;
  virtual void searchApplied() {}
  bool mResult = false;
  QString mSQLSearchString;
  QString FindFieldText;
  bool cbSearchInSelection = false;
};

// The replace dialog the Replace… command shows over the records of a list
// (the windows layer's QRXReplaceWindow, through the installed factory); it
// replaces by itself.
class CCQRXListReplaceDialog {
public:
  virtual ~CCQRXListReplaceDialog() = default;
  virtual void show(QWidget* window) = 0;
};

class CCQRXList : public QWidget, public QRXPageControlInterface {
  Q_OBJECT

public:
  QRX_TEXT(CCQRXList, kRecord, " Record");
  QRX_TEXT(CCQRXList, kRecords, " Records");
  QRX_TEXT(CCQRXList, kTableInconnue, ": Unknown Table :");
  QRX_TEXT(CCQRXList, kNothingHasBeenStoredInTheCurrentSet, "Nothing has been stored in the current Set !");
  QRX_TEXT(CCQRXList, kNoHostOrNoDatabaseFile, "no host or no database file");
  // In-place editing: a row without a record yet, and a typed text that is
  // no value of its field (the field and the text follow).
  QRX_TEXT(CCQRXList, kAddingRecordNotHandledYet, "Ajout de fiche non pris en compte pour l'instant");
  QRX_TEXT(CCQRXList, kNotAValueOfTheField, "The text is not a value of the field ");
  // Pasting lines down a column: nothing is written when a line is refused
  // or has no row (the lines follow, "Line 2: " and the refusal).
  QRX_TEXT(CCQRXList, kPasteWroteNothing, "Nothing was pasted: every line must be a value of the column.");
  QRX_TEXT(CCQRXList, kPasteLine, "Line %1: %2");
  QRX_TEXT(CCQRXList, kPasteInProgress, "Pasting the lines…");
  QRX_TEXT(CCQRXList, kPasteLinesWithoutRow,
           "%1 of the %2 lines would fall below the last row: select a row higher up or paste fewer lines.");
  // The rest of the list's own texts: questions, buttons, menu items, alerts.
  QRX_TEXT(CCQRXList, kDeleteRecordConfirmation, "Delete the selected Record ?");
  QRX_TEXT(CCQRXList, kDeleteRecordsConfirmation, "Delete the ");
  QRX_TEXT(CCQRXList, kMergeRecordsConfirmation, "Merge these ");
  QRX_TEXT(CCQRXList, kMergeRecordsConfirmationEndSentence, " Records into one record ?");
  QRX_TEXT(CCQRXList, kMergeRecordsChooseMessage, "Choose the master record for merging :");
  QRX_TEXT(CCQRXList, kChooseModelToExport, "Choose Export Model…");
  QRX_TEXT(CCQRXList, kChooseModelToImport, "Choose Import Model…");
  QRX_TEXT(CCQRXList, kNoRowIdForTable, "No rowid for table ");
  QRX_TEXT(CCQRXList, kChooseModelToPrint, "Choose Print Model…");
  QRX_TEXT(CCQRXList, kDeleteRecordsCancelBtn, "Delete");
  QRX_TEXT(CCQRXList, kDeleteRecordsOKBtn, "Do Not Delete");
  QRX_TEXT(CCQRXList, kCopySqlSearchStringInClipboard, "Copy sql search string in Clipboard");
  QRX_TEXT(CCQRXList, kOpenSelectionInANewWindow, "Open selection in a new window");
  QRX_TEXT(CCQRXList, kCopyColumnWidths, "Copy column widths");
  QRX_TEXT(CCQRXList, kSetLineColor, "Set line color…");
  QRX_TEXT(CCQRXList, kDeleteLineColor, "Delete line color");
  QRX_TEXT(CCQRXList, kDuplicaterecordNoLinkDefinedToTable, "DuplicateRecord: no link defined to table ");
  QRX_TEXT(CCQRXList, kDropPictureUnknownFormat, "Drop Picture: unknown format !");
  QRX_TEXT(CCQRXList, kClearManualSort, "Clear the manual sort");
  QRX_TEXT(CCQRXList, kLastSearchDuration, "Last Search Duration = ");
  QRX_TEXT(CCQRXList, kCascadeDeletes, "Cascade deletes ?");
  QRX_TEXT(CCQRXList, kCascade, "Cascade");
  QRX_TEXT(CCQRXList, kDontCascade, "");  // the question's default button then reads "Cancel"
  QRX_TEXT(CCQRXList, kCopyActualRowIDs, "Copy actual column rowIDs");
  QRX_TEXT(CCQRXList, kThisRecordIsInUseBy, "This record is in use by ");
  QRX_TEXT(CCQRXList, kAndCannotBeDeleted, " and cannot be deleted.");
  QRX_TEXT(CCQRXList, kOpenListInANewWindow, "Open the list in a new window");
  QRX_TEXT(CCQRXList, kEditionIsNotAllowedHere, "Edition is not allowed here.");
  // A command refused on a field the user may not read; the field follows.
  QRX_TEXT(CCQRXList, kYouMayNotReadThisField, "You may not read this field.");
  QRX_TEXT(CCQRXList, kSetValueToSelection, "Set Value to Selection");
  QRX_TEXT(CCQRXList, kSetThe, "Set the ");
  QRX_TEXT(CCQRXList, kSelectedItemsTheValue, " selected item(s) the value ");
  QRX_TEXT(CCQRXList, kForTheField, " for the field ");

  // How a record is added (stored in layouts as integers).
  enum EditMode : qint64 {
    PageWindowFirst = 0,  // a page window; with Option held, a row edited in place
    InListFirst = 1,      // a row edited in place; with Option held, a page window
    InListOnly = 2,
    PageWindowOnly = 3,
    AddingRefused = 4,
  };
  // Where the drag-handle columns (format "MOVE") go.
  enum MoveRowArrowsPlacement : qint64 {
    NoMoveColumn = 0,
    MoveColumnFirst = 1,
    MoveColumnLast = 2,
    MoveColumnBoth = 3,
  };

  // The design size; the inner controls are placed for any other size by
  // their anchoring (resizeEvent).
  static constexpr int kDesignWidth = 540;
  static constexpr int kDesignHeight = 386;

  explicit CCQRXList(QWidget* parent = nullptr);
  ~CCQRXList() override;

  // The placing window, which receives the list's events; none: every event
  // is unhandled.
  void setListOwner(CCQRXListOwner* owner);
  CCQRXListOwner* listOwner() const { return mListOwner; }

  // ================================================================ properties
  // In declaration order. C: configuration set by the layout; R: run-time
  // state; the computed ones are the functions further down.
  RecordSetPtr mDBLineRS;                                 // R: a record-set slot nothing reads
  qint64 mDBRecordCount = 0;                              // R: records under the permanent clause
  QString mTableName;                                     // C: "table", "table alias", "table as alias"
  QString mColumnNames;                                   // C: headings joined by Tab
  qint64 mColumnsCount = 0;                               // C: 0 or less: the table's columns
  QString mColumnFields;                                  // C: column expressions joined by ","
  qint64 mScrollPosition = 0;                             // R: last value of the vertical bar
  QString mColumnWidths;                                  // C: widths joined by ","
  QString mColumnAlignment;                               // C: "L", "R", "C", "D" joined by ","
  bool mCanFind = false;                                  // C
  QString mWhereClause;                                   // C, R: search template or condition
  QString mWhereParameters;                               // R: the search text, quotes doubled
  qint64 mActualRecordCount = 0;                          // R: records under the current filter
  QString mSortClause;                                    // C, R: "table.field [asc|desc]" items
  GridColor mAlternateRowBackColor = kAlternateRowColor;  // C
  bool mHasAlternateRowBackColor = false;                 // C
  bool mShowRowID = false;                                // C: a "RowID" column in front
  QString mJoinClause;                                    // C
  qint64 mListDatabaseIndex = 1;                          // C, R: registry index of mDatabase
  QString mPrimaryKeyFieldForTable;                       // R: the column of the ids, as SQL writes it; empty
                                                          //    where the key's values name the records
  RecordNames mRecordNames;                               // R: how the table's records are named
  bool mLockChangeSelection = false;                      // R
  bool mCanAddRecord = true;                              // C
  bool mDefautPageWindow = true;                          // C
  QString mFatherFieldName;                               // C: not empty: an included list
  QString mSonFieldName;                                  // C
  bool mCanDragRows = true;                               // C
  QString mFatherValue;                                   // R: the page record's key value
  bool mCanMerge = false;                                 // C
  QString mSonRowtagTableAndField;                        // C
  bool mCanDeleteRecord = true;                           // C
  QString mWhereRowIDClause;                              // R: "alias.key in (ids)"
  QString mFieldsForMergeSelection;                       // C
  bool mLockRedrawlistbox = false;                        // R
  QString mSavedWhereClause;                              // R: mWhereClause as configured
  bool mCanDuplicate = false;                             // C
  QString mSavedSortClause;                               // R: mSortClause as configured
  QRXSelectionPtr mSelectedRowIDs;                        // R: the user's selection
  QString mColumnFormat;                                  // C: format codes joined by ","
  qint64 mLastRowClic = 0;                                // R
  bool mCanBasculeVers = true;                            // C
  bool hasFocus = false;                                  // R: the grid has the keyboard focus
  bool mCanFindDuplicates = false;                        // C
  QString mLinkedTablesToDuplicate;                       // C
  QPointer<QWidget> mParent;                              // R: the page window holding an included list
  QString mSonRowtagDoubleClickTableAndField;             // C
  bool iShowPlusMinusButton = false;                      // C
  QString mLastSQLSearchString;                           // R
  QRXDatabasePtr mDatabase;                               // R: every query of the list goes here
  QRXSelectionPtr mCurrentRowIDs;                         // R
  bool allowShowNULLs = false;                            // C
  std::vector<QPointer<QWidget>> pOpenedQRXPages;         // R: son page windows of an unsaved father
  QRXSelectionPtr mSelectedOffsets;                       // R: positions of the selected rows
  bool mAllowLineColorChange = false;                     // C
  bool mHasLineColorChangeField = false;                  // R
  QString mStoreDroppedPicturesInField;                   // C
  QString mStoreDroppedPicturesTitleInField;              // C
  qint64 mLastCellClickTime = 0;                          // R
  qint64 mLastCellClickRow = -1;                          // R: -1: no click pending
  // Our own addition: the cell a slow second click asks to edit, and its
  // record, while TimerEditCell runs.
  qint64 mPendingEditRow = -1;     // R
  qint64 mPendingEditColumn = -1;  // R
  qint64 mPendingEditRowID = -1;   // R
  // Our own addition: the father of the rows mWhereRowIDClause restricts
  // the list to, while it is mRestrictedFatherClause (restrictedFather).
  QString mRestrictedFatherField;                  // R
  QString mRestrictedFatherValue;                  // R
  QString mRestrictedFatherClause;                 // R
  QString mAcceptedTableDrop;                      // C
  QPointer<QObject> mOwner;                        // R: the page-control owner (SetOwner)
  double mLastSearchDuration = 0;                  // R
  QString mAggregateColumns;                       // C
  bool firstTimeOpened = true;                     // R
  bool mHasRecentSearches = true;                  // C
  QString mEditableColumns;                        // C: "ALL" or codes joined by ","
  qint64 mReturnKeyAction = ReturnEndsEditing;     // C: a CommonListBoxReturnKeyAction
  qint64 mEditionMode = PageWindowFirst;           // C: an EditMode
  qint64 mMoveRowsArrowsPlacement = NoMoveColumn;  // C: a MoveRowArrowsPlacement
  bool showContentOfCellInHelptag = false;         // C
  bool showContentOfHeaderInHelptag = false;       // C
  qint64 mCountAfterDragReorder = 0;               // R
  bool mReturnKeyKeepColumn = true;                // C
  QRXSelectionPtr pCurrentSet;                     // R
  bool mCopySameFieldsWhenDropped = false;         // C
  QPointer<QWidget> mAssociatedSearchField;        // R: a CCQRXListSearchField
  bool mCanEditRecord = true;                      // C
  QString specificSwitchToTables;                  // C
  QString mTypedSearch;                            // R
  QString mAlternateTableName;                     // C
  QString mPermanentWHereClause;                   // C
  bool mSelectDistinct = false;                    // C
  QString replacedColumnFields;                    // R: mColumnFields with "|" between columns
  bool pRecalcRecordsAtNextRedraw = false;         // R
  // Our own addition: the records changed elsewhere; the next redraw
  // counts them again where the list stands (CCQRXList_follow.cpp).
  bool mRecountInPlace = false;     // R
  bool mCountAtActivation = false;  // R: the window was deactivated since the last activation
  quint64 mCountedAfterChange = 0;  // R: TableChanges' serial at the last count
  QString mTableCountedAt;          // R: the table's count statement and the database's state then
  // Our own addition: mWhereClause is a complete condition composed by the
  // find dialog, used as it stands (no search text is filled in).
  bool mWhereClauseIsComposed = false;  // R

  // ================================================ computed properties
  qint64 mNumberOfVisibleRows() const;  // the page size of every query
  qint64 mTotalColumnWidth() const;
  qint64 DefaultRowHeight() const;
  void setDefaultRowHeight(qint64 height);  // 0 and less are ignored
  bool IsIncludedList() const;
  bool IsNotIncludedList() const { return !IsIncludedList(); }
  bool isLinked1N() const;
  bool isLinkedNN() const;
  bool isLinkedN1N1() const;

  // ====================================================== naming accessors
  QString mRealTableName() const;
  QString mAliasTableName() const;
  // The real table's name in the schema model (mRealTableName is written
  // as SQL writes it, quoted where it must be): the name to look the table
  // up by, to open its page windows with and to write in the user log.
  QString modelTableName() const;
  QString GetRealTableName() const { return mRealTableName(); }
  QString GetAliasTableName() const { return mAliasTableName(); }
  QString mRealFatherFieldName() const;
  QString mRealSonFieldName() const;
  QString mRealSonRowtagTableAndField() const;
  QString mRealSonRowtagDoubleClicTableAndField() const;
  QString mAliasFatherFieldName() const;
  QString mAliasSonFieldName() const;
  QString mAliasSonRowtagTableAndField() const;
  QString mAliasSonRowtagDoubleClicTableAndField() const;
  // A reference whose table part is the alias gets the real table name.
  QString ForceRealTable(const QString& reference) const;

  // The grid's drag-reordering flag: the rows have a manual order.
  bool HasListOrders() const;

  // ============================================ database, owner, parent
  // QRXPageControlInterface. SetDatabase takes the given database only
  // while the list's index is 1, else the registry's database of its index;
  // GetDatabase always answers the registry's database of the index, which
  // may differ from the one the list queries (mDatabase).
  void SetDatabase(const QRXDatabasePtr& database) override;
  QRXDatabasePtr GetDatabase() override;
  QObject* GetOwner() override { return mOwner.data(); }
  void SetOwner(QObject* owner) override { mOwner = owner; }
  QRXPageWindowInterface* GetParent() const;
  void SetParent(QRXPageWindowInterface* page);
  void SetFatherValue(const QString& value) { mFatherValue = value; }

  // The rest of QRXPageControlInterface: an included list takes the father
  // key from the page's record and writes nothing into it.
  void PopulateFromRecordSet(RecordSet* recordSet) override;
  void SaveToDatabaseRecord(DatabaseRecord&) override {}
  void SetValue(const QString&) override {}
  QString GetValue() override { return QString(); }
  QString GetTableName() override { return mTableName; }
  QString GetFieldName() override { return mFatherFieldName; }
  QString GetJoinClause() override { return mJoinClause; }
  void SetTableName(const QString& table) override { mTableName = table; }
  void SetJoinClause(const QString& join) override { mJoinClause = join; }
  void SetFieldName(const QString& field) override { mFatherFieldName = field; }

  // ================================================================ queries
  QString SQLBuildJoinClause() const;
  // andTermFollows: the caller appends " and …" to the clause.
  QString SQLBuildWhereClause(bool andTermFollows = false);
  QString SQLReplaceMWhereClause();
  // The find's typed text searched through the list's configured template:
  // the reader's refusal when the template takes it only as a number or a
  // date and one of its columns cannot read it (ListQueries), else none.
  std::optional<TypedValues::Refusal> unreadableSearchText(const QString& typed);
  QString SQLBuildJoinAndWhereClause(bool andTermFollows = false);
  QString SQLBuildSortClause(bool useRealTableName) const;
  QString SQLBuildLimitClause() const;
  void ReplaceColumnFieldsCommasWithPipes();

  // ========================================================= inner controls
  CommonListBox* inListbox() const;
  QScrollBar* inVScrollBar() const;
  QScrollBar* inHScrollBar() const;
  QLabel* InfosText() const;
  QToolButton* MoinsBtn() const;
  QToolButton* PlusBtn() const;
  QTimer* TimerPlusMoins() const;
  QTimer* TimerTypedSearch() const;
  // Runs while a slow second click waits to become an edit (a further
  // click within the double-click interval cancels it).
  QTimer* TimerEditCell() const;

  // The list the Edit commands act on: always for a list on no tab or page
  // panel, otherwise only while its grid has the focus.
  bool isTheActualListbox() const;
  // The grid has the focus, or is the focused control of its window
  // (MenuCommands::focusedControl) while another window is active or the
  // window's menu bar holds the keys: the menus follow the window in
  // front, which need not be the active one (a palette or a closed page
  // may have taken the activation without giving it back).
  bool gridHoldsFocus() const;
  // Enables the plus and minus buttons from the rights and the selection,
  // with their normal, disabled or green icons.
  void ActivateBtnPlusBtnMoins();
  // Binds the list's menu handlers ("_" + item + "_Action") by item name.
  void AddMenuHandlers();

  // The set-up, run by the placing window once, after it applied the
  // configuration.
  virtual void Event_Open();

  // ================================================ counting and paging
  // Recounts when asked (or when pRecalcRecordsAtNextRedraw is set), reads
  // the visible page, refills the grid and re-marks the held selection. A
  // call made while a redraw runs only refreshes the information line and
  // the buttons.
  virtual void RedrawListbox(bool recount, bool announceRecords);
  // Sets both counts and goes back to the first row.
  virtual void RecalcTheRecords();
  virtual void RedrawScrollBars();
  virtual void RedrawInfos();
  // The information line: the count shown ("/" and the table's count for
  // a list that is not included), the word, and the pencil of a list with
  // a column edited in place.
  static QString infosText(qint64 actualCount, qint64 tableCount, bool included, bool editable);
  // The largest count the information line shows whole.
  static constexpr qint64 kLargestShownCount = 100000000;
  bool HasRecords() const { return mDBRecordCount > 0; }
  bool HasDisplayedRecords() const { return mActualRecordCount > 0; }
  // Son page windows of an unsaved father record are shown as the rows.
  bool HasOpenedQRXPages() const;
  qint64 openedQRXPagesCount() const;

  // ============================================================ formats
  // Appends one raw value and one display text per record-set field from
  // first to last (1-based); row counts from 1.
  virtual void FormatLine(RecordSet& recordSet, qint64 row, qint64 first, qint64 last, QStringList& texts,
                          QVariantList& values);
  // Keeps FormatLine's prepared columns (ListColumnFormats) while it lasts:
  // a fill or an export formats many rows of the same columns. Outside a
  // run each FormatLine works its columns out alone.
  class FormattingRun {
  public:
    explicit FormattingRun(CCQRXList& list);
    ~FormattingRun();
    FormattingRun(const FormattingRun&) = delete;
    FormattingRun& operator=(const FormattingRun&) = delete;

  private:
    CCQRXList& mList;
  };
  virtual void RecalcAggregateColumns();

  // ======================================================= reading rights
  // What the current user may read through the list (ListReading.h):
  // decided for its columns when it prepares them, and again only when its
  // table, join, columns or database change. Every path that reads the
  // list's rows selects its columns as this gives them, and every search,
  // sort and field menu of the list asks it.
  const ListReading& columnReading() const;

  // ========================================================== selection
  virtual bool HasSelection() const;
  virtual qint64 CountSelection() const;
  virtual void RedrawSelection();
  virtual std::vector<qint64>& GetSelection();
  virtual std::vector<qint64> GetActualListOfRowID();
  virtual void SetSelection(const std::vector<qint64>* rowIDs);
  void SetSelection(const std::vector<qint64>& rowIDs) { SetSelection(&rowIDs); }
  // Restricts the rows to a condition the program built over the list's
  // key (ids, "1=0" for none, a sub-select), empties the held selection and
  // redraws with a recount. Unlike SetSelection, no ids restricts to none.
  // Never fill it from outside input.
  virtual void RestrictRows(const QString& condition);
  // The one record whose related records a list shows (reached by Switch
  // to, or opened from an included list): the column of the list's table
  // that refers to it ("album.ArtistId", the model's names) and the value
  // it holds there. A record added from the list gets that value, on its
  // page as from the father's own page, so that it shows the father's
  // linked names; a row added in the list stores it.
  struct RestrictedFather {
    QString field;
    QString value;
  };
  // RestrictRows, the father known for as long as the restriction lasts.
  void RestrictRowsToFather(const QString& condition, const RestrictedFather& father);
  // None once the list shows other rows (Show All, another restriction).
  std::optional<RestrictedFather> restrictedFather() const;
  // A change of what the list shows (its search, row restriction or sort),
  // made by change and tried with a redraw (with a recount unless the
  // change keeps the records, as a new order does). When the database
  // refuses the list's new queries, the list goes back to what it showed
  // before (condition, restriction, sort, selection, counts and page) and
  // the user sees the database's answer once: no later redraw sends the
  // refused query again. True when the change holds. A change made while
  // another is tried is judged with that one.
  bool tryListChange(const std::function<void()>& change, bool recount = true);
  virtual qint64 RowIDtoSonRowID(qint64 rowID);
  virtual QRXSelectionPtr GetSelectionOfRowID();
  virtual std::vector<qint64> GetWorkingListOfRowIDs();
  virtual qint64 GetWorkingNumberOfRows();
  virtual std::vector<qint64> GetUsableListOfRowids();
  virtual QRXSelectionPtr GetUsableSelection();
  virtual QRXSelectionPtr GetActualSelection();
  virtual QRXSelectionPtr GetSelectedSelection();
  virtual void DeselectAll();
  virtual void MoveToRowID(qint64 rowID);
  void RefreshSelectedRowIDsAndOffsets();

  // ================================================ sort, keys, search
  // Sets the search text from outside and recounts.
  void FindRows(const QString& searchText);
  // The Sort… command's dialog; none: the command reports "not yet".
  using SortDialogFactory = std::function<std::unique_ptr<CCQRXListSortDialog>()>;
  static void setSortDialogFactory(SortDialogFactory factory);
  bool _EditionTrier_Action();

  // ================================================ page windows
  // Every selected record in its page window (an open one comes forward).
  virtual void OpenSelectedRecordsPageWindow();
  // The owner may take the opening over (none comes back then); the answer
  // may be ignored. Row id 0 opens a page for a new record.
  virtual QRXPageWindowInterface* OpenPageWindow(qint64 databaseIndex, const QString& table, qint64 rowID);
  virtual QRXPageWindowInterface* OpenOnePageWindow(qint64 databaseIndex, const QString& table, qint64 rowID);
  virtual void TreatmentOfUnsavedQRXPageWindow(QRXPageWindowInterface* page, DatabaseRecord& record);
  virtual void CallWindowbeforeediting();
  // A held son page whose record was stored is no row of the list any more.
  void forgetOpenedPage(QWidget* page);
  virtual void inListbox_DoubleClick(CommonListBox& grid, qint64 row);
  bool _EditionModifyRecord_Action();

  // ==================================================== notifications
  // The platform's data-change receiver: the owner refreshes, or the list
  // recounts.
  virtual void dataChanged();
  // The quick-search field (a widget implementing CCQRXListSearchField);
  // none unties it.
  void SetAssociatedSearchField(QWidget* field);
  bool hasAssociatedSearchField() const;
  // The owner may take the switch to a related table over (true); rows is
  // the selected ids, or the lazily filled selection of the current filter.
  virtual bool DoSpecificSwitchTo(const QString& table, const QRXSelectionPtr& rows);

  // ============================================ find and its relatives
  using FindDialogFactory =
      std::function<std::unique_ptr<CCQRXListFindDialog>(const QString& table, bool recentSearches)>;
  using ReplaceDialogFactory = std::function<std::unique_ptr<CCQRXListReplaceDialog>(
      const QRXDatabasePtr& database, const QString& table, const QRXSelectionPtr& selection, CCQRXList& list)>;
  // None: Find… and Replace… report "not yet" and change nothing (the
  // layers above install their dialogs).
  static void setFindDialogFactory(FindDialogFactory factory);
  static void setReplaceDialogFactory(ReplaceDialogFactory factory);
  bool _EditionChercher_Action();
  bool _EditionShowAllMenu_Action();
  bool _EditionShowSelectedMenu_Action();
  bool _EditInvertSelection_Action();
  bool _EditReplace_Action();
  // The row-id restriction over the ids: "alias.key in (1,2)", or with
  // inverted "alias.key not in (1,2)". Over no id it selects nothing ("1=0"),
  // inverted it restricts nothing ("").
  QString RowIDRestriction(const std::vector<qint64>& ids, bool inverted = false) const;
  // Find… within the records shown: the restriction to the current filter.
  QString restrictionToRowsShown();
  // The search a list without a template makes of a search text: its
  // shown text columns of its own table, each holding the text in any
  // letter case, "%" and "_" as themselves, as a template whose "§§" takes
  // the text (a whole number also finds its key, as with every template).
  // "" when the list shows no such column.
  QString textColumnsTemplate() const;
  // The model's field a column reference names ("invoice.Total", "Total",
  // the list's alias), null for any other expression (CCQRXList_queries.cpp).
  std::shared_ptr<QRXField> columnField(const QString& operand) const;
  // The model's column a search template names.
  std::optional<TypedValues::Column> typedColumn(const QString& operand) const;
  // A column expression as the text functions take it: a field's column
  // read as its text where its type has no text functions
  // (QRXDatabaseModule::SQLTextOfColumn), any other expression as it is.
  QString columnAsText(const QString& column) const;

  // ============================================================== sets
  bool _EditLoadOneSet_Action();
  bool _EditSaveOneSet_Action();
  bool _EditViewOneSet_Action();
  bool _EditUnionOneSet_Action();
  bool _EditIntersectOneSet_Action();
  bool _EditDifferenceOneSet_Action();
  bool _EditLoadSet_Action();
  bool _EditSaveSet_Action();
  bool _EditUnionSet_Action();
  bool _EditIntersectSet_Action();
  bool _EditDifferenceSet_Action();

  // ================================================ deleting records
  // The user may delete records of the table: the delete right on the
  // whole table ("*"), or an administrator. Deletion asks it where it runs;
  // the minus button and the menu enabling show it.
  bool canDeleteRecordsIn(const QString& table) const;
  // The list's delete command: the policy "QRXDeleteRecordAction" (ask,
  // delete, or keep), the question, then every selected record in one
  // statement from the table the list's link kind gives; redraws.
  virtual void DeleteSelectedRecords();
  // One record, refused while anyone holds its lock; the lock its own test
  // took is released afterwards. The database index is not consulted.
  virtual void DeleteRecord(qint64 databaseIndex, const QString& table, qint64 rowID);
  // The records in one statement, those another window or user holds
  // left in place (named in one alert). Neither redraws.
  virtual void DeleteRecord(qint64 databaseIndex, const QString& table, const std::vector<qint64>& rowIDs);
  // Every record of the current filter, without asking.
  virtual void DeleteActualListOfRecords();

  // ============================================= duplicating records
  // The list may duplicate (mCanDuplicate, or an administrator) and the
  // user may write the table and the tables of mLinkedTablesToDuplicate.
  bool canDuplicateRecordsIn(const QString& table) const;
  // Each selected record with its linked rows, one transaction per record;
  // redraws.
  virtual void DuplicateSelectedRecords();
  // The record and its rows of the linked tables (linkedTables, else
  // mLinkedTablesToDuplicate), in one transaction. The new id; 0 when not
  // allowed or refused by the owner; -1 for row id 0, a record not found or
  // a failed copy (rolled back). The database index is not consulted.
  virtual qint64 DuplicateRecord(qint64 databaseIndex, const QString& table, qint64 rowID, const QString& linkedTables,
                                 bool copyBlobs);
  // One row alone; the new id, or -1.
  virtual qint64 DuplicateOneRecordOnOneTable(qint64 databaseIndex, const QString& table, qint64 rowID, bool copyBlobs);

  // ============================================= adding records
  // The user may add records to the table: the write right on the whole
  // table ("*"). Adding asks it where it runs; the plus button shows it.
  bool canAddRecordsIn(const QString& table) const;
  // The add command: an included list's unsaved page is stored first, then
  // a page window for a new record or a new row edited in place, as the
  // edit mode and the Option key say.
  virtual void DoAddRecord();
  // Inserts a record (an included list's with the father value in its son
  // column; atCurrentPosition: after the current row of a list in manual
  // order) and answers its row id, -1 when nothing was inserted.
  virtual qint64 AddRecord(bool atCurrentPosition, bool redraw);
  // In-place editing of the first editable cell of that record's row, when
  // the row is shown.
  virtual void EditRowIDinListMode(qint64 rowID);
  // Raises AddRecordDefaultValues for a record about to be inserted.
  virtual void CallAddRecordDefaultValue(DatabaseRecord& record);

  // ============================================= in-place editing
  // The grid's answers from the editable-column codes (ListEditing.h for
  // the rules of the edit itself).
  virtual bool isColumnEditable(qint64 column) const;
  virtual QString typeColumnEditable(qint64 column) const;
  virtual bool hasEditableColumns() const;
  // The column's format code is "CHECK".
  bool isCheckBoxColumn(qint64 column) const;
  // The owner gives the column's row 0 (row id -1 on an empty list) a
  // combo box, respectively a popup menu.
  bool isComboBoxColumn(qint64 column);
  bool isPopupMenuColumn(qint64 column);
  // The user may write the cell's column: the write right on the field, in
  // a column the user may read.
  bool canWriteCell(qint64 column) const;
  virtual std::optional<ChoiceDictionary> inListbox_ValuesForCombobox(CommonListBox& grid, qint64 row, qint64 column);
  virtual std::optional<ChoiceDictionary> inListbox_ValuesForPopupMenu(CommonListBox& grid, qint64 row, qint64 column);
  // An edit of a cell ended: its value is written to the record's column.
  virtual void inListbox_CellAction(CommonListBox& grid, qint64 row, qint64 column);
  // ============================================= following changes
  // The list's own write to a table, announced to the other windows
  // (db/TableChanges.h).
  // A list that has redrawn its page for this write already, and whose
  // count the write left as it was, is not told of it again.
  void announceTableChange(const QString& table, bool redrawn = false);
  // The list's own tables written by a drop or an insert.
  void announceOwnWrite();
  // The list's page reads the table: its own, or one its columns, joins or
  // conditions name.
  bool readsTable(const QString& table) const;

  // Ends an in-place edit still open as Return ends it (the same write,
  // stamps and refusals); false when that write was refused, its alert
  // shown. A window that closes, or a program that quits, ends its lists'
  // edits first and stays open on a refusal (CommitCellEditingIn).
  bool CommitCellEditing();
  static bool CommitCellEditingIn(QWidget& window);
  // Return in an edited cell adds a record.
  virtual qint64 inListbox_AddRecordAfterCurrent(CommonListBox& grid, qint64 row, qint64 column);
  virtual qint64 inListbox_AddRecordAtEndOfList(CommonListBox& grid, qint64 row, qint64 column);

  // ============================================= merging and duplicates
  // Merge Records…: the user confirms, the owner agrees, the user picks the
  // master record; every other record is handed to the owner (MergeRecord)
  // and deleted as one record. False for an included list; true otherwise,
  // whatever was answered.
  bool _EditionMergeRecords_Action();
  // Restricts the list to the records that probably repeat others in the
  // owner's fields (FieldsForFindDuplicates): the values of a group of
  // equal records, contained in a record's values.
  virtual void FindDuplicateRecords();
  // Restricts the list to the records equal to another one in the owner's
  // fields.
  virtual void FindDuplicateRecords0();

  // ============================================= the contextual menu
  // Appends the list's items to the grid's contextual menu (the same menu
  // wherever the click was); always false.
  virtual bool inListbox_ConstructContextualMenu(CommonListBox& grid, std::vector<platform::MenuItem>& base, qint64 x,
                                                 qint64 y);
  // Runs the chosen item's command; always false.
  virtual bool inListbox_ContextualMenuAction(CommonListBox& grid, const platform::MenuItem& item);

  // ============================================================= menus
  // The enabling of the list's commands, while it has the focus or a
  // search field; creates the current set on its first pass. Within an
  // enabling pass it runs once, however many enablers call it.
  virtual void DoEnableMenuItems(MenuBar& bar);
  // The handlers bound besides those of the other concerns: add (the owner's
  // ClicPlusButton may take it over), delete, duplicate and find duplicates
  // for the actual list; import, export and print while the grid has the
  // focus (print answers DoFilePrint's answer).
  bool _EditionAddRecord_Action();
  bool _EditionDeleteRecord_Action();
  bool _EditionDuplicateRecords_Action();
  bool _EditFindDuplicates_Action();
  bool _FichierImporter_Action();
  bool _FichierExporter_Action();
  bool _FichierImprimer_Action();

  // ======================================== print, import and export
  // The application's modules that accept the list's table; one runs at
  // once, otherwise the user chooses (an empty chooser when none accepts).
  // Print answers false for an included list (its page window prints),
  // true otherwise; an included list imports nothing; import redraws the
  // list with a recount afterwards, even after a cancel.
  virtual bool DoFilePrint();
  virtual void DoFileImport();
  virtual void DoFileExport();

  // ============================================================== copy
  // Copy: the selected records, or every record of the filter, in the
  // list's order, as Tab/CR text with a heading line, on the clipboard.
  // Always true (the grid's own copy never runs).
  virtual bool inListbox_DoCopyTheList(CommonListBox& grid);

  // ============================================================= paste
  // Lines pasted into an editable column (Edit > Paste with a row of the
  // list current, or a text of several lines pasted into an open cell
  // editor) fill the column from that row down, one line per row. Every
  // line is read as a typed cell value first; a line refused, or one with
  // no row left below, writes nothing and one alert lists them all.
  // Otherwise the rows are written in one transaction, each as an edited
  // cell is (CCQRXList_paste.cpp).
  virtual bool inListbox_DoPasteArray(CommonListBox& grid, qint64 row, qint64 column, const QString& text);
  bool _EditPaste_Action();
  // The grid row and column Edit > Paste fills from: the current row, when
  // selected, in the current column, when it is an editable text column
  // the user may write; none otherwise.
  std::optional<Utilitaires::CellCoordinates> pasteCell();
  // False when nothing was written (refused, or the database failed), the
  // alert shown.
  bool pasteIntoColumn(qint64 row, qint64 column, const QString& text);

  // ============================================ the inner controls' events
  // Scrolling.
  virtual void inVScrollBar_ValueChanged(QScrollBar& bar);
  virtual void inHScrollBar_ValueChanged(QScrollBar& bar);
  virtual bool inListbox_MouseWheel(CommonListBox& grid, qint64 x, qint64 y, qint64 deltaX, qint64 deltaY);
  // Painting of the grid's cells.
  virtual bool inListbox_CellBackgroundPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column);
  virtual bool inListbox_CellTextPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column, qint64 x,
                                       qint64 y);
  // Selection.
  virtual void inListbox_Change(CommonListBox& grid);
  virtual bool inListbox_SelectAllRecords(CommonListBox& grid);
  virtual bool inListbox_CellClick(CommonListBox& grid, qint64 row, qint64 column, qint64 x, qint64 y);
  // Heading sort and keys.
  virtual bool inListbox_HeaderPressed(CommonListBox& grid, qint64 column);
  virtual bool inListbox_KeyDown(CommonListBox& grid, const QString& key);
  // Drags and drops: the selected rows leave as a drag of records (true:
  // the list filled the drag); a drag is refused (true) unless the list
  // takes its records or files and the user may write what it would write;
  // a drop relinks, links, hands over or stores what it carries.
  virtual bool inListbox_DragRow(CommonListBox& grid, QDrag& drag, qint64 row);
  virtual bool inListbox_DragEnter(CommonListBox& grid, const QMimeData& data, Qt::DropAction action);
  virtual void inListbox_DropObject(CommonListBox& grid, const QMimeData& data, Qt::DropAction action);
  // Manual order: the selected rows dragged within the grid take their new
  // places in __list_order, in one transaction; the list redraws from the
  // database and answers false. The cursor over a drag-handle column.
  virtual bool inListbox_DragReorderRows(CommonListBox& grid, qint64 newPosition, qint64 parentRow);
  virtual void inListbox_MouseMove(CommonListBox& grid, qint64 x, qint64 y);

protected:
  // The grid's events, as the list handles them.
  virtual void inListbox_Open(CommonListBox& grid);
  virtual void inListbox_GotFocus(CommonListBox& grid);
  virtual void inListbox_LostFocus(CommonListBox& grid);
  virtual void MoinsBtn_Action();
  virtual void PlusBtn_Action();
  virtual void MoinsBtn_Open();
  virtual void PlusBtn_Open();
  virtual void TimerPlusMoins_Action();
  virtual void TimerTypedSearch_Action();
  void TimerEditCell_Action();
  // The container's own events.
  virtual void Event_Resizing();
  virtual void Event_Resized();
  virtual void Event_Activate();
  virtual void Event_Deactivate();
  virtual void Event_Close();

  // The list's menu handlers, bound by AddMenuHandlers: item name (without
  // "_" and "_Action") and handler, answering true when it handled the
  // command.
  struct MenuHandler {
    QString itemName;
    std::function<bool()> handler;
  };
  virtual std::vector<MenuHandler> menuHandlers();

  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void windowActivationChanged();
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The placing window, or a stand-in that handles nothing.
  CCQRXListOwner& owner() { return mListOwner ? *mListOwner : mNoOwner; }

private:
  class GridEvents;
  void CreateControls();
  void placeInnerControls();
  void watchWindow();
  // Set-up steps (CCQRXList_open.cpp).
  void settleDatabase();
  void applyGridBehaviour();
  void addDragHandleColumns();
  void decideManualOrder();
  void createSelections();
  void applyAppearance();
  void applyPlusMinusButtons();
  void findPrimaryKey();
  void completeFieldList();
  void layOutColumns();
  void applyAlignmentsAndCheckBoxes();
  void markRecountInListWindow();
  void setEngineColumns();
  void prepareColumnReading();
  // Redraw steps (CCQRXList_redraw.cpp).
  void redrawPage(bool recount);
  QString pageQueryHead() const;
  // Following changes made elsewhere (CCQRXList_follow.cpp).
  void listenToTableChanges();
  void followTableChanges(const std::vector<TableChange>& changes);
  void followAfterEditing();
  void noteCounted();
  void recountInPlace();
  void redrawOnActivation(bool counting);
  bool pageAgreesWithCount(RecordSet& page) const;
  void countRecords();
  void typedSearchJump(const QString& head);
  QString typedSearchTerm(const QString& sortTerm) const;
  qint64 rowsToShow(const RecordSet& page) const;
  bool refillsInPlace(RecordSet& page);
  void fillRows(RecordSet* page, bool overwrite);
  void countIncludedList();
  void countIncludedRecords();
  QString includedCountQuery();
  void countWithOneStatement();
  QString databaseStateFor(const QString& tableCount);
  QString countExpression() const;
  bool countsWithHeldTableCount();
  qint64 heldTableCount();
  // The sort text a heading click writes for a column expression.
  QString headingSortText(const QString& column, const QString& direction);
  QString headingField(qint64 column);
  // The shift-range walk over the list's ordered row ids.
  void selectRange(qint64 anchor, qint64 clicked);
  QString rowIDSelectList() const;
  QString aliasColumns() const;
  QRXSelectionPtr wholeListSelection(const QString& keyColumn);
  // The icon of the plus or minus button for its state; green marks the
  // coloured set (green plus, red minus).
  void setButtonIcon(QToolButton* button, bool plus, bool enabled, bool green);
  static bool colouredButtonSet();
  // Opening (CCQRXList_pages.cpp): the table a double click opens, the live
  // held son pages, and the selection each opened window gets its copy of.
  QString tableToOpen() const;
  std::vector<QRXPageWindowInterface*> heldPages() const;
  QRXSelectionPtr selectionForPage();
  // Sets (CCQRXList_sets.cpp).
  enum class SetOperation { Union, Intersect, Difference };
  QRXSelectionPtr workingSet() const;
  QRXSelectionPtr currentRecordsSet();
  void restrictTo(QRXSelection& ids);
  bool combineWith(QRXSelection& other, SetOperation operation);
  bool combineWithFile(SetOperation operation);
  bool combineWithCurrentSet(SetOperation operation);
  bool currentSetIsEmpty() const;
  // Deleting (CCQRXList_delete.cpp): the table the selected rows are
  // deleted from, "" for a list whose link kind gives none; the ids that
  // were deleted leave the held selection with their positions.
  QString tableToDeleteFrom() const;
  void forgetDeletedRows(const std::vector<qint64>& rowIDs);
  // Adding (CCQRXList_add.cpp): the current row's position in the whole
  // list; the renumbering that opens a place after it.
  qint64 currentPosition() const;
  qint64 renumberAfterCurrentRow();
  // In-place editing (CCQRXList_cells.cpp): the row id a grid row carries
  // (-1: none); the model column a grid column writes, with the table
  // that holds it; the cell's value and literal.
  qint64 rowIDOfGridRow(qint64 row) const;
  struct CellTarget {
    std::shared_ptr<QRXTable> table;
    std::shared_ptr<QRXField> field;
  };
  std::optional<CellTarget> cellTarget(qint64 column) const;
  enum class CellKind { CheckBox, ComboBox, PopupMenu, Text };
  CellKind cellKind(qint64 column);
  QString cellValue(qint64 row, qint64 column, CellKind kind);
  bool writeCell(const CellTarget& target, qint64 rowID, const QString& value, CellKind kind);
  // The one write of a cell's literal: its record's UPDATE, which stamps
  // the system columns; the caller shows an error and announces the change.
  bool executeCellWrite(const CellTarget& target, qint64 rowID, const QString& literal);
  ListEditing::EngineLiterals engineLiterals();
  // The row ids of count rows of the list from a position on, in the
  // list's order (one query); fewer where the list ends.
  std::optional<std::vector<qint64>> rowIDsFrom(qint64 position, qint64 count);
  bool mCellWriteRefused = false;
  // Duplicating (CCQRXList_duplicate.cpp).
  bool mayDuplicate() const;
  bool mayWriteCopies(const QString& table, const QString& linkedTables) const;
  // Merging and the duplicate searches (CCQRXList_merge.cpp,
  // CCQRXList_duplicates.cpp): the ids a merge folds; either search; the
  // ids of a search's result, each once.
  std::vector<qint64> mergedRowIDs();
  void findDuplicates(bool probable);
  std::optional<std::vector<qint64>> readFoundRowIDs(QRXDatabase& database, const QString& query);
  bool restrictToFoundTable(const QRXDatabasePtr& database, const QString& key, const QString& keyQuery, bool showError,
                            bool keysOnce);
  // The held ids of a search that a condition of the list still reads; those
  // ids keyed (FoundRowsTables::key), which the list does before any query
  // of its filter but a page's read by firstFoundRowsWhere, and at the event
  // loop's next turn after a search.
  bool readsFoundRows(const QString& name) const;
  void keyFoundRows();
  // The where clause of a page read before the held ids are keyed, when the
  // list shows them alone in its key's order: their lowest ones
  // (FoundRowsTables::firstRows). None otherwise.
  std::optional<QString> firstFoundRowsWhere();
  // The list's where clause as SQLBuildWhereClause builds it, nothing keyed.
  QString whereClauseText(bool andTermFollows = false);
  // The contextual menu's commands (CCQRXList_contextual.cpp); the keys of
  // the list's filter as one sub-select.
  QString filterKeySubSelect();
  void copyToClipboard(const QString& text);
  QString columnWidthsText() const;
  void clearManualSort();
  void openInNewWindow(bool wholeList);
  void changeLineColor(bool choose);
  void setValueToSelection(const platform::MenuItem& item);
  // The state a run of OpenSelectedRecordsPageWindow shares with the
  // windows it opens: the list's ids, built once, and the position of the
  // record being opened with its row id in the list (-1: unknown).
  QRXSelectionPtr mOpeningSelection;
  qint64 mOpeningPosition = -1;
  qint64 mOpeningListRowID = -1;
  // Drags and drops (CCQRXList_drag.cpp).
  struct DroppedFileTarget {
    QString table;
    QString pictureColumn;
    QString titleColumn;  // "": no title
  };
  void acceptDrops(CommonListBox& grid);
  platform::DragItems draggedRecords(qint64 selectedRows);
  void holdSelectionDuring(QDrag& drag);
  ListDrag::DropSetup dropSetup() const;
  // items: the drag's items, decoded once by the caller (none: not ours).
  bool takesDrop(const CommonListBox& grid, const QMimeData& data,
                 const std::optional<platform::DragItems>& items) const;
  bool mayWriteDrop(ListDrag::DropKind kind) const;
  bool saveFatherPage();
  qint64 fatherRowID() const;  // mFatherValue as a record's key; 0: none
  bool mDropWriting = false;   // a drop's transaction runs
  void dropRecords(const QMimeData& data, const ListDrag::DroppedRecords& dropped, Qt::DropAction action);
  bool writeDroppedRecords(const std::vector<qint64>& rowIDs);
  DroppedFileTarget droppedFileTarget() const;
  void dropFiles(const QMimeData& data);
  void storeDroppedFile(const QString& path, const DroppedFileTarget& target);
  bool insertDroppedFile(const DroppedFileTarget& target, DatabaseRecord& record);

  // Menus (CCQRXList_menus.cpp): the switch-to submenu from this list's
  // related tables, rebuilt only when its names or its list change.
  // administrator: the pass's one answer of the database's administrator test.
  void fillSwitchToMenu(MenuBar& bar, bool administrator);
  // The guard the deletion itself asks, which the minus button and the
  // delete item show: the list may delete and the user may delete from the
  // table its link kind gives.
  bool mayDeleteRecords() const;
  quint64 mEnabledInPass = 0;  // the enabling pass DoEnableMenuItems last ran in
  // Refusals (CCQRXList_refusals.cpp): what a tried change may have to put
  // back, and a query of a redraw that the database refused.
  struct ShownState;
  struct Refusal {
    qint64 code = 0;
    QString message;
  };
  ShownState shownState() const;
  void restoreShownState(const ShownState& state);
  void noteRefusedQuery(const QString& statement);
  bool mTryingChange = false;                  // a tried change runs
  std::optional<Refusal> mTriedChangeRefusal;  // its first refusal
  // The refusals shown since the list last read a page, each as the
  // database's answer (code and message), whichever statement drew it: a
  // window's activation redraws the list, and the closing of that very
  // alert activates the window again.
  QStringList mShownRefusals;
  // The last refusal noted was the database out of reach (a server gone, a
  // file another program holds): the list keeps the rows and counts it
  // shows instead of showing none.
  bool mRefusedByOutage = false;
  int mShownFromRow = 0;  // the scroll value of the page the grid shows
  // The last heading sort that held: its column (-1: none), its order and
  // the sort text it wrote. The grid's indicator shows it while that text
  // is the list's sort (showSortIndicator), and no column otherwise.
  qint64 mHeadingSortColumn = -1;
  Qt::SortOrder mHeadingSortOrder = Qt::AscendingOrder;
  QString mHeadingSortClause;
  void showSortIndicator();
  // Copy (CCQRXList_copy.cpp): the text, false after a query error.
  bool listAsText(QString& text);

public:
  // The statement Copy reads: the selected records of the list's filter,
  // or all of them when none is selected, in the list's order.
  QString copyStatement();

private:
  // FormatLine's columns, prepared for the texts, table, database and
  // record set they were worked out from, kept while a FormattingRun lasts.
  std::shared_ptr<const ListColumnFormats> preparedColumns(RecordSet& recordSet, qint64 first, qint64 last);
  std::shared_ptr<const ListColumnFormats> mPreparedColumns;
  qint64 mFormattingRuns = 0;
  mutable std::shared_ptr<const ListReading> mColumnReading;

  CCQRXListOwner* mListOwner = nullptr;
  CCQRXListOwner mNoOwner;                  // answers every event as unhandled
  std::unique_ptr<GridEvents> mGridEvents;  // the grid's events, to the list
  QPointer<QWidget> mWatchedWindow;         // the top-level window whose closing is noticed
  bool mWindowClosing = false;              // a close of that window is being handled
};
