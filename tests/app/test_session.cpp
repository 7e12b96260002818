// User sessions on an SQLite administration fixture, with a scripted login
// window and scripted prompts: no login needed, the login loop, the log
// rows, ending a session with windows open (and a page that refuses to
// close), the session items rebuilt for the next user, the password change
// with each refusal and a database error, and the users' log command.
#include "AppTestSupport.h"

#include "app/QRXWindowFilePalette.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "records/Passwords.h"

#include <QCloseEvent>
#include <QWidget>
#include <deque>

namespace {

using apptest::AppTest;
using namespace QRXDatabaseModule;

// One login attempt of the scripted login window.
struct Attempt {
  qint64 user;  // 0: cancelled
  // When false, the window still answers true but leaves the user without a group, so the refusal
  // has to come from the program and not from the window.
  bool inGroup = true;
  bool admin = false;
  bool showDisconnect = false;
};

// Holds the state shared by the scripted login hook and the tests: a test queues attempts, calls a
// session command, then reads the login count, the current user globals, the log rows and the
// dialogs double.
class SessionTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    path = sqliteFile("users.sqlite");
    apptest::createUsersDatabase(path);
    program = &makeApp();
    // The lambda reads program and attempts at the time of the call, so a test may make another
    // program or refill the queue after SetUp without registering the hook again.
    framework().runLogin = [this](const QRXDatabasePtr& database) {
      ++logins;
      EXPECT_TRUE(database && database->TableExists(QStringLiteral("__users")));
      // A login beyond the script would otherwise keep the login loop asking for ever. The quit
      // request ends the loop, and the added failure makes the test fail instead of hang.
      if (attempts.empty()) {
        ADD_FAILURE() << "an unexpected login";
        program->requestQuit(0);
        return false;
      }
      // Copied and not referenced, because pop_front destroys the element.
      const Attempt a = attempts.front();
      attempts.pop_front();
      if (a.user == 0) return false;
      apptest::logIn(a.user, a.admin, false);
      QRXCurrentUserRights.show_disconnect_user = a.showDisconnect;
      // Must follow logIn, which sets up the user. Emptying the groups afterwards gives a user who
      // is known but belongs to no group.
      if (!a.inGroup) QRXCurrentGroupID.clear();
      return true;
    };
  }
  // A failed ASSERT leaves this helper but not the test that called it, so the test's later checks
  // still run.
  void connect(const QString& file) {
    QRXAppendDatabase(SQLiteDatabase::create(file), QString(), false);
    ASSERT_TRUE(QRXConnect());
  }
  // Works through a connection of its own, apart from the one the program has registered, and
  // closes it before returning, so tests can change the file before or after connect().
  void execute(const QString& sql) {
    auto db = SQLiteDatabase::create(path);
    ASSERT_TRUE(db->Connect());
    ASSERT_TRUE(db->SQLExecute(sql)) << db->ErrorMessage().toStdString();
    db->Close();
  }
  // An ASSERT cannot be used in a function that returns a value, so a file that does not open is
  // reported by a text in place of the password. IdxField counts from 1.
  QString storedPassword(qint64 user) {
    auto db = SQLiteDatabase::create(path);
    if (!db->Connect()) return QStringLiteral("cannot open");
    auto set = db->SQLSelect(QStringLiteral("SELECT user_password FROM __users WHERE id_user=%1").arg(user));
    const QString value = set->IdxField(1).StringValue();
    db->Close();
    return value;
  }
  // Names come in menu order, so comparing the whole list checks the position of the session items
  // as well as their presence.
  QStringList fileMenuNames() {
    QStringList names;
    auto file = bar->child(QStringLiteral("FileMenu"));
    for (int i = 0; i < file->count(); ++i) names << file->item(i)->name();
    return names;
  }
  // Reads the doubles now installed: after installFreshDoubles the list starts empty again.
  QStringList alerts() const { return qrxtest::doubles().dialogs->shownTexts(); }

  QString path;
  // Not owned here; it points to the program last made by makeApp.
  apptest::ScriptedApp* program = nullptr;
  std::deque<Attempt> attempts;
  // Counts the showings of the login window, cancelled ones included.
  int logins = 0;
};

TEST_F(SessionTest, WithoutUsersNobodyLogsInAndTheSessionCommandsDoNothing) {
  const QString plain = sqliteFile("plain.sqlite");
  {
    auto db = SQLiteDatabase::create(plain);
    ASSERT_TRUE(db->CreateDatabaseFile());
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("CREATE TABLE artist (artistid INTEGER PRIMARY KEY, name TEXT);")));
    db->Close();
  }
  // Gives the second form of "no users": the tables exist but are empty, while the plain file has
  // no such tables. The rows linking users to groups go before the users they refer to.
  execute(QStringLiteral("DELETE FROM __users_of_groups; DELETE FROM __users;"));
  for (const QString& file : {plain, path}) {
    connect(file);
    // Stale values are put in first, so the zero and the empty lists checked below prove that
    // AskForUserLogin reset them and did not merely find them so.
    QRXCurrentUserID = -1;
    QRXCurrentGroupID = {7};
    QRXCurrentGroupRights = {QRXGroupRights{}};
    EXPECT_TRUE(program->AskForUserLogin()) << file.toStdString();
    EXPECT_EQ(QRXCurrentUserID, 0);
    EXPECT_TRUE(QRXCurrentGroupID.isEmpty());
    EXPECT_TRUE(QRXCurrentGroupRights.empty());
    program->EndUserSession();
    program->ChangeUserPassword();
    EXPECT_EQ(QRXCurrentUserID, 0);
    EXPECT_EQ(logins, 0);
    EXPECT_TRUE(qrxtest::doubles().dialogs->textRequests.empty());
    EXPECT_TRUE(alerts().isEmpty());
    // Both calls are needed between the passes: the second file must be looked at afresh, without
    // the database or the users lookup of the first.
    QRXDisconnect();
    QRXForgetUsersAndGroupsDatabase();
  }
  EXPECT_TRUE(apptest::userLogRows(path).isEmpty());
  // No database at all: no login is possible.
  EXPECT_FALSE(program->AskForUserLogin());
}

TEST_F(SessionTest, TheLoginLoopEndsOnlyWithAUserInAGroupAndLogsOutThenIn) {
  connect(path);
  apptest::logIn(1, true, false);
  // Traced: the first attempt is cancelled, the second names user 2 without a group, the third
  // names user 2 in a group. The loop refuses two and takes the third, hence three logins.
  attempts = {{0}, {2, false}, {2}};
  program->EndUserSession();
  EXPECT_EQ(logins, 3);
  EXPECT_EQ(QRXCurrentUserID, 2);
  // A row reads table, record, action and user, as the PostgreSQL test below builds it. The two
  // refused attempts leave no row.
  EXPECT_EQ(apptest::userLogRows(path), (QStringList{"|-1|Logout|1", "|-1|Login|2"}));

  // A start-up login refused (the user is in no group) is not logged.
  attempts = {{2, false}};
  // Start-up login asks once and does not loop: a second request would find the queue empty and
  // add a failure.
  EXPECT_FALSE(program->AskForUserLogin());
  EXPECT_EQ(apptest::userLogRows(path).size(), 2);
}

TEST_F(SessionTest, TheLoginLoopEndsWhenTheLoginWindowQuits) {
  connect(path);
  apptest::logIn(1, true, false);
  framework().runLogin = [this](const QRXDatabasePtr&) {
    ++logins;
    program->requestQuit(0);  // the Quit button
    return false;
  };
  program->EndUserSession();
  EXPECT_EQ(logins, 1);
  // The user stays at -1, nobody logged in, which differs from the 0 set when the database has no
  // users.
  EXPECT_EQ(QRXCurrentUserID, -1);
  EXPECT_EQ(apptest::userLogRows(path), QStringList{"|-1|Logout|1"});

  // No login window registered: nobody could log in again, so the session
  // is not ended (the "not yet" note says why).
  apptest::logIn(1, true, false);
  // Clearing the hook stands for a program without a login window. The size of 1 checked below is
  // the Logout row from the first half, so this second call added none.
  framework().runLogin = nullptr;
  program->EndUserSession();
  EXPECT_EQ(QRXCurrentUserID, 1);
  EXPECT_EQ(qrxtest::doubles().dialogs->messages.size(), 1u);
  EXPECT_EQ(apptest::userLogRows(path).size(), 1);
}

// Stands for a list or a page. Ignoring the close event makes Qt leave the widget shown, as a page
// does when the user chooses to stay on it.
class Window : public QWidget {
public:
  bool refuse = false;
  void closeEvent(QCloseEvent* e) override { refuse ? e->ignore() : e->accept(); }
};

TEST_F(SessionTest, EndingASessionClosesTheWindowsHidesPalettesAndPreferencesAndRebuildsTheItems) {
  // Written before the program is made and opened, since the start-up takes the database path from
  // here. The stored version equals the running one, so this does not count as a launch of a new
  // version.
  storePrefs({{"qrx-connect-databases", "1"},
              {"baselocalechoice0", "1"},
              {"baselocalepath", path},
              {"LastAppLaunchVersionNumber", "Version 0.5∂  (1)"}});
  program = &makeApp(false);
  attempts = {{1, true, true}};
  program->Event_Open();  // the start-up's login: the session items of the administrator
  ASSERT_EQ(QRXCurrentUserID, 1);
  // The start-up has already used one login and written its own Login row. Both are cleared so
  // that the checks below see just what EndUserSession does.
  logins = 0;
  execute(QStringLiteral("DELETE FROM __user_logs"));
  ASSERT_EQ(fileMenuNames(), (QStringList{"showuserslogs", "showrecordlocks", "changeuserpassword", "endusersession"}));
  auto prefs = std::make_unique<QWidget>();
  // The hook hands out a bare pointer; the test keeps ownership and can still look at the widget
  // after the session has ended.
  framework().preferencesWindow = [&prefs](bool) { return prefs.get(); };
  program->_ApplePreferences_Action();
  auto list1 = std::make_unique<Window>(), list2 = std::make_unique<Window>(), page = std::make_unique<Window>();
  // The Qt::Tool flag makes this a palette window like the next one, but it is not registered with
  // the program, so it must be hidden while the registered one stays.
  auto otherPalette = std::make_unique<QWidget>(nullptr, Qt::Tool);
  auto palette = std::make_unique<QRXWindowFilePalette>();
  // Owned by the palette as its child. The object name is what identifies it as the end-session
  // button.
  auto* endButton = new QWidget(palette.get());
  endButton->setObjectName(QStringLiteral("QRXBevelTableBtnFinSession"));
  program->DefineNewWindowFilePalette(palette.get());
  // The registered palette is left out on purpose: the test does not show it, so its visibility
  // after the second session end is the program's doing.
  for (QWidget* w : std::initializer_list<QWidget*>{list1.get(), list2.get(), page.get(), otherPalette.get()})
    w->show();

  // A page that keeps itself open: the session goes on, nothing logged.
  page->refuse = true;
  // The refusal must be known before the logout is logged or the user changed, which is why the
  // user, the login count and the log are all checked as untouched.
  program->EndUserSession();
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(QRXCurrentUserID, 1);
  EXPECT_EQ(logins, 0);
  EXPECT_TRUE(apptest::userLogRows(path).isEmpty());

  page->refuse = false;
  page->show();
  attempts = {{2, true, false, true}};  // the next user shows the end-session button
  program->EndUserSession();
  for (QWidget* w : std::initializer_list<QWidget*>{list1.get(), list2.get(), page.get(), otherPalette.get()})
    EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(prefs->isVisible());
  EXPECT_TRUE(palette->isVisible());
  // Follows showDisconnect of the second user, the fourth value of the attempt queued above.
  EXPECT_FALSE(endButton->isHidden());
  EXPECT_EQ(QRXCurrentUserID, 2);
  EXPECT_EQ(apptest::userLogRows(path), (QStringList{"|-1|Logout|1", "|-1|Login|2"}));
  // The items follow the new user, who is not an administrator.
  EXPECT_EQ(fileMenuNames(), (QStringList{"changeuserpassword", "endusersession"}));
  // Closes the program while the widgets it was given still exist; they are destroyed at the end
  // of this scope.
  program->Event_Close();
}

TEST_F(SessionTest, ThePasswordChangeStoresAHashOnlyWhenEverythingAgrees) {
  struct Case {
    const char* name;
    // A missing value cancels the prompt, while an empty text confirms it with nothing typed; both
    // must end the change silently. A list shorter than three stops at the prompt that ends the
    // dialogue.
    std::vector<std::optional<QString>> answers;  // current, new, again
    QString expectedAlert;                        // empty: none
    QString expectedPassword;                     // empty: unchanged
  };
  // The apostrophes in the first case check that the value reaches the database whole. "Y" against
  // the stored "y" shows that the current password is compared with regard to case.
  const std::vector<Case> cases = {
      {"stored", {"y", "it's O'Neil", "it's O'Neil"}, "The new password has been stored for user 'bob'", "it's O'Neil"},
      {"wrong current", {"Y", "new", "new"}, "Wrong password !", ""},
      {"entries differ by case", {"y", "secret", "SECRET"}, "Passwords do not match !", ""},
      {"entries differ", {"y", "secret", "secrex"}, "Passwords do not match !", ""},
      {"cancelled first", {std::nullopt}, "", ""},
      {"empty new", {"y", ""}, "", ""},
      {"cancelled again", {"y", "new", std::nullopt}, "", ""},
  };
  connect(path);
  for (const Case& c : cases) {
    // Each case starts from the plain text "y", because the one before may have left a new
    // password or a hash.
    execute(QStringLiteral("UPDATE __users SET user_password='y' WHERE id_user=2"));
    // Fresh doubles drop the requests, alerts and unread answers of the previous case, which would
    // otherwise be given to this one's prompts.
    qrxtest::installFreshDoubles();
    apptest::logIn(2, false, false);
    for (const auto& answer : c.answers) qrxtest::doubles().dialogs->textAnswers.push_back(answer);
    program->ChangeUserPassword();
    const auto& asked = qrxtest::doubles().dialogs->textRequests;
    ASSERT_FALSE(asked.empty()) << c.name;
    for (const auto& request : asked) EXPECT_TRUE(request.masked) << c.name;
    // The question may be carried by the title when the prompt is empty, so whichever is filled is
    // compared.
    EXPECT_EQ(asked.front().prompt.isEmpty() ? asked.front().title : asked.front().prompt, "Type the actual password:")
        << c.name;
    EXPECT_EQ(alerts(), c.expectedAlert.isEmpty() ? QStringList{} : QStringList{c.expectedAlert}) << c.name;
    const QString stored = storedPassword(2);
    if (c.expectedPassword.isEmpty()) {
      // Still "y" (the check may have replaced the plain text by its hash).
      EXPECT_NE(Passwords::CheckPassword(stored, QStringLiteral("y")), Passwords::Match::No) << c.name;
    } else {
      // Three things are needed: the stored text is a hash and not the password itself, it matches
      // what was typed, and it does not match the same text in capitals.
      EXPECT_TRUE(Passwords::IsPasswordHash(stored)) << c.name;
      EXPECT_EQ(Passwords::CheckPassword(stored, c.expectedPassword), Passwords::Match::Yes) << c.name;
      EXPECT_EQ(Passwords::CheckPassword(stored, c.expectedPassword.toUpper()), Passwords::Match::No) << c.name;
      EXPECT_TRUE(QRXCheckUserPassword(2, c.expectedPassword)) << c.name;
    }
  }
}

TEST_F(SessionTest, APasswordTheDatabaseRefusesIsReportedWithItsError) {
  // Makes every UPDATE of the users table fail with a known text. The quoted name and the body
  // both contain semicolons, so the statement must reach SQLite in one piece.
  execute(QStringLiteral("CREATE TRIGGER \"frozen; users\" BEFORE UPDATE ON __users\n"
                         "BEGIN SELECT RAISE(ABORT, 'the users are frozen'); END;"));
  connect(path);
  apptest::logIn(2, false, false);
  // All three answers are acceptable, which leaves the database as the sole reason for refusal.
  for (const char* answer : {"y", "new", "new"}) qrxtest::doubles().dialogs->textAnswers.push_back(QString(answer));
  program->ChangeUserPassword();
  ASSERT_EQ(qrxtest::doubles().dialogs->messages.size(), 1u);
  const auto& shown = qrxtest::doubles().dialogs->messages.front();
  EXPECT_EQ(shown.message, "The new password could not be stored.");
  EXPECT_TRUE(shown.explanation.contains("the users are frozen")) << shown.explanation.toStdString();
  // The old password must still work after the failed write.
  EXPECT_NE(Passwords::CheckPassword(storedPassword(2), QStringLiteral("y")), Passwords::Match::No);
}

TEST_F(SessionTest, TheUsersLogOpensForAdministratorsOnlyAndTheHookMakesEveryoneOne) {
  connect(path);
  int made = 0;
  std::vector<std::unique_ptr<QWidget>> windows;
  // Captures the local count and list by reference, so the hook is valid just as long as this test
  // runs. The list owns the windows and the program receives bare pointers.
  framework().newUserLogsListWindow = [&] {
    ++made;
    windows.push_back(std::make_unique<QWidget>());
    return windows.back().get();
  };
  program->BindApplicationMenuHandlers();
  struct Case {
    bool admin;
    // Empty leaves the decision to the rights of the logged-in user; a value overrides them, as in
    // the third case, where a user who is no administrator gets the window.
    std::optional<bool> hook;
    int expectedWindows;
  };
  for (const Case& c : std::vector<Case>{{true, {}, 1}, {false, {}, 0}, {false, true, 1}}) {
    made = 0;
    apptest::logIn(2, c.admin, false);
    program->adminRights = c.hook;
    // The command counts as handled even when the user may not see the log; the refusal shows only
    // in the number of windows made.
    EXPECT_TRUE(MenuCommands::dispatch(QStringLiteral("showuserslogs")));
    EXPECT_EQ(made, c.expectedWindows);
    // Without this guard the second case would look at the window left in the list by the first.
    if (made) {
      EXPECT_TRUE(windows.back()->isVisible());
    }
  }
}

// The same administration tables on the PostgreSQL test server: the session
// ends and a new one begins with their log rows, and the password change
// binds its values there too.
TEST_F(SessionTest, OnPostgreSQLTheSessionIsLoggedAndThePasswordStored) {
  QRX_REQUIRE_PG();
  qrxtest::PgScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  QString error;
  // The serial keys number rows in order of insertion, so the users become 1 and 2, the ids used
  // below, and the group becomes 1. The second name holds an apostrophe, doubled here just for the
  // SQL text.
  ASSERT_TRUE(scratch.exec(
      QStringLiteral(
          "CREATE TABLE __groups (id_group serial PRIMARY KEY, group_name varchar(80));\n"
          "CREATE TABLE __users (id_user serial PRIMARY KEY, user_name varchar(80),\n"
          "  user_password text, is_admin boolean, trace_user boolean, show_disconnect_user boolean, user_oid bigint);\n"
          "CREATE TABLE __users_of_groups (id_user_of_group serial PRIMARY KEY,\n"
          "  id_user integer REFERENCES __users (id_user), id_group integer REFERENCES __groups (id_group));\n"
          "CREATE TABLE __rights_of_groups (id_right_of_group serial PRIMARY KEY, id_group integer,\n"
          "  table_name varchar(255), field_name varchar(255), allow_see_table boolean,\n"
          "  allow_see_table_in_palette boolean, allow_read boolean, allow_write boolean, allow_delete boolean,\n"
          "  admin_rights boolean);\n"
          "CREATE TABLE __usersandgroups_preferences (id_usersandgroups_preference serial PRIMARY KEY,\n"
          "  pref_name text);\n"
          "CREATE TABLE __user_logs (id_user_log serial PRIMARY KEY, log_date_time timestamp,\n"
          "  table_involved varchar(255), record_id_involved bigint, action varchar(80), id_user integer,\n"
          "  id_group integer);\n"
          "INSERT INTO __groups (group_name) VALUES ('staff');\n"
          "INSERT INTO __users (user_name, user_password, is_admin, trace_user, show_disconnect_user)\n"
          "  VALUES ('ann', 'x', true, false, true), ('o''brien', 'y', false, true, false);\n"
          "INSERT INTO __users_of_groups (id_user, id_group) VALUES (1, 1), (2, 1);"),
      &error))
      << error.toStdString();
  auto conn = PostgreSQLDatabase::create();
  conn->setConnectionString(scratch.conninfo());
  QRXAppendDatabase(conn, QString(), false);
  ASSERT_TRUE(QRXConnect());
  // Sets the user directly, without the login window, so no Login row for user 1 precedes the
  // Logout.
  apptest::logIn(1, true, false);
  attempts = {{0}, {2}};
  program->EndUserSession();
  EXPECT_EQ(logins, 2);

  for (const char* answer : {"y", "it's new", "it's new"})
    qrxtest::doubles().dialogs->textAnswers.push_back(QString::fromUtf8(answer));
  program->ChangeUserPassword();
  // The name appears with its single apostrophe, as stored, not in the doubled form of SQL.
  EXPECT_EQ(alerts(), QStringList{"The new password has been stored for user 'o'brien'"});

  // A second connection sees only committed data, so this proves that the log rows and the
  // password were really stored and not just visible to the program's own connection.
  auto reader = PostgreSQLDatabase::create();
  reader->setConnectionString(scratch.conninfo());
  ASSERT_TRUE(reader->Connect());
  QStringList rows;
  // Ordering by the serial key gives the order of writing, and coalesce turns a null table name
  // into the empty first part of each row.
  auto logs = reader->SQLSelect(QStringLiteral(
      "SELECT coalesce(table_involved, ''), record_id_involved, action, id_user FROM __user_logs ORDER BY id_user_log"));
  ASSERT_TRUE(logs);
  for (logs->MoveFirst(); !logs->IsEOF(); logs->MoveNext())
    rows << QStringLiteral("%1|%2|%3|%4")
                .arg(logs->IdxField(1).StringValue(), logs->IdxField(2).StringValue(), logs->IdxField(3).StringValue(),
                     logs->IdxField(4).StringValue());
  EXPECT_EQ(rows, (QStringList{"|-1|Logout|1", "|-1|Login|2"}));
  auto stored = reader->SQLSelect(QStringLiteral("SELECT user_password FROM __users WHERE id_user = 2"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(Passwords::CheckPassword(stored->IdxField(1).StringValue(), QStringLiteral("it's new")),
            Passwords::Match::Yes);
  reader->Close();
}

}  // namespace
