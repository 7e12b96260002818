// Reading a million rows of five columns: QRXDatabase::SQLSelect and the
// record set's cursor against a raw sqlite3_step loop over the same query
// on the same file. Both sides turn every value into what the framework
// hands its callers (64-bit integers, doubles, QString texts).
//
// Goal: ours costs at most 1.5 times the raw loop.
#include "BenchRatio.h"

#include "BenchDatabases.h"
#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/engine/SQLiteDatabase.h"

#include <sqlite3.h>

namespace {

constexpr qint64 kRows = 1000000;
const char* const kQuery = "SELECT TrackId, Name, AlbumId, Milliseconds, UnitPrice FROM track";

const QString& databasePath() { return benchdb::musicStoreFile(kRows); }

struct Totals {
  qint64 integers = 0;
  qint64 characters = 0;
  double reals = 0;
};

void BM_RawSqliteStep(benchmark::State& state) {
  sqlite3* db = nullptr;
  // The same open flags as the engine layer's connection.
  sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  for (auto _ : state) {
    Totals totals;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &statement, nullptr);
    qint64 rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      totals.integers += sqlite3_column_int64(statement, 0);
      const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                                             sqlite3_column_bytes(statement, 1));
      totals.characters += name.size();
      totals.integers += sqlite3_column_int64(statement, 2) + sqlite3_column_int64(statement, 3);
      totals.reals += sqlite3_column_double(statement, 4);
      ++rows;
    }
    sqlite3_finalize(statement);
    if (rows != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(totals);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_QRXDatabaseSelect(benchmark::State& state) {
  QRXDatabase database;
  auto connection = SQLiteDatabase::create(databasePath());
  connection->Connect();
  database.mDatabase = connection;
  database.IsLocale = true;
  for (auto _ : state) {
    Totals totals;
    RecordSetPtr rows = database.SQLSelect(QString::fromLatin1(kQuery));
    if (!rows || rows->RecordCount() != kRows) {
      state.SkipWithError("wrong row count");
      break;
    }
    DatabaseField id = rows->IdxField(1), name = rows->IdxField(2), album = rows->IdxField(3),
                  length = rows->IdxField(4), price = rows->IdxField(5);
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
      totals.integers += id.IntegerValue();
      totals.characters += name.StringValue().size();
      totals.integers += album.IntegerValue() + length.IntegerValue();
      totals.reals += price.DoubleValue();
    }
    benchmark::DoNotOptimize(totals);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The copy alone, without reading the values back: where the time goes.
void BM_QRXDatabaseSelectCopyOnly(benchmark::State& state) {
  QRXDatabase database;
  auto connection = SQLiteDatabase::create(databasePath());
  connection->Connect();
  database.mDatabase = connection;
  database.IsLocale = true;
  for (auto _ : state) {
    RecordSetPtr rows = database.SQLSelect(QString::fromLatin1(kQuery));
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The walk alone over a record set read once.
void BM_RecordSetWalkOnly(benchmark::State& state) {
  auto connection = SQLiteDatabase::create(databasePath());
  connection->Connect();
  RecordSetPtr rows = connection->SQLSelect(QString::fromLatin1(kQuery));
  DatabaseField id = rows->IdxField(1), name = rows->IdxField(2), album = rows->IdxField(3), length = rows->IdxField(4),
                price = rows->IdxField(5);
  for (auto _ : state) {
    Totals totals;
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
      totals.integers += id.IntegerValue();
      totals.characters += name.StringValue().size();
      totals.integers += album.IntegerValue() + length.IntegerValue();
      totals.reals += price.DoubleValue();
    }
    benchmark::DoNotOptimize(totals);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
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
