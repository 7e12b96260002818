// QRXApplication's updater operations: installing a downloaded bundle by
// writing the updater script (UpdaterScript.cpp) and starting it detached
// through the privileged shell. The script waits for the PID file to go,
// which tovuRunScript deletes only after the start, just before the
// application quits.
#include "app/QRXApplication.h"

#include "appbase/Alerts.h"
#include "platform/Errors.h"
#include "platform/Services.h"
#include "update/AuthorizationShell.h"
#include "update/Updater.h"
#include "util/ShellAndNetwork.h"
#include "util/Strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shown in the plain message box, even while alerts are silenced.
void plainMessage(const QString& message) {
  platform::MessageRequest request;
  request.icon = platform::DialogIcon::Stop;
  request.message = message;
  platform::dialogs().message(request);
}

// The script must still be the file written: a regular file of ours, not
// writable by group or others, in a folder only we may change.
bool scriptIsOurs(const QString& script) {
  struct stat file {};
  struct stat folder {};
  const QByteArray path = QFile::encodeName(script);
  const QByteArray parent = QFile::encodeName(QFileInfo(script).absolutePath());
  if (::lstat(path.constData(), &file) != 0 || ::lstat(parent.constData(), &folder) != 0) return false;
  return S_ISREG(file.st_mode) && file.st_uid == ::geteuid() && (file.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
         S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() && (folder.st_mode & 077) == 0;
}

// A fresh dot-named folder in parent, or empty.
QString makeFolderIn(const QString& parent, const QString& prefix) {
  QByteArray pattern = QFile::encodeName(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
  if (!::mkdtemp(pattern.data())) return QString();
  return QFile::decodeName(pattern);
}

}  // namespace

void QRXApplication::tovuRunScript() {
  if (tovuReplacementAppFolder.isEmpty() || !QFileInfo::exists(tovuReplacementAppFolder)) {
    tovuReplacementAppFolder.clear();
    return;
  }
  QString pidFile;
  try {
    const QString folder = tovuGetTemporaryFolder();
    QTemporaryFile pid(QDir(QDir::tempPath()).filePath(QStringLiteral("tovu-pid-XXXXXX")));
    pid.setAutoRemove(false);
    if (!pid.open()) throw platform::RuntimeError(pid.errorString());
    pidFile = pid.fileName();
    pid.close();
    tovuRunScriptLinux(folder, pidFile);
  } catch (const platform::RuntimeError& error) {
    plainMessage(QStringLiteral("Could not complete update - ") + error.message());
  } catch (const std::exception& error) {
    plainMessage(QStringLiteral("Could not complete update - ") + QString::fromLocal8Bit(error.what()));
  }
  if (!pidFile.isEmpty()) QFile::remove(pidFile);
}

void QRXApplication::tovuRunScriptLinux(const QString& temporaryFolder, const QString& pidFile) {
  const QString executable = QFileInfo(qrxupdate::executablePath()).absoluteFilePath();
  const QFileInfo bundle = Utilitaires::BundleFolderOf(executable);
  // An unbundled build folder is never replaced.
  if (bundle.absoluteFilePath() == QFileInfo(executable).absolutePath())
    throw platform::NilObjectError(QStringLiteral("the application is not inside a bundle (no \"Contents\" folder)"));
  const QString bundlePath = bundle.absoluteFilePath();
  const QString bundleName = bundle.fileName();
  const QString bundleParent = bundle.absolutePath();

  // The replacement takes the bundle's name (a difference of case only is kept).
  QFileInfo replacement(tovuReplacementAppFolder);
  if (replacement.fileName().compare(bundleName, Qt::CaseInsensitive) != 0) {
    const QString renamed = QDir(replacement.absolutePath()).filePath(bundleName);
    if (!QDir().rename(replacement.absoluteFilePath(), renamed))
      throw platform::RuntimeError(QStringLiteral("cannot rename ") + replacement.absoluteFilePath() +
                                   QStringLiteral(" to ") + bundleName);
    tovuReplacementAppFolder = renamed;
    replacement = QFileInfo(renamed);
  }

  // Administrator rights only when the user cannot replace the bundle. Then
  // the script stages the new bundle itself; otherwise it is moved beside
  // the old one now (when the rename fails, as across file systems, the
  // script copies it there).
  const bool elevate = !qrxupdate::folderWritable(bundleParent);
  QString stage;
  if (!elevate) {
    stage = makeFolderIn(bundleParent, QStringLiteral(".tovu-update."));
    if (!stage.isEmpty() &&
        !QDir().rename(replacement.absoluteFilePath(), QDir(stage).filePath(replacement.fileName()))) {
      QDir().rmdir(stage);
      stage.clear();
    }
  }

  const QString version = Utilitaires::MotNumero(CompleteApplicationVersionNumber(), 2);
  QString script = qrxupdate::updaterScriptTemplate();
  const auto fill = [&script](const char* placeholder, const QString& value) {
    script = qrxupdate::replacePlaceholder(script, QLatin1String(placeholder), value);
  };
  fill("@@APP_NAME@@", Utilitaires::tovuShellQuote(bundleName));
  fill("@@APP_PARENT@@", tovuShellPathQuote(bundleParent));
  fill("@@APP_VERSION@@", Utilitaires::tovuShellQuote(version));
  fill("@@NEW_APP_NAME@@", Utilitaires::tovuShellQuote(replacement.fileName()));
  fill("@@NEW_APP_PARENT@@", tovuShellPathQuote(replacement.absolutePath()));
  fill("@@TEMP_FOLDER@@", tovuShellPathQuote(temporaryFolder));
  fill("@@PID_FILE_PATH@@", tovuShellPathQuote(pidFile));
  fill("@@APP_EXECUTABLE@@", Utilitaires::tovuShellQuote(QDir(bundlePath).relativeFilePath(executable)));
  fill("@@STAGE_FOLDER@@", stage.isEmpty() ? QStringLiteral("''") : tovuShellPathQuote(stage));
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"}) {
    const QString placeholder = QStringLiteral("@@%1@@").arg(QLatin1String(name));
    script = qrxupdate::replacePlaceholder(script, placeholder,
                                           Utilitaires::tovuShellQuote(qEnvironmentVariable(name)));
  }
  script.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  script.replace(u'\r', u'\n');

  // When the script does not start, the staged bundle goes back where it was
  // downloaded: nothing is left beside the installed application.
  const auto unstage = [&] {
    if (stage.isEmpty()) return;
    QDir().rename(QDir(stage).filePath(replacement.fileName()), replacement.absoluteFilePath());
    QDir().rmdir(stage);
  };
  const QString path = tovuSaveScript(script, temporaryFolder);
  if (path.isEmpty()) {
    unstage();
    return;
  }
  QFile file(path);
  QFileDevice::Permissions mode = file.permissions();
  mode |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
  mode &= ~(QFileDevice::WriteGroup | QFileDevice::WriteOther);
  file.setPermissions(mode);

  AuthorizationShell shell;
  shell.Reset();
  shell.setElevation(elevate ? platform::Elevation::Administrator : platform::Elevation::ThisUser);
  if (!scriptIsOurs(path)) {
    unstage();
    throw platform::RuntimeError(QStringLiteral("the script file was changed: ") + path);
  }
  if (!shell.AuthorizeAndExecute(QStringLiteral("/bin/sh"), {path})) {
    unstage();
    if (shell.ErrorNumber() != 0)
      Utilitaires::Alerte(tovuUpdateProcessReturnedAnError(), QString::number(shell.ErrorNumber()), false);
    return;
  }
  const qint64 start = platform::clock().ticks();
  while (platform::clock().ticks() < start + 60) {
    shell.Poll();
    QThread::yieldCurrentThread();
  }
  shell.Close();
}

QString QRXApplication::tovuSaveScript(const QString& script, const QString& folder) {
  const QString path = QDir(folder).filePath(QLatin1String(qrxupdate::kScriptName));
  QFile file(path);
  if (QFileInfo(path).isSymLink()) QFile::remove(path);  // the file is written, never what a link names
  errno = 0;
  const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(script.toUtf8()) >= 0 &&
                       file.flush();
  const int code = written ? 0 : (errno != 0 ? errno : int(file.error()));
  file.close();
  if (!written || file.error() != QFileDevice::NoError) {
    plainMessage(QStringLiteral("Error writing script file: ") + QString::number(code));
    return QString();
  }
  return path;
}

QString QRXApplication::tovuShellPathQuote(const QString& path) {
  QString trimmed = path;
  while (trimmed.endsWith(u'/')) trimmed.chop(1);
  return Utilitaires::tovuShellQuote(trimmed);
}

QString QRXApplication::tovuGetTemporaryFolder() {
  const QString folder = makeFolderIn(QDir::tempPath(), QStringLiteral("tovu-"));
  if (folder.isEmpty()) throw platform::RuntimeError(QStringLiteral("cannot make a temporary folder"));
  return folder;
}

QStringList QRXApplication::tovuGetManifest(const QString& folder, const QString& leaveOut) {
  QStringList names;
  const QStringList items = QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : items) {
    if (name.compare(leaveOut, Qt::CaseInsensitive) == 0) continue;
    if (name.compare(QStringLiteral(".DS_Store"), Qt::CaseInsensitive) == 0) continue;
    names << name;
  }
  return names;
}

QString QRXApplication::tovuArrayToShellScript(const QStringList& items, const QString& name) {
  QString text;
  for (qsizetype i = 0; i < items.size(); ++i)
    text += name + u'[' + QString::number(i) + QStringLiteral("]=") + Utilitaires::tovuShellQuote(items[i]) + u'\n';
  return text;
}
