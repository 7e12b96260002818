// CCQRXList: the searches for duplicate records. The owner names the fields
// to compare (FieldsForFindDuplicates); one self-join query over the whole
// table finds the records (ListQueries builds it), and the list is then
// restricted to them, its own conditions still applying on top.
//
// The user must be able to read every field compared (ListReading): the
// records found would otherwise tell which ones share a hidden value.
//
// FindDuplicateRecords looks for probable duplicates (a record containing
// the values of a group of repeated values) and is the Edit menu's command;
// FindDuplicateRecords0 looks for records equal to another one and is left
// to windows that call it from their own code.
//
// On SQLite and PostgreSQL the search runs once and its ids are held by the
// list's connection (FoundRowsTables: in memory or in a temporary table),
// and a long result restricts the list by them, so that the list's count
// and pages never run the self-join again. Elsewhere only the ids are read from the
// result, streamed, each kept once (a record of n equal ones comes back
// n-1 times), with the event loop's turn now and then. A search that finds
// nothing shows no record: a restriction over no id would otherwise show
// every record.
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "list/EventLoopYield.h"
#include "list/FoundRowsTable.h"
#include "list/ListQueries.h"
#include "list/ListReading.h"
#include "platform/Errors.h"
#include "records/SQLText.h"

#include <QScrollBar>
#include <QSet>
#include <QTimer>

namespace {

// The search's names: the table as the list writes it, the naming of its
// records, and the owner's fields as the model knows them.
std::optional<ListQueries::DuplicateSearch> duplicateSearch(QRXDatabase& database, const QString& tableText,
                                                            const QString& modelTable, const QStringList& fields) {
  const RecordNames names = database.RecordNamesOf(modelTable);
  if (!names.namesRows()) return std::nullopt;
  ListQueries::DuplicateSearch search{tableText, names, {}, database.Engine()};
  for (const QString& name : fields) {
    const std::shared_ptr<QRXField> field = database.GetField(modelTable, name);
    search.fields.push_back({name, field != nullptr, field != nullptr && field->IsaString()});
  }
  return search;
}

}  // namespace

void CCQRXList::FindDuplicateRecords() { findDuplicates(true); }

void CCQRXList::FindDuplicateRecords0() { findDuplicates(false); }

// A query the database refuses changes nothing: the probable search shows
// nothing of it, the exact one its error.
void CCQRXList::findDuplicates(bool probable) {
  if (mDatabase == nullptr) throw platform::NilObjectError(QStringLiteral("CCQRXList.FindDuplicateRecords"));
  const QRXDatabasePtr database = mDatabase;
  if (!mRecordNames.namesRows()) {
    Utilitaires::Alerte(kNoRowIdForTable() + mRealTableName(), QString());
    return;
  }
  const std::optional<QStringList> fields = owner().FieldsForFindDuplicates(*this);
  if (!fields || fields->isEmpty()) return;
  // The records kept would tell which ones share a value the user may not
  // read: such a field is refused, as a sort on it is, with one alert.
  for (const QString& name : *fields)
    if (!columnReading().canReadField(modelTableName(), name)) {
      const std::shared_ptr<QRXField> field = database->GetField(modelTableName(), name);
      Utilitaires::Alerte(kYouMayNotReadThisField(), field ? field->TableFieldName() : name, false);
      return;
    }
  const std::optional<ListQueries::DuplicateSearch> search = duplicateSearch(*database, mRealTableName(),
                                                                             modelTableName(), *fields);
  if (!search) return;
  const auto query = [&](bool keyOnly) {
    return probable ? ListQueries::probableDuplicatesQuery(*search, keyOnly)
                    : ListQueries::equalDuplicatesQuery(*search, keyOnly);
  };
  if (query(false).isEmpty()) return;
  // The connection holds ids of one column; records named by their key's
  // values are restricted by those values, read below.
  const bool oneColumn = mRecordNames.kind() != RecordNames::Kind::KeyValues;
  if (oneColumn && restrictToFoundTable(database, mRecordNames.idExpression(mAliasTableName()), query(true), !probable,
                                        !probable && ListQueries::equalDuplicatesComeOnce(*search)))
    return;
  const std::optional<std::vector<qint64>> found = readFoundRowIDs(*database, query(false));
  if (!found) {
    if (!probable) database->ShowLastError();
    return;
  }
  // The ids while they are few, else the search itself as a sub-select of
  // the key; no id restricts the list to none.
  RestrictRows(QRXDatabaseModule::SQLRestrictionToRows(mRecordNames, mAliasTableName(), *found, query(true)));
}

// The search runs once, its ids held by the list's connection
// (FoundRowsTables): its ids while they are few, else the held ids by key,
// which the list's pages read without running the search again; the count
// of the held ids is the list's count while nothing else filters it. False
// when the connection holds no ids (the caller reads them itself); true
// otherwise, also when the search was refused (its error shown when
// showError). keysOnce: the search gives each key once.
bool CCQRXList::restrictToFoundTable(const QRXDatabasePtr& database, const QString& key, const QString& keyQuery,
                                     bool showError, bool keysOnce) {
  auto* tables = findChild<FoundRowsTables*>(QString(), Qt::FindDirectChildrenOnly);
  if (tables == nullptr) tables = new FoundRowsTables(this);
  const std::optional<FoundRowsTables::Filled> filled = tables->fill(database, key, keyQuery, mDBRecordCount, keysOnce);
  if (!filled) return false;
  if (filled->failed) {
    if (showError) database->ShowLastError();
  } else if (!filled->condition.isEmpty()) {
    const FoundRowsTables::FreshCount counted(*tables, filled->condition, filled->count);
    RestrictRows(filled->condition);
  } else {
    RestrictRows(mRecordNames.condition(filled->ids, mAliasTableName()));
  }
  // The ids of earlier searches stay while a condition of the list (a
  // search within them) still reads them.
  tables->release([this](const QString& name) { return readsFoundRows(name); });
  // The first page has shown: the held ids are keyed before the user can
  // ask for more.
  QTimer::singleShot(0, this, [this] { keyFoundRows(); });
  return true;
}

bool CCQRXList::readsFoundRows(const QString& name) const {
  return mWhereRowIDClause.contains(name) || mWhereClause.contains(name);
}

void CCQRXList::keyFoundRows() {
  if (auto* tables = findChild<FoundRowsTables*>(QString(), Qt::FindDirectChildrenOnly))
    tables->key([this](const QString& name) { return readsFoundRows(name); });
}

// Only the key's increasing order and no other condition: the page's rows
// are then the lowest held ids, as many as its offset and length, which a
// bounded sort of them finds without the key. A page farther down keys
// them first.
std::optional<QString> CCQRXList::firstFoundRowsWhere() {
  const auto* tables = findChild<FoundRowsTables*>(QString(), Qt::FindDirectChildrenOnly);
  if (tables == nullptr || mWhereRowIDClause.isEmpty() || !mTypedSearch.isEmpty()) return std::nullopt;
  const qint64 rows = inVScrollBar()->value() + mNumberOfVisibleRows();
  if (rows > QRXDatabaseModule::kMaxWrittenRowIDs) return std::nullopt;
  const std::optional<QString> first = tables->firstRows(mWhereRowIDClause, rows);
  if (!first) return std::nullopt;
  if (SQLBuildJoinClause() + whereClauseText() != QStringLiteral(" where ") + mWhereRowIDClause) return std::nullopt;
  if (SQLBuildSortClause(false) != QStringLiteral(" order by ") + mRecordNames.idExpression(mAliasTableName()))
    return std::nullopt;
  return QStringLiteral(" where ") + *first;
}

// The first column of every row, each id once in the order of its first
// row; none when the query failed or the list went away meanwhile.
std::optional<std::vector<qint64>> CCQRXList::readFoundRowIDs(QRXDatabase& database, const QString& query) {
  std::vector<qint64> ids;
  QSet<qint64> seen;
  EventLoopYield yield;
  const QPointer<CCQRXList> self(this);
  const bool read = database.SQLSelectInBlocks(query, [&](const RecordSetPtr& block) {
    // The end is tested before any row is read: an empty result is a block
    // without rows.
    mRecordNames.nameRows(*block, 1);
    for (block->MoveFirst(); !block->IsEOF(); block->MoveNext()) {
      const qint64 id = block->IdxField(1).IntegerValue();
      if (!seen.contains(id)) {
        seen.insert(id);
        ids.push_back(id);
      }
      yield.pass();
    }
    return !self.isNull();
  });
  if (!read || !self) return std::nullopt;
  return ids;
}
