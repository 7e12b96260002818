// The report grid's decisions as plain functions, so that they are tested
// without a window: how a cell's background is painted (invisible marks,
// the cell selection, the footer flags' marks), which columns a column drag
// exchanges at a boundary, which cells a click selects, whether a click is
// a double click, and each cell's menu. The window's handlers
// (WindowParamAutomaticReport_grid.cpp and _clicks.cpp) apply them.
#pragma once

#include "platform/Services.h"
#include "print/WindowParamAutomaticReport.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace qrxprint {

// The grey of invisible columns and rows, the colour and size of the
// footer marks and where their baseline lies in the cell.
inline const QColor kInvisibleGrey(246, 246, 246);
inline const QColor kFooterMarkColour(127, 0, 127);
inline constexpr int kFooterMarkSize = 14;
inline constexpr int kFooterMarkX = 5;
inline constexpr int kFooterMarkBaseline = 20;

// "∑ ", "ñ ", "n ", "min ", "max " for the flags that are set, in that order.
QString footerMarks(const LRPiedProperties& flags);

struct ReportCellState {
  qint64 row = 0;
  qint64 column = 0;
  qint64 rowCount = 0;
  bool selected = false;
  bool tagged = false;  // the cell holds a tag (only footer cells do)
  LRPiedProperties flags;
};

struct ReportCellPaint {
  std::vector<QColor> fills;  // painted in order, each over the whole cell
  QString marks;              // the footer marks; empty: none drawn
  bool painted() const { return !fills.empty() || !marks.isEmpty(); }
};

// An invisible column greys its report cells (never the caption column's),
// an invisible row every cell of it; the highlight goes over the grey.
ReportCellPaint planReportCell(const ReportCellState& cell, const QList<bool>& columnInvisible,
                               const QList<bool>& rowInvisible, const QColor& highlight);

// One step of a column drag over the grid. onBoundary: the pointer is on a
// column's right edge in the heading, afterColumn that column. Answers the
// two columns to exchange, if any, and keeps exchangeDone: one exchange on
// arriving at a boundary, none while resting on it. The caption column is
// never exchanged.
std::optional<std::pair<qint64, qint64>> columnDragStep(bool onBoundary, qint64 dragged, qint64 afterColumn,
                                                        qint64 columnCount, bool& exchangeDone);

// The picture of a column drag: the column's outline, as high as the
// grid, in black, its heading text at x 5 on the baseline 5 above the
// heading's bottom; transparent elsewhere.
QPixmap columnDragPicture(int columnWidth, int gridHeight, int headerHeight, const QString& heading, const QFont& font);

// The index a "COLN" text names (the number before its first comma); none
// when that is no plain decimal number.
std::optional<qint64> draggedColumnIndex(const QByteArray& coln);

// The cells a single click selects: the whole row from the caption column,
// else the one cell; each point is (row, column).
QList<QPoint> clickedCells(qint64 row, qint64 column, qint64 columnCount);

// Whether a click at now follows the earlier one (at last) within the
// interval, strictly; never for the first click of the window.
bool isReportDoubleClick(bool earlierClick, qint64 now, qint64 last, qint64 interval);

// The menu of a cell, top to bottom; empty for a column outside the grid
// and for rows outside 0 to 2. Items carry their text only ("-": a
// separator), and are recognised by it.
std::vector<platform::MenuItem> reportCellMenu(qint64 row, qint64 column, qint64 columnCount);

}  // namespace qrxprint
