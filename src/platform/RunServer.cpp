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
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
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

// The in-memory files a child writes its outputs to.
struct Outputs {
  int out = -1;
  int err = -1;
  bool open() {
    out = ::memfd_create("output", MFD_CLOEXEC);
    err = ::memfd_create("error-output", MFD_CLOEXEC);
    return out >= 0 && err >= 0;
  }
  ~Outputs() {
    for (int fd : {out, err})
      if (fd >= 0) ::close(fd);
  }
};

// In the child: from here on only what the run allows. Standard input is
// nothing, the outputs go to the server's files, and every other
// descriptor (the connection to the program first) is closed before the
// limits are set and the work touches the input. The file-size limit is
// the output bound: a write past it ends the child (SIGXFSZ).
[[noreturn]] void becomeChild(pid_t server, const runserver::Request& request, const Outputs& outputs,
                              const QByteArray& input, const ServedWork& work) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != server) ::_exit(ConfinedResult::kNotConfined);
  const int nothing = ::open("/dev/null", O_RDONLY);
  if (nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0 || ::dup2(outputs.out, STDOUT_FILENO) < 0 ||
      ::dup2(outputs.err, STDERR_FILENO) < 0 || ::syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
    ::_exit(ConfinedResult::kNotConfined);
  confinement::Limits limits;
  limits.cpuSeconds = rlim_t(request.cpuSeconds);
  limits.memoryBytes = QRX_ADDRESS_SANITIZER ? 0 : rlim_t(request.memoryBytes);
  limits.fileBytes = rlim_t(request.maxOutputBytes) + 1;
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

qint64 fileBytes(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 ? qint64(status.st_size) : 0;
}

// Watches one child until it ends: ends it at the deadline or past its
// memory, and tells how it ended.
class ChildWatch {
public:
  ChildWatch(pid_t child, const runserver::Request& request, const Outputs& outputs)
      : mChild(child),
        mRequest(request),
        mOutputs(outputs),
        mPid(int(::syscall(SYS_pidfd_open, child, 0))),
        mDeadline(request.timeoutMs) {}
  ~ChildWatch() {
    if (mPid >= 0) ::close(mPid);
  }

  runserver::Reply watch() {
    for (;;) {
      waitForSomething();
      int status = 0;
      if (::waitpid(mChild, &status, WNOHANG) == mChild) {
        if (pastBound()) return reply(End::TooMuchOutput);
        if (WIFSIGNALED(status)) return reply(End::Crashed);
        runserver::Reply exited = reply(End::Exited);
        exited.exitCode = WEXITSTATUS(status);
        return exited;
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
    pollfd watched{mPid, POLLIN, 0};
    ::poll(&watched, 1, int(qMax<qint64>(0, wait)));
  }

  bool pastBound() const {
    return fileBytes(mOutputs.out) > mRequest.maxOutputBytes || fileBytes(mOutputs.err) > mRequest.maxOutputBytes;
  }

  runserver::Reply kill(End end) {
    ::kill(mChild, SIGKILL);
    while (::waitpid(mChild, nullptr, 0) < 0 && errno == EINTR) {
    }
    return reply(end);
  }

  // What the child wrote, up to the bound.
  runserver::Reply reply(End end) const {
    runserver::Reply r;
    r.end = end;
    r.outputBytes = qMin(fileBytes(mOutputs.out), mRequest.maxOutputBytes);
    r.errorBytes = qMin(fileBytes(mOutputs.err), mRequest.maxOutputBytes);
    return r;
  }

  pid_t mChild;
  runserver::Request mRequest;
  const Outputs& mOutputs;
  int mPid;
  QDeadlineTimer mDeadline;
};

// Runs one child and replies: how it ended, and the files it wrote to. A
// server that cannot make those files ends (the program starts another).
bool serveRun(const runserver::Request& request, const QByteArray& input, const ServedWork& work) {
  Outputs outputs;
  if (!outputs.open()) return false;
  runserver::Reply reply;  // NotStarted, unless a child runs
  const pid_t server = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) becomeChild(server, request, outputs, input, work);
  if (child > 0) reply = ChildWatch(child, request, outputs).watch();
  const int files[runserver::kReplyDescriptors] = {outputs.out, outputs.err};
  return runserver::sendWithDescriptors(STDOUT_FILENO, runserver::writeReply(reply), files,
                                        QDeadlineTimer(QDeadlineTimer::Forever)) == runserver::Transfer::Done;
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
    if (!serveRun(*request, input, work)) return 1;
  }
}

}  // namespace platform
