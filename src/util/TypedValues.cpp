// The reader of typed values (see TypedValues.h). A text is read in three
// steps: the empty-text rule, the reading of the kind (numbers are taken
// apart into sign, digits and exponent and kept as digits to the end, so a
// wide decimal is written as typed and never through a double; dates are
// tried as the SQL form first, the form exports and databases write, then
// in the user's format), then the column's bounds. Every refusal is made
// by refuse(), which names the field and the text.
//
// An import reads every value of every row here, so the common forms are
// read without regular expressions: a plain number or an SQL date is
// scanned once by hand.
#include "util/TypedValues.h"

#include "platform/Localization.h"
#include "util/Dates.h"
#include "util/Numbers.h"

#include <array>
#include <charconv>
#include <cmath>

namespace TypedValues {

namespace {

class Texts {
public:
  QRX_TEXT(TypedValues, kNotANumber, "The value of \"[1]\" is not a number: \"[2]\"");
  QRX_TEXT(TypedValues, kNotAWholeNumber, "The value of \"[1]\" is not a whole number: \"[2]\"");
  QRX_TEXT(TypedValues, kOutOfRange, "The value of \"[1]\" is beyond the numbers the field holds ([3]): \"[2]\"");
  QRX_TEXT(TypedValues, kTooManyDigits, "The value of \"[1]\" has too many digits (the field holds [3]): \"[2]\"");
  QRX_TEXT(TypedValues, kNotAnAmount, "The value of \"[1]\" is not an amount: \"[2]\"");
  QRX_TEXT(TypedValues, kNotADate, "The value of \"[1]\" is not a date: \"[2]\" (type a date such as [3])");
  QRX_TEXT(TypedValues, kNotATime,
           "The value of \"[1]\" is not a time: \"[2]\" (type a time such as 14:30 or 14:30:00)");
  QRX_TEXT(TypedValues, kNotABoolean, "The value of \"[1]\" is neither true nor false: \"[2]\" (type 1 or 0)");
  QRX_TEXT(TypedValues, kRange, "[1] to [2]");
  QRX_TEXT(TypedValues, kDigitsBeforeMark, "at most [1] digits before the decimal mark");
  QRX_TEXT(TypedValues, kFiniteNumber, "numbers of up to 308 digits");
};

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// The blanks locales group digits with (a space, a no-break space, a thin
// or narrow no-break space): a user types whichever is on the keyboard.
bool isBlank(QChar c) { return c == u' ' || c == u'\u00A0' || c == u'\u2009' || c == u'\u202F'; }

QChar single(const QString& text) { return text.size() == 1 ? text.at(0) : QChar(); }

bool allZeros(QStringView digits) {
  for (QChar c : digits)
    if (c != u'0') return false;
  return true;
}

Reading refuse(Refusal::Reason reason, const Column& column, const QString& text, const QString& range = {}) {
  Reading r;
  r.outcome = Reading::Outcome::Refused;
  r.refusal = {reason, column.name, text, range};
  return r;
}

Reading valueOf(QString value, bool rounded = false) {
  Reading r;
  r.outcome = Reading::Outcome::Value;
  r.value = std::move(value);
  r.rounded = rounded;
  return r;
}

// ------------------------------------------------------------- numbers

// A typed number taken apart: its sign, the digits of its whole part
// (leading zeros dropped, "0" for none), those of its fraction and its
// exponent.
struct NumberParts {
  bool negative = false;
  QString whole;
  QString fraction;
  QString exponent;  // "-3", or empty

  // "-1234.5e-3": the plain form, no sign before a zero, no zeros ending
  // the fraction.
  QString plain() const {
    QString text = whole;
    QStringView decimals(fraction);
    while (decimals.endsWith(u'0')) decimals.chop(1);
    if (!decimals.isEmpty()) {
      text += u'.';
      text += decimals;
    }
    if (!exponent.isEmpty()) text += u'e' + exponent;
    const bool zero = allZeros(whole) && allZeros(fraction);
    return negative && !zero ? u'-' + text : text;
  }
};

class NumberReader {
public:
  NumberReader(bool exponentAllowed, const NumberMarks& marks)
      : mExponentAllowed(exponentAllowed),
        mDecimal(marks.decimal),
        mGroup(marks.group),
        mMinus(marks.minus),
        mPlus(marks.plus) {}

  std::optional<NumberParts> read(const QString& typed) {
    QString text = withoutSign(typed.trimmed());
    if (mExponentAllowed && !splitExponent(&text)) return std::nullopt;
    if (!splitMantissa(text)) return std::nullopt;
    while (mParts.whole.size() > 1 && mParts.whole.startsWith(u'0')) mParts.whole.remove(0, 1);
    if (mParts.whole.isEmpty()) mParts.whole = QStringLiteral("0");
    return mParts;
  }

private:
  bool isGroup(QChar c) const { return c == mGroup || (isBlank(mGroup) && isBlank(c)); }

  QString withoutSign(const QString& text) {
    for (const QString& sign : {QStringLiteral("-"), QStringLiteral("\u2212"), mMinus}) {
      if (!sign.isEmpty() && text.startsWith(sign)) {
        mParts.negative = true;
        return text.mid(sign.size());
      }
    }
    for (const QString& sign : {QStringLiteral("+"), mPlus})
      if (!sign.isEmpty() && text.startsWith(sign)) return text.mid(sign.size());
    return text;
  }

  // "1.5e-3": the exponent, a sign and up to four digits, is kept apart.
  bool splitExponent(QString* text) {
    const qsizetype at = std::max(text->lastIndexOf(u'e'), text->lastIndexOf(u'E'));
    if (at < 0) return true;
    QString exponent = text->mid(at + 1);
    const bool negative = exponent.startsWith(u'-');
    if (negative || exponent.startsWith(u'+')) exponent.remove(0, 1);
    if (exponent.isEmpty() || exponent.size() > 4) return false;
    for (QChar c : exponent)
      if (!isDigit(c)) return false;
    mParts.exponent = (negative ? QStringLiteral("-") : QString()) + exponent;
    text->truncate(at);
    return true;
  }

  // The decimal mark: the locale's decimal separator, else a last "." or
  // "," that stands alone and is not grouping digits in threes; -1 for
  // none, -2 for a text that cannot be a number.
  qsizetype decimalMark(const QString& mantissa) const {
    if (!mDecimal.isNull() && mantissa.contains(mDecimal))
      return mantissa.count(mDecimal) == 1 ? mantissa.indexOf(mDecimal) : -2;
    qsizetype last = mantissa.size() - 1;
    while (last >= 0 && isDigit(mantissa.at(last))) --last;
    if (last < 0) return -1;
    const QChar c = mantissa.at(last);
    if (isGroup(c) && isGrouped(mantissa)) return -1;
    if ((c == u'.' || c == u',') && mantissa.count(c) == 1) return last;
    return -2;
  }

  // Digits in threes after a first group of one to three: "1 234 567".
  bool isGrouped(const QString& digits) const {
    return Utilitaires::IsGroupedInThrees(digits, [this](QChar c) { return isGroup(c); });
  }

  bool splitMantissa(const QString& mantissa) {
    const qsizetype mark = decimalMark(mantissa);
    if (mark == -2) return false;
    const QString whole = mark < 0 ? mantissa : mantissa.left(mark);
    mParts.fraction = mark < 0 ? QString() : mantissa.mid(mark + 1);
    for (QChar c : mParts.fraction)
      if (!isDigit(c)) return false;
    bool plain = true;
    for (QChar c : whole) plain = plain && isDigit(c);
    if (!plain && !isGrouped(whole)) return false;
    for (QChar c : whole)
      if (isDigit(c)) mParts.whole += c;
    return !mParts.whole.isEmpty() || !mParts.fraction.isEmpty();
  }

  bool mExponentAllowed;
  QChar mDecimal;
  QChar mGroup;
  QString mMinus;
  QString mPlus;
  NumberParts mParts;
};

// A sign, ASCII digits and perhaps a "." and more ASCII digits, as most
// numbers come: read the same in every locale (the reader takes a lone "."
// that groups nothing as the decimal mark) without taking the text apart,
// but for one to three digits, "." and three digits ("1.234"), which groups
// thousands where "." is the locale's group separator: only then is the
// locale asked.
std::optional<NumberParts> plainNumber(const QString& typed, const Reader& reader) {
  const QStringView t = QStringView(typed).trimmed();
  qsizetype i = 0;
  NumberParts parts;
  if (!t.isEmpty() && (t.at(0) == u'-' || t.at(0) == u'+')) {
    parts.negative = t.at(0) == u'-';
    ++i;
  }
  const qsizetype wholeStart = i;
  while (i < t.size() && isDigit(t.at(i))) ++i;
  const qsizetype wholeEnd = i;
  if (wholeEnd == wholeStart) return std::nullopt;
  if (i < t.size()) {
    if (t.at(i) != u'.') return std::nullopt;
    const qsizetype fractionStart = ++i;
    while (i < t.size() && isDigit(t.at(i))) ++i;
    if (i != t.size() || i == fractionStart) return std::nullopt;
    if (t.size() - fractionStart == 3 && wholeEnd - wholeStart <= 3 && reader.marks().group == u'.')
      return std::nullopt;
    parts.fraction = t.sliced(fractionStart).toString();
  }
  qsizetype first = wholeStart;
  while (first + 1 < wholeEnd && t.at(first) == u'0') ++first;
  parts.whole = t.sliced(first, wholeEnd - first).toString();
  return parts;
}

// The text is already the plain form its reading writes ("-12.5": a minus
// perhaps, ASCII digits without leading zeros, perhaps a "." and digits not
// ending in 0, no negative zero), and reads as it stands in the reader's
// locale (not "1.234" where "." groups thousands): its reading is the text
// itself, so it is kept rather than taken apart and written again. Most
// values of a file or a database come so.
bool isPlainForm(QStringView t, const Reader& reader) {
  const qsizetype size = t.size();
  const bool negative = size > 0 && t.at(0) == u'-';
  qsizetype i = negative ? 1 : 0;
  const qsizetype wholeStart = i;
  while (i < size && isDigit(t.at(i))) ++i;
  const qsizetype wholeDigits = i - wholeStart;
  if (wholeDigits == 0 || (wholeDigits > 1 && t.at(wholeStart) == u'0')) return false;
  bool zero = wholeDigits == 1 && t.at(wholeStart) == u'0';
  if (i < size) {
    if (t.at(i) != u'.') return false;
    const qsizetype fractionStart = ++i;
    while (i < size && isDigit(t.at(i))) ++i;
    if (i != size || i == fractionStart || t.at(size - 1) == u'0') return false;
    if (size - fractionStart == 3 && wholeDigits <= 3 && reader.marks().group == u'.') return false;
    zero = false;  // its last digit is not 0
  }
  return !(negative && zero);
}

std::optional<NumberParts> numberParts(const QString& text, bool exponentAllowed, const Reader& reader) {
  if (std::optional<NumberParts> plain = plainNumber(text, reader)) return plain;
  return NumberReader(exponentAllowed, reader.marks()).read(text);
}

// The whole part as a number, when it has at most 38 digits.
std::optional<__int128> wholeValue(const NumberParts& parts) {
  if (parts.whole.size() > 38) return std::nullopt;
  __int128 value = 0;
  for (QChar c : parts.whole) value = value * 10 + (c.unicode() - u'0');
  return parts.negative ? -value : value;
}

// Ten-thousandths of a plain number with at most four decimals, when they
// fit in 64 bits.
std::optional<qint64> tenThousandths(const QString& plain) {
  const std::optional<PlainNumber> n = readPlainNumber(plain);
  if (!n || n->hasExponent || n->fraction.size() > 4 || n->whole.size() > 16) return std::nullopt;
  __int128 raw = 0;
  for (QChar c : n->whole) raw = raw * 10 + (c.unicode() - u'0');
  for (int i = 0; i < 4; ++i) raw = raw * 10 + (i < n->fraction.size() ? n->fraction.at(i).unicode() - u'0' : 0);
  if (n->negative) raw = -raw;
  if (raw < std::numeric_limits<qint64>::min() || raw > std::numeric_limits<qint64>::max()) return std::nullopt;
  return qint64(raw);
}

QString rangeText(const QString& low, const QString& high) {
  return Texts::kRange().replace(QStringLiteral("[1]"), low).replace(QStringLiteral("[2]"), high);
}

// The digits before the mark of a plain number, leading zeros aside and
// its exponent worked in.
qsizetype wholeDigits(const QString& plain) {
  const std::optional<PlainNumber> n = readPlainNumber(plain);
  if (!n) return 0;
  const QString digits = n->whole.toString() + n->fraction.toString();
  qsizetype i = 0;
  while (i < digits.size() && digits.at(i) == u'0') ++i;
  return std::max<qsizetype>(0, n->whole.size() + n->exponent - i);
}

// numeric(p,s): at most p - s digits before the mark.
std::optional<Reading> beyondPrecision(const QString& plain, const Column& column, const QString& text) {
  if (column.precision <= 0) return std::nullopt;
  const int before = column.precision - std::max(column.scale, 0);
  if (wholeDigits(plain) <= before) return std::nullopt;
  return refuse(Refusal::Reason::TooManyDigits, column, text,
                Texts::kDigitsBeforeMark().replace(QStringLiteral("[1]"), QString::number(before)));
}

Reading readInteger(const QString& text, const Column& column, const Reader& reader) {
  // Up to 18 digits in the plain form: the value without taking the text apart.
  if (text.size() <= 19 && !text.contains(u'.') && isPlainForm(text, reader)) {
    const bool negative = text.at(0) == u'-';
    const qsizetype first = negative ? 1 : 0;
    if (text.size() - first <= 18) {
      qint64 value = 0;
      for (qsizetype i = first; i < text.size(); ++i) value = value * 10 + (text.at(i).unicode() - u'0');
      if (negative) value = -value;
      if (value < column.minimum || value > column.maximum)
        return refuse(Refusal::Reason::OutOfRange, column, text,
                      rangeText(QString::number(column.minimum), QString::number(column.maximum)));
      return valueOf(text);
    }
  }
  const std::optional<NumberParts> parts = numberParts(text, false, reader);
  if (!parts) {
    // "1.5e3" is a number, not a whole one as typed.
    const bool number = NumberReader(true, reader.marks()).read(text).has_value();
    return refuse(number ? Refusal::Reason::NotAWholeNumber : Refusal::Reason::NotANumber, column, text);
  }
  if (!allZeros(parts->fraction)) return refuse(Refusal::Reason::NotAWholeNumber, column, text);
  const std::optional<__int128> value = wholeValue(*parts);
  if (!value || *value < column.minimum || *value > column.maximum)
    return refuse(Refusal::Reason::OutOfRange, column, text,
                  rangeText(QString::number(column.minimum), QString::number(column.maximum)));
  return valueOf(QString::number(qint64(*value)));
}

// The digits dropped by rounding to `decimals` are not all zeros.
bool roundingChanges(const PlainNumber& n, int decimals) {
  const qsizetype kept = std::max<qsizetype>(0, qsizetype(decimals) + n.exponent);
  return kept < n.fraction.size() && !allZeros(n.fraction.mid(kept));
}

// The plain form of a typed number: the text itself when it is one
// (isPlainForm), else the number taken apart and written; none when the
// text is no number.
std::optional<QString> plainNumberText(const QString& text, bool exponentAllowed, const Reader& reader) {
  if (isPlainForm(text, reader)) return text;
  const std::optional<NumberParts> parts = numberParts(text, exponentAllowed, reader);
  if (!parts) return std::nullopt;
  return parts->plain();
}

Reading readDecimal(const QString& text, const Column& column, const Reader& reader) {
  std::optional<QString> read = plainNumberText(text, true, reader);
  if (!read) return refuse(Refusal::Reason::NotANumber, column, text);
  QString plain = std::move(*read);
  if (!plainDouble(plain)) return refuse(Refusal::Reason::OutOfRange, column, text, Texts::kFiniteNumber());
  bool rounded = false;
  if (column.scale >= 0) {
    const std::optional<PlainNumber> n = readPlainNumber(plain);
    rounded = n && roundingChanges(*n, column.scale);
    plain = roundedToDecimals(plain, column.scale);
  }
  if (std::optional<Reading> refused = beyondPrecision(plain, column, text)) return *refused;
  return valueOf(plain, rounded);
}

Reading readAmount(const QString& text, const Column& column, const Reader& reader) {
  const std::optional<QString> read = plainNumberText(text, false, reader);
  if (!read) return refuse(Refusal::Reason::NotAnAmount, column, text);
  const QString& exact = *read;
  // The framework holds amounts in ten-thousandths.
  const int decimals = column.scale < 0 ? 4 : std::min(column.scale, 4);
  const std::optional<PlainNumber> n = readPlainNumber(exact);
  const bool rounded = n && roundingChanges(*n, decimals);
  const QString plain = roundedToDecimals(exact, decimals);
  if (!tenThousandths(plain))
    return refuse(Refusal::Reason::OutOfRange, column, text,
                  rangeText(QStringLiteral("-922337203685477.5808"), QStringLiteral("922337203685477.5807")));
  if (std::optional<Reading> refused = beyondPrecision(plain, column, text)) return *refused;
  return valueOf(plain, rounded);
}

// --------------------------------------------------------------- dates

// A time of day: "H:MM", "H:MM:SS" or with a fraction of a second, and an
// AM/PM marker (the locale's or the English one) for hours 1-12.
struct TimeOfDay {
  int hour = 0, minute = 0, second = 0;
  QString fraction;
};

bool sameWord(QStringView a, const QString& b) { return !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

// Reads up to `most` ASCII digits from text at i; the count read.
int digitsAt(QStringView text, qsizetype& i, int most, int& value) {
  int count = 0;
  value = 0;
  while (i < text.size() && count < most && isDigit(text.at(i))) {
    value = value * 10 + (text.at(i).unicode() - u'0');
    ++i;
    ++count;
  }
  return count;
}

std::optional<TimeOfDay> readTimeOfDay(QStringView text, const QLocale& locale) {
  text = text.trimmed();
  int ampm = 0;
  for (const auto& [word, mark] : {std::pair{locale.amText(), 1}, std::pair{QStringLiteral("AM"), 1},
                                   std::pair{locale.pmText(), 2}, std::pair{QStringLiteral("PM"), 2}}) {
    if (!word.isEmpty() && text.size() > word.size() && sameWord(text.right(word.size()), word)) {
      ampm = mark;
      text = text.chopped(word.size()).trimmed();
      break;
    }
  }
  TimeOfDay t;
  qsizetype i = 0;
  if (digitsAt(text, i, 2, t.hour) == 0 || i >= text.size() || text.at(i) != u':') return std::nullopt;
  ++i;
  if (digitsAt(text, i, 2, t.minute) != 2) return std::nullopt;
  if (i < text.size() && text.at(i) == u':') {
    ++i;
    if (digitsAt(text, i, 2, t.second) != 2) return std::nullopt;
    if (i < text.size() && text.at(i) == u'.') {
      const qsizetype from = i++;
      while (i < text.size() && isDigit(text.at(i))) ++i;
      if (i == from + 1) return std::nullopt;
      t.fraction = text.mid(from, i - from).toString();
    }
  }
  if (i != text.size() || t.minute > 59 || t.second > 59) return std::nullopt;
  if (ampm != 0) {
    if (t.hour < 1 || t.hour > 12) return std::nullopt;
    t.hour = t.hour % 12 + (ampm == 2 ? 12 : 0);
  } else if (t.hour > 23) {
    return std::nullopt;
  }
  return t;
}

// "Z", "+02", "+0200", "+02:00" at the end of text; its seconds east of
// UTC and where it starts.
struct Offset {
  qint32 seconds = 0;
  qsizetype at = -1;
};

std::optional<Offset> trailingOffset(QStringView text) {
  if (text.endsWith(u'Z') || text.endsWith(u'z')) return Offset{0, text.size() - 1};
  // Scanned from the end: two digits of minutes (perhaps after ":"), then
  // two of hours and a sign. PostgreSQL writes the seconds of an offset
  // that has them, a local mean time before time zones: "+00:09:21".
  qsizetype end = text.size();
  int seconds = 0;
  const auto digitsAt = [&text](qsizetype at) { return isDigit(text.at(at)) && isDigit(text.at(at + 1)); };
  if (end >= 9 && digitsAt(end - 2) && text.at(end - 3) == u':' && digitsAt(end - 5) && text.at(end - 6) == u':' &&
      digitsAt(end - 8) && (text.at(end - 9) == u'+' || text.at(end - 9) == u'-')) {
    seconds = (text.at(end - 2).unicode() - u'0') * 10 + (text.at(end - 1).unicode() - u'0');
    end -= 3;
  }
  int minutes = 0;
  if (end >= 5 && isDigit(text.at(end - 1)) && isDigit(text.at(end - 2))) {
    const qsizetype before = end - 2;
    const bool colon = text.at(before - 1) == u':';
    const qsizetype hours = colon ? before - 1 : before;
    if (hours >= 3 && isDigit(text.at(hours - 1)) && isDigit(text.at(hours - 2)) &&
        (text.at(hours - 3) == u'+' || text.at(hours - 3) == u'-')) {
      minutes = (text.at(end - 2).unicode() - u'0') * 10 + (text.at(end - 1).unicode() - u'0');
      end = hours;
    }
  }
  if (end < 3 || !isDigit(text.at(end - 1)) || !isDigit(text.at(end - 2))) return std::nullopt;
  const QChar sign = text.at(end - 3);
  if (sign != u'+' && sign != u'-') return std::nullopt;
  const int hours = (text.at(end - 2).unicode() - u'0') * 10 + (text.at(end - 1).unicode() - u'0');
  if (hours > 15 || minutes > 59) return std::nullopt;
  const qint32 east = (hours * 60 + minutes) * 60 + seconds;
  return Offset{sign == u'-' ? -east : east, end - 3};
}

// A date typed: its wall-clock fields, whether a time of day was typed,
// the fraction of a second and the offset typed.
struct TypedMoment {
  platform::DateTime wallClock;
  bool hasTime = false;
  QString fraction;
  std::optional<qint32> offsetSeconds;
  bool sqlForm = false;  // read as SQL writes dates (readSqlMoment)
};

// The offset typed after a time of day, taken off the text.
std::optional<qint32> takeOffset(QString& text) {
  const qsizetype colon = text.lastIndexOf(u':');
  if (colon < 0) return std::nullopt;
  const std::optional<Offset> offset = trailingOffset(text);
  // The offset follows the time: hours, ":" and minutes stand before it.
  if (!offset || offset->at <= colon + 2) return std::nullopt;
  text.truncate(offset->at);
  text = text.trimmed();
  return offset->seconds;
}

std::optional<TypedMoment> readTypedMoment(const QString& typed, const QLocale& locale) {
  if (const std::optional<SqlMoment> sql = readSqlMoment(typed)) {
    // Years SQL writes with four digits, as every engine takes them.
    if (const int year = sql->wallClock.year(); year < 1 || year > 9999) return std::nullopt;
    return TypedMoment{sql->wallClock, sql->hasTime, sql->fraction, sql->offsetSeconds, true};
  }
  QString text = typed.trimmed();
  const std::optional<qint32> offset = takeOffset(text);
  int yearDigits = 0;
  std::optional<platform::DateTime> date = platform::DateTime::parse(text, locale, yearDigits);
  if (!date) return std::nullopt;
  const std::optional<qint64> year = yearOfThisEra(date->year(), yearDigits);
  // The years SQL writes, as above: "7.7.0000" names no day.
  if (!year || *year < 1 || *year > 9999) return std::nullopt;
  // A year of two digits names a leap year exactly when the year of this
  // era does, so the day read stays a day of the calendar.
  date->setYear(*year);
  return TypedMoment{*date, text.contains(u':'), QString(), offset};
}

// "2024-05-01" (dateTime false) or "2024-05-01 10:00:00" (true): the plain
// form of a date or date-time as SQL writes it. Read as SQL writes dates
// (readSqlMoment, which takes only real days and times), such a text is
// the plain form its reading writes, and is kept rather than written again.
bool isSqlForm(QStringView t, bool dateTime) {
  static constexpr char16_t kPattern[] = u"dddd-dd-dd dd:dd:dd";
  const qsizetype size = dateTime ? 19 : 10;
  if (t.size() != size) return false;
  for (qsizetype i = 0; i < size; ++i)
    if (kPattern[i] == u'd' ? !isDigit(t.at(i)) : t.at(i) != QChar(kPattern[i])) return false;
  return true;
}

// A day written in the user's date format, as the refusals show one.
QString exampleDate(const QLocale& locale) {
  return locale.toString(QDate(2024, 12, 31), Utilitaires::NumericDateFormat(locale));
}

Reading readDate(const QString& text, const Column& column, const QLocale& locale) {
  const std::optional<TypedMoment> moment = readTypedMoment(text, locale);
  if (!moment || moment->offsetSeconds ||
      (moment->hasTime &&
       (moment->wallClock.sqlTime() != QLatin1String("00:00:00") || !allZeros(QStringView(moment->fraction).mid(1)))))
    return refuse(Refusal::Reason::NotADate, column, text, exampleDate(locale));
  Reading r = valueOf(moment->sqlForm && isSqlForm(text, false) ? text : moment->wallClock.sqlDate());
  r.moment.emplace().wallClock = moment->wallClock;  // midnight, as the plain form reads
  return r;
}

// A moment typed with its offset for a column that holds no offset: the
// same moment on the user's wall clock, which is what such a column holds
// for every other value the program writes there.
std::optional<platform::DateTime> localWallClock(const TypedMoment& typed) {
  SqlMoment moment;
  moment.wallClock = typed.wallClock;
  moment.offsetSeconds = typed.offsetSeconds;
  const platform::DateTime local = moment.localWallClock();
  if (local.year() < 1 || local.year() > 9999) return std::nullopt;
  return local;
}

Reading readDateTime(const QString& text, const Column& column, const QLocale& locale) {
  std::optional<TypedMoment> moment = readTypedMoment(text, locale);
  if (!moment) return refuse(Refusal::Reason::NotADate, column, text, exampleDate(locale));
  std::optional<qint32> offset = moment->offsetSeconds;
  if (offset && column.kind == Kind::DateTime) {
    const std::optional<platform::DateTime> local = localWallClock(*moment);
    if (!local) return refuse(Refusal::Reason::NotADate, column, text, exampleDate(locale));
    moment->wallClock = *local;
    offset.reset();
  }
  QString value = moment->sqlForm && !moment->offsetSeconds && moment->fraction.isEmpty() && isSqlForm(text, true)
                      ? text
                      : moment->wallClock.sqlDateTime() + moment->fraction;
  // The offset of the user's zone at that moment, not of now: a winter
  // date typed in summer keeps its own.
  if (!offset && column.kind == Kind::DateTimeWithOffset)
    offset = qint32(std::lround(moment->wallClock.gmtOffset() * 3600));
  if (offset) value += offsetText(*offset);
  Reading r = valueOf(std::move(value));
  SqlMoment& read = r.moment.emplace();
  read.wallClock = moment->wallClock;
  read.fraction = moment->fraction;
  read.hasTime = true;
  // The offset as the plain form writes it, in whole minutes.
  if (offset) read.offsetSeconds = *offset / 60 * 60;
  return r;
}

Reading readTime(const QString& text, const Column& column, const QLocale& locale) {
  const std::optional<TimeOfDay> t = readTimeOfDay(text, locale);
  if (!t) return refuse(Refusal::Reason::NotATime, column, text);
  return valueOf(platform::DateTime(2000, 1, 1, t->hour, t->minute, t->second).sqlTime() + t->fraction);
}

// ------------------------------------------------------------ Booleans

Reading readBoolean(const QString& text, const Column& column) {
  const QString word = text.simplified().remove(u' ');
  const auto among = [&word](std::initializer_list<const char*> words) {
    for (const char* w : words)
      if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  if (among({"1", "TRUE", "T", "YES", "Y", "ON", "VRAI", "OUI", "O"}) || sameWord(word, Utilitaires::kTrue()))
    return valueOf(QStringLiteral("1"));
  if (among({"0", "FALSE", "F", "NO", "N", "OFF", "FAUX", "NON"}) || sameWord(word, Utilitaires::kFalse()))
    return valueOf(QStringLiteral("0"));
  return refuse(Refusal::Reason::NotABoolean, column, text);
}

}  // namespace

// ----------------------------------------------------------------- read

bool emptyIsNull(Kind kind, bool nullable) { return kind != Kind::Text || nullable; }

Reading read(const QString& text, const Column& column, const QLocale& locale) {
  return Reader(locale).read(text, column);
}

const NumberMarks& Reader::marks() const {
  if (!mMarks)
    mMarks = NumberMarks{single(mLocale.decimalPoint()), single(mLocale.groupSeparator()), mLocale.negativeSign(),
                         mLocale.positiveSign()};
  return *mMarks;
}

Reading Reader::read(const QString& text, const Column& column) const {
  const QLocale& locale = mLocale;
  if (column.kind == Kind::Text) {
    if (!text.isEmpty()) return valueOf(text);
    return emptyIsNull(column.kind, column.nullable) ? Reading() : valueOf(QString(""));
  }
  if (QStringView(text).trimmed().isEmpty()) return Reading();
  switch (column.kind) {
    case Kind::Integer: return readInteger(text, column, *this);
    case Kind::Decimal: return readDecimal(text, column, *this);
    case Kind::Amount: return readAmount(text, column, *this);
    case Kind::Boolean: return readBoolean(text, column);
    case Kind::Date: return readDate(text, column, locale);
    case Kind::Time: return readTime(text, column, locale);
    case Kind::DateTime:
    case Kind::DateTimeWithOffset: return readDateTime(text, column, locale);
    case Kind::Text: break;
  }
  return valueOf(text);
}

QString Refusal::message() const {
  QString sentence;
  switch (reason) {
    case Reason::NotANumber: sentence = Texts::kNotANumber(); break;
    case Reason::NotAWholeNumber: sentence = Texts::kNotAWholeNumber(); break;
    case Reason::OutOfRange: sentence = Texts::kOutOfRange(); break;
    case Reason::TooManyDigits: sentence = Texts::kTooManyDigits(); break;
    case Reason::NotAnAmount: sentence = Texts::kNotAnAmount(); break;
    case Reason::NotADate: sentence = Texts::kNotADate(); break;
    case Reason::NotATime: sentence = Texts::kNotATime(); break;
    case Reason::NotABoolean: sentence = Texts::kNotABoolean(); break;
  }
  // Filled in one pass, so that a text holding "[3]" stays as typed.
  QString out;
  for (qsizetype i = 0; i < sentence.size(); ++i) {
    if (sentence.at(i) == u'[' && i + 2 < sentence.size() && sentence.at(i + 2) == u']') {
      const QChar n = sentence.at(i + 1);
      if (n == u'1' || n == u'2' || n == u'3') {
        out += n == u'1' ? field : n == u'2' ? text : range;
        i += 2;
        continue;
      }
    }
    out += sentence.at(i);
  }
  return out;
}

// -------------------------------------------------------- shared pieces

std::optional<qint64> yearOfThisEra(qint64 year, int digits) {
  if (digits == 4) return year;
  if (digits < 1 || digits > 2 || year < 0 || year > 99) return std::nullopt;
  return year > 50 ? year + 1900 : year + 2000;
}

std::optional<PlainNumber> readPlainNumber(QStringView t) {
  PlainNumber n;
  qsizetype i = 0;
  const qsizetype size = t.size();
  const auto digits = [&] {
    const qsizetype from = i;
    while (i < size && isDigit(t[i])) ++i;
    return t.mid(from, i - from);
  };
  if (i < size && (t[i] == u'+' || t[i] == u'-')) n.negative = t[i++] == u'-';
  n.whole = digits();
  if (i < size && t[i] == u'.') {
    ++i;
    n.fraction = digits();
  }
  if (n.whole.isEmpty() && n.fraction.isEmpty()) return std::nullopt;
  if (i < size && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    bool negative = false;
    if (i < size && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
    const QStringView exponent = digits();
    if (exponent.isEmpty() || exponent.size() > 4) return std::nullopt;
    n.exponent = exponent.toInt() * (negative ? -1 : 1);
    n.hasExponent = true;
  }
  if (i != size) return std::nullopt;
  return n;
}

std::optional<double> plainDouble(QStringView plain) {
  // ASCII copied into a buffer for std::from_chars, which reads exactly as
  // QString::toDouble does; a text it does not read whole (a "+", a value
  // beyond the doubles or below their least) is left to toDouble.
  std::array<char, 64> buffer;
  if (plain.size() <= qsizetype(buffer.size())) {
    qsizetype n = 0;
    bool ascii = true;
    for (QChar c : plain) {
      ascii = ascii && c.unicode() < 128;
      buffer[size_t(n++)] = char(c.unicode());
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(buffer.data(), buffer.data() + n, value);
    if (ascii && error == std::errc() && end == buffer.data() + n && std::isfinite(value)) return value;
  }
  bool ok = false;
  const double value = plain.toString().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString roundedToDecimals(const QString& plain, int decimals) {
  const std::optional<PlainNumber> n = readPlainNumber(plain);
  if (!n || decimals < 0) return plain;
  if (n->exponent == 0 && n->fraction.size() <= decimals) return plain;
  // All the digits, and where the point stands among them once the
  // exponent has moved it.
  QString digits = n->whole.toString() + n->fraction.toString();
  qsizetype point = n->whole.size() + n->exponent;
  if (point < 0) {
    digits.prepend(QString(-point, u'0'));
    point = 0;
  }
  if (digits.size() < point + decimals) digits += QString(point + decimals - digits.size(), u'0');
  const qsizetype kept = point + decimals;
  const bool up = digits.size() > kept && digits.at(kept) >= u'5';
  digits.truncate(kept);
  for (qsizetype i = digits.size() - 1; up && i >= -1; --i) {
    if (i < 0) {
      digits.prepend(u'1');
      ++point;
      break;
    }
    if (digits.at(i) != u'9') {
      digits[i] = QChar(digits.at(i).unicode() + 1);
      break;
    }
    digits[i] = u'0';
  }
  QString integer = digits.left(point);
  while (integer.size() > 1 && integer.startsWith(u'0')) integer.remove(0, 1);
  if (integer.isEmpty()) integer = QStringLiteral("0");
  QString decimalsText = digits.mid(point);
  while (decimalsText.endsWith(u'0')) decimalsText.chop(1);
  const bool zero = integer == QLatin1String("0") && decimalsText.isEmpty();
  QString text = (n->negative && !zero ? QStringLiteral("-") : QString()) + integer;
  if (!decimalsText.isEmpty()) text += u'.' + decimalsText;
  return text;
}

QString offsetText(qint32 offsetSeconds) {
  const qint32 minutes = std::abs(offsetSeconds) / 60;
  const auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
  return (offsetSeconds < 0 ? u'-' : u'+') + two(minutes / 60) + u':' + two(minutes % 60);
}

QString SqlMoment::offsetText() const { return offsetSeconds ? TypedValues::offsetText(*offsetSeconds) : QString(); }

platform::DateTime SqlMoment::localWallClock() const {
  if (!offsetSeconds) return wallClock;
  platform::DateTime utc = wallClock;
  utc.addSeconds(-*offsetSeconds);
  return platform::DateTime::fromUtc(utc);
}

std::optional<SqlMoment> readSqlMoment(QStringView input) {
  QStringView text = input.trimmed();
  SqlMoment m;
  const bool beforeChrist = text.endsWith(QLatin1String(" BC"), Qt::CaseInsensitive);
  if (beforeChrist) text.chop(3);
  qsizetype i = 0;
  int year = 0, month = 0, day = 0;
  const int yearDigits = digitsAt(text, i, 6, year);
  if (yearDigits < 4 || i >= text.size() || text.at(i++) != u'-') return std::nullopt;
  if (digitsAt(text, i, 2, month) == 0 || i >= text.size() || text.at(i++) != u'-') return std::nullopt;
  if (digitsAt(text, i, 2, day) == 0) return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  if (i < text.size()) {
    if (text.at(i) != u' ' && text.at(i) != u'T') return std::nullopt;
    while (++i < text.size() && text.at(i) == u' ') {
    }
    QStringView rest = text.mid(i);
    if (const std::optional<Offset> offset = trailingOffset(rest); offset && offset->at >= 4) {
      m.offsetSeconds = offset->seconds;
      rest = rest.left(offset->at).trimmed();
    }
    qsizetype k = 0;
    if (digitsAt(rest, k, 2, hour) == 0 || k >= rest.size() || rest.at(k++) != u':') return std::nullopt;
    if (digitsAt(rest, k, 2, minute) != 2) return std::nullopt;
    if (k < rest.size() && rest.at(k) == u':') {
      ++k;
      if (digitsAt(rest, k, 2, second) != 2) return std::nullopt;
      if (k < rest.size() && rest.at(k) == u'.') {
        const qsizetype from = k++;
        while (k < rest.size() && isDigit(rest.at(k))) ++k;
        if (k == from + 1) return std::nullopt;
        m.fraction = rest.mid(from, k - from).toString();
      }
    }
    if (k != rest.size()) return std::nullopt;
    m.hasTime = true;
  }
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const qint64 shownYear = beforeChrist ? 1 - qint64(year) : year;
  if (day > platform::DateTime::daysInMonth(shownYear, month)) return std::nullopt;
  m.wallClock = platform::DateTime(shownYear, month, day, hour, minute, second);
  return m;
}

std::optional<QString> readTypedNumber(const QString& text, NumberKind kind, const QLocale& locale) {
  Column column;
  column.kind = kind == NumberKind::Integer   ? Kind::Integer
                : kind == NumberKind::Decimal ? Kind::Decimal
                                              : Kind::Amount;
  if (QStringView(text).trimmed().isEmpty()) return std::nullopt;
  const Reading r = read(text, column, locale);
  return r.isValue() ? std::optional<QString>(r.value) : std::nullopt;
}

}  // namespace TypedValues
