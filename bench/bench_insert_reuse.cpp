// 100,000 Database::InsertRecord calls into one SQLite table in one
// transaction, each through the statement kept for the table and its
// column list, against a raw loop over one prepared insert (bind, step,
// reset) writing the same rows. Beside it, the same calls with the kept
// statements forgotten before each one: a statement compiled per call, as
// every insert was before statements were kept.
//
// Goal: ours costs at most 1.5 times the raw loop, on CPU time.
#include "BenchRatio.h"

#include "appbase/Alerts.h"
#include "db/engine/SQLiteDatabase.h"

#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

// Serves both as the number of rows each iteration writes and as the factor that turns iterations
// into items processed, so the two stay in step.
constexpr int kRows = 100000;

// The directory is created on the first call and removed with its contents when the static is
// destroyed at program exit. Every connection here opens the one file inside it, so the benchmarks
// share a table.
QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

QString databasePath() { return folder().filePath(QStringLiteral("inserts.sqlite")); }

// The rows both sides write, made before any timing.
struct Row {
  qint64 id;
  QByteArray name;
  qint64 album;
  qint64 milliseconds;
  double price;
};

// Built on the first call and returned by reference afterwards. Ids run from 1 to kRows without
// repeats, as the primary key requires. Row 13, for example, gets album 13 / 12 = 1, 180013
// milliseconds and price 0.99 + 13 % 3 = 1.99.
const std::vector<Row>& rows() {
  static std::vector<Row> made;
  if (made.empty())
    for (int i = 1; i <= kRows; ++i)
      made.push_back(
          {i, QStringLiteral("Track %1 — ünïcode").arg(i).toUtf8(), i / 12, 180000 + i % 240000, 0.99 + i % 3});
  return made;
}

// The same values as rows(), with the columns added in the order the raw statement lists them.
// Filling this list calls rows(), so one early call prepares the data of both sides.
const std::vector<DatabaseRecord>& records() {
  static std::vector<DatabaseRecord> made;
  if (made.empty())
    for (const Row& row : rows()) {
      DatabaseRecord record;
      record.Int64Column(QStringLiteral("TrackId"), row.id);
      record.Column(QStringLiteral("Name"), QString::fromUtf8(row.name));
      record.IntegerColumn(QStringLiteral("AlbumId"), row.album);
      record.IntegerColumn(QStringLiteral("Milliseconds"), row.milliseconds);
      record.DoubleColumn(QStringLiteral("UnitPrice"), row.price);
      made.push_back(record);
    }
  return made;
}

// Must run before any benchmark, since they only empty and refill the table. A failure ends the
// program through qFatal.
void createTable() {
  auto db = SQLiteDatabase::create(databasePath());
  if (!db->CreateDatabaseFile() || !db->SQLExecute(QStringLiteral("CREATE TABLE track (\n"
                                                                  "  TrackId INTEGER PRIMARY KEY,\n"
                                                                  "  Name NVARCHAR(200) NOT NULL,\n"
                                                                  "  AlbumId INTEGER,\n"
                                                                  "  Milliseconds INTEGER NOT NULL,\n"
                                                                  "  UnitPrice NUMERIC(10,2) NOT NULL\n"
                                                                  ")")))
    qFatal("cannot create the benchmark table: %s", qPrintable(db->ErrorMessage()));
}

void BM_RawPreparedInsert(benchmark::State& state) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
  // SQLITE_OPEN_NOMUTEX drops the connection's lock, which suits its use by this one thread.
  sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  for (auto _ : state) {
    // Emptying the table is left out of the timing, but it has to happen: the same TrackId values
    // are inserted every iteration and would otherwise break the primary key.
    state.PauseTiming();
    sqlite3_exec(db, "DELETE FROM track", nullptr, nullptr, nullptr);
    state.ResumeTiming();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Compiled inside the timed part, but once per iteration, so its cost is spread over 100,000
    // rows.
    sqlite3_prepare_v2(db, "INSERT INTO track (TrackId, Name, AlbumId, Milliseconds, UnitPrice) VALUES (?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    bool ok = true;
    for (const Row& row : rows()) {
      sqlite3_bind_int64(insert, 1, row.id);
      sqlite3_bind_text(insert, 2, row.name.constData(), static_cast<int>(row.name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 3, row.album);
      sqlite3_bind_int64(insert, 4, row.milliseconds);
      sqlite3_bind_double(insert, 5, row.price);
      // The step stands left of && so that it runs even after an earlier failure, while ok stays
      // false once any insert has failed.
      ok = sqlite3_step(insert) == SQLITE_DONE && ok;
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (!ok) {
      state.SkipWithError("an insert failed");
      break;
    }
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Shared body of both InsertRecord benchmarks, so forgetting the kept statements is the only
// difference between them.
void insertRecords(benchmark::State& state, bool forgetEachTime) {
  auto db = SQLiteDatabase::create(databasePath());
  db->Connect();
  const QString table = QStringLiteral("track");
  for (auto _ : state) {
    state.PauseTiming();
    db->SQLExecute(QStringLiteral("DELETE FROM track"));
    state.ResumeTiming();
    // One transaction around all rows, as in the raw loop; otherwise SQLite would commit every
    // insert separately.
    db->BeginTransaction();
    bool ok = true;
    for (const DatabaseRecord& record : records()) {
      if (forgetEachTime) db->ForgetKeptStatements();
      ok = db->InsertRecord(table, record) && ok;
    }
    // Commit comes first in the expression, so it is attempted even when an insert has failed.
    ok = db->Commit() && ok;
    if (!ok) {
      state.SkipWithError(qPrintable(db->ErrorMessage()));
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_InsertRecordKept(benchmark::State& state) { insertRecords(state, false); }
void BM_InsertRecordCompiledEachCall(benchmark::State& state) { insertRecords(state, true); }

// The fixed iteration count becomes part of the reported name, for example
// "BM_RawPreparedInsert/iterations:5". Changing it here means changing the names looked up in
// main.
BENCHMARK(BM_RawPreparedInsert)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InsertRecordKept)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InsertRecordCompiledEachCall)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  Utilitaires::globalSilentAlerte = true;  // no dialog can show without an application
  benchmark::Initialize(&argc, argv);
  createTable();
  records();  // made before any timing
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_InsertRecordKept/iterations:5", "BM_RawPreparedInsert/iterations:5", 1.5);
  // Printed for information, with no limit given, unlike the ratio above with its limit of 1.5.
  std::printf("beside it, before statements were kept: %.2f times the raw loop on CPU time\n",
              reporter.ratioOf("BM_InsertRecordCompiledEachCall/iterations:3", "BM_RawPreparedInsert/iterations:5",
                               benchratio::Clock::Cpu));
  benchmark::Shutdown();
  return reporter.exitStatus();
}
