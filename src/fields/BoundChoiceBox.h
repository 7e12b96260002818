// BoundChoiceBox: what the bound combo box and the bound pop-up menu share.
// Both show rows and, in code mode, exchange the code of a row (element i of
// mListedesCodesAEnregistrer belongs to row i) instead of its text; both are
// filled once when they open, from the designed rows and codes or from the
// code and label columns of a foreign table.
//
// The selection is kept here (ListIndex) rather than read from QComboBox,
// whose current index outlives a typed text that names no row. Selections
// made by code (SetValue, GetValue) never mark the page changed; the
// default row of an empty loaded value does, so that it gets saved.
//
// Every text comparison ignores letter case. A row beyond the code list has
// no code: in code mode it answers its text and opens no record.
#pragma once

#include "platform/Localization.h"
#include "records/QRXPageControlInterface.h"

#include <QComboBox>
#include <QPointer>
#include <optional>

class QRXPageWindow;

class BoundChoiceBox : public QComboBox, public QRXPageControlInterface {
  Q_OBJECT

public:
  explicit BoundChoiceBox(QWidget* parent = nullptr);

  // QRXPageControlInterface.
  void PopulateFromRecordSet(RecordSet* recordSet) override;
  void SaveToDatabaseRecord(DatabaseRecord& record) override;
  void SetValue(const QString& value) override;
  QString GetValue() override;
  QString GetTableName() override { return mTableName; }
  QString GetFieldName() override { return mFieldName; }
  QString GetJoinClause() override { return mJoinClause; }
  void SetTableName(const QString& table) override { mTableName = table; }
  void SetJoinClause(const QString& join) override { mJoinClause = join; }
  void SetFieldName(const QString& field) override { mFieldName = field; }
  void SetDatabase(const QRXDatabasePtr& database) override { mDatabase = database; }
  QObject* GetOwner() override { return mOwner; }
  void SetOwner(QObject* owner) override { mOwner = owner; }
  QRXDatabasePtr GetDatabase() override { return mDatabase; }

  // Fills the rows, once: the first show or the first load runs it when
  // the holder did not.
  void Event_Open();
  bool IsOpened() const { return mOpened; }

  // Replaces every row by these texts (no codes) and keeps the shown text,
  // selecting the row it names, if any. Never marks the page changed.
  void ReplaceRows(const QStringList& rows);

  // The selected row, -1 for none.
  int ListIndex() const { return mListIndex; }
  // Selects the row (shows its text); -1 or an index past the last row
  // selects none. Marks the page changed as a user's pick would.
  void SetListIndex(int row);
  bool IsCodeMode() const;
  // Whether nothing chosen is written as NULL rather than an empty text.
  bool EmptyIsNull() const;
  // The code of a row, none for a row beyond the code list.
  std::optional<QString> CodeOfRow(int row) const;
  QString PreviousValue() const { return mPreviousValue; }
  // The page window that holds the control (its top-level window).
  QRXPageWindow* PageWindow() const;
  // The database the rows are read from: the registry's database of the
  // page's index (the page's own when it is not registered); none without
  // a page window.
  QRXDatabasePtr PageDatabase() const;

  QString mFieldName;
  QString mJoinClause;
  QString mTableName;
  QString mCodesAEnregistrer;  // one code per line, lines ended by CR
  QStringList mListedesCodesAEnregistrer;
  QString mForeignCodeFieldName;
  QString mForeignValueFieldName;
  QString mForeignTableName;
  qint64 mDefaultValueIndex = -1;
  QString mPreviousUserValue;
  bool mStoreForeignValuesInsteadOfCode = false;

protected:
  // The subclass's events, raised at the steps of the same names.
  virtual void JustAfterSetValue() {}
  virtual void JustBeforeGetValue() {}
  virtual QString ComposeSQLSelectForForeignTable() { return {}; }
  // The selected row is another one (ListIndex), raised once the step that
  // changed it is over.
  virtual void SelectionChanged() {}
  // The control's own filling, run once by Event_Open.
  virtual void OpenRows() = 0;
  // The control value as exchanged with the page (code or text).
  virtual QString ValueOfRow(int row) const;
  virtual int RowOfValue(const QString& value) const;

  // Replaces the code list by the designed codes, when there are some.
  void LoadDesignedCodes();
  // Appends the foreign table's rows and makes their codes the code list;
  // on a failed query the page database's error is shown and rows and
  // codes stay as they were. Needs a page window.
  void AppendForeignRows();
  // Selects by code: neither the change mark nor the AutoComplete step.
  void SelectQuietly(int row);
  // A row the user picked in the list.
  void TakeUserSelection(int row);
  void ShowTextQuietly(const QString& text);
  // Deletes every row and code, selecting none, without a change notice.
  void ClearRowsQuietly();
  // The first row whose text equals text, ignoring case; -1 when none.
  int RowOfText(const QString& text) const;
  // The selection follows a text that names another row or no row.
  void FollowShownText(bool autoComplete);
  // The page changed mark of a text change: the control is enabled and its
  // shown text differs from the value last set by code.
  void MarkIfChangedByUser();
  bool IsQuiet() const { return mQuiet > 0; }
  // Rows are being added: Qt's own selection of a first row is undone.
  bool IsInserting() const { return mInserting > 0; }
  // Focus notices: the value at focus-in, and whether it changed since.
  void NoteFocusIn();
  bool ChangedSinceFocusIn();
  bool IsFocusLoss(const QFocusEvent* event) const;

  void showEvent(QShowEvent* event) override;

  // Raises SelectionChanged when the outermost step it guards ends with
  // another selected row than it began with.
  class SelectionNotice {
  public:
    explicit SelectionNotice(BoundChoiceBox& box);
    ~SelectionNotice();
    SelectionNotice(const SelectionNotice&) = delete;
    SelectionNotice& operator=(const SelectionNotice&) = delete;

  private:
    BoundChoiceBox& mBox;
    int mBefore;
  };

  QString mPreviousValue;
  QRXDatabasePtr mDatabase;
  QPointer<QObject> mOwner;

private:
  void beforeRowsInserted();
  void afterRowsInserted();

  int mListIndex = -1;
  int mQuiet = 0;
  int mInserting = 0;
  int mSelectionSteps = 0;
  bool mEmptyBeforeInsert = false;
  QString mTextBeforeInsert;
  bool mOpened = false;
};
