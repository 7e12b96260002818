// The value texts of the separated-text writer: currency amounts and floats
// in the desktop's locale, as the Part's rules and our mends give them.
#include "ExportTestSupport.h"

#include "export/SeparatedTextWriter.h"

#include <QBuffer>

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

TEST(ExportValues, AFailedWriteStopsTheWriter) {
  QBuffer closed;  // never opened: every write fails
  SeparatedTextWriter writer(closed, q("\t"), QLocale::c());
  EXPECT_FALSE(writer.writeHeader({q("a.b")}));
  EXPECT_FALSE(writer.ok());
}

}  // namespace
