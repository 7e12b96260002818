// The demonstration's start-up, from the application object to its shown
// "Tables" palette (preferences, databases defined and connected, schema
// model and links read, palette), on the sample file and on a 1,000,000-track
// file. Baseline, on the same file in the same run: sqlite3 opens it and
// reads its schema (every table's columns, indexes and foreign keys), and one
// empty window is shown. Goal: at most 5 times the baseline, warm and cold.
// The two starts alternate within each benchmark, so that both meet the same
// load of a busy machine.
//
// Each file's preferences are made by one start before any timing, so the
// timed starts are the ones users make every day, not a first run. Warm
// starts are compared on CPU time (nothing to wait for); cold starts, the
// database file dropped from the page cache before each one, on wall time,
// since reading the file back is the point.
#include "BenchAlternate.h"
#include "BenchRatio.h"
#include "DemoBench.h"

#include "appbase/Alerts.h"
#include "demo/WindowFilePalette.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 kSample = 3500;
constexpr qint64 kLarge = 1000000;

QString fileOf(const benchmark::State& state) { return demobench::musicStoreFile(state.range(0)); }
bool coldOf(const benchmark::State& state) { return state.range(1) != 0; }

// One preference folder per file, kept for the whole run.
QString prefsFolderOf(qint64 tracks) {
  static QTemporaryDir sample;
  static QTemporaryDir large;
  return (tracks == kSample ? sample : large).path();
}

// Asks the kernel to forget the file's cached pages (clean pages go at
// once), so that the next open reads it from the disk; false when it cannot.
bool dropFromPageCache(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool dropped = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  ::close(fd);
  return dropped;
}

// One start of the demonstration, timed from the application object to its
// shown palette; closing it is not timed.
void appStartup(benchmark::State& state, benchalternate::SideClock& clock) {
  if (coldOf(state) && !dropFromPageCache(fileOf(state))) state.SkipWithError("cannot drop the file from the cache");
  clock.start();
  auto started = std::make_unique<demobench::StartedApp>(fileOf(state), prefsFolderOf(state.range(0)));
  QCoreApplication::processEvents();
  clock.stop();
  if (!WindowFilePalette::instance()->isVisible() || QRXDatabaseModule::QRXGetDatabase(1) == nullptr)
    state.SkipWithError("the palette is not shown on the database");
}

// The baseline: the file opened and its schema read through sqlite3, and one
// empty window shown. Without a state, an untimed first run.
void rawStartup(const QByteArray& file, benchmark::State* state, benchalternate::SideClock* clock) {
  if (clock) clock->start();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    if (clock) clock->stop();
    if (state) state->SkipWithError("sqlite3 cannot open the file");
    sqlite3_close(db);
    return;
  }
  QStringList tables;
  demobench::stepAll(db, QStringLiteral("select name from sqlite_master where type = 'table'"), &tables);
  for (const QString& table : tables)
    for (const char* pragma : {"table_info", "index_list", "foreign_key_list"})
      demobench::stepAll(db, QStringLiteral("pragma %1(\"%2\")").arg(QLatin1String(pragma), table));
  sqlite3_close(db);
  QWidget window;
  window.show();
  QCoreApplication::processEvents();
  if (clock) clock->stop();
  window.hide();
}

void timedRawStartup(benchmark::State& state, benchalternate::SideClock& clock) {
  if (coldOf(state) && !dropFromPageCache(fileOf(state))) state.SkipWithError("cannot drop the file from the cache");
  rawStartup(fileOf(state).toUtf8(), &state, &clock);
}

// The two starts in turn, on CPU time when warm and on wall time when cold.
void BM_Startup(benchmark::State& state) {
  benchalternate::alternate(state, appStartup, timedRawStartup,
                            coldOf(state) ? benchalternate::wallSeconds : benchalternate::processCpuSeconds);
}

// {tracks, cold}
void startupArgs(benchmark::internal::Benchmark* b) {
  for (const qint64 tracks : {kSample, kLarge}) b->Args({tracks, 0})->Args({tracks, 1});
}

BENCHMARK(BM_Startup)->Apply(startupArgs)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

std::string nameOf(qint64 tracks, bool cold) {
  return "BM_Startup/" + std::to_string(tracks) + "/" + (cold ? "1" : "0") + "/iterations:10/manual_time";
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  GuardedApplication qt(argc, argv);
  Utilitaires::globalSilentAlerte = true;  // no dialog may stop a measurement
  benchmark::Initialize(&argc, argv);
  // Made (or found) before any timing, each with its first start behind it,
  // and one bare window shown: what a process pays once is paid by neither
  // side of a ratio.
  for (const qint64 tracks : {kSample, kLarge}) {
    const QString file = demobench::musicStoreFile(tracks);
    demobench::StartedApp(file, prefsFolderOf(tracks));
    rawStartup(file.toUtf8(), nullptr, nullptr);
  }
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const qint64 tracks : {kSample, kLarge})
    for (const bool cold : {false, true})
      reporter.printCounterRatio(nameOf(tracks, cold), "ours", "raw", 5.0,
                                 cold ? benchratio::Clock::Wall : benchratio::Clock::Cpu);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
