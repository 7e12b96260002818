// The numbering system panel's reading on the PostgreSQL test server, for
// a main database of 1,000 tables, each numbered by a serial key and
// holding a few rows: the catalogue query of the owned sequences, the one
// statement of where every sequence stands and the one statement of every
// column's highest value, the grid filled, sorted and marked. The
// reference sends the same three statements (recorded from our run)
// through raw libpq and reads every value of their results.
//
// Goal: ours costs at most 1.5 times raw libpq, and the reading sends three
// statements whatever the number of sequences. Needs the PostgreSQL test
// server (QRX_TEST_PG, set by tests/servers/with-servers).
#include "BenchAlternate.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "BenchServer.h"

#include "db/QRXDatabase.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "grid/CommonListBox.h"
#include "prefs/CCPREFNumberingSystem.h"
#include "records/QRXDatabaseModule.h"

#include <libpq-fe.h>

namespace {

constexpr int kTables = 1000;
constexpr int kStatements = 3;

using benchserver::ScratchDatabase;
using benchserver::serverConninfo;

class Recording : public QRXDatabase {
public:
  QStringList selects;
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    selects << sql;
    return QRXDatabase::SQLSelect(sql, unused);
  }
};

ScratchDatabase* gScratch = nullptr;
std::shared_ptr<Recording> gDatabase;
QStringList gStatements;

bool setUp() {
  QString tables;
  for (int i = 1; i <= kTables; ++i)
    tables += QStringLiteral("CREATE TABLE stock_%1 (id_stock_%1 serial primary key, label varchar(40));"
                             "INSERT INTO stock_%1 (label) VALUES ('a'), ('b'), ('c');")
                  .arg(i);
  // Every tenth table has a key typed above its sequence.
  for (int i = 10; i <= kTables; i += 10)
    tables += QStringLiteral("INSERT INTO stock_%1 (id_stock_%1, label) VALUES (99, 'by hand');").arg(i);
  if (!ScratchDatabase::run(gScratch->conninfo(), tables)) return false;
  auto connection = PostgreSQLDatabase::create();
  connection->setConnectionString(gScratch->conninfo());
  gDatabase = std::make_shared<Recording>();
  gDatabase->mDatabase = connection;
  QRXDatabaseModule::theQrxDatabases = {gDatabase};
  return gDatabase->Connect();
}

// The panel's reading and the same three statements through raw libpq,
// timed in turn on the wall clock (bench/BenchAlternate.h): the server does
// nearly all the work, and its pace moves with the machine's load, which
// both sides then meet alike.
void BM_NumberingPanel(benchmark::State& state) {
  CCPREFNumberingSystem panel;
  PGconn* conn = PQconnectdb(gScratch->conninfo().toUtf8().constData());
  const auto ours = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    gDatabase->selects.clear();
    clock.start();
    panel.DoReadThePreferences();
    clock.stop();
    CommonListBox* grid = panel.ListboxTables();
    qint64 red = 0;
    for (qint64 row = 0; row < grid->RowCount(); ++row)
      red += grid->CellBackgroundColor(row, 0) == CCPREFNumberingSystem::kLaggingColour;
    const char* fault = grid->RowCount() != kTables                ? "a table is missing from the grid"
                        : red != kTables / 10                      ? "the lagging tables are not the ones marked"
                        : gDatabase->selects.size() != kStatements ? "not three statements"
                                                                   : nullptr;
    if (fault != nullptr) s.SkipWithError(fault);
    gStatements = gDatabase->selects;
  };
  const auto raw = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    qint64 cells = 0;
    clock.start();
    for (const QString& sql : gStatements) {
      PGresult* result = PQexec(conn, sql.toUtf8().constData());
      const bool read = PQresultStatus(result) == PGRES_TUPLES_OK;
      for (int row = 0; row < PQntuples(result); ++row)
        for (int column = 0; column < PQnfields(result); ++column) cells += PQgetlength(result, row, column) >= 0;
      PQclear(result);
      if (!read) {
        clock.stop();
        s.SkipWithError(PQerrorMessage(conn));
        return;
      }
    }
    clock.stop();
    benchmark::DoNotOptimize(cells);
  };
  benchalternate::alternate(state, ours, raw, benchalternate::wallSeconds);
  PQfinish(conn);
}

BENCHMARK(BM_NumberingPanel)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  if (serverConninfo().isEmpty()) {
    std::printf("bench_numbering: QRX_TEST_PG is not set (run through tests/servers/with-servers)\n");
    return 1;
  }
  ScratchDatabase scratch(QStringLiteral("qrx_bench_numbering"));
  gScratch = &scratch;
  if (!scratch.ok || !setUp()) {
    std::printf("bench_numbering: cannot create the benchmark database\n");
    return 1;
  }
  benchratio::RatioReporter reporter(benchratio::Clock::Wall);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printCounterRatio("BM_NumberingPanel/iterations:20/manual_time", "ours", "raw", 1.5,
                             benchratio::Clock::Wall);
  benchmark::Shutdown();
  QRXDatabaseModule::theQrxDatabases.clear();
  gDatabase.reset();
  return reporter.exitStatus();
}
