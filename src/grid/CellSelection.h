// The selection of single cells that a grid keeps beside its row selection
// while it is in cell-selection mode (the grid applies the mode: while it is
// off the grid answers false and changes nothing but clear, so the entries
// come back when the mode does). Entries are (row, column) in the order
// they were added, each at most once; a set beside the list answers the
// paint handler's question for every cell in constant time.
#pragma once

#include <QPair>
#include <QPoint>
#include <QSet>
#include <QtGlobal>
#include <vector>

struct SelectedCell {
  qint64 row = -1;
  qint64 column = -1;
  bool operator==(const SelectedCell&) const = default;
};

class CellSelection {
public:
  bool isSelected(qint64 row, qint64 column) const;
  void append(qint64 row, qint64 column);
  void remove(qint64 row, qint64 column);
  void clear() {
    mCells.clear();
    mSet.clear();
  }

  // The anchor of a Shift-click: the cell that lowered the running minimum
  // last, starting from (rowCount, columnCount); (-1, -1) for no cell.
  SelectedCell minimum(qint64 rowCount, qint64 columnCount) const;
  // Adds every cell of the rectangle between the anchor and (row, column).
  void shiftSelect(qint64 row, qint64 column, qint64 rowCount, qint64 columnCount);

  const std::vector<SelectedCell>& cells() const { return mCells; }

private:
  std::vector<SelectedCell> mCells;
  QSet<QPair<qint64, qint64>> mSet;
};
