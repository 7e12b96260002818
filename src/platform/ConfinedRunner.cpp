// Confined and served runs (see ConfinedRunner.h).
//
// Everything the child does before exec is prepared in the parent: between
// fork and exec the child of a threaded process may only make system
// calls, so it sets the limits it was handed and nothing more. A limit it
// cannot set stops it there: a program that asked for a confinement never
// runs without it.
#include "platform/ConfinedRunner.h"

#include "platform/Confinement.h"
#include "platform/RunServerClient.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QProcess>
#include <QProcessEnvironment>
#include <unistd.h>

namespace platform {
namespace {

// Runs in the child between fork and exec: system calls only.
void confineChild(const confinement::Limits& limits) noexcept {
  if (!confinement::apply(limits)) _exit(ConfinedResult::kNotConfined);
}

// What tells one server from another.
QStringList serverKey(const ConfinedRun& run) {
  return QStringList{run.program, run.workingDirectory, QString::number(run.arguments.size())} + run.arguments +
         run.environment;
}

void stop(QProcess& process) {
  process.kill();
  process.waitForFinished(5000);
}

}  // namespace

ConfinedRunner::ConfinedRunner() = default;
ConfinedRunner::~ConfinedRunner() = default;

QProcessEnvironment ConfinedRunner::environmentOf(const QStringList& entries) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& entry : entries) {
    const qsizetype equals = entry.indexOf(u'=');
    if (equals > 0) environment.insert(entry.left(equals), entry.mid(equals + 1));
  }
  return environment;
}

RunServerClient* ConfinedRunner::serverOf(const ConfinedRun& run) {
  if (run.program.isEmpty()) return nullptr;
  QMutexLocker lock(&mMutex);
  std::unique_ptr<RunServerClient>& server = mServers[serverKey(run)];
  if (!server) server = std::make_unique<RunServerClient>(run);
  return server.get();
}

ConfinedResult ConfinedRunner::runServed(const ConfinedRun& run) {
  RunServerClient* server = serverOf(run);
  return server ? server->run(run) : ConfinedResult();
}

void ConfinedRunner::startServer(const ConfinedRun& run) {
  if (RunServerClient* server = serverOf(run)) server->start();
}

ConfinedResult ConfinedRunner::runConfined(const ConfinedRun& run) {
  ConfinedResult result;
  if (run.program.isEmpty()) return result;
  QProcess process;
  process.setProgram(run.program);
  process.setArguments(run.arguments);
  if (!run.workingDirectory.isEmpty()) process.setWorkingDirectory(run.workingDirectory);
  if (!run.environment.isEmpty()) process.setProcessEnvironment(environmentOf(run.environment));
  confinement::Limits limits;
  limits.cpuSeconds = rlim_t(qMax(0, run.cpuSeconds));
  limits.memoryBytes = rlim_t(qMax<qint64>(0, run.memoryBytes));
  limits.noNetwork = !run.network;
  process.setChildProcessModifier([limits] { confineChild(limits); });

  QElapsedTimer clock;
  clock.start();
  process.start(QIODevice::ReadWrite);
  if (!process.waitForStarted(qMax(1, run.timeoutMs))) return result;
  // Written while the child reads, during the waits below.
  process.write(run.input);
  process.closeWriteChannel();

  // Collected every few milliseconds, so that output beyond the bound ends
  // the child before the buffers grow far past it.
  const auto collect = [&] {
    result.output += process.readAllStandardOutput();
    result.errorOutput += process.readAllStandardError();
    return result.output.size() <= run.maxOutputBytes && result.errorOutput.size() <= run.maxOutputBytes;
  };
  // The caller gets no more than the bound's worth of either output.
  const auto ended = [&](ConfinedResult::End end) {
    result.output.truncate(run.maxOutputBytes);
    result.errorOutput.truncate(run.maxOutputBytes);
    result.end = end;
    return result;
  };
  while (process.state() != QProcess::NotRunning) {
    const qint64 left = run.timeoutMs - clock.elapsed();
    if (left <= 0) {
      stop(process);
      collect();
      return ended(ConfinedResult::End::TimedOut);
    }
    process.waitForFinished(int(qMin<qint64>(left, 20)));
    if (!collect()) {
      stop(process);
      return ended(ConfinedResult::End::TooMuchOutput);
    }
  }
  if (!collect()) return ended(ConfinedResult::End::TooMuchOutput);
  if (process.exitStatus() == QProcess::CrashExit) {
    result.end = ConfinedResult::End::Crashed;
    return result;
  }
  result.end = ConfinedResult::End::Exited;
  result.exitCode = process.exitCode();
  return result;
}

}  // namespace platform
