// The typed-number rule: whether a text a user typed for a number column is
// wholly a number of the column's kind, read in the user's locale, and the
// number it is. Every writer of typed numbers asks this one function (page
// saves, the default page window; in-place cell edits and value
// replacement), so that a typo is refused the same way everywhere instead
// of being stored as the number it happens to begin with ("12x" as 12,
// "abc" as 0).
//
// What reads as a number, blanks around it aside:
//  - an optional sign ("-", "+", or the locale's own signs);
//  - ASCII digits, optionally grouped in threes by the locale's group
//    separator (any blank where the locale groups with a blank);
//  - optionally a decimal mark and more digits: the locale's decimal
//    separator, or else a single "." or "," that cannot be a group
//    separator there, because the framework shows amounts as "2,50" and
//    other numbers as "1.5" in every locale;
//  - for decimal kinds only, an exponent ("1.5e3").
// An integer column takes no fraction (a fraction of zeros is none), and
// every kind must fit what the framework holds it in: 64 bits for
// integers, 1/10000 units for amounts, a finite double for the others.
#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace Utilitaires {

enum class NumberKind {
  Integer,   // whole numbers
  Decimal,   // floats and decimals
  Currency,  // amounts (ten-thousandths)
};

// The number the whole text holds, written plainly for the database: an
// optional "-", digits, and for a fraction "." and digits (an exponent
// "e-7" for a decimal kind that was typed with one). None when the text is
// not wholly a number of that kind, the empty text included.
std::optional<QString> ReadTypedNumber(const QString& text, NumberKind kind, const QLocale& locale);

// A number as ReadTypedNumber writes it, rounded half away from zero to
// `decimals` decimals ("-1234.567" to 2: "-1234.57"; an exponent is worked
// into the digits, "1.2345e2" gives "123.45"); the text as it came when it
// has no more decimals than that or is no such number.
QString RoundedToDecimals(const QString& plain, int decimals);

}  // namespace Utilitaires
