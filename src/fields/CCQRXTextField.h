// CCQRXTextField: the labelled text container of the generic record page,
// a label and a bound text field; CCQRXNumberField is the same pair with a
// right-aligned field and integer values.
#pragma once

#include "fields/CCQRXControl.h"
#include "fields/QRXTextField.h"
#include "fields/TextFieldRules.h"

class QLabel;

class CCQRXTextField : public CCQRXControl, public QRXPageControlInterface, public QRXTextFieldHolder {
  Q_OBJECT

public:
  explicit CCQRXTextField(QWidget* parent = nullptr);

  QString GetStringValue() override { return inTextField->text(); }
  void SetStringValue(const QString& value) override;
  void SetLabel(const QString& label) override;

  void PopulateFromRecordSet(RecordSet* recordSet) override { CCQRXControl::PopulateFromRecordSet(recordSet); }
  // A number, date or time column gets the value the text stands for (see
  // TextFieldRules::typedToSave); any other column the text as it is.
  void SaveToDatabaseRecord(DatabaseRecord& record) override;
  std::optional<RefusedText> refusedText() override;
  void SetValue(const QString& value) override { SetStringValue(value); }
  // A password column reads back as empty, whatever was typed.
  QString GetValue() override { return inTextField->IsPasswordColumn() ? QString() : GetStringValue(); }
  QString GetTableName() override { return CCQRXControl::GetTableName(); }
  QString GetFieldName() override { return CCQRXControl::GetFieldName(); }
  QString GetJoinClause() override { return CCQRXControl::GetJoinClause(); }
  void SetTableName(const QString& table) override;
  void SetJoinClause(const QString& join) override;
  void SetFieldName(const QString& field) override;
  // Stores the database only: the inner field keeps its own.
  void SetDatabase(const QRXDatabasePtr& database) override { mDatabase = database; }
  QObject* GetOwner() override { return mOwner; }
  void SetOwner(QObject* owner) override { mOwner = owner; }
  QRXDatabasePtr GetDatabase() override;

  void LostFocus(QRXTextField* field) override;  // inTextField_LostFocus

  QLabel* inLabel = nullptr;
  QRXTextField* inTextField = nullptr;
  qint64 mDatabaseIndex = 1;

private:
  // The container's column when it holds numbers, dates or times; none
  // otherwise.
  std::shared_ptr<QRXField> typedField() const;
  TextFieldRules::NumberToSave typedToSave(const QRXField& field);

  QPointer<QObject> mOwner;
};

class CCQRXNumberField : public CCQRXTextField {
  Q_OBJECT

public:
  explicit CCQRXNumberField(QWidget* parent = nullptr);

  void SetIntegerValue(qint64 value) override;
  // The number at the start of the text, cut toward zero; 0 for none.
  qint64 GetIntegerValue() override;
  void SetDatabase(const QRXDatabasePtr& database) override { CCQRXControl::SetDatabase(database); }
};
