// The process's private temporary folder (see PrivateTemp.h).
#include "platform/PrivateTemp.h"

#include <QCoreApplication>
#include <QDir>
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

}  // namespace platform
