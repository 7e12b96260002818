// The bound check box: loading, saving, the change test and focus loss.
#include "fields/QRXCheckBox.h"

#include "fields/FieldWindows.h"
#include "windows/QRXPageWindow.h"

#include <QFocusEvent>

QRXCheckBox::QRXCheckBox(QWidget* parent) : QCheckBox(parent) {
  connect(this, &QCheckBox::toggled, this, &QRXCheckBox::onToggled);
}

void QRXCheckBox::SetHolder(QRXCheckBoxHolder* holder, QObject* holderObject) {
  mHolder = holder;
  mHolderObject = holderObject;
}

void QRXCheckBox::SetValue(const QString& value) {
  const QString upper = value.toUpper();
  const bool on = upper == QLatin1String("TRUE") || upper == QLatin1String("1");
  // Set before the state, so that the toggle it brings finds both equal.
  mPreviousValue = on ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  setChecked(on);
}

QString QRXCheckBox::GetValue() { return isChecked() ? QStringLiteral("true") : QStringLiteral("false"); }

void QRXCheckBox::PopulateFromRecordSet(RecordSet* recordSet) {
  if (recordSet == nullptr) return;
  const DatabaseField column = recordSet->Field(mFieldName);
  if (!column.isValid()) return;
  if (!mDesignedKnown) {
    mDesignedChecked = isChecked();
    mDesignedKnown = true;
  }
  if (!column.IsNull()) {
    SetValue(column.StringValue());
    return;
  }
  // A NULL column shows the designed state, never the previous record's;
  // a new record that shows it checked is written so when saved.
  SetValue(mDesignedChecked ? QStringLiteral("True") : QStringLiteral("False"));
  QRXPageWindow* page = FieldWindows::pageWindowOf(this);
  if (mDesignedChecked && page != nullptr && page->mRowID == 0) page->SetContentsChanged(true);
}

void QRXCheckBox::SaveToDatabaseRecord(DatabaseRecord& record) {
  if (isEnabled()) record.BooleanColumn(mFieldName, isChecked());
}

void QRXCheckBox::onToggled(bool checked) {
  if (!isEnabled()) return;
  if (mHolder != nullptr && mHolderObject) mHolder->Action(this);
  const bool loaded = mPreviousValue == QLatin1String("TRUE");
  if (checked != loaded) FieldWindows::markChanged(this);
}

void QRXCheckBox::focusOutEvent(QFocusEvent* event) {
  QCheckBox::focusOutEvent(event);
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  FieldWindows::notifyLostFocus(this);
}
