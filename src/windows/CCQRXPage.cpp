// The scrollable page host (see CCQRXPage.h).
#include "windows/CCQRXPage.h"

#include "appbase/ControlGeometry.h"
#include "appbase/ControlIndexes.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

using namespace WksUITools;

namespace {

// The dynamic property holding an embedded control's content position.
const char* const kContentPosition = "qrxContentPosition";

QScrollBar* makeBar(Qt::Orientation orientation, QWidget* parent) {
  auto* bar = new QScrollBar(orientation, parent);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setSingleStep(1);
  bar->setPageStep(20);
  bar->setTracking(true);  // the content follows the thumb while it is dragged
  bar->setFocusPolicy(Qt::StrongFocus);
  return bar;
}

}  // namespace

CCQRXPage::CCQRXPage(QWidget* parent) : QWidget(parent) {
  SetContainerControl(this);
  resize(kDesignWidth, kDesignHeight);
  mSizedFor = size();
  setFocusPolicy(Qt::NoFocus);
  CreateControls();
}

void CCQRXPage::CreateControls() {
  // The bars end one pixel past the host's frame (651, 451), as designed.
  mVScrollBar = makeBar(Qt::Vertical, this);
  mVScrollBar->setObjectName(QStringLiteral("inVScrollBar"));
  Place(mVScrollBar, 635, 0, 16, 435, LockTop | LockRight | LockBottom);
  SetTabIndex(mVScrollBar, 2);
  mHScrollBar = makeBar(Qt::Horizontal, this);
  mHScrollBar->setObjectName(QStringLiteral("inHScrollBar"));
  Place(mHScrollBar, 0, 435, 635, 16, LockLeft | LockRight | LockBottom);
  SetTabIndex(mHScrollBar, 1);
  mCanvas = new QWidget(this);
  mCanvas->setObjectName(QStringLiteral("inCanvas"));
  Place(mCanvas, 0, 0, 635, 435, LockAll);
  SetTabIndex(mCanvas, 0);
  mCanvas->installEventFilter(this);
  KeepLocks(this, QSize(kDesignWidth, kDesignHeight));
  connect(mVScrollBar, &QScrollBar::valueChanged, this, [this] { inVScrollBar_ValueChanged(*mVScrollBar); });
  connect(mHScrollBar, &QScrollBar::valueChanged, this, [this] { inHScrollBar_ValueChanged(*mHScrollBar); });
}

void CCQRXPage::EmbedWithin(QWidget* control, int left, int top) {
  if (control == nullptr) return;
  control->setParent(mCanvas);
  control->setProperty(kContentPosition, QPoint(left, top));
  control->move(QPoint(left, top) - appliedOffset());
  control->show();
}

QPoint CCQRXPage::appliedOffset() const { return QPoint(int(yscroll), int(xscroll)); }

// Each control of the canvas stands at its content position minus the
// bars' values. A control its owner moved since it was last placed (or
// put into the canvas by hand) has its content position where it now
// stands, seen through the offset applied then.
void CCQRXPage::placeContent(const QPoint& offset) {
  const QPoint applied = appliedOffset();
  for (QWidget* control : mCanvas->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QVariant stored = control->property(kContentPosition);
    const bool placedByUs = stored.isValid() && stored.toPoint() - applied == control->pos();
    const QPoint content = placedByUs ? stored.toPoint() : control->pos() + applied;
    control->setProperty(kContentPosition, content);
    control->move(content - offset);
  }
}

void CCQRXPage::DoResizeScrollBars() {
  mSizedFor = size();
  mVerticalMaximum = mContentHeight - mVScrollBar->height();
  mHorizontalMaximum = mContentWidth - mHScrollBar->width();
  mVScrollBar->setMaximum(int(std::max<qint64>(0, mVerticalMaximum)));
  mHScrollBar->setMaximum(int(std::max<qint64>(0, mHorizontalMaximum)));
}

void CCQRXPage::scrollTo(qint64& maximum) {
  if (maximum < 0) maximum = 0;
  // The bars never go below their minimum 0, which is the values' floor.
  // The content is placed from the values, never moved by a difference:
  // QWidget::scroll does nothing while the canvas is hidden (a window not
  // shown yet, a host on a hidden tab), and a move it missed stayed missed.
  const QPoint offset(mHScrollBar->value(), mVScrollBar->value());
  placeContent(offset);
  yscroll = offset.x();
  xscroll = offset.y();
  mCanvas->update();
}

void CCQRXPage::inVScrollBar_ValueChanged(QScrollBar&) { scrollTo(mVerticalMaximum); }

void CCQRXPage::inHScrollBar_ValueChanged(QScrollBar&) { scrollTo(mHorizontalMaximum); }

bool CCQRXPage::inCanvas_MouseWheel(QWidget&, int, int, int deltaX, int deltaY) {
  mVScrollBar->setValue(mVScrollBar->value() + deltaY);
  mHScrollBar->setValue(mHScrollBar->value() + deltaX);
  return false;
}

void CCQRXPage::resizeEvent(QResizeEvent* event) {
  // The locks have moved the bars already (their keeper sees the resize
  // before this handler does). The resize a widget gets when it first
  // shows is no change of size: the bars keep the maxima they have.
  QWidget::resizeEvent(event);
  if (size() != mSizedFor) DoResizeScrollBars();
}

bool CCQRXPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mCanvas && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    // A notch (120 eighths of a degree) is wheelScrollLines lines; a turn
    // away from the user scrolls up, as the platform's own views do.
    const int lines = QApplication::wheelScrollLines();
    mWheelRestX -= wheel->angleDelta().x() * lines;
    mWheelRestY -= wheel->angleDelta().y() * lines;
    const int deltaX = mWheelRestX / 120;
    const int deltaY = mWheelRestY / 120;
    mWheelRestX -= deltaX * 120;
    mWheelRestY -= deltaY * 120;
    const QPoint at = wheel->position().toPoint();
    return inCanvas_MouseWheel(*mCanvas, at.x(), at.y(), deltaX, deltaY);
  }
  return QWidget::eventFilter(watched, event);
}
