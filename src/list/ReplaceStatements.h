// The SQL and the texts of the replace window (QRXReplaceWindow), as plain
// functions that need no widget: the value list's query, the WHERE clause
// of a search, the count, the literal of the replacement and the UPDATE
// that writes it, and the title and confirmation texts with their
// placeholders filled.
//
// Every text here comes from the user (a chosen value, a typed search, the
// replacement): values are quoted for the engine or parsed by the field's
// kind (ListEditing::cellLiteral), and names are those of the schema model.
// The restriction to the list's records is made by the caller
// (QRXDatabaseModule::SQLRestrictionToRows) and appended as it is.
#pragma once

#include "list/ListEditing.h"

#include <QString>
#include <QStringList>
#include <optional>

class QRXField;
class QRXTable;

namespace ReplaceStatements {

// What the user searches for, as the tab shown when Replace is pressed
// says: on tab "List" the values chosen in the value list (the row that
// stands for NULL apart), on tab "Value" the typed text.
struct Search {
  bool valueTab = false;
  QStringList chosenValues;
  bool nullChosen = false;
  QString typedText;
  // Tab "Value" with "Replace only the found value": the typed text is
  // found and replaced inside the field.
  bool foundValueOnly = false;
};

// Only the found text is replaced: a typed search on tab "Value" in that
// mode, in a text field. In a field of another kind the typed search is a
// whole value (a number, a date), which the whole field then takes.
bool replacesFoundText(const QRXField& field, const Search& search);

// "select <field>,count(*) as cnt from <table> where <restriction> group by
// <field> order by <field>".
QString valueQuery(const QRXTable& table, const QRXField& field, const QString& restriction);

// "WHERE <restriction>", followed on tab "List" by " AND <field> IN
// ('a','b')" (with the NULL row: " AND (<field> IN ('a') OR <field> IS
// NULL)"), on tab "Value" by " AND <field>" and, for a number, amount,
// Boolean, date or time, "=" and the literal a cell writes for the typed
// text ("=12", "='2020-01-05'", "='2020-01-05 10:30:00'"; the word NULL or
// the empty text: " IS NULL"), for a text " LIKE '%text%'" with both sides
// folded, as the finds ignore letter case (no signs added to a text that
// holds a "%"; its "%" and "_" are wildcards, a backslash is a backslash,
// SQLLikePattern), and any other kind the same LIKE without folding.
// When only the found text is replaced (replacesFoundText), the condition
// is the one the replacement finds by (foundTextCondition), so that the
// records counted are those it changes; an empty text finds none. None:
// the typed text is no value of the field's kind, nothing may be searched,
// and *refusal (when given) says why.
std::optional<QString> whereClause(const QRXField& field, const QString& restriction, const Search& search,
                                   const ListEditing::EngineLiterals& engine, TypedValues::Refusal* refusal = nullptr);

// "SELECT COUNT(*) FROM <table> <where>".
QString countQuery(const QRXTable& table, const QString& where);

// The literal the replacement text writes: the word NULL, in any case, is
// SQL NULL for every kind of field, refused (Reason::NoValue) in a field
// that must have a value; fields of no kind that a text can
// write (large objects, unknown types) take nothing else; otherwise the
// literal of in-place editing. None: the text is no value of the field
// (*refusal, when given, says why when the field has a kind a text writes).
std::optional<QString> replacementLiteral(const QRXField& field, const QString& text,
                                          const ListEditing::EngineLiterals& engine,
                                          TypedValues::Refusal* refusal = nullptr);

// Finding and replacing the found text follow one rule: the text is
// found as it is (no wildcard), ignoring letter case as the finds do, and
// every place it is found is replaced. Each engine has one primitive for
// both, so that the records counted are the records changed:
// - SQLite: instr(qrx_lower(<field>),qrx_lower('found'))>0, and
//   qrx_replace_folded(<field>,'found',<new>), which every connection
//   registers and which folds letters as qrx_lower does;
// - PostgreSQL: <field> ~* '<found as a regular expression>', and
//   regexp_replace(<field>,'<found>',<new>,'gi');
// - MySQL/MariaDB: <field> REGEXP '(?i)<found>', and
//   REGEXP_REPLACE(<field>,'(?i)<found>',<new>).
// The found text as a condition; "1=0" for an empty text, which finds
// nothing to replace.
QString foundTextCondition(const QRXField& field, const QString& found, int engine);
// The new value of the field: the found text replaced by the replacement
// text, inserted as it is (the word NULL, in any case, is SQL NULL, which
// the whole field then takes).
QString foundValueReplacement(const QRXField& field, const QString& found, const QString& replacement, int engine);

// "UPDATE <table> SET <field>=<newValue><stamps> <where>", the stamps being
// the system columns a page save sets (ListEditing::stampAssignments).
QString updateStatement(const QRXTable& table, const QRXField& field, const QString& newValue, const QString& where,
                        int engine);

// ------------------------------------------------------------ texts

// Each placeholder replaced once, at its first occurrence in the text as
// it then stands, in the order given.
QString fillPlaceholders(QString text, const QList<QPair<QString, QString>>& values);

// "s" above one, else nothing.
QString plural(qint64 count);

// The title template filled: [1] the count, [2] its plural, [3] the table.
QString title(const QString& templateText, qint64 count, const QString& table);

// The chosen values as the confirmation shows them: 'a' or 'b' (the NULL
// row as NULL).
QString shownValues(const QStringList& values, bool nullChosen);

// The three parts of the confirmation joined by line ends, filled in this
// order: [1] count, [2] its plural, [6] the search, [3] table, [4] field,
// [5] replacement.
struct Confirmation {
  QString warning;
  QString withValue;
  QString sure;
};
QString confirmationMessage(const Confirmation& texts, qint64 count, const QString& search, const QString& table,
                            const QString& field, const QString& replacement);

// The count line: [7] the count, [8] its plural.
QString countLine(const QString& templateText, qint64 count);

}  // namespace ReplaceStatements
