// A Key Field import: 200,000 source rows, half of them naming an existing
// member in other letter case, the key an unindexed text column of a
// 1,000,000-row table, each side in one transaction that the report's
// Cancel rolls back (so every iteration finds the same table):
//   ours: the import window's run (the key table built by one statement
//   and indexed, a lookup and a read by primary key per found record, the
//   found record's stamped update, or an insert);
//   raw: the C API building an expression index on the folded column and
//   doing the same lookups, reads and the same UPDATE or INSERT.
// Goals: at most 3 times raw (SQLite on CPU time, PostgreSQL on wall
// time), and the run against the 1,000,000-row table at most 2 times the
// run against a 10,000-row one (no scan per row).
// Until the field work lands, a found record's update writes its stamp and
// a new record what the defaults and the system columns give it, on both
// sides.
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "BenchServer.h"
#include "ListEditingBench.h"

#include "db/QRXDatabase.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "grid/CommonListBox.h"
#include "import/WindowImportTabuledText.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// QRX_BENCH_IMPORT_ROWS names a smaller source for a quick look.
const qint64 kSourceRows = qEnvironmentVariableIsSet("QRX_BENCH_IMPORT_ROWS")
                               ? qEnvironmentVariableIntValue("QRX_BENCH_IMPORT_ROWS")
                               : 200000;
constexpr qint64 kLargeTable = 1000000;
constexpr qint64 kSmallTable = 10000;

QByteArray sourceKey(qint64 n) {
  // Odd rows name one of the first 10,000 members, in capitals; even rows
  // a newcomer.
  return n % 2 == 1 ? "MEMBER " + QByteArray::number((n / 2) % kSmallTable + 1) : "Newcomer " + QByteArray::number(n);
}

QString sourceFile() {
  const QString path = benchdb::buildFolderFile(QStringLiteral("bench_import_keys_source_%1.sqlite").arg(kSourceRows));
  if (QFile::exists(path)) return path;
  const QString partial = path + QStringLiteral(".partial");
  QFile::remove(partial);
  sqlite3* db = nullptr;
  sqlite3_open(partial.toUtf8().constData(), &db);
  sqlite3_exec(db, "create table source (id integer primary key, field1 text); begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "insert into source (field1) values (?)", -1, &insert, nullptr);
  for (qint64 n = 1; n <= kSourceRows; ++n) {
    const QByteArray key = sourceKey(n);
    sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  QFile::rename(partial, path);
  return path;
}

const char* const kMemberTable =
    "create table member (memberid integer primary key, fullname varchar(80), code integer, "
    "_modificationdate timestamp)";

QString destinationFile(qint64 members) {
  const QString path = benchdb::buildFolderFile(QStringLiteral("bench_import_keys_members_%1.sqlite").arg(members));
  if (QFile::exists(path)) return path;
  const QString partial = path + QStringLiteral(".partial");
  QFile::remove(partial);
  sqlite3* db = nullptr;
  sqlite3_open(partial.toUtf8().constData(), &db);
  sqlite3_exec(db, kMemberTable, nullptr, nullptr, nullptr);
  const QByteArray fill = "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                          QByteArray::number(members) +
                          ") insert into member (fullname, code) select 'Member ' || i, i from n";
  sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  QFile::rename(partial, path);
  return path;
}

// The report's question answered Cancel: every iteration rolls back. Its
// counts (added, modified) are kept to check the work done.
class CancellingDialogs : public listbench::ConfirmingDialogs {
public:
  QString lastReport;
  platform::MessageAnswer message(const platform::MessageRequest& request) override {
    lastReport = request.explanation;
    return 2;
  }
};
std::shared_ptr<CancellingDialogs> gDialogs;

bool reportedHalfAndHalf() {
  static const QRegularExpression line(QStringLiteral("^ (\\d+) "));
  QList<qint64> counts;
  for (const QString& text : gDialogs->lastReport.split(u'\r')) {
    const QRegularExpressionMatch m = line.match(text);
    if (m.hasMatch()) counts << m.captured(1).toLongLong();
  }
  return counts.size() >= 2 && counts[0] == kSourceRows / 2 && counts[1] == kSourceRows / 2;
}

void runImport(const QRXDatabasePtr& database) {
  auto* window = new WindowImportTabuledText;
  window->Constructor(false);
  window->mDatabase = database;
  window->mDestinationTable = QStringLiteral("member");
  std::shared_ptr<SQLiteDatabase> rows = SQLiteDatabase::create(sourceFile());
  rows->Connect();
  window->mSourceDB = rows;
  window->mNumberOfSourceFields = 1;
  window->ListMappings()->AddRow(QStringList{QString()});
  window->ListMappings()->setCell(0, 1, QStringLiteral("member.fullname"));
  window->ListMappings()->setCell(0, 2, QStringLiteral("Key Field"));
  window->DoImport();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ------------------------------------------------------------ SQLite

std::map<qint64, QRXDatabasePtr> gSQLiteOpen;

QRXDatabasePtr sqliteDestination(qint64 members) {
  QRXDatabasePtr& database = gSQLiteOpen[members];
  if (!database) {
    database = std::make_shared<QRXDatabase>();
    database->mDatabase = SQLiteDatabase::create(destinationFile(members));
    database->IsLocale = true;
    database->Connect();
  }
  return database;
}

void BM_ImportKeysSQLite(benchmark::State& state) {
  const QRXDatabasePtr database = sqliteDestination(state.range(0));
  sourceFile();
  for (auto _ : state) runImport(database);
  if (!reportedHalfAndHalf()) state.SkipWithError("the run did not add and modify half of the rows each");
}

void rawFold(sqlite3_context* context, int, sqlite3_value** arguments) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
  if (!text) {
    sqlite3_result_null(context);
    return;
  }
  const QByteArray folded = QString::fromUtf8(text, sqlite3_value_bytes(arguments[0])).toLower().toUtf8();
  sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

void BM_RawSQLite(benchmark::State& state) {
  const QString destination = destinationFile(state.range(0));
  qint64 added = 0;
  qint64 modified = 0;
  for (auto _ : state) {
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open(sourceFile().toUtf8().constData(), &from);
    sqlite3_open(destination.toUtf8().constData(), &to);
    sqlite3_create_function_v2(to, "raw_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, rawFold, nullptr,
                               nullptr, nullptr);
    sqlite3_exec(to, "begin; create index member_fold on member (raw_fold(fullname))", nullptr, nullptr, nullptr);
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* lookup = nullptr;
    sqlite3_stmt* record = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(from, "select * from source order by id", -1, &read, nullptr);
    sqlite3_prepare_v2(to, "select memberid from member where raw_fold(fullname) = raw_fold(?) limit 2", -1, &lookup,
                       nullptr);
    sqlite3_prepare_v2(to, "select * from member where memberid = ?", -1, &record, nullptr);
    sqlite3_prepare_v2(to, "update member set _modificationdate = ? where memberid = ?", -1, &update, nullptr);
    sqlite3_prepare_v2(to, "insert into member (_modificationdate) values (?)", -1, &insert, nullptr);
    added = modified = 0;
    const QByteArray now = "2026-12-14 10:00:00";
    while (sqlite3_step(read) == SQLITE_ROW) {
      sqlite3_bind_text(lookup, 1, reinterpret_cast<const char*>(sqlite3_column_text(read, 1)),
                        sqlite3_column_bytes(read, 1), SQLITE_TRANSIENT);
      qint64 id = 0;
      int found = 0;
      while (sqlite3_step(lookup) == SQLITE_ROW) {
        id = sqlite3_column_int64(lookup, 0);
        ++found;
      }
      sqlite3_reset(lookup);
      if (found == 1) {
        sqlite3_bind_int64(record, 1, id);
        qint64 bytes = 0;
        while (sqlite3_step(record) == SQLITE_ROW)
          for (int c = 0; c < sqlite3_column_count(record); ++c) bytes += sqlite3_column_bytes(record, c);
        benchmark::DoNotOptimize(bytes);
        sqlite3_reset(record);
        sqlite3_bind_text(update, 1, now.constData(), int(now.size()), SQLITE_STATIC);
        sqlite3_bind_int64(update, 2, id);
        if (sqlite3_step(update) == SQLITE_DONE) ++modified;
        sqlite3_reset(update);
      } else if (found == 0) {
        sqlite3_bind_text(insert, 1, now.constData(), int(now.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) == SQLITE_DONE) ++added;
        sqlite3_reset(insert);
      }
    }
    sqlite3_exec(to, "rollback", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* s : {read, lookup, record, update, insert}) sqlite3_finalize(s);
    sqlite3_close(from);
    sqlite3_close(to);
  }
  if (added != kSourceRows / 2 || modified != kSourceRows / 2) state.SkipWithError("wrong counts in the raw form");
}

// ------------------------------------------------------------ PostgreSQL

// One scratch database per table size, each with its "member" table.
std::map<qint64, benchserver::ScratchDatabase*> gServers;

QString serverConninfo(qint64 members) { return gServers.at(members)->conninfo(); }

std::map<qint64, QRXDatabasePtr> gPostgresOpen;

QRXDatabasePtr postgresDestination(qint64 members) {
  QRXDatabasePtr& database = gPostgresOpen[members];
  if (!database) {
    auto connection = PostgreSQLDatabase::create();
    connection->setConnectionString(serverConninfo(members));
    connection->setDatabaseName(gServers.at(members)->name);
    database = std::make_shared<QRXDatabase>();
    database->mDatabase = connection;
    database->Connect();
  }
  return database;
}

bool serverReady(benchmark::State& state) {
  const auto server = gServers.find(state.range(0));
  if (server != gServers.end() && server->second->ok) return true;
  state.SkipWithError("no PostgreSQL test server (QRX_TEST_PG)");
  return false;
}

void BM_ImportKeysPostgres(benchmark::State& state) {
  if (!serverReady(state)) return;
  const QRXDatabasePtr database = postgresDestination(state.range(0));
  sourceFile();
  for (auto _ : state) runImport(database);
  if (!reportedHalfAndHalf()) state.SkipWithError("the run did not add and modify half of the rows each");
}

void BM_RawLibpq(benchmark::State& state) {
  if (!serverReady(state)) return;
  PGconn* conn = PQconnectdb(serverConninfo(state.range(0)).toUtf8().constData());
  qint64 added = 0;
  qint64 modified = 0;
  const auto run = [&](const char* sql) { PQclear(PQexec(conn, sql)); };
  for (auto _ : state) {
    sqlite3* from = nullptr;
    sqlite3_open(sourceFile().toUtf8().constData(), &from);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(from, "select * from source order by id", -1, &read, nullptr);
    run("BEGIN");
    run("CREATE INDEX member_fold ON member (lower(fullname))");
    run("ANALYZE member");
    PQclear(
        PQprepare(conn, "lookup", "SELECT memberid FROM member WHERE lower(fullname) = lower($1) LIMIT 2", 1, nullptr));
    PQclear(PQprepare(conn, "record", "SELECT * FROM member WHERE memberid = $1", 1, nullptr));
    PQclear(PQprepare(conn, "update", "UPDATE member SET _modificationdate = $1 WHERE memberid = $2", 2, nullptr));
    PQclear(
        PQprepare(conn, "insert", "INSERT INTO member (_modificationdate) VALUES ($1) RETURNING memberid", 1, nullptr));
    added = modified = 0;
    const char* now = "2026-12-14 10:00:00";
    while (sqlite3_step(read) == SQLITE_ROW) {
      const char* key = reinterpret_cast<const char*>(sqlite3_column_text(read, 1));
      PGresult* ids = PQexecPrepared(conn, "lookup", 1, &key, nullptr, nullptr, 0);
      const int found = PQntuples(ids);
      const QByteArray id = found == 1 ? QByteArray(PQgetvalue(ids, 0, 0)) : QByteArray();
      PQclear(ids);
      if (found == 1) {
        const char* idValue = id.constData();
        PQclear(PQexecPrepared(conn, "record", 1, &idValue, nullptr, nullptr, 0));
        const char* values[2] = {now, idValue};
        PGresult* result = PQexecPrepared(conn, "update", 2, values, nullptr, nullptr, 0);
        if (PQresultStatus(result) == PGRES_COMMAND_OK) ++modified;
        PQclear(result);
      } else if (found == 0) {
        PGresult* result = PQexecPrepared(conn, "insert", 1, &now, nullptr, nullptr, 0);
        if (PQresultStatus(result) == PGRES_TUPLES_OK) ++added;
        PQclear(result);
      }
    }
    run("ROLLBACK");
    run("DEALLOCATE ALL");
    sqlite3_finalize(read);
    sqlite3_close(from);
  }
  PQfinish(conn);
  if (added != kSourceRows / 2 || modified != kSourceRows / 2) state.SkipWithError("wrong counts in the raw form");
}

void bothSizes(benchmark::internal::Benchmark* b) {
  b->Arg(kSmallTable)->Arg(kLargeTable)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
}

BENCHMARK(BM_ImportKeysSQLite)->Apply(bothSizes);
BENCHMARK(BM_RawSQLite)->Arg(kLargeTable)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ImportKeysPostgres)->Apply(bothSizes)->UseRealTime();
BENCHMARK(BM_RawLibpq)->Arg(kLargeTable)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  auto application = benchmain::startBenchmarks(argc, argv);
  gDialogs = std::make_shared<CancellingDialogs>();
  platform::installDialogs(gDialogs);
  benchserver::ScratchDatabase smallServer(QStringLiteral("bench_import_keys_small"));
  benchserver::ScratchDatabase largeServer(QStringLiteral("bench_import_keys_large"));
  gServers = {{kSmallTable, &smallServer}, {kLargeTable, &largeServer}};
  for (const auto& [members, server] : gServers) {
    if (!server->ok) continue;
    server->ok = benchserver::ScratchDatabase::run(
        server->conninfo(),
        QStringLiteral("CREATE TABLE member (memberid serial primary key, fullname varchar(80), code integer, "
                       "_modificationdate timestamp); INSERT INTO member (fullname, code) SELECT 'Member ' || i, i "
                       "FROM generate_series(1, %1) AS i; ANALYZE member")
            .arg(members));
  }
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu, true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string large = "/1000000/iterations:1/repeats:3";
  const std::string small = "/10000/iterations:1/repeats:3";
  reporter.printRatio("BM_ImportKeysSQLite" + large, "BM_RawSQLite" + large, 3.0);
  reporter.printRatio("BM_ImportKeysSQLite" + large, "BM_ImportKeysSQLite" + small, 2.0);
  const std::string wall = "/real_time";
  reporter.printRatio("BM_ImportKeysPostgres" + large + wall, "BM_RawLibpq" + large + wall, 3.0,
                      benchratio::Clock::Wall);
  reporter.printRatio("BM_ImportKeysPostgres" + large + wall, "BM_ImportKeysPostgres" + small + wall, 2.0,
                      benchratio::Clock::Wall);
  gPostgresOpen.clear();
  gSQLiteOpen.clear();
  benchmark::Shutdown();
  return reporter.exitStatus();
}
