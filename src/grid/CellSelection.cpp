// Selection of single cells (see CellSelection.h).
#include "grid/CellSelection.h"

#include <algorithm>

bool CellSelection::isSelected(qint64 row, qint64 column) const { return mSet.contains(qMakePair(row, column)); }

void CellSelection::append(qint64 row, qint64 column) {
  if (isSelected(row, column)) return;
  mCells.push_back({row, column});
  mSet.insert(qMakePair(row, column));
}

void CellSelection::remove(qint64 row, qint64 column) {
  std::erase(mCells, SelectedCell{row, column});
  mSet.remove(qMakePair(row, column));
}

SelectedCell CellSelection::minimum(qint64 rowCount, qint64 columnCount) const {
  if (mCells.empty()) return {-1, -1};
  SelectedCell result{rowCount, columnCount};
  // Either coordinate lowering the running minimum replaces it whole: this is
  // the top-left cell for selections made by clicks and Shift-clicks.
  for (const SelectedCell& cell : mCells)
    if (cell.row < result.row || cell.column < result.column) result = cell;
  return result;
}

void CellSelection::shiftSelect(qint64 row, qint64 column, qint64 rowCount, qint64 columnCount) {
  const SelectedCell anchor = minimum(rowCount, columnCount);
  if (anchor.row == row && anchor.column == column) return;
  for (qint64 r = std::min(anchor.row, row); r <= std::max(anchor.row, row); ++r)
    for (qint64 c = std::min(anchor.column, column); c <= std::max(anchor.column, column); ++c) append(r, c);
}
