// Backups of the local database files into the folder of the backup panel.
// Each run copies every registered SQLite file under the name
// "<file name> YYYY-MM-DD HHMMSS" (the moment of the copy, also given to the
// copy as its modification time), then, when the panel limits the number
// kept, deletes the oldest copies of each database beyond that number.
//
// A copy is made under a temporary name and renamed only when complete, so
// the folder never holds a half-written copy under a backup's name; the
// file itself is read under SQLite's write lock (SQLiteDatabase::
// CopyFileLocked). The pruning looks only at files whose names are those of
// a registered database's backups: anything else the user keeps in the
// folder is never counted nor deleted.
#include "app/QRXApplication.h"

#include "appbase/Alerts.h"
#include "appbase/PreferenceFunctions.h"
#include "db/engine/SQLiteDatabase.h"
#include "platform/Services.h"
#include "util/Numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

QString backupName(const QString& displayName, const QDateTime& moment) {
  return displayName + QLatin1Char(' ') + moment.toString(QStringLiteral("yyyy-MM-dd HHmmss"));
}

// The names of the local files the registry holds, in registry order.
QList<QFileInfo> localDatabaseFiles() {
  QList<QFileInfo> files;
  for (qint64 i = 0; i <= QRXDatabaseModule::QRXCountDatabases(); ++i) {
    const QRXDatabasePtr database = QRXDatabaseModule::QRXGetDatabase(i + 1);
    if (database && database->IsLocale && !database->mFolderItem.isEmpty()) files << QFileInfo(database->mFolderItem);
  }
  return files;
}

// The number of copies to keep; 0 (keep everything) when the text does not
// start with a positive number.
qint64 copiesToKeep() {
  if (!Utilitaires::GetPrefBoolValue(QStringLiteral("CheckBoxBackupXKeeps"))) return 0;
  const double k = Utilitaires::readNumber(Utilitaires::GetPrefValue(QStringLiteral("TextFieldBackupNbBackup")));
  if (!(k >= 1)) return 0;
  return k >= 1e15 ? qint64(1e15) : static_cast<qint64>(std::trunc(k));
}

// "<display name> " followed by a moment as backupName writes it.
bool isBackupOf(const QString& fileName, const QString& displayName) {
  static const QString shape = QStringLiteral("0000-00-00 000000");
  const QString prefix = displayName + QLatin1Char(' ');
  if (fileName.size() != prefix.size() + shape.size() || !fileName.startsWith(prefix)) return false;
  for (qsizetype i = 0; i < shape.size(); ++i) {
    const QChar c = fileName.at(prefix.size() + i);
    if (shape.at(i) == u'0' ? !(c >= u'0' && c <= u'9') : c != shape.at(i)) return false;
  }
  return true;
}

// The backups of one database in the folder, oldest first.
QFileInfoList backupsOf(const QDir& folder, const QString& displayName) {
  QFileInfoList found;
  for (const QFileInfo& item : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
    if (isBackupOf(item.fileName(), displayName)) found << item;
  std::stable_sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
    const QDateTime ta = a.lastModified(), tb = b.lastModified();
    return ta != tb ? ta < tb : a.fileName() < b.fileName();
  });
  return found;
}

}  // namespace

void QRXApplication::DoesBackup() {
  const QFileInfo folderItem = Utilitaires::GetPrefFolderItemValue(QStringLiteral("ChooseFileButtonBackupFolder"));
  if (folderItem.filePath().isEmpty()) return;
  const QDir folder(folderItem.absoluteFilePath());
  for (const QFileInfo& file : localDatabaseFiles()) backUpFile(file, folder);
  if (const qint64 keep = copiesToKeep(); keep > 0) pruneBackups(folder, keep);
}

bool QRXApplication::backUpFile(const QFileInfo& file, const QDir& folder) {
  const QDateTime now = platform::clock().now();
  const QString destination = folder.filePath(backupName(file.fileName(), now));
  // A hidden name that no backup pattern matches, in the same folder so
  // that the rename does not copy again.
  const QString partial = folder.filePath(QStringLiteral(".") + backupName(file.fileName(), now) +
                                          QStringLiteral(".partial"));
  QFile::remove(partial);
  QString error;
  bool done = SQLiteDatabase::CopyFileLocked(file.absoluteFilePath(), partial, &error);
  if (done && QFile::exists(destination) && !QFile::remove(destination)) {
    error = QStringLiteral("The earlier copy of the same moment cannot be replaced.");
    done = false;
  }
  if (done && !QFile::rename(partial, destination)) {
    error = QStringLiteral("The copy cannot be renamed.");
    done = false;
  }
  if (done) {
    QFile copy(destination);
    done = copy.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) &&
           copy.setFileTime(now, QFileDevice::FileModificationTime);
    if (!done) error = copy.errorString();
  }
  if (!done) {
    QFile::remove(partial);
    Utilitaires::Alerte(kBackupFailed() + file.fileName(), error, false);
  }
  return done;
}

void QRXApplication::pruneBackups(const QDir& folder, qint64 keep) {
  QStringList seen;
  for (const QFileInfo& file : localDatabaseFiles()) {
    // Two databases of the same file name share their copies' names.
    if (seen.contains(file.fileName())) continue;
    seen << file.fileName();
    QFileInfoList copies = backupsOf(folder, file.fileName());
    for (qsizetype i = 0; i + keep < copies.size(); ++i) {
      QFile old(copies.at(i).absoluteFilePath());
      if (!old.remove()) Utilitaires::Alerte(kBackupNotDeleted() + copies.at(i).fileName(), old.errorString(), false);
    }
  }
}
