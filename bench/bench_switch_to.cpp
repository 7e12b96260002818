// Switching a list to a related table: the track list of a 1,000,000-track
// music store, nothing selected, switched to album through the switch-to
// item (the owner's selection of the filter, the two joins tried with
// "limit 1", the size probe, the album list window opened and restricted)
// until the album window shows its first page, against the album window's
// own count and first-page statements stepped raw through sqlite3, in the
// same run, on CPU time. Goal: at most 1.5×. The database hands out no
// result larger than one page of ids (checked, and printed).
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "ListEditingBench.h"
#include "TrackReads.h"

#include "list/QRXBasculerVersMenuItem.h"
#include "records/PageWindowFunctions.h"
#include "records/QRXSelection.h"

#include <memory>
#include <vector>

namespace {

constexpr qint64 kTracks = 1000000;

// The watched database that also keeps the texts of its selects.
class RecordingDatabase : public benchdb::WatchedDatabase {
public:
  std::vector<QString> selects;
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    selects.push_back(sql);
    return benchdb::WatchedDatabase::SQLSelect(sql, unused);
  }
};

const QString& sqliteFile() {
  return benchdb::indexedMusicStoreFile(kTracks,
                                        QStringLiteral("CREATE INDEX IF NOT EXISTS track_album ON track (AlbumId)"));
}

std::shared_ptr<RecordingDatabase> gDatabase;
std::vector<std::unique_ptr<listbench::ListWindow>> gWindows;
// The album window's own statements, taken from a run of ours.
QStringList gDestinationStatements;

void openDatabase() {
  gDatabase = std::make_shared<RecordingDatabase>();
  gDatabase->mDatabase = SQLiteDatabase::create(sqliteFile());
  gDatabase->IsLocale = true;
  if (!gDatabase->Connect()) qFatal("cannot open the benchmark database");
  QRXDatabaseModule::theQrxDatabases = {gDatabase};
  QRXDatabaseModule::pageWindowServices().newListWindow = [](qint64, const QString& table, bool) -> QWidget* {
    gWindows.push_back(std::make_unique<listbench::ListWindow>(
        gDatabase, table, QStringLiteral("album.AlbumId,album.Title"), [](CCQRXList& list) { list.mCanFind = true; }));
    return &gWindows.back()->window;
  };
}

void BM_ListSwitchTo(benchmark::State& state) {
  listbench::ListWindow tracks(gDatabase, QStringLiteral("track"), QStringLiteral("track.TrackId,track.Name"));
  if (tracks.list->mActualRecordCount != kTracks) {
    state.SkipWithError("the track list is not whole");
    return;
  }
  QRXBasculerVersMenuItem item(QStringLiteral("album"), tracks.list);
  gDatabase->largestResult = 0;
  for (auto _ : state) {
    gDatabase->selects.clear();
    item.action();
    state.PauseTiming();
    CCQRXList* albums = gWindows.empty() ? nullptr : gWindows.back()->list;
    if (albums == nullptr || albums->mActualRecordCount <= 0 || albums->mWhereRowIDClause.isEmpty() ||
        gDatabase->selects.size() < 2) {
      state.SkipWithError("no album window restricted to the related records");
      break;
    }
    // The restricted redraw: its count, then its page.
    gDestinationStatements = {gDatabase->selects[gDatabase->selects.size() - 2], gDatabase->selects.back()};
    gWindows.clear();
    state.ResumeTiming();
  }
  state.counters["largest result"] = double(gDatabase->largestResult);
  if (gDatabase->largestResult > QRXSelection::kPageSize) state.SkipWithError("a result larger than one page was read");
}

void BM_RawSwitchTo(benchmark::State& state) {
  benchdb::rawSqliteStatements(state, sqliteFile(), gDestinationStatements);
}

BENCHMARK(BM_ListSwitchTo)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RawSwitchTo)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  listbench::PreferenceStore preferences;
  openDatabase();  // the file is built before any timing

  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("bench_switch_to: largest result read: %lld rows\n", static_cast<long long>(gDatabase->largestResult));
  reporter.printRatio("BM_ListSwitchTo/iterations:10", "BM_RawSwitchTo/iterations:10", 1.5, benchratio::Clock::Cpu);
  benchmark::Shutdown();
  gWindows.clear();
  QRXDatabaseModule::pageWindowServices().newListWindow = nullptr;
  return reporter.exitStatus();
}
