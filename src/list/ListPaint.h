// What a record list paints in a cell of its grid, decided apart from any
// painter so that the rules are tested without pixels: the row's line
// colour, the NULL marker, colour swatches, check boxes, pictures, the drag
// handle, owner-drawn cells and multi-line text. CCQRXList_paint.cpp
// carries the plans out.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <optional>

namespace ListPaint {

// What the background handler knows of one cell.
struct CellFacts {
  QString code;            // the column's format code, blanks kept
  QString text;            // the cell's text
  bool nullValue = false;  // the cell's tag is NULL
  bool showNulls = false;  // allowShowNULLs
  bool rowSelected = false;
  QString lineColour;  // the row's __list_line_color ("" for none or off)
};

struct BackgroundPlan {
  std::optional<QColor> lineColour;  // fills the cell first
  bool selection = false;            // the selection background next
  bool nullMarker = false;           // NULLlogo at (1, 1)
  std::optional<QColor> swatch;      // a colour swatch over the whole cell
  bool tickCheck = false;            // the check box becomes ticked and its text empty
  bool ownerDraws = false;           // FormatGraphicRawCell
  enum Picture { NoPicture, Natural, Scaled } picture = NoPicture;
  bool answer = false;  // true: the background is complete
};

BackgroundPlan planBackground(const CellFacts& facts);

// The text handler: true when the list drew the text (or leaves it blank).
struct TextPlan {
  bool dragHandle = false;  // "≣" at 24 points, x -4, baseline 14
  bool multiLine = false;   // the whole text from x 0, first baseline 12
  bool answer = false;
};

TextPlan planText(const CellFacts& facts);

// Where a "SMALLPICT" picture of size w × h goes in a cell of W × H: scaled
// to the cell's height when the cell is wider than high, else to its width,
// proportions kept (what does not fit is cut by the cell).
QRect smallPictureRect(int cellWidth, int cellHeight, int pictureWidth, int pictureHeight);

}  // namespace ListPaint
