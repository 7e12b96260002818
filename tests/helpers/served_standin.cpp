// qrx-served-standin: a run server (platform/RunServer.h) for the tests of
// served runs. Started as "qrx-served-standin PROGRAM ARGUMENT...", it
// serves runs whose child runs that command (an argument vector, no shell)
// with the run's input on its standard input, after the run's limits are
// set. A perl one-liner there does what a limit or a restart is there to
// handle: hangs, spins, floods its output, crashes, or ends or stops the
// server it runs under (its parent).
#include "platform/RunServer.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The input as a file read from its start, so that the command may read it
// at its own pace.
bool inputAsStandardInput(const QByteArray& input) {
  const int file = ::memfd_create("input", 0);
  if (file < 0) return false;
  for (qsizetype done = 0; done < input.size();) {
    const ssize_t put = ::write(file, input.constData() + done, size_t(input.size() - done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += put;
  }
  return ::lseek(file, 0, SEEK_SET) == 0 && ::dup2(file, STDIN_FILENO) == STDIN_FILENO;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  char** command = argv + 1;
  return platform::serveRuns([command](const QByteArray& input) {
    if (!inputAsStandardInput(input)) return 126;
    ::execv(command[0], command);
    return 127;
  });
}
