// The find dialog on the 1,000,000 tracks of the music store (SQLite).
//
// From OK of an advanced search on two fields (the name contains "ra" and
// the length is at least 300000 ms) to the list's first page painted: the
// dialog composes the condition, the list applies it, counts and reads its
// page. Against the SQL a person would write for the same search (a count,
// and the page of the same number of rows in the list's order) stepped
// with the raw sqlite3 C API, the two timed in turn on CPU time. Both keep
// their statements compiled from one search to the next: the list keeps
// its recent queries, the raw side its two prepared statements. Goal: at
// most 1.3 times the raw statements.
//
// A search in the records shown after it: the list restricts the new
// search to the earlier filter without reading its ids (the filter holds
// far more than 1,000 records); the watched database must see no result
// larger than one page.
#include "BenchAlternate.h"
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"

#include "appbase/Alerts.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "search/QRXFindWindow.h"
#include "search/SearchComposition.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr qint64 kTracks = 1000000;

std::shared_ptr<benchdb::RecordingDatabase>& database() {
  return benchdb::recordingDatabase(benchdb::musicStoreFile(kTracks));
}

// The list window of the tracks, searchable by name.
struct TrackList {
  QWidget window;
  CCQRXList* list = nullptr;
  TrackList() {
    window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list = new CCQRXList(&window);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = QStringLiteral("track t");
    list->mColumnFields = QStringLiteral("t.TrackId,t.Name,t.Milliseconds");
    list->mColumnsCount = 3;
    list->mSortClause = QStringLiteral("t.TrackId asc");
    list->mWhereClause = QStringLiteral("upper(t.Name) like upper('%§§%')");
    list->mCanFind = true;
    list->Event_Open();
    window.show();
    list->RedrawListbox(true, false);
  }
  void paint() { list->inListbox()->viewport()->repaint(); }
};

// The dialog as the user leaves it before OK: what show() would run in the
// dialog's loop, run at once.
class PreparedFindWindow : public QRXFindWindow {
public:
  using Prepare = std::function<void(QRXFindWindow&)>;
  // atOK starts the timing.
  PreparedFindWindow(const QString& table, Prepare prepare, std::function<void()> atOK)
      : QRXFindWindow(table, false), mPrepare(std::move(prepare)), mAtOK(std::move(atOK)) {}
  void show(CCQRXList& list, QWidget*) override {
    mParentCCQRXList = &list;
    mPrepare(*this);
    database()->sent.clear();
    database()->largestResult = 0;
    mAtOK();
    OKButton_Action();
  }

private:
  Prepare mPrepare;
  std::function<void()> mAtOK;
};

void useDialog(const std::function<void()>& atOK, PreparedFindWindow::Prepare prepare) {
  CCQRXList::setFindDialogFactory([atOK, prepare](const QString& table, bool) {
    return std::make_unique<PreparedFindWindow>(table, prepare, atOK);
  });
}

void useDialog(benchmark::State& state, PreparedFindWindow::Prepare prepare) {
  useDialog([&state] { state.ResumeTiming(); }, std::move(prepare));
}

void addRow(QRXFindWindow& dialog, const QString& connector, const QString& field, const QString& test,
            const QString& value) {
  CommonListBox& grid = *dialog.ListboxAdvancedSearch();
  grid.AddRow({connector, field, test, value});
  grid.setRowTag(grid.LastIndex(), qrxsearch::rowTag(database()->GetField(field)));
}

void twoFieldSearch(QRXFindWindow& dialog) {
  dialog.Expand();
  addRow(dialog, QString(), QStringLiteral("track.Name"), QRXFindWindow::kContient(), QStringLiteral("ra"));
  addRow(dialog, QRXFindWindow::kEt(), QStringLiteral("track.Milliseconds"), QRXFindWindow::kEstSupérieurÀ(),
         QStringLiteral("300000"));
}

// The same search as a person writes it in SQL: the count, then the first
// page in the list's order.
constexpr char kRawCondition[] = " FROM track WHERE Name LIKE '%ra%' AND Milliseconds >= 300000";

// A statement prepared once and stepped again for every search, every
// column of every row read as text; the rows it gave.
qint64 stepKept(sqlite3_stmt* statement) {
  const int columns = sqlite3_column_count(statement);
  qint64 rows = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
    ++rows;
  }
  sqlite3_reset(statement);
  return rows;
}

// The search from OK to the first page painted, and the same search written
// by hand stepped raw, timed in turn (bench/BenchAlternate.h) on CPU time.
void BM_FindAdvancedToFirstPage(benchmark::State& state) {
  database();
  TrackList tracks;
  benchalternate::SideClock* timing = nullptr;
  useDialog([&timing] { timing->start(); }, twoFieldSearch);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(benchdb::musicStoreFile(kTracks).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    state.SkipWithError("cannot open the file");
    return;
  }
  const QByteArray count = QByteArray("SELECT count(*)") + kRawCondition;
  const QByteArray page = QByteArray("SELECT TrackId, Name, Milliseconds") + kRawCondition +
                          " ORDER BY TrackId LIMIT " + QByteArray::number(tracks.list->mNumberOfVisibleRows());
  sqlite3_stmt* countStatement = nullptr;
  sqlite3_stmt* pageStatement = nullptr;
  sqlite3_prepare_v2(db, count.constData(), -1, &countStatement, nullptr);
  sqlite3_prepare_v2(db, page.constData(), -1, &pageStatement, nullptr);
  // Either side may run first: the two results are compared once both ran.
  qint64 found = -1;
  qint64 counted = -1;
  qint64 read = -1;
  const auto ours = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    tracks.list->_EditionShowAllMenu_Action();
    timing = &clock;  // the dialog starts it at OK
    tracks.list->_EditionChercher_Action();
    tracks.paint();
    clock.stop();
    if (!tracks.list->mWhereClauseIsComposed || tracks.list->mActualRecordCount <= 1000 ||
        tracks.list->inListbox()->RowCount() == 0)
      s.SkipWithError("the search did not apply");
    found = tracks.list->mActualRecordCount;
  };
  const auto raw = [&](benchmark::State&, benchalternate::SideClock& clock) {
    clock.start();
    counted = -1;
    if (countStatement && sqlite3_step(countStatement) == SQLITE_ROW) counted = sqlite3_column_int64(countStatement, 0);
    if (countStatement) sqlite3_reset(countStatement);
    read = pageStatement ? stepKept(pageStatement) : 0;
    clock.stop();
  };
  benchalternate::alternate(state, ours, raw);
  if (counted != found || read != std::min(counted, tracks.list->mNumberOfVisibleRows())) {
    const std::string why = "the hand-written search found other records than the list: " + std::to_string(counted) +
                            " counted and " + std::to_string(read) + " rows read by hand, " + std::to_string(found) +
                            " found by the list";
    state.SkipWithError(why.c_str());
  }
  CCQRXList::setFindDialogFactory({});
  sqlite3_finalize(countStatement);
  sqlite3_finalize(pageStatement);
  sqlite3_close(db);
}

void BM_FindInSelectionAfterIt(benchmark::State& state) {
  database();
  TrackList tracks;
  for (auto _ : state) {
    state.PauseTiming();
    tracks.list->_EditionShowAllMenu_Action();
    useDialog(state, twoFieldSearch);
    tracks.list->_EditionChercher_Action();
    useDialog(state, [](QRXFindWindow& dialog) {
      dialog.FindField()->setText(QStringLiteral("a"));
      dialog.cbSearchInSelectionBox()->setChecked(true);
    });
    tracks.list->_EditionChercher_Action();
    state.PauseTiming();
    const qint64 page = tracks.list->mNumberOfVisibleRows();
    if (database()->largestResult > page) {
      const std::string why = "the search in selection read more than a page: " +
                              database()->largestStatement.left(300).toStdString();
      state.SkipWithError(why.c_str());
      break;
    }
    if (!tracks.list->mWhereRowIDClause.contains(QStringLiteral("select"))) {
      state.SkipWithError("the earlier filter was written as ids");
      break;
    }
    state.counters["largest result"] = static_cast<double>(database()->largestResult);
    state.ResumeTiming();
  }
  CCQRXList::setFindDialogFactory({});
}

// Each side counts by its fastest repetition, the one a busy machine
// disturbed least.
BENCHMARK(BM_FindAdvancedToFirstPage)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_FindInSelectionAfterIt)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  benchdb::musicStoreFile(kTracks);  // built before any timing
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu, true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printCounterRatio("BM_FindAdvancedToFirstPage/iterations:3/repeats:3/manual_time", "ours", "raw", 1.3,
                             benchratio::Clock::Cpu);
  benchmark::Shutdown();
  QRXDatabaseModule::theQrxDatabases.clear();
  return reporter.exitStatus();
}
