// The one reader of typed values: what a user types for a column (on a
// page, in a list's cell, in Replace, in Find, in an imported file, from
// the clipboard) is read here, by the kind of the column and in the
// user's locale, into the one plain form the database layer writes, or it
// is refused with a sentence naming the field and the text. No other code
// decides what a typed date, number, amount or Boolean means, so a value
// means the same wherever it is typed.
//
// The forms a typed text may take, blanks around it aside:
//  - integer, decimal, amount: an optional sign, ASCII digits optionally
//    grouped in threes by the locale's group separator (any blank where
//    the locale groups with a blank), optionally a decimal mark and more
//    digits (the locale's decimal separator, or else a single "." or ","
//    that cannot be a group separator there, since the framework shows
//    amounts as "2,50" and other numbers as "1.5" in every locale); for a
//    decimal, an exponent ("1.5e3"). An integer takes no fraction (a
//    fraction of zeros is none). Each must fit its column: the range of
//    the engine's integer type, the digits of numeric(p,s), 1/10000 units
//    within 64 bits for an amount, a finite double otherwise. A decimal or
//    amount with more decimals than its column keeps is rounded half away
//    from zero to them (Reading::rounded says so);
//  - date: the user's short date in the locale's order of day, month and
//    year ("/", "-", "." or the locale's own separator between them), a
//    date with the month's name, or the SQL form 2024-03-07. A year of one
//    or two digits is a year of this era (0-50: 2000-2050, 51-99:
//    1951-1999); one of three digits is a half-typed year and refused;
//    four digits are kept (0016 is the year 16). A day the month lacks is
//    refused. A time of day after a date is refused unless it is midnight;
//  - time: H:MM or H:MM:SS (24 hours, or 1-12 with the locale's AM/PM or
//    "AM"/"PM"), a fraction of a second kept;
//  - date-time: a date as above, optionally a time of day (midnight when
//    none) and a UTC offset ("Z", "+02", "+0200", "+02:00"), years 1 to
//    9999 in every form. A column that holds moments (timestamptz) keeps
//    the offset typed, and takes the user's zone's at that moment when
//    none is; a column without a zone takes a moment typed with an offset
//    on the user's wall clock, without one, as it holds every other value;
//  - Boolean: true is "1", TRUE, T, YES, Y, ON, VRAI, OUI, O and the texts
//    the lists write for true (Utilitaires::kTrue); false is "0", FALSE, F,
//    NO, N, OFF, FAUX, NON and the list's text for false when it has one;
//    any letter case;
//  - text: as typed.
// The empty text (or blanks alone) is no value: NULL, except in a text
// column that must have a value, which takes the empty text. This is the
// one empty-text rule of every writer.
//
// The plain forms written (Reading::value): integers "-12"; decimals and
// amounts "-1234.5" (no grouping, "." as the mark, no trailing zeros, an
// exponent kept for a decimal typed with one: "1.5e-3"); dates
// "2024-03-07"; times "07:05:00"; date-times "2024-03-07 07:05:00" with
// ".5" for a fraction and "+02:00" for a moment's offset; Booleans
// "1" and "0".
#pragma once

#include "platform/DateTime.h"

#include <QLocale>
#include <QString>
#include <QStringView>
#include <limits>
#include <optional>

namespace TypedValues {

enum class Kind {
  Text,
  Integer,
  Decimal,  // floats, doubles and decimals
  Amount,   // currency: ten-thousandths
  Boolean,
  Date,
  Time,
  DateTime,
  DateTimeWithOffset,  // a moment: stored with its UTC offset
};

// What the reader knows of the column a text is typed for.
struct Column {
  QString name;  // as the user knows the field: the refusals name it
  Kind kind = Kind::Text;
  bool nullable = true;  // a text column that is not takes the empty text
  // Integers: the range of the engine's type.
  qint64 minimum = std::numeric_limits<qint64>::min();
  qint64 maximum = std::numeric_limits<qint64>::max();
  // Decimals and amounts: the digits the column holds in all (0: no
  // bound) and the decimals it keeps (-1: as typed).
  int precision = 0;
  int scale = -1;
};

// Why a text was refused: the sentence names the field and the text,
// "The value of "Milliseconds" is beyond the numbers the field holds
// (-2147483648 to 2147483647): "2147483648"".
struct Refusal {
  enum class Reason {
    NotANumber,
    NotAWholeNumber,
    OutOfRange,     // range says which
    TooManyDigits,  // numeric(p,s): range says how many
    NotAnAmount,
    NotADate,
    NotATime,
    NotABoolean,
  };
  Reason reason = Reason::NotANumber;
  QString field;
  QString text;
  QString range;  // "-2147483648 to 2147483647", or the digits allowed
  // The sentence the user reads: the field, the text, what is wrong and,
  // where it helps, what the field takes.
  QString message() const;
};

// A date-time as databases and exports write it: "YYYY-MM-DD", optionally
// " " or "T" and "HH:MM" or "HH:MM:SS" with a fraction of a second, then
// optionally a UTC offset ("Z", "+02", "+0200", "+02:00", a blank before
// it allowed) and PostgreSQL's " BC". This is the one reading of an
// offset in a stored value.
struct SqlMoment {
  platform::DateTime wallClock;         // the fields as written (before Christ: year 1 - n)
  QString fraction;                     // ".5" as written, or empty
  std::optional<qint32> offsetSeconds;  // east of UTC, when written
  bool hasTime = false;

  // The same moment on the user's wall clock: the fields as written when
  // no offset is, else converted from that offset to the local zone's.
  platform::DateTime localWallClock() const;
  // "+02:00", "-05:30", "+00:00"; empty without an offset.
  QString offsetText() const;
};
std::optional<SqlMoment> readSqlMoment(QStringView text);
// An offset east of UTC written as "+HH:MM".
QString offsetText(qint32 offsetSeconds);

struct Reading {
  enum class Outcome { Value, Null, Refused };
  Outcome outcome = Outcome::Null;
  QString value;         // the plain form, for Outcome::Value
  bool rounded = false;  // a decimal or amount rounded to its column's decimals
  Refusal refusal;       // for Outcome::Refused
  // A date's or date-time's value as the moment the plain form writes, so
  // that a writer of the moment need not read the plain form again.
  std::optional<SqlMoment> moment;

  bool isValue() const { return outcome == Outcome::Value; }
  bool isNull() const { return outcome == Outcome::Null; }
  bool isRefused() const { return outcome == Outcome::Refused; }
};

// The empty-text rule alone, for writers that hold a value already read:
// whether the empty text written for a column of the kind is NULL (true),
// or the empty text (a text column that must have a value).
bool emptyIsNull(Kind kind, bool nullable);

// The text read for the column in the locale (the desktop's, for what
// users type; QLocale::c() for the database's own texts).
Reading read(const QString& text, const Column& column, const QLocale& locale);

// The marks numbers are written with in a locale.
struct NumberMarks {
  QChar decimal;  // null when the locale's is not one character
  QChar group;
  QString minus;
  QString plus;
};

// The reader of many texts in one locale, as read() above reads one: the
// locale's number marks are asked for once, at the first number that
// needs them (asking the user's system locale calls into the platform
// each time). An import reads all its values through one.
class Reader {
public:
  explicit Reader(QLocale locale) : mLocale(std::move(locale)) {}
  Reading read(const QString& text, const Column& column) const;
  const QLocale& locale() const { return mLocale; }
  const NumberMarks& marks() const;

private:
  QLocale mLocale;
  mutable std::optional<NumberMarks> mMarks;
};

// --------------------------------------------------------- shared pieces

// The two-digit-year rule: the year a date written with `digits` digits
// for its year stands for, 16 -> 2016 and 99 -> 1999 for one or two
// digits, the year itself for four; none for three digits (a year half
// typed) or more than four.
std::optional<qint64> yearOfThisEra(qint64 year, int digits);

// The plain decimal grammar, the form databases write numbers in and the
// reader writes them: an optional sign, ASCII digits with at most one "."
// (a digit before or after it), and an optional exponent of one to four
// digits with its own sign. Nothing else, not even blanks.
struct PlainNumber {
  bool negative = false;
  QStringView whole;     // the digits before the point, as written
  QStringView fraction;  // the digits after it
  int exponent = 0;
  bool hasExponent = false;
};
std::optional<PlainNumber> readPlainNumber(QStringView text);
// The finite double a number in the reader's plain form stands for; none
// when it reads as no double or lies beyond the doubles.
std::optional<double> plainDouble(QStringView plain);

// A plain number rounded half away from zero to `decimals` decimals
// ("-1234.567" to 2: "-1234.57"; an exponent is worked into the digits,
// "1.2345e2" gives "123.45"), written plainly without trailing zeros; the
// text as it came when it has no more decimals than that or is no plain
// number.
QString roundedToDecimals(const QString& plain, int decimals);

// ------------------------------------------------------------- numbers

// The number reader alone, for callers that hold a kind of number and no
// column (the reader above uses it): the number the whole text holds in
// the locale, in the plain form, without range checks beyond what the
// kind holds (64 bits, ten-thousandths within 64 bits, a finite double);
// none when the text is not wholly such a number, the empty text included.
enum class NumberKind { Integer, Decimal, Amount };
std::optional<QString> readTypedNumber(const QString& text, NumberKind kind, const QLocale& locale);

}  // namespace TypedValues
