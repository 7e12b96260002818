// QRXPageWindow as a window among the others: its navigation toolbar
// (placement, icon, shown or hidden at opening, items enabled from the
// selection), the command keys, the record-information tooltip and the
// OK, Cancel and move commands that keys and toolbar share. See
// QRXPageWindow.h.
//
// Command keys arrive in keyPressEvent: a line edit overrides shortcuts of
// the window, but leaves the keys it does not use (Return, Escape, Page
// Up…) to its window. Mouse moves over a child without mouse tracking never
// reach the window, so one application-wide filter hands every move inside
// a page window to that window.
#include "windows/QRXPageWindow.h"

#include "appbase/PictureIcons.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/WindowPlacement.h"
#include "platform/Services.h"
#include "records/Session.h"
#include "util/WindowsAndControls.h"
#include "windows/QRXToolbarNavigation.h"
#include "windows/WindowToolbarPreferences.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolTip>

#include <algorithm>

namespace {

// The character codes of the command keys.
enum CommandKey : int {
  kHome = 1,
  kEnter = 3,
  kEnd = 4,
  kPageUp = 11,
  kPageDown = 12,
  kReturn = 13,
  kEscape = 27,
  kLeft = 28,
  kRight = 29,
  kUp = 30,
  kDown = 31,
  kClear = 0xF739,  // the keypad Clear key's function-key character
};

}  // namespace

// Hands the mouse moves inside a page window to that window, whichever of
// its controls is under the mouse.
class PageMouseWatcher : public QObject {
public:
  using QObject::QObject;

  static void install() {
    static QPointer<PageMouseWatcher> watcher;
    if (watcher || qApp == nullptr) return;
    watcher = new PageMouseWatcher(qApp);
    qApp->installEventFilter(watcher);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseMove || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    auto* page = qobject_cast<QRXPageWindow*>(widget->window());
    if (page == nullptr) return false;
    auto* move = static_cast<QMouseEvent*>(event);
    // A move a control leaves goes on to its parents: one move, one call.
    const std::pair<quint64, QPointF> seen{move->timestamp(), move->globalPosition()};
    if (page->mLastMouseMove == seen) return false;
    page->mLastMouseMove = seen;
    const QPoint at = widget->mapTo(page, move->position().toPoint());
    page->MouseMove(at.x(), at.y());
    return false;
  }
};

// ------------------------------------------------------------ toolbar

QRXToolbarNavigation* QRXPageWindow::navigationToolbar() const {
  return qobject_cast<QRXToolbarNavigation*>(Utilitaires::GetToolbar(const_cast<QRXPageWindow*>(this)));
}

void QRXPageWindow::placeToolbar() {
  PageMouseWatcher::install();
  // A bar the subclass only made on the window goes to the top, fixed.
  for (QRXToolbarNavigation* bar : findChildren<QRXToolbarNavigation*>()) {
    if (bar->window() != this || toolBarArea(bar) != Qt::NoToolBarArea) continue;
    addToolBar(Qt::TopToolBarArea, bar);
    bar->setMovable(false);
    bar->setFloatable(false);
  }
}

void QRXPageWindow::showToolbarIcon(const NamedPictures::Picture& icon) {
  if (icon == nullptr) return;
  if (QRXToolbarNavigation* bar = navigationToolbar()) {
    bar->ToolItemIcon->setIcon(NamedPictures::iconOf(icon));
    bar->showIconItem(true);
  }
}

void QRXPageWindow::ShowOrHideToolbarWhenOpening() {
  QToolBar* bar = Utilitaires::GetToolbar(this);
  // Without a preference store (a window made outside a running
  // application) the toolbar stays as designed.
  if (bar == nullptr || !Utilitaires::mLocalPreferences) return;
  if (Utilitaires::GetPrefBoolValue(qrxwindows::allWindowsToolbarKey())) {
    bar->setVisible(true);
    return;
  }
  bar->setVisible(qrxwindows::toolbarShownAtOpening(this, true));
  mKeepClearOfMenuBar = true;
  keepClearOfMenuBar();
}

int QRXPageWindow::chromeHeight(int windowWidth) const {
  int height = menuBarHeight(windowWidth);
  for (const QToolBar* bar : findChildren<QToolBar*>()) {
    if (bar->window() != this || bar->isHidden()) continue;
    const Qt::ToolBarArea area = toolBarArea(bar);
    if (area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea) height += bar->sizeHint().height();
  }
  return height;
}

QSize QRXPageWindow::leastSizeAtOpening() {
  const QSize design = designedSize();
  if (!design.isValid()) return QSize();
  return QSize(design.width(), design.height() + chromeHeight(std::max(width(), design.width())));
}

void QRXPageWindow::keepClearOfMenuBar() {
  // Until the window base places the window at its first showing there is
  // no place to clamp yet (Open clamps it then); moving it now would make
  // an unplaced window count as placed.
  if (!isOpened()) return;
  const QRect area = WindowPlacement::screenAreaOf(*this);
  if (area.isNull()) return;
  // Room for the menu bar and the toolbar under the top of the screen the
  // window stands on.
  const int limit = area.top() + 30;
  if (geometry().top() >= limit) return;
  // Moved down, the window keeps its bottom (its OK and Cancel) on the
  // screen: shortened, its content scrolling, where it would pass it.
  WindowPlacement::keepInsideBelow(*this, limit + 5);
}

void QRXPageWindow::EnableToolbarItems() {
  if (QRXToolbarNavigation* bar = navigationToolbar()) bar->EnableToolbarItems();
}

// ------------------------------------------------ OK, Cancel and the moves

void QRXPageWindow::moveAndLog(Move move) {
  switch (move) {
    case Move::First:
      MoveFirst();
      log(kUserMovesToFirst());
      break;
    case Move::Previous:
      MovePrevious();
      log(kUserMovesToPrevious());
      break;
    case Move::Next:
      MoveNext();
      log(kUserMovesToNext());
      break;
    case Move::Last:
      MoveLast();
      log(kUserMovesToLast());
      break;
  }
}

void QRXPageWindow::okAndClose() {
  const bool skippedPolicy = mDoNotCancelClose;
  mDoNotCancelClose = true;
  if (AfterEditing()) return;
  // A read-only page has nothing to store and simply closes.
  if (!IsReadOnly() && !SaveChanges(QString(), QString())) {
    mDoNotCancelClose = skippedPolicy;
    return;
  }
  if (HasFatherCCQRXList()) {
    // Kept on the page for the father's save: closing would lose it.
    hideWhilePending();
    return;
  }
  log(kUserHitsOkAndSaves());
  close();
}

void QRXPageWindow::cancelAndClose() {
  mDoNotCancelClose = true;
  DeleteRecordIfAddingAndCancel();
  log(kUserCancelsWithoutSaving());
  close();
}

bool QRXPageWindow::_FichierClose_Action() {
  close();
  return true;
}

// ------------------------------------------------------------ keys

int QRXPageWindow::commandKeyCode(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Home: return kHome;
    case Qt::Key_Enter: return kEnter;
    case Qt::Key_End: return kEnd;
    case Qt::Key_PageUp: return kPageUp;
    case Qt::Key_PageDown: return kPageDown;
    case Qt::Key_Return: return kReturn;
    case Qt::Key_Escape: return kEscape;
    case Qt::Key_Left: return kLeft;
    case Qt::Key_Right: return kRight;
    case Qt::Key_Up: return kUp;
    case Qt::Key_Down: return kDown;
    case Qt::Key_Clear: return kClear;
    default: return 0;
  }
}

bool QRXPageWindow::KeyDown(int characterCode) {
  // A toolbar only hidden by the preferences still counts.
  if (!Utilitaires::HasToolbar(this) || !platform::keys().commandDown()) return false;
  switch (characterCode) {
    case kHome:
    case kUp:
    case kPageUp: moveAndLog(Move::First); return true;
    case kEnd:
    case kDown:
    case kPageDown: moveAndLog(Move::Last); return true;
    case kRight: moveAndLog(Move::Next); return true;
    case kLeft: moveAndLog(Move::Previous); return true;
    case kReturn:
    case kEnter: okAndClose(); return true;
    case kEscape:
    case kClear: cancelAndClose(); return true;
    default: return false;
  }
}

void QRXPageWindow::keyPressEvent(QKeyEvent* event) {
  // The subclass gets no key event of its own.
  if (KeyDown(commandKeyCode(event->key()))) {
    event->accept();
    return;
  }
  PositionSavingWindow::keyPressEvent(event);
}

// ------------------------------------------------------------ mouse

void QRXPageWindow::MouseMove(qint64 x, qint64 y) {
  const platform::KeyState& keys = platform::keys();
  if (!mTooltipInfos.isEmpty() && keys.commandDown() && keys.optionDown()) {
    const QRect frame = geometry();
    QToolTip::showText(QPoint(frame.left() + int(x), frame.top() + int(y)), mTooltipInfos, this);
  }
  Hook_MouseMove(x, y);
}
