/*
 * Starts a tool either directly or with administrator rights through pkexec, and hands the caller
 * pipes to its input and output. Both ways go through one spawn helper; the elevated way also runs
 * a small shell that prints a marker before it becomes the tool, so that the marker's arrival
 * proves the authorization was given. Until then the call polls the pipe and keeps Qt's events
 * running. On success the descriptors and the process id pass to the caller, while failed and
 * cancelled starts close them here. Callers reach the service through a shared pointer that can be
 * replaced.
 */
#include "platform/PrivilegedExecution.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace platform {
namespace {

constexpr char kStartMarker[] = "QRX-PRIVILEGED-TOOL-STARTED";

// Sets the descriptor to -1, so that a second call on it does nothing.
void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The code is an errno value from spawn, an exit code, 128 plus a signal number, or -1 for a
// time-out.
PrivilegedStart failed(int code) {
  PrivilegedStart result;
  result.status = PrivilegedStart::Status::Failed;
  result.code = code;
  return result;
}

// posix_spawn in a new session with two pipes; the parent's ends are
// non-blocking and close on exec.
PrivilegedStart spawn(const QString& program, const QStringList& arguments) {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0) return failed(errno);
  if (::pipe2(out, O_CLOEXEC) != 0) {
    // Saved first, because the closes may change errno.
    const int code = errno;
    closeQuietly(in[0]);
    closeQuietly(in[1]);
    return failed(code);
  }
  // argv will hold bare pointers into these arrays, so they are all built before it and must live
  // until posix_spawn returns.
  std::vector<QByteArray> bytes;
  bytes.push_back(program.toLocal8Bit());
  for (const QString& argument : arguments) bytes.push_back(argument.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates lose the close-on-exec flag, so the tool keeps 0, 1 and 2 while the pipes' own
  // descriptors close. Error output shares the pipe of standard output.
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The tool must not inherit signals the application ignores or blocks.
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // Without these flags the mask and default signals set above would be ignored.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int status = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent must drop the child's ends: with out[1] still open here, reading would never report
  // the end of the output.
  closeQuietly(in[0]);
  closeQuietly(out[1]);
  // posix_spawn returns its error number, so errno is not consulted.
  if (status != 0) {
    closeQuietly(in[1]);
    closeQuietly(out[0]);
    return failed(status);
  }
  ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL, 0) | O_NONBLOCK);
  ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL, 0) | O_NONBLOCK);
  PrivilegedStart result;
  result.status = PrivilegedStart::Status::Started;
  result.input = in[1];
  result.output = out[0];
  result.pid = pid;
  return result;
}

std::shared_ptr<PrivilegedExecution>& installed() {
  static std::shared_ptr<PrivilegedExecution> service;
  return service;
}

}  // namespace

PrivilegedStart startDetached(const QString& program, const QStringList& arguments) {
  return spawn(program, arguments);
}

PrivilegedStart startElevated(const QString& program, const QStringList& arguments, const QString& pkexecPath,
                              int waitMs) {
  if (::access(pkexecPath.toLocal8Bit().constData(), X_OK) != 0) return failed(127);
  // The command text is fixed; the tool and its arguments follow as $0 "$@".
  const QString command = QStringLiteral("printf '%s\\n' ") + QLatin1String(kStartMarker) +
                          QStringLiteral(" && exec \"$0\" \"$@\"");
  // The program becomes $0 and the arguments "$@", so none of them is parsed as shell text: an
  // argument "a b" stays one argument.
  QStringList launch = {QStringLiteral("/bin/sh"), QStringLiteral("-c"), command, program};
  launch += arguments;
  PrivilegedStart started = spawn(pkexecPath, launch);
  if (started.status != PrivilegedStart::Status::Started) return started;

  const QByteArray marker = QByteArray(kStartMarker) + '\n';
  // Collects across reads, as the marker may arrive in pieces or after other output.
  QByteArray seen;
  QElapsedTimer waited;
  waited.start();
  while (true) {
    char chunk[1024];
    const ssize_t n = ::read(started.output, chunk, sizeof chunk);
    if (n > 0) {
      seen.append(chunk, n);
      const qsizetype at = seen.indexOf(marker);
      if (at >= 0) {
        // Output read along with the marker is gone from the pipe, so it is handed over here:
        // "abc" after the marker's newline becomes early. Text before the marker is dropped.
        started.early = seen.mid(at + marker.size());
        return started;
      }
      continue;
    }
    int status = 0;
    // End of output skips the non-blocking wait, so the blocking one below fetches the status.
    // Otherwise a child that has ended is already reaped here.
    if (n == 0 || ::waitpid(pid_t(started.pid), &status, WNOHANG) == pid_t(started.pid)) {
      // pkexec ended before the marker: dismissed, refused or not possible.
      if (n == 0) ::waitpid(pid_t(started.pid), &status, 0);
      closeQuietly(started.input);
      closeQuietly(started.output);
      // A child ended by SIGTERM (15) gives 143.
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      // pkexec exits with 126 when the user dismisses the authorization dialog.
      if (code == 126) {
        PrivilegedStart cancelled;
        cancelled.status = PrivilegedStart::Status::Cancelled;
        return cancelled;
      }
      // Ending before the marker is a failure even with exit code 0.
      return failed(code == 0 ? 127 : code);
    }
    if (waited.elapsed() > waitMs) {
      ::kill(pid_t(started.pid), SIGTERM);
      ::waitpid(pid_t(started.pid), &status, 0);
      closeQuietly(started.input);
      closeQuietly(started.output);
      return failed(-1);
    }
    // Keeps the windows alive while the user answers the dialog. Other handlers may therefore run
    // before this function returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

PrivilegedStart LinuxPrivilegedExecution::start(const QString& program, const QStringList& arguments,
                                                Elevation elevation, bool /*freshAuthorization*/) {
  if (elevation == Elevation::Administrator) return startElevated(program, arguments);
  return startDetached(program, arguments);
}

PrivilegedExecution& privileged() {
  // Made on first use, and again after a null service was installed. The reference is good only
  // while that service stays alive.
  auto& service = installed();
  if (!service) service = std::make_shared<LinuxPrivilegedExecution>();
  return *service;
}

std::shared_ptr<PrivilegedExecution> installPrivileged(std::shared_ptr<PrivilegedExecution> service) {
  // After the swap the parameter holds the former service, which the caller can install again
  // later.
  std::swap(installed(), service);
  return service;
}

}  // namespace platform
