// The demonstration as a user meets it on the desktop: with only the palette
// open every application command is reached through the palette's own menu
// bar and through its shortcuts; the program gives its icon, so no dialog
// asks for one; the date fields of the pages show their dates whole without
// covering their neighbours; a locked linked name looks the same on every
// record; a page larger than the screen opens within it, its content
// scrolling, and a smaller one opens at its design.
#include "DemoTestSupport.h"

#include "demo/DesignedListWindows.h"
#include "demo/DesignedPageWindows.h"
#include "demo/WindowFilePalette.h"
#include "fields/QRXTextField.h"
#include "fields/pickers/CCQRXDateControl.h"
#include "prefs/QRXPreferencesWindow.h"
#include "support/ShownMenus.h"
#include "update/QRXWindowDownloadAndUpdate.h"
#include "users/UsersControlClasses.h"
#include "users/WindowLogin.h"
#include "windows/DesignLayout.h"
#include "windows/QRXToolbarNavigation.h"

#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

using demotest::DemoTest;
using demotest::q;

qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }

class PaletteMenus : public DemoTest {
protected:
  void SetUp() override {
    DemoTest::SetUp();
    program = &startApp();
    palette = WindowFilePalette::instance();
    palette->activateWindow();
    QApplication::setActiveWindow(palette);
    QCoreApplication::processEvents();
  }
  // The palette's own action for an item of the application's bar, as the
  // enabling pass has left it.
  QAction* action(const char* name) {
    MenuCommands::runEnablingPass();
    MenuItem::Ptr item = bar->child(q(name));
    return item ? qrxtest::shownAction(palette->menuBar(), item.get()) : nullptr;
  }
  // Chooses an item in the palette's menu bar, as a click on it does.
  void choose(const char* name) {
    QAction* shown = action(name);
    ASSERT_TRUE(shown) << name;
    ASSERT_TRUE(shown->isEnabled()) << name;
    shown->trigger();
    QCoreApplication::processEvents();
  }
  void press(int key) {
    QTest::keyClick(palette, Qt::Key(key), Qt::ControlModifier);
    QCoreApplication::processEvents();
  }
  QRXPreferencesWindow* preferences() const {
    QList<QRXPreferencesWindow*> shown = windowsOf<QRXPreferencesWindow>();
    return shown.isEmpty() ? nullptr : shown.front();
  }
  // Every table of the sample into a folder, as the text export, the one
  // module the application's Export… offers, writes it.
  void scriptExportOfEveryTable(const QString& folder) { dialogs().fileAnswers.push_back(folder); }

  App* program = nullptr;
  WindowFilePalette* palette = nullptr;
};

TEST_F(PaletteMenus, WithOnlyThePaletteOpenItsMenuBarRunsEveryApplicationCommand) {
  ASSERT_TRUE(windowsOf<DesignedListWindow>().isEmpty());
  QStringList menus;
  for (QAction* menu : palette->menuBar()->actions()) menus << menu->text();
  EXPECT_EQ(menus, (QStringList{q("File"), q("Edit"), q("Window")}));
  // As wide as its menus: none stands behind the overflow button.
  EXPECT_GE(palette->menuBar()->width(), palette->menuBar()->sizeHint().width());

  choose("ApplePreferences");
  ASSERT_TRUE(preferences());
  preferences()->close();

  const QString folder = dir.filePath(q("every table"));
  ASSERT_TRUE(QDir().mkpath(folder));
  scriptExportOfEveryTable(folder);
  choose("FichierExporter");
  EXPECT_GE(QDir(folder).entryList(QDir::Files).size(), 11) << folder.toStdString();

  // The Window menu lists the palette, and brings it forward.
  MenuItem::Ptr windowMenu = bar->child(q("WindowMenu"));
  ASSERT_TRUE(windowMenu);
  MenuItem::Ptr entry;
  for (int i = 0; i < windowMenu->count(); ++i)
    if (windowMenu->item(i)->windowTag() == palette) entry = windowMenu->item(i);
  ASSERT_TRUE(entry);
  QAction* shownEntry = qrxtest::shownAction(palette->menuBar(), entry.get());
  ASSERT_TRUE(shownEntry);
  MenuCommands::runEnablingPass();
  EXPECT_TRUE(shownEntry->isEnabled());

  // Open… lists the tables; the first, album, opens its list.
  dialogs().choiceAnswers.push_back(QList<int>{0});
  choose("FichierOpen");
  EXPECT_EQ(windowsNamed(q("WindowListeAlbums")).size(), 1);

  choose("FileQuit");
  EXPECT_TRUE(program->pendingQuit().has_value());
}

TEST_F(PaletteMenus, TheShortcutsWorkWhileThePaletteIsInFront) {
  press(Qt::Key_Comma);
  ASSERT_TRUE(preferences());
  preferences()->close();
  QApplication::setActiveWindow(palette);

  const QString folder = dir.filePath(q("shortcut export"));
  ASSERT_TRUE(QDir().mkpath(folder));
  scriptExportOfEveryTable(folder);
  press(Qt::Key_E);
  EXPECT_FALSE(QDir(folder).entryList(QDir::Files).isEmpty());

  EXPECT_FALSE(program->pendingQuit().has_value());
  press(Qt::Key_Q);
  EXPECT_TRUE(program->pendingQuit().has_value());
}

TEST_F(PaletteMenus, APaletteSavedNarrowerThanItsMenusOpensAsWideAsThem) {
  palette->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Utilitaires::mLocalPreferences->SetPrefIntegerValue(q("_windowpos_width_WindowFilePalette"), 100, true);
  WindowFilePalette* reopened = WindowFilePalette::instance();
  ASSERT_NE(reopened->width(), 100);
  EXPECT_GE(reopened->menuBar()->width(), reopened->menuBar()->sizeHint().width());
}

TEST_F(DemoTest, TheProgramGivesItsIconSoNoDialogAsksForOne) {
  App& program = startApp();
  const QPixmap icon = program.GetApplicationIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  {
    WindowLogin login;
    QRXWindowDownloadAndUpdate offer;
    EXPECT_EQ(offer.Canvas1()->backdrop().toImage(), icon.toImage());
  }
  EXPECT_TRUE(dialogs().shownTexts().isEmpty()) << dialogs().shownTexts().join('|').toStdString();
}

// Opens (or brings forward) the page of a record, shown as the list shows it.
DesignedPageWindow* shownPage(const char* table, qint64 id) {
  QRXPageWindowInterface* opened = QRXDatabaseModule::QRXOpenPageWindow(QRXDatabaseModule::QRXGetDatabase(1), q(table),
                                                                        id, false, QString());
  auto* page = dynamic_cast<DesignedPageWindow*>(opened);
  if (page) page->show();
  return page;
}

TEST_F(DemoTest, DateFieldsShowTheirDatesWholeBesideTheirNeighbours) {
  startApp();
  for (const auto& [table, id] : {std::pair{"invoice", 45}, std::pair{"employee", 3}}) {
    SCOPED_TRACE(table);
    DesignedPageWindow* page = shownPage(table, id);
    ASSERT_TRUE(page);
    const QList<CCQRXDateControl*> dates = page->findChildren<CCQRXDateControl*>();
    ASSERT_FALSE(dates.isEmpty());
    for (CCQRXDateControl* date : dates) {
      SCOPED_TRACE(date->objectName().toStdString());
      ASSERT_FALSE(date->IsUndefined());
      date->DatePicker()->grab();  // paints and measures
      EXPECT_LT(date->segmentBounds(DateFieldRules::Segment::Year).right, date->DatePicker()->width());
      for (QWidget* other : date->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != date && other->isVisible())
          EXPECT_FALSE(date->geometry().intersects(other->geometry())) << other->objectName().toStdString();
    }
  }
}

TEST_F(DemoTest, TheLockedArtistNameLooksTheSameOnTheFirstRecordAndTheNext) {
  startApp();
  DesignedPageWindow* album = shownPage("album", 1);
  ASSERT_TRUE(album);
  auto* artist = album->Control<QRXTextField>(q("QRXTFArtist_Name"));
  ASSERT_FALSE(artist->text().isEmpty());
  // A loaded name is locked: a double click or "Change Value" unlocks it.
  EXPECT_FALSE(artist->isEnabled());
  const QColor firstColour = artist->palette().color(artist->foregroundRole());
  const QColor firstGround = artist->palette().color(QPalette::Base);

  album->mRowID = 2;  // as the navigator's next record does
  album->BeforeEditing();
  ASSERT_FALSE(artist->text().isEmpty());
  EXPECT_FALSE(artist->isEnabled());
  EXPECT_EQ(artist->palette().color(artist->foregroundRole()), firstColour);
  EXPECT_EQ(artist->palette().color(QPalette::Base), firstGround);
}

TEST_F(DemoTest, APageLargerThanTheScreenOpensWithinItAndScrollsToItsLastControls) {
  startApp();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    const char* table;
    qint64 id;
    const char* lastControl;  // the control nearest the design's bottom right
  } cases[] = {{"invoice", 45, "QRXTFInvoice_Total"}, {"artist", 1, "CCQRXListAlbums"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    DesignedPageWindow* page = shownPage(c.table, c.id);
    ASSERT_TRUE(page);
    QCoreApplication::processEvents();
    QWidget* content = qrxwindows::scrolledContentOf(*page);
    ASSERT_TRUE(content);
    auto* scroller = qobject_cast<QScrollArea*>(page->centralWidget());
    ASSERT_TRUE(scroller);
    const musicstore::PageWindowDesign& design = musicstore::pageWindowDesign(page->objectName());
    const QSize designed(design.width, design.height);
    // Wholly on the screen, title bar and bottom included, even though the
    // page moved down under the menu bar.
    EXPECT_TRUE(area.contains(page->frameGeometry()));
    auto* bar = page->findChild<QRXToolbarNavigation*>();
    ASSERT_TRUE(bar);
    QWidget* ok = bar->widgetForAction(bar->ToolItemOk);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(area.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
    // The content keeps its design: its controls never overlap.
    EXPECT_EQ(content->size(), designed);
    const bool larger = designed.height() + bar->height() + page->menuBar()->height() > area.height();
    if (!larger) {
      EXPECT_EQ(scroller->viewport()->size(), designed) << "a page the screen holds opens at its design";
      EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0);
      continue;
    }
    // The screen holds less than the design: scrolled to its end, the
    // content shows its last control, bottom right corner included (the
    // whole control where the window is as large as it), on the screen.
    EXPECT_LT(scroller->viewport()->height(), designed.height());
    QWidget* last = content->findChild<QWidget*>(q(c.lastControl));
    ASSERT_TRUE(last);
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
    const QRect shown(scroller->viewport()->mapToGlobal(QPoint(0, 0)), scroller->viewport()->size());
    const QRect lastOnScreen(last->mapToGlobal(QPoint(0, 0)), last->size());
    EXPECT_TRUE(shown.contains(lastOnScreen.bottomRight()));
    EXPECT_TRUE(area.contains(shown));
    if (last->width() <= shown.width() && last->height() <= shown.height()) EXPECT_TRUE(shown.contains(lastOnScreen));
  }
}

}  // namespace
