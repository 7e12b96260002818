// The scrollable page host in an offscreen window: its design, the bars'
// maxima from the content (negative ones kept by the host), the content's
// place after bar changes, a thumb drag, wheel turns and resizes, also
// while the host is not shown.
#include "WindowsTestSupport.h"

#include "windows/CCQRXPage.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QWheelEvent>

using windowstest::q;

namespace {

// The host with its wheel handler reachable.
class Host : public CCQRXPage {
public:
  using CCQRXPage::CCQRXPage;
  using CCQRXPage::inCanvas_MouseWheel;
};

class PageHost : public testing::Test {
protected:
  void SetUp() override {
    window.resize(700, 500);
    host = new Host(&window);
    control = new QLabel(q("Notes"));
    control->resize(200, 20);
    host->EmbedWithin(control, 30, 580);
    // A hidden widget gets its resize events only when it shows.
    window.show();
  }
  void content(qint64 width, qint64 height) {
    host->mContentWidth = width;
    host->mContentHeight = height;
    host->DoResizeScrollBars();
  }
  // True when the canvas left the event unconsumed, for its holders.
  bool wheel(QPoint angle) {
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(host->inCanvas(), &event);
    return !event.isAccepted();
  }

  QWidget window;
  Host* host = nullptr;
  QLabel* control = nullptr;
};

TEST_F(PageHost, Design) {
  EXPECT_EQ(host->size(), QSize(650, 450));
  EXPECT_EQ(host->inVScrollBar()->geometry(), QRect(635, 0, 16, 435));
  EXPECT_EQ(host->inHScrollBar()->geometry(), QRect(0, 435, 635, 16));
  EXPECT_EQ(host->inCanvas()->geometry(), QRect(0, 0, 635, 435));
  for (QScrollBar* bar : {host->inVScrollBar(), host->inHScrollBar()}) {
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->singleStep(), 1);
    EXPECT_EQ(bar->pageStep(), 20);
    EXPECT_TRUE(bar->hasTracking());
  }
  EXPECT_EQ(host->VerticalMaximum(), 100);
  EXPECT_TRUE(WksUITools::IsContainerControl(host));
  // The embedded control's holder is the host: the page window's
  // collection looks for containers there.
  EXPECT_EQ(WksUITools::Holder(control), host);
  EXPECT_EQ(control->pos(), QPoint(30, 580));
}

TEST_F(PageHost, ContentTallerThanTheViewScrollsByTheBarsValue) {
  content(300, 610);
  EXPECT_EQ(host->VerticalMaximum(), 175);
  EXPECT_EQ(host->inVScrollBar()->maximum(), 175);
  host->inVScrollBar()->setValue(175);
  EXPECT_EQ(control->pos(), QPoint(30, 405));
  host->inVScrollBar()->setValue(40);
  EXPECT_EQ(control->pos(), QPoint(30, 540));
  host->inVScrollBar()->setValue(0);
  EXPECT_EQ(control->pos(), QPoint(30, 580));
  // A control embedded while the content is scrolled takes its content place.
  host->inVScrollBar()->setValue(100);
  auto* late = new QLabel(q("late"));
  host->EmbedWithin(late, 5, 300);
  host->inVScrollBar()->setValue(0);
  EXPECT_EQ(late->pos(), QPoint(5, 300));
}

// The bar cannot hold a negative maximum; the host keeps it until the
// bar's next value change.
TEST_F(PageHost, ContentThatFitsGivesANegativeMaximumUntilTheBarsNextChange) {
  content(1000, 300);
  host->inHScrollBar()->setValue(50);
  EXPECT_EQ(control->pos(), QPoint(-20, 580));
  content(347, 300);
  EXPECT_EQ(host->inHScrollBar()->maximum(), 0);
  // Clamping the value to the new maximum is that change.
  EXPECT_EQ(host->HorizontalMaximum(), 0);
  EXPECT_EQ(control->pos(), QPoint(30, 580));

  content(300, 300);  // value already 0: no change, the maximum stays below 0
  EXPECT_EQ(host->HorizontalMaximum(), -335);
  EXPECT_EQ(host->VerticalMaximum(), -135);
  EXPECT_TRUE(host->inHScrollBar()->isEnabled());
  EXPECT_FALSE(host->inHScrollBar()->isHidden());
}

TEST_F(PageHost, ADraggedThumbLeavesTheContentExactlyWhereItsValueSays) {
  content(300, 1000);
  QScrollBar* bar = host->inVScrollBar();
  bar->setSliderDown(true);
  for (int position : {7, 23, 61, 58, 100}) bar->setSliderPosition(position);
  bar->setSliderDown(false);
  EXPECT_EQ(bar->value(), 100);
  EXPECT_EQ(control->pos(), QPoint(30, 480));
}

TEST_F(PageHost, WheelTurnsMoveTheBarsByLinesAndGoOnToTheHolder) {
  QApplication::setWheelScrollLines(3);
  content(2000, 1000);
  host->inVScrollBar()->setValue(10);
  EXPECT_TRUE(wheel(QPoint(0, -120)));  // one notch towards the user: down
  EXPECT_EQ(host->inVScrollBar()->value(), 13);
  EXPECT_EQ(host->inHScrollBar()->value(), 0);
  EXPECT_EQ(control->pos(), QPoint(30, 567));
  EXPECT_TRUE(wheel(QPoint(-120, 0)));  // a horizontal notch moves only the horizontal bar
  EXPECT_EQ(host->inHScrollBar()->value(), 3);
  EXPECT_EQ(host->inVScrollBar()->value(), 13);
  // Parts of a notch (a fine wheel, a touchpad) add up to whole lines.
  wheel(QPoint(0, 20));
  EXPECT_EQ(host->inVScrollBar()->value(), 13);
  wheel(QPoint(0, 20));
  EXPECT_EQ(host->inVScrollBar()->value(), 12);
  EXPECT_FALSE(host->inCanvas_MouseWheel(*host->inCanvas(), 0, 0, 0, 5));
  EXPECT_EQ(host->inVScrollBar()->value(), 17);
}

TEST_F(PageHost, AResizeMovesTheBarsAndRecomputesTheMaxima) {
  content(700, 610);
  host->resize(800, 600);
  EXPECT_EQ(host->inCanvas()->geometry(), QRect(0, 0, 785, 585));
  EXPECT_EQ(host->inVScrollBar()->geometry(), QRect(785, 0, 16, 585));
  EXPECT_EQ(host->inHScrollBar()->geometry(), QRect(0, 585, 785, 16));
  EXPECT_EQ(host->VerticalMaximum(), 25);
  EXPECT_EQ(host->HorizontalMaximum(), -85);
  host->resize(650, 450);
  EXPECT_EQ(host->VerticalMaximum(), 175);
  EXPECT_EQ(host->HorizontalMaximum(), 65);
}

// The content is placed from the bars' values, also while the host is not
// shown: a value set before the window shows, and a value clamped by a
// resize while the host sits on a hidden tab, leave every control where the
// values say, and scrolling back to 0 brings each to its designed place.
TEST(PageHostHidden, AValueSetBeforeTheWindowShowsIsApplied) {
  QWidget window;
  window.resize(700, 500);
  auto* host = new Host(&window);
  auto* low = new QLabel(q("low"));
  auto* right = new QLabel(q("right"));
  host->EmbedWithin(low, 30, 580);
  host->EmbedWithin(right, 700, 20);
  host->mContentWidth = 1000;
  host->mContentHeight = 1000;
  host->DoResizeScrollBars();
  host->inVScrollBar()->setValue(120);
  host->inHScrollBar()->setValue(40);
  EXPECT_EQ(low->pos(), QPoint(-10, 460));
  window.show();
  EXPECT_EQ(low->pos(), QPoint(-10, 460));
  EXPECT_EQ(right->pos(), QPoint(660, -100));
  host->inVScrollBar()->setValue(0);
  host->inHScrollBar()->setValue(0);
  EXPECT_EQ(low->pos(), QPoint(30, 580));
  EXPECT_EQ(right->pos(), QPoint(700, 20));
}

TEST(PageHostHidden, AResizeOnAHiddenTabClampsTheValueAndPlacesTheContent) {
  QTabWidget tabs;
  tabs.resize(900, 900);
  auto* shown = new QWidget;
  auto* behind = new QWidget;
  tabs.addTab(shown, q("shown"));
  tabs.addTab(behind, q("behind"));
  auto* host = new Host(behind);
  auto* control = new QLabel(q("Notes"));
  host->EmbedWithin(control, 30, 580);
  tabs.setCurrentIndex(1);
  tabs.show();
  host->mContentWidth = 300;
  host->mContentHeight = 610;
  host->DoResizeScrollBars();
  host->inVScrollBar()->setValue(175);
  EXPECT_EQ(control->pos(), QPoint(30, 405));

  tabs.setCurrentIndex(0);
  host->resize(650, 800);  // the whole content fits: the value falls to 0
  tabs.setCurrentIndex(1);
  EXPECT_EQ(host->inVScrollBar()->value(), 0);
  EXPECT_EQ(control->pos(), QPoint(30, 580));

  host->resize(650, 450);
  host->inVScrollBar()->setValue(100);
  EXPECT_EQ(control->pos(), QPoint(30, 480));
  host->inVScrollBar()->setValue(0);
  EXPECT_EQ(control->pos(), QPoint(30, 580));
}

}  // namespace
