// The report grid's tests share a shown report window over the music
// store's track table, its grid opened, with report columns [x]F1 … [x]Fn.
// The grid reads no database, so these tests run over SQLite only. The
// column drags of a shown grid, run as the desktop runs them, serve the
// print's tests as well.
#pragma once

#include "ReportTestSupport.h"

#include "grid/CommonListBox.h"
#include "platform/DragItems.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <functional>

namespace reporttest {

// Points of the grid's heading (in the header's viewport) and of the grid.
inline QPoint edgeInHeader(const CommonListBox& grid, qint64 column, int dx = 0) {
  const QHeaderView* header = grid.horizontalHeader();
  const int c = static_cast<int>(column);
  return QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) - 1 + dx, header->height() / 2);
}
inline QPoint middleInHeader(const CommonListBox& grid, qint64 column) {
  const QHeaderView* header = grid.horizontalHeader();
  const int c = static_cast<int>(column);
  return QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
}
inline QPoint headerToGrid(CommonListBox& grid, const QPoint& inHeader) {
  return grid.horizontalHeader()->viewport()->mapTo(&grid, inHeader);
}

// A drag event as the desktop sends it to the heading.
// at: in the heading's viewport, or in the rows' viewport with target.
inline bool sendDrag(CommonListBox& grid, QEvent::Type type, const QMimeData& data, const QPoint& at,
                     QWidget* target = nullptr) {
  if (target == nullptr) target = grid.horizontalHeader()->viewport();
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  if (type == QEvent::DragEnter) {
    QDragEnterEvent e(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
    return e.isAccepted();
  }
  if (type == QEvent::DragMove) {
    QDragMoveEvent e(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
    return e.isAccepted();
  }
  QDropEvent e(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &e);
  return e.isAccepted();
}

// Runs a column drag from the heading of a column: the press, a move past
// it, and while the drag runs, the pointer positions (in the header's
// viewport) sent as the desktop would, afterMove called after each. The
// number of drags that ran (1 when the press started one).
inline int runColumnDrag(CommonListBox& grid, qint64 column, const std::vector<QPoint>& path,
                         const std::function<void()>& afterMove = {}, bool* entered = nullptr) {
  int runs = 0;
  platform::installDragRunner([&](QDrag& drag, Qt::DropActions, Qt::DropAction) {
    ++runs;
    const bool in = sendDrag(grid, QEvent::DragEnter, *drag.mimeData(), path.front());
    if (entered) *entered = in;
    for (const QPoint& at : path) {
      sendDrag(grid, QEvent::DragMove, *drag.mimeData(), at);
      if (afterMove) afterMove();
    }
    sendDrag(grid, QEvent::Drop, *drag.mimeData(), path.back());
    return Qt::MoveAction;
  });
  const QPoint press = headerToGrid(grid, middleInHeader(grid, column));
  EXPECT_TRUE(grid.handleMouseDown(press.x(), press.y()));
  grid.handleMouseDrag(press.x() + 10, press.y());
  platform::installDragRunner({});
  return runs;
}

class ReportGridFixture : public ReportFixture {
protected:
  void SetUp() override {
    ReportFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    w = window(q("track t"), nullptr);
    w->show();
    grid = w->ListReport();
    ASSERT_TRUE(grid->isOpen());
  }
  void TearDown() override {
    platform::installDragRunner({});
    w.reset();
    ReportFixture::TearDown();
  }

  void columns(int n) {
    for (int k = 1; k <= n; ++k) w->AppendColumn(q("[x]F") + QString::number(k));
  }

  std::unique_ptr<WindowParamAutomaticReport> w;
  CommonListBox* grid = nullptr;
};

}  // namespace reporttest
