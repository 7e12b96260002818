// QRXCheckBox: a check box bound to one Boolean column of a page window's
// record. Loading a value marks nothing; a state moved away from the one
// last loaded marks the page window changed. A disabled box neither raises
// Action nor marks nor writes.
#pragma once

#include "fields/FieldOwners.h"
#include "records/QRXPageControlInterface.h"

#include <QCheckBox>
#include <QPointer>

class QRXCheckBox : public QCheckBox, public QRXPageControlInterface {
  Q_OBJECT

public:
  explicit QRXCheckBox(QWidget* parent = nullptr);

  void PopulateFromRecordSet(RecordSet* recordSet) override;
  void SaveToDatabaseRecord(DatabaseRecord& record) override;
  void SetValue(const QString& value) override;
  QString GetValue() override;
  QString GetTableName() override { return mTableName; }
  QString GetFieldName() override { return mFieldName; }
  QString GetJoinClause() override { return mJoinClause; }
  void SetTableName(const QString& table) override { mTableName = table; }
  void SetJoinClause(const QString& join) override { mJoinClause = join; }
  void SetFieldName(const QString& field) override { mFieldName = field; }
  void SetDatabase(const QRXDatabasePtr& database) override { mDatabase = database; }
  QObject* GetOwner() override { return mOwner; }
  void SetOwner(QObject* owner) override { mOwner = owner; }
  QRXDatabasePtr GetDatabase() override { return mDatabase; }

  void SetHolder(QRXCheckBoxHolder* holder, QObject* holderObject);
  // The state loaded last by code ("TRUE", "FALSE"; empty before any).
  QString PreviousValue() const { return mPreviousValue; }

  QString mFieldName;
  QString mJoinClause;
  QString mTableName;
  qint64 mDatabaseIndex = 1;

protected:
  void focusOutEvent(QFocusEvent* event) override;

private:
  void onToggled(bool checked);

  QString mPreviousValue;
  QRXDatabasePtr mDatabase;
  QPointer<QObject> mOwner;
  QPointer<QObject> mHolderObject;
  QRXCheckBoxHolder* mHolder = nullptr;
  // The state the layout gave the box, shown for a NULL column.
  bool mDesignedChecked = false;
  bool mDesignedKnown = false;
};
