// Item delegate of the grid (see GridDelegate.h).
#include "grid/GridDelegate.h"

#include "appbase/MenuModel.h"
#include "grid/CommonListBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

GridDelegate::GridDelegate(CommonListBox* grid) : QStyledItemDelegate(grid), mGrid(grid) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool rowSelected = option.state & QStyle::State_Selected;
  mGrid->paintCell(*painter, option.rect, index.row(), index.column(), rowSelected);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  QWidget* editor = nullptr;
  if (mGrid->CellType(index.row(), index.column()) == GridCodes::TypeEditableTextArea) {
    auto* area = new QPlainTextEdit(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setTabChangesFocus(true);
    editor = area;
  } else {
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    editor = line;
    // Edit > Paste of several lines: the grid's, before the line's own.
    CommonListBox* grid = mGrid;
    MenuCommands::bind(line, QStringLiteral("EditPaste"), [grid, line] { return grid->pasteLinesIntoEditor(line); });
  }
  editor->setFont(option.font);
  editor->setObjectName(QStringLiteral("CommonListBoxCellEditor"));
  mGrid->mCellEditor = editor;
  return editor;
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  if (mGrid->CellType(index.row(), index.column()) == GridCodes::TypeEditableTextArea) {
    // A text area needs room for more than one line: it grows downwards.
    QRect r = option.rect;
    r.setHeight(std::max(r.height(), r.height() * 4));
    editor->setGeometry(r);
    return;
  }
  QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
  // The grid sees every key typed in the editor first (its own policy for
  // Tab, Return and Escape); what it leaves goes the standard way.
  if (event->type() == QEvent::KeyPress) {
    auto* editor = qobject_cast<QWidget*>(object);
    auto* key = static_cast<QKeyEvent*>(event);
    if (editor && key->matches(QKeySequence::Paste) && mGrid->pasteLinesIntoEditor(editor)) return true;
    if (editor && mGrid->editorKey(editor, key)) return true;
  }
  return QStyledItemDelegate::eventFilter(object, event);
}
