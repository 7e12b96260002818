// Control geometry: coordinates in the holder, parents, Resize by the
// lock flags, and the locks followed when a window is resized.
#include "appbase/ControlGeometry.h"

#include <QApplication>
#include <QFrame>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace WksUITools;

namespace {

// Builds small widget trees and checks the places and parents reported for them, then how children
// move or stretch when what they sit in changes size. Each widget gets its rectangle and locks
// together, so an expected result is the starting rectangle plus the change in size. Resize() is
// checked straight after the call, while a resize of the window itself is checked once the window
// has been shown or events have been processed.
QWidget* control(QWidget* parent, QRect geometry, Locks locks) {
  auto* w = new QWidget(parent);
  Place(w, geometry.x(), geometry.y(), geometry.width(), geometry.height(), locks);
  return w;
}

TEST(ControlGeometryTest, PlacesAreMeasuredInTheHolder) {
  QWidget window;
  window.resize(400, 300);
  window.move(120, 80);
  QWidget* frame = control(&window, {10, 20, 200, 150}, LockLeft | LockTop);
  QWidget* inner = control(frame, {5, 7, 50, 30}, LockLeft | LockTop);
  EXPECT_EQ(CtrlLeft(&window), 120);
  EXPECT_EQ(CtrlTop(&window), 80);
  EXPECT_EQ(CtrlParent(&window), nullptr);
  // The frame's offset is added to the control's own: 10 + 5 = 15 across and 20 + 7 = 27 down.
  EXPECT_EQ(CtrlLeft(inner), 15);
  EXPECT_EQ(CtrlTop(inner), 27);
  EXPECT_EQ(CtrlWidth(inner), 50);
  EXPECT_EQ(CtrlHeight(inner), 30);
  EXPECT_EQ(CtrlParent(inner), frame);
  EXPECT_EQ(CtrlParent(frame), nullptr);  // directly on its window

  CtrlSetLeft(inner, 40);
  CtrlSetTop(inner, 30);
  // The setters take holder coordinates and subtract the frame's offset: 40 - 10 = 30 and 30 - 20
  // = 10.
  EXPECT_EQ(inner->pos(), QPoint(30, 10));
  CtrlSetLeft(&window, 10);
  EXPECT_EQ(window.x(), 10);

  // A container control is the holder of what it holds.
  SetContainerControl(frame);
  // Nothing has moved; the same place is now measured from frame, so the window offset of 10 drops
  // out of 40.
  EXPECT_EQ(CtrlLeft(inner), 30);
  EXPECT_EQ(CtrlParent(inner), nullptr);
  EXPECT_EQ(Holder(inner), frame);
  EXPECT_EQ(Holder(frame), &window);

  QObject plain;
  EXPECT_EQ(CtrlLeft(&plain), 0);
  EXPECT_EQ(CtrlHeight(&plain), 0);
  EXPECT_EQ(CtrlParent(&plain), nullptr);
  CtrlSetLeft(&plain, 5);  // nothing to do
  EXPECT_EQ(CtrlLeft(nullptr), 0);
}

TEST(ControlGeometryTest, HolderControlsInIndexOrderWithoutLookingIntoContainers) {
  QWidget window;
  QWidget* a = new QWidget(&window);
  QWidget* a1 = new QWidget(a);
  QWidget* b = new QWidget(&window);
  SetContainerControl(b);
  new QWidget(b);  // belongs to the container
  QWidget* c = new QWidget(&window);
  // The order is depth first, so a1 comes before b. The container b is listed itself, but its
  // child is not.
  EXPECT_EQ(HolderControls(&window), (QList<QWidget*>{a, a1, b, c}));
}

TEST(ControlGeometryTest, ResizeMovesAndStretchesChildrenByTheirLocks) {
  QWidget window;
  QWidget* box = control(&window, {0, 0, 200, 100}, LockLeft | LockTop);
  QWidget* rightOnly = control(box, {150, 10, 40, 20}, LockRight);
  QWidget* stretch = control(box, {10, 10, 100, 20}, LockLeft | LockRight);
  QWidget* leftOnly = control(box, {10, 40, 30, 20}, LockLeft | LockTop);
  QWidget* tall = control(box, {10, 65, 30, 30}, LockTop | LockBottom);
  QWidget* grandchild = control(tall, {2, 20, 10, 5}, LockBottom);

  Resize(box, 230, 100);
  EXPECT_EQ(box->size(), QSize(230, 100));
  // The box grew by 30: a right lock alone moves the control from 150 to 180 and keeps its width.
  EXPECT_EQ(rightOnly->geometry(), QRect(180, 10, 40, 20));
  // Locked on both sides, the left edge stays and the width takes the 30: 100 becomes 130.
  EXPECT_EQ(stretch->geometry(), QRect(10, 10, 130, 20));
  EXPECT_EQ(leftOnly->geometry(), QRect(10, 40, 30, 20));

  Resize(box, 230, 120);
  EXPECT_EQ(tall->geometry(), QRect(10, 65, 30, 50));
  // The change is passed down: tall grew by 20, so its bottom-locked child moves from 20 to 40.
  EXPECT_EQ(grandchild->geometry(), QRect(2, 40, 10, 5));
  EXPECT_EQ(stretch->geometry(), QRect(10, 10, 130, 20));  // not locked at the bottom

  // The same size again changes nothing, and a later real resize event does
  // not apply the change a second time.
  Resize(box, 230, 120);
  QApplication::processEvents();
  EXPECT_EQ(rightOnly->geometry(), QRect(180, 10, 40, 20));
  EXPECT_EQ(tall->geometry(), QRect(10, 65, 30, 50));
}

TEST(ControlGeometryTest, PagePanelsLayOutTheirOwnChildren) {
  QWidget window;
  auto* tabs = new QTabWidget(&window);
  Place(tabs, 0, 0, 200, 150, LockLeft | LockTop);
  QWidget* inside = control(tabs, {10, 40, 50, 50}, LockAll);
  Resize(tabs, 260, 190);
  EXPECT_EQ(tabs->size(), QSize(260, 190));
  // In an ordinary parent LockAll would have stretched this to 110 by 90; a tab widget's children
  // are left alone.
  EXPECT_EQ(inside->geometry(), QRect(10, 40, 50, 50));
}

TEST(ControlGeometryTest, ChildrenFollowTheUserResizingTheWindow) {
  QWidget window;
  window.resize(300, 200);
  QWidget* list = control(&window, {10, 10, 280, 150}, LockAll);
  QWidget* ok = control(&window, {230, 170, 60, 20}, LockRight | LockBottom);
  QWidget* note = control(&window, {10, 170, 100, 20}, LockLeft | LockBottom);
  window.resize(400, 260);  // while hidden: applied when the window shows
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The window grew by 100 and 60, so 280 by 150 becomes 380 by 210.
  EXPECT_EQ(list->geometry(), QRect(10, 10, 380, 210));
  EXPECT_EQ(ok->geometry(), QRect(330, 230, 60, 20));
  EXPECT_EQ(note->geometry(), QRect(10, 230, 100, 20));
  window.resize(350, 240);
  QApplication::processEvents();
  // Shrinking works the same way: 50 and 20 less than before give 330 by 190.
  EXPECT_EQ(list->geometry(), QRect(10, 10, 330, 190));
  EXPECT_EQ(ok->geometry(), QRect(280, 210, 60, 20));
}

}  // namespace
