// Confined and served runs through the real process service, each test
// run both ways: the input reaches the program and its answer comes back,
// arguments are passed as they are, and each limit holds: the wall clock,
// CPU time, memory, the output bound, no socket but a local one without
// network, and no core file of a crash. A served run's limits end its
// child, and the same server answers the next run.
#include "PerlRuns.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace perlruns;

namespace {

using End = platform::ConfinedResult::End;

class Runs : public testing::TestWithParam<Way> {
protected:
  void SetUp() override {
    ASSERT_FALSE(perl().isEmpty()) << "perl is part of every Debian system";
    platform::installQtServices();
  }
  platform::ConfinedRun perlRun(const QString& script, const QByteArray& data = QByteArray()) const {
    return perlruns::perlRun(GetParam(), script, data);
  }
  platform::ConfinedResult run(const platform::ConfinedRun& r) const { return runIn(GetParam(), r); }
};

}  // namespace

TEST_P(Runs, InputGoesInAndTheAnswerComesOutUntouched) {
  // Every byte value, more than a pipe or a socket holds at once, read back
  // reversed.
  QByteArray input;
  for (int i = 0; i < 300000; ++i) input.append(char(i * 7));
  const platform::ConfinedResult result = run(
      perlRun(QStringLiteral("binmode STDIN; binmode STDOUT; local $/; print scalar reverse <STDIN>"), input));
  EXPECT_EQ(result.end, End::Exited);
  EXPECT_TRUE(result.succeeded());
  QByteArray reversed = input;
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(result.output, reversed);

  // A program that ends without reading its input ends the run, not this
  // process (its pipe closes under the writer).
  EXPECT_TRUE(run(perlRun(QStringLiteral("exit 0"), QByteArray(4 * 1024 * 1024, 'x'))).succeeded());

  platform::ConfinedRun words = perlRun(QStringLiteral("print join('|', @ARGV); print STDERR 'note'; exit 3"));
  words.arguments << QStringLiteral("a;b") << QStringLiteral("$HOME") << QStringLiteral("*") << QString();
  const platform::ConfinedResult told = run(words);
  EXPECT_EQ(told.end, End::Exited);
  EXPECT_EQ(told.exitCode, 3);
  EXPECT_FALSE(told.succeeded());
  EXPECT_EQ(told.output, "a;b|$HOME|*|") << "nothing is interpreted by a shell";
  EXPECT_EQ(told.errorOutput, "note");

  platform::ConfinedRun setting = perlRun(QStringLiteral("use Cwd; print qq($ENV{QRX_PROBE_SETTING}|), Cwd::getcwd()"));
  setting.environment << QStringLiteral("QRX_PROBE_SETTING=a=b");
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  setting.workingDirectory = folder.path();
  EXPECT_EQ(run(setting).output, "a=b|" + QDir(folder.path()).canonicalPath().toUtf8());
}

TEST_P(Runs, EachLimitEndsTheRun) {
  struct Case {
    const char* name;
    const char* script;
    std::function<void(platform::ConfinedRun&)> limit;
    End end;
  };
  const std::vector<Case> cases = {
      {"outlasts its time", "sleep 60", [](platform::ConfinedRun& r) { r.timeoutMs = 300; }, End::TimedOut},
      {"spins past its CPU time", "1 while 1",
       [](platform::ConfinedRun& r) {
         r.cpuSeconds = 1;
         r.timeoutMs = 120000;
       },
       End::Crashed},
      {"writes past its output bound", "print 'y' x 65536 while 1",
       [](platform::ConfinedRun& r) { r.maxOutputBytes = 1 << 20; }, End::TooMuchOutput},
      {"writes past its bound on error output", "print STDERR 'y' x 65536 while 1",
       [](platform::ConfinedRun& r) { r.maxOutputBytes = 1 << 20; }, End::TooMuchOutput},
      {"dies by a signal", "kill 'SEGV', $$; sleep 5", [](platform::ConfinedRun&) {}, End::Crashed},
  };
  const bool served = GetParam() == Way::Served;
  const qint64 server = served ? serverOf(perlRun(QString())) : 0;
  if (served) {
    ASSERT_GT(server, 0);
  }
  for (const Case& c : cases) {
    platform::ConfinedRun limited = perlRun(QString::fromUtf8(c.script));
    c.limit(limited);
    const platform::ConfinedResult result = run(limited);
    EXPECT_EQ(result.end, c.end) << c.name;
    EXPECT_FALSE(result.succeeded()) << c.name;
    EXPECT_LE(result.output.size(), limited.maxOutputBytes) << c.name;
    EXPECT_LE(result.errorOutput.size(), limited.maxOutputBytes) << c.name;
    if (served) {
      EXPECT_EQ(serverOf(limited), server) << c.name << ": the same server answers the next run";
    }
  }

  platform::ConfinedRun missing = perlRun(QString());
  missing.program = QStringLiteral("/nonexistent/program");
  EXPECT_EQ(run(missing).end, End::NotStarted);
}

TEST_P(Runs, AMemoryLimitStopsALargeAllocation) {
  // 64 MB in one string, held a moment: fine without a limit, too much
  // under 32 MB (perl itself starts in less). A sanitized server watches
  // its child's resident memory rather than limiting its address space.
  // Time enough for a busy machine.
  platform::ConfinedRun unlimited = perlRun(
      QStringLiteral("my $x = 'a' x (64 * 1024 * 1024); select(undef, undef, undef, 0.3); print length $x"));
  unlimited.timeoutMs = 120000;
  EXPECT_EQ(run(unlimited).output, "67108864");
  platform::ConfinedRun limited = unlimited;
  limited.memoryBytes = 32 * 1024 * 1024;
  const platform::ConfinedResult result = run(limited);
  EXPECT_FALSE(result.succeeded());
  EXPECT_TRUE(result.output.isEmpty());
}

TEST_P(Runs, WithoutNetworkOnlyLocalSocketsOpen) {
  const auto exitCode = [this](const char* script, bool network) {
    platform::ConfinedRun r = perlRun(QStringLiteral("use Socket; ") + QString::fromUtf8(script));
    r.network = network;
    const platform::ConfinedResult result = run(r);
    EXPECT_EQ(result.end, End::Exited) << script << " " << result.errorOutput.toStdString();
    return result.exitCode;
  };
  const char* tcp = "socket(my $s, PF_INET, SOCK_STREAM, 0) ? exit 0 : exit 3";
  EXPECT_EQ(exitCode(tcp, true), 0);
  EXPECT_EQ(exitCode(tcp, false), 3);
  EXPECT_EQ(exitCode("socket(my $s, PF_INET6, SOCK_DGRAM, 0) ? exit 0 : exit 3", false), 3);
  EXPECT_EQ(exitCode("socket(my $s, PF_UNIX, SOCK_STREAM, 0) ? exit 0 : exit 3", false), 0);
}

TEST_P(Runs, ACrashLeavesNoCoreFile) {
  // Core files are allowed to this process (so to a server it starts), and
  // would be written into the child's working folder ("core" is the
  // kernel's default pattern): the run's own limit keeps the folder empty.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &saved), 0);
  rlimit allowed = saved;
  allowed.rlim_cur = saved.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &allowed), 0);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  platform::ConfinedRun crashing = perlRun(QStringLiteral("kill 'SEGV', $$; sleep 5"));
  crashing.workingDirectory = folder.path();
  const platform::ConfinedResult result = run(crashing);
  setrlimit(RLIMIT_CORE, &saved);
  EXPECT_EQ(result.end, End::Crashed);
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothWays, Runs, testing::Values(Way::Confined, Way::Served),
                         [](const testing::TestParamInfo<Way>& info) {
                           return info.param == Way::Confined ? "Confined" : "Served";
                         });
