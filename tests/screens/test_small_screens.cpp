// Windows on a screen smaller than their design (ScreensTestSupport.h:
// a large primary screen and a small one of 400 × 300). On the small screen the
// designed dialogs (find, sort, replace, preferences) and the structure
// window open wholly on it, their content scrolling at the design's size
// so that OK can be scrolled to; on the large one they keep their design
// as their size and least size.
#include "ScreensTestSupport.h"
#include "list/ReplaceFixture.h"

#include "appbase/PositionSavingWindow.h"
#include "appbase/WindowPlacement.h"
#include "demo/QRXTransparentButton.h"
#include "demo/WindowStructure.h"
#include "import/WindowImportTabuledText.h"
#include "prefs/QRXPreferencesWindow.h"
#include "search/QRXFindWindow.h"
#include "search/QRXSortWindow.h"
#include "search/SearchSheets.h"
#include "windows/DesignLayout.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

using namespace screenstest;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// A window of the program standing on the area, which a sheet runs over.
std::unique_ptr<QWidget> windowOn(const QRect& area) {
  auto window = std::make_unique<QWidget>();
  window->setGeometry(area.x() + 20, area.y() + 30, 200, 100);
  window->show();
  return window;
}

TEST(SmallScreens, FindAndSortSheetsFitTheScreenOfTheirWindow) {
  expectTwoScreens();
  for (const QRect& area : {kSmall, kLarge}) {
    const bool small = area == kSmall;
    SCOPED_TRACE(small ? "small screen" : "large screen");
    std::unique_ptr<QWidget> owner = windowOn(area);
    {
      SCOPED_TRACE("find");
      QRXFindWindow find(q("customer"), false);
      const QSize design(QRXFindWindow::kWidth, QRXFindWindow::kHeight);
      whileRunning(
          find, [&] { qrxsearch::runAsSheet(find, owner.get()); },
          [&] {
            if (small)
              expectFittedAndScrolling(find, design, find.OKButton(), QRect(502, 47, 100, 20), Qt::Horizontal);
            else
              expectDesign(find, design, design);
          });
    }
    {
      SCOPED_TRACE("sort");
      QRXSortWindow sort;
      const QSize design(QRXSortWindow::kWidth, QRXSortWindow::kHeight);
      whileRunning(
          sort, [&] { qrxsearch::runAsSheet(sort, owner.get()); },
          [&] {
            if (small)
              expectFittedAndScrolling(sort, design, sort.OKButton(), QRect(426, 228, 100, 20), Qt::Horizontal);
            else
              expectDesign(sort, design, design);
          });
    }
  }
}

// The advanced mode's design is taller: on the small screen the window
// stays on it and its content takes the taller design, on the large one
// the taller design is its least size.
TEST(SmallScreens, TheFindSheetsAdvancedModeStaysOnTheScreen) {
  expectTwoScreens();
  const QSize advanced(QRXFindWindow::kWidth, QRXFindWindow::kHeight + QRXFindWindow::kAdvancedExtra);
  for (const QRect& area : {kSmall, kLarge}) {
    const bool small = area == kSmall;
    SCOPED_TRACE(small ? "small screen" : "large screen");
    std::unique_ptr<QWidget> owner = windowOn(area);
    QRXFindWindow find(q("customer"), false);
    whileRunning(
        find, [&] { qrxsearch::runAsSheet(find, owner.get()); },
        [&] {
          find.Expand();
          QCoreApplication::processEvents();
          if (small)
            expectFittedAndScrolling(find, advanced, find.OKButton(), QRect(502, 297, 100, 20));
          else
            expectDesign(find, advanced, advanced);
          find.Shrink();
          QCoreApplication::processEvents();
          const QSize simple(QRXFindWindow::kWidth, QRXFindWindow::kHeight);
          EXPECT_EQ(qrxwindows::scrolledContentOf(find)->minimumSize(), simple);
          if (!small) expectDesign(find, simple, simple);
        });
  }
}

// A window of a design opens with all of it shown below its menu bar,
// which a Linux window shares its height with, where the screen has room:
// on the large screen the import window scrolls nothing, and its Import
// and Cancel buttons are in view.
TEST(SmallScreens, TheImportWindowShowsItsWholeDesignBelowItsMenuBar) {
  expectTwoScreens();
  auto bar = std::make_shared<MenuBar>();
  auto file = MenuItem::create(q("FileMenu"), q("File"));
  file->append(MenuItem::create(q("FileQuit"), q("Quit"), q("Cmd+Q")));
  bar->append(file);
  MenuBar::setApplication(bar);
  Palette palette(kLarge);
  QPointer<WindowImportTabuledText> window = new WindowImportTabuledText;
  window->show();
  QCoreApplication::processEvents();
  EXPECT_GT(window->menuBar()->height(), 0);
  EXPECT_TRUE(kLarge.contains(window->frameGeometry())) << text(window->frameGeometry());
  QScrollArea* scroller = scrollerOf(*window);
  ASSERT_NE(scroller, nullptr);
  EXPECT_EQ(qrxwindows::scrolledContentOf(*window)->size(),
            QSize(WindowImportTabuledText::kWidth, WindowImportTabuledText::kHeight));
  EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
  EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(shownIn(*scroller, *window->OKButton()));
  EXPECT_TRUE(shownIn(*scroller, *window->CancelButton()));
  window->close();
  MenuBar::setApplication(nullptr);
}

class SmallScreensReplace : public listtest::ReplaceFixture {};

TEST_P(SmallScreensReplace, TheReplaceWindowFitsTheScreenOfItsList) {
  expectTwoScreens();
  CCQRXList& list = sales();
  for (const QRect& area : {kSmall, kLarge}) {
    const bool small = area == kSmall;
    SCOPED_TRACE(small ? "small screen" : "large screen");
    std::unique_ptr<QWidget> owner = windowOn(area);
    QRXReplaceWindow& window = replaceWindow(list);
    const QSize design(QRXReplaceWindow::kWidth, QRXReplaceWindow::kHeight);
    whileRunning(
        window, [&] { window.show(owner.get()); },
        [&] {
          if (small)
            expectFittedAndScrolling(window, design, window.OKButton(), QRect(562, 396, 100, 20));
          else
            expectDesign(window, design, design);
          // The locks are kept on the content, at the design's size.
          EXPECT_EQ(text(window.CancelButton()->geometry()), text(QRect(450, 396, 100, 20)));
        });
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, SmallScreensReplace, testing::Values(listtest::Engine::SQLite), listtest::engineName);

TEST(SmallScreens, PreferencesAndStructureOpenOnThePalettesScreen) {
  expectTwoScreens();
  for (const QRect& area : {kSmall, kLarge}) {
    const bool small = area == kSmall;
    SCOPED_TRACE(small ? "small screen" : "large screen");
    Palette palette(area);
    {
      SCOPED_TRACE("preferences");
      QRXPreferencesWindow preferences;
      WindowPlacement::placeAtOpening(preferences, false);  // as the preferences command does
      preferences.show();
      QCoreApplication::processEvents();
      const QSize design(QRXPreferencesWindow::kWidth, QRXPreferencesWindow::kHeight);
      if (small)
        expectFittedAndScrolling(preferences, design, preferences.OK(), QRect(684, 441, 60, 20));
      else
        expectDesign(preferences, design + QSize(0, preferences.menuBar()->sizeHint().height()), design);
    }
    {
      SCOPED_TRACE("structure");
      QPointer<WindowStructure> structure = WindowStructure::instance();
      QCoreApplication::processEvents();
      const QSize design(WindowStructure::kWidth, WindowStructure::kHeight);
      if (small) {
        QRXTransparentButton* lowest = nullptr;
        for (const musicstore::StructureZone& zone : musicstore::structureZones())
          if (!lowest || zone.top > lowest->y()) lowest = structure->Zone(q(zone.name));
        expectFittedAndScrolling(*structure, design, lowest, lowest ? lowest->geometry() : QRect());
      } else {
        const QSize window = design + QSize(0, structure->menuBar()->sizeHint().height());
        expectDesign(*structure, window, design);
        EXPECT_EQ(structure->maximumSize(), window);
      }
      delete structure.data();
    }
  }
}

}  // namespace
