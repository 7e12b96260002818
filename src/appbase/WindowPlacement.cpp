// The place of a window at its first showing: the cascade beside the
// palette for a new window, and the way back onto a screen for a window
// whose saved or given place lies off them.
#include "appbase/WindowPlacement.h"

#include "appbase/PositionSavingWindow.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <optional>

namespace WindowPlacement {

namespace {

qint64 areaOf(const QRect& r) { return r.isValid() ? qint64(r.width()) * r.height() : 0; }

// Where a frame of that size stands when moved into area: its top left in
// the area, its right and bottom edges in it too when the frame is no
// larger.
QRect clampedInto(const QRect& frame, const QRect& area) {
  const auto clamp = [](int value, int low, int length, int room) {
    return length > room ? low : std::clamp(value, low, low + room - length);
  };
  return QRect(QPoint(clamp(frame.x(), area.x(), frame.width(), area.width()),
                      clamp(frame.y(), area.y(), frame.height(), area.height())),
               frame.size());
}

// The first cascade step in area that stands apart from every taken place;
// the first step when each is taken; none when the frame does not fit.
std::optional<QPoint> cascadeIn(const QRect& area, const QSize& size, const std::vector<QPoint>& taken) {
  const auto fits = [&](const QPoint& at) { return area.contains(QRect(at, size)); };
  const auto isTaken = [&](const QPoint& at) {
    return std::any_of(taken.begin(), taken.end(), [&](const QPoint& other) {
      return std::abs(other.x() - at.x()) < kCascadeStep / 2 && std::abs(other.y() - at.y()) < kCascadeStep / 2;
    });
  };
  const QPoint origin = area.topLeft();
  if (!fits(origin)) return std::nullopt;
  for (QPoint at = origin; fits(at); at += QPoint(kCascadeStep, kCascadeStep))
    if (!isTaken(at)) return at;
  return origin;
}

}  // namespace

QRect freeArea(const QRect& screenArea, const QRect& palette) {
  const QRect over = screenArea.intersected(palette);
  if (over.isEmpty()) return screenArea;
  const QRect strips[] = {
      // Right of the palette first: on a tie a palette at the left leaves
      // the windows beside it.
      QRect(QPoint(over.right() + 1, screenArea.top()), screenArea.bottomRight()),
      QRect(screenArea.topLeft(), QPoint(over.left() - 1, screenArea.bottom())),
      QRect(QPoint(screenArea.left(), over.bottom() + 1), screenArea.bottomRight()),
      QRect(screenArea.topLeft(), QPoint(screenArea.right(), over.top() - 1)),
  };
  const QRect* largest = &strips[0];
  for (const QRect& strip : strips)
    if (areaOf(strip) > areaOf(*largest)) largest = &strip;
  return areaOf(*largest) > 0 ? *largest : screenArea;
}

QSize fittedSize(const QSize& frameSize, const QSize& room, const QSize& least) {
  return frameSize.boundedTo(room).expandedTo(least);
}

QRect newWindowFrame(const QSize& frameSize, const QSize& least, const QRect& screenArea, const QRect& palette,
                     const std::vector<QPoint>& taken) {
  const QSize size = fittedSize(frameSize, screenArea.size(), least);
  if (std::optional<QPoint> at = cascadeIn(freeArea(screenArea, palette), size, taken)) return QRect(*at, size);
  // Too large for the room beside the palette: over it, but on the screen.
  if (std::optional<QPoint> at = cascadeIn(screenArea, size, taken)) return QRect(*at, size);
  return QRect(screenArea.topLeft(), size);
}

bool titleBarWithinReach(const QRect& frame, const QRect& screenArea) {
  const QRect strip(frame.topLeft(), QSize(frame.width(), std::min(frame.height(), kTitleBarHeight)));
  const QRect reached = strip.intersected(screenArea);
  return reached.height() == strip.height() && reached.width() >= std::min(frame.width(), kReachableWidth);
}

int screenOverlappedMost(const QRect& frame, const std::vector<QRect>& screenAreas, int fallbackScreen) {
  if (screenAreas.empty()) return -1;
  int best = std::clamp(fallbackScreen, 0, int(screenAreas.size()) - 1);
  qint64 bestOverlap = 0;
  for (size_t i = 0; i < screenAreas.size(); ++i) {
    const qint64 overlap = areaOf(screenAreas[i].intersected(frame));
    if (overlap > bestOverlap) {
      bestOverlap = overlap;
      best = int(i);
    }
  }
  return best;
}

QRect onScreen(const QRect& frame, const QSize& least, const std::vector<QRect>& screenAreas, int fallbackScreen) {
  if (screenAreas.empty()) return frame;
  qint64 shown = 0;
  for (const QRect& area : screenAreas) shown += areaOf(area.intersected(frame));
  const QRect& home = screenAreas[size_t(screenOverlappedMost(frame, screenAreas, fallbackScreen))];
  const bool larger = frame.width() > home.width() || frame.height() > home.height();
  // Larger than its screen, its bottom or right part is out of reach;
  // stretched over screens that show it whole, it is the user's choice.
  if (larger && shown < areaOf(frame))
    return clampedInto(QRect(frame.topLeft(), fittedSize(frame.size(), home.size(), least)), home);
  const bool mostlyShown = 2 * shown >= areaOf(frame);
  for (const QRect& area : screenAreas)
    if (mostlyShown && titleBarWithinReach(frame, area)) return frame;
  return clampedInto(frame, home);
}

QRect droppedFrom(const QRect& anchor, const QSize& size, const QRect& area) {
  QRect frame(QPoint(anchor.left(), anchor.bottom() + 1), size);
  if (area.isNull()) return frame;
  if (frame.bottom() > area.bottom() && anchor.top() - size.height() >= area.top()) frame.moveBottom(anchor.top() - 1);
  return clampedInto(frame, area);
}

QSize scrolledLeast(const QSize& design, const QSize& room, int bar) {
  QSize least = design.boundedTo(room);
  if (design.width() > room.width()) least.setHeight(std::min(design.height() + bar, room.height()));
  if (design.height() > room.height()) least.setWidth(std::min(design.width() + bar, room.width()));
  return least;
}

QRect loweredTo(const QRect& frame, int top, const QRect& area, const QSize& least) {
  if (frame.top() >= top) return frame;
  const int bottom = std::max(area.bottom(), frame.bottom());
  const int height = std::max(least.height(), std::min(frame.height(), bottom - top + 1));
  return QRect(frame.left(), std::max(frame.top(), std::min(top, bottom - height + 1)), frame.width(), height);
}

namespace {

// The margins of the last window seen shown with a frame; none before.
std::optional<QMargins> knownFrameMargins() {
  static std::optional<QMargins> known;
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || (w->windowType() != Qt::Window && w->windowType() != Qt::Tool)) continue;
    const QRect inner = w->geometry();
    const QRect outer = w->frameGeometry();
    if (inner == outer) continue;
    known = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                     outer.bottom() - inner.bottom());
    break;
  }
  return known;
}

}  // namespace

QMargins frameMargins() {
  // None is assumed before a window shown tells them: a new window is then
  // placed by its frame's corner all the same, and a platform that draws no
  // frames has none.
  return knownFrameMargins().value_or(QMargins());
}

namespace {

std::vector<QRect> screenAreas() {
  std::vector<QRect> areas;
  for (const QScreen* s : QGuiApplication::screens()) areas.push_back(s->availableGeometry());
  return areas;
}

// Not made yet, a window moved by its frame's corner is placed so by the
// window manager once it draws the frame, whatever the frame's size.
void setFrameByCorner(QWidget& window, const QRect& frame, const QMargins& margins) {
  if (window.testAttribute(Qt::WA_WState_Created)) {
    window.setGeometry(frame.marginsRemoved(margins));
    return;
  }
  window.resize(frame.marginsRemoved(margins).size());
  window.move(frame.topLeft());
}

}  // namespace

namespace {

// Where a window whose content scrolls keeps its design (its size, not its
// frame).
const char* const kScrollingDesign = "qrxScrollingDesign";
const char* const kDesignIsMost = "qrxDesignIsMost";

// A window whose content scrolls takes as least size its design bounded by
// area (frames compared); any other keeps its own. One never larger than
// its design is at most its design or its least size, whichever is larger.
void boundLeastBy(QWidget& window, const QRect& area, const QMargins& margins) {
  const QVariant design = window.property(kScrollingDesign);
  if (!design.isValid()) return;
  const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);
  const QSize least = scrolledLeast(design.toSize().grownBy(margins), area.size(), bar).shrunkBy(margins);
  if (window.property(kDesignIsMost).toBool()) window.setMaximumSize(design.toSize().expandedTo(least));
  window.setMinimumSize(least);
}

// The keepPlace placing: the window stays where it is while it can be
// reached (onScreen), its least size first bounded by the screen it
// stands on most.
void keepOnScreen(QWidget& window, const std::vector<QRect>& areas, int home) {
  if (areas.empty()) return;
  const QMargins margins = frameMargins();
  boundLeastBy(window, areas[size_t(screenOverlappedMost(window.geometry().marginsAdded(margins), areas, home))],
               margins);
  // Taken after the least size, which may have grown the window.
  const QRect frame = window.geometry().marginsAdded(margins);
  const QRect moved = onScreen(frame, window.minimumSize().grownBy(margins), areas, home);
  if (moved != frame) window.setGeometry(moved.marginsRemoved(margins));
}

int primaryScreenIndex() {
  return std::max(int(QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen())), 0);
}

// Keeps the least size of a window whose content scrolls bound by the
// screen it stands on: each time its native window goes to another screen
// (moved by the user or by code) the least size is bound again by that
// screen's area, so that a window brought onto a smaller screen can be
// made to fit it, and one brought back onto a larger screen takes its
// design again. The native window is made at the first showing (and made
// anew after a reparenting), so the connection is made then.
class ScreenFollower : public QObject {
public:
  static constexpr const char* kName = "qrxScreenFollower";

  explicit ScreenFollower(QWidget& window) : QObject(&window), window_(window) {
    setObjectName(QLatin1String(kName));
    window.installEventFilter(this);
    follow();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)) follow();
    return false;
  }

private:
  void follow() {
    QWindow* handle = window_.windowHandle();
    if (handle == followed_) return;
    disconnect(connection_);
    followed_ = handle;
    if (handle == nullptr) return;
    // Queued: the move that changed the screen finishes first, so that a
    // window grown to its least size is not set back to the size it was
    // moved with.
    connection_ = connect(handle, &QWindow::screenChanged, this, &ScreenFollower::bound, Qt::QueuedConnection);
  }

  void bound() {
    const QWindow* handle = window_.windowHandle();
    if (handle != nullptr && handle->screen() != nullptr)
      boundLeastBy(window_, handle->screen()->availableGeometry(), frameMargins());
  }

  QWidget& window_;
  QPointer<QWindow> followed_;
  QMetaObject::Connection connection_;
};

}  // namespace

void setScrollingDesign(QWidget& window, const QSize& design, bool designIsMost) {
  window.setProperty(kScrollingDesign, design);
  window.setProperty(kDesignIsMost, designIsMost);
  if (window.findChild<QObject*>(QLatin1String(ScreenFollower::kName), Qt::FindDirectChildrenOnly) == nullptr)
    new ScreenFollower(window);
  const QRect area = screenAreaOf(window);
  if (!area.isNull()) {
    boundLeastBy(window, area, frameMargins());
    return;
  }
  if (designIsMost) window.setMaximumSize(design);
  window.setMinimumSize(design);
}

void keepOnScreen(QWidget& window) { keepOnScreen(window, screenAreas(), primaryScreenIndex()); }

void placeOver(QWidget& dialog, QWidget* window) {
  QWidget* top = window != nullptr ? window->window() : nullptr;
  if (top == nullptr) {
    keepOnScreen(dialog);
    return;
  }
  dialog.setWindowModality(Qt::WindowModal);
  dialog.winId();
  top->winId();
  if (dialog.windowHandle() && top->windowHandle()) dialog.windowHandle()->setTransientParent(top->windowHandle());
  const QRect area = screenAreaOf(*top);
  if (area.isNull()) return;
  const QMargins margins = frameMargins();
  boundLeastBy(dialog, area, margins);
  // Its inside's top at the window's, centred across it; placed by code, it
  // stands wholly on the window's screen.
  const QSize size = fittedSize(dialog.size().grownBy(margins), area.size(), dialog.minimumSize().grownBy(margins));
  const QRect over = top->geometry();
  const QRect frame(QPoint(over.x() + (over.width() - size.width()) / 2, over.y() - margins.top()), size);
  dialog.setGeometry(clampedInto(frame, area).marginsRemoved(margins));
}

void placeAtOpening(QWidget& window, bool keepPlace) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return;
  const std::vector<QRect> areas = screenAreas();

  const bool isPalette = window.windowType() == Qt::Tool;
  QRect palette;
  std::vector<QPoint> taken;
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == &window || !other->isVisible() || other->isMinimized()) continue;
    const bool otherIsPalette = other->windowType() == Qt::Tool && qobject_cast<const PositionSavingWindow*>(other);
    if (otherIsPalette && palette.isNull()) palette = other->frameGeometry();
    if (otherIsPalette == isPalette && (isPalette || other->windowType() == Qt::Window))
      taken.push_back(other->frameGeometry().topLeft());
  }
  int home = int(screens.indexOf(QGuiApplication::primaryScreen()));
  for (size_t i = 0; !palette.isNull() && i < areas.size(); ++i)
    if (areas[i].contains(palette.center())) home = int(i);
  home = std::max(home, 0);

  if (keepPlace) {
    keepOnScreen(window, areas, home);
    return;
  }
  const QMargins margins = frameMargins();
  boundLeastBy(window, areas[size_t(home)], margins);
  const QRect frame = window.geometry().marginsAdded(margins);
  const QSize least = window.minimumSize().grownBy(margins);
  const QRect placed = newWindowFrame(frame.size(), least, areas[size_t(home)], isPalette ? QRect() : palette, taken);
  setFrameByCorner(window, placed, margins);
}

namespace {

// The window's frame; not made yet, it stands by its frame's corner (its
// place in the cascade).
QRect frameOf(const QWidget& window, const QMargins& margins) {
  return window.testAttribute(Qt::WA_WState_Created)
             ? window.geometry().marginsAdded(margins)
             : QRect(window.geometry().topLeft(), window.size().grownBy(margins));
}

}  // namespace

QRect screenAreaOf(const QWidget& window) {
  const std::vector<QRect> areas = screenAreas();
  if (areas.empty()) return QRect();
  return areas[size_t(screenOverlappedMost(frameOf(window, frameMargins()), areas, primaryScreenIndex()))];
}

void keepInsideBelow(QWidget& window, int top) {
  const QRect area = screenAreaOf(window);
  if (area.isNull()) return;
  const QMargins margins = frameMargins();
  const QRect frame = frameOf(window, margins);
  const QRect lowered = loweredTo(frame, top - margins.top(), area, window.minimumSize().grownBy(margins));
  if (lowered != frame) setFrameByCorner(window, lowered, margins);
}

}  // namespace WindowPlacement
