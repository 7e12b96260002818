// The bound text field's search in its foreign table: one bound query per
// change of the text, the choice of a result at focus loss, the link to a
// row id given from outside or to a record created from the field, the
// linked record's page window, and the reload of the field's column.
#include "fields/QRXTextField.h"

#include "appbase/Alerts.h"
#include "fields/FieldWindows.h"
#include "fields/LinkedFields.h"
#include "fields/TextFieldRules.h"
#include "list/ListQueries.h"
#include "list/ListReading.h"
#include "records/PageWindowFunctions.h"
#include "records/Session.h"
#include "windows/QRXEditRecordButtonInterface.h"
#include "windows/QRXPageWindow.h"

namespace {

QString quotesDoubled(QString text) { return text.replace(QLatin1Char('\''), QStringLiteral("''")); }

// The items the user may read, joined again by commas.
QString readableItems(const ListReading& reading, const QStringList& items) {
  QStringList kept;
  for (const QString& item : items)
    if (reading.readable(item)) kept << item;
  return kept.join(QLatin1Char(','));
}

}  // namespace

const ListReading& QRXTextField::searchReading() {
  const ListReading::Texts texts{mTableName, QString(), QString()};
  if (!mSearchReading || !mSearchReading->preparedFor(mDatabase.get(), texts) ||
      mSearchReadingUser != QRXDatabaseModule::QRXCurrentUserID) {
    mSearchReading = ListReading::prepare(mDatabase, texts);
    mSearchReadingUser = QRXDatabaseModule::QRXCurrentUserID;
  }
  return *mSearchReading;
}

// The search reads what the user may read, as a list of the table would:
// no search at all on a column the user may not read, and the display and
// searched columns the user may not read are neither shown nor searched,
// so that neither the menu nor what it finds tells their values.
void QRXTextField::RemoteSearch() {
  mSearchResults.clear();
  const QString typed = text();
  if (typed.isEmpty() || !mDatabase) return;
  // Each result is the record's number: a table no number names offers none.
  const QString number = LinkedFields::recordNumberColumn(mDatabase, mTableName);
  if (number.isEmpty()) return;
  const ListReading& reading = searchReading();
  if (!reading.canReadField(mTableName, mFieldName)) return;
  const QString composed = holder() ? holder()->ComposeSQLSearch(this, quotesDoubled(typed)) : QString();
  RecordSetPtr rows;
  if (!composed.isEmpty()) {
    // The holder's own query runs only when it reads nothing refused.
    if (!reading.readable(composed)) return;
    rows = mDatabase->SQLSelect(composed);
  } else {
    const QString display = mRemoteSearchDisplay.isEmpty()
                                ? QString()
                                : readableItems(reading, ListQueries::topLevelItems(mRemoteSearchDisplay));
    const QString searched = mRemoteSearchFields.isEmpty()
                                 ? QString()
                                 : readableItems(reading, mRemoteSearchFields.split(QLatin1Char(',')));
    const TextFieldRules::SearchQuery query = TextFieldRules::searchQuery(mTableName, mFieldName, number, display,
                                                                          searched, mStartOrContainsRemoteSearch == 1,
                                                                          typed, mDatabase->Engine());
    PreparedStatementPtr statement = mDatabase->Prepare(query.sql);
    if (statement) {
      for (int i = 0; i < query.parameters.size(); ++i) statement->Bind(i, query.parameters.at(i));
      rows = statement->SQLSelect();
    }
  }
  // The error of the field's own database, which ran the query.
  if (!rows || rows->FieldCount() == 0) {
    mDatabase->ShowLastError();
    return;
  }
  std::vector<platform::MenuItem> items;
  for (; !rows->IsEOF(); rows->MoveNext()) {
    QStringList columns;
    for (int c = 2; c <= rows->FieldCount(); ++c) columns << rows->IdxField(c).StringValue();
    platform::MenuItem item;
    item.text = TextFieldRules::resultCaption(columns);
    item.tag = rows->IdxField(1).IntegerValue();
    items.push_back(item);
  }
  if (items.size() > 1 && mAllowRemoteCreation) {
    platform::MenuItem create;
    create.text = kCreateNew();
    create.name = QStringLiteral("CreateNew");
    platform::MenuItem separator;
    separator.text = QStringLiteral("-");
    items.insert(items.begin(), {create, separator});
  }
  mSearchResults = std::move(items);
}

void QRXTextField::takeResult(const platform::MenuItem& item) {
  const qint64 rowID = item.tag.toLongLong();
  const bool signalsWereBlocked = blockSignals(true);  // the caption is no new search
  setText(item.text);
  blockSignals(signalsWereBlocked);
  FieldWindows::markChanged(this);
  mForeignRowID = rowID;
  // The page stores the link in its own key column, never in this field.
  LinkedFields::storeLink(*this, rowID);
  if (holder()) holder()->ChooseRemoteValue(this, mTableName, rowID);
}

void QRXTextField::ChooseSearchResult() {
  // Taken once: a later focus loss never links the result of an earlier text.
  const std::vector<platform::MenuItem> results = std::move(mSearchResults);
  mSearchResults.clear();
  if (results.size() == 1) {
    takeResult(results.front());
  } else {
    const std::optional<platform::MenuItem> chosen = platform::popupMenus().choose(
        results, mapToGlobal(QPoint(0, height() + 5)), this);
    if (chosen && chosen->name == QLatin1String("CreateNew") && mAllowRemoteCreation)
      CreateRemoteRecord();
    else if (chosen && chosen->text != QLatin1String("-") && chosen->name != QLatin1String("CreateNew"))
      takeResult(*chosen);
  }
  // Dismissed or not, the button learns the field's current link.
  tellOwnerButtonOfLink();
}

QRXEditRecordButtonInterface* QRXTextField::ownerButton() const {
  return dynamic_cast<QRXEditRecordButtonInterface*>(mOwner.data());
}

void QRXTextField::tellOwnerButtonOfLink() {
  QRXEditRecordButtonInterface* button = ownerButton();
  if (button == nullptr) return;
  button->SetForeignRowID(mForeignRowID);
  button->ReloadAssociatedFields(true);
}

void QRXTextField::beforeTextChange() {
  if (mPhaseStartEdition) {
    // The first change after an unlock drops the old link.
    mForeignRowID = 0;
    mPhaseStartEdition = false;
  }
  QRXEditRecordButtonInterface* button = ownerButton();
  if (button == nullptr || objectName().isEmpty()) return;
  if (button->mainControlName().compare(objectName(), Qt::CaseInsensitive) == 0 ||
      button->foreignRowidControlName().compare(objectName(), Qt::CaseInsensitive) == 0)
    button->ReloadAssociatedFields(false);
}

// -------------------------------------------------------------- links

void QRXTextField::SetForeignRowID(qint64 rowID) {
  if (!IsForeignTable() || rowID <= 0) return;
  // No number names a record of a table without a record number column.
  const QString key = LinkedFields::recordNumberColumn(mDatabase, mTableName);
  if (key.isEmpty()) return;
  // A link given ends an unlock: showing its record drops nothing.
  mPhaseStartEdition = false;
  mForeignRowID = rowID;
  RecordSetPtr rows;
  {
    // Two rows at most: only a single record shows.
    PreparedStatementPtr statement = mDatabase->Prepare(QStringLiteral("select ") + mFieldName +
                                                        QStringLiteral(" from ") + mTableName +
                                                        QStringLiteral(" where ") + key + QStringLiteral("=? limit 2"));
    if (statement) {
      statement->Bind(0, rowID);
      rows = statement->SQLSelect();
    }
  }
  SetValue(rows && rows->RecordCount() == 1 ? rows->IdxField(1).StringValue() : QString());
  // The record is linked already: the search its name ran offers nothing.
  mSearchResults.clear();
}

QRXPageWindow* QRXTextField::EditRemoteRecord() {
  if (mForeignRowID < 1 || !mDatabase) return nullptr;
  return dynamic_cast<QRXPageWindow*>(
      QRXDatabaseModule::QRXOpenPageWindow(mDatabase, mTableName, mForeignRowID, false, QString()));
}

// What a page window opened by CreateRemoteRecord hands the row id of the
// record it stored to: the field links that record (it shows its column,
// keeps its row id and tells its holder as for a chosen result), instead
// of showing the id as the field's text.
class QRXTextFieldCreatedRecord : public QObject, public QRXPageControlInterface {
public:
  explicit QRXTextFieldCreatedRecord(QRXTextField* field) : QObject(field), mField(field) {}

  void SetValue(const QString& value) override {
    bool ok = false;
    const qint64 rowID = value.trimmed().toLongLong(&ok);
    if (ok && rowID > 0) mField->LinkCreatedRecord(rowID);
  }
  QString GetValue() override { return QString::number(mField->mForeignRowID); }
  void PopulateFromRecordSet(RecordSet*) override {}
  void SaveToDatabaseRecord(DatabaseRecord&) override {}
  QString GetTableName() override { return mField->mTableName; }
  QString GetFieldName() override { return mField->mFieldName; }
  QString GetJoinClause() override { return mField->mJoinClause; }
  void SetTableName(const QString&) override {}
  void SetJoinClause(const QString&) override {}
  void SetFieldName(const QString&) override {}
  void SetDatabase(const QRXDatabasePtr&) override {}
  QObject* GetOwner() override { return mField; }
  void SetOwner(QObject*) override {}
  QRXDatabasePtr GetDatabase() override { return mField->GetDatabase(); }

private:
  QRXTextField* mField;
};

QRXPageWindow* QRXTextField::CreateRemoteRecord() {
  if (!mAllowRemoteSearch || !mAllowRemoteCreation || !mDatabase) return nullptr;
  auto* page = dynamic_cast<QRXPageWindow*>(
      QRXDatabaseModule::QRXOpenPageWindow(mDatabase, mTableName, 0, false, QString()));
  if (page == nullptr) return nullptr;
  if (mCreatedRecordReturn == nullptr) mCreatedRecordReturn = new QRXTextFieldCreatedRecord(this);
  page->mReturnRowIDtoControl = QRXPageControlRef(static_cast<QRXTextFieldCreatedRecord*>(mCreatedRecordReturn));
  if (ownerButton() != nullptr) {
    // The new record's id goes to the button, which links its controls.
    page->mFromEditButton = qobject_cast<QWidget*>(mOwner.data());
    page->mReturnRowIDtoControl = QRXPageControlRef();
  }
  return page;
}

void QRXTextField::LinkCreatedRecord(qint64 rowID) {
  mSearchResults.clear();
  const RecordNames names = mDatabase ? mDatabase->RecordNamesOf(mTableName) : RecordNames();
  if (!names.namesRows()) return;
  RecordSetPtr rows = mDatabase->SQLSelect(QStringLiteral("select ") + mFieldName + QStringLiteral(" from ") +
                                           mTableName + QStringLiteral(" where ") + names.condition(rowID, QString()));
  if (!rows || rows->IsEOF()) return;
  const QString caption = rows->IdxField(1).StringValue();
  platform::MenuItem item;
  item.text = caption;
  item.tag = rowID;
  takeResult(item);
}

void QRXTextField::ReloadFromDatabase() {
  QString sql = QStringLiteral("select ") + mFieldName + QStringLiteral(" from ") + mTableName;
  if (parentWidget() == nullptr) {
    Utilitaires::Alerte(QString::fromLatin1(metaObject()->className()) + kReloadError(), kOwnerIsNil());
    return;
  }
  if (!mDatabase) return;
  if (const QRXPageWindow* page = GetPageWindow())
    sql += QStringLiteral(" where ") + mDatabase->RecordNamesOf(mTableName).condition(page->mRowID, QString());
  // Only a single row is loaded: two tell that there is not one.
  RecordSetPtr rows = mDatabase->SQLSelect(sql + QStringLiteral(" limit 2"));
  mDatabase->ShowLastError();
  if (rows && rows->RecordCount() == 1) PopulateFromRecordSet(rows.get());
}
