// The platform's date object. The value is a count of wall-clock seconds
// since 1904-01-01 00:00:00; fields are derived on demand with the civil
// calendar algorithms (days from year/month/day and back), which work on the
// proleptic Gregorian calendar for any year and make every roll-over rule a
// plain addition. Intermediate sums use 128 bits so that no field value,
// however absurd, overflows; results saturate at the 64-bit range.
#include "platform/DateTime.h"

#include "platform/Services.h"

#include <QTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

namespace platform {

namespace {

using Wide = __int128;

constexpr qint64 kSecondsPerDay = 86400;

// The calendar arithmetic, in 128 bits for the far ends of the range and in
// 64 bits wherever no step can overflow them (every date people write):
// the same integer steps, so the same results.
template <typename T>
T floorDiv(T a, T b) {
  T q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

template <typename T>
T floorMod(T a, T b) {
  return a - floorDiv(a, b) * b;
}

// Days from 1970-01-01 to year/month/day (month 1 to 12, day any value).
template <typename T>
T daysFromCivil(T y, T m, T d) {
  y -= m <= 2 ? 1 : 0;
  const T era = floorDiv<T>(y, 400);
  const T yoe = y - era * 400;
  const T doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const T doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  qint64 year, month, day;
};

template <typename T>
Civil civilFromDays(T z) {
  z += 719468;
  const T era = floorDiv<T>(z, 146097);
  const T doe = z - era * 146097;
  const T yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const T doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const T mp = (5 * doy + 2) / 153;
  const T d = doy - (153 * mp + 2) / 5 + 1;
  const T m = mp < 10 ? mp + 3 : mp - 9;
  return {qint64(yoe + era * 400 + (m <= 2 ? 1 : 0)), qint64(m), qint64(d)};
}

const Wide kEpoch1904 = daysFromCivil<Wide>(1904, 1, 1);
// Our seconds (wall time since 1904) plus this are wall seconds since 1970.
const Wide kFromUnixEpoch = (kEpoch1904 - daysFromCivil<Wide>(1970, 1, 1)) * kSecondsPerDay;

// Seconds this far from 1904 either side (some 146 billion years) make no
// 64-bit step overflow: days and eras stay below 2^47.
constexpr qint64 kNarrowSeconds = std::numeric_limits<qint64>::max() / 2;
// Fields this small make no 64-bit step of assign overflow.
constexpr qint64 kNarrowField = qint64(1) << 31;

qint64 saturate(Wide v) {
  if (v > std::numeric_limits<qint64>::max()) return std::numeric_limits<qint64>::max();
  if (v < std::numeric_limits<qint64>::min()) return std::numeric_limits<qint64>::min();
  return qint64(v);
}

// The local zone's offset at a wall-clock time (seconds since 1970 read as
// if it were UTC), the one the zone gives that wall time; for a wall time
// a change of offset skips, the offset after the change. localtime_r, not
// mktime: mktime looks at the zone file again at every call (a file-system
// call per date written), localtime_r only after tzset(). None when the
// system cannot convert the moment.
std::optional<qint32> localOffsetAtWallTime(qint64 wall) {
  const auto offsetAt = [](qint64 instant) -> std::optional<qint32> {
    const std::time_t t = std::time_t(instant);
    std::tm local{};
    if (qint64(t) != instant || localtime_r(&t, &local) == nullptr) return std::nullopt;
    return qint32(local.tm_gmtoff);
  };
  const auto first = offsetAt(wall);
  if (!first) return std::nullopt;
  const auto second = offsetAt(wall - *first);
  if (!second || *second == *first) return second;
  const auto third = offsetAt(wall - *second);
  if (third && *third == *second) return second;
  return std::max(*first, *second);
}

bool isLeap(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(qint64 year, qint64 month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// The SQL texts of dates, written into one buffer and made a text once:
// a table import writes one for every row. Numbers take a minus when
// negative and zeros ahead up to their width.
struct SqlWriter {
  char16_t text[64];
  qsizetype size = 0;

  void number(qint64 value, int width) {
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    if (value < 0) text[size++] = u'-';
    char16_t digits[20];
    int count = 0;
    do {
      digits[count++] = char16_t(u'0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    for (int i = count; i < width; ++i) text[size++] = u'0';
    while (count > 0) text[size++] = digits[--count];
  }
  void put(char16_t c) { text[size++] = c; }
  void date(qint64 year, qint64 month, qint64 day) {
    number(year, 4);
    put(u'-');
    number(month, 2);
    put(u'-');
    number(day, 2);
  }
  void time(qint64 hour, qint64 minute, qint64 second) {
    number(hour, 2);
    put(u':');
    number(minute, 2);
    put(u':');
    number(second, 2);
  }
  QString result() const { return QString(reinterpret_cast<const QChar*>(text), size); }
};

// ------------------------------------------------------------ SQL reading

// A cursor over a text that reads runs of digits.
struct Reader {
  const QString& text;
  qsizetype i = 0;

  bool atEnd() const { return i >= text.size(); }
  bool take(QChar c) {
    if (!atEnd() && text.at(i) == c) return ++i, true;
    return false;
  }
  // 1 to maxDigits digits; false when there are none or too many.
  bool number(int maxDigits, qint64& out) {
    const qsizetype start = i;
    out = 0;
    while (!atEnd() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
      out = out * 10 + (text.at(i).unicode() - u'0');
      if (++i - start > maxDigits) return false;
    }
    return i > start;
  }
};

struct SqlParts {
  qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool hasTime = false;
};

std::optional<SqlParts> readSql(const QString& input) {
  const QString text = input.trimmed();
  Reader r{text};
  SqlParts p;
  if (!r.number(6, p.year) || !r.take(u'-') || !r.number(2, p.month) || !r.take(u'-') || !r.number(2, p.day))
    return std::nullopt;
  if (!r.atEnd()) {
    if (!r.take(u' ') && !r.take(u'T')) return std::nullopt;
    while (r.take(u' ')) {
    }
    if (!r.number(2, p.hour) || !r.take(u':') || !r.number(2, p.minute)) return std::nullopt;
    if (r.take(u':')) {
      if (!r.number(2, p.second)) return std::nullopt;
      if (r.take(u'.')) {
        qint64 fraction = 0;
        if (!r.number(9, fraction)) return std::nullopt;
      }
    }
    if (!r.atEnd()) return std::nullopt;
    p.hasTime = true;
  }
  if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > daysIn(p.year, p.month)) return std::nullopt;
  if (p.hour > 23 || p.minute > 59 || p.second > 59) return std::nullopt;
  return p;
}

// ------------------------------------------------------- locale formats

// The order of day, month and year in a locale's date format, as the
// indexes 0, 1, 2 of where each stands; quoted literals are skipped.
struct FieldOrder {
  int day = 0, month = 1, year = 2;
};

FieldOrder orderOf(const QString& format) {
  qsizetype d = -1, m = -1, y = -1;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    if (c == u'\'') quoted = !quoted;
    if (quoted) continue;
    if (c == u'd' && d < 0 && !format.mid(i, 3).startsWith(QLatin1String("ddd"))) d = i;
    if (c == u'M' && m < 0) m = i;
    if (c == u'y' && y < 0) y = i;
  }
  if (d < 0 || m < 0 || y < 0) return {};
  FieldOrder o;
  o.day = int((d > m) + (d > y));
  o.month = int((m > d) + (m > y));
  o.year = int((y > d) + (y > m));
  return o;
}

// Removes the unquoted runs of the given letter (and the blanks and commas
// that would be left hanging) from a Qt date or time format.
QString withoutField(const QString& format, QChar letter) {
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    if (c == u'\'') quoted = !quoted;
    if (!quoted && c == letter) {
      while (i + 1 < format.size() && format.at(i + 1) == letter) ++i;
      while (i + 1 < format.size() && (format.at(i + 1) == u',' || format.at(i + 1) == u' ')) ++i;
      continue;
    }
    out += c;
  }
  return out.trimmed();
}

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0;
};

bool sameWord(const QString& a, const QString& b) {
  return !b.isEmpty() && QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// "H:MM" or "H:MM:SS", hours 0-23 (or 1-12 with an AM/PM marker).
std::optional<TimeOfDay> readTime(const QString& token, int ampm) {
  Reader r{token};
  qint64 h = 0, m = 0, s = 0;
  if (!r.number(2, h) || !r.take(u':') || !r.number(2, m)) return std::nullopt;
  if (r.take(u':') && !r.number(2, s)) return std::nullopt;
  if (!r.atEnd() || m > 59 || s > 59) return std::nullopt;
  if (ampm != 0) {
    if (h < 1 || h > 12) return std::nullopt;
    h = h % 12 + (ampm == 2 ? 12 : 0);
  } else if (h > 23) {
    return std::nullopt;
  }
  return TimeOfDay{int(h), int(m), int(s)};
}

// Splits a trailing time of day (and AM/PM marker) off the words of a
// date text. A last word that is neither leaves the words as they are.
std::optional<TimeOfDay> takeTrailingTime(QStringList& words, const QLocale& locale, bool& malformed) {
  malformed = false;
  int ampm = 0;
  if (!words.isEmpty()) {
    const QString& last = words.constLast();
    if (sameWord(last, locale.amText()) || sameWord(last, QStringLiteral("AM")))
      ampm = 1;
    else if (sameWord(last, locale.pmText()) || sameWord(last, QStringLiteral("PM")))
      ampm = 2;
    if (ampm != 0) words.removeLast();
  }
  if (words.isEmpty() || !words.constLast().contains(u':')) {
    malformed = ampm != 0;
    return std::nullopt;
  }
  const std::optional<TimeOfDay> time = readTime(words.constLast(), ampm);
  if (!time) malformed = true;
  words.removeLast();
  return time;
}

bool isDateSeparator(QChar c, const QString& localeSeparators) {
  return c == u'/' || c == u'-' || c == u'.' || localeSeparators.contains(c);
}

// The separators a locale's short date format writes between its fields.
QString separatorsOf(const QString& format) {
  QString out;
  for (QChar c : format) {
    if (!c.isLetter() && c != u'\'' && !out.contains(c)) out += c;
  }
  return out;
}

std::optional<DateTime> build(qint64 year, qint64 month, qint64 day, const std::optional<TimeOfDay>& time) {
  if (month < 1 || month > 12 || day < 1 || day > daysIn(year, month)) return std::nullopt;
  const TimeOfDay t = time.value_or(TimeOfDay{});
  return DateTime(year, month, day, t.hour, t.minute, t.second);
}

// "7/3/24", "07.03.2024", "2024-03-07" in the locale's order of fields.
std::optional<DateTime> parseNumericDate(const QString& text, const QLocale& locale,
                                         const std::optional<TimeOfDay>& time, int& yearDigits) {
  const QString format = locale.dateFormat(QLocale::ShortFormat);
  const QString separators = separatorsOf(format);
  qint64 fields[3] = {0, 0, 0};
  int widths[3] = {0, 0, 0};
  Reader r{text};
  for (int k = 0; k < 3; ++k) {
    const qsizetype start = r.i;
    if (!r.number(4, fields[k])) return std::nullopt;
    widths[k] = int(r.i - start);
    if (k < 2) {
      if (r.atEnd() || !isDateSeparator(text.at(r.i), separators)) return std::nullopt;
      ++r.i;
    }
  }
  if (!r.atEnd() && text.at(r.i) == u'.') ++r.i;  // "7.3.2024." as some locales write it
  if (!r.atEnd()) return std::nullopt;
  const FieldOrder o = orderOf(format);
  if (widths[o.day] > 2 || widths[o.month] > 2) return std::nullopt;
  yearDigits = widths[o.year];
  return build(fields[o.year], fields[o.month], fields[o.day], time);
}

// The month (1 to 12) a word names in the locale or in English, in full or
// abbreviated, with or without a final point; 0 when none.
int monthNamed(QString word, const QLocale& locale) {
  if (word.endsWith(u'.')) word.chop(1);
  if (word.isEmpty()) return 0;
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  for (const QLocale* l : {&locale, &english}) {
    for (int m = 1; m <= 12; ++m) {
      for (QLocale::FormatType f : {QLocale::LongFormat, QLocale::ShortFormat}) {
        QString name = l->monthName(m, f);
        if (name.endsWith(u'.')) name.chop(1);
        QString standalone = l->standaloneMonthName(m, f);
        if (standalone.endsWith(u'.')) standalone.chop(1);
        if (sameWord(word, name) || sameWord(word, standalone)) return m;
      }
    }
  }
  return 0;
}

bool isDayName(QString word, const QLocale& locale) {
  if (word.endsWith(u'.')) word.chop(1);
  for (int d = 1; d <= 7; ++d) {
    if (sameWord(word, locale.dayName(d, QLocale::LongFormat)) ||
        sameWord(word, locale.dayName(d, QLocale::ShortFormat)))
      return true;
  }
  return false;
}

// "7 March 2024", "Thursday, March 7, 2024", "7. März 2024", "7 mars 2024".
std::optional<DateTime> parseNamedDate(const QStringList& words, const QLocale& locale,
                                       const std::optional<TimeOfDay>& time, int& yearDigits) {
  int month = 0;
  QList<qint64> numbers;
  QList<int> widths;
  for (QString word : words) {
    while (!word.isEmpty() && (word.endsWith(u',') || (word.endsWith(u'.') && word.at(0).isDigit()))) word.chop(1);
    if (word.isEmpty()) continue;
    if (word.at(0).isDigit()) {
      Reader r{word};
      qint64 value = 0;
      if (!r.number(4, value) || !r.atEnd()) return std::nullopt;
      numbers.append(value);
      widths.append(int(word.size()));
    } else if (const int m = monthNamed(word, locale); m != 0 && month == 0) {
      month = m;
    } else if (!isDayName(word, locale)) {
      return std::nullopt;
    }
  }
  if (month == 0 || numbers.size() != 2) return std::nullopt;
  // The year is the number written with more than two digits, else the
  // one the locale's long format puts last of the two.
  const FieldOrder o = orderOf(locale.dateFormat(QLocale::LongFormat));
  int yearIndex = o.year > o.day ? 1 : 0;
  if (widths[0] > 2 && widths[1] <= 2)
    yearIndex = 0;
  else if (widths[1] > 2 && widths[0] <= 2)
    yearIndex = 1;
  const qint64 year = numbers[yearIndex];
  const qint64 day = numbers[1 - yearIndex];
  if (widths[1 - yearIndex] > 2) return std::nullopt;
  yearDigits = widths[yearIndex];
  return build(year, month, day, time);
}

}  // namespace

// ------------------------------------------------------------ construction

DateTime::DateTime(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second) {
  assign({year, month, day, hour, minute, second});
}

// The clock's moment made local by localtime_r, which reads the zone only
// after tzset(): Qt's local time looks at the zone file at every reading,
// and imports stamp every record they write.
DateTime DateTime::now() { return fromSecondsSinceEpoch(clock().secondsSinceEpoch()); }

DateTime DateTime::fromSecondsSinceEpoch(qint64 utc) {
  const std::time_t t = std::time_t(utc);
  std::tm local{};
  if (qint64(t) == utc && localtime_r(&t, &local) != nullptr) {
    return fromTotalSeconds(saturate(Wide(utc) + local.tm_gmtoff - kFromUnixEpoch));
  }
  return fromQDateTime(QDateTime::fromSecsSinceEpoch(utc));
}

DateTime DateTime::fromUtc(const DateTime& utcWallClock) {
  return fromSecondsSinceEpoch(saturate(Wide(utcWallClock.seconds_) + kFromUnixEpoch));
}

qint64 DateTime::secondsSinceEpochAsUtc() const { return saturate(Wide(seconds_) + kFromUnixEpoch); }

qint64 DateTime::secondsSinceEpochAsLocal() const { return toQDateTime().toSecsSinceEpoch(); }

DateTime DateTime::fromQDateTime(const QDateTime& value) {
  const QDateTime local = value.toLocalTime();
  const QDate d = local.date();
  const QTime t = local.time();
  // QDate has no year 0: its year -1 is our year 0.
  const int year = d.year() < 0 ? d.year() + 1 : d.year();
  return DateTime(year, d.month(), d.day(), t.hour(), t.minute(), t.second());
}

DateTime DateTime::fromQDate(const QDate& date) { return fromQDateTime(QDateTime(date, QTime(0, 0))); }

DateTime DateTime::fromTotalSeconds(qint64 seconds) {
  DateTime d;
  d.seconds_ = seconds;
  return d;
}

// ------------------------------------------------------------------ fields

DateTime::Fields DateTime::fields() const {
  if (seconds_ > -kNarrowSeconds && seconds_ < kNarrowSeconds) {
    const qint64 days = floorDiv<qint64>(seconds_, kSecondsPerDay);
    const qint64 rest = seconds_ - days * kSecondsPerDay;
    const Civil c = civilFromDays<qint64>(days + qint64(kEpoch1904));
    return {c.year, c.month, c.day, rest / 3600, rest % 3600 / 60, rest % 60};
  }
  const Wide days = floorDiv<Wide>(seconds_, kSecondsPerDay);
  const Wide rest = Wide(seconds_) - days * kSecondsPerDay;
  const Civil c = civilFromDays<Wide>(days + kEpoch1904);
  return {c.year, c.month, c.day, qint64(rest / 3600), qint64(rest % 3600 / 60), qint64(rest % 60)};
}

void DateTime::assign(const Fields& f) {
  const auto narrow = [](qint64 v) { return v > -kNarrowField && v < kNarrowField; };
  if (narrow(f.year) && narrow(f.month) && narrow(f.day) && narrow(f.hour) && narrow(f.minute) && narrow(f.second)) {
    const qint64 months = f.month - 1;
    const qint64 year = f.year + floorDiv<qint64>(months, 12);
    const qint64 month = floorMod<qint64>(months, 12) + 1;
    const qint64 days = daysFromCivil<qint64>(year, month, 1) - qint64(kEpoch1904) + (f.day - 1);
    seconds_ = days * kSecondsPerDay + f.hour * 3600 + f.minute * 60 + f.second;
    return;
  }
  const Wide months = Wide(f.month) - 1;
  const Wide year = Wide(f.year) + floorDiv<Wide>(months, 12);
  const Wide month = floorMod<Wide>(months, 12) + 1;
  const Wide days = daysFromCivil<Wide>(year, month, 1) - kEpoch1904 + (Wide(f.day) - 1);
  seconds_ = saturate(days * kSecondsPerDay + Wide(f.hour) * 3600 + Wide(f.minute) * 60 + Wide(f.second));
}

int DateTime::year() const { return int(fields().year); }
int DateTime::month() const { return int(fields().month); }
int DateTime::day() const { return int(fields().day); }
int DateTime::hour() const { return int(fields().hour); }
int DateTime::minute() const { return int(fields().minute); }
int DateTime::second() const { return int(fields().second); }

void DateTime::setField(qint64 Fields::*field, qint64 value) {
  Fields f = fields();
  f.*field = value;
  assign(f);
}

void DateTime::setYear(qint64 year) { setField(&Fields::year, year); }
void DateTime::setMonth(qint64 month) { setField(&Fields::month, month); }
void DateTime::setDay(qint64 day) { setField(&Fields::day, day); }
void DateTime::setHour(qint64 hour) { setField(&Fields::hour, hour); }
void DateTime::setMinute(qint64 minute) { setField(&Fields::minute, minute); }
void DateTime::setSecond(qint64 second) { setField(&Fields::second, second); }

void DateTime::setDate(qint64 year, qint64 month, qint64 day) {
  Fields f = fields();
  f.year = year;
  f.month = month;
  f.day = day;
  assign(f);
}

void DateTime::setTime(qint64 hour, qint64 minute, qint64 second) {
  Fields f = fields();
  f.hour = hour;
  f.minute = minute;
  f.second = second;
  assign(f);
}

int DateTime::dayOfWeek() const {
  // 1970-01-01 was a Thursday, the fifth day of a week that starts on Sunday.
  const Wide days = floorDiv<Wide>(seconds_, kSecondsPerDay) + kEpoch1904;
  return int(floorMod<Wide>(days + 4, 7)) + 1;
}

int DateTime::daysInMonth() const {
  const Fields f = fields();
  return daysIn(f.year, f.month);
}

int DateTime::daysInMonth(qint64 year, int month) { return daysIn(year, month); }

// --------------------------------------------------------------- time zone

double DateTime::gmtOffset() const {
  if (offsetSeconds_) return *offsetSeconds_ / 3600.0;
  if (const auto offset = localOffsetAtWallTime(saturate(Wide(seconds_) + kFromUnixEpoch))) return *offset / 3600.0;
  return toQDateTime().offsetFromUtc() / 3600.0;
}

void DateTime::setGmtOffset(double hours) {
  if (!std::isfinite(hours) || std::fabs(hours) > 24) return;
  const qint32 wanted = qint32(std::lround(hours * 3600));
  const qint32 current = qint32(std::lround(gmtOffset() * 3600));
  seconds_ = saturate(Wide(seconds_) + wanted - current);
  offsetSeconds_ = wanted;
}

// --------------------------------------------------------------------- SQL

QString DateTime::sqlDate() const {
  const Fields f = fields();
  SqlWriter out;
  out.date(f.year, f.month, f.day);
  return out.result();
}

QString DateTime::sqlTime() const {
  const Fields f = fields();
  SqlWriter out;
  out.time(f.hour, f.minute, f.second);
  return out.result();
}

QString DateTime::sqlDateTime() const {
  const Fields f = fields();
  SqlWriter out;
  out.date(f.year, f.month, f.day);
  out.put(u' ');
  out.time(f.hour, f.minute, f.second);
  return out.result();
}

bool DateTime::setSqlDate(const QString& text) {
  const std::optional<SqlParts> p = readSql(text);
  if (!p) return false;
  setDate(p->year, p->month, p->day);
  return true;
}

bool DateTime::setSqlDateTime(const QString& text) {
  const std::optional<SqlParts> p = readSql(text);
  if (!p) return false;
  assign({p->year, p->month, p->day, p->hour, p->minute, p->second});
  return true;
}

std::optional<DateTime> DateTime::fromSql(const QString& text) {
  DateTime d;
  if (!d.setSqlDateTime(text)) return std::nullopt;
  return d;
}

// ------------------------------------------------------------ user's texts

QString DateTime::shortDate() const { return shortDate(desktop().locale()); }
QString DateTime::longDate() const { return longDate(desktop().locale()); }
QString DateTime::abbreviatedDate() const { return abbreviatedDate(desktop().locale()); }
QString DateTime::shortTime() const { return shortTime(desktop().locale()); }
QString DateTime::longTime() const { return longTime(desktop().locale()); }

QString DateTime::shortDate(const QLocale& locale) const { return locale.toString(toQDate(), QLocale::ShortFormat); }

QString DateTime::longDate(const QLocale& locale) const { return locale.toString(toQDate(), QLocale::LongFormat); }

// The long date without its day name and with the month abbreviated.
QString DateTime::abbreviatedDate(const QLocale& locale) const {
  QString format = locale.dateFormat(QLocale::LongFormat);
  format.replace(QLatin1String("dddd"), QLatin1String("\x01"));
  format = withoutField(format, QChar(1));
  format.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
  return locale.toString(toQDate(), format);
}

QString DateTime::shortTime(const QLocale& locale) const {
  const Fields f = fields();
  return locale.toString(QTime(int(f.hour), int(f.minute), int(f.second)), QLocale::ShortFormat);
}

// The long time without the time zone Qt's long format ends with.
QString DateTime::longTime(const QLocale& locale) const {
  const Fields f = fields();
  QString format = withoutField(locale.timeFormat(QLocale::LongFormat), u't');
  format.remove(QLatin1String("()"));
  format = format.trimmed();
  return locale.toString(QTime(int(f.hour), int(f.minute), int(f.second)), format);
}

// ------------------------------------------------------------------ parsing

std::optional<DateTime> DateTime::parse(const QString& text) { return parse(text, desktop().locale()); }

std::optional<DateTime> DateTime::parse(const QString& text, const QLocale& locale) {
  int yearDigits = 0;
  return parse(text, locale, yearDigits);
}

std::optional<DateTime> DateTime::parse(const QString& text, const QLocale& locale, int& yearDigits) {
  QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  bool malformedTime = false;
  const std::optional<TimeOfDay> time = takeTrailingTime(words, locale, malformedTime);
  if (malformedTime || words.isEmpty()) return std::nullopt;
  // A numeric date may hold blanks after its separators ("2024. 03. 07.").
  const QString joined = words.join(QString());
  if (std::none_of(joined.cbegin(), joined.cend(), [](QChar c) { return c.isLetter(); })) {
    const QString separators = separatorsOf(locale.dateFormat(QLocale::ShortFormat));
    for (qsizetype k = 0; k + 1 < words.size(); ++k) {
      if (!isDateSeparator(words.at(k).back(), separators)) return std::nullopt;
    }
    return parseNumericDate(joined, locale, time, yearDigits);
  }
  return parseNamedDate(words, locale, time, yearDigits);
}

// ------------------------------------------------------------------ Qt

QDate DateTime::toQDate() const {
  const Fields f = fields();
  const qint64 year = f.year <= 0 ? f.year - 1 : f.year;
  return QDate(int(year), int(f.month), int(f.day));
}

QDateTime DateTime::toQDateTime() const {
  const Fields f = fields();
  return QDateTime(toQDate(), QTime(int(f.hour), int(f.minute), int(f.second)));
}

}  // namespace platform
