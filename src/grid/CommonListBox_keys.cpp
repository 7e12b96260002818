// CommonListBox: keys in the grid and in an edited cell, the in-place text
// editor's life (CellGotFocus, CellLostFocus) and the editable-column codes
// that say which cells Tab and Return move the editing to.
#include "grid/CommonListBox.h"

#include "grid/EditableColumnCodes.h"
#include "grid/GridDecisions.h"
#include "grid/GridDelegate.h"

#include <QKeyEvent>

namespace {

// The next (or previous) cell, in row-major order after (row, column), whose
// type is an editable one; (-1, -1) when the rows run out. The start cell is
// never the answer.
Utilitaires::CellCoordinates walkEditable(const CommonListBox& grid, qint64 row, qint64 column, bool backwards) {
  const qint64 rows = grid.RowCount();
  const qint64 columns = grid.ColumnCount();
  if (columns <= 0) return Utilitaires::CellCoordinates{-1, -1};
  qint64 r = row;
  qint64 c = backwards ? column : std::max<qint64>(column, -1);
  for (;;) {
    if (backwards) {
      if (--c < 0) {
        --r;
        c = columns - 1;
      }
      if (r < 0) return Utilitaires::CellCoordinates{-1, -1};
    } else {
      if (++c >= columns) {
        ++r;
        c = 0;
      }
      if (r >= rows) return Utilitaires::CellCoordinates{-1, -1};
    }
    if (r >= 0 && r < rows) {
      const int type = grid.CellType(r, c);
      if (type == GridCodes::TypeEditable || type == GridCodes::TypeEditableTextArea)
        return Utilitaires::CellCoordinates{r, c};
    }
  }
}

const QString kTab = QStringLiteral("\t");
const QString kReturn = QStringLiteral("\r");
const QString kEscape = QString(QChar(27));

}  // namespace

QString CommonListBox::keyText(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kReturn;
    case Qt::Key_Escape: return kEscape;
    case Qt::Key_Left: return QString(QChar(28));
    case Qt::Key_Right: return QString(QChar(29));
    case Qt::Key_Up: return QString(QChar(30));
    case Qt::Key_Down: return QString(QChar(31));
    case Qt::Key_Backspace: return QString(QChar(8));
    case Qt::Key_Delete: return QString(QChar(127));
    case Qt::Key_Home: return QString(QChar(1));
    case Qt::Key_End: return QString(QChar(4));
    case Qt::Key_PageUp: return QString(QChar(11));
    case Qt::Key_PageDown: return QString(QChar(12));
    default: return event.text();
  }
}

// ------------------------------------------------------------ keys in the grid

bool CommonListBox::handleKeyDown(const QString& key) {
  if ((key == kReturn || key == kTab) && hasEditableColumns() && ListIndex() >= 0) return EditNextCell(ListIndex(), -1);
  return holder().KeyDown(*this, key);
}

bool CommonListBox::event(QEvent* event) {
  // Tab would move the focus on before keyPressEvent sees it.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && handleKeyDown(kTab)) {
      key->accept();
      return true;
    }
  }
  return QTableView::event(event);
}

void CommonListBox::keyPressEvent(QKeyEvent* event) {
  const QString key = keyText(*event);
  if (!key.isEmpty() && key != kTab && handleKeyDown(key)) {
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

// ------------------------------------------------------------ keys in a cell

bool CommonListBox::handleCellKeyDown(qint64 row, qint64 column, const QString& key) {
  using GridDecisions::ReturnKeyPlan;
  if (holder().CellKeyDown(*this, row, column, key)) return true;
  if (key == kTab) return EditNextCell(row, column);
  if (key == kReturn) {
    const ReturnKeyPlan plan = GridDecisions::planReturnKey(mReturnKeyAction, mReturnKeyKeepColumn, row, column);
    switch (plan.kind) {
      case ReturnKeyPlan::NotHandled: return false;
      case ReturnKeyPlan::EndEditing:
        endCellEditing();
        setFocus();
        return true;
      case ReturnKeyPlan::EditNext:
        // The typed text is stored before the holder adds a row: a holder
        // that fills the grid anew would take the open editor with it.
        if (plan.raise != ReturnKeyPlan::RaiseNothing) endCellEditing();
        if (plan.raise == ReturnKeyPlan::RaiseAddAtEnd) holder().AddRecordAtEndOfList(*this, row, column);
        if (plan.raise == ReturnKeyPlan::RaiseAddAfterCurrent) holder().AddRecordAfterCurrent(*this, row, column);
        // The last row is taken after the holder had the chance to add one.
        return EditNextCell(plan.fromLastRow ? RowCount() - 1 : plan.row, plan.column);
    }
  }
  if (key == kEscape) {
    endCellEditing();
    setFocus();
    const qint64 selected = ListIndex();
    const qint64 after = GridDecisions::selectionAfterEscape(row, RowCount(), selected);
    if (after != selected) setListIndex(after);
    return true;
  }
  return false;
}

bool CommonListBox::editorKey(QWidget* editor, QKeyEvent* event) {
  if (editor != mCellEditor || !mEditingIndex.isValid()) return false;
  const QString key = keyText(*event);
  if (key.isEmpty()) return false;
  if (handleCellKeyDown(mEditingIndex.row(), mEditingIndex.column(), key)) return true;
  // Tab with no editable cell left keeps the editing where it is rather
  // than letting the view wrap around.
  return key == kTab;
}

bool CommonListBox::HandleActiveCellKeyDown(QWidget*, const QString&) { return false; }

bool CommonListBox::EditCellConstructContextualMenu(QWidget*, std::vector<platform::MenuItem>& base, qint64 x,
                                                    qint64 y) {
  return holder().ConstructContextualMenuOfEditCell(*this, base, x, y);
}

bool CommonListBox::EditCellContextualMenuAction(QWidget*, const platform::MenuItem& hitItem) {
  return holder().ContextualMenuActionOfEditCell(*this, hitItem);
}

// ------------------------------------------------------------ in-place editor

bool CommonListBox::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool wasEditing = isEditingCell();
  const bool opened = QTableView::edit(index, trigger, event);
  if (opened && !wasEditing && isEditingCell()) {
    mEditingIndex = index;
    handleCellGotFocus(index.row(), index.column());
  }
  return opened;
}

void CommonListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  const bool ours = editor == mCellEditor;
  const QPersistentModelIndex index = mEditingIndex;
  // Where the editing goes next is the grid's decision (Tab, Return), never
  // the view's own hint.
  QTableView::closeEditor(editor, ours ? QAbstractItemDelegate::NoHint : hint);
  if (!ours) return;
  mCellEditor = nullptr;
  mEditingIndex = QPersistentModelIndex();
  if (index.isValid()) handleCellLostFocus(index.row(), index.column());
}

void CommonListBox::endCellEditing() {
  QWidget* editor = mCellEditor;
  if (!editor) return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void CommonListBox::EnterEditCell(qint64 row, qint64 column) {
  setCellHelpTag(row, column, QString());
  EditCell(row, column);
  mRowEditCell = row;
  mColumnEditCell = column;
}

// ------------------------------------------------------------ editable columns

bool CommonListBox::EditNextCell(qint64 row, qint64 column) {
  const bool backwards = platform::keys().shiftDown();
  const Utilitaires::CellCoordinates target = walkEditable(*this, row, column, backwards);
  if (target.Row < 0 || target.Column < 0) return false;
  if (isEditingCell()) endCellEditing();
  setListIndex(target.Row);
  EditCell(target.Row, target.Column);
  return true;
}

bool CommonListBox::isColumnEditable(qint64 column) const {
  return EditableColumnCodes::isColumnEditable(mEditableColumns, column);
}

QString CommonListBox::typeColumnEditable(qint64 column) const {
  return EditableColumnCodes::typeColumnEditable(mEditableColumns, column);
}

void CommonListBox::SetEditableColumns(const QString& codes) {
  mEditableColumns = codes;
  for (qint64 c = 0; c < ColumnCount(); ++c) {
    const int type = EditableColumnCodes::columnTypeForKind(typeColumnEditable(c));
    if (type != 0) setColumnType(c, type);
  }
}

bool CommonListBox::hasEditableColumns() const { return EditableColumnCodes::hasEditableColumns(mEditableColumns); }
