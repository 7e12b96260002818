// Served runs' own cases, on the stand-in run server of the test build
// (what they share with confined runs is in test_confined_runs.cpp): a
// program that never says it is ready serves nothing, a server that died
// is started again, one that breaks off during a run is asked once more,
// one that stops answering is killed with its children, and callers on
// several threads share one server.
#include "PerlRuns.h"

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

using namespace perlruns;

namespace {

using End = platform::ConfinedResult::End;

platform::ConfinedRun servedPerl(const QString& script, const QByteArray& data = QByteArray()) {
  return perlRun(Way::Served, script, data);
}

platform::ConfinedResult served(const platform::ConfinedRun& run) { return runIn(Way::Served, run); }

QString quoted(const QString& path) { return u'\'' + path + u'\''; }

class ServedRuns : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(perl().isEmpty()) << "perl is part of every Debian system";
    platform::installQtServices();
  }
};

}  // namespace

TEST_F(ServedRuns, AProgramThatNeverSaysItIsReadyServesNothing) {
  platform::ConfinedRun notAServer;
  notAServer.program = QStandardPaths::findExecutable(QStringLiteral("true"));
  ASSERT_FALSE(notAServer.program.isEmpty());
  EXPECT_EQ(served(notAServer).end, End::NotStarted);
  EXPECT_TRUE(qrxtest::childProcesses(notAServer.program).isEmpty()) << "nothing is left of it";
}

TEST_F(ServedRuns, AServerThatDiedIsStartedAgain) {
  const platform::ConfinedRun run = servedPerl(QString());
  const qint64 first = serverOf(run);
  ASSERT_GT(first, 0);
  EXPECT_EQ(qrxtest::childProcesses(run.program), QList<qint64>{first});
  ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
  const qint64 second = serverOf(run);
  EXPECT_GT(second, 0);
  EXPECT_NE(second, first);
  EXPECT_EQ(qrxtest::childProcesses(run.program), QList<qint64>{second});
}

TEST_F(ServedRuns, AServerThatBreaksOffDuringARunIsAskedOnceMore) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The first child ends its server; the one after it answers.
  const QString mark = quoted(folder.filePath(QStringLiteral("asked")));
  const platform::ConfinedRun run = servedPerl(QStringLiteral("if (!-e %1) { open(my $f, '>', %1); "
                                                              "kill 'KILL', getppid(); sleep 5 } print 'again'")
                                                   .arg(mark));
  const qint64 first = serverOf(run);
  const platform::ConfinedResult result = served(run);
  EXPECT_TRUE(result.succeeded());
  EXPECT_EQ(result.output, "again");
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("asked"))));
  EXPECT_NE(serverOf(run), first);

  // A server that breaks off every time: the run counts as a crash.
  platform::ConfinedRun always = servedPerl(QStringLiteral("kill 'KILL', getppid(); sleep 5"));
  EXPECT_EQ(served(always).end, End::Crashed);
}

TEST_F(ServedRuns, AServerThatStopsAnsweringIsKilledWithItsChildren) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The child stops its server, then waits: the run outlasts its time and
  // the grace the server has to answer.
  const QString mark = folder.filePath(QStringLiteral("child"));
  platform::ConfinedRun run = servedPerl(
      QStringLiteral("open(my $f, '>', %1); print $f $$; close $f; kill 'STOP', getppid(); sleep 60")
          .arg(quoted(mark)));
  run.timeoutMs = 300;
  const qint64 stopped = serverOf(run);
  EXPECT_EQ(served(run).end, End::TimedOut);

  QFile written(mark);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const qint64 child = written.readAll().toLongLong();
  ASSERT_GT(child, 0);
  EXPECT_TRUE(qrxtest::processEnds(stopped));
  EXPECT_TRUE(qrxtest::processEnds(child)) << "the server's child goes with it";
  const qint64 next = serverOf(run);
  EXPECT_GT(next, 0);
  EXPECT_NE(next, stopped);
}

TEST_F(ServedRuns, CallersOnSeveralThreadsShareOneServer) {
  const platform::ConfinedRun echo = servedPerl(QStringLiteral("local $/; print scalar reverse <STDIN>"));
  const QByteArray script = echo.input;
  constexpr int kCallers = 4;
  constexpr int kRuns = 5;
  std::array<QList<QByteArray>, kCallers> answers;
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c)
    callers.emplace_back([&, c] {
      for (int r = 0; r < kRuns; ++r) {
        platform::ConfinedRun run = echo;
        run.input = script + QByteArray::number(c) + "-" + QByteArray::number(r) + QByteArray(100000 * (r + 1), 'x');
        answers[c] << served(run).output;
      }
    });
  for (std::thread& caller : callers) caller.join();
  for (int c = 0; c < kCallers; ++c) {
    ASSERT_EQ(answers[c].size(), kRuns);
    for (int r = 0; r < kRuns; ++r) {
      QByteArray expected = QByteArray::number(c) + "-" + QByteArray::number(r) + QByteArray(100000 * (r + 1), 'x');
      std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(answers[c][r], expected) << c << "/" << r;
    }
  }
  EXPECT_EQ(qrxtest::childProcesses(echo.program).size(), 1);
}
