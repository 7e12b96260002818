// CCQRXList: the manual order of an included list whose table has the
// column __list_order. The user drags selected rows within the grid; the
// grid asks here before it moves anything, and the list writes every row's
// new place (ListOrder, one transaction) and redraws from the database, so
// the grid leaves the rows it was given alone. The drag-handle columns
// ("MOVE") show the four-direction cursor.
#include "list/CCQRXList.h"

#include "grid/CommonListBox.h"
#include "list/ListOrder.h"

#include <QScrollBar>
#include <QTimer>

namespace {

// The positions of the ids in the order given.
std::vector<qint64> positionsIn(const std::vector<qint64>& order, const std::vector<qint64>& ids) {
  std::vector<qint64> positions;
  positions.reserve(ids.size());
  for (const qint64 id : ids) {
    const auto found = std::find(order.begin(), order.end(), id);
    positions.push_back(found == order.end() ? -1 : static_cast<qint64>(found - order.begin()));
  }
  return positions;
}

}  // namespace

bool CCQRXList::inListbox_DragReorderRows(CommonListBox&, qint64 newPosition, qint64 /*parentRow*/) {
  if (mDatabase == nullptr || !mSelectedRowIDs || !mSelectedOffsets) return false;
  RefreshSelectedRowIDsAndOffsets();
  const std::vector<qint64> moved = mSelectedRowIDs->ToListOfIntegers();
  if (moved.empty()) return false;
  const std::vector<qint64> shown = GetActualListOfRowID();
  const std::vector<qint64> order = ListOrder::reorderedIds(shown, moved, inVScrollBar()->value(), newPosition);
  const bool written = ListOrder::runRenumbering(*mDatabase, modelTableName(),
                                                 ListOrder::renumberingLines(mTableName, mRecordNames, order).lines);
  // The moved rows stay selected, at the places the database now gives
  // them (their old places when the order could not be written).
  mSelectedRowIDs->RemoveAllElements();
  mSelectedOffsets->RemoveAllElements();
  mSelectedRowIDs->AddElements(moved);
  for (const qint64 position : positionsIn(written ? order : shown, moved))
    if (position >= 0) mSelectedOffsets->AddElement(position);
  // The count absorbs the selection notices of this drop only: the grid
  // raises none once the drag is over, and the user's next clicks must
  // count again.
  mCountAfterDragReorder = 2;
  QTimer::singleShot(0, this, [this] { mCountAfterDragReorder = 0; });
  RedrawListbox(false, false);
  return false;
}

void CCQRXList::inListbox_MouseMove(CommonListBox& grid, qint64 x, qint64 y) {
  if (grid.headerHeight() >= y) return;
  const qint64 column = grid.ColumnFromXY(x, y);
  const QString format = mColumnFormat.split(u',').value(static_cast<int>(column));
  const bool handle = column >= 0 && column < grid.ColumnCount() &&
                      format.compare(QStringLiteral("MOVE"), Qt::CaseInsensitive) == 0;
  grid.setCursor(handle ? Qt::SizeAllCursor : Qt::ArrowCursor);
}
