// Text encodings and text kinds. Raw bytes read from files, servers and the
// clipboard carry an encoding (or none) until they become QStrings; this file
// names the encodings the framework knows, guesses the encoding of raw bytes
// (the import of delimited text files relies on it), tells how an encoding
// stores its characters, and recognises what a stored value holds: RTF,
// Base64, PDF or PostgreSQL bytea hex.
//
// Conversions go through platform::TextCodec (iconv). A text without
// encoding keeps its bytes: one character per byte.
#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <optional>

namespace Utilitaires {

// ---------------------------------------------------------------- encodings

// A text encoding named by its iconv name; the default-constructed value is
// "no encoding". Plain UTF-16 and UTF-32 are the machine's byte order when
// written, and honour a byte-order mark when read.
class TextEncoding {
public:
  TextEncoding() = default;
  explicit TextEncoding(const QByteArray& name);

  static TextEncoding utf8();
  static TextEncoding utf16();  // machine order; a mark decides when reading
  static TextEncoding utf16BE();
  static TextEncoding utf16LE();
  static TextEncoding utf32();
  static TextEncoding utf32BE();
  static TextEncoding utf32LE();
  static TextEncoding ascii();
  static TextEncoding macRoman();
  static TextEncoding windowsANSI();     // Windows-1252, also "Windows Latin 1"
  static TextEncoding windowsLatin2();   // Windows-1250
  static TextEncoding windowsLatin5();   // Windows-1254
  static TextEncoding isoLatin(int n);   // ISO Latin 1 to 9 (8859-1,2,3,4,9,10,13,14,15); none otherwise
  static TextEncoding isoLatinHebrew();  // ISO-8859-8
  static TextEncoding dosLatinUS();      // IBM437
  // The operating system's default for texts that say nothing of their
  // encoding. On Linux desktops files of that kind come from Windows, so it
  // is Windows-1252.
  static TextEncoding systemDefault();

  bool isNull() const { return mName.isEmpty(); }
  QByteArray name() const { return mName; }
  // The name handed to iconv when writing (plain UTF-16/32 in machine order).
  QByteArray iconvName() const;
  // A name for the user: "UTF-8", "Mac Roman", "Windows ANSI", ...
  QString displayName() const;
  bool isUnicode() const;

  // Bytes in this encoding to a QString (a leading byte-order mark is
  // dropped; a bad byte reads as U+FFFD). No encoding: one character per byte.
  QString decode(const QByteArray& bytes, bool* ok = nullptr) const;
  // A QString to bytes in this encoding (without a byte-order mark; a
  // character the encoding lacks becomes "?"). No encoding: Latin-1.
  QByteArray encode(const QString& text, bool* ok = nullptr) const;

  friend bool operator==(const TextEncoding& a, const TextEncoding& b) { return a.mName == b.mName; }
  friend bool operator!=(const TextEncoding& a, const TextEncoding& b) { return !(a == b); }

private:
  QByteArray mName;  // canonical, upper case
};

// Bytes kept apart from their encoding, as read from a file or a server.
struct EncodedText {
  QByteArray bytes;
  TextEncoding encoding;

  EncodedText() = default;
  EncodedText(const QByteArray& b, const TextEncoding& e) : bytes(b), encoding(e) {}
  static EncodedText fromString(const QString& text, const TextEncoding& encoding) {
    return EncodedText(encoding.encode(text), encoding);
  }
  qsizetype byteLength() const { return bytes.size(); }
  // Characters (code points) in the encoding; bytes when there is none.
  qsizetype characterLength() const;
  QString toString() const { return encoding.decode(bytes); }
};

// How an encoding stores its characters.
enum class EncodingUsesMultiByte : qint64 {
  AlwaysMultiByte = 0,    // UTF-16 and UTF-32, any byte order
  SingleByte = 1,         // also the answer for no encoding
  VariableMultiByte = 2,  // UTF-8
};

// Guesses the encoding of raw bytes: byte-order marks, plain ASCII, UTF-16
// and UTF-32 without a mark (by their zero bytes), UTF-8, then the tell-tale
// bytes of Mac Roman, Windows-1252 and IBM437, else the system default.
// swapBytes is set where the byte order of UTF-16/32 differs from the
// machine's and left alone otherwise. Without a mark the result names the
// detected byte order (UTF-16BE/LE, UTF-32BE/LE), so decoding with it reads
// the text right.
TextEncoding GuessEncoding(const QByteArray& bytes, bool& swapBytes);
TextEncoding GuessEncoding(const QByteArray& bytes);

// The text of a file the framework writes in UTF-8 (model files and the
// like), read strictly: nullopt for bytes that are not UTF-8. The
// byte-order marks that open it are dropped, however many an editor left:
// none is part of the first line.
std::optional<QString> Utf8FileText(const QByteArray& bytes);

// The same guess over bytes handed in pieces (a file read in blocks): the
// result is GuessEncoding's over all of them, and nothing of them is kept.
class EncodingGuesser {
public:
  void add(const char* data, qsizetype size);
  void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
  TextEncoding result(bool& swapBytes) const;
  TextEncoding result() const;

private:
  uchar mFirst[4] = {0, 0, 0, 0};  // the first four bytes, for a byte-order mark
  qint64 mSize = 0;
  qint64 mEvenZeros = 0, mOddZeros = 0;
  bool mAboveAscii = false;
  // UTF-32 without a mark: the unit being read in each byte order.
  quint32 mUnitBE = 0, mUnitLE = 0;
  bool mUtf32BE = true, mUtf32LE = true;
  // UTF-8: continuation bytes still due, and the range of the next one.
  int mUtf8Due = 0;
  uchar mUtf8Low = 0x80, mUtf8High = 0xBF;
  bool mUtf8 = true;
  bool mMacRomanByte = false, mWindowsByte = false, mDosByte = false;
};

EncodingUsesMultiByte UsesMultiByteChars(const TextEncoding& encoding);
// True when the text holds characters of more than one byte.
bool HasMultiByteChars(const EncodedText& text);
TextEncoding UTF32Encoding();
// The text converted from its encoding to UTF-8 (no encoding: the bytes as
// they are, now tagged UTF-8).
EncodedText ToUTF8(const EncodedText& text);

// ---------------------------------------------------------------- text kinds

// The visible text of RTF data; any other text comes back unchanged.
QString RTFtoText(const QString& text);
QString RTFtoText(const QByteArray& bytes);  // any other bytes: read as UTF-8
// Every "\'92" (the Windows-1252 right quote escaped in RTF) made "'".
QString RTFFriendlyString(const QString& text);
bool IsRTFText(const QString& text);
bool IsRTFText(const QByteArray& bytes);

// A quick screen, not a decoder: not empty, and none of the first 21 bytes
// above 123.
bool canBeBase64(const QByteArray& bytes);
bool canBeBase64(const QString& text);
bool canBeBase64(const char* text);
// Begins with "%PDF-" (exactly, byte-wise).
bool canBePDF(const QByteArray& bytes);
bool canBePDF(const char* text);
// The file's first 5 bytes are "%PDF-", letter case ignored.
bool canBePDF(const QFileInfo& file);
// Begins with "\x" (PostgreSQL's hex output of bytea).
bool canBePostgresByteaHex(const QByteArray& bytes);
bool canBePostgresByteaHex(const QString& text);
bool canBePostgresByteaHex(const char* text);

}  // namespace Utilitaires
