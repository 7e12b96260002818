// The quick search field on the 1,000,000 tracks of the music store
// (SQLite).
//
// One keystroke in a field searching the track's name and composer for all
// of its words ("ra " becoming "ra e"): the field composes its condition,
// the list recounts, reads its first page and refills its grid. Against the
// same count and page statements, as the list sent them, prepared and
// stepped with the raw sqlite3 C API in the same run, on CPU time. Goal: at
// most 1.3 times the raw statements.
//
// The watched database must see no result larger than one page, and the
// condition must be composed only for the statements the list sends (one
// composition per statement carrying it).
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "TrackReads.h"

#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "list/CCQRXSearchField.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kTracks = 1000000;
const QString kBefore = QStringLiteral("ra ");
const QString kAfter = QStringLiteral("ra e");

std::shared_ptr<benchdb::RecordingDatabase>& database() {
  return benchdb::recordingDatabase(benchdb::musicStoreFile(kTracks));
}

// A field that counts its compositions.
class CountingField : public CCQRXSearchField {
public:
  using CCQRXSearchField::CCQRXSearchField;
  int compositions = 0;
  QString ComposeSQLSearch(const QString& whereTemplate, const QString& parameters) override {
    ++compositions;
    return CCQRXSearchField::ComposeSQLSearch(whereTemplate, parameters);
  }
};

// The tracks' list window with its field, attached as the field attaches.
struct TrackList {
  QWidget window;
  CCQRXList* list = nullptr;
  CountingField* field = nullptr;
  TrackList() {
    window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight + 30);
    list = new CCQRXList(&window);
    list->setGeometry(0, 30, CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = QStringLiteral("track t");
    list->mColumnFields = QStringLiteral("t.TrackId,t.Name,t.Composer,t.Milliseconds");
    list->mColumnsCount = 4;
    list->mSortClause = QStringLiteral("t.TrackId asc");
    list->mCanFind = true;
    list->Event_Open();
    field = new CountingField(&window);
    field->searchColumns = QStringLiteral("t.Name,t.Composer");
    field->searchMode = QuickSearchClause::AllWords;
    field->mAssociatedCCQRXList = list;
    list->SetAssociatedSearchField(field);
    window.show();
    list->RedrawListbox(true, false);
  }
};

// What the last measured keystroke sent, for the raw side.
QStringList gKeystrokeStatements;

void BM_QuickSearchKeystroke(benchmark::State& state) {
  database();
  TrackList tracks;
  for (auto _ : state) {
    state.PauseTiming();
    tracks.field->SetText(kBefore);
    database()->sent.clear();
    database()->largestResult = 0;
    tracks.field->compositions = 0;
    state.ResumeTiming();
    tracks.field->SetText(kAfter);
    state.PauseTiming();
    const qint64 page = tracks.list->mNumberOfVisibleRows();
    if (tracks.list->mActualRecordCount <= page || tracks.list->inListbox()->RowCount() == 0) {
      state.SkipWithError("the search did not apply");
      break;
    }
    if (database()->largestResult > page) {
      state.SkipWithError("a result larger than a page was read");
      break;
    }
    const qsizetype carrying = database()->sent.filter(QStringLiteral("upper(t.Composer)")).size();
    if (tracks.field->compositions != carrying) {
      const std::string why = "composed " + std::to_string(tracks.field->compositions) + " times for " +
                              std::to_string(carrying) + " statements";
      state.SkipWithError(why.c_str());
      break;
    }
    state.counters["statements"] = static_cast<double>(database()->sent.size());
    state.counters["compositions"] = tracks.field->compositions;
    state.counters["largest result"] = static_cast<double>(database()->largestResult);
    gKeystrokeStatements = database()->sent;
    state.ResumeTiming();
  }
}

// The statements of the keystroke, stepped raw.
void BM_RawCountAndPage(benchmark::State& state) {
  benchdb::rawSqliteStatements(state, benchdb::musicStoreFile(kTracks), gKeystrokeStatements);
}

// Each side counts by its fastest repetition, the one a busy machine
// disturbed least.
BENCHMARK(BM_QuickSearchKeystroke)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawCountAndPage)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  benchdb::musicStoreFile(kTracks);  // built before any timing
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu, true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_QuickSearchKeystroke/iterations:3/repeats:3", "BM_RawCountAndPage/iterations:3/repeats:3",
                      1.3);
  benchmark::Shutdown();
  QRXDatabaseModule::theQrxDatabases.clear();
  return reporter.exitStatus();
}
