// The labelled text and number containers.
#include "fields/CCQRXTextField.h"

#include "appbase/ControlGeometry.h"
#include "fields/FieldWindows.h"
#include "records/QRXDatabaseModule.h"
#include "records/ValueFormats.h"

#include <QLabel>
#include <QRegularExpression>
#include <cmath>

using namespace WksUITools;

// Pairs a label with a bound text field and decides how the typed text reaches the record.
// SetStringValue keeps the loaded value and fills the inner field; on saving, password columns,
// typed columns (numbers, dates, times) and plain text each take their own path. refusedText runs
// the same conversion as the save without writing, so both judge a text alike. The number
// container adds right alignment and conversion to and from integers.
CCQRXTextField::CCQRXTextField(QWidget* parent) : CCQRXControl(parent) {
  Place(this, 0, 0, 327, 22, LockLeft | LockTop | LockRight);
  inLabel = new QLabel(QStringLiteral("-"), this);
  inLabel->setObjectName(QStringLiteral("inLabel"));
  Place(inLabel, 0, 0, 150, 20, LockLeft | LockTop);
  inTextField = new QRXTextField(this);
  inTextField->setObjectName(QStringLiteral("inTextField"));
  Place(inTextField, 151, 0, 176, 22, LockLeft | LockTop | LockRight);
  inTextField->SetHolder(this, this);
}

void CCQRXTextField::SetStringValue(const QString& value) {
  // The container keeps no copy of a password column's value; the inner field still receives it.
  mPreviousValue = inTextField->IsPasswordColumn() ? QString() : value;
  inTextField->SetValue(value);
}

void CCQRXTextField::SetLabel(const QString& label) { inLabel->setText(label); }

void CCQRXTextField::SetTableName(const QString& table) {
  mTableName = table;
  inTextField->mTableName = table;
}
void CCQRXTextField::SetJoinClause(const QString& join) {
  mJoinClause = join;
  inTextField->mJoinClause = join;
}
// Both copies must name the same column: typedField looks it up with the container's names, while
// the inner field works with its own.
void CCQRXTextField::SetFieldName(const QString& field) {
  mFieldName = field;
  inTextField->mFieldName = field;
}

QRXDatabasePtr CCQRXTextField::GetDatabase() { return QRXDatabaseModule::QRXGetDatabase(mDatabaseIndex); }

void CCQRXTextField::LostFocus(QRXTextField* field) { FieldWindows::notifyLostFocus(field); }

std::shared_ptr<QRXField> CCQRXTextField::typedField() const {
  // None without a database, for a column the database does not know, or for one that takes no
  // typed value; the save then writes the plain text.
  std::shared_ptr<QRXField> field = mDatabase ? mDatabase->GetField(mTableName, mFieldName) : nullptr;
  return field && TextFieldRules::takesTypedValue(*field) ? field : nullptr;
}

// The container gives its inner field the value; what the field displayed
// for it is the inner field's reference of an untouched text.
TextFieldRules::NumberToSave CCQRXTextField::typedToSave(const QRXField& field) {
  return TextFieldRules::typedToSave(field, GetStringValue(), inTextField->GetPreviousValue(), mPreviousValue);
}

void CCQRXTextField::SaveToDatabaseRecord(DatabaseRecord& record) {
  // Must come before the other paths: GetValue answers empty for a password column, so the base's
  // save would write an empty value over the stored one.
  if (inTextField->IsPasswordColumn()) {
    TextFieldRules::savePassword(record, GetFieldName(), GetStringValue(), inTextField->PasswordTyped());
    return;
  }
  const std::shared_ptr<QRXField> field = typedField();
  if (!field) {
    CCQRXControl::SaveToDatabaseRecord(record);
    return;
  }
  // No page row: an empty text is written as the empty value, as the
  // container always wrote it.
  const TextFieldRules::NumberToSave typed = typedToSave(*field);
  TextFieldRules::saveTyped(record, *field, GetFieldName(), typed, -1);
  // An amount rounded to its column's decimals shows as it is written.
  if (typed.rounded) inTextField->TypeValue(typed.value);
}

std::optional<QRXPageControlInterface::RefusedText> CCQRXTextField::refusedText() {
  const std::shared_ptr<QRXField> field = typedField();
  if (!field) return std::nullopt;
  const TextFieldRules::NumberToSave typed = typedToSave(*field);
  if (typed.outcome != TextFieldRules::NumberToSave::Outcome::Refuse) return std::nullopt;
  return RefusedText{inTextField, typed.refusal};
}

CCQRXNumberField::CCQRXNumberField(QWidget* parent) : CCQRXTextField(parent) {
  inTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void CCQRXNumberField::SetIntegerValue(qint64 value) {
  // Also sets mPreviousValue to the number's text, so the text and integer references agree.
  SetStringValue(QString::number(value));
  mPreviousIntegerValue = value;
}

qint64 CCQRXNumberField::GetIntegerValue() {
  // Accepts leading spaces, a sign, decimals and an exponent, and ignores what follows: "12.7 kg"
  // gives 12, "-3.9" gives -3, "1e3" gives 1000, and "1,234" stops at the comma and gives 1.
  static const QRegularExpression leading(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
  const QRegularExpressionMatch match = leading.match(GetStringValue());
  if (!match.hasMatch()) return 0;
  const double number = match.captured(0).trimmed().toDouble();
  // A number too large for a double, such as "1e999", converts to infinity and ends as 0, not as a
  // limit.
  if (!std::isfinite(number)) return 0;
  // Converting a double outside the qint64 range is undefined, so the value is clamped first. The
  // bound lies a little below the real limit of about 9.223e18, so 9.21e18 already gives the
  // maximum.
  if (number >= 9.2e18) return std::numeric_limits<qint64>::max();
  if (number <= -9.2e18) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(std::trunc(number));
}
