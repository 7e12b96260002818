// Record locks between two users of one program and between two programs,
// on one SQLite file and on one PostgreSQL database.
#include "records/Locks.h"

#include "db/QRXTable.h"
#include "records/Session.h"
#include "test_selection_support.h"

#include <QCoreApplication>

using namespace QRXDatabaseModule;
using selectionstest::ModuleTest;

namespace {

const char* const kChildVariable = "QRX_LOCK_CHILD";

struct Backend {
  const char* name;
  bool postgres;
};

// The lock rows of a record: "id_user" values.
QList<qint64> holders(QRXDatabase& database, const QString& table, qint64 rowID) {
  QList<qint64> ids;
  RecordSetPtr rows = database.SQLSelect(QStringLiteral("select id_user from __qrxlocks where lock_table='") + table +
                                         QStringLiteral("' and lock_rowid=") + QString::number(rowID));
  for (; rows != nullptr && !rows->IsEOF(); rows->MoveNext()) ids.append(rows->IdxField(1).IntegerValue());
  return ids;
}

qint64 lockRows(QRXDatabase& database) {
  RecordSetPtr rows = database.SQLSelect(QStringLiteral("select count(*) from __qrxlocks"));
  return rows != nullptr ? rows->IdxField(1).IntegerValue() : -1;
}

QString schemaFor(bool postgres) {
  return (postgres ? selectionstest::adminTablesPostgres() : selectionstest::adminTablesSQLite()) +
         QStringLiteral("CREATE TABLE album (id INTEGER PRIMARY KEY, title TEXT);");
}

// Runs this test program again as a second process that works on the same
// database; answers its exit code.
int runChild(const QString& target) {
  // The real shell for this one call: with no service installed the
  // platform makes its Qt shell on first use; the double goes back at once.
  std::shared_ptr<platform::Shell> doublesShell = platform::installShell(nullptr);
  platform::shell();
  std::shared_ptr<platform::Shell> realShell = platform::installShell(doublesShell);
  if (realShell == nullptr) {
    ADD_FAILURE() << "no shell to start the second program";
    return -1;
  }
  qputenv(kChildVariable, target.toUtf8());
  const platform::ShellResult result = realShell->run(
      QCoreApplication::applicationFilePath(),
      {QStringLiteral("--gtest_filter=LockChild.TakesAndMeetsLocksOfTheParent")}, 120000);
  qunsetenv(kChildVariable);
  if (result.exitCode != 0) ADD_FAILURE() << result.output.toStdString() << result.errorOutput.toStdString();
  return result.exitCode;
}

}  // namespace

class Locks : public ModuleTest, public ::testing::WithParamInterface<Backend> {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    if (GetParam().postgres) {
      QRX_REQUIRE_PG();
      pg = std::make_unique<qrxtest::PgScratchDatabase>();
      ASSERT_TRUE(pg->ok());
      database = selectionstest::openPostgres(pg->conninfo(), schemaFor(true));
      target = QStringLiteral("pg:") + pg->conninfo();
    } else {
      database = selectionstest::openSQLite(path(QStringLiteral("locks.sqlite")), schemaFor(false));
      target = QStringLiteral("sqlite:") + path(QStringLiteral("locks.sqlite"));
    }
    ASSERT_NE(database, nullptr);
    QRXAppendDatabase(database);
  }
  void TearDown() override {
    ModuleTest::TearDown();
    database.reset();
    pg.reset();
  }

  std::unique_ptr<qrxtest::PgScratchDatabase> pg;
  QRXDatabasePtr database;
  QString target;
};

TEST_P(Locks, TwoUsersTakeRefuseAndReleaseLocks) {
  const QString album = QStringLiteral("album");
  QRXCurrentUserID = 2;
  EXPECT_EQ(QRXLockRecordOfTable(album, 12), 0);
  EXPECT_EQ(holders(*database, album, 12), QList<qint64>{2});

  QRXCurrentUserID = 1;
  EXPECT_EQ(QRXLockRecordOfTable(album, 12), 2);
  EXPECT_TRUE(QRXIsRecordOfTableLocked(album, 12));
  QRXUnLockRecordOfTable(album, 12);  // not the holder: nothing removed
  EXPECT_EQ(holders(*database, album, 12), QList<qint64>{2});

  QRXCurrentUserID = 2;
  EXPECT_EQ(QRXLockRecordOfTable(album, 12), 2);  // a second window of the holder
  QRXUnLockRecordOfTable(album, 12);
  EXPECT_TRUE(holders(*database, album, 12).isEmpty());

  // The test of a free record takes it for the asking user.
  QRXCurrentUserID = 1;
  EXPECT_FALSE(QRXIsRecordOfTableLocked(album, 13));
  EXPECT_EQ(holders(*database, album, 13), QList<qint64>{1});
  QRXCurrentUserID = 2;
  EXPECT_TRUE(database->GetTable(album)->IsRecordLocked(13));

  // No statement for row ids of 0 or less.
  const qint64 before = lockRows(*database);
  EXPECT_EQ(QRXLockRecordOfTable(album, 0), 0);
  EXPECT_EQ(QRXLockRecordOfTable(album, -5), 0);
  QRXUnLockRecordOfTable(album, 0);
  EXPECT_EQ(lockRows(*database), before);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}

TEST_P(Locks, TablesOutsideTheUsersDatabaseAndReadOnlyDatabases) {
  ASSERT_NE(
      registerSQLite(QStringLiteral("other.sqlite"), QStringLiteral("CREATE TABLE song (id INTEGER PRIMARY KEY);")),
      nullptr);
  QRXCurrentUserID = 1;
  EXPECT_EQ(QRXLockRecordOfTable(QStringLiteral("song"), 4), -2);
  database->mDatabaseIsReadOnly = true;
  EXPECT_EQ(QRXLockRecordOfTable(QStringLiteral("album"), 4), 0);
  EXPECT_EQ(lockRows(*database), 0);
}

TEST_P(Locks, WithoutUsersAndGroupsLockingIsOff) {
  database->SQLExecute(QStringLiteral("DELETE FROM __users"));
  database->Refresh(true);
  QRXForgetUsersAndGroupsDatabase();
  QRXCurrentUserID = 0;
  EXPECT_EQ(QRXLockRecordOfTable(QStringLiteral("album"), 3), -1);
  EXPECT_FALSE(QRXIsRecordOfTableLocked(QStringLiteral("album"), 3));
  EXPECT_EQ(lockRows(*database), 0);
}

TEST_P(Locks, TheStartTimeIsTheClientsMoment) {
  QRXCurrentUserID = 1;
  ASSERT_EQ(QRXLockRecordOfTable(QStringLiteral("album"), 8), 0);
  const QDateTime now = qrxtest::doubles().clock->now();
  if (GetParam().postgres) {
    // The instant survives whatever zone the server runs in.
    RecordSetPtr row = database->SQLSelect(
        QStringLiteral("select to_char(start_datetime at time zone 'UTC', 'YYYY-MM-DD HH24:MI:SS') from __qrxlocks"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->IdxField(1).StringValue(), now.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  } else {
    RecordSetPtr row = database->SQLSelect(QStringLiteral("select start_datetime from __qrxlocks"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->IdxField(1).StringValue(), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  }
}

TEST_P(Locks, TwoProgramsOnOneDatabase) {
  QRXCurrentUserID = 1;
  ASSERT_EQ(QRXLockRecordOfTable(QStringLiteral("album"), 5), 0);
  ASSERT_EQ(runChild(target), 0);
  // The other program, as user 2, met this one's lock on record 5 and left
  // its own on record 6 when it ended: a lock dies with its holder, and the
  // next to ask takes it over.
  EXPECT_EQ(holders(*database, QStringLiteral("album"), 6), QList<qint64>{2});
  EXPECT_EQ(QRXLockRecordOfTable(QStringLiteral("album"), 6), 0);
  EXPECT_EQ(holders(*database, QStringLiteral("album"), 6), QList<qint64>{1});
  EXPECT_EQ(holders(*database, QStringLiteral("album"), 5), QList<qint64>{1});
}

INSTANTIATE_TEST_SUITE_P(Engines, Locks, ::testing::Values(Backend{"SQLite", false}, Backend{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second program of TwoProgramsOnOneDatabase: it runs only when that
// test starts it, with the database in the environment.
TEST(LockChild, TakesAndMeetsLocksOfTheParent) {
  const QString target = qEnvironmentVariable(kChildVariable);
  if (target.isEmpty()) GTEST_SKIP() << "started only by Locks.TwoProgramsOnOneDatabase";
  selectionstest::resetModule();
  QRXDatabasePtr database;
  if (target.startsWith(QStringLiteral("pg:"))) {
    database = selectionstest::openPostgres(target.mid(3));
  } else {
    auto connection = SQLiteDatabase::create(target.mid(7));
    database = std::make_shared<QRXDatabase>();
    database->mDatabase = connection;
    ASSERT_TRUE(database->Connect());
  }
  ASSERT_NE(database, nullptr);
  QRXAppendDatabase(database);
  QRXCurrentUserID = 2;
  EXPECT_EQ(QRXLockRecordOfTable(QStringLiteral("album"), 5), 1);
  EXPECT_EQ(QRXLockRecordOfTable(QStringLiteral("album"), 6), 0);
  selectionstest::resetModule();
}
