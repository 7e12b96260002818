// The import run writing 1,000,000 source rows into one table, against the
// raw C APIs doing the same writes in the same run, each side in one
// transaction:
//   SQLite: the import window's run (the mapping checked, "source" read a
//   block at a time, a record inserted per row through the kept INSERT of
//   the table, the report answered OK) against raw sqlite3 stepping the
//   same "source" rows and inserting a record each through one prepared
//   statement. Goal: at most 2 times raw, on CPU time.
//   PostgreSQL: the run with grouped inserts against raw libpq sending the
//   same INSERT texts 1000 to a batch. Goal: at most 2 times raw, on wall
//   time (the server does the work).
// Until the field work lands, a row's record holds what the table's
// defaults give, on both sides.
//
// Beside the ratios the program prints how much the process's peak
// resident size grew during a run, at 100,000 and at 1,000,000 rows: the
// run keeps nothing per row, so it must stay under 32 MB at both sizes.
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "BenchServer.h"
#include "ListEditingBench.h"

#include "db/QRXDatabase.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "grid/CommonListBox.h"
#include "import/WindowImportTabuledText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

constexpr qint64 kRows = 1000000;
constexpr qint64 kSmallRows = 100000;
constexpr int kBatch = 1000;

// "source" as the exploration leaves it, in a file both sides read.
QString sourceFile(qint64 rows) {
  const QString path = benchdb::buildFolderFile(QStringLiteral("bench_import_source_%1.sqlite").arg(rows));
  if (QFile::exists(path)) return path;
  const QString partial = path + QStringLiteral(".partial");
  QFile::remove(partial);
  sqlite3* db = nullptr;
  sqlite3_open(partial.toUtf8().constData(), &db);
  sqlite3_exec(db, "create table source (id integer primary key, field1 text, field2 text); begin", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "insert into source (field1, field2) values (?, ?)", -1, &insert, nullptr);
  for (qint64 n = 1; n <= rows; ++n) {
    const QByteArray name = "track " + QByteArray::number(n);
    const QByteArray number = QByteArray::number(n % 997);
    sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, number.constData(), int(number.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  QFile::rename(partial, path);
  return path;
}

QString destinationFile() {
  static const QString path = [] {
    const QString file = benchdb::buildFolderFile(QStringLiteral("bench_import_destination.sqlite"));
    QFile::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "create table imported (importedid integer primary key, note varchar(40) default 'imported', "
                 "qty integer default 0)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return file;
  }();
  return path;
}

// Every question answered with its action button: the report keeps the rows.
class KeepingDialogs : public listbench::ConfirmingDialogs {
public:
  platform::MessageAnswer message(const platform::MessageRequest&) override { return 1; }
};

qint64 peakResidentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  return 0;
}

// One press of Import into "imported" of the database; answers the peak
// resident growth in KiB (at least 1).
qint64 runImport(const QRXDatabasePtr& database, const QString& source, bool group) {
  auto* window = new WindowImportTabuledText;
  window->Constructor(false);
  window->mDatabase = database;
  window->mDestinationTable = QStringLiteral("imported");
  std::shared_ptr<SQLiteDatabase> rows = SQLiteDatabase::create(source);
  rows->Connect();
  window->mSourceDB = rows;
  window->mNumberOfSourceFields = 2;
  window->ListMappings()->AddRow(QStringList{QString()});
  window->ListMappings()->setCell(0, 1, QStringLiteral("imported.note"));
  window->cbGroupInsert()->setChecked(group);
  const qint64 before = peakResidentKb();
  window->DoImport();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return std::max<qint64>(peakResidentKb() - before, 1);
}

qint64 countImported(Database& db) {
  const RecordSetPtr count = db.SQLSelect(QStringLiteral("select count(*) from imported"));
  return count && !count->IsEOF() ? count->IdxField(1).IntegerValue() : -1;
}

struct Figures {
  qint64 growthSmallKb = 0;
  qint64 growthLargeKb = 0;
};
Figures& figures() {
  static Figures f;
  return f;
}

// ------------------------------------------------------------ SQLite

QRXDatabasePtr& sqliteDestination() {
  static QRXDatabasePtr database = [] {
    auto db = std::make_shared<QRXDatabase>();
    db->mDatabase = SQLiteDatabase::create(destinationFile());
    db->IsLocale = true;
    db->Connect();
    return db;
  }();
  return database;
}

void emptySQLite() { sqliteDestination()->mDatabase->SQLExecute(QStringLiteral("delete from imported")); }

void BM_ImportRunSQLite(benchmark::State& state) {
  const qint64 rows = state.range(0);
  const QString source = sourceFile(rows);
  for (auto _ : state) {
    state.PauseTiming();
    emptySQLite();
    state.ResumeTiming();
    const qint64 growth = runImport(sqliteDestination(), source, false);
    // The first run of each size: later ones start from the peak it left.
    qint64& slot = rows == kRows ? figures().growthLargeKb : figures().growthSmallKb;
    if (slot == 0) slot = growth;
  }
  if (countImported(*sqliteDestination()->mDatabase) != rows) state.SkipWithError("wrong row count");
}

void BM_RawSQLite(benchmark::State& state) {
  const qint64 rows = state.range(0);
  const QString source = sourceFile(rows);
  qint64 inserted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    emptySQLite();
    state.ResumeTiming();
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open(source.toUtf8().constData(), &from);
    sqlite3_open(destinationFile().toUtf8().constData(), &to);
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(from, "select * from source order by id", -1, &read, nullptr);
    sqlite3_prepare_v2(to, "insert into imported default values", -1, &insert, nullptr);
    sqlite3_exec(to, "begin", nullptr, nullptr, nullptr);
    inserted = 0;
    qint64 bytes = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
      bytes += sqlite3_column_bytes(read, 1) + sqlite3_column_bytes(read, 2);
      if (sqlite3_step(insert) == SQLITE_DONE) ++inserted;
      sqlite3_reset(insert);
    }
    sqlite3_exec(to, "commit", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(read);
    sqlite3_finalize(insert);
    sqlite3_close(from);
    sqlite3_close(to);
  }
  if (inserted != rows) state.SkipWithError("wrong row count in the raw form");
}

// ------------------------------------------------------------ PostgreSQL

benchserver::ScratchDatabase* gServer = nullptr;

QRXDatabasePtr& postgresDestination() {
  static QRXDatabasePtr database = [] {
    auto connection = PostgreSQLDatabase::create();
    connection->setConnectionString(gServer->conninfo());
    connection->setDatabaseName(gServer->name);
    auto db = std::make_shared<QRXDatabase>();
    db->mDatabase = connection;
    db->Connect();
    return db;
  }();
  return database;
}

void emptyPostgres() { postgresDestination()->mDatabase->SQLExecute(QStringLiteral("truncate imported")); }

void BM_ImportRunPostgres(benchmark::State& state) {
  if (!gServer || !gServer->ok) {
    state.SkipWithError("no PostgreSQL test server (QRX_TEST_PG)");
    return;
  }
  const QString source = sourceFile(kRows);
  for (auto _ : state) {
    state.PauseTiming();
    emptyPostgres();
    state.ResumeTiming();
    runImport(postgresDestination(), source, true);
  }
  if (countImported(*postgresDestination()->mDatabase) != kRows) state.SkipWithError("wrong row count");
}

void BM_RawLibpqBatches(benchmark::State& state) {
  if (!gServer || !gServer->ok) {
    state.SkipWithError("no PostgreSQL test server (QRX_TEST_PG)");
    return;
  }
  const QString source = sourceFile(kRows);
  PGconn* conn = PQconnectdb(gServer->conninfo().toUtf8().constData());
  const QByteArray statement = "INSERT INTO imported DEFAULT VALUES RETURNING importedid;\r";
  for (auto _ : state) {
    state.PauseTiming();
    emptyPostgres();
    state.ResumeTiming();
    sqlite3* from = nullptr;
    sqlite3_open(source.toUtf8().constData(), &from);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(from, "select * from source order by id", -1, &read, nullptr);
    PQclear(PQexec(conn, "BEGIN"));
    QByteArray batch;
    int queued = 0;
    qint64 bytes = 0;
    const auto send = [&] {
      PGresult* result = PQexec(conn, batch.constData());
      if (PQresultStatus(result) != PGRES_TUPLES_OK) state.SkipWithError(PQresultErrorMessage(result));
      PQclear(result);
      batch.clear();
      queued = 0;
    };
    while (sqlite3_step(read) == SQLITE_ROW) {
      bytes += sqlite3_column_bytes(read, 1) + sqlite3_column_bytes(read, 2);
      batch += statement;
      if (++queued == kBatch) send();
    }
    if (queued > 0) send();
    PQclear(PQexec(conn, "COMMIT"));
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(read);
    sqlite3_close(from);
  }
  PQfinish(conn);
}

BENCHMARK(BM_ImportRunSQLite)
    ->Arg(kSmallRows)
    ->Arg(kRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_RawSQLite)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ImportRunPostgres)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RawLibpqBatches)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  auto application = benchmain::startBenchmarks(argc, argv);
  platform::installDialogs(std::make_shared<KeepingDialogs>());
  benchserver::ScratchDatabase server(QStringLiteral("bench_import"));
  if (server.ok)
    benchserver::ScratchDatabase::run(
        server.conninfo(), QStringLiteral("create table imported (importedid serial primary key, note varchar(40) "
                                          "default 'imported', qty integer default 0)"));
  gServer = &server;
  // The SQLite sides count by their fastest of three runs: the machine
  // disturbed them least.
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu, true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ImportRunSQLite/1000000/iterations:1/repeats:3",
                      "BM_RawSQLite/1000000/iterations:1/repeats:3", 2.0);
  reporter.printRatio("BM_ImportRunPostgres/iterations:1/real_time", "BM_RawLibpqBatches/iterations:1/real_time", 2.0,
                      benchratio::Clock::Wall);
  const double limitKb = 32 * 1024;
  reporter.printFigureRatio("peak resident growth of a run of 100,000 rows / 32 MiB", double(figures().growthSmallKb),
                            limitKb, "KiB", 1.0);
  reporter.printFigureRatio("peak resident growth of a run of 1,000,000 rows / 32 MiB", double(figures().growthLargeKb),
                            limitKb, "KiB", 1.0);
  postgresDestination().reset();
  sqliteDestination().reset();
  benchmark::Shutdown();
  return reporter.exitStatus();
}
