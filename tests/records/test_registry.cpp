// The registry of databases: 1-based access, registration, connection with
// its progress window and alerts, closing from the last database to the
// first, and the lookups of tables and fields by database index.
#include "test_records_fixture.h"

#include "appbase/SimpleApplication.h"
#include "appbase/Thermo.h"
#include "db/engine/MySQLCommunityServer.h"
#include "records/SQLText.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>

using namespace recordstest;
using namespace QRXDatabaseModule;

namespace {

// The alert of QRXDatabaseExists, which also appears when QRXTableExists or
// QRXInsertRecordinDatabase is given a bad index.
const QString kBadDatabase = QStringLiteral("QRXApplication.DatabaseExists: bad database");

// A database whose connection and closing a test watches.
class WatchedDatabase : public QRXDatabase {
public:
  // The one-argument QRXAppendDatabase used by the fixture takes the object as it is, so the name,
  // the connection and IsLocale are filled in here.
  explicit WatchedDatabase(QStringList* journal, QString name) : journal_(journal), name_(std::move(name)) {
    mDisplayedName = name_;
    mDatabase = SQLiteDatabase::create(QStringLiteral(":memory:"));
    IsLocale = true;
  }
  bool Connect() override {
    *journal_ << QStringLiteral("connect ") + name_;
    // Runs after the journal entry and before the real connection, so a hook sees the program as
    // it is while this database is being opened.
    if (onConnect) onConnect();
    return QRXDatabase::Connect();
  }
  void Close() override {
    *journal_ << QStringLiteral("close ") + name_;
    QRXDatabase::Close();
    // Set after the base class has closed, so that code 21 is the error QRXDisconnect finds when
    // it looks for a failed closing.
    if (failClose) mDatabase->setError(21, QStringLiteral("still busy"));
  }
  std::function<void()> onConnect;
  bool failClose = false;

private:
  // Points at the fixture's list and does not own it; the list has to outlive the databases that
  // write to it.
  QStringList* journal_;
  QString name_;
};

class Registry : public testing::Test {
protected:
  void SetUp() override { resetModule(); }
  void TearDown() override {
    resetModule();
    // A test's exit function may capture its local variables, so it must not stay installed once
    // the test has ended.
    SimpleApplication::setExitFunction(nullptr);
  }
  // Hands the database back already registered but not yet connected, so a test can still set
  // onConnect or failClose before calling QRXConnect. The order of these calls decides the
  // indexes, starting at 1.
  std::shared_ptr<WatchedDatabase> watched(const QString& name) {
    auto database = std::make_shared<WatchedDatabase>(&journal, name);
    QRXAppendDatabase(database);
    return database;
  }
  QStringList journal;
};

TEST_F(Registry, AnEmptyRegistry) {
  // With nothing to open, connecting succeeds and the registry counts as opened.
  EXPECT_TRUE(QRXConnect());
  EXPECT_TRUE(QRXAreDatabasesOpened());
  // This is the highest 0-based index, not the number of databases: -1 for none, 1 for two. Access
  // by index is 1-based, so the last valid index is this value plus 1.
  EXPECT_EQ(QRXCountDatabases(), -1);
  QRXDisconnect();
  EXPECT_EQ(QRXGetDatabase(1), nullptr);
  EXPECT_TRUE(alerts().isEmpty());
  // QRXGetDatabase above stayed silent on the same index; QRXDatabaseExists raises an alert as
  // well as answering false.
  EXPECT_FALSE(QRXDatabaseExists(1));
  EXPECT_EQ(alerts(), QStringList{kBadDatabase});
  // Index 0 asks for the tables of the whole registry, which here holds nothing.
  EXPECT_TRUE(QRXGetListOfTablesNames(0).isEmpty());
}

TEST_F(Registry, RegistrationKeepsTheOrderAndTheKindOfEachDatabase) {
  // A null connection is dropped without an entry, so the count stays at -1 and later indexes do
  // not shift.
  QRXAppendDatabase(std::shared_ptr<PostgreSQLDatabase>(), QString(), false);
  EXPECT_EQ(QRXCountDatabases(), -1);

  auto server = PostgreSQLDatabase::create();
  server->setDatabaseName(QStringLiteral("music"));
  QTemporaryDir dir;
  auto file = SQLiteDatabase::create(dir.filePath(QStringLiteral("store.sqlite")));
  QRXAppendDatabase(server, QString(), false);
  QRXAppendDatabase(file, QStringLiteral("Store"), true);
  // Two databases give 1, the index of the last one counted from 0.
  EXPECT_EQ(QRXCountDatabases(), 1);

  QRXDatabasePtr first = QRXGetDatabase(1);
  QRXDatabasePtr second = QRXGetDatabase(2);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->mDatabase, server);
  // Registration tells the kind from the connection: a server is not local and has no file, while
  // the SQLite entry is local and carries its DatabaseFile.
  EXPECT_FALSE(first->IsLocale);
  EXPECT_TRUE(first->mFolderItem.isEmpty());
  // No displayed name was passed, so the name set on the connection takes its place.
  EXPECT_EQ(first->mDisplayedName, QStringLiteral("music"));
  EXPECT_FALSE(first->mDatabaseIsReadOnly);
  EXPECT_TRUE(second->IsLocale);
  EXPECT_EQ(second->mFolderItem, file->DatabaseFile());
  EXPECT_EQ(second->mDisplayedName, QStringLiteral("Store"));
  EXPECT_TRUE(second->mDatabaseIsReadOnly);
  // Registering does not connect; that waits for QRXConnect.
  EXPECT_FALSE(first->IsOpened || second->IsOpened);
  EXPECT_FALSE(QRXAreDatabasesOpened());
}

TEST_F(Registry, IndexesOutsideTheRegistryAnswerNothingSilentlyExceptDatabaseExists) {
  watched(QStringLiteral("one"));
  watched(QStringLiteral("two"));
  // With two databases, 1 and 2 are valid, so these are the values just below and just above the
  // range, and a negative one.
  for (qint64 i : {qint64(0), qint64(-1), qint64(3)}) {
    EXPECT_FALSE(QRXDatabaseIndexOK(i));
    EXPECT_EQ(QRXGetDatabase(i), nullptr);
    EXPECT_EQ(QRXGetDatabaseErrorCode(i), -1);
    EXPECT_TRUE(QRXGetDatabaseErrorMessage(i).isEmpty());
    EXPECT_EQ(QRXGetTable(i, QStringLiteral("x")), nullptr);
    // -1 sets a bad index apart from an empty table, which counts 0.
    EXPECT_EQ(QRXCountRecords(i, QStringLiteral("x")), -1);
  }
  EXPECT_TRUE(alerts().isEmpty());
  EXPECT_FALSE(QRXDatabaseExists(3));
  EXPECT_FALSE(QRXTableExists(5, QStringLiteral("x")));
  EXPECT_EQ(alerts(), (QStringList{kBadDatabase, kBadDatabase}));
  // Shows the -1 that a bad index has as its error code, and not the "bad database" text.
  QRXShowLastError(9);
  EXPECT_EQ(alerts().last(), QStringLiteral("Database Error: -1"));
}

// An application can take over the numbering.
TEST_F(Registry, TheLookupsAskTheApplicationObject) {
  class OneBased : public RegistryApplication {
  public:
    // Notes the index, then lets the base class answer, so the lookup still works while the test
    // learns who was asked.
    QRXDatabasePtr GetDatabase(qint64 i) override {
      asked << i;
      return RegistryApplication::GetDatabase(i);
    }
    QList<qint64> asked;
  } application;
  SetRegistryApplication(&application);
  watched(QStringLiteral("one"));
  EXPECT_TRUE(QRXGetDatabase(1));
  // Exactly one entry: QRXGetDatabase went through the installed object, once, with the index
  // unchanged.
  EXPECT_EQ(application.asked, QList<qint64>{1});
}

TEST_F(Registry, ConnectionGoesInIndexOrderAndAFailureDoesNotStopIt) {
  QTemporaryDir dir;
  // SQLite creates a missing file but not missing folders, so opening this path fails.
  auto missing = SQLiteDatabase::create(dir.filePath(QStringLiteral("no/such/folder/file.sqlite")));
  missing->setDatabaseName(QStringLiteral("missing"));
  QRXAppendDatabase(missing, QString(), false);
  auto second = watched(QStringLiteral("two"));
  auto third = watched(QStringLiteral("three"));

  EXPECT_FALSE(QRXConnect());
  // The failing database is not a watched one, so the journal holds just the two that come after
  // it.
  EXPECT_EQ(journal, (QStringList{QStringLiteral("connect two"), QStringLiteral("connect three")}));
  EXPECT_TRUE(second->IsOpened && third->IsOpened);
  // One database left closed is enough to make this false, even with the other two open.
  EXPECT_FALSE(QRXAreDatabasesOpened());
  const QStringList shown = alerts();
  // A single failure gives two alerts: the first names the database, the second gives its index
  // and error code.
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Cannot connect to this database \"missing\"")));
  EXPECT_TRUE(
      shown[1].startsWith(QStringLiteral("Connexion Error DB1: ") + QString::number(QRXGetDatabaseErrorCode(1))));
  // Without this, the comparison above would also hold for a code of 0.
  EXPECT_NE(QRXGetDatabaseErrorCode(1), 0);
}

// With two or more databases a progress window names each database while
// it connects, its bar standing at that database's index.
TEST_F(Registry, TheProgressWindowFollowsTheConnections) {
  QStringList seen;
  auto look = [&seen] {
    // Looks among the application's top-level widgets for a visible Thermo, because QRXConnect
    // does not hand its window out.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* thermo = qobject_cast<Thermo*>(widget); thermo && thermo->isVisible())
        seen << thermo->Message()->text() + QStringLiteral(" @") + QString::number(thermo->longValue()) + u'/' +
                    QString::number(thermo->longMax());
  };
  for (const char* name : {"one", "two", "three"}) watched(QString::fromLatin1(name))->onConnect = look;
  ASSERT_TRUE(QRXConnect());
  ASSERT_EQ(seen.size(), 3);
  EXPECT_EQ(seen.join(u'|'), QStringLiteral("Opening one\u2026 @1/3|Opening two\u2026 @2/3|Opening three\u2026 @3/3"));
  // Run again with the connections finished, it finds no visible window and adds nothing, so the
  // count stays at 3.
  look();
  EXPECT_EQ(seen.size(), 3);  // closed afterwards

  // One database: no window.
  resetModule();
  seen.clear();
  watched(QStringLiteral("alone"))->onConnect = look;
  ASSERT_TRUE(QRXConnect());
  EXPECT_TRUE(seen.isEmpty());
}

// Stop counts only while the connection's own progress window is up: a
// flag left from an earlier progress window does not end the program.
TEST_F(Registry, StopInTheProgressWindowQuitsBeforeTheNextDatabase) {
  QList<int> exits;
  // Stands in for the real exit: the code is recorded and control comes back, so the test process
  // survives the quit.
  SimpleApplication::setExitFunction([&](int code) { exits << code; });

  // The leftover flag. A single database opens without a progress window, so it has no effect and
  // no exit is recorded.
  Utilitaires::gUserCanceled = true;
  watched(QStringLiteral("alone"));
  EXPECT_TRUE(QRXConnect());
  EXPECT_TRUE(exits.isEmpty());
  resetModule();
  journal.clear();

  auto first = watched(QStringLiteral("one"));
  watched(QStringLiteral("two"));
  watched(QStringLiteral("three"));
  // The connection in progress is not broken off; the flag takes effect between this database and
  // the next.
  first->onConnect = [] { Utilitaires::gUserCanceled = true; };  // Stop pressed while it connects
  // Since the replaced exit returns, QRXConnect has to stop by itself: it answers false, and "two"
  // and "three" are not tried.
  EXPECT_FALSE(QRXConnect());
  EXPECT_EQ(exits, QList<int>{0});
  EXPECT_EQ(journal, QStringList{QStringLiteral("connect one")});
}

TEST_F(Registry, DisconnectionClosesFromTheLastAndEmptiesTheRegistry) {
  watched(QStringLiteral("one"));
  auto second = watched(QStringLiteral("two"));
  watched(QStringLiteral("three"));
  ASSERT_TRUE(QRXConnect());
  // Drops the three "connect" entries so that the journal holds the closings alone.
  journal.clear();
  // The middle one fails, which shows that the closing goes on to database 1 afterwards.
  second->failClose = true;
  QRXDisconnect();
  EXPECT_EQ(journal,
            (QStringList{QStringLiteral("close three"), QStringLiteral("close two"), QStringLiteral("close one")}));
  EXPECT_EQ(alerts(), QStringList{QStringLiteral("Disconnect Error DB2: 21\nstill busy")});
  // The failed closing does not keep its database in the registry.
  EXPECT_EQ(QRXCountDatabases(), -1);
}

// ------------------------------------------------- tables and fields by index

class TablesByIndex : public testing::Test {
protected:
  void SetUp() override {
    resetModule();
    QString error;
    // The extra table, whose name begins with two underscores, is there for the lists that
    // separate administration tables from the rest.
    ASSERT_TRUE(first.open(
        Engine::SQLite, schemaFor(Engine::SQLite) + QStringLiteral(";CREATE TABLE __hidden (id integer primary key)"),
        &error));
    // Three cases for the key lookup: a key named id_genre, a key named id, and no key. media_type
    // also serves as a table that the user list leaves out.
    ASSERT_TRUE(second.open(Engine::SQLite,
                            QStringLiteral("CREATE TABLE genre (id_genre INTEGER PRIMARY KEY, name TEXT);"
                                           "CREATE TABLE media_type (id INTEGER PRIMARY KEY, name TEXT);"
                                           "CREATE TABLE nokey (name TEXT)"),
                            &error));
    // The order of these two calls makes them databases 1 and 2, the indexes used throughout the
    // tests below.
    first.registerIn();
    second.registerIn();
    ASSERT_TRUE(QRXConnect());
  }
  void TearDown() override { resetModule(); }
  ScratchDatabase first;
  ScratchDatabase second;
};

TEST_F(TablesByIndex, TrimmedLookupsFindWhatTheExactOnesDoNot) {
  EXPECT_TRUE(QRXGetTable(1, QStringLiteral("  artist ")));
  EXPECT_TRUE(QRXGetField(1, QStringLiteral(" artist"), QStringLiteral(" name ")));
  // The trimmed name finds the table, which has no rows, hence 0; the table missing from database
  // 2 further down gives -1.
  EXPECT_EQ(QRXCountRecords(1, QStringLiteral(" artist ")), 0);
  // QRXTableExists compares the name as given, so spaces around it make the table unknown.
  EXPECT_FALSE(QRXTableExists(1, QStringLiteral("  artist ")));
  EXPECT_TRUE(QRXTableExists(1, QStringLiteral("artist")));
  EXPECT_FALSE(QRXTableExists(2, QStringLiteral("artist")));
  EXPECT_EQ(QRXCountRecords(2, QStringLiteral("artist")), -1);
  EXPECT_EQ(QRXGetListOfFieldsNames(2, QStringLiteral("genre")),
            (QStringList{QStringLiteral("id_genre"), QStringLiteral("name")}));
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(TablesByIndex, PrimaryKeys) {
  EXPECT_EQ(QRXGetPrimaryKeyForTable(2, QStringLiteral("genre")), QStringLiteral("id_genre"));
  EXPECT_EQ(QRXGetPrimaryKeyForTable(2, QStringLiteral("media_type")), QStringLiteral("id"));
  // A table without a key is an ordinary answer and stays silent; a missing table gives the same
  // empty string but with an alert.
  EXPECT_EQ(QRXGetPrimaryKeyForTable(2, QStringLiteral("nokey")), QString());
  EXPECT_TRUE(alerts().isEmpty());
  EXPECT_EQ(QRXGetPrimaryKeyForTable(2, QStringLiteral("artist")), QString());
  EXPECT_EQ(alerts(), QStringList{QStringLiteral("Table artist does not exist !")});
}

TEST_F(TablesByIndex, ListsOfOneDatabaseOrOfAll) {
  const QStringList one = QRXGetListOfTablesNames(1);
  EXPECT_TRUE(one.contains(QStringLiteral("artist")));
  EXPECT_FALSE(one.contains(QStringLiteral("__hidden")));
  EXPECT_TRUE(QRXGetListOfAdminTablesNames(1).contains(QStringLiteral("__hidden")));
  EXPECT_FALSE(QRXGetListOfUserTablesNames(2).contains(QStringLiteral("media_type")));
  EXPECT_TRUE(QRXGetListOfTablesNames(2).contains(QStringLiteral("media_type")));

  // Database 2's names carry its displayed name, or, when it has none, its
  // file name without the extension.
  QRXGetDatabase(2)->mDisplayedName = QStringLiteral("Store");
  // Index 0 joins the lists in registry order. Names of database 1 stay bare and those of database
  // 2 get a prefix, so "genre" becomes "Store.genre".
  const QStringList all = QRXGetListOfTablesNames(0);
  EXPECT_EQ(all.mid(0, one.size()), one);
  const QStringList own = QRXGetListOfTablesNames(2);
  ASSERT_EQ(all.size(), one.size() + own.size());
  for (qsizetype k = 0; k < own.size(); ++k) EXPECT_EQ(all[one.size() + k], QStringLiteral("Store.") + own[k]);

  QRXGetDatabase(2)->mDisplayedName.clear();
  // completeBaseName removes just the last suffix, so points inside the name would be kept.
  const QString base = QFileInfo(second.path()).completeBaseName();
  EXPECT_EQ(QRXGetListOfAdminTablesNames(0).last(), base + u'.' + QRXGetListOfAdminTablesNames(2).last());
  EXPECT_TRUE(alerts().isEmpty());
}

// A second file registered without a displayed name goes by its file name
// without the extension, so the combined list names its tables
// "store.genre" and the database is found again by the part before the point.
TEST_F(TablesByIndex, ASecondFileWithoutADisplayedNameGoesByItsFileName) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("store.sqlite"));
  {
    // The inner block lets this connection go before the file is registered through another one.
    auto create = SQLiteDatabase::create(path);
    ASSERT_TRUE(create->CreateDatabaseFile());
    ASSERT_TRUE(
        create->SQLExecute(QStringLiteral("CREATE TABLE genre (\n  id_genre INTEGER PRIMARY KEY,\n  name TEXT\n)")));
  }
  // Drops the two databases of SetUp so that the file is registered second and gets index 2.
  resetModule();
  first.registerIn();
  QRXAppendDatabase(SQLiteDatabase::create(path), QString(), false);
  ASSERT_TRUE(QRXConnect());

  // The name is stored on the entry itself, which is what lets QRXGetDBIndexByDisplayedName find
  // it further down.
  EXPECT_EQ(QRXGetDatabase(2)->mDisplayedName, QStringLiteral("store"));
  const QStringList all = QRXGetListOfTablesNames(0);
  EXPECT_TRUE(all.contains(QStringLiteral("store.genre"))) << all.join(u',').toStdString();
  // filter keeps entries containing the text, so this also shows that the bare "genre" is not
  // listed beside the prefixed one.
  EXPECT_EQ(all.filter(QStringLiteral("genre")), QStringList{QStringLiteral("store.genre")});
  // What the open-table command does with the chosen entry.
  const QString chosen = QStringLiteral("store.genre");
  // The first section, "store", gives the database; section 1 to the end, "genre", gives the table
  // and would keep further points in its name.
  const qint64 index = QRXGetDBIndexByDisplayedName(chosen.section(u'.', 0, 0));
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(QRXTableExists(index, chosen.section(u'.', 1)));

  // A name given to the connection, or at registration, still wins.
  struct Case {
    const char* connectionName;
    const char* displayedName;
    const char* expected;
  };
  // The order of preference is the displayed name, then the connection's name, then the file name;
  // the last row gives both names and the displayed one wins.
  const Case cases[] = {
      {"", "", "store"},
      {"music", "", "music"},
      {"", "Shop", "Shop"},
      {"music", "Shop", "Shop"},
  };
  for (const Case& c : cases) {
    auto connection = SQLiteDatabase::create(path);
    if (*c.connectionName) connection->setDatabaseName(QString::fromUtf8(c.connectionName));
    QRXAppendDatabase(connection, QString::fromUtf8(c.displayedName), false);
    // These entries are registered and not connected, so the name must be settled at registration.
    EXPECT_EQ(theQrxDatabases.back()->mDisplayedName, QString::fromUtf8(c.expected)) << c.expected;
  }
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(TablesByIndex, InsertByIndexFillsTheSystemColumnsAndCommitsNothing) {
  DatabaseRecord record;
  record.Column(QStringLiteral("name"), QStringLiteral("Indexed"));
  QRXInsertRecordinDatabase(1, QStringLiteral("artist"), record);
  // The insert writes the system columns into the caller's own record, so they can be read back
  // here.
  EXPECT_FALSE(record.Column(QStringLiteral("_uuid")).isEmpty());
  EXPECT_EQ(first.count(QStringLiteral("artist")), 1);
  // Index 4 is outside the registry: the alert is the one sign of it, as the call returns nothing
  // to test.
  QRXInsertRecordinDatabase(4, QStringLiteral("artist"), record);
  EXPECT_EQ(alerts(), QStringList{kBadDatabase});
}

}  // namespace
