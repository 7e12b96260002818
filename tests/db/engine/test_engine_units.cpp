// Pieces of the engine layer that need no database: the type-code table,
// the text forms of values, the UTF-8 of bound texts, PostgreSQL's
// numbered parameters, and the record set's cursor and editing guards on
// rows filled by hand.
#include "db/engine/DatabaseRecord.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/RecordSet.h"
#include "db/engine/Utf8Text.h"
#include "db/engine/ValueText.h"
#include "platform/Errors.h"

#include <bit>
#include <gtest/gtest.h>
#include <limits>
#include <mysql.h>
#include <string>

namespace {

// The declared name is matched without regard to case, length suffix or spacing, so "varchar (40)"
// and "VARCHAR(40)" give the same code. A name not known as a whole falls back on SQLite's
// affinity rules, which look for fragments in a fixed order, with INT first. That is why "POINT"
// is an integer, "FLOATING" is a double through FLOA, and "DATE INT" is an integer although its
// first word names a date. A name with no known fragment has numeric affinity and becomes a
// decimal, while an empty declaration stays unknown.
TEST(FieldTypeTable, SQLiteDeclarationsByNameThenByAffinity) {
  const struct {
    const char* declared;
    int code;
  } cases[] = {
      {"INTEGER", FieldTypes::kInt64},
      {"int", FieldTypes::kInt64},
      {"smallint", FieldTypes::kSmallInteger},
      {"TINYINT", FieldTypes::kByte},
      {"VARCHAR(40)", FieldTypes::kText},
      {"varchar (40)", FieldTypes::kText},
      {"CHAR(3)", FieldTypes::kFixedChar},
      {"TEXT", FieldTypes::kText},
      {"REAL", FieldTypes::kDouble},
      {"double precision", FieldTypes::kDouble},
      {"DECIMAL(10,2)", FieldTypes::kDecimal},
      {"DATE", FieldTypes::kDate},
      {"DATETIME", FieldTypes::kTimestamp},
      {"TIME", FieldTypes::kTime},
      {"BOOLEAN", FieldTypes::kBoolean},
      {"MONEY", FieldTypes::kCurrency},
      {"BLOB", FieldTypes::kBinary},
      {"LONGTEXT", FieldTypes::kLongText},
      // Names SQLite does not know by name take its affinity rules.
      {"UNSIGNED MEDIUM INTEGER", FieldTypes::kInt64},
      {"NATIONAL VARYING CHARACTER(9)", FieldTypes::kText},
      {"FLOATING", FieldTypes::kDouble},
      {"POINT", FieldTypes::kInt64},
      {"whatever", FieldTypes::kDecimal},
      {"", FieldTypes::kUnknown},
      // Names of several words: the affinity, refined by the first word that
      // names a type of that affinity.
      {"TIMESTAMP WITHOUT TIME ZONE", FieldTypes::kTimestamp},
      {"timestamp(3)  with\ttime zone", FieldTypes::kTimestamp},
      {"TIME WITH TIME ZONE", FieldTypes::kTime},
      {"DOUBLE PRECISION", FieldTypes::kDouble},
      {"CHARACTER VARYING(255)", FieldTypes::kText},
      {"NATIONAL CHARACTER(10)", FieldTypes::kFixedChar},
      {"UNSIGNED BIG INT", FieldTypes::kInt64},
      {"BIGINT UNSIGNED", FieldTypes::kInt64},
      {"SMALLINT UNSIGNED", FieldTypes::kSmallInteger},
      {"NUMERIC(10, 2) UNSIGNED", FieldTypes::kDecimal},
      {"DOUBLE(10,2) UNSIGNED", FieldTypes::kDouble},
      {"LONG VARCHAR", FieldTypes::kText},
      // A word of another affinity does not override SQLite's own rule.
      {"DATE INT", FieldTypes::kInt64},
      {"BOOLEAN TEXT", FieldTypes::kText},
  };
  // The declared text is streamed into the failure message because every row runs through the same
  // line and could not otherwise be told apart.
  for (const auto& c : cases)
    EXPECT_EQ(FieldTypes::fromSQLiteDeclaration(QString::fromLatin1(c.declared)), c.code) << c.declared;
  // The length is the first number between the parentheses, with blanks around it ignored. For a
  // decimal that is the precision, so "DECIMAL(10,2)" gives 10. A declaration without parentheses
  // gives 0.
  EXPECT_EQ(FieldTypes::declaredLength(QStringLiteral("VARCHAR( 40 )")), 40);
  EXPECT_EQ(FieldTypes::declaredLength(QStringLiteral("DECIMAL(10,2)")), 10);
  EXPECT_EQ(FieldTypes::declaredLength(QStringLiteral("TEXT")), 0);
  EXPECT_EQ(FieldTypes::declaredLength(QStringLiteral("CHARACTER VARYING(255)")), 255);
  // The decimals a decimal column keeps.
  EXPECT_EQ(FieldTypes::declaredScale(QStringLiteral("NUMERIC(10,2)")), 2);
  // Scale separates two cases that length does not: a precision alone means no decimals and gives
  // 0, while no parentheses at all means nothing was declared and gives -1. An unreadable
  // precision makes the whole pair count as undeclared, so "(a,2)" gives -1 and not 2.
  EXPECT_EQ(FieldTypes::declaredScale(QStringLiteral("decimal ( 12 , 3 )")), 3);
  EXPECT_EQ(FieldTypes::declaredScale(QStringLiteral("NUMERIC(10)")), 0);
  EXPECT_EQ(FieldTypes::declaredScale(QStringLiteral("NUMERIC")), -1);
  EXPECT_EQ(FieldTypes::declaredScale(QStringLiteral("NUMERIC(a,2)")), -1);
}

TEST(FieldTypeTable, ServerTypes) {
  // Built-in PostgreSQL types have fixed OIDs, so the mapping can compare plain numbers without
  // asking the server. A type with a useful text form, such as inet, is carried as text, and an
  // OID outside the mapping gives kUnknown.
  EXPECT_EQ(FieldTypes::fromPostgresOid(20), FieldTypes::kInt64);
  EXPECT_EQ(FieldTypes::fromPostgresOid(23), FieldTypes::kInteger);
  EXPECT_EQ(FieldTypes::fromPostgresOid(1043), FieldTypes::kText);
  EXPECT_EQ(FieldTypes::fromPostgresOid(1042), FieldTypes::kFixedChar);
  EXPECT_EQ(FieldTypes::fromPostgresOid(1700), FieldTypes::kDecimal);
  EXPECT_EQ(FieldTypes::fromPostgresOid(17), FieldTypes::kBinary);
  EXPECT_EQ(FieldTypes::fromPostgresOid(869), FieldTypes::kText);     // inet
  EXPECT_EQ(FieldTypes::fromPostgresOid(650), FieldTypes::kText);     // cidr
  EXPECT_EQ(FieldTypes::fromPostgresOid(600), FieldTypes::kUnknown);  // point
  // The three arguments are the client library's field type, display length and character set
  // number. TINYINT serves for both booleans and small numbers, so only the length separates them:
  // 1 is a boolean and 4 is a byte.
  EXPECT_EQ(FieldTypes::fromMariaDBField(MYSQL_TYPE_TINY, 1, 63), FieldTypes::kBoolean);
  EXPECT_EQ(FieldTypes::fromMariaDBField(MYSQL_TYPE_TINY, 4, 63), FieldTypes::kByte);
  // Blob and text columns arrive with the same field type, and the character set decides between
  // them: 63 is MySQL's binary set, so the first is bytes and the second, with 45, is text.
  // Numeric columns report 63 as well, so the set may be consulted only for string and blob types;
  // otherwise the LONGLONG below would become binary.
  EXPECT_EQ(FieldTypes::fromMariaDBField(MYSQL_TYPE_BLOB, 65535, 63), FieldTypes::kBinary);
  EXPECT_EQ(FieldTypes::fromMariaDBField(MYSQL_TYPE_BLOB, 65535, 45), FieldTypes::kLongText);
  EXPECT_EQ(FieldTypes::fromMariaDBField(MYSQL_TYPE_VAR_STRING, 160, 63), FieldTypes::kBinary);
  EXPECT_EQ(FieldTypes::fromMariaDBField(MYSQL_TYPE_LONGLONG, 20, 63), FieldTypes::kInt64);
  // The bare type name cannot tell a boolean from a byte, so the full column type is passed too
  // and its width decides, matching what the field metadata gives for the same column. The
  // longblob case shows that the full type may be empty when the name is enough.
  EXPECT_EQ(FieldTypes::fromMariaDBTypeName(QStringLiteral("tinyint"), QStringLiteral("tinyint(1)")),
            FieldTypes::kBoolean);
  EXPECT_EQ(FieldTypes::fromMariaDBTypeName(QStringLiteral("tinyint"), QStringLiteral("tinyint(4)")),
            FieldTypes::kByte);
  EXPECT_EQ(FieldTypes::fromMariaDBTypeName(QStringLiteral("longblob"), QString()), FieldTypes::kLongBinary);
}

TEST(ValueTextForms, NumbersBooleansCurrencyAndDates) {
  // Integer reading is lenient: blanks are trimmed, a fraction is cut off and not rounded, so
  // "12.9" gives 12, and reading stops at the first character that does not fit. A text with no
  // leading number gives 0, which a caller cannot tell from a real zero.
  EXPECT_EQ(ValueText::toInteger(QStringLiteral(" -42 ")), -42);
  EXPECT_EQ(ValueText::toInteger(QStringLiteral("12.9")), 12);
  EXPECT_EQ(ValueText::toInteger(QStringLiteral("7 apples")), 7);
  EXPECT_EQ(ValueText::toInteger(QStringLiteral("none")), 0);
  // Both words and numbers count, words in any case. A number is true when its value is not zero,
  // so "2.5" is true but "0.0" is false even though the text is not empty.
  for (const char* yes : {"1", "t", "TRUE", "yes", "On", "2.5"})
    EXPECT_TRUE(ValueText::toBoolean(QString::fromLatin1(yes))) << yes;
  for (const char* no : {"0", "f", "false", "", "no", "0.0"})
    EXPECT_FALSE(ValueText::toBoolean(QString::fromLatin1(no))) << no;
  // Currency is a 64-bit integer counting ten-thousandths: 1234.50 times 10000 is 12345000. A
  // fifth decimal is rounded, so 0.00005, half of the smallest unit, becomes 1.
  EXPECT_EQ(ValueText::toCurrency(QStringLiteral("$1,234.50")), 12345000);
  EXPECT_EQ(ValueText::toCurrency(QStringLiteral("-0.5")), -5000);
  EXPECT_EQ(ValueText::toCurrency(QStringLiteral("0.00005")), 1);
  EXPECT_EQ(ValueText::fromCurrency(-12345), QStringLiteral("-1.2345"));
  // Four decimals are always written, which needs zero padding: 5 is a whole part of 0 and a
  // fraction of "0005". For -5 the whole part is also 0 and carries no sign, so the minus has to
  // be written separately.
  EXPECT_EQ(ValueText::fromCurrency(5), QStringLiteral("0.0005"));
  EXPECT_EQ(ValueText::fromCurrency(0), QStringLiteral("0.0000"));
  EXPECT_EQ(ValueText::fromCurrency(-5), QStringLiteral("-0.0005"));
  EXPECT_EQ(ValueText::fromCurrency(12340000), QStringLiteral("1234.0000"));
  // The lowest 64-bit value has no positive counterpart, so writing it by negating first and then
  // splitting would overflow. Its magnitude has to be taken in a way that can hold
  // 9223372036854775808.
  EXPECT_EQ(ValueText::fromCurrency(std::numeric_limits<qint64>::min()), QStringLiteral("-922337203685477.5808"));
  EXPECT_EQ(ValueText::fromCurrency(std::numeric_limits<qint64>::max()), QStringLiteral("922337203685477.5807"));
  EXPECT_EQ(ValueText::fromDouble(0.1), QStringLiteral("0.1"));
  // The offset is accepted but not applied: 10:11:12+02 stays 10:11:12 and is not moved to
  // 08:11:12. A date alone means midnight, and a text that is no date gives a result that tests
  // false.
  EXPECT_EQ(ValueText::toDate(QStringLiteral("2024-03-07 10:11:12+02")), platform::DateTime(2024, 3, 7, 10, 11, 12));
  EXPECT_EQ(ValueText::toDate(QStringLiteral("2024-03-07")), platform::DateTime(2024, 3, 7));
  EXPECT_FALSE(ValueText::toDate(QStringLiteral("yesterday")));
  // As PostgreSQL writes moments: an offset with its seconds, "Z", a year
  // before Christ.
  EXPECT_EQ(ValueText::toDate(QStringLiteral("1850-01-01 00:00:00+00:09:21")), platform::DateTime(1850, 1, 1));
  EXPECT_EQ(ValueText::toDate(QStringLiteral("2024-03-07T10:11:12Z")), platform::DateTime(2024, 3, 7, 10, 11, 12));
  // The calendar has no year 0 between 1 BC and AD 1, but the numbering used here does: 1 BC is
  // year 0, so 44 BC is year -43.
  EXPECT_EQ(ValueText::toDate(QStringLiteral("0044-03-15 BC")), platform::DateTime(-43, 3, 15));
}

// A number read from the bytes of a text is bit for bit the number read
// from the text, whatever the text: plain decimals take the short way,
// the rest the general one.
TEST(ValueTextForms, DoublesReadFromBytesAsFromTheirText) {
  // The list mixes forms that a short decimal path could get wrong: 9007199254740993 is 2^53 + 1
  // and lies halfway between two doubles, 1e309 is past the largest double, 4.9e-324 is the
  // smallest one above zero, and 1e-400 is below that. The others are odd spellings, incomplete
  // numbers, a decimal comma and full-width digits, where both readers must stop or give up at the
  // same place.
  const char* const texts[] = {"0",
                               "-0",
                               "0.99",
                               "-12.50",
                               "3e-7",
                               "1E+05",
                               "2.5e10",
                               "0.000",
                               "0.1000000000000000055511151231257827021181583404541015625",
                               "123456789012345678901234567890.123456789",
                               "9007199254740993",
                               "1e308",
                               "1e309",
                               "2.2250738585072014e-308",
                               "4.9e-324",
                               "1e-400",
                               "-0.0e5",
                               " 1.5 ",
                               "1.",
                               ".5",
                               "+2",
                               "1,5",
                               "NaN",
                               "Infinity",
                               "-Infinity",
                               "12abc",
                               "",
                               "-",
                               "1e",
                               "１２"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const double fromText = ValueText::toDouble(QString::fromUtf8(text));
    const double fromBytes = ValueText::toDouble(QByteArrayView(text));
    // The bits are compared and not the values, because -0.0 == 0.0 would hide a lost sign and a
    // NaN never equals itself, which would fail even when both readers agree.
    EXPECT_EQ(std::bit_cast<quint64>(fromBytes), std::bit_cast<quint64>(fromText));
  }
  // The loop proves only that the two readers agree, so these fixed results guard against both
  // being wrong in the same way.
  EXPECT_EQ(ValueText::toDouble(QByteArrayView("0.99")), 0.99);
  EXPECT_EQ(ValueText::toDouble(QByteArrayView("-12.50")), -12.5);
  EXPECT_EQ(ValueText::toDouble(QByteArrayView("7 apples")), 7.0);
}

// An amount is read whole or not at all: never a number made of the
// digits a text happens to hold, never a value past the 64-bit range.
TEST(ValueTextForms, AmountsAreReadWholeOrRefused) {
  // Amounts are in ten-thousandths, with halves rounded away from zero: -0.99995 is -9999.5 units
  // and becomes -10000, while 0.00004 is 0.4 units and becomes 0. The sign may stand before or
  // after the currency mark, and parentheses around a marked amount make it negative.
  // 12345678901234.1234 gives an integer well above 2^53, so a reading that went through a double
  // would lose its last digits.
  const struct {
    const char* text;
    qint64 amount;
  } amounts[] = {
      {"0", 0},
      {"12", 120000},
      {" -0.5 ", -5000},
      {"+3.25", 32500},
      {".5", 5000},
      {"7.", 70000},
      {"$1,234.50", 12345000},
      {"-$1,234.50", -12345000},
      {"$-2", -20000},
      {"($2.00)", -20000},
      {"12.50 \u20ac", 125000},
      {"1,000,000", 10000000000},
      {"246,913,910.19", 2469139101900},
      {"0.00005", 1},
      {"0.00004", 0},
      {"-0.99995", -10000},
      {"922337203685477.5807", std::numeric_limits<qint64>::max()},
      {"-922337203685477.5807", -std::numeric_limits<qint64>::max()},
      {"12345678901234.1234", 123456789012341234},
  };
  for (const auto& c : amounts) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(c.text);
    const std::optional<qint64> parsed = ValueText::parseCurrency(text);
    // The assertion has to come before the dereference below: it leaves the test when the optional
    // is empty, where an expectation would carry on and read a value that is not there.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, c.amount);
    EXPECT_EQ(ValueText::toCurrency(text), c.amount);
  }
  // Grouping commas must follow one to three digits and be followed by exactly three, so "12,34"
  // and "3034,503" are refused. Parentheses already carry the minus, so a sign inside them is
  // refused. The range is checked after rounding: 922337203685477.58075 is 9223372036854775807.5
  // units, which rounds up to one past the maximum. Digits outside ASCII do not count as digits.
  const char* const refused[] = {
      "",
      "-",
      "$",
      ".",
      "twelve",
      "12abc34",
      "1.2.3",
      "1); DROP TABLE x; --",
      "1e3",
      "1 234",
      "1,2,3",
      "12,34",
      ",123",
      "3034,503",
      "246913,910.19",
      "1,234,",
      "1,,234",
      "(-2)",
      "(+2.00)",
      "($-2)",
      "(2",
      "--1",
      "$$1",
      "922337203685477.5808",
      "999999999999999",
      "99999999999999999999999",
      "922337203685477.58075",
      "\u0661\u0662",
      "\uff11\uff12",
  };
  for (const char* raw : refused) {
    SCOPED_TRACE(raw);
    const QString text = QString::fromUtf8(raw);
    EXPECT_FALSE(ValueText::parseCurrency(text).has_value());
    // toCurrency answers 0 for a refused text, the same as for a real zero. Code that must tell
    // the two apart has to call parseCurrency and look at the optional.
    EXPECT_EQ(ValueText::toCurrency(text), 0);
  }
}

// A U+FEFF that begins a value is a character of the value, not a mark to
// drop, however many there are.
TEST(ValueTextForms, TextsOfBytesKeepALeadingZeroWidthNoBreakSpace) {
  // Qt's own UTF-8 decoding skips one leading U+FEFF as a byte order mark, so a plain
  // QString::fromUtf8 would lose the first character here. The doubled case catches a decoder that
  // restores or keeps only one of them.
  for (const QString& text : {QStringLiteral("\uFEFF"), QStringLiteral("\uFEFFCaf\u00e9"),
                              QStringLiteral("\uFEFF\uFEFFx"), QStringLiteral("x\uFEFF"), QString()}) {
    SCOPED_TRACE(text.toStdString());
    const QByteArray utf8 = text.toUtf8();
    EXPECT_EQ(ValueText::fromUtf8(utf8), text);
    RecordSet set;
    set.addColumn(RecordSet::ColumnInfo::named(QStringLiteral("t"), FieldTypes::kText));
    // The same bytes pass through each route that decodes stored text: the helper itself, the
    // record set's string and variant readers, and a record's conversion of a byte array. All must
    // use the same decoding, or a value would change depending on how it is read.
    set.appendText(utf8.constData(), utf8.size());
    set.finish();
    EXPECT_EQ(set.IdxField(1).StringValue(), text);
    EXPECT_EQ(set.IdxField(1).Value(), QVariant(text));
    EXPECT_EQ(DatabaseRecord::textOf(FieldTypes::kText, QVariant(utf8)), text);
  }
}

// Bytes in the form text files hold them read back to the same bytes;
// a text that is not that form is no bytes.
TEST(ValueTextForms, BinaryTextsReadBackToTheSameBytes) {
  // All 256 byte values, zero included, so neither direction may treat the data as a C string or
  // as text in some encoding.
  QByteArray every;
  for (int i = 0; i < 256; ++i) every.append(char(i));
  for (const QByteArray& bytes : {every, QByteArray(), QByteArray("\0", 1), QByteArray("Caf\xc3\xa9")}) {
    const QString text = ValueText::binaryText(bytes);
    // The prefix is written even for no bytes, so an empty value becomes a lone "\x" and stays
    // distinct from an empty text, which is refused below.
    EXPECT_TRUE(text.startsWith(QStringLiteral("\\x")));
    EXPECT_EQ(ValueText::fromBinaryText(text), bytes) << text.toStdString();
  }
  EXPECT_EQ(ValueText::binaryText(QByteArray::fromHex("89504e47")), QStringLiteral("\\x89504e47"));
  EXPECT_EQ(ValueText::fromBinaryText(QStringLiteral("\\X89504E47")), QByteArray::fromHex("89504e47"));
  // The reader must check the digits itself: QByteArray::fromHex skips characters that are not
  // hexadecimal, so "\x 00" or a trailing line break would pass unnoticed. An odd digit count and
  // the SQL literal form are refused too. Refusal is nullopt, because an empty byte array is a
  // valid result.
  for (const char* notBytes : {"", "\\", "x00", "\\x0", "\\x0g", "\\x 00", "X'00'", "\\x00\n"})
    EXPECT_EQ(ValueText::fromBinaryText(QString::fromLatin1(notBytes)), std::nullopt) << notBytes;
}

// A column of no declared type: each kind's text reads back to the same
// kind and value; a text that only looks like a number stays a text.
TEST(ValueTextForms, UntypedValuesReadBackToTheirOwnKinds) {
  // The texts that look like integers, reals or binary are here to collide with the written forms
  // of the other kinds. Those starting with an apostrophe collide with the mark that keeps such
  // texts apart.
  const QVariant values[] = {QVariant::fromValue(qint64(42)),
                             QVariant::fromValue(qint64(-7)),
                             QVariant::fromValue(qint64(0)),
                             QVariant::fromValue(std::numeric_limits<qint64>::min()),
                             QVariant(2.0),
                             QVariant(-0.5),
                             QVariant(0.1 + 0.2),
                             QVariant(1e20),
                             QVariant(-1e-300),
                             QVariant(QByteArray::fromHex("00ff10")),
                             QVariant(QByteArray()),
                             QVariant(QStringLiteral("plain text")),
                             QVariant(QStringLiteral("42")),
                             QVariant(QStringLiteral("-7")),
                             QVariant(QStringLiteral("2.0")),
                             QVariant(QStringLiteral("\\x41")),
                             QVariant(QStringLiteral("\\x")),
                             QVariant(QStringLiteral("")),
                             QVariant(QStringLiteral("'")),
                             QVariant(QStringLiteral("'42")),
                             QVariant(QStringLiteral("''")),
                             QVariant(QStringLiteral("'twas"))};
  for (const QVariant& value : values) {
    const QMetaType kind = value.metaType();
    // The writer is chosen by the value's stored kind. Integers fall through to plain decimal
    // digits, the one form that needs no mark; a real, a byte array and a text each have their own
    // writer.
    const QString text = kind == QMetaType::fromType<double>()       ? ValueText::untypedRealText(value.toDouble())
                         : kind == QMetaType::fromType<QByteArray>() ? ValueText::binaryText(value.toByteArray())
                         : kind == QMetaType::fromType<QString>()    ? ValueText::untypedText(value.toString())
                                                                     : value.toString();
    // An empty field is no value: every value is written as some text.
    EXPECT_FALSE(text.isEmpty()) << value.toString().toStdString();
    const QVariant back = ValueText::fromUntypedText(text);
    // The kind is compared as well as the value, because QVariant's equality compares numbers
    // across types: a 2.0 that came back as the integer 2 would pass the next check alone.
    EXPECT_EQ(back.metaType(), kind) << text.toStdString();
    EXPECT_EQ(back, value) << text.toStdString();
  }
  // A whole real keeps a ".0", since "2" would read back as an integer.
  EXPECT_EQ(ValueText::untypedRealText(2.0), QStringLiteral("2.0"));
  EXPECT_EQ(ValueText::untypedRealText(-3.0), QStringLiteral("-3.0"));
  // Only a text that a writer would produce exactly is read as a number. "007", "+7" or "1e5"
  // would be written differently again, so they stay texts, as does a whole number too long for 64
  // bits. A leading apostrophe is removed only if the rest needed a mark: "'42" reads as 42 in
  // text form, but "'twas" is kept whole.
  for (const char* text : {"007", "+7", "-0", "0.50", "2.", ".5", "1e5", "99999999999999999999", " 42", "42 ", "1,5",
                           "\\x0", "", "-", "e", "'twas", "it's"})
    EXPECT_EQ(ValueText::fromUntypedText(QString::fromLatin1(text)), QVariant(QString::fromLatin1(text))) << text;
  // Only a text that would read as another value, or as none, is marked.
  const struct {
    const char* text;
    const char* form;
  } forms[] = {{"plain", "plain"}, {"42", "'42"}, {"\\x41", "'\\x41"}, {"", "'"}, {"'x", "''x"}, {"007", "007"}};
  // A text that already begins with an apostrophe gets one more, so "'x" is written "''x" and
  // reading takes off just one.
  for (const auto& f : forms)
    EXPECT_EQ(ValueText::untypedText(QString::fromLatin1(f.text)), QString::fromLatin1(f.form)) << f.text;
}

// The UTF-8 a bound text is written in is byte for byte QString::toUtf8's:
// ASCII runs around the four-unit steps, two-, three- and four-byte
// characters, and surrogates without their other half written '?'.
TEST(Utf8Encoding, TheBytesAreThoseOfToUtf8) {
  // The boundary characters sit on both sides of each length change: U+007F takes one byte and
  // U+0080 two, U+07FF two and U+0800 three, U+FFFF three and U+10000 four. Literals are split
  // after some escapes because a hexadecimal escape takes every hex digit that follows, so
  // "\xD83D" joined to "abcd" would be read as one number. The text with a NUL inside is given an
  // explicit length so that it does not end there.
  const std::u16string cases[] = {
      u"",
      u"a",
      u"abc",
      u"abcd",
      u"abcdefgh\u00e9",
      u"\u00e9abcdefg",
      u"Track 12 \u2014 \u00fcn\u00efcode",
      u"\x7f"
      u"\x80"
      u"\u07ff\u0800\uffff\ufffe\ufeff",
      u"\U0001F600\U0010FFFF\U00010000",
      u"abc\xD83D",  // a first half at the end
      u"\xD83D"
      u"abcd",  // a first half before a letter
      u"ab\xDE00"
      u"cdef",                // a second half alone
      u"\xDE00\xD83D",        // both halves, the wrong way round
      u"\xD83D\xD83D\xDE00",  // a first half, then a whole pair
      std::u16string(u"nul\0inside", 11),
  };
  for (const std::u16string& units : cases) {
    const QString text = QString::fromUtf16(units.data(), qsizetype(units.size()));
    // maxBytes gives the room the worst case needs, and the caller must provide it before
    // encoding. One extra byte keeps the buffer from being empty for an empty text.
    QByteArray written(Utf8Text::maxBytes(text.size()) + 1, '#');
    // encode writes no length of its own; it returns the position after the last byte, and the
    // distance from the start is the size. The '#' filling left behind that point is cut off
    // before comparing.
    const char* end = Utf8Text::encode(text, written.data());
    written.truncate(end - written.constData());
    // Hex digits are compared so that a failure shows the differing bytes, even where they are not
    // valid UTF-8.
    EXPECT_EQ(written.toHex(' '), text.toUtf8().toHex(' ')) << text.toStdString();
  }
}

TEST(PostgresParameters, QuestionMarksOutsideQuotesAndCommentsAreNumbered) {
  // Seven question marks stand in the statement and two are placeholders. The scan has to follow
  // strings, quoted names, line comments up to their line break, and block comments. In 'it''s ?'
  // the doubled quote does not end the string; taking it for the end would number the mark inside
  // and shift the later ones. The count returned is how many values must be bound.
  int count = 0;
  EXPECT_EQ(
      PostgreSQLDatabase::numberPlaceholders(
          QStringLiteral("SELECT '?', \"a?\" FROM t -- why?\nWHERE a = ? AND b = 'it''s ?' /* ? */ AND c = ?"), &count),
      QStringLiteral("SELECT '?', \"a?\" FROM t -- why?\nWHERE a = $1 AND b = 'it''s ?' /* ? */ AND c = $2"));
  EXPECT_EQ(count, 2);
  // The mode numbers agree with the order of libpq's sslmode values counted from 0, so 3 is
  // "require" and 5 is "verify-full".
  EXPECT_EQ(PostgreSQLDatabase::sslModeName(0), QStringLiteral("disable"));
  EXPECT_EQ(PostgreSQLDatabase::sslModeName(3), QStringLiteral("require"));
  EXPECT_EQ(PostgreSQLDatabase::sslModeName(5), QStringLiteral("verify-full"));
}

// A state of digits alone is held as its decimal number, one with letters as its base 36 number.
// 42P01 is 4·36^4 + 2·36^3 + 25·36^2 + 0·36 + 1 = 6844177. Going back, 8006 is padded to five
// places, while 466560 is too large for five decimal digits and is written in base 36 as "0A000".
// Zero and negative codes are not states and are written as they are.
TEST(PostgresErrorCodes, TheCodeIsWrittenAsTheSQLSTATEItWasReadFrom) {
  const struct {
    qint64 code;
    const char* state;
  } cases[] = {
      {6844177, "42P01"},                                       // letters: read in base 36
      {23503, "23503"},   {42601, "42601"},   {8006, "08006"},  // digits, the leading zero kept
      {466560, "0A000"},  {3904849, "2BP01"}, {1000, "01000"},
      {-1001, "-1001"},  // the engine layer's own codes stay numbers
      {0, "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PostgreSQLDatabase::stateOfCode(c.code), QString::fromLatin1(c.state)) << c.code;
  // Every state of five characters comes back from the number made of it.
  for (const char* state : {"42P01", "2BP01", "0A000", "XX000", "P0001", "40P01", "23505", "08006", "HV00B"}) {
    const QByteArray text(state);
    bool digits = false;
    // This repeats the way the number is formed: decimal first, base 36 only when a letter makes
    // that fail. The order matters because a state of digits alone is also valid base 36 and would
    // give a different number.
    qint64 code = text.toLongLong(&digits, 10);
    if (!digits) code = text.toLongLong(nullptr, 36);
    EXPECT_EQ(PostgreSQLDatabase::stateOfCode(code), QString::fromLatin1(state));
  }
}

TEST(RecordSetByHand, CursorAndGuardsWithoutAConnection) {
  RecordSet set;
  // A set filled by hand takes its columns first, then its cells from left to right and row after
  // row, with finish() before reading. Columns two and three of each row are therefore the text
  // and the NULL.
  set.addColumn(RecordSet::ColumnInfo::named(QStringLiteral("n"), FieldTypes::kInt64));
  set.addColumn(RecordSet::ColumnInfo::named(QStringLiteral("Label"), FieldTypes::kText));
  set.addColumn(RecordSet::ColumnInfo::named(QStringLiteral("n"), FieldTypes::kText));  // a repeated name
  for (int i = 1; i <= 3; ++i) {
    set.appendInteger(i);
    // The second argument is the byte count, so the rows hold "a", "ab" and "abc" from the same
    // literal.
    set.appendText("abc", i);
    set.appendNull();
  }
  set.finish();
  EXPECT_EQ(set.RecordCount(), 3);
  // Column positions count from 1, and names are compared without regard to case. With a repeated
  // name the first one wins, so the third column can be reached only by its position.
  EXPECT_EQ(set.ColumnIndex(QStringLiteral("N")), 1);  // the first of that name
  // No move comes before this: finish() leaves the cursor on the first row.
  EXPECT_EQ(set.Field("label").StringValue(), QStringLiteral("a"));
  set.MoveLast();
  EXPECT_EQ(set.IdxField(2).StringValue(), QStringLiteral("abc"));
  EXPECT_TRUE(set.IdxField(3).IsNull());
  // No connection: not editable, and writes outside an edit are refused.
  EXPECT_FALSE(set.Edit());
  EXPECT_FALSE(set.DeleteRecord());
  // A failed Edit() leaves the set outside an edit, so assigning to an existing field throws.
  // Assigning through a name that no column has throws a different type, so callers can tell a
  // wrong state from a wrong name.
  EXPECT_THROW(set.IdxField(1).IntegerValue(5), platform::UnsupportedOperationError);
  EXPECT_THROW(set.Field(QStringLiteral("missing")).StringValue(QStringLiteral("x")), platform::NilObjectError);
  set.Close();
  // Closing drops the rows and puts the cursor at the end, so a loop that tests IsEOF() does not
  // run on a closed set.
  EXPECT_EQ(set.RecordCount(), 0);
  EXPECT_TRUE(set.IsEOF());
}

TEST(RecordSetByHand, LargeResultsKeepEveryValue) {
  // Enough rows to move the cells and texts into mapped memory and grow it.
  RecordSet set;
  set.addColumn(RecordSet::ColumnInfo::named(QStringLiteral("n"), FieldTypes::kInt64));
  set.addColumn(RecordSet::ColumnInfo::named(QStringLiteral("t"), FieldTypes::kText));
  constexpr int kRows = 200000;
  for (int i = 0; i < kRows; ++i) {
    set.appendInteger(i);
    // The byte array lives for one pass of the loop, while the texts are read back after all rows
    // are in. The set must therefore hold its own copy of the bytes, and that copy must survive
    // each growth of its storage.
    const QByteArray text = "row " + QByteArray::number(i);
    set.appendText(text.constData(), text.size());
  }
  set.finish();
  ASSERT_EQ(set.RecordCount(), kRows);
  qint64 sum = 0;
  // Mismatches are counted and reported once; an expectation on each row could print up to 200000
  // failures.
  int mismatches = 0;
  int row = 0;
  for (set.MoveFirst(); !set.IsEOF(); set.MoveNext(), ++row) {
    sum += set.IdxField(1).IntegerValue();
    if (set.IdxField(2).StringValue() != QStringLiteral("row %1").arg(row)) ++mismatches;
  }
  // The sum of 0 to 199999 is 19999900000, which does not fit in 32 bits, so the row count is
  // widened before the multiplication.
  EXPECT_EQ(sum, qint64(kRows) * (kRows - 1) / 2);
  EXPECT_EQ(mismatches, 0);
}

TEST(RecordSetByHand, NativeBytesAreTheNativeValue) {
  RecordSet set;
  // Everything goes into a single row: a column is added and its cell appended straight after, so
  // the row grows along with the columns. The names take the current field count, which keeps them
  // distinct.
  const qint64 integers[] = {0, 7, -42, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
  for (qint64 i : integers) {
    set.addColumn(RecordSet::ColumnInfo::named(QStringLiteral("i%1").arg(set.FieldCount()), FieldTypes::kInt64));
    set.appendInteger(i);
  }
  // The values cover signs, fractions without an exact binary form, very large and very small
  // magnitudes, and the special values. Comparing bytes also works for NaN and negative zero,
  // where comparing numbers would not.
  const double doubles[] = {-0.125,
                            0.1,
                            1.0 / 3,
                            -0.0,
                            1e20,
                            1e21,
                            123456789012345678.0,
                            1e-7,
                            2.5e-300,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (double d : doubles) {
    set.addColumn(RecordSet::ColumnInfo::named(QStringLiteral("d%1").arg(set.FieldCount()), FieldTypes::kDouble));
    set.appendDouble(d);
  }
  set.addColumn(RecordSet::ColumnInfo::named(QStringLiteral("t"), FieldTypes::kText));
  set.appendText("d\xc3\xa9j\xc3\xa0", 7);
  set.addColumn(RecordSet::ColumnInfo::named(QStringLiteral("e"), FieldTypes::kText));
  set.appendText("", 0);
  set.addColumn(RecordSet::ColumnInfo::named(QStringLiteral("b"), FieldTypes::kBinary));
  // The length is given because the first byte is zero and would end a C string at once.
  set.appendBlob("\x00\xff\r", 3);
  set.addColumn(RecordSet::ColumnInfo::named(QStringLiteral("n"), FieldTypes::kText));
  set.appendNull();
  set.finish();
  // One scratch is reused for all columns, so what NativeBytes returns is turned into a byte array
  // before the next call can overwrite it.
  DatabaseField::NativeScratch scratch;
  // The NULL cell and the position past the last column take part too, so both ways of reading
  // must also agree when there is no value.
  for (int c = 1; c <= set.FieldCount() + 1; ++c) {  // and a column past the last
    SCOPED_TRACE(c);
    EXPECT_EQ(set.IdxField(c).NativeBytes(scratch).toByteArray(), set.IdxField(c).NativeValue());
  }
}

// A name between double quotes and a text between single quotes, each
// quote mark of their own doubled.
TEST(QuotedTexts, QuoteMarksWithinAreDoubled) {
  // The object is created but never connected, so quoting must not depend on a server. QuoteString
  // is static and needs no object at all.
  const auto db = PostgreSQLDatabase::create();
  const struct {
    const char* text;
    const char* identifier;
    const char* string;
  } cases[] = {
      {"", "\"\"", "''"},
      {"track", "\"track\"", "'track'"},
      {"note; \"said\"", "\"note; \"\"said\"\"\"", "'note; \"said\"'"},
      {"it's", "\"it's\"", "'it''s'"},
      {"''\"", "\"''\"\"\"", "'''''\"'"},
      {"d\xc3\xa9j\xc3\xa0 vu", "\"d\xc3\xa9j\xc3\xa0 vu\"", "'d\xc3\xa9j\xc3\xa0 vu'"},
  };
  // Only the mark that encloses the text is doubled. For two single quotes and a double quote, the
  // identifier doubles the last one, while the string turns the two into four, leaves the double
  // quote alone and adds its own pair around them.
  for (const auto& c : cases) {
    EXPECT_EQ(db->QuoteIdentifier(QString::fromUtf8(c.text)), QString::fromUtf8(c.identifier)) << c.text;
    EXPECT_EQ(Database::QuoteString(QString::fromUtf8(c.text)), QString::fromUtf8(c.string)) << c.text;
  }
}

TEST(DatabaseRecordFields, SettersReplaceTheSameNameAndKeepOrder) {
  DatabaseRecord record;
  record.Column(QStringLiteral("b"), QStringLiteral("1"));
  record.IntegerColumn(QStringLiteral("a"), 2);
  // Setting an existing name replaces the value in place, so the count stays 2 and "b" keeps its
  // position ahead of "a".
  record.Column(QStringLiteral("b"), QStringLiteral("3"));
  ASSERT_EQ(record.FieldCount(), 2);
  // Positions in a record count from 0, unlike the record set's, which count from 1. Lookup by
  // name ignores case here as well.
  EXPECT_EQ(record.FieldName(0), QStringLiteral("b"));
  EXPECT_EQ(record.Column(QStringLiteral("B")), QStringLiteral("3"));
  EXPECT_EQ(record.IntegerColumn(QStringLiteral("a")), 2);
  EXPECT_EQ(record.FieldTypeAt(1), FieldTypes::kInteger);
  // Even a null QString is stored as the empty text. IsNull is true for a name that was never set,
  // so it does not show whether the column exists.
  record.Column(QStringLiteral("c"), QString());
  EXPECT_FALSE(record.IsNull(QStringLiteral("c")));  // the empty text is not NULL
  EXPECT_TRUE(record.IsNull(QStringLiteral("missing")));
  record.CurrencyColumn(QStringLiteral("price"), 19900);
  // The amount is in ten-thousandths, so 19900 reads as "1.9900" in text and 1.99 as a double:
  // each getter converts from the stored kind and does not require its own.
  EXPECT_EQ(record.Column(QStringLiteral("price")), QStringLiteral("1.9900"));
  EXPECT_DOUBLE_EQ(record.DoubleColumn(QStringLiteral("price")), 1.99);
}

}  // namespace
