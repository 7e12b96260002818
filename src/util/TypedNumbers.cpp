// The typed-number rule (see TypedNumbers.h). The text is taken apart in
// one pass into sign, mantissa and exponent; the mantissa's separators are
// then sorted into group separators and at most one decimal mark, and the
// digits are checked against the kind. Numbers keep their digits as text
// up to the end, so a wide decimal is written as typed, not through a
// double.
#include "util/TypedNumbers.h"

#include "platform/Regex.h"
#include "util/Numbers.h"

#include <cmath>

namespace Utilitaires {

namespace {

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// The blanks locales group digits with (a space, a no-break space, a thin
// or narrow no-break space): a user types whichever is on the keyboard.
bool isBlank(QChar c) { return c == u' ' || c == u'\u00A0' || c == u'\u2009' || c == u'\u202F'; }

QChar single(const QString& text) { return text.size() == 1 ? text.at(0) : QChar(); }

class TypedNumberReader {
public:
  TypedNumberReader(NumberKind kind, const QLocale& locale)
      : mKind(kind),
        mDecimal(single(locale.decimalPoint())),
        mGroup(single(locale.groupSeparator())),
        mMinus(locale.negativeSign()),
        mPlus(locale.positiveSign()) {}

  std::optional<QString> read(const QString& typed) {
    QString text = typed.trimmed();
    text = withoutSign(text);
    if (mKind == NumberKind::Decimal && !splitExponent(&text)) return std::nullopt;
    if (!splitMantissa(text)) return std::nullopt;
    while (mWhole.size() > 1 && mWhole.startsWith(u'0')) mWhole.remove(0, 1);
    if (mWhole.isEmpty()) mWhole = QStringLiteral("0");
    switch (mKind) {
      case NumberKind::Integer: return integerText();
      case NumberKind::Currency: return amountText();
      case NumberKind::Decimal: return decimalText();
    }
    return std::nullopt;
  }

private:
  bool isGroup(QChar c) const { return c == mGroup || (isBlank(mGroup) && isBlank(c)); }

  QString withoutSign(const QString& text) {
    for (const QString& sign : {QStringLiteral("-"), QStringLiteral("\u2212"), mMinus}) {
      if (!sign.isEmpty() && text.startsWith(sign)) {
        mNegative = true;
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
    mExponent = (negative ? QStringLiteral("-") : QString()) + exponent;
    text->truncate(at);
    return true;
  }

  // The decimal mark: the locale's decimal separator, else a last "." or
  // "," that stands alone and is not grouping digits in threes.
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
    return IsGroupedInThrees(digits, [this](QChar c) { return isGroup(c); });
  }

  bool splitMantissa(const QString& mantissa) {
    const qsizetype mark = decimalMark(mantissa);
    if (mark == -2) return false;
    const QString whole = mark < 0 ? mantissa : mantissa.left(mark);
    mFraction = mark < 0 ? QString() : mantissa.mid(mark + 1);
    for (QChar c : mFraction)
      if (!isDigit(c)) return false;
    bool plain = true;
    for (QChar c : whole) plain = plain && isDigit(c);
    if (!plain && !isGrouped(whole)) return false;
    for (QChar c : whole)
      if (isDigit(c)) mWhole += c;
    return !mWhole.isEmpty() || !mFraction.isEmpty();
  }

  static bool allZeros(const QString& digits) {
    for (QChar c : digits)
      if (c != u'0') return false;
    return true;
  }

  QString signFor(bool zero) const { return mNegative && !zero ? QStringLiteral("-") : QString(); }

  std::optional<QString> integerText() const {
    if (!allZeros(mFraction)) return std::nullopt;
    // The 64-bit range, compared digit by digit.
    const QString limit = mNegative ? QStringLiteral("9223372036854775808") : QStringLiteral("9223372036854775807");
    if (mWhole.size() > limit.size() || (mWhole.size() == limit.size() && mWhole > limit)) return std::nullopt;
    return signFor(mWhole == QLatin1String("0")) + mWhole;
  }

  // Ten-thousandths, rounded half away from zero past the fourth decimal,
  // as amounts are held.
  std::optional<QString> amountText() const {
    if (mWhole.size() > 15) return std::nullopt;
    __int128 raw = 0;
    for (QChar c : mWhole) raw = raw * 10 + (c.unicode() - u'0');
    const QString four = (mFraction + QStringLiteral("0000")).left(4);
    for (QChar c : four) raw = raw * 10 + (c.unicode() - u'0');
    if (mFraction.size() > 4 && mFraction.at(4) >= u'5') ++raw;
    const __int128 limit = mNegative ? (__int128(1) << 63) : (__int128(1) << 63) - 1;
    if (raw > limit) return std::nullopt;
    const auto magnitude = static_cast<unsigned long long>(raw);
    QString text = QString::number(magnitude / 10000);
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0')) fraction.chop(1);
    if (!fraction.isEmpty()) text += u'.' + fraction;
    return signFor(raw == 0) + text;
  }

  std::optional<QString> decimalText() const {
    QString text = mWhole;
    if (!mFraction.isEmpty()) text += u'.' + mFraction;
    if (!mExponent.isEmpty()) text += u'e' + mExponent;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return signFor(allZeros(mWhole) && allZeros(mFraction)) + text;
  }

  NumberKind mKind;
  QChar mDecimal;
  QChar mGroup;
  QString mMinus;
  QString mPlus;
  bool mNegative = false;
  QString mWhole;
  QString mFraction;
  QString mExponent;
};

}  // namespace

std::optional<QString> ReadTypedNumber(const QString& text, NumberKind kind, const QLocale& locale) {
  return TypedNumberReader(kind, locale).read(text);
}

QString RoundedToDecimals(const QString& plain, int decimals) {
  static const platform::Regex number(QStringLiteral("^(-?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]{1,4}))?$"));
  const platform::RegexMatch m = number.match(plain);
  if (!m.hasMatch() || decimals < 0) return plain;
  const QString whole = m.captured(2);
  const QString fraction = m.captured(3);
  const int exponent = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
  if (exponent == 0 && fraction.size() <= decimals) return plain;
  // All the digits, and where the point stands among them once the
  // exponent has moved it.
  QString digits = whole + fraction;
  qsizetype point = whole.size() + exponent;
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
  QString text = (m.captured(1).isEmpty() || zero ? QString() : QStringLiteral("-")) + integer;
  if (!decimalsText.isEmpty()) text += u'.' + decimalsText;
  return text;
}

}  // namespace Utilitaires
