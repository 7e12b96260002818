// Where windows open: the room beside the palette, the cascade of new
// windows in it, the way back onto a screen for a frame that lies off
// them, a frame larger than its screen fitted to it, and a frame moved
// down that keeps its bottom on the screen, on screens of 1600 × 1000 (and
// a second one beside it).
#include "appbase/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

using namespace WindowPlacement;

const QRect kScreen(0, 0, 1600, 1000);
const QRect kRightScreen(1600, 0, 1280, 1024);
const QRect kPalette(0, 0, 137, 299);  // at the top left, as it opens first
const QSize kLeast(64, 64);            // the least frame of a designed window

std::string text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

TEST(WindowPlacement, TheRoomForNewWindowsIsTheLargestStripBesideThePalette) {
  const struct {
    const char* name;
    QRect palette;
    QRect free;
  } cases[] = {
      {"palette at the left", kPalette, QRect(137, 0, 1463, 1000)},
      {"palette at the right", QRect(1463, 40, 137, 299), QRect(0, 0, 1463, 1000)},
      {"palette across the top", QRect(0, 0, 1600, 120), QRect(0, 120, 1600, 880)},
      {"palette in the middle", QRect(700, 400, 100, 100), QRect(800, 0, 800, 1000)},
      {"palette on another screen", QRect(1700, 0, 137, 299), kScreen},
      {"no palette", QRect(), kScreen},
      {"palette over the whole screen", QRect(-5, -5, 1700, 1100), kScreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(freeArea(kScreen, c.palette)), text(c.free));
  }
}

TEST(WindowPlacement, NewWindowsCascadeBesideThePaletteFromTheFirstFreeStep) {
  const QSize size(700, 500);
  const struct {
    const char* name;
    QSize size;
    std::vector<QPoint> taken;
    QPoint at;
    QSize placedSize = QSize();  // the size when not the window's own
    QSize least = kLeast;
  } cases[] = {
      {"the first window", size, {}, QPoint(137, 0)},
      {"the second", size, {QPoint(137, 0)}, QPoint(159, 22)},
      {"the third", size, {QPoint(137, 0), QPoint(159, 22)}, QPoint(181, 44)},
      {"the first step freed again", size, {QPoint(159, 22)}, QPoint(137, 0)},
      // A window a few pixels off a step still stands on it.
      {"a step nearly taken", size, {QPoint(140, 3)}, QPoint(159, 22)},
      // Only steps that keep the window wholly in the room count; when each
      // is taken the first serves again.
      {"every step taken", QSize(1400, 990), {QPoint(137, 0)}, QPoint(137, 0)},
      // Wider than the room beside the palette: over it, but on the screen.
      {"too wide for the room", QSize(1500, 500), {}, QPoint(0, 0)},
      {"too wide, first step taken", QSize(1500, 500), {QPoint(0, 0)}, QPoint(22, 22)},
      // Larger than the screen: as large as the screen, wholly on it, never
      // below the least size.
      {"larger than the screen", QSize(2000, 1200), {}, QPoint(0, 0), QSize(1600, 1000)},
      {"taller than the screen", QSize(700, 1200), {}, QPoint(137, 0), QSize(700, 1000)},
      {"taller, first step taken", QSize(700, 1200), {QPoint(137, 0)}, QPoint(137, 0), QSize(700, 1000)},
      {"wider than the screen", QSize(1800, 400), {}, QPoint(0, 0), QSize(1600, 400)},
      {"least larger than the screen", QSize(2000, 1200), {}, QPoint(0, 0), QSize(1700, 1000), QSize(1700, 300)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect placed = newWindowFrame(c.size, c.least, kScreen, kPalette, c.taken);
    EXPECT_EQ(text(placed), text(QRect(c.at, c.placedSize.isValid() ? c.placedSize : c.size)));
    if (placed.width() <= 1463 && placed.height() <= 1000) EXPECT_FALSE(placed.intersects(kPalette));
    if (c.least.width() <= 1600) EXPECT_TRUE(kScreen.contains(placed));
  }
  // With no palette the cascade starts at the screen's top left.
  EXPECT_EQ(newWindowFrame(size, kLeast, kScreen, QRect(), {}).topLeft(), QPoint(0, 0));
}

TEST(WindowPlacement, AFrameWhoseTitleBarIsOutOfReachIsMovedOntoTheScreenItOverlapsMost) {
  const std::vector<QRect> screens{kScreen, kRightScreen};
  const struct {
    const char* name;
    QRect frame;
    QRect expected;
  } cases[] = {
      {"wholly on the first screen", QRect(100, 50, 700, 500), QRect(100, 50, 700, 500)},
      {"wholly on the second screen", QRect(2000, 300, 700, 500), QRect(2000, 300, 700, 500)},
      // Left hanging a little past an edge by the user, its title bar at hand.
      {"a fifth past the bottom", QRect(1000, 600, 500, 500), QRect(1000, 600, 500, 500)},
      {"across both screens", QRect(1200, 100, 700, 500), QRect(1200, 100, 700, 500)},
      {"a third past the left", QRect(-200, 100, 600, 500), QRect(-200, 100, 600, 500)},
      // Out of reach, or mostly off the screens: moved wholly onto one.
      {"four fifths past the bottom", QRect(1000, 900, 500, 500), QRect(1000, 500, 500, 500)},
      {"title bar above the screen", QRect(300, -20, 700, 500), QRect(300, 0, 700, 500)},
      {"title bar below the screen", QRect(100, 990, 700, 500), QRect(100, 500, 700, 500)},
      {"less than 100 pixels on the screen", QRect(-620, 100, 700, 500), QRect(0, 100, 700, 500)},
      {"title bar on no screen, mostly on the second", QRect(1500, 1010, 700, 500), QRect(1600, 524, 700, 500)},
      {"off every screen", QRect(5000, -900, 700, 500), QRect(900, 0, 700, 500)},
      // Larger than the screen it stands on most (saved on a larger one):
      // fitted to it and wholly on it, its bottom right within reach.
      {"larger than its screen", QRect(-50, -50, 2000, 1200), QRect(0, 0, 1600, 1000)},
      {"taller than its screen", QRect(300, 100, 700, 1100), QRect(300, 0, 700, 1000)},
      {"taller than the second screen", QRect(2000, 40, 700, 1100), QRect(2000, 0, 700, 1024)},
      {"wider than its screen, title bar at hand", QRect(-100, 200, 1700, 500), QRect(0, 200, 1600, 500)},
      // Stretched by the user over both screens, which show it whole.
      {"across both screens, shown whole", QRect(500, 0, 2000, 900), QRect(500, 0, 2000, 900)},
      {"across both screens, its bottom off", QRect(500, 200, 2000, 900), QRect(0, 100, 1600, 900)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(onScreen(c.frame, kLeast, screens, 0)), text(c.expected));
  }
  // Off every screen, the fallback screen takes it.
  EXPECT_EQ(text(onScreen(QRect(5000, -900, 700, 500), kLeast, screens, 1)), text(QRect(2180, 0, 700, 500)));
  // Never smaller than the least size, which then shows the top left.
  EXPECT_EQ(text(onScreen(QRect(-50, -50, 2000, 1200), QSize(1700, 1100), screens, 0)), text(QRect(0, 0, 1700, 1100)));
}

TEST(WindowPlacement, AFrameMovedDownKeepsItsBottomOnTheScreen) {
  const struct {
    const char* name;
    QRect frame;
    QSize least;
    QRect expected;
  } cases[] = {
      {"already low enough", QRect(100, 40, 700, 500), kLeast, QRect(100, 40, 700, 500)},
      {"room below", QRect(100, 0, 700, 500), kLeast, QRect(100, 35, 700, 500)},
      // As tall as the screen: shortened by the move, its bottom kept.
      {"as tall as the screen", QRect(100, 0, 700, 1000), kLeast, QRect(100, 35, 700, 965)},
      {"nearly as tall", QRect(100, 10, 700, 980), kLeast, QRect(100, 35, 700, 965)},
      // Its least height forbids the shortening: lowered only as far as its
      // bottom allows.
      {"least nearly as tall as the screen", QRect(100, 0, 700, 1000), QSize(64, 980), QRect(100, 20, 700, 980)},
      {"least as tall as the screen", QRect(100, 0, 700, 1000), QSize(64, 1000), QRect(100, 0, 700, 1000)},
      // A bottom left hanging past the screen's edge goes no lower.
      {"bottom already past the edge", QRect(100, 0, 700, 1100), kLeast, QRect(100, 35, 700, 1065)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(loweredTo(c.frame, 35, kScreen, c.least)), text(c.expected));
  }
}

// A date chooser drops from its field: under it, above it at the screen's
// bottom, and never past the screen's edges.
TEST(WindowPlacement, ADroppedWindowStaysWhollyOnTheScreen) {
  const QSize chooser(205, 241);
  const QRect shortScreen(0, 0, 1600, 300);
  const struct {
    const char* name;
    QRect field;
    QRect area;
    QRect expected;
  } cases[] = {
      {"room below", QRect(300, 200, 127, 22), kScreen, QRect(300, 222, 205, 241)},
      {"just fits below", QRect(300, 737, 127, 22), kScreen, QRect(300, 759, 205, 241)},
      {"no room below", QRect(300, 738, 127, 22), kScreen, QRect(300, 497, 205, 241)},
      {"at the right edge", QRect(1500, 200, 127, 22), kScreen, QRect(1395, 222, 205, 241)},
      {"bottom right corner", QRect(1500, 960, 127, 22), kScreen, QRect(1395, 719, 205, 241)},
      {"on the second screen", QRect(2700, 990, 127, 22), kRightScreen, QRect(2675, 749, 205, 241)},
      // No room either way: on the screen, over the field.
      {"no room either way", QRect(300, 150, 127, 22), shortScreen, QRect(300, 59, 205, 241)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(droppedFrom(c.field, chooser, c.area)), text(c.expected));
  }
  // Without a screen's area, simply under the field.
  EXPECT_EQ(text(droppedFrom(QRect(10, 10, 50, 20), chooser, QRect())), text(QRect(10, 30, 205, 241)));
}

}  // namespace
