// The typed-number rule: a text typed for a number column is wholly a
// number of the column's kind in the user's locale, or it is none; the
// framework's own displays ("2,50" for amounts, "1.5" for other numbers)
// read as what they show in every locale.
#include "util/TypedNumbers.h"

#include <gtest/gtest.h>

using Utilitaires::NumberKind;
using Utilitaires::ReadTypedNumber;
using Utilitaires::RoundedToDecimals;

namespace {

const QLocale kUS(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kFrench(QLocale::French, QLocale::France);
const QLocale kSwiss(QLocale::German, QLocale::Switzerland);

struct Case {
  const char* text;
  NumberKind kind;
  QLocale locale;
  const char* number;  // nullptr: refused
};

void expectCases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const std::optional<QString> read = ReadTypedNumber(QString::fromUtf8(c.text), c.kind, c.locale);
    SCOPED_TRACE(std::string(c.text) + " in " + c.locale.name().toStdString());
    if (c.number == nullptr) {
      EXPECT_FALSE(read) << "read as " << read->toStdString();
    } else {
      ASSERT_TRUE(read);
      EXPECT_EQ(*read, QString::fromUtf8(c.number));
    }
  }
}

TEST(TypedNumbers, TyposAreNoNumbers) {
  const auto I = NumberKind::Integer;
  const auto D = NumberKind::Decimal;
  const auto C = NumberKind::Currency;
  expectCases({
      {"abc", C, kUS, nullptr},
      {"12x", I, kUS, nullptr},
      {"x12", I, kUS, nullptr},
      {"1 2", I, kUS, nullptr},
      {"", D, kUS, nullptr},
      {"   ", D, kUS, nullptr},
      {"-", I, kUS, nullptr},
      {".", D, kUS, nullptr},
      {"1.2.3", D, kUS, nullptr},
      {"--5", I, kUS, nullptr},
      {"- 5", I, kUS, nullptr},
      {"5-", C, kUS, nullptr},
      {"1e3", I, kUS, nullptr},
      {"1e3", C, kUS, nullptr},
      {"1e", D, kUS, nullptr},
      {"e5", D, kUS, nullptr},
      {"1e99999", D, kUS, nullptr},
      {"inf", D, kUS, nullptr},
      {"NaN", D, kUS, nullptr},
      {"$12", C, kUS, nullptr},
      {"١٢", I, kUS, nullptr},  // Arabic-Indic digits
      {"1,23,456", I, kUS, nullptr},
      {",123", I, kUS, nullptr},
      {"1,234,56", D, kUS, nullptr},
      {"1.234,5", D, kUS, nullptr},
      {"1,234.5", D, kGerman, nullptr},
      // A group separator parts threes after a first group of one to three.
      {"246913,910.19", C, kUS, nullptr},
      {"1234,567.5", D, kUS, nullptr},
      {"1.234.56", I, kGerman, nullptr},
  });
}

TEST(TypedNumbers, TheLocalesSeparatorsAndTheFrameworksDisplays) {
  const auto I = NumberKind::Integer;
  const auto D = NumberKind::Decimal;
  const auto C = NumberKind::Currency;
  expectCases({
      // The locale's own separators, grouping in threes.
      {"1,234.5", D, kUS, "1234.5"},
      {"1.234,5", D, kGerman, "1234.5"},
      {"1.234.567", I, kGerman, "1234567"},
      {"1\u202F234,5", D, kFrench, "1234.5"},
      {"1 234,5", D, kFrench, "1234.5"},  // a plain blank where the locale groups with a narrow one
      {"1\u2019234.5", D, kSwiss, "1234.5"},
      {"1,234", I, kUS, "1234"},
      {"1.500", C, kGerman, "1500"},
      // The amounts shown as "2,50" and the numbers shown as "1.5", whatever
      // the locale groups with.
      {"2,50", C, kUS, "2.5"},
      {"1234,50", C, kUS, "1234.5"},
      {"-0,99", C, kUS, "-0.99"},
      {"3034,503", C, kUS, "3034.503"},  // no group: the decimal comma
      {"2,50", C, kGerman, "2.5"},
      {"1.5", D, kGerman, "1.5"},
      {"1.5", D, kFrench, "1.5"},
      {"1.5", D, kUS, "1.5"},
      // Signs, blanks around, leading zeros, a bare fraction.
      {"  -12 ", I, kUS, "-12"},
      {"+7", I, kUS, "7"},
      {"\u22127", I, kUS, "-7"},
      {"007", I, kUS, "7"},
      {"-0", I, kUS, "0"},
      {".5", D, kUS, "0.5"},
      {"5.", D, kUS, "5"},
      {"1.5e-3", D, kUS, "1.5e-3"},
      {"2E4", D, kUS, "2e4"},
      // Digits are kept as typed, not through a double.
      {"12345678901234567890.123456789", D, kUS, "12345678901234567890.123456789"},
  });
}

TEST(TypedNumbers, EachKindTakesWhatItCanHold) {
  const auto I = NumberKind::Integer;
  const auto C = NumberKind::Currency;
  expectCases({
      {"12.5", I, kUS, nullptr},  // an integer column refuses a fraction
      {"12,5", I, kGerman, nullptr},
      {"12.000", I, kUS, "12"},  // a fraction of zeros is none
      {"9223372036854775807", I, kUS, "9223372036854775807"},
      {"9223372036854775808", I, kUS, nullptr},
      {"-9223372036854775808", I, kUS, "-9223372036854775808"},
      {"-9223372036854775809", I, kUS, nullptr},
      // Amounts are ten-thousandths: rounded half away from zero past the
      // fourth decimal, within 64 bits of them.
      {"1.23456", C, kUS, "1.2346"},
      {"-1.23454", C, kUS, "-1.2345"},
      {"0.00004", C, kUS, "0"},
      {"922337203685477.5807", C, kUS, "922337203685477.5807"},
      {"922337203685477.5808", C, kUS, nullptr},
      {"1000000000000000", C, kUS, nullptr},
  });
}

}  // namespace

// An amount kept to its column's decimals: half away from zero from every
// digit typed, carries through the whole part, no negative zero.
TEST(TypedNumbers, RoundedToTheDecimalsOfAColumn) {
  const struct {
    const char* plain;
    int decimals;
    const char* rounded;
  } cases[] = {
      {"-1234.567", 2, "-1234.57"},
      {"1234.565", 2, "1234.57"},
      {"1234.564999", 2, "1234.56"},
      {"0.125", 2, "0.13"},
      {"-0.125", 2, "-0.13"},
      {"9.995", 2, "10"},
      {"-99.999", 2, "-100"},
      {"-0.004", 2, "0"},
      {"12.5", 2, "12.5"},
      {"12", 2, "12"},
      {"1.00495", 2, "1"},
      {"7.5", 0, "8"},
      {"1.2345e2", 2, "123.45"},
      {"1.23456e2", 2, "123.46"},
      {"5e-3", 2, "0.01"},
      {"4e-3", 2, "0"},
      {"1e3", 2, "1000"},
      {"0.0005", 3, "0.001"},
      {"no number", 2, "no number"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoundedToDecimals(QString::fromLatin1(c.plain), c.decimals), QString::fromLatin1(c.rounded)) << c.plain;
}
