// CCQRXList: the painting of the grid's cells beyond plain text (the plans
// of ListPaint.h, then the drawing). The line colour of a row comes with its
// page (the page query reads __list_line_color and the row keeps it as its
// last text), so painting sends no query.
#include "list/CCQRXList.h"

#include "appbase/NamedPictures.h"
#include "grid/CommonListBox.h"
#include "list/ListPaint.h"
#include "util/Drawing.h"
#include "util/Files.h"
#include "util/Numbers.h"

#include <QPainter>
#include <cmath>

namespace ListPaint {

namespace {
bool is(const QString& code, const char* name) { return code.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }
}  // namespace

BackgroundPlan planBackground(const CellFacts& facts) {
  BackgroundPlan plan;
  if (!facts.lineColour.isEmpty()) plan.lineColour = Utilitaires::ToColor(facts.lineColour);
  if (facts.showNulls && facts.nullValue) {
    plan.selection = facts.rowSelected;
    plan.nullMarker = true;
    plan.answer = true;
    return plan;
  }
  const QString& code = facts.code;
  if (is(code, "COLOR")) {
    if (facts.text.contains(QStringLiteral("&h"), Qt::CaseInsensitive)) {
      plan.swatch = Utilitaires::ToColor(facts.text);
      plan.answer = true;
    }
  } else if (is(code, "CHECK")) {
    plan.tickCheck = facts.text == QLatin1String("1") || is(facts.text, "true");
  } else if (is(code, "GRAW")) {
    plan.selection = facts.rowSelected;
    plan.ownerDraws = true;
    plan.answer = true;
  } else if (is(code, "MOVE")) {
    plan.selection = facts.rowSelected;
    plan.answer = true;
  } else if (is(code, "PICT") || is(code, "SMALLPICT")) {
    // The answer holds once the text decodes to a picture; the painter
    // answers false when it does not.
    plan.selection = facts.rowSelected;
    plan.picture = is(code, "PICT") ? BackgroundPlan::Natural : BackgroundPlan::Scaled;
    plan.answer = true;
  }
  return plan;
}

TextPlan planText(const CellFacts& facts) {
  TextPlan plan;
  const QString& code = facts.code;
  if (facts.showNulls && facts.nullValue) {
    plan.answer = true;
  } else if (is(code, "COLOR") || is(code, "CHECK") || is(code, "PICT") || is(code, "SMALLPICT") || is(code, "GRAW")) {
    plan.answer = true;
  } else if (is(code, "MOVE")) {
    plan.dragHandle = true;
    plan.answer = true;
  } else if (is(code, "RAW") && facts.text.contains(u'\r')) {
    plan.multiLine = true;
    plan.answer = true;
  }
  return plan;
}

QRect smallPictureRect(int cellWidth, int cellHeight, int pictureWidth, int pictureHeight) {
  const double W = cellWidth, H = cellHeight, w = pictureWidth, h = pictureHeight;
  if (H < W) return QRect(0, 0, static_cast<int>(std::trunc(w * (H / h))), cellHeight);
  return QRect(0, 0, cellWidth, static_cast<int>(std::trunc(h * (W / w))));
}

}  // namespace ListPaint

namespace {

// The facts of a cell as the grid holds them. The paint handlers take the
// code as written: a blank before it is not removed.
ListPaint::CellFacts factsOf(const CCQRXList& list, CommonListBox& grid, qint64 row, qint64 column) {
  ListPaint::CellFacts facts;
  facts.code = list.mColumnFormat.split(u',').value(static_cast<int>(column));
  facts.text = grid.Cell(row, column);
  facts.showNulls = list.allowShowNULLs && column < grid.ColumnCount();
  facts.nullValue = column < grid.ColumnCount() && grid.CellTag(row, column).isNull();
  facts.rowSelected = grid.Selected(row);
  if (list.mHasLineColorChangeField && list.mAllowLineColorChange) {
    const QStringList& texts = grid.gridModel().rowTexts(row);
    if (texts.size() > grid.ColumnCount()) facts.lineColour = texts.last();
  }
  return facts;
}

void fillCell(GridGraphics& g, const QColor& colour) { g.g.fillRect(0, 0, g.Width, g.Height, colour); }

}  // namespace

bool CCQRXList::inListbox_CellBackgroundPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column) {
  if (row >= grid.RowCount() || row < 0) return false;
  const ListPaint::CellFacts facts = factsOf(*this, grid, row, column);
  const ListPaint::BackgroundPlan plan = ListPaint::planBackground(facts);
  if (plan.lineColour) fillCell(g, *plan.lineColour);
  if (plan.selection) Utilitaires::DrawSelectionBackground(&g.g);
  if (plan.nullMarker) {
    if (const NamedPictures::Picture marker = NamedPictures::NULLlogo()) g.g.drawImage(1, 1, *marker);
    return true;
  }
  if (plan.swatch) fillCell(g, *plan.swatch);
  // Only a cell still holding its "1" or "true" changes, so the repaint
  // the change asks for finds nothing to change again.
  if (plan.tickCheck) {
    grid.setCellCheck(row, column, true);
    grid.setCell(row, column, QString());
  }
  if (plan.ownerDraws) owner().FormatGraphicRawCell(*this, g, facts.text, row, column);
  if (plan.picture != ListPaint::BackgroundPlan::NoPicture) {
    const QImage picture = Utilitaires::ToPicture(facts.text);
    if (picture.isNull()) return false;
    if (plan.picture == ListPaint::BackgroundPlan::Natural)
      g.g.drawImage(g.Height, 0, picture);
    else
      g.g.drawImage(ListPaint::smallPictureRect(g.Width, g.Height, picture.width(), picture.height()), picture);
  }
  return plan.answer;
}

bool CCQRXList::inListbox_CellTextPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column, qint64,
                                        qint64) {
  if (row >= grid.RowCount() || row < 0) return false;
  const ListPaint::TextPlan plan = ListPaint::planText(factsOf(*this, grid, row, column));
  if (plan.dragHandle) {
    QFont font = g.g.font();
    font.setPointSize(24);
    g.g.setFont(font);
    g.g.drawText(QRect(-4, 14 - QFontMetrics(font).ascent(), g.Width, g.Height * 2), Qt::TextWordWrap,
                 QStringLiteral("≣"));
  }
  if (plan.multiLine) {
    QString text = grid.Cell(row, column);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const int top = 12 - g.g.fontMetrics().ascent();
    g.g.drawText(QRect(0, top, g.Width, g.Height - top), Qt::TextWordWrap, text);
  }
  return plan.answer;
}
