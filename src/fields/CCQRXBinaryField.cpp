// The binary column's container of the generic record page.
#include "fields/CCQRXBinaryField.h"

#include "appbase/ControlGeometry.h"
#include "records/ValueFormats.h"

using namespace WksUITools;

QRXBinarySizeField::QRXBinarySizeField(QWidget* parent) : QRXTextField(parent) {
  setReadOnly(true);
  setAcceptDrops(false);
  mNoDataDrop = true;
}

QString QRXBinarySizeField::sizeText(qint64 bytes) { return QRXDatabaseModule::QRXBinarySizeText(bytes); }

void QRXBinarySizeField::PopulateFromRecordSet(RecordSet* recordSet) {
  if (recordSet == nullptr) return;
  const DatabaseField column = recordSet->Field(mFieldName);
  if (!column.isValid()) return;
  SetValue(column.IsNull() ? QString() : sizeText(column.NativeValue().size()));
}

// The text container's own field is replaced by one that only shows the
// size, in the same place and with the same holder.
CCQRXBinaryField::CCQRXBinaryField(QWidget* parent) : CCQRXTextField(parent) {
  delete inTextField;
  inTextField = new QRXBinarySizeField(this);
  inTextField->setObjectName(QStringLiteral("inTextField"));
  Place(inTextField, 151, 0, 176, 22, LockLeft | LockTop | LockRight);
  inTextField->SetHolder(this, this);
}
