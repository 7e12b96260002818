// QRXTextField: the single-line field a page window binds to one column.
// It shows the column's value by type, reads the edited text back into the
// column's type when the record is saved, and marks its page window changed
// when the user edits it. Loading a value marks nothing: the value shown
// last by code is the reference of the change test.
#pragma once

#include "fields/FieldOwners.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "records/QRXPageControlInterface.h"

#include <QLineEdit>
#include <QPointer>

class QRXPageWindow;

class QRXTextField : public QLineEdit, public QRXPageControlInterface {
  Q_OBJECT

public:
  explicit QRXTextField(QWidget* parent = nullptr);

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

  QRXPageWindow* GetPageWindow() const;
  bool IsForeignTable() const;
  QString GetPreviousValue() const { return mPreviousValue; }
  void SetHolder(QRXTextFieldHolder* holder, QObject* holderObject);

  // Remote search: the choice menu of the last search that found records
  // (items with the caption and, as tag, the row id); empty when none.
  const std::vector<platform::MenuItem>& SearchResults() const { return mSearchResults; }
  // Shows the value of the row id of mTableName and links it.
  void SetForeignRowID(qint64 rowID);

  QRX_TEXT(QRXTextField, kCreateNew, "Create new\u2026");
  QRX_TEXT(QRXTextField, kChangeValue, "Change Value");

  QString mTableName;
  QString mFieldName;
  QString mJoinClause;
  qint64 mForeignRowID = 0;
  bool mNoDataDrop = false;
  QString mFormattage;
  bool mAllowRemoteSearch = false;
  int mStartOrContainsRemoteSearch = 0;  // 0 starts with, 1 contains
  QString mRemoteSearchFields;
  QString mRemoteSearchDisplay;
  bool mAllowRemoteCreation = true;
  qint64 mDatabaseIndex = 1;

protected:
  void focusOutEvent(QFocusEvent* event) override;
  QRXTextFieldHolder* holder() const { return mHolderObject ? mHolder : nullptr; }

private:
  void RemoteSearch();
  // Takes the single result, or offers the results under the field.
  void ChooseSearchResult();
  void takeResult(const platform::MenuItem& item);
  void onTextChanged(const QString& text);
  bool differsFromPrevious(const QString& text) const;

  QString mPreviousValue;
  QRXDatabasePtr mDatabase;
  QPointer<QObject> mOwner;
  QPointer<QObject> mHolderObject;
  QRXTextFieldHolder* mHolder = nullptr;
  std::vector<platform::MenuItem> mSearchResults;
};
