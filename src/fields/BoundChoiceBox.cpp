// The bound choice controls' shared rows, codes, values and focus notices.
#include "fields/BoundChoiceBox.h"

#include "db/FieldValueKinds.h"
#include "db/QRXField.h"
#include "fields/ChoiceRows.h"
#include "fields/FieldWindows.h"
#include "records/QRXDatabaseModule.h"
#include "windows/QRXPageWindow.h"

#include <QFocusEvent>

namespace {

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

BoundChoiceBox::BoundChoiceBox(QWidget* parent) : QComboBox(parent) {
  // Connected after QComboBox's own handlers, so these run around them.
  connect(model(), &QAbstractItemModel::rowsAboutToBeInserted, this, &BoundChoiceBox::beforeRowsInserted);
  connect(model(), &QAbstractItemModel::rowsInserted, this, &BoundChoiceBox::afterRowsInserted);
}

void BoundChoiceBox::beforeRowsInserted() {
  ++mQuiet;
  ++mInserting;
  mEmptyBeforeInsert = count() == 0;
  mTextBeforeInsert = currentText();
}

// Qt selects the first row put into an empty box; a bound box selects a
// row only when told to.
void BoundChoiceBox::afterRowsInserted() {
  if (mEmptyBeforeInsert && mListIndex < 0 && currentIndex() >= 0) {
    setCurrentIndex(-1);
    if (isEditable()) setEditText(mTextBeforeInsert);
  }
  --mInserting;
  --mQuiet;
}

BoundChoiceBox::SelectionNotice::SelectionNotice(BoundChoiceBox& box) : mBox(box), mBefore(box.mListIndex) {
  ++mBox.mSelectionSteps;
}

BoundChoiceBox::SelectionNotice::~SelectionNotice() {
  if (--mBox.mSelectionSteps == 0 && mBox.mListIndex != mBefore) mBox.SelectionChanged();
}

QRXPageWindow* BoundChoiceBox::PageWindow() const { return FieldWindows::pageWindowOf(this); }

QRXDatabasePtr BoundChoiceBox::PageDatabase() const {
  const QRXPageWindow* page = PageWindow();
  if (page == nullptr) return nullptr;
  QRXDatabasePtr database = page->mDBIndex > 0 ? QRXDatabaseModule::QRXGetDatabase(page->mDBIndex) : nullptr;
  return database ? database : page->mDatabase;
}

bool BoundChoiceBox::IsCodeMode() const {
  return ChoiceRows::isCodeMode(mListedesCodesAEnregistrer, mForeignTableName, mStoreForeignValuesInsteadOfCode);
}

std::optional<QString> BoundChoiceBox::CodeOfRow(int row) const {
  if (row < 0 || row >= mListedesCodesAEnregistrer.size()) return std::nullopt;
  return mListedesCodesAEnregistrer.at(row);
}

void BoundChoiceBox::Event_Open() {
  if (mOpened) return;
  mOpened = true;
  OpenRows();
}

void BoundChoiceBox::showEvent(QShowEvent* event) {
  QComboBox::showEvent(event);
  Event_Open();
}

// ------------------------------------------------------------------ rows

int BoundChoiceBox::RowOfText(const QString& text) const {
  for (int row = 0; row < count(); ++row)
    if (sameText(itemText(row), text)) return row;
  return -1;
}

QString BoundChoiceBox::ValueOfRow(int row) const {
  if (IsCodeMode()) {
    if (const std::optional<QString> code = CodeOfRow(row)) return *code;
  }
  return itemText(row);
}

int BoundChoiceBox::RowOfValue(const QString& value) const {
  if (!IsCodeMode()) return RowOfText(value);
  for (int row = 0; row < count(); ++row) {
    const std::optional<QString> code = CodeOfRow(row);
    if (code && sameText(*code, value)) return row;
  }
  return -1;
}

void BoundChoiceBox::LoadDesignedCodes() {
  if (!mCodesAEnregistrer.isEmpty()) mListedesCodesAEnregistrer = ChoiceRows::designedCodes(mCodesAEnregistrer);
}

void BoundChoiceBox::AppendForeignRows() {
  const QRXDatabasePtr database = PageDatabase();
  if (!database) return;
  QString sql = ComposeSQLSelectForForeignTable();
  if (sql.isEmpty()) sql = ChoiceRows::foreignQuery(mForeignTableName, mForeignCodeFieldName, mForeignValueFieldName);
  RecordSetPtr rows = database->SQLSelect(sql);
  if (!rows) {
    database->ShowLastError();
    return;
  }
  // The rows go in with one insertion: the box and its model then settle
  // once rather than once a row.
  mListedesCodesAEnregistrer.clear();
  QStringList labels;
  for (; !rows->IsEOF(); rows->MoveNext()) {
    mListedesCodesAEnregistrer << rows->IdxField(1).StringValue();
    labels << rows->IdxField(2).StringValue();
  }
  ++mQuiet;
  addItems(labels);
  --mQuiet;
}

// -------------------------------------------------------------- selection

void BoundChoiceBox::SelectQuietly(int row) {
  const SelectionNotice notice(*this);
  ++mQuiet;
  mListIndex = row >= 0 && row < count() ? row : -1;
  setCurrentIndex(mListIndex);
  if (isEditable() && mListIndex >= 0) setEditText(itemText(mListIndex));
  --mQuiet;
}

void BoundChoiceBox::ShowTextQuietly(const QString& text) {
  const SelectionNotice notice(*this);
  ++mQuiet;
  mListIndex = -1;
  setCurrentIndex(-1);
  if (isEditable()) setEditText(text);
  --mQuiet;
}

void BoundChoiceBox::ClearRowsQuietly() {
  const SelectionNotice notice(*this);
  ++mQuiet;
  mListedesCodesAEnregistrer.clear();
  mListIndex = -1;
  clear();
  --mQuiet;
}

void BoundChoiceBox::ReplaceRows(const QStringList& rows) {
  const SelectionNotice notice(*this);
  const QString shown = currentText();
  ClearRowsQuietly();
  ++mQuiet;
  addItems(rows);
  --mQuiet;
  const int row = RowOfText(shown);
  if (row >= 0)
    SelectQuietly(row);
  else
    ShowTextQuietly(shown);
}

void BoundChoiceBox::SetListIndex(int row) {
  const SelectionNotice notice(*this);
  if (row < 0 || row >= count()) {
    SelectQuietly(-1);
    return;
  }
  mListIndex = row;
  setCurrentIndex(row);
  // Qt keeps its index under a typed text: the row's text is shown anew.
  if (isEditable() && currentText() != itemText(row)) setEditText(itemText(row));
  mListIndex = row;
}

void BoundChoiceBox::TakeUserSelection(int row) {
  const SelectionNotice notice(*this);
  mListIndex = row >= 0 && row < count() ? row : -1;
}

void BoundChoiceBox::FollowShownText(bool autoComplete) {
  const SelectionNotice notice(*this);
  const QString shown = currentText();
  if (autoComplete) {
    const int row = RowOfText(shown);
    if (row >= 0) {
      mListIndex = row;
      return;
    }
  }
  if (mListIndex >= 0 && !sameText(itemText(mListIndex), shown)) mListIndex = -1;
}

void BoundChoiceBox::MarkIfChangedByUser() {
  if (IsQuiet() || !isEnabled()) return;
  if (!sameText(currentText(), mPreviousValue)) FieldWindows::markChanged(this);
}

// ----------------------------------------------------------------- values

// The previous value changes before the selection, so that the change
// notice the selection brings finds both equal.
void BoundChoiceBox::SetValue(const QString& value) {
  const SelectionNotice notice(*this);
  mPreviousValue = value;
  const int row = RowOfValue(value);
  if (row >= 0) {
    mPreviousValue = itemText(row);
    SelectQuietly(row);
  } else {
    ShowTextQuietly(value);
  }
  JustAfterSetValue();
}

QString BoundChoiceBox::GetValue() {
  const SelectionNotice notice(*this);
  JustBeforeGetValue();
  // Among rows of the same text the first always wins. No row and no text
  // is an empty value, never a row whose label is empty (a NULL loaded
  // would be saved as that row's code).
  const QString shown = currentText();
  const int row = mListIndex < 0 && shown.isEmpty() ? -1 : RowOfText(shown);
  if (row >= 0) SelectQuietly(row);
  return mListIndex >= 0 ? ValueOfRow(mListIndex) : currentText();
}

void BoundChoiceBox::PopulateFromRecordSet(RecordSet* recordSet) {
  Event_Open();
  if (recordSet != nullptr) {
    const DatabaseField column = recordSet->Field(mFieldName);
    if (column.isValid()) SetValue(column.IsNull() ? QString() : column.StringValue());
  }
  // A default past the last row selects nothing.
  if (mDefaultValueIndex >= 0 && mDefaultValueIndex < count() && GetValue().isEmpty())
    SetListIndex(static_cast<int>(mDefaultValueIndex));
}

void BoundChoiceBox::SaveToDatabaseRecord(DatabaseRecord& record) {
  const QRXPageWindow* page = PageWindow();
  if (page == nullptr || !sameText(page->mTableName, mTableName)) return;
  const QString value = GetValue();
  if (value.isEmpty() && EmptyIsNull()) {
    record.NullColumn(mFieldName);
    return;
  }
  record.Column(mFieldName, value);
}

// Nothing chosen is no value: NULL where the box stores a code (an empty
// text no linked row has as its key), in a column that is no text, and in
// any column that accepts NULL. A text column that must have a value is
// given the empty text, which the record writes refuse, or leave to the
// column's default in a new record.
bool BoundChoiceBox::EmptyIsNull() const {
  if (IsCodeMode()) return true;
  const QRXDatabasePtr database = PageDatabase();
  const std::shared_ptr<QRXField> field = database ? database->GetField(mTableName, mFieldName) : nullptr;
  return field != nullptr && qrxschema::emptyTextIsNull(*field);
}

// ------------------------------------------------------------------ focus

void BoundChoiceBox::NoteFocusIn() { mPreviousUserValue = GetValue(); }

bool BoundChoiceBox::ChangedSinceFocusIn() { return !sameText(GetValue(), mPreviousUserValue); }

// Opening the list or activating another window takes the focus only for a
// while: that is no loss of focus.
bool BoundChoiceBox::IsFocusLoss(const QFocusEvent* event) const {
  return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}
