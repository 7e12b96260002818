// Rules of a record list's set-up that work on its configuration texts
// alone: the drag-handle columns added to every column text, and one entry
// of a comma-separated width text. (The alignment codes are the grid's own,
// GridDecisions::alignmentFromCode.)
#pragma once

#include <QString>

namespace ListSetup {

// The column configuration of a list (CCQRXList's properties).
struct ColumnTexts {
  qint64 count = 0;   // mColumnsCount
  QString names;      // mColumnNames, Tab-separated
  QString fields;     // mColumnFields
  QString widths;     // mColumnWidths
  QString alignment;  // mColumnAlignment
  QString format;     // mColumnFormat
};

// Adds the drag-handle columns of a MoveRowArrowsPlacement (1 first, 2 last,
// 3 both; any other value adds none): each selects the empty text '', has
// no heading, the format "MOVE" and, where the texts give any, the
// alignment "C" and the width 16.
void addDragHandleColumns(ColumnTexts& texts, qint64 placement);

// The Tab-separated heading texts hold at least one character other than Tab.
bool holdsHeadingText(const QString& names);

// The width text with entry index0 set to value (entries added as needed).
QString withWidthEntry(const QString& widths, qint64 index0, const QString& value);

}  // namespace ListSetup
