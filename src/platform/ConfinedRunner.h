// The Qt-side implementation of platform::Processes.
//
// A confined run is a QProcess whose child sets its own limits between
// fork and exec (Confinement.h), fed its input and read within the run's
// time and output bounds.
//
// A served run goes to a run server of its program (RunServer.h), started
// on the first such run (or by startServer) and kept for the life of this
// object: one per program, arguments, working folder and environment, each
// a RunServerClient. Destroying the runner ends its servers.
#pragma once

#include "platform/Services.h"

#include <QMutex>
#include <QProcessEnvironment>
#include <QStringList>
#include <map>
#include <memory>

namespace platform {

class RunServerClient;

class ConfinedRunner final : public Processes {
public:
  ConfinedRunner();
  ~ConfinedRunner() override;
  ConfinedResult runConfined(const ConfinedRun& run) override;
  ConfinedResult runServed(const ConfinedRun& run) override;
  void startServer(const ConfinedRun& run) override;

  // The inherited environment with the "NAME=value" entries set over it.
  static QProcessEnvironment environmentOf(const QStringList& entries);

private:
  RunServerClient* serverOf(const ConfinedRun& run);

  QMutex mMutex;
  std::map<QStringList, std::unique_ptr<RunServerClient>> mServers;
};

}  // namespace platform
