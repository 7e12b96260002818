// The find dialog on the 1,000,000 tracks of the music store (SQLite).
//
// From OK of an advanced search on two fields (the name contains "ra" and
// the length is at least 300000 ms) to the list's first page painted: the
// dialog composes the condition, the list applies it, counts and reads its
// page. Against the same count and page statements, as the list sent them,
// prepared and stepped with the raw sqlite3 C API, the two timed in turn on
// CPU time. Goal: at most 1.3 times the raw statements.
//
// A search in the records shown after it: the list restricts the new
// search to the earlier filter without reading its ids (the filter holds
// far more than 1,000 records); the watched database must see no result
// larger than one page.
#include "BenchAlternate.h"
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

QStringList& statementsOfTheSearch() {
  static QStringList sent;
  return sent;
}

// The search from OK to the first page painted, and the statements it sent
// stepped raw, timed in turn (bench/BenchAlternate.h) on CPU time.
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
  const auto ours = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    tracks.list->_EditionShowAllMenu_Action();
    timing = &clock;  // the dialog starts it at OK
    tracks.list->_EditionChercher_Action();
    tracks.paint();
    clock.stop();
    if (!tracks.list->mWhereClauseIsComposed || tracks.list->mActualRecordCount <= 1000 ||
        tracks.list->inListbox()->RowCount() == 0)
      s.SkipWithError("the search did not apply");
    statementsOfTheSearch() = database()->sent;
  };
  const auto raw = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    clock.start();
    const bool stepped = !statementsOfTheSearch().isEmpty() &&
                         benchdb::stepSqliteStatements(db, statementsOfTheSearch());
    clock.stop();
    if (!stepped) s.SkipWithError("the search's statements did not run raw");
  };
  benchalternate::alternate(state, ours, raw);
  CCQRXList::setFindDialogFactory({});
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
