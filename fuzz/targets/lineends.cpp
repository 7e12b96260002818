// Fuzz target: line ends, wrapping and fields. Texts arrive with CR, LF or
// CR LF line ends (old files, other programs, the framework's own
// multi-line values) and are cut into lines and into fields at a
// separator everywhere: imports, lists, SQL texts.
//
// The first input byte gives the wrapping width (1 to 128, low seven bits)
// and rejoin (high bit); the second picks a field separator; the rest is
// the text, as UTF-8.
//
// Invariants:
//  - WrapText keeps every visible character in order, no wrapped line is
//    wider than the width, and wrapping a wrapped text changes nothing
//    but blanks left at the end of its lines;
//    it is linear, so a long line takes no time (libFuzzer's -timeout);
//  - NormalizeEndOfLines turns every line end into one CR (unless the text
//    holds every control character from 1 to 27) and drops the trailing
//    ones;
//  - the line end found in the bytes of the text in UTF-8, UTF-16, UTF-32
//    or Mac Roman is that encoding's form of the text's own;
//  - the fields of a text are what CountWords counts, NthWord and LastWord
//    read; none holds the separator; with the separators they make up the
//    whole text.
#include "support/FuzzSupport.h"

#include "util/Encodings.h"
#include "util/LineEnds.h"
#include "util/Strings.h"

using Utilitaires::EncodedText;
using Utilitaires::TextEncoding;

namespace {

QString visible(const QString& text) {
  QString out;
  for (QChar c : text)
    if (!c.isSpace()) out += c;
  return out;
}

void wrapping(const QString& text, qint64 width, bool rejoin) {
  const QString end = Utilitaires::EndOfLineOf(text, Utilitaires::DefaultEndOfLine());
  const QString wrapped = Utilitaires::WrapText(text, width, rejoin);
  const QString what =
      QStringLiteral("%1 wrapped at %2: %3").arg(fuzz::shown(text)).arg(width).arg(fuzz::shown(wrapped));
  FUZZ_CHECK(visible(wrapped) == visible(text), what);
  for (const QString& line : wrapped.split(end)) FUZZ_CHECK(line.size() <= width, what);
  // A break at the second of two blanks leaves the first at the end of its
  // line, which wrapping again drops: otherwise a wrapped text stays.
  QStringList trimmed = wrapped.split(end);
  for (QString& line : trimmed)
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
  FUZZ_CHECK(Utilitaires::WrapText(wrapped, width, false, end) == trimmed.join(end), what);
}

void normalising(const QString& text) {
  QString expected;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    expected += text.at(i) == u'\n' ? QChar(u'\r') : text.at(i);
  }
  // A text holding every control character from 1 to 27 keeps its line
  // ends: the marker the normaliser works with must be free in the text.
  bool markerFree = false;
  for (char16_t code = 1; code <= 27 && !markerFree; ++code) markerFree = !text.contains(QChar(code));
  if (!markerFree) expected = text;
  while (expected.endsWith(u'\r')) expected.chop(1);
  const QString normalised = Utilitaires::NormalizeEndOfLines(text);
  FUZZ_CHECK(normalised == expected,
             QStringLiteral("%1 normalised to %2").arg(fuzz::shown(text), fuzz::shown(normalised)));
}

void lineEndInBytes(const QString& text) {
  for (const TextEncoding& encoding :
       {TextEncoding::utf8(), TextEncoding::utf16LE(), TextEncoding::utf32BE(), TextEncoding::macRoman()}) {
    const QByteArray fallback = encoding.encode(Utilitaires::kLF);
    const QByteArray found = Utilitaires::EndOfLineOf(EncodedText::fromString(text, encoding), fallback);
    const QByteArray expected = encoding.encode(Utilitaires::EndOfLineOf(text, Utilitaires::kLF));
    FUZZ_CHECK(found == expected, QStringLiteral("%1 in %2: line end %3")
                                      .arg(fuzz::shown(text), encoding.displayName(), fuzz::shown(found.toHex())));
  }
}

void fields(const QString& text, const QString& separator) {
  const QStringList list = Utilitaires::ToListOfStrings(text, separator);
  const QString what = QStringLiteral("%1 cut at %2").arg(fuzz::shown(text), fuzz::shown(separator));
  FUZZ_CHECK(Utilitaires::CountWords(text, separator) == list.size(), what);
  FUZZ_CHECK(Utilitaires::LastWord(text, separator) == (list.isEmpty() ? QString() : list.last()), what);
  qsizetype length = list.isEmpty() ? 0 : (list.size() - 1) * separator.size();
  for (qsizetype n = 0; n < list.size(); ++n) {
    length += list[n].size();
    FUZZ_CHECK(separator.isEmpty() || !list[n].contains(separator, Qt::CaseInsensitive), what);
    if (n < 64) FUZZ_CHECK(Utilitaires::NthWord(text, separator, n + 1) == list[n], what);
  }
  FUZZ_CHECK(Utilitaires::NthWord(text, separator, list.size() + 1).isEmpty(), what);
  FUZZ_CHECK(length == text.size(), what);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QStringList kSeparators = {
      QStringLiteral(","),  QStringLiteral(" "), QStringLiteral("\t"),   QStringLiteral("ab"),
      QStringLiteral("aa"), QStringLiteral("é"), QStringLiteral("\r\n"), QString()};
  if (size < 2) return 0;
  const qint64 width = 1 + (data[0] & 0x7F);
  const bool rejoin = data[0] & 0x80;
  const QString separator = kSeparators.at(data[1] % kSeparators.size());
  const QString text = fuzz::text(data + 2, size - 2);
  wrapping(text, width, rejoin);
  normalising(text);
  lineEndInBytes(text);
  fields(text, separator);
  return 0;
}
