// Tests of RTFWriter and of the bridge to QTextDocument: whatever the reader
// makes of a document, and whatever the Format menu can do to a text, comes
// back the same after writing and reading, with and without a trip through
// a QTextDocument; non-ASCII text and RTF's special characters included.
#include "util/RTFTextDocument.h"
#include "util/RTFWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace Utilitaires {

// Readable failures: every run with its style, then the alignments.
void PrintTo(const RTFDocument& doc, std::ostream* out) {
  // GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
  // RTFDocument; elsewhere a failed comparison would not use it.
  for (const RTFRun& run : doc.runs) {
    const RTFCharacterStyle& s = run.style;
    *out << "\n  [" << s.fontName.toStdString() << ' ' << s.fontSize << (s.bold ? " b" : "") << (s.italic ? " i" : "")
         << (s.underline ? " u" : "") << ' ' << (s.color.isValid() ? s.color.name().toStdString() : "auto") << "] \""
         << run.text.toStdString() << '"';
  }
  *out << "\n  alignments:";
  // Goes by paragraphCount() and alignment(i), not by the stored list: a paragraph without an
  // entry prints as left aligned, which is also how two documents are compared.
  for (qsizetype i = 0; i < doc.paragraphCount(); ++i) *out << ' ' << int(doc.alignment(i));
}

}  // namespace Utilitaires

using namespace Utilitaires;

namespace {

// Equality with the input shows only that writer and reader agree with each other; the tests that
// look for pieces of the written bytes pin down the RTF itself.
RTFDocument throughWriter(const RTFDocument& doc) { return RTFReader::read(RTFWriter::write(doc)); }

// The QTextDocument lives only for this call. What comes back is what capture() could rebuild from
// its blocks and character formats, so anything load() failed to store there is missing from the
// result.
RTFDocument throughTextDocument(const RTFDocument& doc) {
  QTextDocument text;
  RTFTextDocument::load(doc, text);
  return RTFTextDocument::capture(text);
}

// Without alignments the list stays empty, and the paragraphs then compare equal to left aligned
// ones that a reader or capture() has listed.
RTFDocument styledDocument(std::vector<RTFRun> runs, std::vector<RTFAlignment> alignments = {}) {
  RTFDocument doc;
  doc.runs = std::move(runs);
  doc.alignments = std::move(alignments);
  return doc;
}

// The size is in points. An empty font name stands for the default font, and the invalid QColor
// used by default for the automatic colour, which is not the same as black.
RTFCharacterStyle styleOf(const QString& font, double size, bool bold, bool italic, bool underline,
                          const QColor& color = QColor()) {
  RTFCharacterStyle s;
  s.fontName = font;
  s.fontSize = size;
  s.bold = bold;
  s.italic = italic;
  s.underline = underline;
  s.color = color;
  return s;
}

bool isAscii(const QByteArray& bytes) {
  // The cast matters where char is signed: the byte 0xE9 would be -23 there, and no byte would
  // ever compare as 0x80 or more.
  for (char c : bytes)
    if (uchar(c) >= 0x80) return false;
  return true;
}

}  // namespace

// What the reader makes of a variety of RTF, including foreign-written and
// malformed input, is exactly what it reads back from the writer's output
// and what comes back out of a QTextDocument.
TEST(RTFWriter, ReaderDocumentsRoundTrip) {
  // Some entries aim at one loss each. \fs9 and \fs97 are odd counts of half points, 4.5 and 48.5,
  // which rounding to whole points would change. The empty source and the unclosed group still
  // have to give a document, and the last font name holds a tab and braces that need escaping
  // inside the font table.
  const char* sources[] = {
      "{\\rtf1\\ansi Hello}",
      "{\\rtf1 one\\par two\\line three\\tab four}",
      "{\\rtf1 a\\\\b\\{c\\}}",
      "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'93q\\'94}",
      "{\\rtf1\\mac caf\\'8e}",
      "{\\rtf1 \\u-10179?\\u-8704?}",
      "{\\rtf1{\\*\\generator Writer;}{\\*\\unknown skipped}{\\info{\\title T}}shown}",
      "{\\rtf1 x\\~y\\_z\\-w\\emdash\\bullet}",
      "{\\rtf1 open {group",
      "",
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\froman Times New Roman;}}"
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      "\\f0\\fs24 plain {\\b bold} {\\i\\ul it}\\f1\\fs36\\cf1  red\\cf2  blue\\plain  reset}",
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}\\f0 \\'e9 \\f1 \\'e9}",
      "{\\rtf1\\pard\\qr a\\par\\pard\\qj b\\par\\pard\\ql c\\par\\pard\\qc}",
      "{\\rtf1{\\b\\qc bold centred\\par}\\par\\par{\\i last}}",
      "{\\rtf1\\fs9 \\ul tiny\\ulnone  {\\fs97 huge}}",
      "{\\rtf1{\\fonttbl{\\f1 Odd\\tab Name \\{x\\};}}\\f1 t\\u8232 ?\\u0?}",
  };
  for (const char* source : sources) {
    const RTFDocument doc = RTFReader::read(QByteArray(source));
    const QByteArray written = RTFWriter::write(doc);
    EXPECT_TRUE(written.startsWith("{\\rtf1")) << written.constData();
    EXPECT_TRUE(isAscii(written)) << source;
    // Documents are compared, not bytes: the source may be foreign or malformed, and the writer is
    // free to spell the same text and styles in its own way.
    EXPECT_EQ(RTFReader::read(written), doc) << source << "\nwritten: " << written.constData();
    EXPECT_EQ(throughTextDocument(doc), doc) << source;
    // Writing what was read back gives the same RTF.
    EXPECT_EQ(RTFWriter::write(RTFReader::read(written)), written) << source;
  }
}

// RTF-like soup of the words, symbols and groups the reader knows, in
// random order and nesting: whatever document comes out reads back the same
// from the writer, and survives a QTextDocument.
TEST(RTFWriter, RandomDocumentsRoundTrip) {
  const char* tokens[] = {"{",         "}",
                          "}",         "\\b",
                          "\\b0",      "\\i",
                          "\\i0",      "\\ul",
                          "\\ulnone",  "\\plain",
                          "\\fs17",    "\\fs40",
                          "\\f1",      "\\f2",
                          "\\f0",      "\\cf1",
                          "\\cf2",     "\\cf0",
                          "\\par",     "\\line",
                          "\\tab",     "\\qc",
                          "\\qr",      "\\qj",
                          "\\ql",      "\\pard",
                          "\\u233?",   "\\u-10179?",
                          "\\u-8704?", "\\u8232?",
                          "\\'e9",     "text",
                          " ",         "x ",
                          "12",        "\\\\",
                          "\\{",       "{\\*\\unknown z}",
                          "\\uc0",     "\\uc1",
                          "\\u10?",    "\xC3\xA9",
                          "\\~",       "\\emdash",
                          ";"};
  // Three starting points: no tables at all, both tables with a default font, and tables out of
  // the ordinary, where font 0 is undeclared and the first colour entry holds a colour instead of
  // being the empty automatic one. The outer group is left open on purpose; random braces may or
  // may not close it.
  const char* headers[] = {
      "{\\rtf1 ",
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}{\\f1 Times;}{\\f2\\fcharset204 Caf\\'e9;}}"
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}",
      "{\\rtf1{\\fonttbl{\\f1 Mono;}}{\\colortbl\\red1\\green2\\blue3;;}",
  };
  // A fixed seed gives the same 400 documents in each run, so a failure can be repeated. Changing
  // the tokens, the headers or the order of the calls to next() changes all documents after that
  // point.
  quint32 seed = 2026;
  // Gives a number from 0 to n - 1; n must not be 0. The state wraps at 32 bits, which is well
  // defined for an unsigned type.
  auto next = [&seed](quint32 n) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly: with an odd multiplier and an odd increment
    // the lowest one merely alternates, so next(2) would give 0, 1, 0, 1. Dropping eight bits
    // avoids that.
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 400; ++round) {
    // The 3 is the number of headers above and has to follow if one is added or removed.
    QByteArray source = headers[next(3)];
    const quint32 count = next(60);
    for (quint32 i = 0; i < count; ++i) {
      source += tokens[next(sizeof tokens / sizeof *tokens)];
      // The space decides how neighbours are read. "\b" followed directly by "12" is the word \b
      // with the parameter 12, and "\par" followed by "text" is one unknown word; with a space
      // between, the space only ends the word and the text stands by itself.
      if (next(2)) source += ' ';
    }
    const RTFDocument doc = RTFReader::read(source);
    // Checked by itself because comparing documents would hide it: a missing alignment counts as
    // left. ASSERT ends the test at the first bad document, whose source is printed.
    ASSERT_EQ(qsizetype(doc.alignments.size()), doc.paragraphCount()) << source.constData();
    const QByteArray written = RTFWriter::write(doc);
    ASSERT_EQ(RTFReader::read(written), doc) << source.constData() << "\nwritten: " << written.constData();
    ASSERT_EQ(throughTextDocument(doc), doc) << source.constData();
  }
}

TEST(RTFWriter, StylesAndAlignmentsRoundTrip) {
  using A = RTFAlignment;
  // The newlines in the runs end the paragraphs. There are three, so four paragraphs: the first
  // three runs (right), "under red all" (centred), an empty one (left) and "default again"
  // (justified). The 9.5 points are a whole number of half points, the unit of \fs, so they can be
  // written exactly.
  const RTFDocument doc = styledDocument(
      {
          RTFRun{"Plain default ", styleOf("", 12, false, false, false)},
          RTFRun{"Times bold", styleOf("Times New Roman", 14, true, false, false)},
          RTFRun{" italic\n", styleOf("Times New Roman", 14, false, true, false)},
          RTFRun{"under red", styleOf("Helvetica", 9.5, false, false, true, QColor(200, 10, 10))},
          RTFRun{" all\n\n", styleOf("Helvetica", 48, true, true, true, QColor(0, 0, 255))},
          RTFRun{"default again", styleOf("", 12, false, false, false, QColor(200, 10, 10))},
      },
      {A::Right, A::Center, A::Left, A::Justify});
  EXPECT_EQ(throughWriter(doc), doc);
  EXPECT_EQ(throughTextDocument(doc), doc);
  // The path a text takes when it is loaded, captured and then saved: the writer gets what
  // capture() made instead of the runs built by hand.
  EXPECT_EQ(throughWriter(throughTextDocument(doc)), doc);
}

TEST(RTFWriter, EmptyDocument) {
  const QByteArray written = RTFWriter::write(RTFDocument());
  EXPECT_TRUE(written.startsWith("{\\rtf1"));
  const RTFDocument back = RTFReader::read(written);
  EXPECT_TRUE(back.runs.empty());
  // The list itself is compared, since a document without any alignments would pass as equal to
  // this one.
  EXPECT_EQ(back.alignments, std::vector<RTFAlignment>{RTFAlignment::Left});

  // An empty paragraph keeps its alignment, even as the only one.
  const RTFDocument centred = styledDocument({}, {RTFAlignment::Center});
  EXPECT_EQ(throughWriter(centred), centred);
  // A QTextDocument has at least one block even when it is empty, and that block's format is what
  // carries the alignment here.
  EXPECT_EQ(throughTextDocument(centred), centred);

  QTextDocument text;
  // Text that must be gone after loading: loadRTF() replaces the content and does not append to
  // it.
  text.setPlainText("old content");
  RTFTextDocument::loadRTF(written, text);
  EXPECT_TRUE(text.isEmpty());
  // An empty text gives no run at all, not one run with an empty string; otherwise it would differ
  // from what the reader makes of an empty document.
  EXPECT_TRUE(RTFTextDocument::capture(text).runs.empty());
}

TEST(RTFWriter, NonAsciiTextAsUnicodeEscapes) {
  struct Case {
    QString text;
    QByteArray expected;  // a piece the output must hold
  };
  const Case cases[] = {
      {QStringLiteral("caf\u00E9 na\u00EFve \u00C6r\u00F8"), "caf\\u233?"},
      {QStringLiteral("\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8"), "\\u26085?"},
      {QStringLiteral("\uFFFD\u8FC2"), "\\u-3?\\u-28734?"},  // N above 32767 is written negative
      {QString::fromUcs4(U"smile \U0001F600 thumbs \U0001F44D\U0001F3FD"), "\\u-10179?\\u-8704?"},
      {QStringLiteral("nbsp\u00A0dash\u2014quote\u201C"), "\\u160?"},
      {QStringLiteral("soft\u2028break"), "\\u8232"},
      {QStringLiteral("controls \r \x01 \x7F"), "\\u13?"},
  };
  for (const Case& c : cases) {
    const RTFDocument doc = styledDocument({RTFRun{c.text, styleOf("", 12, false, false, false)}});
    const QByteArray written = RTFWriter::write(doc);
    EXPECT_TRUE(isAscii(written)) << written.constData();
    EXPECT_TRUE(written.contains(c.expected)) << written.constData();
    EXPECT_EQ(RTFReader::read(written), doc) << written.constData();
  }
  // Through a QTextDocument too (a "\r" would end a block there).
  const RTFDocument mixed = styledDocument(
      {RTFRun{QString::fromUcs4(U"\u00E9t\u00E9 \u65E5\u672C \U0001F600\n"), styleOf("", 12, false, false, false)},
       RTFRun{QString::fromUcs4(U"\U0001F44D\U0001F3FD\u2028\u00FC"), styleOf("", 12, true, false, false)}});
  // The newline belongs to the plain first run and the next paragraph starts bold, so capture()
  // has to give the paragraph break to the run before it.
  EXPECT_EQ(throughTextDocument(mixed), mixed);
  EXPECT_EQ(throughWriter(throughTextDocument(mixed)), mixed);
}

TEST(RTFWriter, SpecialCharactersAreEscaped) {
  // The text contains what would be RTF words and a group if it were written raw: "\par" would
  // split the paragraph and "{\b not bold}" would lose its braces.
  const QString text = QStringLiteral("a\\b{c}d \\par {\\b not bold}\t12 apples;  two spaces ");
  // The second run starts with a digit right after a style change; without a delimiter the 9 would
  // be read as the parameter of the word before it.
  const RTFDocument doc = styledDocument({RTFRun{text, styleOf("", 12, false, false, false)},
                                          RTFRun{"9 after a style", styleOf("", 12, true, false, false)}});
  const QByteArray written = RTFWriter::write(doc);
  // The space after \tab only ends the word. Without it "\tab12" would swallow the 12, while the
  // double space further on is text and has to stay double.
  EXPECT_TRUE(written.contains("a\\\\b\\{c\\}d \\\\par \\{\\\\b not bold\\}\\tab 12 apples;  two spaces "))
      << written.constData();
  EXPECT_EQ(RTFReader::read(written), doc) << written.constData();
}

TEST(RTFWriter, FontTableHoldsEveryNamedFontOnce) {
  // Runs a and d share a font and differ only in bold, so they share one entry. Run b names no
  // font and gets none.
  const RTFDocument doc = styledDocument({
      RTFRun{"a", styleOf("Caf\u00E9 {Sans}", 12, false, false, false)},
      RTFRun{"b", styleOf("", 12, false, false, false)},
      RTFRun{"c", styleOf(QStringLiteral("\u8FC2\u4F53"), 12, false, false, false)},
      RTFRun{"d", styleOf("Caf\u00E9 {Sans}", 12, true, false, false)},
  });
  const QByteArray written = RTFWriter::write(doc);
  // Entries are numbered from 1 in the order of first use, and \f0 is not declared. Names are
  // escaped like text, since a raw brace in "{Sans}" would upset the groups of the table.
  EXPECT_TRUE(written.contains("{\\fonttbl{\\f1\\fnil Caf\\u233? \\{Sans\\};}{\\f2\\fnil \\u-28734?\\u20307?;}}"))
      << written.constData();
  EXPECT_EQ(RTFReader::read(written), doc) << written.constData();
  // Colours likewise, once each, after the automatic colour.
  const RTFDocument colours = styledDocument({
      RTFRun{"r", styleOf("", 12, false, false, false, QColor(255, 0, 0))},
      RTFRun{"auto", styleOf("", 12, false, false, false)},
      RTFRun{"g", styleOf("", 12, false, false, false, QColor(0, 128, 0))},
      RTFRun{"r again", styleOf("", 12, true, false, false, QColor(255, 0, 0))},
  });
  const QByteArray withColours = RTFWriter::write(colours);
  // A colour's number is its place in the table. The leading ";" is the empty entry 0, the
  // automatic colour, which makes red 1 and green 2; without it red would become 0.
  EXPECT_TRUE(withColours.contains("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"))
      << withColours.constData();
  EXPECT_EQ(RTFReader::read(withColours), colours);
}

// Each thing the Format menu can do to a selection (and a colour), done
// through QTextCursor as the text area does it, survives writing the
// document as RTF and loading it into another QTextDocument.
TEST(RTFTextDocument, FormatMenuChangesRoundTrip) {
  struct Case {
    const char* name;
    std::function<void(QTextCursor&)> apply;  // on "world" selected in the first paragraph
    std::function<bool(const QTextCharFormat&, const QTextBlockFormat&)> holds;
  };
  // The format is captured by value because f is filled anew for the next case, long before the
  // stored function runs.
  auto charCase = [](const char* name, QTextCharFormat format, std::function<bool(const QTextCharFormat&)> holds) {
    return Case{name, [format](QTextCursor& c) { c.mergeCharFormat(format); },
                [holds](const QTextCharFormat& f, const QTextBlockFormat&) { return holds(f); }};
  };
  auto alignCase = [](const char* name, Qt::Alignment alignment) {
    return Case{name,
                [alignment](QTextCursor& c) {
                  // Only the alignment is set in this format, so merging it leaves the block's
                  // other properties as they were.
                  QTextBlockFormat f;
                  f.setAlignment(alignment);
                  c.mergeBlockFormat(f);
                },
                [alignment](const QTextCharFormat&, const QTextBlockFormat& b) { return b.alignment() == alignment; }};
  };
  std::vector<Case> cases;
  QTextCharFormat f;
  f.setFontFamilies({"DejaVu Serif"});
  cases.push_back(charCase("font", f, [](const QTextCharFormat& g) {
    return g.fontFamilies().toStringList() == QStringList{"DejaVu Serif"};
  }));
  // The sizes are whole or half points, which a double holds exactly; that is why the check can
  // use == after the trip through \fs, where 4.5 becomes 9 and comes back as 4.5.
  for (double size : {4.0, 4.5, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 14.0, 16.0, 18.0, 20.0, 24.0, 36.0, 48.0, 49.0}) {
    QTextCharFormat s;
    s.setFontPointSize(size);
    cases.push_back(charCase("size", s, [size](const QTextCharFormat& g) { return g.fontPointSize() == size; }));
  }
  // Starting from an empty format keeps each case to one property; a leftover family from the font
  // case would be merged along with the bold.
  f = QTextCharFormat();
  f.setFontWeight(QFont::Bold);
  cases.push_back(charCase("bold", f, [](const QTextCharFormat& g) { return g.fontWeight() == QFont::Bold; }));
  f = QTextCharFormat();
  f.setFontItalic(true);
  cases.push_back(charCase("italic", f, [](const QTextCharFormat& g) { return g.fontItalic(); }));
  f = QTextCharFormat();
  f.setFontUnderline(true);
  cases.push_back(charCase("underline", f, [](const QTextCharFormat& g) { return g.fontUnderline(); }));
  f = QTextCharFormat();
  f.setForeground(QColor(12, 34, 56));
  cases.push_back(
      charCase("colour", f, [](const QTextCharFormat& g) { return g.foreground().color() == QColor(12, 34, 56); }));
  cases.push_back(alignCase("align left", Qt::AlignLeft));
  cases.push_back(alignCase("align centre", Qt::AlignHCenter));
  cases.push_back(alignCase("align right", Qt::AlignRight));
  cases.push_back(alignCase("justify", Qt::AlignJustify));

  for (const Case& c : cases) {
    QTextDocument original;
    original.setPlainText(QStringLiteral("Hello world, caf\u00E9\nSecond paragraph"));
    QTextCursor cursor(&original);
    // "Hello " takes positions 0 to 5, so 6 to 11 selects exactly "world".
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    c.apply(cursor);

    const QByteArray rtf = RTFTextDocument::toRTF(original);
    QTextDocument loaded;
    RTFTextDocument::loadRTF(rtf, loaded);
    EXPECT_EQ(loaded.toPlainText(), original.toPlainText()) << c.name;
    // Comparing the captures covers the whole text, so a format that spread beyond "world" is
    // caught as well as one that was lost.
    EXPECT_EQ(RTFTextDocument::capture(loaded), RTFTextDocument::capture(original)) << c.name << '\n'
                                                                                    << rtf.constData();
    QTextCursor at(&loaded);
    // charFormat() gives the format of the character before the cursor. At 6 that would be the
    // space in front of "world"; at 8 it is the "o" inside it.
    at.setPosition(8);  // inside "world"
    EXPECT_TRUE(c.holds(at.charFormat(), at.blockFormat())) << c.name << '\n' << rtf.constData();
    // The second paragraph is untouched: left aligned, plain.
    const QTextBlock second = loaded.begin().next();
    EXPECT_EQ(second.blockFormat().alignment(), Qt::AlignLeft) << c.name;
  }
}

TEST(RTFTextDocument, LoadSetsFormatsAndBlocks) {
  QTextDocument text;
  text.setUndoRedoEnabled(true);
  // Three \par make four blocks, the third of them empty. \pard drops the centring and \plain the
  // character styles, so both are needed for a body without any of the title's formatting. \fs40
  // is 20 points.
  RTFTextDocument::loadRTF("{\\rtf1{\\fonttbl{\\f1 Courier;}}{\\colortbl;\\red0\\green0\\blue255;}"
                           "\\pard\\qc\\f1\\fs40\\b\\cf1 Title\\par\\pard\\plain body\\par\\par\\qj\\i last}",
                           text);
  ASSERT_EQ(text.blockCount(), 4);
  EXPECT_EQ(text.toPlainText(), "Title\nbody\n\nlast");
  EXPECT_FALSE(text.isUndoAvailable());  // loading is not an edit to undo
  EXPECT_TRUE(text.isUndoRedoEnabled());

  const QTextBlock title = text.begin();
  EXPECT_EQ(title.blockFormat().alignment(), Qt::AlignHCenter);
  const QTextCharFormat format = title.begin().fragment().charFormat();
  EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{"Courier"});
  EXPECT_EQ(format.fontPointSize(), 20.0);
  EXPECT_EQ(format.fontWeight(), QFont::Bold);
  EXPECT_EQ(format.foreground().color(), QColor(0, 0, 255));

  const QTextBlock body = title.next();
  EXPECT_EQ(body.blockFormat().alignment(), Qt::AlignLeft);
  const QTextCharFormat plain = body.begin().fragment().charFormat();
  EXPECT_NE(plain.fontWeight(), QFont::Bold);
  // The automatic colour leaves the foreground unset instead of storing black, so capture() can
  // tell the two apart.
  EXPECT_EQ(plain.foreground().style(), Qt::NoBrush);
  // The block after the body is the empty one, hence two steps to reach "last".
  EXPECT_EQ(body.next().next().blockFormat().alignment(), Qt::AlignJustify);
  EXPECT_TRUE(body.next().next().begin().fragment().charFormat().fontItalic());
}

TEST(RTFTextDocument, CaptureGivesTheStyleRunsOfTheWholeText) {
  QTextDocument text;
  QFont font("DejaVu Sans");
  font.setPointSizeF(10);
  // The default font is not part of any character format: its size is taken over into the captured
  // style, but its family is not, so the name stays empty.
  text.setDefaultFont(font);
  text.setPlainText("one two\nthree");
  RTFDocument doc = RTFTextDocument::capture(text);
  // One style: one run across the paragraphs, at the document's font size.
  ASSERT_EQ(doc.runs.size(), 1u);
  EXPECT_EQ(doc.runs[0].text, "one two\nthree");
  EXPECT_EQ(doc.runs[0].style.fontSize, 10.0);
  EXPECT_TRUE(doc.runs[0].style.fontName.isEmpty());

  QTextCursor cursor(&text);
  cursor.setPosition(4);
  cursor.setPosition(7, QTextCursor::KeepAnchor);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  cursor.mergeCharFormat(bold);
  // The earlier result is a snapshot and does not follow the edit, so the text is captured again.
  doc = RTFTextDocument::capture(text);
  ASSERT_EQ(doc.runs.size(), 3u);
  EXPECT_EQ(doc.runs[1].text, "two");
  EXPECT_TRUE(doc.runs[1].style.bold);
  // The selection ended before the paragraph break, so the break is not bold and opens the third
  // run.
  EXPECT_EQ(doc.runs[2].text, "\nthree");
}

TEST(RTFTextDocument, AlignmentMapping) {
  struct Case {
    Qt::Alignment qt;
    RTFAlignment rtf;
  };
  // Only the horizontal part counts: AlignCenter also holds a vertical flag, and AlignTop and
  // AlignAbsolute change nothing. With no flag at all the answer is left.
  const Case cases[] = {
      {Qt::AlignLeft, RTFAlignment::Left},
      {Qt::AlignRight, RTFAlignment::Right},
      {Qt::AlignHCenter, RTFAlignment::Center},
      {Qt::AlignJustify, RTFAlignment::Justify},
      {Qt::AlignCenter, RTFAlignment::Center},
      {Qt::AlignLeft | Qt::AlignAbsolute, RTFAlignment::Left},
      {Qt::AlignRight | Qt::AlignTop, RTFAlignment::Right},
      {Qt::Alignment(), RTFAlignment::Left},
  };
  for (const Case& c : cases) EXPECT_EQ(RTFTextDocument::alignment(c.qt), c.rtf) << int(c.qt);
  // Only this direction can give back what it started from; several Qt values map to one
  // RTFAlignment, so the reverse trip would lose flags.
  for (RTFAlignment a : {RTFAlignment::Left, RTFAlignment::Right, RTFAlignment::Center, RTFAlignment::Justify})
    EXPECT_EQ(RTFTextDocument::alignment(RTFTextDocument::qtAlignment(a)), a);
}
