#include "export/LocaleFloatText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qrxexport {

namespace {

// The longest form: a sign, 17 digits, the decimal mark, the exponent mark,
// its sign and three digits (the decimal form is never longer).
constexpr int kLongestForm = 24;

// A finite value in the C locale's form, which every locale shares with its
// own marks: "-" and "+" stand for the signs, "." for the decimal mark, "e"
// for the exponent mark. Answers the end of the text.
char* cForm(double value, char* out) {
  char scientific[kLongestForm + 8];  // "-d.dddde-ddd"
  const char* const end =
      std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
  const char* p = scientific;
  if (*p == '-') {
    ++p;
    if (value != 0) *out++ = '-';  // no sign on a negative zero
  }
  char digits[kLongestForm];
  int count = 0;
  digits[count++] = *p++;
  if (*p == '.')
    for (++p; *p != 'e';) digits[count++] = *p++;
  const char* const exponentText = p;  // "e+05": QLocale too writes two exponent digits at least
  int exponent = 0;
  for (const char* e = p + 2; e < end; ++e) exponent = exponent * 10 + (*e - '0');
  if (p[1] == '-') exponent = -exponent;

  // The decimal form unless it takes more characters than the exponent form.
  const int before = exponent + 1;  // digits before the decimal mark
  const int exponentLength = count + (count > 1 ? 1 : 0) + static_cast<int>(end - exponentText);
  const int decimalLength = before <= 0 ? 2 - before + count : before < count ? count + 1 : before;
  if (decimalLength > exponentLength) {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      out = std::copy(digits + 1, digits + count, out);
    }
    return std::copy(exponentText, end, out);
  }
  if (before <= 0) {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -before, '0');
    return std::copy(digits, digits + count, out);
  }
  if (before < count) {
    out = std::copy(digits, digits + before, out);
    *out++ = '.';
    return std::copy(digits + before, digits + count, out);
  }
  out = std::copy(digits, digits + count, out);
  return std::fill_n(out, before - count, '0');
}

}  // namespace

LocaleFloatText::LocaleFloatText(const QLocale& locale)
    : mLocale(locale),
      mDecimalPoint(locale.decimalPoint().toStdString()),
      mMinus(locale.negativeSign().toStdString()),
      mPlus(locale.positiveSign().toStdString()),
      mExponential(locale.exponential().toStdString()) {
  mLocale.setNumberOptions(QLocale::OmitGroupSeparator);
  for (int d = 0; d < 10; ++d) {
    mDigits[d] = mLocale.toString(d).toStdString();
    mAsciiDigits = mAsciiDigits && mDigits[d] == std::string(1, static_cast<char>('0' + d));
  }
}

const std::string& LocaleFloatText::symbolText(char c) const {
  switch (c) {
    case '.': return mDecimalPoint;
    case '-': return mMinus;
    case '+': return mPlus;
    case 'e': return mExponential;
    default: return mDigits[c - '0'];
  }
}

void LocaleFloatText::append(double value, std::string& out) const {
  if (!std::isfinite(value)) {
    out += mLocale.toString(value, 'g', QLocale::FloatingPointShortest).toStdString();
    return;
  }
  char form[kLongestForm + 8];
  const char* const end = cForm(value, form);
  for (const char* c = form; c < end; ++c) {
    if (mAsciiDigits && *c >= '0' && *c <= '9')
      out += *c;
    else
      out += symbolText(*c);
  }
}

QString LocaleFloatText::text(double value) const {
  std::string bytes;
  append(value, bytes);
  return QString::fromStdString(bytes);
}

}  // namespace qrxexport
