// QRXDatabase: SQL pass-through, grouped writes, transactions, errors
// shown to the user and the per-engine vocabulary.
#include "test_database_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using dbtest::OpenDatabase;

namespace {

// Checks how statements travel from QRXDatabase to an engine: sent at once, held in a batch, or
// run inside a transaction, and what comes back as row ids, codes and messages. The grouping tests
// run once per server engine and count rows through a separate connection, so a row still buffered
// or uncommitted does not show there. The SQLite tests share a fixture with one connected album
// table, and a last test covers PostgreSQL's serial ids and error codes. The row count is -1 when
// the select fails or gives no row, so a missing table is not mistaken for an empty one.
qint64 countRows(const DatabasePtr& connection, const QString& table) {
  RecordSetPtr rows = connection->SQLSelect(QStringLiteral("SELECT COUNT(*) FROM ") + table);
  return rows && !rows->IsEOF() ? rows->IdxField(1).IntegerValue() : -1;
}

// A server database of each kind, with a second, independent connection
// that sees only what was committed.
struct ServerCase {
  std::shared_ptr<OpenDatabase> db;
  DatabasePtr observer;
  // Only the scratch database of the engine under test is made; the other pointer stays null.
  std::unique_ptr<qrxtest::PgScratchDatabase> pg;
  std::unique_ptr<qrxtest::MySQLScratchDatabase> my;
};

// The parameter is an engine code, and SetUp builds the matching server, the database under test
// and the observer from it.
class GroupedWrites : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    if (GetParam() == QRXDatabaseModule::dbPostgreSQL) {
      QRX_REQUIRE_PG();
      server.pg = std::make_unique<qrxtest::PgScratchDatabase>();
      ASSERT_TRUE(server.pg->ok());
      server.db = dbtest::postgresDatabase(*server.pg);
      // Only the engine connection is kept and its QRXDatabase wrapper is dropped. The observer's
      // statements therefore bypass grouping and show no messages.
      server.observer = dbtest::postgresDatabase(*server.pg)->mDatabase;
    } else {
      QRX_REQUIRE_MYSQL();
      server.my = std::make_unique<qrxtest::MySQLScratchDatabase>();
      ASSERT_TRUE(server.my->ok());
      server.db = dbtest::mysqlDatabase(*server.my);
      server.observer = dbtest::mysqlDatabase(*server.my)->mDatabase;
    }
    ASSERT_TRUE(server.observer->Connect());
    // The observer makes the table outside any transaction, so it is already there when server.db
    // connects.
    ASSERT_TRUE(server.observer->SQLExecute(QStringLiteral("CREATE TABLE grouped (v INTEGER PRIMARY KEY)")));
    ASSERT_TRUE(server.db->Connect());
  }
  ServerCase server;
};

TEST_P(GroupedWrites, ABatchOfAThousandIsSentByItsLastStatement) {
  OpenDatabase& db = *server.db;
  ASSERT_TRUE(db.InsertRecordStartGrouping());
  // While grouping, true means that the statement was taken into the buffer, not that the server
  // ran it. The observer still counts 0 rows after all 999.
  for (int i = 1; i <= 999; ++i) ASSERT_TRUE(db.SQLExecute(QStringLiteral("INSERT INTO grouped VALUES (%1)").arg(i)));
  EXPECT_EQ(db.mGroupInsertCountLines, 999);
  EXPECT_EQ(countRows(server.observer, QStringLiteral("grouped")), 0);
  EXPECT_TRUE(db.mGroupInsertBuffer.startsWith(QLatin1String("INSERT INTO grouped VALUES (1);\rINSERT")));
  // Each buffered statement is closed with a semicolon and a carriage return, so the separators
  // count the statements.
  EXPECT_EQ(db.mGroupInsertBuffer.count(QStringLiteral(";\r")), 999);
  EXPECT_TRUE(db.lastTableInsert().isEmpty());

  // The thousandth statement fills the batch and sends it within this same call: the line count
  // goes from 999 back to 0 and the observer sees 1000 rows.
  ASSERT_TRUE(db.SQLExecute(QStringLiteral("INSERT INTO grouped VALUES (1000)")));
  EXPECT_EQ(db.mGroupInsertCountLines, 0);
  EXPECT_TRUE(db.mGroupInsertBuffer.isEmpty());
  EXPECT_EQ(countRows(server.observer, QStringLiteral("grouped")), 1000);

  // Statements that must not wait pass the buffer.
  ASSERT_TRUE(db.SQLExecute(QStringLiteral("INSERT INTO grouped VALUES (1001)")));
  // Naming a table asks for the new row id, which needs the insert to run at once. It overtakes
  // row 1001, so the observer counts 1000 + 1 = 1001 while that row still waits.
  db.SQLExecute(QStringLiteral("INSERT INTO grouped VALUES (5000)"), QStringLiteral("grouped"));
  EXPECT_EQ(db.ErrorCode(), 0);
  EXPECT_EQ(countRows(server.observer, QStringLiteral("grouped")), 1001);
  // Ending the grouping sends what is left, here the single row 1001, which brings the count to
  // 1002.
  ASSERT_TRUE(db.InsertRecordStopGrouping());
  EXPECT_EQ(countRows(server.observer, QStringLiteral("grouped")), 1002);
  // MySQL answers the row id of an insert with the not-yet note.
  EXPECT_EQ(dbtest::shownMessages().size(), GetParam() == QRXDatabaseModule::dbMySQL ? 1 : 0);
}

TEST_P(GroupedWrites, AFailedBatchWritesNothingAndSaysSo) {
  OpenDatabase& db = *server.db;
  ASSERT_TRUE(db.InsertRecordStartGrouping());
  db.SQLExecute(QStringLiteral("INSERT INTO grouped VALUES (1)"));
  db.SQLExecute(QStringLiteral("INSERT INTO grouped VALUES (2)"));
  db.SQLExecute(QStringLiteral("INSERT INTO grouped VALUES (1)"));  // duplicate key
  db.SQLExecute(QStringLiteral("INSERT INTO grouped VALUES (3)"));
  // The failure appears only now, when the buffer is sent. Rows 1 and 2 come before the duplicate
  // and are undone with it, so the batch is written whole or not at all.
  EXPECT_FALSE(db.InsertRecordStopGrouping());
  EXPECT_EQ(countRows(server.observer, QStringLiteral("grouped")), 0);
  const QStringList shown = dbtest::shownMessages();
  ASSERT_EQ(shown.size(), 1);
  // PostgreSQL reports a duplicate key as SQLSTATE 23505, all digits, so plain number formatting
  // can match the shown text. A code with letters, such as 42P01, needs ErrorCodeText.
  EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Database Error: ") + QString::number(db.mLastErrorCode)));
  EXPECT_NE(db.mLastErrorCode, 0);
  // Grouping ends even when the batch fails, so the next insert goes straight to the server.
  EXPECT_FALSE(db.InsertRecordGroupingActive());
  // The connection goes on working.
  ASSERT_TRUE(db.SQLExecute(QStringLiteral("INSERT INTO grouped VALUES (4)")));
  EXPECT_EQ(countRows(server.observer, QStringLiteral("grouped")), 1);
}

TEST_P(GroupedWrites, TransactionsStartAtOnceEvenWhileGrouping) {
  OpenDatabase& db = *server.db;
  ASSERT_TRUE(db.InsertRecordStartGrouping());
  db.SQLExecute(QStringLiteral("INSERT INTO grouped VALUES (1)"));
  // The transaction must not wait in the buffer behind the insert. Row 1 then reaches the server
  // inside it, which is why the observer sees nothing after the grouping ends and Rollback can
  // remove it.
  db.BeginTransaction();
  EXPECT_EQ(db.ErrorCode(), 0) << db.ErrorMessage().toStdString();
  EXPECT_TRUE(db.mDatabase->InTransaction());
  ASSERT_TRUE(db.InsertRecordStopGrouping());
  EXPECT_EQ(countRows(server.observer, QStringLiteral("grouped")), 0);
  db.Rollback();
  EXPECT_FALSE(db.mDatabase->InTransaction());
  // Counted on the writing connection, which would see its own uncommitted rows, so 0 means that
  // the row is really gone.
  EXPECT_EQ(countRows(db.mDatabase, QStringLiteral("grouped")), 0);
  db.BeginTransaction();
  db.SQLExecute(QStringLiteral("INSERT INTO grouped VALUES (2)"));
  db.Commit();
  EXPECT_EQ(countRows(server.observer, QStringLiteral("grouped")), 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, GroupedWrites,
                         ::testing::Values(int(QRXDatabaseModule::dbPostgreSQL), int(QRXDatabaseModule::dbMySQL)),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // The returned text ends the test's name in place of the parameter's
                           // index, so it has to be unique and made of letters, digits or
                           // underscores.
                           return info.param == QRXDatabaseModule::dbPostgreSQL ? std::string("PostgreSQL")
                                                                                : std::string("MySQL");
                         });

class SQLiteSql : public ::testing::Test {
protected:
  void SetUp() override {
    db = dbtest::sqliteDatabase(folder.filePath(QStringLiteral("sql.sqlite")));
    // File and table are made before Connect, so the album table is already there when the schema
    // is loaded.
    ASSERT_TRUE(std::static_pointer_cast<SQLiteDatabase>(db->mDatabase)->CreateDatabaseFile());
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("CREATE TABLE album (AlbumId INTEGER PRIMARY KEY, Title TEXT)")));
    ASSERT_TRUE(db->Connect());
  }
  // Declared before db so that it is destroyed after it: the database lets go of the file before
  // the folder is deleted.
  QTemporaryDir folder;
  std::shared_ptr<OpenDatabase> db;
};

TEST_F(SQLiteSql, InsertWithTableAnswersTheNewRowId) {
  EXPECT_EQ(db->SQLExecute(QStringLiteral("INSERT INTO album (Title) VALUES ('One')"), QStringLiteral("album")), 1);
  EXPECT_EQ(db->lastTableInsert(), QStringLiteral("album"));
  EXPECT_EQ(db->SQLExecute(QStringLiteral("INSERT INTO album (Title) VALUES ('Two')"), QStringLiteral("album")), 2);
  EXPECT_EQ(db->SQLExecute(QStringLiteral("INSERT INTO nowhere VALUES (1)"), QStringLiteral("nowhere")), -1);
  // A failed insert also clears the remembered table, which was "album" after the two successful
  // ones.
  EXPECT_TRUE(db->lastTableInsert().isEmpty());
  EXPECT_TRUE(dbtest::shownMessages().isEmpty()) << "a failed insert is not alerted here";
}

TEST_F(SQLiteSql, LocalDatabasesNeverGroup) {
  // Starting answers true although nothing is grouped, so a caller can use the same code for local
  // and server databases. The insert below is written at once.
  EXPECT_TRUE(db->InsertRecordStartGrouping());
  EXPECT_FALSE(db->InsertRecordGroupingActive());
  ASSERT_TRUE(db->SQLExecute(QStringLiteral("INSERT INTO album (Title) VALUES ('now')")));
  EXPECT_EQ(countRows(db->mDatabase, QStringLiteral("album")), 1);
}

TEST_F(SQLiteSql, ShowLastErrorRecordsAndShowsTheEngineCode) {
  EXPECT_FALSE(db->SQLExecute(QStringLiteral("INSERT INTO nowhere VALUES (1)")));
  // With true, the code is returned and recorded but not shown. SQLite gives 1 for a statement
  // naming a table it does not have.
  EXPECT_EQ(db->ShowLastError(true), 1);
  EXPECT_EQ(db->mLastErrorCode, 1);
  EXPECT_TRUE(dbtest::shownMessages().isEmpty());
  db->ShowLastError();
  ASSERT_EQ(dbtest::shownMessages().size(), 1);
  const platform::MessageRequest& shown = qrxtest::doubles().dialogs->messages.back();
  EXPECT_EQ(shown.message, QStringLiteral("Database Error: 1"));
  EXPECT_TRUE(shown.explanation.contains(QLatin1String("nowhere")));

  ASSERT_TRUE(db->SQLExecute(QStringLiteral("INSERT INTO album (Title) VALUES ('ok')")));
  EXPECT_EQ(db->ShowLastError(false), 0);
  // A successful statement resets the engine's code, and the next ShowLastError records that 0
  // over the earlier 1 without showing anything.
  EXPECT_EQ(db->mLastErrorCode, 0);
  EXPECT_EQ(dbtest::shownMessages().size(), 1);
}

TEST_F(SQLiteSql, WithoutConnectionOnlyBeginTransactionAndShowLastErrorSpeak) {
  db->Disconnect();
  db->Commit();
  db->Rollback();
  EXPECT_FALSE(db->SQLSelect(QStringLiteral("select 1"), true));
  EXPECT_EQ(db->SQLExecute(QStringLiteral("select 1"), QStringLiteral("album")), -1);
  EXPECT_FALSE(db->Prepare(QStringLiteral("select 1")));
  EXPECT_FALSE(db->TableSchema());
  EXPECT_FALSE(db->IndexSchema(QString()));
  EXPECT_FALSE(db->Error());
  EXPECT_EQ(db->ErrorMessage(), QString());
  EXPECT_EQ(db->LastRowID(), -1);
  // Every call so far has answered false, empty or -1 in silence, so the two messages below come
  // from the two calls that follow.
  EXPECT_TRUE(dbtest::shownMessages().isEmpty());
  db->BeginTransaction();
  db->ShowLastError();
  const QStringList shown = dbtest::shownMessages();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0], QStringLiteral("BeginTransaction: mDatabase is nil!"));
  EXPECT_EQ(shown[1], QStringLiteral("Database Error: -1"));
}

TEST_F(SQLiteSql, SchemaDescriptionsNeedATableName) {
  // The empty name is reported only while a connection exists; without one, the same calls answer
  // null silently.
  EXPECT_FALSE(db->FieldSchema(QString()));
  EXPECT_FALSE(db->IndexSchema(QString()));
  const QStringList shown = dbtest::shownMessages();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0], QStringLiteral("FieldSchema: no table name"));
  EXPECT_EQ(shown[1], QStringLiteral("IndexSchema: no table name"));
  RecordSetPtr fields = db->FieldSchema(QStringLiteral("album"));
  ASSERT_TRUE(fields);
  // One record for each column of the table, here AlbumId and Title.
  EXPECT_EQ(fields->RecordCount(), 2);
  EXPECT_TRUE(fields->IdxField(3).BooleanValue());
}

TEST_F(SQLiteSql, SelectAnswersTheSameWhateverItsFlag) {
  ASSERT_TRUE(db->SQLExecute(QStringLiteral("INSERT INTO album (Title) VALUES ('x')")));
  RecordSetPtr a = db->SQLSelect(QStringLiteral("SELECT Title FROM album"), false);
  RecordSetPtr b = db->SQLSelect(QStringLiteral("SELECT Title FROM album"), true);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->IdxField(1).StringValue(), b->IdxField(1).StringValue());
}

TEST_F(SQLiteSql, BooleanVocabularyOfTheEngine) {
  // The answers are texts to be placed in SQL. SQLite has 1 and 0 where PostgreSQL has true and
  // false.
  EXPECT_EQ(db->ValueTrueForCurrentDatabase(), QStringLiteral("1"));
  EXPECT_EQ(db->ValueFalseForCurrentDatabase(), QStringLiteral("0"));
  EXPECT_EQ(db->ValueBooleanForCurrentDatabase(true), QStringLiteral("1"));
  EXPECT_EQ(db->NameOfInteger(), QStringLiteral("INTEGER"));
}

TEST(DatabaseSqlPostgres, InsertWithTableAnswersTheSerialAndVocabulary) {
  QRX_REQUIRE_PG();
  qrxtest::PgScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  ASSERT_TRUE(scratch.exec(QStringLiteral("CREATE TABLE genre (genreid SERIAL PRIMARY KEY, name VARCHAR(40))")));
  auto db = dbtest::postgresDatabase(scratch);
  ASSERT_TRUE(db->Connect());
  // The scratch table is new, so its serial starts at 1 and the second insert gets 2.
  EXPECT_EQ(db->SQLExecute(QStringLiteral("INSERT INTO genre (name) VALUES ('Rock')"), QStringLiteral("genre")), 1);
  EXPECT_EQ(db->SQLExecute(QStringLiteral("INSERT INTO genre (name) VALUES ('Jazz')"), QStringLiteral("genre")), 2);
  EXPECT_EQ(db->ValueTrueForCurrentDatabase(), QStringLiteral("true"));
  EXPECT_EQ(db->ValueBooleanForCurrentDatabase(false), QStringLiteral("false"));
  EXPECT_EQ(db->NameOfInteger(), QStringLiteral("INTEGER"));
  // Errors show their SQLSTATE as PostgreSQL writes it, letters and all.
  const struct {
    const char* sql;
    const char* shown;
  } errors[] = {{"SELEC", "Database Error: 42601"},
                {"SELECT * FROM \"no such; table\"", "Database Error: 42P01"},
                {"SELECT 1/0", "Database Error: 22012"}};
  for (const auto& e : errors) {
    // Emptied for each statement, so the single message checked below belongs to this one.
    qrxtest::doubles().dialogs->messages.clear();
    // All three statements fail on purpose, so the answer is ignored and the code is read through
    // ShowLastError.
    db->SQLExecute(QString::fromUtf8(e.sql));
    db->ShowLastError();
    ASSERT_EQ(dbtest::shownMessages().size(), 1) << e.sql;
    EXPECT_EQ(qrxtest::doubles().dialogs->messages.back().message, QString::fromUtf8(e.shown));
    // Splitting "Database Error: 42P01" at its spaces makes 42P01 part 2, counting from 0. The
    // recorded integer must turn back into that same text, letter included.
    EXPECT_EQ(db->ErrorCodeText(db->mLastErrorCode), QString::fromUtf8(e.shown).section(u' ', 2));
  }
}

}  // namespace
