// CommonListBox: printing the grid as a ruled table, page after page: a
// heading band with the column titles and the table frame, one line per row
// with the cells' own borders and text styles, grey report rows, and a
// footer area the holder draws. The holder can take over any area through
// its print events. Distances are in points (72 to the inch); the layout
// numbers come from GridDecisions::planPrintLayout.
#include "grid/CommonListBox.h"

#include "appbase/Alerts.h"
#include "grid/GridDecisions.h"
#include "util/Drawing.h"
#include "util/PrinterSetup.h"

#include <QHeaderView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

namespace {

// The alpha byte is forced to full, so 0x00112233 becomes 0xFF112233 and the colour is opaque
// whatever the high byte held.
QColor colourOf(GridColor c) { return QColor::fromRgb(static_cast<QRgb>(c | 0xFF000000u)); }

// Cuts towards zero, 62.5 to 62. Column edges are cut from the running sum of widths, so the lost
// fractions do not add up across the columns.
qint64 trunc64(double value) { return static_cast<qint64>(value); }

// Changes the painter's current pen and leaves it changed; the width of 1 is in page units and
// grows with the painter's scale.
void setPenColour(QPainter& g, const QColor& colour) {
  QPen pen = g.pen();
  pen.setColor(colour);
  pen.setWidth(1);
  g.setPen(pen);
}

// Runs a holder's print event on an area whose origin is its corner.
template <typename Event>
bool onArea(QPainter& g, const QRect& area, Event&& event) {
  // The save and restore pair keeps the holder's changes of pen, font, clip or origin out of the
  // next area. The clip is set after the translation, so it is given in the area's own
  // coordinates.
  g.save();
  g.translate(area.topLeft());
  g.setClipRect(QRect(0, 0, area.width(), area.height()));
  GridGraphics graphics{g, area.width(), area.height()};
  const bool handled = event(graphics);
  g.restore();
  return handled;
}

// Each of the three flags is written on every call, so the style of the previous cell does not
// carry over to the next.
void setTextStyle(QPainter& g, bool bold, bool italic, bool underline) {
  QFont font = g.font();
  font.setPixelSize(8);  // size 8 in page units, whatever the scale
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  g.setFont(font);
}

}  // namespace

// ------------------------------------------------------------ report-row marks

void CommonListBox::AddGreyRow(qint64 row) {
  // -1 stands for the last row: with 12 rows, row 11 is marked. A row already marked is not added
  // twice.
  if (row == -1) row = RowCount() - 1;
  if (!tGreyRows.contains(row)) tGreyRows.append(row);
}

void CommonListBox::RemoveGreyRows() { tGreyRows.clear(); }

// Draws under the last row from firstColumn to the last column. A negative firstColumn starts at
// 0; one past the last column draws nothing.
void CommonListBox::AddSeparator(qint64 firstColumn) {
  if (RowCount() == 0) return;
  for (qint64 c = std::max<qint64>(firstColumn, 0); c < ColumnCount(); ++c)
    setCellBorderBottom(RowCount() - 1, c, GridCodes::BorderThinSolid);
}

void CommonListBox::BoldLastLine(bool bold) {
  if (RowCount() == 0) return;
  for (qint64 c = 0; c < ColumnCount(); ++c) setCellBold(RowCount() - 1, c, bold);
}

// Passing false writes BorderNone over the same cells and so takes the rules off again. The right
// border of the last column is set whatever firstColumn is.
void CommonListBox::VerticalColumnsLastLine(bool on, qint64 firstColumn) {
  if (RowCount() == 0 || ColumnCount() == 0) return;
  const int style = on ? GridCodes::BorderThinSolid : GridCodes::BorderNone;
  const qint64 last = RowCount() - 1;
  for (qint64 c = std::max<qint64>(firstColumn, 0); c < ColumnCount(); ++c) setCellBorderLeft(last, c, style);
  setCellBorderRight(last, ColumnCount() - 1, style);
}

// ------------------------------------------------------------ set-up

QString CommonListBox::pageSetupString(const QPrinter& printer) { return Utilitaires::pageSetupString(printer); }

// The printer is created once and kept, and PrintListbox prints with the same one. Passing false
// for landscape leaves the orientation as it is. The set-up string changes only when the dialog
// reports success.
void CommonListBox::PageSetUpListBox(bool landscape) {
  if (!mPrinterSetUp) mPrinterSetUp = std::make_shared<QPrinter>(QPrinter::HighResolution);
  if (landscape) mPrinterSetUp->setPageOrientation(QPageLayout::Landscape);
  if (platform::printing().pageSetup(*mPrinterSetUp, nullptr)) mPrinterSetupString = pageSetupString(*mPrinterSetUp);
}

qint64 CommonListBox::GetPrintRowHeight() { return holder().PrintRowHeight(*this); }

qint64 CommonListBox::GetPrintHeaderHeight() { return holder().PrintHeaderHeight(*this); }

// ------------------------------------------------------------ printing

void CommonListBox::PrintListbox(QPainter* g, bool landscape, bool fitToPageWidth) {
  // A painter from the caller is used as it stands: no dialog, no scaling, and the device's width
  // and height are taken as the page size. mPrinterGraphics is set only while the pages are drawn.
  if (g) {
    mPrinterGraphics = g;
    printPages(*g, g->device()->width(), g->device()->height(), fitToPageWidth);
    mPrinterGraphics = nullptr;
    return;
  }
  // landscape counts only when the printer is created here; a printer already set up keeps its own
  // orientation.
  if (!mPrinterSetUp) {
    mPrinterSetUp = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (landscape) mPrinterSetUp->setPageOrientation(QPageLayout::Landscape);
  }
  if (!platform::printing().printDialog(*mPrinterSetUp, window())) return;
  QPainter painter;
  if (!painter.begin(mPrinterSetUp.get())) return;
  // Points on every printer: the painter is scaled from the device's dots.
  const double scale = mPrinterSetUp->resolution() / 72.0;
  // At 600 dots to the inch the scale is 600 / 72, about 8.33 dots per unit. The page rectangle
  // below is asked for in points to match.
  painter.scale(scale, scale);
  const QRectF page = mPrinterSetUp->pageLayout().paintRect(QPageLayout::Point);
  mPrinterGraphics = &painter;
  printPages(painter, page.width(), page.height(), fitToPageWidth);
  mPrinterGraphics = nullptr;
  painter.end();
}

// Both branches of PrintListbox end here. The column widths are summed unscaled; the layout turns
// them into the factor hf, by which the heading and the lines multiply each position.
void CommonListBox::printPages(QPainter& g, double pageWidth, double pageHeight, bool fitToPageWidth) {
  qint64 total = 0;
  for (qint64 c = 0; c < ColumnCount(); ++c) total += ColumnActualWidth(c);
  // The height events are raised once per print, in this order.
  const qint64 rowHeight = GetPrintRowHeight();
  const qint64 headerHeight = GetPrintHeaderHeight();
  const qint64 footerHeight = holder().PrintFooterHeight(*this);
  const GridDecisions::PrintLayout layout = GridDecisions::planPrintLayout(
      pageWidth, pageHeight, total, fitToPageWidth, rowHeight, headerHeight, footerHeight, RowCount());
  if (!layout.printable()) {
    Utilitaires::Alerte(QStringLiteral("PrintListbox error : see pageNumber or nbLinesPerPage"), QString(), false);
    return;
  }
  // Areas are placed on whole units, so fractions of the page size are cut off here.
  const int W = static_cast<int>(pageWidth);
  const int H = static_cast<int>(pageHeight);
  const int L = static_cast<int>(layout.lineHeight);
  const int Hh = static_cast<int>(layout.headerHeight);
  const int Hf = static_cast<int>(layout.footerHeight);
  // Null when the painter's device is not a paged one; the page change at the end of the loop is
  // then skipped.
  auto* pages = dynamic_cast<QPagedPaintDevice*>(g.device());
  setPenColour(g, Qt::black);

  qint64 row = -1;
  for (qint64 page = 1; page <= layout.pageCount; ++page) {
    const QRect header(0, 0, W + 3, Hh + 1);
    const bool holderHeader = onArea(
        g, header, [&](GridGraphics& area) { return holder().PrintHeader(*this, area, page, layout.pageCount); });
    // The table frame is drawn together with the titles, so a holder that handles the header, or a
    // grid without headings, gets neither.
    if (!holderHeader && HasHeading()) printHeading(g, layout.hf, layout.headerHeight, pageHeight, layout.footerHeight);

    for (qint64 k = 1; k <= layout.linesPerPage; ++k) {
      ++row;
      // Lines left over after the last row stay blank, and the holder gets no PrintRow event for
      // them.
      if (row >= RowCount()) continue;
      const QRect line(0, Hh + L * static_cast<int>(k - 1), W, L);
      const bool holderLine = onArea(
          g, line, [&](GridGraphics& area) { return holder().PrintRow(*this, area, page, layout.pageCount, k, row); });
      if (!holderLine) {
        g.save();
        g.translate(line.topLeft());
        g.setClipRect(QRect(0, 0, line.width(), line.height()));
        printLine(g, row, layout.hf, layout.lineHeight);
        g.restore();
      }
    }

    // The result of the footer event is not used, as there is no built-in footer to fall back on.
    const QRect footer(0, H - Hf, W + 3, Hf + 1);
    onArea(g, footer, [&](GridGraphics& area) { return holder().PrintFooter(*this, area, page, layout.pageCount); });
    // Asked for between pages only, so no blank sheet follows the last page.
    if (page < layout.pageCount && pages) pages->newPage();
  }
}

// The title band is the lowest 15 units of the header area: with a header height of 40 it runs
// from 25 to 40, and what lies above stays empty.
void CommonListBox::printHeading(QPainter& g, double hf, qint64 headerHeight, double pageHeight, qint64 footerHeight) {
  const qint64 Hh = headerHeight;
  const qint64 bottom = trunc64(pageHeight) - footerHeight;
  const QColor ruleGrey = colourOf(kPrintRuleGrey);
  g.save();
  g.setClipping(false);  // the frame and the column rules span the page
  setTextStyle(g, true, false, false);
  setPenColour(g, Qt::black);
  double S = 0;
  for (qint64 c = 0; c < ColumnCount(); ++c) {
    const qint64 w = ColumnActualWidth(c);
    const qint64 x = trunc64(S * hf);
    {
      // The header area is clipped to its own height: the band may be cut.
      g.save();
      // This clip limits the height only, the width being far beyond a page. It switches clipping
      // on again for the band, and the restore switches it off for the long rules.
      g.setClipRect(QRectF(0, 0, 1e6, static_cast<double>(Hh) + 1));
      Utilitaires::DrawVerticalLine(&g, x, Hh - 15, Hh);
      Utilitaires::DrawCenteredString(&g, Heading(c), x, Hh - 15, trunc64(static_cast<double>(w) * hf), 15);
      g.restore();
    }
    // The first rule is the left side of the frame, so it is drawn in black whatever the grid line
    // setting. The later ones follow mGridLinesVertical, with dotted printed as a grey line.
    if (c == 0) {
      Utilitaires::DrawVerticalLine(&g, x, Hh, bottom);
    } else if (mGridLinesVertical == GridCodes::BorderThinDotted) {
      setPenColour(g, ruleGrey);
      Utilitaires::DrawVerticalLine(&g, x, Hh, bottom);
      setPenColour(g, Qt::black);
    } else if (mGridLinesVertical == GridCodes::BorderThinSolid) {
      Utilitaires::DrawVerticalLine(&g, x, Hh, bottom);
    }
    S += static_cast<double>(w);
  }
  // The right side of the frame stands 2 units beyond the columns: widths 50 and 75 with hf 0.5
  // give 62 + 2 = 64.
  const qint64 R = trunc64(S * hf) + 2;
  Utilitaires::DrawHorizontalLine(&g, 0, R, Hh - 15);
  Utilitaires::DrawHorizontalLine(&g, 0, R, Hh);
  Utilitaires::DrawVerticalLine(&g, R, Hh - 15, bottom);
  Utilitaires::DrawHorizontalLine(&g, 0, R, bottom);
  g.restore();
}

// Positions are relative to the line's top left corner; printPages must have moved the origin and
// set the clip before the call.
void CommonListBox::printLine(QPainter& g, qint64 row, double hf, qint64 lineHeight) {
  const qint64 L = lineHeight;
  const QColor ruleGrey = colourOf(kPrintRuleGrey);
  // The fill comes first, so that borders and text lie over it. Its width is read from the clip
  // the caller set.
  if (isGreyRow(row))
    g.fillRect(QRect(0, 0, g.clipBoundingRect().toRect().width() + 1, static_cast<int>(L)), colourOf(kGreyRowColor));
  setPenColour(g, Qt::black);
  double S = 0;
  for (qint64 c = 0; c < ColumnCount(); ++c) {
    const qint64 w = ColumnActualWidth(c);
    // Both edges come from the running sum, so x2 equals the next column's x1: two widths of 33
    // with hf 0.5 give 0 to 16 and 16 to 33.
    const qint64 x1 = trunc64(S * hf);
    const qint64 x2 = trunc64((S + static_cast<double>(w)) * hf);
    const GridCellProps& p = mModel->props(row, c);
    // Draws nothing for a style outside the three listed, and puts the pen back to black after a
    // grey rule, for the text and the next border.
    auto rule = [&](int style, auto draw) {
      if (style != GridCodes::BorderThinSolid && style != GridCodes::BorderThinDotted &&
          style != GridCodes::BorderThickSolid)
        return;
      if (style == GridCodes::BorderThinDotted) setPenColour(g, ruleGrey);
      draw();
      setPenColour(g, Qt::black);
    };
    // The top border is the one that prints thick, as two lines at 0 and 1; thick borders on the
    // other three sides are left out.
    rule(p.borderTop, [&] {
      Utilitaires::DrawHorizontalLine(&g, x1, x2, 0);
      if (p.borderTop == GridCodes::BorderThickSolid) Utilitaires::DrawHorizontalLine(&g, x1, x2, 1);
    });
    if (p.borderBottom != GridCodes::BorderThickSolid)
      rule(p.borderBottom, [&] { Utilitaires::DrawHorizontalLine(&g, x1, x2, L - 1); });
    if (p.borderLeft != GridCodes::BorderThickSolid)
      rule(p.borderLeft, [&] { Utilitaires::DrawVerticalLine(&g, x1, 0, L); });
    // One column unit inside the edge, taken off before scaling: width 80 with hf 0.5 gives 39,
    // where x2 is 40.
    if (p.borderRight != GridCodes::BorderThickSolid)
      rule(p.borderRight,
           [&] { Utilitaires::DrawVerticalLine(&g, trunc64((S + static_cast<double>(w) - 1) * hf), 0, L); });

    setTextStyle(g, p.bold, p.italic, p.underline);
    const qint64 width = trunc64(static_cast<double>(w) * hf);
    // Decimal alignment prints as right alignment, without lining up the decimal points. An
    // alignment code outside the list prints no text.
    switch (ColumnAlignment(c)) {
      case GridCodes::AlignDefault:
      case GridCodes::AlignLeft: Utilitaires::DrawLeftJustifiedString(&g, Cell(row, c), x1, 0, width, L); break;
      case GridCodes::AlignRight:
      case GridCodes::AlignDecimal: Utilitaires::DrawRightJustifiedString(&g, Cell(row, c), x1, 0, width, L); break;
      case GridCodes::AlignCenter: Utilitaires::DrawCenteredString(&g, Cell(row, c), x1, 0, width, L); break;
      default: break;
    }
    S += static_cast<double>(w);
  }
}
