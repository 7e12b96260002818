// The labelled check-box container.
#include "fields/CCQRXCheckBoxField.h"

#include "appbase/ControlGeometry.h"
#include "records/QRXDatabaseModule.h"

// Wraps one check box so that the box's checked state is the single value behind the text, boolean
// and integer accessors. The text and integer setters convert first and go through
// SetBooleanValue, which sets the inner box, while the getters read the box directly. The binding
// setters write both the container's names and the inner box's, so the two stay bound to the same
// column. The constructor registers the container as the box's holder, and Action then turns a
// changed state into the page's changed mark.
CCQRXCheckBoxField::CCQRXCheckBoxField(QWidget* parent) : CCQRXControl(parent) {
  WksUITools::Place(this, 32, 32, 250, 20, WksUITools::LockLeft | WksUITools::LockTop | WksUITools::LockRight);
  inCheckBox = new QRXCheckBox(this);
  inCheckBox->setObjectName(QStringLiteral("inCheckBox"));
  WksUITools::Place(inCheckBox, 0, 0, 250, 20, WksUITools::LockLeft | WksUITools::LockTop | WksUITools::LockRight);
  inCheckBox->SetHolder(this, this);
}

void CCQRXCheckBoxField::SetStringValue(const QString& value) {
  // Unchecked are the empty text, exactly "0", and a text starting with "false" in any case.
  // Everything else checks the box, even "00" or "no".
  const QString head = value.toUpper().left(5);
  SetBooleanValue(!(head == QLatin1String("FALSE") || head == QLatin1String("0") || head.isEmpty()));
}

QString CCQRXCheckBoxField::GetStringValue() {
  return inCheckBox->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
}

void CCQRXCheckBoxField::SetBooleanValue(bool value) {
  // Holds the state just before this call, which need not be the loaded one; Action compares with
  // the inner box's own previous value instead.
  mPreviousBooleanValue = inCheckBox->isChecked();
  // Through the inner box, so that the state set by code is the one its
  // action compares with: loading never marks the page.
  inCheckBox->SetValue(value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

bool CCQRXCheckBoxField::GetBooleanValue() { return inCheckBox->isChecked(); }
void CCQRXCheckBoxField::SetIntegerValue(qint64 value) { SetBooleanValue(value != 0); }
qint64 CCQRXCheckBoxField::GetIntegerValue() { return inCheckBox->isChecked() ? 1 : 0; }
void CCQRXCheckBoxField::SetLabel(const QString& label) { inCheckBox->setText(label); }

void CCQRXCheckBoxField::SetTableName(const QString& table) {
  mTableName = table;
  inCheckBox->SetTableName(table);
}
void CCQRXCheckBoxField::SetJoinClause(const QString& join) {
  mJoinClause = join;
  inCheckBox->SetJoinClause(join);
}
void CCQRXCheckBoxField::SetFieldName(const QString& field) {
  mFieldName = field;
  inCheckBox->SetFieldName(field);
}

QRXDatabasePtr CCQRXCheckBoxField::GetDatabase() { return QRXDatabaseModule::QRXGetDatabase(mDatabaseIndex); }

void CCQRXCheckBoxField::Action(QRXCheckBox* box) {
  const bool loaded = box->PreviousValue() == QLatin1String("TRUE");
  // Changed is only raised here: ticking a box and unticking it again leaves it true.
  if (box->isChecked() != loaded) Changed = true;
  CheckDirty();
}
