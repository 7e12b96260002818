// Dates read from what users and files write, dates written as the texts
// the framework stores and shows, month bounds, today, and version numbers.
// "No date" is an empty std::optional; a platform::DateTime argument is
// always a date, so the "no date object" guard of the historical API is the
// caller's test of the optional.
#pragma once

#include "platform/DateTime.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace Utilitaires {

using platform::DateTime;

// The user's date format, else an SQL date or date-time, else a spreadsheet
// serial day (from 1904-01-01 when serial1904, else the 1900 system), else
// three "/"-separated numbers; nullopt when the text holds none of these.
// A year written with one or two digits is widened by the two-digit-year
// rule (TypedValues::yearOfThisEra: 0-50 to 2000-2050, 51-99 to
// 1951-1999); one of three digits is no date; four digits are kept.
std::optional<DateTime> ToDate(const QString& text, bool serial1904);

// A typed time of day made "HH:MM:SS", "HH:MM" or "HH:00"; "00:00:00" when
// it holds no hour.
QString ToTime(const QString& text);

// The locale's short date pattern made all digits with a four-digit year:
// a month name becomes its number, a weekday name is left out, and blanks
// that stood between a day and a month name become "/", so "d MMM yyyy"
// reads "dd/MM/yyyy" and "M/d/yy" "M/d/yyyy". Quoted text stays.
QString NumericDatePattern(const QString& shortPattern);
QString NumericDateFormat(const QLocale& locale);

// The user's short date, all digits, with the year in full: "07/03/24" ->
// "07/03/2024", "07.03.24" -> "07.03.2024"; a locale whose short date
// names the month ("31 Dec 2024") gets its numbers ("31/12/2024"). The
// user's date format reads it back as the same day (TypedValues::read).
QString ShortDateWithLongYear(const DateTime& date);

// The text write gives for the date's day in the desktop locale, kept for
// the days met lately under each writer: a list shows the same days again
// and again, and the locale's formatting costs far more than a look-up. A
// change of locale forgets them. write must depend on the day and the
// locale alone, never on the time of day.
using DayWriter = QString (*)(const DateTime& day, const QLocale& locale);
QString KeptDayText(const DateTime& date, DayWriter write);
// "YYYYMMDDHHMMSS".
QString SQLDateTimeShrinked(const DateTime& date);
// The date-time put in default file names: the SQL date-time of the clock
// less its ":" ("2024-03-07 142530"), safe in a file name on every system.
QString DateTimeForFileName();

// First and last day of the date's month, at the same time of day.
DateTime BeginningOfMonth(const DateTime& date);
DateTime EndOfMonth(const DateTime& date);

// The current date and time (not midnight).
DateTime DateDuJour();

// Whether candidate ("major.minor.patch") is a greater version than current;
// parts compare as numbers, missing parts are 0, a fourth part is ignored.
bool isGreaterVersion(const QString& current, const QString& candidate);

}  // namespace Utilitaires
