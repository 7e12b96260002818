// The reference reader of amounts (see AmountClaims.h). It works on exact
// 128-bit integers so that no reading is ever rounded twice.
#include "support/AmountClaims.h"

#include <QStringList>
#include <algorithm>
#include <limits>

namespace fuzz {

namespace {

using Wide = __int128;

constexpr Wide kMax = std::numeric_limits<qint64>::max();
// Amounts are held symmetrically: the one negative value without a positive
// counterpart is out of range too.
constexpr Wide kMin = -kMax;

bool isCurrencySign(QChar c) { return c.category() == QChar::Symbol_Currency; }

struct Digits {
  QString whole;  // decimal digits of any script
  QString fraction;
};

// Whole digits and fraction digits as ten-thousandths, rounded half away
// from zero; none when out of range.
std::optional<Wide> scaled(const Digits& d, bool negative) {
  // Leading zeros add nothing, however many: only the digits after them
  // can take a reading out of range.
  qsizetype first = 0;
  while (first < d.whole.size() && d.whole.at(first).digitValue() == 0) ++first;
  if (d.whole.size() - first > 30) return std::nullopt;
  Wide value = 0;
  for (QChar c : QStringView(d.whole).sliced(first)) value = value * 10 + c.digitValue();
  for (int k = 0; k < 4; ++k) value = value * 10 + (k < d.fraction.size() ? d.fraction.at(k).digitValue() : 0);
  if (d.fraction.size() > 4 && d.fraction.at(4).digitValue() >= 5) ++value;
  if (negative) value = -value;
  if (value > kMax || value < kMin) return std::nullopt;
  return value;
}

bool allDigits(const QString& text) {
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

// "1,234,567": groups of three after a first group of one to three.
bool isGrouped(const QString& text) {
  const QStringList groups = text.split(u',');
  if (groups.size() < 2 || groups.first().isEmpty() || groups.first().size() > 3) return false;
  for (qsizetype i = 0; i < groups.size(); ++i)
    if (!allDigits(groups[i]) || (i > 0 && groups[i].size() != 3)) return false;
  return true;
}

// The readings of the bare number left once the decorations are gone.
std::vector<Digits> readingsOf(const QString& core) {
  std::vector<Digits> out;
  const qsizetype point = core.indexOf(u'.');
  if (point >= 0) {
    const QString whole = core.left(point);
    const QString fraction = core.mid(point + 1);
    if (!allDigits(fraction) || (whole.isEmpty() && fraction.isEmpty())) return out;
    if (allDigits(whole))
      out.push_back({whole, fraction});
    else if (isGrouped(whole))
      out.push_back({QString(whole).remove(u','), fraction});
    return out;
  }
  if (core.isEmpty()) return out;
  if (allDigits(core)) {
    out.push_back({core, QString()});
    return out;
  }
  if (isGrouped(core)) out.push_back({QString(core).remove(u','), QString()});
  const QStringList halves = core.split(u',');
  if (halves.size() == 2 && !halves[0].isEmpty() && !halves[1].isEmpty() && allDigits(halves[0]) &&
      allDigits(halves[1]))
    out.push_back({halves[0], halves[1]});
  return out;
}

}  // namespace

bool AmountClaim::allows(qint64 tenThousandths) const {
  return std::find(readings.begin(), readings.end(), tenThousandths) != readings.end();
}

AmountClaim claimOf(const QString& text) {
  AmountClaim claim;
  QString t = text.trimmed();
  if (t.isEmpty()) {
    claim.blank = true;
    return claim;
  }
  // Plain: an optional minus, ASCII digits, at most four decimals.
  {
    qsizetype i = t.startsWith(u'-') ? 1 : 0;
    const qsizetype digitsStart = i;
    while (i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9') ++i;
    bool ok = i > digitsStart;
    if (ok && i < t.size() && t.at(i) == u'.') {
      const qsizetype fractionStart = ++i;
      while (i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9') ++i;
      ok = i > fractionStart && i - fractionStart <= 4;
    }
    claim.plain = ok && i == t.size() && t == text;
  }

  bool negative = false;
  int signs = 0;
  bool currency = false;
  for (bool changed = true; changed;) {
    changed = false;
    t = t.trimmed();
    if (t.size() >= 2 && t.startsWith(u'(') && t.endsWith(u')')) {
      t = t.mid(1, t.size() - 2), negative = true, ++signs, changed = true;
    } else if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
      negative = negative || t.front() == u'-';
      t.remove(0, 1), ++signs, changed = true;
    } else if (!t.isEmpty() && t.back() == u'-') {
      t.chop(1), negative = true, ++signs, changed = true;
    } else if (!t.isEmpty() && !currency && (isCurrencySign(t.front()) || isCurrencySign(t.back()))) {
      if (isCurrencySign(t.front()))
        t.remove(0, 1);
      else
        t.chop(1);
      currency = true, changed = true;
    }
  }
  if (signs > 1) return claim;
  for (QChar c : t)
    if (c.isDigit() && (c < u'0' || c > u'9')) claim.otherDigits = true;
  for (const Digits& d : readingsOf(t))
    if (const auto value = scaled(d, negative)) claim.readings.push_back(qint64(*value));
  if (claim.plain && claim.readings.empty()) claim.plain = false;  // out of range
  return claim;
}

std::optional<qint64> plainDecimal(const QString& text) {
  qsizetype i = text.startsWith(u'-') ? 1 : 0;
  Digits d;
  while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') d.whole += text.at(i++);
  if (i < text.size() && text.at(i) == u'.') {
    ++i;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') d.fraction += text.at(i++);
    if (d.fraction.isEmpty()) return std::nullopt;
  }
  if (i != text.size() || d.whole.isEmpty()) return std::nullopt;
  for (qsizetype k = 4; k < d.fraction.size(); ++k)
    if (d.fraction.at(k) != u'0') return std::nullopt;
  d.fraction.truncate(4);
  const auto value = scaled(d, text.startsWith(u'-'));
  return value ? std::optional<qint64>(qint64(*value)) : std::nullopt;
}

QString amountText(qint64 tenThousandths) {
  const quint64 magnitude = tenThousandths < 0 ? 0 - quint64(tenThousandths) : quint64(tenThousandths);
  return QStringLiteral("%1%2.%3")
      .arg(tenThousandths < 0 ? QStringLiteral("-") : QString())
      .arg(magnitude / 10000)
      .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

}  // namespace fuzz
