// The run server's loop and the child it forks for each run (see
// RunServer.h).
#include "platform/RunServer.h"

#include "platform/Confinement.h"
#include "platform/RunServerWire.h"
#include "platform/Sanitizers.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using End = ConfinedResult::End;

// How often a sanitized server looks at its child's resident memory.
constexpr int kMemoryCheckMs = 10;
// Without a process descriptor to wait on, how often the child is looked at.
constexpr int kExitCheckMs = 5;

struct Pipe {
  int read = -1;
  int write = -1;
  bool open() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    read = ends[0];
    write = ends[1];
    return true;
  }
  void close() {
    for (int* end : {&read, &write})
      if (*end >= 0) {
        ::close(*end);
        *end = -1;
      }
  }
};

// In the child: from here on only what the run allows. Standard input is
// nothing, the output goes to the server's pipes, and every other
// descriptor (the connection to the program first) is closed before the
// limits are set and the work touches the input.
[[noreturn]] void becomeChild(pid_t server, const runserver::Request& request, const Pipe& out, const Pipe& err,
                              const QByteArray& input, const ServedWork& work) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != server) ::_exit(ConfinedResult::kNotConfined);
  const int nothing = ::open("/dev/null", O_RDONLY);
  if (nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0 || ::dup2(out.write, STDOUT_FILENO) < 0 ||
      ::dup2(err.write, STDERR_FILENO) < 0 || ::syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
    ::_exit(ConfinedResult::kNotConfined);
  confinement::Limits limits;
  limits.cpuSeconds = rlim_t(request.cpuSeconds);
  limits.memoryBytes = QRX_ADDRESS_SANITIZER ? 0 : rlim_t(request.memoryBytes);
  limits.noNetwork = !request.network;
  if (!confinement::apply(limits)) ::_exit(ConfinedResult::kNotConfined);
  // An exception the work lets out ends the child (noexcept): it must
  // never unwind into the server's loop.
  const int status = [&]() noexcept { return work(input); }();
  ::_exit(status);
}

qint64 residentBytes(pid_t child) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/statm", int(child));
  FILE* statm = std::fopen(path, "re");
  if (statm == nullptr) return 0;
  long size = 0;
  long resident = 0;
  const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
  std::fclose(statm);
  return read == 2 ? qint64(resident) * ::sysconf(_SC_PAGESIZE) : 0;
}

// Watches one child: collects its output within the bounds, ends it at the
// deadline or past its memory, and tells how it ended.
class ChildWatch {
public:
  ChildWatch(pid_t child, const runserver::Request& request, Pipe& out, Pipe& err)
      : mChild(child), mRequest(request), mOut(out.read), mErr(err.read),
        mPid(int(::syscall(SYS_pidfd_open, child, 0))), mDeadline(request.timeoutMs) {
    for (int fd : {mOut, mErr}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    out.read = err.read = -1;
  }
  ~ChildWatch() {
    for (int fd : {mOut, mErr, mPid})
      if (fd >= 0) ::close(fd);
  }

  ConfinedResult watch() {
    for (;;) {
      waitForSomething();
      if (!collect()) return kill(End::TooMuchOutput);
      int status = 0;
      if (::waitpid(mChild, &status, WNOHANG) == mChild) {
        // Whatever it wrote before it ended is still in the pipes.
        if (!collect()) return ended(End::TooMuchOutput, status);
        return ended(WIFSIGNALED(status) ? End::Crashed : End::Exited, status);
      }
      if (watchesMemory() && residentBytes(mChild) > mRequest.memoryBytes) return kill(End::Crashed);
      if (mDeadline.hasExpired()) return kill(End::TimedOut);
    }
  }

private:
  bool watchesMemory() const { return QRX_ADDRESS_SANITIZER && mRequest.memoryBytes > 0; }

  void waitForSomething() {
    qint64 wait = mDeadline.remainingTime();
    if (watchesMemory()) wait = qMin<qint64>(wait, kMemoryCheckMs);
    if (mPid < 0) wait = qMin<qint64>(wait, kExitCheckMs);
    pollfd watched[] = {{mOut, POLLIN, 0}, {mErr, POLLIN, 0}, {mPid, POLLIN, 0}};
    ::poll(watched, 3, int(qMax<qint64>(0, wait)));
  }

  // Reads what is there; false once either output passed its bound.
  bool collect() {
    drain(mOut, mResult.output);
    drain(mErr, mResult.errorOutput);
    return mResult.output.size() <= mRequest.maxOutputBytes && mResult.errorOutput.size() <= mRequest.maxOutputBytes;
  }

  void drain(int& fd, QByteArray& into) {
    char block[65536];
    while (fd >= 0 && into.size() <= mRequest.maxOutputBytes) {
      const ssize_t got = ::read(fd, block, sizeof block);
      if (got > 0) {
        into.append(block, got);
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        ::close(fd);
        fd = -1;
      } else if (errno == EAGAIN) {
        return;
      }
    }
  }

  ConfinedResult kill(End end) {
    ::kill(mChild, SIGKILL);
    int status = 0;
    while (::waitpid(mChild, &status, 0) < 0 && errno == EINTR) {
    }
    mResult.end = end;
    return mResult;
  }

  ConfinedResult ended(End end, int status) {
    mResult.end = end;
    if (end == End::Exited) mResult.exitCode = WEXITSTATUS(status);
    return mResult;
  }

  pid_t mChild;
  runserver::Request mRequest;
  int mOut;
  int mErr;
  int mPid;
  QDeadlineTimer mDeadline;
  ConfinedResult mResult;
};

ConfinedResult runChild(const runserver::Request& request, const QByteArray& input, const ServedWork& work) {
  ConfinedResult result;
  Pipe out;
  Pipe err;
  if (!out.open() || !err.open()) {
    out.close();
    return result;
  }
  const pid_t server = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) becomeChild(server, request, out, err, input, work);
  ::close(out.write);
  ::close(err.write);
  out.write = err.write = -1;
  if (child < 0) {
    out.close();
    err.close();
    return result;
  }
  result = ChildWatch(child, request, out, err).watch();
  // A child past its bound wrote more than the program takes: it gets the
  // bound's worth, as a confined run's caller does.
  result.output.truncate(request.maxOutputBytes);
  result.errorOutput.truncate(request.maxOutputBytes);
  return result;
}

// The reply to a run, and what its child wrote.
bool answer(const ConfinedResult& result) {
  runserver::Reply reply;
  reply.end = result.end;
  reply.exitCode = result.exitCode;
  reply.outputBytes = result.output.size();
  reply.errorBytes = result.errorOutput.size();
  const QDeadlineTimer noDeadline(QDeadlineTimer::Forever);
  using runserver::Transfer;
  return runserver::send(STDOUT_FILENO, runserver::writeReply(reply), noDeadline) == Transfer::Done &&
         runserver::send(STDOUT_FILENO, result.output, noDeadline) == Transfer::Done &&
         runserver::send(STDOUT_FILENO, result.errorOutput, noDeadline) == Transfer::Done;
}

}  // namespace

int serveRuns(const ServedWork& work) {
  using runserver::Transfer;
  const QDeadlineTimer noDeadline(QDeadlineTimer::Forever);
  if (runserver::send(STDOUT_FILENO, runserver::kHello, runserver::kHelloSize, noDeadline) != Transfer::Done) return 1;
  for (;;) {
    QByteArray header(runserver::kRequestSize, '\0');
    const Transfer heard = runserver::receive(STDIN_FILENO, header.data(), header.size(), noDeadline);
    if (heard == Transfer::Closed) return 0;
    const std::optional<runserver::Request> request = runserver::readRequest(header);
    if (heard != Transfer::Done || !request) return 1;
    QByteArray input(request->inputBytes, Qt::Uninitialized);
    if (runserver::receive(STDIN_FILENO, input.data(), input.size(), noDeadline) != Transfer::Done) return 1;
    if (!answer(runChild(*request, input, work))) return 1;
  }
}

}  // namespace platform
