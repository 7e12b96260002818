// Start-up and shutdown, scripted: the location window (a double recording
// its showings), the modifier keys, preferences in a temporary folder, a
// users database, a refused login, a failed connection, the timers, a quit
// asked for before the event loop, and the order of the shutdown.
#include "AppTestSupport.h"

#include "support/ImmutableFiles.h"

#include "app/DatabaseFiles.h"
#include "appbase/PositionSavingWindow.h"
#include "db/engine/SQLiteFileCheck.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QWidget>
#include <sqlite3.h>
#include <unistd.h>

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
      return locationSaved;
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
  bool locationSaved = false;  // what the window answers: OK or Cancel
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
      {1,
       true,
       {"FichierShowWindowVersions", "showuserslogs", "showrecordlocks", "changeuserpassword", "endusersession"}},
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

QString q(const char* text) { return QString::fromUtf8(text); }

// A document window whose close would ask the user: MayQuit asks, as a
// page with unsaved changes does; each event goes to the shared log.
class AskingWindow : public PositionSavingWindow {
public:
  AskingWindow(QString name, QStringList& log) : mName(std::move(name)), mLog(log) {}
  bool mayQuit = true;

protected:
  bool MayQuit() override {
    mLog << mName + q(" asked");
    return mayQuit;
  }
  void closeEvent(QCloseEvent* e) override {
    mLog << mName + q(" closed");
    PositionSavingWindow::closeEvent(e);
  }

private:
  QString mName;
  QStringList& mLog;
};

// Every window is asked before any closes: a page answered Cancel keeps
// the customers list open as well, and the program running.
TEST_F(StartupTest, QuitAsksEveryWindowBeforeClosingAny) {
  apptest::ScriptedApp& program = makeApp(false);
  QStringList log;
  AskingWindow list(q("list"), log);
  AskingWindow page(q("page"), log);
  list.show();
  page.show();
  page.mayQuit = false;
  EXPECT_FALSE(program.QuitApplication());
  EXPECT_TRUE(log.contains(q("page asked")));
  EXPECT_TRUE(log.filter(q("closed")).isEmpty()) << log.join(q(", ")).toStdString();
  EXPECT_TRUE(list.isVisible());
  EXPECT_TRUE(page.isVisible());
  EXPECT_FALSE(program.pendingQuit());
  EXPECT_FALSE(program.appQuitting());

  log.clear();
  page.mayQuit = true;
  EXPECT_TRUE(program.QuitApplication());
  ASSERT_EQ(log.size(), 4) << log.join(q(", ")).toStdString();
  EXPECT_TRUE(log.mid(0, 2).filter(q("closed")).isEmpty()) << log.join(q(", ")).toStdString();
  EXPECT_FALSE(list.isVisible());
  EXPECT_FALSE(page.isVisible());
  EXPECT_EQ(program.pendingQuit(), std::optional<int>(0));
}

// ------------------------------------------------------ database files

// A file's bytes and time of change, to see that looking at it changed
// nothing.
struct FileState {
  QByteArray bytes;
  QDateTime modified;
  bool operator==(const FileState&) const = default;
};
FileState fileState(const QString& path) {
  QFile file(path);
  FileState state;
  if (file.open(QIODevice::ReadOnly)) state.bytes = file.readAll();
  state.modified = QFileInfo(path).lastModified();
  return state;
}

// An SQLite file of a few hundred pages: tables "artist" and "album" of
// the program, rows enough that a file cut in two loses pages. In
// write-ahead-log mode when wal, closed cleanly so that no log or
// shared-memory file stays beside it.
void storeFile(const QString& path, const QStringList& tables = {QStringLiteral("artist"), QStringLiteral("album")},
               bool wal = false) {
  auto db = SQLiteDatabase::create(path);
  ASSERT_TRUE(db->CreateDatabaseFile());
  if (wal) ASSERT_TRUE(db->SQLExecute(QStringLiteral("PRAGMA journal_mode = WAL")));
  for (const QString& table : tables) {
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY,\n  name TEXT)").arg(table)));
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                              "WHERE i < 2000) INSERT INTO %1 (name) SELECT printf('%.200c', 'x') "
                                              "FROM n")
                                   .arg(table)));
  }
  db->Close();
}

class DatabaseFileStartup : public StartupTest {
protected:
  // Preference mode on the file; the program's tables "artist" and "album".
  apptest::ScriptedApp& programOn(const QString& path) {
    storePrefs({{"qrx-connect-databases", "1"},
                {"baselocalechoice0", "1"},
                {"baselocalepath", path},
                {"LastAppLaunchVersionNumber", "Version 0.5∂  (1)"}});
    apptest::ScriptedApp& program = makeApp(false);
    program.applicationTables = {QStringLiteral("artist"), QStringLiteral("album")};
    return program;
  }
  QString write(const char* name, const QByteArray& bytes) {
    const QString path = sqliteFile(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
};

// The tables a file lacks are named in a sentence that reads whole: one
// table, a few, or the first five and how many more.
TEST_F(DatabaseFileStartup, TheTablesAFileLacksAreNamedInOneSentence) {
  const QString path = sqliteFile("notes.sqlite");
  storeFile(path, {QStringLiteral("notes"), QStringLiteral("Genre")});
  const QStringList music = {QStringLiteral("genre"),   QStringLiteral("mediatype"), QStringLiteral("employee"),
                             QStringLiteral("artist"),  QStringLiteral("album"),     QStringLiteral("track"),
                             QStringLiteral("invoice"), QStringLiteral("customer")};
  const struct {
    QStringList tables;
    QString explanation;
  } cases[] = {
      {{QStringLiteral("notes"), QStringLiteral("artist")}, QStringLiteral("It lacks the table artist.")},
      {{QStringLiteral("artist"), QStringLiteral("genre"), QStringLiteral("album")},
       QStringLiteral("It lacks the tables artist, album.")},
      {music, QStringLiteral("It lacks the tables mediatype, employee, artist, album, track and 2 others.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tables.join(u',').toStdString());
    const std::optional<DatabaseFiles::Problem> problem = DatabaseFiles::problemOf(path, c.tables);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->explanation.section(u'\n', 0, 0), c.explanation);
  }
}

// Each kind of file that cannot serve is said at start in one message of
// its own words, naming the file, with the choice of another location or
// Quit; the file is left exactly as it was, the program does not open, and
// nothing keeps the next start from asking again (no "I must quit").
TEST_F(DatabaseFileStartup, AFileThatCannotServeIsSaidInWordsAndAnotherOffered) {
  const QString good = sqliteFile("good.sqlite");
  storeFile(good);
  QFile::copy(good, sqliteFile("cut.sqlite"));
  QFile::resize(sqliteFile("cut.sqlite"), QFileInfo(good).size() / 2);
  // Whole in length, its pages past the first written over.
  QFile::copy(good, sqliteFile("overwritten.sqlite"));
  {
    QFile file(sqliteFile("overwritten.sqlite"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(4096);
    file.write(QByteArray(40960, '\x5a'));
  }
  const QString other = sqliteFile("other program.sqlite");
  storeFile(other, {QStringLiteral("notes")});
  QDir(dir.path()).mkdir(QStringLiteral("dir.sqlite"));
  // Root reads any file it owns; a kernel file that refuses reading stands
  // for one the user may not read.
  QString unreadable = write("locked.sqlite", fileState(good).bytes);
  if (geteuid() == 0)
    unreadable = QStringLiteral("/proc/sys/vm/drop_caches");
  else
    QFile::setPermissions(unreadable, QFileDevice::Permissions());

  const QString native = QStringLiteral("\u201c%1\u201d");
  struct Case {
    QString path;
    QString message;
    QString explanation;  // before "The file was left as it is."
  };
  const std::vector<Case> cases = {
      {write("text.sqlite", "name,city\nAnn,Lyon\n"), QStringLiteral("The file %1 is not a database."),
       QStringLiteral("It is not an SQLite database file.")},
      {write("empty.sqlite", QByteArray()), QStringLiteral("The database file %1 is empty: it holds no database."),
       QString()},
      {other, QStringLiteral("The database %1 is not this application's database."),
       QStringLiteral("It lacks the tables artist, album.")},
      {sqliteFile("cut.sqlite"), QStringLiteral("The database file %1 is damaged."),
       QStringLiteral("It may have been cut short or written over.")},
      {sqliteFile("overwritten.sqlite"), QStringLiteral("The database file %1 is damaged."), QString()},
      {sqliteFile("dir.sqlite"), QStringLiteral("%1 is a folder, not a database file."), QString()},
      {unreadable, QStringLiteral("The database file %1 cannot be read: you have no permission to open it."),
       QString()},
      {sqliteFile("gone.sqlite"), QStringLiteral("The database file %1 cannot be found."),
       QStringLiteral("It may have been moved, renamed or deleted.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    qrxtest::installFreshDoubles();
    showings = 0;
    const FileState before = fileState(c.path);
    apptest::ScriptedApp& program = programOn(c.path);
    program.Event_Open();
    const auto& messages = qrxtest::doubles().dialogs->messages;
    ASSERT_EQ(messages.size(), 1u) << qrxtest::doubles().dialogs->shownTexts().join(" / ").toStdString();
    EXPECT_EQ(messages[0].message, c.message.arg(native.arg(QDir::toNativeSeparators(c.path))));
    EXPECT_TRUE(messages[0].explanation.startsWith(c.explanation)) << messages[0].explanation.toStdString();
    // Only a file that is there can have been left as it was.
    EXPECT_EQ(messages[0].explanation.endsWith(QStringLiteral("The file was left as it is.")),
              QFileInfo(c.path).isFile())
        << messages[0].explanation.toStdString();
    EXPECT_EQ(messages[0].actionCaption, QStringLiteral("Choose Another\u2026"));
    EXPECT_EQ(messages[0].cancelCaption, QStringLiteral("Quit"));
    EXPECT_EQ(showings, 1);  // the location window, which the user cancels
    EXPECT_EQ(program.pendingQuit(), std::optional<int>(0));
    EXPECT_FALSE(program.events.contains(QStringLiteral("Open")));
    EXPECT_EQ(fileState(c.path), before);
    EXPECT_FALSE(QFileInfo::exists(c.path + QStringLiteral("-journal")));
    program.Event_Close();
    app.reset();
    theQrxDatabases.clear();
  }
}

// A database the program may read but not change (the file, or its folder,
// where no journal can be made) is said at start in words naming the file
// and what stops the writing, once, with the choice of opening it
// read-only, choosing another or quitting. Opened, it connects for reading
// only; whatever the answer, the file is left exactly as it was.
TEST_F(DatabaseFileStartup, AFileThatCannotBeWrittenIsSaidAndOpensReadOnlyWhenTheUserAgrees) {
  struct Case {
    const char* name;
    bool folderFrozen;  // else the file itself
    QString reason;
    platform::MessageAnswer answer;  // 1 open read-only, 2 quit, 3 choose another
    bool wal = false;                // a write-ahead-log database with no log beside it
  };
  const std::vector<Case> cases = {
      {"file, opened", false, QRXDatabase::kFileIsReadOnly(), 1},
      {"folder, opened", true, QRXDatabase::kFolderIsReadOnly(), 1},
      {"file, quit", false, QRXDatabase::kFileIsReadOnly(), 2},
      {"folder, another chosen", true, QRXDatabase::kFolderIsReadOnly(), 3},
      {"folder of a write-ahead-log file, opened", true, QRXDatabase::kFolderIsReadOnly(), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qrxtest::installFreshDoubles();
    showings = 0;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromUtf8(c.name)));
    const QString path = sqliteFile(QString::fromUtf8(c.name) + QStringLiteral("/store.sqlite"));
    storeFile(path, {QStringLiteral("artist"), QStringLiteral("album")}, c.wal);
    const FileState before = fileState(path);
    qrxtest::ImmutableFlag frozen(c.folderFrozen ? QFileInfo(path).path() : path);
    if (!frozen.isSet()) GTEST_SKIP() << frozen.refused().toStdString();

    apptest::ScriptedApp& program = programOn(path);
    qrxtest::doubles().dialogs->messageAnswers = {c.answer};
    program.Event_Open();
    const auto& messages = qrxtest::doubles().dialogs->messages;
    ASSERT_EQ(messages.size(), 1u) << qrxtest::doubles().dialogs->shownTexts().join(" / ").toStdString();
    EXPECT_EQ(messages[0].message,
              QStringLiteral("The database file \u201c%1\u201d cannot be written (read-only): you can look at its "
                             "records, but no change can be saved.")
                  .arg(QDir::toNativeSeparators(path)));
    EXPECT_EQ(messages[0].explanation, c.reason);
    EXPECT_EQ(messages[0].actionCaption, QStringLiteral("Open Read-Only"));
    EXPECT_EQ(messages[0].cancelCaption, QStringLiteral("Quit"));
    EXPECT_EQ(messages[0].alternateCaption, QStringLiteral("Choose Another\u2026"));
    const bool opened = c.answer == 1;
    EXPECT_EQ(showings, c.answer == 3 ? 1 : 0);  // the location window, which the user cancels
    EXPECT_EQ(program.events.contains(QStringLiteral("Open")), opened) << program.events.join(",").toStdString();
    EXPECT_EQ(program.pendingQuit(), opened ? std::nullopt : std::optional<int>(0));
    if (opened) {
      const QRXDatabasePtr database = QRXGetDatabase(1);
      ASSERT_TRUE(database);
      EXPECT_TRUE(database->IsOpened);
      EXPECT_TRUE(database->mDatabaseIsReadOnly);
      EXPECT_TRUE(database->TableExists(QStringLiteral("artist")));
      // Its records can be looked at.
      const RecordSetPtr rows = database->SQLSelect(QStringLiteral("select count(*) from album"));
      ASSERT_TRUE(rows && !rows->IsEOF()) << database->ErrorMessage().toStdString();
      EXPECT_EQ(rows->IdxField(1).IntegerValue(), 2000);
    }
    program.Event_Close();
    app.reset();
    theQrxDatabases.clear();
    EXPECT_EQ(fileState(path), before);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
  }
}

// A write-ahead-log database copied with its log (changes not yet merged)
// into a folder that takes no new file: SQLite cannot read the log there,
// so the start says why in words and offers another location; it does not
// offer to open the file read-only, which would show no tables, and
// leaves both files as they were.
TEST_F(DatabaseFileStartup, ADatabaseWhoseLogCannotBeReadWhereItLiesIsSaidAndAnotherOffered) {
  const QString made = sqliteFile("made.sqlite");
  storeFile(made, {QStringLiteral("artist"), QStringLiteral("album")}, true);
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("copied with its log")));
  const QString path = sqliteFile("copied with its log/store.sqlite");
  {
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(made).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(writer, "PRAGMA wal_autocheckpoint = 0; INSERT INTO album (name) VALUES ('kept only in the log')",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    ASSERT_TRUE(QFile::copy(made, path));
    ASSERT_TRUE(QFile::copy(made + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
    sqlite3_close(writer);
  }
  const FileState before = fileState(path);
  const FileState logBefore = fileState(path + QStringLiteral("-wal"));
  qrxtest::ImmutableFlag frozen(QFileInfo(path).path());
  if (!frozen.isSet()) GTEST_SKIP() << frozen.refused().toStdString();

  apptest::ScriptedApp& program = programOn(path);
  program.Event_Open();
  const auto& messages = qrxtest::doubles().dialogs->messages;
  ASSERT_EQ(messages.size(), 1u) << qrxtest::doubles().dialogs->shownTexts().join(" / ").toStdString();
  EXPECT_EQ(messages[0].message, QStringLiteral("The database file \u201c%1\u201d cannot be read where it is.")
                                     .arg(QDir::toNativeSeparators(path)));
  EXPECT_TRUE(messages[0].explanation.startsWith(
      QStringLiteral("Its latest changes are still in the log \u201cstore.sqlite-wal\u201d beside it")))
      << messages[0].explanation.toStdString();
  EXPECT_EQ(messages[0].actionCaption, QStringLiteral("Choose Another\u2026"));
  EXPECT_EQ(messages[0].cancelCaption, QStringLiteral("Quit"));
  EXPECT_EQ(showings, 1);
  EXPECT_FALSE(program.events.contains(QStringLiteral("Open")));
  program.Event_Close();
  EXPECT_EQ(fileState(path), before);
  EXPECT_EQ(fileState(path + QStringLiteral("-wal")), logBefore);
  EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
}

// The user picks another location in the window: the databases are defined
// again and looked at again, and a usable file opens. Quit asks nothing
// more.
TEST_F(DatabaseFileStartup, AnotherLocationChosenOpensAndQuitAsksNothingMore) {
  const QString good = sqliteFile("good.sqlite");
  storeFile(good);
  const QString text = write("text.sqlite", "just text");
  apptest::ScriptedApp& program = programOn(text);
  locationSaved = true;
  onShow = [&] { Utilitaires::SetPrefValue(QStringLiteral("baselocalepath"), good, false); };
  program.Event_Open();
  EXPECT_EQ(qrxtest::doubles().dialogs->messages.size(), 1u);
  EXPECT_EQ(showings, 1);
  EXPECT_FALSE(program.pendingQuit());
  EXPECT_TRUE(program.events.contains(QStringLiteral("Open"))) << program.events.join(",").toStdString();
  ASSERT_TRUE(QRXGetDatabase(1));
  EXPECT_TRUE(QRXGetDatabase(1)->TableExists(QStringLiteral("artist")));
  program.Event_Close();
  theQrxDatabases.clear();

  // Quit: no location window, no further word.
  qrxtest::installFreshDoubles();
  showings = 0;
  apptest::ScriptedApp& again = programOn(text);
  qrxtest::doubles().dialogs->messageAnswers = {2};
  again.Event_Open();
  EXPECT_EQ(qrxtest::doubles().dialogs->messages.size(), 1u);
  EXPECT_EQ(showings, 0);
  EXPECT_EQ(again.pendingQuit(), std::optional<int>(0));
}

// A file the program closed cleanly after finding it sound is known by its
// stamp at the next start and not read whole again; once anything touches
// it afterwards (here its pages written over in place, its length kept) it
// is read whole, and its damage said.
TEST_F(DatabaseFileStartup, AFileTouchedAfterACleanCloseIsReadWholeAgain) {
  const QString path = sqliteFile("daily store.sqlite");
  storeFile(path);
  for (int start = 0; start < 2; ++start) {
    qrxtest::installFreshDoubles();
    apptest::ScriptedApp& program = programOn(path);
    program.Event_Open();
    EXPECT_TRUE(qrxtest::doubles().dialogs->messages.empty())
        << qrxtest::doubles().dialogs->shownTexts().join(" / ").toStdString();
    ASSERT_TRUE(program.events.contains(QStringLiteral("Open")));
    program.Event_Close();
    EXPECT_EQ(Utilitaires::mLocalPreferences->GetPrefStringArrayValue(QStringLiteral("soundsqlitefiles")),
              (QStringList{path, QString::fromUtf8(SQLiteFileCheck::stampOf(path))}));
    app.reset();
    theQrxDatabases.clear();
  }
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(4096);
    file.write(QByteArray(40960, '\x5a'));
  }
  qrxtest::installFreshDoubles();
  apptest::ScriptedApp& program = programOn(path);
  program.Event_Open();
  const auto& messages = qrxtest::doubles().dialogs->messages;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message,
            QStringLiteral("The database file \u201c%1\u201d is damaged.").arg(QDir::toNativeSeparators(path)));
  EXPECT_FALSE(program.events.contains(QStringLiteral("Open")));
  program.Event_Close();
}

// A program that offers a new database makes it when asked, and opens it;
// one that cannot make it is asked again.
TEST_F(DatabaseFileStartup, ANewDatabaseIsMadeOnlyWhenTheUserAsks) {
  const QString made = sqliteFile("new.sqlite");
  apptest::ScriptedApp& program = programOn(sqliteFile("gone.sqlite"));
  program.newDatabaseOffer = QStringLiteral("New Sample Database");
  int attempts = 0;
  program.makeNewDatabase = [&] {
    if (++attempts == 1) return false;
    storeFile(made);
    Utilitaires::SetPrefValue(QStringLiteral("baselocalepath"), made, false);
    return true;
  };
  qrxtest::doubles().dialogs->messageAnswers = {3, 3};
  program.Event_Open();
  const auto& messages = qrxtest::doubles().dialogs->messages;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].alternateCaption, QStringLiteral("New Sample Database"));
  EXPECT_EQ(attempts, 2);
  EXPECT_FALSE(program.pendingQuit());
  EXPECT_TRUE(program.events.contains(QStringLiteral("Open")));
  EXPECT_FALSE(QFileInfo::exists(sqliteFile("gone.sqlite")));
}

}  // namespace
