// What the PDF probe (qrx-pdf-probe, see PdfProbe.h) answers, and the size
// a PDF's first page is drawn at, shared by the probe and the program.
//
// The answer is one line, "QRX-PDF-PROBE 3 pages <count> page <width>
// <height>": the document's page count and the pixels of its first page as
// the program draws it. The probe itself draws that page smaller
// (probePicturePixels): the same document, the same drawing code, a
// quarter of the pixels to fill. The program draws the page itself once it
// has the verdict: handing megabytes of pixels from one process to the
// other costs more than drawing them again. The program reads the answer
// as outside input, since a probe a document has taken over may write
// anything: readAnswer accepts only that form, with sizes a page can have.
//
// This file needs QtCore and QtGui only: the probe links it and nothing
// more of the framework, so that it starts fast.
#pragma once

#include <QByteArray>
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

// The pixels the probe draws the first page at: half each side of the
// program's, at least one pixel a side.
QSize probePicturePixels(QSizeF points);

struct Answer {
  int pageCount = 0;
  QSize firstPageSize;  // pagePicturePixels of the first page
};

// The answer of that page count and size; empty for a count below one or a
// size a page's picture cannot have.
QByteArray writeAnswer(const Answer& answer);
// The answer those bytes hold; nullopt for anything else.
std::optional<Answer> readAnswer(const QByteArray& bytes);

}  // namespace pdfprobe
