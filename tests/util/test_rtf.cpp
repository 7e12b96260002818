// Tests of the RTF reader: text, escapes, Unicode with fallbacks, skipped
// destinations, the styles of the runs and the alignment of paragraphs.
#include "util/RTFReader.h"

#include <gtest/gtest.h>

using namespace Utilitaires;

namespace {

QString textOf(const char* rtf) { return RTFReader::read(QByteArray(rtf)).plainText(); }

}  // namespace

TEST(RTFReader, PlainTextOfDocuments) {
  struct Case {
    const char* rtf;
    QString text;
  };
  const Case cases[] = {
      {"{\\rtf1\\ansi Hello}", "Hello"},
      {"{\\rtf1 one\\par two\\line three\\tab four}", "one\ntwo\nthree\tfour"},
      {"{\\rtf1 a\\\\b\\{c\\}}", "a\\b{c}"},
      {"{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'93q\\'94}", QStringLiteral("caf\u00E9 \u201Cq\u201D")},
      {"{\\rtf1\\mac caf\\'8e}", QStringLiteral("caf\u00E9")},
      {"{\\rtf1 \\u233?t\\u233?}", QStringLiteral("\u00E9t\u00E9")},
      {"{\\rtf1\\uc2 \\u8364\\'80\\'80 euro}", QStringLiteral("\u20AC euro")},
      {"{\\rtf1\\uc0 \\u8364 x}", QStringLiteral("\u20ACx")},
      {"{\\rtf1 \\u-10179?\\u-8704?}", QString::fromUcs4(U"\U0001F600")},
      {"{\\rtf1{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1 Times;}}{\\colortbl;\\red255\\green0\\blue0;}text}", "text"},
      {"{\\rtf1{\\*\\generator Writer;}{\\*\\unknown skipped}{\\info{\\title T}}shown}", "shown"},
      {"{\\rtf1{\\pict\\pngblip 89504e47}after}", "after"},
      {"{\\rtf1 line\r\nbreak in source}", "linebreak in source"},
      {"{\\rtf1 x\\~y\\_z\\-w\\emdash\\bullet}", QStringLiteral("x\u00A0y-zw\u2014\u2022")},
      {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}}", "link"},
      {"{\\rtf1 a\\bin3 }}}b}", "ab"},
      // Tolerance: unbalanced braces, unknown words, no header at all.
      {"{\\rtf1 open {group", "open group"},
      {"}}text}", "text"},
      {"{\\rtf1 \\madeupword12 kept}", "kept"},
      {"\\'e9", QStringLiteral("\u00E9")},
      {"{\\rtf1 \\'zz ok}", "zz ok"},
      {"{\\rtf1 trailing\\", "trailing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textOf(c.rtf), c.text) << c.rtf;
    // Whatever the input, every paragraph has its alignment.
    const RTFDocument doc = RTFReader::read(QByteArray(c.rtf));
    EXPECT_EQ(qsizetype(doc.alignments.size()), doc.paragraphCount()) << c.rtf;
  }
}

TEST(RTFReader, RunsCarryTheirStyles) {
  const RTFDocument doc = RTFReader::read(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\froman Times New Roman;}}"
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      "\\f0\\fs24 plain {\\b bold} {\\i\\ul it}\\f1\\fs36\\cf1  red\\cf2  blue\\plain  reset}");
  ASSERT_GE(doc.runs.size(), 6u);
  EXPECT_EQ(doc.plainText(), "plain bold it red blue reset");

  auto runWith = [&](const QString& text) -> const RTFRun& {
    for (const RTFRun& run : doc.runs)
      if (run.text.contains(text)) return run;
    ADD_FAILURE() << "no run holds " << text.toStdString();
    return doc.runs.front();
  };
  EXPECT_EQ(runWith("plain").style.fontName, "Helvetica");
  EXPECT_DOUBLE_EQ(runWith("plain").style.fontSize, 12.0);
  EXPECT_FALSE(runWith("plain").style.bold);
  EXPECT_TRUE(runWith("bold").style.bold);
  EXPECT_TRUE(runWith("it").style.italic);
  EXPECT_TRUE(runWith("it").style.underline);
  EXPECT_FALSE(runWith("it").style.bold);  // the group ended the bold
  EXPECT_EQ(runWith("red").style.fontName, "Times New Roman");
  EXPECT_DOUBLE_EQ(runWith("red").style.fontSize, 18.0);
  EXPECT_EQ(runWith("red").style.color, QColor(255, 0, 0));
  EXPECT_EQ(runWith("blue").style.color, QColor(0, 0, 255));
  EXPECT_FALSE(runWith("reset").style.color.isValid());
  EXPECT_EQ(runWith("reset").style.fontName, "Helvetica");  // \plain returns to the default font

  // Adjacent text of one style is one run.
  const RTFDocument merged = RTFReader::read("{\\rtf1 a{b}c}");
  ASSERT_EQ(merged.runs.size(), 1u);
  EXPECT_EQ(merged.runs[0].text, "abc");
}

TEST(RTFReader, FontCodepageDecidesEscapes) {
  // A Cyrillic font (charset 204) reads \'hh in Windows-1251.
  const QString text = textOf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
                              "\\f0 \\'e9 \\f1 \\'e9}");
  EXPECT_EQ(text, QStringLiteral("\u00E9 \u0439"));
}

TEST(RTFReader, ParagraphAlignment) {
  using A = RTFAlignment;
  struct Case {
    const char* rtf;
    std::vector<RTFAlignment> alignments;
  };
  const Case cases[] = {
      {"{\\rtf1 a\\par b}", {A::Left, A::Left}},
      {"{\\rtf1\\qc a}", {A::Center}},
      // Paragraph properties carry over a \par until \pard resets them.
      {"{\\rtf1\\qc a\\par b}", {A::Center, A::Center}},
      {"{\\rtf1\\pard\\qr a\\par\\pard\\qj b\\par\\pard\\ql c\\par\\pard d}", {A::Right, A::Justify, A::Left, A::Left}},
      {"{\\rtf1\\qr a\\par\\pard\\qc b\\par\\pard\\qd c}", {A::Right, A::Center, A::Justify}},
      // A paragraph takes the alignment in effect at its \par ...
      {"{\\rtf1{\\qc a\\par}b}", {A::Center, A::Left}},
      {"{\\rtf1\\qc a\\ql\\par b}", {A::Left, A::Left}},
      // ... and the last one the alignment of its last text or paragraph word.
      {"{\\rtf1 a\\par\\pard\\qc}", {A::Left, A::Center}},
      {"{\\rtf1 a\\par{\\qr b}}", {A::Left, A::Right}},
      {"{\\rtf1\\qc }", {A::Center}},
      {"", {A::Left}},
      // Every paragraph end counts, written as a word, a symbol or a character.
      {"{\\rtf1\\qc a\\line b\\\n c\\u10?d}", {A::Center, A::Center, A::Center, A::Center}},
      // \plain is about characters; words inside skipped destinations are not read.
      {"{\\rtf1\\qc a\\plain b}", {A::Center}},
      {"{\\rtf1 a{\\*\\unknown\\qc}{\\info\\qr}}", {A::Left}},
  };
  for (const Case& c : cases) EXPECT_EQ(RTFReader::read(QByteArray(c.rtf)).alignments, c.alignments) << c.rtf;
}

TEST(RTFReader, ParagraphWordsLeaveCharacterStylesAlone) {
  const RTFDocument doc = RTFReader::read("{\\rtf1\\b a\\par\\pard\\qc b}");
  ASSERT_EQ(doc.runs.size(), 1u);
  EXPECT_EQ(doc.runs[0].text, "a\nb");
  EXPECT_TRUE(doc.runs[0].style.bold);
}

TEST(RTFReader, FontNamesMayUseUnicodeEscapes) {
  const RTFDocument doc = RTFReader::read("{\\rtf1{\\fonttbl{\\f1\\fnil Caf\\u233?;}{\\f2 \\u-28734?\\u20307?;}}"
                                          "\\f1 x\\f2 y}");
  ASSERT_EQ(doc.runs.size(), 2u);
  EXPECT_EQ(doc.runs[0].style.fontName, QStringLiteral("Caf\u00E9"));
  EXPECT_EQ(doc.runs[1].style.fontName, QStringLiteral("\u8FC2\u4F53"));
  EXPECT_EQ(doc.plainText(), "xy");
}

TEST(RTFDocument, ParagraphsWithoutAnAlignmentAreLeftAligned) {
  RTFDocument listed;
  listed.runs = {RTFRun{"a\nb", {}}};
  listed.alignments = {RTFAlignment::Left, RTFAlignment::Left};
  RTFDocument unlisted;
  unlisted.runs = listed.runs;
  EXPECT_EQ(unlisted.paragraphCount(), 2);
  EXPECT_EQ(unlisted.alignment(1), RTFAlignment::Left);
  EXPECT_TRUE(listed == unlisted);
  listed.alignments[1] = RTFAlignment::Center;
  EXPECT_FALSE(listed == unlisted);
  // Entries beyond the last paragraph do not matter.
  unlisted.alignments = {RTFAlignment::Left, RTFAlignment::Left, RTFAlignment::Right};
  listed.alignments[1] = RTFAlignment::Left;
  EXPECT_TRUE(listed == unlisted);
}
