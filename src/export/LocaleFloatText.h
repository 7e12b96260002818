// The text a locale gives a floating-point value with the shortest digits
// that read back the same and no grouping: byte for byte the UTF-8 of
// QLocale::toString(value, 'g', QLocale::FloatingPointShortest) with
// QLocale::OmitGroupSeparator, without asking the locale anything per
// value.
//
// The locale's decimal mark, signs, exponent mark and digits are read once,
// when the text maker is built (a system locale would otherwise be asked
// for each of them at every value). The digits themselves are the shortest
// round-trip digits (std::to_chars, nearest on ties, as QLocale's); the form
// is QLocale's: plain decimals unless they would take more characters than
// the exponent form, at least two exponent digits, a signed exponent, no
// sign on a zero. Infinities and NaN, which have no digits, are left to the
// locale itself.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <string>

namespace qrxexport {

class LocaleFloatText {
public:
  explicit LocaleFloatText(const QLocale& locale);

  // Appends the value's UTF-8 text.
  void append(double value, std::string& out) const;
  QString text(double value) const;

private:
  const std::string& symbolText(char c) const;

  QLocale mLocale;  // grouping off; for the values without digits
  std::string mDecimalPoint, mMinus, mPlus, mExponential;
  std::string mDigits[10];
  bool mAsciiDigits = true;
};

}  // namespace qrxexport
