// Where the picture field draws and how far its wheel scrolls: plain
// functions of sizes and offsets, so that every case can be checked without
// a widget.
#pragma once

#include <QRect>
#include <QSize>
#include <QtGlobal>

namespace QRXPictureGeometry {

// Where the picture goes in a control of that size. Zooming to fit, it is
// anchored at the top left and scaled by the control's shorter side: by the
// height in a landscape control, by the width otherwise, so a picture of
// another shape runs over the far edge. Without zoom, it is drawn at its
// own size, moved by the scroll offsets.
QRect pictureRect(QSize control, QSize picture, bool zoomToFit, qint64 scrollX, qint64 scrollY);

// The top of the box the empty field's text is centred in: half the height
// less one text height, truncated.
int cueTextTop(int height, int textHeight);

// A scroll offset moved by a wheel delta: not below 0, then not beyond the
// picture's extent less 10 (a picture narrower than 10 pixels thus ends at
// a negative offset, the upper bound being applied last).
qint64 wheelScroll(qint64 offset, qint64 delta, qint64 extent);

// Wheel notches from Qt's eighths of a degree (120 a notch), signed as the
// offsets grow: rolling toward the user (down) is positive. A trackpad's
// pixel delta, when given, counts as it is.
QPoint wheelSteps(QPoint angleDelta, QPoint pixelDelta);

}  // namespace QRXPictureGeometry
