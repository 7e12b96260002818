// What the PDF probe (qrx-pdf-probe, see PdfProbe.h) answers, and the size
// a PDF's first page is drawn at, shared by the probe and the program so
// that both draw the same picture.
//
// The answer is one line, "QRX-PDF-PROBE 2 pages <count> argb32 <width>
// <height>", then exactly width x height x 4 bytes: the pixels of the first
// page as the program draws it, row after row, each pixel a 32-bit ARGB
// value in this machine's byte order (QImage::Format_ARGB32, the format
// QtPdf draws in). Raw pixels, because the answer never leaves the
// machine (an in-memory file, platform/RunServer.h): compressing a page and
// decoding it again costs more than carrying its megabytes. The program reads the answer as outside
// input, since a probe a document has taken over may write anything:
// readAnswer accepts only that form, with a picture no larger than a
// page's picture can be (every value of a pixel is a colour).
//
// This file needs QtCore and QtGui only: the probe links it and nothing
// more of the framework, so that it starts fast.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <optional>

namespace pdfprobe {

// Neither side of a page's picture has more pixels than this.
constexpr int kMaxPictureSide = 4096;

// The pixels of a page of that many points: 144 dpi (two pixels a point),
// sharp enough for a cell or a field, scaled down to fit kMaxPictureSide;
// at least one pixel a side. An invalid size for a page without one.
QSize pagePicturePixels(QSizeF points);

struct Answer {
  int pageCount = 0;
  QImage firstPage;
};

// The answer of that page count and picture; empty for a picture larger
// than a page's picture can be.
QByteArray writeAnswer(const Answer& answer);
// The same in two parts, for a writer that sends the pixels from where
// they are: the header line (empty as above), then every byte of pixels.
struct AnswerParts {
  QByteArray header;
  QImage pixels;
};
AnswerParts answerParts(const Answer& answer);
// The answer those bytes hold; nullopt for anything else. The picture comes
// in the format QtPdf draws in, so that it equals the page drawn later.
std::optional<Answer> readAnswer(const QByteArray& bytes);

}  // namespace pdfprobe
