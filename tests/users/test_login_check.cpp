// The login's check and the session it opens, on SQLite and PostgreSQL
// administration fixtures: names matched under one Unicode folding (letter
// case, accents, blanks and quotes), argon2id passwords with letter case,
// disabled accounts, a legacy plain value replaced by its hash, users in
// no, one and two groups, and a refusal that changes nothing.
#include "UsersTestSupport.h"

#include "records/Passwords.h"
#include "records/UserLog.h"
#include "users/LoginCheck.h"

#include <QSet>
#include <QSysInfo>

using namespace userstest;
using namespace QRXDatabaseModule;

namespace {

class LoginCheck : public UsersTest {
protected:
  QString storedPassword(const char* name) {
    RecordSetPtr rows = scratch.query(QStringLiteral("select user_password from __users where user_name=") +
                                      Database::QuoteString(q(name)));
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).StringValue() : QStringLiteral("?");
  }
  // One text per rights row, so that rows compare whatever their order.
  static QStringList rightsRows() {
    QStringList rows;
    for (const QRXGroupRights& r : QRXCurrentGroupRights)
      rows << r.tableName + u'|' + r.fieldName + u'|' +
                  flags({r.allow_see_table, r.allow_see_table_in_palette, r.allow_read, r.allow_write, r.allow_delete,
                         r.admin_rights});
    return sorted(rows);
  }
  static QString flags(std::initializer_list<bool> values) {
    QString text;
    for (bool v : values) text += v ? u'1' : u'0';
    return text;
  }
  static QStringList sorted(QStringList rows) {
    rows.sort();
    return rows;
  }
};

TEST_P(LoginCheck, NamesAndPasswordsAsTheUserTypesThem) {
  // Two more users of Staff: a name that folds to more letters, and an
  // ASCII name a typed letter outside ASCII folds to.
  for (const char* name : {"Straße", "Kelvin"}) {
    ASSERT_TRUE(scratch.exec(
        q("insert into __users (user_name,user_password) values (%1,%2)")
            .arg(Database::QuoteString(q(name)), Database::QuoteString(Passwords::HashPassword(q("strong"))))));
    ASSERT_TRUE(scratch.exec(
        q("insert into __users_of_groups (id_user,id_group) values (%1,%2)").arg(idOf(name)).arg(groupOf("Staff"))));
  }
  struct Case {
    const char* name;
    const char* password;
    const char* user;  // the user logged in; none: refused
  };
  const Case cases[] = {
      {"clerk", "Open Sesame", "clerk"},
      {"CLERK", "Open Sesame", "clerk"},  // other letter case
      {"cLeRk", "Open Sesame", "clerk"},
      {"clerk ", "Open Sesame", nullptr},  // blanks are not trimmed
      {" clerk", "Open Sesame", nullptr},
      {"o'neil", "it's me", "O'Neil"},            // a quote simply matches
      {"ANNE MARIE", "pass word", "Anne Marie"},  // a blank inside the name
      {"AnneMarie", "pass word", nullptr},
      {"JOSÉ", "sécurité", "José"},          // non-ASCII, on SQLite too
      {"jose\xCC\x81", "sécurité", "José"},  // é decomposed
      {"Jose", "sécurité", nullptr},
      {"STRASSE", "strong", "Straße"},
      {"straße", "strong", "Straße"},
      {"Strase", "strong", nullptr},
      {"\xE2\x84\xAA"
       "elvin",
       "strong", "Kelvin"},  // the Kelvin sign
      {"KELVIN", "strong", "Kelvin"},
      {"Dup", "secret", nullptr},  // two names differing by case: neither
      {"DUP", "secret", nullptr},
      {"clerk", "wrong", nullptr},
      {"clerk", "open sesame", nullptr},  // the password in other letter case
      {"clerk", "Open Sesame ", nullptr},
      {"", "Open Sesame", nullptr},
      {"clerk", "", nullptr},
      {"disabled", "", nullptr},  // NULL stored password
      {"disabled", "secret", nullptr},
      {"blank", "", nullptr},  // empty stored password
      {"blank", "x", nullptr},
      {"nobody", "secret", nullptr},
      {"' or '1'='1", "' or '1'='1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.password);
    markSession();
    const bool accepted = qrxusers::CheckUserPassword(q(c.name), q(c.password));
    EXPECT_EQ(accepted, c.user != nullptr);
    if (c.user) {
      EXPECT_EQ(QRXCurrentUserID, idOf(c.user));
      EXPECT_FALSE(QRXCurrentGroupID.isEmpty());
    } else {
      EXPECT_TRUE(sessionMarked());  // a refusal changes nothing
    }
  }
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_P(LoginCheck, TheSessionHoldsTheUsersRowGroupsAndEveryRightsRowWhole) {
  ASSERT_TRUE(qrxusers::CheckUserPassword(q("clerk"), q("Open Sesame")));
  EXPECT_EQ(QRXCurrentUserID, idOf("clerk"));
  EXPECT_FALSE(QRXCurrentUserRights.is_admin);
  EXPECT_TRUE(QRXCurrentUserRights.trace_user);
  EXPECT_TRUE(QRXCurrentUserRights.show_disconnect_user);
  EXPECT_EQ(QRXCurrentUserRights.user_oid, 42);
  EXPECT_EQ(QRXCurrentUserSignature.size(), QSize(3, 2));
  EXPECT_EQ(QRXCurrentUserSignature.pixelColor(1, 1), QColor(Qt::blue));
  EXPECT_EQ(QRXCurrentGroupID, QList<qint64>{groupOf("Staff")});
  EXPECT_EQ(rightsRows(), sorted({"album|title|111000", longTableName() + "|*|111110", "artist|*|111110"}));

  // A user in two groups: both ids, every rights row of both.
  ASSERT_TRUE(qrxusers::CheckUserPassword(q("Boss"), q("Chief!")));
  EXPECT_TRUE(QRXCurrentUserRights.is_admin);
  EXPECT_FALSE(QRXCurrentUserRights.trace_user);
  EXPECT_TRUE(QRXCurrentUserSignature.isNull());  // no signature stored
  EXPECT_EQ(QSet<qint64>(QRXCurrentGroupID.begin(), QRXCurrentGroupID.end()),
            (QSet<qint64>{groupOf("Staff"), groupOf("O'Brien's team")}));
  EXPECT_EQ(QRXCurrentGroupID.size(), 2);
  EXPECT_EQ(rightsRows(), sorted({"album|title|111000", "artist|*|111110", "artist|name|111111",
                                  longTableName() + "|*|111110", quotedTableName() + "|*|111000"}));
}

// A user in no group would have a session without any right: the login is
// refused, changes nothing and says why. Every refused login is in the
// users' log: the name as typed, the time, the machine and the reason, for
// the user the name names (none for a name of nobody), never anything of
// the password.
TEST_P(LoginCheck, EveryRefusalIsLoggedWithTheNameTheMachineAndTheReason) {
  auto recording = scratch.otherClient<CountingDatabase>();
  ASSERT_TRUE(recording);
  theQrxDatabases[0] = recording;
  QRXForgetUsersAndGroupsDatabase();
  markSession();
  const struct {
    const char* name;
    const char* password;
    qrxusers::LoginRefusal why;
    RefusedLogin reason;
    const char* user;  // nullptr: a name of nobody
  } cases[] = {
      {"nobody; \"x\"", "Secret-1", qrxusers::LoginRefusal::WrongNameOrPassword, RefusedLogin::UnknownName, nullptr},
      {"CLERK", "Secret-2", qrxusers::LoginRefusal::WrongNameOrPassword, RefusedLogin::WrongPassword, "clerk"},
      {"LONER", "alone", qrxusers::LoginRefusal::NoGroup, RefusedLogin::NoGroup, "loner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qrxusers::LoginRefusal why = qrxusers::LoginRefusal::None;
    EXPECT_FALSE(qrxusers::CheckUserPassword(q(c.name), q(c.password), &why));
    EXPECT_EQ(why, c.why);
    const QString action = refusedLoginAction(c.reason, q(c.name), QSysInfo::machineHostName());
    const QString user = c.user ? q("id_user=%1").arg(idOf(c.user)) : q("id_user is null");
    EXPECT_EQ(scratch.count(q("__user_logs"), q("action=%1 and %2 and id_group is null and log_date_time is not null")
                                                  .arg(Database::QuoteString(action), user)),
              1);
  }
  EXPECT_TRUE(refusedLoginAction(RefusedLogin::WrongPassword, q("CLERK"), q("desk-2")).contains(q("wrong password")));
  EXPECT_EQ(scratch.count(q("__user_logs")), 3);
  EXPECT_EQ(scratch.count(q("__user_logs"), q("action like '%Secret%' or action like '%alone%'")), 0);
  EXPECT_EQ(QRXCurrentUserID, 777);
  EXPECT_EQ(QRXCurrentGroupID, QList<qint64>{99});
  // No "in ()" statement, which no engine accepts.
  EXPECT_FALSE(recording->statements.join(u'\n').contains(QStringLiteral("__rights_of_groups")))
      << recording->statements.join(u'\n').toStdString();
  // The same user once in a group logs in, and nothing more is logged.
  ASSERT_TRUE(scratch.exec(
      q("insert into __users_of_groups (id_user,id_group) values (%1,%2)").arg(idOf("loner")).arg(groupOf("Staff"))));
  qrxusers::LoginRefusal why = qrxusers::LoginRefusal::NoGroup;
  EXPECT_TRUE(qrxusers::CheckUserPassword(q("LONER"), q("alone"), &why));
  EXPECT_EQ(why, qrxusers::LoginRefusal::None);
  EXPECT_EQ(QRXCurrentUserID, idOf("loner"));
  EXPECT_EQ(QRXCurrentGroupID, QList<qint64>{groupOf("Staff")});
  EXPECT_EQ(scratch.count(q("__user_logs")), 3);
}

TEST(LoginWaits, NoneBeforeFiveRefusalsThenDoublingUpToThirtySeconds) {
  const std::pair<int, qint64> waits[] = {{0, 0},     {4, 0},      {5, 1000},   {6, 2000},  {7, 4000},
                                          {9, 16000}, {10, 30000}, {11, 30000}, {80, 30000}};
  for (const auto& [refusals, ms] : waits) EXPECT_EQ(qrxusers::loginWaitAfter(refusals), ms) << refusals;
}

// After five refusals in a row for one name, its next try is checked only
// once its wait is over, by the platform's clock: a try before that is
// refused unchecked and unlogged, even with the right password. Other
// names do not wait, and a login accepted ends the run.
TEST_P(LoginCheck, AfterFiveRefusalsInARowEachFurtherTryWaitsLonger) {
  qrxtest::FakeClock& clock = *qrxtest::doubles().clock;
  const auto refuse = [](const char* name) {
    qrxusers::LoginRefusal why = qrxusers::LoginRefusal::None;
    EXPECT_FALSE(qrxusers::CheckUserPassword(q(name), q("wrong"), &why));
    return why;
  };
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 0) << i;
    EXPECT_EQ(refuse(i % 2 ? "clerk" : "CLERK"), qrxusers::LoginRefusal::WrongNameOrPassword);
  }
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("Clerk")), 1);
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("boss")), 0);
  const qint64 logged = scratch.count(q("__user_logs"));
  qrxusers::LoginRefusal why = qrxusers::LoginRefusal::None;
  EXPECT_FALSE(qrxusers::CheckUserPassword(q("clerk"), q("Open Sesame"), &why));
  EXPECT_EQ(why, qrxusers::LoginRefusal::Waiting);
  EXPECT_EQ(scratch.count(q("__user_logs")), logged);
  clock.advanceMs(999);
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 1);
  clock.advanceMs(1);
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 0);
  for (const qint64 seconds : {2, 4, 8, 16, 30, 30}) {
    EXPECT_EQ(refuse("clerk"), qrxusers::LoginRefusal::WrongNameOrPassword);
    EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), seconds);
    EXPECT_EQ(refuse("clerk"), qrxusers::LoginRefusal::Waiting);
    clock.advanceMs(seconds * 1000);
  }
  EXPECT_EQ(scratch.count(q("__user_logs")), logged + 6);
  // The session the program opens on an accepted login writes "Login".
  EXPECT_TRUE(qrxusers::CheckUserPassword(q("clerk"), q("Open Sesame")));
  QRXTraceCurrentUser(QString(), -1, q("Login"), true);
  EXPECT_EQ(refuse("clerk"), qrxusers::LoginRefusal::WrongNameOrPassword);
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 0);
}

// The refusals in a row are read from the users' log, so a second program
// on the same file or server (or this one started again) counts those of
// the first: each program's refusals add to the run of the other, whatever
// letter case each typed, for a user's name as for a name of nobody, and
// the login one of them writes ends the run for both.
TEST_P(LoginCheck, EveryProgramOnTheDatabaseCountsTheSameRefusals) {
  qrxtest::FakeClock& clock = *qrxtest::doubles().clock;
  const QRXDatabasePtr first = theQrxDatabases[0];
  const QRXDatabasePtr second = scratch.otherClient();
  ASSERT_TRUE(second);
  const auto in = [&](const QRXDatabasePtr& program) {
    theQrxDatabases[0] = program;
    QRXForgetUsersAndGroupsDatabase();
  };
  const auto refuse = [](const char* name) {
    qrxusers::LoginRefusal why = qrxusers::LoginRefusal::None;
    EXPECT_FALSE(qrxusers::CheckUserPassword(q(name), q("wrong"), &why));
    return why;
  };
  for (const char* name : {"clerk", "CLERK", "Clerk", "clerk", "ghost", "Ghost", "GHOST", "ghost", "ghost"})
    EXPECT_EQ(refuse(name), qrxusers::LoginRefusal::WrongNameOrPassword) << name;
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 0);  // four so far
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("gHoSt")), 1);

  in(second);
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("GHOST")), 1);
  EXPECT_EQ(refuse("ghost"), qrxusers::LoginRefusal::Waiting);
  EXPECT_EQ(refuse("clerk"), qrxusers::LoginRefusal::WrongNameOrPassword);  // the fifth
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 1);
  in(first);
  qrxusers::LoginRefusal why = qrxusers::LoginRefusal::None;
  EXPECT_FALSE(qrxusers::CheckUserPassword(q("clerk"), q("Open Sesame"), &why));
  EXPECT_EQ(why, qrxusers::LoginRefusal::Waiting);
  clock.advanceMs(1000);
  EXPECT_EQ(refuse("clerk"), qrxusers::LoginRefusal::WrongNameOrPassword);
  in(second);
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 2);

  // The second program's login ends the run in the first.
  clock.advanceMs(2000);
  ASSERT_TRUE(qrxusers::CheckUserPassword(q("clerk"), q("Open Sesame")));
  QRXTraceCurrentUser(QString(), -1, q("Login"), true);
  in(first);
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 0);
  EXPECT_EQ(refuse("clerk"), qrxusers::LoginRefusal::WrongNameOrPassword);
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 0);
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("ghost")), 0);  // its wait is over, its run goes on
  EXPECT_EQ(refuse("ghost"), qrxusers::LoginRefusal::WrongNameOrPassword);
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("ghost")), 2);
}

// The log's times are moments: refusals a program in Tokyo wrote make the
// same wait for programs in UTC, New York and Paris, and a refusal one of
// them adds starts the next wait for all. A refusal kept from before the
// log kept moments (its time written without an offset, on the local
// clock) is read on the reading program's clock.
TEST_P(LoginCheck, TheWaitAfterRefusalsIsTheSameInEveryTimeZone) {
  qrxtest::FakeClock& clock = *qrxtest::doubles().clock;
  clock.current = QDateTime(QDate(2026, 6, 1), QTime(8, 0, 0), Qt::UTC);
  qrxtest::LocalZone zone("Asia/Tokyo");
  const QRXDatabasePtr tokyo = theQrxDatabases[0];
  const QRXDatabasePtr elsewhere = scratch.otherClient();
  ASSERT_TRUE(elsewhere);
  const auto in = [&](const QRXDatabasePtr& program, const char* tz) {
    zone.set(tz);
    theQrxDatabases[0] = program;
    QRXForgetUsersAndGroupsDatabase();
  };
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(qrxusers::CheckUserPassword(q("clerk"), q("wrong")));
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 1);
  clock.advanceMs(500);
  for (const char* tz : {"UTC", "America/New_York", "Europe/Paris", "Asia/Tokyo"}) {
    in(elsewhere, tz);
    EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 1) << tz;
    qrxusers::LoginRefusal why = qrxusers::LoginRefusal::None;
    EXPECT_FALSE(qrxusers::CheckUserPassword(q("clerk"), q("Open Sesame"), &why)) << tz;
    EXPECT_EQ(why, qrxusers::LoginRefusal::Waiting) << tz;
  }
  clock.advanceMs(500);
  in(elsewhere, "America/New_York");
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 0);
  EXPECT_FALSE(qrxusers::CheckUserPassword(q("clerk"), q("wrong")));  // the sixth, from New York
  in(tokyo, "Asia/Tokyo");
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 2);
  clock.advanceMs(2000);
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 0);

  // SQLite keeps any text: a time kept without its offset is this
  // program's local time. The last refusal, written so by a program of
  // before in Paris 1 s ago, is read by a program in Paris as 1 s ago.
  if (isPostgres()) return;
  in(elsewhere, "Europe/Paris");
  EXPECT_FALSE(qrxusers::CheckUserPassword(q("clerk"), q("wrong")));  // the seventh: a 4 s wait
  ASSERT_TRUE(scratch.exec(q("update __user_logs set log_date_time='2026-06-01 10:00:02' where id_user_log=(select "
                             "max(id_user_log) from __user_logs)")));
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("clerk")), 3);
}

// An empty password or name is a try like another: refused unchecked,
// logged for the user the name names, and counted in the name's run. The
// typed name never reaches SQL.
TEST_P(LoginCheck, AnEmptyPasswordIsARefusalLoggedAndCounted) {
  auto recording = scratch.otherClient<CountingDatabase>();
  ASSERT_TRUE(recording);
  theQrxDatabases[0] = recording;
  QRXForgetUsersAndGroupsDatabase();
  ASSERT_TRUE(QRXHasUsersAndGroups(1));
  markSession();
  const QString machine = QSysInfo::machineHostName();
  const struct {
    const char* name;
    const char* password;
    RefusedLogin reason;
    const char* user;  // nullptr: a name of nobody
  } cases[] = {
      {"O'Neil", "", RefusedLogin::NoPassword, "O'Neil"},
      {"", "Open Sesame", RefusedLogin::UnknownName, nullptr},
      {"nobody", "", RefusedLogin::UnknownName, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recording->statements.clear();
    qrxusers::LoginRefusal why = qrxusers::LoginRefusal::None;
    EXPECT_FALSE(qrxusers::CheckUserPassword(q(c.name), q(c.password), &why));
    EXPECT_EQ(why, qrxusers::LoginRefusal::WrongNameOrPassword);
    const QString user = c.user ? q("id_user=%1").arg(idOf(c.user)) : q("id_user is null");
    EXPECT_EQ(
        scratch.count(
            q("__user_logs"),
            q("action=%1 and %2").arg(Database::QuoteString(refusedLoginAction(c.reason, q(c.name), machine)), user)),
        1);
    for (const QString& sql : recording->statements) {
      if (!sql.startsWith(q("insert"), Qt::CaseInsensitive) && !q(c.name).isEmpty()) {
        EXPECT_FALSE(sql.contains(q(c.name))) << sql.toStdString();
      }
    }
  }
  EXPECT_TRUE(sessionMarked());
  EXPECT_EQ(scratch.count(q("__user_logs")), 3);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(qrxusers::CheckUserPassword(q("o'neil"), QString()));
  EXPECT_EQ(qrxusers::loginWaitSeconds(q("O'NEIL")), 1);
  qrxusers::LoginRefusal why = qrxusers::LoginRefusal::None;
  EXPECT_FALSE(qrxusers::CheckUserPassword(q("O'Neil"), q("it's me"), &why));
  EXPECT_EQ(why, qrxusers::LoginRefusal::Waiting);
}

TEST_P(LoginCheck, ALegacyPlainValueLogsInOnceThenAsItsHash) {
  EXPECT_FALSE(qrxusers::CheckUserPassword(q("legacy"), q("OLD SECRET")));
  EXPECT_EQ(storedPassword("legacy"), q("old secret"));
  ASSERT_TRUE(qrxusers::CheckUserPassword(q("legacy"), q("old secret")));
  const QString hash = storedPassword("legacy");
  EXPECT_TRUE(Passwords::IsPasswordHash(hash));
  QRXEndSession();
  EXPECT_TRUE(qrxusers::CheckUserPassword(q("Legacy"), q("old secret")));
  EXPECT_EQ(QRXCurrentUserID, idOf("legacy"));
  EXPECT_FALSE(qrxusers::CheckUserPassword(q("legacy"), q("OLD SECRET")));
  EXPECT_EQ(storedPassword("legacy"), hash);
}

TEST_P(LoginCheck, WithoutTheUsersDatabaseItAlertsAndRefuses) {
  // A database without the administration tables.
  ASSERT_TRUE(scratch.exec(QStringLiteral("delete from __users_of_groups")));
  ASSERT_TRUE(scratch.exec(QStringLiteral("delete from __users")));
  db->Refresh(true);
  QRXForgetUsersAndGroupsDatabase();
  markSession();
  EXPECT_FALSE(qrxusers::CheckUserPassword(q("clerk"), q("Open Sesame")));
  // No database registered at all.
  theQrxDatabases.clear();
  QRXForgetUsersAndGroupsDatabase();
  markSession();
  EXPECT_FALSE(qrxusers::CheckUserPassword(q("clerk"), q("Open Sesame")));
  EXPECT_TRUE(sessionMarked());
  EXPECT_EQ(alerts(), (QStringList{"CheckUserPassword: mDatabase has no user nor group !",
                                   "CheckUserPassword: mDatabase is nil !"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginCheck,
                         testing::Values(recordstest::Engine::SQLite, recordstest::Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
