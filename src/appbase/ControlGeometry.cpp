// Control geometry and edge locks (see ControlGeometry.h).
//
// Locks live in a dynamic property of each control so any widget can carry
// them. A small keeper object, child of the widget whose children are
// locked, remembers the size the children are laid out for; on every
// resize it applies the difference. Resize() lays the children out itself
// and tells the keeper, so a resize is never applied twice.
#include "appbase/ControlGeometry.h"

#include <QEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBox>
#include <QVariant>
#include <QWidget>

namespace WksUITools {
namespace {

// Measures controls in the coordinates of their holder and shifts or stretches them when the
// widget around them changes size. A size change arrives either as a Qt resize event caught by
// LockKeeper or as a call to Resize(). Both lead to layoutChildren(), which calls Resize() for
// each stretched child and so works down the tree. The two paths share the keeper's laidOutFor_,
// the size already dealt with. The Ctrl functions add up or undo the offsets of the plain widgets
// between a control and its Holder().
const char* const kLocksProperty = "qrxLocks";
const char* const kContainerProperty = "qrxContainerControl";
const char* const kPagePanelProperty = "qrxPagePanel";

class LockKeeper : public QObject {
public:
  LockKeeper(QWidget* watched, QSize laidOutFor) : QObject(watched), laidOutFor_(laidOutFor) {
    setObjectName(QStringLiteral("qrxLockKeeper"));
    watched->installEventFilter(this);
  }
  void setLaidOutFor(QSize size) { laidOutFor_ = size; }
  bool eventFilter(QObject* object, QEvent* event) override;

private:
  // The size the children's present places fit; the next change is measured from it, not from the
  // event's old size.
  QSize laidOutFor_;
};

// LockKeeper declares no meta-object of its own, so the name is what tells it from other child
// objects. Only direct children count, as a nested widget may have its own keeper.
LockKeeper* keeperOf(const QWidget* widget) {
  return widget->findChild<LockKeeper*>(QStringLiteral("qrxLockKeeper"), Qt::FindDirectChildrenOnly);
}

// Moves and stretches the direct children of a control by the change of its
// size, each by its locks.
void layoutChildren(QWidget* control, int dW, int dH) {
  if (dW == 0 && dH == 0) return;
  // A copy, so the loop's iterators stay valid if a move or resize changes the list of children.
  const QObjectList children = control->children();
  for (QObject* child : children) {
    auto* k = qobject_cast<QWidget*>(child);
    if (!k || k->isWindow()) continue;
    const Locks locks = GetLocks(k);
    int left = k->x(), top = k->y(), growW = 0, growH = 0;
    // With dW = 50, a child at x 10 and 100 wide moves to x 60 when locked right only, and becomes
    // 150 wide when locked left too. Without the right lock it stays, whether or not it is locked
    // left.
    if (locks & LockRight) {
      if (locks & LockLeft)
        growW = dW;
      else
        left += dW;
    }
    if (locks & LockBottom) {
      if (locks & LockTop)
        growH = dH;
      else
        top += dH;
    }
    if (growW != 0 || growH != 0) Resize(k, qint64(k->width()) + growW, qint64(k->height()) + growH);
    if (left != k->x() || top != k->y()) k->move(left, top);
  }
}

bool LockKeeper::eventFilter(QObject* object, QEvent* event) {
  if (event->type() == QEvent::Resize && object == parent()) {
    auto* widget = static_cast<QWidget*>(object);
    const QSize now = widget->size();
    if (now != laidOutFor_) {
      const QSize before = laidOutFor_;
      // Recorded before the children move, so a resize event arriving meanwhile finds no
      // difference left to apply. A page panel's size is recorded too, though its children are
      // left alone.
      laidOutFor_ = now;
      if (!IsPagePanel(widget)) layoutChildren(widget, now.width() - before.width(), now.height() - before.height());
    }
  }
  return false;
}

bool isControl(const QObject* object) {
  auto* w = qobject_cast<const QWidget*>(object);
  return w && !w->isWindow();
}

// Offset of a control from its holder's origin.
QPoint offsetInHolder(const QWidget* control) {
  const QWidget* holder = Holder(control);
  QPoint offset;
  // A control at (5, 5) in a plain frame at (20, 30) of the window gives (25, 35); the holder's
  // own position is not added.
  for (const QWidget* w = control; w && w != holder; w = w->parentWidget()) offset += w->pos();
  return offset;
}

}  // namespace

void SetLocks(QWidget* control, Locks locks) {
  control->setProperty(kLocksProperty, uint(locks));
  // Only the present parent gets a keeper, starting from its present size; a control without a
  // parent just stores its flags.
  if (QWidget* parent = control->parentWidget(); parent && !keeperOf(parent)) KeepLocks(parent);
}

Locks GetLocks(const QWidget* control) {
  const QVariant value = control->property(kLocksProperty);
  // An unset property gives the default, while a stored LockNone is valid and stays 0.
  return value.isValid() ? Locks(value.toUInt()) : Locks(LockLeft | LockTop);
}

void Place(QWidget* control, int left, int top, int width, int height, Locks locks) {
  control->setGeometry(left, top, width, height);
  SetLocks(control, locks);
}

// Nothing moves here. If designSize differs from the actual size, the next resize event applies
// the whole difference at once.
void KeepLocks(QWidget* widget, QSize designSize) {
  const QSize size = designSize.isValid() ? designSize : widget->size();
  if (LockKeeper* keeper = keeperOf(widget))
    keeper->setLaidOutFor(size);
  else
    new LockKeeper(widget, size);
}

void SetContainerControl(QWidget* widget, bool isContainer) { widget->setProperty(kContainerProperty, isContainer); }

bool IsContainerControl(const QObject* object) {
  return object && object->isWidgetType() && object->property(kContainerProperty).toBool();
}

bool IsPagePanel(const QObject* object) {
  if (!object) return false;
  return qobject_cast<const QTabWidget*>(object) || qobject_cast<const QStackedWidget*>(object) ||
         qobject_cast<const QToolBox*>(object) || object->property(kPagePanelProperty).toBool();
}

QWidget* Holder(const QWidget* control) {
  if (!control) return nullptr;
  if (control->isWindow()) return const_cast<QWidget*>(control);
  // The search starts at the parent, so a container control is measured in the holder around it,
  // not in itself.
  QWidget* w = control->parentWidget();
  while (w && !w->isWindow() && !IsContainerControl(w)) w = w->parentWidget();
  return w;
}

QList<QWidget*> HolderControls(const QWidget* holder) {
  QList<QWidget*> controls;
  if (!holder) return controls;
  // Depth first, in the order the widgets were created, without recursion.
  QList<const QObject*> stack;
  const auto pushChildren = [&stack](const QObject* parent) {
    const QObjectList& children = parent->children();
    // Pushed in reverse because the stack gives back the last one first: for A holding B and C,
    // followed by D, the result is A, B, C, D.
    for (auto it = children.crbegin(); it != children.crend(); ++it) stack.append(*it);
  };
  pushChildren(holder);
  while (!stack.isEmpty()) {
    const QObject* object = stack.takeLast();
    auto* w = qobject_cast<QWidget*>(const_cast<QObject*>(object));
    if (!w || w->isWindow()) continue;
    controls.append(w);
    if (!IsContainerControl(w)) pushChildren(w);
  }
  return controls;
}

qint64 CtrlLeft(const QObject* object) {
  if (isControl(object)) return offsetInHolder(static_cast<const QWidget*>(object)).x();
  if (auto* w = qobject_cast<const QWidget*>(object)) return w->x();
  return 0;
}

qint64 CtrlTop(const QObject* object) {
  if (isControl(object)) return offsetInHolder(static_cast<const QWidget*>(object)).y();
  if (auto* w = qobject_cast<const QWidget*>(object)) return w->y();
  return 0;
}

qint64 CtrlWidth(const QObject* object) {
  auto* w = qobject_cast<const QWidget*>(object);
  return w ? w->width() : 0;
}

qint64 CtrlHeight(const QObject* object) {
  auto* w = qobject_cast<const QWidget*>(object);
  return w ? w->height() : 0;
}

// move() works in the parent's coordinates, so a control is shifted by the difference: in a frame
// at x 20, a control at x 5 has Left 25, and setting 100 moves it to x 80.
void CtrlSetLeft(QObject* object, qint64 value) {
  auto* w = qobject_cast<QWidget*>(object);
  if (!w) return;
  if (w->isWindow())
    w->move(int(value), w->y());
  else
    w->move(w->x() + int(value - CtrlLeft(w)), w->y());
}

void CtrlSetTop(QObject* object, qint64 value) {
  auto* w = qobject_cast<QWidget*>(object);
  if (!w) return;
  if (w->isWindow())
    w->move(w->x(), int(value));
  else
    w->move(w->x(), w->y() + int(value - CtrlTop(w)));
}

QObject* CtrlParent(const QObject* object) {
  auto* w = qobject_cast<const QWidget*>(object);
  if (!w || w->isWindow()) return nullptr;
  QWidget* parent = w->parentWidget();
  return parent == Holder(w) ? nullptr : parent;
}

void Resize(QWidget* control, qint64 width, qint64 height) {
  if (!control) return;
  const int w = int(std::clamp<qint64>(width, 0, QWIDGETSIZE_MAX));
  const int h = int(std::clamp<qint64>(height, 0, QWIDGETSIZE_MAX));
  // Must come before resize(), since the change is measured against the control's old size.
  if (!IsPagePanel(control)) layoutChildren(control, w - control->width(), h - control->height());
  // Told before resize(), which can deliver the event at once; the keeper then sees the size it
  // already holds and does not move the children again.
  if (LockKeeper* keeper = keeperOf(control)) keeper->setLaidOutFor(QSize(w, h));
  control->resize(w, h);
}

}  // namespace WksUITools
