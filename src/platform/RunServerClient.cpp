// The program's end of a run server (see RunServerClient.h).
#include "platform/RunServerClient.h"

#include "platform/ConfinedRunner.h"
#include "platform/RunServerWire.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

using runserver::Transfer;
using End = ConfinedResult::End;

// A server has this long to get ready: a start on a busy machine is slow,
// and says nothing of the runs it will serve.
constexpr int kStartMs = 20000;
// Beyond a run's own time, what the server may take to end its child and
// send back the output.
constexpr int kAnswerGraceMs = 3000;

// Texts for posix_spawn: the list of pointers points into bytes.
class CStrings {
public:
  explicit CStrings(std::vector<QByteArray> texts) : mTexts(std::move(texts)) {
    // The pointers refer to buffers that mTexts owns, so the texts are taken over first and not
    // changed after this loop. A CStrings must stay alive until the posix_spawn call that reads
    // through get() has returned.
    for (QByteArray& text : mTexts) mPointers.push_back(text.data());
    // posix_spawn is given no count: it finds the end of an argument or environment list by this
    // null pointer.
    mPointers.push_back(nullptr);
  }
  char* const* get() { return mPointers.data(); }

private:
  std::vector<QByteArray> mTexts;
  std::vector<char*> mPointers;
};

// Signals a program may have set to be ignored, which an ignoring would
// survive exec: the server starts with each one's default.
sigset_t signalsToDefault() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM})
    sigaddset(&set, signal);
  return set;
}

}  // namespace

RunServerClient::RunServerClient(const ConfinedRun& command) : mCommand(command) {}

RunServerClient::~RunServerClient() {
  // Taking the lock makes destruction wait for a run in progress on another thread, which still
  // uses the connection that stop() closes.
  QMutexLocker lock(&mMutex);
  stop();
}

void RunServerClient::start() {
  QMutexLocker lock(&mMutex);
  // A failed launch is not reported here: it leaves mPid at -1, so the next run() finds no server
  // and tries again.
  if (!running()) launch();
}

ConfinedResult RunServerClient::run(const ConfinedRun& run) {
  // The lock is held for the whole exchange, since the connection carries one run at a time. Time
  // spent waiting for it does not count against the run, whose deadline is set in exchange().
  QMutexLocker lock(&mMutex);
  // A broken exchange stops the server, so the second pass finds running() false and launches a
  // new one. Only a break is tried again: a timeout returns at once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!running() && !launch()) return ConfinedResult();
    if (!greeted()) {
      stop();
      return ConfinedResult();
    }
    ConfinedResult result;
    switch (exchange(run, result)) {
      case Exchange::Answered: return result;
      case Exchange::TimedOut:
        // The late reply could still arrive on this connection and be taken for the answer to the
        // next run, so the server is ended with it.
        stop();
        result = ConfinedResult();
        result.end = End::TimedOut;
        return result;
      case Exchange::Broken: stop(); break;
    }
  }
  ConfinedResult broken;
  broken.end = End::Crashed;
  return broken;
}

bool RunServerClient::running() {
  // Without this check waitpid(-1) would wait for any child of the program and could take the exit
  // status of an unrelated one.
  if (mPid <= 0) return false;
  int status = 0;
  // With WNOHANG, 0 means that the child still lives. Its pid means that it ended and has just
  // been reaped, so mPid must be forgotten before the system gives the number to another process.
  if (::waitpid(mPid, &status, WNOHANG) == 0) return true;
  // It ended (or is not this process's child any more): what is left of
  // its group ends with it, its children being bound to it.
  ::close(mConnection);
  mConnection = -1;
  mPid = -1;
  mGreeted = false;
  return false;
}

bool RunServerClient::launch() {
  int ends[2];
  // Close-on-exec keeps both ends out of other programs started meanwhile, which would hold the
  // connection open. The dup2 copies made below lose the flag and so reach the server. This
  // process closes ends[1] after the spawn, so that a server's death shows as a closed connection.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  // The path is made absolute because the child changes to the working folder before it executes
  // the program: "bin/server" would be looked up from there.
  const QString program = QFileInfo(mCommand.program).absoluteFilePath();
  std::vector<QByteArray> arguments{QFile::encodeName(program)};
  for (const QString& argument : mCommand.arguments) arguments.push_back(argument.toLocal8Bit());
  std::vector<QByteArray> variables;
  for (const QString& variable : ConfinedRunner::environmentOf(mCommand.environment).toStringList())
    variables.push_back(variable.toLocal8Bit());
  CStrings argv(std::move(arguments));
  CStrings envp(std::move(variables));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  const QByteArray folder = QFile::encodeName(mCommand.workingDirectory);
  if (!folder.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Group 0 makes the server the leader of a new group whose number is its own pid, which is what
  // stop() relies on when it signals -mPid.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  // A signal mask survives exec, so signals blocked in the calling thread would otherwise stay
  // blocked in the server.
  posix_spawnattr_setsigmask(&attributes, &none);
  const sigset_t defaults = signalsToDefault();
  posix_spawnattr_setsigdefault(&attributes, &defaults);

  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, argv.get()[0], &actions, &attributes, argv.get(), envp.get());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  // posix_spawn returns the error number itself rather than -1 with errno.
  if (failed != 0) {
    ::close(ends[0]);
    return false;
  }
  mPid = pid;
  mConnection = ends[0];
  mGreeted = false;
  return true;
}

bool RunServerClient::greeted() {
  if (mGreeted) return true;
  QByteArray hello(runserver::kHelloSize, '\0');
  // The greeting is awaited once for each server started, on its own time limit, so a slow start
  // takes nothing from the first run's time. Exactly kHelloSize bytes are read, leaving what
  // follows for exchange().
  const Transfer heard = runserver::receive(mConnection, hello.data(), hello.size(), QDeadlineTimer(kStartMs));
  mGreeted = heard == Transfer::Done && hello == QByteArray(runserver::kHello);
  return mGreeted;
}

RunServerClient::Exchange RunServerClient::exchange(const ConfinedRun& run, ConfinedResult& result) {
  // One deadline covers sending, working and answering: a run of 2000 ms gets 5000 ms in all.
  const QDeadlineTimer deadline(qint64(qMax(1, run.timeoutMs)) + kAnswerGraceMs);
  const auto failed = [](Transfer t) { return t == Transfer::TimedOut ? Exchange::TimedOut : Exchange::Broken; };
  Transfer t = runserver::send(mConnection, runserver::writeRequest(runserver::requestOf(run)), deadline);
  if (t == Transfer::Done) t = runserver::send(mConnection, run.input, deadline);
  if (t != Transfer::Done) return failed(t);
  QByteArray header(runserver::kReplySize, '\0');
  int files[runserver::kReplyDescriptors];
  // The call sets both entries of files to -1 before anything else, so the closing loop below
  // holds for a failed transfer too.
  t = runserver::receiveWithDescriptors(mConnection, header.data(), header.size(), files, deadline);
  // The lengths are checked against the run's own bound before readFile() allocates buffers of
  // those sizes.
  const std::optional<runserver::Reply> reply = t == Transfer::Done ? runserver::readReply(header, run.maxOutputBytes)
                                                                    : std::nullopt;
  const bool read = reply && files[0] >= 0 && files[1] >= 0 &&
                    runserver::readFile(files[0], result.output, reply->outputBytes) &&
                    runserver::readFile(files[1], result.errorOutput, reply->errorBytes);
  // Descriptors may have arrived even when the transfer then failed, so they are closed before any
  // of the returns below.
  for (int file : files)
    if (file >= 0) ::close(file);
  if (t != Transfer::Done) return failed(t);
  if (!read) return Exchange::Broken;
  result.end = reply->end;
  result.exitCode = reply->exitCode;
  return Exchange::Answered;
}

void RunServerClient::stop() {
  if (mConnection >= 0) ::close(mConnection);
  mConnection = -1;
  if (mPid > 0) {
    ::kill(-mPid, SIGKILL);
    // Waiting reaps the killed server, which would otherwise remain as a zombie. A signal caught
    // meanwhile only interrupts the wait, so it is resumed.
    while (::waitpid(mPid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  mPid = -1;
  mGreeted = false;
}

}  // namespace platform
