// The guess of an import file's encoding and separators, through the
// window's SearchInputEncodings: the codes and record text found, the popup
// item shown and the encoding label, for one table of small files; then the
// presets, the label texts and the reading of a file cut in blocks.
#include "ImportTestSupport.h"

#include "db/engine/SQLiteDatabase.h"
#include "import/SourceExploration.h"
#include "platform/TextCodec.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <array>
#include <map>

namespace {

using namespace importtest;
using namespace qrximport;

QByteArray encoded(const QString& text, const char* encoding) {
  return platform::TextCodec::convert(text.toUtf8(), "UTF-8", encoding).bytes;
}

const QByteArray kUtf16BEMark("\xFE\xFF", 2), kUtf16LEMark("\xFF\xFE", 2);
const QByteArray kUtf32BEMark("\x00\x00\xFE\xFF", 4), kUtf32LEMark("\xFF\xFE\x00\x00", 4);

struct GuessCase {
  const char* name;
  QByteArray bytes;
  qint64 field, record;
  QString recordText;
  int item;
  const char* label;
};

std::vector<GuessCase> guessCases() {
  const QString accented = q("Caf\u00e9\tb\tc\r1\t2\t3\r");  // a letter outside ASCII
  const QByteArray asciiStart = QByteArray(12000, 'x') + "\t1\r";
  return {
      {"TabCR", "a\tb\tc\r1\t2\t3\r", 9, 13, q("\r"), 0, "ASCII"},
      {"TabCRLF", "a\tb\tc\r\n1\t2\t3\r\n", 9, 13, q("\r\n"), 6, "ASCII"},
      {"TabLF", "a\tb\tc\n1\t2\t3\n", 9, 10, q("\n"), 3, "ASCII"},
      {"CommasCR", "a,b,c\r1,2,3\r", ',', 13, q("\r"), 1, "ASCII"},
      {"SemicolonsCRLF", "a;b;c\r\n1;2;3\r\n", ';', 13, q("\r\n"), 5, "ASCII"},
      {"SemicolonsCR", "a;b;c\r1;2;3\r", ';', 13, q("\r"), 4, "ASCII"},
      {"CommasCRLF", "a,b,c\r\n1,2,3\r\n", ',', 13, q("\r\n"), 9, "ASCII"},
      // As many separators as line ends: the line end still ends the
      // records. Two candidates that part the lines alike: Tab before ";"
      // before ",".
      {"TabAsManyAsCR", "a\tb\r1\t2\r", 9, 13, q("\r"), 0, "ASCII"},
      {"CommasAsManyAsCR", "a,b\r1,2\r", ',', 13, q("\r"), 1, "ASCII"},
      {"TieCommaSemicolon", "a,b;c,d;e\r", ';', 13, q("\r"), 4, "ASCII"},
      // One value a line, no separator to guess: one column, cut at its
      // line ends (CR without any), the fields at Tab.
      {"OneColumnCR", "a\rb\rc\r", 9, 13, q("\r"), 0, "ASCII"},
      {"OneColumnLF", "a b\nc\n", 9, 10, q("\n"), 3, "ASCII"},
      {"OneColumnCRLF", "a\r\nb\r\nc", 9, 13, q("\r\n"), 6, "ASCII"},
      {"OneColumnOneLine", "abc", 9, 13, q("\r"), 0, "ASCII"},
      {"OneColumnUtf16", kUtf16LEMark + encoded(q("\u00e9\r\nb\r\n"), "UTF-16LE"), 9, 13, q("\r\n"), 6, "UTF16"},
      {"Empty", "", 9, 13, q("\r"), 0, "ASCII"},
      {"Utf8Mark", "\xEF\xBB\xBF" + accented.toUtf8(), 9, 13, q("\r"), 0, "UTF8"},
      {"Utf8", accented.toUtf8(), 9, 13, q("\r"), 0, "UTF8"},
      // Counted in characters: the zero bytes of UTF-16 and UTF-32 count
      // for nothing.
      {"Utf16BEMark", kUtf16BEMark + encoded(accented, "UTF-16BE"), 9, 13, q("\r"), 0, "UTF16"},
      {"Utf16LEMark", kUtf16LEMark + encoded(accented, "UTF-16LE"), 9, 13, q("\r"), 0, "UTF16"},
      {"Utf16BE", encoded(accented, "UTF-16BE"), 9, 13, q("\r"), 0, "UTF16 Big Endian"},
      {"Utf16LE", encoded(accented, "UTF-16LE"), 9, 13, q("\r"), 0, "UTF16 Little Endian"},
      {"Utf32BEMark", kUtf32BEMark + encoded(accented, "UTF-32BE"), 9, 13, q("\r"), 0, "UTF32 Big Endian"},
      {"Utf32LEMark", kUtf32LEMark + encoded(accented, "UTF-32LE"), 9, 13, q("\r"), 0, "UTF32 Little Endian"},
      {"Utf32BE", encoded(accented, "UTF-32BE"), 9, 13, q("\r"), 0, "UTF32 Big Endian"},
      {"Utf32LE", encoded(accented, "UTF-32LE"), 9, 13, q("\r"), 0, "UTF32 Little Endian"},
      {"MacRoman", "Caf\x8E\tb\r1\t2\r", 9, 13, q("\r"), 0, "Mac OS Roman"},
      {"WindowsAnsi", "Caf\xE9\tb\r1\t2\r", 9, 13, q("\r"), 0, "Windows ANSI"},
      {"Dos", "Caf\x82\tb\r1\t2\r", 9, 13, q("\r"), 0, "DOS (IBM437)"},
      // The first 10000 bytes say ASCII; the whole file says otherwise.
      {"AsciiStartLaterUtf8", asciiStart + q("\u00e9\t2\r").toUtf8(), 9, 13, q("\r"), 0, "UTF8"},
      {"AsciiStartLaterWindows", asciiStart + "\xE9\t2\r", 9, 13, q("\r"), 0, "Windows ANSI"},
      // A broken UTF-8 sequence after a valid start with no tell-tale byte:
      // the system default, which cannot read 0x81, gives way to Latin-1.
      {"BrokenUtf8", q("\u00e9\t1\r").toUtf8() + QByteArray(10000, 'x') + "\x81\t2\r", 9, 13, q("\r"), 0,
       "Unknown Text Encoding"},
  };
}

using ImportGuess = ImportFixture;

TEST_P(ImportGuess, EachFileGivesItsSeparatorsPopupItemAndEncodingLabel) {
  for (const GuessCase& c : guessCases()) {
    SCOPED_TRACE(c.name);
    WindowImportTabuledText window;
    window.inputFile = writeBytes(q(c.name), c.bytes);
    window.SearchInputEncodings();
    const Separators found = window.separators();
    EXPECT_EQ(found.field, c.field);
    EXPECT_EQ(found.record, c.record);
    EXPECT_EQ(found.recordText, c.recordText);
    EXPECT_EQ(window.PopupMenuSeparators()->currentIndex(), c.item);
    EXPECT_EQ(window.LabelEncodage()->text(), q(c.label));
    // Showing the guess explores nothing and asks nothing.
    EXPECT_EQ(window.mSourceDB, nullptr);
    EXPECT_TRUE(dialogs().shownTexts().isEmpty());
  }
}

// The guess on every byte of a file is made block by block: the same guess
// as on all the bytes at once, however they are cut.
TEST(ImportGuessInPieces, GivesTheGuessOfTheWholeBytes) {
  for (const GuessCase& c : guessCases()) {
    SCOPED_TRACE(c.name);
    for (qsizetype piece : {1, 3, 4096}) {
      Utilitaires::EncodingGuesser guesser;
      for (qsizetype at = 0; at < c.bytes.size(); at += piece) guesser.add(c.bytes.mid(at, piece));
      EXPECT_EQ(guesser.result(), Utilitaires::GuessEncoding(c.bytes));
    }
  }
}

TEST_P(ImportGuess, TheFallbackEncodingReadsEveryByteWithoutReplacement) {
  const QString path = writeBytes(q("broken.txt"),
                                  q("\u00e9\t1\r").toUtf8() + QByteArray(10000, 'x') + "\x81\x9D\t2\r");
  const FileSurvey survey = surveyFile(path);
  ASSERT_TRUE(survey.status.ok());
  QByteArray text;
  ASSERT_TRUE(readDecoded(path, survey.encoding, [&](const char* utf8, qsizetype size) {
                text.append(utf8, size);
                return true;
              }).ok());
  EXPECT_FALSE(QString::fromUtf8(text).contains(QChar(0xFFFD)));
  EXPECT_TRUE(QString::fromUtf8(text).endsWith(q("\u0081\u009D\t2\r")));
}

TEST_P(ImportGuess, AHeadCutInsideAUtf8CharacterStillReadsAsUtf8) {
  // The 10000th byte is the first of a two-byte letter: cut there, the
  // head would not be UTF-8, and Windows ANSI reads the whole file too.
  const QByteArray bytes = q("\u00e9").toUtf8() + QByteArray(9997, 'x') + q("\u00e9\t1\r").toUtf8();
  EXPECT_EQ(surveyFile(writeBytes(q("cut.txt"), bytes)).encoding, Utilitaires::TextEncoding::utf8());
}

TEST_P(ImportGuess, AFileThatCannotBeReadLeavesTheEncodingUnknown) {
  WindowImportTabuledText window;
  window.inputFile = dir.filePath(q("missing.txt"));
  window.SearchInputEncodings();
  EXPECT_TRUE(window.inputFileEncodings.isNull());
  EXPECT_EQ(window.LabelEncodage()->text(), q("Unknown Text Encoding"));
  EXPECT_EQ(window.separators(), (Separators{9, 13, QString()}));
}

TEST(ImportPresets, EachItemHasItsSeparatorsAndShowsAgainAsItself) {
  // The six offered from the start, then the other pairs of a field
  // separator and a line end, then "Manual…".
  struct Row {
    int item;
    Separators separators;
    int shownAs;
  };
  const std::vector<Row> rows = {
      {0, {9, 13, q("\r")}, 0},     {1, {',', 13, q("\r")}, 1},  {2, {1, 2, QString(QChar(2))}, 2},
      {3, {9, 10, q("\n")}, 3},     {4, {';', 13, q("\r")}, 4},  {5, {';', 13, q("\r\n")}, 5},
      {6, {9, 13, q("\r\n")}, 6},   {7, {';', 10, q("\n")}, 7},  {8, {',', 10, q("\n")}, 8},
      {9, {',', 13, q("\r\n")}, 9}, {10, {0, 0, QString()}, -1},
  };
  ASSERT_EQ(WindowImportTabuledText::separatorPresets().size(), qsizetype(rows.size()));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.item);
    ASSERT_TRUE(presetSeparators(row.item).has_value());
    EXPECT_EQ(*presetSeparators(row.item), row.separators);
    EXPECT_EQ(presetItemFor(row.separators), row.shownAs);
  }
  EXPECT_FALSE(presetSeparators(11).has_value());
  EXPECT_FALSE(presetSeparators(-1).has_value());
  // Told by the field separator and the record text, whatever code the
  // separators keep: an empty text is CR.
  EXPECT_EQ(presetItemFor({9, 10, q("\r\n")}), 6);
  EXPECT_EQ(presetItemFor({';', 10, q("\r\n")}), 5);
  EXPECT_EQ(presetItemFor({9, 13, QString()}), 0);
  EXPECT_EQ(presetItemFor({'|', 13, q("\r")}), -1);
}

TEST(ImportLabels, CountsAndStatementReadAsTheWindowShowsThem) {
  EXPECT_EQ(countLabel(3, WindowImportTabuledText::kFields()), q("3  Fields"));
  EXPECT_EQ(countLabel(12, WindowImportTabuledText::kRecords()), q("12  Records"));
  EXPECT_EQ(createSourceStatement(3), q("create table source ( id integer not null, field1 text , field2 text , "
                                        "field3 text , primary key(id));"));
  EXPECT_EQ(encodingLabel(Utilitaires::TextEncoding(), q("?")), q("?"));
  EXPECT_EQ(encodingLabel(Utilitaires::TextEncoding::isoLatin(1), q("?")), q("?"));
}

// Records and fields come out the same however the decoded text is cut
// into pieces, a two-character separator or a character split included.
TEST(ImportReading, BlocksOfAnySizeGiveTheSameRecords) {
  const QString text = q("\u00e9a;b\r\n\r\nc;;d;\r\n\u20ac\U0001F600;x\r");
  const QByteArray utf16 = kUtf16LEMark + encoded(text, "UTF-16LE");
  QTemporaryDir dir;
  const QString path = dir.filePath(q("f.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(utf16);
  file.close();
  const QStringList expected = text.split(q("\r\n"));
  for (qint64 block : {1, 2, 3, 5, 7, 4096}) {
    SCOPED_TRACE(block);
    QStringList records;
    RecordCutter cutter(QByteArray("\r\n"));
    const auto take = [&](const char* utf8, qsizetype size) {
      records << QString::fromUtf8(utf8, size);
      return true;
    };
    ASSERT_TRUE(readDecoded(
                    path, Utilitaires::TextEncoding::utf16(),
                    [&](const char* utf8, qsizetype size) { return cutter.feed(utf8, size, take); }, block)
                    .ok());
    cutter.finish(take);
    EXPECT_EQ(records, expected);
  }
}

// A separator ends the record before it: the last one of a text starts no
// record after it. The counts of the survey and the cut agree.
TEST(ImportReading, AFinalSeparatorEndsTheLastRecordAndStartsNone) {
  struct Case {
    QByteArray text;
    QString recordText;  // the record separator, one or two characters
    qint64 records;
  };
  const std::vector<Case> cases = {
      {"h\t1\na\t2\nb\t3\nc\t4\n", q("\n"), 4},  // a header and three rows
      {"h\t1\na\t2\nb\t3\nc\t4", q("\n"), 4},    // the same without the last line end
      {"a\r\nb\r\n", q("\r\n"), 2},
      {"a\r\nb\r", q("\r\n"), 2},  // a last CR that is not the separator
      {"a\n\n", q("\n"), 2},       // an empty line is an empty record
      {"\n", q("\n"), 1},
      {"", q("\n"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    Separators separators{9, c.recordText.at(0).unicode(), c.recordText};
    SeparatorCounts counts;
    counts.add(c.text);
    EXPECT_EQ(recordCount(counts, separators), c.records);
    qint64 cut = 0;
    RecordCutter cutter(separators);
    const auto take = [&cut](const char*, qsizetype) { return ++cut > 0; };
    cutter.feed(c.text.constData(), c.text.size(), take);
    cutter.finish(take);
    EXPECT_EQ(cut, c.records);
  }
}

TEST(ImportReading, ABrokenOrUnfinishedCharacterStopsTheReadWithItsOffset) {
  platform::IncrementalDecoder broken("UTF-8");
  QByteArray out;
  EXPECT_TRUE(broken.feed("ab\xC3", 3, out));
  EXPECT_FALSE(broken.feed("(", 1, out));
  EXPECT_EQ(broken.errorOffset(), 2);
  platform::IncrementalDecoder unfinished("UTF-16LE");
  EXPECT_TRUE(unfinished.feed("a\x00"
                              "b",
                              3, out));
  EXPECT_FALSE(unfinished.finish(out));
  EXPECT_FALSE(platform::IncrementalDecoder("NO-SUCH-ENCODING").isValid());
  platform::IncrementalDecoder ascii("ASCII");
  QByteArray text;
  EXPECT_TRUE(ascii.feed("ab", 2, text));
  EXPECT_FALSE(ascii.feed("c\xE9"
                          "d",
                          3, text));
  EXPECT_EQ(ascii.errorOffset(), 3);
  EXPECT_EQ(text, QByteArray("abc"));
}

// UTF-8 and ASCII are read without a conversion: whatever the blocks,
// the text, the stop and its offset are those of iconv reading the bytes
// whole. Long ASCII runs take the eight-bytes-at-a-time check.
TEST(ImportReading, Utf8AndAsciiReadInPlaceAsIconvReadsThem) {
  const QByteArray run(40, 'x');
  struct Case {
    const char* name;
    const char* encoding;
    QByteArray bytes;
  } cases[] = {
      {"mixed widths", "UTF-8", run + "\xC3\xA9;\xE2\x82\xAC\t\xF0\x9F\x98\x80\r" + run + "\xF4\x8F\xBF\xBF"},
      {"a mark first", "UTF-8", "\xEF\xBB\xBF" + run + "\xC3\xA9"},
      {"overlong", "UTF-8", run + "\xC0\x80" + run},
      {"surrogate", "UTF-8", run + "\xED\xA0\x80" + run},
      {"above U+10FFFF", "UTF-8", run + "\xF4\x90\x80\x80" + run},
      {"a lead no character has", "UTF-8", run + "\xF5\x80\x80\x80" + run},
      {"a lone continuation", "UTF-8", run + "\x80" + run},
      {"cut at the end", "UTF-8", run + "\xE2\x82"},
      {"ASCII", "ASCII", run + "\t;\r" + run},
      {"ASCII with a high byte", "ASCII", run + "\xE9" + run},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath(q("f.txt"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.bytes);
    file.close();
    const platform::ConversionResult whole = platform::TextCodec::convert(c.bytes, c.encoding, "UTF-8");
    QByteArray expected = whole.bytes;
    if (expected.startsWith("\xEF\xBB\xBF")) expected.remove(0, 3);
    const Utilitaires::TextEncoding encoding = qstrcmp(c.encoding, "ASCII") == 0 ? Utilitaires::TextEncoding::ascii()
                                                                                 : Utilitaires::TextEncoding::utf8();
    for (qint64 block : {4, 5, 7, 9, 16, 4096}) {
      SCOPED_TRACE(block);
      QByteArray text;
      const ReadStatus read = readDecoded(
          path, encoding,
          [&](const char* utf8, qsizetype size) {
            text.append(utf8, size);
            return true;
          },
          block);
      EXPECT_EQ(read.ok(), whole.ok);
      if (whole.ok) {
        EXPECT_EQ(text, expected);
      } else {
        EXPECT_EQ(read.code, ReadStatus::CannotDecode);
        EXPECT_TRUE(read.reason.contains(q("byte %1").arg(whole.errorOffset))) << qPrintable(read.reason);
        EXPECT_TRUE(expected.startsWith(text));
      }
    }
  }
}

// The separator counts of a text fed in pieces of any size are those of
// a count byte by byte: each control character, each pair of two side by
// side, commas past what a small tally holds, semicolons.
TEST(ImportGuessCounts, PiecesOfAnySizeCountAsAByteByByteCount) {
  QByteArray text;
  const char alphabet[] = {'a', 'b', ',', ';', '\t', '\r', '\n', '\x01', '\x1D', '\x1E', ' ', '\xC3', '\xA9'};
  quint32 r = 12345;
  for (int i = 0; i < 3000; ++i) {
    r = r * 1103515245 + 12345;
    text += alphabet[(r >> 16) % sizeof alphabet];
  }
  text += QByteArray(5000, ',') + "\r\n\t" + QByteArray(300, ';') + '\n';
  std::array<qint64, 30> controls{};
  std::map<std::pair<int, int>, qint64> pairs;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const uchar c = uchar(text.at(i));
    if (c >= 30) continue;
    ++controls[c];
    const uchar before = i > 0 ? uchar(text.at(i - 1)) : 255;
    if (before < 30 && before != c) ++pairs[{before, c}];
  }
  for (qsizetype piece : {1, 3, 15, 16, 17, 100, 4099, 100000}) {
    SCOPED_TRACE(piece);
    SeparatorCounts counts;
    for (qsizetype at = 0; at < text.size(); at += piece) counts.add(text.mid(at, piece));
    EXPECT_EQ(counts.bytes(), text.size());
    EXPECT_EQ(counts.commas(), text.count(','));
    EXPECT_EQ(counts.semicolons(), text.count(';'));
    for (int a = 0; a < 30; ++a) {
      EXPECT_EQ(counts.control(a), controls[size_t(a)]) << a;
      for (int b = 0; b < 30; ++b)
        if (a != b) EXPECT_EQ(counts.pair(a, b), (pairs[{a, b}])) << a << " " << b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Import, ImportGuess, testing::Values(Engine::SQLite), engineName);

}  // namespace
