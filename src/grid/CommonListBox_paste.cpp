// CommonListBox: Paste Array, the paste of tabular clipboard text that the
// window base offers while a cell of the grid is being edited. The text is
// spread from the edited cell rightwards and downwards; rows are appended
// as the lines need them, columns never. A text of several lines pasted
// into an open single-line editor goes the same way from the edited cell.
#include "grid/CommonListBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

std::vector<QStringList> CommonListBox::splitPastedText(const QString& text) {
  // CR LF wins wherever it appears; a text without any CR comes from a
  // program that ends its lines with LF alone.
  QString separator = QStringLiteral("\r");
  if (text.contains(QLatin1String("\r\n")))
    separator = QStringLiteral("\r\n");
  else if (!text.contains(QLatin1Char('\r')))
    separator = QStringLiteral("\n");
  QStringList lines = text.split(separator);
  if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
  std::vector<QStringList> table;
  table.reserve(lines.size());
  for (const QString& line : lines) table.push_back(line.split(QLatin1Char('\t')));
  return table;
}

void CommonListBox::HandlePasteArray(const Utilitaires::CellCoordinates& cell) {
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  const qint64 r0 = cell.Row;
  const qint64 c0 = cell.Column;
  if (!holder().DoPasteArray(*this, r0, c0, text) && r0 >= 0 && c0 >= 0) {
    bool first = true;
    qint64 row = r0;
    for (const QStringList& values : splitPastedText(text)) {
      while (row >= RowCount()) AddRow();
      qint64 column = c0;
      for (const QString& value : values) {
        if (first) {
          // The open editor shows the first value, so that ending the edit
          // keeps it rather than the text typed before the paste.
          if (auto* line = qobject_cast<QLineEdit*>(mCellEditor.data())) line->setText(value);
          if (auto* area = qobject_cast<QPlainTextEdit*>(mCellEditor.data())) area->setPlainText(value);
          first = false;
        }
        // Values beyond the last column are dropped: the grid adds no columns.
        if (column < ColumnCount()) setCell(row, column, value);
        ++column;
      }
      ++row;
    }
  }
  holder().AfterPasteArray(*this, r0, c0, text);
}

bool CommonListBox::pasteLinesIntoEditor(QWidget* editor) {
  if (qobject_cast<QLineEdit*>(editor) == nullptr || editor != mCellEditor || !mEditingIndex.isValid()) return false;
  const QString text = QGuiApplication::clipboard()->text();
  if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) return false;
  const Utilitaires::CellCoordinates cell{mEditingIndex.row(), mEditingIndex.column()};
  // What the editor held is not written: the first line replaces it.
  closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
  setFocus();
  HandlePasteArray(cell);
  return true;
}
