// The value texts of the separated-text writer: currency amounts and floats
// in the desktop's locale, as the export's rules give them.
#include "ExportTestSupport.h"

#include "export/LocaleFloatText.h"
#include "export/SeparatedTextWriter.h"

#include <QBuffer>
#include <bit>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using exporttest::q;
using qrxexport::SeparatedTextWriter;

TEST(ExportValues, CurrencyKeepsItsDigitsMarksAndSign) {
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  const QLocale de(QLocale::German, QLocale::Germany);
  const struct {
    const char* field;
    const QLocale& locale;
    const char* text;
  } cases[] = {
      {"1234.5", us, "1,234.50"}, {"$1,234.50", us, "1,234.50"},
      {"1234.5", de, "1.234,50"}, {"-7.5", us, "-7.50"},
      {"-7.5", de, "-7,50"},      {"150.00-", us, "-150.00"},
      {"1.2345", us, "1.2345"},   {"0.125", de, "0,125"},
      {"", us, "0.00"},           {"9999999.99", us, "9,999,999.99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(SeparatedTextWriter::currencyText(q(c.field), c.locale), q(c.text));
  }
}

TEST(ExportValues, FloatsReadBackTheSameWithoutGrouping) {
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  const QLocale de(QLocale::German, QLocale::Germany);
  EXPECT_EQ(SeparatedTextWriter::floatText(0.1 + 0.2, us), q("0.30000000000000004"));
  EXPECT_EQ(SeparatedTextWriter::floatText(1234567.25, us), q("1234567.25"));
  EXPECT_EQ(SeparatedTextWriter::floatText(1234567.25, de), q("1234567,25"));
  EXPECT_EQ(SeparatedTextWriter::floatText(-3, de), q("-3"));
  EXPECT_EQ(de.toDouble(SeparatedTextWriter::floatText(1.0 / 3, de)), 1.0 / 3);
}

// The writer's float texts are QLocale's own, byte for byte, in locales
// with other marks, signs, exponent texts and digits: every digit count at
// decimal positions on both sides of each change of form and at the ends
// of the exponents, values known to be awkward, and values drawn from the
// whole range of bit patterns.
TEST(ExportValues, FloatTextsAreTheLocalesOwn) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  std::vector<double> values = {0.0,
                                -0.0,
                                1,
                                -1,
                                0.5,
                                -2.5,
                                0.1 + 0.2,
                                1.0 / 3,
                                100,
                                1e5,
                                1e6,
                                1234567.25,
                                9007199254740993.0,
                                1e23,
                                5e-324,
                                -2.2250738585072014e-308,
                                std::numeric_limits<double>::max(),
                                kInfinity,
                                -kInfinity,
                                std::numeric_limits<double>::quiet_NaN()};
  const QByteArray digits = "12345678912345678";
  const int exponents[] = {-324, -308, -101, -100, -99, 99, 100, 101, 308};
  for (int count = 1; count <= digits.size(); ++count)
    for (int exponent = -30; exponent <= 30 + static_cast<int>(std::size(exponents)); ++exponent) {
      const int e = exponent <= 30 ? exponent : exponents[exponent - 31];
      const double value = std::strtod((digits.left(count) + 'e' + QByteArray::number(e - count)).constData(), nullptr);
      values.push_back(e % 2 == 0 ? value : -value);
    }
  std::mt19937_64 bits(20261214);
  for (int i = 0; i < 2000; ++i) values.push_back(std::bit_cast<double>(bits()));

  const QLocale locales[] = {QLocale::c(),        QLocale(q("en_US")), QLocale(q("fr_FR")), QLocale(q("de_DE")),
                             QLocale(q("sv_SE")), QLocale(q("ar_EG")), QLocale(q("fa_IR")), QLocale::system()};
  // The locales do differ where the texts could go wrong.
  EXPECT_EQ(locales[4].negativeSign(), QString(QChar(0x2212)));
  EXPECT_EQ(locales[5].zeroDigit(), QString(QChar(0x0660)));
  EXPECT_EQ(locales[6].exponential().size(), 4);
  for (const QLocale& locale : locales) {
    SCOPED_TRACE(locale.name().toStdString());
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const qrxexport::LocaleFloatText floats(locale);
    int mismatches = 0;
    for (double value : values) {
      std::string text;
      floats.append(value, text);
      const std::string expected = plain.toString(value, 'g', QLocale::FloatingPointShortest).toStdString();
      if (text != expected && ++mismatches <= 5) ADD_FAILURE() << value << ": " << text << " instead of " << expected;
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(ExportValues, AFailedWriteStopsTheWriter) {
  QBuffer closed;  // never opened: every write fails
  SeparatedTextWriter writer(closed, q("\t"), QLocale::c());
  EXPECT_FALSE(writer.writeHeader({q("a.b")}));
  EXPECT_FALSE(writer.ok());
}

}  // namespace
