// The scrollable page host (see CCQRXPage.h).
#include "windows/CCQRXPage.h"

#include "appbase/ControlGeometry.h"
#include "appbase/ControlIndexes.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

using namespace WksUITools;

namespace {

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
  control->move(left - int(yscroll), top - int(xscroll));
  control->show();
}

void CCQRXPage::DoResizeScrollBars() {
  mSizedFor = size();
  mVerticalMaximum = mContentHeight - mVScrollBar->height();
  mHorizontalMaximum = mContentWidth - mHScrollBar->width();
  mVScrollBar->setMaximum(int(std::max<qint64>(0, mVerticalMaximum)));
  mHScrollBar->setMaximum(int(std::max<qint64>(0, mHorizontalMaximum)));
}

void CCQRXPage::scrollBy(QScrollBar& bar, qint64& maximum, qint64& applied, bool vertical) {
  if (maximum < 0) maximum = 0;
  // The bar itself never goes below its minimum 0, which is the value's floor.
  const qint64 distance = applied - bar.value();
  if (vertical)
    mCanvas->scroll(0, int(distance));
  else
    mCanvas->scroll(int(distance), 0);
  applied = bar.value();
  mCanvas->update();
}

void CCQRXPage::inVScrollBar_ValueChanged(QScrollBar& bar) { scrollBy(bar, mVerticalMaximum, xscroll, true); }

void CCQRXPage::inHScrollBar_ValueChanged(QScrollBar& bar) { scrollBy(bar, mHorizontalMaximum, yscroll, false); }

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
