// A record list on a 10,000,000-row SQLite table: opening it (set-up on an
// open database, the count, the first page) until that page is painted,
// scrolling to the last page, and a heading click on the indexed timestamp
// column, each against the sqlite3 command-line tool running the same SQL
// in the same run. Goals: at most 2 times the tool (count(*) plus the first
// page for the opening; the statement the list sent, mLastSQLSearchString,
// for the other two). The database is watched while the list works: no
// step may read more than one page of rows.
//
// The table is made once by one INSERT … SELECT over a recursive CTE and
// kept in the build folder between runs.
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXTable.h"
#include "db/engine/SQLiteDatabase.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "records/QRXDatabaseModule.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>

namespace {

constexpr qint64 kRows = 10000000;
const QString kColumns = QStringLiteral("item.id,item.label,item.amount,item.stamp");

QString databasePath() {
  static const QString path = benchdb::buildFolderFile(QStringLiteral("bench_list_open.sqlite"));
  return path;
}

void makeDatabase() {
  benchdb::makeItemDatabase(databasePath(), kRows, QStringLiteral("CREATE INDEX item_stamp ON item (stamp);"));
}

std::shared_ptr<benchdb::WatchedDatabase>& database() { return benchdb::watchedDatabase(databasePath()); }

// A list window's list on the table, set up and shown, not drawn yet.
struct ListWindow {
  QWidget window;
  CCQRXList* list = nullptr;
  ListWindow() {
    window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list = new CCQRXList(&window);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = QStringLiteral("item");
    list->mColumnFields = kColumns;
    list->mColumnsCount = 4;
    list->mCanFind = true;
  }
  void paint() { list->inListbox()->viewport()->repaint(); }
};

// One page at most was read, and the grid holds it.
bool onePageRead(benchmark::State& state, ListWindow& w) {
  const qint64 page = w.list->mNumberOfVisibleRows();
  if (database()->largestResult > page || w.list->inListbox()->RowCount() > page ||
      w.list->inListbox()->RowCount() == 0) {
    state.SkipWithError("a step read more than one page, or nothing");
    return false;
  }
  return true;
}

// The statements a step sent, kept for the tool's side of the comparison.
QString& openingSQL() {
  static QString sql;
  return sql;
}
QString& lastPageSQL() {
  static QString sql;
  return sql;
}
QString& headingSQL() {
  static QString sql;
  return sql;
}

void BM_ListOpen(benchmark::State& state) {
  database();
  for (auto _ : state) {
    state.PauseTiming();
    if (auto table = database()->GetTable(QStringLiteral("item"))) table->MarkRecordCountStale();
    database()->largestResult = 0;
    auto w = std::make_unique<ListWindow>();
    state.ResumeTiming();
    w->list->Event_Open();
    w->window.show();
    w->list->RedrawListbox(true, false);
    w->paint();
    state.PauseTiming();
    if (w->list->mActualRecordCount != kRows) {
      state.SkipWithError("wrong count");
      break;
    }
    if (!onePageRead(state, *w)) break;
    openingSQL() = QStringLiteral("select count(*) from item;") + w->list->mLastSQLSearchString + u';';
    w.reset();
    state.ResumeTiming();
  }
}

// A list opened and drawn on its first page, outside the timing.
std::unique_ptr<ListWindow> openedList() {
  auto w = std::make_unique<ListWindow>();
  w->list->Event_Open();
  w->window.show();
  w->list->RedrawListbox(true, false);
  w->paint();
  database()->largestResult = 0;
  return w;
}

void BM_ListScrollToLastPage(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<ListWindow> w = openedList();
    QScrollBar* bar = w->list->inVScrollBar();
    state.ResumeTiming();
    bar->setValue(bar->maximum());
    w->paint();
    state.PauseTiming();
    if (w->list->inListbox()->RowCount() != w->list->mNumberOfVisibleRows() - 3) {
      state.SkipWithError("not the last page");
      break;
    }
    if (!onePageRead(state, *w)) break;
    lastPageSQL() = w->list->mLastSQLSearchString + u';';
    w.reset();
    state.ResumeTiming();
  }
}

void BM_ListHeadingClick(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<ListWindow> w = openedList();
    QHeaderView* header = w->list->inListbox()->horizontalHeader();
    state.ResumeTiming();
    header->sectionClicked(3);  // the timestamp's heading
    w->paint();
    state.PauseTiming();
    if (w->list->mSortClause != QLatin1String("item.stamp asc")) {
      state.SkipWithError("not sorted by the bare column");
      break;
    }
    if (!onePageRead(state, *w)) break;
    headingSQL() = w->list->mLastSQLSearchString + u';';
    w.reset();
    state.ResumeTiming();
  }
}

// The command-line tool on the same file, from its start to its exit.
void runTool(benchmark::State& state, const QString& sql) {
  for (auto _ : state) {
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {databasePath(), sql});
    if (!tool.waitForFinished(600000) || tool.exitCode() != 0) {
      state.SkipWithError("the sqlite3 tool failed");
      break;
    }
  }
}

void BM_ToolOpen(benchmark::State& state) { runTool(state, openingSQL()); }
void BM_ToolLastPage(benchmark::State& state) { runTool(state, lastPageSQL()); }
void BM_ToolHeading(benchmark::State& state) { runTool(state, headingSQL()); }

BENCHMARK(BM_ListOpen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ToolOpen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ListScrollToLastPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ToolLastPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ListHeadingClick)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ToolHeading)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  makeDatabase();  // built (or found) before any timing
  benchratio::RatioReporter reporter(benchratio::Clock::Wall);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ListOpen/iterations:3/real_time", "BM_ToolOpen/iterations:3/real_time", 2.0);
  reporter.printRatio("BM_ListScrollToLastPage/iterations:3/real_time", "BM_ToolLastPage/iterations:3/real_time", 2.0);
  reporter.printRatio("BM_ListHeadingClick/iterations:3/real_time", "BM_ToolHeading/iterations:3/real_time", 2.0);
  benchmark::Shutdown();
  QRXDatabaseModule::theQrxDatabases.clear();
  return reporter.exitStatus();
}
