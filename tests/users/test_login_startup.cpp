// The login as the program meets it: the start-up on a users database logs
// in through the real dialog (driven from inside its modal loop) and writes
// "Login"; ending a session asks again until somebody logs in; a user in no
// group makes the start-up quit without a message; and the users-and-groups
// database registered as database 2 behaves alike.
#include "UsersTestSupport.h"

#include "db/engine/SQLiteDatabase.h"
#include "records/UserLog.h"
#include "users/LoginCheck.h"

#include <QSysInfo>

using namespace userstest;
using namespace QRXDatabaseModule;

namespace {

class LoginStartup : public apptest::AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    qrxusers::registerUsersLayer();
    usersPath = sqliteFile("users and groups.sqlite");
    auto database = std::make_shared<QRXDatabase>();
    auto file = SQLiteDatabase::create(usersPath);
    ASSERT_TRUE(file->CreateDatabaseFile());
    database->mDatabase = file;
    ASSERT_TRUE(database->Connect());
    QString error;
    ASSERT_TRUE(qrxtest::installAdministration(*database, administration(), &error)) << error.toStdString();
    ids = {{"clerk", qrxtest::fixtureUserID(*database, q("clerk"))},
           {"boss", qrxtest::fixtureUserID(*database, q("boss"))},
           {"loner", qrxtest::fixtureUserID(*database, q("loner"))}};
    database->Close();
  }

  // The program's object, with an icon so that no alert but the login's
  // own can show.
  LoginApp& startProgram() {
    auto made = std::make_unique<LoginApp>();
    LoginApp& program = *made;
    app = std::move(made);
    program.setVersion(0, 5, 0, SimpleApplication::Development, 1);
    program.setMenuBar(bar);
    QPixmap icon(8, 8);
    icon.fill(Qt::black);
    program.icon = icon;
    return program;
  }
  // The start-up on the users file through the location preferences.
  LoginApp& startOnUsersFile() {
    storePrefs({{"qrx-connect-databases", "1"},
                {"baselocalechoice0", "1"},
                {"baselocalepath", usersPath},
                {"LastAppLaunchVersionNumber", "Version 0.5∂  (1)"}});
    LoginApp& program = startProgram();
    program.Event_Open();
    return program;
  }

  QString usersPath;
  QHash<QString, qint64> ids;
};

LoginDriver::Step logIn(const char* name, const char* password) {
  return [=](WindowLogin& w) { type(w, q(name), q(password)); };
}

TEST_F(LoginStartup, TheStartUpLogsInThroughTheDialogAndWritesLogin) {
  LoginDriver driver({logIn("Clerk", "Open Sesame")});
  LoginApp& program = startOnUsersFile();
  EXPECT_EQ(driver.dialogs, 1);
  EXPECT_TRUE(program.events.contains("Open"));
  EXPECT_FALSE(program.pendingQuit());
  EXPECT_EQ(QRXCurrentUserID, ids["clerk"]);
  EXPECT_EQ(apptest::userLogRows(usersPath), QStringList{QStringLiteral("|-1|Login|%1").arg(ids["clerk"])});
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
  program.Event_Close();
}

TEST_F(LoginStartup, EndingASessionAsksAgainUntilSomebodyLogsIn) {
  bool adminWhileAsked = true;
  LoginDriver driver({logIn("boss", "Chief!"), [](WindowLogin& w) { QTest::keyClick(w.TFPassword(), Qt::Key_Escape); },
                      [&](WindowLogin& w) {
                        adminWhileAsked = QRXCurrentUserRights.is_admin;
                        type(w, q("clerk"), q("wrong"));
                        w.TFPassword()->clear();
                        QTest::keyClicks(w.TFPassword(), q("Open Sesame"));
                        w.BtnOK()->click();
                      }});
  LoginApp& program = startOnUsersFile();
  ASSERT_EQ(QRXCurrentUserID, ids["boss"]);
  ASSERT_TRUE(QRXCurrentUserRights.is_admin);
  program.EndUserSession();
  EXPECT_EQ(driver.dialogs, 3);
  EXPECT_TRUE(driver.allDone());
  // The ended administrator's flag was gone while the dialog asked.
  EXPECT_FALSE(adminWhileAsked);
  EXPECT_EQ(QRXCurrentUserID, ids["clerk"]);
  EXPECT_FALSE(QRXCurrentUserRights.is_admin);
  const QString boss = QString::number(ids["boss"]);
  EXPECT_EQ(
      apptest::userLogRows(usersPath),
      (QStringList{"|-1|Login|" + boss, "|-1|Logout|" + boss,
                   "|-1|" + refusedLoginAction(RefusedLogin::WrongPassword, q("clerk"), QSysInfo::machineHostName()) +
                       "|" + QString::number(ids["clerk"]),
                   "|-1|Login|" + QString::number(ids["clerk"])}));
  program.Event_Close();
}

// A user in no group is refused in words, in the dialog, which stays open
// with what was typed, and the refusal is logged; giving up quits.
TEST_F(LoginStartup, AUserInNoGroupIsToldWhyAndTheRefusalIsLogged) {
  bool keptOpen = false;
  QString said;
  LoginDriver driver({[&](WindowLogin& w) {
    type(w, q("loner"), q("alone"));
    keptOpen = w.isVisible() && w.CBName()->currentText() == q("loner") && w.TFPassword()->text() == q("alone");
    said = w.LabelIncorrectPassword()->text();
    w.BtnCancel()->click();
  }});
  LoginApp& program = startOnUsersFile();
  EXPECT_TRUE(keptOpen);
  EXPECT_EQ(said, WindowLogin::kLabelUserInNoGroup());
  EXPECT_EQ(program.pendingQuit(), std::optional<int>(0));
  EXPECT_FALSE(program.events.contains("Open"));
  EXPECT_EQ(apptest::userLogRows(usersPath),
            QStringList{"|-1|" +
                        QRXDatabaseModule::refusedLoginAction(QRXDatabaseModule::RefusedLogin::NoGroup, q("loner"),
                                                              QSysInfo::machineHostName()) +
                        "|" + QString::number(ids["loner"])});
  program.Event_Close();
}

TEST_F(LoginStartup, TheUsersDatabaseAsDatabaseTwoBehavesAlike) {
  // Database 1 holds the data and the user log; the users are in database 2.
  const QString dataPath = sqliteFile("music; store.sqlite");
  {
    auto data = SQLiteDatabase::create(dataPath);
    ASSERT_TRUE(data->CreateDatabaseFile());
    ASSERT_TRUE(data->SQLExecute(
        QStringLiteral("CREATE TABLE \"the artists\" (\n"
                       "  \"artist id\" INTEGER PRIMARY KEY,\n"
                       "  name VARCHAR(120) NOT NULL\n"
                       ");\n"
                       "CREATE TABLE __user_logs (id_user_log INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
                       "  log_date_time DATETIME, table_involved TEXT, record_id_involved INTEGER, action TEXT,\n"
                       "  id_user INTEGER, id_group INTEGER);")));
    data->Close();
  }
  QStringList listed;
  LoginDriver driver({[&](WindowLogin& w) {
                        for (int i = 0; i < w.CBName()->count(); ++i) listed << w.CBName()->itemText(i);
                        type(w, q("clerk"), q("Open Sesame"));
                      },
                      [](WindowLogin& w) { w.BtnCancel()->click(); }, logIn("BOSS", "Chief!")});
  LoginApp& program = startProgram();
  program.handleDefineDatabases = true;
  Utilitaires::InitPreferences();
  QRXAppendDatabase(SQLiteDatabase::create(dataPath), QString(), false);
  QRXAppendDatabase(SQLiteDatabase::create(usersPath), QString(), false);
  program.Event_Open();
  EXPECT_TRUE(program.events.contains("Open"));
  EXPECT_EQ(QRXGetDatabaseUserAndGroupIndex(), 2);
  EXPECT_EQ(listed.size(), 11);
  EXPECT_TRUE(listed.contains(q("José")));
  EXPECT_EQ(QRXCurrentUserID, ids["clerk"]);
  program.EndUserSession();
  EXPECT_EQ(driver.dialogs, 3);
  EXPECT_EQ(QRXCurrentUserID, ids["boss"]);
  const QString clerk = QString::number(ids["clerk"]);
  EXPECT_EQ(apptest::userLogRows(dataPath),
            (QStringList{"|-1|Login|" + clerk, "|-1|Logout|" + clerk, "|-1|Login|" + QString::number(ids["boss"])}));
  program.Event_Close();
}

}  // namespace
