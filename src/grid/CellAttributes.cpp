// Per-cell colours of the grid (see CellAttributes.h).
#include "grid/CellAttributes.h"

#include <algorithm>

// Stores the coloured cells in a vector and finds them through a hash from (row, column) to the
// position there. Readers fall back to default colours when find gives null; setters change the
// found entry in place or go through append, which writes both containers. The clear methods shift
// positions, so they end with reindex.
const CellAttribut* CellAttributes::find(qint64 row, qint64 column) const {
  const auto it = mIndex.constFind(qMakePair(row, column));
  return it == mIndex.constEnd() ? nullptr : &mEntries[it.value()];
}

void CellAttributes::append(const CellAttribut& entry) {
  // The size before push_back is the new entry's position. Callers look the cell up first: a
  // second entry for the same key would hide the older one from the hash.
  mIndex.insert(qMakePair(entry.Row, entry.Column), mEntries.size());
  mEntries.push_back(entry);
}

void CellAttributes::reindex() {
  mIndex.clear();
  for (size_t i = 0; i < mEntries.size(); ++i) mIndex.insert(qMakePair(mEntries[i].Row, mEntries[i].Column), i);
}

CellAttribut* CellAttributes::find(qint64 row, qint64 column) {
  return const_cast<CellAttribut*>(std::as_const(*this).find(row, column));
}

CellAttribut CellAttributes::get(qint64 row, qint64 column) const {
  if (const CellAttribut* entry = find(row, column)) return *entry;
  return CellAttribut{-1, -1, 0, 0};
}

void CellAttributes::set(qint64 row, qint64 column, const CellAttribut& value) {
  if (CellAttribut* entry = find(row, column)) {
    entry->TextColor = value.TextColor;
    entry->BackgroundColor = value.BackgroundColor;
    return;
  }
  // Row and Column inside the passed value are ignored; the arguments name the cell.
  CellAttribut added = value;
  added.Row = row;
  added.Column = column;
  append(added);
}

GridColor CellAttributes::textColor(qint64 row, qint64 column) const {
  const CellAttribut* entry = find(row, column);
  return entry ? entry->TextColor : 0;
}

void CellAttributes::setTextColor(qint64 row, qint64 column, GridColor colour) {
  if (CellAttribut* entry = find(row, column))
    entry->TextColor = colour;
  else
    append(CellAttribut{row, column, colour, kGridWhite});
}

GridColor CellAttributes::backgroundColor(qint64 row, qint64 column) const {
  const CellAttribut* entry = find(row, column);
  return entry ? entry->BackgroundColor : kGridWhite;
}

void CellAttributes::setBackgroundColor(qint64 row, qint64 column, GridColor colour) {
  if (CellAttribut* entry = find(row, column))
    entry->BackgroundColor = colour;
  else
    append(CellAttribut{row, column, 0, colour});
}

void CellAttributes::setColumnBackground(qint64 column, GridColor colour, qint64 rowCount) {
  for (qint64 row = 0; row < rowCount; ++row) setBackgroundColor(row, column, colour);
}

std::vector<GridColor> CellAttributes::columnBackgrounds(qint64 column, qint64 rowCount) const {
  std::vector<GridColor> colours;
  for (qint64 row = 0; row < rowCount; ++row) {
    const CellAttribut* entry = find(row, column);
    // Cells without an entry are skipped, not reported as white. Rows coloured red, none, blue,
    // red give red, blue.
    if (entry && std::find(colours.begin(), colours.end(), entry->BackgroundColor) == colours.end())
      colours.push_back(entry->BackgroundColor);
  }
  return colours;
}

void CellAttributes::clearColumn(qint64 column, qint64 columnCount) {
  if (column < 0 || column >= columnCount) return;
  // Every entry behind an erased one moves down, so the stored positions are wrong until reindex
  // has run.
  std::erase_if(mEntries, [column](const CellAttribut& e) { return e.Column == column; });
  reindex();
}

void CellAttributes::clearRow(qint64 row, qint64 rowCount) {
  if (row < 0 || row >= rowCount) return;
  std::erase_if(mEntries, [row](const CellAttribut& e) { return e.Row == row; });
  reindex();
}
