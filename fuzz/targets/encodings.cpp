// Fuzz target: text encodings. Bytes from files, servers and the clipboard
// are decoded with the encoding they name or the one GuessEncoding finds
// (the import of delimited files relies on the guess), through iconv.
//
// Invariants, for any input bytes:
//  - decoding with any of the framework's encodings never fails badly, and
//    bytes that decode cleanly encode back to themselves (less a leading
//    byte-order mark, which decoding drops);
//  - a strict conversion that stops reports where, and what it converted
//    is exactly the conversion of the bytes before that place;
//  - the guess reads the bytes right: plain ASCII, and UTF-8 and UTF-32
//    guessed without a byte-order mark, always decode cleanly, and every
//    clean guess encodes back to the bytes;
//  - the input read as UTF-8 text survives each Unicode encoding both ways,
//    and each single-byte encoding whenever it can hold the text;
//  - ToUTF8 gives valid UTF-8.
#include "support/FuzzSupport.h"

#include "platform/TextCodec.h"
#include "util/Encodings.h"

using Utilitaires::TextEncoding;

namespace {

const QList<TextEncoding>& encodings() {
  static const QList<TextEncoding> list = {
      TextEncoding::utf8(),          TextEncoding::utf16BE(),    TextEncoding::utf16LE(),   TextEncoding::utf32BE(),
      TextEncoding::utf32LE(),       TextEncoding::ascii(),      TextEncoding::macRoman(),  TextEncoding::windowsANSI(),
      TextEncoding::windowsLatin2(), TextEncoding::dosLatinUS(), TextEncoding::isoLatin(1), TextEncoding::isoLatin(9),
      TextEncoding::isoLatinHebrew()};
  return list;
}

// The bytes less the byte-order mark the encoding would write first.
QByteArray withoutMark(const QByteArray& bytes, const TextEncoding& encoding) {
  if (!encoding.isUnicode()) return bytes;
  const QByteArray mark = platform::TextCodec::encode(QString(QChar(0xFEFF)), encoding.iconvName());
  return bytes.startsWith(mark) ? bytes.mid(mark.size()) : bytes;
}

QString withoutMark(const QString& text) { return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text; }

void decodeAndBack(const QByteArray& bytes, const TextEncoding& encoding) {
  bool decoded = false;
  const QString text = encoding.decode(bytes, &decoded);
  if (!decoded) return;
  bool encoded = false;
  const QByteArray again = encoding.encode(text, &encoded);
  FUZZ_CHECK(encoded && again == withoutMark(bytes, encoding),
             QStringLiteral("%1 decodes %2 and encodes it %3")
                 .arg(encoding.displayName(), fuzz::shown(bytes.toHex()), fuzz::shown(again.toHex())));
}

void strictStop(const QByteArray& bytes, const TextEncoding& encoding) {
  const platform::ConversionResult r = platform::TextCodec::convert(bytes, encoding.iconvName(), "UTF-8");
  if (r.ok) return;
  const QString what = QStringLiteral("%1 stops at %2 in %3")
                           .arg(encoding.displayName())
                           .arg(r.errorOffset)
                           .arg(fuzz::shown(bytes.toHex()));
  FUZZ_CHECK(r.errorOffset >= 0 && r.errorOffset <= bytes.size() && !r.error.isEmpty(), what);
  const platform::ConversionResult before = platform::TextCodec::convert(bytes.left(r.errorOffset),
                                                                         encoding.iconvName(), "UTF-8");
  FUZZ_CHECK(before.ok && before.bytes == r.bytes, what);
}

void guess(const QByteArray& bytes) {
  bool swap = false;
  const TextEncoding guessed = Utilitaires::GuessEncoding(bytes, swap);
  bool decoded = false;
  const QString text = guessed.decode(bytes, &decoded);
  // A byte-order mark is believed whatever follows it; without one the
  // guess was made by checking every byte.
  const bool marked = withoutMark(bytes, guessed).size() != bytes.size();
  const bool alwaysClean = guessed == TextEncoding::ascii() ||
                           (!marked && (guessed == TextEncoding::utf8() || guessed == TextEncoding::utf32BE() ||
                                        guessed == TextEncoding::utf32LE()));
  FUZZ_CHECK(decoded || !alwaysClean, QStringLiteral("guessed %1 for %2, which does not decode")
                                          .arg(guessed.displayName(), fuzz::shown(bytes.toHex())));
  if (!decoded) return;
  if (guessed == TextEncoding::utf16()) {
    // A mark chose the order: the text is the one the marked order reads
    // from the bytes after the mark, all of them: a second U+FEFF there is
    // text (a zero-width no-break space), not another mark to drop.
    const TextEncoding marked = uchar(bytes[0]) == 0xFE ? TextEncoding::utf16BE() : TextEncoding::utf16LE();
    FUZZ_CHECK(text == platform::TextCodec::decode(bytes.mid(2), marked.iconvName()),
               QStringLiteral("UTF-16 with a mark: %1").arg(fuzz::shown(bytes.toHex())));
    return;
  }
  decodeAndBack(bytes, guessed);
  const Utilitaires::EncodedText utf8 = Utilitaires::ToUTF8(Utilitaires::EncodedText(bytes, guessed));
  FUZZ_CHECK(platform::TextCodec::convert(utf8.bytes, "UTF-8", "UTF-8").ok,
             QStringLiteral("ToUTF8 of %1 is no UTF-8").arg(fuzz::shown(bytes.toHex())));
}

void textBothWays(const QString& text, const TextEncoding& encoding) {
  bool encoded = false;
  const QByteArray bytes = encoding.encode(text, &encoded);
  FUZZ_CHECK(encoded || !encoding.isUnicode(),
             QStringLiteral("%1 cannot write %2").arg(encoding.displayName(), fuzz::shown(text)));
  if (!encoded) return;
  bool decoded = false;
  const QString again = encoding.decode(bytes, &decoded);
  FUZZ_CHECK(
      decoded && again == (encoding.isUnicode() ? withoutMark(text) : text),
      QStringLiteral("%1 writes %2 and reads %3").arg(encoding.displayName(), fuzz::shown(text), fuzz::shown(again)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::bytes(data, size);
  const QString text = QString::fromUtf8(bytes);
  for (const TextEncoding& encoding : encodings()) {
    decodeAndBack(bytes, encoding);
    strictStop(bytes, encoding);
    textBothWays(text, encoding);
  }
  guess(bytes);
  return 0;
}
