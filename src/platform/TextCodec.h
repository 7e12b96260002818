// Conversion of bytes between text encodings through the C library's iconv.
// The encodings the framework names are reached by their iconv names:
// "UTF-8", "UTF-16BE"/"UTF-16LE", "UTF-32BE"/"UTF-32LE", "MACINTOSH" (Mac OS
// Roman), "CP1252" (Windows-1252), "IBM437" (DOS Latin US), "ASCII", and any
// other name iconv knows.
//
// Invalid or truncated input is reported in the result, never by a crash or
// an exception: in Strict mode the conversion stops at the first bad byte;
// in Replace mode every bad byte becomes U+FFFD (or "?" when the target
// encoding cannot write U+FFFD) and the conversion goes on.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

struct ConversionResult {
  QByteArray bytes;            // what was converted (up to the error in Strict mode)
  bool ok = false;             // the whole input was converted without replacement
  qsizetype errorOffset = -1;  // byte offset of the first bad input byte, -1 when none
  QString error;               // a short description when not ok
};

class TextCodec {
public:
  enum Mode { Strict, Replace };

  // Whether iconv knows the encoding name.
  static bool isSupported(const QByteArray& encodingName);

  // Converts bytes from one encoding to another.
  static ConversionResult convert(const QByteArray& bytes, const QByteArray& fromEncoding, const QByteArray& toEncoding,
                                  Mode mode = Strict);

  // Bytes in the encoding to a QString, and back. *ok, when given, tells
  // whether everything converted cleanly; a bad byte reads as U+FFFD and a
  // character the encoding lacks is written as "?".
  static QString decode(const QByteArray& bytes, const QByteArray& encoding, bool* ok = nullptr);
  static QByteArray encode(const QString& text, const QByteArray& encoding, bool* ok = nullptr);
};

// A strict conversion fed block by block, for a file read in pieces: a
// character cut at the end of one block is kept and finished by the next,
// so the blocks may be cut anywhere. The first bad byte stops it for good.
class IncrementalDecoder {
public:
  IncrementalDecoder(const QByteArray& fromEncoding, const QByteArray& toEncoding = "UTF-8");
  ~IncrementalDecoder();
  IncrementalDecoder(const IncrementalDecoder&) = delete;
  IncrementalDecoder& operator=(const IncrementalDecoder&) = delete;

  // Whether iconv knows both names.
  bool isValid() const;
  // Appends what the block gives to out; false at the first bad byte (see
  // errorOffset), and for every later call.
  bool feed(const char* data, qsizetype size, QByteArray& out);
  // The end of the input: false when a character was left unfinished.
  bool finish(QByteArray& out);

  // Input that is UTF-8 already (UTF-8, or ASCII, into UTF-8) needs no
  // conversion, only a check, and may be used where it lies. A block is
  // then taken in three steps, whose texts follow one another:
  // finishCarry, the character a block's end cut, finished with the first
  // bytes of this block (into out; returns how many it used); takeValid,
  // the whole, valid characters that follow (returns how many bytes, to be
  // used as they lie); and feed, the rest (a character cut by the block's
  // end, kept for the next one, or the bad byte that stops the decoding).
  // For other input takeValid takes nothing, and feed does the work.
  bool passesThrough() const { return mPassThrough; }
  qsizetype finishCarry(const char* data, qsizetype size, QByteArray& out);
  qsizetype takeValid(const char* data, qsizetype size);

  // Bytes of input taken so far; the offset of the bad byte after a failure.
  qint64 consumed() const { return mConsumed; }
  qint64 errorOffset() const { return mErrorOffset; }
  QString error() const { return mError; }

private:
  void fail(qint64 offset, const QString& why);
  int convertInto(char*& in, size_t& inLeft, QByteArray& out);

  void* mHandle;      // an iconv_t
  bool mAsciiToUtf8;  // checked byte by byte, nothing to convert
  bool mUtf8In;       // held to the well-formed sequences before iconv
  bool mPassThrough;  // UTF-8 or ASCII into UTF-8
  QByteArray mCarry;  // the start of a character cut at a block's end
  qint64 mConsumed = 0;
  qint64 mErrorOffset = -1;
  QString mError;
};

}  // namespace platform
