// Shared set-up of the demonstration's tests: a fresh copy of the sample
// database in a temporary folder, preferences there too, the App started
// on it as the program starts it (no start-up dialog), and everything
// global put back afterwards.
#pragma once

#include "app/AppTestSupport.h"
#include "support/Doubles.h"
#include "support/TestSupport.h"

#include "app/FieldsLayerRegistration.h"
#include "app/FrameworkRegistry.h"
#include "app/WindowsLayerRegistration.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "demo/App.h"
#include "demo/MenuBar1.h"
#include "demo/MusicStore.h"
#include "demo/SampleDatabase.h"
#include "export/ExportLayerRegistration.h"
#include "import/ImportLayerRegistration.h"
#include "prefs/PrefsLayerRegistration.h"
#include "print/PrintLayerRegistration.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"
#include "search/SearchLayerRegistration.h"
#include "update/UpdateLayerRegistration.h"
#include "users/UsersLayerRegistration.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace demotest {

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The sample file, generated once per test program (the generator is
// deterministic) and copied for every test, which may change it.
inline QString sampleTemplate() {
  static QTemporaryDir folder;
  static const QString path = folder.filePath(QStringLiteral("template.sqlite"));
  static const bool made = musicstore::ensureSampleDatabase(path, musicstore::sampleScale());
  return made ? path : QString();
}

// The program's data folder (where its sample goes) in a folder of the
// test's while this lives.
class DataFolder {
public:
  explicit DataFolder(const QString& folder) : mOld(qgetenv("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", folder.toUtf8());
  }
  ~DataFolder() {
    if (mOld.isEmpty())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", mOld);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

private:
  QByteArray mOld;
};

// The test doubles' clock stands still; a wait on it (a zone's press) needs
// it to move. While one of these lives, the clock runs 50 ms per 1 ms.
class RunningClock {
public:
  RunningClock() {
    QObject::connect(&mTimer, &QTimer::timeout, [] { qrxtest::doubles().clock->advanceMs(50); });
    mTimer.start(1);
  }

private:
  QTimer mTimer;
};

class DemoTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    Preference::overrideConfigFolder(dir.filePath(QStringLiteral("config")));
    SimpleApplication::setExitFunction([this](int code) { exitCodes.push_back(code); });
    qrxapp::registerWindowsLayer();
    qrxapp::registerFieldsLayer();
    qrxprint::registerPrintLayer();
    qrxusers::registerUsersLayer();
    qrxsearch::registerSearchLayer();
    qrxprefs::registerPrefsLayer();
    qrxupdate::registerUpdateLayer();
    qrximport::registerImportLayer();
    qrxexport::registerExportLayer();
    const QString source = sampleTemplate();
    ASSERT_FALSE(source.isEmpty());
    ASSERT_TRUE(QFile::copy(source, samplePath()));
  }

  void TearDown() override {
    closeAllWindows();
    if (app) app->Event_Close();
    app.reset();
    apptest::putGlobalsBack();
  }

  // As after an earlier start of this version: the start-up does not stop
  // on the database location window.
  static void seedLaunchedVersion(SimpleApplication& program) {
    Utilitaires::SetPrefValue(QStringLiteral("LastAppLaunchVersionNumber"), program.CompleteApplicationVersionNumber(),
                              false);
  }

  QString samplePath() const { return dir.filePath(QStringLiteral("MusicStore.sqlite")); }

  // The program's start: the application object, its menu bar and
  // command, the location pointed at the sample, then Open.
  template <class T = App>
  T& startApp() {
    auto made = std::make_unique<T>();
    T& started = *made;
    app = std::move(made);
    app->setVersion(0, 5, 0, SimpleApplication::Development, 1);
    bar = MenuBar1::build();
    app->setMenuBar(bar);
    app->BindApplicationMenuHandlers();
    MenuCommands::bind(app.get(), QStringLiteral("ShowBrenlowStructure"),
                       [this] { return app->_ShowBrenlowStructure_Action(); });
    Utilitaires::InitPreferences();
    musicstore::pointLocationPreferencesAt(samplePath());
    seedLaunchedVersion(*app);
    app->Event_Open();
    return started;
  }

  // The program's start with its location preferences on a fresh
  // PostgreSQL music store of that scale (the server chosen instead of a
  // local file); false when the server or the start failed.
  bool startOnPostgres(const qrxtest::PgScratchDatabase& scratch, const musicstore::MusicStoreScale& scale) {
    if (!scratch.ok()) return false;
    auto connection = PostgreSQLDatabase::create();
    connection->setConnectionString(scratch.conninfo());
    connection->setDatabaseName(scratch.name());
    if (!connection->Connect()) return false;
    QString error;
    if (!musicstore::createMusicStore(*connection, scale, &error)) {
      ADD_FAILURE() << error.toStdString();
      return false;
    }
    connection->Close();
    return startOnServer(scratch);
  }

  // The program's start on the scratch PostgreSQL database as it is.
  bool startOnServer(const qrxtest::PgScratchDatabase& scratch) {
    QHash<QString, QString> server;
    for (const QString& pair : qrxtest::postgresConninfo().split(u' ', Qt::SkipEmptyParts))
      server.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    app = std::make_unique<App>();
    app->setVersion(0, 5, 0, SimpleApplication::Development, 1);
    bar = MenuBar1::build();
    app->setMenuBar(bar);
    Utilitaires::InitPreferences();
    using Utilitaires::SetPrefValue;
    SetPrefValue(QStringLiteral("qrx-connect-databases"), true);
    SetPrefValue(QStringLiteral("baselocalechoice0"), false);
    SetPrefValue(QStringLiteral("ipserveur"), server.value(QStringLiteral("host")));
    SetPrefValue(QStringLiteral("ipport"), server.value(QStringLiteral("port")));
    SetPrefValue(QStringLiteral("remoteuser"), server.value(QStringLiteral("user")));
    SetPrefValue(QStringLiteral("remotepassword"), server.value(QStringLiteral("password")));
    SetPrefValue(QStringLiteral("ipschema"), scratch.name());
    seedLaunchedVersion(*app);
    app->Event_Open();
    return !app->pendingQuit().has_value() && QRXDatabaseModule::QRXGetDatabase(1) != nullptr;
  }

  // The visible top-level windows of class T.
  template <class T>
  QList<T*> windowsOf() const {
    QList<T*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<T*>(widget); window && window->isVisible()) found << window;
    return found;
  }
  // The visible top-level windows whose object name is name.
  QList<QWidget*> windowsNamed(const QString& name) const {
    QList<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == name && widget->isVisible()) found << widget;
    return found;
  }

  static void closeAllWindows() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      widget->hide();
      widget->deleteLater();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QTemporaryDir dir;
  std::unique_ptr<App> app;
  MenuBar::Ptr bar;
  std::vector<int> exitCodes;
};

// A demonstration test run on both engines: the sample in SQLite (false)
// or a music store of 300 tracks on PostgreSQL (true); db is the program's
// database.
class EngineDemoTest : public DemoTest, public testing::WithParamInterface<bool> {
public:
  static std::string engineName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "PostgreSQL" : "SQLite";
  }

protected:
  void SetUp() override {
    DemoTest::SetUp();
    if (HasFatalFailure()) return;
    if (GetParam()) {
      QRX_REQUIRE_PG();
      ASSERT_TRUE(startOnPostgres(scratch, musicstore::MusicStoreScale::forTracks(300)));
    } else {
      startApp();
    }
    db = QRXDatabaseModule::QRXGetDatabase(1);
    ASSERT_TRUE(db);
  }

  // The user leaves the field (Tab), as a page's own fields react to.
  static void leave(QWidget* field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &out);
  }

  qrxtest::PgScratchDatabase scratch;
  QRXDatabasePtr db;
};

// The demo on either engine with a connection of its own beside the
// program's, reading back what a window stored as another client would.
class ReadBackDemoTest : public EngineDemoTest {
protected:
  void SetUp() override {
    EngineDemoTest::SetUp();
    if (HasFatalFailure()) return;
    if (GetParam()) {
      auto connection = PostgreSQLDatabase::create();
      connection->setConnectionString(scratch.conninfo());
      connection->setDatabaseName(scratch.name());
      reader = connection;
    } else {
      reader = SQLiteDatabase::create(samplePath());
    }
    ASSERT_TRUE(reader->Connect());
  }

  void TearDown() override {
    if (reader) reader->Close();
    EngineDemoTest::TearDown();
  }

  std::shared_ptr<Database> reader;
};

}  // namespace demotest
