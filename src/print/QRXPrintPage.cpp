// "Print window…": the front window's picture on one printed page (see
// QRXPrintPage.h).
#include "print/QRXPrintPage.h"

#include "platform/Services.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>
#include <cmath>

void QRXPrintPage::DoPrint(const QString&) {
  // Every Print command hands over its front window; without one there is
  // nothing to picture.
  QWidget* window = mParent;
  if (!window) return;
  QPrinter printer(QPrinter::HighResolution);
  if (mPrinterSetup) {
    printer.setPrinterName(mPrinterSetup->printerName());
    printer.setPageLayout(mPrinterSetup->pageLayout());
  }
  if (!platform::printing().printDialog(printer, window)) return;
  const QImage picture = windowPicture(*window);
  QPainter g;
  if (!g.begin(&printer)) return;
  // In points, as every print of the framework.
  const double scale = printer.resolution() / 72.0;
  g.scale(scale, scale);
  drawPicture(g, picture, printer.pageLayout().paintRect(QPageLayout::Point).size());
  g.end();
}

QImage QRXPrintPage::windowPicture(QWidget& window) {
  QImage picture = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // One picture pixel per window pixel, whatever the screen's ratio.
  if (picture.size() != window.size())
    picture = picture.scaled(window.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  picture.setDevicePixelRatio(1.0);
  return picture;
}

void QRXPrintPage::drawPicture(QPainter& g, const QImage& picture, const QSizeF& page) {
  if (picture.isNull() || picture.width() <= 0) return;
  const int width = static_cast<int>(page.width());
  const int height = static_cast<int>(std::trunc(static_cast<double>(width) / picture.width() * picture.height()));
  g.save();
  // What falls below the printable height is cut off: one page only.
  g.setClipRect(QRectF(0, 0, page.width(), page.height()));
  g.drawImage(QRect(0, 0, width, height), picture);
  g.restore();
}
