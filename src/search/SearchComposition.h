// The composition of the find dialog's advanced rows into one SQL
// condition, which the record list that opened the dialog places in the
// WHERE of its own query. Plain functions over the rows (four texts and a
// tag), the list's table names and its database, so that every case can be
// asked and tested without a dialog.
//
// What is safe here: the texts of a row come from outside (typed, or read
// back from a recent search or a .search file), so none of them is written
// into SQL as it stands. A column is written from the schema model's field
// the field cell resolves to (QRXField::SQLName, the list's alias for its
// own table); a value is always inside a literal, quote-doubled for the
// list's engine (in a LIKE pattern its "%" and "_" are wildcards and a
// backslash is a backslash, SQLFriendlyLikeString); the connector and the test only choose among fixed texts.
// The condition of an extension row is the extension's own SQL (see
// QRXSearchExtension).
#pragma once

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "records/QRXModules.h"
#include "util/TypedValues.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class CommonListBox;

Q_DECLARE_METATYPE(std::shared_ptr<QRXField>)
Q_DECLARE_METATYPE(QRXSearchExtensionPtr)

namespace qrxsearch {

// One criterion row: connector, field, test and value cells, and the row's
// tag, a field or an extension (or neither).
struct SearchRow {
  QString connector;
  QString field;
  QString test;
  QString value;
  std::shared_ptr<QRXField> tagField;
  QRXSearchExtensionPtr tagExtension;
};

// What the composition needs of the calling list.
struct SearchList {
  QString modelTable;  // the list's real table, as the schema model names it
  QString alias;       // the name the list's query gives that table (its alias, else its table text)
  QRXDatabasePtr database;
  QString joinClause = {};  // the list's mJoinClause: the other tables its query names
};

struct ComposedSearch {
  QString condition;  // "" when no row gives one
  // The first row (from 0) whose value (a number, an amount or a date
  // compared) the reader of typed values refused, and why; -1 when every
  // value was read. The condition is then incomplete and must not be used.
  qint64 unreadableRow = -1;
  TypedValues::Refusal unreadable;
  bool ok() const { return unreadableRow < 0; }
};

// The rows, first to last, as one condition: each row's condition in
// parentheses, joined by " AND ", " OR " or " AND NOT " after its
// connector; the first condition has no joiner, whatever its row's
// connector says, and a later one whose connector is no connector caption
// (a row dragged down from the top keeps its empty connector) joins with
// " AND ", the connector new rows get. A row that yields no condition adds
// nothing, no joiner either: no tag, a field cell that resolves to no field
// of the list's database, a test its field's kind does not have, an
// extension that answers "".
//
// A field of a table the list's query does not name (neither its own table
// nor one its join brings in by name) is reached through the many-to-one
// links from the list's table, the fewest links first: the row's condition
// on that table becomes a sub-select of its key, nested once per link,
//   (t.mediatypeid IN (SELECT mediatype.mediatypeid FROM mediatype WHERE (…)))
// so that the list's own query stays as it is. A record whose link is
// empty (NULL, or naming no record) is found as a LEFT JOIN of the linked
// table would find it: by "is Empty", the one test a missing record's NULL
// passes, through an added
//   OR NOT EXISTS (SELECT 1 FROM mediatype qrx_linked
//                  WHERE qrx_linked.mediatypeid = t.mediatypeid)
// at each link, and by no other test. A table no link reaches keeps the
// plain reference, which the database refuses.
ComposedSearch composeSearch(const std::vector<SearchRow>& rows, const SearchList& list);

// One field row's condition, "" when it yields none; a value compared that
// the reader of typed values does not take (util/TypedValues.h, in the
// user's locale) sets *unreadable to its refusal. A text column is
// compared through the text functions (read as its text where its type has
// none, QRXDatabaseModule::SQLTextOfColumn); a date by its day, a time
// stamp by its day or, when a time of day is typed, by the moment typed; a
// time by the time of day typed.
QString fieldCondition(const SearchRow& row, const SearchList& list, std::optional<TypedValues::Refusal>* unreadable);

// The column reference a field cell resolves to, "" when it names no field
// of the list's database.
QString columnReference(const QString& fieldCell, const SearchList& list);

// One row of the sort dialog: its field and direction cells.
struct SortRow {
  QString field;
  QString direction;
};

// The rows, first to last, as the items of an ORDER BY, joined by "," (no
// blank): each the column its field cell resolves to ("table.field" or
// "[table]field", in the list's database, of the list's own table or a
// table its join names; the list's own table by its alias, names as SQL
// writes them; a text read as its text where its type has no text
// functions, QRXDatabaseModule::SQLTextOfColumn), then " asc" or
// " desc" when the direction cell is the sort dialog's ascending or
// descending caption (without regard to case), else nothing. A row whose
// field cell resolves to no field of such a table (empty, another table's
// or database's, or any other text, SQL included) gives no item and no
// comma.
// "" when no row gives one.
QString ComposeSQLSort(const std::vector<SortRow>& rows, const SearchList& list);

// Row tags in the grid: a QVariant holding the field or the extension.
QVariant rowTag(const std::shared_ptr<QRXField>& field);
QVariant rowTag(const QRXSearchExtensionPtr& extension);
// The grid's row as a criterion row (cells 0-3 and the tag).
SearchRow searchRow(const CommonListBox& grid, qint64 row);
std::vector<SearchRow> searchRows(const CommonListBox& grid);

}  // namespace qrxsearch
