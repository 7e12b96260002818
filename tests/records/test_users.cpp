// Users and groups of a database: lookups, the user log (always written to
// database 1) and the administrator test, on SQLite and PostgreSQL.
#include "test_records_fixture.h"

#include <QBuffer>
#include <QImage>

using namespace recordstest;
using namespace QRXDatabaseModule;

namespace {

// Starts each test from three users and one group on whichever engine is the parameter. Rows are
// written and counted through scratch, so a check on the log does not depend on the methods being
// tested.
class Users : public BothEngines {
protected:
  void SetUp() override {
    BothEngines::SetUp();
    // A skip or fatal failure in the base only returns from the base's own function, so without
    // this test the installation would go on with no usable database.
    if (IsSkipped() || HasFatalFailure()) return;
    installUsers({{QStringLiteral("qrx"), true, false},
                  {QStringLiteral("sales desk"), false, true},
                  {QStringLiteral("reception"), false, false}});
    ASSERT_TRUE(scratch.exec(QStringLiteral("insert into __groups (group_name) values ('Staff')")));
  }
  qint64 logRows(const QString& where = QString()) { return scratch.count(QStringLiteral("__user_logs"), where); }
};

TEST_P(Users, Lookups) {
  const qint64 sales = userID(QStringLiteral("sales desk"));
  EXPECT_EQ(db->GetUserName(sales), QStringLiteral("sales desk"));
  // One capital for each word of the name: "sales desk" gives S and D, the single word "reception"
  // gives R.
  EXPECT_EQ(db->GetUserInitials(sales), QStringLiteral("SD"));
  EXPECT_EQ(db->GetUserInitials(userID(QStringLiteral("reception"))), QStringLiteral("R"));
  // No user has this id: an unknown id reads as an empty string, and the check on alerts below
  // shows that it raises none.
  EXPECT_EQ(db->GetUserInitials(9999), QString());
  EXPECT_EQ(db->GetUserName(9999), QString());
  EXPECT_EQ(db->GetGroupName(1), QStringLiteral("Staff"));
  EXPECT_EQ(db->GetUserFonction(sales), QString());  // no such column in these tables
  // Passing false leaves qrx out, so 3 users count as 2, and the list of names leaves out the same
  // one.
  EXPECT_EQ(db->CountUsers(false), 2);
  EXPECT_EQ(db->CountUsers(true), 3);
  // The names come back in alphabetical order, not in the order they were installed.
  EXPECT_EQ(db->ListOfUsersNames(false), (QStringList{QStringLiteral("reception"), QStringLiteral("sales desk")}));
  EXPECT_EQ(db->ListOfUsersNames(true).size(), 3);
  EXPECT_TRUE(alerts().isEmpty());

  // Membership is decided by this list alone: group 4 is accepted though SetUp inserts just one
  // group.
  QRXCurrentGroupID = {4, 1};
  EXPECT_TRUE(db->BelongsToGroup(4));
  EXPECT_TRUE(db->BelongsToGroup(1));
  EXPECT_FALSE(db->BelongsToGroup(2));
}

TEST_P(Users, SignatureFromImageBytes) {
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QByteArray png;
  // The buffer writes into png through its pointer, so png has to be declared first and outlive
  // it.
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  const qint64 sales = userID(QStringLiteral("sales desk"));
  auto statement = db->mDatabase->Prepare(QStringLiteral("update __users set user_signature=? where id_user=?"));
  ASSERT_TRUE(statement);
  // Bind counts parameters from 0, whereas IdxField, used further down, counts columns from 1.
  statement->Bind(0, png);
  statement->Bind(1, sales);
  ASSERT_TRUE(statement->SQLExecute());
  const QImage read = db->GetUserSignature(sales);
  EXPECT_EQ(read.size(), QSize(4, 3));
  // A user with no stored signature gives a null image.
  EXPECT_TRUE(db->GetUserSignature(userID(QStringLiteral("reception"))).isNull());
}

TEST_P(Users, TheUserLogIsWrittenForTracedUsersOrWhenForced) {
  // With user 0 nothing is logged, even when the last argument forces it.
  QRXCurrentUserID = 0;
  db->TraceCurrentUser(QStringLiteral("artist"), 1, QStringLiteral("Login"), true);
  EXPECT_EQ(logRows(), 0);

  QRXCurrentUserID = userID(QStringLiteral("reception"));  // not traced, in no group
  QRXCurrentUserRights.trace_user = false;
  db->TraceCurrentUser(QStringLiteral("artist"), 1, QStringLiteral("Open Page Window"), false);
  EXPECT_EQ(logRows(), 0);
  // Forcing writes the line for an untraced user. Record -1 is stored as it is, and having no
  // group is stored as null, not as 0.
  db->TraceCurrentUser(QString(), -1, QStringLiteral("Login"), true);
  EXPECT_EQ(logRows(QStringLiteral("action='Login' and record_id_involved=-1 and id_group is null and id_user=") +
                    QString::number(QRXCurrentUserID)),
            1);

  QRXCurrentUserID = userID(QStringLiteral("sales desk"));
  // A traced user is logged without forcing, so the last argument can be false below.
  QRXCurrentUserRights.trace_user = true;
  QRXCurrentGroupID = {1};
  db->TraceCurrentUser(QStringLiteral("ARTIST"), 42, QStringLiteral("Save Record"), false);
  RecordSetPtr row = scratch.query(QStringLiteral(
      "select table_involved, record_id_involved, id_group, log_date_time from __user_logs where action='Save Record'"));
  ASSERT_TRUE(row && row->RecordCount() == 1);
  EXPECT_EQ(row->IdxField(1).StringValue(), QStringLiteral("artist"));  // as the schema model names it
  EXPECT_EQ(row->IdxField(2).IntegerValue(), 42);
  EXPECT_EQ(row->IdxField(3).IntegerValue(), 1);
  EXPECT_TRUE(row->IdxField(4).StringValue().startsWith(QStringLiteral("2024-03-15")));

  // Deleting a record leaves its line (a record that is there: deleting
  // one that is not is refused, and nothing is logged as done).
  if (scratch.count(QStringLiteral("plain"), QStringLiteral("id_plain=3")) == 0)
    ASSERT_TRUE(scratch.exec(QStringLiteral("insert into plain (id_plain, label) values (3, 'gone')")));
  // The user set above is still current and traced, and the deletion writes its log line itself,
  // with no call to TraceCurrentUser here.
  db->DeleteRecord(QStringLiteral("plain"), 3);
  EXPECT_EQ(logRows(QStringLiteral("action='Delete record from method' and record_id_involved=3")), 1);
}

TEST_P(Users, TheAdministratorTest) {
  QRXCurrentUserID = userID(QStringLiteral("reception"));
  QRXCurrentUserRights.is_admin = false;
  EXPECT_FALSE(db->IsCurrentUserAdmin());
  QRXCurrentUserRights.is_admin = true;
  EXPECT_TRUE(db->IsCurrentUserAdmin());

  class Administrators : public RegistryApplication {
  public:
    bool DoesHaveQRXAdminRights() override { return true; }
  } application;
  // The user's own right is taken away again, so that only the application's answer can make the
  // next check true.
  QRXCurrentUserRights.is_admin = false;
  SetRegistryApplication(&application);
  EXPECT_TRUE(db->IsCurrentUserAdmin());
}

INSTANTIATE_TEST_SUITE_P(Engines, Users, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// The log always goes to database 1, whichever database holds the users.
TEST(UserLog, IsWrittenIntoDatabaseOneFromTheUsersDatabase) {
  // This test has no fixture, so databases left registered by an earlier test must go first, or
  // main would not become database 1.
  resetModule();
  ScratchDatabase main;
  ScratchDatabase users;
  QString error;
  ASSERT_TRUE(main.open(Engine::SQLite, schemaFor(Engine::SQLite), &error));
  ASSERT_TRUE(users.open(Engine::SQLite, QStringLiteral("CREATE TABLE other (id integer primary key)"), &error));
  // The order of registration gives the numbers: main is 1, users is 2.
  QRXDatabasePtr first = main.registerIn();
  QRXDatabasePtr second = users.registerIn();
  ASSERT_TRUE(QRXConnect());
  ASSERT_EQ(first->StructureInstallUsersAndGroups(true), 0);  // database 1 has the log table, no user
  ASSERT_EQ(second->StructureInstallUsersAndGroups(false), 0);
  ASSERT_TRUE(users.exec(QStringLiteral("insert into __users (user_name) values ('u')")));
  // The user was inserted behind the object's back, so what it remembers of its users has to be
  // read again.
  second->Refresh(true);
  ASSERT_TRUE(QRXHasUsersAndGroups(1));
  EXPECT_EQ(QRXGetDatabaseUserAndGroupIndex(), 2);

  // The log rows refer to a user of database 1's own __users.
  ASSERT_TRUE(main.exec(QStringLiteral("insert into __users (id_user,user_name) values (1,'u')")));
  QRXCurrentUserID = 1;
  // Called on the second database and forced, since no tracing right is set here; the line must
  // still land in main.
  second->TraceCurrentUser(QStringLiteral("other"), 5, QStringLiteral("Open List Window"), true);
  EXPECT_EQ(main.count(QStringLiteral("__user_logs")), 1);
  EXPECT_EQ(users.count(QStringLiteral("__user_logs")), 0);
  // Clears the module while both scratch databases still exist.
  resetModule();
}

// Without users and groups everyone is an administrator; once the tables
// are there, a user count that cannot be read refuses rather than lets in.
TEST(AdministratorTest, FailsClosedWhenTheUsersCannotBeCounted) {
  resetModule();
  ScratchDatabase scratch;
  QString error;
  ASSERT_TRUE(scratch.open(Engine::SQLite, QStringLiteral("CREATE TABLE t (id integer primary key)"), &error));
  QRXDatabasePtr db = scratch.registerIn();
  ASSERT_TRUE(QRXConnect());
  EXPECT_TRUE(db->IsCurrentUserAdmin());
  ASSERT_EQ(db->StructureInstallUsersAndGroups(true), 0);
  // Installed tables with no user in them count as having no users and groups.
  EXPECT_FALSE(db->HasUsersAndGroups());
  EXPECT_TRUE(db->IsCurrentUserAdmin());  // a real count of no user

  // Drops the zero counted above; if it were kept, the renamed table would never be queried and
  // the failure would not show.
  db->Refresh(true);  // count not taken yet
  ASSERT_TRUE(scratch.exec(QStringLiteral("ALTER TABLE __users RENAME TO __users_elsewhere")));
  // The right is granted on purpose: the refusal below can then come only from the failed count.
  QRXCurrentUserRights.is_admin = true;
  EXPECT_TRUE(db->HasUsersAndGroups());
  EXPECT_FALSE(db->IsCurrentUserAdmin());
  resetModule();
}

}  // namespace
