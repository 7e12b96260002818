// CommonListBox: the in-cell choice editors as the grid sees them (asking
// the holder, reading keys and values, closing), the per-cell and column
// colours, and the selection of single cells.
#include "grid/CommonListBox.h"

#include <QApplication>

// ------------------------------------------------------------ choice editors

bool CommonListBox::isComboBox(qint64 row, qint64 column) {
  // The holder is asked afresh on each call and its dictionary is dropped at once. Only its
  // presence counts, so a present but empty dictionary still makes the cell a combo box, while the
  // default answer, no dictionary, gives false.
  return holder().ValuesForCombobox(*this, row, column).has_value();
}

bool CommonListBox::isPopupMenu(qint64 row, qint64 column) {
  return holder().ValuesForPopupMenu(*this, row, column).has_value();
}

// The text argument is ignored: the holder learns only which cell was acted on.
void CommonListBox::NotifyChange(qint64 row, qint64 column, const QString&) { holder().CellAction(*this, row, column); }

// With no editor open the result is an invalid QVariant, which callers can tell from a key by
// isValid(). The three getters below follow the same rule.
QVariant CommonListBox::GetComboBoxKey() const { return insideCombobox ? insideCombobox->GetKey() : QVariant(); }

QVariant CommonListBox::GetComboBoxValue() const { return insideCombobox ? insideCombobox->GetValue() : QVariant(); }

QVariant CommonListBox::GetPopupMenuKey() const { return insidePopupMenu ? insidePopupMenu->GetKey() : QVariant(); }

QVariant CommonListBox::GetPopupMenuValue() const { return insidePopupMenu ? insidePopupMenu->GetValue() : QVariant(); }

void CommonListBox::CloseEmbeddedContainers() {
  // The editor may hold the focus; it goes back to the grid before the
  // editor goes, so that closing is not taken for a loss of focus.
  auto close = [this](InCellEditor* editor) {
    const QWidget* focused = QApplication::focusWidget();
    // The focus may sit on a child of the editor, so the walk goes up from the focused widget
    // through its parents. With no focused widget the loop does not run and the focus stays as it
    // is.
    for (const QWidget* w = focused; w; w = w->parentWidget())
      if (w == editor) {
        setFocus();
        break;
      }
    editor->hide();
    // Deletion waits for the event loop, so an editor whose own event led here can still return
    // from its handler. It is hidden first because it lives on until then.
    editor->deleteLater();
  };
  if (insideCombobox) close(insideCombobox);
  insideCombobox = nullptr;
  if (insidePopupMenu) close(insidePopupMenu);
  insidePopupMenu = nullptr;
}

// ------------------------------------------------------------ colours

void CommonListBox::setCellTextColor(qint64 row, qint64 column, GridColor colour) {
  pCellAttributes.setTextColor(row, column, colour);
  // The colour is kept in pCellAttributes and not in the model, so the model has to be told that
  // this cell changed.
  mModel->changed(row, column);
}

void CommonListBox::setCellBackgroundColor(qint64 row, qint64 column, GridColor colour) {
  pCellAttributes.setBackgroundColor(row, column, colour);
  mModel->changed(row, column);
}

CellAttribut CommonListBox::cellAttribut(qint64 row, qint64 column) const { return pCellAttributes.get(row, column); }

void CommonListBox::setCellAttribut(qint64 row, qint64 column, const CellAttribut& value) {
  pCellAttributes.set(row, column, value);
  mModel->changed(row, column);
}

GridColor CommonListBox::CellTextColor(qint64 row, qint64 column) const {
  return pCellAttributes.textColor(row, column);
}

GridColor CommonListBox::CellBackgroundColor(qint64 row, qint64 column) const {
  return pCellAttributes.backgroundColor(row, column);
}

void CommonListBox::setColumnBackgroundColor(qint64 column, GridColor colour) {
  pCellAttributes.setColumnBackground(column, colour, RowCount());
  // A whole column changed, so the full viewport is repainted instead of reporting cell after
  // cell.
  viewport()->update();
}

std::vector<GridColor> CommonListBox::ColumnBackgroundColor(qint64 column) const {
  return pCellAttributes.columnBackgrounds(column, RowCount());
}

void CommonListBox::ClearAllCellAttributes() {
  pCellAttributes.clear();
  viewport()->update();
}

void CommonListBox::ClearColumnCellAttributes(qint64 column) {
  pCellAttributes.clearColumn(column, ColumnCount());
  viewport()->update();
}

void CommonListBox::ClearRowCellAttributes(qint64 row) {
  pCellAttributes.clearRow(row, RowCount());
  viewport()->update();
}

// ------------------------------------------------------------ cell selection

bool CommonListBox::isCellSelected(qint64 row, qint64 column) const {
  // Outside single-cell mode no cell counts as selected, even if mSelectedCells still holds some.
  return mSelectOneCell && mSelectedCells.isSelected(row, column);
}

void CommonListBox::RemoveSelectedCell(qint64 row, qint64 column) {
  if (mSelectOneCell) mSelectedCells.remove(row, column);
}

void CommonListBox::AppendSelectedCell(qint64 row, qint64 column) {
  if (mSelectOneCell) mSelectedCells.append(row, column);
}

// Unlike adding and removing, clearing works in either mode, so leftover cells can be dropped
// after the mode is switched off.
void CommonListBox::ClearSelectedCells() { mSelectedCells.clear(); }

QPoint CommonListBox::MinimumSelectedCell() const {
  const SelectedCell anchor = mSelectedCells.minimum(RowCount(), ColumnCount());
  // x carries the row and y the column, the reverse of screen order: row 4, column 2 gives
  // QPoint(4, 2).
  return QPoint(static_cast<int>(anchor.row), static_cast<int>(anchor.column));
}

void CommonListBox::ShiftSelectCell(qint64 row, qint64 column) {
  if (mSelectOneCell) mSelectedCells.shiftSelect(row, column, RowCount(), ColumnCount());
}
