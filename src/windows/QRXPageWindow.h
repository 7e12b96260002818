// QRXPageWindow: the base of every record page window, a window that edits
// one record of one table through the data-bound controls placed on it
// (the designed pages of an application, the administration pages and the
// default page window derive from it).
//
// Life of a page window:
//  - Construction, hidden, bound to a database and a table. The constructor
//    stores the record's identity; the subclass then builds its controls;
//    the finishing step (make<T>() or FinishConstruction()) opens the
//    controls (record lists, toolbar, tab panels), raises the page's Open,
//    shows or hides the toolbar and collects the bound controls into
//    qrxcontrols, in tab order, and the included lists.
//  - The opener hands over a selection, calls BeforeEditing (lock, rights,
//    load, fill, log, title, Window menu), then CallWindowbeforeediting, and
//    shows the window. A move through the selection releases the lock of the
//    record left and calls BeforeEditing again.
//  - A record another user holds is shown read-only: every control of the
//    window, containers included, is disabled, and IsReadOnly() answers
//    true so that nothing is written; a later move that gets the lock
//    enables again exactly what the read-only state disabled. A record that
//    cannot be loaded is read-only in the same way until a record loads, so
//    the values shown before are never saved under the new row id.
//
// Events raised to the subclass are the protected Hook_ methods; unanswered
// they give false, the empty text or none. PositionSavingWindow's Open,
// Close, SaveSizeOnlyOfWindow and EnableMenuItems are handled here (final)
// and raised again as Hook_Open, Hook_Close and so on.
//
// Trust: join clauses of bound controls are the layout's own SQL and go
// into the queries as written; values read from the record are escaped for
// the engine, and names known to the schema model are written as the model
// writes them in SQL.
//
// The class is split by concern:
//   QRXPageWindow.cpp          constructors, collection, title, list lookups
//   QRXPageWindow_editing.cpp  BeforeEditing, lock, rights, tab counts
//   QRXPageWindow_fields.cpp   filling, joins, field access
//   QRXPageWindow_saving.cpp   saving, presetting a parent key, early insert
//   QRXPageWindow_changes.cpp  the row as read, the changed columns, changes
//                              made elsewhere since the row was read
//   QRXPageWindow_navigation.cpp  moves, close policy, parent page
//   QRXPageWindow_window.cpp   toolbar, command keys, tooltip, menu commands
//   QRXPageWindow_printing.cpp Print and Page Setup
#pragma once

#include "appbase/NamedPictures.h"
#include "appbase/PositionSavingWindow.h"
#include "db/QRXDatabase.h"
#include "db/engine/DatabaseRecord.h"
#include "db/engine/RecordSet.h"
#include "platform/Localization.h"
#include "records/PageWindowFunctions.h"
#include "records/QRXPageControlInterface.h"
#include "records/QRXSelection.h"
#include "windows/QRXEditRecordButtonInterface.h"
#include "windows/QRXPageControlRef.h"

#include <QAction>
#include <QByteArray>
#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CCQRXList;
class QPrinter;
class QCloseEvent;
class QKeyEvent;
class QRXToolbarNavigation;

class QRXPageWindow : public PositionSavingWindow, public QRXPageWindowInterface {
  Q_OBJECT

public:
  QRX_TEXT(QRXPageWindow, kQRXPageWindowTitle, "Edit Record ");
  QRX_TEXT(QRXPageWindow, kQRXSaveChanges, "Save changes ?");
  QRX_TEXT(QRXPageWindow, kChooseModelToPrint, "Choose Print Model\u2026");
  QRX_TEXT(QRXPageWindow, kForeignkeyWithoutJoinClauseDefinition, "ForeignKey without join clause definition");
  // A save refused before anything is written: "[1]" the field's label,
  // "[2]" the text typed.
  QRX_TEXT(QRXPageWindow, kRecordNotSaved, "The record was not saved. Correct the value and save again.");
  // Before the database's words for why it could not be read.
  QRX_TEXT(QRXPageWindow, kRecordNotOpened, "The record could not be read, so its window was not opened.");
  QRX_TEXT(QRXPageWindow, kRecordNotMovedTo, "The next record could not be read: the window keeps the one it shows.");
  QRX_TEXT(QRXPageWindow, kRecordNotShown,
           "The record could not be read whole: the window shows it read-only until it is read again.");
  // A field the user changed whose stored value changed too since the page
  // read the record (no lock guards it): "[1]" the field's label; "[2]" the
  // stored value, "[3]" the page's.
  QRX_TEXT(QRXPageWindow, kChangedSinceRead, "\"[1]\" was changed elsewhere since this record was opened.");
  QRX_TEXT(QRXPageWindow, kStoredAndPageValues, "Stored now: \"[2]\"\nOn this page: \"[3]\"");
  QRX_TEXT(QRXPageWindow, kKeepMine, "Keep Mine");
  QRX_TEXT(QRXPageWindow, kTakeStored, "Take Stored");

  // ============================================================== constructing
  // The window is built hidden. The database-index form takes the
  // registry's database of that index. A database that is none raises
  // platform::NilObjectError. Row id 0 opens the window for a new record.
  QRXPageWindow(qint64 databaseIndex, const QString& tableName, qint64 rowID, QRXPageControlInterface* returnControl,
                bool showOkNext);
  QRXPageWindow(const QRXDatabasePtr& database, const QString& tableName, qint64 rowID,
                QRXPageControlInterface* returnControl, bool showOkNext);
  // A window bound to a database only: no table, no record (row id -1).
  explicit QRXPageWindow(const QRXDatabasePtr& database);
  ~QRXPageWindow() override;

  // Builds a page window of class T and runs its finishing step, once T
  // has built its controls.
  template <class T, class... Args>
  static T* make(Args&&... args) {
    T* window = new T(std::forward<Args>(args)...);
    window->FinishConstruction();
    return window;
  }
  // The finishing step: opens the controls, raises the page's Open, shows
  // or hides the toolbar and collects the bound controls. Runs once.
  void FinishConstruction();

  // ================================================================ properties
  // In declaration order (the private ones further down).
  qint64 mRowID = 0;  // 0: a new record not stored yet; -1: no record
  QString mTableName;
  qint64 mDBIndex = 1;                         // registry index of mDatabase; -1 when not registered
  std::vector<QRXPageControlRef> qrxcontrols;  // the bound controls, by tab index
  qint64 mLastMouseDown = 0;
  bool TrackDirtyControls = true;
  QRXPageControlRef mReturnRowIDtoControl;  // receives the row id of a new record once stored
protected:
  QString mTooltipInfos;  // record information from the system columns
public:
  QRXDatabasePtr mDatabase;
  RecordSetPtr mRecordSet;  // the loaded row
  bool mDoNotCancelClose = false;
  bool mQuitAnswered = false;            // MayQuit let the quit close the page
  QPointer<CCQRXList> pFatherCCQRXList;  // the list that opened the window
  QPointer<QWidget> mFromEditButton;     // a QRXEditRecordButtonInterface
  QString mPrimaryKeyFieldName;
  qint64 mFatherRowID = 0;
  QString mFatherTableField;
  NamedPictures::Picture mToolbarIcon;
  QPointer<CCQRXList> pNoSaveReturnForTreatment;
  bool mShowOkNextButton = false;

  bool isDuringBeforeEditing() const { return misDuringBeforeEditing; }
  QString tooltipInfos() const { return mTooltipInfos; }
  // The included lists of the window, in collection order.
  std::vector<CCQRXList*> GetCCQRXListsDeLaPage() const;
  QRXEditRecordButtonInterface* fromEditButton() const;

  // The user changed a value since the record was prepared or saved (the
  // bound controls set it).
  bool ContentsChanged() const { return mContentsChanged; }
  void SetContentsChanged(bool changed) { mContentsChanged = changed; }
  // A record held by another user, or one that could not be loaded, is
  // shown but must not be written.
  bool IsReadOnly() const { return mHeldByOtherUser || mLoadFailed || mUnread; }
  // The last preparation met the database out of reach (QRXDatabase::
  // IsOutage) in the record, an included list or a linked name: what the
  // window would show is not what the database holds.
  bool IsUnread() const { return mUnread; }
  bool discardIfUnread() override;
  bool isDiscarded() const override { return mDiscarded; }
  // Gives back the lock this window took on its record, if it took one: a
  // move to another record and the window's close do it. A window showing
  // a record read-only holds no lock and releases nothing, so it never
  // frees the lock of the window (or user) that holds the record.
  void ReleaseRecordLock();

  // ================================================================ operations
  virtual void SetWindowTitle();
  // Prepares the record mRowID for editing, when the window opens and after each move.
  void BeforeEditing() override;
  virtual bool AfterEditing();
  // Presets the bound controls of reference (table.field) with the value
  // (the father key of a son record) and marks the window changed.
  void PreSetQRXControl(const QString& reference, const QString& value) override;
  virtual bool IsDefaultPageWindow() { return false; }
  void SetSelection(const QRXSelectionPtr& selection, qint64 rowID) override;
  virtual QRXSelectionPtr GetSelection() { return mSelection; }
  virtual std::shared_ptr<DatabaseRecord> GetDatabaseRecord() { return pSavedDataBaseRecordForLater; }
  virtual QString GetFieldValue(const QString& table, const QString& field);
  QString GetFieldValue(const QString& reference) override;
  bool HasOpenedQRXPageWindows() override;
  virtual bool HasListOrder();
  virtual void SetFieldValue(const QString& table, const QString& field, const QString& value);
  void CallWindowbeforeediting() override;
  virtual void ReloadEditRecordButtons();
  virtual bool IsAddingNewRecord() { return mAddingNewRecord; }
  virtual void PopulateFromRecordset(RecordSet* recordSet);
  // Stores the page's record: hands it to pNoSaveReturnForTreatment, updates
  // the stored row, keeps a son record whose father is not stored yet, or
  // inserts it (then stores the pending son pages inside the same
  // transaction). fatherField/fatherValue are given only by a father page
  // handing its new key to a pending son. True when the record was stored
  // (or kept, or handed over); false after a refused write (rolled back,
  // alerted, logged) and on a read-only page, which writes nothing.
  bool SaveChanges(const QString& fatherField, const QString& fatherValue) override;
  // Deletes the row this window's early insert created, when the page is
  // given up; never a row reached by a move, never when no row was made.
  virtual void DeleteRecordIfAddingAndCancel();

  // ================================================= navigation and closing
  // Moves through the selection; a changed page first goes through the
  // unsaved-changes policy and stays when the user cancels or the save fails.
  virtual void MoveFirst();
  virtual void MoveLast();
  virtual void MoveNext();
  virtual void MovePrevious();

  // What the command keys and the navigation toolbar do, with the user-log
  // line each writes afterwards.
  enum class Move { First, Previous, Next, Last };
  // The move, then its line with the row id reached.
  void moveAndLog(Move move);
  // OK: saves and closes without the close policy. The page stays open when
  // the subclass's AfterEditing answers true, and when the save was refused
  // (its close policy then still guards the values). A son whose father is
  // not stored yet keeps its record and hides, waiting for the father.
  void okAndClose();
  // Cancel: gives the record up (an early insert is deleted) and closes
  // without the close policy.
  void cancelAndClose();
  // The character code of the command key (Home 1, Enter 3, End 4,
  // Page Up 11, Page Down 12, Return 13, Escape 27, Left 28, Right 29,
  // Up 30, Down 31, keypad Clear 63289); 0 for every other key.
  static int commandKeyCode(int qtKey);
  // A key typed with its character code: taken (true) only on a window
  // with a toolbar while Command is held.
  bool KeyDown(int characterCode);
  // The window's first toolbar when it is the navigation bar; none otherwise.
  QRXToolbarNavigation* navigationToolbar() const;
  // The toolbar shown or hidden by the toolbar preferences, and the window
  // kept clear of the menu bar and toolbar when the class key decides.
  void ShowOrHideToolbarWhenOpening();
  // The navigation bar's move items follow the selection's cursor.
  void EnableToolbarItems();
  // The height the menu bar and the shown toolbars take above (and below)
  // the page's content in a window of that width.
  int chromeHeight(int windowWidth) const;

  // Menu commands: File > Close (taken), Print (offers the print modules
  // for this page; not taken, so the application's Print follows) and Page
  // Setup (the window's own page setup; taken).
  bool _FichierClose_Action();
  bool _FichierImprimer_Action();
  bool _FichierMiseEnPage_Action();
  // The close policy: true keeps the window open.
  virtual bool CancelClose(bool appQuitting);
  // Before a quit closes anything: the close policy's question asked now
  // (Save, Don't Save or Cancel); its answer stands for the quit's close.
  bool MayQuit() override;
  // Opened from an included list whose father record is not stored yet.
  virtual bool HasFatherCCQRXList();
  virtual QRXPageWindow* GetParentPageWindow();
  virtual qint64 GetParentPageWindowRowID();
  virtual std::optional<QStringList> GetOkNextFieldToErase() { return Hook_OkNextFieldToErase(); }
  virtual std::optional<QStringList> GetOkNextFieldToKeep() { return Hook_OkNextFieldToKeep(); }
  // Inserts the new record at once when the subclass asks for it
  // (Hook_ForceRowIDValue), with the column of reference set to value.
  void StoreForcedRowID(const QString& reference, const QString& value) override;
  void QRXControlJustLostFocus(const QString& controlName) override { Hook_ControlJustLostFocus(controlName); }
  // Every record list whose window is this one, at any depth; by name (any
  // case): the first such list, or none.
  virtual std::vector<CCQRXList*> GetCCQRXListInsideWindow();
  virtual CCQRXList* GetCCQRXListInsideWindow(const QString& listName);
  virtual qint64 GetRowID() { return mRowID; }

  // The text without every "(digits)" in it, trimmed: "Tracks (12)" gives
  // "Tracks", "Disc (1) of (2)" gives "Disc  of".
  static QString RemoveParenthesisAtTheEnd(const QString& text);
  // -1, 0 or 1 as a's tab index is below, equal to or above b's.
  static qint64 QRXControlsCompare(const QRXPageControlRef& a, const QRXPageControlRef& b);

  // QRXPageWindowInterface, as the module and the record lists see the window.
  QString pageTableName() const override { return mTableName; }
  qint64 pageRowID() const override { return mRowID; }
  void setReturnRowIDControl(QRXBoundControlInterface* control) override;
  void showPageWindow() override;
  void setPageDatabase(const QRXDatabasePtr& database) override;
  void setFatherList(QWidget* list) override;

protected:
  // Collects the bound controls and the included lists; gives a database to
  // the containers that have none when one is given.
  virtual void PopulateQRXControls(const QRXDatabasePtr& database);
  // The record a save keeps back while the father record is not stored;
  // field access then goes to it instead of the controls. None ends that.
  void KeepRecordForLater(std::shared_ptr<DatabaseRecord> record) { pSavedDataBaseRecordForLater = std::move(record); }

  // ====================================================== events to the subclass
  virtual void Hook_WindowBeforeEditing() {}
  virtual bool Hook_WindowAfterEditing() { return false; }
  virtual bool Hook_CancelClose(bool /*appQuitting*/) { return false; }
  virtual void Hook_MouseMove(qint64 /*x*/, qint64 /*y*/) {}
  virtual void Hook_Close() {}
  virtual bool Hook_SaveSizeOnlyOfWindow() { return false; }
  virtual void Hook_EnableMenuItems() {}
  virtual void Hook_Activate() {}
  virtual void Hook_Deactivate() {}
  virtual void Hook_Open() {}
  virtual QString Hook_AppendToWindowTitle() { return QString(); }
  virtual bool Hook_ForceRowIDValue() { return false; }
  virtual NamedPictures::Picture Hook_GetToolbarIcon() { return nullptr; }
  virtual void Hook_WindowSaveChanges(DatabaseRecord& /*record*/) {}
  virtual std::optional<QStringList> Hook_OkNextFieldToKeep() { return std::nullopt; }
  virtual std::optional<QStringList> Hook_OkNextFieldToErase() { return std::nullopt; }
  virtual void Hook_ControlJustLostFocus(const QString& /*controlName*/) {}
  virtual void Hook_WindowAfterSaveChanges(qint64 /*rowID*/) {}

  // PositionSavingWindow's events, handled here and raised again.
  void Open() final;
  void Close() final;
  // The designed content below the menu bar and the shown toolbar: the
  // design gives the content's size, which a Linux window shares with its
  // bars.
  QSize leastSizeAtOpening() override;
  bool SaveSizeOnlyOfWindow() final { return Hook_SaveSizeOnlyOfWindow(); }
  void EnableMenuItems() final;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Command keys the focused control left to the window.
  void keyPressEvent(QKeyEvent* event) override;

  // The window's own controls: every control placed on it and on its tab
  // and page panels, toolbar included, containers listed but not looked
  // into; the window's menu bar, Qt's inner widgets and the pages of panels
  // are not controls.
  QList<QWidget*> windowControls() const;

private:
  QRX_TEXT(QRXPageWindow, kThisRecordHasAlreadyBeenOpenedBy, "This record has already been opened by '");
  QRX_TEXT(QRXPageWindow, kAllFieldsAreSetToReadonly, "All fields are set to read-only.");
  QRX_TEXT(QRXPageWindow, kUserClosesWithoutSaving, "User closes the page window without saving");
  QRX_TEXT(QRXPageWindow, kAlwaysCloseWithoutSaving, "Application always close page window without saving");
  QRX_TEXT(QRXPageWindow, kModifyRecordError, "ModifyRecord Error ");
  QRX_TEXT(QRXPageWindow, kAddRecordError, "AddRecord Error ");
  QRX_TEXT(QRXPageWindow, kDeleteRecordError, "DeleteRecord Error ");
  QRX_TEXT(QRXPageWindow, kUserMovesToFirst, "User moves to first record");
  QRX_TEXT(QRXPageWindow, kUserMovesToLast, "User moves to last record");
  QRX_TEXT(QRXPageWindow, kUserMovesToNext, "User moves to next record");
  QRX_TEXT(QRXPageWindow, kUserMovesToPrevious, "User moves to previous record");
  QRX_TEXT(QRXPageWindow, kUserHitsOkAndSaves, "User hits OK and saves the window");
  QRX_TEXT(QRXPageWindow, kUserCancelsWithoutSaving, "User cancels window without saving");

  void constructFor(const QRXDatabasePtr& database, const QString& tableName);
  void captureDesignedTitle();
  void openControls();
  void openPage();
  void markRecordListsAsContainers();
  void collectHostControls(QWidget* host);

  // BeforeEditing's phases (QRXPageWindow_editing.cpp).
  QRXDatabasePtr editingDatabase() const;
  void lockRecord();
  void checkBoundFields(const QRXDatabasePtr& database);
  // Hides what the user may not read and disables what the user may not
  // write; an administrator of the database is refused nothing.
  void applyRights(QRXDatabase& database);
  bool loadRecord(const QRXDatabasePtr& database);
  // The fields show the row in mRecordSet, as read from the database, and
  // the next save compares with it: at loading, and after an insert (where
  // the database gave columns left empty their defaults).
  void showLoadedRecord();
  void prepareRecord(const QRXDatabasePtr& database);
  // Whether the record row rowID can be read now; the database out of
  // reach is told (before what it means, consequence) when it cannot.
  bool canReadRow(QRXDatabase& database, qint64 rowID, const QString& consequence);
  // A stored record's key is shown, not edited: its field takes no typing
  // (a save never writes a stored row's key, so a key typed there would be
  // dropped). A new record's key stays as the page made it.
  void showKeyAsStored();
  void redrawIncludedLists();
  void showRecordCountsInTabs();
  void finishEditing();
  void EnableAllControls(bool enable);

  // Navigation (QRXPageWindow_navigation.cpp).
  enum class Leave { Stay, Go };
  Leave applyUnsavedChangesPolicy();
  void hideWhilePending();
  template <class Step>
  void moveBy(Step step);

  // The window's toolbar, keys and mouse (QRXPageWindow_window.cpp).
  friend class PageMouseWatcher;
  void placeToolbar();
  void showToolbarIcon(const NamedPictures::Picture& icon);
  void keepClearOfMenuBar();
  void MouseMove(qint64 x, qint64 y);

  // SaveChanges' paths (QRXPageWindow_saving.cpp).
  enum class SaveVariant { Insert, Update, HandOver };
  std::vector<QRXPageControlInterface*> writingControls(SaveVariant variant);
  // The field is a column of the page table's primary key (every column
  // of a key of several), which a stored record keeps.
  bool isKeyField(const QString& field) const;
  void collectControls(DatabaseRecord& record, SaveVariant variant);
  bool refusesTypedText(SaveVariant variant);
  void stampModification(DatabaseRecord& record);
  static bool writesOnlyStamps(const DatabaseRecord& record);
  bool saveByHandOver();
  bool saveUpdate();
  bool saveInsert(const QString& fatherField, const QString& fatherValue);
  bool keepSonRecord(DatabaseRecord& record);
  bool insertKeptRecord(const QString& fatherField, const QString& fatherValue);
  bool insertOwnRecord(DatabaseRecord& record);
  bool storePendingSons(std::vector<QPointer<QRXPageWindow>>& stored);
  void failInsert(const std::vector<QPointer<QRXPageWindow>>& stored, const DatabaseRecord* record);
  bool writeFailed(const QString& alertText, const QString& logText, const DatabaseRecord* record);
  // The save's transaction begun (SQLite's write lock taken at once when
  // lockFile) or committed; a refusal is told as a refused write is, and
  // the save stops with nothing written. False when refused.
  bool beginSaving(bool lockFile, const QString& alertText, const QString& logText);
  bool commitSaving(const QString& alertText, const QString& logText);
  void tellRefusal(const QString& alertText, qint64 code, const QString& message, const DatabaseRecord* record);
  QWidget* fieldOfColumn(const QString& column) const;
  void afterStoredInsert(const std::vector<QPointer<QRXPageWindow>>& stored);
  bool isPendingSon() const;
  void log(const QString& text);
  // The name a user knows a field by: its label, else the column's name.
  static QString fieldLabel(QWidget* field, const QString& column);

  // What a save of a stored record writes (QRXPageWindow_changes.cpp).
  enum class Decision { KeepMine, TakeStored, BackToPage };
  QString rowQuery(QRXDatabase& database) const;
  RecordSetPtr readStoredRow(bool lockIt);
  void noteRowAsRead(RecordSet* row);
  void noteRowAsWritten(const DatabaseRecord& mine, const DatabaseRecord& record);
  DatabaseRecord changedColumns();
  QString changedElsewhere(const DatabaseRecord& mine, RecordSet* stored) const;
  bool settleChangesElsewhere(DatabaseRecord& mine);
  Decision askAboutChangedColumn(const QString& column, const QString& storedText);
  void showStoredValue(const QString& column, RecordSet* stored);

  // PopulateFromRecordset's cases (QRXPageWindow_fields.cpp).
  enum class JoinKind { None, Placeholder, Key };
  static JoinKind joinKind(const QString& joinClause);
  void fillControl(QRXPageControlInterface& control, RecordSet* recordSet);
  void fillFromPlaceholderJoin(QRXPageControlInterface& control, RecordSet* recordSet, bool ownTable);
  void fillFromKeyJoin(QRXPageControlInterface& control);
  void fillFromQuery(QRXPageControlInterface& control, const QString& sql);
  bool isHiddenByRights(const QRXPageControlInterface* control) const;
  // Names as the schema model writes them in SQL; as given when the model
  // does not know them.
  static QString sqlTableName(QRXDatabase& database, const QString& table);
  static QString sqlFieldName(QRXDatabase& database, const QString& table, const QString& field);

  QRXSelectionPtr mSelection;
  std::shared_ptr<QPrinter> mPrinterSetup;
  QString mPrinterSetupString;
  QString mSavedOriginalWindowTitle;
  std::vector<QPointer<CCQRXList>> pCCQRXListsDeLaPage;
  std::shared_ptr<DatabaseRecord> pSavedDataBaseRecordForLater;
  bool misDuringBeforeEditing = false;
  bool mAddingNewRecord = false;

  // Our own state.
  QRXDatabasePtr mCollectWithDatabase;  // the database-only form collects with it
  bool mFinished = false;               // FinishConstruction ran
  bool mPageOpened = false;             // the page's Open ran
  bool mContentsChanged = false;
  bool mHeldByOtherUser = false;     // the lock found another holder
  bool mLoadFailed = false;          // the last load gave no record set
  bool mUnread = false;              // the last preparation met an outage (IsUnread)
  bool mOpenedOnce = false;          // a preparation ran before: the next are moves
  bool mDiscarded = false;           // discardIfUnread let the window go
  bool mHoldsLock = false;           // this window took the lock of mLockedRowID
  bool mKeepClearOfMenuBar = false;  // the class key decided the toolbar: the top is clamped at the first show
  std::pair<quint64, QPointF> mLastMouseMove;  // (time, screen point) of the move last seen
  qint64 mLockedRowID = 0;
  qint64 mEarlyInsertedRowID = 0;                           // the row StoreForcedRowID inserted, 0 when none
  std::vector<QPointer<QWidget>> mDisabledByReadOnly;       // what the read-only state disabled
  std::vector<QPointer<QAction>> mItemsDisabledByReadOnly;  // the navigation bar's writing items it greyed
  std::vector<QPointer<QWidget>> mHiddenByRights;           // controls the rights hid
  std::vector<QPointer<QWidget>> mKeyShownOnly;             // key editors showKeyAsStored made read-only
  // The stored row as the page last read or wrote it, by lower-case column
  // name (none: NULL), and what the writing controls wrote from it; none
  // while the page holds no stored row it read (a new record, one inserted
  // early), whose save then writes every column.
  QHash<QString, std::optional<QByteArray>> mReadColumns;
  std::optional<DatabaseRecord> mWrittenWhenRead;
};
