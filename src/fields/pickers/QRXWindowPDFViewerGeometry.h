// The viewer window's decisions, as plain functions of numbers: the zoom
// ladder, where the picture is drawn, the scroll bars' maxima and what a
// scroll bar's move does, and which pages and copies a print runs.
#pragma once

#include <QList>
#include <QPair>
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <array>

namespace PDFViewerGeometry {

// The rungs of the zoom ladder: a negative rung divides the picture's size,
// a positive one multiplies it; there is no 0 and no -1.
constexpr std::array<qint64, 9> kZoomLadder{-16, -8, -4, -2, 1, 2, 4, 8, 16};

// One rung up or down from the zoom, held at both ends of the ladder.
qint64 nextZoom(qint64 zoom, bool zoomIn);

// The picture's size at the zoom; a division is truncated (100 / 8 = 12).
QSize drawnSize(QSize picture, qint64 zoom);

// Scroll bar values are steps of 8 pixels: the picture's top left corner
// for the two values.
constexpr int kScrollStep = 8;
QPoint drawnOrigin(int horizontalValue, int verticalValue);

// The maxima (horizontal as width, vertical as height) that let the drawn
// picture be scrolled through the window's area less the bars. A picture
// that fits gives 0 or less.
QSize scrollMaxima(QSize drawn, QSize window, int verticalBarWidth, int horizontalBarHeight);

// What moving a scroll bar to a value does: the bar's maximum and value,
// neither below 0, and the pixels the canvas's content moves by (toward
// the top or left when negative) from the value applied last.
struct ScrollChange {
  int maximum = 0;
  int value = 0;
  int pixels = 0;
  bool operator==(const ScrollChange&) const = default;
};
ScrollChange scrollChange(int maximum, int value, qint64 lastApplied);

// The pages (from 0) a print runs: those of the ranges (from 1, both ends
// included) that the document has, in order; every page when there are no
// ranges.
QList<int> pagesToPrint(int pageCount, const QList<QPair<int, int>>& ranges);

// How many times the pages are sent: once when the printer makes the
// copies itself, else once a copy.
int passesToPrint(bool printerMakesCopies, int copyCount);

// The pixels a page of that size in points is rendered at for a printer of
// that resolution: at most 300 dots an inch, and never more than 6000
// pixels along a side, whatever the printer claims.
QSize renderPixels(QSizeF pagePoints, int printerDpi);

}  // namespace PDFViewerGeometry
