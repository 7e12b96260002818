// Grid geometry and cell navigation over ListBoxAccess, and the adapter for
// QTableWidget.
#include "util/GridGeometry.h"

#include "platform/Errors.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>

namespace Utilitaires {

namespace {

// Being a template, it serves const and non-const lists alike. The functions below call it before
// their first access, so a null list raises an error that names the function.
template <typename ListBox>
ListBox* required(ListBox* list, const char* function) {
  if (!list) throw platform::NilObjectError(QStringLiteral("%1: no list box").arg(QLatin1String(function)));
  return list;
}

}  // namespace

// ---------------------------------------------------- TableWidgetListBox

qint64 TableWidgetListBox::rowCount() const { return mTable->rowCount(); }
qint64 TableWidgetListBox::columnCount() const { return mTable->columnCount(); }
// A negative count becomes 0 before it is narrowed to int.
void TableWidgetListBox::setColumnCount(qint64 count) { mTable->setColumnCount(int(qMax<qint64>(0, count))); }

namespace {

// A QTableWidget has no item for a cell until one is set, so writers go through here to create it
// on demand. The table takes ownership in setItem, so nothing here deletes it. The row and column
// must exist in the table.
QTableWidgetItem* itemFor(QTableWidget* table, qint64 row, qint64 column) {
  QTableWidgetItem* item = table->item(int(row), int(column));
  if (!item) {
    item = new QTableWidgetItem;
    table->setItem(int(row), int(column), item);
  }
  return item;
}

// The header counterpart of itemFor: it backs both the heading text and the column tag, and again
// the table owns the new item.
QTableWidgetItem* headerFor(QTableWidget* table, qint64 column) {
  QTableWidgetItem* item = table->horizontalHeaderItem(int(column));
  if (!item) {
    item = new QTableWidgetItem;
    table->setHorizontalHeaderItem(int(column), item);
  }
  return item;
}

}  // namespace

QString TableWidgetListBox::cellText(qint64 row, qint64 column) const {
  // Reading never creates an item: a cell without one reads as empty text, and the tag and type
  // readers follow the same rule.
  const QTableWidgetItem* item = mTable->item(int(row), int(column));
  return item ? item->text() : QString();
}

void TableWidgetListBox::setCellText(qint64 row, qint64 column, const QString& text) {
  itemFor(mTable, row, column)->setText(text);
}

QVariant TableWidgetListBox::cellTag(qint64 row, qint64 column) const {
  const QTableWidgetItem* item = mTable->item(int(row), int(column));
  return item ? item->data(Qt::UserRole) : QVariant();
}

void TableWidgetListBox::setCellTag(qint64 row, qint64 column, const QVariant& tag) {
  itemFor(mTable, row, column)->setData(Qt::UserRole, tag);
}

int TableWidgetListBox::cellType(qint64 row, qint64 column) const {
  const QTableWidgetItem* item = mTable->item(int(row), int(column));
  // An item that never had a type set holds an invalid QVariant, whose toInt() is 0, the same
  // value as CellTypeDefault.
  return item ? item->data(ListBoxCellTypeRole).toInt() : CellTypeDefault;
}

void TableWidgetListBox::setCellType(qint64 row, qint64 column, int type) {
  itemFor(mTable, row, column)->setData(ListBoxCellTypeRole, type);
}

QString TableWidgetListBox::heading(qint64 column) const {
  const QTableWidgetItem* item = mTable->horizontalHeaderItem(int(column));
  return item ? item->text() : QString();
}

void TableWidgetListBox::setHeading(qint64 column, const QString& text) { headerFor(mTable, column)->setText(text); }

QVariant TableWidgetListBox::columnTag(qint64 column) const {
  const QTableWidgetItem* item = mTable->horizontalHeaderItem(int(column));
  return item ? item->data(Qt::UserRole) : QVariant();
}

void TableWidgetListBox::setColumnTag(qint64 column, const QVariant& tag) {
  headerFor(mTable, column)->setData(Qt::UserRole, tag);
}

qint64 TableWidgetListBox::actualColumnWidth(qint64 column) const {
  // A hidden column counts as 0 pixels, so the sums made from these widths match what is drawn.
  return mTable->isColumnHidden(int(column)) ? 0 : mTable->columnWidth(int(column));
}

void TableWidgetListBox::setActualColumnWidth(qint64 column, qint64 width) {
  mTable->setColumnWidth(int(column), int(qMax<qint64>(0, width)));
}

bool TableWidgetListBox::isRowSelected(qint64 row) const {
  const QItemSelectionModel* selection = mTable->selectionModel();
  // True only when the whole row is selected; a row with just some of its cells selected does not
  // count.
  return selection && selection->isRowSelected(int(row), QModelIndex());
}

void TableWidgetListBox::appendRow(const QString& firstCellText) {
  const int row = mTable->rowCount();
  mTable->insertRow(row);
  // A table without columns still gains the row, but there is no cell to hold the text.
  if (mTable->columnCount() > 0) setCellText(row, 0, firstCellText);
}

void TableWidgetListBox::removeRow(qint64 row) { mTable->removeRow(int(row)); }

qint64 TableWidgetListBox::headerHeight() const {
  const QHeaderView* header = mTable->horizontalHeader();
  // A hidden header has no band, so MouseAfterColumn then finds no border for any y below the top
  // edge.
  if (!header || header->isHidden()) return 0;
  // Before the header has been laid out its height means nothing yet.
  return header->testAttribute(Qt::WA_Resized) ? header->height() : header->sizeHint().height();
}

QFont TableWidgetListBox::listFont() const { return mTable->font(); }

// -------------------------------------------------------------- geometry

qint64 HeaderTextWidth(const ListBoxAccess* list, qint64 column) {
  required(list, "HeaderTextWidth");
  // Plain weight and style, in the list's family and size.
  const QFont listFont = list->listFont();
  // A font is sized either in points or in pixels, and pointSizeF() is -1 for one sized in pixels.
  // The size is copied in whichever unit the list uses.
  QFont font(listFont.family());
  if (listFont.pointSizeF() > 0)
    font.setPointSizeF(listFont.pointSizeF());
  else
    font.setPixelSize(listFont.pixelSize());
  // The conversion drops the fraction: an advance of 41.8 gives 41.
  return qint64(QFontMetricsF(font).horizontalAdvance(list->heading(column)));
}

qint64 HeadingFromY(const ListBoxAccess* list, qint64 x) {
  required(list, "HeadingFromY");
  const qint64 count = list->columnCount();
  for (qint64 c = 0; c < count; ++c) {
    // x becomes the distance from the right edge of column c, and the first negative value marks
    // the column. With widths 50 and 80, x = 50 goes to 0 and then to -80, so column 1 is hit; x =
    // 130 ends at 0 and gives -1. For x from 0 up, a column of width 0 is never hit.
    x -= list->actualColumnWidth(c);
    if (x < 0) return c;
  }
  return -1;
}

qint64 HeaderLeft(const ListBoxAccess* list, qint64 column) {
  required(list, "HeaderLeft");
  qint64 left = 0;
  // Columns past the end are cut to the count, so they give the full width; TotalColumnsWitdh
  // relies on this. A negative column gives 0.
  const qint64 last = qMin(column, list->columnCount());
  for (qint64 c = 0; c < last; ++c) left += list->actualColumnWidth(c);
  return left;
}

qint64 TotalColumnsWitdh(const ListBoxAccess* list) {
  required(list, "TotalColumnsWitdh");
  return HeaderLeft(list, list->columnCount());
}

qint64 MouseAfterColumn(const ListBoxAccess* list, qint64 x, qint64 y) {
  required(list, "MouseAfterColumn");
  // The height itself still belongs to the heading band; only a y greater than it is turned away.
  if (y > list->headerHeight()) return -1;
  const qint64 count = list->columnCount();
  qint64 edge = 0;
  for (qint64 c = 0; c < count; ++c) {
    edge += list->actualColumnWidth(c);
    // Both bounds are exclusive, which leaves five pixels around each border. With widths 50 and
    // 80 the second border is at 130, so x from 128 to 132 gives column 1. Where two borders lie
    // close together, the left column wins.
    if (edge - 3 < x && x < edge + 3) return c;
  }
  return -1;
}

bool IsMouseBetweenColumns(const ListBoxAccess* list, qint64 x, qint64 y) {
  required(list, "IsMouseBetweenColumns");
  return MouseAfterColumn(list, x, y) >= 0;
}

// ---------------------------------------------------------------- columns

void ExchangeColumns(ListBoxAccess* list, qint64 a, qint64 b) {
  required(list, "ExchangeColumns");
  // Equal or invalid columns leave the list untouched, so no half-done exchange can come from a
  // bad index.
  if (a == b || !isValidColumn(list, a) || !isValidColumn(list, b)) return;
  const qint64 rows = list->rowCount();
  // Both widths are read before either is written; otherwise the second column would get its own
  // width back.
  const qint64 widthA = list->actualColumnWidth(a);
  const qint64 widthB = list->actualColumnWidth(b);
  for (qint64 r = 0; r < rows; ++r) {
    const QString textA = list->cellText(r, a);
    list->setCellText(r, a, list->cellText(r, b));
    list->setCellText(r, b, textA);
  }
  const QString headingA = list->heading(a);
  list->setHeading(a, list->heading(b));
  list->setHeading(b, headingA);
  list->setActualColumnWidth(a, widthB);
  list->setActualColumnWidth(b, widthA);
}

void DeleteColumn(ListBoxAccess* list, qint64 column) {
  required(list, "DeleteColumn");
  const qint64 count = list->columnCount();
  if (column < 0 || column >= count) return;
  const qint64 rows = list->rowCount();
  // Going left to right, each column is copied before the next step overwrites it. Deleting column
  // 1 of 4 copies 2 into 1 and then 3 into 2, which leaves position 3 as the spare one.
  for (qint64 k = column + 1; k < count; ++k) {
    for (qint64 r = 0; r < rows; ++r) {
      list->setCellText(r, k - 1, list->cellText(r, k));
      list->setCellTag(r, k - 1, list->cellTag(r, k));
    }
    list->setColumnTag(k - 1, list->columnTag(k));
    list->setHeading(k - 1, list->heading(k));
  }
  // Widths stay with the positions: dropping the last position must not take
  // the width of a surviving one with it.
  QList<qint64> widths;
  for (qint64 c = 0; c < count - 1; ++c) widths << list->actualColumnWidth(c);
  // The position dropped is always the last one, whose contents have already moved left or which
  // was itself the column to delete.
  list->setColumnCount(count - 1);
  for (qint64 c = 0; c < count - 1; ++c) list->setActualColumnWidth(c, widths[c]);
}

// ------------------------------------------------------------------- rows

bool isValidRow(const ListBoxAccess* list, qint64 row) {
  required(list, "isValidRow");
  return row >= 0 && row < list->rowCount();
}

bool isValidColumn(const ListBoxAccess* list, qint64 column) {
  required(list, "isValidColumn");
  return column >= 0 && column < list->columnCount();
}

bool isValidCell(const ListBoxAccess* list, qint64 row, qint64 column) {
  // The row test runs first and raises the error for a null list, under the name isValidRow.
  return isValidRow(list, row) && isValidColumn(list, column);
}

QList<qint64> SelectedRows(const ListBoxAccess* list) {
  required(list, "SelectedRows");
  // The rows come out in ascending order, because the list is scanned from the top.
  QList<qint64> rows;
  const qint64 count = list->rowCount();
  for (qint64 r = 0; r < count; ++r)
    if (list->isRowSelected(r)) rows << r;
  return rows;
}

void AddRows(ListBoxAccess* list, const QStringList& texts) {
  required(list, "AddRows");
  for (const QString& text : texts) list->appendRow(text);
}

void RemoveSelectedRows(ListBoxAccess* list) {
  required(list, "RemoveSelectedRows");
  // From the last row down, so the rows still to test never move.
  for (qint64 r = list->rowCount() - 1; r >= 0; --r)
    if (list->isRowSelected(r)) list->removeRow(r);
}

// ------------------------------------------------------------ navigation

namespace {

// CellTypeDefault counts as not editable, since the column's type is not looked up; a cell must
// carry a text type of its own to be a stop in the walk.
bool isEditableType(int type) { return type == CellTypeTextField || type == CellTypeTextArea; }

}  // namespace

CellCoordinates NextEditableCell(const ListBoxAccess* list, qint64 row, qint64 column) {
  required(list, "NextEditableCell");
  const qint64 rows = list->rowCount();
  const qint64 columns = list->columnCount();
  // Without columns the bounds below would be reversed and there would be no cell to read.
  if (columns <= 0) return {};
  // A start past the right edge is pulled back to the last column, so the first step moves to the
  // next row. With 3 columns, a start at row 2, column 9 goes on at row 3, column 0.
  column = qBound<qint64>(-1, column, columns - 1);
  // Rows above the list hold no editable cell: the walk reaches row 0.
  if (row < 0) {
    row = 0;
    column = -1;
  }
  while (true) {
    // Stepping before testing is what keeps the start cell out of the result.
    ++column;
    if (column >= columns) {
      column = 0;
      ++row;
    }
    // Tested before the cell is read, so cellType never gets a row past the end. It also ends the
    // walk at once for an empty list or a start below the last row.
    if (row >= rows) return {};
    if (isEditableType(list->cellType(row, column))) return {row, column};
  }
}

CellCoordinates PreviousEditableCell(const ListBoxAccess* list, qint64 row, qint64 column) {
  required(list, "PreviousEditableCell");
  const qint64 rows = list->rowCount();
  const qint64 columns = list->columnCount();
  if (columns <= 0) return {};
  // A start beyond the list walks back from its last cell.
  if (row >= rows) {
    // The column is set one past the end because the loop steps back before it tests, so the last
    // cell is the first one looked at. In a list without rows, row becomes -1 and the walk ends
    // with no cell.
    row = rows - 1;
    column = columns;
  }
  // The limit is columns and not columns - 1, so a start past the right edge still tests the last
  // cell of its own row. With 3 columns, a start at column 9 becomes 3 and then steps to 2.
  column = qMin(column, columns);
  while (true) {
    --column;
    // Column 0, or a negative start, wraps to the last column of the row above.
    if (column < 0) {
      column = columns - 1;
      --row;
    }
    // Comes before the read for the same reason as in NextEditableCell, and also covers a start
    // above the list.
    if (row < 0) return {};
    if (isEditableType(list->cellType(row, column))) return {row, column};
  }
}

}  // namespace Utilitaires
