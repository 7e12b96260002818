// Tests of the encoding guess, the classification of encodings, conversion
// to UTF-8 and the recognition of RTF, Base64, PDF and bytea hex values.
#include "util/Encodings.h"

#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Utilitaires;

namespace {

// Whether bytes need swapping depends on the machine running the test, so the expected flags are
// derived from its byte order and not written as fixed values.
constexpr bool kBigEndian = QSysInfo::ByteOrder == QSysInfo::BigEndian;

// Taking int lets values such as 0xFE stand in braces without a narrowing error, and appending one
// char at a time keeps zero bytes, at which a plain string literal would end.
QByteArray bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(char(v));
  return b;
}

}  // namespace

TEST(GuessEncoding, Table) {
  // Unchanged means the caller's flag must be left as it was. The other two name the kind of
  // machine on which the flag must become true: big-endian data needs swapping on a little-endian
  // machine, and the reverse.
  enum Swap { Unchanged, MachineIsLittle, MachineIsBig };
  struct Case {
    const char* name;
    QByteArray input;
    TextEncoding expected;
    Swap swap;
  };
  // Order matters among the marks: FF FE 00 00 begins with the UTF-16 mark FF FE, so the longer
  // one has to be tried first. Unmarked UTF-16 is accepted only with an even length and no
  // character above U+00FF, whereas unmarked UTF-32 may hold U+20AC. Among single-byte texts 8E
  // points to Mac Roman, E9 to Windows and 82 to DOS, and Mac Roman wins when 92 comes before 8E.
  const Case cases[] = {
      {"empty", QByteArray(), TextEncoding::ascii(), Unchanged},
      {"UTF-32BE mark", bytes({0x00, 0x00, 0xFE, 0xFF, 0, 0, 0, 0x41}), TextEncoding::utf32BE(), MachineIsLittle},
      {"UTF-32LE mark and more", bytes({0xFF, 0xFE, 0x00, 0x00, 0x41, 0, 0, 0}), TextEncoding::utf32LE(), MachineIsBig},
      {"UTF-16 mark alone", bytes({0xFF, 0xFE}), TextEncoding::utf16(), MachineIsBig},
      {"UTF-16BE mark", bytes({0xFE, 0xFF, 0x00, 0x41}), TextEncoding::utf16(), MachineIsLittle},
      {"UTF-8 mark, bad UTF-8 after", bytes({0xEF, 0xBB, 0xBF, 0xC3, 0x28}), TextEncoding::utf8(), Unchanged},
      {"UTF-16BE ASCII without mark", bytes({0x00, 0x41, 0x00, 0x42}), TextEncoding::ascii(), Unchanged},
      {"UTF-16BE without mark", bytes({0x00, 0xE9, 0x00, 0x41}), TextEncoding::utf16BE(), MachineIsLittle},
      {"UTF-16LE without mark", bytes({0xE9, 0x00, 0x41, 0x00}), TextEncoding::utf16LE(), MachineIsBig},
      {"odd length", bytes({0xE9, 0x00, 0x41}), TextEncoding::windowsANSI(), Unchanged},
      {"above U+00FF", bytes({0x20, 0xAC, 0x00, 0x41}), TextEncoding::systemDefault(), Unchanged},
      {"UTF-32LE without mark", bytes({0xE9, 0, 0, 0, 0x41, 0, 0, 0, 0xAC, 0x20, 0, 0}), TextEncoding::utf32LE(),
       MachineIsBig},
      {"UTF-32BE without mark", bytes({0, 0, 0, 0xE9, 0, 0x01, 0xF6, 0x00}), TextEncoding::utf32BE(), MachineIsLittle},
      {"UTF-8", bytes({0xC3, 0xA9}), TextEncoding::utf8(), Unchanged},
      {"cut UTF-8", bytes({0xC3}), TextEncoding::systemDefault(), Unchanged},
      // The decoder refuses an encoded surrogate, so the guess must not say UTF-8.
      {"surrogate in UTF-8 form", bytes({0xED, 0xA0, 0x80}), TextEncoding::systemDefault(), Unchanged},
      {"low surrogate in UTF-8 form, then text", QByteArray::fromHex("edbbbe776f7264"), TextEncoding::systemDefault(),
       Unchanged},
      {"last code point before the surrogates", bytes({0xED, 0x9F, 0xBF}), TextEncoding::utf8(), Unchanged},
      {"overlong", bytes({0xC0, 0x80}), TextEncoding::systemDefault(), Unchanged},
      {"four bytes", bytes({0xF0, 0x9F, 0x98, 0x80}), TextEncoding::utf8(), Unchanged},
      {"F4 above the last plane", bytes({0xF4, 0x90, 0x80, 0x80}), TextEncoding::systemDefault(), Unchanged},
      {"Mac Roman", bytes({0x8E}), TextEncoding::macRoman(), Unchanged},
      {"Windows ANSI", bytes({0xE9}), TextEncoding::windowsANSI(), Unchanged},
      {"DOS", bytes({0x82}), TextEncoding::dosLatinUS(), Unchanged},
      {"Mac Roman first", bytes({0x92, 0x8E}), TextEncoding::macRoman(), Unchanged},
  };
  for (const Case& c : cases) {
    // Both starting values are needed: from false alone, a flag left untouched could not be told
    // from one set to false.
    for (bool initial : {false, true}) {
      bool swap = initial;
      EXPECT_EQ(GuessEncoding(c.input, swap), c.expected) << c.name;
      const bool expectedSwap = c.swap == Unchanged ? initial : (c.swap == MachineIsLittle ? !kBigEndian : kBigEndian);
      EXPECT_EQ(swap, expectedSwap) << c.name << " starting " << initial;
    }
    // The form without a flag must come to the same guess.
    EXPECT_EQ(GuessEncoding(c.input), c.expected) << c.name;
    // Without a byte-order mark, a UTF-8 guess is one the decoder takes.
    bool decoded = false;
    // A marked text is exempt from the check below, because the mark alone decides: the row with
    // C3 28 after its mark is guessed as UTF-8 although those bytes are malformed.
    c.expected.decode(c.input, &decoded);
    if (c.expected == TextEncoding::utf8() && !c.input.startsWith("\xEF\xBB\xBF"))
      EXPECT_TRUE(decoded) << c.name << ": guessed UTF-8, which does not decode";
  }
  // Since the two are equal, the rows that expect the system default are in effect compared with
  // Windows ANSI.
  EXPECT_EQ(TextEncoding::systemDefault(), TextEncoding::windowsANSI());
}

TEST(GuessEncoding, TheGuessDecodesTheTextRight) {
  // The accents are needed, because pure ASCII would be guessed as ASCII. Both letters also lie
  // below U+0100, without which unmarked UTF-16 would not be recognised.
  const QString text = QStringLiteral("Caf\u00E9 cr\u00E8me");
  for (const TextEncoding& encoding :
       {TextEncoding::utf16BE(), TextEncoding::utf16LE(), TextEncoding::utf32BE(), TextEncoding::utf32LE(),
        TextEncoding::utf8(), TextEncoding::macRoman(), TextEncoding::windowsANSI()}) {
    // The encoded bytes carry no mark, so the guess rests on their pattern alone.
    const QByteArray raw = encoding.encode(text);
    EXPECT_EQ(GuessEncoding(raw).decode(raw), text) << encoding.name().constData();
  }
  // With marks, in either order, the plain UTF-16 and UTF-32 read the mark.
  const QByteArray be = QByteArray("\xFE\xFF", 2) + TextEncoding::utf16BE().encode(text);
  // For marked text the guess is plain UTF-16, which names no byte order, so decode has to take
  // the order from the mark and then leave the mark out of the text.
  const QByteArray le = QByteArray("\xFF\xFE", 2) + TextEncoding::utf16LE().encode(text);
  EXPECT_EQ(GuessEncoding(be).decode(be), text);
  EXPECT_EQ(GuessEncoding(le).decode(le), text);
  // The length 4 must be given: the literal holds zero bytes, and without it the array would end
  // after FF FE, which is the UTF-16 mark.
  const QByteArray le32 = QByteArray("\xFF\xFE\0\0", 4) + TextEncoding::utf32LE().encode(text);
  EXPECT_EQ(GuessEncoding(le32).decode(le32), text);
  const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
  EXPECT_EQ(GuessEncoding(utf8).decode(utf8), text);
  // Only the mark goes: a zero-width no-break space after it is the text's.
  const QString nbsp(QChar(0xFEFF));
  EXPECT_EQ(TextEncoding::utf8().decode(QByteArray("\xEF\xBB\xBF") + (nbsp + text).toUtf8()), nbsp + text);
  // The first of the two encoded U+FEFF characters serves as the mark, so two go in and one comes
  // out.
  EXPECT_EQ(TextEncoding::utf16LE().decode(TextEncoding::utf16LE().encode(nbsp + nbsp + text)), nbsp + text);
}

TEST(Encodings, UsesMultiByteChars) {
  // No encoding at all is treated as one byte per character.
  EXPECT_EQ(UsesMultiByteChars(TextEncoding()), EncodingUsesMultiByte::SingleByte);
  EXPECT_EQ(UsesMultiByteChars(TextEncoding::utf8()), EncodingUsesMultiByte::VariableMultiByte);
  // A question about no encoding leaves the cache alone: still UTF-8's answer.
  EXPECT_EQ(UsesMultiByteChars(TextEncoding::utf8()), EncodingUsesMultiByte::VariableMultiByte);
  // UTF-16 counts as always multi-byte, though its characters vary in length, because even an
  // ASCII letter takes two bytes.
  for (const TextEncoding& e : {TextEncoding::utf16(), TextEncoding::utf16BE(), TextEncoding::utf16LE(),
                                TextEncoding::utf32(), TextEncoding::utf32BE(), TextEncoding::utf32LE()})
    EXPECT_EQ(UsesMultiByteChars(e), EncodingUsesMultiByte::AlwaysMultiByte) << e.name().constData();
  for (const TextEncoding& e : {TextEncoding::ascii(), TextEncoding::macRoman(), TextEncoding::windowsANSI(),
                                TextEncoding::windowsLatin2(), TextEncoding::windowsLatin5(), TextEncoding::isoLatin(1),
                                TextEncoding::isoLatin(9), TextEncoding::isoLatinHebrew(), TextEncoding::dosLatinUS()})
    EXPECT_EQ(UsesMultiByteChars(e), EncodingUsesMultiByte::SingleByte) << e.name().constData();
  // Encodings outside the list are probed.
  EXPECT_EQ(UsesMultiByteChars(TextEncoding("GB18030")), EncodingUsesMultiByte::VariableMultiByte);
  // GB18030 above keeps ASCII in one byte and uses more for the rest, while KOI8-R has a single
  // byte for each character.
  EXPECT_EQ(UsesMultiByteChars(TextEncoding("KOI8-R")), EncodingUsesMultiByte::SingleByte);
  // The question is put twice so that a remembered answer is held to the same value as a fresh
  // one.
  EXPECT_EQ(UsesMultiByteChars(TextEncoding("UCS-2BE")), EncodingUsesMultiByte::AlwaysMultiByte);
  EXPECT_EQ(UsesMultiByteChars(TextEncoding("UCS-2BE")), EncodingUsesMultiByte::AlwaysMultiByte);
  EXPECT_EQ(UTF32Encoding(), TextEncoding::utf32());
  // A number that isoLatin does not serve gives the empty encoding, not an error.
  EXPECT_EQ(TextEncoding::isoLatin(10), TextEncoding());
}

TEST(Encodings, HasMultiByteChars) {
  const QString accented = QStringLiteral("\u00E9t\u00E9");
  // One byte cannot hold a UTF-16 character, and the lone lead byte C3 in the next line is no
  // complete UTF-8 one, so both answers are false.
  EXPECT_FALSE(HasMultiByteChars(EncodedText("a", TextEncoding::utf16())));
  EXPECT_FALSE(HasMultiByteChars(EncodedText("\xC3", TextEncoding::utf8())));
  EXPECT_TRUE(HasMultiByteChars(EncodedText::fromString(accented, TextEncoding::utf8())));
  EXPECT_FALSE(HasMultiByteChars(EncodedText::fromString("plain", TextEncoding::utf8())));
  // The letter is plain ASCII, but in UTF-16 it fills two bytes, and that is what counts.
  EXPECT_TRUE(HasMultiByteChars(EncodedText::fromString("a", TextEncoding::utf16LE())));
  EXPECT_FALSE(HasMultiByteChars(EncodedText::fromString(accented, TextEncoding::windowsANSI())));
  EXPECT_FALSE(HasMultiByteChars(EncodedText("\xC3\xA9", TextEncoding())));
  // These are five bytes but three characters; with no encoding, as in the next line, the bytes
  // themselves are counted.
  EXPECT_EQ(EncodedText::fromString(accented, TextEncoding::utf8()).characterLength(), 3);
  EXPECT_EQ(EncodedText("\xC3\xA9", TextEncoding()).characterLength(), 2);
}

TEST(Encodings, ToUTF8) {
  EXPECT_EQ(ToUTF8(EncodedText("\x8E", TextEncoding::macRoman())).bytes, QByteArray("\xC3\xA9"));
  // The length keeps the final zero, which is the high byte of U+00E9 and would be lost at the end
  // of the literal. The mark must not appear in the result.
  EXPECT_EQ(ToUTF8(EncodedText(QByteArray("\xFF\xFE\xE9\x00", 4), TextEncoding::utf16())).bytes,
            QByteArray("\xC3\xA9"));
  // With no encoding there is nothing to convert from: the bytes pass through unchanged and are
  // merely labelled UTF-8, even E9, which is not valid UTF-8 on its own.
  const EncodedText none = ToUTF8(EncodedText("\xE9", TextEncoding()));
  EXPECT_EQ(none.bytes, QByteArray("\xE9"));
  EXPECT_EQ(none.encoding, TextEncoding::utf8());
  // Encodings compare equal across spellings of their names.
  EXPECT_EQ(TextEncoding("utf8"), TextEncoding::utf8());
  EXPECT_EQ(TextEncoding("windows-1252"), TextEncoding::windowsANSI());
  EXPECT_EQ(TextEncoding::macRoman().displayName(), "Mac Roman");
}

TEST(TextKinds, RTFAndBase64AndPdfAndBytea) {
  EXPECT_FALSE(IsRTFText(QString()));
  EXPECT_TRUE(IsRTFText(QStringLiteral("{\\rtf1\\ansi hi}")));
  EXPECT_FALSE(IsRTFText(QStringLiteral("{\\RTF1")));
  EXPECT_TRUE(IsRTFText(QByteArray("{\\rtf1")));

  EXPECT_FALSE(canBeBase64(QByteArray()));
  // RTF passes although its braces and backslash are not Base64 characters, so a true answer does
  // not mean that the bytes will decode.
  EXPECT_TRUE(canBeBase64(QByteArray("{\\rtf1 anything")));
  QByteArray twenty(20, 'A');
  twenty[19] = char(123);
  EXPECT_TRUE(canBeBase64(twenty));  // 123 passes
  twenty[19] = char(124);
  EXPECT_FALSE(canBeBase64(twenty));
  // Offsets 0 to 20 are examined: the bad byte here is at offset 20 and counts, while the one in
  // the next line is at 21.
  EXPECT_FALSE(canBeBase64(QByteArray(20, 'A') + char(124)));
  EXPECT_TRUE(canBeBase64(QByteArray(21, 'A') + char(200)));  // offset 21 no longer matters
  // A text shorter than that range is checked to its end.
  EXPECT_FALSE(canBeBase64(QByteArray(5, 'A') + char(0xE9)));

  // In memory the marker must stand at the very start and in capitals; the test on files further
  // down ignores case.
  EXPECT_TRUE(canBePDF(QByteArray("%PDF-1.4")));
  EXPECT_FALSE(canBePDF(QByteArray(" %PDF-1.4")));
  EXPECT_FALSE(canBePDF(QByteArray("%pdf-1.4")));

  EXPECT_TRUE(canBePostgresByteaHex(QByteArray("\\x89504e")));
  EXPECT_FALSE(canBePostgresByteaHex(QByteArray("\\X89504e")));
  EXPECT_FALSE(canBePostgresByteaHex(QString()));

  // Code 92 is the curly apostrophe of Windows-1252 and becomes a plain one, while other escapes
  // such as e9 stay as written.
  EXPECT_EQ(RTFFriendlyString(QStringLiteral("it\\'92s")), "it's");
  EXPECT_EQ(RTFFriendlyString(QStringLiteral("caf\\'e9")), QStringLiteral("caf\\'e9"));
}

TEST(TextKinds, PdfFileTestReadsFiveBytesIgnoringCase) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The content is flushed when f is destroyed on return, which is before canBePDF opens the file.
  auto write = [&](const QString& name, const QByteArray& content) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return QFileInfo(f.fileName());
  };
  EXPECT_TRUE(canBePDF(write("a.pdf", "%PDF-1.7\n...")));
  EXPECT_TRUE(canBePDF(write("b.pdf", "%pdf-")));
  // Four bytes are fewer than the marker needs, so a short read must give false.
  EXPECT_FALSE(canBePDF(write("c.pdf", "%PDF")));
  EXPECT_FALSE(canBePDF(write("d.txt", "hello world")));
  EXPECT_FALSE(canBePDF(QFileInfo(dir.filePath("missing.pdf"))));
}

TEST(TextKinds, RTFtoTextGivesTheVisibleText) {
  // Without the RTF opening the text comes back untouched, its \par included.
  EXPECT_EQ(RTFtoText(QStringLiteral("plain \\par text")), QStringLiteral("plain \\par text"));
  // The font table must leave no trace, the escape becomes its letter and \par becomes a line
  // break.
  EXPECT_EQ(RTFtoText(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0 Caf\\'e9\\par Two}")),
            QStringLiteral("Caf\u00E9\nTwo"));
  EXPECT_EQ(RTFtoText(QByteArray("{\\rtf1 a\\'e9}")), QStringLiteral("a\u00E9"));
  // Bytes that are not RTF are read as UTF-8.
  EXPECT_EQ(RTFtoText(QByteArray("caf\xC3\xA9")), QStringLiteral("caf\u00E9"));
}
