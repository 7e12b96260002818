// Tests of line-end detection, counting and normalisation, reading lines
// from texts and streams, and wrapping.
#include "util/LineEnds.h"

#include "platform/Errors.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace Utilitaires;

TEST(LineEnds, EndOfLineOf) {
  EXPECT_EQ(EndOfLineOf(QString(), "D"), "D");
  EXPECT_EQ(EndOfLineOf("abc", "D"), "D");
  EXPECT_EQ(EndOfLineOf("a\r\nb\n", "D"), "\n");  // the last one decides
  EXPECT_EQ(EndOfLineOf("a\r\nb", "D"), "\r\n");
  EXPECT_EQ(EndOfLineOf("a\nb\r", "D"), "\r");
  EXPECT_EQ(EndOfLineOf("a\r\n", "D"), "\r\n");
  EXPECT_EQ(EndOfLineOf("\n", "D"), "\n");
  // Bytes: the line end comes back in the text's own encoding.
  const EncodedText utf16 = EncodedText::fromString("a\rb", TextEncoding::utf16LE());
  EXPECT_EQ(EndOfLineOf(utf16, "\n"), QByteArray("\r\0", 2));
  const EncodedText utf32 = EncodedText::fromString("a\r\nb", TextEncoding::utf32BE());
  EXPECT_EQ(EndOfLineOf(utf32, "\n"), QByteArray("\0\0\0\r\0\0\0\n", 8));
  EXPECT_EQ(EndOfLineOf(EncodedText("x\ry\n", TextEncoding::macRoman()), "D"), QByteArray("\n"));
  EXPECT_EQ(EndOfLineOf(EncodedText("xy", TextEncoding::utf8()), "D"), QByteArray("D"));
}

TEST(LineEnds, DetectCountNormalize) {
  struct Case {
    QString text;
    QString detected;
    qint64 lines;
    QString normalized;
  };
  const Case cases[] = {
      {"", "", 0, ""},
      {"a", "", 1, "a"},
      {"a\r", "\r", 2, "a"},
      {"a\r\nb", "\r\n", 2, "a\rb"},
      {"a\nb\r\nc", "\r\n", 3, "a\rb\rc"},
      {"a\nb\rc", "\r", 2, "a\rb\rc"},  // 2 by CR and 2 by LF
      {"a\r\nb\nc", "\r\n", 3, "a\rb\rc"},
      {"a\r\nb\nc\r", "\r\n", 3, "a\rb\rc"},
      {"a\r\r", "\r", 3, "a"},
      {"\r\n\n\r", "\r\n", 3, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectEndOfLine(c.text), c.detected) << c.text.toStdString();
    EXPECT_EQ(CountLines(c.text), c.lines) << c.text.toStdString();
    EXPECT_EQ(NormalizeEndOfLines(c.text), c.normalized) << c.text.toStdString();
  }
}

TEST(LineEnds, NormalizeWithoutAFreeMarkerKeepsLineEnds) {
  QString every;
  for (char16_t c = 1; c <= 27; ++c) every += QChar(c);
  const QString text = "a\r\n" + every + "b\n\r\r";
  // No marker is free: the line ends stay as they are, trailing CRs go.
  EXPECT_EQ(NormalizeEndOfLines(text), "a\r\n" + every + "b\n");
  // With one value free, the same text is normalised.
  QString almost = every;
  almost.remove(QChar(5));
  EXPECT_EQ(NormalizeEndOfLines("a\r\n" + almost + "b\n"),
            "a\r" + QString(almost).replace("\r\n", "\r").replace('\n', '\r') + "b");
}

TEST(LineEnds, ReadLinesOfText) {
  EXPECT_EQ(ReadLines("a,b,", ","), (QStringList{"a", "b"}));
  EXPECT_EQ(ReadLines("a\rb", QString()), (QStringList{"a", "b"}));
  EXPECT_EQ(ReadLines("a\r\rb\r", QString()), (QStringList{"a", "", "b"}));
  EXPECT_EQ(ReadLines("a\nb", QString()), (QStringList{"a\nb"}));
  EXPECT_EQ(ReadLines(QString(), ","), QStringList());
  EXPECT_EQ(ReadLines("xAy", "a"), (QStringList{"xAy"}));  // cut only at the exact separator
}

TEST(LineEnds, ReadLinesOfStream) {
  QByteArray data("a\rb\r");
  QBuffer buffer(&data);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  buffer.seek(3);  // wherever the stream stands, the whole of it is read
  EXPECT_EQ(ReadLines(&buffer, TextEncoding(), QString()), (QStringList{"a", "b", ""}));
  EXPECT_TRUE(buffer.atEnd());

  // The encoding is guessed when none is given: UTF-16LE without a mark.
  QByteArray wide = TextEncoding::utf16LE().encode(QStringLiteral("caf\u00E9\nth\u00E9"));
  QBuffer wideBuffer(&wide);
  ASSERT_TRUE(wideBuffer.open(QIODevice::ReadOnly));
  EXPECT_EQ(ReadLines(&wideBuffer, TextEncoding(), "\n"),
            (QStringList{QStringLiteral("caf\u00E9"), QStringLiteral("th\u00E9")}));

  // A given encoding is used as it is.
  QByteArray mac("\x8E\r\x8F");
  QBuffer macBuffer(&mac);
  ASSERT_TRUE(macBuffer.open(QIODevice::ReadOnly));
  EXPECT_EQ(ReadLines(&macBuffer, TextEncoding::macRoman(), QString()),
            (QStringList{QStringLiteral("\u00E9"), QStringLiteral("\u00E8")}));

  EXPECT_THROW(ReadLines(nullptr, TextEncoding(), QString()), platform::NilObjectError);
}

TEST(WrapLines, WithoutRejoin) {
  struct Case {
    qint64 width;
    QStringList input;
    QStringList expected;
  };
  const Case cases[] = {
      {10, {"alpha bravo charl"}, {"alpha", "bravo", "charl"}},
      {8, {"abcd-efghi wxyz"}, {"abcd", "-efghi", "wxyz"}},
      {5, {"abcdefgh"}, {"abcde", "fgh"}},
      {5, {" abcdefg"}, {"abcd", "efg"}},
      {10, {"short", "   "}, {"short", ""}},
      {10, {"trailing   "}, {"trailing"}},
      {4, {"ab  cd  ef"}, {"ab ", "cd ", "ef"}},  // only the break space goes
      {1, {"abc"}, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    QStringList lines = c.input;
    WrapLines(lines, c.width, false);
    EXPECT_EQ(lines, c.expected) << c.input.join('|').toStdString() << " at " << c.width;
  }
  QStringList none;
  WrapLines(none, 10, true);
  EXPECT_TRUE(none.isEmpty());
}

TEST(WrapLines, BreakPlacesAndBlanks) {
  // Where a break falls: the last blank, control character or "-" within
  // the width, none at the very first place of the line, blanks of any kind
  // trimmed around the pieces but only ASCII blanks and controls broken at.
  const QString nbsp = QString(QChar(0x00A0));
  struct Case {
    qint64 width;
    QString input;
    QStringList expected;
  };
  const Case cases[] = {
      {5, "abcde", {"abcde"}},            // exactly the width
      {5, "abcde f", {"abcde", "f"}},     // the break just past the width
      {5, "-abcdefg", {"-abcd", "efg"}},  // a break at the first place is none
      {5, " abcdefg", {"abcd", "efg"}},
      {5, "ab-cd-efgh", {"ab", "-cd", "-efgh"}},              // the last hyphen that fits starts the next piece
      {4, "ab\tcdef", {"ab", "cdef"}},                        // a control character breaks
      {6, "ab     cd", {"ab   ", "cd"}},                      // blanks before the break stay, those after go
      {3, "      ", {""}},                                    // blanks only
      {4, "ab" + nbsp + "cdef", {"ab" + nbsp + "c", "def"}},  // a no-break space does not break
      {4, "ab cd" + nbsp + nbsp, {"ab", "cd"}},               // but it is trimmed at the end
      {4, "ab " + nbsp + "cdef", {"ab", "cdef"}},             // and at the start of a piece
      {3, "a-b-c-d", {"a", "-b", "-c", "-d"}},
      {2,
       QString::fromUtf8("\xF0\x9F\x98\x80x"),
       {QString::fromUtf8("\xF0\x9F\x98\x80"), "x"}},  // width in UTF-16 units
      {1, " - ", {"", "-"}},
      {10, "", {""}},
  };
  for (const Case& c : cases) {
    QStringList lines = {c.input};
    WrapLines(lines, c.width, false);
    EXPECT_EQ(lines, c.expected) << c.input.toStdString() << " at " << c.width;
  }
}

TEST(WrapText, LongTextsAreCutWhole) {
  // Many pieces from one long line (four words of five characters fit in
  // 23): every piece fits, nothing is lost but the blanks at the breaks.
  QString words;
  for (int i = 0; i < 20000; ++i) words += QStringLiteral("w%1 ").arg(i % 1000, 3, 10, QLatin1Char('0'));
  const QString wrapped = WrapText(words, 23, false, "\n");
  const QStringList pieces = wrapped.split('\n');
  EXPECT_EQ(pieces.size(), 5000);
  for (const QString& piece : pieces) EXPECT_LE(piece.size(), 23);
  EXPECT_EQ(pieces.join(' '), words.trimmed());
  // A line without any break is cut at the width.
  const QString solid(100001, u'x');
  const QStringList cut = WrapText(solid, 1000, false, "\n").split('\n');
  ASSERT_EQ(cut.size(), 101);
  EXPECT_EQ(cut.last(), "x");
}

TEST(WrapLines, Rejoin) {
  const QString tenChars = "0123456789";
  const QString T = tenChars;  // 10 characters: not short at width 30
  QStringList lines = {T, "next", T, "> quoted",    T,      "| piped",   T, " spaced",
                       T, "",     T, "after empty", "tiny", "not joined"};
  WrapLines(lines, 30, true);
  // A line after a long one is joined unless it starts with ">", "|", a space
  // or is empty; a line after a short one ("next", "tiny") never is.
  EXPECT_EQ(lines, (QStringList{T + " next", T, "> quoted", T, "| piped", T, " spaced", T, "", T + " after empty tiny",
                                "not joined"}));
  // The short test looks at the line before as it was, not as joined.
  QStringList chain = {tenChars, tenChars, tenChars};
  WrapLines(chain, 30, true);
  EXPECT_EQ(chain, (QStringList{tenChars + " " + tenChars, tenChars}));
}

TEST(WrapText, UsesTheTextsOwnLineEnd) {
  EXPECT_EQ(WrapText("aaa bbb\r\nccc", 4, false), "aaa\r\nbbb\r\nccc");
  EXPECT_EQ(WrapText("aaa bbb", 4, false), "aaa\nbbb");
  EXPECT_EQ(WrapText("aaa bbb|ccc ddd", 4, false, "|"), "aaa|bbb|ccc|ddd");
}
