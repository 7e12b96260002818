// CommonListBox: drags and drops. Selected rows leave the grid in a drag
// the holder fills (DragRow); a drag of the types the holder registered
// reaches its DragEnter, DragOver and DropObject with the row and column
// under the pointer, over the rows and over the heading alike; the grid's
// own rows dropped back on it are reordered, the holder being asked first
// (DragReorderRows); and a press the holder claimed sends its moves to
// MouseDrag. Drags run through platform::runDrag, which tests replace.
#include "grid/CommonListBox.h"

#include "grid/GridDecisions.h"
#include "platform/DragItems.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <atomic>

namespace {

// A drag of a grid's rows carries, beside whatever the holder put in it, an
// item list naming the grid, so that the grid knows its own rows when they
// come back. Item lists of another process decode to nothing, so no other
// program can make a grid reorder its rows.
QString ownRowsMimeType() { return QStringLiteral("application/x-qrx-grid-rows"); }
const QByteArray kGridType = QByteArrayLiteral("GRID");

}  // namespace

quint64 CommonListBox::newDragSerial() {
  static std::atomic<quint64> next{1};
  return next++;
}

// ------------------------------------------------------------ set-up

void CommonListBox::setEnableDrag(bool on) {
  mEnableDrag = on;
  updateDragAndDrop();
}

void CommonListBox::setEnableDragReorder(bool on) {
  mEnableDragReorder = on;
  updateDragAndDrop();
}

bool CommonListBox::AcceptRawDataDrop(const QString& type) {
  const bool accepted = mDropTypes.acceptRawData(type);
  updateDragAndDrop();
  return accepted;
}

void CommonListBox::AcceptFileDrop(const QString& mimeType, const QString& extensions) {
  mDropTypes.acceptFiles(mimeType, extensions);
  updateDragAndDrop();
}

void CommonListBox::updateDragAndDrop() {
  // The view starts a drag (startDrag) once a press on a selected row
  // moves past the start distance.
  setDragEnabled(mEnableDrag || mEnableDragReorder);
  const bool drops = mEnableDragReorder || !mDropTypes.empty();
  setAcceptDrops(drops);
  viewport()->setAcceptDrops(drops);
  horizontalHeader()->viewport()->setAcceptDrops(drops);
}

// ------------------------------------------------------------ a claimed press

void CommonListBox::handleMouseDrag(qint64 x, qint64 y) { holder().MouseDrag(*this, x, y); }

// ------------------------------------------------------------ drags out

void CommonListBox::startDrag(Qt::DropActions) {
  // A press the grid or its holder consumed is no drag of rows.
  if (mPressConsumed || mPressRow < 0) return;
  handleDragRow(mPressRow);
}

bool CommonListBox::handleDragRow(qint64 row) {
  if (!mEnableDrag && !mEnableDragReorder) return false;
  const QList<qint64> rows = SelectedRows();
  if (rows.isEmpty()) return false;
  // The drag belongs to the grid and deletes itself once it has run.
  auto* drag = new QDrag(this);
  drag->setMimeData(new QMimeData);
  const bool holderDrags = mEnableDrag && holder().DragRow(*this, *drag, row);
  if (!holderDrags && !mEnableDragReorder) {
    delete drag;
    return false;
  }
  if (mEnableDragReorder) markOwnRows(*drag->mimeData());
  if (drag->pixmap().isNull()) {
    QPoint hotSpot;
    const QPixmap picture = rowDragPicture(rows.first(), &hotSpot);
    if (!picture.isNull()) {
      drag->setPixmap(picture);
      drag->setHotSpot(hotSpot);
    }
  }
  const QPointer<CommonListBox> alive(this);
  platform::runDrag(drag, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
  // The drag ended the press: a release the desktop still delivers must not
  // act on the rows (a multiple selection would shrink to one row).
  if (alive) mPressConsumed = true;
  return true;
}

// The band of the row as shown, the pointer where it pressed; nothing for a
// row scrolled out of sight.
QPixmap CommonListBox::rowDragPicture(qint64 row, QPoint* hotSpot) const {
  const int top = rowViewportPosition(static_cast<int>(row));
  const QRect band(0, top, viewport()->width(), rowHeight(static_cast<int>(row)));
  if (top < 0 || !band.intersects(viewport()->rect())) return QPixmap();
  *hotSpot = mPressPoint - band.topLeft();
  return viewport()->grab(band);
}

void CommonListBox::markOwnRows(QMimeData& data) const {
  platform::DragItem item;
  item.set(kGridType, QByteArray::number(mDragSerial));
  data.setData(ownRowsMimeType(), platform::encodeDragItems({item}));
}

bool CommonListBox::isOwnRowDrag(const QMimeData& data) const {
  if (!mEnableDragReorder || !data.hasFormat(ownRowsMimeType())) return false;
  const std::optional<platform::DragItems> items = platform::decodeDragItems(data.data(ownRowsMimeType()));
  return items && items->size() == 1 && items->front().value(kGridType) == QByteArray::number(mDragSerial);
}

// ------------------------------------------------------------ drops

void CommonListBox::dragEnterEvent(QDragEnterEvent* event) {
  routeDragEvent(event, viewport()->mapTo(this, event->position().toPoint()));
}

void CommonListBox::dragMoveEvent(QDragMoveEvent* event) {
  routeDragEvent(event, viewport()->mapTo(this, event->position().toPoint()));
}

void CommonListBox::dragLeaveEvent(QDragLeaveEvent* event) { routeDragEvent(event, QPoint()); }

void CommonListBox::dropEvent(QDropEvent* event) {
  routeDragEvent(event, viewport()->mapTo(this, event->position().toPoint()));
}

// One handling of a drag's events over the rows and over the heading.
bool CommonListBox::routeDragEvent(QEvent* event, const QPoint& inGrid) {
  if (event->type() == QEvent::DragLeave) {
    mDragTaken = false;
    setDropIndicator(-1);
    event->accept();
    return true;
  }
  auto* drop = static_cast<QDropEvent*>(event);
  const QMimeData* data = drop->mimeData();
  const bool own = data != nullptr && isOwnRowDrag(*data);
  if (event->type() == QEvent::DragEnter) {
    mDropRefusedHere = false;
    mDragTaken = data != nullptr &&
                 (own || (mDropTypes.accepts(*data) && !holder().DragEnter(*this, *data, drop->proposedAction())));
  }
  if (!mDragTaken || data == nullptr) {
    setDropIndicator(-1);
    drop->ignore();
  } else if (own) {
    routeOwnRowDrag(*drop, inGrid);
  } else {
    routeHolderDrag(*drop, inGrid);
  }
  return true;
}

// The grid's own rows, moving within it.
void CommonListBox::routeOwnRowDrag(QDropEvent& drop, const QPoint& inGrid) {
  if (drop.possibleActions() & Qt::MoveAction) drop.setDropAction(Qt::MoveAction);
  drop.accept();
  if (drop.type() == QEvent::DragEnter) return;
  const qint64 insertion = reorderInsertionAt(inGrid);
  if (drop.type() == QEvent::DragMove) {
    setDropIndicator(insertion);
    return;
  }
  mDragTaken = false;
  setDropIndicator(-1);
  reorderDroppedRows(insertion);
}

// A drag of a type the holder registered. A move follows every accepted
// enter at once, so DragOver waits for it.
void CommonListBox::routeHolderDrag(QDropEvent& drop, const QPoint& inGrid) {
  if (drop.type() == QEvent::DragEnter) {
    drop.acceptProposedAction();
    return;
  }
  const Utilitaires::CellCoordinates cell = cellAtGridPoint(inGrid);
  const QMimeData& data = *drop.mimeData();
  const Qt::DropAction action = drop.proposedAction();
  if (drop.type() == QEvent::DragMove) {
    mDropRefusedHere = holder().DragOver(*this, inGrid.x(), inGrid.y(), cell.Row, cell.Column, data, action);
    if (mDropRefusedHere)
      drop.ignore();
    else
      drop.acceptProposedAction();
    return;
  }
  mDragTaken = false;
  if (mDropRefusedHere) {
    drop.ignore();
    return;
  }
  drop.acceptProposedAction();
  holder().DropObject(*this, inGrid.x(), inGrid.y(), cell.Row, cell.Column, data, action);
}

// The row and column under a point of the grid: the heading has columns
// and no row.
Utilitaires::CellCoordinates CommonListBox::cellAtGridPoint(const QPoint& inGrid) const {
  const QHeaderView* header = horizontalHeader();
  if (header->isVisible() && header->geometry().contains(inGrid)) {
    const int column = header->logicalIndexAt(header->viewport()->mapFrom(this, inGrid));
    return Utilitaires::CellCoordinates{-1, column};
  }
  return Utilitaires::CellCoordinates{RowFromXY(inGrid.x(), inGrid.y()), ColumnFromXY(inGrid.x(), inGrid.y())};
}

// ------------------------------------------------------------ reordering

qint64 CommonListBox::reorderInsertionAt(const QPoint& inGrid) const {
  const QPoint inViewport = viewport()->mapFrom(this, inGrid);
  // Over the heading: before the first row shown.
  if (inViewport.y() < 0) return std::max(rowAt(0), 0);
  const int row = rowAt(inViewport.y());
  const bool lowerHalf = row >= 0 && inViewport.y() >= rowViewportPosition(row) + rowHeight(row) / 2;
  return GridDecisions::reorderInsertion(row, lowerHalf, RowCount());
}

void CommonListBox::reorderDroppedRows(qint64 insertion) {
  const QList<qint64> selected = SelectedRows();
  const std::optional<GridDecisions::ReorderPlan> plan = GridDecisions::planReorder(
      std::vector<qint64>(selected.cbegin(), selected.cend()), insertion, RowCount());
  if (!plan) return;
  const quint64 rowsBefore = mModel->rowChanges();
  const QPointer<CommonListBox> alive(this);
  if (holder().DragReorderRows(*this, plan->newPosition, -1) || !alive) return;
  // A holder that filled the grid anew has shown the order it keeps.
  if (mModel->rowChanges() != rowsBefore) return;
  mModel->reorderRows(plan->order);
}

void CommonListBox::setDropIndicator(qint64 insertion) {
  if (insertion == mDropInsertion) return;
  mDropInsertion = insertion;
  viewport()->update();
}

void CommonListBox::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  if (mDropInsertion < 0 || RowCount() == 0) return;
  // A line where the dragged rows would land: above the row they go
  // before, or under the last row.
  const qint64 last = RowCount() - 1;
  const int y = mDropInsertion <= last
                    ? rowViewportPosition(static_cast<int>(mDropInsertion))
                    : rowViewportPosition(static_cast<int>(last)) + rowHeight(static_cast<int>(last)) - 1;
  QPainter painter(viewport());
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.drawLine(0, y, viewport()->width(), y);
}
