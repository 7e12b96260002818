// The program's end of one run server (RunServer.h), which ConfinedRunner
// keeps for Processes::runServed: it starts the server, sends it runs one
// at a time, and restarts it when it died or stopped answering.
//
// The server is started with an argument vector (posix_spawn, no shell) in
// a process group of its own, connected by a local socket on its standard
// input and output; it ends when the program closes that connection. A
// server that is stopped is killed with its whole group, so that no child
// of it outlives it.
#pragma once

#include "platform/Services.h"

#include <QMutex>
#include <sys/types.h>

namespace platform {

class RunServerClient {
public:
  // The server: command's program, arguments, working folder and
  // environment (its limits and input are those of each run).
  explicit RunServerClient(const ConfinedRun& command);
  ~RunServerClient();
  RunServerClient(const RunServerClient&) = delete;
  RunServerClient& operator=(const RunServerClient&) = delete;

  // Starts the server unless it is running, without waiting for it.
  void start();
  // The run, answered by the server. A server that has died is restarted
  // first; one that breaks off during the run is restarted and asked once
  // more (a second break is a crash); one that does not answer in the
  // run's time is killed, and the run timed out. A server that cannot be
  // started, or never says it is ready, leaves the run NotStarted.
  ConfinedResult run(const ConfinedRun& run);

private:
  enum class Exchange { Answered, Broken, TimedOut };
  bool running();
  bool launch();
  bool greeted();
  Exchange exchange(const ConfinedRun& run, ConfinedResult& result);
  void stop();

  QMutex mMutex;
  const ConfinedRun mCommand;
  pid_t mPid = -1;
  int mConnection = -1;
  bool mGreeted = false;
};

}  // namespace platform
