// The opening every benchmark program of the framework shares: offscreen
// unless told otherwise, one application object, and no dialog able to
// stop a measurement. Keep the answer alive for the whole of main.
#pragma once

#include "appbase/Alerts.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace benchmain {

inline std::unique_ptr<QApplication> startBenchmarks(int& argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  auto application = std::make_unique<QApplication>(argc, argv);
  Utilitaires::globalSilentAlerte = true;
  benchmark::Initialize(&argc, argv);
  return application;
}

}  // namespace benchmain
