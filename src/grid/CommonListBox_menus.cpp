// CommonListBox: the Edit-menu commands it answers while it has the focus:
// Copy (headings and selected rows as Tab/CR text), Select All, and the
// deletion of lines with its confirmation, which the preference
// "QRXDeleteRecordAction" may answer in advance (0 or missing ask, 1 delete,
// anything else keep). Each first offers the holder the chance to act.
// Also the grid's contextual menu, which only the holder fills.
#include "grid/CommonListBox.h"

#include "appbase/Alerts.h"
#include "appbase/MenuModel.h"
#include "appbase/PreferenceFunctions.h"
#include "grid/GridDecisions.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>

namespace {

const QString kDeletePreference = QStringLiteral("QRXDeleteRecordAction");

void appendRowText(QString& text, const QStringList& cells) {
  text += cells.join(QLatin1Char('\t'));
  text += QLatin1Char('\r');
}

}  // namespace

void CommonListBox::bindMenuCommands() {
  MenuCommands::bind(this, QStringLiteral("EditCopy"), [this] { return EditCopy(); });
  MenuCommands::bind(this, QStringLiteral("EditSelectAll"), [this] { return EditSelectAll(); });
  MenuCommands::bind(this, QStringLiteral("EditionDeleteRecord"), [this] { return EditionDeleteRecord(); });
  MenuCommands::addEnabler(this, [this](MenuBar& bar) {
    for (const char* name : {"EditCopy", "EditSelectAll"})
      if (MenuItem::Ptr item = bar.child(QLatin1String(name))) item->setEnabled(true);
    GridMenuItem state;
    EnableMenuItems(state);
    if (MenuItem::Ptr item = bar.child(QStringLiteral("EditionDeleteRecord"))) {
      item->setText(state.text);
      item->setEnabled(state.enabled);
    }
  });
}

bool CommonListBox::EditCopy() {
  if (!holder().DoCopyTheList(*this)) StandardCopyListbox();
  return true;
}

bool CommonListBox::EditSelectAll() {
  if (!holder().SelectAllRecords(*this)) StandardSelectAllListbox();
  return true;
}

void CommonListBox::StandardCopyListbox() {
  QString text;
  if (HasHeading()) {
    QStringList headings;
    for (qint64 c = 0; c < ColumnCount(); ++c) headings.append(Heading(c));
    appendRowText(text, headings);
  }
  // With Option held every row is copied, selected or not.
  const bool everyRow = platform::keys().optionDown();
  QStringList cells;
  for (qint64 row = 0; row < RowCount(); ++row) {
    if (!everyRow && !Selected(row)) continue;
    cells.clear();
    for (qint64 c = 0; c < ColumnCount(); ++c) cells.append(Cell(row, c));
    appendRowText(text, cells);
  }
  if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
  QGuiApplication::clipboard()->setText(text);
}

void CommonListBox::StandardSelectAllListbox() {
  if (RowCount() == 0 || ColumnCount() == 0) return;
  if (SelectionType() != GridCodes::SelectionMultiple) {
    // A single-selection grid can hold one selected row only.
    setListIndex(0);
    return;
  }
  const QItemSelection all(cellIndex(0, 0), cellIndex(RowCount() - 1, ColumnCount() - 1));
  selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A program without a preference store has none.
std::optional<qint64> CommonListBox::DeletePreference() {
  if (!Utilitaires::mLocalPreferences) return std::nullopt;
  if (!Utilitaires::PreferenceExists(kDeletePreference)) return std::nullopt;
  return Utilitaires::GetPrefIntegerValue(kDeletePreference);
}

void CommonListBox::EnableMenuItems(GridMenuItem& deleteItem) {
  deleteItem.text = QStringLiteral("Delete Record");
  deleteItem.enabled = false;
  if (mCanDeleteLines) {
    const qint64 selected = SelCount();
    if (selected > 1) {
      deleteItem.text = kDeleteLines();
      deleteItem.enabled = true;
    } else if (selected == 1) {
      deleteItem.text = kDeleteLine();
      deleteItem.enabled = true;
    }
  }
  holder().EnableMenuItems(*this);
}

bool CommonListBox::EditionDeleteRecord() {
  using GridDecisions::DeletionDecision;
  if (!mCommonListboxHandleDelete) return false;
  DeletionDecision decision = GridDecisions::decideDeletion(DeletePreference(), SelCount());
  if (decision.kind == DeletionDecision::Ask) {
    const QString question = GridDecisions::deletionQuestion(decision.selectedCount, kDeleteRecordConfirmation(),
                                                             kDeleteRecordsConfirmation(), kRecords());
    const bool confirmed = Utilitaires::ConfirmerCaution(question, kDeleteRecordsCancelBtn(), kDeleteRecordsOKBtn());
    decision.kind = confirmed ? DeletionDecision::Delete : DeletionDecision::Keep;
  }
  if (decision.kind == DeletionDecision::Delete && !holder().SpecificDeleteLines(*this)) RemoveSelectedRows();
  return true;
}

// ------------------------------------------------------------ contextual menu

void CommonListBox::contextMenuEvent(QContextMenuEvent* event) {
  // A click comes from the viewport, in its coordinates; the menu key comes
  // to the grid itself, in the grid's.
  const bool fromMouse = event->reason() == QContextMenuEvent::Mouse;
  // An in-cell editor's own menu is not the grid's, even when the editor
  // leaves the click to its parent.
  if (fromMouse && overInCellEditor(event->pos())) return;
  const QPoint inGrid = fromMouse ? viewport()->mapTo(this, event->pos()) : event->pos();
  handleContextualMenu(inGrid.x(), inGrid.y(), event->globalPos());
  event->accept();
}

bool CommonListBox::overInCellEditor(const QPoint& inViewport) const {
  for (const QWidget* editor :
       {static_cast<const QWidget*>(mCellEditor.data()), static_cast<const QWidget*>(insideCombobox.data()),
        static_cast<const QWidget*>(insidePopupMenu.data())})
    if (editor != nullptr && editor->isVisible() && editor->geometry().contains(inViewport)) return true;
  return false;
}

bool CommonListBox::handleContextualMenu(qint64 x, qint64 y, const QPoint& globalPos) {
  std::vector<platform::MenuItem> base;
  // The answer does not decide whether the menu shows: the items appended
  // to base do.
  holder().ConstructContextualMenu(*this, base, x, y);
  if (base.empty()) return false;
  const std::optional<platform::MenuItem> chosen = platform::popupMenus().choose(base, globalPos, this);
  if (!chosen) return false;
  holder().ContextualMenuAction(*this, *chosen);
  return true;
}
