// Which databases the start-up registers: preference mode (SQLite file or
// the PostgreSQL server the location panel named), server mode (hooks), the
// accounting database, passwords from the keyring, SSL modes and ports, and
// the registry look-ups by index.
#include "AppTestSupport.h"

#include "db/QRXDatabase.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

namespace {

using apptest::AppTest;
using namespace QRXDatabaseModule;

// Null covers two failures at once, an index with no database and a database of another engine, so
// a single assertion on the result checks both registration and engine. Indexes count from 1.
std::shared_ptr<PostgreSQLDatabase> serverAt(qint64 i) {
  auto database = QRXGetDatabase(i);
  return database ? std::dynamic_pointer_cast<PostgreSQLDatabase>(database->mDatabase) : nullptr;
}

std::shared_ptr<SQLiteDatabase> fileAt(qint64 i) {
  auto database = QRXGetDatabase(i);
  return database ? std::dynamic_pointer_cast<SQLiteDatabase>(database->mDatabase) : nullptr;
}

// The table name holds a space, so it works only where it is quoted. The file is closed before the
// path is returned, which leaves the program under test to open it by its own connection.
QString makeSQLiteFile(const QString& path) {
  auto db = SQLiteDatabase::create(path);
  db->CreateDatabaseFile();
  db->SQLExecute(QStringLiteral("CREATE TABLE \"my table\" (id INTEGER PRIMARY KEY, label TEXT);"));
  db->Close();
  return path;
}

// The test server's conninfo, key by key.
QHash<QString, QString> conninfoParts() {
  // Splits the conninfo at spaces and each piece at its first equals sign: "host=localhost
  // port=5433" gives host to localhost and port to 5433. Values must hold no space, since quotes
  // are not interpreted.
  QHash<QString, QString> parts;
  for (const QString& pair : qrxtest::postgresConninfo().split(u' ', Qt::SkipEmptyParts)) {
    // Only the first sign separates, so a value that itself contains an equals sign stays whole.
    const qsizetype eq = pair.indexOf(u'=');
    parts.insert(pair.left(eq), pair.mid(eq + 1));
  }
  return parts;
}

TEST_F(AppTest, PreferenceModeRegistersAndConnectsTheLocalFile) {
  const QString path = makeSQLiteFile(sqliteFile("music store.sqlite"));
  storePrefs({{"qrx-connect-databases", "1"}, {"baselocalechoice0", "1"}, {"baselocalepath", path}});
  makeApp(false).DefineDatabases();
  // The count is one less than the number of registered databases: -1 for none, 0 for one, 1 for
  // two. The look-ups start at 1, so count 0 goes with index 1.
  ASSERT_EQ(QRXCountDatabases(), 0);
  ASSERT_TRUE(fileAt(1));
  EXPECT_EQ(fileAt(1)->DatabaseFile(), path);
  EXPECT_TRUE(QRXGetDatabase(1)->IsLocale);
  EXPECT_TRUE(QRXConnect());
  // Finding the prepared table shows that the connection opened this very file and not a new,
  // empty one.
  EXPECT_TRUE(QRXGetDatabase(1)->TableExists(QStringLiteral("my table")));
  EXPECT_TRUE(qrxtest::doubles().dialogs->fileRequests.empty());
}

// A stored file that is gone is registered as stored, without a dialog:
// the start-up looks at it before connecting and says what is wrong.
TEST_F(AppTest, AMissingLocalFileIsRegisteredAsStoredWithoutAsking) {
  // Only a path is made here; nothing creates the file.
  const QString gone = sqliteFile("gone.sqlite");
  storePrefs({{"qrx-connect-databases", "1"}, {"baselocalechoice0", "1"}, {"baselocalepath", gone}});
  apptest::ScriptedApp& program = makeApp(false);
  program.DefineDatabases();
  ASSERT_TRUE(fileAt(1));
  EXPECT_EQ(fileAt(1)->DatabaseFile(), gone);
  EXPECT_EQ(Utilitaires::GetPrefValue(QStringLiteral("baselocalepath")), gone);
  EXPECT_TRUE(qrxtest::doubles().dialogs->fileRequests.empty());
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
  EXPECT_FALSE(program.pendingQuit());
  // SQLite creates a missing file when it opens one with its default flags, so this check would
  // catch a definition step that opened the path too early.
  EXPECT_FALSE(QFileInfo::exists(gone));
}

// An absent path still yields a database object at index 1, with an empty file name. Server mode
// differs: there a local choice without any name registers nothing.
TEST_F(AppTest, NoStoredPathRegistersAFilelessDatabaseWithoutAsking) {
  storePrefs({{"qrx-connect-databases", "1"}, {"baselocalechoice0", "1"}});
  makeApp(false).DefineDatabases();
  ASSERT_TRUE(fileAt(1));
  EXPECT_EQ(fileAt(1)->DatabaseFile(), QString());
  EXPECT_TRUE(qrxtest::doubles().dialogs->fileRequests.empty());
}

// A local choice, a path and a server address are all stored, yet without qrx-connect-databases
// none of them counts and the registry stays empty, hence -1.
TEST_F(AppTest, WithoutTheLocationKeyNothingIsRegistered) {
  storePrefs({{"baselocalechoice0", "1"}, {"baselocalepath", sqliteFile("x.sqlite")}, {"ipserveur", "db"}});
  makeApp(false).DefineDatabases();
  EXPECT_EQ(QRXCountDatabases(), -1);
}

// The same two preferences register a fileless database in the test without a stored path. Here
// the flag alone changes the outcome to an empty registry.
TEST_F(AppTest, TheProgramCanDefineTheDatabasesItself) {
  storePrefs({{"qrx-connect-databases", "1"}, {"baselocalechoice0", "1"}});
  apptest::ScriptedApp& program = makeApp(false);
  program.handleDefineDatabases = true;
  program.DefineDatabases();
  EXPECT_EQ(QRXCountDatabases(), -1);
}

TEST_F(AppTest, PreferenceModeConnectsThePostgreSQLServerWithTheKeyringPassword) {
  QRX_REQUIRE_PG();
  qrxtest::PgScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  ASSERT_TRUE(scratch.exec(QStringLiteral("CREATE TABLE artist (artistid serial primary key, name varchar)")));
  const QHash<QString, QString> pg = conninfoParts();
  // The choice "0" selects the server branch, and the schema preference becomes the database name.
  // The password stored here is wrong on purpose: on a server that checks passwords, the connect
  // below can succeed only with the keyring's entry.
  storePrefs({{"qrx-connect-databases", "1"},
              {"baselocalechoice0", "0"},
              {"ipserveur", pg.value("host")},
              {"ipport", pg.value("port")},
              {"ipschema", scratch.name()},
              {"remoteuser", pg.value("user")},
              {"remotepassword", "not the password"}});
  // An entry is found under the service name, a slash and the preference key, so both spellings
  // must match what the program looks up.
  qrxtest::doubles().secrets->entries.insert(QRXApplication::keyringService() + "/remotepassword",
                                             pg.value("password"));
  makeApp(false).DefineDatabases();
  auto server = serverAt(1);
  ASSERT_TRUE(server);
  EXPECT_EQ(server->Host(), pg.value("host"));
  EXPECT_EQ(server->Port(), pg.value("port").toInt());
  EXPECT_EQ(server->SSLMode(), 2);  // loopback
  EXPECT_EQ(server->DatabaseName(), scratch.name());
  ASSERT_TRUE(QRXConnect()) << QRXGetDatabaseErrorMessage(1).toStdString();
  EXPECT_TRUE(QRXGetDatabase(1)->TableExists(QStringLiteral("artist")));
  EXPECT_FALSE(QRXGetDatabase(1)->IsLocale);
}

// No baselocalechoice0 is stored, and the server is registered all the same: the local file has to
// be chosen explicitly. No ipport is stored either, which leads to the default port.
TEST_F(AppTest, ServerPasswordFallsBackToThePreferenceAndPortTo5432) {
  storePrefs({{"qrx-connect-databases", "1"}, {"ipserveur", "db.example.org"}, {"remotepassword", "stored"}});
  qrxtest::doubles().secrets->reachable = false;  // a desktop without keyring
  makeApp(false).DefineDatabases();
  auto server = serverAt(1);
  ASSERT_TRUE(server);
  EXPECT_EQ(server->Password(), "stored");
  EXPECT_EQ(server->Port(), 5432);
  EXPECT_EQ(server->SSLMode(), 5);  // a remote host must prove itself
}

TEST_F(AppTest, TheSSLModeSettingWinsWhenItHoldsAMode) {
  storePrefs({{"ipsslmode", "3"}});
  EXPECT_EQ(QRXApplication::ServerSSLMode(QStringLiteral("db.example.org")), 3);
  // The value 9 is not accepted as a mode, so the choice falls back to the host: 5 for the remote
  // name, 2 for loopback. With 3 stored, the same remote name had given 3.
  Utilitaires::SetPrefValue(QStringLiteral("ipsslmode"), QStringLiteral("9"), false);
  EXPECT_EQ(QRXApplication::ServerSSLMode(QStringLiteral("db.example.org")), 5);
  EXPECT_EQ(QRXApplication::ServerSSLMode(QStringLiteral("::1")), 2);
  // The loopback name is recognised whatever its case, as is the IPv6 form above.
  EXPECT_EQ(QRXApplication::ServerSSLMode(QStringLiteral("LocalHost")), 2);
}

TEST_F(AppTest, ServerModeRegistersTheServerAndTheAccountingDatabase) {
  apptest::ScriptedApp& program = makeApp();
  program.serverSchema = QStringLiteral("shop");
  program.serverUserName = QStringLiteral("clerk");
  program.serverPassword = QStringLiteral("secret");
  program.publicAddress = QStringLiteral("203.0.113.7");  // one address: no probe
  program.hasCogilog = true;
  program.DefineDatabases();
  // Count 1 means two databases. Their order matters to callers: the main server takes index 1 and
  // the accounting database index 2.
  ASSERT_EQ(QRXCountDatabases(), 1);
  auto main = serverAt(1), accounting = serverAt(2);
  ASSERT_TRUE(main && accounting);
  EXPECT_EQ(main->Host(), "203.0.113.7");
  EXPECT_EQ(main->Port(), 5432);
  EXPECT_EQ(main->UserName(), "clerk");
  EXPECT_EQ(main->DatabaseName(), "shop");
  EXPECT_EQ(main->Password(), "secret");
  // The accounting database shares only the address with the main one; its port, user and database
  // name are its own and ignore the values set on the program.
  EXPECT_EQ(accounting->Host(), "203.0.113.7");
  EXPECT_EQ(accounting->Port(), 64998);
  EXPECT_EQ(accounting->UserName(), "qdzxhvc");
  EXPECT_EQ(accounting->DatabaseName(), "serveur");
  EXPECT_EQ(accounting->Password(), "qdzxhvc");  // no hook answer, no keyring entry
  EXPECT_TRUE(program.probes.isEmpty());
}

// Two definitions with the same keyring entry. The first has no password from the hook and takes
// the entry; the second has one, which wins although the entry is still there.
TEST_F(AppTest, TheAccountingPasswordComesFromTheHookThenTheKeyring) {
  qrxtest::doubles().secrets->entries.insert(QRXApplication::keyringService() + "/cogilogpassword", "kept");
  apptest::ScriptedApp& program = makeApp();
  program.serverSchema = QStringLiteral("shop");
  program.privateAddress = QStringLiteral("192.168.1.10");
  program.serverPort = 6000;
  program.hasCogilog = true;
  program.DefineDatabases();
  EXPECT_EQ(serverAt(1)->Port(), 6000);
  EXPECT_EQ(serverAt(2)->Password(), "kept");
  // Emptied so that index 2, read below, belongs to the second definition and not to the first.
  theQrxDatabases.clear();
  program.cogilogPassword = QStringLiteral("given");
  program.DefineDatabases();
  EXPECT_EQ(serverAt(2)->Password(), "given");
}

TEST_F(AppTest, ServerModeProbesWithThePreferencePortButConnectsOn5432) {
  storePrefs({{"ipport", "6543"}});
  apptest::ScriptedApp& program = makeApp(false);
  // A local database name does not select the local file by itself. That takes serverIsLocal or
  // the baselocalechoice0 preference, and neither is set here.
  program.localDatabaseName = QStringLiteral("shop.sqlite");  // server mode, not local
  program.privateAddress = QStringLiteral("192.168.1.10");
  program.publicAddress = QStringLiteral("203.0.113.7");
  program.ownAddress = QStringLiteral("192.168.1.20");
  program.pings = {{"192.168.1.10", 100}};
  program.openPorts = {QStringLiteral("192.168.1.10:6543")};
  program.DefineDatabases();
  // The private address is pinged first and its port tried next. Both answer, so the public
  // address is never probed. The port tried is the preference's 6543, while the connection below
  // uses 5432.
  EXPECT_EQ(program.probes, (QStringList{"ping 192.168.1.10", "port 192.168.1.10:6543"}));
  ASSERT_TRUE(serverAt(1));
  EXPECT_EQ(serverAt(1)->Host(), "192.168.1.10");
  EXPECT_EQ(serverAt(1)->Port(), 5432);
  EXPECT_EQ(serverAt(1)->DatabaseName(), QString());  // the schema hook is empty
}

TEST_F(AppTest, ServerModeWithoutAnAddressRegistersNothing) {
  apptest::ScriptedApp& program = makeApp();
  program.serverSchema = QStringLiteral("shop");
  program.DefineDatabases();
  EXPECT_EQ(QRXCountDatabases(), -1);
}

TEST_F(AppTest, ServerModeOnTheLocalFile) {
  const QString path = makeSQLiteFile(sqliteFile("local.sqlite"));
  // One way of choosing and naming the local file, with the count and file it must lead to. An
  // expected count of -1 means no registration, and the file is then not compared.
  struct Case {
    const char* what;
    QString hookName;
    bool prefLocal;
    QString prefPath;
    qint64 expectedCount;
    QString expectedFile;
  };
  const std::vector<Case> cases = {
      {"named by the hook", path, false, QString(), 0, path},
      // Registered all the same: the start-up says it is missing.
      {"named but missing", sqliteFile("missing.sqlite"), false, QString(), 0, sqliteFile("missing.sqlite")},
      {"the preference's file", QStringLiteral("ignored.sqlite"), true, path, 0, path},
      {"no name at all", QString(), true, QString(), -1, QString()},
  };
  for (const Case& c : cases) {
    storePrefs({{"baselocalechoice0", c.prefLocal ? "1" : "0"}, {"baselocalepath", c.prefPath}});
    apptest::ScriptedApp& program = makeApp(false);
    program.serverSchema = QStringLiteral("shop");
    program.localDatabaseName = c.hookName;
    // The hook and the preference are set to opposite answers, so each case reaches the local file
    // through exactly one of them. In the third case this shows the preference's path winning over
    // the hook's name.
    program.serverIsLocal = !c.prefLocal;
    // A count of 0, not 1, proves that the accounting database was left out.
    program.hasCogilog = true;  // never with the local file
    program.DefineDatabases();
    EXPECT_EQ(QRXCountDatabases(), c.expectedCount) << c.what;
    if (c.expectedCount == 0) {
      EXPECT_EQ(fileAt(1)->DatabaseFile(), c.expectedFile) << c.what;
    }
    // The next case needs a new program and an empty registry, or the databases of this one would
    // enter its count.
    app.reset();
    theQrxDatabases.clear();
  }
}

// A quit that stops a long read (a print of many records) closes the
// connection without calling the stopped read an error of the close.
TEST_F(AppTest, TheDisconnectSaysNothingOfAReadTheQuitStopped) {
  const QString path = makeSQLiteFile(sqliteFile("stopped read.sqlite"));
  storePrefs({{"qrx-connect-databases", "1"}, {"baselocalechoice0", "1"}, {"baselocalepath", path}});
  makeApp(false).DefineDatabases();
  ASSERT_TRUE(QRXConnect());
  auto file = fileAt(1);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->SQLExecute(QStringLiteral("INSERT INTO \"my table\" (label) VALUES ('a'), ('b'), ('c')")));
  // The callback answers false at its first call, which ends the read; the call then returns false
  // and leaves kReadStopped as the error code. The disconnect below must not report that leftover
  // code.
  EXPECT_FALSE(file->SQLSelectInBlocks(
      QStringLiteral("SELECT label FROM \"my table\""), [](const RecordSetPtr&) { return false; }, {}, 1));
  ASSERT_EQ(file->ErrorCode(), Database::kReadStopped);

  QRXDisconnect();

  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join(u'|').toStdString();
  // Disconnecting also empties the registry.
  EXPECT_EQ(QRXCountDatabases(), -1);
}

TEST_F(AppTest, RegistryLookUpsByIndex) {
  makeApp();
  QRXAppendDatabase(std::make_shared<QRXDatabase>());
  // A null entry occupies index 2, which separates the two checks: QRXDatabaseIndexOK looks only
  // at the range and accepts 2, while QRXDatabaseExists also wants an object and shows a message.
  theQrxDatabases.push_back(nullptr);
  EXPECT_FALSE(QRXDatabaseIndexOK(0));
  EXPECT_TRUE(QRXDatabaseIndexOK(2));
  EXPECT_FALSE(QRXDatabaseIndexOK(3));
  EXPECT_EQ(QRXGetDatabase(3), nullptr);
  EXPECT_TRUE(QRXDatabaseExists(1));
  // Checked before the bad look-up, so the single message expected below can come only from index
  // 2.
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
  EXPECT_FALSE(QRXDatabaseExists(2));
  EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts(), QStringList{"QRXApplication.DatabaseExists: bad database"});
  // The registry is shared by the tests, so the null entry must not outlive this one.
  theQrxDatabases.clear();
}

}  // namespace
