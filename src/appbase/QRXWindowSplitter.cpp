// The window splitter (see QRXWindowSplitter.h).
//
// Every coordinate is the holder's, read and written through WksUITools,
// so the bar works the same among controls placed directly on a window and
// inside a container control.
#include "appbase/QRXWindowSplitter.h"

#include "appbase/ControlGeometry.h"

#include <QMouseEvent>
#include <QPainter>

using namespace WksUITools;

// Turns mouse drags and Reposition calls into one displacement and applies it to the neighbouring
// controls, then to the bar. Both ways meet in drag, which limits the displacement, hands it to
// split and raises Moved. split picks the controls and asks liesAfter for the side of each; the
// answers stay in a table until ResetDocks or the first showing clears it.
QRXWindowSplitter::QRXWindowSplitter(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_NoSystemBackground, false);
  setAutoFillBackground(false);
}

void QRXWindowSplitter::Attach(QWidget* control, bool moveOnly) {
  if (!control) return;
  mAttached.append(control);
  // One entry here is enough to make split ignore controls that were not attached. A later call
  // with moveOnly false leaves an earlier move-only mark in place.
  attachedSet_.insert(control);
  if (moveOnly) {
    mCtrlsToMove.append(control);
    moveOnlySet_.insert(control);
  }
  connect(control, &QObject::destroyed, this, &QRXWindowSplitter::forget, Qt::UniqueConnection);
}

// Uses the pointer only as a key, since the control is already being destroyed. Once the last
// attached control is gone, split goes back to choosing controls by their place.
void QRXWindowSplitter::forget(QObject* control) {
  // A destroyed control's address may be reused by a new one: forget it.
  attachedSet_.remove(control);
  moveOnlySet_.remove(control);
  dockingSide.remove(control);
}

qint64 QRXWindowSplitter::Position() const { return IsVertical() ? CtrlLeft(this) : CtrlTop(this); }

void QRXWindowSplitter::Reposition(qint64 position) {
  if (!isEnabled()) return;
  // With the bar at 200, position 150 becomes a displacement of -50.
  drag(position - Position());
}

void QRXWindowSplitter::ResetDocks() { dockingSide.clear(); }

void QRXWindowSplitter::PickCursor() {
  if (isEnabled() && isVisible())
    setCursor(IsVertical() ? Qt::SplitHCursor : Qt::SplitVCursor);
  else
    unsetCursor();
}

void QRXWindowSplitter::drag(qint64 d) {
  if (!isEnabled()) return;
  const bool vertical = IsVertical();
  QWidget* holder = Holder(this);
  const qint64 start = vertical ? CtrlLeft(this) : CtrlTop(this);
  const qint64 extent = vertical ? width() : height();
  const qint64 holderExtent = holder ? (vertical ? holder->width() : holder->height()) : 0;
  if (start + d < MinTopLeft) d = MinTopLeft - start;
  // Applied after the lower limit, so it wins in a holder too small for both.
  const qint64 limit = holderExtent - MinBottomRight;
  // With a holder of 400 and MinBottomRight 100 the limit is 300; a bar 8 wide at 200 asked to
  // move 150 gets 300 - 200 - 8 = 92.
  if (start + extent + d > limit) d = limit - start - extent;
  if (d == 0) return;
  if (vertical)
    VerticalSplit(d);
  else
    HorizontalSplit(d);
  emit Moved(d);
}

void QRXWindowSplitter::VerticalSplit(qint64 d) { split(d, true); }
void QRXWindowSplitter::HorizontalSplit(qint64 d) { split(d, false); }

bool QRXWindowSplitter::liesAfter(QWidget* o, bool vertical) {
  // A remembered side wins over the present geometry.
  if (auto it = dockingSide.constFind(o); it != dockingSide.constEnd()) return it.value();
  const qint64 centre = vertical ? CtrlLeft(o) + CtrlWidth(o) / 2 : CtrlTop(o) + CtrlHeight(o) / 2;
  const qint64 mine = vertical ? CtrlLeft(this) + width() / 2 : CtrlTop(this) + height() / 2;
  // Centres are compared, and a tie counts as after: a bar at 100, 10 wide, has its centre at 105,
  // so a control at 110, 80 wide, with centre 150, lies after it.
  const bool after = centre >= mine;
  dockingSide.insert(o, after);
  connect(o, &QObject::destroyed, this, &QRXWindowSplitter::forget, Qt::UniqueConnection);
  return after;
}

void QRXWindowSplitter::split(qint64 d, bool vertical) {
  QWidget* holder = Holder(this);
  if (!holder) return;
  const bool useAttached = !attachedSet_.isEmpty();
  const QObject* myParent = CtrlParent(this);
  // The band the bar covers across its long axis.
  const qint64 bandStart = vertical ? CtrlTop(this) : CtrlLeft(this);
  const qint64 bandEnd = bandStart + (vertical ? height() : width());

  const QList<QWidget*> controls = HolderControls(holder);
  for (QWidget* o : controls) {
    if (o == this) continue;
    if (useAttached) {
      if (!attachedSet_.contains(o)) continue;
    } else {
      const qint64 start = vertical ? CtrlTop(o) : CtrlLeft(o);
      const qint64 end = start + (vertical ? CtrlHeight(o) : CtrlWidth(o));
      // The control must fit the band entirely, ends included: for a band from 0 to 300, one
      // ending at 300 is taken and one ending at 301 is not.
      if (start < bandStart || end > bandEnd || CtrlParent(o) != myParent) continue;
    }
    const bool after = liesAfter(o, vertical);
    if (!moveOnlySet_.contains(o)) {
      // The edge next to the bar follows it; the far edge stays.
      if (vertical) {
        // For d = 20, a control after the bar at 110, 80 wide, goes to 130 and 60 wide, so its
        // right edge stays at 190. One before the bar just grows by 20.
        if (after) CtrlSetLeft(o, CtrlLeft(o) + d);
        Resize(o, CtrlWidth(o) + (after ? -d : d), CtrlHeight(o));
      } else {
        if (after) CtrlSetTop(o, CtrlTop(o) + d);
        Resize(o, CtrlWidth(o), CtrlHeight(o) + (after ? -d : d));
      }
    } else if (vertical) {
      // Move-only controls keep their size and their distance to the bar,
      // whichever side they lie on.
      CtrlSetLeft(o, CtrlLeft(o) + d);
    } else {
      CtrlSetTop(o, CtrlTop(o) + d);
    }
  }
  // The bar moves last because liesAfter compares controls with its old position.
  if (vertical)
    CtrlSetLeft(this, CtrlLeft(this) + d);
  else
    CtrlSetTop(this, CtrlTop(this) + d);
}

void QRXWindowSplitter::DrawHandlePoint(QPainter& g, qint64 x, qint64 y) {
  g.setPen(QColor(51, 51, 51));
  g.drawPoint(int(x), int(y));
  g.setPen(QColor(255, 255, 255));
  g.drawPoint(int(x + 1), int(y + 1));
}

void QRXWindowSplitter::paintEvent(QPaintEvent*) {
  if (!isActiveWindow() || !isEnabled() || !isVisible()) return;
  QPainter g(this);
  const qint64 x = width() / 2, y = height() / 2;
  DrawHandlePoint(g, x, y);
  if (IsVertical()) {
    for (qint64 dy : {-4, -8, 4, 8}) DrawHandlePoint(g, x, y + dy);
  } else {
    for (qint64 dx : {4, 8, -4, -8}) DrawHandlePoint(g, x + dx, y);
  }
}

void QRXWindowSplitter::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled() || !isVisible()) {
    event->ignore();
    return;
  }
  const QPoint at = event->position().toPoint();
  mXAnchor = at.x();
  mYAnchor = at.y();
  event->accept();
}

void QRXWindowSplitter::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() == Qt::NoButton) return;
  const QPoint at = event->position().toPoint();
  // The anchor is in the bar's own coordinates, and the bar follows the pointer, so each event
  // yields only what is still to go: anchor 3, pointer at 10 gives 7, after which the pointer is
  // at 3 again.
  drag(IsVertical() ? at.x() - mXAnchor : at.y() - mYAnchor);
}

void QRXWindowSplitter::enterEvent(QEnterEvent* event) {
  PickCursor();
  QWidget::enterEvent(event);
}

void QRXWindowSplitter::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (opened_) return;
  opened_ = true;
  // Drops sides recorded by a Reposition before the first showing.
  dockingSide.clear();
  PickCursor();
  emit Open();
  emit Moved(0);
}
