// The opening every benchmark program of the framework shares: offscreen
// unless told otherwise, one application object, and no dialog able to
// stop a measurement. Keep the answer alive for the whole of main.
#pragma once

#include "appbase/Alerts.h"
#include "db/engine/SQLiteLibrary.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace benchmain {

inline std::unique_ptr<QApplication> startBenchmarks(int& argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  auto application = std::make_unique<QApplication>(argc, argv);
  Utilitaires::globalSilentAlerte = true;
  // SQLite set up as the program sets it up before its first connection:
  // a benchmark's own raw use of the library may come first.
  sqlitelibrary::configure();
  benchmark::Initialize(&argc, argv);
  return application;
}

}  // namespace benchmain
