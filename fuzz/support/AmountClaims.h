// What a text claims to be as an amount of money, read by a reference
// reader of the fuzz targets. The targets check the framework against it:
// an amount the framework writes for a text must be one of the text's
// readings, and a plain amount ("-1234.5", ASCII digits, at most four
// decimals, in range) must be written exactly.
//
// The reader takes the usual decorations: blanks, one currency sign (any
// of Unicode's, "$", "€", "¢", "₹" …) at either end, one minus sign in front or behind, or parentheses around
// the amount, thousands separators "," between groups of three digits, and
// "," as the decimal separator when it is the only one. Every reading is
// rounded to four decimals, halves away from zero; a reading beyond the
// 64-bit range is no reading. Digits of other scripts ("١٢") make a reading
// that may also be refused.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace fuzz {

struct AmountClaim {
  bool blank = false;            // nothing but blanks: no claim either way
  bool plain = false;            // a plain amount: it must be accepted
  bool otherDigits = false;      // digits of other scripts: refusing is fine too
  std::vector<qint64> readings;  // ten-thousandths; none: not an amount

  bool allows(qint64 tenThousandths) const;
};

AmountClaim claimOf(const QString& text);

// The exact ten-thousandths of a plain decimal text ("-12.5000", "7",
// "0.12340"); none when the text is not one or holds a finer fraction.
std::optional<qint64> plainDecimal(const QString& text);

// "-12.3400" for -123400.
QString amountText(qint64 tenThousandths);

}  // namespace fuzz
