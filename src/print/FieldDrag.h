// What a drag of the automatic report's field tree carries: after the
// drag's own empty first item, "NBDR" (the number of rows), "TABL" (the
// start table's name, the first word of the list's table text) and one
// "FILD" per selected row from the top down, holding the row's text as
// shown; and the picture under the pointer, each selected row's text in a
// grey outline at its place between the first and the last selected row.
// The report grid reads the items; the tree widget only runs the drag.
#pragma once

#include "platform/DragItems.h"

#include <QPixmap>
#include <QString>
#include <optional>
#include <vector>

namespace qrxprint {

struct DraggedFieldRow {
  int index = 0;  // the row's place among the tree's shown rows
  QString text;
};

struct FieldDrag {
  platform::DragItems items;
  QPixmap picture;
};

platform::DragItems fieldDragItems(const QString& startTable, const std::vector<DraggedFieldRow>& rows);

// rows in any order; drawn from the top down. A null picture when it
// cannot be made.
QPixmap fieldDragPicture(int treeWidth, int rowHeight, std::vector<DraggedFieldRow> rows);

// Both; nothing without a row (no drag starts) or without a picture.
std::optional<FieldDrag> makeFieldDrag(const QString& startTable, int treeWidth, int rowHeight,
                                       std::vector<DraggedFieldRow> rows);

}  // namespace qrxprint
