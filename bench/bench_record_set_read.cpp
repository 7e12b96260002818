// Reading a million rows of five columns: QRXDatabase::SQLSelect and the
// record set's cursor against a raw sqlite3_step loop over the same query
// on the same file. Both sides turn every value into what the framework
// hands its callers (64-bit integers, doubles, QString texts).
//
// Goal: ours costs at most 1.5 times the raw loop.
#include "BenchRatio.h"

#include "BenchDatabases.h"
#include "TrackReads.h"
#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/engine/SQLiteDatabase.h"

namespace {

using benchdb::kTrackQuery;
using benchdb::kTrackRows;
using Totals = benchdb::TrackTotals;

const QString& databasePath() { return benchdb::musicStoreFile(kTrackRows); }

void BM_RawSqliteStep(benchmark::State& state) { benchdb::rawSqliteTrackRead(state, databasePath()); }

void BM_QRXDatabaseSelect(benchmark::State& state) {
  QRXDatabase database;
  auto connection = SQLiteDatabase::create(databasePath());
  connection->Connect();
  database.mDatabase = connection;
  database.IsLocale = true;
  for (auto _ : state) {
    Totals totals;
    RecordSetPtr rows = database.SQLSelect(QString::fromLatin1(kTrackQuery));
    if (!rows || rows->RecordCount() != kTrackRows) {
      state.SkipWithError("wrong row count");
      break;
    }
    benchdb::addTrackRows(*rows, &totals);
    benchmark::DoNotOptimize(totals);
  }
  state.SetItemsProcessed(state.iterations() * kTrackRows);
}

// The copy alone, without reading the values back: where the time goes.
void BM_QRXDatabaseSelectCopyOnly(benchmark::State& state) {
  QRXDatabase database;
  auto connection = SQLiteDatabase::create(databasePath());
  connection->Connect();
  database.mDatabase = connection;
  database.IsLocale = true;
  for (auto _ : state) {
    RecordSetPtr rows = database.SQLSelect(QString::fromLatin1(kTrackQuery));
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * kTrackRows);
}

// The walk alone over a record set read once.
void BM_RecordSetWalkOnly(benchmark::State& state) {
  auto connection = SQLiteDatabase::create(databasePath());
  connection->Connect();
  RecordSetPtr rows = connection->SQLSelect(QString::fromLatin1(kTrackQuery));
  for (auto _ : state) {
    Totals totals;
    rows->MoveFirst();
    benchdb::addTrackRows(*rows, &totals);
    benchmark::DoNotOptimize(totals);
  }
  state.SetItemsProcessed(state.iterations() * kTrackRows);
}

BENCHMARK(BM_RawSqliteStep)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QRXDatabaseSelect)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QRXDatabaseSelectCopyOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecordSetWalkOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  Utilitaires::globalSilentAlerte = true;  // no dialog can show without an application
  benchmark::Initialize(&argc, argv);
  databasePath();  // built before any timing
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_QRXDatabaseSelect/iterations:5", "BM_RawSqliteStep/iterations:5", 1.5);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
