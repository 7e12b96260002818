// The duplicate searches of a record list against the same SQL stepped raw,
// in the same run: FindDuplicateRecords0 (equal records) on a 1,000,000-row
// table whose every record has one twin, and FindDuplicateRecords
// (probable duplicates) on a 100,000-row table with 20 groups of repeated
// values, each restricting the list and redrawing it; the raw side prepares
// the search's text the list runs and reads its first column to the end
// through the C API; the two sides run in turn. SQLite on CPU time,
// PostgreSQL (QRX_TEST_PG) on wall time. Goal:
// ours costs at most 1.2 times the raw search; on PostgreSQL at most 1.55
// times, as the list there also writes the million ids it found into a
// temporary table and reads its first page from their lowest ones, so that
// its pages and counts never run the search again (the table's key, a
// btree the server builds in about a third of the search's time, is built
// at the event loop's next turn after that first page, which is not timed).
#include "BenchAlternate.h"
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "BenchServer.h"
#include "ListEditingBench.h"

#include "list/ListQueries.h"

#include <QApplication>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

constexpr qint64 kEqualRows = 1000000;
constexpr qint64 kProbableRows = 100000;

// Every record has one twin ("twin 0" … "twin 499999"); the probable
// search's groups are G0 … G19, five records each, among unique tags.
const QString kTwins = QStringLiteral("ALTER TABLE item ADD COLUMN twin TEXT;"
                                      "UPDATE item SET twin = 'twin ' || (id % 500000);"
                                      "CREATE INDEX item_twin ON item (twin COLLATE NOCASE);");
const QString kTags = QStringLiteral(
    "ALTER TABLE item ADD COLUMN tag TEXT;"
    "UPDATE item SET tag = CASE WHEN id % 1000 = 0 THEN 'G' || (id / 5000) ELSE 'tag ' || id END;");

class Fields : public listbench::GivenDatabase {
public:
  Fields(QRXDatabasePtr database, QString field) : GivenDatabase(std::move(database)), mField(std::move(field)) {}
  std::optional<QStringList> FieldsForFindDuplicates(CCQRXList&) override { return QStringList{mField}; }

private:
  QString mField;
};

QString searchText(bool probable, int engine, const QString& field) {
  const ListQueries::DuplicateSearch search{
      QStringLiteral("item"), RecordNames::byColumn(engine, QStringLiteral("id")), {{field, true, true}}, engine};
  // The text the list runs: the key alone.
  return probable ? ListQueries::probableDuplicatesQuery(search, true)
                  : ListQueries::equalDuplicatesQuery(search, true);
}

// The list's search, the restriction and the redraw, and the raw search,
// timed in turn (bench/BenchAlternate.h) so that both meet the same moments
// of the machine's load; the list shows every record again outside the
// timed part. rawSearch steps the search's text and answers whether it ran.
template <class RawSearch>
void searchInTurn(benchmark::State& state, const QRXDatabasePtr& database, bool probable, qint64 expectedAtLeast,
                  RawSearch rawSearch, benchalternate::TimeSource now) {
  // A list that may search: only such a list applies a row restriction.
  listbench::ListWindow w(database, QStringLiteral("item"), QStringLiteral("item.id,item.label"),
                          [](CCQRXList& list) { list.mCanFind = true; });
  Fields owner(database, probable ? QStringLiteral("tag") : QStringLiteral("twin"));
  w.list->setListOwner(&owner);
  const auto ours = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    w.list->_EditionShowAllMenu_Action();
    clock.start();
    probable ? w.list->FindDuplicateRecords() : w.list->FindDuplicateRecords0();
    clock.stop();
    if (w.list->mActualRecordCount < expectedAtLeast || w.list->mWhereRowIDClause.isEmpty() ||
        !w.list->SQLBuildJoinAndWhereClause().contains(w.list->mWhereRowIDClause))
      s.SkipWithError("the list was not restricted to the duplicates");
  };
  const auto raw = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    clock.start();
    const char* fault = rawSearch();
    clock.stop();
    if (fault != nullptr) s.SkipWithError(fault);
  };
  benchalternate::alternate(state, ours, raw, now);
}

// ------------------------------------------------------------ SQLite

QString sqliteFile(bool probable) {
  const QString path = benchdb::buildFolderFile(probable ? QStringLiteral("bench_duplicates_probable.sqlite")
                                                         : QStringLiteral("bench_duplicates_equal.sqlite"));
  benchdb::makeItemDatabase(path, probable ? kProbableRows : kEqualRows, probable ? kTags : kTwins);
  return path;
}

void searchSQLite(benchmark::State& state, bool probable, qint64 expectedAtLeast) {
  sqlite3* db = nullptr;
  if (sqlite3_open(sqliteFile(probable).toUtf8().constData(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    state.SkipWithError("cannot open the database");
    return;
  }
  const QByteArray sql = searchText(probable, QRXDatabaseModule::dbSQLite,
                                    probable ? QStringLiteral("tag") : QStringLiteral("twin"))
                             .toUtf8();
  const auto rawSearch = [&]() -> const char* {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
    qint64 sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) sum += sqlite3_column_int64(statement, 0);
    const bool done = sqlite3_finalize(statement) == SQLITE_OK;
    benchmark::DoNotOptimize(sum);
    return done ? nullptr : sqlite3_errmsg(db);
  };
  searchInTurn(state, listbench::openSQLite(sqliteFile(probable)), probable, expectedAtLeast, rawSearch,
               benchalternate::processCpuSeconds);
  sqlite3_close(db);
}

void BM_ListEqualSQLite(benchmark::State& state) { searchSQLite(state, false, kEqualRows); }
void BM_ListProbableSQLite(benchmark::State& state) { searchSQLite(state, true, 100); }

// ------------------------------------------------------------ PostgreSQL

benchserver::ScratchDatabase* gPostgres = nullptr;

void BM_ListEqualPostgreSQL(benchmark::State& state) {
  if (gPostgres == nullptr) {
    state.SkipWithError("PostgreSQL test server not configured (QRX_TEST_PG)");
    return;
  }
  PGconn* conn = PQconnectdb(gPostgres->conninfo().toUtf8().constData());
  const QByteArray sql = searchText(false, QRXDatabaseModule::dbPostgreSQL, QStringLiteral("twin")).toUtf8();
  QByteArray fault;
  const auto rawSearch = [&]() -> const char* {
    PGresult* result = PQexec(conn, sql.constData());
    qint64 sum = 0;
    for (int row = 0; row < PQntuples(result); ++row) sum += std::atoll(PQgetvalue(result, row, 0));
    fault = PQresultStatus(result) == PGRES_TUPLES_OK ? QByteArray() : QByteArray(PQresultErrorMessage(result));
    PQclear(result);
    benchmark::DoNotOptimize(sum);
    return fault.isEmpty() ? nullptr : fault.constData();
  };
  searchInTurn(state, listbench::openPostgres(*gPostgres), false, kEqualRows, rawSearch, benchalternate::wallSeconds);
  PQfinish(conn);
}

BENCHMARK(BM_ListEqualSQLite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ListProbableSQLite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ListEqualPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  sqliteFile(false);  // built before any timing
  sqliteFile(true);
  benchserver::ScratchDatabase postgres(QStringLiteral("qrx_bench_duplicates"));
  if (postgres.ok &&
      benchserver::ScratchDatabase::run(
          postgres.conninfo(),
          QStringLiteral("CREATE TABLE item (\n  id INTEGER PRIMARY KEY,\n  label VARCHAR(40),\n  twin TEXT\n);"
                         "INSERT INTO item SELECT i, 'label ' || i, 'twin ' || (i % 500000) "
                         "FROM generate_series(1, %1) AS i;")
              .arg(kEqualRows)) &&
      // Vacuumed before any timing: the first reader of freshly written rows
      // sets their hint bits, and autovacuum wakes on a million new rows;
      // either would fall on whichever side runs first.
      benchserver::ScratchDatabase::run(postgres.conninfo(), QStringLiteral("VACUUM ANALYZE item")))
    gPostgres = &postgres;
  else
    std::printf("bench_list_duplicates: no PostgreSQL test server: its half is not measured\n");

  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printCounterRatio("BM_ListEqualSQLite/iterations:3/manual_time", "ours", "raw", 1.2, benchratio::Clock::Cpu);
  reporter.printCounterRatio("BM_ListProbableSQLite/iterations:3/manual_time", "ours", "raw", 1.2,
                             benchratio::Clock::Cpu);
  reporter.printCounterRatio("BM_ListEqualPostgreSQL/iterations:5/manual_time", "ours", "raw", 1.55,
                             benchratio::Clock::Wall);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
