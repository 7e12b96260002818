// The bound combo box: its filling, the typed text, focus and the opening
// of the foreign record.
#include "fields/QRXComboBox.h"

#include "db/QRXField.h"
#include "fields/ChoiceRows.h"
#include "fields/FieldWindows.h"
#include "records/PageWindowFunctions.h"
#include "records/QRXDatabaseModule.h"
#include "windows/QRXPageWindow.h"

#include <QFocusEvent>

// The box must be editable before the completer is removed: Qt gives an editable box a completer
// of its own, and setCompleter has no effect without a line edit.
QRXComboBox::QRXComboBox(QWidget* parent) : BoundChoiceBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  connect(this, &QComboBox::editTextChanged, this, &QRXComboBox::onEditTextChanged);
  // A pick from the list, also of the row Qt still holds under a typed text.
  connect(this, &QComboBox::activated, this, [this](int row) {
    // The notice lives until the handler returns, so it spans both the selection and the text
    // written after it.
    const SelectionNotice notice(*this);
    TakeUserSelection(row);
    if (currentText() != itemText(row)) setEditText(itemText(row));
  });
}

// The raw mHolder is used only while the QPointer to holderObject is set, so holderObject must
// live and die with the holder; a null one silences every event.
void QRXComboBox::SetHolder(QRXComboBoxHolder* holder, QObject* holderObject) {
  mHolder = holder;
  mHolderObject = holderObject;
}

void QRXComboBox::JustAfterSetValue() {
  if (holder()) holder()->JustAfterSetValue(this);
}

void QRXComboBox::JustBeforeGetValue() {
  if (holder()) holder()->JustBeforeGetValue(this);
}

QString QRXComboBox::ComposeSQLSelectForForeignTable() {
  return holder() ? holder()->ComposeSQLSelectForForeignTable(this) : QString();
}

void QRXComboBox::SelectionChanged() {
  if (holder()) holder()->Change(this);
}

// Open comes first because the holder may still change the settings read below, such as
// mPopulateWithStoredValues or the foreign table. Stored values exclude the other sources;
// otherwise foreign rows follow the designed ones.
void QRXComboBox::OpenRows() {
  if (holder()) holder()->Open(this);
  if (mPopulateWithStoredValues) {
    fillFromStoredValues();
    return;
  }
  LoadDesignedCodes();
  if (!mForeignTableName.isEmpty()) AppendForeignRows();
}

// The stored values replace every row, designed or added by the holder.
void QRXComboBox::fillFromStoredValues() {
  // Without a page window the present rows stay; with a page but no database they are cleared.
  if (PageWindow() == nullptr) return;
  const QRXDatabasePtr database = PageDatabase();
  ClearRowsQuietly();
  if (!database) return;
  const std::shared_ptr<QRXField> field = database->GetField(mTableName, mFieldName);
  const QString sql = ChoiceRows::storedValuesQuery(database->Engine(), !field || field->IsaString(), mTableName,
                                                    mFieldName);
  RecordSetPtr rows = database->SQLSelect(sql);
  if (!rows) return;  // a failed stored-values query leaves the list empty, silently
  for (; !rows->IsEOF(); rows->MoveNext()) {
    const DatabaseField value = rows->IdxField(1);
    if (!value.IsNull() && !value.StringValue().isEmpty()) addItem(value.StringValue());
  }
}

// Text changed by code in a quiet stretch, or in a disabled box, neither marks the page nor moves
// the selection.
void QRXComboBox::onEditTextChanged() {
  if (IsQuiet() || !isEnabled()) return;
  MarkIfChangedByUser();
  FollowShownText(AutoComplete);
}

// The same test on the focus reason serves both directions, so a trip to the list does not restart
// the comparison made at focus-out.
void QRXComboBox::focusInEvent(QFocusEvent* event) {
  BoundChoiceBox::focusInEvent(event);
  if (!IsFocusLoss(event)) return;  // back from the list or another window
  NoteFocusIn();
  if (holder()) holder()->GotFocus(this);
}

void QRXComboBox::focusOutEvent(QFocusEvent* event) {
  BoundChoiceBox::focusOutEvent(event);
  if (!IsFocusLoss(event)) return;
  // holder() is asked again for each event, since the first handler may have destroyed the holder.
  if (ChangedSinceFocusIn() && holder()) holder()->UserChangedComboboxValue(this);
  if (holder()) holder()->LostFocus(this);
  FieldWindows::notifyLostFocus(this);
}

QRXPageWindow* QRXComboBox::EditRemoteRecord() {
  // A code of "12" opens record 12; no selected code, or one such as "abc" that reads as 0, ends
  // at the test below without opening anything.
  const std::optional<QString> code = CodeOfRow(ListIndex());
  const qint64 rowID = code ? ChoiceRows::leadingInteger(*code) : 0;
  if (rowID <= 0 || !mDatabase) return nullptr;
  QRXPageWindowInterface* page = QRXDatabaseModule::QRXOpenPageWindow(mDatabase, mForeignTableName, rowID, false, {});
  return dynamic_cast<QRXPageWindow*>(page);
}
