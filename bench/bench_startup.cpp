// The demonstration's start-up, from the application object to its shown
// "Tables" palette (preferences, databases defined and connected, schema
// model and links read, palette), on the sample file and on a 1,000,000-track
// file. Baseline, on the same file in the same run: sqlite3 opens it and
// reads its schema (every table's columns, indexes and foreign keys), and one
// empty window is shown. Goal: at most 5 times the baseline.
#include "BenchRatio.h"
#include "DemoBench.h"

#include "appbase/Alerts.h"
#include "demo/WindowFilePalette.h"

namespace {

QString fileOf(const benchmark::State& state) { return demobench::musicStoreFile(state.range(0)); }

void BM_AppStartup(benchmark::State& state) {
  const QString file = fileOf(state);
  for (auto _ : state) {
    auto started = std::make_unique<demobench::StartedApp>(file);
    QCoreApplication::processEvents();
    state.PauseTiming();
    if (!WindowFilePalette::instance()->isVisible() || QRXDatabaseModule::QRXGetDatabase(1) == nullptr)
      state.SkipWithError("the palette is not shown on the database");
    started.reset();
    state.ResumeTiming();
  }
}

void BM_RawStartup(benchmark::State& state) {
  const QByteArray file = fileOf(state).toUtf8();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      state.SkipWithError("sqlite3 cannot open the file");
      break;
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
    state.PauseTiming();
    window.hide();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_AppStartup)->Arg(3500)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RawStartup)->Arg(3500)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  GuardedApplication qt(argc, argv);
  Utilitaires::globalSilentAlerte = true;  // no dialog may stop a measurement
  benchmark::Initialize(&argc, argv);
  demobench::musicStoreFile(3500);  // made (or found) before any timing
  demobench::musicStoreFile(1000000);
  benchratio::RatioReporter reporter(benchratio::Clock::Wall);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* size : {"3500", "1000000"})
    reporter.printRatio(std::string("BM_AppStartup/") + size + "/iterations:3/real_time",
                        std::string("BM_RawStartup/") + size + "/iterations:3/real_time", 5.0);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
