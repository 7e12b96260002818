// Tests of the iconv wrapper: the encodings the framework names, both byte
// orders of UTF-16/32, and invalid input reported rather than crashing.
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

using platform::ConversionResult;
using platform::TextCodec;

TEST(TextCodec, DecodesTheNamedEncodings) {
  const QString eacute = QString(QChar(0xE9));
  struct Case {
    QByteArray encoding;
    QByteArray bytes;
    QString text;
  };
  const Case cases[] = {
      {"UTF-8", "caf\xC3\xA9", "caf" + eacute},
      {"UTF-16BE", QByteArray("\x00\x41\x00\xE9", 4), "A" + eacute},
      {"UTF-16LE", QByteArray("\x41\x00\xE9\x00", 4), "A" + eacute},
      {"UTF-32BE", QByteArray("\x00\x00\x00\x41\x00\x01\xF6\x00", 8), "A" + QString::fromUcs4(U"\U0001F600")},
      {"UTF-32LE", QByteArray("\x41\x00\x00\x00", 4), "A"},
      {"MACINTOSH", "\x8E\xA5", eacute + QChar(0x2022)},
      {"CP1252", "\xE9\x80\x92", eacute + QChar(0x20AC) + QChar(0x2019)},
      {"IBM437", "\x82\x87", eacute + QChar(0xE7)},
      {"ASCII", "plain", "plain"},
  };
  for (const Case& c : cases) {
    bool ok = false;
    EXPECT_EQ(TextCodec::decode(c.bytes, c.encoding, &ok), c.text) << c.encoding.constData();
    EXPECT_TRUE(ok) << c.encoding.constData();
    EXPECT_EQ(TextCodec::encode(c.text, c.encoding, &ok), c.bytes) << c.encoding.constData();
    EXPECT_TRUE(ok) << c.encoding.constData();
  }
}

// A codec keeps every character: a U+FEFF at the start is text to it, in
// any encoding (TextEncoding decides what is a byte-order mark).
TEST(TextCodec, DecodeKeepsALeadingZeroWidthNoBreakSpace) {
  const QString mark(QChar(0xFEFF));
  EXPECT_EQ(TextCodec::decode("\xEF\xBB\xBF"
                              "a",
                              "UTF-8"),
            mark + "a");
  EXPECT_EQ(TextCodec::decode(QByteArray("\xFF\xFE\x61\x00", 4), "UTF-16LE"), mark + "a");
}

TEST(TextCodec, ConvertsBetweenTwoEncodings) {
  const ConversionResult r = TextCodec::convert("\x8E", "MACINTOSH", "CP1252");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.bytes, QByteArray("\xE9"));
  EXPECT_EQ(r.errorOffset, -1);
  // Big texts go through the internal buffer several times.
  const QByteArray big(100000, 'x');
  const ConversionResult wide = TextCodec::convert(big, "ASCII", "UTF-16LE");
  EXPECT_TRUE(wide.ok);
  EXPECT_EQ(wide.bytes.size(), 200000);
}

TEST(TextCodec, InvalidInputIsReported) {
  bool ok = true;
  // A byte that is not UTF-8, in strict mode: stops there, with its offset.
  ConversionResult r = TextCodec::convert("ab\xFF"
                                          "cd",
                                          "UTF-8", "UTF-16LE");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorOffset, 2);
  EXPECT_EQ(r.bytes, QByteArray("a\0b\0", 4));
  EXPECT_FALSE(r.error.isEmpty());
  // Replace mode goes on past it.
  r = TextCodec::convert("ab\xFF"
                         "cd",
                         "UTF-8", "UTF-8", TextCodec::Replace);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.bytes, QByteArray("ab\xEF\xBF\xBD"
                                "cd"));
  // Four bytes past U+10FFFF, which glibc's iconv alone would take for a
  // character: refused where they start, one replacement for the sequence.
  r = TextCodec::convert(QByteArray("\x10\x00\xD3\x96\xF6\x8B\x9A\x88\x05", 9), "UTF-8", "UTF-8");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorOffset, 4);
  EXPECT_EQ(r.bytes, QByteArray("\x10\x00\xD3\x96", 4));
  EXPECT_EQ(TextCodec::decode(QByteArray("\xF6\x8B\x9A\x88x", 5), "UTF-8", &ok), QString(QChar(0xFFFD)) + u'x');
  EXPECT_FALSE(ok);
  // A sequence cut at the end of the input.
  r = TextCodec::convert("a\xC3", "UTF-8", "UTF-16BE");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorOffset, 1);
  // An odd byte count of UTF-16.
  EXPECT_EQ(TextCodec::decode(QByteArray("\x41\x00\x42", 3), "UTF-16LE", &ok), QString("A") + QChar(0xFFFD));
  EXPECT_FALSE(ok);
  // Bytes undefined in Windows-1252 and high bytes in ASCII.
  TextCodec::decode("\x81", "CP1252", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(TextCodec::decode("a\xE9", "ASCII", &ok), QString("a") + QChar(0xFFFD));
  EXPECT_FALSE(ok);
}

TEST(TextCodec, UnrepresentableCharactersAndUnknownEncodings) {
  bool ok = true;
  // The euro sign is not in IBM437, and the emoji is one character: one "?".
  EXPECT_EQ(TextCodec::encode(QString::fromUtf8("a€b\xF0\x9F\x98\x80"), "IBM437", &ok), QByteArray("a?b?"));
  EXPECT_FALSE(ok);
  EXPECT_FALSE(TextCodec::isSupported("NO-SUCH-ENCODING"));
  EXPECT_FALSE(TextCodec::isSupported(""));
  EXPECT_TRUE(TextCodec::isSupported("MACINTOSH"));
  const ConversionResult r = TextCodec::convert("a", "NO-SUCH-ENCODING", "UTF-8");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.isEmpty());
  EXPECT_EQ(TextCodec::decode("a", "NO-SUCH-ENCODING", &ok), QString());
  EXPECT_FALSE(ok);
}
