// The seven administration tables: their exact statements, installation
// on SQLite and PostgreSQL, repeated and partial installation, and the test
// of whether a database carries users and groups.
#include "test_records_fixture.h"

#include "db/engine/MySQLCommunityServer.h"

using namespace recordstest;
using namespace QRXDatabaseModule;

namespace {

// The names must match the created tables exactly, as each is queried directly for its row count.
const QStringList kAdminTables = {QStringLiteral("__groups"),
                                  QStringLiteral("__users"),
                                  QStringLiteral("__users_of_groups"),
                                  QStringLiteral("__rights_of_groups"),
                                  QStringLiteral("__usersandgroups_preferences"),
                                  QStringLiteral("__user_logs"),
                                  QStringLiteral("__qrxlocks")};

class AdminTables : public BothEngines {
protected:
  // Asks the engine's own catalogue and not the model in db, which may not be refreshed. An
  // underscore is a wildcard in LIKE, so it is escaped; unescaped, the pattern would match any
  // name of two or more characters. PostgreSQL takes the backslash as escape by default, SQLite
  // only when ESCAPE names it.
  qint64 tableCount() {
    return isPostgres() ? scratch.count(QStringLiteral("information_schema.tables"),
                                        QStringLiteral("table_name like '\\_\\_%' and table_schema='public'"))
                        : scratch.count(QStringLiteral("sqlite_master"),
                                        QStringLiteral("type='table' and name like '\\_\\_%' escape '\\'"));
  }
};

TEST_P(AdminTables, AFreshDatabaseGetsTheSevenTablesButNoUser) {
  EXPECT_FALSE(db->HasUsersAndGroups());
  EXPECT_EQ(db->StructureInstallUsersAndGroups(false), 0);
  EXPECT_EQ(tableCount(), 7);
  EXPECT_FALSE(db->TableExists(QStringLiteral("__users")));  // not refreshed
  db->Refresh(true);
  EXPECT_TRUE(db->TableExists(QStringLiteral("__qrxlocks")));
  // All seven tables exist and the model is fresh, yet the answer stays false because __users has
  // no row.
  EXPECT_FALSE(db->HasUsersAndGroups());
  for (const QString& table : kAdminTables) EXPECT_EQ(scratch.count(table), 0) << table.toStdString();
}

TEST_P(AdminTables, InstallingAgainWhileNoUserExistsShowsEachRefusal) {
  ASSERT_EQ(db->StructureInstallUsersAndGroups(true), 0);
  ASSERT_TRUE(alerts().isEmpty());
  // With no user the database still counts as not installed, so the statements are sent again.
  // Seven alerts for seven tables show that a refusal does not stop the ones after it.
  const qint64 result = db->StructureInstallUsersAndGroups(false);
  EXPECT_NE(result, 0);
  EXPECT_EQ(alerts().size(), 7);
  EXPECT_TRUE(alerts().first().startsWith(QStringLiteral("Database Error: ")));
}

TEST_P(AdminTables, OnlyTheLockTableThere) {
  // A stub with a single column is enough to make the engine refuse that one CREATE TABLE.
  ASSERT_TRUE(scratch.exec(isPostgres() ? QStringLiteral("CREATE TABLE __qrxlocks (id_qrxlock int8)")
                                        : QStringLiteral("CREATE TABLE __qrxlocks (id_qrxlock integer)")));
  db->Refresh(true);
  // The result reports a failure although the other six tables were made: one alert, and seven
  // tables counted with the stub.
  EXPECT_NE(db->StructureInstallUsersAndGroups(true), 0);
  EXPECT_EQ(alerts().size(), 1);
  EXPECT_EQ(tableCount(), 7);
}

TEST_P(AdminTables, UsersAndGroupsNeedSixTablesAndAUser) {
  ASSERT_EQ(db->StructureInstallUsersAndGroups(false), 0);
  ASSERT_TRUE(scratch.exec(QStringLiteral("insert into __users (user_name) values ('clerk')")));
  // The lock table is not among the six that are required, so users and groups are still
  // recognised without it.
  ASSERT_TRUE(scratch.exec(QStringLiteral("drop table __qrxlocks")));
  db->Refresh(true);
  EXPECT_TRUE(db->HasUsersAndGroups());
  // Here 0 means there was nothing to do: once a user exists the installation sends no statement,
  // and so does not put the missing lock table back.
  EXPECT_EQ(db->StructureInstallUsersAndGroups(false), 0);  // nothing run
  EXPECT_FALSE(db->HasQRXLocks());

  // The user row is still there, but losing one of the six required tables is enough to turn the
  // answer to false.
  ASSERT_TRUE(scratch.exec(QStringLiteral("drop table __user_logs")));
  db->Refresh(true);
  EXPECT_FALSE(db->HasUsersAndGroups());
}

// Deleting a user takes its memberships, log rows and locks with it; the
// lock table holds one row per record.
TEST_P(AdminTables, ConstraintsOfTheTables) {
  ASSERT_EQ(db->StructureInstallUsersAndGroups(true), 0);
  if (!isPostgres()) {
    // SQLite ignores foreign keys unless this is switched on for the connection. It is set on
    // scratch because the DELETE below runs there; without it the dependent rows would stay.
    ASSERT_TRUE(scratch.exec(QStringLiteral("PRAGMA foreign_keys=ON")));
  }
  // The tables are new, so the first user and the first group both get the key 1, which the rows
  // below refer to.
  ASSERT_TRUE(scratch.exec(QStringLiteral("insert into __users (user_name) values ('gone')")));
  ASSERT_TRUE(scratch.exec(QStringLiteral("insert into __groups (group_name) values ('g')")));
  ASSERT_TRUE(scratch.exec(QStringLiteral("insert into __users_of_groups (id_user,id_group) values (1,1)")));
  ASSERT_TRUE(scratch.exec(QStringLiteral("insert into __user_logs (id_user,action) values (1,'Login')")));
  ASSERT_TRUE(
      scratch.exec(QStringLiteral("insert into __qrxlocks (lock_table,lock_rowid,id_user) values ('artist',1,1)")));
  // The same table and row id a second time must be refused by the unique constraint on that pair.
  EXPECT_FALSE(
      scratch.exec(QStringLiteral("insert into __qrxlocks (lock_table,lock_rowid,id_user) values ('artist',1,1)")));
  ASSERT_TRUE(scratch.exec(QStringLiteral("delete from __users where id_user=1")));
  EXPECT_EQ(scratch.count(QStringLiteral("__users_of_groups")), 0);
  EXPECT_EQ(scratch.count(QStringLiteral("__user_logs")), 0);
  EXPECT_EQ(scratch.count(QStringLiteral("__qrxlocks")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminTables, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// SQLite keeps each CREATE TABLE text as it was sent: the tables are made
// by exactly the statements other programs expect.
TEST(AdminTablesSQLite, ExactStatements) {
  // A plain TEST has no fixture to prepare the module, so it resets the shared state itself, then
  // registers the database and connects before installing.
  resetModule();
  ScratchDatabase scratch;
  QString error;
  ASSERT_TRUE(scratch.open(Engine::SQLite, QStringLiteral("CREATE TABLE t (id integer primary key)"), &error));
  QRXDatabasePtr db = scratch.registerIn();
  ASSERT_TRUE(QRXConnect());
  ASSERT_EQ(db->StructureInstallUsersAndGroups(false), 0);
  RecordSetPtr users = scratch.query(QStringLiteral("select sql from sqlite_master where name='__users'"));
  // Exactly one row must come back before its text is read; IdxField counts columns from 1.
  ASSERT_TRUE(users && users->RecordCount() == 1);
  // The comparison is character for character, so even a changed space or column order in the
  // statement fails here.
  EXPECT_EQ(users->IdxField(1).StringValue(),
            QStringLiteral("CREATE TABLE __users (id_user integer primary key autoincrement not null,user_name text,"
                           "user_password text,user_oid integer,is_admin boolean,trace_user boolean,"
                           "show_disconnect_user boolean,user_signature blob)"));
  // The doubled spaces and the spaces before commas belong to the expected text and must not be
  // tidied.
  RecordSetPtr locks = scratch.query(QStringLiteral("select sql from sqlite_master where name='__qrxlocks'"));
  ASSERT_TRUE(locks && locks->RecordCount() == 1);
  EXPECT_EQ(
      locks->IdxField(1).StringValue(),
      QStringLiteral("CREATE TABLE __qrxlocks (  id_qrxlock integer primary key autoincrement not null,  "
                     "start_datetime datetime ,  id_user integer ,  lock_type text ,  lock_table text ,  "
                     "lock_rowid integer ,  computer_name text ,  parent_id_qrxlock integer ,  holder_pid integer ,  "
                     "alive_datetime datetime ,FOREIGN KEY "
                     "(id_user) REFERENCES __users(id_user) ON UPDATE CASCADE ON DELETE CASCADE,CONSTRAINT "
                     "uniqueLock UNIQUE (lock_table ASC, lock_rowid ASC))"));
  // Leaves no registered database behind for the next test.
  resetModule();
}

// PostgreSQL stores unquoted names in lower case: the constraints are
// found under those names.
TEST(AdminTablesPostgres, ConstraintNames) {
  resetModule();
  QRX_REQUIRE_PG();
  ScratchDatabase scratch;
  QString error;
  ASSERT_TRUE(scratch.open(Engine::PostgreSQL, QString(), &error)) << error.toStdString();
  QRXDatabasePtr db = scratch.registerIn();
  ASSERT_TRUE(QRXConnect());
  ASSERT_EQ(db->StructureInstallUsersAndGroups(false), 0);
  // CHECK rows are left out because PostgreSQL can list NOT NULL columns there under generated
  // names that differ between databases. The table name is put in front because to_users and
  // to_groups each occur on several tables, and sorting makes the order fixed.
  RecordSetPtr rows = scratch.query(
      QStringLiteral("select table_name || '.' || constraint_name from information_schema.table_constraints "
                     "where table_name like '\\_\\_%' and constraint_type <> 'CHECK' order by 1"));
  ASSERT_TRUE(rows);
  QStringList names;
  for (; !rows->IsEOF(); rows->MoveNext()) names << rows->IdxField(1).StringValue();
  // uniqueLock was written with a capital but is found as uniquelock. The preferences table has a
  // primary key and no foreign key.
  EXPECT_EQ(names, (QStringList{
                       QStringLiteral("__groups.__groups_pkey"),
                       QStringLiteral("__qrxlocks.__qrxlocks_pkey"),
                       QStringLiteral("__qrxlocks.to_users"),
                       QStringLiteral("__qrxlocks.uniquelock"),
                       QStringLiteral("__rights_of_groups.__rights_of_groups_pkey"),
                       QStringLiteral("__rights_of_groups.to_groups"),
                       QStringLiteral("__user_logs.__user_logs_pkey"),
                       QStringLiteral("__user_logs.to_groups"),
                       QStringLiteral("__user_logs.to_users"),
                       QStringLiteral("__users.__users_pkey"),
                       QStringLiteral("__users_of_groups.__users_of_groups_pkey"),
                       QStringLiteral("__users_of_groups.to_groups"),
                       QStringLiteral("__users_of_groups.to_users"),
                       QStringLiteral("__usersandgroups_preferences.__usersandgroups_preferences_pkey"),
                   }));
  resetModule();
}

// Engines the installation does not write to create nothing and answer 0.
TEST(AdminTablesOtherEngines, MySQLGetsTheNotYetNote) {
  resetModule();
  QRXDatabase db;
  // The engine is set directly on an object that is neither registered nor connected, so the
  // answer must come without a connection.
  db.mDatabase = MySQLCommunityServer::create();
  EXPECT_EQ(db.StructureInstallUsersAndGroups(false), 0);
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts().first().contains(QStringLiteral("StructureInstallUsersAndGroups")));

  // With no engine set the result is 0 as well, so the return value alone does not tell this case
  // from a completed installation; only the alert does.
  QRXDatabase none;
  EXPECT_EQ(none.StructureInstallUsersAndGroups(false), 0);
  EXPECT_EQ(alerts().last(), QStringLiteral("StructureInstallUsersAndGroups: Unknown database engine !"));
}

}  // namespace
