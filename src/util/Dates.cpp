// Dates and times read from user text, the texts the framework writes for
// dates, month bounds, today and version numbers. ToDate tries the readings
// from the most to the least specific: the user's own format first, so a
// French user's "07/03/24" is the 7th of March, then the SQL forms the
// database hands back, then spreadsheet day numbers from imported files.
#include "util/Dates.h"

#include "platform/Regex.h"
#include "platform/Services.h"
#include "util/Numbers.h"
#include "util/Strings.h"
#include "util/TypedValues.h"

#include <QHash>
#include <QLocale>
#include <cmath>
#include <vector>

namespace Utilitaires {

namespace {

// Spreadsheet day numbers further than this from their origin (some
// 270,000 years) are taken for no date rather than a moment no calendar
// can show.
constexpr double kMaxSerialDays = 1e8;

// A date whose year was written with `digits` digits, by the two-digit-year
// rule of typed values (TypedValues::yearOfThisEra); none for a year the
// rule refuses. A year of two digits names a leap year exactly when the
// year of this era does, so the day stays a day of the calendar.
std::optional<DateTime> ofThisEra(std::optional<DateTime> date, int digits) {
  if (!date) return std::nullopt;
  const std::optional<qint64> year = TypedValues::yearOfThisEra(date->year(), digits);
  if (!year) return std::nullopt;
  date->setYear(*year);
  return date;
}

// The digits a text begins with, blanks before them aside.
int leadingDigits(const QString& text) {
  const QString t = text.trimmed();
  int count = 0;
  while (count < t.size() && t.at(count).unicode() >= u'0' && t.at(count).unicode() <= u'9') ++count;
  return count;
}

// The whole part toward zero, saturated to a range no caller exceeds.
qint64 wholePart(double value) {
  if (!std::isfinite(value)) return 0;
  const double limit = 1e15;
  return qint64(std::trunc(std::fmax(-limit, std::fmin(limit, value))));
}

std::optional<DateTime> serialDay(double days, bool serial1904) {
  if (std::fabs(days) > kMaxSerialDays) return std::nullopt;
  // The 1900 system counts from 1899-12-30 (it takes 1900 for a leap year,
  // so from March 1900 on this gives the day spreadsheets show).
  DateTime date(serial1904 ? 1904 : 1900, 1, 1);
  date.setDay(wholePart(serial1904 ? 1 + days : 1 + days - 2));
  return date;
}

// Three "/"-separated numbers, the year widened, read again in the user's
// order of day and month.
std::optional<DateTime> slashedDate(const QString& text) {
  const qint64 a = wholePart(readNumber(NthWord(text, QStringLiteral("/"), 1)));
  const qint64 b = wholePart(readNumber(NthWord(text, QStringLiteral("/"), 2)));
  const QString yearWord = NthWord(text, QStringLiteral("/"), 3);
  const std::optional<qint64> year = TypedValues::yearOfThisEra(wholePart(readNumber(yearWord)),
                                                                leadingDigits(yearWord));
  if (!year) return std::nullopt;
  return DateTime::parse(QStringLiteral("%1/%2/%3").arg(a).arg(b).arg(*year));
}

// A time field made two digits; fields at or beyond the limit are 0. The
// field is rounded before the test: 59.7 minutes would otherwise be written
// "60", a time no server takes.
QString timeField(const QString& field, double limit) {
  double value = std::round(readNumber(field));
  // Digits past the range of a double read as infinite: no time either.
  if (!std::isfinite(value) || value >= limit) value = 0;
  return formatNumber(value, QStringLiteral("00"), QLocale::c());
}

// A text of the SQL form "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", the form
// exports and databases write: no reading of the user's date format can
// take a four-digit first field for another date (a day or a month has at
// most two digits), so the SQL reading gives what the user's reading would,
// and the locale's date parse is spared on every row of a large file.
bool hasSqlDateShape(const QString& text) {
  static constexpr char16_t kShape[] = u"0000-00-00 00:00:00";
  const qsizetype size = text.size();
  if (size != 10 && size != 19) return false;
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = text.at(i).unicode();
    if (kShape[i] == u'0' ? (c < u'0' || c > u'9') : c != kShape[i]) return false;
  }
  return true;
}

// The user's format or an SQL form, a year of one or two digits widened.
// A moment written with its UTC offset (a timestamptz) is the user's wall
// clock time of that moment.
std::optional<DateTime> userOrSqlDate(const QString& text) {
  if (hasSqlDateShape(text))
    if (std::optional<DateTime> sql = DateTime::fromSql(text)) return sql;
  if (const std::optional<TypedValues::SqlMoment> moment = TypedValues::readSqlMoment(text))
    return moment->localWallClock();
  int digits = 0;
  if (std::optional<DateTime> parsed = DateTime::parse(text, platform::desktop().locale(), digits))
    return ofThisEra(parsed, digits);
  return ofThisEra(DateTime::fromSql(text), leadingDigits(text));
}

}  // namespace

std::optional<DateTime> ToDate(const QString& text, bool serial1904) {
  if (std::optional<DateTime> candidate = userOrSqlDate(text)) return candidate;
  const double number = readNumber(text);
  if (QString::compare(numberText(number), text, Qt::CaseInsensitive) == 0) return serialDay(number, serial1904);
  if (CountWords(text, QStringLiteral("/")) == 3) return slashedDate(text);
  return std::nullopt;
}

QString ToTime(const QString& text) {
  const QString zero = QStringLiteral("00:00:00");
  const QString t = text.trimmed();
  if (!t.contains(QLatin1Char(':'))) return zero;
  const QString colon = QStringLiteral(":");
  const QString h = NthWord(t, colon, 1);
  const QString m = NthWord(t, colon, 2);
  const QString s = NthWord(t, colon, 3);
  if (h.isEmpty()) return zero;
  QString result = timeField(h, 24);
  if (m.isEmpty()) return result + QStringLiteral(":00");
  result += colon + timeField(m, 60);
  if (s.isEmpty()) return result;
  return result + colon + timeField(s, 60);
}

QString KeptDayText(const DateTime& date, DayWriter write) {
  thread_local QLocale cachedLocale;
  thread_local QHash<std::pair<quintptr, qint64>, QString> cachedTexts;
  const QLocale locale = platform::desktop().locale();
  if (locale != cachedLocale) {
    cachedLocale = locale;
    cachedTexts.clear();
  }
  const std::pair<quintptr, qint64> key(quintptr(write), date.toQDate().toJulianDay());
  const auto cached = cachedTexts.constFind(key);
  if (cached != cachedTexts.constEnd()) return *cached;
  const QString text = write(date, locale);
  if (cachedTexts.size() >= 4096) cachedTexts.clear();
  cachedTexts.insert(key, text);
  return text;
}

QString NumericDatePattern(const QString& shortPattern) {
  struct Piece {
    QString text;
    bool field;
  };
  std::vector<Piece> pieces;
  bool hadMonthName = false;
  for (qsizetype i = 0; i < shortPattern.size();) {
    const QChar c = shortPattern.at(i);
    qsizetype end = i + 1;
    if (c == QLatin1Char('\'')) {
      end = shortPattern.indexOf(QLatin1Char('\''), i + 1);
      end = end < 0 ? shortPattern.size() : end + 1;
      pieces.push_back({shortPattern.mid(i, end - i), false});
    } else if (c.isLetter()) {
      while (end < shortPattern.size() && shortPattern.at(end) == c) ++end;
      const qsizetype run = end - i;
      if (c == QLatin1Char('y')) {
        pieces.push_back({QStringLiteral("yyyy"), true});
      } else if (c == QLatin1Char('M') && run > 2) {
        pieces.push_back({QStringLiteral("MM"), true});
        hadMonthName = true;
      } else if (c == QLatin1Char('d') && run > 2) {
        // A weekday name: left out with the separator after it.
        while (end < shortPattern.size() && !shortPattern.at(end).isLetter() &&
               shortPattern.at(end) != QLatin1Char('\''))
          ++end;
      } else {
        pieces.push_back({shortPattern.mid(i, run), true});
      }
    } else {
      while (end < shortPattern.size() && !shortPattern.at(end).isLetter() && shortPattern.at(end) != QLatin1Char('\''))
        ++end;
      pieces.push_back({shortPattern.mid(i, end - i), false});
    }
    i = end;
  }
  QString pattern;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    const bool between = i > 0 && i + 1 < pieces.size() && pieces[i - 1].field && pieces[i + 1].field;
    if (hadMonthName && between && piece.text.trimmed().remove(QLatin1Char(',')).isEmpty())
      pattern += QLatin1Char('/');
    else if (hadMonthName && piece.field && piece.text == QLatin1String("d"))
      pattern += QStringLiteral("dd");  // beside the month's two digits
    else
      pattern += piece.text;
  }
  return pattern;
}

QString NumericDateFormat(const QLocale& locale) { return NumericDatePattern(locale.dateFormat(QLocale::ShortFormat)); }

QString ShortDateWithLongYear(const DateTime& date) {
  return KeptDayText(date, [](const DateTime& day, const QLocale& locale) {
    // Qt writes our year 0 and earlier as QDate's year one lower; the
    // calendar's own year is put in its place.
    const QDate shown(day.year() > 0 ? day.year() : 2000, day.month(), day.day());
    QString text = locale.toString(shown, NumericDateFormat(locale));
    if (day.year() <= 0) text.replace(QStringLiteral("2000"), QString::number(day.year()));
    return text;
  });
}

QString SQLDateTimeShrinked(const DateTime& date) {
  QString text = date.sqlDateTime();
  for (QChar c : {u' ', u':', u'/', u'-'}) text.remove(c);
  return text;
}

QString DateTimeForFileName() {
  QString text = DateTime::now().sqlDateTime();
  text.remove(u':');
  return text;
}

DateTime BeginningOfMonth(const DateTime& date) {
  DateTime first = date;
  first.setDay(1);
  return first;
}

DateTime EndOfMonth(const DateTime& date) {
  DateTime last = date;
  last.setDay(1);
  last.setMonth(last.month() + 1);
  last.setDay(0);
  return last;
}

DateTime DateDuJour() { return DateTime::now(); }

bool isGreaterVersion(const QString& current, const QString& candidate) {
  const QString point = QStringLiteral(".");
  double cur[3], cand[3];
  for (int k = 0; k < 3; ++k) {
    cur[k] = readNumber(NthWord(current, point, k + 1));
    cand[k] = readNumber(NthWord(candidate, point, k + 1));
  }
  if (cand[0] > cur[0]) return true;
  if (cand[1] > cur[1] && cand[0] == cur[0]) return true;
  return cand[2] > cur[2] && cand[1] == cur[1] && cand[0] == cur[0];
}

}  // namespace Utilitaires
