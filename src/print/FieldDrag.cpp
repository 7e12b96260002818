// The field tree's drag items and picture (see FieldDrag.h).
#include "print/FieldDrag.h"

#include "list/ListNaming.h"

#include <QPainter>
#include <algorithm>

namespace qrxprint {
namespace {

// Turns the selected tree rows into the two halves of a drag: its data items and its picture. Each
// half sorts a copy of the rows by index, so callers may pass them in any order. makeFieldDrag
// joins the halves and gives nothing when there is no row or the picture came out null.
void sortTopDown(std::vector<DraggedFieldRow>& rows) {
  std::sort(rows.begin(), rows.end(),
            [](const DraggedFieldRow& a, const DraggedFieldRow& b) { return a.index < b.index; });
}

platform::DragItem itemWith(const char* type, const QString& text) {
  platform::DragItem item;
  item.set(QByteArray(type), text.toUtf8());
  return item;
}

}  // namespace

platform::DragItems fieldDragItems(const QString& startTable, const std::vector<DraggedFieldRow>& rows) {
  std::vector<DraggedFieldRow> sorted = rows;
  sortTopDown(sorted);
  platform::DragItems items(1);
  items.push_back(itemWith("NBDR", QString::number(sorted.size())));
  items.push_back(itemWith("TABL", ListNaming::word(startTable, 1)));
  for (const DraggedFieldRow& row : sorted) items.push_back(itemWith("FILD", row.text));
  return items;
}

QPixmap fieldDragPicture(int treeWidth, int rowHeight, std::vector<DraggedFieldRow> rows) {
  // front() and back() below need at least one row.
  if (rows.empty()) return QPixmap();
  sortTopDown(rows);
  const int first = rows.front().index;
  const int last = rows.back().index;
  // Unselected rows in between keep their space: indexes 2 and 5 at height 18 give 18 * 4 = 72, so
  // the picture is 122 high.
  int bands = rowHeight * (last - first + 1);
  if (bands <= 0) bands = rowHeight;
  QPixmap picture(treeWidth + 5, bands + 50);
  if (picture.isNull()) return picture;
  picture.fill(Qt::transparent);
  QPainter g(&picture);
  g.setPen(QColor(191, 191, 191));
  for (const DraggedFieldRow& row : rows) {
    // Continuing that example, row 5 starts at y 54 and its text baseline is at 70.
    const int y = rowHeight * (row.index - first);
    g.drawRect(QRect(0, y, treeWidth, rowHeight));
    g.drawText(QPoint(2, y + rowHeight - 2), row.text);
  }
  return picture;
}

std::optional<FieldDrag> makeFieldDrag(const QString& startTable, int treeWidth, int rowHeight,
                                       std::vector<DraggedFieldRow> rows) {
  if (rows.empty()) return std::nullopt;
  FieldDrag drag{fieldDragItems(startTable, rows), fieldDragPicture(treeWidth, rowHeight, rows)};
  if (drag.picture.isNull()) return std::nullopt;
  return drag;
}

}  // namespace qrxprint
