// The import run writing 1,000,000 source rows of five kinds (text,
// integer, real, amount, timestamp) into a table of those kinds, each row's
// texts converted by their field's kind, in one transaction:
//   SQLite: the import window's run from the explored "source" (the mapping
//   checked, "source" read a block at a time, each text converted and set
//   on the row's record, the record inserted through the kept INSERT of the
//   table, the report answered OK) against the sqlite3 command-line tool's
//   ".import" of the same Tab-separated file into the same table, the tool
//   started as bench_list_open starts it, the two timed in turn. Goal: at
//   most 3 times the tool, on wall time (the tool is another process). The
//   exploration of the file plus the run is printed beside it.
//   PostgreSQL: the run with grouped inserts against raw libpq sending the
//   same converted rows as INSERT texts 1000 to a batch in one transaction.
//   Goal: at most 2 times raw, on wall time (the server does the work). A
//   COPY of the same rows is printed for information.
//
// Beside the ratios the program prints how much the process's peak
// resident size grew during a run, at 100,000 and at 1,000,000 rows: the
// run keeps nothing per row, so it must stay under 32 MB at both sizes.
#include "BenchAlternate.h"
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
#include "platform/DateTime.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <array>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

constexpr qint64 kRows = 1000000;
constexpr qint64 kSmallRows = 100000;
constexpr int kBatch = 1000;
constexpr int kFields = 5;
const char* const kColumns[kFields] = {"note", "qty", "ratio", "amount", "stamp"};

// Line n of the file: a text, an integer, a real, an amount and a
// timestamp, as a spreadsheet would write them.
std::array<QByteArray, kFields> lineOf(qint64 n) {
  const platform::DateTime stamp(2020, 1, 1, 0, 0, n * 37);
  return {"track " + QByteArray::number(n), QByteArray::number(n % 997), QByteArray::number(double(n % 1000) / 8.0),
          QByteArray::number(n % 5000) + '.' + QByteArray::number(10 + n % 90), stamp.sqlDateTime().toLatin1()};
}

// The Tab-separated file (LF line ends), made once in the build folder.
QString importFile() {
  static const QString path = [] {
    const QString file = benchdb::buildFolderFile(QStringLiteral("bench_import_kinds.txt"));
    if (QFile::exists(file)) return file;
    const QString partial = file + QStringLiteral(".partial");
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write the import file");
    QByteArray block;
    for (qint64 n = 1; n <= kRows; ++n) {
      const auto line = lineOf(n);
      for (int i = 0; i < kFields; ++i) block += (i ? "\t" : "") + line[size_t(i)];
      block += '\n';
      if (block.size() > (1 << 20)) {
        out.write(block);
        block.clear();
      }
    }
    out.write(block);
    out.close();
    QFile::rename(partial, file);
    return file;
  }();
  return path;
}

// "source" as the exploration leaves it for the same lines, in a file the
// runs read.
QString sourceFile(qint64 rows) {
  const QString path = benchdb::buildFolderFile(QStringLiteral("bench_import_kinds_source_%1.sqlite").arg(rows));
  if (QFile::exists(path)) return path;
  const QString partial = path + QStringLiteral(".partial");
  QFile::remove(partial);
  sqlite3* db = nullptr;
  sqlite3_open(partial.toUtf8().constData(), &db);
  sqlite3_exec(db,
               "create table source (id integer primary key, field1 text, field2 text, field3 text, field4 text, "
               "field5 text); begin",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "insert into source (field1, field2, field3, field4, field5) values (?, ?, ?, ?, ?)", -1,
                     &insert, nullptr);
  for (qint64 n = 1; n <= rows; ++n) {
    const auto line = lineOf(n);
    for (int i = 0; i < kFields; ++i)
      sqlite3_bind_text(insert, i + 1, line[size_t(i)].constData(), int(line[size_t(i)].size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  QFile::rename(partial, path);
  return path;
}

// The destination: the five kinds, the row id the engine's own (the tool's
// ".import" fills every column of a table from the file's columns).
const char* const kSQLiteTable =
    "create table imported (note varchar(40), qty integer, ratio real, amount currency, stamp timestamp)";
const char* const kPostgresTable =
    "create table imported (importedid serial primary key, note varchar(40), qty integer, ratio double precision, "
    "amount money, stamp timestamp)";

QString destinationFile() {
  static const QString path = [] {
    const QString file = benchdb::buildFolderFile(QStringLiteral("bench_import_destination.sqlite"));
    QFile::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, kSQLiteTable, nullptr, nullptr, nullptr);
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

// An import window into "imported" of the database, each source column
// mapped to its field.
WindowImportTabuledText* importWindow(const QRXDatabasePtr& database, bool group) {
  auto* window = new WindowImportTabuledText;
  window->Constructor(false);
  window->mDatabase = database;
  window->mDestinationTable = QStringLiteral("imported");
  window->cbGroupInsert()->setChecked(group);
  return window;
}

void mapColumns(WindowImportTabuledText& window) {
  CommonListBox* grid = window.ListMappings();
  while (grid->RowCount() < kFields) grid->AddRow(QStringList{QString()});
  for (int i = 0; i < kFields; ++i) grid->setCell(i, 1, QStringLiteral("imported.") + QString::fromLatin1(kColumns[i]));
}

// One press of Import on the explored source; answers the peak resident
// growth in KiB (at least 1).
qint64 runImport(const QRXDatabasePtr& database, const QString& source, bool group) {
  WindowImportTabuledText* window = importWindow(database, group);
  std::shared_ptr<SQLiteDatabase> rows = SQLiteDatabase::create(source);
  rows->Connect();
  window->mSourceDB = rows;
  window->mNumberOfSourceFields = kFields;
  mapColumns(*window);
  const qint64 before = peakResidentKb();
  window->DoImport();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return std::max<qint64>(peakResidentKb() - before, 1);
}

qint64 countImported(Database& db, const char* where = nullptr) {
  const RecordSetPtr count = db.SQLSelect(QStringLiteral("select count(*) from imported") +
                                          (where ? QStringLiteral(" where ") + QString::fromLatin1(where) : QString()));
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

// The rows hold their converted values: numbers as numbers, the stamp as
// SQL date-time text.
bool convertedRows(Database& db, qint64 rows) {
  return countImported(db, "typeof(qty) = 'integer' and typeof(ratio) = 'real' and stamp like '____-__-__ __:__:__'") ==
         rows;
}

// The run of 100,000 rows, for its memory figure.
void BM_ImportRunSQLite(benchmark::State& state) {
  const qint64 rows = state.range(0);
  const QString source = sourceFile(rows);
  for (auto _ : state) {
    state.PauseTiming();
    emptySQLite();
    state.ResumeTiming();
    const qint64 growth = runImport(sqliteDestination(), source, false);
    // The first run: later ones start from the peak it left.
    if (figures().growthSmallKb == 0) figures().growthSmallKb = growth;
  }
  if (!convertedRows(*sqliteDestination()->mDatabase, rows)) state.SkipWithError("wrong rows");
}

// The run of 1,000,000 rows and the command-line tool's ".import" of the same
// file into the same table (a fresh file, from the tool's start to its
// exit), timed in turn on the wall clock (bench/BenchAlternate.h): the run's
// pace and the tool's both move with the machine's memory traffic, and in
// turn they meet the same.
void BM_ImportSQLiteInTurn(benchmark::State& state) {
  const QString source = sourceFile(kRows);
  const QString file = importFile();
  const auto ours = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    emptySQLite();
    clock.start();
    const qint64 growth = runImport(sqliteDestination(), source, false);
    clock.stop();
    // The first run: later ones start from the peak it left.
    if (figures().growthLargeKb == 0) figures().growthLargeKb = growth;
    if (!convertedRows(*sqliteDestination()->mDatabase, kRows)) s.SkipWithError("wrong rows");
  };
  const auto raw = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    sqliteDestination()->mDatabase->Close();
    QFile::remove(destinationFile());
    QProcess::execute(QStringLiteral("sqlite3"), {destinationFile(), QString::fromLatin1(kSQLiteTable)});
    clock.start();
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {destinationFile(), QStringLiteral(".mode tabs"),
                                           QStringLiteral(".import ") + file + QStringLiteral(" imported")});
    const bool imported = tool.waitForFinished(600000) && tool.exitStatus() == QProcess::NormalExit &&
                          tool.exitCode() == 0;
    clock.stop();
    sqliteDestination()->mDatabase->Connect();
    if (!imported)
      s.SkipWithError("the sqlite3 tool failed");
    else if (countImported(*sqliteDestination()->mDatabase) != kRows)
      s.SkipWithError("wrong row count in the tool");
  };
  benchalternate::alternate(state, ours, raw, benchalternate::wallSeconds);
}

// The exploration of the file into "source", then the run.
void BM_ExploreAndRunSQLite(benchmark::State& state) {
  const QString file = importFile();
  for (auto _ : state) {
    state.PauseTiming();
    emptySQLite();
    state.ResumeTiming();
    WindowImportTabuledText* window = importWindow(sqliteDestination(), false);
    window->inputFile = file;
    window->SearchInputEncodings();
    if (!window->InputFileToSourceDB() || window->mNumberOfSourceFields != kFields) {
      state.SkipWithError("the exploration failed");
      delete window;
      break;
    }
    mapColumns(*window);
    window->DoImport();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  if (!convertedRows(*sqliteDestination()->mDatabase, kRows)) state.SkipWithError("wrong rows");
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
  if (countImported(*postgresDestination()->mDatabase, "stamp is not null and qty is not null") != kRows)
    state.SkipWithError("wrong row count");
}

// The raw side's conversion of a source row, as plain C does it: the note
// quoted, the numbers read and written back, the stamp quoted.
void appendConverted(QByteArray& out, sqlite3_stmt* read, bool copy) {
  const auto text = [&](int column) {
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(read, column)),
                      sqlite3_column_bytes(read, column));
  };
  const QByteArray note = text(1);
  const long long qty = std::strtoll(reinterpret_cast<const char*>(sqlite3_column_text(read, 2)), nullptr, 10);
  const double ratio = std::strtod(reinterpret_cast<const char*>(sqlite3_column_text(read, 3)), nullptr);
  const double amount = std::strtod(reinterpret_cast<const char*>(sqlite3_column_text(read, 4)), nullptr);
  const QByteArray stamp = text(5);
  if (copy) {
    out += note + '\t' + QByteArray::number(qty) + '\t' + QByteArray::number(ratio, 'g', 17) + '\t' +
           QByteArray::number(amount, 'f', 4) + '\t' + stamp + '\n';
    return;
  }
  QByteArray quoted = note;
  quoted.replace('\'', "''");
  out += "INSERT INTO imported (note, qty, ratio, amount, stamp) VALUES ('" + quoted + "', " + QByteArray::number(qty) +
         ", " + QByteArray::number(ratio, 'g', 17) + ", '" + QByteArray::number(amount, 'f', 4) + "', '" + stamp +
         "');\r";
}

template <class Send>
void rawPostgres(benchmark::State& state, bool copy, Send send) {
  if (!gServer || !gServer->ok) {
    state.SkipWithError("no PostgreSQL test server (QRX_TEST_PG)");
    return;
  }
  const QString source = sourceFile(kRows);
  PGconn* conn = PQconnectdb(gServer->conninfo().toUtf8().constData());
  for (auto _ : state) {
    state.PauseTiming();
    emptyPostgres();
    state.ResumeTiming();
    sqlite3* from = nullptr;
    sqlite3_open(source.toUtf8().constData(), &from);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(from, "select * from source order by id", -1, &read, nullptr);
    PQclear(PQexec(conn, "BEGIN"));
    send(conn, read, copy);
    PQclear(PQexec(conn, "COMMIT"));
    sqlite3_finalize(read);
    sqlite3_close(from);
  }
  PQfinish(conn);
  if (countImported(*postgresDestination()->mDatabase) != kRows) state.SkipWithError("wrong row count in the raw form");
}

void BM_RawLibpqBatches(benchmark::State& state) {
  rawPostgres(state, false, [&](PGconn* conn, sqlite3_stmt* read, bool) {
    QByteArray batch;
    int queued = 0;
    const auto send = [&] {
      PGresult* result = PQexec(conn, batch.constData());
      if (PQresultStatus(result) != PGRES_COMMAND_OK) state.SkipWithError(PQresultErrorMessage(result));
      PQclear(result);
      batch.clear();
      queued = 0;
    };
    while (sqlite3_step(read) == SQLITE_ROW) {
      appendConverted(batch, read, false);
      if (++queued == kBatch) send();
    }
    if (queued > 0) send();
  });
}

void BM_RawLibpqCopy(benchmark::State& state) {
  rawPostgres(state, true, [&](PGconn* conn, sqlite3_stmt* read, bool) {
    PQclear(PQexec(conn, "COPY imported (note, qty, ratio, amount, stamp) FROM STDIN"));
    QByteArray block;
    while (sqlite3_step(read) == SQLITE_ROW) {
      appendConverted(block, read, true);
      if (block.size() > (1 << 16)) {
        PQputCopyData(conn, block.constData(), int(block.size()));
        block.clear();
      }
    }
    PQputCopyData(conn, block.constData(), int(block.size()));
    PQputCopyEnd(conn, nullptr);
    PGresult* result = PQgetResult(conn);
    if (PQresultStatus(result) != PGRES_COMMAND_OK) state.SkipWithError(PQresultErrorMessage(result));
    PQclear(result);
  });
}

BENCHMARK(BM_ImportRunSQLite)->Arg(kSmallRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportSQLiteInTurn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(BM_ExploreAndRunSQLite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ImportRunPostgres)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RawLibpqBatches)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RawLibpqCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  auto application = benchmain::startBenchmarks(argc, argv);
  platform::installDialogs(std::make_shared<KeepingDialogs>());
  benchserver::ScratchDatabase server(QStringLiteral("bench_import"));
  if (server.ok) benchserver::ScratchDatabase::run(server.conninfo(), QString::fromLatin1(kPostgresTable));
  gServer = &server;
  // Runs repeated count by their fastest: the machine disturbed them least.
  benchratio::RatioReporter reporter(benchratio::Clock::Wall, true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string inTurn = "BM_ImportSQLiteInTurn/iterations:1/repeats:3/manual_time";
  reporter.printCounterRatio(inTurn, "ours", "raw", 3.0, benchratio::Clock::Wall);
  const double tool = reporter.counterOf(inTurn, "raw") / 1e3;
  const double explored = tool > 0 ? reporter.secondsOf("BM_ExploreAndRunSQLite/iterations:1/real_time",
                                                        benchratio::Clock::Wall) /
                                         tool
                                   : 0;
  std::printf("exploration plus run / the tool's .import = %.2f on wall time (for information)\n", explored);
  reporter.printRatio("BM_ImportRunPostgres/iterations:1/real_time", "BM_RawLibpqBatches/iterations:1/real_time", 2.0);
  const double copy = reporter.ratioOf("BM_ImportRunPostgres/iterations:1/real_time",
                                       "BM_RawLibpqCopy/iterations:1/real_time", benchratio::Clock::Wall);
  std::printf("the run / a COPY of the converted rows = %.2f on wall time (for information)\n", copy);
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
