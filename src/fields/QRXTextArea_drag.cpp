// Dragged records over the styled text area. An area with a join clause,
// taking drops and editable decides itself: it takes a drag only when one
// of its items is a single record and one comes from its table; any other
// area asks its subclass. A drop hands the record's row id to the subclass
// (DropForeignRowID) or the whole drag (DropObject); the area inserts
// nothing for a record. Drags of text are QTextEdit's own editing once the
// rules let them in.
//
// QTextEdit receives drags on its viewport and hands them to these
// handlers; the records of a drag are read as the text field reads them,
// unless a reader is installed.
#include "fields/QRXTextArea.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {

QRXTextArea::DragItemReader& dragItemReader() {
  static QRXTextArea::DragItemReader reader;
  return reader;
}

}  // namespace

void QRXTextArea::SetDragItemReader(DragItemReader reader) { dragItemReader() = std::move(reader); }

std::vector<TextFieldRules::DragItem> QRXTextArea::ReadDragItems(const QMimeData& data) {
  const DragItemReader& reader = dragItemReader();
  return reader ? reader(data) : TextFieldRules::readDragItems(data);
}

bool QRXTextArea::DragEnter(const std::vector<TextFieldRules::DragItem>& items, const QMimeData* drag, int action) {
  if (mJoinClause.isEmpty() || mNoDataDrop || isReadOnly()) return Hook_DragEnter(drag, action);
  if (items.empty()) return true;
  bool single = false;
  bool sameTable = false;
  for (const TextFieldRules::DragItem& item : items) {
    bool ok = false;
    single = single || (!item.count.isNull() && item.count.trimmed().toDouble(&ok) == 1 && ok);
    sameTable = sameTable || (!item.table.isNull() && item.table.compare(mTableName, Qt::CaseInsensitive) == 0);
  }
  return !(single && sameTable);
}

void QRXTextArea::DropObject(const std::vector<TextFieldRules::DragItem>& items, const QMimeData* drag, int action) {
  const qint64 rowID = TextFieldRules::droppedRowID(items);
  if (rowID >= 0)
    Hook_DropForeignRowID(rowID);
  else
    Hook_DropObject(drag, action);
}

bool QRXTextArea::isRecordDrag(const QMimeData* data) const { return data && !ReadDragItems(*data).empty(); }

void QRXTextArea::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  const std::vector<TextFieldRules::DragItem> items = data ? ReadDragItems(*data)
                                                           : std::vector<TextFieldRules::DragItem>{};
  if (DragEnter(items, data, int(event->proposedAction()))) {
    event->ignore();
    return;
  }
  if (!items.empty()) {
    event->acceptProposedAction();
    return;
  }
  QTextEdit::dragEnterEvent(event);
}

void QRXTextArea::dragMoveEvent(QDragMoveEvent* event) {
  if (isRecordDrag(event->mimeData())) {
    event->acceptProposedAction();
    return;
  }
  QTextEdit::dragMoveEvent(event);
}

void QRXTextArea::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  const std::vector<TextFieldRules::DragItem> items = data ? ReadDragItems(*data)
                                                           : std::vector<TextFieldRules::DragItem>{};
  if (items.empty())
    QTextEdit::dropEvent(event);
  else
    event->acceptProposedAction();
  DropObject(items, data, int(event->dropAction()));
}

// Pasted or dropped text: a styled area keeps the styles QTextEdit reads
// from rich text; an unstyled one takes the text alone.
bool QRXTextArea::canInsertFromMimeData(const QMimeData* source) const {
  if (isRecordDrag(source)) return false;
  return QTextEdit::canInsertFromMimeData(source);
}

void QRXTextArea::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || isRecordDrag(source)) return;
  if (!mStyled) {
    if (source->hasText()) textCursor().insertText(source->text());
    return;
  }
  QTextEdit::insertFromMimeData(source);
}
