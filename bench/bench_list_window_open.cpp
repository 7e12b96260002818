// Opening the default list window on the 1,000,000-row track table: the
// window is built, its list takes its columns from the schema, counts the
// rows and fills its first page, and the window is shown and painted. The
// reference is the same two statements (the count, and the first page as
// the list sent it) prepared and stepped through a raw sqlite3 connection,
// every column of the page read as text.
//
// Goal: ours costs at most 2 times the raw statements. The database is
// watched while the window opens: no result may hold more than one page of
// rows (the list never reads every id).
#include "BenchMain.h"
#include "BenchRatio.h"

#include "BenchDatabases.h"
#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXTable.h"
#include "db/engine/SQLiteDatabase.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "records/QRXDatabaseModule.h"
#include "windows/QRXWindowListDefaut.h"

#include <QApplication>
#include <sqlite3.h>

namespace {

constexpr qint64 kRows = 1000000;

const QString& databasePath() { return benchdb::musicStoreFile(kRows); }

std::shared_ptr<benchdb::WatchedDatabase>& database() { return benchdb::watchedDatabase(databasePath()); }

// The statements the window's list sent, for the raw side.
QString& countSQL() {
  static QString sql = QStringLiteral("select count(*) from track");
  return sql;
}
QString& firstPageSQL() {
  static QString sql;
  return sql;
}

// One page at most was read, and the grid holds a full one.
bool onePageRead(benchmark::State& state, CCQRXList& list) {
  const qint64 page = list.mNumberOfVisibleRows();
  const qint64 shown = list.inListbox()->RowCount();
  if (database()->largestResult > page || shown == 0 || shown > page) {
    state.SkipWithError("the opening read more than one page, or nothing");
    return false;
  }
  return true;
}

void BM_ListWindowOpen(benchmark::State& state) {
  database();
  for (auto _ : state) {
    state.PauseTiming();
    // Every opening counts afresh, as a window opened later in a session does.
    if (auto table = database()->GetTable(QStringLiteral("track"))) table->MarkRecordCountStale();
    database()->largestResult = 0;
    state.ResumeTiming();
    auto* window = new QRXWindowListDefaut(1, QStringLiteral("track"));
    CCQRXList* list = window->CCQRXList1();
    list->inListbox()->viewport()->repaint();
    state.PauseTiming();
    const bool ok = list->mActualRecordCount == kRows && onePageRead(state, *list);
    if (list->mActualRecordCount != kRows) state.SkipWithError("wrong count");
    firstPageSQL() = list->mLastSQLSearchString;
    delete window;
    if (!ok) break;
    state.ResumeTiming();
  }
}

// Prepares, steps and reads every column as text, as a grid takes it.
bool runRaw(sqlite3* db, const QString& sql, qint64* rows) {
  sqlite3_stmt* statement = nullptr;
  const QByteArray text = sql.toUtf8();
  if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) return false;
  const int columns = sqlite3_column_count(statement);
  int rc;
  *rows = 0;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
    ++*rows;
  }
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE;
}

void BM_RawCountAndFirstPage(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      firstPageSQL().isEmpty()) {
    state.SkipWithError("no raw connection, or the list sent no page");
    sqlite3_close(db);
    return;
  }
  for (auto _ : state) {
    qint64 counted = 0;
    qint64 page = 0;
    if (!runRaw(db, countSQL(), &counted) || !runRaw(db, firstPageSQL(), &page) || page == 0) {
      state.SkipWithError("the raw statements failed");
      break;
    }
  }
  sqlite3_close(db);
}

BENCHMARK(BM_ListWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RawCountAndFirstPage)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  databasePath();  // built before any timing
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ListWindowOpen/iterations:10", "BM_RawCountAndFirstPage/iterations:10", 2.0);
  benchmark::Shutdown();
  QRXDatabaseModule::theQrxDatabases.clear();
  return reporter.exitStatus();
}
