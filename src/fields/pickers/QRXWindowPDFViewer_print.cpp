// The viewer window's printing and page setup. A picture prints as the
// canvas shows it (zoom and scroll position), from the page's top left
// corner, one canvas pixel to the point. A PDF prints its pages through
// QtPdf into the printer the dialog returned, with that dialog's page range
// and copies; nothing goes through a print command.
#include "fields/pickers/QRXWindowPDFViewer.h"
#include "fields/pickers/QRXWindowPDFViewerGeometry.h"

#include "grid/CommonListBox.h"
#include "platform/Services.h"
#include "util/PdfProbe.h"

#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>

void QRXWindowPDFViewer::ensurePrinterSetup() {
  if (!mPrinterSetup) mPrinterSetup = std::make_shared<QPrinter>(QPrinter::HighResolution);
}

bool QRXWindowPDFViewer::_FichierMiseEnPage_Action() {
  ensurePrinterSetup();
  if (platform::printing().pageSetup(*mPrinterSetup, this))
    mPrinterSetupString = CommonListBox::pageSetupString(*mPrinterSetup);
  return true;
}

bool QRXWindowPDFViewer::_FichierImprimer_Action() {
  ensurePrinterSetup();
  if (!mPicture.isNull()) {
    if (platform::printing().printDialog(*mPrinterSetup, this)) printPicture(*mPrinterSetup);
  } else if (!tempFile.isEmpty() && QFile::exists(tempFile)) {
    if (platform::printing().printDialog(*mPrinterSetup, this)) printPDF(*mPrinterSetup);
  }
  mPrinterGraphics = nullptr;
  return true;
}

void QRXWindowPDFViewer::printPicture(QPrinter& printer) {
  QPainter g;
  if (!g.begin(&printer)) return;
  mPrinterGraphics = &g;
  // Points on every printer: the painter is scaled from the device's dots.
  const double scale = printer.resolution() / 72.0;
  g.scale(scale, scale);
  const int passes = PDFViewerGeometry::passesToPrint(printer.supportsMultipleCopies(), printer.copyCount());
  for (int pass = 0; pass < passes; ++pass) {
    if (pass > 0) printer.newPage();
    g.save();
    g.setClipRect(QRect(QPoint(0, 0), CanvasPicture()->size()));
    drawCanvas(g);
    g.restore();
  }
  g.end();
  mPrinterGraphics = nullptr;
}

namespace {

QList<QPair<int, int>> rangesOf(const QPrinter& printer) {
  QList<QPair<int, int>> ranges;
  if (printer.printRange() != QPrinter::PageRange) return ranges;
  for (const QPageRanges::Range& range : printer.pageRanges().toRangeList()) ranges.append({range.from, range.to});
  return ranges;
}

}  // namespace

void QRXWindowPDFViewer::printPDF(QPrinter& printer) {
  // The copy is asked about again as it stands now (the verdict is kept, so
  // this costs a read and a hash): only what the probe opened is loaded.
  QFile copy(tempFile);
  if (!copy.open(QIODevice::ReadOnly) || !pdfprobe::examine(copy.readAll()).opened()) return;
  QPdfDocument document;
  if (document.load(tempFile) != QPdfDocument::Error::None) return;
  const QList<int> pages = PDFViewerGeometry::pagesToPrint(document.pageCount(), rangesOf(printer));
  if (pages.isEmpty()) return;
  QPainter g;
  if (!g.begin(&printer)) return;
  mPrinterGraphics = &g;
  const QRect paper = printer.pageLayout().paintRectPixels(printer.resolution());
  const int passes = PDFViewerGeometry::passesToPrint(printer.supportsMultipleCopies(), printer.copyCount());
  bool first = true;
  for (int pass = 0; pass < passes; ++pass) {
    for (int page : pages) {
      if (!first) printer.newPage();
      first = false;
      const QImage rendered = document.render(
          page, PDFViewerGeometry::renderPixels(document.pagePointSize(page), printer.resolution()));
      // The page fills the printable width or height, its shape kept.
      const QSize fitted = rendered.size().scaled(paper.size(), Qt::KeepAspectRatio);
      g.drawImage(QRect(QPoint(0, 0), fitted), rendered);
    }
  }
  g.end();
  mPrinterGraphics = nullptr;
}
