// FoundRowsTables: a search's ids held by the list's connection.
//
// SQLite steps the search once into an id set of the connection and
// answers from it, with no table written: while the ids are many of the
// table's rows, a page query that walks the table meets them often, and
// the set tests each row by one bit. Fewer ids go on into a temporary table
// keyed by them (sorted, so each is appended), which SQLite walks instead
// of the list's table; writing them costs a little against a search over
// a table eight times their number.
//
// PostgreSQL makes its temporary table from the search itself (CREATE
// TABLE AS, which may run the search in parallel, where an INSERT … SELECT
// may not), grouping the ids unless the search gives each once. The table
// is keyed later (key), by a unique index, so that a page reads its few
// rows through the key instead of hashing every id, and the planner knows
// the table's size and that each id comes once: over a million ids that
// build costs a third of the search, and the list's first page does not
// need it. Until then a page of a list in its key's order reads the lowest
// ids through one bounded sort of the held ones (firstRows), and any other
// reading of them is correct, only slower.
#include "list/FoundRowsTable.h"

#include "db/engine/SQLiteDatabase.h"
#include "db/engine/SQLiteIdSet.h"
#include "records/SQLText.h"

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

namespace {

// A table fills ids written out this many at a time.
constexpr int kIdsPerInsert = 1000;
// SQLite keeps the ids in memory from one eighth of the table's rows up.
constexpr qint64 kRowsPerIdInMemory = 8;

FoundRowsTables::Filled heldBy(const QString& condition, qint64 count) {
  FoundRowsTables::Filled filled;
  filled.condition = condition;
  filled.count = count;
  return filled;
}

FoundRowsTables::Filled refused() {
  FoundRowsTables::Filled filled;
  filled.failed = true;
  return filled;
}

QString tableCondition(const QString& keyColumn, const QString& name) {
  return keyColumn + QStringLiteral(" IN (select id from ") + name + u')';
}

// A unique index over the held ids; false when an id repeats. Inside the
// caller's transaction a savepoint keeps that refusal from ending it.
bool createUniqueIndex(QRXDatabase& database, const QString& name) {
  const bool inTransaction = database.mDatabase != nullptr && database.mDatabase->InTransaction();
  const QString savepoint = QStringLiteral("qrx_found_unique");
  if (inTransaction && !database.SQLExecute(QStringLiteral("SAVEPOINT ") + savepoint)) return false;
  const bool made = database.SQLExecute(QStringLiteral("CREATE UNIQUE INDEX ON ") + name + QStringLiteral(" (id)"));
  if (inTransaction) {
    if (!made) database.SQLExecute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
    database.SQLExecute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
  }
  return made;
}

}  // namespace

std::optional<FoundRowsTables::Filled> FoundRowsTables::fill(const QRXDatabasePtr& database, const QString& keyColumn,
                                                             const QString& keyQuery, qint64 tableRows, bool keysOnce) {
  if (database->InsertRecordGroupingActive()) return std::nullopt;
  if (database->Engine() == QRXDatabaseModule::dbSQLite) return fillOnSQLite(database, keyColumn, keyQuery, tableRows);
  if (database->Engine() == QRXDatabaseModule::dbPostgreSQL) return fillTable(database, keyColumn, keyQuery, keysOnce);
  return std::nullopt;
}

std::optional<FoundRowsTables::Filled> FoundRowsTables::fillOnSQLite(const QRXDatabasePtr& database,
                                                                     const QString& keyColumn, const QString& keyQuery,
                                                                     qint64 tableRows) {
  auto* lite = dynamic_cast<SQLiteDatabase*>(database->mDatabase.get());
  if (lite == nullptr) return std::nullopt;
  const QString name = newName();
  const std::optional<qint64> count = SQLiteIdSet::fill(*lite, name, keyQuery);
  if (!count) return refused();
  if (*count <= QRXDatabaseModule::kMaxWrittenRowIDs) {
    Filled few{QString(), *count, false, SQLiteIdSet::find(*lite, name)->ids()};
    SQLiteIdSet::drop(*lite, name);
    return few;
  }
  mHeld.push_back({database, name, true});
  if (*count * kRowsPerIdInMemory >= tableRows) return heldBy(SQLiteIdSet::condition(keyColumn, name), *count);

  // Few ids of a large table: into a table, a thousand at a time. A table
  // refused or left half-written is dropped, and the set answers instead.
  const QRXDatabase::SilentErrors quiet(*database);
  bool written = database->SQLExecute(QStringLiteral("CREATE TEMP TABLE ") + name +
                                      QStringLiteral(" (id INTEGER PRIMARY KEY)"));
  if (!written) return heldBy(SQLiteIdSet::condition(keyColumn, name), *count);
  const std::vector<qint64> ids = SQLiteIdSet::find(*lite, name)->ids();
  for (size_t first = 0; written && first < ids.size(); first += kIdsPerInsert) {
    QString insert = QStringLiteral("INSERT INTO ") + name + QStringLiteral(" (id) VALUES ");
    const size_t end = std::min(ids.size(), first + kIdsPerInsert);
    for (size_t i = first; i < end; ++i) {
      if (i > first) insert += u',';
      insert += u'(' + QString::number(ids[i]) + u')';
    }
    written = database->SQLExecute(insert);
  }
  if (!written) {
    database->SQLExecute(QStringLiteral("DROP TABLE IF EXISTS ") + name);
    return heldBy(SQLiteIdSet::condition(keyColumn, name), *count);
  }
  SQLiteIdSet::drop(*lite, name);
  mHeld.back().inMemory = false;
  return heldBy(tableCondition(keyColumn, name), *count);
}

std::optional<FoundRowsTables::Filled> FoundRowsTables::fillTable(const QRXDatabasePtr& database,
                                                                  const QString& keyColumn, const QString& keyQuery,
                                                                  bool keysOnce) {
  const QString name = newName();
  {
    // A session that may not make temporary tables holds no ids.
    const QRXDatabase::SilentErrors quiet(*database);
    if (!database->SQLExecute(QStringLiteral("CREATE TEMP TABLE ") + name + QStringLiteral(" (id bigint)")))
      return std::nullopt;
    database->SQLExecute(QStringLiteral("DROP TABLE ") + name);
  }
  // Held from here on: a refused search leaves its table to the next
  // release, after the caller has read the error.
  mHeld.push_back({database, name, false});
  if (!database->SQLExecute(QStringLiteral("CREATE TEMP TABLE ") + name + QStringLiteral(" (id) AS SELECT ") +
                            (keysOnce ? QString() : QStringLiteral("DISTINCT ")) + QStringLiteral("* FROM (") +
                            keyQuery + QStringLiteral(") found")))
    return refused();
  // Each id went in once, so the rows written are the table's count.
  const qint64 count = database->mDatabase->RowsAffected();
  if (count <= QRXDatabaseModule::kMaxWrittenRowIDs) {
    const RecordSetPtr rows = database->SQLSelect(QStringLiteral("select id from ") + name +
                                                  QStringLiteral(" order by id"));
    if (rows == nullptr) return refused();
    Filled few{QString(), count, false, {}};
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) few.ids.push_back(rows->IdxField(1).IntegerValue());
    drop(mHeld.back());
    mHeld.pop_back();
    return few;
  }
  // Keyed when the list first reads the ids otherwise than by their lowest
  // ones (key).
  mHeld.back().keyColumn = keyColumn;
  mHeld.back().keyed = false;
  return heldBy(tableCondition(keyColumn, name), count);
}

void FoundRowsTables::key(const std::function<bool(const QString& name)>& inUse) {
  for (Held& held : mHeld) {
    if (held.keyed || !inUse(held.name)) continue;
    held.keyed = true;
    const QRXDatabasePtr database = held.database.lock();
    if (database == nullptr || database->mDatabase == nullptr) continue;
    // The ids are unique (grouped, or given once by the search): a unique
    // index tells the planner so, and its build counts the table's rows,
    // which is all the planner needs to know of it; no ANALYZE. A key
    // column that repeats a value (a table without a primary key, searched
    // by its id) gets a plain index and is analysed. A table gone with its
    // connection or its transaction is read by no one any more.
    const QRXDatabase::SilentErrors quiet(*database);
    if (!createUniqueIndex(*database, held.name)) {
      database->SQLExecute(QStringLiteral("CREATE INDEX ON ") + held.name + QStringLiteral(" (id)"));
      database->SQLExecute(QStringLiteral("ANALYZE ") + held.name);
    }
  }
}

std::optional<QString> FoundRowsTables::firstRows(const QString& condition, qint64 rows) const {
  if (rows <= 0) return std::nullopt;
  for (const Held& held : mHeld) {
    if (held.keyed || tableCondition(held.keyColumn, held.name) != condition) continue;
    return held.keyColumn + QStringLiteral(" IN (select id from ") + held.name + QStringLiteral(" order by id limit ") +
           QString::number(rows) + u')';
  }
  return std::nullopt;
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

// A closed connection took its temporary tables and id sets with it.
void FoundRowsTables::drop(const Held& held) {
  const QRXDatabasePtr database = held.database.lock();
  if (database == nullptr || database->mDatabase == nullptr) return;
  if (held.inMemory) {
    if (auto* lite = dynamic_cast<SQLiteDatabase*>(database->mDatabase.get())) SQLiteIdSet::drop(*lite, held.name);
    return;
  }
  const QRXDatabase::SilentErrors quiet(*database);
  database->SQLExecute(QStringLiteral("DROP TABLE IF EXISTS ") + held.name);
}
