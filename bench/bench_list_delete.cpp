// Deleting the selected records of a list: DeleteSelectedRecords (the
// policy "QRXDeleteRecordAction" at 1, so no question; the owner handles no
// event) of 100,000 selected rows of a 1,000,000-row table, the recount and
// the redraw that follow included, against one raw
// "DELETE FROM item WHERE id IN (…)" of the same ids sent through the C
// API, the two timed in turn: SQLite through sqlite3 on CPU time, PostgreSQL
// through libpq on wall time. Goal: ours costs at most 1.5 times the raw
// statement. The deleted rows are put back (and PostgreSQL's table
// vacuumed) outside the timed part; the PostgreSQL half needs the test
// server (QRX_TEST_PG, set by tests/servers/with-servers).
#include "BenchAlternate.h"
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

// The list's deletion and the raw statement timed in turn
// (bench/BenchAlternate.h), each after its own untimed restore, so that
// both meet the same moments of the machine's load. rawDelete sends the raw
// statement and answers its error, if any.
template <class RawDelete>
void deleteInTurn(benchmark::State& state, const QRXDatabasePtr& database, const std::function<void()>& restore,
                  RawDelete rawDelete, benchalternate::TimeSource now) {
  listbench::ListWindow w(database, QStringLiteral("item"), QStringLiteral("item.id,item.label,item.amount"));
  const std::vector<qint64> ids = selectedIDs();
  const std::string sql = rawStatement(ids);
  const auto ours = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    restore();
    if (const std::shared_ptr<QRXTable> table = database->GetTable(QStringLiteral("item")))
      table->MarkRecordCountStale();
    w.list->RedrawListbox(true, false);
    w.list->mSelectedRowIDs->AddElements(ids);
    clock.start();
    w.list->DeleteSelectedRecords();
    clock.stop();
    if (w.list->mActualRecordCount != kRows - static_cast<qint64>(ids.size()) || w.list->HasSelection())
      s.SkipWithError("the list did not delete its selection");
  };
  const auto raw = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    restore();
    clock.start();
    const std::string fault = rawDelete(sql.c_str());
    clock.stop();
    if (!fault.empty()) s.SkipWithError(fault.c_str());
  };
  benchalternate::alternate(state, ours, raw, now);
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

void BM_ListDeleteSQLite(benchmark::State& state) {
  const QRXDatabasePtr database = listbench::openSQLite(sqliteFile());
  sqlite3* db = nullptr;
  if (!database || sqlite3_open(sqliteFile().toUtf8().constData(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    state.SkipWithError("cannot open the database");
    return;
  }
  const auto rawDelete = [db](const char* sql) -> std::string {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? std::string() : sqlite3_errmsg(db);
  };
  deleteInTurn(
      state, database, [&] { database->mDatabase->SQLExecute(QString::fromLatin1(kRestore)); }, rawDelete,
      benchalternate::processCpuSeconds);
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
  PGconn* conn = PQconnectdb(gPostgres->conninfo().toUtf8().constData());
  const auto rawDelete = [conn](const char* sql) {
    PGresult* result = PQexec(conn, sql);
    const std::string fault = PQresultStatus(result) == PGRES_COMMAND_OK ? std::string() : PQresultErrorMessage(result);
    PQclear(result);
    return fault;
  };
  deleteInTurn(state, database, restorePostgres, rawDelete, benchalternate::wallSeconds);
  PQfinish(conn);
}

BENCHMARK(BM_ListDeleteSQLite)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_ListDeletePostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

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
  reporter.printCounterRatio("BM_ListDeleteSQLite/iterations:5/manual_time", "ours", "raw", 1.5,
                             benchratio::Clock::Cpu);
  reporter.printCounterRatio("BM_ListDeletePostgreSQL/iterations:5/manual_time", "ours", "raw", 1.5,
                             benchratio::Clock::Wall);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
