// CommonListBox: painting of a cell (background layers, borders, check
// box, text) and the help tag of a cell whose text is cut. The layers are
// chosen by GridDecisions; the holder's paint events come last and can
// paint over everything. While drawing is locked the cell is painted
// plainly and no event is raised, so that a bulk fill costs no callbacks.
#include "grid/CommonListBox.h"

#include "grid/GridDecisions.h"
#include "util/LineEnds.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

// Kept free on both sides of a cell's text, and again between a check box and the text after it.
constexpr int kTextPadding = CommonListBox::kCellTextPadding;
constexpr qsizetype kHelpTagCharacters = 2000;

// A GridColor keeps red, green and blue in its low 24 bits, so 0xFF0000 comes out as opaque red.
QColor colourOf(GridColor c) { return QColor::fromRgb(static_cast<QRgb>(c | 0xFF000000u)); }

// The inverse of colourOf: the alpha bits are masked off, so that palette colours can stand beside
// the colours that GridDecisions works with.
GridColor gridColourOf(const QColor& c) { return static_cast<GridColor>(c.rgb() & 0xFFFFFFu); }

// Runs a holder's paint event on a surface whose origin is the area's corner.
template <typename Event>
bool onSurface(QPainter& painter, const QRect& area, Event&& event) {
  // The save and restore pair keeps the shifted origin, the clip and whatever pen or font the
  // event sets from reaching the grid's own drawing.
  painter.save();
  painter.translate(area.topLeft());
  // The clip is given after the shift, so it is in the cell's coordinates: for an area at (40,
  // 60), the event's (0, 0) is the grid's (40, 60).
  painter.setClipRect(QRect(0, 0, area.width(), area.height()));
  GridGraphics g{painter, area.width(), area.height()};
  const bool handled = event(g);
  painter.restore();
  return handled;
}

// Draws one side of a cell; a style other than the three cases draws nothing. The second line of a
// thick top goes one pixel down and that of a thick bottom one pixel up, which keeps both inside
// the cell.
void drawSide(QPainter& painter, int style, QLine line, bool thickDown) {
  switch (style) {
    case GridCodes::BorderThinDotted:
      painter.setPen(QPen(colourOf(kPrintRuleGrey), 1, Qt::DotLine));
      painter.drawLine(line);
      break;
    case GridCodes::BorderThinSolid:
      painter.setPen(QPen(Qt::black, 1));
      painter.drawLine(line);
      break;
    case GridCodes::BorderThickSolid:
      painter.setPen(QPen(Qt::black, 1));
      painter.drawLine(line);
      painter.drawLine(thickDown ? line.translated(0, 1) : line.translated(0, -1));
      break;
    default: break;
  }
}

}  // namespace

bool CommonListBox::isGreyRow(qint64 row) const {
  if (!mHasGreyRows) return false;
  // tGreyRows is public and may be changed directly; a change detaches it
  // from the copy kept here, which is when the set is rebuilt.
  if (mGreyRowsSeen.constData() != tGreyRows.constData() || mGreyRowsSeen.size() != tGreyRows.size()) {
    // Keeping a copy, not just the address, matters: while the copy shares the data, a write to
    // tGreyRows has to move to a new buffer, and the old address cannot be reused for other
    // contents.
    mGreyRowsSeen = tGreyRows;
    mGreyRowSet = QSet<qint64>(tGreyRows.cbegin(), tGreyRows.cend());
  }
  return mGreyRowSet.contains(row);
}

// Follows the window's activation, as the highlight in paintCell does, so both show the same shade
// when the window goes to the back.
GridColor CommonListBox::systemSelectionColour() const {
  const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
  return gridColourOf(palette().color(group, QPalette::Highlight));
}

// Paints from back to front: background, highlight, the cell's borders, grid lines, text. A true
// answer from paintCellBackground suppresses both the standard highlight and the highlighted text
// colour, since the two only read well together.
void CommonListBox::paintCell(QPainter& painter, const QRect& rect, qint64 row, qint64 column, bool rowSelected) {
  painter.save();
  const bool backgroundHandled = paintCellBackground(painter, rect, row, column);
  if (!backgroundHandled && rowSelected) {
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    painter.fillRect(rect, palette().brush(group, QPalette::Highlight));
  }

  const GridCellProps& p = mModel->props(row, column);
  const QRect& r = rect;  // QRect::bottom() and right() are the last pixel row and column
  drawSide(painter, p.borderTop, QLine(r.topLeft(), r.topRight()), true);
  drawSide(painter, p.borderBottom, QLine(r.bottomLeft(), r.bottomRight()), false);
  drawSide(painter, p.borderLeft, QLine(r.topLeft(), r.bottomLeft()), true);
  drawSide(painter, p.borderRight, QLine(r.topRight(), r.bottomRight()), true);
  // Only the two thin styles count for grid lines; another value draws none. They come after the
  // cell's own borders and so cover them where both use the same side.
  if (mGridLinesVertical == GridCodes::BorderThinDotted || mGridLinesVertical == GridCodes::BorderThinSolid)
    drawSide(painter, mGridLinesVertical, QLine(r.topRight(), r.bottomRight()), true);
  if (mGridLinesHorizontal == GridCodes::BorderThinDotted || mGridLinesHorizontal == GridCodes::BorderThinSolid)
    drawSide(painter, mGridLinesHorizontal, QLine(r.bottomLeft(), r.bottomRight()), false);

  paintCellText(painter, rect, row, column, rowSelected && !backgroundHandled);
  painter.restore();
}

// Returns true when the background needs no standard highlight from paintCell. With drawing locked
// it answers false before any holder call, so a selected row still gets its highlight.
bool CommonListBox::paintCellBackground(QPainter& painter, const QRect& rect, qint64 row, qint64 column) {
  if (mLockDrawings) return false;
  // Scrolls are noticed at the next paint, once per change.
  if (ScrollPosition() != lastScrollPosition) {
    const qint64 previous = lastScrollPosition;
    // Stored before the holder is called, so a repaint started from the event does not report the
    // same scroll again. Going from row 3 to row 7, the holder is passed 3 and can read 7 from the
    // grid.
    lastScrollPosition = ScrollPosition();
    holder().Scrolled(*this, previous);
  }
  if (ScrollPositionX() != lastScrollPositionX) {
    const qint64 previous = lastScrollPositionX;
    lastScrollPositionX = ScrollPositionX();
    holder().ScrolledX(*this, previous);
  }

  GridDecisions::CellBackgroundState state;
  state.row = row;
  state.alternateRows = mHasAlternateRowBackColor;
  state.alternateColor = mAlternateRowBackColor;
  state.greyRows = mHasGreyRows;
  state.isGreyRow = isGreyRow(row);
  state.cellBackground = CellBackgroundColor(row, column);
  state.cellSelected = isCellSelected(row, column);
  if (state.cellSelected) state.selectionColor = systemSelectionColour();
  const GridDecisions::CellBackgroundPlan plan = GridDecisions::planCellBackground(state);
  // Painted in the plan's order, each fill covering the one before.
  for (GridColor fill : plan.fills) painter.fillRect(rect, colourOf(fill));
  if (!plan.raiseHolder) return plan.handled;
  // Once the holder is asked, its answer replaces the plan's own handled value.
  return onSurface(painter, rect, [&](GridGraphics& g) { return holder().CellBackgroundPaint(*this, g, row, column); });
}

// Returns true when the holder drew the text itself; the standard text and the help tag update are
// then skipped, but the check box is already painted.
bool CommonListBox::paintCellText(QPainter& painter, const QRect& rect, qint64 row, qint64 column, bool rowSelected) {
  QRect textRect = rect.adjusted(kTextPadding, 0, -kTextPadding, 0);
  if (CellType(row, column) == GridCodes::TypeCheckbox) {
    QStyleOptionButton box;
    const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // Centred in the row's height: a box of 14 in a row of 20 starts 3 pixels down.
    box.rect = QRect(textRect.left(), rect.top() + (rect.height() - side) / 2, side, side);
    box.state = QStyle::State_Enabled | (CellCheck(row, column) ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
    textRect.setLeft(textRect.left() + side + kTextPadding);
  }

  const GridCellProps& p = mModel->props(row, column);
  QFont font = this->font();
  font.setBold(p.bold);
  font.setItalic(p.italic);
  font.setUnderline(p.underline);
  const QFontMetrics metrics(font);

  if (!mLockDrawings) {
    const qint64 x = textRect.left() - rect.left();
    // The baseline that centres the text: with height 20, ascent 12 and descent 4 it is (20 + 12 -
    // 4) / 2 = 14, so the glyphs span 2 to 18. Like x, it is relative to the cell's corner, as
    // onSurface expects.
    const qint64 y = (rect.height() + metrics.ascent() - metrics.descent()) / 2;
    if (onSurface(painter, rect, [&](GridGraphics& g) { return holder().CellTextPaint(*this, g, row, column, x, y); }))
      return true;
  }

  const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
  const GridColor platformColour = gridColourOf(
      palette().color(group, rowSelected ? QPalette::HighlightedText : QPalette::Text));
  const GridColor colour = GridDecisions::cellTextColor(mLockDrawings, mLockDrawings ? 0 : CellTextColor(row, column),
                                                        platformColour);
  if (!mLockDrawings) UpdateShowContentofCellinHelptag(metrics, textRect.width(), row, column);

  // The cell's own alignment wins over the column's; if both are default, the text goes left.
  int alignment = p.alignment != GridCodes::AlignDefault ? p.alignment : ColumnAlignment(column);
  Qt::Alignment flags = Qt::AlignVCenter;
  if (alignment == GridCodes::AlignCenter)
    flags |= Qt::AlignHCenter;
  else if (alignment == GridCodes::AlignRight || alignment == GridCodes::AlignDecimal)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;

  // One line is shown; what does not fit ends in an ellipsis.
  const QString text = metrics.elidedText(GridDecisions::shownCellLine(Cell(row, column)), Qt::ElideRight,
                                          std::max(0, textRect.width()));

  painter.setFont(font);
  painter.setPen(colourOf(colour));
  painter.drawText(textRect, static_cast<int>(flags), text);
  return false;
}

// Runs at each unlocked standard text paint, so the tag follows the column's width: set when the
// text is cut, removed once it fits.
void CommonListBox::UpdateShowContentofCellinHelptag(const QFontMetrics& metrics, int width, qint64 row,
                                                     qint64 column) {
  if (!showContentOfCellInHelptag) return;
  const QString text = Cell(row, column);
  bool shortened = false;
  const QString shown = GridDecisions::shownCellLine(text, &shortened);
  // Text is cut either because shownCellLine left some of it out or because the remaining line is
  // wider than the cell.
  const bool cut = shortened || metrics.horizontalAdvance(shown) > width;
  const bool editing = mRowEditCell >= 0 || mColumnEditCell >= 0;
  if (cut && !editing) {
    // A tag already there is kept, which also saves wrapping the text again at every paint.
    if (CellHelpTag(row, column).isEmpty()) {
      // A tag of some lines, not the whole of a long text.
      QString tagged = text.left(kHelpTagCharacters);
      // A text of 2500 characters gives a tag of 2000 plus the ellipsis.
      if (tagged.size() < text.size()) tagged += QChar(0x2026);
      setCellHelpTag(row, column, Utilitaires::WrapText(tagged, 80, true, Utilitaires::DetectEndOfLine(tagged)));
    }
    return;
  }
  // Reached when the text fits or while a cell is being edited; it clears the cell's tag whoever
  // set it.
  setCellHelpTag(row, column, QString());
}
