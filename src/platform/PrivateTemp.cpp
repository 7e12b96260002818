// The process's private temporary folder (see PrivateTemp.h).
#include "platform/PrivateTemp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace platform {

namespace {

// Made once, on first use; a static so that it is removed at exit.
QTemporaryDir* folder() {
  static const std::unique_ptr<QTemporaryDir> dir = [] {
    // The application's name, kept to one plain path component.
    QString name;
    for (QChar c : QCoreApplication::applicationName())
      if (c.isLetterOrNumber() || c == u'-' || c == u'_') name += c;
    if (name.isEmpty()) name = QStringLiteral("qrx");
    // mkdtemp makes the folder with mode 0700 whatever the umask.
    auto made = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral("-XXXXXX"));
    return made->isValid() ? std::move(made) : nullptr;
  }();
  return dir.get();
}

}  // namespace

QString privateTempFolder() {
  QTemporaryDir* dir = folder();
  return dir ? dir->path() : QString();
}

QString privateTempFileTemplate(const QString& pattern) {
  const QString path = privateTempFolder();
  return path.isEmpty() ? QString() : path + QLatin1Char('/') + pattern;
}

QString safeFileName(const QString& name) {
  QString safe;
  safe.reserve(name.size());
  for (QChar c : name) safe += (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) ? QChar(u'_') : c;
  // Most file systems allow 255 bytes to a name: keep both ends, where the
  // extension is.
  if (safe.size() > 200) safe = safe.left(100) + safe.right(100);
  bool onlyDots = true;
  for (QChar c : safe) onlyDots = onlyDots && c == u'.';
  return onlyDots ? QStringLiteral("_") + safe : safe;
}

QString writePrivateTempFile(const QString& name, const QByteArray& bytes) {
  const QString folderPath = privateTempFolder();
  if (folderPath.isEmpty()) return QString();
  const QString path = folderPath + QLatin1Char('/') + safeFileName(name);
  // Whatever stands under the name goes first (a link is removed itself).
  QFile::remove(path);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return QString();
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    file.close();
    file.remove();
    return QString();
  }
  return path;
}

}  // namespace platform
