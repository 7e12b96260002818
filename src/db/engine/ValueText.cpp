// Text forms of the database layer's values (see ValueText.h).
#include "db/engine/ValueText.h"

#include "util/Numbers.h"
#include "util/TypedValues.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ValueText {

qint64 toInteger(const QString& text) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  const qint64 whole = trimmed.toLongLong(&ok);
  if (ok) return whole;
  const double real = trimmed.toDouble(&ok);
  if (ok && std::isfinite(real) && std::fabs(real) < 9.2e18) return static_cast<qint64>(real);
  // A number followed by other characters: keep its leading digits.
  qsizetype end = 0;
  if (end < trimmed.size() && (trimmed.at(end) == u'-' || trimmed.at(end) == u'+')) ++end;
  while (end < trimmed.size() && trimmed.at(end) >= u'0' && trimmed.at(end) <= u'9') ++end;
  return trimmed.left(end).toLongLong();
}

double toDouble(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : static_cast<double>(toInteger(text));
}

namespace {

// -?digits(.digits)?([eE][-+]?digits)? and nothing else; whether a digit
// other than 0 stands before the exponent.
bool isPlainDecimal(QByteArrayView text, bool* nonZero) {
  qsizetype at = 0;
  const qsizetype size = text.size();
  auto digits = [&](bool* seenNonZero) {
    const qsizetype from = at;
    for (; at < size && text[at] >= '0' && text[at] <= '9'; ++at) *seenNonZero = *seenNonZero || text[at] != '0';
    return at > from;
  };
  *nonZero = false;
  if (at < size && text[at] == '-') ++at;
  if (!digits(nonZero)) return false;
  if (at < size && text[at] == '.') {
    ++at;
    if (!digits(nonZero)) return false;
  }
  if (at < size && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < size && (text[at] == '-' || text[at] == '+')) ++at;
    bool exponentNonZero = false;
    if (!digits(&exponentNonZero)) return false;
  }
  return at == size;
}

}  // namespace

double toDouble(QByteArrayView utf8) {
  // Both readings round correctly, so they agree on every such text; out of
  // range, below the normal range or rounded to zero, the general reading
  // decides.
  bool nonZero = false;
  if (isPlainDecimal(utf8, &nonZero)) {
    double value = 0;
    const auto [end, error] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), value);
    if (error == std::errc() && end == utf8.data() + utf8.size() && (std::isnormal(value) || (value == 0 && !nonZero)))
      return value;
  }
  return toDouble(QString::fromUtf8(utf8));
}

bool toBoolean(const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t == QLatin1String("t") || t == QLatin1String("true") || t == QLatin1String("y") || t == QLatin1String("yes") ||
      t == QLatin1String("on"))
    return true;
  bool ok = false;
  const double value = t.toDouble(&ok);
  return ok && value != 0.0;
}

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The reader of parseCurrency: one pass, position by position.
class AmountReader {
public:
  explicit AmountReader(const QString& text) : mText(text.trimmed()) {}

  std::optional<qint64> read() {
    bool negative = false;
    const bool parenthesized = take(u'(');
    readSignAndCurrency(&negative);
    if (!readWhole() || !readFraction()) return std::nullopt;
    if (!mSawCurrency) readCurrencyAfter();
    if (parenthesized) {
      // The parentheses are the sign: "(-2)" and "(+2)" say it twice.
      if (!take(u')') || mSawSign) return std::nullopt;
      negative = true;
    }
    if (mAt != mText.size() || mDigits == 0) return std::nullopt;
    return finish(negative);
  }

private:
  bool take(char16_t c) {
    if (mAt < mText.size() && mText.at(mAt) == c) {
      ++mAt;
      return true;
    }
    return false;
  }
  bool atCurrencySign() const { return mAt < mText.size() && mText.at(mAt).category() == QChar::Symbol_Currency; }
  // "-$1", "$-1", "+1", "$1": a sign and a currency sign, either first.
  void readSignAndCurrency(bool* negative) {
    for (int i = 0; i < 2 && mAt < mText.size(); ++i) {
      const QChar c = mText.at(mAt);
      if (!mSawSign && (c == u'-' || c == u'+')) {
        ++mAt;
        mSawSign = true;
        *negative = c == u'-';
      } else if (!mSawCurrency && atCurrencySign()) {
        ++mAt;
        mSawCurrency = true;
      }
    }
  }
  void readCurrencyAfter() {
    qsizetype at = mAt;
    while (at < mText.size() && mText.at(at).isSpace()) ++at;
    if (at < mText.size() && mText.at(at).category() == QChar::Symbol_Currency) mAt = at + 1;
  }
  // Digits, perhaps grouped in threes by "," (the group rule every reader
  // of amounts shares: "3034,503" is no amount here).
  bool readWhole() {
    const qsizetype from = mAt;
    bool grouped = false;
    while (mAt < mText.size()) {
      const QChar c = mText.at(mAt);
      if (isAsciiDigit(c)) {
        if (!addDigit(c.unicode() - u'0', false)) return false;
      } else if (c == u',') {
        grouped = true;
      } else {
        break;
      }
      ++mAt;
    }
    return !grouped ||
           Utilitaires::IsGroupedInThrees(QStringView(mText).mid(from, mAt - from), [](QChar c) { return c == u','; });
  }
  bool readFraction() {
    if (!take(u'.')) return true;
    while (mAt < mText.size() && isAsciiDigit(mText.at(mAt))) {
      if (!addDigit(mText.at(mAt).unicode() - u'0', true)) return false;
      ++mAt;
    }
    return true;
  }
  bool addDigit(int digit, bool fraction) {
    ++mDigits;
    if (!fraction) {
      if (mWhole > (kLimit - digit) / 10) return false;  // beyond every amount we hold
      mWhole = mWhole * 10 + digit;
    } else if (mFractionDigits < 4) {
      mFraction = mFraction * 10 + digit;
      ++mFractionDigits;
    } else if (mRoundingDigit < 0) {
      mRoundingDigit = digit;
    }
    return true;
  }
  std::optional<qint64> finish(bool negative) const {
    qint64 fraction = mFraction;
    for (int i = mFractionDigits; i < 4; ++i) fraction *= 10;
    if (mWhole > (kLimit - fraction) / 10000) return std::nullopt;
    qint64 amount = mWhole * 10000 + fraction;
    if (mRoundingDigit >= 5) {
      if (amount == kLimit) return std::nullopt;
      ++amount;
    }
    return negative ? -amount : amount;
  }

  static constexpr qint64 kLimit = std::numeric_limits<qint64>::max();
  const QString mText;
  qsizetype mAt = 0;
  bool mSawSign = false;
  bool mSawCurrency = false;
  int mDigits = 0;
  qint64 mWhole = 0;
  qint64 mFraction = 0;
  int mFractionDigits = 0;
  int mRoundingDigit = -1;
};

}  // namespace

std::optional<qint64> parseCurrency(const QString& text) { return AmountReader(text).read(); }

qint64 toCurrency(const QString& text) { return parseCurrency(text).value_or(0); }

std::optional<platform::DateTime> toDate(const QString& text) {
  // An offset after the time ("+00", "+02:00", "Z") is read and set aside:
  // the wall-clock fields are kept as written.
  if (const std::optional<TypedValues::SqlMoment> moment = TypedValues::readSqlMoment(text)) return moment->wallClock;
  return platform::DateTime::fromSql(text);
}

QString fromCurrency(qint64 tenThousandths) {
  const bool negative = tenThousandths < 0;
  const quint64 magnitude = negative ? 0 - static_cast<quint64>(tenThousandths) : static_cast<quint64>(tenThousandths);
  // Written right to left into one buffer: every amount bound on SQLite
  // passes here (each row of an import).
  char16_t text[32];
  qsizetype at = sizeof text / sizeof text[0];
  quint64 fraction = magnitude % 10000;
  for (int i = 0; i < 4; ++i, fraction /= 10) text[--at] = char16_t(u'0' + fraction % 10);
  text[--at] = u'.';
  quint64 whole = magnitude / 10000;
  do {
    text[--at] = char16_t(u'0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (negative) text[--at] = u'-';
  return QString(reinterpret_cast<const QChar*>(text + at), qsizetype(sizeof text / sizeof text[0]) - at);
}

QString fromDouble(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

QString binaryText(QByteArrayView bytes) {
  return QStringLiteral("\\x") + QString::fromLatin1(QByteArray::fromRawData(bytes.data(), bytes.size()).toHex());
}

std::optional<QByteArray> fromBinaryText(const QString& text) {
  if (text.size() < 2 || text.at(0) != u'\\' || (text.at(1) != u'x' && text.at(1) != u'X') || text.size() % 2 != 0)
    return std::nullopt;
  const auto digit = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  };
  QByteArray bytes;
  bytes.reserve((text.size() - 2) / 2);
  for (qsizetype i = 2; i < text.size(); i += 2) {
    const int high = digit(text.at(i).unicode());
    const int low = digit(text.at(i + 1).unicode());
    if (high < 0 || low < 0) return std::nullopt;
    bytes.append(char(high * 16 + low));
  }
  return bytes;
}

QString untypedRealText(double value) {
  QString text = fromDouble(value);
  const bool readsAsInteger = std::all_of(text.cbegin(), text.cend(),
                                          [](QChar c) { return c == u'-' || isAsciiDigit(c); });
  if (readsAsInteger) text += QLatin1String(".0");
  return text;
}

namespace {

// An integer as QString::number prints it: a minus only before a digit
// other than 0, no leading zero, ASCII digits, within 64 bits.
std::optional<qint64> printedInteger(const QString& text) {
  const qsizetype sign = text.startsWith(u'-') ? 1 : 0;
  const qsizetype digits = text.size() - sign;
  if (digits < 1 || digits > 19 || (text.at(sign) == u'0' && (digits > 1 || sign == 1))) return std::nullopt;
  for (qsizetype i = sign; i < text.size(); ++i)
    if (!isAsciiDigit(text.at(i))) return std::nullopt;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

namespace {

// The value of a text written without the apostrophe.
QVariant unmarkedValue(const QString& text);

// The apostrophe that marks a text as one.
constexpr char16_t kTextMark = u'\'';

// Whether untypedText marks the text: without the mark it would read as
// no value or another one, or it begins with the mark itself.
bool needsMark(const QString& text) {
  return text.isEmpty() || text.front() == kTextMark ||
         unmarkedValue(text).metaType() != QMetaType::fromType<QString>();
}

}  // namespace

QString untypedText(const QString& text) { return needsMark(text) ? QChar(kTextMark) + text : text; }

QVariant fromUntypedText(const QString& text) {
  if (!text.isEmpty() && text.front() == kTextMark) {
    QString rest = text.mid(1);
    if (needsMark(rest)) return QVariant(std::move(rest));
  }
  return unmarkedValue(text);
}

namespace {

QVariant unmarkedValue(const QString& text) {
  if (std::optional<QByteArray> bytes = fromBinaryText(text)) return QVariant(*bytes);
  if (const std::optional<qint64> integer = printedInteger(text)) return QVariant::fromValue(*integer);
  const bool realForm = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
    return isAsciiDigit(c) || c == u'-' || c == u'+' || c == u'.' || c == u'e';
  });
  if (realForm) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok && untypedRealText(value) == text) return QVariant(value);
  }
  return QVariant(text);
}

}  // namespace

bool holdsDateTime(const QVariant& value) {
  const QMetaType type = value.metaType();
  return type == QMetaType::fromType<platform::DateTime>() || type == QMetaType::fromType<QDateTime>() ||
         type == QMetaType::fromType<QDate>();
}

platform::DateTime dateTimeOf(const QVariant& value) {
  const QMetaType type = value.metaType();
  if (type == QMetaType::fromType<platform::DateTime>()) return value.value<platform::DateTime>();
  if (type == QMetaType::fromType<QDateTime>()) return platform::DateTime::fromQDateTime(value.toDateTime());
  return platform::DateTime::fromQDate(value.toDate());
}

}  // namespace ValueText
