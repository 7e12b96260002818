// Where windows open: the room beside the palette, the cascade of new
// windows in it, and the way back onto a screen for a frame that lies off
// them, on screens of 1600 × 1000 (and a second one beside it).
#include "appbase/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

using namespace WindowPlacement;

const QRect kScreen(0, 0, 1600, 1000);
const QRect kRightScreen(1600, 0, 1280, 1024);
const QRect kPalette(0, 0, 137, 299);  // at the top left, as it opens first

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
      {"larger than the screen", QSize(2000, 1200), {}, QPoint(0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect placed = newWindowFrame(c.size, kScreen, kPalette, c.taken);
    EXPECT_EQ(text(placed), text(QRect(c.at, c.size)));
    if (c.size.width() <= 1463 && c.size.height() <= 1000) {
      EXPECT_FALSE(placed.intersects(kPalette));
      EXPECT_TRUE(kScreen.contains(placed));
    }
  }
  // With no palette the cascade starts at the screen's top left.
  EXPECT_EQ(newWindowFrame(size, kScreen, QRect(), {}).topLeft(), QPoint(0, 0));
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
      {"larger than its screen", QRect(-50, -50, 2000, 1200), QRect(0, 0, 2000, 1200)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(onScreen(c.frame, screens, 0)), text(c.expected));
  }
  // Off every screen, the fallback screen takes it.
  EXPECT_EQ(text(onScreen(QRect(5000, -900, 700, 500), screens, 1)), text(QRect(2180, 0, 700, 500)));
}

}  // namespace
