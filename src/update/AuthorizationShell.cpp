/*
 * Starts a tool with the requested rights and keeps the pipes to it, one run at a time. A
 * successful start sets the live flag and a timer, whose ticks call Poll to move output into a
 * shared byte buffer until the pipe ends or fails. Result decodes that buffer and ReadAll also
 * empties it; otherwise output of successive runs adds up. Giving up the authorisation stops the
 * timer but leaves the pipes open.
 */
#include "update/AuthorizationShell.h"

#include <QTimer>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

AuthorizationShell::AuthorizationShell() = default;

AuthorizationShell::AuthorizationShell(const QString& userName, const QString& password) {
  SetUsernameAndPassword(userName, password);
}

AuthorizationShell::~AuthorizationShell() {
  release();
  closePipes();  // the tool keeps running; nothing more is read from it
}

void AuthorizationShell::SetUsernameAndPassword(const QString& userName, const QString& password) {
  if (!authorized) usernamePassword = std::make_pair(userName, password);
}

bool AuthorizationShell::AuthorizeAndExecute(const QString& toolPath, const QStringList& arguments) {
  if (zIsLive) {
    errNum = 1;
    return false;
  }
  const platform::PrivilegedStart started = platform::privileged().start(toolPath, arguments, mElevation, !authorized);
  if (started.status != platform::PrivilegedStart::Status::Started) {
    errNum = started.status == platform::PrivilegedStart::Status::Cancelled ? 0 : started.code;
    return false;
  }
  authorized = true;
  // Reset clears the live flag without closing the pipes, so an earlier run's descriptors may
  // still be open here and would leak when overwritten.
  closePipes();
  input = started.input;
  output = started.output;
  pid = started.pid;
  buffer += started.early;
  zIsLive = true;
  errNum = 0;
  if (!zPollTimer) {
    zPollTimer = std::make_unique<QTimer>();
    zPollTimer->setInterval(10);
    connect(zPollTimer.get(), &QTimer::timeout, this, &AuthorizationShell::pHandlePollTimerAction);
  }
  zPollTimer->start();
  return true;
}

void AuthorizationShell::Poll() {
  QByteArray fresh;
  if (zIsLive) {
    char chunk[1024];
    while (true) {
      const ssize_t n = ::read(output, chunk, sizeof chunk);
      if (n > 0) fresh.append(chunk, n);
      // Only a full chunk calls for another read: with 2500 bytes waiting the reads give 1024,
      // 1024 and 452, and the short one ends the loop with the tool still live.
      if (n == sizeof chunk) continue;
      if (n == 0) {
        zIsLive = false;  // the end of the output
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        errNum = errno;
        zIsLive = false;
      }
      break;
    }
    if (!zIsLive) {
      closePipes();
      int status = 0;
      // The test on pid matters: waitpid takes -1 as any child and could reap one that belongs to
      // other code.
      if (pid > 0) ::waitpid(pid_t(pid), &status, WNOHANG);  // no zombie when it has ended
    }
  }
  // The buffer is filled before either handler runs, so the last output is readable on completion.
  buffer += fresh;
  if (!fresh.isEmpty()) onDataAvailable();
  if (!zIsLive) onCompleted();
}

QString AuthorizationShell::ReadAll() {
  const QString text = Result();
  buffer.clear();
  return text;
}

QString AuthorizationShell::Result() const { return QString::fromUtf8(buffer); }

void AuthorizationShell::Write(const QString& text) {
  if (!zIsLive || input < 0) return;
  const QByteArray bytes = text.toUtf8();
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(input, bytes.constData() + done, size_t(bytes.size() - done));
    if (n > 0) {
      done += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // a full pipe or a tool that stopped reading: what fits is sent
    }
  }
}

void AuthorizationShell::WriteLine(const QString& text) { Write(text + u'\n'); }

void AuthorizationShell::Reset() {
  release();
  errNum = 0;
  zIsLive = false;
  buffer.clear();
}

void AuthorizationShell::Close() { release(); }

bool AuthorizationShell::pollTimerActive() const { return zPollTimer && zPollTimer->isActive(); }

void AuthorizationShell::release() {
  if (zPollTimer) {
    zPollTimer->stop();
    zPollTimer.reset();
  }
  authorized = false;
}

void AuthorizationShell::closePipes() {
  if (input >= 0) ::close(input);
  if (output >= 0) ::close(output);
  // The -1 makes a second call harmless; the old numbers may by then belong to other files.
  input = output = -1;
}

void AuthorizationShell::pHandlePollTimerAction() {
  if (IsLive()) Poll();
  // Handlers run by Poll may have started another tool or released the timer, so both are tested
  // afresh.
  if (!IsLive() && zPollTimer) zPollTimer->stop();
}
