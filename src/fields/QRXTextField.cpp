// The bound text field: binding, values, load, save, change and focus.
#include "fields/QRXTextField.h"

#include "fields/FieldWindows.h"
#include "fields/LinkedFields.h"
#include "fields/TextFieldRules.h"
#include "records/ValueFormats.h"
#include "windows/QRXPageWindow.h"

#include <QFocusEvent>

QRXTextField::QRXTextField(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, &QRXTextField::onTextChanged);
  // Only the user's edits (typing, pasting, undoing) make a password to store.
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (mPasswordColumn) mPasswordTyped = true;
  });
}

void QRXTextField::SetPassword(bool masked) { setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal); }

void QRXTextField::SetPasswordColumn(bool on) {
  mPasswordColumn = on;
  if (!on) return;
  SetPassword(true);
  SetValue(QString());
}

void QRXTextField::SetHolder(QRXTextFieldHolder* holder, QObject* holderObject) {
  mHolder = holder;
  mHolderObject = holderObject;
}

bool QRXTextField::differsFromPrevious(const QString& text) const {
  return text.compare(mPreviousValue, Qt::CaseInsensitive) != 0;
}

QRXPageWindow* QRXTextField::GetPageWindow() const { return FieldWindows::pageWindowOf(this); }

bool QRXTextField::IsForeignTable() const {
  const QRXPageWindow* page = GetPageWindow();
  if (page == nullptr) return false;
  if (mTableName.compare(page->mTableName, Qt::CaseInsensitive) != 0) return true;
  return !mJoinClause.isEmpty() || !mRemoteSearchFields.isEmpty();
}

// The engine layer hands decoded text, so the value is shown as given: no
// re-encoding that would garble non-ASCII text.
void QRXTextField::SetValue(const QString& value) {
  if (mPasswordColumn) {
    // The stored value (a hash, or an old password in clear) goes nowhere.
    mPreviousValue.clear();
    mGivenValue.clear();
    setText(QString());
    mPasswordTyped = false;
    return;
  }
  if (differsFromPrevious(value) && holder()) holder()->ValueChanged(this, value, mPreviousValue);
  mPreviousValue = value;
  mGivenValue = value;
  const std::shared_ptr<QRXField> field = boundField();
  if (!field) {
    setText(value);
    return;
  }
  const TextFieldRules::Display display = TextFieldRules::displayText(field.get(), value, mFormattage, mLoadedType);
  if (display.rightAligned) setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  mPreviousValue = display.text;
  setText(display.text);
  if (holder()) holder()->UpdateLinkedFields(this, value);
  if (holder()) holder()->JustAfterSetValue(this);
}

std::shared_ptr<QRXField> QRXTextField::boundField() const {
  return mDatabase ? mDatabase->GetField(mTableName, mFieldName) : nullptr;
}

// A number, Boolean, date or time column's value is the value the text stands for:
// the value given when the user left the text as shown, else the typed
// value (the text itself when it is none, for the save to refuse).
QString QRXTextField::GetValue() {
  if (mPasswordColumn) return QString();
  const std::shared_ptr<QRXField> field = boundField();
  if (field && TextFieldRules::takesTypedValue(*field)) {
    const TextFieldRules::NumberToSave number = TextFieldRules::typedToSave(*field, text(), mPreviousValue,
                                                                            mGivenValue);
    switch (number.outcome) {
      case TextFieldRules::NumberToSave::Outcome::Write: return number.value;
      case TextFieldRules::NumberToSave::Outcome::Keep: return mGivenValue;
      case TextFieldRules::NumberToSave::Outcome::Refuse: return text();
    }
  }
  return text();
}

std::optional<QRXPageControlInterface::RefusedText> QRXTextField::refusedText() {
  const std::shared_ptr<QRXField> field = boundField();
  if (!field || !TextFieldRules::takesTypedValue(*field)) return std::nullopt;
  const TextFieldRules::NumberToSave typed = TextFieldRules::typedToSave(*field, text(), mPreviousValue, mGivenValue);
  if (typed.outcome != TextFieldRules::NumberToSave::Outcome::Refuse) return std::nullopt;
  return RefusedText{this, typed.refusal};
}

void QRXTextField::PopulateFromRecordSet(RecordSet* recordSet) {
  if (recordSet == nullptr) return;
  const DatabaseField column = recordSet->Field(mFieldName);
  if (!column.isValid()) return;
  const bool isNull = column.IsNull();
  mLoadedType = column.ValueType();
  mLoadedValue = column.IsUntyped() ? column.Value() : QVariant();
  // Bytes in a column of no declared type are no text to edit.
  const bool bytes = !isNull && column.IsUntyped() && FieldTypes::isBinary(mLoadedType);
  if (bytes != mShowsBytes) setReadOnly(bytes);
  mShowsBytes = bytes;
  SetValue(column.IsUntyped() ? QRXDatabaseModule::QRXUntypedValueText(column)
           : isNull           ? QString()
                              : column.StringValue());
  if (mAllowRemoteSearch && IsForeignTable()) {
    setEnabled(isNull);
    setReadOnly(!isNull);
    mLockSetByLoad = true;
  }
  if (!mDatabase) return;
  // The link is the number the record is named by; none where no one
  // number names the records of the table.
  const QString key = LinkedFields::recordNumberColumn(mDatabase, mTableName);
  if (key.isEmpty()) return;
  const DatabaseField keyColumn = recordSet->Field(key);
  if (keyColumn.isValid()) mForeignRowID = keyColumn.IntegerValue();
}

void QRXTextField::SaveToDatabaseRecord(DatabaseRecord& record) {
  if (mPasswordColumn) {
    TextFieldRules::savePassword(record, mFieldName, text(), mPasswordTyped);
    return;
  }
  if (mShowsBytes) return;
  const QRXPageWindow* page = GetPageWindow();
  const qint64 rowID = page ? page->mRowID : -1;
  const std::shared_ptr<QRXField> field = boundField();
  if (field && field->Untyped) {
    TextFieldRules::saveUntyped(record, mFieldName, text(), mPreviousValue, mLoadedValue, rowID);
    return;
  }
  if (field && TextFieldRules::takesTypedValue(*field)) {
    const TextFieldRules::NumberToSave typed = TextFieldRules::typedToSave(*field, text(), mPreviousValue, mGivenValue);
    TextFieldRules::saveTyped(record, *field, mFieldName, typed, rowID);
    // An amount rounded to its column's decimals shows as it is written.
    if (typed.rounded) TypeValue(typed.value);
    return;
  }
  TextFieldRules::saveValue(record, field.get(), mFieldName, GetValue(), rowID);
}

void QRXTextField::TypeValue(const QString& value) {
  const std::shared_ptr<QRXField> field = boundField();
  setText(field ? TextFieldRules::displayText(field.get(), value, mFormattage, mLoadedType).text : value);
}

void QRXTextField::onTextChanged(const QString& text) {
  beforeTextChange();
  const bool differs = differsFromPrevious(text);
  if (holder() && ((!isReadOnly() && isEnabled()) || differs)) holder()->TextChange(this);
  if (differs) FieldWindows::markChanged(this);
  if (mAllowRemoteSearch) RemoteSearch();
}

void QRXTextField::showEvent(QShowEvent* event) {
  QLineEdit::showEvent(event);
  Event_Open();
}

void QRXTextField::Event_Open() {
  if (mOpened) return;
  mOpened = true;
  // A linked field is designed read-only and locked while it shows its
  // link: whether it takes a record is decided when one is dragged over it
  // (takesDrag), so that it takes one once the user has unlocked it.
  setAcceptDrops(!mJoinClause.isEmpty());
  refuseLinksWithoutRecordNumber();
  QColor colour = Qt::black;
  if (mAllowRemoteSearch && IsForeignTable()) {
    if (!mLockSetByLoad) {
      setEnabled(true);
      setReadOnly(false);
    }
    colour = QColor(255, 255, 231);
    setBackground(colour);
  }
  if (holder() && holder()->ChangeBackgroundColor(this, colour)) setBackground(colour);
}

// A foreign table whose records no one number names: the field shows its
// record, but offers neither search, creation nor drops, and says why.
void QRXTextField::refuseLinksWithoutRecordNumber() {
  if (!IsForeignTable() || !mDatabase) return;
  QString why;
  if (!LinkedFields::recordNumberColumn(mDatabase, mTableName, &why).isEmpty() || why.isEmpty()) return;
  mAllowRemoteSearch = false;
  mAllowRemoteCreation = false;
  setAcceptDrops(false);
  setToolTip(why);
}

void QRXTextField::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (mAllowRemoteSearch || !mJoinClause.isEmpty()) return;
  if (event->type() == QEvent::ReadOnlyChange) {
    if (isReadOnly() && !mGroundBeforeReadOnly) {
      mGroundBeforeReadOnly = palette().color(QPalette::Base);
      showReadOnlyGround();
    } else if (!isReadOnly() && mGroundBeforeReadOnly) {
      const QColor ground = *mGroundBeforeReadOnly;
      mGroundBeforeReadOnly.reset();
      setBackground(ground);
    }
  } else if (event->type() == QEvent::PaletteChange && mGroundBeforeReadOnly) {
    // The window's ground reaches the field after it was made read-only
    // (its parent's palette comes when it is laid in the page).
    showReadOnlyGround();
  }
}

// The window's ground, or a shade of the editable one where the two are
// alike, so that a field that refuses typing never looks like one that
// takes it.
void QRXTextField::showReadOnlyGround() {
  const QColor window = palette().color(QPalette::Window);
  const QColor ground = window != *mGroundBeforeReadOnly ? window : mGroundBeforeReadOnly->darker(110);
  if (palette().color(QPalette::Base) != ground) setBackground(ground);
}

void QRXTextField::setBackground(const QColor& colour) {
  QPalette shades = palette();
  shades.setColor(QPalette::Base, colour);
  setPalette(shades);
}

void QRXTextField::ValuePreset() { LinkedFields::followKey(*this); }

void QRXTextField::ColumnPreset(const QString& table, const QString& column, const QString& value) {
  LinkedFields::followPresetColumn(*this, table, column, value);
}

void QRXTextField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A popup or another window taking the activation is no loss of focus.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  if (mAllowRemoteSearch && IsForeignTable() && !mSearchResults.empty()) ChooseSearchResult();
  // A key typed into the page's key column: its linked fields show its record.
  LinkedFields::followKey(*this);
  if (holder()) holder()->LostFocus(this);
  FieldWindows::notifyLostFocus(this);
}
