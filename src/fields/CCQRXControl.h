// CCQRXControl: the base of the container controls that show one column of
// a page window's record (the labelled text, number and check-box
// containers). It holds the binding, loads and writes the value through the
// subclass's SetValue / GetValue, hands its database to its inner bound
// controls and tells its page window of a change. Typed value operations a
// subclass does not replace report that they must be overridden.
#pragma once

#include "db/QRXDatabase.h"
#include "db/engine/DatabaseRecord.h"
#include "db/engine/RecordSet.h"

#include <QPointer>
#include <QWidget>

class QRXPageWindow;

class CCQRXControl : public QWidget {
  Q_OBJECT

public:
  explicit CCQRXControl(QWidget* parent = nullptr);

  virtual QString GetStringValue();
  virtual void SetLabel(const QString& label);
  virtual void SetStringValue(const QString& value);
  virtual void SetBooleanValue(bool value);
  virtual void SetIntegerValue(qint64 value);
  virtual qint64 GetIntegerValue();
  virtual bool GetBooleanValue();
  // Marks the page window in mWindow changed once Changed is true; it
  // never clears the window's flag.
  virtual void CheckDirty();
  virtual void SetTableName(const QString& table);
  virtual void SetFieldName(const QString& field);
  virtual void PopulateFromRecordSet(RecordSet* recordSet);
  virtual void SaveToDatabaseRecord(DatabaseRecord& record);
  virtual void SetValue(const QString& value);
  virtual QString GetValue();
  virtual QString GetTableName() { return mTableName; }
  virtual QString GetFieldName() { return mFieldName; }
  virtual QString GetJoinClause() { return mJoinClause; }
  virtual void SetDatabase(const QRXDatabasePtr& database);

  QString mTableName;
  QString mFieldName;
  bool Changed = false;
  QString mPreviousValue;
  QPointer<QRXPageWindow> mWindow;
  bool mPreviousBooleanValue = false;
  qint64 mPreviousIntegerValue = 0;
  QString mJoinClause;
  QRXDatabasePtr mDatabase;

protected:
  // Shows the column name as label once placed; the holder hears nothing.
  void showEvent(QShowEvent* event) override;

private:
  bool mOpened = false;
};
