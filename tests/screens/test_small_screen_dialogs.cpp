// The dialogs that run with no window under them on a screen smaller than
// their design (ScreensTestSupport.h), and windows of designed size moved
// from one screen to the other.
#include "ScreensTestSupport.h"
#include "prefs/PrefsTestSupport.h"

#include "appbase/Thermo.h"
#include "appbase/WindowPlacement.h"
#include "prefs/QRXPreferencesWindow.h"
#include "prefs/QRXPrefsDatabaseLocationWindow.h"
#include "users/WindowLogin.h"

#include <QApplication>
#include <QCursor>
#include <QMenuBar>
#include <QStyle>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace screenstest;

// The dialogs that run with no window under them (the login, the start-up's
// database location) open on the screen of the pointer. A window of the
// program stands on the large screen, so that the window manager has told
// its frames' margins (WindowPlacement::frameMargins).
class SmallScreensDialogs : public prefstest::PrefsTest {
protected:
  void SetUp() override {
    PrefsTest::SetUp();
    shown.setGeometry(kLarge.x() + 700, kLarge.y() + 700, 100, 60);
    shown.show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    QCursor::setPos(kLarge.topLeft());
    PrefsTest::TearDown();
  }
  static void pointAt(const QRect& area) { QCursor::setPos(area.center()); }
  // The least size of a window whose content scrolls at design, on area:
  // cut on one side, the other side holds the scroll bar too where it can.
  static QSize leastOn(const QRect& area, QSize design, const QWidget& window) {
    const QMargins margins = WindowPlacement::frameMargins();
    const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);
    const QSize room = area.size().shrunkBy(margins);
    QSize least = design.boundedTo(room);
    if (design.width() > room.width()) least.setHeight(std::min(design.height() + bar, room.height()));
    if (design.height() > room.height()) least.setWidth(std::min(design.width() + bar, room.width()));
    return least;
  }

  QWidget shown;
};

// Tab from the control before ok gives ok the focus and scrolls it into
// view: the keyboard reaches a button the screen cut off.
void expectTabReaches(QWidget& window, QWidget& before, QWidget& ok) {
  QScrollArea* scroller = scrollerOf(window);
  ASSERT_NE(scroller, nullptr);
  scroller->horizontalScrollBar()->setValue(0);
  scroller->verticalScrollBar()->setValue(0);
  EXPECT_FALSE(shownIn(*scroller, ok));
  before.setFocus(Qt::TabFocusReason);
  QTest::keyClick(&before, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), &ok);
  EXPECT_TRUE(shownIn(*scroller, ok));
}

struct FreestandingDialog {
  const char* name;
  std::function<std::unique_ptr<QDialog>()> make;
  QSize design;
  const char* okName;
  const char* beforeOkName;  // the control before OK in the keyboard's order
  QRect okPlace;
  Qt::Orientations cut;  // what of the design the small screen cuts
};

std::vector<FreestandingDialog> freestandingDialogs() {
  return {
      {"login", [] { return std::make_unique<WindowLogin>(); }, QSize(WindowLogin::kWidth, WindowLogin::kHeight),
       "BtnOK", "BtnCancel", QRect(342, 149, 80, 20), Qt::Horizontal},
      {"database location", [] { return std::make_unique<QRXPrefsDatabaseLocationWindow>(); },
       QSize(QRXPrefsDatabaseLocationWindow::kWidth, QRXPrefsDatabaseLocationWindow::kHeight), "BtnOK", "BtnCancel",
       QRect(378, 348, 69, 20), Qt::Horizontal | Qt::Vertical},
  };
}

TEST_F(SmallScreensDialogs, TheLoginAndDatabaseLocationFitTheScreenTheyOpenOn) {
  expectTwoScreens();
  for (const FreestandingDialog& c : freestandingDialogs()) {
    SCOPED_TRACE(c.name);
    for (const QRect& area : {kSmall, kLarge}) {
      const bool small = area == kSmall;
      SCOPED_TRACE(small ? "small screen" : "large screen");
      pointAt(area);
      std::unique_ptr<QDialog> dialog = c.make();
      QWidget* ok = dialog->findChild<QWidget*>(QLatin1String(c.okName));
      QWidget* before = dialog->findChild<QWidget*>(QLatin1String(c.beforeOkName));
      ASSERT_TRUE(ok && before);
      whileRunning(
          *dialog, [&] { dialog->exec(); },
          [&] {
            if (small) {
              expectFittedAndScrolling(*dialog, c.design, ok, c.okPlace, c.cut);
              expectTabReaches(*dialog, *before, *ok);
            } else {
              // As designed: neither smaller nor larger, nothing scrolling.
              expectDesign(*dialog, c.design, c.design);
              EXPECT_EQ(dialog->maximumSize(), c.design);
              EXPECT_EQ(text(ok->geometry()), text(c.okPlace));
            }
          });
    }
  }
}

// A window whose content scrolls at its design, moved to the other screen,
// takes that screen's bound: on the small screen it can be made to fit it,
// back on the large one its design is its least size again (and its size,
// as it was smaller). Each window is opened on either screen.
// A progress window opens centred on the screen of the window the user
// works in, not on the primary screen.
TEST_F(SmallScreensDialogs, TheProgressWindowOpensOnTheScreenOfTheActiveWindow) {
  expectTwoScreens();
  QWidget working;
  working.setGeometry(kSmall.x() + 20, kSmall.y() + 40, 200, 150);
  working.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&working));
  working.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&working));
  for (QWidget* parent : {static_cast<QWidget*>(nullptr), &working}) {
    SCOPED_TRACE(parent ? "a window of its own" : "the active window");
    const Thermo progress(QStringLiteral("Counting the tracks"), 10, true, parent);
    EXPECT_TRUE(kSmall.contains(progress.geometry())) << text(progress.geometry());
    EXPECT_LE((progress.geometry().center() - kSmall.center()).manhattanLength(), 2) << text(progress.geometry());
  }
  // That window gone, the active one is on the primary screen, or none is.
  working.hide();
  QCoreApplication::processEvents();
  const Thermo progress(QStringLiteral("Counting the tracks"), 10, true);
  EXPECT_TRUE(kLarge.contains(progress.geometry())) << text(progress.geometry());
}

TEST_F(SmallScreensDialogs, TheLeastSizeFollowsTheWindowToAnotherScreen) {
  expectTwoScreens();
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>(const QRect& area)> open;
    std::function<QSize(QWidget&)> design;  // the window's, menu bar included
    bool designIsMost;                      // never larger than its design where it fits
  };
  const Case cases[] = {
      {"preferences",
       [](const QRect& area) {
         Palette palette(area);
         auto window = std::make_unique<QRXPreferencesWindow>();
         WindowPlacement::placeAtOpening(*window, false);
         window->show();
         return std::unique_ptr<QWidget>(std::move(window));
       },
       [](QWidget& w) {
         return QSize(
             QRXPreferencesWindow::kWidth,
             QRXPreferencesWindow::kHeight + static_cast<QRXPreferencesWindow&>(w).menuBar()->sizeHint().height());
       },
       false},
      {"login",
       [](const QRect& area) {
         pointAt(area);
         auto window = std::make_unique<WindowLogin>();
         window->show();
         return std::unique_ptr<QWidget>(std::move(window));
       },
       [](QWidget&) { return QSize(WindowLogin::kWidth, WindowLogin::kHeight); }, true},
  };
  const auto moveTo = [](QWidget& window, const QRect& area) {
    window.setGeometry(QRect(area.topLeft() + QPoint(10, 10), window.size()));
    QCoreApplication::processEvents();
  };
  const auto fitTo = [](QWidget& window, const QRect& area) {
    window.setGeometry(area.marginsRemoved(WindowPlacement::frameMargins()));
    QCoreApplication::processEvents();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QRect& opening : {kSmall, kLarge}) {
      SCOPED_TRACE(opening == kSmall ? "opened on the small screen" : "opened on the large screen");
      std::unique_ptr<QWidget> window = c.open(opening);
      QCoreApplication::processEvents();
      const QSize design = c.design(*window);
      ASSERT_TRUE(opening.contains(window->frameGeometry())) << text(window->frameGeometry());
      for (const QRect& area : {opening == kSmall ? kLarge : kSmall, opening}) {
        SCOPED_TRACE(area == kSmall ? "moved to the small screen" : "moved to the large screen");
        moveTo(*window, area);
        if (area == kSmall) {
          EXPECT_EQ(window->minimumSize(), leastOn(kSmall, design, *window));
          fitTo(*window, kSmall);
          EXPECT_TRUE(kSmall.contains(window->frameGeometry())) << text(window->frameGeometry());
          EXPECT_EQ(window->size(), leastOn(kSmall, design, *window));
        } else {
          EXPECT_EQ(window->minimumSize(), design);
          EXPECT_EQ(window->size(), design);
          if (c.designIsMost) EXPECT_EQ(window->maximumSize(), design);
        }
      }
    }
  }
}

}  // namespace
