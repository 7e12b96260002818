// The immutable attribute of a test's file or folder (see ImmutableFiles.h).
#include "support/ImmutableFiles.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qrxtest {

namespace {

// Sets or clears FS_IMMUTABLE_FL on path; 0, else the system's errno.
int changeFlag(const QString& path, bool immutable) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  int flags = 0;
  int result = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? 0 : errno;
  if (result == 0) {
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    result = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 ? 0 : errno;
  }
  ::close(fd);
  return result;
}

}  // namespace

ImmutableFlag::ImmutableFlag(const QString& path) : mPath(path) {
  const int refusal = changeFlag(path, true);
  mSet = refusal == 0;
  if (!mSet)
    mRefused = QStringLiteral("the file system refuses the immutable attribute on %1: %2")
                   .arg(path, QString::fromLocal8Bit(std::strerror(refusal)));
}

ImmutableFlag::~ImmutableFlag() {
  if (mSet) changeFlag(mPath, false);
}

}  // namespace qrxtest
