// Runs of perl one-liners through the real process service, confined
// (a process of their own) or served (the stand-in run server of the test
// build, whose child runs perl): each does exactly what a limit or a
// restart is there to handle. perl is part of every Debian system.
#pragma once

#include "support/RunServers.h"

#include "platform/Services.h"

#include <QStandardPaths>
#include <QString>

namespace perlruns {

enum class Way { Confined, Served };

inline QString perl() { return QStandardPaths::findExecutable(QStringLiteral("perl")); }

// What the stand-in's child runs: the script on the input's first line.
inline constexpr char kRunScript[] = "my $script = <STDIN>; eval $script; if ($@) { print STDERR $@; exit 99 }";

// The script run that way, with the data it may read on its standard
// input; arguments added to the run reach it in @ARGV.
inline platform::ConfinedRun perlRun(Way way, const QString& script, const QByteArray& data = QByteArray()) {
  platform::ConfinedRun run;
  if (way == Way::Confined) {
    run.program = perl();
    run.arguments = {QStringLiteral("-e"), script};
    run.input = data;
  } else {
    run.program = qrxtest::servedStandIn();
    run.arguments = {perl(), QStringLiteral("-e"), QString::fromLatin1(kRunScript)};
    run.input = script.toUtf8() + '\n' + data;
  }
  return run;
}

// Through the process service of the test: a served run's server lives as
// long as that service.
inline platform::ConfinedResult runIn(Way way, const platform::ConfinedRun& run) {
  return way == Way::Confined ? platform::processes().runConfined(run) : platform::processes().runServed(run);
}

// The id of the server that serves such runs, as a child of it sees it.
inline qint64 serverOf(platform::ConfinedRun run) {
  run.input = "print getppid()\n";
  return runIn(Way::Served, run).output.toLongLong();
}

}  // namespace perlruns
