// CCQRXCheckBoxField: the labelled check-box container of the generic
// record page; the inner box's caption is the label.
#pragma once

#include "fields/CCQRXControl.h"
#include "fields/QRXCheckBox.h"

// Puts a check box behind two bases that declare methods of the same names, the container base and
// the page interface. One override here serves callers of both: loading, saving and the plain
// getters forward to the container base, while value and binding setters reach the inner box.
class CCQRXCheckBoxField : public CCQRXControl, public QRXPageControlInterface, public QRXCheckBoxHolder {
  Q_OBJECT

public:
  explicit CCQRXCheckBoxField(QWidget* parent = nullptr);

  QString GetStringValue() override;
  void SetStringValue(const QString& value) override;
  void SetBooleanValue(bool value) override;
  bool GetBooleanValue() override;
  void SetIntegerValue(qint64 value) override;
  qint64 GetIntegerValue() override;
  void SetLabel(const QString& label) override;

  // The base's method does not override the interface's, since the two bases are unrelated; this
  // forwarder joins them. The base then calls the virtual SetValue, which lands in SetStringValue
  // below.
  void PopulateFromRecordSet(RecordSet* recordSet) override { CCQRXControl::PopulateFromRecordSet(recordSet); }
  void SaveToDatabaseRecord(DatabaseRecord& record) override { CCQRXControl::SaveToDatabaseRecord(record); }
  void SetValue(const QString& value) override { SetStringValue(value); }
  QString GetValue() override { return GetStringValue(); }
  QString GetTableName() override { return CCQRXControl::GetTableName(); }
  QString GetFieldName() override { return CCQRXControl::GetFieldName(); }
  QString GetJoinClause() override { return CCQRXControl::GetJoinClause(); }
  void SetTableName(const QString& table) override;
  void SetJoinClause(const QString& join) override;
  void SetFieldName(const QString& field) override;
  void SetDatabase(const QRXDatabasePtr& database) override { CCQRXControl::SetDatabase(database); }
  QObject* GetOwner() override { return mOwner; }
  void SetOwner(QObject* owner) override { mOwner = owner; }
  QRXDatabasePtr GetDatabase() override;

  void Action(QRXCheckBox* box) override;  // inCheckBox_Action

  // Created in the constructor as a child widget, so Qt deletes it with the container.
  QRXCheckBox* inCheckBox = nullptr;
  // The index GetDatabase looks up; mDatabase is not consulted there.
  qint64 mDatabaseIndex = 1;

private:
  QPointer<QObject> mOwner;
};
