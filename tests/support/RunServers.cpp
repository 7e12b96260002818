// Run servers in the tests (see RunServers.h), found through /proc.
#include "support/RunServers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <unistd.h>

namespace qrxtest {
namespace {

// The fields of /proc/<pid>/stat after the program's name, which may hold
// blanks and parentheses itself: state first, then the parent's id.
QList<QByteArray> statFields(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray line = stat.readAll();
  const qsizetype nameEnd = line.lastIndexOf(')');
  if (nameEnd < 0) return {};
  return line.mid(nameEnd + 2).split(' ');
}

}  // namespace

QString servedStandIn() { return QStringLiteral(QRX_SERVED_STANDIN_PROGRAM); }

QList<qint64> childProcesses(const QString& program) {
  const QString wanted = QFileInfo(program).canonicalFilePath();
  QList<qint64> found;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 2 || fields[1].toLongLong() != ::getpid() || fields[0] == "Z") continue;
    if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == wanted) found << pid;
  }
  return found;
}

bool processEnds(qint64 pid) {
  QDeadlineTimer patience(10000);
  for (;;) {
    const QList<QByteArray> fields = statFields(pid);
    if (fields.isEmpty() || fields[0] == "Z" || fields[0] == "X") return true;
    if (patience.hasExpired()) return false;
    QThread::msleep(5);
  }
}

}  // namespace qrxtest
