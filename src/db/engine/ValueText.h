// How values of the database layer read and write as text: the one place
// that decides what "1.5" means as an integer, which texts are true, how a
// currency amount is written, so that record sets, database records and
// bound parameters agree on every engine.
#pragma once

#include "platform/DateTime.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <optional>

namespace ValueText {

// Leading integer of the text ("42", " -7 ", "12.9" -> 12); a text that is
// not a number reads 0.
qint64 toInteger(const QString& text);
double toDouble(const QString& text);
// toDouble of a text given as its UTF-8 bytes: a plain decimal number
// ("-12.50", "3e-7", what a database writes) is read from the bytes as
// they are, anything else as toDouble reads the text.
double toDouble(QByteArrayView utf8);
// "1", "t", "true", "y", "yes", "on" (any case) and any non-zero number are
// true; everything else is false.
bool toBoolean(const QString& text);
// A decimal amount as 1/10000 units, the whole text read: blanks around,
// a sign ("-", "+") or else parentheses for a negative amount, one currency
// sign before or after the sign, ASCII digits, perhaps grouped by ","
// (a first group of one to three digits, then groups of three:
// Utilitaires::IsGroupedInThrees), a "." and the fraction, rounded half
// away from zero past the fourth place ("$1,234.50" -> 12345000, "-0.5" ->
// -5000, "($2)" -> -20000). nullopt for a text that is not such an amount
// ("12abc34", "1.2.3", "twelve", "3034,503", "") or one beyond the 64-bit range of 1/10000 units
// (about 922 thousand billion).
std::optional<qint64> parseCurrency(const QString& text);
// parseCurrency for a value being read: a text that is not an amount, or
// one out of range, reads 0.
qint64 toCurrency(const QString& text);
// An SQL date, date-time or date-time with a zone suffix; nullopt otherwise.
std::optional<platform::DateTime> toDate(const QString& text);

// The text of UTF-8 bytes a value holds, every character kept: a U+FEFF
// at the start is part of the value, where QString::fromUtf8 would drop it
// as a byte-order mark.
// Inline: every text cell read from a record set passes here.
inline QString fromUtf8(QByteArrayView utf8) {
  QString text = QString::fromUtf8(utf8);
  if (utf8.size() >= 3 && utf8[0] == '\xEF' && utf8[1] == '\xBB' && utf8[2] == '\xBF') text.prepend(QChar(0xFEFF));
  return text;
}

QString fromCurrency(qint64 tenThousandths);  // "1234.5000"
QString fromDouble(double value);             // shortest text that reads back the same

// A binary value as text files hold it: "\x" then two lower-case hex
// digits per byte, the form PostgreSQL writes bytea in (SQLite's literal
// X'…' holds the same digits). It reads back to the same bytes, where the
// bytes read as UTF-8 would not; the empty value is "\x" alone.
QString binaryText(QByteArrayView bytes);
// The bytes of a text in that form (either letter case, "\X" too);
// nullopt for any other text: an odd count of digits, or a character that
// is none.
std::optional<QByteArray> fromBinaryText(const QString& text);

// A column that declares no type (SQLite) keeps each value in a kind of its
// own. Text files hold such values as their kind writes them (an integer's
// digits, a real by untypedRealText, bytes by binaryText, a text by
// untypedText) and fromUntypedText reads them back to the same kinds, so
// that what an export wrote imports as it was.
//
// A text is written as it is, but where it would read as another value: one
// that has the very form of a number or of bytes ("42", "\x41"), the empty
// text (an empty field is no value) and one beginning with an apostrophe
// are written after an apostrophe ("'42", "'\x41", "'", "''twas"), as
// spreadsheets mark a text that would read as a number.
//
// A real's shortest digits that read back the same, with ".0" added where
// they would read as an integer ("2.0"; "0.5" and "1e+20" as they are).
QString untypedRealText(double value);
// The form of a text in such a column, as above: the text itself, or the
// text after an apostrophe.
QString untypedText(const QString& text);
// The value a text stands for in such a column: the text after an
// apostrophe where untypedText writes one (the rest is empty, begins with
// an apostrophe, or reads as another value); bytes for the hex form of
// binaryText; a qint64 for an integer written as integers print ("42",
// "-7"; "007", "+7", "-0" and one past the 64-bit range stay texts); a
// double for a real written as untypedRealText writes it ("2.0", "0.5";
// "0.50" and "2." stay texts); the text itself otherwise ("'twas" too).
QVariant fromUntypedText(const QString& text);

bool holdsDateTime(const QVariant& value);
platform::DateTime dateTimeOf(const QVariant& value);  // from a DateTime, QDateTime or QDate

}  // namespace ValueText
