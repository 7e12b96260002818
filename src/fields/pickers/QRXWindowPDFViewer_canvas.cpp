// The viewer window's picture page: painting at the zoom and scroll
// position, the scroll bars, the wheel and the zoom buttons. The decisions
// are in QRXWindowPDFViewerGeometry; this file applies them.
#include "fields/pickers/QRXWindowPDFViewer.h"
#include "fields/pickers/QRXWindowPDFViewerGeometry.h"

#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <algorithm>
#include <climits>

using namespace PDFViewerGeometry;

void QRXWindowPDFViewer::drawCanvas(QPainter& g) const {
  if (mPicture.isNull()) return;
  const QSize drawn = drawnSize(mPicture.size(), zoomFactor);
  g.setRenderHint(QPainter::SmoothPixmapTransform, zoomFactor < 0);
  g.drawImage(QRect(drawnOrigin(mHScrollBar->value(), mVScrollBar->value()), drawn), mPicture, mPicture.rect());
}

void QRXWindowPDFViewer::CanvasPicture_Paint(QPainter& g) {
  if (mPicture.isNull()) return;
  drawCanvas(g);
  const QSize maxima = scrollMaxima(drawnSize(mPicture.size(), zoomFactor), mPDFPagePanel->size(), mVScrollBar->width(),
                                    mHScrollBar->height());
  // Set once the paint is over: a bar whose value a smaller maximum cuts
  // reports it, and its scroll must not run inside this paint.
  QMetaObject::invokeMethod(
      this, [this, maxima] { applyScrollMaxima(maxima); }, Qt::QueuedConnection);
}

void QRXWindowPDFViewer::applyScrollMaxima(QSize maxima) {
  // A picture that fits has nothing to scroll: a maximum below 0 is 0.
  const auto apply = [](QScrollBar* bar, int maximum) {
    const int bounded = scrollChange(maximum, 0, 0).maximum;
    if (bar->maximum() != bounded || bar->minimum() != 0) bar->setRange(0, bounded);
  };
  apply(mHScrollBar, maxima.width());
  apply(mVScrollBar, maxima.height());
}

void QRXWindowPDFViewer::scrollAxis(QScrollBar* bar, qint64& applied, bool vertical) {
  const ScrollChange change = scrollChange(bar->maximum(), bar->value(), applied);
  if (bar->minimum() != 0 || bar->maximum() != change.maximum || bar->value() != change.value) {
    const QSignalBlocker quiet(bar);
    bar->setRange(0, change.maximum);
    bar->setValue(change.value);
  }
  // Moves the pixels already drawn; the strip uncovered is painted anew.
  if (change.pixels != 0) {
    if (vertical)
      mCanvasPicture->scroll(0, change.pixels);
    else
      mCanvasPicture->scroll(change.pixels, 0);
  }
  applied = change.value;
}

void QRXWindowPDFViewer::VScrollBar_ValueChanged() { scrollAxis(mVScrollBar, YScroll, true); }

void QRXWindowPDFViewer::HScrollBar_ValueChanged() { scrollAxis(mHScrollBar, XScroll, false); }

bool QRXWindowPDFViewer::CanvasPicture_MouseWheel(qint64 deltaX, qint64 deltaY) {
  const auto moved = [](const QScrollBar* bar, qint64 delta) {
    return int(std::clamp<qint64>(bar->value() + delta, INT_MIN, INT_MAX));
  };
  mVScrollBar->setValue(moved(mVScrollBar, deltaY));
  mHScrollBar->setValue(moved(mHScrollBar, deltaX));
  mCanvasPicture->update();
  return false;
}

void QRXWindowPDFViewer::ZoomAction(bool zoomIn) {
  zoomFactor = nextZoom(zoomFactor, zoomIn);
  // The bars keep their values; the next paint sets their maxima.
  mCanvasPicture->update();
}
