// Small text functions that nearly every layer above calls: column
// references split into table and field, a list's table text split into
// table and alias, the LEFT JOIN clause of a link of the schema model, the
// code of a foreign-key action word, texts made safe inside SQL literals,
// the row id of a query result, the restriction of a list to its rows and
// registry indexes by object or name.
//
// A column reference is table.field (the table ends at the first ".") or
// [table]field, the form the field chooser and the report columns write.
// A list's table text is "table", "table alias" or "table as alias".
//
// None of them reports anything: what cannot be found is the empty text or
// -1, except ToQRXLinkAction, which alerts an unknown word.
#pragma once

#include "db/QRXDatabase.h"
#include "db/QRXLink.h"
#include "db/engine/RecordSet.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QRXSelection;

namespace QRXDatabaseModule {

// [Album]Title -> Album; Album.Title -> Album; Title -> "".
QString ExtractTable(const QString& reference);
// [Album]Title -> Title; Album.Title.x -> Title; [Album].Title -> .Title.
QString ExtractField(const QString& reference);
// The distinct table parts, first spelling kept, in order of appearance.
QStringList ExtractTablesFromColumnNames(const QStringList& references);
// "album a" -> album.
QString ExtractRealTableName(const QString& tableText);
// "album a" -> a; "album as a" -> a; "album" -> album.
QString ExtractAliasTableName(const QString& tableText);

// "LEFT JOIN <linkedTable> ON <source table.field>=<destination table.field>"
// for the first link of the table, in the given database's schema model,
// that leads to linkedTable with that link type; "" when none does.
QString QRXComposeJoinClauseIntoTables(const QRXDatabasePtr& database, const QString& table, const QString& linkedTable,
                                       qint64 linkType);
QString QRXComposeJoinClauseIntoTables(qint64 databaseIndex, const QString& table, const QString& linkedTable,
                                       qint64 linkType);

// "NO ACTION" 0, "CASCADE" 1, "RESTRICT" 2, "SET NULL" 3, "SET DEFAULT" 4
// (any case, blanks around ignored); any other word alerts
// "ToQRXLinkAction: unknown action" and gives 0.
QRXLinkActions ToQRXLinkAction(const QString& word);

// The text made safe between single quotes of an SQL literal for the
// engine (QRXDatabaseModule::DatabaseEngine; 0 for any): single quotes are
// doubled, and NUL characters, which no engine keeps inside a statement's
// text, are dropped. Our connections make a backslash an ordinary character
// on every engine (PostgreSQL standard_conforming_strings, MariaDB
// NO_BACKSLASH_ESCAPES), so it stays as it is; inside a LIKE pattern it
// does not (SQLLikePattern).
QString SQLFriendlyString(const QString& text, int engine = 0);
// A quoted SQL literal: "'" + SQLFriendlyString + "'".
QString SQLQuotedString(const QString& text, int engine = 0);

// The function that lower-cases a text as the connection folds it
// (Database::FoldFunction): the qrx_lower every SQLite connection
// registers, lower() elsewhere.
QString SQLFoldFunction(int engine);
// The condition that the expression's text holds the text of another
// expression (a quoted literal, already made safe), ignoring letter case
// and taking every character as itself, "%" and "_" too:
// instr(fold(expression),fold(text))>0, strpos on PostgreSQL.
QString SQLContainsText(const QString& expression, const QString& text, int engine);
// A field's column (reference: as the query names it) as the text
// functions take it (lower(), upper(), LIKE, strpos()). PostgreSQL has them
// only for its character types (text, varchar, char, name, citext), so a
// column of any other type is read there as the text the list shows for
// it: CAST(reference AS TEXT) for a jsonb, a uuid, an array …, abbrev() for
// an inet (whose cast writes its netmask, "10.0.0.1/32"). A character
// column, and every column on the other engines, whose text functions take
// any value, is the reference as it stands.
QString SQLTextOfColumn(const QRXField& field, const QString& reference);

// LIKE patterns. Every LIKE the system builds from outside text (typed,
// read from a file or a column) makes its pattern here, so that a backslash
// in the text is a backslash on every engine and only the "%" and "_" meant
// as wildcards act as wildcards. PostgreSQL and MySQL/MariaDB escape the
// next character of a pattern with a backslash unless the LIKE names
// another escape (MariaDB does so even under NO_BACKSLASH_ESCAPES); SQLite,
// and the engines we do not connect to, have no escape character unless
// one is named.
//
// How the "%" and "_" of the text are taken.
enum class LikeWildcards {
  Kept,     // wildcards, as the user typed them: a search with patterns
  Literal,  // only themselves
};
// The text as it stands in a LIKE pattern of the engine, not yet made safe
// for a literal (a bound parameter takes it as it is):
// - Kept: the engine's escape character is doubled (a backslash on
//   PostgreSQL and MySQL/MariaDB, nothing on SQLite); the LIKE names no
//   ESCAPE, so the pattern may stand inside the program's own templates.
// - Literal: "\", "%" and "_" are each preceded by "\"; the LIKE must be
//   followed by SQLLikeEscapeClause, on every engine.
QString SQLLikePattern(const QString& text, LikeWildcards wildcards, int engine);
// SQLFriendlyString of that pattern: the text for between the quotes of a
// LIKE literal, the program's own "%" written around it.
QString SQLFriendlyLikeString(const QString& text, LikeWildcards wildcards, int engine);
// " ESCAPE '\'", which follows a pattern made with LikeWildcards::Literal.
QString SQLLikeEscapeClause();
// The SQL expression whose value is the text of the given expression (a
// column's value used as another row's pattern) as a pattern with Kept
// wildcards: replace(expression,'\','\\') where the engine escapes with a
// backslash, the expression itself elsewhere.
QString SQLLikePatternExpression(const QString& expression, int engine);
// A LIKE pattern that matches the literal text, followed by the wildcard
// suffix as given ("%", "___"), as a quoted literal with its ESCAPE clause:
// 'x\_y%' ESCAPE '\'.
QString SQLLikeLiteral(const QString& literalText, const QString& wildcardSuffix, int engine = 0);
// "column IN (1,2,3)"; for no id at all a condition that selects no row
// ("1=0"), never the invalid "IN ()".
QString SQLIdListCondition(const QString& column, const std::vector<qint64>& ids);

// The most row ids a restriction to a list's rows writes out; beyond it
// the rows are given by the query that selects them.
constexpr qint64 kMaxWrittenRowIDs = 1000;

// The condition that restricts a table, named by the qualifier, to a
// list's rows (db/RecordNames.h writes each form): their ids written out
// ("key IN (4,9,12)", "(a,b) IN ((1,2),(2,1))") while there are at most
// kMaxWrittenRowIDs of them, or when no sub-select is given; beyond that
// "key IN (<subSelect>)"; "1=0" for no row. subSelect is the program's own
// SQL selecting exactly those rows' keyColumns (a list's filter), appended
// as it is.
QString SQLRestrictionToRows(const RecordNames& names, const QString& qualifier, const std::vector<qint64>& ids,
                             const QString& subSelect);
// The same for a selection, never reading every id of a long one: a plain
// selection writes the ids it holds; an SQL-based one (a list's filter,
// filled lazily) writes its ids while it holds at most kMaxWrittenRowIDs
// (fetching the missing ones in one query), and beyond that is restricted
// by its own query (QRXSelection::keySubSelect), or to no row ("1=0") when
// that query cannot be written.
QString SQLRestrictionToRows(const RecordNames& names, const QString& qualifier, QRXSelection& selection);
// The same when the number of rows is known beforehand (a list's count):
// the ids are read (readIds) only while there are at most
// kMaxWrittenRowIDs of them, else the sub-select is written without
// reading any.
QString SQLRestrictionToRows(const RecordNames& names, const QString& qualifier, qint64 rowCount,
                             const std::function<std::vector<qint64>()>& readIds, const QString& subSelect);

// The integer value of the named column of the record set's current row.
// With an empty name: the column "rowid" when there is one, else "id",
// else -1. A named column the record set lacks gives -1.
qint64 RowIDValue(RecordSet& recordSet, const QString& column);
qint64 RowIDValue(const RecordSetPtr& recordSet, const QString& column);

// The 1-based registry position of that very object; -1 when it is not
// registered (an equal configuration does not count).
qint64 QRXGetDBIndex(const QRXDatabase* database);
qint64 QRXGetDBIndex(const QRXDatabasePtr& database);
// The 1-based registry position of the first database whose displayed name
// equals the text (any case); -1 when none.
qint64 QRXGetDBIndexByDisplayedName(const QString& displayedName);

// The PostgreSQL desktop server application is running.
bool isPostgresAppRunning();

}  // namespace QRXDatabaseModule
