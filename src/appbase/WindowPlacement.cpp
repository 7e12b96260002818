// The place of a window at its first showing: the cascade beside the
// palette for a new window, and the way back onto a screen for a window
// whose saved or given place lies off them.
#include "appbase/WindowPlacement.h"

#include "appbase/PositionSavingWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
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

QRect newWindowFrame(const QSize& frameSize, const QRect& screenArea, const QRect& palette,
                     const std::vector<QPoint>& taken) {
  if (std::optional<QPoint> at = cascadeIn(freeArea(screenArea, palette), frameSize, taken))
    return QRect(*at, frameSize);
  // Too large for the room beside the palette: over it, but on the screen.
  if (std::optional<QPoint> at = cascadeIn(screenArea, frameSize, taken)) return QRect(*at, frameSize);
  return QRect(screenArea.topLeft(), frameSize);
}

bool titleBarWithinReach(const QRect& frame, const QRect& screenArea) {
  const QRect strip(frame.topLeft(), QSize(frame.width(), std::min(frame.height(), kTitleBarHeight)));
  const QRect reached = strip.intersected(screenArea);
  return reached.height() == strip.height() && reached.width() >= std::min(frame.width(), kReachableWidth);
}

QRect onScreen(const QRect& frame, const std::vector<QRect>& screenAreas, int fallbackScreen) {
  if (screenAreas.empty()) return frame;
  qint64 shown = 0;
  for (const QRect& area : screenAreas) shown += areaOf(area.intersected(frame));
  const bool mostlyShown = 2 * shown >= areaOf(frame);
  for (const QRect& area : screenAreas)
    if (mostlyShown && titleBarWithinReach(frame, area)) return frame;
  int best = std::clamp(fallbackScreen, 0, int(screenAreas.size()) - 1);
  qint64 bestOverlap = 0;
  for (size_t i = 0; i < screenAreas.size(); ++i) {
    const qint64 overlap = areaOf(screenAreas[i].intersected(frame));
    if (overlap > bestOverlap) {
      bestOverlap = overlap;
      best = int(i);
    }
  }
  return clampedInto(frame, screenAreas[size_t(best)]);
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

void placeAtOpening(QWidget& window, bool keepPlace) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return;
  std::vector<QRect> areas;
  for (const QScreen* s : screens) areas.push_back(s->availableGeometry());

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

  const QMargins margins = frameMargins();
  const QRect frame = window.geometry().marginsAdded(margins);
  if (keepPlace) {
    const QRect moved = onScreen(frame, areas, home);
    if (moved != frame) window.setGeometry(moved.marginsRemoved(margins));
    return;
  }
  const QRect placed = newWindowFrame(frame.size(), areas[size_t(home)], isPalette ? QRect() : palette, taken);
  // Not made yet, a window moved by its frame's corner is placed so by the
  // window manager once it draws the frame, whatever the frame's size.
  if (window.testAttribute(Qt::WA_WState_Created))
    window.setGeometry(placed.marginsRemoved(margins));
  else
    window.move(placed.topLeft());
}

}  // namespace WindowPlacement
