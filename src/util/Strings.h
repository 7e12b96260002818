// Texts and arrays of texts, integers and colours: the most used corner of
// the utility module. Every SQL text, message and list of the framework is
// built with these.
//
// Conventions shared by the whole framework:
//  - positions are 1-based and count characters (code points);
//  - the ordinary comparison ignores letter case but not accents
//    ("Abc" == "aBC", "e" != "é"); the byte comparison is exact;
//  - a text is cut into fields at every occurrence of a separator, matched
//    without regard to case: an empty text has 0 fields, a text holding k
//    separators has k + 1 fields, and empty fields count;
//  - an empty text sought is found at the start of any non-empty text; an
//    empty separator never occurs, so a non-empty text is one field.
//
// Extension operations take their receiver as the first argument. Arrays
// are passed by reference, so no array is ever absent here.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace Utilitaires {

// ------------------------------------------------------------------ texts

void AppendText(QString& text, const QString& more);
void AppendTextEOL(QString& text, const QString& more);  // then "\n"

bool Contains(const QString& text, const QString& sought);    // ordinary, 1 char or more
bool BeginsWith(const QString& text, const QString& prefix);  // exact bytes
bool EndsWith(const QString& text, const QString& suffix);    // exact bytes
bool BeginsWithNoCase(const QString& text, const QString& prefix);
bool EndsWithNoCase(const QString& text, const QString& suffix);

// "'abc'" is surrounded by "'" and "'"; so is "'" alone (the two overlap).
bool SurroundedBy(const QString& text, const QString& head, const QString& tail);
QString SurroundingRemove(const QString& text, const QString& head, const QString& tail);
// The same for a mark of one character at each end, without building texts
// for them (names are unwrapped for every link of a schema).
QString SurroundingRemove(const QString& text, QChar head, QChar tail);

// "table_ID" less "_id" is "table"; a text without the suffix is unchanged.
QString RemoveFromEnd(const QString& text, const QString& suffix);
// The in-place form takes the variable's address, so that a call of the
// function form on a variable can never pick it by accident. A null
// address raises platform::NilObjectError.
void RemoveFromEnd(QString* text, const QString& suffix);

// The text between the first opening marker and the first closing marker
// after it; empty when either is missing.
QString ReadBetween(const QString& text, const QString& opening, const QString& closing);

// French accents (â ä à ê ë é è î ï ô ö û ü ù ç and capitals) to base letters.
QString ReplaceDiacritics(const QString& text);
// Keeps the digits and "," "." "-".
QString RemoveNonNumericChars(const QString& text);
// Only ASCII letters and digits, plus the characters of extra.
bool IsAlphaNumericString(const QString& text, const QString& extra = QString());

// ----------------------------------------------------------------- fields

QStringList ToListOfStrings(const QString& text, const QString& separator);
// Field n (1-based); empty for n out of range. Serves both the extension
// and the plain-function forms, which take the same arguments.
QString NthWord(const QString& text, const QString& separator, qint64 n);
QString MotNumero(const QString& text, qint64 n);  // separator " "
QString LastWord(const QString& text, const QString& separator);
qint64 CountWords(const QString& text, const QString& separator);

// ----------------------------------------------------------------- arrays

bool IsNameInList(const QString& name, const QStringList& list);
bool IsNameInList(const QStringList& list, const QString& name);

// Appends value unless an equal element (ordinary comparison for texts,
// exact for integers and colours) is there; the text form says whether it
// appended.
bool AppendUnique(QStringList& list, const QString& value);
void AppendUnique(QList<qint64>& list, qint64 value);
void AppendUnique(QList<QColor>& list, const QColor& value);

void RemoveElements(QStringList& list, const QString& value);  // every equal one
void DeleteAllElements(QStringList& list);
void Append(QStringList& list, const QStringList& other);

QList<qint64> Clone(const QList<qint64>& list);
QStringList Clone(const QStringList& list);

// Throw platform::RuntimeError (number -1) on an empty array.
qint64 Minimum(const QList<qint64>& list);
qint64 Maximum(const QList<qint64>& list);

// Sorted in the ordinary order, byte-identical repeats dropped: "a" and "A"
// both stay.
QStringList DistinctValues(const QStringList& list);

QString ToString(const QList<qint64>& list, const QString& separator);
// surround + elements joined by separator + surround: 'a','b','c'.
QString ToString(const QStringList& list, const QString& surround, const QString& separator);

}  // namespace Utilitaires
