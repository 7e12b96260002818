// The report grid's decisions (see ReportGridDecisions.h).
#include "print/ReportGridDecisions.h"

#include <QPainter>

namespace qrxprint {

namespace {

using Window = WindowParamAutomaticReport;

// Works out what the report grid paints, exchanges, selects and offers in menus, from plain values
// passed in by the caller. Nothing is remembered here between calls: a column drag's one piece of
// state, exchangeDone, belongs to the caller and must be passed to every step of the same drag.
// Marks lists may be shorter than the grid, as an index outside them counts as unmarked.
bool markedAt(const QList<bool>& marks, qint64 index) { return index >= 0 && index < marks.size() && marks.at(index); }

platform::MenuItem item(const QString& text) {
  platform::MenuItem entry;
  entry.text = text;
  return entry;
}

}  // namespace

QString footerMarks(const LRPiedProperties& flags) {
  QString marks;
  if (flags.sum) marks += QStringLiteral("\u2211 ");
  if (flags.mean) marks += QStringLiteral("\u00F1 ");
  if (flags.count) marks += QStringLiteral("n ");
  if (flags.minimum) marks += QStringLiteral("min ");
  if (flags.maximum) marks += QStringLiteral("max ");
  return marks;
}

ReportCellPaint planReportCell(const ReportCellState& cell, const QList<bool>& columnInvisible,
                               const QList<bool>& rowInvisible, const QColor& highlight) {
  ReportCellPaint paint;
  // Entry c - 1 marks report column c: the caption column has none.
  if (cell.column >= 1 && markedAt(columnInvisible, cell.column - 1)) paint.fills.push_back(kInvisibleGrey);
  if (markedAt(rowInvisible, cell.row)) paint.fills.push_back(kInvisibleGrey);
  if (cell.selected) paint.fills.push_back(highlight);
  if (cell.row < cell.rowCount && cell.tagged) paint.marks = footerMarks(cell.flags);
  return paint;
}

std::optional<std::pair<qint64, qint64>> columnDragStep(bool onBoundary, qint64 dragged, qint64 afterColumn,
                                                        qint64 columnCount, bool& exchangeDone) {
  if (!onBoundary) {
    // Leaving the boundary arms the next exchange; without this a drag could exchange columns only
    // once.
    exchangeDone = false;
    return std::nullopt;
  }
  if (exchangeDone) return std::nullopt;
  // The boundary right of the dragged column means its right neighbour;
  // past the last column, the last one.
  qint64 target = afterColumn == dragged ? dragged + 1 : afterColumn;
  // With 4 columns, dragging column 3 to its own right edge gives target 4, cut to 3; that equals
  // the dragged column, so nothing is exchanged.
  if (target > columnCount - 1) target = columnCount - 1;
  // Set before the checks below, so a boundary that yields no exchange is also spent until the
  // pointer leaves it.
  exchangeDone = true;
  // The caption column holds the rows' captions, not a field: it never
  // trades places with a report column.
  if (dragged < 1 || target < 1 || dragged >= columnCount || target == dragged) return std::nullopt;
  // Dragging column 2 gives (2, 3) at its own right edge and (2, 1) at the right edge of column 1.
  return std::make_pair(dragged, target);
}

QPixmap columnDragPicture(int columnWidth, int gridHeight, int headerHeight, const QString& heading,
                          const QFont& font) {
  if (columnWidth <= 0 || gridHeight <= 0) return QPixmap();
  // The outline starts at pixel 1, so a column 80 wide has its right edge on pixel 80, which needs
  // a picture 81 wide.
  QPixmap picture(columnWidth + 1, gridHeight + 1);
  picture.fill(Qt::transparent);
  QPainter g(&picture);
  g.setPen(Qt::black);
  g.setFont(font);
  g.drawRect(1, 1, columnWidth - 1, gridHeight - 1);
  g.drawText(5, headerHeight - 5, heading);
  return picture;
}

std::optional<qint64> draggedColumnIndex(const QByteArray& coln) {
  const qsizetype comma = coln.indexOf(',');
  const QByteArray number = comma < 0 ? coln : coln.left(comma);
  // Nine digits at most keep the number below one billion, so the conversion cannot overflow.
  // "12,Name" gives 12, while ",Name" gives none.
  if (number.isEmpty() || number.size() > 9) return std::nullopt;
  // Checked by hand because toLongLong would also accept a sign or surrounding spaces.
  for (char c : number)
    if (c < '0' || c > '9') return std::nullopt;
  return number.toLongLong();
}

QList<QPoint> clickedCells(qint64 row, qint64 column, qint64 columnCount) {
  QList<QPoint> cells;
  if (column != 0) {
    cells << QPoint(static_cast<int>(row), static_cast<int>(column));
    return cells;
  }
  for (qint64 c = 0; c < columnCount; ++c) cells << QPoint(static_cast<int>(row), static_cast<int>(c));
  return cells;
}

bool isReportDoubleClick(bool earlierClick, qint64 now, qint64 last, qint64 interval) {
  // With an interval of 400 and the earlier click at 1000, a click at 1399 is a double click and
  // one at 1400 is not.
  return earlierClick && now - last < interval;
}

std::vector<platform::MenuItem> reportCellMenu(qint64 row, qint64 column, qint64 columnCount) {
  if (column < 0 || column >= columnCount || row < Window::kHeaderRow || row > Window::kFooterRow) return {};
  if (column == 0) return {item(Window::kLRInvisibleRow())};
  const platform::MenuItem separator = item(QStringLiteral("-"));
  std::vector<platform::MenuItem> menu;
  if (row == Window::kFooterRow) {
    for (const QString& text :
         {Window::kLRSum(), Window::kLRMean(), Window::kLRCount(), Window::kLRMinimum(), Window::kLRMaximum()})
      menu.push_back(item(text));
    menu.push_back(separator);
  }
  // The footer menu ends up with ten entries, separators included, and the other rows' menus with
  // four.
  menu.push_back(item(row == Window::kBodyRow ? Window::kLRFormat() : Window::kLRChangevalue()));
  menu.push_back(separator);
  menu.push_back(item(Window::kLRDeleteColumn()));
  menu.push_back(item(Window::kLRInvisible()));
  return menu;
}

}  // namespace qrxprint
