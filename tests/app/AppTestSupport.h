// Shared set-up of the application-object tests: an application class whose
// every hook answers what the test sets (or stays unanswered), the probes of
// the address choice as tables, preferences in a temporary folder, and a
// clean registry, session and framework registry after every test.
#pragma once

#include "support/Doubles.h"
#include "support/TestSupport.h"

#include "app/FrameworkRegistry.h"
#include "app/QRXApplication.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "db/engine/SQLiteDatabase.h"
#include "records/PageWindowFunctions.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"

#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

// Texts in failure messages as text, not as arrays of 16-bit units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace apptest {

// Every hook answers from a field when the field is set; otherwise the
// hook keeps the base's default (it is not overridden in effect).
class ScriptedApp : public QRXApplication {
public:
  QStringList events;  // hooks raised and overridden steps, in order

  std::optional<QString> serverUserName, serverPassword, serverSchema, localDatabaseName, privateAddress, publicAddress,
      cogilogPassword;
  std::optional<qint64> serverPort;
  std::optional<bool> serverIsLocal, hasCogilog, handleDefineDatabases;
  std::optional<bool> adminRights;
  bool realBackup = false;  // DoesBackup copies files (else it is only recorded)
  bool openAtStartup = true;
  bool confirmAtStartup = true;
  std::function<QWidget*(const QRXDatabasePtr&, const QString&, qint64)> listHook;
  std::function<QRXPageWindowInterface*(const QRXDatabasePtr&, const QString&, qint64, const QString&)> pageHook;
  std::function<void(QRXDatabase&)> linksHook;
  std::function<void()> onHookOpen;
  // The program's tables, its new-database offer and the making of one.
  QStringList applicationTables;
  QString newDatabaseOffer;
  std::function<bool()> makeNewDatabase;

  // The probes of the address choice.
  QString ownAddress = QStringLiteral("10.0.0.5");
  QHash<QString, qint64> pings;  // host -> reply time; missing: no reply
  QSet<QString> openPorts;       // "host:port"
  QStringList probes;            // "ping host", "port host:port"

  bool OpenDatabasesAtStartup() override { return openAtStartup; }
  bool confirmDatabaseAtStartup() override { return confirmAtStartup; }
  void DoesBackup() override {
    events << QStringLiteral("backup");
    if (realBackup) QRXApplication::DoesBackup();
  }

  using QRXApplication::Hook_DefineWindowListForTableName;

protected:
  void Hook_Open() override {
    events << QStringLiteral("Open");
    if (onHookOpen) onHookOpen();
  }
  void Hook_Close() override { events << QStringLiteral("Close"); }
  void Hook_EnableMenuItems() override { events << QStringLiteral("EnableMenuItems"); }
  QString Hook_QRXServerUserName() override { return serverUserName.value_or(QString()); }
  QString Hook_QRXServerPassword() override { return serverPassword.value_or(QString()); }
  QString Hook_QRXServerSchema() override { return serverSchema.value_or(QString()); }
  QString Hook_QRXServerLocalDatabaseName() override { return localDatabaseName.value_or(QString()); }
  QString Hook_QRXServerPrivateIPAddress() override { return privateAddress.value_or(QString()); }
  QString Hook_QRXServerPublicIPAddress() override { return publicAddress.value_or(QString()); }
  QString Hook_QRXServerCogilogDBPassword() override { return cogilogPassword.value_or(QString()); }
  qint64 Hook_QRXServerIPPort() override { return serverPort.value_or(0); }
  bool Hook_QRXServerIsLocal() override { return serverIsLocal.value_or(false); }
  bool Hook_QRXServerHasCogilogDB() override { return hasCogilog.value_or(false); }
  bool Hook_HasQRXAdminRights() override { return adminRights.value_or(false); }
  bool Hook_HandleOpenDefineDatabases() override { return handleDefineDatabases.value_or(false); }
  QStringList Hook_ApplicationTables() override { return applicationTables; }
  QString Hook_NewDatabaseOffer() override { return newDatabaseOffer; }
  bool Hook_MakeNewDatabase() override { return makeNewDatabase && makeNewDatabase(); }
  QWidget* Hook_DefineWindowListForTableName(const QRXDatabasePtr& db, const QString& table, qint64 i) override {
    events << QStringLiteral("list hook ") + table;
    return listHook ? listHook(db, table, i) : nullptr;
  }
  QRXPageWindowInterface* Hook_DefineWindowPageForTableName(const QRXDatabasePtr& db, const QString& table,
                                                            qint64 rowID, const QString& alternate) override {
    events << QStringLiteral("page hook ") + table;
    return pageHook ? pageHook(db, table, rowID, alternate) : nullptr;
  }
  void Hook_DefineApplicationLinks(QRXDatabase& database) override {
    if (linksHook) linksHook(database);
  }
  QString ownPrivateIPAddress() override { return ownAddress; }
  qint64 pingTime(const QString& host) override {
    probes << QStringLiteral("ping ") + host;
    return pings.value(host, -1);
  }
  bool portOpen(const QString& host, qint64 port) override {
    const QString name = host + QLatin1Char(':') + QString::number(port);
    probes << QStringLiteral("port ") + name;
    return openPorts.contains(name);
  }
};

// An SQLite file holding the administration tables with two users, ann
// (administrator) and bob, both in group 1, and one table of data.
inline void createUsersDatabase(const QString& path) {
  auto db = SQLiteDatabase::create(path);
  ASSERT_TRUE(db->CreateDatabaseFile());
  ASSERT_TRUE(db->SQLExecute(QStringLiteral(
      "CREATE TABLE __groups (id_group INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, group_name TEXT);"
      "CREATE TABLE __users (id_user INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, user_name TEXT,\n"
      "  user_password TEXT, is_admin BOOLEAN, trace_user BOOLEAN, show_disconnect_user BOOLEAN, user_oid INTEGER);"
      "CREATE TABLE __users_of_groups (id_user_of_group INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
      "  id_user INTEGER REFERENCES __users (id_user), id_group INTEGER REFERENCES __groups (id_group));"
      "CREATE TABLE __rights_of_groups (id_right_of_group INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
      "  id_group INTEGER, table_name TEXT, field_name TEXT, allow_see_table BOOLEAN,\n"
      "  allow_see_table_in_palette BOOLEAN, allow_read BOOLEAN, allow_write BOOLEAN, allow_delete BOOLEAN,\n"
      "  admin_rights BOOLEAN);"
      "CREATE TABLE __usersandgroups_preferences (id_usersandgroups_preference INTEGER PRIMARY KEY\n"
      "  AUTOINCREMENT NOT NULL, pref_name TEXT);"
      "CREATE TABLE __user_logs (id_user_log INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, log_date_time DATETIME,\n"
      "  table_involved TEXT, record_id_involved INTEGER, action TEXT, id_user INTEGER, id_group INTEGER);"
      "CREATE TABLE \"the artists; all\" (\"artist id\" INTEGER PRIMARY KEY, name VARCHAR(120) NOT NULL,\n"
      "  rating NUMERIC(4,1), born DATE, picture BLOB);"
      "INSERT INTO __groups (group_name) VALUES ('staff');"
      "INSERT INTO __users (user_name, user_password, is_admin, trace_user, show_disconnect_user)\n"
      "  VALUES ('ann', 'x', 1, 0, 1), ('bob', 'y', 0, 1, 0);"
      "INSERT INTO __users_of_groups (id_user, id_group) VALUES (1, 1), (2, 1);")))
      << db->ErrorMessage().toStdString();
  db->Close();
}

// What the login window does on OK: the session globals of that user.
inline void logIn(qint64 userID, bool admin, bool traced) {
  QRXDatabaseModule::QRXCurrentUserID = userID;
  QRXDatabaseModule::QRXCurrentUserRights.is_admin = admin;
  QRXDatabaseModule::QRXCurrentUserRights.trace_user = traced;
  QRXDatabaseModule::QRXCurrentGroupID = {1};
}

// The rows of the user log, "table|row id|action|user" each.
inline QStringList userLogRows(const QString& path) {
  QStringList rows;
  auto db = SQLiteDatabase::create(path);
  if (!db->Connect()) return {QStringLiteral("cannot open")};
  auto set = db->SQLSelect(QStringLiteral(
      "select table_involved, record_id_involved, action, id_user from __user_logs order by id_user_log"));
  for (set->MoveFirst(); set && !set->IsEOF(); set->MoveNext())
    rows << QStringLiteral("%1|%2|%3|%4")
                .arg(set->IdxField(1).StringValue(), set->IdxField(2).StringValue(), set->IdxField(3).StringValue(),
                     set->IdxField(4).StringValue());
  db->Close();
  return rows;
}

// Puts back what an application and its session leave in global state:
// databases, session and rights, the framework registry, the menu bar's
// application, the preference store and folder, the exit function.
inline void putGlobalsBack() {
  QRXDatabaseModule::QRXDisconnect();
  QRXDatabaseModule::theQrxDatabases.clear();
  QRXDatabaseModule::QRXEndSession();
  QRXDatabaseModule::QRXForgetUsersAndGroupsDatabase();
  QRXDatabaseModule::QRXCurrentUserRights = {};
  framework() = FrameworkRegistry{};
  MenuBar::setApplication(nullptr);
  Utilitaires::mLocalPreferences.reset();
  Preference::overrideConfigFolder(QString());
  SimpleApplication::setExitFunction(nullptr);
}

// Preferences in a temporary folder, an application menu bar with a File
// menu, exits recorded, and everything global put back afterwards.
class AppTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    Preference::overrideConfigFolder(dir.path());
    bar = std::make_shared<MenuBar>();
    bar->append(MenuItem::create(QStringLiteral("FileMenu"), QStringLiteral("File")));
    bar->append(MenuItem::create(QStringLiteral("EditMenu"), QStringLiteral("Edit")));
    SimpleApplication::setExitFunction([this](int code) { exitCodes.push_back(code); });
  }
  void TearDown() override {
    app.reset();
    putGlobalsBack();
  }

  // The application, with the menu bar; the preference store open (as the
  // base's Event_Open would leave it) when asked.
  ScriptedApp& makeApp(bool openPreferences = true) {
    app.reset();
    app = std::make_unique<ScriptedApp>();
    app->setVersion(0, 5, 0, SimpleApplication::Development, 1);
    app->setMenuBar(bar);
    if (openPreferences) Utilitaires::InitPreferences();
    return *app;
  }
  // Stores preferences in the file, as an earlier run would have.
  void storePrefs(const QList<QPair<QString, QString>>& values) {
    if (!app) makeApp(false);
    Utilitaires::InitPreferences();
    for (const auto& v : values) Utilitaires::SetPrefValue(v.first, v.second, false);
  }
  QString sqliteFile(const QString& name) { return dir.filePath(name); }

  QTemporaryDir dir;
  std::unique_ptr<ScriptedApp> app;
  MenuBar::Ptr bar;
  std::vector<int> exitCodes;
};

}  // namespace apptest
