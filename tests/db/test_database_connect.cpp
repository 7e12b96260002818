// QRXDatabase: connection, engine identity, attached SQLite files,
// keep-alive, version and encoding.
#include "test_database_support.h"

#include "platform/Errors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using dbtest::OpenDatabase;

namespace {

// Takes a QRXDatabase through connecting, closing and naming its engine, over temporary SQLite
// files, scratch servers and a recording connection that needs no server. A test first puts an
// engine connection in mDatabase, then calls the wrapper and compares its answers with its public
// or exposed state. Whatever the wrapper tells the user lands in the shared dialogs double, so an
// expected message count covers everything shown since that list was last emptied, not just the
// latest call. The messages joined with a bar serve mostly as the failure text of those checks.
QString messagesText() { return dbtest::shownMessages().join(u'|'); }

TEST(DatabaseConnect, WithoutConnectionConnectAnswersTrueAndStaysClosed) {
  QRXDatabase db;
  EXPECT_EQ(db.databaseEncoding, QStringLiteral("Nil"));
  // True here does not mean open. With mDatabase unset there is nothing to connect, so a caller
  // has to look at IsOpened, and a later select gives a null record set with error code -1.
  EXPECT_TRUE(db.Connect());
  EXPECT_FALSE(db.IsOpened);
  EXPECT_EQ(db.Engine(), 0);
  EXPECT_EQ(db.DatabaseName(), QString());
  EXPECT_FALSE(db.SQLSelect(QStringLiteral("select 1")));
  EXPECT_EQ(db.ErrorCode(), -1);
  EXPECT_FALSE(db.FieldSchema(QString()));  // no alert without a connection
  EXPECT_TRUE(dbtest::shownMessages().isEmpty());
}

TEST(DatabaseConnect, SQLiteFileConnectsAndLoadsItsSchema) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("music.sqlite"));
  {
    // CreateDatabaseFile leaves the connection usable, so the table can be made without a Connect.
    // The block lets go of this connection before the database under test opens the same file.
    auto setup = SQLiteDatabase::create(path);
    ASSERT_TRUE(setup->CreateDatabaseFile());
    ASSERT_TRUE(setup->SQLExecute(QStringLiteral("CREATE TABLE artist (ArtistId INTEGER PRIMARY KEY, Name TEXT)")));
  }
  auto db = dbtest::sqliteDatabase(path);
  ASSERT_TRUE(db->Connect());
  EXPECT_TRUE(db->IsOpened);
  EXPECT_TRUE(db->isSQLite());
  EXPECT_FALSE(db->isPostgreSql());
  EXPECT_EQ(db->Engine(), QRXDatabaseModule::dbSQLite);
  EXPECT_EQ(db->databaseEncoding, QStringLiteral("UTF-8"));
  EXPECT_TRUE(db->TableExists(QStringLiteral("artist")));
  EXPECT_FALSE(db->keepaliveTimer) << "local files need no keep-alive";
  EXPECT_FALSE(db->isSSL());
  // The flag makes no difference for SQLite, whose version is a bare number. The server tests
  // below get a longer text when it is false.
  EXPECT_EQ(db->EngineVersion(true), db->EngineVersion(false));
  EXPECT_TRUE(db->EngineVersion().startsWith(QLatin1String("3.")));
}

TEST(DatabaseConnect, MissingFileIsReportedWithTheDatabaseName) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("absent.sqlite"));
  auto db = dbtest::sqliteDatabase(path);
  EXPECT_FALSE(db->Connect());
  EXPECT_FALSE(db->IsOpened);
  ASSERT_EQ(dbtest::shownMessages().size(), 1);
  // Only the beginning is compared, up to the closing quote after the path, so the reason that
  // follows may vary.
  EXPECT_TRUE(
      dbtest::shownMessages().first().startsWith(QStringLiteral("Cannot connect to this database \"") + path + u'"'))
      << messagesText().toStdString();
  // SQLite's default way of opening creates a missing file, which would turn a mistyped path into
  // an empty database.
  EXPECT_FALSE(QFile::exists(path)) << "connecting must not create the file";
}

TEST(DatabaseConnect, AttachedFilesAreAttachedAtEachConnect) {
  QTemporaryDir folder;
  const QString mainPath = folder.filePath(QStringLiteral("main.sqlite"));
  // The apostrophe in this file name and the space in the alias "my extra" would both break an
  // ATTACH statement that pasted them in unquoted.
  const QString extraPath = folder.filePath(QStringLiteral("extra's.sqlite"));
  ASSERT_TRUE(SQLiteDatabase::create(mainPath)->CreateDatabaseFile());
  {
    auto extra = SQLiteDatabase::create(extraPath);
    ASSERT_TRUE(extra->CreateDatabaseFile());
    ASSERT_TRUE(extra->SQLExecute(QStringLiteral("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (7)")));
  }
  auto db = dbtest::sqliteDatabase(mainPath);
  // The first file cannot be opened: one database error, and the second is still attached.
  db->AttachDatabase(folder.filePath(QStringLiteral("no/such/folder.sqlite")), QStringLiteral("lost"), QString());
  db->AttachDatabase(extraPath, QStringLiteral("my extra"), QString());
  // Both files were named before the connection was open, and the second can be queried right
  // after this call. A file that fails to attach costs a message but does not make Connect answer
  // false.
  ASSERT_TRUE(db->Connect());
  const QStringList shown = dbtest::shownMessages();
  ASSERT_EQ(shown.size(), 1) << messagesText().toStdString();
  EXPECT_TRUE(shown.first().startsWith(QLatin1String("Database Error: ")));
  RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT v FROM \"my extra\".t"));
  ASSERT_TRUE(rows);
  // IdxField counts columns from 1, so this is v, the only column selected.
  EXPECT_EQ(rows->IdxField(1).IntegerValue(), 7);
}

TEST(DatabaseConnect, AttachRefusesMisuseAndPasswords) {
  QTemporaryDir folder;
  auto db = dbtest::sqliteDatabase(folder.filePath(QStringLiteral("a.sqlite")));
  // An empty alias and an empty path are caller errors and throw, while a password is answered
  // with a message and no exception. In that case the list of files to attach stays empty.
  EXPECT_THROW(db->AttachDatabase(QStringLiteral("/tmp/x.sqlite"), QString(), QString()), platform::NilObjectError);
  EXPECT_THROW(db->AttachDatabase(QString(), QStringLiteral("x"), QString()), platform::NilObjectError);
  db->AttachDatabase(QStringLiteral("/tmp/x.sqlite"), QStringLiteral("x"), QStringLiteral("secret"));
  EXPECT_TRUE(db->sqliteAttachedDatabases.empty());
  ASSERT_EQ(dbtest::shownMessages().size(), 1);
  EXPECT_FALSE(dbtest::shownMessages().first().contains(QLatin1String("secret")));

  // The engine of the connection object is enough to refuse the call. Nothing connects here, so
  // this part runs without a PostgreSQL server.
  auto pg = std::make_shared<OpenDatabase>();
  pg->mDatabase = PostgreSQLDatabase::create();
  EXPECT_THROW(pg->AttachDatabase(QStringLiteral("/tmp/x.sqlite"), QStringLiteral("x"), QString()),
               platform::UnsupportedOperationError);
}

TEST(DatabaseConnect, PostgreSQLConnectsWithItsSSLModeAndKeepsAlive) {
  QRX_REQUIRE_PG();
  qrxtest::PgScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  auto db = dbtest::postgresDatabase(scratch);
  ASSERT_TRUE(db->Connect()) << messagesText().toStdString();
  EXPECT_TRUE(db->isPostgreSql());
  EXPECT_EQ(db->databaseEncoding, QStringLiteral("UTF8"));
  EXPECT_EQ(db->DatabaseName(), scratch.name());
  // The helper's default SSL mode of 2 accepts a connection without SSL, which is why Connect
  // succeeded above. The same server refuses mode 3 below.
  EXPECT_FALSE(db->isSSL()) << "the test server offers no SSL";
  const QString version = db->EngineVersion(true);
  EXPECT_TRUE(version.startsWith(QLatin1String("15."))) << version.toStdString();
  EXPECT_TRUE(db->EngineVersion(false).startsWith(QLatin1String("PostgreSQL ")));
  ASSERT_TRUE(db->keepaliveTimer);
  // QTimer counts in milliseconds, so 300000 is one tick every five minutes.
  EXPECT_EQ(db->keepaliveTimer->interval(), 300000);
  EXPECT_TRUE(db->keepaliveTimer->isActive());

  // SSL required of a server without it: the connection is refused.
  auto strict = dbtest::postgresDatabase(scratch, 3);
  EXPECT_FALSE(strict->Connect());
  EXPECT_FALSE(strict->IsOpened);
  // The count spans the whole test, so it also proves that the first, successful connection showed
  // nothing.
  EXPECT_EQ(dbtest::shownMessages().size(), 1);
}

// The test server offers no TLS: the modes that only ask for it connect in
// clear, a mode that requires or verifies it never does.
TEST(DatabaseConnect, MySQLSSLModesAgainstAServerWithoutTLS) {
  QRX_REQUIRE_MYSQL();
  qrxtest::MySQLScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  struct Case {
    int mode;
    bool connects;
  };
  for (const Case c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}, Case{4, false}, Case{5, false}}) {
    // Emptied on each round so that the counts below belong to one mode. Without this, mode 4
    // would find two messages, its own and the one from mode 3.
    qrxtest::doubles().dialogs->messages.clear();
    auto db = dbtest::mysqlDatabase(scratch);
    // mDatabase is held as the general connection type. The cast is valid because mysqlDatabase
    // has just put a MySQLCommunityServer there, and the mode must be set before Connect uses it.
    auto connection = std::static_pointer_cast<MySQLCommunityServer>(db->mDatabase);
    connection->setSSLMode(c.mode);
    EXPECT_EQ(connection->SSLMode(), c.mode);
    EXPECT_EQ(db->Connect(), c.connects) << "mode " << c.mode;
    EXPECT_EQ(db->IsOpened, c.connects);
    EXPECT_FALSE(db->isSSL());
    if (c.connects) {
      EXPECT_TRUE(dbtest::shownMessages().isEmpty()) << messagesText().toStdString();
      EXPECT_TRUE(db->SQLSelect(QStringLiteral("select 1")));
    } else {
      EXPECT_EQ(connection->ErrorCode(), 2026) << "mode " << c.mode;
      ASSERT_EQ(dbtest::shownMessages().size(), 1);
      EXPECT_TRUE(messagesText().contains(QLatin1String("SSL is required"))) << messagesText().toStdString();
      EXPECT_FALSE(connection->IsConnected());
    }
  }
  // The older Boolean setting: true requires TLS; other numbers disable it.
  auto connection = MySQLCommunityServer::create();
  connection->setSSLMode(true);
  EXPECT_EQ(connection->SSLMode(), 3);
  connection->setSSLMode(false);
  EXPECT_EQ(connection->SSLMode(), 0);
  // The loop above saw 0 to 5 kept as given. 9 lies outside that range and falls back to 0 instead
  // of being stored.
  connection->setSSLMode(9);
  EXPECT_EQ(connection->SSLMode(), 0);
}

TEST(DatabaseConnect, MySQLConnectsInUtf8mb4) {
  QRX_REQUIRE_MYSQL();
  qrxtest::MySQLScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  auto db = dbtest::mysqlDatabase(scratch);
  ASSERT_TRUE(db->Connect()) << messagesText().toStdString();
  EXPECT_TRUE(db->isMySql());
  EXPECT_EQ(db->databaseEncoding, QStringLiteral("utf8mb4"));
  const QString full = db->EngineVersion(false);
  const QString version = db->EngineVersion(true);
  EXPECT_FALSE(version.contains(u'-'));
  // The short version is the full one cut before its first hyphen: a full text of "1.2.3-abc"
  // would give "1.2.3".
  EXPECT_TRUE(full.startsWith(version + u'-')) << full.toStdString();
  // MySQL's CAST names its integer target SIGNED, where the other engines take INTEGER.
  EXPECT_EQ(db->NameOfInteger(), QStringLiteral("SIGNED"));
  // No Boolean literals on MySQL yet: the not-yet note and an empty text.
  EXPECT_EQ(db->ValueTrueForCurrentDatabase(), QString());
  EXPECT_EQ(dbtest::shownMessages().size(), 1);
}

TEST(DatabaseConnect, DisconnectDropsTheConnectionAndCloseKeepsIt) {
  QTemporaryDir folder;
  auto db = dbtest::sqliteDatabase(folder.filePath(QStringLiteral("a.sqlite")));
  // The file has to exist first, because Connect refuses a missing one. It is made through the
  // database's own connection, so no second one is involved.
  ASSERT_TRUE(std::static_pointer_cast<SQLiteDatabase>(db->mDatabase)->CreateDatabaseFile());
  ASSERT_TRUE(db->Connect());
  db->Close();
  EXPECT_TRUE(db->mDatabase);
  // Close leaves mDatabase and IsOpened as they were, and the same object can Connect again.
  // IsOpened therefore does not tell whether Close has been called.
  EXPECT_TRUE(db->IsOpened);
  ASSERT_TRUE(db->Connect());
  db->Disconnect();
  // Disconnect also lets go of the connection object, so later calls answer as they do for a
  // database that never had one.
  EXPECT_FALSE(db->mDatabase);
  EXPECT_FALSE(db->IsOpened);
  EXPECT_EQ(db->DatabaseName(), QString());
  EXPECT_FALSE(db->SQLExecute(QStringLiteral("select 1")));
}

// The accounting package's database: its schema is read only when the
// application asks for it.
TEST(DatabaseConnect, AccountingDatabaseSchemaIsReadOnlyWhenAsked) {
  struct Case {
    int port;
    bool force;
    bool schemaRead;
  } cases[] = {{64998, false, false}, {64998, true, true}, {5432, false, true}};
  // The hooks are one shared object reached by reference, so a copy is kept here and written back
  // after the loop. Otherwise later tests would run with the lambdas set below.
  QRXDatabaseApplicationHooks saved = QRXDatabase::applicationHooks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    QRXDatabase::applicationHooks().HasCogilogDB = [] { return true; };
    QRXDatabase::applicationHooks().ForceReadCogilogTableDefinition = [force = c.force] { return force; };
    // A new recorder on each round starts with an empty log, so a catalogue query from one case
    // cannot count for the next.
    auto connection = std::make_shared<dbtest::RecordingDatabase>(6);
    connection->setPort(c.port);
    OpenDatabase db;
    db.mDatabase = connection;
    ASSERT_TRUE(db.Connect());
    EXPECT_TRUE(db.IsOpened);
    // The recorder logs its own schema calls as texts such as "-- tables", so this word can only
    // come from SQL that was handed to the connection. Port 64998 without force must not produce
    // it, while 5432 does so without being forced.
    const bool catalogueRead = connection->sent.join(u'\n').contains(QLatin1String("information_schema"));
    EXPECT_EQ(catalogueRead, c.schemaRead) << connection->sent.join(u'\n').toStdString();
  }
  QRXDatabase::applicationHooks() = saved;
}

TEST(DatabaseConnect, KeepAliveSendsSelectOneUntilClosed) {
  auto connection = std::make_shared<dbtest::RecordingDatabase>(6);
  OpenDatabase db;
  db.mDatabase = connection;
  db.ActivateKeepaliveTimer();
  // Only the address is kept, for the comparison below. Once the timer is replaced, this pointer
  // must not be followed.
  QTimer* first = db.keepaliveTimer.get();
  db.ActivateKeepaliveTimer();  // a refresh replaces the timer
  QTimer* second = db.keepaliveTimer.get();
  ASSERT_NE(first, second);
  connection->sent.clear();
  // The signal is raised directly, so the test does not wait for the interval to pass.
  dbtest::fire(second);
  EXPECT_EQ(connection->sent, QStringList{QStringLiteral("select 1")});

  // While insert grouping is on, the tick joins the batch.
  ASSERT_TRUE(db.InsertRecordStartGrouping());
  dbtest::fire(second);
  EXPECT_EQ(db.mGroupInsertBuffer, QStringLiteral("select 1;\r"));
  ASSERT_TRUE(db.InsertRecordStopGrouping());

  // Ending the grouping sends the buffered tick, so the log is emptied again before the check that
  // follows Close.
  connection->sent.clear();
  db.Close();
  // The raw pointer is used after Close, so the timer object has to outlive that call, and its
  // tick must then send nothing.
  dbtest::fire(second);
  EXPECT_TRUE(connection->sent.isEmpty());
}

TEST(DatabaseConnect, UnknownEnginesAnswerEmptyWithANote) {
  auto connection = std::make_shared<dbtest::RecordingDatabase>(4);
  QRXDatabase db;
  db.mDatabase = connection;
  EXPECT_EQ(db.EngineVersion(), QString());
  EXPECT_EQ(db.EngineEncoding(), QString());
  EXPECT_EQ(db.ValueFalseForCurrentDatabase(), QString());
  EXPECT_EQ(dbtest::shownMessages().size(), 3);
  auto none = std::make_shared<dbtest::RecordingDatabase>(9);
  db.mDatabase = none;
  EXPECT_EQ(db.EngineVersion(), QString());
  EXPECT_EQ(db.ValueTrueForCurrentDatabase(), QString());
  EXPECT_EQ(db.LastRowID(), -1);
  const QStringList shown = dbtest::shownMessages();
  // Three messages come from engine 4 and three from engine 9, so indexes 3 to 5 belong to the
  // second engine.
  ASSERT_EQ(shown.size(), 6);
  EXPECT_TRUE(shown[3].startsWith(QLatin1String("Unknown database engine !")));
  EXPECT_TRUE(shown[4].startsWith(QLatin1String("ValueTrueForCurrentDatabase: Unknown database engine !")));
  EXPECT_TRUE(shown[5].startsWith(QLatin1String("LastRowID: unknown database engine !")));
  EXPECT_EQ(db.NameOfInteger(), QStringLiteral("INTEGER"));
}

}  // namespace

// A file another program holds while the schema is read: the model is read
// whole or not at all (never a table without its columns, whose rows a
// list would show under the wrong headings), and the busy file is said
// once, in words; read again once the file is free, the model is whole.
TEST(DatabaseConnect, ABusyFileGivesNoHalfModelAndIsSaidOnce) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("held; \"music\".sqlite"));
  {
    auto setup = SQLiteDatabase::create(path);
    ASSERT_TRUE(setup->CreateDatabaseFile());
    ASSERT_TRUE(setup->SQLExecute(
        QStringLiteral("CREATE TABLE artist (\n  ArtistId INTEGER PRIMARY KEY,\n  Name TEXT\n);"
                       "CREATE TABLE album (AlbumId INTEGER PRIMARY KEY, ArtistId INTEGER REFERENCES artist)")));
  }
  auto holder = SQLiteDatabase::create(path);
  ASSERT_TRUE(holder->Connect());
  // SQLite locks between connections even within one process, so this one can play the other
  // program. An exclusive transaction in the default journal mode keeps others from reading as
  // well as writing.
  ASSERT_TRUE(holder->SQLExecute(QStringLiteral("BEGIN EXCLUSIVE")));
  auto db = dbtest::sqliteDatabase(path);
  // The answer is not checked, since the test is about the model and the messages the attempt
  // leaves behind.
  db->Connect();
  EXPECT_EQ(db->GetTable(QStringLiteral("artist")), nullptr);
  EXPECT_EQ(db->GetTable(QStringLiteral("album")), nullptr);
  ASSERT_EQ(dbtest::shownMessages().size(), 1) << messagesText().toStdString();
  EXPECT_TRUE(dbtest::shownMessages().first().startsWith(
      QStringLiteral("The database is busy: another program is writing to it. Try again when it has finished.")))
      << messagesText().toStdString();

  ASSERT_TRUE(holder->SQLExecute(QStringLiteral("ROLLBACK")));
  // The same object recovers without a new Connect, by reading the schema again now that the lock
  // is gone.
  db->Refresh(true);
  const std::shared_ptr<QRXTable> artist = db->GetTable(QStringLiteral("artist"));
  ASSERT_NE(artist, nullptr);
  EXPECT_EQ(db->GetPrimaryKeyForTable(QStringLiteral("artist")), QStringLiteral("ArtistId"));
  EXPECT_NE(db->GetTable(QStringLiteral("album")), nullptr);
  // Still the one message from the busy attempt: the second reading adds none.
  EXPECT_EQ(dbtest::shownMessages().size(), 1) << messagesText().toStdString();
}
