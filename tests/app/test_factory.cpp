// The window factory with window doubles in place of the list and page
// windows: the program's hooks first (the table name lower-cased), the
// administration windows, the default windows, "Unknown table:", the log
// rows, the administration tables refused to a non-administrator, and the
// missing window classes answering "not yet". On SQLite and PostgreSQL.
#include "AppTestSupport.h"

#include "app/FieldsLayerRegistration.h"
#include "app/WindowChoice.h"
#include "app/WindowsLayerRegistration.h"
#include "appbase/QRXWindowMenu.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "fields/QRXWindowPageDefaut.h"
#include "list/CCQRXList.h"
#include "list/CCQRXListOwner.h"
#include "util/WindowsAndControls.h"
#include "windows/QRXWindowListDefaut.h"
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QToolBar>

#include <QWidget>

namespace {

using apptest::AppTest;
using namespace QRXDatabaseModule;

// A list window: one record list whose window hears its before-editing event.
class FakeListWindow : public QWidget, public CCQRXListOwner {
public:
  // The record list is a Qt child of the window and dies with it. Making the window its owner as
  // well is what routes the before-editing event to the counter, so a test can see whether the
  // factory prepared the list.
  FakeListWindow(QString kind, qint64 index, QString table)
      : kind(std::move(kind)), index(index), table(std::move(table)) {
    list = new CCQRXList(this);
    list->setListOwner(this);
  }
  void WindowBeforeEditing(CCQRXList&) override { ++beforeEditing; }
  QString kind;
  qint64 index;
  QString table;
  CCQRXList* list;
  int beforeEditing = 0;
};

// Keeps what the factory passed in and journals the two calls whose order matters, before-editing
// and show. The remaining interface methods do nothing or return a neutral value, so a test that
// needs real page behaviour cannot use this double.
class FakePage : public QWidget, public QRXPageWindowInterface {
public:
  FakePage(QString kind, QRXDatabasePtr database, QString table, qint64 rowID)
      : kind(std::move(kind)), database(std::move(database)), table(std::move(table)), rowID(rowID) {}
  QString pageTableName() const override { return table; }
  qint64 pageRowID() const override { return rowID; }
  void setReturnRowIDControl(QRXBoundControlInterface*) override {}
  void BeforeEditing() override { journal << QStringLiteral("before-editing"); }
  void CallWindowbeforeediting() override {}
  void showPageWindow() override { journal << QStringLiteral("show"); }
  void setPageDatabase(const QRXDatabasePtr&) override {}
  void setFatherList(QWidget*) override {}
  void SetSelection(const std::shared_ptr<QRXSelection>&, qint64) override {}
  void PreSetQRXControl(const QString&, const QString&) override {}
  void StoreForcedRowID(const QString&, const QString&) override {}
  bool HasOpenedQRXPageWindows() override { return false; }
  QString GetFieldValue(const QString&) override { return QString(); }
  void QRXControlJustLostFocus(const QString&) override {}
  bool SaveChanges(const QString&, const QString&) override { return false; }
  QString kind;
  QRXDatabasePtr database;
  QString table;
  qint64 rowID;
  QStringList journal;
};

// Null for a null window as well as for one of another class, so callers assert the result before
// using it.
FakeListWindow* asList(QWidget* w) { return dynamic_cast<FakeListWindow*>(w); }
FakePage* asPage(QRXPageWindowInterface* w) { return dynamic_cast<FakePage*>(w); }

// Every window class of the upper layers registered as a double.
void registerWindowDoubles(std::vector<std::unique_ptr<QWidget>>& made) {
  // The factories capture made by reference and store each window there, handing out a plain
  // pointer. The vector therefore owns the windows and must outlive every call through the
  // registry; clearing it invalidates the pointers already returned.
  FrameworkRegistry& f = framework();
  f.newDefaultListWindow = [&made](qint64 index, const QString& table) {
    made.push_back(std::make_unique<FakeListWindow>(QStringLiteral("QRXWindowListDefaut"), index, table));
    return made.back().get();
  };
  f.newUserLogsListWindow = [&made] {
    // This factory receives neither index nor table, so the double carries 0 and an empty name;
    // only its kind is worth checking.
    made.push_back(std::make_unique<FakeListWindow>(QStringLiteral("WindowListUserLogs"), 0, QString()));
    return made.back().get();
  };
  f.newDefaultPageWindow = [&made](const QRXDatabasePtr& db, const QString& table, qint64 rowID) {
    made.push_back(std::make_unique<FakePage>(QStringLiteral("QRXWindowPageDefaut"), db, table, rowID));
    // The vector holds QWidget pointers, but the caller wants the page interface, which is the
    // second base class. Casting back to FakePage first lets the compiler adjust the pointer on
    // return.
    return static_cast<FakePage*>(made.back().get());
  };
  // One factory serves all administration pages and is told the class name wanted. The double
  // keeps it as its kind, which is how the tests see which page was chosen.
  f.newAdministrationPage = [&made](const QString& kind, const QRXDatabasePtr& db, const QString& table, qint64 rowID) {
    made.push_back(std::make_unique<FakePage>(kind, db, table, rowID));
    return static_cast<FakePage*>(made.back().get());
  };
}

class FactoryTest : public AppTest {
protected:
  // The users file must exist before it is registered, and the connection must be open before the
  // users and groups are looked for. The database gets index 1, which the tests use throughout.
  void SetUp() override {
    AppTest::SetUp();
    path = sqliteFile("users.sqlite");
    apptest::createUsersDatabase(path);
    program = &makeApp();
    QRXAppendDatabase(SQLiteDatabase::create(path), QString(), false);
    ASSERT_TRUE(QRXConnect());
    ASSERT_TRUE(QRXHasUsersAndGroups(1));
    apptest::logIn(2, true, true);  // a traced administrator
  }
  void TearDown() override {
    // As a member, the vector would otherwise live until the fixture is destroyed, after the base
    // teardown has run. The windows have to go first.
    made.clear();
    AppTest::TearDown();
  }
  QStringList alerts() const { return qrxtest::doubles().dialogs->shownTexts(); }
  // Call this last in a test: it disconnects, so index 1 no longer names a database afterwards. A
  // row reads table, row id, action and user, as in "__users|7|Open Page Window|2"; a list window
  // has -1 for the row id.
  QStringList logRows() {
    QRXDisconnect();  // the rows are read through a second connection
    return apptest::userLogRows(path);
  }

  QString path;
  apptest::ScriptedApp* program = nullptr;
  std::vector<std::unique_ptr<QWidget>> made;
};

// The space and the semicolon make this a valid SQL name only when quoted, so it also tests the
// quoting in the table look-up and in the log.
const QString kArtists = QStringLiteral("the artists; all");

TEST_F(FactoryTest, TheProgramsListWindowGetsTheLowerCasedNameAndTheLogNamesTheTableAsItsModelDoes) {
  registerWindowDoubles(made);
  FakeListWindow mine(QStringLiteral("WindowListeArtists"), 1, kArtists);
  // The hook answers only for the lower-cased name, index 1 and a non-null database, so getting
  // this window back proves all three arguments at once.
  program->listHook = [&mine](const QRXDatabasePtr& db, const QString& table, qint64 index) -> QWidget* {
    return db && index == 1 && table == QLatin1String("the artists; all") ? &mine : nullptr;
  };
  QWidget* window = program->GetWindowListForTableName(1, QStringLiteral("THE ARTISTS; ALL"), false);
  EXPECT_EQ(window, &mine);
  EXPECT_EQ(mine.beforeEditing, 1);  // the list prepared once, before the window is handed out
  // A table the program does not map: the framework's list, the name as written.
  FakeListWindow* other = asList(program->GetWindowListForTableName(1, QStringLiteral("__Groups"), false));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->kind, "QRXWindowListDefaut");
  // Lower-casing is for the hook alone: the framework's list receives the capital G as the caller
  // wrote it.
  EXPECT_EQ(other->table, "__Groups");
  EXPECT_EQ(other->beforeEditing, 1);
  EXPECT_TRUE(alerts().isEmpty());
  // The log names a table as its schema model does, whatever the caller wrote.
  EXPECT_EQ(logRows(), (QStringList{"the artists; all|-1|Open List Window|2", "__groups|-1|Open List Window|2"}));
}

TEST_F(FactoryTest, UnknownTablesAndForcedDefaults) {
  registerWindowDoubles(made);
  FakeListWindow mine(QStringLiteral("WindowListeGhosts"), 1, QStringLiteral("ghosts"));
  program->listHook = [&mine](const QRXDatabasePtr&, const QString& table, qint64) -> QWidget* {
    return table == QLatin1String("ghosts") ? &mine : nullptr;
  };
  // Forced: no hook, the table test, the alert, nothing logged.
  EXPECT_EQ(program->GetWindowListForTableName(1, QStringLiteral("ghosts"), true), nullptr);
  // The program double records each hook question in events, so a missing entry shows that a
  // forced default goes past the hook altogether.
  EXPECT_FALSE(program->events.contains("list hook ghosts"));
  EXPECT_EQ(alerts(), QStringList{"Unknown table:\nghosts"});
  // Not forced: the program's window, without a table test.
  EXPECT_EQ(program->GetWindowListForTableName(1, QStringLiteral("ghosts"), false), &mine);
  // The hook declines this name, so the factory goes on to the framework's window, where the table
  // test fails and raises the alert.
  EXPECT_EQ(program->GetWindowListForTableName(1, QStringLiteral("nowhere"), false), nullptr);
  EXPECT_EQ(alerts(), (QStringList{"Unknown table:\nghosts", "Unknown table:\nnowhere"}));
  // The user log has its own list window, unless the default is forced.
  EXPECT_EQ(asList(program->GetWindowListForTableName(1, QStringLiteral("__USER_LOGS"), false))->kind,
            "WindowListUserLogs");
  // Forcing the default also passes over the special window for the user log, not just the
  // program's hook.
  EXPECT_EQ(asList(program->GetWindowListForTableName(1, QStringLiteral("__user_logs"), true))->kind,
            "QRXWindowListDefaut");
  // Three rows for five requests: the forced "ghosts" and "nowhere" gave no window and left no
  // row. Both spellings of the user log are written in the schema's lower case.
  EXPECT_EQ(logRows(), (QStringList{"ghosts|-1|Open List Window|2", "__user_logs|-1|Open List Window|2",
                                    "__user_logs|-1|Open List Window|2"}));
}

TEST_F(FactoryTest, AnIndexNamingNoDatabaseIsTheCallersError) {
  registerWindowDoubles(made);
  // Forcing the default leads straight to the table test, which needs a database; index 5 has
  // none, hence the exception instead of an alert.
  EXPECT_THROW(program->GetWindowListForTableName(5, QStringLiteral("__users"), true), NilObjectException);
  FakeListWindow mine(QStringLiteral("Mine"), 5, QStringLiteral("x"));
  // The hook is asked even when the index names no database and then receives a null pointer. A
  // program's hook must allow for that; this one answers precisely in that case.
  program->listHook = [&mine](const QRXDatabasePtr& db, const QString&, qint64) -> QWidget* {
    return db ? nullptr : &mine;
  };
  EXPECT_EQ(program->GetWindowListForTableName(5, QStringLiteral("x"), false), &mine);
}

TEST_F(FactoryTest, PageWindowsByTableName) {
  registerWindowDoubles(made);
  const QRXDatabasePtr db = QRXGetDatabase(1);
  struct Case {
    QString table;
    bool forceDefault;
    QString expectedKind;
  };
  // The first three names show that administration pages are matched without regard to case. The
  // user log has no page class of its own, and forcing the default overrides the match for
  // "__users".
  const std::vector<Case> cases = {
      {"__USERS", false, "WindowPageUser"},
      {"__groups", false, "WindowPageGroup"},
      {"__Rights_Of_Groups", false, "WindowPageRightsOfGroup"},
      {"__user_logs", false, "QRXWindowPageDefaut"},
      {"__users", true, "QRXWindowPageDefaut"},
      {kArtists, false, "QRXWindowPageDefaut"},
  };
  for (const Case& c : cases) {
    program->events.clear();
    FakePage* page = asPage(program->GetWindowPageForTableName(db, c.table, 7, c.forceDefault, QStringLiteral("alt")));
    ASSERT_TRUE(page) << c.table.toStdString();
    EXPECT_EQ(page->kind, c.expectedKind) << c.table.toStdString();
    // The page receives the name as written, capitals included, although the class was chosen
    // without regard to case.
    EXPECT_EQ(page->table, c.table);
    EXPECT_EQ(page->rowID, 7);
    EXPECT_EQ(page->database, db);
    // The hook is asked, with the lower-cased name, exactly when the default is not forced. This
    // holds for administration tables too, when an administrator is logged in.
    EXPECT_EQ(program->events.contains("page hook " + c.table.toLower()), !c.forceDefault);
  }
  // The program's page, asked with the alternate name; by index too.
  FakePage mine(QStringLiteral("WindowPageAlbum"), db, QStringLiteral("album"), 3);
  QString alternate;
  program->pageHook = [&](const QRXDatabasePtr&, const QString& table, qint64,
                          const QString& alt) -> QRXPageWindowInterface* {
    alternate = alt;
    return table == QLatin1String("album") ? &mine : nullptr;
  };
  // This overload takes the database index instead of the pointer. The hook sees "album" for
  // "Album" and the alternate name unchanged.
  EXPECT_EQ(program->GetWindowPageForTableName(1, QStringLiteral("Album"), 3, false, QStringLiteral("albums2")), &mine);
  EXPECT_EQ(alternate, "albums2");
  EXPECT_TRUE(alerts().isEmpty());
  const QStringList rows = logRows();
  // Six cases and the program's own page make seven rows, so a window from the hook is logged like
  // any other.
  EXPECT_EQ(rows.size(), 7);
  EXPECT_EQ(rows.first(), "__users|7|Open Page Window|2");  // as the schema model names it
  // The hook was asked for "album", but the log keeps the caller's capital A.
  EXPECT_EQ(rows.last(), "Album|3|Open Page Window|2");
}

TEST_F(FactoryTest, ANonAdministratorGetsNoAdministrationWindowAndNothingIsLogged) {
  registerWindowDoubles(made);
  // The same user as in the set-up, still traced but no longer an administrator, so a refusal
  // below comes from that right alone.
  apptest::logIn(2, false, true);
  EXPECT_EQ(program->GetWindowListForTableName(1, QStringLiteral("__user_logs"), false), nullptr);
  EXPECT_EQ(program->GetWindowPageForTableName(QRXGetDatabase(1), QStringLiteral("__users"), 1, false, QString()),
            nullptr);
  // The refusal comes before the hook, so a program cannot offer its own window for an
  // administration table to such a user.
  EXPECT_FALSE(program->events.contains("list hook __user_logs"));
  ASSERT_TRUE(asList(program->GetWindowListForTableName(1, kArtists, false)));
  // The refusal is silent: the caller gets null and no message is shown.
  EXPECT_TRUE(alerts().isEmpty());
  EXPECT_EQ(logRows(), QStringList{kArtists + "|-1|Open List Window|2"});
}

// Relies on the registry holding no window factory, so this test must not call
// registerWindowDoubles. The table exists and the user is an administrator, which leaves the
// missing class as the only obstacle.
TEST_F(FactoryTest, MissingWindowClassesSayNotYet) {
  // Nothing registered: the windows layer and the users layer are not there.
  EXPECT_EQ(program->GetWindowListForTableName(1, kArtists, false), nullptr);
  EXPECT_EQ(program->GetWindowPageForTableName(QRXGetDatabase(1), QStringLiteral("__groups"), 1, false, QString()),
            nullptr);
  EXPECT_EQ(program->GetWindowPageForTableName(QRXGetDatabase(1), kArtists, 1, false, QString()), nullptr);
  const QStringList shown = alerts();
  ASSERT_EQ(shown.size(), 3);
  // Each message begins with the class that was wanted, so the choice of window can be checked
  // even though none was made. The order follows the three calls above.
  EXPECT_TRUE(shown[0].startsWith("QRXWindowListDefaut: "));
  EXPECT_TRUE(shown[1].startsWith("WindowPageGroup: "));
  EXPECT_TRUE(shown[2].startsWith("QRXWindowPageDefaut: "));
  // A row is written only for a window that was obtained.
  EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(FactoryTest, LowerLayersReachTheFactoryThroughTheirServices) {
  registerWindowDoubles(made);
  auto& services = pageWindowServices();
  // Answers that no page is open, so the call below has to make a new one through the factory.
  services.openPageWindows = [] { return std::vector<QRXPageWindowInterface*>{}; };
  FakePage* page = asPage(QRXOpenPageWindow(QRXGetDatabase(1), kArtists, 4, false, QString()));
  ASSERT_TRUE(page);
  // The page is prepared before it is shown; the journal would reveal the reverse order.
  EXPECT_EQ(page->journal, (QStringList{"before-editing", "show"}));
  FakeListWindow* list = asList(services.newListWindow(1, kArtists, true));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->kind, "QRXWindowListDefaut");
  services.openPageWindows = nullptr;
  program->OpenListWindowAtStartup(QStringLiteral("__groups"));
  // One page, one list from the service and one list from the start-up call. The last returns
  // nothing to inspect, so the size of the vector is its only trace.
  EXPECT_EQ(made.size(), 3u);
}

TEST_F(FactoryTest, TheKeyAndLinkLevelHooks) {
  // An empty answer from the key hook means no alternate, and the caller's own key is kept:
  // "album" gives AlbumCode, "track" gives back TrackId.
  struct Answering : apptest::ScriptedApp {
    QString Hook_AlternatePrimaryKeyForTable(const QString& table) override {
      return table == QLatin1String("album") ? QStringLiteral("AlbumCode") : QString();
    }
    qint64 Hook_QRXFindMaxLinkLevel() override { return 3; }
  } answering;
  EXPECT_EQ(answering.GetAlternatePrimaryKeyForTable(QStringLiteral("album"), QStringLiteral("AlbumId")), "AlbumCode");
  EXPECT_EQ(answering.GetAlternatePrimaryKeyForTable(QStringLiteral("track"), QStringLiteral("TrackId")), "TrackId");
  EXPECT_EQ(answering.GetFindWindowMaxLinkLevel(), 3);
  // The record lists reach the alternate key through the installed hook.
  const auto& alternate = QRXDatabaseModule::pageWindowServices().alternatePrimaryKey;
  // Calling an empty std::function throws, so its presence is asserted first. Its answers must
  // match the direct calls above, which shows that it reaches this program's hook.
  ASSERT_TRUE(alternate);
  EXPECT_EQ(alternate(QStringLiteral("album"), QStringLiteral("AlbumId")), "AlbumCode");
  EXPECT_EQ(alternate(QStringLiteral("track"), QStringLiteral("TrackId")), "TrackId");
}

// Plain functions on names, so no fixture or database is needed. Two leading underscores mark an
// administration table, even after a space, while one does not. The user log must match in full:
// "__user_logs2" is refused.
TEST(WindowChoice, TablesByName) {
  using namespace qrxfactory;
  EXPECT_TRUE(isAdministrationTable(QStringLiteral("__users")));
  EXPECT_TRUE(isAdministrationTable(QStringLiteral(" __x")));
  EXPECT_FALSE(isAdministrationTable(QStringLiteral("_x")));
  EXPECT_TRUE(isUserLogsTable(QStringLiteral("__User_Logs")));
  EXPECT_FALSE(isUserLogsTable(QStringLiteral("__user_logs2")));
  EXPECT_EQ(pageClassName(pageKindOf(QStringLiteral("__RIGHTS_OF_GROUPS"))), "WindowPageRightsOfGroup");
  // The prefix alone does not give a table an administration page; a name without a class of its
  // own falls back to the default page.
  EXPECT_EQ(pageClassName(pageKindOf(QStringLiteral("__users_of_groups"))), "QRXWindowPageDefaut");
}

// Derives from AppTest and not from FactoryTest, so no SQLite file is registered and the
// PostgreSQL database takes index 1.
class FactoryOnPostgreSQL : public AppTest {};

TEST_F(FactoryOnPostgreSQL, ListAndPageWindows) {
  QRX_REQUIRE_PG();
  qrxtest::PgScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  // PostgreSQL folds unquoted names to lower case, so this table is found only if its capitals and
  // space reach the server in quotes.
  ASSERT_TRUE(scratch.exec(
      QStringLiteral("CREATE TABLE \"Artist Names\" (id serial PRIMARY KEY, name varchar(120) NOT NULL, born date,\n"
                     "  rating numeric(4,1), active boolean, picture bytea)")));
  std::vector<std::unique_ptr<QWidget>> made;
  registerWindowDoubles(made);
  apptest::ScriptedApp& program = makeApp();
  auto conn = PostgreSQLDatabase::create();
  conn->setConnectionString(scratch.conninfo());
  QRXAppendDatabase(conn, QString(), false);
  ASSERT_TRUE(QRXConnect());
  FakeListWindow* list = asList(program.GetWindowListForTableName(1, QStringLiteral("Artist Names"), false));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->table, "Artist Names");
  // The hook still gets the lower-cased form while the list above keeps the capitals, a difference
  // that matters on PostgreSQL, where the two spellings are different tables.
  EXPECT_TRUE(program.events.contains("list hook artist names"));
  EXPECT_EQ(program.GetWindowListForTableName(1, QStringLiteral("artists"), false), nullptr);
  EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts(), QStringList{"Unknown table:\nartists"});
  FakePage* page = asPage(program.GetWindowPageForTableName(1, QStringLiteral("Artist Names"), 0, false, QString()));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->database, QRXGetDatabase(1));
  // The page double holds a pointer to the database; dropping the windows here releases it before
  // the other locals are destroyed.
  made.clear();
}

}  // namespace

// ------------------------------------------------ the windows layer registered

namespace {

// The windows layer as the process entry registers it: the framework's
// default list window, titled with the table as passed, and the Window
// menu finding its toolbar and naming its class as the window reads it.
class RegisteredWindowsTest : public FactoryTest {
protected:
  // The base set-up registers no window factories, so the ones installed here are the real
  // classes. Tests of this fixture must not add the doubles, which would replace them.
  void SetUp() override {
    FactoryTest::SetUp();
    // What the application's opening does once the store is open.
    Utilitaires::SetPreferenceExistsFunction([](const QString& name) { return Utilitaires::PreferenceExists(name); });
    qrxapp::registerWindowsLayer();
    qrxapp::registerFieldsLayer();
  }
  void TearDown() override {
    framework().newDefaultPageWindow = nullptr;
    // Collected before any is deleted, because deleting one window may destroy another. A QPointer
    // then turns null and deleting it does nothing, where a plain pointer would dangle.
    std::vector<QPointer<QRXListWindow>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* list = qobject_cast<QRXListWindow*>(window)) windows.emplace_back(list);
    for (QPointer<QRXListWindow>& window : windows) delete window.data();
    // The locator, the type namer and the preference function are process-wide, so they are
    // cleared for the tests that follow. The base teardown comes last, once the windows are gone.
    QRXWindowMenu::setToolbarLocator(nullptr);
    QRXWindowMenu::setTypeNamer(nullptr);
    Utilitaires::SetPreferenceExistsFunction(nullptr);
    FactoryTest::TearDown();
  }
};

TEST_F(RegisteredWindowsTest, DefaultListWindowFromTheFactory) {
  // Forcing the default means no program hook is involved, and the capital G lets the two names be
  // told apart: the title keeps it, the list's table name does not.
  QWidget* window = program->GetWindowListForTableName(1, QStringLiteral("__Groups"), true);
  auto* list = qobject_cast<QRXWindowListDefaut*>(window);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->windowTitle(), QStringLiteral("__Groups"));
  // The list names the table as the model does: its text is SQL.
  EXPECT_EQ(list->CCQRXList1()->mTableName, QStringLiteral("__groups"));
}

// A table the program does not map opens its record in the framework's
// page of labelled fields, filled from the row.
TEST_F(RegisteredWindowsTest, DefaultPageWindowFromTheFactory) {
  QRXPageWindowInterface* opened = QRXDatabaseModule::QRXOpenPageWindow(QRXGetDatabase(1), QStringLiteral("__groups"),
                                                                        1, true, QString());
  // The cast gives null if the factory chose another class, and the assertion below stops the test
  // there.
  QPointer<QRXWindowPageDefaut> page = dynamic_cast<QRXWindowPageDefaut*>(opened);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->IsDefaultPageWindow());
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->GetFieldValue(QStringLiteral("__groups"), QStringLiteral("group_name")), QStringLiteral("staff"));
  // Nothing else here would free the page: made holds only doubles, and the teardown gathers list
  // windows.
  delete page.data();
}

TEST_F(RegisteredWindowsTest, WindowMenuNamesAndFindsAsTheWindowsDo) {
  // Left to the teardown, which finds it among the top-level list windows and deletes it.
  auto* window = new QRXWindowListDefaut(1, QStringLiteral("__groups"));
  EXPECT_EQ(QRXWindowMenu::typeNameOf(window), QStringLiteral("QRXWindowListDefaut"));
  // A window without a toolbar gives null, not an error; the same question is answered with the
  // bar once one is added.
  EXPECT_EQ(QRXWindowMenu::toolbarOf(window), nullptr);
  QToolBar* bar = window->addToolBar(QStringLiteral("tools"));
  EXPECT_EQ(QRXWindowMenu::toolbarOf(window), bar);
}

// Show/Hide Toolbar writes the key of the front window's class at once, or
// the all-windows key with Option, and the next window of the class opens
// as chosen.
TEST_F(RegisteredWindowsTest, ShowHideToolbarWritesTheKeyTheNextOpeningReads) {
  auto* window = new QRXWindowListDefaut(1, QStringLiteral("__groups"));
  QToolBar* bar = window->addToolBar(QStringLiteral("tools"));
  // Starting hidden makes the first action a show, so the expected value is "1".
  bar->hide();
  window->activateWindow();
  // Activation is asynchronous, and the menu item acts on the front window, so the test waits
  // until this window really is that one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QRXWindowMenu item(QStringLiteral("Show/Hide Toolbar"), QStringLiteral("showhidetoolbar"));
  item.enableMenu();
  EXPECT_TRUE(item.isEnabled());
  EXPECT_TRUE(item.action());
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(Utilitaires::GetPrefValue(QStringLiteral("ShowToolbarFor:QRXWindowListDefaut")), QStringLiteral("1"));
  // Written at once: a fresh store reads it from the file.
  Utilitaires::InitPreferences();
  EXPECT_TRUE(Utilitaires::GetPrefBoolValue(QStringLiteral("ShowToolbarFor:QRXWindowListDefaut")));
  // With Option held the same item toggles again, from shown to hidden, but stores "0" under the
  // all-windows key. The key is released right after the action so that nothing later sees it
  // held.
  qrxtest::doubles().keys->held = platform::Option;
  item.action();
  qrxtest::doubles().keys->held = platform::NoModifier;
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(Utilitaires::GetPrefValue(QStringLiteral("ShowToolbarFor:AllWindows")), QStringLiteral("0"));
  // The class's own key still says shown: the Option variant leaves it as it was.
  EXPECT_TRUE(Utilitaires::GetPrefBoolValue(QStringLiteral("ShowToolbarFor:QRXWindowListDefaut")));
}

}  // namespace
