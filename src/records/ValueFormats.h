// Display texts of stored values by format name, as the record lists, the
// bound fields and the demonstration windows ask for them, and the UTC
// offset written into PostgreSQL timestamp literals.
//
// Date format names (any letter case; the first equal name wins):
//   "DD/MM/YY", "SHORT"        the platform short date
//   "DD/MM/YYYY"               the short date with the year in full
//   "DD MMM YYYY", "LONG"      the platform long date
//   "SQL", "SQLDATE"           2026-12-12
//   "SQLONLYTIME"              09:05:07
//   "SQLTIME"                  2026-12-12 09:05:07
//   "ABBREVIATED", "ABREV"     the long date's first three letters, a blank
//                              and the abbreviated date: Sat Dec 12, 2026
//   anything else              the platform abbreviated date
// Time format names: "SHORT"/"HH:MM" the short time, "LONG"/"HH:MM:SS" the
// long time, anything else the time text unchanged.
//
// The platform texts come from platform::DateTime in the desktop's locale
// (platform::desktop().locale()), which tests pin.
#pragma once

#include "db/engine/RecordSet.h"
#include "platform/DateTime.h"
#include "util/TypedValues.h"

#include <QString>
#include <optional>

class QRXDatabase;
class QRXField;

namespace QRXDatabaseModule {

// The text read as a date (a plain number counts days from 1904) and
// formatted; the text unchanged when it is no date.
QString QRXFormatDate(const QString& text, const QString& formatName);
// The date formatted; "" for no date.
QString QRXFormatDate(const std::optional<platform::DateTime>& date, const QString& formatName);
// A time of day given as HH:MM or HH:MM:SS shown by a time format name; a
// text that is no time of day comes back unchanged.
QString QRXFormatTime(const QString& timeText, const QString& formatName);
// The number at the start of the text ("," read as the decimal point) shown
// with a number mask; the text unchanged when the mask is empty.
QString QRXFormatNumber(const QString& text, const QString& mask);
// The text is a number, with "." or "," as the decimal point.
bool QRXisNumeric(const QString& text);

// The column a field is to the reader of typed values (util/TypedValues.h):
// its name, kind and bounds as the engine's type gives them. Integers hold
// the range of their PostgreSQL type (smallint, integer, bigint), 64 bits
// on SQLite, which stores any integer in any integer column; a declared
// numeric(p,s) holds p digits, s of them decimals, on every engine;
// amounts and decimals are rounded to the decimals the column keeps
// (QRXAmountDecimals); a timestamptz holds moments with their offset.
TypedValues::Column QRXTypedColumn(const QRXField& field);
// The decimals a number typed for the column keeps: its declared scale (a
// float column with a declared scale is PostgreSQL's numeric, which the
// model reads as a double); for an amount column that declares none, the
// framework's four (PostgreSQL's money: the two its server keeps); -1 for a
// column whose numbers are kept as typed, a decimal without a scale too.
int QRXAmountDecimals(const QRXField& field);
// A text typed for the field, read in the user's locale: the one reading
// every writer of typed values asks before it writes.
TypedValues::Reading QRXReadTypedValue(const QRXField& field, const QString& text);
// A value the database gave for the field, read back the same way in its
// own form (the C locale), as a value left untouched is written again.
TypedValues::Reading QRXReadStoredValue(const QRXField& field, const QString& text);
// A date in the one form its column gives every date it holds, whichever
// path writes it: "2023-02-15" in a date column, "2023-02-15 00:00:00" in a
// date-time or timestamp column, a fraction of a second kept as written
// and an offset, where the moment has one, after a blank ("+02:00").
// SQLite keeps texts as given, so a date written in another form than the
// column's other rows would compare and sort apart from the same date.
QString QRXColumnDateText(const QRXField& field, const TypedValues::SqlMoment& moment);
// The same for a column known by its kind alone: a timestamp, or a date.
QString QRXColumnDateText(bool timestamp, const TypedValues::SqlMoment& moment);
// Amounts as every window shows them (lists, included lists, pages, the
// Replace window's value list): the field holds amounts when it is a
// currency or decimal column (valueType: the type a value of a float
// column came with, FieldTypes::kDecimal for PostgreSQL's numeric), and a
// stored amount is written in the user's locale with two decimals, up to
// four when it has them (Utilitaires::localeAmountText): "1.234,50" in
// German. A value that is no amount, or has more than four decimals, is
// shown as the database gave it rather than rounded; "" stays "".
bool QRXHoldsAmounts(const QRXField& field, int valueType = 0);
QString QRXAmountText(const QString& stored);
// Bytes as lists and pages show them, never read as text: their count,
// "(276 bytes)", "(1 byte)".
QString QRXBinarySizeText(qint64 bytes);
// A value of a column of no declared type (each value of its own kind) as
// lists and pages show it: bytes by their size, a real so that it reads
// as one ("2.0", ValueText::untypedRealText), any other value as its text.
QString QRXUntypedValueText(const DatabaseField& value);

// The UTC offset of the client's local time zone at the current moment, as
// "+HH:MM" ("+00:00" for UTC, "+05:30" for India). PostgreSQL timestamps
// written by the framework are the client's wall-clock time, so they carry
// the client's own offset for that instant; a server's zone, or an offset
// read once per process, would shift them by the difference (or by an hour
// across a daylight-saving change). The database argument is kept for the
// callers' sake and not used.
QString postgresGetLocalTimezone(const QRXDatabase* database = nullptr);
// The offset of the client's zone at a given wall-clock moment.
QString postgresTimezoneOffsetAt(const platform::DateTime& moment);
// A PostgreSQL timestamp literal's text (without the quotes) for a moment:
// its SQL date-time, a blank and its offset.
QString postgresTimestampText(const platform::DateTime& moment);

}  // namespace QRXDatabaseModule
