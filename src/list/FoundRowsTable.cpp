// FoundRowsTables: a search's ids in temporary tables of the list's
// connection. SQLite keeps each id once through the table's integer key
// (the rowid, so the list's "IN (select id …)" reads that key directly),
// the ids sorted first: a search walks an index of its fields, and ids
// inserted in that order cost a third more than sorted ones appended;
// PostgreSQL groups the ids while inserting them and analyses the table, so
// that the planner knows its size before the list counts through it.
#include "list/FoundRowsTable.h"

#include <atomic>

namespace {

QString newName() {
  // Temporary tables are per connection: one number per process keeps the
  // lists sharing a connection apart.
  static std::atomic<qint64> serial{0};
  return QStringLiteral("qrx_found_") + QString::number(++serial);
}

}  // namespace

FoundRowsTables::~FoundRowsTables() {
  for (const Held& held : mHeld) drop(held);
}

QString FoundRowsTables::createStatement(int engine, const QString& name) {
  if (engine == QRXDatabaseModule::dbSQLite)
    return QStringLiteral("CREATE TEMP TABLE ") + name + QStringLiteral(" (id INTEGER PRIMARY KEY)");
  if (engine == QRXDatabaseModule::dbPostgreSQL)
    return QStringLiteral("CREATE TEMP TABLE ") + name + QStringLiteral(" (id bigint)");
  return QString();
}

QString FoundRowsTables::fillStatement(int engine, const QString& name, const QString& keyQuery) {
  if (engine == QRXDatabaseModule::dbSQLite)
    return QStringLiteral("INSERT OR IGNORE INTO ") + name + QStringLiteral(" (id) SELECT * FROM (") + keyQuery +
           QStringLiteral(") found ORDER BY 1");
  if (engine == QRXDatabaseModule::dbPostgreSQL)
    return QStringLiteral("INSERT INTO ") + name + QStringLiteral(" (id) SELECT DISTINCT * FROM (") + keyQuery +
           QStringLiteral(") found");
  return QString();
}

QString FoundRowsTables::condition(const QString& keyColumn, const QString& name) {
  return keyColumn + QStringLiteral(" IN (select id from ") + name + u')';
}

std::optional<FoundRowsTables::Filled> FoundRowsTables::fill(const QRXDatabasePtr& database, const QString& keyQuery) {
  const QString name = newName();
  const QString create = createStatement(database->Engine(), name);
  if (create.isEmpty() || database->InsertRecordGroupingActive()) return std::nullopt;
  {
    const QRXDatabase::SilentErrors quiet(*database);
    if (!database->SQLExecute(create)) return std::nullopt;
  }
  // Held from here on: a refused search leaves its table to the next
  // release, after the caller has read the error.
  mHeld.push_back({database, name});
  if (!database->SQLExecute(fillStatement(database->Engine(), name, keyQuery))) return Filled{name, 0, true};
  // Each id went in once (an id met again was ignored or grouped away), so
  // the rows the insert wrote are the table's count.
  const Filled filled{name, database->mDatabase->RowsAffected(), false};
  if (database->Engine() == QRXDatabaseModule::dbPostgreSQL) {
    const QRXDatabase::SilentErrors quiet(*database);
    database->SQLExecute(QStringLiteral("ANALYZE ") + name);
  }
  return filled;
}

std::optional<std::vector<qint64>> FoundRowsTables::ids(QRXDatabase& database, const QString& name) {
  const RecordSetPtr rows = database.SQLSelect(QStringLiteral("select id from ") + name +
                                               QStringLiteral(" order by id"));
  if (rows == nullptr) return std::nullopt;
  std::vector<qint64> found;
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) found.push_back(rows->IdxField(1).IntegerValue());
  return found;
}

void FoundRowsTables::release(const std::function<bool(const QString& name)>& inUse) {
  std::vector<Held> kept;
  for (const Held& held : mHeld) {
    if (inUse(held.name))
      kept.push_back(held);
    else
      drop(held);
  }
  mHeld = std::move(kept);
}

FoundRowsTables::FreshCount::FreshCount(FoundRowsTables& tables, const QString& condition, qint64 count)
    : mTables(tables) {
  mTables.mFreshCondition = condition;
  mTables.mFreshCount = count;
}

FoundRowsTables::FreshCount::~FreshCount() {
  mTables.mFreshCondition.clear();
  mTables.mFreshCount.reset();
}

std::optional<qint64> FoundRowsTables::freshCount(const QString& condition) const {
  return condition == mFreshCondition ? mFreshCount : std::nullopt;
}

// A closed connection took its temporary tables with it.
void FoundRowsTables::drop(const Held& held) {
  const QRXDatabasePtr database = held.database.lock();
  if (database == nullptr || database->mDatabase == nullptr) return;
  const QRXDatabase::SilentErrors quiet(*database);
  database->SQLExecute(QStringLiteral("DROP TABLE IF EXISTS ") + held.name);
}
