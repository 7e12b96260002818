// The per-cell colours of a grid: one list of CellAttribut entries, at most
// one per cell, in the order they were made. Entries name cells by index,
// so they do not follow rows that move. A hash from cell to entry keeps
// the lookups (two per painted cell, one per row when a column is coloured)
// constant, so colouring a column of a long report stays linear.
#pragma once

#include "grid/GridTypes.h"

#include <QHash>
#include <vector>

class CellAttributes {
public:
  // A copy of the cell's entry; Row -1, Column -1, both colours 0 when none.
  CellAttribut get(qint64 row, qint64 column) const;
  // Changes both colours of the cell's entry, or appends the value for the cell.
  void set(qint64 row, qint64 column, const CellAttribut& value);

  GridColor textColor(qint64 row, qint64 column) const;  // 0 when none
  void setTextColor(qint64 row, qint64 column, GridColor colour);
  GridColor backgroundColor(qint64 row, qint64 column) const;  // white when none
  void setBackgroundColor(qint64 row, qint64 column, GridColor colour);

  // Background of every row 0..rowCount-1 of the column.
  void setColumnBackground(qint64 column, GridColor colour, qint64 rowCount);
  // The distinct backgrounds of the column's entries, by first row.
  std::vector<GridColor> columnBackgrounds(qint64 column, qint64 rowCount) const;

  void clear() {
    mEntries.clear();
    mIndex.clear();
  }
  // Removes the entries of a column or a row when the index is valid.
  void clearColumn(qint64 column, qint64 columnCount);
  void clearRow(qint64 row, qint64 rowCount);

  const std::vector<CellAttribut>& entries() const { return mEntries; }

private:
  CellAttribut* find(qint64 row, qint64 column);
  const CellAttribut* find(qint64 row, qint64 column) const;
  void append(const CellAttribut& entry);
  void reindex();
  std::vector<CellAttribut> mEntries;
  QHash<QPair<qint64, qint64>, size_t> mIndex;  // cell -> position in mEntries
};
