// Starting a tool that must outlive the application, with administrator
// rights when it needs them (the updater's file moves). The tool runs in a
// session of its own (setsid), so neither the end of the application nor
// its terminal stops it, and it is not a QProcess, which would kill it.
// Both pipe ends kept by the caller are non-blocking and close on exec.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

struct PrivilegedStart {
  enum class Status { Started, Cancelled, Failed };
  Status status = Status::Failed;
  int code = 0;      // when failed: the launcher's exit status or errno
  int input = -1;    // write end of the tool's standard input
  int output = -1;   // read end of the tool's standard output and error output
  long pid = -1;     // the launched process
  QByteArray early;  // output that arrived with the start marker
};

// How a tool is started: with administrator rights (pkexec) or as the user
// who runs the application. Credentials are never passed: polkit asks.
enum class Elevation { Administrator, ThisUser };

class PrivilegedExecution {
public:
  virtual ~PrivilegedExecution() = default;
  // freshAuthorization: the caller holds no authorisation from an earlier
  // start. polkit keeps or drops a granted right by its own rules, so the
  // Linux launchers ask the same way either way.
  virtual PrivilegedStart start(const QString& program, const QStringList& arguments, Elevation elevation,
                                bool freshAuthorization) = 0;
};

// Starts the program with its argument vector, detached, as this user.
PrivilegedStart startDetached(const QString& program, const QStringList& arguments);

// Starts the program through pkexec, which asks for the administrator's
// password only after it has started: a fixed shell text prints a marker
// line once the rights are granted, then runs the program. The start is
// known at the marker; pkexec exiting 126 is a dismissed dialog, any other
// end a failure with its code (127: refused, nobody to ask, or no pkexec).
// The wait serves events and gives up after waitMs (failure, code -1).
PrivilegedStart startElevated(const QString& program, const QStringList& arguments,
                              const QString& pkexecPath = QStringLiteral("/usr/bin/pkexec"), int waitMs = 300000);

// The Linux implementation: pkexec for Administrator, startDetached otherwise.
class LinuxPrivilegedExecution : public PrivilegedExecution {
public:
  PrivilegedStart start(const QString& program, const QStringList& arguments, Elevation elevation,
                        bool freshAuthorization) override;
};

PrivilegedExecution& privileged();
std::shared_ptr<PrivilegedExecution> installPrivileged(std::shared_ptr<PrivilegedExecution> service);

}  // namespace platform
