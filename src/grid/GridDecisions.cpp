// Decisions of the grid control (see GridDecisions.h).
#include "grid/GridDecisions.h"

#include <algorithm>
#include <cmath>

namespace GridDecisions {

// Each function here turns plain values, or a small state struct, into an answer or a plan that
// the caller carries out. Nothing is kept between calls and no widget is touched, so a result
// depends on the arguments alone. For a click, the answer of isDoubleClick belongs in the state
// given to decideCellClick, and consumesClick then sorts the resulting action. For a row drop,
// reorderInsertion gives the insertion point that planReorder expects.
std::optional<int> alignmentFromCode(const QString& code) {
  const QString upper = code.toUpper();
  if (upper == QLatin1String("L") || upper == QLatin1String("ALIGNLEFT")) return GridCodes::AlignLeft;
  if (upper == QLatin1String("R") || upper == QLatin1String("ALIGNRIGHT")) return GridCodes::AlignRight;
  if (upper == QLatin1String("C") || upper == QLatin1String("ALIGNCENTER")) return GridCodes::AlignCenter;
  if (upper == QLatin1String("D") || upper == QLatin1String("ALIGNDECIMAL")) return GridCodes::AlignDecimal;
  return std::nullopt;
}

QString shownCellLine(const QString& text, bool* cut) {
  // Only the characters that can be shown are looked at.
  const QStringView head = QStringView(text).left(kShownCharacters + 1);
  // head holds one character more than the limit, so that an exact fit can be told from an
  // overflow: 400 characters without a break are shown whole, 401 are cut.
  qsizetype end = head.size();
  for (qsizetype i = 0; i < head.size(); ++i)
    if (head[i] == u'\r' || head[i] == u'\n') {
      end = i;
      break;
    }
  // A line break counts as a cut even as the last character: "abc\n" gives end 3 of 4 and is shown
  // as "abc…".
  const bool shortened = end < text.size() || end > kShownCharacters;
  if (cut) *cut = shortened;
  if (!shortened) return text;
  // end can be 401 here, hence the min. The ellipsis comes on top of the limit.
  return head.left(std::min(end, kShownCharacters)).toString() + QChar(0x2026);
}

bool isDoubleClick(qint64 now, qint64 lastClickTime, qint64 interval, qint64 row, qint64 column, qint64 lastClickRow,
                   qint64 lastClickColumn) {
  // The bound is strict: with an interval of 30 after a click at 100, 129 still counts and 130
  // does not.
  return now - lastClickTime < interval && row == lastClickRow && column == lastClickColumn;
}

CellClickAction decideCellClick(const CellClickState& s) {
  // Tested first, so a modifier held during the second click changes nothing.
  if (s.doubleClick) return CellClickAction::DoubleClick;
  // Command is tested before Shift; both only act in a grid that allows
  // several rows, and only on the cell selection.
  if (s.commandDown && s.multipleSelection)
    return s.selectOneCell ? CellClickAction::ToggleCell : CellClickAction::PassToHolder;
  // In a grid without multiple selection both modifiers are ignored, and the click falls through
  // to the tests below.
  if (s.shiftDown && s.multipleSelection)
    return s.selectOneCell ? CellClickAction::ExtendCells : CellClickAction::PassToHolder;
  // A prepared editor wins over a popup menu, and both win over selecting the cell.
  if (s.hasCombobox) return CellClickAction::PlaceCombobox;
  if (s.hasPopupMenu) return CellClickAction::PlacePopupMenu;
  if (s.selectOneCell) return CellClickAction::SelectOneCell;
  return CellClickAction::PassToHolder;
}

bool consumesClick(CellClickAction action) {
  // Written by exclusion: a value added to the enum counts as consumed unless it is named here.
  return action != CellClickAction::DoubleClick && action != CellClickAction::PassToHolder;
}

bool raisesCellDoubleClic(bool selectOneCell, qint64 selectedRowCount) {
  return selectOneCell || selectedRowCount == 1;
}

CellBackgroundPlan planCellBackground(const CellBackgroundState& s) {
  CellBackgroundPlan plan;
  // A locked grid gets the empty plan: no fills, and both flags false.
  if (s.locked) return plan;
  // Each layer paints over the previous: cell colour over grey row over
  // alternate colour, and the selected-cell colour over everything.
  if (s.alternateRows && s.row % 2 == 0) plan.fills.push_back(s.alternateColor);
  if (s.greyRows && s.isGreyRow) plan.fills.push_back(kGreyRowColor);
  // kGridWhite stands for "no colour of its own", so a cell set to white on a grey row stays grey.
  if (s.cellBackground != kGridWhite) plan.fills.push_back(s.cellBackground);
  // The layers below stay in the plan, but the holder is not raised for a selected cell.
  if (s.cellSelected) {
    plan.fills.push_back(s.selectionColor);
    plan.handled = true;
    return plan;
  }
  plan.raiseHolder = true;
  return plan;
}

GridColor cellTextColor(bool locked, GridColor cellColour, GridColor platformColour) {
  return (!locked && cellColour != 0) ? cellColour : platformColour;
}

ReturnKeyPlan planReturnKey(qint64 action, bool keepColumn, qint64 row, qint64 column) {
  ReturnKeyPlan plan;
  switch (action) {
    case ReturnEndsEditing: plan.kind = ReturnKeyPlan::EndEditing; break;
    case ReturnEditsNextCell:
      plan.kind = ReturnKeyPlan::EditNext;
      plan.row = row;
      plan.column = column;
      break;
    case ReturnAddsAtEnd:
      plan.kind = ReturnKeyPlan::EditNext;
      plan.raise = ReturnKeyPlan::RaiseAddAtEnd;
      if (keepColumn) {
        // Starting just before the same column of the next row makes that
        // column the first one tried.
        plan.row = row + 1;
        plan.column = column - 1;
      } else {
        // row stays -1 because the last row is read only after the raise; column -1 lies just
        // before the first column.
        plan.fromLastRow = true;
        plan.column = -1;
      }
      break;
    case ReturnAddsAfterCurrent:
      plan.kind = ReturnKeyPlan::EditNext;
      plan.raise = ReturnKeyPlan::RaiseAddAfterCurrent;
      plan.row = row + 1;
      // From (4, 2) with keepColumn the search starts at (5, 1), so column 2 of row 5 is tried
      // first; without it, column 0 is.
      plan.column = keepColumn ? column - 1 : -1;
      break;
    default: break;
  }
  return plan;
}

qint64 selectionAfterEscape(qint64 row, qint64 rowCount, qint64 selectedIndex) {
  // With 5 rows, Escape in row 2 while row 2 is selected gives 1; in the last row, 4, the
  // selection stays.
  if (row < rowCount - 1 && selectedIndex >= 0) return selectedIndex - 1;
  return selectedIndex;
}

qint64 reorderInsertion(qint64 rowUnder, bool lowerHalf, qint64 rowCount) {
  if (rowUnder < 0 || rowUnder >= rowCount) return rowCount;
  return lowerHalf ? rowUnder + 1 : rowUnder;
}

// Builds the new order in one pass over the old rows. With 5 rows, dragging 1 and 3 before row 4
// gives 0, 2, 1, 3, 4 and newPosition 2.
std::optional<ReorderPlan> planReorder(std::vector<qint64> rows, qint64 insertion, qint64 rowCount) {
  // The rows index `dragged` below, so those out of range must go first. A grid without rows ends
  // at the empty test.
  std::erase_if(rows, [rowCount](qint64 r) { return r < 0 || r >= rowCount; });
  std::sort(rows.begin(), rows.end());
  // unique drops only neighbouring repeats, so it needs the sort; a repeat left in would make the
  // order longer than the grid.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty()) return std::nullopt;
  insertion = std::clamp<qint64>(insertion, 0, rowCount);
  std::vector<bool> dragged(static_cast<size_t>(rowCount), false);
  for (qint64 r : rows) dragged[static_cast<size_t>(r)] = true;

  ReorderPlan plan;
  plan.order.reserve(static_cast<size_t>(rowCount));
  // Runs one step past the last row so that an insertion at rowCount, the end, is met too.
  for (qint64 r = 0; r <= rowCount; ++r) {
    if (r == insertion) {
      // Taken before the block is added, so it counts only the rows left behind above it.
      plan.newPosition = static_cast<qint64>(plan.order.size());
      plan.order.insert(plan.order.end(), rows.begin(), rows.end());
    }
    if (r < rowCount && !dragged[static_cast<size_t>(r)]) plan.order.push_back(r);
  }
  // Dropping row 2 before row 2 or row 3 gives back the present order, which counts as no move.
  for (qint64 i = 0; i < rowCount; ++i)
    if (plan.order[static_cast<size_t>(i)] != i) return plan;
  return std::nullopt;
}

DeletionDecision decideDeletion(std::optional<qint64> preference, qint64 selectedCount) {
  DeletionDecision decision;
  decision.selectedCount = selectedCount;
  // A stored 0 is treated like a missing preference. 1 deletes without looking at the count, and
  // other values keep the lines.
  if (preference && *preference != 0) {
    decision.kind = *preference == 1 ? DeletionDecision::Delete : DeletionDecision::Keep;
    return decision;
  }
  decision.kind = selectedCount > 0 ? DeletionDecision::Ask : DeletionDecision::Keep;
  return decision;
}

QString deletionQuestion(qint64 selectedCount, const QString& one, const QString& start, const QString& records) {
  if (selectedCount == 1) return one;
  // No blanks are added around the number, so `start` must end with one and `records` begin with
  // one.
  return start + QString::number(selectedCount) + records + QStringLiteral(" ?");
}

PrintLayout planPrintLayout(double pageWidth, double pageHeight, qint64 totalColumnsWidth, bool fitToPageWidth,
                            qint64 rowHeight, qint64 headerHeight, qint64 footerHeight, qint64 rowCount) {
  PrintLayout layout;
  if (fitToPageWidth && totalColumnsWidth > 0 && pageHeight > 0) {
    layout.hf = pageWidth / static_cast<double>(totalColumnsWidth);
    // A page of 500 × 800 with columns totalling 1000 gives hf 0.5 and vf 500 × 0.5 / 800 =
    // 0.3125.
    layout.vf = pageWidth * layout.hf / pageHeight;
  }
  // Real numbers become coordinates by truncation toward zero.
  auto scaled = [&layout](qint64 height, qint64 fallback) {
    const qint64 h = static_cast<qint64>(static_cast<double>(height) * layout.vf);
    // The default also steps in when a height shrinks to nothing: at vf 0.3125 a height of 3
    // truncates to 0, so a line takes 12 × 0.3125, truncated to 3.
    return h != 0 ? h : static_cast<qint64>(static_cast<double>(fallback) * layout.vf);
  };
  layout.lineHeight = scaled(rowHeight, 12);
  layout.headerHeight = scaled(headerHeight, 15);
  layout.footerHeight = scaled(footerHeight, 15);
  // Guards the division: with a line height below 1 both counts stay 0 and printable() is false.
  if (layout.lineHeight >= 1) {
    const double room = pageHeight - static_cast<double>(layout.headerHeight + layout.footerHeight);
    layout.linesPerPage = static_cast<qint64>(std::floor(room / static_cast<double>(layout.lineHeight)));
    if (layout.linesPerPage > 0) {
      // Rounds up: 100 rows at 66 lines a page give 165 / 66, so 2 pages.
      layout.pageCount = (rowCount + layout.linesPerPage - 1) / layout.linesPerPage;
      if (layout.pageCount == 0) layout.pageCount = 1;  // an empty grid prints one page
    } else {
      // Header and footer leave no room for even one line; printable() is false here too.
      layout.pageCount = -1;
    }
  }
  return layout;
}

}  // namespace GridDecisions
