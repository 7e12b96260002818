// Fuzz target: pictures held in stored values. A picture column, a pasted
// value or an imported file may hold raw PNG, JPEG, GIF, TIFF or BMP data,
// a PDF (its first page is shown), or the Base64 text of any of these.
//
// Invariants, for any input bytes:
//  - ToPicture never fails badly, whatever the image readers and the PDF
//    reader are given;
//  - Base64 is only a wrapping: the Base64 text of the bytes, on one line
//    or cut into lines of 76 with CR LF, and the Base64 of that Base64,
//    give the same picture as the bytes themselves.
#include "support/FuzzSupport.h"

#include "util/Files.h"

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Gui);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::bytes(data, size);
  const QImage picture = Utilitaires::ToPicture(bytes);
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
