// The sum under a report column (see ReportTotals.h).
#include "print/ReportTotals.h"

#include "db/engine/ValueText.h"
#include "util/TypedValues.h"

#include <cmath>

namespace qrxprint {

namespace {

// Decimals kept exactly at most: 10^18 still fits the 64-bit step the
// scaling takes, and no engine writes more for a stored value.
constexpr int kMaxScale = 18;

bool scaleUp(__int128& units, int by) {
  for (int i = 0; i < by; ++i)
    if (__builtin_mul_overflow(units, static_cast<__int128>(10), &units)) return false;
  return true;
}

long double asFloating(__int128 units, int scale) {
  return static_cast<long double>(units) / std::pow(10.0L, static_cast<long double>(scale));
}

}  // namespace

void ColumnSum::add(QStringView value) {
  value = value.trimmed();
  if (value.isEmpty()) return;
  if (mExact && addDecimal(value)) return;
  bool ok = false;
  const double number = value.toDouble(&ok);
  if (!ok || !std::isfinite(number)) return;
  becomeFloating();
  mFloating += number;
}

// A plain decimal without an exponent (TypedValues::readPlainNumber).
// False, leaving the sum as it was, for any other text and for a value the
// exact sum cannot take.
bool ColumnSum::addDecimal(QStringView value) {
  const std::optional<TypedValues::PlainNumber> n = TypedValues::readPlainNumber(value);
  if (!n || n->hasExponent || n->fraction.size() > kMaxScale) return false;
  __int128 units = 0;
  const int scale = int(n->fraction.size());
  for (const QStringView digits : {n->whole, n->fraction})
    for (const QChar c : digits)
      if (__builtin_mul_overflow(units, static_cast<__int128>(10), &units) ||
          __builtin_add_overflow(units, static_cast<__int128>(c.unicode() - u'0'), &units))
        return false;
  if (n->negative) units = -units;
  __int128 sum = mUnits;
  int sumScale = mScale;
  if (scale > sumScale) {
    if (!scaleUp(sum, scale - sumScale)) return false;
    sumScale = scale;
  } else if (!scaleUp(units, sumScale - scale)) {
    return false;
  }
  if (__builtin_add_overflow(sum, units, &sum)) return false;
  mUnits = sum;
  mScale = sumScale;
  return true;
}

void ColumnSum::becomeFloating() {
  if (!mExact) return;
  mFloating = asFloating(mUnits, mScale);
  mExact = false;
}

QString ColumnSum::text() const {
  if (!mExact) return ValueText::fromDouble(static_cast<double>(mFloating));
  const bool negative = mUnits < 0;
  unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(mUnits) : mUnits;
  QString digits;
  do {
    digits.prepend(QChar(u'0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  if (mScale > 0) {
    if (digits.size() <= mScale) digits.prepend(QString(mScale - digits.size() + 1, u'0'));
    digits.insert(digits.size() - mScale, u'.');
  }
  return negative ? u'-' + digits : digits;
}

}  // namespace qrxprint
