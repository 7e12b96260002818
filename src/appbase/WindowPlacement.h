// Where a window opens on the desktop. A window manager left to itself
// places a new window wherever its own rule says (often over the palette),
// and a position saved on another screen arrangement may lie off every
// screen, so the window base decides:
//  - a new window opens wholly on the screen that holds the palette, beside
//    the palette rather than under it, at the first cascade step from the
//    free area's top left where no open window stands;
//  - a window whose position was saved or set by its code keeps it while
//    its title bar can be reached on a screen and at least half of it shows
//    (a window the user left hanging a little past a screen's edge stays
//    so); any other is moved wholly onto the screen it overlaps most (the
//    palette's when it overlaps none);
//  - a window larger than the available area of its screen (its saved size
//    taken on a larger screen, or a design larger than this screen) is made
//    as large as that area, never smaller than its minimum size, and stands
//    wholly in it: its title bar and the buttons at its bottom right are on
//    the screen, and its content scrolls (a designed window's content area
//    keeps the design's size inside a scroller). A window stretched by the
//    user over two screens and shown whole on them keeps its size.
// A window whose content scrolls at its design's size (a designed dialog)
// is never made smaller than its design on a screen whose available area
// holds it; on a smaller screen its least size is that area, so that it
// opens fitted to it and its content scrolls. The least size follows the
// window from screen to screen.
// A dialog run over a window (a sheet) opens centred over that window's
// top, wholly on that window's screen.
// A window moved down at its opening (a page keeping clear of the menu bar)
// keeps its bottom where it was or on the screen: it is shortened, then
// raised, as far as needed.
//
// The rectangles are frames, title bar included. Before a window is first
// shown the window manager has not told its frame yet: the margins of a
// window already shown stand in for it (none before any).
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace WindowPlacement {

// The distance between two cascaded windows, right and down.
constexpr int kCascadeStep = 22;
// A title bar is within reach on a screen when its top band of this height
// lies on the screen, and at least this much of its width (all of a
// narrower one).
constexpr int kTitleBarHeight = 20;
constexpr int kReachableWidth = 100;

// The part of a screen's available area a new window takes its place in:
// the largest of the strips left, right, above and below the palette; the
// whole area when there is no palette on it.
QRect freeArea(const QRect& screenArea, const QRect& palette);

// A frame size no larger than room, and no smaller than least (the frame
// of the window's minimum size), which wins where the two disagree.
QSize fittedSize(const QSize& frameSize, const QSize& room, const QSize& least);

// The frame of a new window of frameSize, fitted to the screen's area (not
// below least): the first cascade step from the free area's top left that
// stands apart from every frame position in taken and leaves the window
// wholly in the free area. When none does, the first step; when the window
// does not fit beside the palette, the first such step on the whole screen
// area, over the palette; at the least size larger than the screen, the
// screen's top left.
QRect newWindowFrame(const QSize& frameSize, const QSize& least, const QRect& screenArea, const QRect& palette,
                     const std::vector<QPoint>& taken);

bool titleBarWithinReach(const QRect& frame, const QRect& screenArea);

// The screen area (an index in screenAreas) the frame overlaps most;
// fallbackScreen when it overlaps none.
int screenOverlappedMost(const QRect& frame, const std::vector<QRect>& screenAreas, int fallbackScreen);

// A frame larger than the area of the screen it overlaps most (of
// fallbackScreen, an index in screenAreas, when it overlaps none) and not
// shown whole on the screens: fitted to that area (not below least) and
// moved wholly into it. Any other frame: itself when its title bar is
// within reach on one of the screens' areas and at least half of it lies on
// them; otherwise moved wholly onto the one it overlaps most, or onto
// fallbackScreen when it overlaps none.
QRect onScreen(const QRect& frame, const QSize& least, const std::vector<QRect>& screenAreas, int fallbackScreen);

// The frame moved down so that its top is at top or below, its bottom kept
// no lower than the area's bottom or its own, whichever is lower:
// shortened as far as least allows, then raised as far as that needs, never
// above where it stood.
QRect loweredTo(const QRect& frame, int top, const QRect& area, const QSize& least);

// Where a window of size that drops from anchor (a field, on the screen)
// stands on area: its top left at the anchor's bottom left when it fits
// below it there, above the anchor when only that fits, and in either
// case moved left, or into area, as far as it must to lie wholly on it.
QRect droppedFrom(const QRect& anchor, const QSize& size, const QRect& area);

// The least frame of a window whose content scrolls at design (its frame
// included): the design where room holds it, else as much as room holds.
// Cut on one side, the content shows a scroll bar (bar wide) along the
// other: that side takes the bar's room too where room has it, so that the
// content does not scroll that way as well.
QSize scrolledLeast(const QSize& design, const QSize& room, int bar);

// The frame margins of the window manager: those of a window shown with a
// frame, the last known, or none before any was shown.
QMargins frameMargins();

// Places a window that is about to be shown for the first time (see above).
// keepPlace: its position was restored or set by its code.
void placeAtOpening(QWidget& window, bool keepPlace);

// Makes design (the window's size, not its frame) the least size of a
// window whose content scrolls at that size, bounded by the available area
// of the screen it stands on now; its opening bounds it again by the area
// of the screen it opens on, and so does each later move of the window to
// another screen (the screen its native window reports). Calling it again
// changes the design. designIsMost: the window is never made larger than
// its design, but for the room of the scroll bars the screen makes it show.
void setScrollingDesign(QWidget& window, const QSize& design, bool designIsMost = false);

// Keeps a window placed by its code (or the user) on the screens: the
// keepPlace placing of placeAtOpening, also for a window already shown.
void keepOnScreen(QWidget& window);

// Places a dialog about to run over window: modal for window's own window,
// kept above it, its inside's top at that window's, centred across it, and
// wholly on the screen that window stands on (fitted to a screen smaller
// than it). Without a window it is only kept on the screens. Does not show
// it.
void placeOver(QWidget& dialog, QWidget* window);

// The available area of the screen the window stands on most (the primary
// screen's when it stands on none); none without screens.
QRect screenAreaOf(const QWidget& window);

// Moves an open window down so that its inside starts at top or below, on
// the screen it stands on most (loweredTo).
void keepInsideBelow(QWidget& window, int top);

}  // namespace WindowPlacement
