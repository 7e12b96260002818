// 100,000 inserts into PostgreSQL: QRXDatabase's grouped writes (SQLExecute
// while insert grouping is on, sent 1000 at a time) against the same
// statements sent by raw libpq in the same batches of 1000, each statement
// followed by ";" and a carriage return.
//
// Goal: ours costs at most 1.3 times raw libpq. Needs the PostgreSQL test
// server (QRX_TEST_PG, set by tests/servers/with-servers).
#include "BenchRatio.h"
#include "BenchServer.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/engine/PostgreSQLDatabase.h"

#include <QCoreApplication>
#include <libpq-fe.h>

namespace {

// Both benchmarks build the same INSERT texts and load them into one table of a scratch database
// that main creates and shares through a global pointer. The raw side joins the texts itself and
// hands each batch to libpq, while the other passes them singly to a QRXDatabase with grouping on.
// Each iteration starts from an emptied table, with the emptying kept out of the timing. The
// reporter then compares the two by wall clock.
constexpr int kStatements = 100000;
constexpr int kBatch = 1000;

// The first arg fills both %1 marks and the second fills %2, so i = 10 gives (10, 'track 10', 3).
// Both sides build this text inside the timed part, so its cost weighs on each.
QString statement(int i) {
  return QStringLiteral("INSERT INTO grouped_bench (id, name, qty) VALUES (%1, 'track %1', %2)").arg(i).arg(i % 7);
}

using benchserver::ScratchDatabase;
using benchserver::serverConninfo;

// Points to a local of main, set before the benchmarks run and valid until main returns.
ScratchDatabase* gScratch = nullptr;

// Every iteration inserts ids 1 to 100000 again, so rows left behind would break the primary key.
void resetTable(PGconn* conn) {
  PGresult* result = PQexec(conn, "TRUNCATE grouped_bench");
  PQclear(result);
}

void BM_RawLibpqBatches(benchmark::State& state) {
  PGconn* conn = PQconnectdb(gScratch->conninfo().toUtf8().constData());
  for (auto _ : state) {
    state.PauseTiming();
    resetTable(conn);
    state.ResumeTiming();
    QByteArray batch;
    for (int i = 1; i <= kStatements; ++i) {
      batch += statement(i).toUtf8();
      batch += ";\r";
      // kStatements must stay a multiple of kBatch: 100000 / 1000 gives 100 full batches, and a
      // remainder would never be sent.
      if (i % kBatch == 0) {
        PGresult* result = PQexec(conn, batch.constData());
        // PQexec stops at the first failing statement and returns its error, so one result answers
        // for the whole batch.
        if (PQresultStatus(result) != PGRES_COMMAND_OK) state.SkipWithError(PQresultErrorMessage(result));
        PQclear(result);
        batch.clear();
        // Leaves only the batch loop; the same test below ends the benchmark loop.
        if (state.error_occurred()) break;
      }
    }
    if (state.error_occurred()) break;
  }
  PQfinish(conn);
  state.SetItemsProcessed(state.iterations() * kStatements);
}

void BM_QRXDatabaseGrouped(benchmark::State& state) {
  auto connection = PostgreSQLDatabase::create();
  connection->setConnectionString(gScratch->conninfo());
  if (!connection->Connect()) {
    state.SkipWithError("cannot connect");
    return;
  }
  QRXDatabase database;
  database.mDatabase = connection;
  // The connection was opened directly above, so the open state is set by hand.
  database.IsOpened = true;
  for (auto _ : state) {
    state.PauseTiming();
    resetTable(connection->handle());
    state.ResumeTiming();
    database.InsertRecordStartGrouping();
    bool sent = true;
    // The call stands before && so that a failure does not stop later statements from being
    // issued, yet sent stays false.
    for (int i = 1; i <= kStatements; ++i) sent = database.SQLExecute(statement(i)) && sent;
    sent = database.InsertRecordStopGrouping() && sent;
    if (!sent) {
      state.SkipWithError(database.ErrorMessage().toUtf8().constData());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kStatements);
}

BENCHMARK(BM_RawLibpqBatches)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QRXDatabaseGrouped)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  Utilitaires::globalSilentAlerte = true;  // no dialog can show without an application
  benchmark::Initialize(&argc, argv);
  if (serverConninfo().isEmpty()) {
    std::printf("bench_grouped_inserts_pg: QRX_TEST_PG is not set (run through tests/servers/with-servers)\n");
    return 1;
  }
  ScratchDatabase scratch(QStringLiteral("qrx_bench"));
  if (!scratch.ok ||
      !ScratchDatabase::run(
          scratch.conninfo(),
          QStringLiteral("CREATE TABLE grouped_bench (id INTEGER PRIMARY KEY, name VARCHAR(40), qty INTEGER)"))) {
    std::printf("bench_grouped_inserts_pg: cannot create the benchmark database\n");
    return 1;
  }
  gScratch = &scratch;
  benchratio::RatioReporter reporter(benchratio::Clock::Wall);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // These names must match the registered functions and their Iterations(3).
  reporter.printRatio("BM_QRXDatabaseGrouped/iterations:3", "BM_RawLibpqBatches/iterations:3", 1.3);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
