// The decisions of the grid control, kept apart from Qt so that they can be
// checked without pixels: how an alignment code reads, whether a click is a
// double click and what a cell click does, which layers paint a cell's
// background, where Return and Escape leave the editing and the selection,
// where dragged rows land, and whether a deletion of lines asks, deletes or
// keeps. CommonListBox gathers the state, calls these and carries out the
// answer.
#pragma once

#include "grid/GridTypes.h"

#include <QString>
#include <optional>
#include <vector>

namespace GridDecisions {

// ---------------------------------------------------------------- layout

// The platform alignment of a column code ("L"/"ALIGNLEFT" 1, "C"/"ALIGNCENTER"
// 2, "R"/"ALIGNRIGHT" 3, "D"/"ALIGNDECIMAL" 4, any case); none for an empty or
// unknown code, which leaves the column as laid out.
std::optional<int> alignmentFromCode(const QString& code);

// What a cell shows of its text, and all a paint or a width measures: the
// first line, cut to kShownCharacters, so that a cell holding a megabyte
// costs what one line does. A text cut at a line end or at the limit ends
// in "…" (cut says so).
constexpr qsizetype kShownCharacters = 400;
QString shownCellLine(const QString& text, bool* cut = nullptr);

// ---------------------------------------------------------------- clicks

// A click is the second of a double click when it comes within the interval
// (ticks) after the last click that reached the holder, on that click's cell.
bool isDoubleClick(qint64 now, qint64 lastClickTime, qint64 interval, qint64 row, qint64 column, qint64 lastClickRow,
                   qint64 lastClickColumn);

struct CellClickState {
  bool doubleClick = false;
  bool commandDown = false;
  bool shiftDown = false;
  bool multipleSelection = false;  // the grid allows several selected rows
  bool selectOneCell = false;      // cell-selection mode
  bool hasCombobox = false;        // an editor was prepared by the mouse-down
  bool hasPopupMenu = false;
};

enum class CellClickAction {
  DoubleClick,     // CellDoubleClic when raisesCellDoubleClic, then the holder's CellClick
  ToggleCell,      // consumed: Command-click in cell-selection mode
  ExtendCells,     // consumed: Shift-click in cell-selection mode
  PlaceCombobox,   // consumed
  PlacePopupMenu,  // consumed
  SelectOneCell,   // consumed: the cell becomes the only selected cell
  PassToHolder,    // the holder's CellClick decides
};

CellClickAction decideCellClick(const CellClickState& state);
// Whether a consumed click leaves the holder and the click time alone.
bool consumesClick(CellClickAction action);
// On a double click, CellDoubleClic is raised in cell-selection mode, or
// when exactly one row is selected.
bool raisesCellDoubleClic(bool selectOneCell, qint64 selectedRowCount);

// ---------------------------------------------------------------- painting

struct CellBackgroundState {
  qint64 row = 0;
  bool locked = false;  // drawing lock
  bool alternateRows = true;
  GridColor alternateColor = kAlternateRowColor;
  bool greyRows = false;
  bool isGreyRow = false;  // the row is listed among the grey rows
  GridColor cellBackground = kGridWhite;
  bool cellSelected = false;     // cell-selection mode and the cell is selected
  GridColor selectionColor = 0;  // the system's selected-control colour
};

struct CellBackgroundPlan {
  std::vector<GridColor> fills;  // painted in order, each over the previous
  bool raiseHolder = false;      // CellBackgroundPaint goes to the holder
  bool handled = false;          // the platform's own background is not drawn
};

CellBackgroundPlan planCellBackground(const CellBackgroundState& state);

// The colour the cell text is drawn in: the cell's own text colour unless it
// is 0 or drawing is locked, else the platform's.
GridColor cellTextColor(bool locked, GridColor cellColour, GridColor platformColour);

// ---------------------------------------------------------------- keys

// What Return does in an edited cell.
struct ReturnKeyPlan {
  enum Kind { NotHandled, EndEditing, EditNext } kind = NotHandled;
  enum Raise { RaiseNothing, RaiseAddAtEnd, RaiseAddAfterCurrent } raise = RaiseNothing;
  qint64 row = -1;  // EditNextCell from (row, column)...
  qint64 column = -1;
  bool fromLastRow = false;  // ...or from the last row, taken after the raise
};

ReturnKeyPlan planReturnKey(qint64 action, bool keepColumn, qint64 row, qint64 column);

// The row selected after Escape in a cell of `row`: one row up unless the
// edited row is the last one or no row is selected.
qint64 selectionAfterEscape(qint64 row, qint64 rowCount, qint64 selectedIndex);

// ---------------------------------------------------------------- reordering

// Where a reorder drop puts the dragged rows, as the row they are inserted
// before (0..rowCount): the row under the pointer when the pointer is on
// its upper half, the next one on its lower half, the end below the rows
// (rowUnder -1).
qint64 reorderInsertion(qint64 rowUnder, bool lowerHalf, qint64 rowCount);

struct ReorderPlan {
  // The row the first dragged row lands on once the rows left behind have
  // closed up: what DragReorderRows hands the holder.
  qint64 newPosition = -1;
  std::vector<qint64> order;  // order[i]: the present row shown at i afterwards
};

// The dragged rows (in any order; repeats and rows outside the grid are
// ignored) land together, in their present order, before the row
// `insertion`. None when no row would change place, or nothing is dragged.
std::optional<ReorderPlan> planReorder(std::vector<qint64> rows, qint64 insertion, qint64 rowCount);

// ---------------------------------------------------------------- deletion

struct DeletionDecision {
  enum Kind { Keep, Delete, Ask } kind = Keep;
  qint64 selectedCount = 0;  // for the question's wording
};

// preference: the "QRXDeleteRecordAction" value when the preference exists.
DeletionDecision decideDeletion(std::optional<qint64> preference, qint64 selectedCount);
// The question asked before deleting: `one` for a single record, else
// start + count + records + " ?" ("Delete the 3 Records ?").
QString deletionQuestion(qint64 selectedCount, const QString& one, const QString& start, const QString& records);

// ---------------------------------------------------------------- printing

// The layout of a printed grid on pages of W × H units (points). With fit,
// columns totalling T units are scaled to the page width (hf = W / T) and
// the heights by vf = W × hf / H. Heights of 0 (the holder's answer, or
// none) take the defaults 12 for a line and 15 for the header and footer.
struct PrintLayout {
  double hf = 1.0;
  double vf = 1.0;
  qint64 lineHeight = 0;
  qint64 headerHeight = 0;
  qint64 footerHeight = 0;
  qint64 linesPerPage = 0;
  qint64 pageCount = 0;
  bool printable() const { return pageCount >= 1 && linesPerPage >= 1; }
};

PrintLayout planPrintLayout(double pageWidth, double pageHeight, qint64 totalColumnsWidth, bool fitToPageWidth,
                            qint64 rowHeight, qint64 headerHeight, qint64 footerHeight, qint64 rowCount);

}  // namespace GridDecisions
