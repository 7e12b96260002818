// What the tests on two screens share: the offscreen platform is given two
// screens (screens.json), a large primary one at the origin and a small
// one of 400 × 300 beside it, 100 lower; each test first checks that the
// platform made them. Also what the windows' tests look at on either
// screen: fitted and scrolling on the small one, as designed on the large.
#pragma once

#include "appbase/PositionSavingWindow.h"
#include "appbase/WindowPlacement.h"
#include "windows/DesignLayout.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStyle>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace screenstest {

// Set before the test runner makes the application, which reads it.
inline const bool kTwoScreens = [] {
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QRX_SCREENS_CONFIG);
  return true;
}();

inline const QRect kLarge(0, 0, 1600, 1000);
inline const QRect kSmall(1600, 100, 400, 300);

inline std::string text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

inline void expectTwoScreens() {
  ASSERT_TRUE(kTwoScreens);
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2) << "the offscreen platform did not read " QRX_SCREENS_CONFIG;
  ASSERT_EQ(screens[0]->availableGeometry(), kLarge);
  ASSERT_EQ(screens[1]->availableGeometry(), kSmall);
}

// The scroller of a window's designed content.
inline QScrollArea* scrollerOf(QWidget& window) {
  QWidget* content = qrxwindows::scrolledContentOf(window);
  return content ? qobject_cast<QScrollArea*>(content->parentWidget()->parentWidget()) : nullptr;
}

// The control lies wholly in the scroller's visible part.
inline bool shownIn(QScrollArea& scroller, QWidget& control) {
  return scroller.viewport()->rect().contains(QRect(control.mapTo(scroller.viewport(), QPoint()), control.size()));
}

// On the small screen: wholly on it, smaller than the design where the
// screen cuts it (cut: its height, its width or both), the content at the
// design's size with the button where the design puts it, and the button
// shown once scrolled to.
inline void expectFittedAndScrolling(QWidget& window, QSize contentDesign, QWidget* ok, const QRect& okPlace,
                                     Qt::Orientations cut = Qt::Vertical) {
  EXPECT_TRUE(kSmall.contains(window.frameGeometry())) << text(window.frameGeometry());
  QWidget* content = qrxwindows::scrolledContentOf(window);
  QScrollArea* scroller = scrollerOf(window);
  ASSERT_TRUE(content && scroller);
  EXPECT_EQ(content->size(), contentDesign);
  if (cut & Qt::Vertical) {
    EXPECT_LT(scroller->viewport()->height(), contentDesign.height());
  }
  if (cut & Qt::Horizontal) {
    EXPECT_LT(scroller->viewport()->width(), contentDesign.width());
  }
  // A side scrolls only where the screen cuts the content: cut on one side
  // alone, the window takes the room of the bar it shows there, where the
  // screen has it, and the content does not scroll the other way too.
  const QSize room = kSmall.size().shrunkBy(WindowPlacement::frameMargins()) - (window.size() - scroller->size());
  const int bar = scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
  const bool across = contentDesign.width() > room.width();
  const bool down = contentDesign.height() > room.height();
  EXPECT_EQ(scroller->horizontalScrollBar()->isVisible(),
            across || (down && contentDesign.width() + bar > room.width()));
  EXPECT_EQ(scroller->verticalScrollBar()->isVisible(),
            down || (across && contentDesign.height() + bar > room.height()));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(text(ok->geometry()), text(okPlace));
  EXPECT_FALSE(shownIn(*scroller, *ok));
  scroller->ensureWidgetVisible(ok);
  EXPECT_TRUE(shownIn(*scroller, *ok));
}

// On the large screen: the design is the window's size and least size, and
// nothing scrolls.
inline void expectDesign(QWidget& window, QSize windowDesign, QSize contentDesign) {
  EXPECT_TRUE(kLarge.contains(window.frameGeometry())) << text(window.frameGeometry());
  EXPECT_EQ(window.size(), windowDesign);
  EXPECT_EQ(window.minimumSize(), windowDesign);
  QScrollArea* scroller = scrollerOf(window);
  ASSERT_NE(scroller, nullptr);
  EXPECT_EQ(qrxwindows::scrolledContentOf(window)->size(), contentDesign);
  EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
  EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
}

// Runs the dialog as the program does (run) and inspects it while it is
// open, then cancels it.
inline void whileRunning(QDialog& dialog, const std::function<void()>& run, const std::function<void()>& inspect) {
  bool inspected = false;
  QTimer::singleShot(0, &dialog, [&] {
    QCoreApplication::processEvents();
    inspect();
    inspected = true;
    dialog.reject();
  });
  run();
  EXPECT_TRUE(inspected);
}

// New windows open on the palette's screen: one standing on the small
// screen brings them there.
class Palette {
public:
  explicit Palette(const QRect& area) : window_(nullptr, Qt::Tool) {
    window_.setGeometry(area.x() + 4, area.y() + 4, 60, 60);
    window_.show();
  }

private:
  PositionSavingWindow window_;
};

}  // namespace screenstest
