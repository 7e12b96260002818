// The rules of a record list's in-place editing that need no widget: the
// slow second click that opens a cell's editor, the column of the list's
// table a cell writes into, the SQL literal of a typed text for its field,
// and the UPDATE statement of one edited cell. CCQRXList_cells.cpp runs
// them; the replacement of values over a list's records shares the
// literal rule, so that a text is refused or written the same way there.
//
// Values typed by the user are outside input: a number is parsed whole and
// printed again, a Boolean becomes the engine's literal, everything else is
// quoted with its quotes doubled, and names come from the schema model.
#pragma once

#include "db/engine/DatabaseRecord.h"
#include "util/TypedValues.h"

#include <QString>
#include <optional>

class QRXField;
class QRXTable;

namespace ListEditing {

// ------------------------------------------------------------ clicks

// The pending first click of a cell: its time in ticks (0: no click
// pending) and its row (-1: none).
struct ClickState {
  qint64 time = 0;
  qint64 row = -1;
};

// Records a click at now on row. A click with nothing pending becomes the
// pending one and is not ready; any click while one is pending clears it
// and is ready when it came on the same row at least interval ticks later.
// A slow second click is two single clicks, never a double click.
bool slowSecondClick(ClickState& state, qint64 now, qint64 row, qint64 interval);

// The check-box column rule of a click in a column that is not editable:
// a click from 7 to 20 pixels from the cell's left edge selects the row.
bool onCheckBox(qint64 x);

// ------------------------------------------------------------ the cell's field

// The column of the list's own table that a column expression names: its
// table and field as the schema model knows them. None for an expression
// that is not a plain reference, or that names another table. tableText
// is the list's mTableName; an alias table part is read as the real table.
struct CellField {
  QString table;
  QString field;
};
std::optional<CellField> cellField(const QString& tableText, const QString& columnExpression);

// ------------------------------------------------------------ literals

// The engine's texts a literal is written with.
struct EngineLiterals {
  int engine = 0;  // QRXDatabaseModule::DatabaseEngine
  QString trueText;
  QString falseText;
};

// The SQL literal of a typed text for its field, read by the reader of
// typed values (QRXDatabaseModule::QRXReadTypedValue) for the field's kind:
// numbers and amounts printed plainly, Booleans as the engine's true or
// false, dates, date-times and times quoted in their column's one form
// ("2016-03-05", "2016-03-05 00:00:00"), texts quoted as typed; the empty
// text is SQL NULL (refused in a text column that must have a value), and
// so is the word NULL, in any case, in a column of any kind but text. None:
// the text is no value of the field's kind, nothing may be written, and
// *refusal (when given) says why in words, naming the field and the text.
std::optional<QString> cellLiteral(const QRXField& field, const QString& text, const EngineLiterals& engine,
                                   TypedValues::Refusal* refusal = nullptr);

// The record a write of the typed text into the field stands for where a
// refusal of it is told (WriteRefusals::tell): the field's column and the
// text as the reader of typed values reads it (as typed when it does not).
DatabaseRecord writtenRecord(const QRXField& field, const QString& text);

// The literal of a check box: the engine's true or false, unquoted in a
// Boolean column, 1 or 0 in a number column, quoted in a text column.
QString checkBoxLiteral(const QRXField& field, bool ticked, const EngineLiterals& engine);

// ------------------------------------------------------------ the statement

// The assignments that stamp a modified record as a page save does,
// ",_modificationdate=<now>,__last_user_id=<user>" for the system columns
// the table has, each with its leading comma; never the written field
// itself; empty when the table has neither.
QString stampAssignments(const QRXTable& table, const QRXField& written, int engine);

// "update <table> set <field>=<literal> where <the record's condition>",
// the names as the schema model writes them, the record of the id as the
// table names its records; where the table has them, _modificationdate
// and __last_user_id are set in the same statement, as a page save stamps
// a modified record.
QString updateStatement(const QRXTable& table, const QRXField& field, const QString& literal, qint64 rowID, int engine);
// The same over the rows of a condition the program built (ids, a
// sub-select of the key): one statement for many records.
QString updateWhere(const QRXTable& table, const QRXField& field, const QString& literal, const QString& condition,
                    int engine);

}  // namespace ListEditing
