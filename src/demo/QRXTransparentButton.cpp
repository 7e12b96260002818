// The transparent hot-zone button.
#include "demo/QRXTransparentButton.h"

#include "util/WindowsAndControls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

QRXTransparentButton::QRXTransparentButton(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(false);
}

bool QRXTransparentButton::MouseDown(qint64, qint64) {
  QWidget* parent = parentWidget();
  if (!parent) return true;
  // The parent alone, without its children: the zones lying over it would
  // otherwise draw themselves into their own pressed picture.
  QImage snapshot(parent->size(), QImage::Format_ARGB32);
  snapshot.fill(Qt::white);
  parent->render(&snapshot, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  backPicture = snapshot.copy(geometry()).convertToFormat(QImage::Format_RGB32);
  backPicture.invertPixels(QImage::InvertRgb);
  repaint();
  QPointer<QRXTransparentButton> self(this);
  Utilitaires::WaitTicks(10);
  // The window may have closed during the wait: only the guarded pointer
  // says whether this zone is still there.
  return !self.isNull();
}

void QRXTransparentButton::MouseUp(qint64, qint64) {
  backPicture = QImage();
  repaint();
  emit Action(this);
}

void QRXTransparentButton::MouseEnter() { setCursor(Qt::PointingHandCursor); }

void QRXTransparentButton::MouseExit() { setCursor(Qt::ArrowCursor); }

void QRXTransparentButton::Paint(QPainter& g) {
  if (!backPicture.isNull()) g.drawImage(0, 0, backPicture);
}

void QRXTransparentButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  mPressed = true;
  const QPoint at = event->position().toPoint();
  MouseDown(at.x(), at.y());
}

// The release counts wherever it happens: the zone holds the mouse from
// the press on.
void QRXTransparentButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !mPressed) return;
  mPressed = false;
  const QPoint at = event->position().toPoint();
  MouseUp(at.x(), at.y());
}

void QRXTransparentButton::enterEvent(QEnterEvent*) { MouseEnter(); }

void QRXTransparentButton::leaveEvent(QEvent*) { MouseExit(); }

void QRXTransparentButton::paintEvent(QPaintEvent*) {
  QPainter g(this);
  Paint(g);
}
