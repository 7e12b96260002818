// Windows, controls and the keyboard. The front-to-back order of windows is
// not something Qt reports, so it is kept here from the activation events.
#include "util/WindowsAndControls.h"

#include "platform/Errors.h"
#include "platform/Services.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

namespace Utilitaires {

// ----------------------------------------------------------- time, keys

void WaitTicks(qint64 count) {
  // A negative count leaves before the clock is read, so no event is processed.
  if (count < 0) return;
  const qint64 until = platform::clock().ticks() + count;
  // The comparison includes the target tick, so the wait ends on the tick after it: with the clock
  // at 1000, a count of 0 returns at 1001 and a count of 5 at 1006.
  while (platform::clock().ticks() <= until) {
    // One pass of the event loop that waits up to 10 ms for something to do.
    QEventLoop loop;
    // The timer has to be armed before exec(), which blocks until quit() is called; without it an
    // idle wait would never get back to the clock test.
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

qint64 doubleClickTime() { return platform::clock().doubleClickTicks(); }

bool OptionKeyIsDown() { return platform::keys().optionDown(); }
bool CommandKeyIsDown() { return platform::keys().commandDown(); }
bool ControlKeyIsDown() { return platform::keys().controlDown(); }
bool ShiftKeyIsDown() { return platform::keys().shiftDown(); }

// -------------------------------------------------------------- controls

void MarkContainerControl(QWidget* widget, bool isContainer) {
  if (widget) widget->setProperty(kContainerControlProperty, isContainer);
}

bool IsContainerControl(const QObject* object) {
  // A widget that was never marked has no such property; the invalid variant reads as false.
  return object && object->property(kContainerControlProperty).toBool();
}

QWidget* GetControlByName(QWidget* window, const QString& name) {
  if (!window) return nullptr;
  const QList<QWidget*> controls = window->findChildren<QWidget*>();
  for (QWidget* control : controls)
    if (control->objectName().compare(name, Qt::CaseInsensitive) == 0) return control;
  return nullptr;
}

QList<QWidget*> ContainerControls(QWidget* window) {
  QList<QWidget*> found;
  if (!window) return found;
  const QList<QWidget*> controls = window->findChildren<QWidget*>();
  for (QWidget* control : controls)
    if (IsContainerControl(control)) found << control;
  return found;
}

QToolBar* GetToolbar(QWidget* window) {
  // Unlike the lookups above, a null window is an error here, and HasToolbar passes the exception
  // on to its caller.
  if (!window) throw platform::NilObjectError(QStringLiteral("GetToolbar: no window"));
  return window->findChild<QToolBar*>();
}

bool HasToolbar(QWidget* window) { return GetToolbar(window) != nullptr; }

// --------------------------------------------------------------- windows

int FrameKind(const QWidget* window) {
  if (!window) return FramePlainBox;
  bool declared = false;
  // toInt clears the flag when the property is missing or is no number, and the Qt window type
  // then decides. A declared number is returned unchecked, even one outside the enum.
  const int kind = window->property(kFrameKindProperty).toInt(&declared);
  if (declared) return kind;
  const bool modal = window->isModal() || window->windowModality() != Qt::NonModal;
  switch (window->windowType()) {
    case Qt::Window: return modal ? FrameMovableModal : FrameDocument;
    case Qt::Dialog:
      if (!modal) return FrameDocument;
      // Without a frame there is no title bar to drag, so a frameless modal dialog counts as fixed
      // and a framed one as movable.
      return (window->windowFlags() & Qt::FramelessWindowHint) ? FrameModalDialog : FrameMovableModal;
    case Qt::Sheet: return FrameSheet;
    case Qt::Drawer: return FrameDrawer;
    case Qt::Tool: return FrameFloating;
    default: return FramePlainBox;  // popups, tool tips, splash screens
  }
}

namespace {

// Most recently activated first.
class WindowOrder final : public QObject {
public:
  static WindowOrder& instance() {
    static WindowOrder* order = nullptr;
    if (!order) {
      order = new WindowOrder;
      // The filter is installed only while the object is being created, so the first call must
      // come after the application object exists.
      if (QCoreApplication* app = QCoreApplication::instance()) {
        order->setParent(app);
        app->installEventFilter(order);
      }
      // A window activated before tracking began sent its event unseen, so the active one is
      // entered by hand.
      if (QWidget* active = QApplication::activeWindow()) order->raise(active);
    }
    return *order;
  }

  void raise(QWidget* window) {
    // Taking out the window's earlier entry keeps it in the list once: A, B, C becomes C, A, B
    // when C is raised. Entries of destroyed windows, nulled by QPointer, go at the same time.
    mOrder.removeIf([window](const QPointer<QWidget>& w) { return w.isNull() || w == window; });
    mOrder.prepend(window);
  }

  QList<QWidget*> frontToBack() const {
    QList<QWidget*> windows;
    // The active window leads whatever the recorded order says; the activation history follows,
    // then the top-level widgets not yet listed.
    if (QWidget* active = QApplication::activeWindow()) windows << active;
    for (const QPointer<QWidget>& w : mOrder)
      if (w && !windows.contains(w.data())) windows << w.data();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!windows.contains(w)) windows << w;
    return windows;
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
      QWidget* widget = static_cast<QWidget*>(watched);
      // Qt passes WindowActivate on to a window's child widgets too; they must not enter the
      // order.
      if (widget->isWindow()) raise(widget);
    }
    return false;
  }

private:
  QList<QPointer<QWidget>> mOrder;
};

}  // namespace

void InstallWindowOrderTracking() { WindowOrder::instance(); }

QWidget* FrontWindow(qint64 n) {
  if (n < 0) return nullptr;
  qint64 seen = 0;
  for (QWidget* window : WindowOrder::instance().frontToBack()) {
    if (!window->isVisible()) continue;
    const int kind = FrameKind(window);
    if (kind != FrameDocument && kind != FrameMovableModal && kind != FrameModalDialog) continue;
    // The count advances only for windows that passed both tests: with a floating palette,
    // document A, a hidden dialog and document B from the front, n = 0 gives A and n = 1 gives B.
    if (seen++ == n) return window;
  }
  return nullptr;
}

namespace {

// The parent adds its place when it is a container control that is itself
// placed on a window (not a window of its own).
const QWidget* embeddedContainerParent(const QWidget* control) {
  const QWidget* parent = control->parentWidget();
  // A container that is itself a window is left out because its position is in screen coordinates.
  if (parent && !parent->isWindow() && IsContainerControl(parent)) return parent;
  return nullptr;
}

}  // namespace

qint64 GetLeftOfAllParents(const QWidget* control) {
  if (!control) return 0;
  const QWidget* container = embeddedContainerParent(control);
  // One level of container is added: a control at 10 in a container at 200 gives 210, but 10 under
  // an unmarked parent.
  return control->x() + (container ? container->x() : 0);
}

qint64 GetTopOfAllParents(const QWidget* control) {
  if (!control) return 0;
  const QWidget* container = embeddedContainerParent(control);
  return control->y() + (container ? container->y() : 0);
}

// -------------------------------------------------- styled text, popups

qint64 ParagraphFromCharPosition(const QTextDocument* text, qint64 position) {
  if (!text) throw platform::NilObjectError(QStringLiteral("ParagraphFromCharPosition: no styled text"));
  qint64 index = 0;
  for (QTextBlock block = text->begin(); block.isValid(); block = block.next(), ++index) {
    const qint64 start = block.position();
    // A paragraph's range runs up to the start of the next one (its
    // separator included); the last one ends after its last character.
    const qint64 end = block.next().isValid() ? qint64(block.next().position()) : start + block.length() - 1;
    // Neighbouring ranges share a boundary, and the earlier paragraph wins it. For "ab" and "cd"
    // the ranges are 0 to 3 and 3 to 5, so position 3 gives 0, position 5 gives 1 and position 6
    // gives -1.
    if (start <= position && position <= end) return index;
  }
  return -1;
}

void SetText(QComboBox* popup, const QString& text) {
  if (!popup) throw platform::NilObjectError(QStringLiteral("SetText: no popup menu"));
  // Clearing first means that a text found in no row leaves the popup without a selection, not
  // with its former one.
  popup->setCurrentIndex(-1);
  for (int row = 0; row < popup->count(); ++row) {
    if (popup->itemText(row).compare(text, Qt::CaseInsensitive) == 0) {
      popup->setCurrentIndex(row);
      return;
    }
  }
}

// ---------------------------------------------------- appearance prefs

namespace {

// Setter and reader share this one function object, built on the first call and empty until one is
// handed over.
std::function<bool(const QString&)>& preferenceExists() {
  static std::function<bool(const QString&)> function;
  return function;
}

}  // namespace

void SetPreferenceExistsFunction(std::function<bool(const QString&)> function) {
  preferenceExists() = std::move(function);
}

bool HasAppearencePrefs() {
  const auto& exists = preferenceExists();
  // An empty function raises an error, so that an unopened store is not mistaken for absent
  // preferences.
  if (!exists) throw platform::NilObjectError(QStringLiteral("HasAppearencePrefs: the preference store is not open"));
  return exists(QStringLiteral("AppearenceAddRemoveButton")) && exists(QStringLiteral("AppearenceEditButton"));
}

}  // namespace Utilitaires
