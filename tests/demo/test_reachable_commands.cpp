// Every command of the demonstration within reach on a Linux desktop, where
// no title-bar button stands in for a page's OK and Cancel and a window
// manager may take Alt-clicks and chords for itself: the pages' toolbar is
// there on a fresh profile, the administrator panels have a visible
// command, the Users & Groups panel installs users and groups, an
// administrator sees every table, the menus follow the window in front
// whichever window holds the activation, Show All's shortcut can be typed,
// Close closes every window, and Switch to Table offers what may be read
// and reaches the related records through the foreign keys.
#include "DemoTestSupport.h"
#include "StoreListChecks.h"

#include "app/FrameworkRegistry.h"
#include "demo/DesignedListWindows.h"
#include "demo/DesignedPageWindows.h"
#include "demo/WindowFilePalette.h"
#include "demo/WindowStructure.h"
#include "fields/QRXTextField.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "list/QRXBasculerVersMenuItem.h"
#include "prefs/CCPREFUsersAndGroups.h"
#include "prefs/QRXPreferencesWindow.h"
#include "records/Rights.h"
#include "search/QRXSortWindow.h"
#include "support/AdministrationFixture.h"
#include "support/ShownMenus.h"
#include "users/LoginCheck.h"
#include "windows/QRXBevelTableBtn.h"
#include "windows/QRXToolbarNavigation.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>

namespace {

using demotest::DemoTest;
using demotest::q;

qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }

class Reachable : public DemoTest {
protected:
  void SetUp() override {
    DemoTest::SetUp();
    program = &startApp();
    palette = WindowFilePalette::instance();
    activate(palette);
  }
  static void activate(QWidget* window) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
  }
  // An item's action in a window's menu bar, as the enabling pass left it.
  QAction* action(QWidget* window, const char* name) {
    MenuCommands::runEnablingPass();
    auto* main = qobject_cast<QMainWindow*>(window);
    MenuItem::Ptr item = bar->child(q(name));
    return main && item ? qrxtest::shownAction(main->menuBar(), item.get()) : nullptr;
  }
  bool enabled(QWidget* window, const char* name) {
    QAction* shown = action(window, name);
    return shown && shown->isEnabled() && shown->isVisible();
  }
  // Types a key into a window, as the keyboard does, and lets the command run.
  // The application's menu timer has given the menus their state by the time
  // a user types (it ticks every 100 ms); a window opened an instant ago may
  // still hold the state of the window in front before it.
  static void type(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    MenuCommands::runEnablingPass();
    QTest::keyClick(window, key, modifiers);
    QCoreApplication::processEvents();
  }
  QRXPreferencesWindow* preferences() const {
    const QList<QRXPreferencesWindow*> shown = windowsOf<QRXPreferencesWindow>();
    return shown.isEmpty() ? nullptr : shown.front();
  }
  CCQRXList* openList(const char* table) {
    QWidget* window = program->GetWindowListForTableName(1, q(table), false);
    if (!window) return nullptr;
    window->show();
    activate(window);
    return window->findChild<CCQRXList*>();
  }
  static void focusGrid(CCQRXList& list) {
    activate(list.window());
    list.inListbox()->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
  }
  static QRXPageWindow* openPage(const char* table, qint64 id) {
    auto* page = dynamic_cast<QRXPageWindow*>(
        QRXDatabaseModule::QRXOpenPageWindow(QRXDatabaseModule::QRXGetDatabase(1), q(table), id, false, QString()));
    if (page) {
      page->show();
      activate(page);
    }
    return page;
  }
  static qint64 count(const QString& sql) {
    const RecordSetPtr rows = QRXDatabaseModule::QRXGetDatabase(1)->SQLSelect(sql);
    return rows && !rows->IsEOF() ? rows->IdxField(1).IntegerValue() : -1;
  }

  App* program = nullptr;
  WindowFilePalette* palette = nullptr;
};

TEST_F(Reachable, RecordPagesOpenWithTheirToolbarUnlessTheUserHidIt) {
  QRXPageWindow* album = openPage("album", 1);
  ASSERT_TRUE(album);
  QToolBar* toolbar = album->findChild<QToolBar*>();
  ASSERT_TRUE(toolbar);
  EXPECT_FALSE(toolbar->isHidden());
  album->close();

  // Hidden through the Window menu: the next album page opens without it.
  QRXPageWindow* again = openPage("album", 2);
  ASSERT_TRUE(again);
  const MenuItem::Ptr windowMenu = bar->child(q("WindowMenu"));
  ASSERT_TRUE(windowMenu);
  MenuItem::Ptr showHide;
  for (int i = 0; i < windowMenu->count(); ++i)
    if (windowMenu->item(i)->tag() == QVariant(q("showhidetoolbar"))) showHide = windowMenu->item(i);
  ASSERT_TRUE(showHide);
  ASSERT_TRUE(MenuCommands::dispatch(*showHide));
  EXPECT_TRUE(again->findChild<QToolBar*>()->isHidden());
  again->close();
  QRXPageWindow* hidden = openPage("album", 3);
  ASSERT_TRUE(hidden);
  EXPECT_TRUE(hidden->findChild<QToolBar*>()->isHidden());
  // Another page keeps its own.
  QRXPageWindow* artist = openPage("artist", 1);
  ASSERT_TRUE(artist);
  EXPECT_FALSE(artist->findChild<QToolBar*>()->isHidden());
}

TEST_F(Reachable, WithoutUsersTheAdministratorPanelsHaveAVisibleCommand) {
  // Right after Preferences, shown and enabled.
  const MenuItem::Ptr preferencesItem = bar->child(q("ApplePreferences"));
  const MenuItem::Ptr admin = bar->child(q("AdminPreferences"));
  ASSERT_TRUE(admin);
  EXPECT_EQ(admin->parent()->indexOf(admin.get()), admin->parent()->indexOf(preferencesItem.get()) + 1);
  EXPECT_EQ(admin->text(), q("Preferences for Administrators…"));
  ASSERT_TRUE(enabled(palette, "AdminPreferences"));

  action(palette, "ApplePreferences")->trigger();
  QCoreApplication::processEvents();
  ASSERT_TRUE(preferences());
  EXPECT_EQ(preferences()->mListPreferencesNames.size(), 6);  // every panel is embedded…
  EXPECT_FALSE(preferences()->mShowAdminPreferences);         // …the administrators' not listed
  preferences()->close();

  action(palette, "AdminPreferences")->trigger();
  QCoreApplication::processEvents();
  ASSERT_TRUE(preferences());
  EXPECT_TRUE(preferences()->mShowAdminPreferences);
  QStringList listed;
  for (qint64 row = 0; row < preferences()->ListboxPrefNames()->RowCount(); ++row)
    listed << preferences()->ListboxPrefNames()->Cell(row, 0);
  EXPECT_EQ(listed, (QStringList{q("Backup"), q("Records Saving"), q("Database Location"), q("Numbering System"),
                                 q("Administrate"), q("Users & Groups")}));
}

// Logs in as a user of the database, as the login window does.
void logIn(const char* user) {
  QRXDatabaseModule::QRXEndSession();
  QRXDatabaseModule::QRXForgetUsersAndGroupsDatabase();
  ASSERT_TRUE(qrxusers::CheckUserPassword(q(user), q("secret")));
}

TEST_F(Reachable, TheUsersAndGroupsPanelInstallsThemAndTheCurrentUserAdministers) {
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetDatabase(1);
  action(palette, "AdminPreferences")->trigger();
  QCoreApplication::processEvents();
  ASSERT_TRUE(preferences());
  auto* panel = qobject_cast<CCPREFUsersAndGroups*>(preferences()->GetCCPREFofPanel(q("Users & Groups")));
  ASSERT_TRUE(panel);
  preferences()->ShowPreferencePanel(q("Users & Groups"));
  EXPECT_TRUE(panel->PushButtonInstall()->isVisible());
  EXPECT_TRUE(panel->LabelNoUsersAndGroups()->isVisible());
  EXPECT_FALSE(panel->CCQRXListUsers()->isVisible());

  // Asked first: no answer, nothing installed.
  dialogs().messageAnswers.push_back(platform::MessageAnswer(2));
  QTest::mouseClick(panel->PushButtonInstall(), Qt::LeftButton);
  EXPECT_FALSE(database->TableExists(q("__users")));
  QTest::mouseClick(panel->PushButtonInstall(), Qt::LeftButton);
  for (const QString& table : QRXDatabaseModule::QRXUsersAndGroupsTables())
    EXPECT_TRUE(database->TableExists(table)) << table.toStdString();
  EXPECT_FALSE(panel->PushButtonInstall()->isVisible());
  EXPECT_TRUE(panel->CCQRXListUsers()->isVisible());
  EXPECT_TRUE(panel->CCQRXListGroups()->isVisible());

  // The first group and user, written as the pages write them: the one who
  // installed stays the administrator of this session, who sees, reads and
  // lists every table.
  ASSERT_TRUE(database->SQLExecute(q("INSERT INTO __groups (group_name, is_admin) VALUES ('Staff', 1)")));
  ASSERT_TRUE(database->SQLExecute(q("INSERT INTO __users (user_name, is_admin) VALUES ('ann', 1)")));
  database->Refresh(true);
  ASSERT_TRUE(QRXDatabaseModule::QRXHasUsersAndGroups(1));
  EXPECT_TRUE(QRXDatabaseModule::QRXIsCurrentUserAdmin());
  EXPECT_TRUE(QRXDatabaseModule::QRXcanUserSeeTableField(q("artist"), q("*")));
  EXPECT_TRUE(QRXDatabaseModule::QRXcanUserWriteTableField(q("__users"), q("*")));
  EXPECT_FALSE(enabled(palette, "AdminPreferences"));  // the flag decides now…
  action(palette, "ApplePreferences")->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(preferences()->mShowAdminPreferences);  // …and it is the administrator's
}

TEST_F(Reachable, AnAdministratorWithoutRightsRowsSeesEveryTable) {
  const QStringList everyTable = QRXDatabaseModule::QRXGetListOfTablesNames(0);
  ASSERT_GE(everyTable.size(), 11);
  qrxtest::Administration content;
  content.groups = {{q("Staff; \"head\" office"), false}, {q("Readers"), false}};
  qrxtest::FixtureUser ann;
  ann.name = q("ann");
  ann.admin = true;
  ann.groups = {q("Staff; \"head\" office")};
  qrxtest::FixtureUser bob;
  bob.name = q("bob");
  bob.groups = {q("Readers")};
  content.users = {ann, bob};
  qrxtest::FixtureRight albums;
  albums.group = q("Readers");
  albums.table = q("album");
  content.rights = {albums};
  QString error;
  ASSERT_TRUE(qrxtest::installAdministration(*QRXDatabaseModule::QRXGetDatabase(1), content, &error))
      << error.toStdString();

  struct Case {
    const char* user;
    QStringList tables;
  } cases[] = {{"ann", everyTable}, {"bob", {q("album")}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    logIn(c.user);
    program->RefreshPalettes();
    EXPECT_EQ(QRXDatabaseModule::QRXGetListOfTablesNames(0), c.tables);
    // The palette's buttons of those tables, and only those, are shown.
    QStringList shown;
    QStringList expected;
    for (QRXBevelTableBtn* button : palette->tableButtons()) {
      if (!button->isHidden()) shown << button->mTableName;
      if (c.tables.contains(button->mTableName, Qt::CaseInsensitive)) expected << button->mTableName;
    }
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(shown.isEmpty());
  }
}

TEST_F(Reachable, TheEditMenuFollowsTheListInFrontAfterAPageClosesWithOK) {
  CCQRXList* list = openList("album");
  ASSERT_TRUE(list);
  QWidget* listWindow = list->window();
  focusGrid(*list);
  ASSERT_TRUE(enabled(listWindow, "EditSelectAll"));

  QRXPageWindow* page = openPage("album", 1);
  ASSERT_TRUE(page);
  auto* navigation = page->findChild<QRXToolbarNavigation*>();
  ASSERT_TRUE(navigation);
  navigation->ToolItemOk->trigger();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(page && windowsOf<QRXPageWindow>().contains(page));

  // The window manager gave the activation to the palette: the list's
  // window is in front all the same, its Edit menu and shortcuts work.
  activate(palette);
  for (const char* name : {"EditSelectAll", "EditionChercher", "EditionTrier", "EditionAddRecord"})
    EXPECT_TRUE(enabled(palette, name)) << name;
  type(palette, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(list->CountSelection(), list->mActualRecordCount);
}

TEST_F(Reachable, TheEditMenuFollowsTheListAfterAMenuIsDismissedWithEscape) {
  CCQRXList* list = openList("album");
  ASSERT_TRUE(list);
  auto* listWindow = qobject_cast<QMainWindow*>(list->window());
  ASSERT_TRUE(listWindow);
  focusGrid(*list);
  // The Edit menu opened from the bar, then Esc: the bar keeps the keyboard.
  QMenuBar* menus = listWindow->menuBar();
  QAction* editMenu = nullptr;
  for (QAction* menu : menus->actions())
    if (menu->text() == q("Edit")) editMenu = menu;
  ASSERT_TRUE(editMenu);
  menus->setActiveAction(editMenu);
  QCoreApplication::processEvents();
  ASSERT_TRUE(editMenu->menu()->isVisible());
  type(editMenu->menu(), Qt::Key_Escape, Qt::NoModifier);
  EXPECT_FALSE(editMenu->menu()->isVisible());
  for (const char* name : {"EditSelectAll", "EditionChercher", "EditionTrier", "EditionAddRecord"})
    EXPECT_TRUE(enabled(listWindow, name)) << name;
  type(listWindow, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(list->CountSelection(), list->mActualRecordCount);
}

// The Edit menu's text commands follow the focused field as its shortcuts
// do: enabled from its selection, its undo and the clipboard, and acting on
// it when chosen from the menu.
TEST_F(Reachable, TheEditMenusTextCommandsFollowTheFocusedField) {
  QRXPageWindow* album = openPage("album", 1);
  ASSERT_TRUE(album);
  auto* title = album->findChild<QRXTextField*>(q("QRXTFAlbum_Title"));
  ASSERT_TRUE(title);
  const QString before = title->text();
  ASSERT_GT(before.size(), 4);
  title->setFocus(Qt::MouseFocusReason);
  QCoreApplication::processEvents();
  title->setSelection(0, 4);
  QGuiApplication::clipboard()->clear();
  // Chosen in the menu: the command runs once the menu has closed.
  const auto choose = [this, album](const char* name) {
    action(album, name)->trigger();
    QCoreApplication::processEvents();
  };
  EXPECT_TRUE(enabled(album, "EditCopy"));
  EXPECT_TRUE(enabled(album, "EditCut"));
  EXPECT_TRUE(enabled(album, "EditClear"));
  EXPECT_TRUE(enabled(album, "EditSelectAll"));
  EXPECT_FALSE(enabled(album, "EditUndo"));
  EXPECT_FALSE(enabled(album, "EditPaste"));

  choose("EditCopy");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), before.left(4));
  EXPECT_EQ(title->text(), before);
  choose("EditCut");
  EXPECT_EQ(title->text(), before.mid(4));
  EXPECT_TRUE(album->ContentsChanged());
  // Nothing selected any more: Copy and Cut are grey, Paste and Undo offered.
  EXPECT_FALSE(enabled(album, "EditCopy"));
  EXPECT_FALSE(enabled(album, "EditCut"));
  EXPECT_TRUE(enabled(album, "EditPaste"));
  EXPECT_TRUE(enabled(album, "EditUndo"));
  choose("EditUndo");
  EXPECT_EQ(title->text(), before);
  title->setCursorPosition(0);
  choose("EditPaste");
  EXPECT_EQ(title->text(), before.left(4) + before);
  choose("EditSelectAll");
  EXPECT_EQ(title->selectedText(), title->text());

  // A read-only field gives its text but takes none.
  title->setReadOnly(true);
  EXPECT_TRUE(enabled(album, "EditCopy"));
  EXPECT_FALSE(enabled(album, "EditCut"));
  EXPECT_FALSE(enabled(album, "EditPaste"));
  EXPECT_FALSE(enabled(album, "EditUndo"));
  album->navigationToolbar()->ToolItemCancel->trigger();
}

TEST_F(Reachable, ShowAllIsTypedWithEqualsShiftAndTheKeypad) {
  CCQRXList* list = openList("album");
  ASSERT_TRUE(list);
  focusGrid(*list);
  const qint64 all = list->mActualRecordCount;
  ASSERT_GT(all, 3);
  const struct {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } presses[] = {{"Ctrl++", Qt::Key_Plus, Qt::ControlModifier},
                 {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier},
                 {"Ctrl+Shift+=", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier},
                 {"Ctrl and the keypad's +", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier}};
  for (const auto& press : presses) {
    SCOPED_TRACE(press.what);
    list->RestrictRows(q("album.AlbumId IN (1,2,3)"));
    ASSERT_EQ(list->mActualRecordCount, 3);
    MenuCommands::runEnablingPass();  // as the menu timer does
    type(list->window(), press.key, press.modifiers);
    EXPECT_EQ(list->mActualRecordCount, all);
  }
}

TEST_F(Reachable, CloseClosesEveryWindowAndTheyOpenOnScreen) {
  ASSERT_TRUE(MenuCommands::dispatch(q("ShowBrenlowStructure")));
  QPointer<WindowStructure> structure = WindowStructure::instance();
  activate(structure);
  const QRect screen = structure->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(structure->frameGeometry().topLeft()));
  if (structure->frameGeometry().width() <= screen.width() && structure->frameGeometry().height() <= screen.height()) {
    EXPECT_TRUE(screen.contains(structure->frameGeometry()));
  }
  ASSERT_TRUE(enabled(structure, "FichierClose"));
  type(structure, Qt::Key_W, Qt::ControlModifier);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(structure.isNull() || !structure->isVisible());

  action(palette, "ApplePreferences")->trigger();
  QCoreApplication::processEvents();
  QRXPreferencesWindow* shown = preferences();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->screen()->availableGeometry().contains(shown->frameGeometry()));
  activate(shown);
  type(shown, Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(shown->isVisible());

  // No update server: no Versions History.
  const MenuItem::Ptr versions = bar->child(q("FichierShowWindowVersions"));
  ASSERT_TRUE(versions);
  EXPECT_FALSE(versions->isVisible());
  QAction* shownVersions = action(palette, "FichierShowWindowVersions");
  EXPECT_TRUE(!shownVersions || !shownVersions->isVisible());
}

// The switch-to entries the enabling pass put in the Edit menu for a list.
QStringList switchToEntries(MenuBar& bar) {
  QStringList names;
  MenuCommands::runEnablingPass();
  if (const MenuItem::Ptr menu = bar.child(q("EditMenuBasculerVers")))
    for (int i = 0; i < menu->count(); ++i) names << menu->item(i)->text();
  return names;
}

TEST_F(Reachable, SwitchToTableOffersWhatMayBeReadAndFollowsTheForeignKeys) {
  // The customers refer to their employee by another name (SupportRepId):
  // the switch follows that foreign key.
  demotest::expectSwitchFromAnEmployeeListsTheirCustomers(*bar);

  // The sort window of the Tracks list offers the tables its query names,
  // and no other (a customer's field would only be refused).
  CCQRXList* tracks = openList("track");
  ASSERT_TRUE(tracks);
  QRXSortWindow sort;
  sort.attach(*tracks);
  QStringList tables;
  for (const platform::MenuItem& item : sort.fieldMenu()) tables << item.text.toLower();
  EXPECT_EQ(tables, (QStringList{q("track"), q("album"), q("artist"), q("genre")}));

  // A reader of albums and tracks alone is offered the tracks, never the
  // artists.
  qrxtest::Administration content;
  content.groups = {{q("Readers"), false}};
  qrxtest::FixtureUser bob;
  bob.name = q("bob");
  bob.groups = {q("Readers")};
  content.users = {bob};
  for (const char* table : {"album", "track"}) {
    qrxtest::FixtureRight read;
    read.group = q("Readers");
    read.table = q(table);
    read.write = read.remove = false;
    content.rights.push_back(read);
  }
  QString error;
  ASSERT_TRUE(qrxtest::installAdministration(*QRXDatabaseModule::QRXGetDatabase(1), content, &error))
      << error.toStdString();
  logIn("bob");
  CCQRXList* albums = openList("album");
  ASSERT_TRUE(albums);
  focusGrid(*albums);
  EXPECT_EQ(switchToEntries(*bar), QStringList{q("track")});
}

}  // namespace
