// The rules shared by the bound choice controls (the editable combo box and
// the pop-up menu) kept apart from their widgets, so that each is tested as
// a table: when a control exchanges codes rather than texts, how a designed
// code list is read, the queries that fill the rows, and the row id that a
// code names.
#pragma once

#include <QString>
#include <QStringList>

namespace ChoiceRows {

// Codes are exchanged when some code is known (a designed list or a foreign
// table) and the control is not told to store the row's text instead.
bool isCodeMode(const QStringList& codes, const QString& foreignTable, bool storeTextInsteadOfCode);

// The designed code list: one code per line, lines separated by a carriage
// return; every piece counts, empty ones included. Codes are plain ASCII:
// any other character is replaced by "?".
QStringList designedCodes(const QString& codesText);

// The rows of a foreign table: code column then label column, by label.
QString foreignQuery(const QString& table, const QString& codeField, const QString& valueField);

// The distinct values stored in a column. PostgreSQL orders a text column
// (or one the schema does not know) ignoring case through lower(), any
// other column by its own order; the other engines use "collate nocase".
QString storedValuesQuery(int engine, bool textOrUnknownColumn, const QString& table, const QString& field);

// The integer at the start of a code ("12" and "12.9x" give 12, "-3" gives
// -3, "abc" and "" give 0), saturated to 64 bits.
qint64 leadingInteger(const QString& code);

}  // namespace ChoiceRows
