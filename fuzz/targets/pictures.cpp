// Fuzz target: pictures held in stored values. A picture column, a pasted
// value or an imported file may hold raw PNG, JPEG, GIF, TIFF or BMP data,
// a PDF (its first page is shown), or the Base64 text of any of these. A
// PDF goes through the program's path: the in-process checks, then the PDF
// probe of this build, a process running the probe's own decision (QtPdf
// opens the document and draws its first page), whose answer the program
// reads as outside input.
//
// Invariants, for any input bytes:
//  - ToPicture never fails badly, whatever the image readers are given and
//    whatever the PDF engine does in the probe;
//  - Base64 is only a wrapping: the Base64 text of the bytes, on one line
//    or cut into lines of 76 with CR LF, and the Base64 of that Base64,
//    give the same picture as the bytes themselves;
//  - a PDF the probe opened has a page, and ToPicture draws its first page
//    at the size the probe answered, no larger than a page's picture can be;
//  - the reader of the probe's answer accepts only an answer: a page count
//    and a size within the bounds, which it reads back the same once
//    written again.
#include "support/FuzzSupport.h"

#include "util/Files.h"
#include "util/PdfProbe.h"
#include "util/PdfProbeAnswer.h"

#include <QImage>

namespace {

QByteArray wrapped(const QByteArray& base64) {
  QByteArray out;
  for (qsizetype at = 0; at < base64.size(); at += 76) out += base64.mid(at, 76) + "\r\n";
  return out;
}

QString describe(const QImage& image) {
  return image.isNull() ? QStringLiteral("no picture")
                        : QStringLiteral("%1x%2 picture").arg(image.width()).arg(image.height());
}

bool withinBounds(QSize size) {
  return size.isValid() && size.width() <= pdfprobe::kMaxPictureSide && size.height() <= pdfprobe::kMaxPictureSide;
}

void checkProbeAnswer(const QByteArray& bytes) {
  const std::optional<pdfprobe::Answer> answer = pdfprobe::readAnswer(bytes);
  if (!answer) return;
  FUZZ_CHECK(answer->pageCount >= 1 && withinBounds(answer->firstPageSize),
             QStringLiteral("an answer of %1 pages, first page %2x%3")
                 .arg(answer->pageCount)
                 .arg(answer->firstPageSize.width())
                 .arg(answer->firstPageSize.height()));
  const std::optional<pdfprobe::Answer> again = pdfprobe::readAnswer(pdfprobe::writeAnswer(*answer));
  FUZZ_CHECK(again && again->pageCount == answer->pageCount && again->firstPageSize == answer->firstPageSize,
             QStringLiteral("an answer of %1 pages does not read back").arg(answer->pageCount));
}

// What the probe said of a PDF, and the picture ToPicture then drew.
void checkOpenedPdf(const pdfprobe::Verdict& verdict, const QImage& picture) {
  if (!verdict.opened()) return;
  FUZZ_CHECK(verdict.pageCount >= 1 && withinBounds(verdict.firstPageSize),
             QStringLiteral("an opened PDF of %1 pages, first page %2x%3")
                 .arg(verdict.pageCount)
                 .arg(verdict.firstPageSize.width())
                 .arg(verdict.firstPageSize.height()));
  FUZZ_CHECK(picture.size() == verdict.firstPageSize,
             QStringLiteral("the probe answered a first page of %1x%2, the program drew a %3")
                 .arg(verdict.firstPageSize.width())
                 .arg(verdict.firstPageSize.height())
                 .arg(describe(picture)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Gui);
  pdfprobe::Settings probe = pdfprobe::settings();
  probe.program = QStringLiteral(QRX_PDF_PROBE_PROGRAM);
  pdfprobe::setSettings(probe);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::bytes(data, size);
  checkProbeAnswer(bytes);
  const pdfprobe::Verdict verdict = bytes.startsWith("%PDF-") ? pdfprobe::examine(bytes) : pdfprobe::Verdict();
  const QImage picture = Utilitaires::ToPicture(bytes);
  checkOpenedPdf(verdict, picture);
  if (bytes.isEmpty()) return 0;
  const QByteArray base64 = bytes.toBase64();
  for (const QByteArray& form : {base64, wrapped(base64), base64.toBase64()}) {
    const QImage unwrapped = Utilitaires::ToPicture(form);
    FUZZ_CHECK(unwrapped == picture, QStringLiteral("%1 gives a %2, its Base64 %3 a %4")
                                         .arg(fuzz::shown(bytes.left(40).toHex()), describe(picture),
                                              fuzz::shown(form.left(40)), describe(unwrapped)));
  }
  return 0;
}
