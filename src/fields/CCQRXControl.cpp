// The container base: binding, load and write, database hand-on, CheckDirty.
#include "fields/CCQRXControl.h"

#include "appbase/Alerts.h"
#include "appbase/ControlGeometry.h"
#include "records/PageWindowFunctions.h"
#include "windows/QRXPageWindow.h"

// Gives containers a common path between a record and their value: loading reads the column named
// by GetFieldName and passes its text to the virtual SetValue, and saving writes GetValue back
// under the same name. The value operations here only report a missing override and return a
// neutral result. CheckDirty passes the Changed flag on to the page window, and the first show
// sets the label.
CCQRXControl::CCQRXControl(QWidget* parent) : QWidget(parent) { WksUITools::SetContainerControl(this); }

QString CCQRXControl::GetStringValue() {
  Utilitaires::MustOverride(QString());
  return {};
}
void CCQRXControl::SetLabel(const QString&) { Utilitaires::MustOverride(QString()); }
void CCQRXControl::SetStringValue(const QString&) { Utilitaires::MustOverride(QString()); }
void CCQRXControl::SetBooleanValue(bool) { Utilitaires::MustOverride(QString()); }
void CCQRXControl::SetIntegerValue(qint64) { Utilitaires::MustOverride(QString()); }
qint64 CCQRXControl::GetIntegerValue() {
  Utilitaires::MustOverride(QString());
  return -1;
}
bool CCQRXControl::GetBooleanValue() {
  Utilitaires::MustOverride(QString());
  return false;
}
void CCQRXControl::SetTableName(const QString&) { Utilitaires::MustOverride(QString()); }
void CCQRXControl::SetFieldName(const QString&) { Utilitaires::MustOverride(QString()); }
void CCQRXControl::SetValue(const QString&) { Utilitaires::MustOverride(QString()); }
QString CCQRXControl::GetValue() {
  Utilitaires::MustOverride(QString());
  return {};
}

void CCQRXControl::CheckDirty() {
  // mWindow is a QPointer, so it reads as null before a window is set and after that window is
  // destroyed.
  if (Changed && mWindow) mWindow->SetContentsChanged(true);
}

void CCQRXControl::PopulateFromRecordSet(RecordSet* recordSet) {
  if (recordSet == nullptr) return;
  const DatabaseField column = recordSet->Field(GetFieldName());
  // A record set without this column leaves the shown value as it was.
  if (!column.isValid()) return;
  SetValue(column.StringValue());
}

void CCQRXControl::SaveToDatabaseRecord(DatabaseRecord& record) { record.Column(GetFieldName(), GetValue()); }

void CCQRXControl::SetDatabase(const QRXDatabasePtr& database) {
  mDatabase = database;
  // Runs after the container's own copy is set and hands the same database to the bound controls
  // inside.
  QRXDatabaseModule::QRXPropagateDatabase(this, database);
}

void CCQRXControl::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mOpened) return;
  // Set even when the field name is still empty, so a name given after the first show no longer
  // changes the label.
  mOpened = true;
  if (!mFieldName.isEmpty()) SetLabel(mFieldName);
}
