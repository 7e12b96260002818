// Text encodings: naming, guessing, classifying and converting; and the
// tests that tell RTF, Base64, PDF and bytea hex values apart.
#include "util/Encodings.h"

#include "platform/TextCodec.h"
#include "platform/Utf8Sequences.h"
#include "util/RTFReader.h"

#include <QFile>
#include <QStringDecoder>
#include <QSysInfo>
#include <algorithm>
#include <array>

namespace Utilitaires {

namespace {

constexpr bool kBigEndian = QSysInfo::ByteOrder == QSysInfo::BigEndian;

// Equality and the tests in this file compare names as plain bytes, so each alias must be folded
// here into the one spelling they use: " utf8 " becomes "UTF-8" and "437" becomes "IBM437". A name
// not listed is kept, trimmed and in upper case.
QByteArray canonicalName(const QByteArray& name) {
  QByteArray n = name.trimmed().toUpper();
  if (n == "UTF8") return "UTF-8";
  if (n == "US-ASCII" || n == "ANSI_X3.4-1968") return "ASCII";
  if (n == "WINDOWS-1252") return "CP1252";
  if (n == "WINDOWS-1250") return "CP1250";
  if (n == "WINDOWS-1254") return "CP1254";
  if (n == "MAC" || n == "MACROMAN" || n == "MAC-ROMAN" || n == "MACINTOSH") return "MACINTOSH";
  if (n == "CP437" || n == "437") return "IBM437";
  return n;
}

// Expects a canonical name, as the comparison is exact.
bool isUtf16Name(const QByteArray& n) { return n == "UTF-16" || n == "UTF-16BE" || n == "UTF-16LE"; }
bool isUtf32Name(const QByteArray& n) { return n == "UTF-32" || n == "UTF-32BE" || n == "UTF-32LE"; }

}  // namespace

// ------------------------------------------------------------ TextEncoding

TextEncoding::TextEncoding(const QByteArray& name) : mName(canonicalName(name)) {}

TextEncoding TextEncoding::utf8() { return TextEncoding("UTF-8"); }
TextEncoding TextEncoding::utf16() { return TextEncoding("UTF-16"); }
TextEncoding TextEncoding::utf16BE() { return TextEncoding("UTF-16BE"); }
TextEncoding TextEncoding::utf16LE() { return TextEncoding("UTF-16LE"); }
TextEncoding TextEncoding::utf32() { return TextEncoding("UTF-32"); }
TextEncoding TextEncoding::utf32BE() { return TextEncoding("UTF-32BE"); }
TextEncoding TextEncoding::utf32LE() { return TextEncoding("UTF-32LE"); }
TextEncoding TextEncoding::ascii() { return TextEncoding("ASCII"); }
TextEncoding TextEncoding::macRoman() { return TextEncoding("MACINTOSH"); }
TextEncoding TextEncoding::windowsANSI() { return TextEncoding("CP1252"); }
TextEncoding TextEncoding::windowsLatin2() { return TextEncoding("CP1250"); }
TextEncoding TextEncoding::windowsLatin5() { return TextEncoding("CP1254"); }
TextEncoding TextEncoding::isoLatinHebrew() { return TextEncoding("ISO-8859-8"); }
TextEncoding TextEncoding::dosLatinUS() { return TextEncoding("IBM437"); }
TextEncoding TextEncoding::systemDefault() { return windowsANSI(); }

// n is the Latin number, not the part of ISO 8859, and the two differ from 5 on: 5 picks parts[4],
// which gives ISO-8859-9, and 9 gives ISO-8859-15.
TextEncoding TextEncoding::isoLatin(int n) {
  static const std::array<const char*, 9> parts = {"1", "2", "3", "4", "9", "10", "13", "14", "15"};
  if (n < 1 || n > 9) return TextEncoding();
  return TextEncoding(QByteArray("ISO-8859-") + parts[size_t(n - 1)]);
}

// Naming the order matters when writing, because iconv may put a byte-order mark before text
// written as plain UTF-16 or UTF-32.
QByteArray TextEncoding::iconvName() const {
  if (mName == "UTF-16") return kBigEndian ? "UTF-16BE" : "UTF-16LE";
  if (mName == "UTF-32") return kBigEndian ? "UTF-32BE" : "UTF-32LE";
  return mName;
}

QString TextEncoding::displayName() const {
  if (isNull()) return QString();
  if (mName == "MACINTOSH") return QStringLiteral("Mac Roman");
  if (mName == "CP1252") return QStringLiteral("Windows ANSI");
  if (mName == "IBM437") return QStringLiteral("DOS Latin US");
  return QString::fromLatin1(mName);
}

bool TextEncoding::isUnicode() const { return mName == "UTF-8" || isUtf16Name(mName) || isUtf32Name(mName); }

// Without an encoding each byte becomes the character of the same value, so nothing can fail and
// ok is set to true.
QString TextEncoding::decode(const QByteArray& bytes, bool* ok) const {
  if (isNull()) {
    if (ok) *ok = true;
    return QString::fromLatin1(bytes);
  }
  QByteArray source = iconvName();
  // Plain UTF-16/32 honour a byte-order mark, whatever the machine's order.
  if (mName == "UTF-16" && bytes.size() >= 2) {
    // The mark only selects the byte order here; it stays in the bytes, is decoded as U+FEFF and
    // is removed at the end. An encoding that already names its order skips this test.
    if (uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF)
      source = "UTF-16BE";
    else if (uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
      source = "UTF-16LE";
  } else if (mName == "UTF-32" && bytes.size() >= 4) {
    // The length is given explicitly because a zero byte would otherwise end the literal.
    if (bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
      source = "UTF-32BE";
    else if (bytes.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)))
      source = "UTF-32LE";
  }
  QString text = platform::TextCodec::decode(bytes, source, ok);
  // One mark is removed, and only for Unicode encodings; a second U+FEFF stays in the text.
  if (isUnicode() && text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

QByteArray TextEncoding::encode(const QString& text, bool* ok) const {
  if (isNull()) {
    if (ok) *ok = true;
    return text.toLatin1();
  }
  return platform::TextCodec::encode(text, iconvName(), ok);
}

// Counts the UTF-16 units that are not low surrogates, so a surrogate pair counts once: "é"
// followed by an emoji is 6 bytes in UTF-8, 3 units and 2 characters. A leading byte-order mark is
// not counted, since decode drops it.
qsizetype EncodedText::characterLength() const {
  if (encoding.isNull()) return bytes.size();
  const QString text = encoding.decode(bytes);
  qsizetype n = 0;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (!text.at(i).isLowSurrogate()) ++n;
  return n;
}

// ---------------------------------------------------------- GuessEncoding

namespace {

// The tell-tale bytes of accented letters and typographic marks.
constexpr std::array<uchar, 10> kMacRomanBytes = {0x8E, 0x8F, 0x9A, 0xA1, 0xA5, 0xA8, 0xD0, 0xD1, 0xD5, 0xE1};
// No value stands in two of the three tables, but a text can hold bytes from several; the order of
// the tests in result then decides.
constexpr std::array<uchar, 10> kWindowsBytes = {0x92, 0x95, 0x96, 0x97, 0xAE, 0xB0, 0xB7, 0xE8, 0xE9, 0xF6};
constexpr std::array<uchar, 5> kDosBytes = {0x82, 0x8A, 0x88, 0x85, 0x87};

template <size_t N>
bool isOneOf(uchar c, const std::array<uchar, N>& bytes) {
  return std::find(bytes.begin(), bytes.end(), c) != bytes.end();
}

// UTF-32 without a mark: whole units, each a Unicode scalar value other
// than U+0000. Plain text in any other encoding almost never has a zero
// byte at every fourth place, so this is checked only after UTF-16.
bool isScalarValue(quint32 cp) { return cp != 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

}  // namespace

// One pass gathers the evidence for all the candidates at once. Whatever must survive from one
// byte to the next is a member, so a block may end in the middle of a UTF-8 sequence or a UTF-32
// unit.
void EncodingGuesser::add(const char* data, qsizetype size) {
  for (qsizetype i = 0; i < size; ++i) {
    const uchar c = uchar(data[i]);
    // The offset counts from the first byte of the whole input, not of this block; the even/odd
    // and every-fourth-byte tests depend on that.
    const qint64 at = mSize++;
    if (at < 4) mFirst[at] = c;
    if (c == 0) ++((at % 2 == 0) ? mEvenZeros : mOddZeros);
    if (c > 127) {
      mAboveAscii = true;
      mMacRomanByte = mMacRomanByte || isOneOf(c, kMacRomanBytes);
      mWindowsByte = mWindowsByte || isOneOf(c, kWindowsBytes);
      mDosByte = mDosByte || isOneOf(c, kDosBytes);
    }
    // Both units slide over the last four bytes, older ones being shifted out. After 00 00 00 41
    // the big-endian unit is 0x41 and the little-endian one 0x41000000, which is no scalar value.
    mUnitBE = mUnitBE << 8 | c;
    mUnitLE = mUnitLE >> 8 | quint32(c) << 24;
    if (at % 4 == 3) {
      // Once a unit fails, the flag stays false for the rest of the input.
      mUtf32BE = mUtf32BE && isScalarValue(mUnitBE);
      mUtf32LE = mUtf32LE && isScalarValue(mUnitLE);
    }
    // The UTF-8 check must remain last in the loop, since its continue statements skip whatever
    // follows.
    if (!mUtf8) continue;
    if (mUtf8Due > 0) {
      if (c < mUtf8Low || c > mUtf8High) {
        mUtf8 = false;
        continue;
      }
      --mUtf8Due;
      // The lead byte can narrow the range only of the byte right after it; later ones take the
      // full continuation range.
      mUtf8Low = 0x80;
      mUtf8High = 0xBF;
      continue;
    }
    // The decoder's own table: a text guessed UTF-8 is one it reads.
    const platform::Utf8Lead lead = platform::utf8Lead(c);
    // Length 0 means that the byte cannot start a sequence. A length of 1 leaves nothing due, so
    // the next byte is read as a lead again.
    if (lead.length == 0) {
      mUtf8 = false;
    } else if (lead.length > 1) {
      mUtf8Due = lead.length - 1;
      mUtf8Low = lead.low;
      mUtf8High = lead.high;
    }
  }
}

// Reads the state without changing it, so more bytes may be added afterwards and the result asked
// for again. The order of the tests is part of the guess: marks come first, the single-byte tables
// last.
TextEncoding EncodingGuesser::result(bool& swapBytes) const {
  const qint64 n = mSize;
  const uchar b1 = mFirst[0], b2 = mFirst[1], b3 = mFirst[2], b4 = mFirst[3];

  // Byte-order marks.
  if (n >= 4 && b1 == 0x00 && b2 == 0x00 && b3 == 0xFE && b4 == 0xFF) {
    swapBytes = !kBigEndian;
    return TextEncoding::utf32BE();
  }
  // These four bytes begin with the UTF-16 little-endian mark, so this test must precede that one.
  // The size check matters because mFirst starts as zeros: an input of just FF FE would otherwise
  // look like UTF-32.
  if (b1 == 0xFF && b2 == 0xFE && b3 == 0x00 && b4 == 0x00 && n >= 4) {
    swapBytes = kBigEndian;
    return TextEncoding::utf32LE();
  }
  // Plain UTF-16 is returned, not UTF-16BE, as decode finds the order again from the mark.
  if (n >= 2 && b1 == 0xFE && b2 == 0xFF) {
    swapBytes = !kBigEndian;
    return TextEncoding::utf16();
  }
  if (n >= 2 && b1 == 0xFF && b2 == 0xFE) {
    swapBytes = kBigEndian;
    return TextEncoding::utf16();
  }
  if (n >= 3 && b1 == 0xEF && b2 == 0xBB && b3 == 0xBF) return TextEncoding::utf8();

  // An empty input ends here too and counts as ASCII.
  if (!mAboveAscii) return TextEncoding::ascii();

  // UTF-16 without a mark: a zero byte at every even (big-endian) or every
  // odd (little-endian) offset.
  const qint64 half = (n - 1) / 2;
  // For 8 bytes half is 3, so all 4 even offsets must be zero. The other condition keeps UTF-32
  // out: the unit 00 00 00 E9 has 2 even zeros and 1 odd one, and 2 * 1 < 2 is false.
  if (2 * mOddZeros < mEvenZeros && mEvenZeros > half) {
    swapBytes = !kBigEndian;
    return TextEncoding::utf16BE();
  }
  // An input of odd length cannot pass: of 9 bytes only 4 have odd offsets, and half is 4.
  if (2 * mEvenZeros < mOddZeros && mOddZeros > half) {
    swapBytes = kBigEndian;
    return TextEncoding::utf16LE();
  }
  // The flags start true and are tested only at complete units, so they say nothing about fewer
  // than four bytes or about a remainder at the end.
  const bool wholeUnits = n >= 4 && n % 4 == 0;
  if (wholeUnits && mUtf32BE) {
    swapBytes = !kBigEndian;
    return TextEncoding::utf32BE();
  }
  if (wholeUnits && mUtf32LE) {
    swapBytes = kBigEndian;
    return TextEncoding::utf32LE();
  }

  // A sequence cut off at the end leaves bytes due, and the input is then not taken for UTF-8.
  if (mUtf8 && mUtf8Due == 0) return TextEncoding::utf8();

  if (mMacRomanByte) return TextEncoding::macRoman();
  if (mWindowsByte) return TextEncoding::windowsANSI();
  if (mDosByte) return TextEncoding::dosLatinUS();
  return TextEncoding::systemDefault();
}

TextEncoding EncodingGuesser::result() const {
  bool swap = false;
  return result(swap);
}

TextEncoding GuessEncoding(const QByteArray& bytes, bool& swapBytes) {
  EncodingGuesser guesser;
  guesser.add(bytes);
  return guesser.result(swapBytes);
}

TextEncoding GuessEncoding(const QByteArray& bytes) {
  bool swap = false;
  return GuessEncoding(bytes, swap);
}

std::optional<QString> Utf8FileText(const QByteArray& bytes) {
  // Stateless makes an incomplete sequence at the end an error instead of keeping it for a next
  // call. ConvertInitialBom leaves the opening mark in the text, where the loop below removes it
  // along with any others.
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  // The conversion runs when the result is assigned to the QString, so hasError is meaningful only
  // after this line.
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  qsizetype marks = 0;
  while (marks < text.size() && text.at(marks) == QChar(0xFEFF)) ++marks;
  text.remove(0, marks);
  return text;
}

// ------------------------------------------------------ classifying

EncodingUsesMultiByte UsesMultiByteChars(const TextEncoding& encoding) {
  // A one-entry cache: callers ask about the same encoding line after line.
  static TextEncoding cachedEncoding;
  static EncodingUsesMultiByte cachedResponse = EncodingUsesMultiByte::SingleByte;
  if (encoding.isNull()) return EncodingUsesMultiByte::SingleByte;
  // A null cachedEncoding means that nothing has been cached yet.
  if (!cachedEncoding.isNull() && encoding == cachedEncoding) return cachedResponse;
  cachedEncoding = encoding;

  const QByteArray n = encoding.name();
  EncodingUsesMultiByte answer;
  if (n == "UTF-8") {
    answer = EncodingUsesMultiByte::VariableMultiByte;
  } else if (isUtf16Name(n) || isUtf32Name(n)) {
    // UTF-16 and UTF-32 take at least two bytes even for an ASCII letter.
    answer = EncodingUsesMultiByte::AlwaysMultiByte;
  } else if (n == "ASCII" || n.startsWith("ISO-8859-") || n == "CP1252" || n == "CP1250" || n == "CP1254" ||
             n == "MACINTOSH" || n == "IBM437") {
    answer = EncodingUsesMultiByte::SingleByte;
  } else {
    // Any other encoding is probed with a control character and a dingbat.
    const QByteArray one = encoding.encode(QString(QChar(1)));
    const QByteArray dingbat = encoding.encode(QString(QChar(0x2710)));
    // More than one byte for U+0001 means that no character is stored in a single byte. An
    // encoding without the dingbat writes "?", one byte for one character, and counts as
    // single-byte; one that stores it in several bytes has more bytes than characters.
    if (one.size() != 1)
      answer = EncodingUsesMultiByte::AlwaysMultiByte;
    else if (dingbat.size() == EncodedText(dingbat, encoding).characterLength())
      answer = EncodingUsesMultiByte::SingleByte;
    else
      answer = EncodingUsesMultiByte::VariableMultiByte;
  }
  cachedResponse = answer;
  return answer;
}

// Only a variable encoding needs its text decoded: "é" in UTF-8 has 2 bytes and 1 character, so
// the answer is true. Fewer than two bytes are answered false whatever the encoding.
bool HasMultiByteChars(const EncodedText& text) {
  if (text.bytes.size() < 2 || text.encoding.isNull()) return false;
  switch (UsesMultiByteChars(text.encoding)) {
    case EncodingUsesMultiByte::AlwaysMultiByte: return true;
    case EncodingUsesMultiByte::SingleByte: return false;
    case EncodingUsesMultiByte::VariableMultiByte: return text.byteLength() != text.characterLength();
  }
  return false;
}

TextEncoding UTF32Encoding() {
  static const TextEncoding encoding = TextEncoding::utf32();
  return encoding;
}

// Bytes already tagged UTF-8 are passed on untouched, including a mark or malformed bytes. Other
// encodings go through decode, which drops a leading mark.
EncodedText ToUTF8(const EncodedText& text) {
  if (text.encoding.isNull() || text.encoding == TextEncoding::utf8())
    return EncodedText(text.bytes, TextEncoding::utf8());
  return EncodedText(text.encoding.decode(text.bytes).toUtf8(), TextEncoding::utf8());
}

// -------------------------------------------------------------- text kinds

QString RTFtoText(const QString& text) {
  if (!IsRTFText(text)) return text;
  // RTF is 7-bit by nature; characters beyond Latin-1 that a caller left in
  // the text are kept by reading it as UTF-8.
  return RTFReader::read(text.toUtf8()).plainText();
}

QString RTFtoText(const QByteArray& bytes) {
  if (!IsRTFText(bytes)) return QString::fromUtf8(bytes);
  return RTFReader::read(bytes).plainText();
}

QString RTFFriendlyString(const QString& text) {
  QString out = text;
  out.replace(QStringLiteral("\\'92"), QStringLiteral("'"));
  return out;
}

// The signature must be the very first characters; a leading blank or line end makes the text
// count as plain.
bool IsRTFText(const QString& text) { return text.startsWith(QLatin1String("{\\rtf1")); }
bool IsRTFText(const QByteArray& bytes) { return bytes.startsWith("{\\rtf1"); }

// Letters end at 122, so "{" (123) still passes and "|" (124) does not. Bytes after the 21st are
// not looked at.
bool canBeBase64(const QByteArray& bytes) {
  if (bytes.isEmpty()) return false;
  const qsizetype n = qMin<qsizetype>(bytes.size(), 21);
  for (qsizetype i = 0; i < n; ++i)
    if (uchar(bytes[i]) > 123) return false;
  return true;
}

// A character beyond ASCII turns into bytes above 127 in UTF-8, so one among the first 21 bytes
// gives false.
bool canBeBase64(const QString& text) { return canBeBase64(text.toUtf8()); }
// QByteArray makes a null pointer an empty array, for which the answer is false.
bool canBeBase64(const char* text) { return canBeBase64(QByteArray(text)); }

bool canBePDF(const QByteArray& bytes) { return bytes.startsWith("%PDF-"); }
bool canBePDF(const char* text) { return canBePDF(QByteArray(text)); }

// Reads only the head of the file, so its size does not matter. A file that cannot be opened gives
// false, the same answer as one that is no PDF.
bool canBePDF(const QFileInfo& file) {
  QFile f(file.absoluteFilePath());
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(5);
  return head.size() == 5 && head.toUpper() == "%PDF-";
}

// The literal is a backslash followed by "x"; the digits after it are not checked.
bool canBePostgresByteaHex(const QByteArray& bytes) { return bytes.startsWith("\\x"); }
bool canBePostgresByteaHex(const QString& text) { return text.startsWith(QLatin1String("\\x")); }
bool canBePostgresByteaHex(const char* text) { return canBePostgresByteaHex(QByteArray(text)); }

}  // namespace Utilitaires
