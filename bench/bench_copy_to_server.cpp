// The copy of a music-store file of 1,000,000 tracks to the PostgreSQL
// test server (DatabaseCopy::Copy: the structure, then every table's rows
// in one COPY fed by the streamed read, in one transaction) against the
// raw C APIs doing the same work, the two timed in turn: the same CREATE TABLE
// statements (the same column types and defaults), each table read with
// sqlite3_step and sent through libpq's COPY in the same text form, the
// sequences set, then the same foreign keys made once every row is in,
// one transaction.
//
// Goals: ours costs at most 1.5 times the raw side on wall time (the
// server does most of the work); and memory does not follow a table's
// size: every block the copy reads holds at most Database's default block
// of rows (watched through the source database), and the growth of the
// peak resident set during our copy is printed beside it. Needs the test
// server (QRX_TEST_PG, set by tests/servers/with-servers).
#include "BenchRatio.h"

#include "BenchAlternate.h"
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchServer.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "prefs/DatabaseCopy.h"

#include <charconv>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

using benchdb::WatchedBlocks;

constexpr qint64 kTracks = 1000000;
benchserver::ScratchDatabase* gScratch = nullptr;

std::shared_ptr<WatchedBlocks>& source() {
  static std::shared_ptr<WatchedBlocks> db;
  if (!db) {
    db = std::make_shared<WatchedBlocks>();
    db->mDatabase = SQLiteDatabase::create(benchdb::musicStoreFile(kTracks));
    db->IsLocale = true;
    if (!db->Connect()) qFatal("cannot open the benchmark database");
    QRXDatabaseModule::theQrxDatabases = {db};
  }
  return db;
}

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
long gPeakGrowth = -1;

qint64 serverTracks(PGconn* conn) {
  PGresult* result = PQexec(conn, "SELECT count(*) FROM track");
  const qint64 count = PQresultStatus(result) == PGRES_TUPLES_OK ? QByteArray(PQgetvalue(result, 0, 0)).toLongLong()
                                                                 : -1;
  PQclear(result);
  return count;
}

// ---- the raw side

bool exec(PGconn* conn, const QString& sql) {
  PGresult* result = PQexec(conn, sql.toUtf8().constData());
  const ExecStatusType status = PQresultStatus(result);
  PQclear(result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

void appendEscaped(QByteArray& out, const char* data, int size) {
  for (int i = 0; i < size; ++i) {
    const char c = data[i];
    if (c == '\\' || c == '\t' || c == '\n' || c == '\r') {
      out.append('\\');
      out.append(c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : 'r');
    } else {
      out.append(c);
    }
  }
}

void appendCell(QByteArray& out, sqlite3_stmt* statement, int c) {
  char number[32];
  switch (sqlite3_column_type(statement, c)) {
    case SQLITE_NULL: out.append("\\N", 2); return;
    case SQLITE_INTEGER: {
      const auto end = std::to_chars(number, number + sizeof number, sqlite3_column_int64(statement, c)).ptr;
      out.append(number, end - number);
      return;
    }
    case SQLITE_FLOAT: {
      const auto end = std::to_chars(number, number + sizeof number, sqlite3_column_double(statement, c)).ptr;
      out.append(number, end - number);
      return;
    }
    case SQLITE_BLOB: {
      const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(statement, c)),
                             sqlite3_column_bytes(statement, c));
      out.append("\\\\x").append(bytes.toHex());
      return;
    }
    default:
      appendEscaped(out, reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                    sqlite3_column_bytes(statement, c));
  }
}

bool rawCopyTable(sqlite3* lite, PGconn* conn, const QRXTable& table) {
  QStringList columns;
  for (const auto& field : table.Fields) columns << field->ColumnName;
  // CASCADE: the keys of the run before refer to the table.
  if (!exec(conn, QStringLiteral("DROP TABLE IF EXISTS ") + table.TableName + QStringLiteral(" CASCADE")) ||
      !exec(conn, DatabaseCopy::CreateTableStatement(table)))
    return false;
  PGresult* started = PQexec(
      conn,
      qPrintable(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table.TableName, columns.join(QStringLiteral(", ")))));
  const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
  PQclear(started);
  if (!copying) return false;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(
      lite, qPrintable(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table.TableName)),
      -1, &statement, nullptr);
  const int count = static_cast<int>(columns.size());
  QByteArray buffer;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int c = 0; c < count; ++c) {
      if (c > 0) buffer.append('\t');
      appendCell(buffer, statement, c);
    }
    buffer.append('\n');
    if (buffer.size() >= (1 << 20)) {
      PQputCopyData(conn, buffer.constData(), static_cast<int>(buffer.size()));
      buffer.resize(0);
    }
  }
  sqlite3_finalize(statement);
  if (!buffer.isEmpty()) PQputCopyData(conn, buffer.constData(), static_cast<int>(buffer.size()));
  PQputCopyEnd(conn, nullptr);
  bool ok = true;
  while (PGresult* result = PQgetResult(conn)) {
    ok = ok && PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
  }
  const std::shared_ptr<QRXField> key = DatabaseCopy::SerialKey(table);
  return ok && (!key || exec(conn, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                                  "COALESCE(MAX(%2), 0) + 1, false) FROM %1")
                                       .arg(table.TableName, key->ColumnName.toLower())));
}

// The raw copy of every table of the file; false (its error in *error) when
// the server refused a statement.
bool rawCopy(sqlite3* lite, QByteArray* error) {
  WatchedBlocks& db = *source();
  PGconn* conn = PQconnectdb(gScratch->conninfo().toUtf8().constData());
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);  // as our connections do
  bool ok = exec(conn, QStringLiteral("BEGIN"));
  const auto tables = db.GetListOfQRXTables();
  for (const auto& table : tables)
    if (ok && !table->TableName.startsWith(QLatin1String("sqlite_"))) ok = rawCopyTable(lite, conn, *table);
  // The constraints and indexes our copy makes once the rows are in.
  for (const auto& table : tables)
    for (const DatabaseCopy::ConstraintStep& step : DatabaseCopy::ConstraintSteps(*table))
      if (ok && !step.refusal) ok = exec(conn, step.statement);
  for (const DatabaseCopy::ConstraintStep& key : DatabaseCopy::ForeignKeySteps(db, tables))
    if (ok) ok = exec(conn, key.statement);
  ok = ok && exec(conn, QStringLiteral("COMMIT"));
  if (!ok) *error = PQerrorMessage(conn);
  PQfinish(conn);
  return ok;
}

// Our copy and the raw one timed in turn on the wall clock
// (bench/BenchAlternate.h): the server does most of the work, and its pace
// moves with the machine's load, which both sides then meet alike. Each
// replaces the tables the other left.
void BM_CopyToServer(benchmark::State& state) {
  WatchedBlocks& db = *source();
  sqlite3* lite = nullptr;
  sqlite3_open_v2(benchdb::musicStoreFile(kTracks).toUtf8().constData(), &lite, SQLITE_OPEN_READONLY, nullptr);
  const auto ours = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    clock.start();
    auto server = PostgreSQLDatabase::create();
    server->setConnectionString(gScratch->conninfo());
    const long before = peakKilobytes();
    const bool copied = server->Connect() && DatabaseCopy::Copy(db, *server);
    if (copied) gPeakGrowth = std::max(gPeakGrowth, peakKilobytes() - before);
    const QString error = server->ErrorMessage();
    server->Close();
    clock.stop();
    if (!copied) s.SkipWithError(qPrintable(QStringLiteral("copy failed: ") + error));
  };
  const auto raw = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    QByteArray error;
    clock.start();
    const bool copied = rawCopy(lite, &error);
    clock.stop();
    if (!copied) s.SkipWithError(error.constData());
  };
  benchalternate::alternate(state, ours, raw, benchalternate::wallSeconds);
  sqlite3_close(lite);
  PGconn* conn = PQconnectdb(gScratch->conninfo().toUtf8().constData());
  if (serverTracks(conn) != kTracks) state.SkipWithError("wrong row count on the server");
  PQfinish(conn);
}

BENCHMARK(BM_CopyToServer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  auto application = benchmain::startBenchmarks(argc, argv);
  benchserver::ScratchDatabase scratch(QStringLiteral("bench_copy"));
  if (!scratch.ok) {
    std::printf("the PostgreSQL test server is needed (run under tests/servers/with-servers)\n");
    return 1;
  }
  gScratch = &scratch;
  source();  // the file is built before any measurement
  benchratio::RatioReporter reporter(benchratio::Clock::Wall, true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printCounterRatio("BM_CopyToServer/iterations:1/repeats:3/manual_time", "ours", "raw", 1.5,
                             benchratio::Clock::Wall);
  reporter.printFigureRatio("largest block read / default block rows", static_cast<double>(source()->largestBlock),
                            Database::kDefaultBlockRows, "rows", 1.0);
  std::printf("peak resident growth during the copy: %ld kB\n", gPeakGrowth);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
