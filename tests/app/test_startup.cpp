// Start-up and shutdown, scripted: the location window (a double recording
// its showings), the modifier keys, preferences in a temporary folder, a
// users database, a refused login, a failed connection, the timers, a quit
// asked for before the event loop, and the order of the shutdown.
#include "AppTestSupport.h"

#include <QCloseEvent>
#include <QTest>
#include <QWidget>

namespace {

using apptest::AppTest;
using namespace QRXDatabaseModule;

class StartupTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    framework().showDatabaseLocationWindow = [this] {
      ++showings;
      if (onShow) onShow();
    };
  }
  // Preference mode on a users database.
  QString usersDatabase() {
    const QString path = sqliteFile("users.sqlite");
    apptest::createUsersDatabase(path);
    storePrefs({{"qrx-connect-databases", "1"},
                {"baselocalechoice0", "1"},
                {"baselocalepath", path},
                {"LastAppLaunchVersionNumber", "Version 0.5∂  (1)"}});
    return path;
  }
  QStringList fileMenuNames() {
    QStringList names;
    auto file = bar->child(QStringLiteral("FileMenu"));
    for (int i = 0; i < file->count(); ++i) names << file->item(i)->name();
    return names;
  }

  int showings = 0;
  std::function<void()> onShow;
};

TEST_F(StartupTest, FirstLaunchShowsTheLocationWindowThreeTimesThenCannotLogIn) {
  apptest::ScriptedApp& program = makeApp(false);
  // The first showing is saved with "show at every start-up" on.
  onShow = [] { Utilitaires::SetPrefValue(QStringLiteral("alwaysshowsonstartup"), QStringLiteral("1"), false); };
  const int code = program.run();  // the loop is never entered: the start-up asked to quit
  EXPECT_EQ(showings, 3);
  EXPECT_EQ(Utilitaires::GetPrefValue(QStringLiteral("LastAppLaunchVersionNumber")),
            program.CompleteApplicationVersionNumber());
  EXPECT_EQ(code, 0);
  EXPECT_EQ(program.pendingQuit(), std::optional<int>(0));
  // No database: the login finds none; no Open, the steps after still ran.
  EXPECT_EQ(program.events, QStringList{"Close"});
  EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
  EXPECT_EQ(program.theMenuTimer, nullptr);  // stopped and released by Close
  EXPECT_EQ(program.GetSavedMenuBar(), bar);
}

TEST_F(StartupTest, TheLocationChecksFollowTheKeysThePreferencesAndTheVersion) {
  struct Case {
    const char* what;
    QList<QPair<QString, QString>> prefs;
    unsigned keys;
    bool serverHook;
    bool confirm;
    int expectedShowings;
    QString expectedVersion;  // "LastAppLaunchVersionNumber" afterwards
  };
  const QString current = QStringLiteral("Version 0.5∂  (1)");
  const QList<QPair<QString, QString>> stored = {
      {"qrx-connect-databases", "0"}, {"alwaysshowsonstartup", "0"}, {"LastAppLaunchVersionNumber", current}};
  auto with = [&stored](const QString& key, const QString& value) {
    auto prefs = stored;
    for (auto& p : prefs)
      if (p.first == key) p.second = value;
    return prefs;
  };
  using platform::Command;
  using platform::Control;
  using platform::Option;
  const QString old = QStringLiteral("Version 0.4");
  const std::vector<Case> cases = {
      {"second launch, same version", stored, 0, false, true, 0, current},
      {"a new version", with("LastAppLaunchVersionNumber", old), 0, false, true, 1, current},
      {"a new version, not confirmed", with("LastAppLaunchVersionNumber", old), 0, false, false, 0, old},
      {"always show", with("alwaysshowsonstartup", "1"), 0, false, true, 1, current},
      {"three keys held", stored, Option | Control | Command, false, true, 1, current},
      {"three keys and always show: one showing", with("alwaysshowsonstartup", "1"), Option | Control | Command, false,
       true, 1, current},
      {"Option and Command only", with("alwaysshowsonstartup", "1"), Option | Command, false, true, 1, current},
      {"server hooks answered", with("LastAppLaunchVersionNumber", old), 0, true, true, 0, old},
      {"server hooks answered, three keys",
       {{"qrx-connect-databases", "0"}},
       Option | Control | Command,
       true,
       true,
       1,
       QString()},
  };
  for (const Case& c : cases) {
    QFile::remove(Utilitaires::mLocalPreferences ? Utilitaires::mLocalPreferences->filePath() : QString());
    showings = 0;
    storePrefs(c.prefs);
    apptest::ScriptedApp& program = makeApp(false);
    program.openAtStartup = false;
    program.confirmAtStartup = c.confirm;
    if (c.serverHook) program.serverUserName = QStringLiteral("clerk");
    qrxtest::doubles().keys->held = c.keys;
    program.Event_Open();
    EXPECT_EQ(showings, c.expectedShowings) << c.what;
    EXPECT_EQ(Utilitaires::GetPrefValue(QStringLiteral("LastAppLaunchVersionNumber")), c.expectedVersion) << c.what;
    program.Event_Close();
  }
}

TEST_F(StartupTest, WithoutDatabasesAtStartupOpenFollowsTheRegistries) {
  storePrefs({{"CheckBoxBackupOnStart", "1"},
              {"CheckBoxBackupXMins", "1"},
              {"TextFieldBackupNbMinutes", "5"},
              {"qrx-connect-databases", "1"},
              {"baselocalechoice0", "1"}});
  int exportsDefined = 0;
  framework().exportModules[QStringLiteral("QRXExportRecords")] = [&exportsDefined] {
    ++exportsDefined;
    return std::make_shared<QRXExportClass>();
  };
  apptest::ScriptedApp& program = makeApp(false);
  program.openAtStartup = false;
  program.onHookOpen = [&] { EXPECT_EQ(exportsDefined, 1); };
  program.Event_Open();
  EXPECT_EQ(program.events, QStringList{"Open"});
  EXPECT_EQ(QRXCountDatabases(), -1);
  EXPECT_EQ(program.theBackupTimer, nullptr);
  ASSERT_NE(program.theMenuTimer, nullptr);
  EXPECT_TRUE(program.theMenuTimer->isActive());
  EXPECT_EQ(program.theMenuTimer->interval(), 100);
  EXPECT_FALSE(program.pendingQuit());
}

TEST_F(StartupTest, AFailedConnectionAlertsAndQuitsWithoutOpen) {
  storePrefs({{"qrx-connect-databases", "1"},
              {"ipserveur", "127.0.0.1"},
              {"ipport", "1"},
              {"CheckBoxBackupOnStart", "1"},
              {"LastAppLaunchVersionNumber", "Version 0.5∂  (1)"}});
  framework().panels[QStringLiteral("CCPREFUsersAndGroups")] = [] { return new QWidget; };
  apptest::ScriptedApp& program = makeApp(false);
  program.Event_Open();
  const QStringList shown = qrxtest::doubles().dialogs->shownTexts();
  // The database's own messages first, then the start-up's.
  ASSERT_GE(shown.size(), 2) << shown.join(" / ").toStdString();
  EXPECT_TRUE(shown[shown.size() - 2].startsWith("Connexion Error DB1: ")) << shown.join(" / ").toStdString();
  EXPECT_EQ(shown.last(), "Database(s) not found.\nI must quit.");
  EXPECT_EQ(program.pendingQuit(), std::optional<int>(0));
  EXPECT_EQ(program.events, QStringList{"backup"});  // no Open; the backup at start still runs
  EXPECT_TRUE(program.preferencePanels().isEmpty());
  EXPECT_NE(program.theMenuTimer, nullptr);
}

TEST_F(StartupTest, ARefusedOrImpossibleLoginQuitsWithoutOpen) {
  usersDatabase();
  for (bool withLoginWindow : {true, false}) {
    qrxtest::installFreshDoubles();
    framework().runLogin = nullptr;
    if (withLoginWindow) framework().runLogin = [](const QRXDatabasePtr&) { return false; };
    apptest::ScriptedApp& program = makeApp(false);
    program.Event_Open();
    EXPECT_EQ(program.pendingQuit(), std::optional<int>(0));
    EXPECT_FALSE(program.events.contains("Open"));
    // Without the login window nobody may enter; the users layer's
    // registration is the program's, so there is nothing to tell the user.
    EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty());
    program.Event_Close();
    QRXForgetUsersAndGroupsDatabase();
  }
}

TEST_F(StartupTest, ALoginOpensTheSessionWithItsMenuItemsAndPanel) {
  usersDatabase();
  bar->child(QStringLiteral("FileMenu"))->append(MenuItem::create(QStringLiteral("FichierShowWindowVersions"), "V"));
  auto* panel = new QWidget;
  framework().panels[QStringLiteral("CCPREFUsersAndGroups")] = [panel] { return panel; };
  struct Login {
    qint64 user;
    bool admin;
    QStringList expectedItems;
  };
  const std::vector<Login> logins = {
      {1, true, {"FichierShowWindowVersions", "showuserslogs", "changeuserpassword", "endusersession"}},
      {2, false, {"FichierShowWindowVersions", "changeuserpassword", "endusersession"}},
  };
  for (const Login& l : logins) {
    auto file = bar->child(QStringLiteral("FileMenu"));
    while (file->count() > 1) file->remove(file->count() - 1);
    framework().runLogin = [&l](const QRXDatabasePtr& database) {
      EXPECT_TRUE(database && database->TableExists(QStringLiteral("__users")));
      apptest::logIn(l.user, l.admin, false);
      return true;
    };
    apptest::ScriptedApp& program = makeApp(false);
    program.Event_Open();
    EXPECT_EQ(program.events, QStringList{"Open"});
    EXPECT_FALSE(program.pendingQuit());
    EXPECT_EQ(fileMenuNames(), l.expectedItems);
    auto end = bar->child(QStringLiteral("endusersession"));
    EXPECT_FALSE(end->isEnabled());
    EXPECT_TRUE(end->autoEnable());
    EXPECT_EQ(end->shortcut(), "Cmd-opt-Q");
    EXPECT_EQ(end->tag().toString(), "endusersession");
    // Without an online update there is no history to show: the item goes.
    EXPECT_FALSE(bar->child(QStringLiteral("FichierShowWindowVersions"))->isVisible());
    EXPECT_TRUE(program.preferencePanels().contains(panel));
    program.Event_Close();
    QRXForgetUsersAndGroupsDatabase();
  }
  delete panel;
}

TEST_F(StartupTest, TheShutdownBacksUpLogsClosesThenRaisesClose) {
  const QString path = usersDatabase();
  Utilitaires::SetPrefValue(QStringLiteral("CheckBoxBackupOnQuit"), QStringLiteral("1"), false);
  framework().runLogin = [](const QRXDatabasePtr&) {
    apptest::logIn(1, true, false);  // not traced: the quit is logged all the same
    return true;
  };
  apptest::ScriptedApp& program = makeApp(false);
  program.Event_Open();
  ASSERT_EQ(QRXCountDatabases(), 0);
  program.events.clear();
  bool openAtBackup = false;
  program.onHookOpen = nullptr;
  // The backup runs while the database is still registered and open.
  QObject::connect(program.theMenuTimer.get(), &QObject::destroyed, [&] { openAtBackup = QRXCountDatabases() == 0; });
  program.Event_Close();
  EXPECT_EQ(program.events, (QStringList{"backup", "Close"}));
  EXPECT_TRUE(openAtBackup);  // the timers go before the databases
  EXPECT_EQ(QRXCountDatabases(), -1);
  EXPECT_EQ(program.theMenuTimer, nullptr);
  EXPECT_EQ(apptest::userLogRows(path), (QStringList{"|-1|Login|1", "|-1|Quit Application|1"}));
}

TEST_F(StartupTest, TheMenuTimerRaisesOnlyTheEnablingHook) {
  apptest::ScriptedApp& program = makeApp(false);
  program.openAtStartup = false;
  program.Event_Open();
  program.events.clear();
  QTest::qWait(350);
  EXPECT_GE(program.events.count("EnableMenuItems"), 2);
  program.events.clear();
  program.MenuTimerAction();
  EXPECT_EQ(program.events, QStringList{"EnableMenuItems"});
  program.Event_Close();
}

TEST_F(StartupTest, TheBackupTimerPeriodIsTheTypedMinutes) {
  struct Case {
    QString minutes;
    int expectedMs;  // 0: no timer
  };
  const std::vector<Case> cases = {{"30", 1800000}, {"1.5", 90000}, {"2.5 min", 150000}, {"abc", 0},
                                   {"0", 0},        {"0.5", 0},     {"1", 60000}};
  for (const Case& c : cases) {
    storePrefs({{"CheckBoxBackupXMins", "1"},
                {"TextFieldBackupNbMinutes", c.minutes},
                {"LastAppLaunchVersionNumber", "Version 0.5∂  (1)"}});
    apptest::ScriptedApp& program = makeApp(false);
    program.handleDefineDatabases = true;  // no database: the login fails, the steps after run
    program.Event_Open();
    if (c.expectedMs == 0) {
      EXPECT_EQ(program.theBackupTimer, nullptr) << c.minutes.toStdString();
    } else {
      ASSERT_NE(program.theBackupTimer, nullptr) << c.minutes.toStdString();
      EXPECT_EQ(program.theBackupTimer->interval(), c.expectedMs);
      EXPECT_FALSE(program.theBackupTimer->isSingleShot());
    }
    program.Event_Close();
    EXPECT_EQ(program.theBackupTimer, nullptr);
  }
}

class Refusing : public QWidget {
public:
  bool refuse = false;
  int closes = 0;
  void closeEvent(QCloseEvent* e) override {
    ++closes;
    if (refuse)
      e->ignore();
    else
      e->accept();
  }
};

TEST_F(StartupTest, QuitClosesTheWindowsAndARefusalStopsIt) {
  apptest::ScriptedApp& program = makeApp(false);
  auto a = std::make_unique<Refusing>();
  auto b = std::make_unique<Refusing>();
  a->show();
  b->show();
  b->refuse = true;
  EXPECT_FALSE(program.QuitApplication());
  EXPECT_FALSE(program.pendingQuit());
  EXPECT_FALSE(program.appQuitting());
  EXPECT_EQ(b->closes, 1);
  b->refuse = false;
  EXPECT_TRUE(MenuCommands::dispatch(QStringLiteral("FileQuit")));
  EXPECT_EQ(program.pendingQuit(), std::optional<int>(0));
  EXPECT_FALSE(a->isVisible());
  EXPECT_FALSE(b->isVisible());
  EXPECT_TRUE(program.appQuitting());
}

}  // namespace
