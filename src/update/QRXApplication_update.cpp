// QRXApplication::DownloadUpdate: fetching every file of one published
// version from the update server into a local folder. Declared with the
// application object (app/QRXApplication.h) and defined here, beside the
// web download functions it needs. The start-up check hands it a fresh
// folder of its own and installs from it; the versions history gives no
// folder, and the version lands on the Desktop.
#include "app/QRXApplication.h"

#include "appbase/Thermo.h"
#include "platform/PrivateTemp.h"
#include "update/DesktopFolder.h"
#include "update/WebRules.h"
#include "update/WebToolModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// "project(version)" on the Desktop, one plain name whatever the two
// texts hold; the Desktop is made when the user has none yet.
QString desktopTarget(const QString& project, const QString& version) {
  const QString desktop = qrxupdate::desktopFolder();
  if (desktop.isEmpty() || !QDir().mkpath(desktop)) return QString();
  return desktop + QLatin1Char('/') + platform::safeFileName(project + QLatin1Char('(') + version + QLatin1Char(')'));
}

// Whatever stands at the place goes by a plain delete: a file or a link
// (never what it points to), or an empty folder; a folder with content
// stays and receives the files. Then the folder is made. Neither outcome
// is looked at: a place that cannot be written makes every fetch fail.
void prepareTarget(const QString& target) {
  const QFileInfo item(target);
  if (item.isSymLink() || (item.exists() && !item.isDir()))
    QFile::remove(target);
  else if (item.isDir())
    QDir().rmdir(target);
  QDir().mkdir(target);
}

}  // namespace

void QRXApplication::DownloadUpdate(const QString& version, const QString& folder) {
  mDownloadStatuses.clear();
  const QString base = GetOnlineUpdateBaseFolder();
  const QString project = GetOnlineUpdateProjectFolder();
  if (project.isEmpty()) return;
  const UpdateProxy proxy = GetOnlineUpdateProxy();
  // Joined as plain text: the names are the server's, as it lists them.
  const QString versionAddress = base + project + QLatin1Char('/') + version + QLatin1Char('/');
  const QString target = folder.isEmpty() ? desktopTarget(project, version) : folder;
  if (target.isEmpty()) return;
  prepareTarget(target);

  // The progress window closes on every way out, an exception's too.
  Thermo progress(kDownloadInProgressPleaseWait(), 0, false);
  progress.SetEnableStop(false);
  const QStringList names = WebToolModule::GetFilesNamesAtURL(versionAddress, proxy.address, proxy.port);
  for (const QString& name : names) {
    // A listed name becomes a local name only as one plain component.
    if (!qrxupdate::isSafeListedName(name)) continue;
    int status = 0;
    const QString file = WebToolModule::GetFileAtUrl(versionAddress + name, target + QLatin1Char('/') + name,
                                                     proxy.address, proxy.port, &progress, &status);
    mDownloadStatuses.insert(name, file.isEmpty() ? 0 : status);
    QCoreApplication::processEvents();
  }
  progress.close();
}
