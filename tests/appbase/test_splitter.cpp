// The window splitter: orientation and cursor, the five dots, limits,
// which controls follow a move and how, remembered sides, and drags made
// of synthetic mouse events.
#include "appbase/ControlGeometry.h"
#include "appbase/QRXWindowSplitter.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace WksUITools;

namespace {

QWidget* control(QWidget* parent, QRect geometry) {
  auto* w = new QWidget(parent);
  w->setGeometry(geometry);
  return w;
}

void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// A holder 600 x 400 with a vertical bar between two controls.
class SplitterTest : public ::testing::Test {
protected:
  void SetUp() override {
    window.resize(600, 400);
    left = control(&window, {20, 146, 200, 215});
    right = control(&window, {240, 146, 300, 215});
    bar = new QRXWindowSplitter(&window);
    bar->setGeometry(227, 146, 6, 215);
    moved = std::make_unique<QSignalSpy>(bar, &QRXWindowSplitter::Moved);
  }
  void show() {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    moved->clear();
  }
  QList<qint64> moves() const {
    QList<qint64> out;
    for (const QList<QVariant>& call : *moved) out.append(call.at(0).toLongLong());
    return out;
  }
  QWidget window;
  QWidget* left = nullptr;
  QWidget* right = nullptr;
  QRXWindowSplitter* bar = nullptr;
  std::unique_ptr<QSignalSpy> moved;
};

TEST_F(SplitterTest, OpenRaisesOpenThenMovedZeroAndPicksTheCursor) {
  QStringList events;
  QObject::connect(bar, &QRXWindowSplitter::Open, [&] {
    events << "Open";
    bar->Attach(left, false);
  });
  QObject::connect(bar, &QRXWindowSplitter::Moved, [&](qint64 d) { events << QString("Moved %1").arg(d); });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(events, (QStringList{"Open", "Moved 0"}));
  EXPECT_TRUE(bar->IsVertical());
  EXPECT_EQ(bar->cursor().shape(), Qt::SplitHCursor);

  // Only the attached control follows now.
  bar->Reposition(237);
  EXPECT_EQ(left->geometry(), QRect(20, 146, 210, 215));
  EXPECT_EQ(right->geometry(), QRect(240, 146, 300, 215));
}

TEST_F(SplitterTest, ASquareBarIsHorizontal) {
  bar->setGeometry(100, 50, 13, 13);
  show();
  EXPECT_FALSE(bar->IsVertical());
  EXPECT_EQ(bar->cursor().shape(), Qt::SplitVCursor);
  bar->Reposition(70);
  EXPECT_EQ(bar->geometry(), QRect(100, 70, 13, 13));
  EXPECT_EQ(bar->Position(), 70);
}

TEST_F(SplitterTest, DrawsFiveDotsOnlyWhileActiveAndEnabled) {
  show();
  const auto darkAndWhite = [](const QImage& image, QPoint p) {
    return image.pixelColor(p) == QColor(51, 51, 51) && image.pixelColor(p + QPoint(1, 1)) == QColor(255, 255, 255);
  };
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QImage image = bar->grab().toImage();
  for (int y : {107, 103, 99, 111, 115}) EXPECT_TRUE(darkAndWhite(image, QPoint(3, y))) << y;
  EXPECT_FALSE(darkAndWhite(image, QPoint(3, 105)));

  bar->setEnabled(false);
  image = bar->grab().toImage();
  EXPECT_FALSE(darkAndWhite(image, QPoint(3, 107)));
}

TEST_F(SplitterTest, NothingIsPaintedInAnInactiveWindow) {
  QWidget other;
  show();
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  const QImage image = bar->grab().toImage();
  EXPECT_NE(image.pixelColor(3, 107), QColor(51, 51, 51));
}

TEST_F(SplitterTest, MouseDragMovesTheBarAndTheControlsBeside) {
  show();
  mouse(bar, QEvent::MouseButtonPress, {3, 100}, Qt::LeftButton);
  mouse(bar, QEvent::MouseMove, {23, 100}, Qt::LeftButton);
  EXPECT_EQ(bar->geometry(), QRect(247, 146, 6, 215));
  EXPECT_EQ(left->geometry(), QRect(20, 146, 220, 215));    // keeps its Left, grows
  EXPECT_EQ(right->geometry(), QRect(260, 146, 280, 215));  // keeps its right edge
  // The pressed point stays under the pointer: the next event is relative
  // to the moved bar.
  mouse(bar, QEvent::MouseMove, {-7, 100}, Qt::LeftButton);
  EXPECT_EQ(bar->x(), 237);
  mouse(bar, QEvent::MouseMove, {50, 100}, Qt::NoButton);  // no button held: no drag
  EXPECT_EQ(bar->x(), 237);
  EXPECT_EQ(moves(), (QList<qint64>{20, -10}));
}

TEST_F(SplitterTest, LimitsStopTheBarAtTheHolderEdges) {
  show();
  bar->Reposition(-500);
  EXPECT_EQ(bar->x(), 0);
  bar->Reposition(5000);
  EXPECT_EQ(bar->x() + bar->width(), 600);
  moved->clear();
  bar->Reposition(bar->x());  // limited to 0: nothing moves, no event
  EXPECT_TRUE(moves().isEmpty());

  bar->MinTopLeft = 100;
  bar->MinBottomRight = 50;
  bar->Reposition(20);
  EXPECT_EQ(bar->x(), 100);
  bar->Reposition(580);
  EXPECT_EQ(bar->x(), 600 - 50 - 6);
}

TEST_F(SplitterTest, ABarOutsideItsLimitsJumpsBackOnTheNextDrag) {
  show();
  bar->MinTopLeft = 260;
  mouse(bar, QEvent::MouseButtonPress, {3, 100}, Qt::LeftButton);
  mouse(bar, QEvent::MouseMove, {3, 100}, Qt::LeftButton);  // displacement 0
  EXPECT_EQ(bar->x(), 260);
  EXPECT_EQ(moves(), QList<qint64>{33});

  // A holder too narrow for both limits: the right one wins.
  bar->MinTopLeft = 400;
  bar->MinBottomRight = 300;
  bar->Reposition(400);
  EXPECT_EQ(bar->x(), 600 - 300 - 6);
}

TEST_F(SplitterTest, ControlsKeepTheSideFirstRecorded) {
  QWidget* centred = control(&window, {200, 146, 60, 100});  // centre 230 = the bar's centre
  show();
  bar->Reposition(237);  // the centred control counts as after the bar
  EXPECT_EQ(centred->geometry(), QRect(210, 146, 50, 100));
  bar->Reposition(400);  // past the right control's centre: it stays after
  EXPECT_EQ(right->geometry(), QRect(413, 146, 127, 215));
  EXPECT_EQ(left->width(), 200 + 173);
  bar->Reposition(380);
  EXPECT_EQ(right->geometry(), QRect(393, 146, 147, 215));

  // Forgotten sides are decided again from where the controls are now.
  bar->ResetDocks();
  right->setGeometry(100, 146, 50, 215);  // now before the bar
  bar->Reposition(390);
  EXPECT_EQ(right->geometry(), QRect(100, 146, 60, 215));
}

TEST_F(SplitterTest, WithoutAttachmentsOnlyControlsWithinTheBandAndParentFollow) {
  QWidget* taller = control(&window, {400, 100, 50, 300});
  QWidget* group = control(&window, {300, 146, 200, 215});
  QWidget* nested = control(group, {10, 10, 50, 50});
  show();
  bar->Reposition(237);
  EXPECT_EQ(taller->geometry(), QRect(400, 100, 50, 300));
  EXPECT_EQ(nested->geometry(), QRect(10, 10, 50, 50));
  EXPECT_EQ(group->geometry(), QRect(310, 146, 190, 215));  // same parent as the bar, within its band
}

TEST_F(SplitterTest, AttachedControlsResizeOrMoveAndOthersStay) {
  QWidget* label = control(&window, {300, 20, 80, 20});
  QObject::connect(bar, &QRXWindowSplitter::Open, [&] {
    bar->Attach(left, false);
    bar->Attach(left, false);  // twice: still adjusted once per move
    bar->Attach(label, true);
  });
  show();
  bar->Reposition(247);
  EXPECT_EQ(left->geometry(), QRect(20, 146, 220, 215));
  EXPECT_EQ(label->geometry(), QRect(320, 20, 80, 20));     // shifted, same size
  EXPECT_EQ(right->geometry(), QRect(240, 146, 300, 215));  // beside the bar, not attached
}

TEST_F(SplitterTest, ChainedBarsAndResizedChildrenFollowTheirLocks) {
  auto* lower = new QRXWindowSplitter(&window);
  lower->setGeometry(240, 250, 300, 8);
  QWidget* inside = control(right, {10, 10, 280, 20});
  SetLocks(inside, LockLeft | LockTop | LockRight);
  QObject::connect(bar, &QRXWindowSplitter::Open, [&] {
    bar->Attach(left, false);
    bar->Attach(right, false);
    bar->Attach(lower, false);
  });
  show();
  bar->Reposition(257);
  EXPECT_EQ(lower->geometry(), QRect(270, 250, 270, 8));
  EXPECT_EQ(inside->geometry(), QRect(10, 10, 250, 20));
  EXPECT_FALSE(lower->IsVertical());
}

TEST_F(SplitterTest, DisabledOrHiddenBars) {
  show();
  bar->setEnabled(false);
  bar->Reposition(300);
  EXPECT_EQ(bar->x(), 227);
  mouse(bar, QEvent::MouseButtonPress, {3, 100}, Qt::LeftButton);
  mouse(bar, QEvent::MouseMove, {40, 100}, Qt::LeftButton);
  EXPECT_EQ(bar->x(), 227);
  EXPECT_TRUE(moves().isEmpty());
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(bar, &enter);
  EXPECT_FALSE(bar->testAttribute(Qt::WA_SetCursor));

  bar->setEnabled(true);
  bar->hide();  // hidden: no drag by the mouse, but Reposition still moves it
  bar->Reposition(300);
  EXPECT_EQ(bar->x(), 300);
}

}  // namespace
