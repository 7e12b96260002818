// What the demonstration's benchmarks share: the music-store files they
// read (made once by the demo's own generator and kept in the build folder),
// the application started as the program starts it, and the raw sqlite3
// steps of the baselines.
#pragma once

#include "app/FieldsLayerRegistration.h"
#include "app/FrameworkRegistry.h"
#include "app/WindowsLayerRegistration.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "demo/App.h"
#include "demo/MenuBar1.h"
#include "demo/SampleDatabase.h"
#include "export/ExportLayerRegistration.h"
#include "import/ImportLayerRegistration.h"
#include "prefs/PrefsLayerRegistration.h"
#include "print/PrintLayerRegistration.h"
#include "records/QRXDatabaseModule.h"
#include "search/SearchLayerRegistration.h"
#include "update/UpdateLayerRegistration.h"
#include "users/UsersLayerRegistration.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <sqlite3.h>

namespace demobench {

// The music-store file of that many tracks in the build folder, made on the
// first run (the generator builds it under another name and renames it).
inline QString musicStoreFile(qint64 tracks) {
  const QString path =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_musicstore_%1.sqlite").arg(tracks));
  QString error;
  if (!musicstore::ensureSampleDatabase(path, musicstore::MusicStoreScale::forTracks(tracks), &error))
    qFatal("cannot make %s: %s", qPrintable(path), qPrintable(error));
  return path;
}

// The application started on a file as the program starts it, stopped and
// forgotten by its destructor. Without a preference folder, in private
// preferences: the program's first run, the location pointed at the file.
// With one, kept by the caller between starts: the first start in it points
// the location at the file, later ones start as the program does on every
// other day.
class StartedApp {
public:
  explicit StartedApp(const QString& file, const QString& prefsFolder = QString()) {
    const QString folder = prefsFolder.isEmpty() ? mPrefs.path() : prefsFolder;
    const bool firstRun = QDir(folder).isEmpty();
    Preference::overrideConfigFolder(folder);
    qrxapp::registerWindowsLayer();
    qrxapp::registerFieldsLayer();
    qrxprint::registerPrintLayer();
    qrxusers::registerUsersLayer();
    qrxsearch::registerSearchLayer();
    qrxprefs::registerPrefsLayer();
    qrxupdate::registerUpdateLayer();
    qrximport::registerImportLayer();
    qrxexport::registerExportLayer();
    // Nobody answers a modal window here.
    framework().showDatabaseLocationWindow = nullptr;
    mApp = std::make_unique<App>();
    mApp->setVersion(0, 5, 0, SimpleApplication::Development, 1);
    mApp->setMenuBar(MenuBar1::build());
    mApp->BindApplicationMenuHandlers();
    if (firstRun) musicstore::pointApplicationLocationAt(file);
    mApp->Event_Open();
  }
  ~StartedApp() {
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mApp->Event_Close();
    mApp.reset();
    QRXDatabaseModule::QRXDisconnect();
    QRXDatabaseModule::theQrxDatabases.clear();
    MenuBar::setApplication(nullptr);
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
  }
  App& app() { return *mApp; }

private:
  QTemporaryDir mPrefs;
  std::unique_ptr<App> mApp;
};

// Runs a statement through sqlite3 and reads every row's every column as
// text; the rows read.
inline qint64 stepAll(sqlite3* db, const QString& sql, QStringList* cells = nullptr) {
  sqlite3_stmt* statement = nullptr;
  const QByteArray text = sql.toUtf8();
  if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) return -1;
  qint64 rows = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
      const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
      if (cells) cells->append(value ? QString::fromUtf8(value) : QString());
    }
  }
  sqlite3_finalize(statement);
  return rows;
}

}  // namespace demobench
