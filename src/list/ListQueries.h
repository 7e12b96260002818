// The SQL pieces of a record list, built from its configuration and state:
// the join tail, the search condition filled from its template, the where
// clause (father link, search, row-id restriction, permanent condition),
// the order-by clause with its tie-break on the key, the page limit, and
// the column list split at the commas that really separate columns.
//
// Every piece is a text that begins with one blank when it is not empty,
// so that a query is its table name followed by the pieces concatenated.
// The list's own queries use them (CCQRXList_queries.cpp), as do the copy
// and export of a list's rows.
//
// Trust: the layout texts (the template mWhereClause, mJoinClause,
// mSortClause, mPermanentWHereClause, mColumnFields) are the program's own
// SQL and are written as they stand. What comes from outside is made safe
// here or by the caller: the father value is escaped as a literal; the
// search text (mWhereParameters) reaches "§§" as the find command stores it,
// its single quotes already doubled, and reaches "§i§", "§d§" and the key
// test only as a number parsed and written again.
//
// These are plain functions: the events a list raises on the way (the
// owner's and the search field's conditions, the replacement of the
// permanent condition, the columns a template names) are passed in as hooks, so that
// the rules are tested without a list.
#pragma once

#include "db/RecordNames.h"
#include "util/TypedValues.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace ListQueries {

// What the search condition and the where clause are made of: the list's
// properties of the same meaning (CCQRXList.h).
struct Filter {
  QString tableText;                   // mTableName (its alias names the key test)
  QString fatherField;                 // mFatherFieldName: not empty for an included list
  QString sonField;                    // mSonFieldName
  QString fatherValue;                 // mFatherValue; an empty one becomes "0"
  bool canFind = false;                // mCanFind
  QString whereClause;                 // mWhereClause: template or complete condition
  QString whereParameters;             // mWhereParameters: the search text
  bool whereClauseIsComposed = false;  // mWhereClause is the find dialog's own condition
  QString whereRowIDClause;            // mWhereRowIDClause
  QString permanentWhereClause;        // mPermanentWHereClause
  QString primaryKey;                  // the key column whose value a typed whole number finds; "" for none
  int engine = 0;                      // the database engine, for the father literal
  QLocale locale = QLocale::c();       // the user's: the search text is read in it for "§i§", "§d§", "§dt§"
};

// The events raised while a condition is built. An unset hook counts as an
// owner that does not handle the event.
struct Hooks {
  // The associated search field's condition; unset while none is attached.
  std::function<QString(const QString& whereClause, const QString& parameters)> searchField;
  // The owner's ComposeSQLSearch.
  std::function<QString(const QString& whereClause, const QString& parameters)> ownerCondition;
  // The owner's ReplacePermanentWhereClause.
  std::function<QString(const QString& clause)> replacePermanent;
  // The search condition as the user may search it: the list's read
  // rights (ListReading::condition). Unset: the condition as composed.
  std::function<QString(const QString& condition)> readableCondition;
  // The column a template compares "§i§", "§d§" or "§dt§" with, as the
  // template writes it ("invoice.Total"), to the reader of typed values:
  // its name and bounds. Unset, or none: a column of the placeholder's
  // kind named by the text.
  std::function<std::optional<TypedValues::Column>(const QString& operand)> typedColumn;
};

// " " + the join text; "" for none.
QString joinClause(const QString& join);

// The search condition without WHERE, "" for none: the search field's or
// the owner's condition, or the template filled with the search text
// ("§§" the text; "§i§" an integer, "§d§" a number, "§dt§" a date, each
// read by the reader of typed values in the filter's locale for the
// column the template compares it with, and written in its plain form,
// "-10" when the text is not one), or the find dialog's condition as it
// stands. A whole-number search text also finds the record of that key.
// The readableCondition hook has the last word on it.
QString searchCondition(const Filter& filter, const Hooks& hooks);

// The template holds a placeholder of the search text ("§§", "§i§", "§d§",
// "§dt§"): without a search text it adds no condition.
bool waitsForSearchText(const QString& whereClause);

// A template that takes the search text only as a number or a date (it
// holds "§i§", "§d§" or "§dt§" and no "§§") cannot search a text one of
// its columns does not read: the reader's refusal, naming the column and
// the text as typed; none when the text can be searched. The find checks
// it before anything is searched.
std::optional<TypedValues::Refusal> unreadableSearchText(const Filter& filter, const Hooks& hooks,
                                                         const QString& typed);

// The where clause, "" for none. An included list's empty father value is
// written back as "0". A list that cannot search takes no search condition,
// but its row-id restriction still applies. andTermFollows: the caller appends " and …" to the
// clause, so that a condition of its own is put in parentheses.
QString whereClause(Filter& filter, const Hooks& hooks, bool andTermFollows = false);

// What the order-by clause is made of.
struct Sort {
  QString tableText;           // mTableName
  QString sortClause;          // mSortClause: items "table.field [asc|desc]" joined by ","
  QStringList keyColumns;      // the key's columns as SQL writes them (RecordNames): the last sort keys
  bool hasListOrders = false;  // the rows have a manual order (__list_order)
  QString columnFields;        // mColumnFields: the output aliases a sort item may name
};

// " order by " … with the key as last term; "" when there is nothing to
// sort by. useRealTableName writes the real table name for the alias (for
// a query that names the real table).
//
// An item may name an output alias of the column list ("cast(nbtracks as
// integer)" for "(select count(*) …) as nbtracks"). The engines take an
// alias in ORDER BY only as a whole item (PostgreSQL refuses one inside an
// expression, and no engine sees it in a window's ordering or in a query
// without the column list), so inside an expression the alias is written
// as its expression in parentheses; an item that is the alias alone, and
// every item that names no alias, keep their text.
QString sortClause(const Sort& sort, bool useRealTableName);

// " limit <rows> offset <offset>".
QString limitClause(qint64 rows, qint64 offset);

// The column expressions with "|" for every comma that separates columns
// (a comma whose next parenthesis is a closing one stays). Commas and
// parentheses inside quoted names and literals count for nothing.
QString columnFieldsWithPipes(const QString& columnFields);
// The same columns as a list, so that a "|" inside a quoted name stays in
// its column.
QStringList columnExpressions(const QString& columnFields);

// A column written "expression as alias": its two parts (the alias as
// written, quoted or not); for any other column the expression is the
// whole text and the alias is empty. Only an " as " outside parentheses,
// quoted names and literals counts.
struct OutputColumn {
  QString expression;
  QString alias;
};
OutputColumn outputColumn(const QString& column);

// An SQL text as a run of pieces: names (a word, or a quoted name whole),
// literals, and single other characters, blanks included. Joined again in
// order, the pieces give the text back.
struct SqlPiece {
  QString text;
  bool name = false;
};
std::vector<SqlPiece> sqlPieces(const QString& text);

// The text cut at every comma outside quotes and parentheses.
QStringList topLevelItems(const QString& text);

// ------------------------------------------------------------ joins

// A column named by a join's condition.
struct JoinColumn {
  QString table;    // its qualifier as the model names it; "" for none
  QString column;   // as the model names it
  QString written;  // as the text writes it ("Album.AlbumId", "\"Part No\"")
};

// One JOIN of a join text (a list's mJoinClause, a linked field's join
// clause), read once here for every rule that needs its parts: the tables
// a list's query brings in, the column of a page a linked field stands
// for, the chain of joins that reaches it.
struct Join {
  qsizetype start = 0;  // where it begins in the text: its first word (LEFT, INNER … or JOIN)
  QString table;        // the joined table as the model names it (its schema left out); "" for a sub-select
  QString alias;        // as the model names it; "" for a table joined under its own name
  QString qualifier;    // what the query's columns of it are qualified with: the alias, else the table, as written
  // Its condition, when it is one USING column or one equality of two
  // columns ("[table.]column = [table.]column"); any other condition
  // leaves both empty.
  std::optional<JoinColumn> usingColumn;
  std::optional<std::pair<JoinColumn, JoinColumn>> equality;
  // The name the query knows the joined table by.
  const QString& name() const { return alias.isEmpty() ? table : alias; }
};

// The JOINs of a join text outside parentheses, in order. Quoted names are
// one word (their doubled quotes read as one), literals count for nothing.
// begins: the text holds nothing before its first JOIN (a clause that is
// only joins).
struct Joins {
  std::vector<Join> joins;
  bool begins = false;
};
Joins joins(const QString& joinClause);

// The tables a join text (mJoinClause) brings into the list's query under
// their own names, as the schema model names them: "JOIN album USING
// (albumid)", "LEFT JOIN \"Music Genre\" ON …". A table joined under an
// alias ("JOIN employee boss ON …") is not among them, since the query
// knows it by the alias only.
QStringList tablesJoinedByName(const QString& joinClause);

// The tables an SQL text of the list (its table text, columns, join or a
// condition) names, as the schema model names them: those after FROM or
// JOIN (a sub-select's too) and the qualifiers of its columns ("Track" of
// "Track.Name"). Names inside literals, and a name that only begins or
// ends like a table's, are none of them.
QStringList tablesNamed(const QString& text);

}  // namespace ListQueries

namespace ListQueries {

// ------------------------------------------------------------ duplicate searches

// A field the duplicate searches compare: its name as the owner gave it
// (written into the query as it stands: the owner's names are program
// code), whether the schema model knows it and whether it holds text.
struct DuplicateField {
  QString name;
  bool known = false;
  bool isText = false;
};

// What both searches are built from: the table as the list writes it, how
// its records are named (the key column, the rowid or the key's values),
// the fields in the owner's order and the database engine.
struct DuplicateSearch {
  QString table;
  RecordNames names;
  std::vector<DuplicateField> fields;
  int engine = 0;  // QRXDatabaseModule::DatabaseEngine
};

// The probable duplicates: the records L whose values contain, ignoring
// case, the values of a group R of records sharing them. On SQLite the
// groups ignore case too; on PostgreSQL they are exact, texts compared
// upper-cased and other values by equality (R's values are patterns whose
// "%" and "_" are wildcards, a backslash a backslash; a field the model does not
// know is left out of the join and the order). "" when there is no field,
// or on an engine that has no such comparison: nothing is to be sent.
// The first column is the records' ids as the naming selects them
// (RecordNames::idExpression, which the reader names); keyOnly selects the
// key's columns alone, in no order (the search as a sub-select of the key,
// or the ids a list is restricted to).
QString probableDuplicatesQuery(const DuplicateSearch& search, bool keyOnly = false);

// The records equal to another record in every field: COLLATE NOCASE on
// SQLite (and every engine but PostgreSQL, which has no such collation and
// compares texts upper-cased, other values by equality). "" when there is
// no field. SQLite's text joins the table to itself (a record comes once per
// equal record); PostgreSQL's asks whether an equal record exists, so each
// record comes once.
QString equalDuplicatesQuery(const DuplicateSearch& search, bool keyOnly = false);
// Whether each record comes once from equalDuplicatesQuery's text.
bool equalDuplicatesComeOnce(const DuplicateSearch& search);

}  // namespace ListQueries
