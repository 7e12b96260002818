// The start-up check and the two ways of fetching the offered version
// (see UpdateCheck.h).
#include "update/UpdateCheck.h"

#include "appbase/Alerts.h"
#include "appbase/PreferenceFunctions.h"
#include "platform/Services.h"
#include "update/QRXWindowDownloadAndUpdate.h"
#include "update/UpdateSignature.h"
#include "update/Updater.h"
#include "update/WebToolModule.h"
#include "util/Dates.h"
#include "util/Files.h"
#include "util/ShellAndNetwork.h"
#include "util/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>

#include <cstdlib>

namespace qrxupdate {
namespace {

OfferFunction& offerFunction() {
  static OfferFunction function;
  return function;
}

bool sameText(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

QString replaceFirst(QString text, const QString& placeholder, const QString& value) {
  const qsizetype at = text.indexOf(placeholder);
  if (at >= 0) text.replace(at, placeholder.size(), value);
  return text;
}

// The whole text at the address, empty when nothing came back.
QString fetchText(const QString& address, const QRXApplication::UpdateProxy& proxy) {
  const auto stream = WebToolModule::GetTextFileAtUrl(address, QString(), proxy.address, proxy.port);
  return stream ? stream->ReadAll() : QString();
}

// ------------------------------------------------------------- installing

// The running bundle and its executable's path inside it.
struct RunningBundle {
  QString name;        // "Music Store.app"
  QString executable;  // "Contents/Linux/musicstore"
};

std::optional<RunningBundle> runningBundle() {
  const QString executable = QFileInfo(executablePath()).absoluteFilePath();
  const QFileInfo bundle = Utilitaires::BundleFolderOf(executable);
  if (bundle.absoluteFilePath() == QFileInfo(executable).absolutePath()) return std::nullopt;
  return RunningBundle{bundle.fileName(), QDir(bundle.absoluteFilePath()).relativeFilePath(executable)};
}

// A new folder only this user may enter, in the system's temporary folder
// (not the process's private one, which goes with the process).
QString freshDownloadRoot() {
  QByteArray pattern = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("tovu-download-XXXXXX")));
  return ::mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : QString();
}

bool isSuccess(int status) { return status >= 200 && status < 300; }

// A listed name as the user knows it (listings %-escape their links).
QString plainName(const QString& listed) { return QUrl::fromPercentEncoding(listed.toUtf8()); }

// The archive named like the bundle (stem + ".zip", letter case ignored)
// among the files the download listed or left; its local name is the
// listed one, %-escapes included.
QString findArchive(const QRXApplication& app, const QString& folder, const QString& bundleName) {
  const QString stem = Utilitaires::NameWithoutExtension(bundleName);
  QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  names += app.mDownloadStatuses.keys();
  names.sort();
  for (const QString& name : names) {
    const QString plain = plainName(name);
    if (plain.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive) &&
        Utilitaires::NameWithoutExtension(plain).compare(stem, Qt::CaseInsensitive) == 0)
      return name;
  }
  return QString();
}

// Why the downloaded archive may not be installed, or empty when it may.
QString refusal(const QRXApplication& app, const QString& folder, const QString& archive, const QByteArray& key) {
  if (archive.isEmpty()) return QRXApplication::kUpdateArchiveMissing() + folder;
  const QString signatureName = archive + QLatin1String(kSignatureSuffix);
  if (!isSuccess(app.mDownloadStatuses.value(archive)))
    return QRXApplication::kUpdateArchiveNotDownloaded() + plainName(archive);
  std::optional<QByteArray> signature;
  if (isSuccess(app.mDownloadStatuses.value(signatureName)))
    signature = readSignatureFile(folder + u'/' + signatureName);
  if (!signature) return QRXApplication::kUpdateSignatureMissing() + plainName(signatureName);
  switch (verifyFileSignature(folder + u'/' + archive, *signature, key)) {
    case Verification::Valid: return QString();
    case Verification::BadKey: return QRXApplication::kUpdateNoPublicKey();
    case Verification::Unreadable: return QRXApplication::kUpdateArchiveNotDownloaded() + plainName(archive);
    case Verification::Invalid: break;
  }
  return QRXApplication::kUpdateSignatureInvalid() + plainName(archive);
}

// The extracted bundle named like the running one (letter case ignored),
// a real folder holding the executable at the same place; empty for none.
QString extractedBundle(const QString& folder, const RunningBundle& running) {
  const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) {
    if (name.compare(running.name, Qt::CaseInsensitive) != 0) continue;
    const QFileInfo bundle(folder + u'/' + name);
    const QFileInfo executable(bundle.absoluteFilePath() + u'/' + running.executable);
    if (!bundle.isSymLink() && executable.isFile() && !executable.isSymLink() && executable.isExecutable())
      return bundle.absoluteFilePath();
  }
  return QString();
}

void refuse(const QString& root, const QString& reason) {
  Utilitaires::Alerte(QRXApplication::kUpdateNotInstalled(), reason, false);
  if (!root.isEmpty()) Utilitaires::DeleteEntireFolder(QFileInfo(root), false);
}

}  // namespace

OfferFunction installOfferFunction(OfferFunction function) {
  OfferFunction previous = std::move(offerFunction());
  offerFunction() = std::move(function);
  return previous;
}

QString numericVersion(const SimpleApplication& app) {
  return QStringLiteral("%1.%2.%3").arg(app.MajorVersion).arg(app.MinorVersion).arg(app.BugVersion);
}

bool checkForUpdateAtStartup(QRXApplication& app) {
  const QString switchKey = QStringLiteral("searchupdatesonstartup");
  if (!Utilitaires::GetPrefBoolValue(switchKey) && Utilitaires::PreferenceExists(switchKey)) return false;
  // The project folder is asked before the Internet is probed: without one
  // the check ends the same way, and start-up does not wait on name lookups
  // and connections it cannot use.
  const QString base = app.GetOnlineUpdateBaseFolder();
  const QString project = app.GetOnlineUpdateProjectFolder();
  if (project.isEmpty()) return false;
  if (!Utilitaires::IsInternetConnected()) return false;
  const QRXApplication::UpdateProxy proxy = app.GetOnlineUpdateProxy();

  const auto last = WebToolModule::GetTextFileAtUrl(base + project + QStringLiteral("/lastversion"), QString(),
                                                    proxy.address, proxy.port);
  if (!last) return false;
  // Used as published: neither trimmed nor checked.
  const QString newest = last->ReadLine();
  const QString versionAddress = base + project + u'/' + newest + u'/';
  QString notes = fetchText(versionAddress + QStringLiteral("whatsnew"), proxy);
  // A missing file answers the server's error page, which is no notes.
  if (notes.contains(QStringLiteral("DOCTYPE HTML PUBLIC"), Qt::CaseInsensitive)) notes.clear();

  if (!Utilitaires::isGreaterVersion(numericVersion(app), newest)) return false;
  const QString running = Utilitaires::MotNumero(app.CompleteApplicationVersionNumber(), 2);

  QRXWindowDownloadAndUpdate dialog;
  dialog.LabelUpdateTitle()->setText(
      QRXApplication::kANewVersionOfThisApplication() + newest +
      replaceFirst(QRXApplication::kIsAvailabledoYouWantToDownloadIt(), QStringLiteral("§§v§§"), running));
  dialog.SetReleaseNotes(notes);
  if (const OfferFunction& offer = offerFunction())
    offer(dialog);
  else
    dialog.exec();

  const QString answer = dialog.actionResult;
  if (sameText(answer, "OK"))
    installVersion(app, newest);
  else if (sameText(answer, "CANCEL"))
    return false;
  else if (sameText(answer, "OPENURL"))
    downloadWithBrowser(app, versionAddress, proxy);
  else if (sameText(answer, "QUIT"))
    app.requestQuit(0);
  return false;
}

bool installVersion(QRXApplication& app, const QString& version) {
  const std::optional<RunningBundle> running = runningBundle();
  if (!running) {
    refuse(QString(), QRXApplication::kUpdateNotInBundle());
    return false;
  }
  const QByteArray key = app.GetOnlineUpdatePublicKey();
  if (key.size() != kPublicKeyBytes) {
    refuse(QString(), QRXApplication::kUpdateNoPublicKey());
    return false;
  }
  const QString root = freshDownloadRoot();
  if (root.isEmpty()) {
    refuse(QString(), QRXApplication::kUpdateArchiveNotDownloaded() + QDir::tempPath());
    return false;
  }
  const QString folder = root + QStringLiteral("/download");
  app.DownloadUpdate(version, folder);

  const QString archive = findArchive(app, folder, running->name);
  const QString reason = refusal(app, folder, archive, key);
  if (!reason.isEmpty()) {
    refuse(root, reason);
    return false;
  }
  if (!Utilitaires::ConfirmerCaution(QRXApplication::kDownloadIsFinishedInstallNewVersion(),
                                     QRXApplication::kInstallAndLaunch(), QString())) {
    Utilitaires::DeleteEntireFolder(QFileInfo(root), false);
    return false;
  }
  // Extracted beside the download, never over it: only the verified archive.
  const QString extracted = root + QStringLiteral("/extracted");
  if (Utilitaires::ExtractZipFolderItem(QFileInfo(folder + u'/' + archive), extracted, QStringLiteral(".zip")) != 0) {
    refuse(root, QRXApplication::kUpdateArchiveNotExtracted() + plainName(archive));
    return false;
  }
  const QString bundle = extractedBundle(extracted, *running);
  if (bundle.isEmpty()) {
    refuse(root, QRXApplication::kUpdateBundleMissing() + running->name);
    return false;
  }
  app.tovuReplacementAppFolder = bundle;
  app.tovuRunScript();
  // As published: the application quits once the updater was handed the
  // bundle, even when the administrator prompt was refused.
  app.requestQuit(0);
  return true;
}

bool downloadWithBrowser(QRXApplication& app, const QString& versionAddress, const QRXApplication::UpdateProxy& proxy) {
  const QString browserAddress = replaceFirst(versionAddress, QStringLiteral("http://"), QStringLiteral("https://"));
  QString bundleName = Utilitaires::BundleFolderOf(executablePath()).fileName();
  bundleName = replaceFirst(bundleName, QStringLiteral(".debug"), QString());
  const QString stem = Utilitaires::NameWithoutExtension(bundleName);
  const QStringList names = WebToolModule::GetFilesNamesAtURL(browserAddress, proxy.address, proxy.port);
  for (const QString& name : names) {
    if (Utilitaires::NameWithoutExtension(plainName(name)).compare(stem, Qt::CaseInsensitive) != 0) continue;
    // The address already ends with "/": the published form keeps both.
    platform::desktop().openUrl(QUrl(browserAddress + u'/' + name));
    app.requestQuit(0);
    return true;
  }
  Utilitaires::Alerte(QRXApplication::kUpdateNotFound(), browserAddress + u'/' + stem, false);
  return false;
}

}  // namespace qrxupdate
