// Numbers, amounts, Booleans, colours and value kinds: the lenient readers
// must agree on separators and signs, and amounts must keep every digit.
#include "platform/DateTime.h"
#include "support/Doubles.h"
#include "util/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace Utilitaires;

namespace {

// Sets the locale that the test desktop reports, which is what formatting functions called without
// a locale go by.
void pinLocale(const QLocale& locale) { qrxtest::doubles().desktop->pinnedLocale = locale; }

TEST(Amounts, FormatMontantWritesTwoDecimalsWithAComma) {
  // Rounding goes by the value the double holds: 0.125 is an exact half and moves away from zero
  // to 0,13, while 2.675 is stored slightly below the half and gives 2,67. An amount that rounds
  // to zero loses its minus sign, as -0.004 shows.
  const struct {
    double amount;
    const char* expected;
  } cases[] = {
      {1234.5, "1234,50"},
      {-3, "-3,00"},
      {0, "0,00"},
      {-0.5, "-0,50"},
      {2.999, "3,00"},
      {0.125, "0,13"},
      {-0.125, "-0,13"},
      {2.675, "2,67"},
      {0.004, "0,00"},
      {-0.004, "0,00"},
      {123456789012.0, "123456789012,00"},
      {9.995, "9,99"},  // 9.995 is 9.99499… in binary
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMontant(c.amount), c.expected) << c.amount;
}

TEST(Amounts, FormatMontantIgnoresTheLocale) {
  pinLocale(QLocale(QLocale::German, QLocale::Germany));
  // A German locale would group this as 1.234.567,89; the function writes no grouping at all.
  EXPECT_EQ(FormatMontant(1234567.891), "1234567,89");
  pinLocale(QLocale(QLocale::French, QLocale::France));
  // Raw values count ten-thousandths, so this is -1234.5678, rounded to two decimals.
  EXPECT_EQ(FormatMontant(Currency::fromRaw(-12345678)), "-1234,57");
}

TEST(Amounts, SansZeroBlanksOnlyExactZero) {
  EXPECT_EQ(FormatMontantSansZero(0.0), "");
  // The amount is tested, not its text: 0.004 is written as 0,00 because it is not zero, and so is
  // the smallest currency step, 0.0001.
  EXPECT_EQ(FormatMontantSansZero(0.004), "0,00");
  EXPECT_EQ(FormatMontantSansZero(Currency()), "");
  EXPECT_EQ(FormatMontantSansZero(Currency::fromRaw(1)), "0,00");
  EXPECT_EQ(FormatMontantSansZero(12.5), "12,50");
}

// The locale's marks and grouping, two decimals at least, every stored
// decimal kept, the extremes of the range exact.
TEST(Amounts, LocaleAmountTextReadsAsTheUserWritesAmounts) {
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  const QLocale de(QLocale::German, QLocale::Germany);
  // The expected French text takes its group separator from QLocale, since that character is a
  // kind of space that depends on the locale data.
  const QLocale fr(QLocale::French, QLocale::France);
  // Raw values are ten-thousandths. The third and fourth decimals appear only when they hold
  // something: 9900 is 0.9900 and gives 0.99, 9950 gives 0.995, and 1 needs all four.
  const struct {
    qint64 raw;
    const QLocale& locale;
    QString expected;
  } cases[] = {
      {9900, us, QStringLiteral("0.99")},
      {12345000, us, QStringLiteral("1,234.50")},
      {12345000, de, QStringLiteral("1.234,50")},
      {12345000, fr, QStringLiteral("1") + fr.groupSeparator() + QStringLiteral("234,50")},
      {0, us, QStringLiteral("0.00")},
      {-30000, us, QStringLiteral("-3.00")},
      {-12345000, de, QStringLiteral("-1.234,50")},
      {9950, us, QStringLiteral("0.995")},
      {1, us, QStringLiteral("0.0001")},
      {-1, us, QStringLiteral("-0.0001")},
      {10000000000000000, us, QStringLiteral("1,000,000,000,000.00")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(localeAmountText(Currency::fromRaw(c.raw), c.locale), c.expected)
        << c.raw << " " << c.locale.name().toStdString();
  // Called without a locale, the function follows the pinned desktop locale.
  pinLocale(de);
  EXPECT_EQ(localeAmountText(Currency::fromRaw(12345000)), QStringLiteral("1.234,50"));
  pinLocale(us);
}

TEST(Amounts, CurrencyFromDoubleRoundsToFourDecimals) {
  // 1.23456 is 12345.6 ten-thousandths and rounds to 12346. Not-a-number becomes zero, and values
  // out of range stop at the nearest 64-bit limit instead of overflowing.
  EXPECT_EQ(Currency::fromDouble(1.23456).raw(), 12346);
  EXPECT_EQ(Currency::fromDouble(-1.23455).raw(), -12346);
  EXPECT_EQ(Currency::fromDouble(std::nan("")).raw(), 0);
  EXPECT_EQ(Currency::fromDouble(1e300).raw(), std::numeric_limits<qint64>::max());
  EXPECT_EQ(Currency::fromDouble(-1e300).raw(), std::numeric_limits<qint64>::min());
}

TEST(NumberReaders, ToDouble) {
  // Characters that mean nothing are skipped and the digits around them join up, so "2e3" is 23
  // and not 2000. Point and comma both serve as the decimal mark, and a second mark ends the
  // number: "1.234,56" stops at 1.234. A minus counts only before the digits, so "7-" is 7. Text
  // without digits gives 0.
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"", 0},
      {"-", 0},
      {".", 0},
      {"abc", 0},
      {" 3,75 ", 3.75},
      {"1.5.3", 1.5},
      {"2e3", 23},
      {"12,5", 12.5},
      {"1 234,5", 1234.5},
      {"12.5 kg", 12.5},
      {"1.234,56", 1.234},
      {"-7", -7},
      {"7-", 7},
      {",5", 0.5},
      {"-,5", -0.5},
      {"€ -12", -12},
      {"inf", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ToDouble(c.text), c.expected) << c.text;
}

TEST(NumberReaders, ToIntegerRoundsHalvesAwayAndKeepsEveryDigit) {
  // A text with "inf" in it, in either case, gives 0 even when digits are present, as "12 inf" and
  // "Info 12" do. Results beyond the 64-bit range stop at its limits, including
  // 9223372036854775807.5, which only rounding would push over.
  const struct {
    const char* text;
    qint64 expected;
  } cases[] = {
      {"2,5", 3},
      {"-2,5", -3},
      {"2.4999999999999999999", 2},  // a double would make this 2.5
      {"12 inf", 0},
      {"INF", 0},
      {"Info 12", 0},
      {"12", 12},
      {"", 0},
      {"9007199254740993", 9007199254740993LL},  // beyond a double's whole numbers
      {"-9223372036854775808", std::numeric_limits<qint64>::min()},
      {"99999999999999999999", std::numeric_limits<qint64>::max()},
      {"-99999999999999999999", std::numeric_limits<qint64>::min()},
      {"9223372036854775807.5", std::numeric_limits<qint64>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(ToInteger(c.text), c.expected) << c.text;
}

TEST(NumberReaders, ToCurrency) {
  // Raw values are ten-thousandths. The comma's role depends on a point being present: "1,234"
  // alone is 1.234, raw 12340, but in "1,234.56" the comma groups thousands. A trailing minus
  // negates, yet together with a leading one it cancels out, so "-12-" is 12. A fifth decimal is
  // rounded half away from zero, and 922337203685478 exceeds the largest raw value once scaled by
  // 10000, so it stops there.
  const struct {
    const char* text;
    qint64 raw;
  } cases[] = {
      {"1,234.56", 12345600},
      {"1 234,56", 12345600},
      {"1,5", 15000},
      {"150.00-", -1500000},
      {"-12-", 120000},
      {"12,50 €", 125000},
      {"1,234", 12340},
      {"3034,503", 30345030},
      {"1,234,567.5", 12345675000},
      {"$1,234.50-", -12345000},
      // With a point, the commas can only group thousands: where they do
      // not part digits in threes the text holds no amount.
      {"246913,910.19", 0},
      {"1234,567.00", 0},
      {"1,23.5", 0},
      {"1.234,56", 0},
      {"", 0},
      {"abc", 0},
      {"0.00005", 1},
      {"-0.00005", -1},
      {"922337203685478", std::numeric_limits<qint64>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(ToCurrency(c.text).raw(), c.raw) << c.text;
}

TEST(NumberReaders, GroupSeparatorsPartDigitsInThrees) {
  // The caller decides through this predicate which characters count as separators.
  const auto comma = [](QChar c) { return c == u','; };
  // The first group may have one to three digits, each later one exactly three.
  for (const char* grouped : {"1,234", "12,345", "123,456", "1,234,567"})
    EXPECT_TRUE(IsGroupedInThrees(QString::fromLatin1(grouped), comma)) << grouped;
  // Text without a separator is not grouped either, and separators may not lead, trail or follow
  // each other.
  for (const char* other :
       {"1234", "3034,503", "1234,567", "1,23", "1,2345", ",123", "1,,234", "1,234,", "1,234,56", "1, 234", "", ","})
    EXPECT_FALSE(IsGroupedInThrees(QString::fromLatin1(other), comma)) << other;
}

TEST(NumberReaders, ToBoolean) {
  // Surrounding blanks and case are ignored, but the rest must match an accepted word as a whole:
  // "1" is true and "01" is not.
  for (const char* yes : {" vrai ", "o", "TRUE", "True", "1", "y", " Y"}) EXPECT_TRUE(ToBoolean(yes)) << yes;
  for (const char* no : {"Yes", "OUI", "T", "01", "", "0", "false"}) EXPECT_FALSE(ToBoolean(no)) << no;
}

TEST(NumberReaders, ColoursRoundTripThroughText) {
  // The last two colours are translucent and fully transparent, so the text has to carry the alpha
  // channel as well.
  for (const QColor& c :
       {QColor(0x12, 0x34, 0x56), QColor(255, 255, 255), QColor(0, 0, 0), QColor(10, 20, 30, 40), QColor(1, 2, 3, 0)}) {
    const QString text = colorToText(c);
    EXPECT_TRUE(text.startsWith("&h")) << text.toStdString();
    EXPECT_EQ(ToColor(text).rgba(), c.rgba()) << text.toStdString();
  }
  // The leading pair is 00 for an opaque colour. Six digits without that pair also read as opaque,
  // and unreadable text gives opaque black.
  EXPECT_EQ(colorToText(QColor(0x12, 0x34, 0x56)), "&h00123456");
  EXPECT_EQ(ToColor("&hFF0000").rgba(), QColor(255, 0, 0).rgba());
  EXPECT_EQ(ToColor("no colour").rgba(), QColor(0, 0, 0).rgba());
}

TEST(NumberPatterns, ToFormatSpecialValues) {
  // These values have no digits to lay out, so the pattern plays no part in the result.
  EXPECT_EQ(ToFormat(std::nan(""), "0.00"), "-");
  EXPECT_EQ(ToFormat(std::numeric_limits<double>::infinity(), "0.00"), "∞");
  EXPECT_EQ(ToFormat(-std::numeric_limits<double>::infinity(), "0.00"), "-∞");
  EXPECT_EQ(ToFormat(3.14159, "0.00"), "3.14");
}

TEST(NumberPatterns, FormatNumberByPattern) {
  // The C locale fixes the point and the comma, which keeps the expected texts independent of the
  // desktop.
  const QLocale c = QLocale::c();
  // Sections apply to positive, negative and zero values in that order, and a negative section
  // supplies its own sign: -3 gives (3.0). The section for zero is chosen after rounding, so
  // -0.001 uses it. A "#" writes no padding zero, and the point goes when no decimals follow: 2
  // gives "2". A percent sign multiplies by 100 before rounding, so 0.256 becomes 26%.
  const struct {
    double value;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {7, "0000", "0007"},
      {12345, "000", "12345"},  // digits beyond the positions are all written
      {5, "+00;-00;+00", "+05"},
      {-5, "+00;-00;+00", "-05"},
      {0, "+00;-00;+00", "+00"},
      {-5, "00", "-05"},  // one section: a leading minus
      {0.5, "#.##", ".5"},
      {1.5, "#.##", "1.5"},
      {2, "#.##", "2"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {12, "#,##0", "12"},
      {0.256, "0%", "26%"},
      {-3, "0.0;(0.0)", "(3.0)"},
      {3, "0 kg", "3 kg"},
      {0, "0.00;-0.00;zero", "zero"},
      {-0.001, "0.00;-0.00;zero", "zero"},  // rounds to zero: no "-0.00"
      {8.5, "00", "09"},
      {99.99, "0.0", "100.0"},
  };
  for (const auto& t : cases) EXPECT_EQ(formatNumber(t.value, t.pattern, c), t.expected) << t.pattern << " " << t.value;
}

// Half away from zero on the value the double really holds: the digits of
// its exact expansion decide, near halves (1.005 is 1.00499…), exact halves
// (0.125) and values too large for a quick path alike.
std::string roundedByItsExpansion(double value, int decimals) {
  // No double needs more than 1074 decimals, so 1100 places print the value exactly and snprintf
  // does no rounding of its own. The buffer leaves room for 98 digits before the point.
  std::vector<char> buffer(1200);
  std::snprintf(buffer.data(), buffer.size(), "%.1100f", value);
  const std::string text(buffer.data());
  // Relies on the C library's numeric locale writing a point. The value must not be negative, as a
  // minus sign would end up among the digits.
  const size_t point = text.find('.');
  // The point is left out so that a carry can run from the decimals into the whole part.
  std::string digits = text.substr(0, point) + text.substr(point + 1, size_t(decimals));
  // As the expansion is exact, the first dropped digit settles it: 5 or more means at least a
  // half, which goes up.
  if (text[point + 1 + size_t(decimals)] >= '5') {
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    // Every digit was a 9. For 9.995 at one decimal the digits are 99 and the next is 9, so they
    // turn to 00, gain a leading 1 and read 10.0.
    if (i == 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[i - 1];
  }
  std::string whole = digits.substr(0, digits.size() - size_t(decimals));
  // Drops leading zeros but keeps the last digit: when all are zero the search finds nothing, and
  // the minimum limits the erasure to one less than the length.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  return decimals == 0 ? whole : whole + '.' + digits.substr(digits.size() - size_t(decimals));
}

TEST(NumberPatterns, RoundingFollowsTheExactBinaryValue) {
  // With a fixed seed, each run tests the same values. The standard defines this generator's
  // output exactly, and a plain remainder avoids the library-dependent distributions.
  std::mt19937_64 random(20261214);
  for (int decimals = 0; decimals <= 6; ++decimals) {
    const QString pattern = decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
    const double scale = std::pow(10.0, decimals);
    for (int i = 0; i < 1000; ++i) {
      // A half of the last kept digit, then its two neighbours; now and
      // then far beyond any 64-bit count of units.
      const double units = double(random() % 100000000000ULL) * (i % 50 == 0 ? 1e12 : 1.0);
      // With two decimals and 267 units this is 2.675. The quotient is only the double nearest to
      // that half and may lie on either side of it, which is why the expected text comes from the
      // exact expansion.
      const double half = (units + 0.5) / scale;
      // The neighbours are one representable step away, the closest a value can come to the half
      // without being it. The constants repeat for each number of decimals.
      for (const double value :
           {half, std::nextafter(half, 0.0), std::nextafter(half, HUGE_VAL), 1.0 / 8, 2.675, 1.005, 9.995}) {
        const std::string expected = roundedByItsExpansion(value, decimals);
        ASSERT_EQ(formatNumber(value, pattern, QLocale::c()).toStdString(), expected) << value << " " << decimals;
        // A negative value must mirror the positive one, unless only zeros remain: -0.125 without
        // decimals is "0", not "-0".
        ASSERT_EQ(formatNumber(-value, pattern, QLocale::c()).toStdString(),
                  expected.find_first_not_of("0.") == std::string::npos ? expected : '-' + expected)
            << -value << " " << decimals;
      }
    }
  }
}

TEST(NumberPatterns, SeparatorsComeFromTheDesktopLocale) {
  pinLocale(QLocale(QLocale::German, QLocale::Germany));
  // The comma and point in a pattern mark positions only; the written characters come from the
  // locale, so German swaps them.
  EXPECT_EQ(ToFormat(1234.5, "#,##0.00"), "1.234,50");
  pinLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(ToFormat(1234.5, "#,##0.00"), "1,234.50");
}

TEST(NumberHelpers, ReadNumberAndNumberText) {
  EXPECT_DOUBLE_EQ(readNumber("367"), 367);
  EXPECT_DOUBLE_EQ(readNumber("+367"), 367);
  EXPECT_DOUBLE_EQ(readNumber("24 10:30"), 24);
  EXPECT_DOUBLE_EQ(readNumber("12,5"), 12);
  EXPECT_DOUBLE_EQ(readNumber("x12"), 0);
  EXPECT_DOUBLE_EQ(readNumber("-.5"), -0.5);
  // Whole values are written without a decimal point, others with just the decimals they need.
  EXPECT_EQ(numberText(367), "367");
  EXPECT_EQ(numberText(2.5), "2.5");
  EXPECT_EQ(numberText(-367.75), "-367.75");
  EXPECT_EQ(numberText(0), "0");
}

TEST(ValueKinds, VariantTypes) {
  // The type held by the variant decides, not its value or its look: 3.0 is no integer and a text
  // spelling a date is no date. An empty variant is none of the three kinds.
  EXPECT_TRUE(IsInteger(QVariant(int(3))));
  EXPECT_TRUE(IsInteger(QVariant(qint64(3))));
  EXPECT_FALSE(IsInteger(QVariant(3.0)));
  EXPECT_FALSE(IsInteger(QVariant()));
  EXPECT_TRUE(IsString(QVariant(QString("x"))));
  EXPECT_FALSE(IsString(QVariant(true)));
  EXPECT_FALSE(IsString(QVariant()));
  EXPECT_TRUE(IsDate(QVariant(QDate(2024, 3, 7))));
  EXPECT_TRUE(IsDate(QVariant::fromValue(platform::DateTime(2024, 3, 7))));
  EXPECT_FALSE(IsDate(QVariant(QString("2024-03-07"))));
  EXPECT_FALSE(IsDate(QVariant()));
}

TEST(BooleanTexts, EnglishTexts) {
  EXPECT_EQ(kTrue(), "Yes");
  // False is written as an empty text rather than a word, so callers cannot tell it from a missing
  // value by the text alone.
  EXPECT_EQ(kFalse(), "");
  EXPECT_EQ(kTrue("en"), "Yes");
  EXPECT_EQ(kFalse("en_US"), "");
}

}  // namespace
