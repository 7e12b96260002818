// The whole import of a Tab-separated file of 1,000,000 rows of five kinds
// (text, integer, real, amount, timestamp), as the user waits for it: from
// choosing the file to the report. The import window opens on the file
// (its encoding and separators guessed), explores it, each column is mapped
// to its field, Import is pressed, and the report's OK commits the rows,
// each text converted by its field's kind:
//   SQLite: against the sqlite3 command-line tool's ".import" of the same
//   file into the same table, the tool started as bench_list_open starts
//   it. Goal: at most 3 times the tool.
//   PostgreSQL: against psql's "\copy" of the same file into the same
//   table. Goal: at most 3 times psql.
// Each pair is timed in turn on wall time (the tools are other processes,
// the server does much of the work; bench/BenchAlternate.h).
//
// Beside the ratios the program prints how much the process's peak
// resident size grew during a run (from Import to the report, the explored
// file already in memory), at 100,000 rows and at 1,000,000 rows on each
// engine: the run keeps nothing per row, so it must stay under 32 MB.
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
#include <sqlite3.h>

namespace {

constexpr qint64 kRows = 1000000;
constexpr qint64 kSmallRows = 100000;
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

// A new destination file holding the empty table.
void writeDestination(const QString& file) {
  QFile::remove(file);
  sqlite3* db = nullptr;
  sqlite3_open(file.toUtf8().constData(), &db);
  sqlite3_exec(db, kSQLiteTable, nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

QString destinationFile() {
  static const QString path = [] {
    const QString file = benchdb::buildFolderFile(QStringLiteral("bench_import_destination.sqlite"));
    writeDestination(file);
    return file;
  }();
  return path;
}

// Every question answered with its action button: the report keeps the rows.
class KeepingDialogs : public listbench::ConfirmingDialogs {
public:
  platform::MessageAnswer message(const platform::MessageRequest&) override { return 1; }
};

// A figure of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
qint64 statusKb(const char* figure) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(figure)) return line.mid(qsizetype(qstrlen(figure))).trimmed().split(' ').first().toLongLong();
  return 0;
}

// The peak resident size starts again from the present size, so that each
// run's growth is its own whatever ran before it.
void resetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// The peak resident growth in KiB (at least 1) of a piece of work.
template <class Work>
qint64 peakGrowthKb(Work work) {
  resetPeak();
  const qint64 before = statusKb("VmRSS:");
  work();
  return std::max<qint64>(statusKb("VmHWM:") - before, 1);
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
// growth in KiB.
qint64 runImport(const QRXDatabasePtr& database, const QString& source, bool group) {
  WindowImportTabuledText* window = importWindow(database, group);
  std::shared_ptr<SQLiteDatabase> rows = SQLiteDatabase::create(source);
  rows->Connect();
  window->mSourceDB = rows;
  window->mNumberOfSourceFields = kFields;
  mapColumns(*window);
  const qint64 growth = peakGrowthKb([window] { window->DoImport(); });
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return growth;
}

// The whole import of the file, as the user goes through it: the window
// opened on the file (as the list's Import opens it), the columns mapped,
// Import pressed, the report answered OK. *growthKb: the run's peak
// resident growth. False when the exploration failed.
bool importWholeFile(const QRXDatabasePtr& database, const QString& file, qint64* growthKb) {
  WindowImportTabuledText* window = importWindow(database, false);
  window->inputFile = file;
  window->SearchInputEncodings();
  if (!window->InputFileToSourceDB() || window->mNumberOfSourceFields != kFields) {
    delete window;
    return false;
  }
  mapColumns(*window);
  *growthKb = peakGrowthKb([window] { window->DoImport(); });
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return true;
}

qint64 countImported(Database& db, const char* where = nullptr) {
  const RecordSetPtr count = db.SQLSelect(QStringLiteral("select count(*) from imported") +
                                          (where ? QStringLiteral(" where ") + QString::fromLatin1(where) : QString()));
  return count && !count->IsEOF() ? count->IdxField(1).IntegerValue() : -1;
}

struct Figures {
  qint64 growthSmallKb = 0;
  qint64 growthLargeKb = 0;
  qint64 growthPostgresKb = 0;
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

// The destination as the tool's side starts from: a new file with the empty
// table (an emptied one keeps its pages on the free list, and reusing them
// costs journal writes the tool's side never meets). The connection is
// closed while the file is replaced.
void freshSQLite() {
  sqliteDestination()->mDatabase->Close();
  writeDestination(destinationFile());
  sqliteDestination()->mDatabase->Connect();
}

// The rows hold their converted values: numbers as numbers, the stamp as
// SQL date-time text.
bool convertedRows(Database& db, qint64 rows) {
  return countImported(db, "typeof(qty) = 'integer' and typeof(ratio) = 'real' and stamp like '____-__-__ __:__:__'") ==
         rows;
}

// The run of 100,000 rows from the explored file, for its memory figure.
void BM_ImportRunSQLite(benchmark::State& state) {
  const qint64 rows = state.range(0);
  const QString source = sourceFile(rows);
  for (auto _ : state) {
    state.PauseTiming();
    emptySQLite();
    state.ResumeTiming();
    figures().growthSmallKb = std::max(figures().growthSmallKb, runImport(sqliteDestination(), source, false));
  }
  if (!convertedRows(*sqliteDestination()->mDatabase, rows)) state.SkipWithError("wrong rows");
}

// The whole import of the 1,000,000-row file and the command-line tool's
// ".import" of the same file into the same table (each side from a fresh
// file holding the empty table; the tool from its start to its exit), timed
// in turn on the wall clock.
void BM_ImportSQLiteInTurn(benchmark::State& state) {
  const QString file = importFile();
  const auto ours = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    freshSQLite();
    qint64 growth = 0;
    clock.start();
    const bool imported = importWholeFile(sqliteDestination(), file, &growth);
    clock.stop();
    figures().growthLargeKb = std::max(figures().growthLargeKb, growth);
    if (!imported)
      s.SkipWithError("the exploration failed");
    else if (!convertedRows(*sqliteDestination()->mDatabase, kRows))
      s.SkipWithError("wrong rows");
  };
  const auto raw = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    sqliteDestination()->mDatabase->Close();
    writeDestination(destinationFile());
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

// The whole import of the 1,000,000-row file and psql's "\copy" of the
// same file into the same table (from psql's start to its exit), timed in
// turn on the wall clock.
void BM_ImportPostgresInTurn(benchmark::State& state) {
  if (!gServer || !gServer->ok) {
    state.SkipWithError("no PostgreSQL test server (QRX_TEST_PG)");
    return;
  }
  const QString file = importFile();
  const auto ours = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    emptyPostgres();
    qint64 growth = 0;
    clock.start();
    const bool imported = importWholeFile(postgresDestination(), file, &growth);
    clock.stop();
    figures().growthPostgresKb = std::max(figures().growthPostgresKb, growth);
    if (!imported)
      s.SkipWithError("the exploration failed");
    else if (countImported(*postgresDestination()->mDatabase, "stamp is not null and qty is not null") != kRows)
      s.SkipWithError("wrong rows");
  };
  const auto raw = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    emptyPostgres();
    clock.start();
    QProcess tool;
    tool.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-d"), gServer->conninfo(), QStringLiteral("-c"),
                QStringLiteral("\\copy imported (note, qty, ratio, amount, stamp) from '") + file + u'\''});
    const bool imported = tool.waitForFinished(600000) && tool.exitStatus() == QProcess::NormalExit &&
                          tool.exitCode() == 0;
    clock.stop();
    if (!imported)
      s.SkipWithError("psql failed");
    else if (countImported(*postgresDestination()->mDatabase) != kRows)
      s.SkipWithError("wrong row count in psql");
  };
  benchalternate::alternate(state, ours, raw, benchalternate::wallSeconds);
}

BENCHMARK(BM_ImportRunSQLite)->Arg(kSmallRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportSQLiteInTurn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();
BENCHMARK(BM_ImportPostgresInTurn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  auto application = benchmain::startBenchmarks(argc, argv);
  platform::installDialogs(std::make_shared<KeepingDialogs>());
  benchserver::ScratchDatabase server(QStringLiteral("bench_import"));
  if (server.ok) benchserver::ScratchDatabase::run(server.conninfo(), QString::fromLatin1(kPostgresTable));
  gServer = &server;
  benchratio::RatioReporter reporter(benchratio::Clock::Wall);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printCounterRatio("BM_ImportSQLiteInTurn/iterations:1/repeats:3/manual_time", "ours", "raw", 3.0,
                             benchratio::Clock::Wall);
  reporter.printCounterRatio("BM_ImportPostgresInTurn/iterations:1/repeats:3/manual_time", "ours", "raw", 3.0,
                             benchratio::Clock::Wall);
  const double limitKb = 32 * 1024;
  reporter.printFigureRatio("peak resident growth of a run of 100,000 rows / 32 MiB", double(figures().growthSmallKb),
                            limitKb, "KiB", 1.0);
  reporter.printFigureRatio("peak resident growth of a run of 1,000,000 rows / 32 MiB", double(figures().growthLargeKb),
                            limitKb, "KiB", 1.0);
  reporter.printFigureRatio("peak resident growth of a PostgreSQL run of 1,000,000 rows / 32 MiB",
                            double(figures().growthPostgresKb), limitKb, "KiB", 1.0);
  postgresDestination().reset();
  sqliteDestination().reset();
  benchmark::Shutdown();
  return reporter.exitStatus();
}
