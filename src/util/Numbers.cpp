// Readers of numbers, amounts, Booleans and colours, and the amount and
// value-kind helpers. The readers all end in one scanner of a decimal
// number at the start of a cleaned text, so that "12,5", "1 234,5" and
// "12.5 kg" agree everywhere. Whole numbers and amounts are read from the
// digits themselves, never through a double, so row ids and large amounts
// keep every digit.
#include "util/Numbers.h"

#include "platform/DateTime.h"
#include "platform/Localization.h"
#include "platform/Services.h"
#include "util/Strings.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Utilitaires {

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// A decimal number found at the start of a text: its sign, its integer
// digits and its fraction digits, as written.
struct ScannedNumber {
  bool found = false;
  bool negative = false;
  std::string whole;
  std::string fraction;
};

// An optional sign, digits, and "." followed by digits, as far as it goes.
// A "." needs a digit on one side of it to make a number.
ScannedNumber scanNumber(const QString& text, qsizetype i, bool allowPlus) {
  ScannedNumber n;
  const qsizetype size = text.size();
  if (i < size && (text.at(i) == u'-' || (allowPlus && text.at(i) == u'+'))) {
    n.negative = text.at(i) == u'-';
    ++i;
  }
  while (i < size && text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9')
    n.whole += char(text.at(i++).unicode());
  if (i + 1 < size && text.at(i) == u'.' && text.at(i + 1).unicode() >= u'0' && text.at(i + 1).unicode() <= u'9') {
    ++i;
    while (i < size && text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9')
      n.fraction += char(text.at(i++).unicode());
  }
  n.found = !n.whole.empty() || !n.fraction.empty();
  if (!n.found) n.negative = false;
  return n;
}

double toDouble(const ScannedNumber& n) {
  if (!n.found) return 0.0;
  std::string text = (n.whole.empty() ? std::string("0") : n.whole);
  if (!n.fraction.empty()) text += "." + n.fraction;
  double value = 0.0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range)
    value = std::numeric_limits<double>::infinity();
  return n.negative ? -value : value;
}

// Whole digits as a count, saturating; extra is added (0 or 1, a rounding).
qint64 wholeValue(const std::string& digits, qint64 scale, qint64 extra, bool negative) {
  // Work in the negative range, which is the larger one.
  qint64 value = 0;
  for (char d : digits) {
    if (value < (kMin + (d - '0')) / 10) return negative ? kMin : kMax;
    value = value * 10 - (d - '0');
  }
  if (value < kMin / scale) return negative ? kMin : kMax;
  value *= scale;
  if (value < kMin + extra) return negative ? kMin : kMax;
  value -= extra;
  if (negative) return value;
  return value == kMin ? kMax : -value;
}

// The number as an integer count of 1/scale, rounded half away from zero at
// the last kept decimal (scale is a power of ten).
qint64 scaledValue(const ScannedNumber& n, int decimals) {
  if (!n.found) return 0;
  std::string digits = n.whole;
  qint64 scale = 1;
  for (int k = 0; k < decimals; ++k) {
    digits += k < int(n.fraction.size()) ? n.fraction[size_t(k)] : '0';
  }
  const bool roundUp = int(n.fraction.size()) > decimals && n.fraction[size_t(decimals)] >= '5';
  return wholeValue(digits, scale, roundUp ? 1 : 0, n.negative);
}

QString withoutSpaces(const QString& text) {
  QString t = text.trimmed();
  t.remove(QLatin1Char(' '));
  return t;
}

// Whether every "," of the text stands in a run of digits that it groups in
// threes.
bool commasGroupInThrees(const QString& text) {
  const auto isDigitOrComma = [](QChar c) { return (c >= u'0' && c <= u'9') || c == u','; };
  for (qsizetype at = 0; at < text.size(); ++at) {
    if (!isDigitOrComma(text.at(at))) continue;
    const qsizetype from = at;
    while (at < text.size() && isDigitOrComma(text.at(at))) ++at;
    const QStringView run = QStringView(text).mid(from, at - from);
    if (run.contains(u',') && !IsGroupedInThrees(run, [](QChar c) { return c == u','; })) return false;
  }
  return true;
}

// Digits of |value| rounded half away from zero to the given decimals.
// The binary value is expanded well beyond the kept decimals first, so a
// value that is exactly halfway (0.125) rounds up, and one that only looks
// halfway (2.675 is 2.67499…) does not.
struct RoundedDigits {
  std::string whole;     // at least "0"
  std::string fraction;  // exactly the requested decimals
};

// Up to four decimals, a 64-bit long double mantissa holds a double's 53
// bits times 5^decimals (at most ten bits) exactly, so the scaled value's
// fraction tells an exact half from a near one without writing the
// expansion out. False when the value is out of that range.
bool roundDigitsExactly(double magnitude, int decimals, RoundedDigits& r) {
#if LDBL_MANT_DIG >= 64
  static constexpr quint64 kPowers[] = {1, 10, 100, 1000, 10000};
  if (decimals < 0 || decimals > 4 || !(magnitude >= 0) || !std::isfinite(magnitude)) return false;
  const long double scaled = static_cast<long double>(magnitude) * static_cast<long double>(kPowers[decimals]);
  if (scaled >= 9.0e18L) return false;
  const long double below = std::floor(scaled);
  const quint64 units = quint64(below) + (scaled - below >= 0.5L ? 1 : 0);
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, units / kPowers[decimals]);
  r.whole.assign(digits, end);
  r.fraction.clear();
  if (decimals == 0) return ec == std::errc();
  auto [fractionEnd, fractionEc] = std::to_chars(digits, digits + sizeof digits, units % kPowers[decimals]);
  r.fraction.assign(size_t(decimals) - size_t(fractionEnd - digits), '0');
  r.fraction.append(digits, fractionEnd);
  return ec == std::errc() && fractionEc == std::errc();
#else
  Q_UNUSED(magnitude);
  Q_UNUSED(decimals);
  Q_UNUSED(r);
  return false;
#endif
}

RoundedDigits roundDigits(double magnitude, int decimals) {
  RoundedDigits r;
  if (roundDigitsExactly(magnitude, decimals, r)) return r;
  const int extra = 25;
  std::string buffer(400 + size_t(decimals) + extra, '\0');
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed,
                                 decimals + extra);
  std::string text = ec == std::errc() ? std::string(buffer.data(), end) : std::string("0");
  const size_t point = text.find('.');
  std::string whole = point == std::string::npos ? text : text.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  fraction.resize(size_t(decimals) + 1, '0');
  const bool up = fraction.back() >= '5';
  fraction.pop_back();
  std::string digits = whole + fraction;
  if (up) {
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
    if (i >= 0)
      ++digits[size_t(i)];
    else
      digits.insert(digits.begin(), '1');
  }
  r.whole = digits.substr(0, digits.size() - size_t(decimals));
  r.fraction = digits.substr(digits.size() - size_t(decimals));
  if (r.whole.empty()) r.whole.push_back('0');
  return r;
}

// ---------------------------------------------------------------- patterns

// One section of a number pattern, cut into the literal text before the
// first digit position, the digit positions, and the literal text after.
struct Section {
  QString prefix;
  QString integerPart;   // "0", "#" and literals before the decimal point
  QString fractionPart;  // "0", "#" and literals after it
  QString suffix;
  bool hasPoint = false;
  bool grouping = false;
  bool percent = false;
  int minFraction = 0;  // "0" after the point
  int maxFraction = 0;  // "0" and "#" after the point
};

bool isDigitPosition(QChar c) { return c == u'0' || c == u'#'; }

Section parseSection(const QString& text) {
  Section s;
  qsizetype first = -1, last = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (isDigitPosition(text.at(i)) || text.at(i) == u'.') {
      if (first < 0) first = i;
      last = i;
    }
  }
  if (first < 0) {
    s.prefix = text;
  } else {
    s.prefix = text.left(first);
    s.suffix = text.mid(last + 1);
    const QString body = text.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(u'.');
    s.hasPoint = point >= 0;
    s.integerPart = s.hasPoint ? body.left(point) : body;
    s.fractionPart = s.hasPoint ? body.mid(point + 1) : QString();
  }
  s.grouping = s.integerPart.contains(u',');
  s.integerPart.remove(u',');
  s.percent = text.contains(u'%');
  for (QChar c : std::as_const(s.fractionPart)) {
    if (c == u'0')
      s.minFraction = ++s.maxFraction;
    else if (c == u'#')
      ++s.maxFraction;
  }
  return s;
}

// Integer digits placed right to left into the integer positions: a "0"
// position with no digit shows "0", a "#" shows nothing, and digits beyond
// the positions are written before the leftmost one.
QString placeInteger(const Section& s, const std::string& digits, const QLocale& locale) {
  std::string kept = digits == "0" ? std::string() : digits;  // "#" shows no lone zero
  int positions = 0, zeros = 0;
  for (QChar c : s.integerPart) {
    if (c == u'0')
      ++zeros, ++positions;
    else if (c == u'#')
      ++positions;
  }
  if (s.grouping) {
    // Grouping ignores literals among the integer positions.
    std::string padded = kept;
    if (int(padded.size()) < zeros) padded.insert(0, size_t(zeros - int(padded.size())), '0');
    QString out;
    const QString group = locale.groupSeparator();
    for (size_t i = 0; i < padded.size(); ++i) {
      if (i > 0 && (padded.size() - i) % 3 == 0) out += group;
      out += QLatin1Char(padded[i]);
    }
    return out;
  }
  QString out;
  qsizetype next = qsizetype(kept.size()) - 1;  // next digit to place, from the right
  for (qsizetype i = s.integerPart.size() - 1; i >= 0; --i) {
    const QChar c = s.integerPart.at(i);
    if (!isDigitPosition(c)) {
      out.prepend(c);
      continue;
    }
    --positions;
    if (next >= 0)
      out.prepend(QLatin1Char(kept[size_t(next--)]));
    else if (c == u'0')
      out.prepend(QLatin1Char('0'));
    if (positions == 0 && next >= 0) out.prepend(QString::fromLatin1(kept.data(), next + 1)), next = -1;
  }
  return out;
}

// Fraction digits placed left to right; trailing digits under "#" positions
// are dropped when they are zeros.
QString placeFraction(const Section& s, std::string digits) {
  while (int(digits.size()) > s.minFraction && !digits.empty() && digits.back() == '0') digits.pop_back();
  QString out;
  size_t next = 0;
  for (QChar c : s.fractionPart) {
    if (!isDigitPosition(c))
      out += c;
    else if (next < digits.size())
      out += QLatin1Char(digits[next++]);
  }
  return out;
}

QString formatSection(const Section& s, double magnitude, bool leadingMinus, const QLocale& locale) {
  if (s.percent) magnitude *= 100.0;
  const RoundedDigits d = roundDigits(magnitude, s.maxFraction);
  QString out = leadingMinus ? QStringLiteral("-") : QString();
  out += s.prefix;
  out += placeInteger(s, d.whole, locale);
  const QString fraction = placeFraction(s, d.fraction);
  if (s.hasPoint && !fraction.isEmpty()) out += locale.decimalPoint() + fraction;
  out += s.suffix;
  return out;
}

// A pattern's sections, parsed once: a list formats every cell of a column
// by the same few patterns.
const std::vector<Section>& sectionsOf(const QString& pattern) {
  thread_local QHash<QString, std::vector<Section>> parsed;
  auto found = parsed.constFind(pattern);
  if (found != parsed.constEnd()) return *found;
  if (parsed.size() >= 256) parsed.clear();
  std::vector<Section> sections;
  for (const QString& text : pattern.split(QLatin1Char(';'))) sections.push_back(parseSection(text));
  return *parsed.insert(pattern, std::move(sections));
}

bool roundsToZero(double magnitude, int decimals) {
  const RoundedDigits d = roundDigits(magnitude, decimals);
  return d.whole.find_first_not_of('0') == std::string::npos && d.fraction.find_first_not_of('0') == std::string::npos;
}

}  // namespace

// ------------------------------------------------------------- currency

Currency Currency::fromDouble(double value) {
  if (std::isnan(value)) return Currency();
  const double scaled = std::round(value * double(kScale));
  if (scaled >= 9223372036854775807.0) return fromRaw(kMax);
  if (scaled <= -9223372036854775808.0) return fromRaw(kMin);
  return fromRaw(qint64(scaled));
}

// -------------------------------------------------------------- amounts

QString FormatMontant(double amount) {
  // Written with the C locale's point and then made a comma: the amount
  // text is the same in every locale.
  QString text = formatNumber(amount, QStringLiteral("#########0.00;-#########0.00"), QLocale::c());
  text.replace(QLatin1Char('.'), QLatin1Char(','));
  return text;
}

QString FormatMontant(Currency amount) { return FormatMontant(amount.toDouble()); }

QString FormatMontantSansZero(double amount) { return amount == 0.0 ? QString() : FormatMontant(amount); }

QString FormatMontantSansZero(Currency amount) { return amount.isZero() ? QString() : FormatMontant(amount); }

QString localeAmountText(Currency amount) { return localeAmountText(amount, platform::desktop().locale()); }

QString localeAmountText(Currency amount, const QLocale& locale) {
  return formatNumber(amount.toDouble(), QStringLiteral("#,##0.00##;-#,##0.00##"), locale);
}

// ------------------------------------------------------------- readers

double ToDouble(const QString& text) {
  QString t = withoutSpaces(text);
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  return toDouble(scanNumber(RemoveNonNumericChars(t), 0, false));
}

qint64 ToInteger(const QString& text) {
  if (text.contains(QLatin1String("inf"), Qt::CaseInsensitive)) return 0;
  QString t = withoutSpaces(text);
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  return scaledValue(scanNumber(RemoveNonNumericChars(t), 0, false), 0);
}

Currency ToCurrency(const QString& text) {
  QString t = withoutSpaces(text);
  if (t.contains(QLatin1Char(',')) && t.contains(QLatin1Char('.'))) {
    // The commas can only be group separators here; where they do not
    // group digits in threes the text is no amount, not a larger one.
    if (!commasGroupInThrees(t)) return Currency();
    t.remove(QLatin1Char(','));
  } else {
    t.replace(QLatin1Char(','), QLatin1Char('.'));
  }
  const QString kept = RemoveNonNumericChars(t);
  qint64 raw = scaledValue(scanNumber(kept, 0, false), 4);
  if (kept.endsWith(QLatin1Char('-'))) raw = raw == kMin ? kMax : -raw;
  return Currency::fromRaw(raw);
}

bool ToBoolean(const QString& text) {
  const QString t = withoutSpaces(text).toUpper();
  return t == QLatin1String("TRUE") || t == QLatin1String("VRAI") || t == QLatin1String("1") ||
         t == QLatin1String("O") || t == QLatin1String("Y");
}

QColor ToColor(const QString& text) {
  const qsizetype at = text.indexOf(QLatin1String("&h"), 0, Qt::CaseInsensitive);
  if (at < 0) return QColor(0, 0, 0);
  QString hex;
  for (qsizetype i = at + 2; i < text.size() && hex.size() < 8; ++i) {
    const char16_t c = text.at(i).unicode();
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) break;
    hex += text.at(i);
  }
  if (hex.isEmpty()) return QColor(0, 0, 0);
  const quint32 value = hex.toUInt(nullptr, 16);
  const int transparency = hex.size() > 6 ? int((value >> 24) & 0xFF) : 0;
  return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF), 255 - transparency);
}

QString colorToText(const QColor& color) {
  const QRgb rgba = color.rgba();
  const quint32 value = (quint32(255 - qAlpha(rgba)) << 24) | (rgba & 0x00FFFFFFu);
  return QStringLiteral("&h") + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// ------------------------------------------------------------- writers

QString ToFormat(double value, const QString& pattern) {
  if (std::isnan(value)) return QStringLiteral("-");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
  return formatNumber(value, pattern);
}

QString formatNumber(double value, const QString& pattern) {
  return formatNumber(value, pattern, platform::desktop().locale());
}

// The section is chosen by the value as it will be written, so that an
// amount that rounds to zero is written as zero, never as "-0.00".
QString formatNumber(double value, const QString& pattern, const QLocale& locale) {
  if (std::isnan(value)) value = 0.0;
  const std::vector<Section>& sections = sectionsOf(pattern);
  const Section& positive = sections.front();
  const double magnitude = std::fabs(value);
  const bool zero = value == 0.0 || roundsToZero(magnitude * (positive.percent ? 100.0 : 1.0), positive.maxFraction);
  if (zero) return formatSection(sections.size() >= 3 ? sections[2] : positive, 0.0, false, locale);
  if (value > 0) return formatSection(positive, magnitude, false, locale);
  if (sections.size() >= 2) return formatSection(sections[1], magnitude, false, locale);
  return formatSection(positive, magnitude, true, locale);
}

double readNumber(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i).isSpace()) ++i;
  return toDouble(scanNumber(text, i, true));
}

QString numberText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  if (value == std::trunc(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
  return QString::number(value, 'g', 15);
}

// ------------------------------------------------------------ variants

bool IsString(const QVariant& value) { return value.typeId() == QMetaType::QString; }

bool IsDate(const QVariant& value) {
  const int type = value.typeId();
  return type == QMetaType::QDate || type == QMetaType::QDateTime || type == qMetaTypeId<platform::DateTime>();
}

bool IsInteger(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return true;
    default: return false;
  }
}

// ------------------------------------------------------- Boolean texts

QString kTrue(const QString& language) {
  if (language.startsWith(QLatin1String("en"), Qt::CaseInsensitive)) return QStringLiteral("Yes");
  return platform::localized("Utilitaires", "kTrue", "Yes");
}

QString kFalse(const QString& language) {
  if (language.startsWith(QLatin1String("en"), Qt::CaseInsensitive)) return QString();
  return platform::localized("Utilitaires", "kFalse", "");
}

}  // namespace Utilitaires
