// What the tests of run servers share: the stand-in server of the test
// build (tests/helpers/served_standin.cpp, whose runs run a command given
// on its command line), and the processes this test process started, among
// them the servers it keeps running.
#pragma once

#include <QList>
#include <QString>

namespace qrxtest {

// The stand-in run server's path.
QString servedStandIn();

// The running children of this process whose program is that file.
QList<qint64> childProcesses(const QString& program);

// Whether the process ends (is gone, or dead and not yet reaped) within a
// few seconds: a process killed with others is not gone at once.
bool processEnds(qint64 pid);

}  // namespace qrxtest
