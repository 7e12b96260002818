// The application's enabling pass on a test menu bar with the key-state
// double, the order of the framework's preference panels, and the Window
// menu: unique titles, shortcuts by position, removal.
#include "AppTestSupport.h"

#include "appbase/QRXWindowMenu.h"

#include <QWidget>

namespace {

using apptest::AppTest;

// Answers the application-level question with a fixed value, so a module can be registered that
// leaves the print items off.
class FakePrint : public QRXPrintClass {
public:
  explicit FakePrint(bool app) : mApp(app) {}
  bool CanPrintFromApplication() override { return mApp; }
  bool mApp;
};

class FakeExport : public QRXExportClass {
public:
  // Export is offered through a flag of the base class, not through an override as in FakePrint.
  FakeExport() { mCanExportFromApplication = true; }
};

class MenusTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    auto file = bar->child(QStringLiteral("FileMenu"));
    // The enabling pass finds its items by these names. The order matters too, as enabledAfterPass
    // lists the enabled ones in menu order.
    for (const char* name : {"AppleVersion", "ApplePreferences", "FichierShowWindowVersions", "FichierImporter",
                             "FichierExporter", "FichierMiseEnPage", "FichierImprimer"})
      file->append(MenuItem::create(QString::fromLatin1(name), QString::fromLatin1(name)));
    program = &makeApp();
  }
  // "name" for each enabled item of the File menu after a pass.
  QStringList enabledAfterPass() {
    // Cleared first, so that the recorded events are those of a single pass.
    program->events.clear();
    MenuCommands::runEnablingPass(bar.get());
    QStringList names;
    auto file = bar->child(QStringLiteral("FileMenu"));
    for (int i = 0; i < file->count(); ++i)
      if (file->item(i)->isEnabled()) names << file->item(i)->name();
    return names;
  }
  QString about() { return bar->child(QStringLiteral("AppleVersion"))->text(); }

  apptest::ScriptedApp* program = nullptr;
};

// With nothing registered the pass enables none of the items, yet it still writes the About text
// and raises the hook once. FichierImporter stays off to the end, as no import module is added.
TEST_F(MenusTest, ThePassEnablesWhatTheApplicationOffersThenRaisesTheHook) {
  EXPECT_EQ(enabledAfterPass(), QStringList{});
  EXPECT_EQ(program->events.count("EnableMenuItems"), 1);
  EXPECT_EQ(about(), program->GetAboutMenuVersionInfos());

  QWidget panel;
  program->AddPreferencePanel(&panel);
  program->AddPrintModule(std::make_shared<FakePrint>(false));  // table level only
  EXPECT_EQ(enabledAfterPass(), QStringList{"ApplePreferences"});
  // One module that can print from the application is enough, even with the refusing one
  // registered before it; page setup and print are then enabled together.
  program->AddPrintModule(std::make_shared<FakePrint>(true));
  program->AddExportModule(std::make_shared<FakeExport>());
  EXPECT_EQ(enabledAfterPass(),
            (QStringList{"ApplePreferences", "FichierExporter", "FichierMiseEnPage", "FichierImprimer"}));
}

TEST_F(MenusTest, TheAboutItemFollowsOptionAndCommand) {
  QWidget front;
  front.resize(640, 480);
  front.show();
  // Tells the menu layer which window is in front; its 640 by 480 size is what the Option text
  // reports.
  MenuCommands::noteActivated(&front);
  // The keys are read while the pass runs, so they must be set before it.
  qrxtest::doubles().keys->held = platform::Option;
  enabledAfterPass();
  EXPECT_EQ(about(), "dimensions 640X480");
  qrxtest::doubles().keys->held = platform::Option | platform::Command;
  enabledAfterPass();
  EXPECT_TRUE(about().endsWith(" 64 bits")) << about().toStdString();
  EXPECT_EQ(about(), QRXApplication::BuildIdentification());
  qrxtest::doubles().keys->held = platform::Command;
  enabledAfterPass();
  EXPECT_TRUE(about().startsWith("Version 0.5")) << about().toStdString();
}

// The versions history: an update configured and an administrator.
class VersionsApp : public apptest::ScriptedApp {
protected:
  // Answering with a folder name is what makes this program count as one with updates.
  QString Hook_GetOnlineUpdateProjectFolder() override { return QStringLiteral("music-store"); }
};

// The item needs both conditions: an administrator without updates does not get it, nor does an
// ordinary user of a program with updates.
TEST_F(MenusTest, VersionsHistoryIsForAdministratorsOfAProgramWithUpdates) {
  const QString path = sqliteFile("users.sqlite");
  apptest::createUsersDatabase(path);
  QRXDatabaseModule::QRXAppendDatabase(SQLiteDatabase::create(path), QString(), false);
  ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
  apptest::logIn(1, true, false);
  EXPECT_FALSE(enabledAfterPass().contains("FichierShowWindowVersions"));  // no update configured
  // The plain application goes before the next is built, since each installs itself in the layers
  // below and withdraws on destruction. From here on enabledAfterPass cannot be used, because it
  // goes through program; the pass is run directly.
  app.reset();
  program = nullptr;
  auto versions = std::make_unique<VersionsApp>();
  versions->setMenuBar(bar);
  MenuCommands::runEnablingPass(bar.get());
  EXPECT_TRUE(bar->child(QStringLiteral("FichierShowWindowVersions"))->isEnabled());
  apptest::logIn(2, false, false);
  MenuCommands::runEnablingPass(bar.get());
  EXPECT_FALSE(bar->child(QStringLiteral("FichierShowWindowVersions"))->isEnabled());
}

// Panels registered by the preferences layer, each a named widget.
TEST_F(MenusTest, FrameworkPanelsComeInTheirOrderThenTheProgramsOwn) {
  // Owns each widget the factories make. They hold it by reference, so it has to outlive every
  // call to them.
  std::vector<std::unique_ptr<QWidget>> made;
  for (const char* name :
       {"CCPREFBackup", "CCPREFAutoSave", "CCPREFDatabaseLocation", "CCPREFNumberingSystem", "CCPREFAdministration"})
    framework().panels[QString::fromLatin1(name)] = [&made, name] {
      made.push_back(std::make_unique<QWidget>());
      made.back()->setObjectName(QString::fromLatin1(name));
      return made.back().get();
    };
  for (bool atStartup : {true, false}) {
    apptest::ScriptedApp& program = makeApp();
    program.openAtStartup = atStartup;
    // The second round starts with the widgets of the first still in the list, so the check
    // compares with this size and not with zero.
    const size_t before = made.size();
    program.DefinePreferencesModules();
    // Registered, not made: start-up builds none of them.
    EXPECT_EQ(made.size(), before);
    EXPECT_TRUE(program.hasPreferencePanels());
    QStringList names;
    // Asking for the panels is what runs the factories. Without databases opened at start-up, only
    // AutoSave and Administration remain of the five.
    for (const auto& panel : program.preferencePanels()) names << panel->objectName();
    const QStringList expected = atStartup ? QStringList{"CCPREFBackup", "CCPREFAutoSave", "CCPREFDatabaseLocation",
                                                         "CCPREFNumberingSystem", "CCPREFAdministration"}
                                           : QStringList{"CCPREFAutoSave", "CCPREFAdministration"};
    EXPECT_EQ(names, expected);
    // A panel already in the list and a null pointer are both ignored, so the size stays the same.
    program.AddPreferencePanel(program.preferencePanels().first());
    program.AddPreferencePanel(nullptr);
    EXPECT_EQ(program.preferencePanels().size(), names.size());
  }
}

class WindowMenuTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    program = &makeApp();
    program->InstallWindowMenu();
    menu = program->windowMenu();
  }
  // Opens a window without listing it in the menu; the fixture keeps it alive until the test ends.
  QWidget* window(const QString& title) {
    windows.push_back(std::make_unique<QWidget>());
    windows.back()->setWindowTitle(title);
    windows.back()->show();
    return windows.back().get();
  }
  // "text|shortcut" of each window item.
  QStringList items() const {
    QStringList texts;
    // The first four entries of the menu are not windows and are skipped.
    for (int i = 4; i < menu->count(); ++i) texts << menu->item(i)->text() + "|" + menu->item(i)->shortcut();
    return texts;
  }

  apptest::ScriptedApp* program = nullptr;
  MenuItem::Ptr menu;
  std::vector<std::unique_ptr<QWidget>> windows;
};

// Titles are compared without regard to case. The third window finds both artist and Artist (1)
// taken and becomes artist (2). When the first is renamed ARTIST (2), it clashes with that one and
// gets a suffix of its own, ARTIST (2) (1).
TEST_F(WindowMenuTest, TitlesAreMadeUniqueOnEveryCall) {
  // Each window is listed as it opens.
  QWidget* a = window("artist");
  program->AddWindowToWindowMenu(a);
  QWidget* b = window("Artist");
  program->AddWindowToWindowMenu(b);
  QWidget* c = window("artist");
  program->AddWindowToWindowMenu(c);
  EXPECT_EQ(b->windowTitle(), "Artist (1)");
  EXPECT_EQ(c->windowTitle(), "artist (2)");
  EXPECT_EQ(items(), (QStringList{"artist|Cmd-1", "Artist (1)|Cmd-2", "artist (2)|Cmd-3"}));
  // Listed again after a new title: made unique, the item keeps its text.
  a->setWindowTitle(QStringLiteral("ARTIST (2)"));
  program->AddWindowToWindowMenu(a);
  EXPECT_EQ(a->windowTitle(), "ARTIST (2) (1)");
  EXPECT_EQ(items().size(), 3);
  EXPECT_EQ(items().first(), "artist|Cmd-1");
}

TEST_F(WindowMenuTest, NineShortcutsThenNoneAndRemovalRenumbersNothing) {
  std::vector<QWidget*> opened;
  for (int i = 1; i <= 10; ++i) {
    opened.push_back(window(QStringLiteral("w%1").arg(i)));
    program->AddWindowToWindowMenu(opened.back());
  }
  QStringList expected;
  for (int i = 1; i <= 9; ++i) expected << QStringLiteral("w%1|Cmd-%1").arg(i);
  expected << "w10|";
  EXPECT_EQ(items(), expected);
  // Index 4 is w5. Afterwards w6 still has Cmd-6, and w10 does not inherit the freed shortcut.
  program->RemoveWindowFromWindowMenu(opened[4]);
  expected.removeAt(4);
  EXPECT_EQ(items(), expected);
  QWidget stray;
  program->RemoveWindowFromWindowMenu(&stray);
  EXPECT_EQ(items(), expected);
}

TEST_F(WindowMenuTest, WithoutAWindowMenuOnlyTheTitleChanges) {
  // Runs backwards because each removal shifts the items after it.
  for (int i = bar->count() - 1; i >= 0; --i)
    if (std::dynamic_pointer_cast<QRXWindowMenu>(bar->item(i))) bar->remove(i);
  // Never added to any menu, yet its title counts: uniqueness is checked against the open windows,
  // not the menu items.
  window("artist");
  QWidget* second = window("ARTIST");
  program->AddWindowToWindowMenu(second);
  EXPECT_EQ(second->windowTitle(), "ARTIST (1)");
  program->RemoveWindowFromWindowMenu(second);
  MenuBar::setApplication(nullptr);
  program->AddWindowToWindowMenu(second);  // no menu bar at all
  program->RemoveWindowFromWindowMenu(second);
  EXPECT_EQ(second->windowTitle(), "ARTIST (1)");
}

}  // namespace
