// Fuzz target: RTF data, as styled text fields store it and as it arrives
// pasted or imported from other programs.
//
// Invariants, for any input bytes:
//  - the reader never fails badly (deep groups, stray braces, \binN, \uN
//    with any N, \'hh in any code page);
//  - its runs are never empty and no two neighbours share a style (they
//    are merged), and every font size is positive;
//  - RTFtoText gives the reader's text for RTF and the text itself, as
//    UTF-8, for anything else;
//  - the input read as UTF-8 text, written as RTF (special characters
//    escaped, \par, \tab, \uN? for the rest), reads back as that text.
#include "support/FuzzSupport.h"

#include "util/Encodings.h"
#include "util/RTFReader.h"

using Utilitaires::RTFDocument;
using Utilitaires::RTFReader;

namespace {

QByteArray asRtf(const QString& text) {
  QByteArray out = "{\\rtf1\\ansi ";
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'\\' || u == u'{' || u == u'}') {
      out += '\\';
      out += char(u);
    } else if (u == u'\n') {
      out += "\\par ";
    } else if (u == u'\t') {
      out += "\\tab ";
    } else if (u >= 0x20 && u < 0x7F) {
      out += char(u);
    } else {
      out += "\\u" + QByteArray::number(u > 0x7FFF ? int(u) - 0x10000 : int(u)) + '?';
    }
  }
  return out + '}';
}

void checkRuns(const RTFDocument& document, const QByteArray& input) {
  for (size_t i = 0; i < document.runs.size(); ++i) {
    const auto& run = document.runs[i];
    FUZZ_CHECK(!run.text.isEmpty(), QStringLiteral("run %1 of %2 is empty").arg(i).arg(fuzz::shown(input)));
    FUZZ_CHECK(run.style.fontSize > 0,
               QStringLiteral("run %1 of %2 has size %3").arg(i).arg(fuzz::shown(input)).arg(run.style.fontSize));
    FUZZ_CHECK(i == 0 || !(document.runs[i - 1].style == run.style),
               QStringLiteral("runs %1 and %2 of %3 share a style").arg(i - 1).arg(i).arg(fuzz::shown(input)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Gui);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input = fuzz::bytes(data, size);
  const RTFDocument document = RTFReader::read(input);
  checkRuns(document, input);

  const QString plain = Utilitaires::RTFtoText(input);
  if (Utilitaires::IsRTFText(input))
    FUZZ_CHECK(plain == document.plainText(), QStringLiteral("RTFtoText of %1").arg(fuzz::shown(input)));
  else
    FUZZ_CHECK(plain == QString::fromUtf8(input), QStringLiteral("RTFtoText changed %1").arg(fuzz::shown(input)));

  const QString text = QString::fromUtf8(input);
  const QByteArray written = asRtf(text);
  const QString read = RTFReader::read(written).plainText();
  FUZZ_CHECK(
      read == text,
      QStringLiteral("%1 written as %2 reads %3").arg(fuzz::shown(text), fuzz::shown(written), fuzz::shown(read)));
  return 0;
}
