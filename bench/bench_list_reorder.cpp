// Reordering an included list of 10,000 rows in manual order by dragging
// one row (the sixth) to the top: inListbox_DragReorderRows as the grid
// raises it (the list's ids read by one query, every row renumbered by one
// text in one transaction, the redraw of the page shown), against the same
// renumbering text built and sent raw in one transaction through the C API,
// in the same run: SQLite through sqlite3 on CPU time, PostgreSQL through
// libpq on wall time. Goal: at most 1.5×. The PostgreSQL half needs the test
// server (QRX_TEST_PG, set by tests/servers/with-servers).
#include "BenchMain.h"
#include "BenchRatio.h"
#include "BenchServer.h"
#include "ListEditingBench.h"

#include "grid/CommonListBox.h"

#include <QTemporaryDir>
#include <sqlite3.h>

#include <string>

namespace {

constexpr qint64 kRows = 100000;
constexpr qint64 kIncluded = 10000;  // the rows of box 1
constexpr qint64 kMovedPosition = 5;

QString fillStatements(bool postgres) { return listbench::boxesOfItems(kRows, kIncluded, postgres); }

// The ids of box 1 in the order shown, the row moved to the top, as the
// renumbering text with its transaction.
std::string rawRenumbering(std::vector<qint64> ids) {
  const qint64 moved = ids[kMovedPosition];
  ids.erase(ids.begin() + kMovedPosition);
  ids.insert(ids.begin(), moved);
  std::string text = "BEGIN TRANSACTION;\n";
  for (size_t i = 0; i < ids.size(); ++i)
    text += "UPDATE item SET __list_order=" + std::to_string(i + 1) + " WHERE id=" + std::to_string(ids[i]) + ";\n";
  text += "END TRANSACTION;\n";
  return text;
}

// The ids of box 1 as the list orders them.
const char kIdsQuery[] = "SELECT id FROM item WHERE box=1 ORDER BY __list_order ASC,id ASC";

void reorderThroughTheList(benchmark::State& state, const QRXDatabasePtr& database) {
  listbench::ListWindow w(database, QStringLiteral("item"), QStringLiteral("item.id,item.label"), [](CCQRXList& l) {
    l.mFatherFieldName = QStringLiteral("box.id");
    l.mSonFieldName = QStringLiteral("item.box");
    l.mSonRowtagTableAndField = QStringLiteral("item.id");
    l.SetFatherValue(QStringLiteral("1"));
  });
  if (!w.list->HasListOrders() || w.list->mActualRecordCount != kIncluded) {
    state.SkipWithError("the included list is not in manual order");
    return;
  }
  CommonListBox& grid = *w.list->inListbox();
  for (auto _ : state) {
    state.PauseTiming();
    const qint64 moved = grid.RowTag(kMovedPosition).toLongLong();
    w.list->DeselectAll();
    w.list->mSelectedRowIDs->AddElement(moved);
    w.list->mSelectedOffsets->AddElement(kMovedPosition);
    w.list->mCountAfterDragReorder = 0;
    state.ResumeTiming();
    w.list->inListbox_DragReorderRows(grid, 0, -1);
    if (grid.RowTag(0).toLongLong() != moved) {
      state.SkipWithError("the row did not move");
      break;
    }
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

void BM_ListReorderSQLite(benchmark::State& state) {
  const QRXDatabasePtr database = listbench::openSQLite(sqliteFile());
  if (!database) {
    state.SkipWithError("cannot open the database");
    return;
  }
  reorderThroughTheList(state, database);
}

std::vector<qint64> sqliteIds(sqlite3* db) {
  std::vector<qint64> ids;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, kIdsQuery, -1, &statement, nullptr) == SQLITE_OK)
    while (sqlite3_step(statement) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(statement, 0));
  sqlite3_finalize(statement);
  return ids;
}

void BM_RawReorderSQLite(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open(sqliteFile().toUtf8().constData(), &db) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    sqlite3_close(db);
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<qint64> ids = sqliteIds(db);
    state.ResumeTiming();
    if (ids.size() != size_t(kIncluded) ||
        sqlite3_exec(db, rawRenumbering(ids).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
  }
  sqlite3_close(db);
}

// ------------------------------------------------------------ PostgreSQL

benchserver::ScratchDatabase* gPostgres = nullptr;

void BM_ListReorderPostgreSQL(benchmark::State& state) {
  if (gPostgres == nullptr) {
    state.SkipWithError("PostgreSQL test server not configured (QRX_TEST_PG)");
    return;
  }
  const QRXDatabasePtr database = listbench::openPostgres(*gPostgres);
  if (!database) {
    state.SkipWithError("cannot connect");
    return;
  }
  reorderThroughTheList(state, database);
}

std::vector<qint64> postgresIds(PGconn* conn) {
  std::vector<qint64> ids;
  PGresult* result = PQexec(conn, kIdsQuery);
  if (PQresultStatus(result) == PGRES_TUPLES_OK)
    for (int r = 0; r < PQntuples(result); ++r) ids.push_back(std::stoll(PQgetvalue(result, r, 0)));
  PQclear(result);
  return ids;
}

void BM_RawReorderPostgreSQL(benchmark::State& state) {
  if (gPostgres == nullptr) {
    state.SkipWithError("PostgreSQL test server not configured (QRX_TEST_PG)");
    return;
  }
  PGconn* conn = PQconnectdb(gPostgres->conninfo().toUtf8().constData());
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<qint64> ids = postgresIds(conn);
    state.ResumeTiming();
    if (ids.size() != size_t(kIncluded)) {
      state.SkipWithError(PQerrorMessage(conn));
      break;
    }
    PGresult* result = PQexec(conn, rawRenumbering(ids).c_str());
    if (PQresultStatus(result) != PGRES_COMMAND_OK) state.SkipWithError(PQresultErrorMessage(result));
    PQclear(result);
    if (state.error_occurred()) break;
  }
  PQfinish(conn);
}

BENCHMARK(BM_ListReorderSQLite)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_RawReorderSQLite)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ListReorderPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_RawReorderPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  listbench::PreferenceStore preferences;
  sqliteFile();  // built before any timing
  benchserver::ScratchDatabase postgres(QStringLiteral("qrx_bench_reorder"));
  if (postgres.ok && benchserver::ScratchDatabase::run(postgres.conninfo(), fillStatements(true)))
    gPostgres = &postgres;
  else
    std::printf("bench_list_reorder: no PostgreSQL test server: its half is not measured\n");

  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ListReorderSQLite/iterations:30", "BM_RawReorderSQLite/iterations:30", 1.5,
                      benchratio::Clock::Cpu);
  reporter.printRatio("BM_ListReorderPostgreSQL/iterations:10/real_time",
                      "BM_RawReorderPostgreSQL/iterations:10/real_time", 1.5, benchratio::Clock::Wall);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
