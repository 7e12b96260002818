// Numbers, amounts, Booleans and colours read from the texts users type and
// files hold, and written back through number patterns. Every reader here is
// lenient: it cleans the text and reads what number is left, 0 when none,
// and never fails.
//
// Number patterns are the platform's formatting patterns: up to three
// sections separated by ";" (positive; negative; zero), "0" a digit always
// shown, "#" a digit shown only when the value has one there, "." the
// decimal separator, "," thousands separators, "%" a percentage, "+" and "-"
// written where they stand, anything else written unchanged. Separators
// come from the desktop's locale.
#pragma once

#include <QColor>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <compare>

namespace Utilitaires {

// A fixed-point amount: a signed 64-bit count of ten-thousandths.
class Currency {
public:
  static constexpr qint64 kScale = 10000;

  constexpr Currency() = default;
  static constexpr Currency fromRaw(qint64 tenThousandths) {
    Currency c;
    c.raw_ = tenThousandths;
    return c;
  }
  // Rounded to four decimals, halves away from zero; saturates at the
  // range's ends, and NaN gives zero.
  static Currency fromDouble(double value);

  constexpr qint64 raw() const { return raw_; }
  double toDouble() const { return double(raw_) / kScale; }
  constexpr bool isZero() const { return raw_ == 0; }

  friend constexpr bool operator==(Currency, Currency) = default;
  friend constexpr auto operator<=>(Currency, Currency) = default;
  friend constexpr Currency operator+(Currency a, Currency b) { return fromRaw(a.raw_ + b.raw_); }
  friend constexpr Currency operator-(Currency a, Currency b) { return fromRaw(a.raw_ - b.raw_); }
  friend constexpr Currency operator-(Currency a) { return fromRaw(-a.raw_); }

private:
  qint64 raw_ = 0;
};

// -------------------------------------------------------------- amounts

// Two decimals, a decimal comma whatever the locale, no grouping:
// 1234.5 -> "1234,50", -3 -> "-3,00".
QString FormatMontant(double amount);
QString FormatMontant(Currency amount);
// The same, but the empty text for an amount that is exactly zero.
QString FormatMontantSansZero(double amount);
QString FormatMontantSansZero(Currency amount);
// An amount as the user reads amounts: the locale's decimal mark and digit
// grouping, two decimals, up to four when the amount has them, so that no
// stored digit is hidden: 1234.5 -> "1,234.50" in English, "1.234,50" in
// German; 0.995 -> "0.995". Without a locale, the desktop's.
QString localeAmountText(Currency amount);
QString localeAmountText(Currency amount, const QLocale& locale);

// ------------------------------------------------------------- readers

// "," is a decimal separator, other characters than digits . , - are
// dropped, and the number at the start of what is left is read:
// "1 234,5" -> 1234.5, "12.5 kg" -> 12.5, "abc" -> 0.
double ToDouble(const QString& text);
// ToDouble rounded half away from zero (exact for whole numbers of any
// size); 0 for a text holding "inf" in any case. Saturates beyond 64 bits.
qint64 ToInteger(const QString& text);
// Both "," and "." present: "," groups thousands, where it parts digits in
// threes (IsGroupedInThrees), and the text holds no amount (0) where it
// does not ("246913,910.19", "1.234,56"); "," alone is the decimal mark; a
// trailing "-" negates: "1,234.56" -> 1234.56, "150.00-" -> -150. Read
// exactly to four decimals.
Currency ToCurrency(const QString& text);
// "TRUE", "VRAI", "1", "O" or "Y", in any case and spacing.
bool ToBoolean(const QString& text);
// Reads the "&h" colour text that colorToText writes; opaque black when the
// text holds no colour.
QColor ToColor(const QString& text);

// ------------------------------------------------------------- writers

// "-" for NaN, "∞" and "-∞" for infinities, else the value by pattern.
QString ToFormat(double value, const QString& pattern);

// ------------------------------------------------------------ variants

bool IsString(const QVariant& value);   // a text
bool IsDate(const QVariant& value);     // QDate, QDateTime or platform::DateTime
bool IsInteger(const QVariant& value);  // 32- or 64-bit integer, signed or not

// ------------------------------------------------------- Boolean texts

// The texts a list copy or export writes for true and false cells; English
// "Yes" and the empty text. A language code starting with "en" gives the
// English text, any other the loaded translation.
QString kTrue(const QString& language = QString());
QString kFalse(const QString& language = QString());

// -------------------------------------------------- helpers of our own

// Whether the text is ASCII digits in groups that separators part: a first
// group of one to three digits, then groups of exactly three, one separator
// before each ("1,234,567"; not "1234,567", "1,23", ",123", "1,,234", nor
// "1234" without a separator). Every reader of typed numbers and amounts
// takes a separator for a group separator only where this holds; elsewhere
// it is a decimal mark or the text is no number, so that "3034,503" is
// never three million. isSeparator(QChar) names the separators.
template <typename IsSeparator>
bool IsGroupedInThrees(QStringView text, IsSeparator isSeparator) {
  qsizetype run = 0;
  bool separated = false;
  for (QChar c : text) {
    if (c.unicode() >= u'0' && c.unicode() <= u'9') {
      ++run;
    } else if (isSeparator(c)) {
      if (run == 0 || run > 3 || (separated && run != 3)) return false;
      separated = true;
      run = 0;
    } else {
      return false;
    }
  }
  return separated && run == 3;
}

// The number at the start of a text, "." as decimal separator whatever the
// locale: an optional sign, digits, an optional "." and digits; leading
// blanks are skipped; 0 when the text does not begin with a number.
double readNumber(const QString& text);
// The default text of a number: no grouping, no trailing zeros, no point
// for whole numbers (367 -> "367", 2.5 -> "2.5"), up to 15 significant
// digits.
QString numberText(double value);
// The value written with a number pattern, in the desktop's locale.
QString formatNumber(double value, const QString& pattern);
QString formatNumber(double value, const QString& pattern, const QLocale& locale);
// The text form of a colour: "&h" and eight hexadecimal digits TTRRGGBB,
// TT being the transparency (255 - alpha), so an opaque colour reads
// "&h00RRGGBB".
QString colorToText(const QColor& color);

}  // namespace Utilitaires

Q_DECLARE_METATYPE(Utilitaires::Currency)
