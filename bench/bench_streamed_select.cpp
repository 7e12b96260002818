// Reading a million rows of five columns a block at a time
// (Database::SQLSelectInBlocks) against the raw C API running the same
// statement in the same run: SQLite on the music-store file, compared on
// CPU time; PostgreSQL on the same rows in a database of the benchmark's
// own, compared on wall time (the server does part of the work), its raw
// side one PQexec holding the whole result. Both sides turn every value
// into what a caller reads (64-bit integers, a QString, a double).
//
// Goals: ours costs at most 1.2 times the raw side; and the peak resident
// memory of a process reading 1,000,000 rows this way is at most 10% above
// that of one reading 100,000 (getrusage in a fresh run of this program for
// each read, so that nothing else it did counts), printed beside the
// ratios. The PostgreSQL half needs the test server (QRX_TEST_PG, set by
// tests/servers/with-servers) and is skipped without it.
#include "BenchRatio.h"

#include "BenchDatabases.h"
#include "BenchServer.h"
#include "TrackReads.h"
#include "appbase/Alerts.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/resource.h>

namespace {

using benchdb::kTrackQuery;
using benchdb::kTrackRows;
using Totals = benchdb::TrackTotals;
constexpr qint64 kFewerRows = 100000;

const QString& sqliteFile() { return benchdb::musicStoreFile(kTrackRows); }
benchserver::ScratchDatabase* gScratch = nullptr;

// Walks the blocks of a streamed read as a caller would; the row count,
// -1 when the read fails.
qint64 readInBlocks(Database& db, const QString& sql, Totals* totals) {
  qint64 rows = 0;
  const bool done = db.SQLSelectInBlocks(sql, [&](const RecordSetPtr& block) {
    rows += benchdb::addTrackRows(*block, totals);
    return true;
  });
  return done ? rows : -1;
}

// Our side on a connected database, the same for both engines.
void readEveryTrack(benchmark::State& state, const DatabasePtr& db) {
  for (auto _ : state) {
    Totals totals;
    if (readInBlocks(*db, QString::fromLatin1(kTrackQuery), &totals) != kTrackRows) {
      state.SkipWithError(qPrintable(QStringLiteral("wrong row count: ") + db->ErrorMessage()));
      break;
    }
    benchmark::DoNotOptimize(totals);
  }
  state.SetItemsProcessed(state.iterations() * kTrackRows);
}

void BM_RawSqliteStep(benchmark::State& state) { benchdb::rawSqliteTrackRead(state, sqliteFile()); }

void BM_SqliteInBlocks(benchmark::State& state) {
  auto db = SQLiteDatabase::create(sqliteFile());
  db->Connect();
  readEveryTrack(state, db);
}

void BM_RawLibpqExec(benchmark::State& state) {
  PGconn* conn = PQconnectdb(gScratch->conninfo().toUtf8().constData());
  for (auto _ : state) {
    Totals totals;
    PGresult* result = PQexec(conn, kTrackQuery);
    const int rows = PQntuples(result);
    for (int r = 0; r < rows; ++r) {
      auto integer = [&](int c) {
        qint64 value = 0;
        std::from_chars(PQgetvalue(result, r, c), PQgetvalue(result, r, c) + PQgetlength(result, r, c), value);
        return value;
      };
      totals.integers += integer(0) + integer(2) + integer(3);
      totals.characters += QString::fromUtf8(PQgetvalue(result, r, 1), PQgetlength(result, r, 1)).size();
      totals.reals += std::strtod(PQgetvalue(result, r, 4), nullptr);
    }
    PQclear(result);
    if (rows != kTrackRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(totals);
  }
  PQfinish(conn);
  state.SetItemsProcessed(state.iterations() * kTrackRows);
}

void BM_PostgresInBlocks(benchmark::State& state) {
  auto db = PostgreSQLDatabase::create();
  db->setConnectionString(gScratch->conninfo());
  db->Connect();
  readEveryTrack(state, db);
}

BENCHMARK(BM_RawSqliteStep)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SqliteInBlocks)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- peak memory, each read in a process of its own

// The child's part: waits for its database (a file or a conninfo) on its
// standard input, reads that many rows and prints its peak resident set in
// kilobytes. An empty line: nothing to read.
int measurePeak(const QString& engine, qint64 rows) {
  std::string line;
  std::getline(std::cin, line);
  const QString target = QString::fromStdString(line);
  if (target.isEmpty()) return 0;
  DatabasePtr db;
  if (engine == QLatin1String("sqlite")) {
    db = SQLiteDatabase::create(target);
  } else {
    auto pg = PostgreSQLDatabase::create();
    pg->setConnectionString(target);
    db = pg;
  }
  Totals totals;
  if (!db->Connect() ||
      readInBlocks(*db, QString::fromLatin1(kTrackQuery) + QStringLiteral(" LIMIT %1").arg(rows), &totals) != rows)
    return 1;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%ld\n", usage.ru_maxrss);
  return 0;
}

// A read in a process of its own, started before this program grows: a
// Linux process starts with the peak resident set of the program it was
// started from (getrusage), so it must come from a small one to measure
// its own.
class PeakReader {
public:
  PeakReader(const QString& engine, qint64 rows) : mEngine(engine) {
    mProcess.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--peak-of"), engine, QString::number(rows)});
  }
  ~PeakReader() {
    if (mProcess.state() != QProcess::NotRunning) peakKilobytes(QString());
  }
  QString engine() const { return mEngine; }
  // Hands the child its database and waits for its figure; -1 when it failed.
  double peakKilobytes(const QString& target) {
    mProcess.write(target.toUtf8() + '\n');
    mProcess.closeWriteChannel();
    if (!mProcess.waitForFinished(600000) || mProcess.exitCode() != 0) return -1;
    return mProcess.readAllStandardOutput().trimmed().toDouble();
  }

private:
  QString mEngine;
  QProcess mProcess;
};

void printPeaks(benchratio::RatioReporter& reporter, PeakReader& fewer, PeakReader& all, const QString& target) {
  const double fewerPeak = fewer.peakKilobytes(target);
  const double allPeak = all.peakKilobytes(target);
  reporter.printFigureRatio("peak resident memory, " + all.engine().toStdString() + ", 1000000 rows / 100000 rows",
                            allPeak, fewerPeak, "KB", 1.1);
}

bool makePostgresTrack(const benchserver::ScratchDatabase& scratch) {
  // VACUUM runs apart: a text of several statements is one transaction.
  return benchserver::ScratchDatabase::run(
             scratch.conninfo(),
             QStringLiteral("CREATE TABLE track (\n"
                            "  TrackId INTEGER PRIMARY KEY,\n"
                            "  Name VARCHAR(200) NOT NULL,\n"
                            "  AlbumId INTEGER,\n"
                            "  Milliseconds INTEGER NOT NULL,\n"
                            "  UnitPrice NUMERIC(10,2) NOT NULL\n"
                            ");\n"
                            "INSERT INTO track SELECT i, 'Track ' || i || ' of album ' || (i / 12), i / 12, "
                            "180000 + i % 240000, 0.99 + (i % 3) FROM generate_series(1, %1) AS i")
                 .arg(kTrackRows)) &&
         benchserver::ScratchDatabase::run(scratch.conninfo(), QStringLiteral("VACUUM ANALYZE track"));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  Utilitaires::globalSilentAlerte = true;  // no dialog can show without an application
  if (argc == 4 && QByteArray(argv[1]) == "--peak-of")
    return measurePeak(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
  PeakReader sqliteFewer(QStringLiteral("sqlite"), kFewerRows), sqliteAll(QStringLiteral("sqlite"), kTrackRows);
  PeakReader pgFewer(QStringLiteral("pg"), kFewerRows), pgAll(QStringLiteral("pg"), kTrackRows);
  benchmark::Initialize(&argc, argv);
  sqliteFile();  // built before any timing
  std::unique_ptr<benchserver::ScratchDatabase> scratch;
  if (!benchserver::serverConninfo().isEmpty()) {
    scratch = std::make_unique<benchserver::ScratchDatabase>(QStringLiteral("qrx_bench"));
    if (!scratch->ok || !makePostgresTrack(*scratch)) {
      std::printf("bench_streamed_select: cannot create the PostgreSQL benchmark database\n");
      return 1;
    }
    gScratch = scratch.get();
    benchmark::RegisterBenchmark("BM_RawLibpqExec", BM_RawLibpqExec)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_PostgresInBlocks", BM_PostgresInBlocks)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
  } else {
    std::printf("bench_streamed_select: QRX_TEST_PG is not set, PostgreSQL is left out\n");
  }
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_SqliteInBlocks/iterations:5", "BM_RawSqliteStep/iterations:5", 1.2, benchratio::Clock::Cpu);
  printPeaks(reporter, sqliteFewer, sqliteAll, sqliteFile());
  if (gScratch) {
    reporter.printRatio("BM_PostgresInBlocks/iterations:3/real_time", "BM_RawLibpqExec/iterations:3/real_time", 1.2,
                        benchratio::Clock::Wall);
    printPeaks(reporter, pgFewer, pgAll, gScratch->conninfo());
  }
  benchmark::Shutdown();
  return reporter.exitStatus();
}
