// Confined runs through the real process service: the input reaches the
// program and its answer comes back, arguments are passed as they are, and
// each limit holds: the wall clock, CPU time, address space, the output
// bound, no socket but a local one without network, and no core file of a
// crash. The stand-in programs are perl one-liners (perl is part of every
// Debian system): each does exactly what a limit is there to stop.
#include "platform/Services.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

using End = platform::ConfinedResult::End;

QString perl() { return QStandardPaths::findExecutable(QStringLiteral("perl")); }

platform::ConfinedRun perlRun(const char* script) {
  platform::ConfinedRun run;
  run.program = perl();
  run.arguments = {QStringLiteral("-e"), QString::fromUtf8(script)};
  return run;
}

platform::ConfinedResult confined(const platform::ConfinedRun& run) {
  platform::installQtServices();
  return platform::processes().runConfined(run);
}

class ConfinedRuns : public testing::Test {
protected:
  void SetUp() override { ASSERT_FALSE(perl().isEmpty()) << "perl is part of every Debian system"; }
};

}  // namespace

TEST_F(ConfinedRuns, InputGoesInAndTheAnswerComesOutUntouched) {
  // Every byte value, more than a pipe holds at once, read back reversed.
  QByteArray input;
  for (int i = 0; i < 300000; ++i) input.append(char(i * 7));
  platform::ConfinedRun run = perlRun("binmode STDIN; binmode STDOUT; local $/; print scalar reverse <STDIN>");
  run.input = input;
  const platform::ConfinedResult result = confined(run);
  EXPECT_EQ(result.end, End::Exited);
  EXPECT_TRUE(result.succeeded());
  QByteArray reversed = input;
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(result.output, reversed);

  // A program that ends without reading its input ends the run, not this
  // process (its pipe closes under the writer).
  platform::ConfinedRun deaf = perlRun("exit 0");
  deaf.input = QByteArray(4 * 1024 * 1024, 'x');
  EXPECT_TRUE(confined(deaf).succeeded());

  platform::ConfinedRun words = perlRun("print join('|', @ARGV); print STDERR 'note'; exit 3");
  words.arguments << QStringLiteral("a;b") << QStringLiteral("$HOME") << QStringLiteral("*") << QString();
  const platform::ConfinedResult told = confined(words);
  EXPECT_EQ(told.end, End::Exited);
  EXPECT_EQ(told.exitCode, 3);
  EXPECT_FALSE(told.succeeded());
  EXPECT_EQ(told.output, "a;b|$HOME|*|") << "nothing is interpreted by a shell";
  EXPECT_EQ(told.errorOutput, "note");

  platform::ConfinedRun setting = perlRun("print qq($ENV{QRX_PROBE_SETTING}|), Cwd::getcwd()");
  setting.arguments.prepend(QStringLiteral("-MCwd"));
  setting.environment << QStringLiteral("QRX_PROBE_SETTING=a=b");
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  setting.workingDirectory = folder.path();
  EXPECT_EQ(confined(setting).output, "a=b|" + QDir(folder.path()).canonicalPath().toUtf8());
}

TEST_F(ConfinedRuns, EachLimitEndsTheRun) {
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
  };
  for (const Case& c : cases) {
    platform::ConfinedRun run = perlRun(c.script);
    c.limit(run);
    const platform::ConfinedResult result = confined(run);
    EXPECT_EQ(result.end, c.end) << c.name;
    EXPECT_FALSE(result.succeeded()) << c.name;
  }
  platform::ConfinedRun missing;
  missing.program = QStringLiteral("/nonexistent/program");
  EXPECT_EQ(confined(missing).end, End::NotStarted);
}

TEST_F(ConfinedRuns, AnAddressSpaceLimitStopsALargeAllocation) {
  // 64 MB in one string: fine without a limit, out of memory under 32 MB
  // (perl itself starts in less). Time enough for a busy machine.
  platform::ConfinedRun unlimited = perlRun("my $x = 'a' x (64 * 1024 * 1024); print length $x");
  unlimited.timeoutMs = 120000;
  EXPECT_EQ(confined(unlimited).output, "67108864");
  platform::ConfinedRun limited = unlimited;
  limited.memoryBytes = 32 * 1024 * 1024;
  const platform::ConfinedResult result = confined(limited);
  EXPECT_FALSE(result.succeeded());
  EXPECT_TRUE(result.output.isEmpty());
}

TEST_F(ConfinedRuns, WithoutNetworkOnlyLocalSocketsOpen) {
  const char* tcp = "socket(my $s, PF_INET, SOCK_STREAM, 0) ? exit 0 : exit 3";
  const char* udp6 = "socket(my $s, PF_INET6, SOCK_DGRAM, 0) ? exit 0 : exit 3";
  const char* local = "socket(my $s, PF_UNIX, SOCK_STREAM, 0) ? exit 0 : exit 3";
  const auto exitCode = [](const char* script, bool network) {
    platform::ConfinedRun run = perlRun(script);
    run.arguments.prepend(QStringLiteral("-MSocket"));
    run.network = network;
    const platform::ConfinedResult result = confined(run);
    EXPECT_EQ(result.end, End::Exited) << script << " " << result.errorOutput.toStdString();
    return result.exitCode;
  };
  EXPECT_EQ(exitCode(tcp, true), 0);
  EXPECT_EQ(exitCode(tcp, false), 3);
  EXPECT_EQ(exitCode(udp6, false), 3);
  EXPECT_EQ(exitCode(local, false), 0);
}

TEST_F(ConfinedRuns, ACrashLeavesNoCoreFile) {
  // Core files are allowed to this process, and would be written into the
  // child's working folder ("core" is the kernel's default pattern): the
  // run's own limit is what keeps the folder empty.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &saved), 0);
  rlimit allowed = saved;
  allowed.rlim_cur = saved.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &allowed), 0);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  platform::ConfinedRun run = perlRun("kill 'SEGV', $$; sleep 5");
  run.workingDirectory = folder.path();
  const platform::ConfinedResult result = confined(run);
  setrlimit(RLIMIT_CORE, &saved);
  EXPECT_EQ(result.end, End::Crashed);
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}
