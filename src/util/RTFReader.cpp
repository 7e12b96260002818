// The RTF reader: one pass over the bytes with a stack of group states.
// Escaped bytes are gathered and decoded together, so that a character of a
// multi-byte code page written as two \'hh escapes comes out whole.
#include "util/RTFReader.h"

#include "platform/TextCodec.h"

#include <QHash>
#include <QSet>
#include <array>
#include <climits>

namespace Utilitaires {

QString RTFDocument::plainText() const {
  QString out;
  for (const RTFRun& run : runs) out += run.text;
  return out;
}

// Text in the style of the last run joins it, so the small pieces the parser hands over, such as a
// decoded byte between two ASCII spans, end up in one run and operator== can compare run by run.
void RTFDocument::append(const QString& text, const RTFCharacterStyle& style) {
  if (text.isEmpty()) return;
  if (!runs.empty() && runs.back().style == style)
    runs.back().text += text;
  else
    runs.push_back(RTFRun{text, style});
}

// One more than the line ends: "a\nb" has two paragraphs, and a document without text still has
// one.
qsizetype RTFDocument::paragraphCount() const {
  qsizetype count = 1;
  for (const RTFRun& run : runs) count += run.text.count(u'\n');
  return count;
}

// A paragraph outside the stored list counts as Left.
RTFAlignment RTFDocument::alignment(qsizetype paragraph) const {
  return paragraph >= 0 && size_t(paragraph) < alignments.size() ? alignments[size_t(paragraph)] : RTFAlignment::Left;
}

bool RTFDocument::operator==(const RTFDocument& other) const {
  if (runs != other.runs) return false;
  // The runs are equal here, so both documents have this same count. Going through alignment()
  // makes a missing entry equal to a stored Left, and entries past the last paragraph are not
  // compared.
  const qsizetype count = paragraphCount();
  for (qsizetype i = 0; i < count; ++i)
    if (alignment(i) != other.alignment(i)) return false;
  return true;
}

namespace {

enum class Destination { Text, Skip, FontTable, ColorTable };

// What a "{" saves and its "}" brings back. Whatever must outlive a group, such as the fonts, the
// colours and the document's code page, is a member of Parser instead.
struct GroupState {
  RTFCharacterStyle style;
  RTFAlignment alignment = RTFAlignment::Left;
  QByteArray codepage;  // of the current font; empty: the document's
  int ucSkip = 1;
  Destination destination = Destination::Text;
};

// An empty codepage means the charset was not recognised; flushBytes then falls back on the
// document's.
struct FontEntry {
  QString name;
  QByteArray codepage;
};

// The iconv name of a Windows code page number, or empty when unknown.
QByteArray codepageName(int number) {
  switch (number) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 10000: return "MACINTOSH";
    case 65001: return "UTF-8";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    default: break;
  }
  // Other numbers in this range are turned into a name as they stand, so 1252 gives "CP1252";
  // nothing here checks that such a code page exists.
  if (number >= 874 && number <= 1258) return "CP" + QByteArray::number(number);
  return QByteArray();
}

// The code page for the number of a \fcharset word. Empty for a charset not listed, which leaves
// the font's text to the document's code page.
QByteArray charsetCodepage(int charset) {
  switch (charset) {
    case 0: return "CP1252";
    case 77: return "MACINTOSH";
    case 128: return "CP932";
    case 129: return "CP949";
    case 134: return "CP936";
    case 136: return "CP950";
    case 161: return "CP1253";
    case 162: return "CP1254";
    case 177: return "CP1255";
    case 178: return "CP1256";
    case 186: return "CP1257";
    case 204: return "CP1251";
    case 222: return "CP874";
    case 238: return "CP1250";
    default: return QByteArray();
  }
}

// Destinations whose content is never text.
const QSet<QByteArray>& skippedDestinations() {
  static const QSet<QByteArray> words = {"stylesheet", "info",         "pict",      "nonshppict",
                                         "header",     "headerl",      "headerr",   "headerf",
                                         "footer",     "footerl",      "footerr",   "footerf",
                                         "footnote",   "object",       "themedata", "colorschememapping",
                                         "datastore",  "latentstyles", "listtable", "listoverridetable",
                                         "rsidtbl",    "generator",    "filetbl",   "revtbl",
                                         "xmlnstbl",   "mmathPr",      "fldinst",   "xe",
                                         "tc",         "bkmkstart",    "bkmkend",   "shpinst"};
  return words;
}

const QHash<QByteArray, QString>& symbolWords() {
  // A "\n" here ends a paragraph in addText, so \line and \page do so just as \par does. Cells end
  // in a tab and rows in a line end, which turns a table into tab-separated lines.
  static const QHash<QByteArray, QString> words = {{"par", "\n"},
                                                   {"line", "\n"},
                                                   {"sect", "\n"},
                                                   {"page", "\n"},
                                                   {"row", "\n"},
                                                   {"tab", "\t"},
                                                   {"cell", "\t"},
                                                   {"emdash", QString(QChar(0x2014))},
                                                   {"endash", QString(QChar(0x2013))},
                                                   {"bullet", QString(QChar(0x2022))},
                                                   {"lquote", QString(QChar(0x2018))},
                                                   {"rquote", QString(QChar(0x2019))},
                                                   {"ldblquote", QString(QChar(0x201C))},
                                                   {"rdblquote", QString(QChar(0x201D))},
                                                   {"emspace", " "},
                                                   {"enspace", " "},
                                                   {"qmspace", " "}};
  return words;
}

// Reads the document in one walk. run() looks at the byte at mPos and hands it to the group,
// control word, pending byte or plain text code. Text from all of these ends in addText, which
// sends it to the document, the font table or the colour table by the destination of the current
// group.
class Parser {
public:
  explicit Parser(const QByteArray& data) : mData(data) {}

  RTFDocument run() {
    while (mPos < mData.size()) {
      const char c = mData[mPos];
      if (c == '{') {
        // The pending bytes go out before the state changes, since they must be decoded and styled
        // with the state they were read in.
        flushBytes();
        ++mPos;
        // The inner group starts from a copy, so it inherits the style and the destination: groups
        // nested in a skipped one are skipped too.
        mStack.push_back(mState);
        mIgnorableNext = false;
      } else if (c == '}') {
        flushBytes();
        ++mPos;
        endGroup();
      } else if (c == '\\') {
        ++mPos;
        controlSequence();
      } else if (c == '\r' || c == '\n') {
        // The pending bytes are not flushed here, so a character whose two \'hh escapes stand on
        // either side of a source line break still comes out whole.
        ++mPos;  // line breaks of the RTF source are not text
      } else {
        if (consumeSkip()) {
          ++mPos;
        } else if (uchar(c) >= 0x80) {
          ++mPos;
          addByte(uchar(c), /*escaped=*/false);
        } else {
          flushBytes();
          plainTextSpan();
        }
      }
    }
    flushBytes();
    // The last paragraph has no line end to close it, so its alignment is added here. mState may
    // no longer hold it: after "{\qc Title}" the state is back to Left, while mLastAlignment is
    // still Center.
    mDocument.alignments.push_back(mLastAlignment);
    // The document is moved out, so run() serves for one call per Parser.
    return std::move(mDocument);
  }

  // A stretch of ordinary ASCII text goes in as one piece: most of a
  // document is such text, and one string per character would dominate the
  // reading time.
  void plainTextSpan() {
    const qsizetype start = mPos;
    while (mPos < mData.size()) {
      const char c = mData[mPos];
      // These are the bytes run() treats apart. It has ruled them out for the first byte, so a
      // span takes at least one and the loop in run() advances.
      if (c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n' || uchar(c) >= 0x80) break;
      ++mPos;
    }
    addText(QString::fromLatin1(mData.constData() + start, mPos - start));
  }

private:
  // ------------------------------------------------------------ groups

  void endGroup() {
    // Leaving a font-table entry or the colour table finishes its last item.
    if (mState.destination == Destination::FontTable) finishFontEntry();
    if (mStack.empty()) return;  // an unbalanced "}" is ignored
    // The font entry had to be finished first, while mState still belonged to the group being
    // closed.
    mState = mStack.back();
    mStack.pop_back();
    // Fallback characters end with their group; a count left over would eat text that follows it.
    mSkipChars = 0;
  }

  // ---------------------------------------------------- control words

  void controlSequence() {
    // A lone backslash as the last byte is dropped.
    if (mPos >= mData.size()) return;
    const char c = mData[mPos];
    // A \'hh escape leaves the earlier bytes waiting, so that \'82\'a0 in CP932 is decoded as one
    // character. Any other sequence may change the style or add text, so the bytes must go out
    // before it.
    if (c != '\'') flushBytes();
    if (!isAsciiLetter(c)) {
      ++mPos;
      controlSymbol(c);
      return;
    }
    const qsizetype start = mPos;
    while (mPos < mData.size() && isAsciiLetter(mData[mPos])) ++mPos;
    const QByteArray word = mData.mid(start, mPos - start);
    bool hasParam = false;
    int param = 0;
    if (mPos < mData.size() && (mData[mPos] == '-' || isDigit(mData[mPos]))) {
      const qsizetype numStart = mPos;
      if (mData[mPos] == '-') ++mPos;
      while (mPos < mData.size() && isDigit(mData[mPos]) && mPos - numStart < 11) ++mPos;
      bool ok = false;
      // At most 11 characters reach this conversion, so it cannot overflow. A value such as
      // 99999999999 is then clamped to INT_MAX, and a "-" without digits counts as no parameter.
      const qint64 value = mData.mid(numStart, mPos - numStart).toLongLong(&ok);
      hasParam = ok;
      param = ok ? int(qBound<qint64>(qint64(INT_MIN), value, qint64(INT_MAX))) : 0;
    }
    if (mPos < mData.size() && mData[mPos] == ' ') ++mPos;  // the delimiting space belongs to the control word
    controlWord(word, hasParam, param);
  }

  void controlSymbol(char c) {
    if (c == '\'') {
      const int value = hexByte();
      // hexByte has not moved mPos, so what follows a malformed escape is read as ordinary input.
      if (value < 0) return;
      // A whole \'hh escape counts as one fallback character.
      if (consumeSkip()) return;
      addByte(uchar(value), /*escaped=*/true);
      return;
    }
    if (c == '*') {
      mIgnorableNext = true;
      return;
    }
    flushBytes();
    if (consumeSkip()) return;
    switch (c) {
      case '\\':
      case '{':
      case '}': addText(QString(QChar(c))); break;
      case '~': addText(QString(QChar(0x00A0))); break;
      case '_': addText(QStringLiteral("-")); break;
      case '\n':
      // With a CR LF pair the backslash takes the CR, and run() then passes over the LF, so the
      // pair makes one paragraph end.
      case '\r': addText(QStringLiteral("\n")); break;
      default: break;  // \- optional hyphen, \| and \: carry no text
    }
  }

  void controlWord(const QByteArray& word, bool hasParam, int param) {
    // A destination group starts with its word; \* marks one we may skip
    // when we do not know it (\*\ud, the Unicode twin of an \upr group,
    // is skipped too: its ANSI twin is read).
    if (mIgnorableNext) {
      // The word after \* is not looked up: its group is skipped even if the word is one handled
      // below. The "}" of the group brings the old destination back.
      mIgnorableNext = false;
      mState.destination = Destination::Skip;
      return;
    }
    // Raw data may hold braces and backslashes, so it is jumped over whole: \bin5 passes five
    // bytes. This stands before the test for Skip because skipped groups such as \pict can hold it
    // too. The jump stops at the end of the input, and a negative length moves nothing.
    if (word == "bin") {
      flushBytes();
      mPos = qMin(mData.size(), mPos + qMax(0, param));
      return;
    }
    if (word == "fonttbl") {
      mState.destination = Destination::FontTable;
      return;
    }
    if (word == "colortbl") {
      mState.destination = Destination::ColorTable;
      mColorComponents = {-1, -1, -1};
      return;
    }
    if (skippedDestinations().contains(word)) {
      mState.destination = Destination::Skip;
      return;
    }
    if (mState.destination == Destination::Skip) return;
    // Font names may be written in \uN too.
    if (mState.destination != Destination::ColorTable && unicodeWord(word, hasParam, param)) return;
    switch (mState.destination) {
      case Destination::Skip: return;
      case Destination::FontTable: fontTableWord(word, hasParam, param); return;
      case Destination::ColorTable: colorTableWord(word, param); return;
      case Destination::Text: break;
    }
    flushBytes();
    if (const auto symbol = symbolWords().constFind(word); symbol != symbolWords().constEnd()) {
      // A symbol word counts as one fallback character, whereas formatting words use up none.
      if (!consumeSkip()) addText(symbol.value());
      return;
    }
    // paragraphFormat returns false for a word it does not know; characterFormat then ignores what
    // it does not know either.
    if (!paragraphFormat(word)) characterFormat(word, hasParam, param);
  }

  bool unicodeWord(const QByteArray& word, bool hasParam, int param) {
    if (word == "u" && hasParam) {
      flushBytes();
      if (consumeSkip()) return true;
      addText(QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
      // Set after the character itself is added, so the count covers only what comes next.
      mSkipChars = mState.ucSkip;
      return true;
    }
    if (word == "uc") {
      mState.ucSkip = qMax(0, param);
      return true;
    }
    return false;
  }

  bool paragraphFormat(const QByteArray& word) {
    RTFAlignment& a = mState.alignment;
    if (word == "pard" || word == "ql")
      a = RTFAlignment::Left;
    else if (word == "qr")
      a = RTFAlignment::Right;
    else if (word == "qc")
      a = RTFAlignment::Center;
    else if (word == "qj" || word == "qd")
      a = RTFAlignment::Justify;
    else
      return false;
    // Noted even when no text follows, so an empty last paragraph gets its alignment too.
    mLastAlignment = a;
    return true;
  }

  void characterFormat(const QByteArray& word, bool hasParam, int param) {
    RTFCharacterStyle& s = mState.style;
    // "\b" and "\b1" switch on, "\b0" switches off.
    const bool on = !hasParam || param != 0;
    if (word == "b") {
      s.bold = on;
    } else if (word == "i") {
      s.italic = on;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" || word == "ulth" ||
               word == "ulwave") {
      s.underline = on;
    } else if (word == "ulnone") {
      s.underline = false;
    } else if (word == "fs" && hasParam && param > 0) {
      // The parameter is in half points: \fs24 is 12 points. Zero and negative sizes leave the old
      // one.
      s.fontSize = param / 2.0;
    } else if (word == "f" && hasParam) {
      const auto font = mFonts.constFind(param);
      // A number missing from the font table leaves both the font and the code page as they were.
      if (font != mFonts.constEnd()) {
        s.fontName = font->name;
        mState.codepage = font->codepage;
      }
    } else if (word == "cf" && hasParam) {
      // An index outside the colour table gives an invalid QColor, the same as an entry without
      // components.
      s.color = (param >= 0 && size_t(param) < mColors.size()) ? mColors[param] : QColor();
    } else if (word == "plain") {
      const QString font = mDefaultFont;
      s = RTFCharacterStyle();
      s.fontName = font;
    } else if (word == "deff" && hasParam) {
      // Only the number is kept. finishFontEntry looks up nothing later: it takes the name when
      // the entry with this number ends, so \deff must come before that entry.
      mDefaultFontNumber = param;
    } else if (word == "ansicpg" && hasParam) {
      const QByteArray cp = codepageName(param);
      if (!cp.isEmpty()) mDocumentCodepage = cp;
    } else if (word == "mac") {
      mDocumentCodepage = "MACINTOSH";
    } else if (word == "pc") {
      mDocumentCodepage = "IBM437";
    } else if (word == "pca") {
      mDocumentCodepage = "IBM850";
    }
  }

  // ------------------------------------------------- font and colour tables

  void fontTableWord(const QByteArray& word, bool hasParam, int param) {
    if (word == "f" && hasParam) {
      // A new \fN closes the entry before it, even one that lacked its ";".
      finishFontEntry();
      mFontNumber = param;
      mFontName.clear();
      mFontCodepage.clear();
    } else if (word == "fcharset" && hasParam) {
      mFontCodepage = charsetCodepage(param);
    } else if (word == "cpg" && hasParam) {
      mFontCodepage = codepageName(param);
    }
  }

  void fontTableText(QChar c) {
    if (c == u';') {
      finishFontEntry();
      return;
    }
    // Text outside an entry, after its ";" or before the first \fN, is dropped.
    if (mFontNumber != kNoFont) mFontName += c;
  }

  void finishFontEntry() {
    // An entry may be ended by ";", by the next \fN or by "}". The first of them stores it and the
    // others find kNoFont: in "{\f0 Arial;}" the brace has nothing left to do.
    if (mFontNumber == kNoFont) return;
    // A number defined twice keeps its later entry.
    mFonts.insert(mFontNumber, FontEntry{mFontName.trimmed(), mFontCodepage});
    if (mFontNumber == mDefaultFontNumber) {
      // The name goes into the saved states because mState belongs to the font table's group and
      // is thrown away at its "}"; the body text goes on from the outer states.
      mDefaultFont = mFontName.trimmed();
      // Text before any \f uses the default font.
      if (mState.style.fontName.isEmpty())
        for (GroupState& g : mStack)
          if (g.style.fontName.isEmpty()) g.style.fontName = mDefaultFont;
    }
    mFontNumber = kNoFont;
    mFontName.clear();
  }

  void colorTableWord(const QByteArray& word, int param) {
    // Values are held to what QColor takes: 300 becomes 255.
    const int v = qBound(0, param, 255);
    if (word == "red")
      mColorComponents[0] = v;
    else if (word == "green")
      mColorComponents[1] = v;
    else if (word == "blue")
      mColorComponents[2] = v;
  }

  void colorTableText(QChar c) {
    if (c != u';') return;
    const bool any = mColorComponents[0] >= 0 || mColorComponents[1] >= 0 || mColorComponents[2] >= 0;
    // An entry without components still takes its place, since \cfN counts entries from 0: in
    // "{\colortbl;\red255\green0\blue0;}" entry 0 is an invalid colour and entry 1 is red.
    mColors.push_back(
        any ? QColor(qMax(0, mColorComponents[0]), qMax(0, mColorComponents[1]), qMax(0, mColorComponents[2]))
            : QColor());
    mColorComponents = {-1, -1, -1};
  }

  // ----------------------------------------------------------- text

  // Characters that follow \uN stand in for readers without Unicode.
  bool consumeSkip() {
    // Each call that returns true uses up one fallback character, so a caller asks once per
    // character and then drops it.
    if (mSkipChars <= 0) return false;
    --mSkipChars;
    return true;
  }

  void addText(const QString& text) {
    switch (mState.destination) {
      case Destination::Skip: return;
      case Destination::FontTable:
        for (QChar c : text) fontTableText(c);
        return;
      case Destination::ColorTable:
        for (QChar c : text) colorTableText(c);
        return;
      case Destination::Text: break;
    }
    if (text.isEmpty()) return;
    mLastAlignment = mState.alignment;
    // Paragraph ends may come from \par and its kin, but also from \u10 or
    // \'0a: each one closes a paragraph with the alignment now in effect.
    qsizetype from = 0;
    for (qsizetype end = text.indexOf(u'\n'); end >= 0; end = text.indexOf(u'\n', from)) {
      // Each piece keeps its "\n", which paragraphCount counts: "a\nb" gives "a\n", one alignment,
      // then "b". A text that is one whole piece goes in without a copy by mid.
      appendRun(from == 0 && end + 1 == text.size() ? text : text.mid(from, end + 1 - from));
      mDocument.alignments.push_back(mState.alignment);
      from = end + 1;
    }
    if (from < text.size()) appendRun(from == 0 ? text : text.mid(from));
  }

  void appendRun(const QString& text) { mDocument.append(text, mState.style); }

  void addByte(uchar byte, bool escaped) {
    // Escaped and raw bytes are decoded by different rules in flushBytes, so one batch never mixes
    // them.
    if (!mPending.isEmpty() && mPendingEscaped != escaped) flushBytes();
    mPendingEscaped = escaped;
    mPending.append(char(byte));
  }

  void flushBytes() {
    if (mPending.isEmpty()) return;
    const QByteArray bytes = mPending;
    mPending.clear();
    // The code page of the current font comes before the document's.
    QByteArray codepage = mState.codepage.isEmpty() ? mDocumentCodepage : mState.codepage;
    // Unescaped bytes above 127 are not proper RTF; they most often come from
    // a text that was stored as UTF-8.
    if (!mPendingEscaped && platform::TextCodec::convert(bytes, "UTF-8", "UTF-16LE").ok) codepage = "UTF-8";
    addText(platform::TextCodec::decode(bytes, codepage));
  }

  int hexByte() {
    if (mPos + 2 > mData.size()) return -1;
    bool ok = false;
    const int value = mData.mid(mPos, 2).toInt(&ok, 16);
    if (!ok) return -1;
    mPos += 2;
    return value;
  }

  static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // Zero cannot mark "no entry open", since \f0 is an ordinary font number.
  static constexpr int kNoFont = INT_MIN;

  // A reference, not a copy: the bytes must outlive the parser.
  const QByteArray& mData;
  qsizetype mPos = 0;
  GroupState mState;
  std::vector<GroupState> mStack;
  bool mIgnorableNext = false;
  int mSkipChars = 0;
  RTFAlignment mLastAlignment = RTFAlignment::Left;
  QByteArray mPending;
  // Tells of the bytes in mPending, and means nothing while that is empty.
  bool mPendingEscaped = true;
  // Holds until \ansicpg, \mac, \pc or \pca names another.
  QByteArray mDocumentCodepage = "CP1252";
  QHash<int, FontEntry> mFonts;
  int mDefaultFontNumber = 0;
  QString mDefaultFont;
  int mFontNumber = kNoFont;
  QString mFontName;
  QByteArray mFontCodepage;
  std::vector<QColor> mColors;
  // -1 marks a component not given, which a plain 0 could not be told from.
  std::array<int, 3> mColorComponents{-1, -1, -1};
  RTFDocument mDocument;
};

}  // namespace

RTFDocument RTFReader::read(const QByteArray& rtf) { return Parser(rtf).run(); }

}  // namespace Utilitaires
