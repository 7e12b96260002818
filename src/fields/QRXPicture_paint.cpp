// The picture field's drawing and wheel: the geometry as plain functions
// (QRXPictureGeometry.h), then the paint and wheel events that apply it.
#include "fields/QRXPicture.h"
#include "fields/QRXPictureGeometry.h"

#include "util/Drawing.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace QRXPictureGeometry {

QRect pictureRect(QSize control, QSize picture, bool zoomToFit, qint64 scrollX, qint64 scrollY) {
  // Also keeps the divisions below from dividing by zero.
  if (picture.isEmpty()) return QRect();
  if (!zoomToFit) return QRect(int(-scrollX), int(-scrollY), picture.width(), picture.height());
  const int width = control.width();
  const int height = control.height();
  // A 600 by 100 picture in a 200 by 50 control has ratio 0.5 and becomes 300 by 50, running 100
  // pixels past the right edge. A square control takes the width branch below.
  if (height < width) {
    const double ratio = double(height) / double(picture.height());
    return QRect(0, 0, int(std::trunc(picture.width() * ratio)), height);
  }
  const double ratio = double(width) / double(picture.width());
  return QRect(0, 0, width, int(std::trunc(picture.height() * ratio)));
}

// Height 100 with text height 15 gives 35; a control too low for its text gives a negative top, as
// 25 and 20 give -7.
int cueTextTop(int height, int textHeight) { return int(std::trunc(double(height) / 2.0 - textHeight)); }

qint64 wheelScroll(qint64 offset, qint64 delta, qint64 extent) {
  qint64 moved = offset + delta;
  if (moved < 0) moved = 0;
  // For an extent of 500 the last offset is 490, so 10 pixels of the picture stay in reach.
  if (moved > extent - 10) moved = extent - 10;
  return moved;
}

QPoint wheelSteps(QPoint angleDelta, QPoint pixelDelta) {
  if (!pixelDelta.isNull()) return -pixelDelta;
  // Integer division drops part notches: an angle of -240 gives 2, while 60 gives 0 and is not
  // carried over to the next event.
  return QPoint(-angleDelta.x() / 120, -angleDelta.y() / 120);
}

}  // namespace QRXPictureGeometry

void QRXPicture::paintEvent(QPaintEvent* event) {
  QPainter g(this);
  // The constructor sets WA_OpaquePaintEvent, so Qt does not erase the background; without this
  // fill, old pixels would stay wherever the picture does not reach.
  g.fillRect(rect(), Qt::white);
  if (mPicture.isNull()) {
    const QString text = cueText.isEmpty() ? kHereYouCanPasteAnyPictureOrPdf() : cueText;
    g.setPen(QColor(0xE6, 0xE6, 0xE6));
    const int textHeight = int(std::trunc(QFontMetricsF(g.font()).lineSpacing()));
    Utilitaires::DrawCenteredString(&g, text, 0, QRXPictureGeometry::cueTextTop(height(), textHeight), width(),
                                    height());
  } else {
    // Scaled by the draw call itself: no scaled copy is kept or made.
    const QRect target = QRXPictureGeometry::pictureRect(size(), mPicture.size(), mZoomToFit, mScrollX, mScrollY);
    g.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != mPicture.size());
    g.drawImage(target, mPicture, mPicture.rect());
  }
  if (mHasBorder) {
    g.setPen(Qt::black);
    g.setBrush(Qt::NoBrush);
    g.drawRect(0, 0, width() - 1, height() - 1);
  }
  // Called last, so the window's drawing lies over the picture and the border.
  if (QRXPictureHolder* h = holder()) h->Paint(*this, g, event->rect());
}

bool QRXPicture::MouseWheel(qint64 deltaX, qint64 deltaY) {
  if (mPicture.isNull()) return false;
  // The offsets move even while zooming to fit, where pictureRect ignores them; they show once
  // mZoomToFit is off.
  mScrollX = QRXPictureGeometry::wheelScroll(mScrollX, deltaX, mPicture.width());
  mScrollY = QRXPictureGeometry::wheelScroll(mScrollY, deltaY, mPicture.height());
  update();
  return false;
}

void QRXPicture::wheelEvent(QWheelEvent* event) {
  const QPoint steps = QRXPictureGeometry::wheelSteps(event->angleDelta(), event->pixelDelta());
  // MouseWheel answers false on both its paths, so the event is ignored here and Qt passes it to
  // the parent.
  if (!MouseWheel(steps.x(), steps.y())) event->ignore();
}
