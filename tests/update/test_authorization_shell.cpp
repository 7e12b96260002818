// The privileged shell over the scripted launcher: how a start's outcome
// becomes the answer and error number, when an authorisation is reused,
// and the pipe traffic with a real /bin/sh started as this user.
#include "support/Doubles.h"
#include "update/AuthorizationShell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using platform::PrivilegedStart;

QByteArray updatetestRead(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PrivilegedStart outcome(PrivilegedStart::Status status, int code = 0) {
  PrivilegedStart start;
  start.status = status;
  start.code = code;
  return start;
}

class Recorder : public AuthorizationShell {
public:
  QStringList events;

protected:
  void onCompleted() override {
    events << QStringLiteral("Completed");
    AuthorizationShell::onCompleted();
  }
  void onDataAvailable() override {
    events << QStringLiteral("DataAvailable");
    AuthorizationShell::onDataAvailable();
  }
};

class AuthorizationShellTest : public ::testing::Test {
protected:
  qrxtest::ScriptedPrivileged& launcher() { return *qrxtest::doubles().privileged; }

  // Polls until the tool's output has ended (the test's guard against a hang
  // is the ctest time-out, not a clock).
  static void pollToEnd(AuthorizationShell& shell) {
    while (shell.IsLive()) {
      shell.Poll();
      QThread::msleep(1);
    }
  }
};

TEST_F(AuthorizationShellTest, StartOutcomesBecomeAnswersAndErrorNumbers) {
  struct Case {
    PrivilegedStart answer;
    bool started;
    qint64 error;
  } cases[] = {
      {outcome(PrivilegedStart::Status::Cancelled), false, 0},
      {outcome(PrivilegedStart::Status::Failed, 127), false, 127},
      {outcome(PrivilegedStart::Status::Failed, 2), false, 2},
  };
  for (const Case& c : cases) {
    AuthorizationShell shell;
    launcher().answers.push_back(c.answer);
    EXPECT_EQ(shell.AuthorizeAndExecute(QStringLiteral("/bin/true")), c.started);
    EXPECT_EQ(shell.ErrorNumber(), c.error);
    EXPECT_FALSE(shell.IsLive());
    EXPECT_FALSE(shell.pollTimerActive());
  }

  // Busy: a second start while the first tool is live.
  AuthorizationShell shell;
  ASSERT_TRUE(shell.AuthorizeAndExecute(QStringLiteral("/bin/cat")));
  EXPECT_FALSE(shell.AuthorizeAndExecute(QStringLiteral("/bin/true")));
  EXPECT_EQ(shell.ErrorNumber(), 1);
  EXPECT_EQ(launcher().calls.size(), 4u);  // the busy start asked nobody
  shell.Reset();                           // cat keeps running until its input closes
}

TEST_F(AuthorizationShellTest, AuthorizationIsReusedAfterAnEndAndRenewedAfterCloseOrReset) {
  AuthorizationShell shell;
  ASSERT_TRUE(shell.AuthorizeAndExecute(QStringLiteral("/bin/true")));
  pollToEnd(shell);
  ASSERT_TRUE(shell.AuthorizeAndExecute(QStringLiteral("/bin/true")));
  pollToEnd(shell);
  shell.Close();
  ASSERT_TRUE(shell.AuthorizeAndExecute(QStringLiteral("/bin/true")));
  pollToEnd(shell);
  shell.Reset();
  ASSERT_TRUE(shell.AuthorizeAndExecute(QStringLiteral("/bin/true")));
  pollToEnd(shell);
  ASSERT_EQ(launcher().calls.size(), 4u);
  EXPECT_TRUE(launcher().calls[0].freshAuthorization);
  EXPECT_FALSE(launcher().calls[1].freshAuthorization);
  EXPECT_TRUE(launcher().calls[2].freshAuthorization);
  EXPECT_TRUE(launcher().calls[3].freshAuthorization);
  EXPECT_EQ(launcher().calls[0].elevation, platform::Elevation::Administrator);

  // Credentials are kept only while no authorisation is held.
  AuthorizationShell other(QStringLiteral("u"), QStringLiteral("p"));
  EXPECT_FALSE(other.holdsAuthorization());
  ASSERT_TRUE(other.AuthorizeAndExecute(QStringLiteral("/bin/true")));
  EXPECT_TRUE(other.holdsAuthorization());
  pollToEnd(other);
}

TEST_F(AuthorizationShellTest, WriteAndWriteLineReachTheToolAndOutputOfAnyLengthComesBack) {
  Recorder shell;
  // The tool echoes what it reads, byte for byte, and ends at the end of its input
  // or at the line "end".
  const QString echo = QStringLiteral("while IFS= read -r l; do [ \"$l\" = end ] && exit 0; printf '%s|' \"$l\"; done");
  ASSERT_TRUE(shell.AuthorizeAndExecute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), echo}));
  EXPECT_TRUE(shell.pollTimerActive());

  // A poll with nothing yet: no event, still live, nothing read.
  shell.Poll();
  EXPECT_TRUE(shell.events.isEmpty());
  EXPECT_TRUE(shell.IsLive());
  EXPECT_EQ(shell.Result(), QString());

  shell.Write(QStringLiteral("a"));  // no line end yet: read does not finish
  shell.WriteLine(QStringLiteral("b"));
  shell.WriteLine(QStringLiteral("é"));
  shell.WriteLine(QStringLiteral("end"));
  pollToEnd(shell);
  EXPECT_EQ(shell.Result(), QStringLiteral("ab|é|"));
  ASSERT_GE(shell.events.size(), 2);
  EXPECT_EQ(shell.events.last(), QStringLiteral("Completed"));
  EXPECT_EQ(shell.events[shell.events.size() - 2], QStringLiteral("DataAvailable"));
  EXPECT_EQ(shell.Result(), shell.Result());
  EXPECT_EQ(shell.ReadAll(), QStringLiteral("ab|é|"));
  EXPECT_EQ(shell.ReadAll(), QString());
  EXPECT_EQ(shell.Result(), QString());

  // Polling an ended tool raises Completed again and reads nothing.
  shell.events.clear();
  shell.Poll();
  EXPECT_EQ(shell.events, QStringList{QStringLiteral("Completed")});

  // Writing to an ended tool does nothing.
  shell.Write(QStringLiteral("ignored"));
  EXPECT_EQ(shell.Result(), QString());
}

TEST_F(AuthorizationShellTest, OutputAroundTheReadSizeEndsWithBothEventsInOnePoll) {
  for (const int size : {1023, 1024, 1025, 5000, 200000}) {
    SCOPED_TRACE(size);
    Recorder shell;
    // Written at once, then the tool waits for a line before it ends, so
    // the last poll sees the end without new data or with it, as it falls.
    ASSERT_TRUE(shell.AuthorizeAndExecute(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("head -c %1 /dev/zero | tr '\\0' x; read l").arg(size)}));
    QByteArray got;
    while (got.size() < size) {
      shell.Poll();
      got += shell.ReadAll().toUtf8();
      ASSERT_TRUE(shell.IsLive());
    }
    EXPECT_EQ(got, QByteArray(size, 'x'));
    shell.WriteLine(QString());
    shell.events.clear();
    pollToEnd(shell);
    EXPECT_EQ(shell.events.last(), QStringLiteral("Completed"));
    EXPECT_FALSE(shell.events.contains(QStringLiteral("DataAvailable")));
  }

  // Exactly 1024 bytes and the end already there: one poll reads both and
  // raises DataAvailable, then Completed. The tool closes its output before it
  // leaves its mark, so the mark means the pipe holds everything.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString mark = dir.filePath(QStringLiteral("written"));
  Recorder shell;
  ASSERT_TRUE(shell.AuthorizeAndExecute(
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"), QStringLiteral("head -c 1024 /dev/zero | tr '\\0' y; exec >&- 2>&-; : > \"$0\""), mark}));
  while (!QFileInfo::exists(mark)) QThread::msleep(5);
  shell.Poll();
  EXPECT_EQ(shell.Result(), QString(1024, u'y'));
  EXPECT_EQ(shell.events, (QStringList{QStringLiteral("DataAvailable"), QStringLiteral("Completed")}));
  EXPECT_FALSE(shell.IsLive());
}

TEST_F(AuthorizationShellTest, TheTimerRunsOnlyWhileTheToolIsLive) {
  AuthorizationShell shell;
  EXPECT_FALSE(shell.pollTimerActive());
  ASSERT_TRUE(shell.AuthorizeAndExecute(QStringLiteral("/bin/echo"), {QStringLiteral("hi")}));
  EXPECT_TRUE(shell.pollTimerActive());
  while (shell.pollTimerActive()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(shell.IsLive());
  EXPECT_EQ(shell.ReadAll(), QStringLiteral("hi\n"));
}

TEST_F(AuthorizationShellTest, CloseLeavesTheToolRunning) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString mark = dir.filePath(QStringLiteral("done"));
  {
    AuthorizationShell shell;
    // The tool writes its mark only after the object is gone.
    ASSERT_TRUE(shell.AuthorizeAndExecute(QStringLiteral("/bin/sh"),
                                          {QStringLiteral("-c"), QStringLiteral("sleep 0.3; : > \"$0\""), mark}));
    shell.Close();
    EXPECT_FALSE(shell.pollTimerActive());
    EXPECT_TRUE(shell.IsLive());
    EXPECT_FALSE(shell.AuthorizeAndExecute(QStringLiteral("/bin/true")));
    EXPECT_EQ(shell.ErrorNumber(), 1);
  }
  while (!QFileInfo::exists(mark)) QThread::msleep(20);
  SUCCEED();
}

// The pkexec launcher, with stand-ins for pkexec: one that grants (runs what
// it is given), one whose dialog is dismissed (126), one that refuses (127).
TEST(PrivilegedLauncher, PkexecStartsAtTheMarkerAndTellsCancelFromFailure) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto fake = [&dir](const QString& name, const QByteArray& body) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
  };
  const QString record = dir.filePath(QStringLiteral("argv"));
  const QString granting = fake(QStringLiteral("granting"),
                                "printf '%s\\n' \"$@\" > '" + record.toUtf8() + "'\necho chatter\nexec \"$@\"\n");
  const QStringList arguments = {QStringLiteral("a b'c"), QStringLiteral("$HOME;x")};

  platform::PrivilegedStart start = platform::startElevated(
      QStringLiteral("/bin/sh"),
      QStringList{QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\""), QStringLiteral("tool")} + arguments,
      granting);
  ASSERT_EQ(start.status, platform::PrivilegedStart::Status::Started);
  // The tool's path and arguments follow the fixed text as vector entries.
  const QStringList argv = QString::fromUtf8(updatetestRead(record)).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GE(argv.size(), 4);
  EXPECT_EQ(argv[0], QStringLiteral("/bin/sh"));
  EXPECT_EQ(argv[1], QStringLiteral("-c"));
  EXPECT_EQ(argv.mid(3), (QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                      QStringLiteral("printf '%s|' \"$@\""), QStringLiteral("tool")} +
                          arguments));
  // What came before the marker is dropped; what the tool writes is read.
  QByteArray output = start.early;
  while (true) {
    char chunk[256];
    const ssize_t n = ::read(start.output, chunk, sizeof chunk);
    if (n == 0) break;
    if (n > 0) output.append(chunk, n);
    if (n < 0) QThread::msleep(5);
  }
  EXPECT_EQ(output, QByteArray("a b'c|$HOME;x|"));
  ::close(start.input);
  ::close(start.output);

  struct Case {
    QByteArray body;
    platform::PrivilegedStart::Status status;
    int code;
  } cases[] = {
      {"exit 126\n", platform::PrivilegedStart::Status::Cancelled, 0},
      {"echo 'Not authorized' >&2; exit 127\n", platform::PrivilegedStart::Status::Failed, 127},
      {"exit 1\n", platform::PrivilegedStart::Status::Failed, 1},
  };
  int i = 0;
  for (const Case& c : cases) {
    const platform::PrivilegedStart ended = platform::startElevated(QStringLiteral("/bin/true"), {},
                                                                    fake(QStringLiteral("p%1").arg(i++), c.body));
    EXPECT_EQ(ended.status, c.status) << c.body.constData();
    EXPECT_EQ(ended.code, c.code) << c.body.constData();
    EXPECT_EQ(ended.input, -1);
  }
  EXPECT_EQ(platform::startElevated(QStringLiteral("/bin/true"), {}, dir.filePath(QStringLiteral("none"))).code, 127);
}

}  // namespace
