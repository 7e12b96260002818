// The viewer window's decisions (see QRXWindowPDFViewerGeometry.h).
#include "fields/pickers/QRXWindowPDFViewerGeometry.h"

#include <algorithm>
#include <cmath>

namespace PDFViewerGeometry {

// From 1, zooming in gives 2 and zooming out gives -2, as the ladder has nothing between them. At
// 16 a further step in stays at 16. A zoom off the ladder, such as 3, lands on -16 in either
// direction.
qint64 nextZoom(qint64 zoom, bool zoomIn) {
  const auto found = std::find(kZoomLadder.begin(), kZoomLadder.end(), zoom);
  // A zoom off the ladder counts as standing just before its first rung.
  qint64 index = found == kZoomLadder.end() ? -1 : qint64(found - kZoomLadder.begin());
  index += zoomIn ? 1 : -1;
  index = std::clamp<qint64>(index, 0, qint64(kZoomLadder.size()) - 1);
  return kZoomLadder[size_t(index)];
}

// The zoom must not be 0, which would divide by zero. A 100 x 50 picture becomes 200 x 100 at 2
// and 12 x 6 at -8.
QSize drawnSize(QSize picture, qint64 zoom) {
  if (zoom > 0) return QSize(int(picture.width() * zoom), int(picture.height() * zoom));
  const double divisor = double(-zoom);
  return QSize(int(std::trunc(picture.width() / divisor)), int(std::trunc(picture.height() / divisor)));
}

QPoint drawnOrigin(int horizontalValue, int verticalValue) {
  return QPoint(-kScrollStep * horizontalValue, -kScrollStep * verticalValue);
}

// A 1000 x 800 picture in a 652 x 842 window with 15-pixel bars gives 363 / 8 = 45 across and -27
// / 8 = -3 down. The negative result is kept here; scrollChange raises it to 0.
QSize scrollMaxima(QSize drawn, QSize window, int verticalBarWidth, int horizontalBarHeight) {
  // Integer division truncates toward zero, as the maxima are meant to.
  return QSize((drawn.width() - window.width() + verticalBarWidth) / kScrollStep,
               (drawn.height() - window.height() + horizontalBarHeight) / kScrollStep);
}

ScrollChange scrollChange(int maximum, int value, qint64 lastApplied) {
  ScrollChange change;
  change.maximum = std::max(maximum, 0);
  change.value = std::max(value, 0);
  // Uses the value already held at 0. Going from 10 to 13 gives -24 pixels, so the content moves
  // up or left.
  change.pixels = int((lastApplied - change.value) * kScrollStep);
  return change;
}

QList<int> pagesToPrint(int pageCount, const QList<QPair<int, int>>& ranges) {
  QList<int> pages;
  if (ranges.isEmpty()) {
    for (int page = 0; page < pageCount; ++page) pages << page;
    return pages;
  }
  // With 6 pages, the ranges 2-3 and 5-99 give 1, 2, 4, 5. A reversed range adds nothing, and
  // overlapping ranges repeat their shared pages.
  for (const auto& [from, to] : ranges)
    for (int page = std::max(from, 1); page <= std::min(to, pageCount); ++page) pages << page - 1;
  return pages;
}

int passesToPrint(bool printerMakesCopies, int copyCount) { return printerMakesCopies ? 1 : std::max(copyCount, 1); }

QSize renderPixels(QSizeF pagePoints, int printerDpi) {
  if (pagePoints.isEmpty()) return QSize();
  // Points are 1/72 inch, so a 595 x 842 page at 600 dpi is held to 300 and gives 2479 x 3508.
  const double dpi = std::clamp(printerDpi, 72, 300);
  QSizeF pixels = pagePoints * (dpi / 72.0);
  const double longest = std::max(pixels.width(), pixels.height());
  // Both sides shrink by the same factor, which keeps the page's proportions.
  if (longest > 6000) pixels *= 6000 / longest;
  return QSize(std::max(1, int(pixels.width())), std::max(1, int(pixels.height())));
}

}  // namespace PDFViewerGeometry
