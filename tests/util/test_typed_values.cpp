// The reader of typed values: one table of texts, kinds and locales (C,
// en_US, en_GB, de_DE, fr_FR), then the column bounds, the refusals' words
// and the pieces other readers share (the plain number, the SQL moment,
// the two-digit-year rule).
#include "util/TypedValues.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using TypedValues::Column;
using TypedValues::Kind;
using TypedValues::Reading;
using Reason = TypedValues::Refusal::Reason;

namespace {

constexpr const char* kNull = "<NULL>";

// One reading: the text typed for a column of the kind in the locale, and
// what it gives: a value, NULL (kNull) or a refusal for the reason.
struct Case {
  const char* locale;
  Kind kind;
  const char* text;
  const char* value;  // nullptr: refused
  Reason reason = Reason::NotANumber;
};

Case refused(const char* locale, Kind kind, const char* text, Reason reason) {
  return {locale, kind, text, nullptr, reason};
}

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Text: return "text";
    case Kind::Integer: return "integer";
    case Kind::Decimal: return "decimal";
    case Kind::Amount: return "amount";
    case Kind::Boolean: return "Boolean";
    case Kind::Date: return "date";
    case Kind::Time: return "time";
    case Kind::DateTime: return "date-time";
    case Kind::DateTimeWithOffset: return "moment";
  }
  return "?";
}

void expectReading(const Case& c, const Column& base = Column()) {
  Column column = base;
  column.kind = c.kind;
  column.name = QStringLiteral("Field");
  const QString text = QString::fromUtf8(c.text);
  const Reading r = TypedValues::read(text, column, QLocale(QString::fromLatin1(c.locale)));
  SCOPED_TRACE(std::string("\"") + c.text + "\" as " + kindName(c.kind) + " in " + c.locale);
  if (c.value == nullptr) {
    ASSERT_TRUE(r.isRefused()) << "read as " << r.value.toStdString();
    EXPECT_EQ(r.refusal.reason, c.reason);
    EXPECT_EQ(r.refusal.text, text);
    EXPECT_EQ(r.refusal.field, QStringLiteral("Field"));
  } else if (QLatin1String(c.value) == QLatin1String(kNull)) {
    EXPECT_TRUE(r.isNull()) << "read as " << r.value.toStdString() << (r.isRefused() ? " (refused)" : "");
  } else {
    ASSERT_TRUE(r.isValue()) << r.refusal.message().toStdString();
    EXPECT_EQ(r.value, QString::fromUtf8(c.value));
    // A date's moment, handed beside its plain form, is that form read again.
    if (c.kind == Kind::Date || c.kind == Kind::DateTime || c.kind == Kind::DateTimeWithOffset) {
      const std::optional<TypedValues::SqlMoment> plain = TypedValues::readSqlMoment(r.value);
      ASSERT_TRUE(plain && r.moment);
      EXPECT_EQ(r.moment->wallClock.sqlDateTime(), plain->wallClock.sqlDateTime());
      EXPECT_EQ(r.moment->fraction, plain->fraction);
      EXPECT_EQ(r.moment->offsetSeconds, plain->offsetSeconds);
      EXPECT_EQ(r.moment->hasTime, plain->hasTime);
    }
  }
}

TEST(TypedValues, NumbersInEachLocale) {
  const Kind I = Kind::Integer, D = Kind::Decimal, A = Kind::Amount;
  const Case cases[] = {
      // Whole numbers: the locale's grouping in threes, and nothing else.
      {"C", I, "1,234", "1234"},
      refused("C", I, "1.234", Reason::NotAWholeNumber),
      refused("C", I, "12x", Reason::NotANumber),
      refused("C", I, "x12", Reason::NotANumber),
      refused("C", I, "1 2", Reason::NotANumber),
      refused("C", I, "--5", Reason::NotANumber),
      refused("C", I, "1e3", Reason::NotAWholeNumber),
      {"C", I, "  -12 ", "-12"},
      {"C", I, "+7", "7"},
      {"C", I, "\u22127", "-7"},
      {"C", I, "007", "7"},
      {"C", I, "-0", "0"},
      {"C", I, "12.000", "12"},
      {"en_US", I, "1,234,567", "1234567"},
      refused("en_US", I, "1,23,456", Reason::NotANumber),
      refused("en_US", I, ",123", Reason::NotAWholeNumber),  // the decimal comma: 0.123
      refused("en_US", I, "١٢", Reason::NotANumber),         // Arabic-Indic digits
      {"de_DE", I, "1.234", "1234"},
      {"de_DE", I, "1.234.567", "1234567"},
      refused("de_DE", I, "12,5", Reason::NotAWholeNumber),
      refused("de_DE", I, "1.234.56", Reason::NotANumber),
      {"fr_FR", I, "1 234", "1234"},
      {"fr_FR", I, "1\u202F234", "1234"},
      {"en_GB", I, "9223372036854775807", "9223372036854775807"},
      {"en_GB", I, "-9223372036854775808", "-9223372036854775808"},
      refused("en_GB", I, "9223372036854775808", Reason::OutOfRange),
      refused("en_GB", I, "123456789012345678901234567890123456789012", Reason::OutOfRange),
      // Decimals: the locale's marks, the framework's own "1.5" in every
      // locale, an exponent, every digit kept.
      {"C", D, "1.5", "1.5"},
      {"C", D, "1,5", "1.5"},
      {"C", D, ".5", "0.5"},
      {"C", D, "5.", "5"},
      {"C", D, "1.5e-3", "1.5e-3"},
      {"C", D, "2E4", "2e4"},
      refused("C", D, "1e", Reason::NotANumber),
      refused("C", D, "1e99999", Reason::NotANumber),
      refused("C", D, "9e9999", Reason::OutOfRange),
      refused("C", D, "inf", Reason::NotANumber),
      refused("C", D, "NaN", Reason::NotANumber),
      refused("C", D, "1.2.3", Reason::NotANumber),
      {"en_US", D, "1,234.5", "1234.5"},
      refused("en_US", D, "1.234,5", Reason::NotANumber),
      refused("en_US", D, "1234,567.5", Reason::NotANumber),
      {"de_DE", D, "1.234,5", "1234.5"},
      {"de_DE", D, "1.5", "1.5"},
      refused("de_DE", D, "1,234.5", Reason::NotANumber),
      {"fr_FR", D, "1 234,5", "1234.5"},
      {"fr_FR", D, "-0,5", "-0.5"},
      {"fr_FR", D, "1.5", "1.5"},
      // Three decimals after at most three digits: grouping only where "."
      // is the group separator.
      {"C", D, "-0.125", "-0.125"},
      {"en_US", D, "12.345", "12.345"},
      {"fr_FR", D, "1.234", "1.234"},
      {"de_DE", D, "12.345", "12345"},
      {"en_GB", D, "12345678901234567890.123456789", "12345678901234567890.123456789"},
      // Amounts: as the lists show them in each locale, and "2,50" as the
      // framework writes amounts everywhere; ten-thousandths.
      {"C", A, "-1,000.00", "-1000"},
      {"C", A, "2,50", "2.5"},
      {"C", A, "3034,503", "3034.503"},  // no group of three: the decimal comma
      {"C", A, "1.23456", "1.2346"},
      {"C", A, "0.00004", "0"},
      refused("C", A, "$12", Reason::NotAnAmount),
      refused("C", A, "1e3", Reason::NotAnAmount),
      refused("C", A, "5-", Reason::NotAnAmount),
      refused("C", A, "246913,910.19", Reason::NotAnAmount),
      {"C", A, "922337203685477.5807", "922337203685477.5807"},
      refused("C", A, "922337203685477.5808", Reason::OutOfRange),
      refused("C", A, "1000000000000000", Reason::OutOfRange),
      {"en_US", A, "1,234.56", "1234.56"},
      {"en_US", A, "-0.99", "-0.99"},
      {"de_DE", A, "10,5", "10.5"},
      {"de_DE", A, "1.234,56", "1234.56"},
      {"de_DE", A, "-1.000,00", "-1000"},
      {"de_DE", A, "1.500", "1500"},
      {"fr_FR", A, "1 234,56", "1234.56"},
      {"en_GB", A, "0.995", "0.995"},
      // Texts one step from the plain form they read as (a zero too many,
      // a negative zero, a "." that groups): written again, never kept.
      {"C", I, "999999999999999999", "999999999999999999"},
      {"C", I, "-00", "0"},
      {"C", D, "1.50", "1.5"},
      {"C", D, "-0.0", "0"},
      {"C", D, "010.5", "10.5"},
      {"de_DE", D, "-12.345", "-12345"},
      {"C", A, "-0", "0"},
      {"C", A, "12.30", "12.3"},
      {"de_DE", A, "1.250", "1250"},
      // Blanks alone are no number: NULL.
      {"C", I, "", kNull},
      {"de_DE", D, "   ", kNull},
      {"fr_FR", A, "\t", kNull},
  };
  for (const Case& c : cases) expectReading(c);
}

TEST(TypedValues, DatesFollowTheUsersOrderAndTheTwoDigitYearRule) {
  const Kind T = Kind::Date;
  const Case cases[] = {
      // A year of one or two digits is a year of this era, three digits
      // are a year half typed, four are kept.
      {"en_GB", T, "15/03/16", "2016-03-15"},
      {"en_GB", T, "1/1/99", "1999-01-01"},
      {"en_GB", T, "31/12/29", "2029-12-31"},
      {"en_GB", T, "1/1/30", "2030-01-01"},
      {"en_GB", T, "1/1/50", "2050-01-01"},
      {"en_GB", T, "1/1/51", "1951-01-01"},
      {"en_GB", T, "1/1/5", "2005-01-01"},
      {"en_GB", T, "29/02/00", "2000-02-29"},
      refused("en_GB", T, "15/03/016", Reason::NotADate),
      {"en_GB", T, "15/03/0016", "0016-03-15"},
      {"en_GB", T, "15/03/2016", "2016-03-15"},
      {"en_GB", T, "0016-03-15", "0016-03-15"},
      // A day the month lacks, a time of day, a bare number: no date.
      refused("en_GB", T, "31/02/2016", Reason::NotADate),
      refused("en_GB", T, "29/02/23", Reason::NotADate),
      refused("en_GB", T, "15/03/2016 10:00", Reason::NotADate),
      {"en_GB", T, "15/03/2016 00:00", "2016-03-15"},
      refused("en_GB", T, "12", Reason::NotADate),
      refused("en_GB", T, "2016-03-15+02", Reason::NotADate),
      // Each locale's order of day and month, and month names.
      {"en_US", T, "3/15/16", "2016-03-15"},
      refused("en_US", T, "15/03/2016", Reason::NotADate),
      {"en_US", T, "March 15, 2016", "2016-03-15"},
      {"de_DE", T, "15.03.16", "2016-03-15"},
      {"de_DE", T, "15.3.2016", "2016-03-15"},
      {"de_DE", T, "15. März 2016", "2016-03-15"},
      {"fr_FR", T, "15/03/2016", "2016-03-15"},
      {"fr_FR", T, "15 mars 2016", "2016-03-15"},
      {"C", T, "15/03/2016", "2016-03-15"},
      {"C", T, "15 Mar 2016", "2016-03-15"},
      {"C", T, "2016-03-15", "2016-03-15"},
      {"C", T, "2016-3-5", "2016-03-05"},
      refused("C", T, "0000-01-01", Reason::NotADate),
      refused("de_DE", T, "7.7.0000", Reason::NotADate),  // no year 0, however typed
      {"C", T, " ", kNull},
  };
  for (const Case& c : cases) expectReading(c);
}

TEST(TypedValues, DateTimesTimesAndTheirOffsets) {
  qrxtest::LocalZone zone("Europe/Berlin");
  const Kind DT = Kind::DateTime, M = Kind::DateTimeWithOffset, H = Kind::Time;
  const Case cases[] = {
      {"C", DT, "2024-05-01 10:00:00", "2024-05-01 10:00:00"},
      {"C", DT, "2024-05-01", "2024-05-01 00:00:00"},
      {"C", DT, "2024-05-01 10:00", "2024-05-01 10:00:00"},
      // A moment typed with an offset for a column without a zone: the same
      // moment on the user's wall clock (Berlin: +02:00 in May, +01:00 in
      // January), the fraction kept.
      {"C", DT, "2024-05-01T10:00:00.250Z", "2024-05-01 12:00:00.250"},
      {"C", DT, "2024-05-01 10:00:00+02", "2024-05-01 10:00:00"},
      {"C", DT, "2024-05-01 10:00:00 -0530", "2024-05-01 17:30:00"},
      {"C", DT, "2024-01-01 00:30:00+03:00", "2023-12-31 22:30:00"},
      refused("C", DT, "0001-01-01 00:30:00+03:00", Reason::NotADate),  // a year before the first
      {"C", DT, "2024-5-1 9:05:00", "2024-05-01 09:05:00"},
      refused("C", DT, "2024-02-30 10:00:00", Reason::NotADate),
      refused("C", DT, "2024-05-01 24:00:00", Reason::NotADate),
      refused("C", DT, "2024-05-01 10:00:00+25", Reason::NotADate),
      {"de_DE", DT, "01.05.24 10:00", "2024-05-01 10:00:00"},
      {"de_DE", DT, "01.05.2024 10:00 -04", "2024-05-01 16:00:00"},
      {"en_US", DT, "5/1/24 10:00 PM", "2024-05-01 22:00:00"},
      {"en_GB", DT, "1/5/24 22:00:05", "2024-05-01 22:00:05"},
      {"fr_FR", DT, "01/05/2024 22:00", "2024-05-01 22:00:00"},
      refused("fr_FR", DT, "01/05/2024 22h00", Reason::NotADate),
      // A moment without an offset takes the user's zone's at that moment.
      {"C", M, "2024-05-01 10:00:00", "2024-05-01 10:00:00+02:00"},
      {"C", M, "2024-01-15 10:00:00", "2024-01-15 10:00:00+01:00"},
      {"C", M, "2024-05-01 10:00:00+00", "2024-05-01 10:00:00+00:00"},
      {"C", M, "2024-05-01T10:00:00.250-0530", "2024-05-01 10:00:00.250-05:30"},
      {"de_DE", M, "15.01.24", "2024-01-15 00:00:00+01:00"},
      // Times of day.
      {"C", H, "7:05", "07:05:00"},
      {"C", H, " 07:05:09 ", "07:05:09"},
      {"C", H, "07:05:09.5", "07:05:09.5"},
      refused("C", H, "24:00", Reason::NotATime),
      refused("C", H, "7:5", Reason::NotATime),
      refused("C", H, "7h05", Reason::NotATime),
      {"en_US", H, "7:05 PM", "19:05:00"},
      {"en_US", H, "12:30 am", "00:30:00"},
      refused("en_US", H, "13:00 PM", Reason::NotATime),
      {"de_DE", H, "19:05", "19:05:00"},
      {"fr_FR", H, "", kNull},
  };
  for (const Case& c : cases) expectReading(c);
}

TEST(TypedValues, BooleansAndTexts) {
  const Kind B = Kind::Boolean, X = Kind::Text;
  const Case cases[] = {
      {"C", B, "1", "1"},
      {"C", B, " yes ", "1"},
      {"fr_FR", B, "Vrai", "1"},
      {"fr_FR", B, "oui", "1"},
      {"en_US", B, "TRUE", "1"},
      {"C", B, "0", "0"},
      {"de_DE", B, "no", "0"},
      {"fr_FR", B, "faux", "0"},
      {"en_GB", B, "off", "0"},
      refused("C", B, "maybe", Reason::NotABoolean),
      refused("C", B, "2", Reason::NotABoolean),
      {"C", B, "", kNull},
      // A text is as typed; only the empty text is none.
      {"C", X, "  a b ", "  a b "},
      {"de_DE", X, "1.234,5", "1.234,5"},
      {"C", X, " ", " "},
      {"C", X, "", kNull},
  };
  for (const Case& c : cases) expectReading(c);
  // A text column that must have a value takes the empty text.
  Column required;
  required.nullable = false;
  expectReading({"C", X, "", ""}, required);
}

// The bounds of the engine's types: integers of 16 and 32 bits,
// numeric(p,s), the decimals an amount keeps.
TEST(TypedValues, ColumnBounds) {
  struct Bound {
    Column column;
    const char* text;
    const char* value;  // nullptr: refused for the reason
    Reason reason = Reason::OutOfRange;
    bool rounded = false;
  };
  Column smallint;
  smallint.kind = Kind::Integer;
  smallint.minimum = -32768;
  smallint.maximum = 32767;
  Column integer = smallint;
  integer.minimum = -2147483648LL;
  integer.maximum = 2147483647LL;
  Column numeric;  // numeric(10,2)
  numeric.kind = Kind::Decimal;
  numeric.precision = 10;
  numeric.scale = 2;
  Column amount;
  amount.kind = Kind::Amount;
  amount.scale = 2;
  Column whole;  // numeric(5,0)
  whole.kind = Kind::Decimal;
  whole.precision = 5;
  whole.scale = 0;
  const Bound bounds[] = {
      {smallint, "32767", "32767"},
      {smallint, "-32768", "-32768"},
      {smallint, "32768", nullptr},
      {smallint, "-32769", nullptr},
      {integer, "2147483647", "2147483647"},
      {integer, "2147483648", nullptr},
      {integer, "-2147483649", nullptr},
      {integer, "2.147.483.648", nullptr, Reason::NotANumber},  // C: the point is a decimal mark
      {numeric, "12345678.99", "12345678.99"},
      {numeric, "12345678.991", "12345678.99", Reason::OutOfRange, true},
      {numeric, "99999999.995", nullptr, Reason::TooManyDigits},  // rounds to nine digits
      {numeric, "123456789", nullptr, Reason::TooManyDigits},
      {numeric, "-00012345678.5", "-12345678.5"},
      {numeric, "1.5e7", "15000000"},
      {numeric, "1.5e8", nullptr, Reason::TooManyDigits},
      {numeric, "0.125", "0.13", Reason::OutOfRange, true},
      {numeric, "0.1250", "0.13", Reason::OutOfRange, true},
      {numeric, "0.1200", "0.12"},
      {whole, "99999.4", "99999", Reason::OutOfRange, true},
      {whole, "99999.5", nullptr, Reason::TooManyDigits},
      {amount, "1.005", "1.01", Reason::OutOfRange, true},
      {amount, "-1.004", "-1", Reason::OutOfRange, true},
      {amount, "2.50", "2.5"},
  };
  for (const Bound& b : bounds) {
    SCOPED_TRACE(b.text);
    const Reading r = TypedValues::read(QString::fromLatin1(b.text), b.column, QLocale::c());
    if (b.value == nullptr) {
      ASSERT_TRUE(r.isRefused()) << r.value.toStdString();
      EXPECT_EQ(r.refusal.reason, b.reason);
    } else {
      ASSERT_TRUE(r.isValue()) << r.refusal.message().toStdString();
      EXPECT_EQ(r.value, QLatin1String(b.value));
      EXPECT_EQ(r.rounded, b.rounded);
    }
  }
}

TEST(TypedValues, RefusalsNameTheFieldTheTextAndWhatTheFieldTakes) {
  Column column;
  column.name = QStringLiteral("Milliseconds");
  column.kind = Kind::Integer;
  column.minimum = -2147483648LL;
  column.maximum = 2147483647LL;
  EXPECT_EQ(TypedValues::read(QStringLiteral("2147483648"), column, QLocale::c()).refusal.message(),
            QStringLiteral("The value of \"Milliseconds\" is beyond the numbers the field holds "
                           "(-2147483648 to 2147483647): \"2147483648\""));
  // The text is shown as typed, placeholders and all.
  EXPECT_EQ(TypedValues::read(QStringLiteral("[3] [1]"), column, QLocale::c()).refusal.message(),
            QStringLiteral("The value of \"Milliseconds\" is not a number: \"[3] [1]\""));
  column.name = QStringLiteral("Hire Date");
  column.kind = Kind::Date;
  for (const auto& [locale, example] : {std::pair{"en_US", "12/31/2024"}, std::pair{"de_DE", "31.12.2024"},
                                        std::pair{"en_GB", "31/12/2024"}, std::pair{"C", "31/12/2024"}}) {
    const QString message =
        TypedValues::read(QStringLiteral("31/02/2016"), column, QLocale(QString::fromLatin1(locale))).refusal.message();
    EXPECT_EQ(message,
              QStringLiteral("The value of \"Hire Date\" is not a date: \"31/02/2016\" (type a date such as ") +
                  QLatin1String(example) + u')')
        << locale;
  }
  column.kind = Kind::Decimal;
  column.precision = 10;
  column.scale = 2;
  EXPECT_EQ(TypedValues::read(QStringLiteral("123456789"), column, QLocale::c()).refusal.message(),
            QStringLiteral("The value of \"Hire Date\" has too many digits (the field holds at most 8 digits "
                           "before the decimal mark): \"123456789\""));
}

TEST(TypedValues, TheTwoDigitYearRule) {
  const struct {
    qint64 year;
    int digits;
    std::optional<qint64> read;
  } cases[] = {
      {0, 1, 2000},    {5, 1, 2005},           {16, 2, 2016},         {50, 2, 2050},
      {51, 2, 1951},   {99, 2, 1999},          {16, 3, std::nullopt}, {16, 4, 16},
      {2016, 4, 2016}, {100, 2, std::nullopt}, {1, 0, std::nullopt},  {12345, 5, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TypedValues::yearOfThisEra(c.year, c.digits), c.read) << c.year << "/" << c.digits;
}

// The plain decimal grammar every reader of stored numbers shares.
TEST(TypedValues, PlainNumbers) {
  const struct {
    const char* text;
    bool plain;
    bool negative = false;
    const char* whole = "";
    const char* fraction = "";
    int exponent = 0;
  } cases[] = {
      {"12", true, false, "12"},
      {"-12.50", true, true, "12", "50"},
      {"+.5", true, false, "", "5"},
      {"5.", true, false, "5"},
      {"1.5e-3", true, false, "1", "5", -3},
      {"2E+4", true, false, "2", "", 4},
      {"", false},
      {".", false},
      {"-", false},
      {" 1", false},
      {"1 ", false},
      {"1,5", false},
      {"1e", false},
      {"1e12345", false},
      {"1.2.3", false},
      {"١", false},
      {"0x10", false},
      {"inf", false},
  };
  for (const auto& c : cases) {
    const std::optional<TypedValues::PlainNumber> n = TypedValues::readPlainNumber(QString::fromUtf8(c.text));
    ASSERT_EQ(n.has_value(), c.plain) << c.text;
    if (!n) continue;
    EXPECT_EQ(n->negative, c.negative) << c.text;
    EXPECT_EQ(n->whole, QLatin1String(c.whole)) << c.text;
    EXPECT_EQ(n->fraction, QLatin1String(c.fraction)) << c.text;
    EXPECT_EQ(n->exponent, c.exponent) << c.text;
  }
}

// Half away from zero from every digit, carrying through the whole part,
// no negative zero.
TEST(TypedValues, RoundedToTheDecimalsOfAColumn) {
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
    EXPECT_EQ(TypedValues::roundedToDecimals(QString::fromLatin1(c.plain), c.decimals), QString::fromLatin1(c.rounded))
        << c.plain;
}

// The stored forms of a moment: the fields as written, the fraction and
// the offset apart, and the same moment on the user's wall clock.
TEST(TypedValues, SqlMoments) {
  qrxtest::LocalZone zone("Europe/Berlin");
  const struct {
    const char* text;
    const char* wallClock;  // nullptr: no moment
    const char* offset = "";
    const char* local = "";
    const char* fraction = "";
  } cases[] = {
      {"2024-05-01", "2024-05-01 00:00:00", "", "2024-05-01 00:00:00"},
      {"2024-05-01 10:00:00", "2024-05-01 10:00:00", "", "2024-05-01 10:00:00"},
      {"2024-05-01 08:00:00+00", "2024-05-01 08:00:00", "+00:00", "2024-05-01 10:00:00"},
      {"2024-01-15 08:00:00+00", "2024-01-15 08:00:00", "+00:00", "2024-01-15 09:00:00"},
      {"2024-05-01 10:00:00.123456+02", "2024-05-01 10:00:00", "+02:00", "2024-05-01 10:00:00", ".123456"},
      {"2024-05-01T10:00:00Z", "2024-05-01 10:00:00", "+00:00", "2024-05-01 12:00:00"},
      {"2024-05-01 10:00:00 +05:30", "2024-05-01 10:00:00", "+05:30", "2024-05-01 06:30:00"},
      {" 2024-05-01 10:00:00-0800 ", "2024-05-01 10:00:00", "-08:00", "2024-05-01 20:00:00"},
      {"0044-03-15 BC", "-0043-03-15 00:00:00", "", "-0043-03-15 00:00:00"},
      {"2024-02-30", nullptr},
      {"24-05-01", nullptr},
      {"2024-05-01 10", nullptr},
      {"2024-05-01+02", nullptr},
      {"2024-05-01 10:00:00+", nullptr},
      {"2024-05-01 10:00:00 x", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TypedValues::SqlMoment> m = TypedValues::readSqlMoment(QString::fromLatin1(c.text));
    ASSERT_EQ(m.has_value(), c.wallClock != nullptr);
    if (!m) continue;
    EXPECT_EQ(m->wallClock.sqlDateTime(), QLatin1String(c.wallClock));
    EXPECT_EQ(m->offsetText(), QLatin1String(c.offset));
    EXPECT_EQ(m->localWallClock().sqlDateTime(), QLatin1String(c.local));
    EXPECT_EQ(m->fraction, QLatin1String(c.fraction));
  }
  // PostgreSQL writes an offset's seconds where it has them (a local mean
  // time): the moment is read, to the second.
  const std::optional<TypedValues::SqlMoment> old = TypedValues::readSqlMoment(u"1850-01-01 00:00:00+00:09:21");
  ASSERT_TRUE(old.has_value());
  EXPECT_EQ(old->wallClock.sqlDateTime(), QLatin1String("1850-01-01 00:00:00"));
  EXPECT_EQ(old->offsetSeconds, std::optional<qint32>(9 * 60 + 21));
}

}  // namespace
