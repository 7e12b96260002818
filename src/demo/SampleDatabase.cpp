// Generating the sample file and pointing the location preferences at it.
#include "demo/SampleDatabase.h"

#include "appbase/Exceptions.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/SimpleApplication.h"
#include "db/engine/SQLiteDatabase.h"
#include "records/QRXDatabaseModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace musicstore {

MusicStoreScale sampleScale() { return MusicStoreScale::forTracks(3500); }

QString defaultSampleDatabasePath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
      .filePath(QStringLiteral("MusicStore.sqlite"));
}

namespace {

bool failWith(QString* error, const QString& reason, const QString& partial) {
  if (error) *error = reason;
  if (!partial.isEmpty()) QFile::remove(partial);
  return false;
}

}  // namespace

bool ensureSampleDatabase(const QString& path, const MusicStoreScale& scale, QString* error) {
  if (QFileInfo::exists(path)) return true;
  const QFileInfo target(path);
  if (!QDir().mkpath(target.absolutePath()))
    return failWith(error, QStringLiteral("cannot create the folder ") + target.absolutePath(), QString());
  // A name of this process's own, so two first runs never write one file.
  const QString partial = target.absoluteFilePath() +
                          QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
  QFile::remove(partial);
  {
    auto db = SQLiteDatabase::create(partial);
    if (!db->CreateDatabaseFile()) return failWith(error, db->ErrorMessage(), partial);
    QString reason;
    const bool filled = createMusicStore(*db, scale, &reason);
    db->Close();
    if (!filled) return failWith(error, reason, partial);
  }
  if (!QFile::rename(partial, target.absoluteFilePath())) {
    // Another first run finished before this one: its file serves.
    if (QFileInfo::exists(path)) {
      QFile::remove(partial);
      return true;
    }
    return failWith(error, QStringLiteral("cannot rename ") + partial, partial);
  }
  return true;
}

namespace {

const QString kLocationChosen = QStringLiteral("qrx-connect-databases");

void setLocation(Preference& store, const QString& path) {
  store.SetPrefValue(QStringLiteral("baselocalechoice0"), true, true);
  store.SetPrefValue(QStringLiteral("baselocalepath"), QFileInfo(path), true);
  store.SetPrefValue(kLocationChosen, true, true);
}

}  // namespace

void pointLocationPreferencesAt(Preference& store, const QString& path) {
  if (store.PrefExists(kLocationChosen)) return;
  setLocation(store, path);
}

void pointLocationPreferencesAt(const QString& path) {
  if (!Utilitaires::mLocalPreferences)
    throw NilObjectException(QStringLiteral("pointLocationPreferencesAt"), QStringLiteral("no preference store"));
  Preference& store = *Utilitaires::mLocalPreferences;
  if (store.PrefExists(kLocationChosen)) return;
  pointLocationPreferencesAt(store, path);
  store.WriteAll();
}

// Each write of the file is a synced replace, the costliest step of a
// start: a store of its own writes it once, and Open's store is not
// opened (and written again) twice.
void pointApplicationLocationAt(const QString& path) {
  SimpleApplication* app = SimpleApplication::instance();
  if (!app) throw NilObjectException(QStringLiteral("pointApplicationLocationAt"), QStringLiteral("no application"));
  Preference store(app->NameOfLocalPreferenceFile(), app->CreatorOfLocalPreferenceFile(),
                   app->TypeOfLocalPreferenceFile());
  pointLocationPreferencesAt(store, path);
}

bool prepareSampleDatabase(QString* error) {
  SimpleApplication* app = SimpleApplication::instance();
  if (!app) throw NilObjectException(QStringLiteral("prepareSampleDatabase"), QStringLiteral("no application"));
  Preference store(app->NameOfLocalPreferenceFile(), app->CreatorOfLocalPreferenceFile(),
                   app->TypeOfLocalPreferenceFile());
  // Once a location was chosen, a file that is gone is the user's to find
  // or replace: the start-up says so, and a sample written in its place
  // would pass for the user's own data.
  if (store.PrefExists(kLocationChosen)) return true;
  const QString path = defaultSampleDatabasePath();
  if (!ensureSampleDatabase(path, sampleScale(), error)) return false;
  pointLocationPreferencesAt(store, path);
  return true;
}

QString freeSampleDatabasePath() {
  const QString first = defaultSampleDatabasePath();
  const QFileInfo info(first);
  QString path = first;
  for (int n = 2; QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral("-journal")); ++n)
    path = info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(" %1.").arg(n) + info.suffix());
  return path;
}

std::optional<QString> makeNewSampleDatabase(QString* error) {
  if (!Utilitaires::mLocalPreferences)
    throw NilObjectException(QStringLiteral("makeNewSampleDatabase"), QStringLiteral("no preference store"));
  const QString path = freeSampleDatabasePath();
  if (!ensureSampleDatabase(path, sampleScale(), error)) return std::nullopt;
  Preference& store = *Utilitaires::mLocalPreferences;
  setLocation(store, path);
  store.WriteAll();
  return path;
}

}  // namespace musicstore
