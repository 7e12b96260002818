// The replace window over a music store of 1,000,000 tracks whose list is
// filtered to about 100,000 of them (Milliseconds under 130000), compared in
// the same run with the raw C API: SQLite through sqlite3 on CPU time,
// PostgreSQL (QRX_TEST_PG) through libpq on wall time.
// - Replace… of Composer as a whole (the count, the confirmation answered
//   by a stand-in, the UPDATE and the list's redraw) against one raw UPDATE
//   of the same text with the same WHERE; goal at most 1.5 times, on both
//   engines (PostgreSQL's table is vacuumed outside the timed part before
//   each run of either side, so that neither pays for the other's dead
//   rows);
// - filling the value list of Composer against the same GROUP BY stepped
//   raw (SQLite); goal at most 1.3 times;
// - a check, not a ratio: opening the window, filling the value list and
//   counting read no result larger than the value list (no id is read:
//   the records are restricted by the list's own query).
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "BenchServer.h"
#include "ListEditingBench.h"

#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "grid/CommonListBox.h"
#include "list/ReplaceStatements.h"
#include "platform/Services.h"
#include "windows/QRXReplaceWindow.h"

#include <QApplication>
#include <QTextEdit>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

constexpr qint64 kTracks = 1000000;
const QString kFilter = QStringLiteral("track.Milliseconds < 130000");
const QString kIndex = QStringLiteral("CREATE INDEX IF NOT EXISTS track_milliseconds ON track (Milliseconds)");

const QString& databasePath() { return benchdb::indexedMusicStoreFile(kTracks, kIndex); }

// Every confirmation is answered with its confirming button.
class Confirming : public platform::Dialogs {
public:
  platform::MessageAnswer message(const platform::MessageRequest&) override { return 2; }
  std::optional<QString> askText(const platform::AskTextRequest&) override { return std::nullopt; }
  std::optional<QList<int>> chooseFromList(const platform::ChoiceRequest&) override { return std::nullopt; }
  QString openFile(const platform::FileRequest&) override { return QString(); }
  QString saveFile(const platform::FileRequest&) override { return QString(); }
  QString chooseFolder(const platform::FileRequest&) override { return QString(); }
  std::optional<QColor> chooseColor(QWidget*, const QString&, const QColor&) override { return std::nullopt; }
};

// The statements Replace… sends, taken from a window as it builds them.
struct Statements {
  QString values;
  QString update;
  QString warmUp;  // the same UPDATE writing each value back, for the page cache
};

// One engine's store: its database, the filtered list of its tracks, shown
// and drawn, and the statements its window sends.
struct Store {
  std::shared_ptr<benchdb::WatchedDatabase> database;
  std::unique_ptr<listbench::ListWindow> tracks;
  Statements statements;
};

std::unique_ptr<QRXReplaceWindow> replaceWindow(Store& store) {
  CCQRXList& list = *store.tracks->list;
  return std::make_unique<QRXReplaceWindow>(store.database, QStringLiteral("track"), list.GetActualSelection(), list);
}

void choose(QRXReplaceWindow& w, const QString& field) {
  CommonListBox& fields = *w.ListFields();
  for (qint64 row = 0; row < fields.RowCount(); ++row)
    if (fields.Cell(row, 0).compare(field, Qt::CaseInsensitive) == 0) fields.setListIndex(row);
}

// The list and the statements, made before any timing.
void prepare(Store& store) {
  store.tracks = std::make_unique<listbench::ListWindow>(
      store.database, QStringLiteral("track"), QStringLiteral("track.TrackId,track.Name"), [](CCQRXList& list) {
        list.mPermanentWHereClause = kFilter;
        list.mCanFind = true;
      });
  auto w = replaceWindow(store);
  const std::shared_ptr<QRXTable> table = store.database->GetTable(QStringLiteral("track"));
  const std::shared_ptr<QRXField> composer = table->GetField(QStringLiteral("Composer"));
  choose(*w, QStringLiteral("Composer"));
  const QString where = w->PopulateWhereClause().value_or(QString());
  const QString restriction = where.mid(QStringLiteral("WHERE ").size());
  store.statements = Statements{
      ReplaceStatements::valueQuery(*table, *composer, restriction),
      ReplaceStatements::updateStatement(*table, *composer, QStringLiteral("'Bench composer'"), where,
                                         store.database->Engine()),
      ReplaceStatements::updateStatement(*table, *composer, composer->SQLName(), where, store.database->Engine())};
}

// The lists' windows go before the application object does (main).
Store gSQLite;
Store gPostgres;
benchserver::ScratchDatabase* gServer = nullptr;

sqlite3* raw() {
  static sqlite3* handle = [] {
    sqlite3* h = nullptr;
    if (sqlite3_open(databasePath().toUtf8().constData(), &h) != SQLITE_OK)
      qFatal("cannot open the benchmark database raw");
    return h;
  }();
  return handle;
}

PGconn* rawPostgres() {
  static PGconn* conn = PQconnectdb(gServer->conninfo().toUtf8().constData());
  return conn;
}

// The rows the statement wrote; -1 when it failed.
qint64 runRaw(PGconn* conn, const QString& sql) {
  PGresult* result = PQexec(conn, sql.toUtf8().constData());
  const qint64 rows = PQresultStatus(result) == PGRES_COMMAND_OK ? std::atoll(PQcmdTuples(result)) : -1;
  PQclear(result);
  return rows;
}

void BM_OpenAndCountReadNoIds(benchmark::State& state) {
  Store& store = gSQLite;
  for (auto _ : state) {
    store.database->largestResult = 0;
    auto w = replaceWindow(store);
    choose(*w, QStringLiteral("Composer"));
    const qint64 values = w->ListValues()->RowCount();
    const std::optional<QString> where = w->PopulateWhereClause();
    if (!where || !store.database->SQLSelect(
                      ReplaceStatements::countQuery(*store.database->GetTable(QStringLiteral("track")), *where)))
      state.SkipWithError("no where clause or no count");
    if (values == 0 || store.database->largestResult > values) {
      const std::string why = "a result of " + std::to_string(store.database->largestResult) +
                              " rows, larger than the value list's " + std::to_string(values);
      state.SkipWithError(why.c_str());
    }
  }
}

void BM_ValueListOurs(benchmark::State& state) {
  auto w = replaceWindow(gSQLite);
  for (auto _ : state) w->PopulateListValues(QStringLiteral("Composer"));
  if (w->ListValues()->RowCount() == 0) state.SkipWithError("no values");
}

void BM_ValueListRaw(benchmark::State& state) {
  const QByteArray sql = gSQLite.statements.values.toUtf8();
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw(), sql.constData(), -1, &statement, nullptr);
    qint64 rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
      benchmark::DoNotOptimize(sqlite3_column_int64(statement, 1));
      ++rows;
    }
    sqlite3_finalize(statement);
    if (rows == 0) state.SkipWithError("no values");
  }
}

// Replace… as the user runs it; before each run (not timed) a fresh window
// with its field and replacement, and on PostgreSQL a vacuumed table.
void replaceThroughTheWindow(benchmark::State& state, Store& store) {
  for (auto _ : state) {
    state.PauseTiming();
    if (&store == &gPostgres) runRaw(rawPostgres(), QStringLiteral("VACUUM track"));
    auto w = replaceWindow(store);
    choose(*w, QStringLiteral("Composer"));
    w->TextAreaReplacementValue()->setPlainText(QStringLiteral("Bench composer"));
    state.ResumeTiming();
    w->OKButton_Action();
    state.PauseTiming();
    // The list's redraw ran after the update, so the rows holding the new
    // value are counted (the engine's count of affected rows is the redraw's).
    const RecordSetPtr written = store.database->SQLSelect(
        QStringLiteral("select count(*) from track where composer='Bench composer'"));
    const qint64 rows = written && written->RecordCount() > 0 ? written->IdxField(1).IntegerValue() : 0;
    state.counters["rows"] = static_cast<double>(rows);
    w.reset();
    if (store.database->ErrorCode() != 0 || rows <= 0) {
      state.SkipWithError("the update failed");
      break;
    }
    state.ResumeTiming();
  }
}

void BM_ReplaceOurs(benchmark::State& state) { replaceThroughTheWindow(state, gSQLite); }

void BM_ReplaceRaw(benchmark::State& state) {
  const QByteArray sql = gSQLite.statements.update.toUtf8();
  for (auto _ : state)
    if (sqlite3_exec(raw(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
      state.SkipWithError("the raw update failed");
}

void BM_ReplaceOursPostgreSQL(benchmark::State& state) {
  if (gServer == nullptr) {
    state.SkipWithError("PostgreSQL test server not configured (QRX_TEST_PG)");
    return;
  }
  replaceThroughTheWindow(state, gPostgres);
}

void BM_ReplaceRawPostgreSQL(benchmark::State& state) {
  if (gServer == nullptr) {
    state.SkipWithError("PostgreSQL test server not configured (QRX_TEST_PG)");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    runRaw(rawPostgres(), QStringLiteral("VACUUM track"));
    state.ResumeTiming();
    const qint64 written = runRaw(rawPostgres(), gPostgres.statements.update);
    if (written < 0) {
      state.SkipWithError(PQerrorMessage(rawPostgres()));
      break;
    }
    state.counters["rows"] = static_cast<double>(written);
  }
}

// The music store on the test server, with the same index, analysed.
bool makePostgresStore(const benchserver::ScratchDatabase& scratch) {
  auto connection = PostgreSQLDatabase::create();
  connection->setConnectionString(scratch.conninfo());
  connection->setDatabaseName(scratch.name);
  QString error;
  if (!connection->Connect() ||
      !fixtures::createMusicStore(*connection, fixtures::MusicStoreScale::forTracks(kTracks), &error) ||
      !connection->SQLExecute(kIndex + QStringLiteral("; ANALYZE"))) {
    std::printf("bench_replace: cannot build the PostgreSQL store: %s\n",
                qPrintable(error.isEmpty() ? connection->ErrorMessage() : error));
    return false;
  }
  auto database = std::make_shared<benchdb::WatchedDatabase>();
  database->mDatabase = connection;
  gPostgres.database = database;
  // Registered as the application registers every database: the list's
  // selection finds its database by that index, and without it restricts
  // Replace… to no record.
  QRXDatabaseModule::theQrxDatabases.push_back(database);
  return true;
}

}  // namespace

BENCHMARK(BM_OpenAndCountReadNoIds)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ValueListOurs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ValueListRaw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReplaceOurs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReplaceRaw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReplaceOursPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReplaceRawPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  platform::installDialogs(std::make_shared<Confirming>());
  gSQLite.database = benchdb::watchedDatabase(databasePath());
  prepare(gSQLite);  // built and drawn before any timing
  benchserver::ScratchDatabase postgres(QStringLiteral("qrx_bench_replace"));
  if (postgres.ok && makePostgresStore(postgres) && gPostgres.database->Connect()) {
    gServer = &postgres;
    prepare(gPostgres);
  } else {
    std::printf("bench_replace: no PostgreSQL test server: its half is not measured\n");
  }
  // Each connection runs the update once before any timing, so that
  // neither side pays for a cold page cache the other then finds warm; it
  // writes each value back, so that the value list the first benchmark
  // compares against still holds the store's composers.
  gSQLite.database->SQLExecute(gSQLite.statements.warmUp);
  sqlite3_exec(raw(), gSQLite.statements.warmUp.toUtf8().constData(), nullptr, nullptr, nullptr);
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ValueListOurs/iterations:5", "BM_ValueListRaw/iterations:5", 1.3, benchratio::Clock::Cpu);
  reporter.printRatio("BM_ReplaceOurs/iterations:5", "BM_ReplaceRaw/iterations:5", 1.5, benchratio::Clock::Cpu);
  reporter.printRatio("BM_ReplaceOursPostgreSQL/iterations:3/real_time",
                      "BM_ReplaceRawPostgreSQL/iterations:3/real_time", 1.5, benchratio::Clock::Wall);
  benchmark::Shutdown();
  gSQLite.tracks.reset();
  gPostgres.tracks.reset();
  if (gServer != nullptr) PQfinish(rawPostgres());
  gPostgres.database.reset();
  return reporter.exitStatus();
}
