// The editable-column code string of a grid: "ALL", or one code per column
// separated by "," ("1", "T", "TRUE" a text field; "TA" a text area; "NM"
// editable only while empty; anything else read-only). Fields are compared
// whole and without regard to case, never trimmed; the questions about "any
// column" (column < 0) look for the codes anywhere in the string.
#pragma once

#include <QString>

namespace EditableColumnCodes {

// The kind of a column: "T", "TA", "NM" or "".
QString typeColumnEditable(const QString& codes, qint64 column);
bool isColumnEditable(const QString& codes, qint64 column);
// Whether keyboard editing can reach a column ("NM" does not count).
bool hasEditableColumns(const QString& codes);
// The platform column type a kind gives: 3 for "T", 4 for "TA", 0 otherwise
// (the column keeps its type).
int columnTypeForKind(const QString& kind);

}  // namespace EditableColumnCodes
