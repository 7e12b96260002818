// The find dialog on the 1,000,000 tracks of the music store (SQLite).
//
// From OK of an advanced search on two fields (the name contains "ra" and
// the length is at least 300000 ms) to the list's first page painted: the
// dialog composes the condition, the list applies it, counts and reads its
// page. Against the same count and page statements, as the list sent them,
// prepared and stepped with the raw sqlite3 C API in the same run, on CPU
// time. Goal: at most 1.3 times the raw statements.
//
// A search in the records shown after it: the list restricts the new
// search to the earlier filter without reading its ids (the filter holds
// far more than 1,000 records); the watched database must see no result
// larger than one page.
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "TrackReads.h"

#include "appbase/Alerts.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "search/QRXFindWindow.h"
#include "search/SearchComposition.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <benchmark/benchmark.h>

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
  PreparedFindWindow(const QString& table, Prepare prepare, benchmark::State& state)
      : QRXFindWindow(table, false), mPrepare(std::move(prepare)), mState(state) {}
  void show(CCQRXList& list, QWidget*) override {
    mParentCCQRXList = &list;
    mPrepare(*this);
    database()->sent.clear();
    database()->largestResult = 0;
    mState.ResumeTiming();
    OKButton_Action();
  }

private:
  Prepare mPrepare;
  benchmark::State& mState;
};

void useDialog(benchmark::State& state, PreparedFindWindow::Prepare prepare) {
  CCQRXList::setFindDialogFactory([&state, prepare](const QString& table, bool) {
    return std::make_unique<PreparedFindWindow>(table, prepare, state);
  });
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

QStringList& statementsOfTheSearch() {
  static QStringList sent;
  return sent;
}

void BM_FindAdvancedToFirstPage(benchmark::State& state) {
  database();
  TrackList tracks;
  useDialog(state, twoFieldSearch);
  for (auto _ : state) {
    state.PauseTiming();
    tracks.list->_EditionShowAllMenu_Action();
    // the factory's dialog resumes the timing at OK
    tracks.list->_EditionChercher_Action();
    tracks.paint();
    state.PauseTiming();
    if (!tracks.list->mWhereClauseIsComposed || tracks.list->mActualRecordCount <= 1000 ||
        tracks.list->inListbox()->RowCount() == 0) {
      state.SkipWithError("the search did not apply");
      break;
    }
    statementsOfTheSearch() = database()->sent;
    state.ResumeTiming();
  }
  CCQRXList::setFindDialogFactory({});
}

// The statements the search sent, stepped raw.
void BM_RawCountAndPage(benchmark::State& state) {
  benchdb::rawSqliteStatements(state, benchdb::musicStoreFile(kTracks), statementsOfTheSearch());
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
BENCHMARK(BM_FindAdvancedToFirstPage)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawCountAndPage)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindInSelectionAfterIt)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  benchdb::musicStoreFile(kTracks);  // built before any timing
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu, true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_FindAdvancedToFirstPage/iterations:3/repeats:3", "BM_RawCountAndPage/iterations:3/repeats:3",
                      1.3);
  benchmark::Shutdown();
  QRXDatabaseModule::theQrxDatabases.clear();
  return reporter.exitStatus();
}
