// The automatic report window's grid as a control: the drags it takes,
// dropped fields becoming report columns, columns moved by dragging their
// headings, headings that never sort, the cells' backgrounds and the focus
// loss (see WindowParamAutomaticReport.h; the decisions are plain functions
// in print/ReportGridDecisions.h).
#include "print/WindowParamAutomaticReport.h"

#include "grid/CommonListBox.h"
#include "platform/DragItems.h"
#include "print/ReportGridDecisions.h"
#include "util/GridGeometry.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>

namespace {

const QByteArray kFieldType = QByteArrayLiteral("FILD");
const QByteArray kColumnType = QByteArrayLiteral("COLN");

// A point of the grid in the heading's own terms: x from the left edge of
// column 0 (scrolled columns included), y from the heading's top. The grid's
// frame and scrolling would otherwise shift every boundary the hit tests
// find.
QPoint inHeading(const CommonListBox& grid, qint64 x, qint64 y) {
  const QHeaderView* header = grid.horizontalHeader();
  return QPoint(static_cast<int>(x) - header->x() + header->offset(), static_cast<int>(y) - header->y());
}

}  // namespace

// ------------------------------------------------------------------ opening

void WindowParamAutomaticReport::ListReport_Open(CommonListBox& grid) {
  for (const char* type : {"TABL", "NBDR", "FILD", "COLN"}) grid.AcceptRawDataDrop(QString::fromLatin1(type));
  LRRowIsInvisible << false << false << false;
}

// -------------------------------------------------------------------- drags

bool WindowParamAutomaticReport::ListReport_DragEnter(CommonListBox&, const QMimeData& data, Qt::DropAction) {
  const std::optional<platform::DragItems> items = platform::readDragItems(data);
  if (!items) return true;
  for (const platform::DragItem& item : *items) {
    if (item.has(kFieldType)) return false;
    // Qt sends the moves of a drag only after its entry was accepted: the
    // column drag this window runs must enter to exchange anything.
    if (item.has(kColumnType) && mColumnDragRunning) return false;
  }
  return true;
}

bool WindowParamAutomaticReport::ListReport_DragOver(CommonListBox& grid, qint64 x, qint64 y, const QMimeData& data,
                                                     Qt::DropAction) {
  const std::optional<platform::DragItems> items = platform::readDragItems(data);
  if (!items) return true;
  bool refuse = true;
  for (const platform::DragItem& item : *items) {
    if (item.has(kFieldType)) refuse = false;
    if (!item.has(kColumnType)) continue;
    refuse = false;
    const std::optional<qint64> dragged = qrxprint::draggedColumnIndex(item.value(kColumnType));
    if (!dragged) continue;
    const QPoint at = inHeading(grid, x, y);
    const bool onBoundary = Utilitaires::IsMouseBetweenColumns(&grid, at.x(), at.y());
    const qint64 after = onBoundary ? Utilitaires::MouseAfterColumn(&grid, at.x(), at.y()) : -1;
    if (const auto exchange = qrxprint::columnDragStep(onBoundary, *dragged, after, grid.ColumnCount(), exchange_done))
      exchangeReportColumns(grid, exchange->first, exchange->second);
  }
  return refuse;
}

// A report column moves whole: its texts, heading and width (the grid's
// exchange), and with them its footer flags (the footer cell's tag) and its
// invisible mark, so that a sum chosen for a column is still that column's
// after the move.
void WindowParamAutomaticReport::exchangeReportColumns(CommonListBox& grid, qint64 a, qint64 b) {
  if (a == b || a < 1 || b < 1 || a >= grid.ColumnCount() || b >= grid.ColumnCount()) return;
  Utilitaires::ExchangeColumns(&grid, a, b);
  for (qint64 r = 0; r < grid.RowCount(); ++r) {
    const QVariant tag = grid.CellTag(r, a);
    grid.setCellTag(r, a, grid.CellTag(r, b));
    grid.setCellTag(r, b, tag);
  }
  if (a - 1 < LRColumnIsInvisible.size() && b - 1 < LRColumnIsInvisible.size())
    LRColumnIsInvisible.swapItemsAt(a - 1, b - 1);
  redrawReport();
}

void WindowParamAutomaticReport::ListReport_DropObject(CommonListBox&, const QMimeData& data, Qt::DropAction) {
  const std::optional<platform::DragItems> items = platform::readDragItems(data);
  if (!items) return;
  QStringList fields;
  for (const platform::DragItem& item : *items)
    if (item.has(kFieldType)) fields << QString::fromUtf8(item.value(kFieldType));
  for (const QString& field : fields) AppendColumn(field);
}

// ------------------------------------------------------------------ heading

bool WindowParamAutomaticReport::ListReport_SortColumn(CommonListBox& grid, qint64) {
  grid.markSorted(-1, Qt::AscendingOrder);
  grid.horizontalHeader()->setSortIndicatorShown(false);
  return true;
}

bool WindowParamAutomaticReport::ListReport_MouseDown(CommonListBox& grid, qint64 x, qint64 y) {
  const QPoint at = inHeading(grid, x, y);
  if (at.y() < 0 || at.y() > grid.headerHeight()) return false;
  if (Utilitaires::IsMouseBetweenColumns(&grid, at.x(), at.y())) return false;
  // Right of the last column, and over the caption column, lies no report
  // column to drag.
  return Utilitaires::HeadingFromY(&grid, at.x()) >= 1;
}

void WindowParamAutomaticReport::ListReport_MouseDrag(CommonListBox& grid, qint64 x, qint64 y) {
  if (mColumnDragRunning) return;
  const QPoint at = inHeading(grid, x, y);
  const qint64 c = Utilitaires::HeadingFromY(&grid, at.x());
  if (c < 1) return;
  const qint64 left = Utilitaires::HeaderLeft(&grid, c);
  const QString heading = grid.Heading(c);
  const QPixmap picture = qrxprint::columnDragPicture(static_cast<int>(grid.ColumnActualWidth(c)), grid.height(),
                                                      static_cast<int>(grid.headerHeight()), heading,
                                                      grid.horizontalHeader()->font());
  platform::DragItem item;
  item.set(kColumnType, QByteArray::number(c) + ',' + heading.toUtf8());
  auto* data = new QMimeData;
  platform::writeDragItems(*data, {item});
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  if (!picture.isNull()) {
    drag->setPixmap(picture);
    // The picture lies over the column, the pointer where it pressed.
    drag->setHotSpot(QPoint(at.x() - static_cast<int>(left), static_cast<int>(y)));
  }
  exchange_done = false;
  mColumnDragRunning = true;
  const QPointer<WindowParamAutomaticReport> alive(this);
  platform::runDrag(drag, Qt::MoveAction, Qt::MoveAction);
  if (alive) mColumnDragRunning = false;
}

// ----------------------------------------------------------------- painting

bool WindowParamAutomaticReport::ListReport_CellBackgroundPaint(CommonListBox& grid, GridGraphics& g, qint64 row,
                                                                qint64 column) {
  qrxprint::ReportCellState cell;
  cell.row = row;
  cell.column = column;
  cell.rowCount = grid.RowCount();
  cell.selected = isLRCellSelected(row, column);
  const QVariant tag = row < grid.RowCount() ? grid.CellTag(row, column) : QVariant();
  cell.tagged = tag.isValid();
  cell.flags = LRPiedProperties::fromTag(tag);
  const QPalette::ColorGroup group = grid.isActiveWindow() ? QPalette::Active : QPalette::Inactive;
  const qrxprint::ReportCellPaint paint = qrxprint::planReportCell(cell, LRColumnIsInvisible, LRRowIsInvisible,
                                                                   grid.palette().color(group, QPalette::Highlight));
  const QRect whole(0, 0, g.Width, g.Height);
  for (const QColor& fill : paint.fills) g.g.fillRect(whole, fill);
  if (!paint.marks.isEmpty()) {
    g.g.save();
    QFont font = g.g.font();
    font.setPixelSize(qrxprint::kFooterMarkSize);
    g.g.setFont(font);
    g.g.setPen(qrxprint::kFooterMarkColour);
    g.g.drawText(qrxprint::kFooterMarkX, qrxprint::kFooterMarkBaseline, paint.marks);
    g.g.restore();
  }
  return paint.painted();
}

bool WindowParamAutomaticReport::isLRCellSelected(qint64 row, qint64 column) const {
  for (const QPoint& cell : LRSelectedCells)
    if (cell.x() == row && cell.y() == column) return true;
  return false;
}

// -------------------------------------------------------------------- focus

void WindowParamAutomaticReport::ListReport_LostFocus(CommonListBox&) {
  // The focus leaving with the window (the cell's prompt, a popup menu,
  // another window in front) only deactivates it: the grid keeps its cells.
  const QWidget* now = QApplication::focusWidget();
  if (!isActiveWindow() || (now != nullptr && now->window() != window())) return;
  LRSelectedCells.clear();
  redrawReport();
}

void WindowParamAutomaticReport::redrawReport() {
  update();
  if (CommonListBox* grid = ListReport()) grid->viewport()->update();
}

// ------------------------------------------------------------ grid's events

void WindowParamAutomaticReport::Open(CommonListBox& grid) { ListReport_Open(grid); }

bool WindowParamAutomaticReport::DragEnter(CommonListBox& grid, const QMimeData& data, Qt::DropAction action) {
  return ListReport_DragEnter(grid, data, action);
}

bool WindowParamAutomaticReport::DragOver(CommonListBox& grid, qint64 x, qint64 y, qint64, qint64,
                                          const QMimeData& data, Qt::DropAction action) {
  return ListReport_DragOver(grid, x, y, data, action);
}

void WindowParamAutomaticReport::DropObject(CommonListBox& grid, qint64, qint64, qint64, qint64, const QMimeData& data,
                                            Qt::DropAction action) {
  ListReport_DropObject(grid, data, action);
}

bool WindowParamAutomaticReport::SortColumn(CommonListBox& grid, qint64 column) {
  return ListReport_SortColumn(grid, column);
}

bool WindowParamAutomaticReport::MouseDown(CommonListBox& grid, qint64 x, qint64 y) {
  return ListReport_MouseDown(grid, x, y);
}

void WindowParamAutomaticReport::MouseDrag(CommonListBox& grid, qint64 x, qint64 y) {
  ListReport_MouseDrag(grid, x, y);
}

bool WindowParamAutomaticReport::CellBackgroundPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column) {
  return ListReport_CellBackgroundPaint(grid, g, row, column);
}

void WindowParamAutomaticReport::LostFocus(CommonListBox& grid) { ListReport_LostFocus(grid); }
