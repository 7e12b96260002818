// Deleting the selected records of a list: DeleteSelectedRecords (the
// policy "QRXDeleteRecordAction" at 1, so no question; the owner handles no
// event) of 100,000 selected rows of a 1,000,000-row table, the recount and
// the redraw that follow included, against one raw
// "DELETE FROM item WHERE id IN (…)" of the same ids sent through the C
// API, in the same run: SQLite through sqlite3 on CPU time, PostgreSQL
// through libpq on wall time. Goal: ours costs at most 1.5 times the raw
// statement. The deleted rows are put back (and PostgreSQL's table
// vacuumed) outside the timed part; the PostgreSQL half needs the test
// server (QRX_TEST_PG, set by tests/servers/with-servers).
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "BenchServer.h"
#include "ListEditingBench.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXTable.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"

#include <QApplication>
#include <sqlite3.h>

#include <string>

namespace {

constexpr qint64 kRows = 1000000;
constexpr qint64 kEvery = 10;  // every tenth row is selected: 100,000 rows

const QString kTable = QStringLiteral("CREATE TABLE item (\n"
                                      "  id %1,\n"
                                      "  label VARCHAR(40),\n"
                                      "  amount %2\n"
                                      ")");

std::vector<qint64> selectedIDs() { return listbench::everyNthID(kEvery, kRows); }

std::string rawStatement(const std::vector<qint64>& ids) {
  std::string sql = "DELETE FROM item WHERE id IN (";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) sql += ',';
    sql += std::to_string(ids[i]);
  }
  sql += ')';
  return sql;
}

// The table with its rows, and a copy of the rows the benchmark deletes.
QString fillStatements(bool postgres) {
  const QString rows = postgres ? QStringLiteral("INSERT INTO item SELECT i, 'label ' || i, i * 0.5 "
                                                 "FROM generate_series(1, %1) AS i;")
                                : QStringLiteral(
                                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                      "INSERT INTO item SELECT i, 'label ' || i, i * 0.5 FROM n;");
  return kTable.arg(QStringLiteral("INTEGER PRIMARY KEY"),
                    postgres ? QStringLiteral("float8") : QStringLiteral("REAL")) +
         u';' + rows.arg(kRows) +
         QStringLiteral("CREATE TABLE item_kept AS SELECT * FROM item WHERE id % %1 = 0;").arg(kEvery);
}

const char kRestore[] = "INSERT INTO item SELECT * FROM item_kept WHERE NOT EXISTS (SELECT 1 FROM item WHERE id = 10)";

// ------------------------------------------------------------ the list

void deleteThroughTheList(benchmark::State& state, const QRXDatabasePtr& database,
                          const std::function<void()>& restore) {
  listbench::ListWindow w(database, QStringLiteral("item"), QStringLiteral("item.id,item.label,item.amount"));
  const std::vector<qint64> ids = selectedIDs();
  for (auto _ : state) {
    state.PauseTiming();
    restore();
    if (const std::shared_ptr<QRXTable> table = database->GetTable(QStringLiteral("item")))
      table->MarkRecordCountStale();
    w.list->RedrawListbox(true, false);
    w.list->mSelectedRowIDs->AddElements(ids);
    state.ResumeTiming();
    w.list->DeleteSelectedRecords();
    state.PauseTiming();
    if (w.list->mActualRecordCount != kRows - static_cast<qint64>(ids.size()) || w.list->HasSelection()) {
      state.SkipWithError("the list did not delete its selection");
      break;
    }
    state.ResumeTiming();
  }
}

// ------------------------------------------------------------ SQLite

QString sqliteFile() {
  static QTemporaryDir folder;
  static QString path;
  if (path.isEmpty()) {
    path = folder.filePath(QStringLiteral("items.sqlite"));
    auto db = SQLiteDatabase::create(path);
    if (!db->CreateDatabaseFile() || !db->SQLExecute(fillStatements(false)))
      qFatal("cannot build the benchmark database: %s", qPrintable(db->ErrorMessage()));
  }
  return path;
}

bool sqliteExec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

void BM_ListDeleteSQLite(benchmark::State& state) {
  const QRXDatabasePtr database = listbench::openSQLite(sqliteFile());
  if (!database) {
    state.SkipWithError("cannot open the database");
    return;
  }
  deleteThroughTheList(state, database, [&] { database->mDatabase->SQLExecute(QString::fromLatin1(kRestore)); });
}

void BM_RawDeleteSQLite(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open(sqliteFile().toUtf8().constData(), &db) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    return;
  }
  const std::vector<qint64> ids = selectedIDs();
  for (auto _ : state) {
    state.PauseTiming();
    sqliteExec(db, kRestore);
    state.ResumeTiming();
    if (!sqliteExec(db, rawStatement(ids).c_str())) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
  }
  sqlite3_close(db);
}

// ------------------------------------------------------------ PostgreSQL

benchserver::ScratchDatabase* gPostgres = nullptr;

void restorePostgres() {
  benchserver::ScratchDatabase::run(gPostgres->conninfo(), QString::fromLatin1(kRestore));
  benchserver::ScratchDatabase::run(gPostgres->conninfo(), QStringLiteral("VACUUM ANALYZE item"));
}

void BM_ListDeletePostgreSQL(benchmark::State& state) {
  if (gPostgres == nullptr) {
    state.SkipWithError("PostgreSQL test server not configured (QRX_TEST_PG)");
    return;
  }
  const QRXDatabasePtr database = listbench::openPostgres(*gPostgres);
  if (!database) {
    state.SkipWithError("cannot connect");
    return;
  }
  deleteThroughTheList(state, database, restorePostgres);
}

void BM_RawDeletePostgreSQL(benchmark::State& state) {
  if (gPostgres == nullptr) {
    state.SkipWithError("PostgreSQL test server not configured (QRX_TEST_PG)");
    return;
  }
  PGconn* conn = PQconnectdb(gPostgres->conninfo().toUtf8().constData());
  const std::vector<qint64> ids = selectedIDs();
  for (auto _ : state) {
    state.PauseTiming();
    restorePostgres();
    state.ResumeTiming();
    PGresult* result = PQexec(conn, rawStatement(ids).c_str());
    if (PQresultStatus(result) != PGRES_COMMAND_OK) state.SkipWithError(PQresultErrorMessage(result));
    PQclear(result);
    if (state.error_occurred()) break;
  }
  PQfinish(conn);
}

BENCHMARK(BM_ListDeleteSQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawDeleteSQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListDeletePostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RawDeletePostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  listbench::PreferenceStore preferences;  // the policy that deletes without asking
  Utilitaires::SetPrefIntegerValue(QStringLiteral("QRXDeleteRecordAction"), 1, true);
  sqliteFile();  // built before any timing
  benchserver::ScratchDatabase postgres(QStringLiteral("qrx_bench_list"));
  if (postgres.ok && benchserver::ScratchDatabase::run(postgres.conninfo(), fillStatements(true)))
    gPostgres = &postgres;
  else
    std::printf("bench_list_delete: no PostgreSQL test server: its half is not measured\n");

  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ListDeleteSQLite/iterations:5", "BM_RawDeleteSQLite/iterations:5", 1.5,
                      benchratio::Clock::Cpu);
  reporter.printRatio("BM_ListDeletePostgreSQL/iterations:3/real_time", "BM_RawDeletePostgreSQL/iterations:3/real_time",
                      1.5, benchratio::Clock::Wall);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
