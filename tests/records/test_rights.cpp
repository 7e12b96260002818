// The users-and-groups database and the five rights tests of the current
// user, read from the rights rows a login leaves in the session, and an
// administrator's hold on the users-and-groups tables.
#include "records/Rights.h"

#include "records/Session.h"
#include "test_selection_support.h"

using namespace QRXDatabaseModule;
using selectionstest::ModuleTest;

namespace {

// The arguments run see, read, write, remove, palette, while Answers runs see, palette, read,
// write, remove; mixing the two orders compiles without complaint. A field of "*" makes a table
// entry.
QRXGroupRights entry(const char* table, const char* field, bool see, bool read, bool write = false, bool remove = false,
                     bool palette = false) {
  QRXGroupRights rights;
  rights.tableName = QString::fromLatin1(table);
  rights.fieldName = QString::fromLatin1(field);
  rights.allow_see_table = see;
  rights.allow_see_table_in_palette = palette;
  rights.allow_read = read;
  rights.allow_write = write;
  rights.allow_delete = remove;
  return rights;
}

struct Answers {
  bool see, palette, read, write, remove;
  // Compares the five flags member by member, so one wrong right fails the whole expectation.
  bool operator==(const Answers&) const = default;
};

// Asks the five rights functions in the order of the members of Answers, which the braces fill by
// position.
Answers ask(const char* table, const char* field) {
  const QString t = QString::fromLatin1(table), f = QString::fromLatin1(field);
  return {QRXcanUserSeeTableField(t, f), QRXcanUserSeeInPaletteTableField(t, f), QRXcanUserReadTableField(t, f),
          QRXcanUserWriteTableField(t, f), QRXcanUserDeleteTableField(t, f)};
}

// Lets GoogleTest name the five flags when a comparison fails, instead of printing raw bytes.
std::ostream& operator<<(std::ostream& out, const Answers& a) {
  return out << "see " << a.see << " palette " << a.palette << " read " << a.read << " write " << a.write << " delete "
             << a.remove;
}

constexpr Answers kAll{true, true, true, true, true};
constexpr Answers kNone{false, false, false, false, false};

}  // namespace

class Rights : public ModuleTest {
protected:
  void withUsersAndGroups() {
    // A failed ASSERT leaves this helper alone; the calling test would carry on.
    ASSERT_NE(registerSQLite(QStringLiteral("admin.sqlite"), selectionstest::adminTablesSQLite()), nullptr);
    // Besides checking the tables, this call makes the module find and remember the
    // users-and-groups database.
    ASSERT_TRUE(QRXHasUsersAndGroups(1));
    // Takes the place of a login. The group rights are not filled in, so a test starts with no
    // rows unless it sets some.
    QRXCurrentUserID = 1;
  }
};

TEST_F(Rights, WithoutUsersAndGroupsEverythingIsAllowed) {
  EXPECT_TRUE(QRXIsCurrentUserAdmin());  // no database at all
  ASSERT_NE(
      registerSQLite(QStringLiteral("plain.sqlite"), QStringLiteral("CREATE TABLE album (id INTEGER PRIMARY KEY);")),
      nullptr);
  EXPECT_FALSE(QRXHasUsersAndGroups(1));
  EXPECT_EQ(ask("album", "*"), kAll);
  // Nothing is looked up while there are no users and groups, so even a table that does not exist
  // is allowed.
  EXPECT_EQ(ask("nothing", "title"), kAll);

  // The administration tables without any user do not restrict either.
  selectionstest::resetModule();
  // The tables are in place but __users is empty, and that counts as having no users and groups.
  ASSERT_NE(registerSQLite(QStringLiteral("nousers.sqlite"),
                           selectionstest::adminTablesSQLite() + QStringLiteral("DELETE FROM __users;")),
            nullptr);
  EXPECT_FALSE(QRXHasUsersAndGroups(1));
  EXPECT_EQ(ask("album", "title"), kAll);
}

TEST_F(Rights, NoEntryMeansNoRight) {
  withUsersAndGroups();
  // Once users and groups exist the default turns round: without rows the five answers are false.
  EXPECT_EQ(ask("album", "*"), kNone);
  QRXCurrentGroupRights = {entry("artist", "*", true, true, true, true, true)};
  EXPECT_EQ(ask("album", "title"), kNone);
  // Names are matched without regard to case, and "Name", having no entry of its own, takes the
  // rights of the "*" entry.
  EXPECT_EQ(ask("ARTIST", "Name"), kAll);
}

TEST_F(Rights, AFieldEntryWithoutATableEntry) {
  withUsersAndGroups();
  QRXCurrentGroupRights = {entry("album", "title", true, true, true, false, true)};
  // Reading and writing come from the field entry, but its see and palette flags do not count
  // without a table entry. Deleting is false in the row itself.
  EXPECT_EQ(ask("album", "title"), (Answers{false, false, true, true, false}));
  EXPECT_EQ(ask("album", "price"), kNone);
  EXPECT_EQ(ask("album", "*"), kNone);
}

TEST_F(Rights, TheLastTableEntryDecidesReadingWhileAnyMayGrantSeeing) {
  withUsersAndGroups();
  const QRXGroupRights grants = entry("album", "*", true, true);
  const QRXGroupRights refuses = entry("album", "*", false, false);
  // Seeing is kept once one entry grants it, while reading takes the value of the last entry. Here
  // that gives see true and read false; in the reversed order both are true.
  QRXCurrentGroupRights = {grants, refuses};
  EXPECT_TRUE(QRXcanUserSeeTableField(QStringLiteral("album"), QStringLiteral("*")));
  EXPECT_FALSE(QRXcanUserReadTableField(QStringLiteral("album"), QStringLiteral("*")));
  // A field without its own entry inherits both outcomes from the table entries.
  EXPECT_TRUE(QRXcanUserSeeTableField(QStringLiteral("album"), QStringLiteral("title")));
  EXPECT_FALSE(QRXcanUserReadTableField(QStringLiteral("album"), QStringLiteral("title")));
  QRXCurrentGroupRights = {refuses, grants};
  EXPECT_TRUE(QRXcanUserSeeTableField(QStringLiteral("album"), QStringLiteral("*")));
  EXPECT_TRUE(QRXcanUserReadTableField(QStringLiteral("album"), QStringLiteral("*")));
}

TEST_F(Rights, TheLastFieldEntryOverridesTheTableEntry) {
  withUsersAndGroups();
  // For price the third entry settles the result: see, read and write are false, delete and
  // palette true. The second entry had granted seeing and writing, so merging the two would give
  // another answer.
  QRXCurrentGroupRights = {entry("Album", "*", true, true, true, true, true),
                           entry("album", "PRICE", true, false, true, true, true),
                           entry("ALBUM", "price", false, false, false, true, true)};
  EXPECT_EQ(ask("album", "price"), (Answers{false, true, false, false, true}));
  // title has no entry of its own and keeps what the "*" row grants.
  EXPECT_EQ(ask("album", "title"), kAll);
  EXPECT_EQ(ask("album", "*"), kAll);
}

TEST_F(Rights, AnAdministratorHoldsTheUsersAndGroupsTablesWhateverTheRows) {
  withUsersAndGroups();
  // The rows refuse __users on purpose and grant __groups in full, so the cases can separate what
  // comes from being an administrator from what comes from a row.
  QRXCurrentGroupRights = {entry("album", "*", true, true, true, true, true), entry("__users", "*", false, false),
                           entry("__users", "user_name", false, false),
                           entry("__groups", "*", true, true, true, true, true)};
  // Everything but the palette button, which still follows the rows.
  constexpr Answers kAdministered{true, false, true, true, true};
  constexpr Answers kSeenOnly{true, false, false, false, false};
  constexpr Answers kSeenInPalette{true, true, false, false, false};
  struct Case {
    bool admin;
    const char* table;
    const char* field;
    Answers expected;
    // The expected answer of QRXcanUserAdministerTable, which needs both the administrator flag
    // and one of the users-and-groups tables.
    bool administers;
  };
  // Table names are compared whole and without case: "__USERS_OF_GROUPS" counts, while "__users_x"
  // does not although it starts like "__users". The palette flag of "__groups" comes from its row,
  // which is why it gets kAll.
  const Case cases[] = {
      {true, "__users", "*", kAdministered, true},
      {true, "__users", "user_name", kAdministered, true},
      {true, "__USERS_OF_GROUPS", "id_user", kAdministered, true},
      {true, "__rights_of_groups", "*", kAdministered, true},
      {true, "__usersandgroups_preferences", "*", kAdministered, true},
      {true, "__user_logs", "*", kAdministered, true},
      {true, "__groups", "*", kAll, true},
      // Other tables follow the rows, for an administrator too, but
      // for seeing: administrators see every table, and find the user
      // tables no row speaks of in their palette.
      {true, "__qrxlocks", "*", kSeenOnly, false},
      {true, "__users_x", "*", kSeenOnly, false},
      {true, "artist", "*", kSeenInPalette, false},
      {true, "album", "title", kAll, false},
      {false, "__users", "*", kNone, false},
      {false, "__users_of_groups", "*", kNone, false},
      {false, "__groups", "group_name", kAll, false},
      {false, "album", "title", kAll, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.field + (c.admin ? " administrator" : ""));
    // The rows stay the same through the loop and this flag alone changes, so two cases on one
    // table differ by the administrator's status.
    QRXCurrentUserRights.is_admin = c.admin;
    EXPECT_EQ(ask(c.table, c.field), c.expected);
    EXPECT_EQ(QRXcanUserAdministerTable(QString::fromLatin1(c.table)), c.administers);
  }
  // The ended session leaves no administrator behind.
  QRXCurrentUserRights.is_admin = true;
  // The administrator flag and the rows both go, while the database stays registered, so the
  // answer is no rights and not free access.
  QRXEndSession();
  EXPECT_EQ(ask("__users", "*"), kNone);
}

TEST_F(Rights, TheUsersAndGroupsDatabaseIsFoundOnceAndKept) {
  ASSERT_NE(
      registerSQLite(QStringLiteral("main.sqlite"), QStringLiteral("CREATE TABLE album (id INTEGER PRIMARY KEY);")),
      nullptr);
  // Registered second, so its index is 2.
  QRXDatabasePtr admin = registerSQLite(QStringLiteral("admin.sqlite"), selectionstest::adminTablesSQLite());
  ASSERT_NE(admin, nullptr);
  // Before a search the index stands at 1, which is the plain database here. The next call finds
  // the right one and moves it to 2.
  EXPECT_EQ(QRXGetDatabaseUserAndGroupIndex(), 1);
  // True although database 1 has no administration tables: the whole registry is searched, not
  // just the index passed.
  EXPECT_TRUE(QRXHasUsersAndGroups(1));
  EXPECT_EQ(QRXGetDatabaseUserAndGroupIndex(), 2);
  EXPECT_EQ(QRXGetUserName(2), QStringLiteral("bob"));
  // An unknown user number gives an empty name and no error.
  EXPECT_EQ(QRXGetUserName(99), QString());

  // The database loses its administration tables: no users and groups any
  // more, but the index stays where it was found.
  admin->SQLExecute(QStringLiteral("DROP TABLE __users_of_groups"));
  // The table was dropped by plain SQL, so the database is refreshed before the question is put
  // again.
  admin->Refresh(true);
  EXPECT_FALSE(QRXHasUsersAndGroups(1));
  EXPECT_EQ(QRXGetDatabaseUserAndGroupIndex(), 2);
  EXPECT_EQ(ask("album", "*"), kAll);
}

TEST_F(Rights, EndingTheSessionClearsTheUserAndTheRights) {
  withUsersAndGroups();
  QRXCurrentGroupID = {3};
  QRXCurrentGroupRights = {entry("album", "*", true, true)};
  QRXCurrentUserRights.is_admin = true;
  QRXEndSession();
  // -1 stands for no current user.
  EXPECT_EQ(QRXCurrentUserID, -1);
  EXPECT_TRUE(QRXCurrentGroupID.isEmpty());
  // The limits hang on the database and not on someone being logged in, so after the session ends
  // nothing is allowed.
  EXPECT_EQ(ask("album", "*"), kNone);
  // No flag of the ended user stays readable until the next login.
  EXPECT_FALSE(QRXCurrentUserRights.is_admin);
}

TEST_F(Rights, SessionServicesWithoutTheDatabase) {
  EXPECT_EQ(QRXGetUserName(1), QString());
  // Without a users database no password is accepted, although the same state counts as
  // administrator two lines further down.
  EXPECT_FALSE(QRXCheckUserPassword(1, QStringLiteral("x")));
  // With nowhere to write the trace, the call returns quietly; the empty alert list below confirms
  // it.
  QRXTraceCurrentUser(QStringLiteral("album"), 1, QStringLiteral("Open Page Window"), true);
  EXPECT_TRUE(QRXIsCurrentUserAdmin());
  EXPECT_TRUE(alerts().isEmpty());
}
