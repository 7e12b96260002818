// The application's menu commands with fake modules and scripted choosers
// over two SQLite databases: the tables Open offers (administration view,
// counts, order, rights), a choice in database 2, the module choosers of
// Import, Export and Print, Page Setup handed to Print, and the
// preferences window's administrator flag.
#include "AppTestSupport.h"

#include "grid/CommonListBox.h"

#include <QPrinter>
#include <QWidget>

namespace {

using apptest::AppTest;
using namespace QRXDatabaseModule;

// Runs the menu commands for opening, importing, exporting, printing, page setup and preferences
// against two small databases, with dialogs that answer from a script. A test queues its answers
// first, then triggers the command, then compares what the chooser offered with what was run. The
// fake modules do no real work: they append a line to this shared list, which the fixture empties
// before each test. Tables that get opened are recorded separately by the fixture's list hook.
QStringList gCalls;

class FakeImport : public QRXImportClass {
public:
  // The fields belong to the base class, so they are assigned in the body and not in an
  // initializer list. The first flag decides whether the name is offered at application level, the
  // other two whether a file or a folder is asked for.
  FakeImport(const QString& name, bool app, bool file, bool folder) {
    mDisplayName = name;
    mCanImportToApplication = app;
    mOpenFileAtImport = file;
    mOpenFolderAtImport = folder;
  }
  QString GetAllowedFileTypes() override { return QStringLiteral("Text (*.txt)"); }
  void RunImport(const QString& path, const QString& table) override {
    // Passing all three texts in one arg call keeps a percent sequence inside a path from being
    // replaced by a later argument.
    gCalls << QStringLiteral("import %1 [%2] [%3]").arg(mDisplayName, path, table);
  }
};

class FakeExport : public QRXExportClass {
public:
  FakeExport(const QString& name, bool app) {
    mDisplayName = name;
    mCanExportFromApplication = app;
  }
  void RunExport(const QString& table) override {
    // A missing parent is logged as "none", so a test can tell it from a window with an empty
    // title.
    gCalls << QStringLiteral("export %1 [%2] parent %3")
                  .arg(mDisplayName, table, mParent ? mParent->windowTitle() : QStringLiteral("none"));
  }
};

class FakePrint : public QRXPrintClass {
public:
  FakePrint(const QString& name, bool app) : mApp(app) { mDisplayName = name; }
  bool CanPrintFromApplication() override { return mApp; }
  QString DisplayName() override { return mDisplayName; }
  void DoPrint(const QString& start) override {
    // Each arg call fills the lowest markers still open: name and start text take 1 and 2, the row
    // 3, the index 4, the database 5, and the last call 6 and 7. Reordering the calls would shift
    // the values.
    gCalls << QStringLiteral("print %1 [%2] row %3 db %4 %5 setup %6 [%7]")
                  .arg(mDisplayName, start)
                  .arg(mRowID)
                  .arg(mDBIndex)
                  .arg(mDatabase ? mDatabase->mDisplayedName : QStringLiteral("none"))
                  .arg(mPrinterSetup ? QStringLiteral("yes") : QStringLiteral("no"), mPrinterSetupString);
  }
  bool mApp;
};

class CommandsTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    // The list is global and outlives a test, so leftovers would spoil the exact comparisons.
    gCalls.clear();
    const QString first = sqliteFile("users.sqlite");
    apptest::createUsersDatabase(first);
    const QString second = sqliteFile("shop.sqlite");
    auto db = SQLiteDatabase::create(second);
    ASSERT_TRUE(db->CreateDatabaseFile());
    // Three artists and no album give the counts 3 and 0 expected in the administration view. The
    // capital in Artist beside the small album also exercises the sort order and the spelling of
    // names.
    ASSERT_TRUE(db->SQLExecute(QStringLiteral(
        "CREATE TABLE Artist (artistid INTEGER PRIMARY KEY, name TEXT NOT NULL);\n"
        "CREATE TABLE album (albumid INTEGER PRIMARY KEY,\n  artistid INTEGER REFERENCES Artist (artistid),\n"
        "  title VARCHAR(160));"
        "INSERT INTO Artist (name) VALUES ('a'), ('b'), ('c');")));
    db->Close();
    program = &makeApp();
    QRXAppendDatabase(SQLiteDatabase::create(first), QString(), false);
    // The order of registration matters: the list hook receives 1 for the users file and 2 for
    // this one, and tables of this one are offered with the prefix "shop.".
    QRXAppendDatabase(SQLiteDatabase::create(second), QStringLiteral("shop"), false);
    ASSERT_TRUE(QRXConnect());
    program->listHook = [this](const QRXDatabasePtr&, const QString& table, qint64 index) {
      opened << QStringLiteral("%1:%2").arg(index).arg(table);
      // The fixture keeps ownership of each window, and the hook hands out a plain pointer that
      // stays valid until the fixture is destroyed.
      windows.push_back(std::make_unique<QWidget>());
      return windows.back().get();
    };
    program->BindApplicationMenuHandlers();
  }
  // Fetched on each call and not stored, because some tests install fresh doubles half way
  // through.
  auto& dialogs() { return *qrxtest::doubles().dialogs; }
  // The rows the last chooser offered, tabs between the columns.
  QStringList offered() {
    QStringList rows;
    // Calling back on an empty list is undefined, so a marker row is returned that makes the
    // comparison fail readably.
    if (dialogs().choiceRequests.empty()) return {QStringLiteral("no chooser")};
    for (const QStringList& row : dialogs().choiceRequests.back().rows) rows << row.join(QLatin1Char('\t'));
    return rows;
  }
  void choose(std::optional<int> row) {
    // Rows count from 0, and no row stands for a cancelled chooser. The answer must be queued
    // before the command runs, since the command asks for it while running.
    dialogs().choiceAnswers.push_back(row ? std::optional<QList<int>>(QList<int>{*row}) : std::nullopt);
  }

  // A user of group 1, which may see Artist and the artists.
  static void logInSeeing(bool admin) {
    // User 2 is bob in the database, but the session flag comes from the argument, so the same
    // user can act as administrator.
    apptest::logIn(2, admin, false);
    for (const char* table : {"Artist", "the artists; all"}) {
      QRXGroupRights right;
      right.tableName = QString::fromLatin1(table);
      right.fieldName = QStringLiteral("*");
      right.allow_see_table = true;
      // Rights are appended and not cleared here, so a loop that logs in repeatedly adds the same
      // rights again; the expected table lists stay the same.
      QRXCurrentGroupRights.push_back(right);
    }
  }

  // Points into the application owned by the base fixture. TearDown destroys that application
  // before the windows below go.
  apptest::ScriptedApp* program = nullptr;
  QStringList opened;
  std::vector<std::unique_ptr<QWidget>> windows;
};

TEST_F(CommandsTest, OpenOffersTheTablesTheKeysAndTheUserAllow) {
  using platform::Command;
  using platform::Control;
  using platform::Option;
  struct Case {
    unsigned keys;
    bool admin;
    QStringList expected;
  };
  // The schema model names a table as the engine spells it. The user sees
  // neither the administration tables nor album (no right to see it); an
  // administrator sees album all the same, as they read every table.
  const QStringList user = {"shop.Artist", "the artists; all"};
  // Album comes before Artist because sorting ignores case; by character code the capital A would
  // come first.
  const QStringList administrator = {"shop.album", "shop.Artist", "the artists; all"};
  // SQLite's own tables (sqlite_sequence) are offered to nobody.
  const QStringList all = {"__groups",   "__rights_of_groups", "__user_logs",
                           "__users",    "__users_of_groups",  "__usersandgroups_preferences",
                           "shop.album", "shop.Artist",        "the artists; all"};
  // Option and Command together switch to the administration view, and Control adds row counts
  // only there: Control alone leaves the administrator's normal list unchanged.
  const std::vector<Case> cases = {
      {0, true, administrator},
      {Control, true, administrator},
      {Option, true, administrator},
      {Option | Command, true, all},
      {Option | Command | Control,
       true,
       {"__groups\t1", "__rights_of_groups\t0", "__user_logs\t0", "__users\t2", "__users_of_groups\t2",
        "__usersandgroups_preferences\t0", "shop.album\t0", "shop.Artist\t3", "the artists; all\t0"}},
      // The administration view is for administrators.
      {Option | Command | Control, false, user},
  };
  for (const Case& c : cases) {
    // The fresh doubles come first, because keys and answers set on the earlier ones would be
    // lost.
    qrxtest::installFreshDoubles();
    qrxtest::doubles().keys->held = c.keys;
    logInSeeing(c.admin);
    // The chooser is cancelled in each case, which is why no table may have been opened at the
    // end.
    choose(std::nullopt);
    EXPECT_TRUE(MenuCommands::dispatch(QStringLiteral("FichierOpen")));
    EXPECT_EQ(offered(), c.expected) << c.keys << c.admin << " " << offered().join('|').toStdString();
    EXPECT_EQ(dialogs().choiceRequests.back().multiple, false);
  }
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(CommandsTest, OpenOpensTheChosenTableInItsDatabase) {
  logInSeeing(true);
  qrxtest::doubles().keys->held = platform::Option | platform::Command | platform::Control;
  // Row 7 counts from 0 in the full list: six administration tables, then shop.album at 6 and
  // shop.Artist at 7.
  choose(7);  // "shop.Artist\t3": the first column names the table
  program->_FichierOpen_Action();
  // Releasing the keys shortens the list to three rows, so the same table would now have a
  // different number.
  qrxtest::doubles().keys->held = 0;
  choose(2);  // after shop.album and shop.Artist
  program->_FichierOpen_Action();
  // The hook gets the name in small letters although the table was created as Artist, and without
  // the "shop." prefix or the count.
  EXPECT_EQ(opened, (QStringList{"2:artist", "1:the artists; all"}));
}

TEST_F(CommandsTest, ImportRunsEveryModuleOfTheChosenNameWithItsFileOrFolder) {
  program->AddImportModule(std::make_shared<FakeImport>("Text", true, true, false));
  program->AddImportModule(std::make_shared<FakeImport>("Folder", true, false, true));
  program->AddImportModule(std::make_shared<FakeImport>("Plain", true, false, false));
  // Names are matched without regard to case, so this module runs whenever Text is chosen, though
  // it is not offered itself.
  program->AddImportModule(std::make_shared<FakeImport>("TEXT", false, false, false));  // table level only
  program->AddImportModule(std::make_shared<FakeImport>("Hidden", false, false, false));
  // Answers are used up in order: the first run gets a file, the second an empty path as if
  // cancelled, the third a folder. The fourth run, Plain, asks for nothing.
  dialogs().fileAnswers = {QStringLiteral("/data/in.txt"), QString(), QStringLiteral("/data/folder")};
  for (int row : {0, 0, 1, 2}) choose(row);
  for (int i = 0; i < 4; ++i) program->_FichierImporter_Action();
  EXPECT_EQ(offered(), (QStringList{"Text", "Folder", "Plain"}));
  EXPECT_EQ(dialogs().fileKinds, (QStringList{"open", "open", "folder"}));
  EXPECT_EQ(dialogs().fileRequests.front().nameFilters, QStringList{"Text (*.txt)"});
  // The second file dialog was cancelled: only the module without a file ran.
  EXPECT_EQ(gCalls, (QStringList{"import Text [/data/in.txt] []", "import TEXT [] []", "import TEXT [] []",
                                 "import Folder [/data/folder] []", "import Plain [] []"}));
}

TEST_F(CommandsTest, ExportSkipsTheChooserForASingleModuleAndGivesTheFrontWindow) {
  QWidget front;
  front.setWindowTitle(QStringLiteral("front list"));
  front.show();
  program->AddExportModule(std::make_shared<FakeExport>("CSV", true));
  // Differs from the first only in case, so both count as one name and the chooser is still
  // skipped.
  program->AddExportModule(std::make_shared<FakeExport>("csv", false));
  program->_FichierExporter_Action();
  EXPECT_TRUE(dialogs().choiceRequests.empty());
  program->AddExportModule(std::make_shared<FakeExport>("XML", true));
  choose(1);
  program->_FichierExporter_Action();
  EXPECT_EQ(offered(), (QStringList{"CSV", "XML"}));
  // The first command logs CSV and csv, the second just XML; the list is not cleared in between.
  EXPECT_EQ(gCalls, (QStringList{"export CSV [] parent front list", "export csv [] parent front list",
                                 "export XML [] parent front list"}));
}

TEST_F(CommandsTest, PrintAlwaysChoosesAndHandsOverThePageSetup) {
  program->_FichierImprimer_Action();  // no module: nothing at all
  EXPECT_TRUE(dialogs().choiceRequests.empty());
  program->AddPrintModule(std::make_shared<FakePrint>("Labels", true));
  program->AddPrintModule(std::make_shared<FakePrint>("Table only", false));
  // Unlike export, printing shows the chooser even when a single name is on offer.
  choose(0);
  program->_FichierImprimer_Action();
  EXPECT_EQ(offered(), QStringList{"Labels"});

  // A cancelled page setup still creates the setup; a confirmed one gives its text.
  qrxtest::doubles().printing->pageSetupAnswers = {false, true};
  program->_FichierMiseEnPage_Action();
  // Asserted because the printer setup is dereferenced just below.
  ASSERT_NE(program->mPrinterSetup, nullptr);
  EXPECT_TRUE(program->mPrinterSetupString.isEmpty());
  // The change is made on the program's own setup object, so the confirmed dialog that follows
  // must turn this very state into text.
  program->mPrinterSetup->setPageOrientation(QPageLayout::Landscape);
  program->_FichierMiseEnPage_Action();
  EXPECT_EQ(program->mPrinterSetupString, CommonListBox::pageSetupString(*program->mPrinterSetup));
  EXPECT_FALSE(program->mPrinterSetupString.isEmpty());
  choose(0);
  program->_FichierImprimer_Action();
  ASSERT_EQ(gCalls.size(), 2);
  // This line was logged before any page setup, hence "no" and an empty text. The row is -1
  // because printing starts from the menu and not from a record.
  EXPECT_EQ(gCalls.at(0), "print Labels [] row -1 db 0 users setup no []");
  EXPECT_EQ(gCalls.at(1), "print Labels [] row -1 db 0 users setup yes [" + program->mPrinterSetupString + "]");
}

TEST_F(CommandsTest, PreferencesListAdministratorPanelsByTheUsersFlagOrTheKeys) {
  std::vector<bool> flags;
  QWidget window;
  // The lambda holds references to locals of this test, so it must not be called after the test
  // body ends; it is unregistered further down.
  framework().preferencesWindow = [&](bool admin) {
    flags.push_back(admin);
    return &window;
  };
  using platform::Command;
  using platform::Control;
  using platform::Option;
  struct Case {
    bool users;
    bool admin;
    std::optional<bool> hook;
    unsigned keys;
    bool expected;
  };
  // With a users database the session's flag alone decides, so neither the hook nor the keys help
  // in the second row. Without one, all three keys are needed: leaving out Control gives false.
  const std::vector<Case> cases = {
      {true, true, {}, 0, true},
      {true, false, true, Option | Command | Control, false},  // the hook plays no part
      {false, false, {}, Option | Command | Control, true},
      {false, false, {}, Option | Command, false},
  };
  for (const Case& c : cases) {
    // The users database is not brought back once dropped, so the rows that need it have to come
    // first in the table.
    if (!c.users) {
      QRXDisconnect();
      QRXForgetUsersAndGroupsDatabase();
      QRXAppendDatabase(SQLiteDatabase::create(sqliteFile("shop.sqlite")), QString(), false);
      ASSERT_TRUE(QRXConnect());
    }
    apptest::logIn(2, c.admin, false);
    program->adminRights = c.hook;
    qrxtest::doubles().keys->held = c.keys;
    flags.clear();
    // Hidden again so that visibility proves this round's command showed the window, not an
    // earlier one.
    window.hide();
    EXPECT_TRUE(MenuCommands::dispatch(QStringLiteral("ApplePreferences")));
    EXPECT_EQ(flags, std::vector<bool>{c.expected});
    EXPECT_TRUE(window.isVisible());
  }
  // Until the preferences layer registers its window: the "not yet" note.
  framework().preferencesWindow = nullptr;
  // Fresh doubles start the message count at zero, so exactly one note can be expected.
  qrxtest::installFreshDoubles();
  program->_ApplePreferences_Action();
  EXPECT_EQ(dialogs().messages.size(), 1u);
}

}  // namespace
