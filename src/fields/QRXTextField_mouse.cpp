// The bound text field's mouse: the unlock of a linked value by double
// click or by "Change Value", the contextual menu (Copy, "Create new…",
// "Change Value") and the drop of a dragged record. A locked field is
// disabled, and Qt gives a disabled widget no mouse or contextual-menu
// event of its own: event() takes them first, before QLineEdit sends them
// on to the parent.
#include "fields/QRXTextField.h"

#include "appbase/Captions.h"
#include "fields/LinkedFields.h"
#include "fields/TextFieldRules.h"
#include "platform/DragItems.h"
#include "windows/QRXEditRecordButtonInterface.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

bool QRXTextField::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      // The platform goes on with its own handling, which would place the
      // caret in the text an unlock has just selected.
      const bool unlocked = MouseDown();
      const bool handled = QLineEdit::event(event);
      if (unlocked) selectAll();
      return handled;
    }
    case QEvent::ContextMenu:
      if (isReadOnly() || !isEnabled() || mAllowRemoteSearch) {
        ShowContextualMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        event->accept();
        return true;
      }
      break;
    default: break;
  }
  return QLineEdit::event(event);
}

bool QRXTextField::MouseDown() {
  const qint64 now = platform::clock().ticks();
  bool unlocked = false;
  if (mAllowRemoteSearch) {
    unlocked = IsLocked() && now - mLastMouseDown < platform::clock().doubleClickTicks() &&
               LinkedFields::mayRelink(*this);
    if (unlocked)
      Unlock();
    else
      mPhaseStartEdition = false;
  }
  mLastMouseDown = now;
  return unlocked;
}

void QRXTextField::Unlock() {
  setReadOnly(false);
  setEnabled(true);
  mPhaseStartEdition = true;
  // What the user types next goes into the field.
  setFocus(Qt::MouseFocusReason);
  selectAll();
  if (QRXEditRecordButtonInterface* button = ownerButton()) button->SetForeignRowID(0);
}

std::vector<platform::MenuItem> QRXTextField::contextualItems() const {
  std::vector<platform::MenuItem> items;
  if (isReadOnly() || !isEnabled()) {
    platform::MenuItem copy;
    copy.name = QStringLiteral("Copy");
    copy.text = text().isEmpty() ? Utilitaires::kCopyMenu()
                                 : Utilitaires::kCopyMenu() + QStringLiteral(" \"") + text() + QLatin1Char('"');
    copy.enabled = !text().isEmpty();
    items.push_back(copy);
  }
  // A page whose key column the user may not change offers no other link.
  const bool relinks = LinkedFields::mayRelink(*this);
  if (mAllowRemoteSearch && mAllowRemoteCreation && relinks) {
    platform::MenuItem create;
    create.name = QStringLiteral("CreateNew");
    create.text = kCreateNew();
    items.push_back(create);
  }
  if (mAllowRemoteSearch && IsLocked() && relinks) {
    platform::MenuItem change;
    change.name = QStringLiteral("ChangeValue");
    change.text = kChangeValue();
    items.push_back(change);
  }
  return items;
}

void QRXTextField::ShowContextualMenu(const QPoint& globalPos) {
  const std::vector<platform::MenuItem> items = contextualItems();
  if (items.empty()) return;
  const std::optional<platform::MenuItem> chosen = platform::popupMenus().choose(items, globalPos, this);
  if (!chosen) return;
  if (chosen->text.startsWith(Utilitaires::kCopyMenu(), Qt::CaseInsensitive)) {
    QApplication::clipboard()->setText(text());
  } else if (chosen->text == kCreateNew()) {
    CreateRemoteRecord();
  } else if (chosen->text == kChangeValue()) {
    Unlock();
  }
}

// ------------------------------------------------------------------ drops

bool QRXTextField::takesDrag(const QMimeData* data) const {
  if (data == nullptr) return false;
  return TextFieldRules::acceptsDrag(TextFieldRules::readDragItems(*data), mTableName, mJoinClause, mNoDataDrop,
                                     isReadOnly());
}

void QRXTextField::dragEnterEvent(QDragEnterEvent* event) {
  if (takesDrag(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void QRXTextField::dragMoveEvent(QDragMoveEvent* event) {
  if (takesDrag(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

// A dropped record is linked as a chosen one is, then the holder hears of it.
void QRXTextField::dropEvent(QDropEvent* event) {
  if (!takesDrag(event->mimeData())) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  const qint64 rowID = TextFieldRules::droppedRowID(TextFieldRules::readDragItems(*event->mimeData()));
  if (rowID > 0) linkDroppedRecord(rowID);
  if (rowID >= 0 && holder()) holder()->DropForeignRowID(this, rowID);
}

void QRXTextField::linkDroppedRecord(qint64 rowID) {
  if (!IsForeignTable() || !LinkedFields::mayRelink(*this)) return;
  SetForeignRowID(rowID);
  if (text().isEmpty()) return;  // no such record
  LinkedFields::storeLink(*this, rowID);
  tellOwnerButtonOfLink();
}
