// The pick-from-a-list window (see ChoiceDialog.h).
#include "appbase/ChoiceDialog.h"

#include "appbase/Alerts.h"
#include "appbase/ControlGeometry.h"

#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

using namespace WksUITools;

namespace {

// Re-applies a list's column widths whenever the list changes size.
class ColumnWidthKeeper : public QObject {
public:
  // The keeper is a child of the list and is destroyed with it. The class has no Q_OBJECT, so
  // findChild cannot tell it from other QObjects by type; the object name is what identifies it in
  // SetListColumnWidths and must match there.
  ColumnWidthKeeper(QTreeWidget* list, QString widths) : QObject(list), list_(list), widths_(std::move(widths)) {
    setObjectName(QStringLiteral("qrxColumnWidths"));
    list->installEventFilter(this);
  }
  void setWidths(const QString& widths) { widths_ = widths; }
  void apply() {
    // Empty parts are dropped, not kept as gaps: "85%,,15%" gives 15% to column 1. Percentages
    // count from the viewport's width, which leaves out the frame and a visible scroll bar: at 300
    // pixels "85%,15%" gives 255 and 45.
    const QStringList parts = widths_.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int available = list_->viewport()->width();
    // The shorter of the two counts ends the loop, so columns without a part keep their width and
    // surplus parts are ignored.
    for (int i = 0; i < parts.size() && i < list_->columnCount(); ++i) {
      QString part = parts[i].trimmed();
      int width = 0;
      if (part.endsWith(QLatin1Char('%'))) {
        part.chop(1);
        width = int(available * part.toDouble() / 100.0);
      } else {
        width = part.toInt();
      }
      // A part that does not parse reads as 0; the floor of 1 pixel keeps such a column from
      // vanishing.
      list_->header()->resizeSection(i, std::max(width, 1));
    }
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) apply();
    // The event is only observed: false lets the list go on to handle its own resize or show.
    return false;
  }

private:
  QTreeWidget* list_;
  QString widths_;
};

}  // namespace

void SetListColumnWidths(QTreeWidget* list, const QString& widths) {
  // One keeper serves a list for its whole life; a second call changes the widths instead of
  // stacking another event filter.
  auto* keeper = list->findChild<ColumnWidthKeeper*>(QStringLiteral("qrxColumnWidths"), Qt::FindDirectChildrenOnly);
  if (!keeper) keeper = new ColumnWidthKeeper(list, widths);
  keeper->setWidths(widths);
  keeper->apply();
}

bool ChoiceListTypeAhead(QTreeWidget* list, const QString& keyText) {
  // "0" to "z" under the case-blind comparison: digits and letters of either
  // case (and the few signs between them in character order).
  if (keyText.size() != 1) return false;
  // Control characters such as Return sort before "0", so they are refused here and go on to the
  // usual key handling.
  if (keyText.compare(QLatin1String("0"), Qt::CaseInsensitive) < 0 ||
      keyText.compare(QLatin1String("z"), Qt::CaseInsensitive) > 0)
    return false;
  const int count = list->topLevelItemCount();
  for (int row = 0; row < count; ++row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    const QString first = item->text(0).left(1);
    // Rows are scanned in list order, so the result makes sense for a sorted list: in Alpha,
    // Delta, Echo both "c" and "d" land on Delta, and "z" changes nothing.
    if (first.isEmpty() || first.compare(keyText, Qt::CaseInsensitive) < 0) continue;
    if (row == 0)
      list->scrollToTop();
    else
      list->scrollToItem(list->topLevelItem(row - 1), QAbstractItemView::PositionAtTop);
    // ClearAndSelect replaces a selection of several rows by this one row, also in a list that
    // allows extended selection.
    list->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    break;
  }
  // True even without a match: the callers then swallow the key, which keeps the list's built-in
  // keyboard search from acting on it too.
  return true;
}

ChoiceDialog::ChoiceDialog(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint) {
  setObjectName(QStringLiteral("ChoiceDialog"));
  // Callers read result() and chosenRows() after the window has closed, so closing must not delete
  // it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowModality(Qt::ApplicationModal);
  resize(394, 324);
  setMinimumSize(332, 204);
  // The coordinates passed to Place below belong to this 394 by 324 layout: OK ends at 316 + 60 =
  // 376, in line with the list's right edge at 72 + 304.
  KeepLocks(this, QSize(394, 324));

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("ListReponses"));
  list_->setColumnCount(1);
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setUniformRowHeights(true);
  // Without a horizontal scroll bar a long item can only be read by widening the window, which
  // FitChoiceItems does before showing.
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setDragEnabled(false);
  list_->setAttribute(Qt::WA_MacShowFocusRect, false);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Place(list_, 72, 55, 304, 213, LockAll);

  ok_ = new QPushButton(Utilitaires::kOK(), this);
  ok_->setObjectName(QStringLiteral("OK"));
  ok_->setDefault(true);
  Place(ok_, 316, 286, 60, 20, LockRight | LockBottom);

  cancel_ = new QPushButton(Utilitaires::kCancel(), this);
  cancel_->setObjectName(QStringLiteral("Cancel"));
  // Without this, Return would press Cancel while it has the focus, instead of the default button.
  cancel_->setAutoDefault(false);
  Place(cancel_, 237, 286, 70, 20, LockRight | LockBottom);

  myIcon_ = new QLabel(this);
  myIcon_->setObjectName(QStringLiteral("myIcon"));
  myIcon_->setFocusPolicy(Qt::NoFocus);
  Place(myIcon_, 13, 13, 32, 32, LockNone);

  message_ = new QLabel(QStringLiteral("message"), this);
  message_->setObjectName(QStringLiteral("Message"));
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Place(message_, 72, 13, 302, 32, LockLeft | LockTop | LockRight);

  selectAll_ = new QCheckBox(kCheckAll(), this);
  selectAll_->setObjectName(QStringLiteral("cbSelectAllCheckBox"));
  // The third state lets EnableSelectAllCheckBox show that only some rows are checked; it also
  // changes what a click does, see cbSelectAllCheckBox_Action.
  selectAll_->setTristate(true);
  selectAll_->hide();
  Place(selectAll_, 75, 272, 150, 20, LockLeft | LockBottom);

  QFont font = this->font();
  font.setPointSize(12);
  for (QWidget* w : {static_cast<QWidget*>(list_), static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_),
                     static_cast<QWidget*>(message_)})
    w->setFont(font);

  setTabOrder(list_, ok_);
  setTabOrder(ok_, cancel_);
  connect(ok_, &QPushButton::clicked, this, &ChoiceDialog::OK_Action);
  connect(cancel_, &QPushButton::clicked, this, &ChoiceDialog::Cancel_Action);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &ChoiceDialog::ListReponses_Change);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &ChoiceDialog::ListReponses_DoubleClick);
  // clicked comes from the user's action, not from setCheckState, so updating the box from code
  // does not check or uncheck the rows.
  connect(selectAll_, &QCheckBox::clicked, this, &ChoiceDialog::cbSelectAllCheckBox_Action);
  // Two filters are needed: key events arrive at the list itself, mouse events at its viewport.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  Event_Open();
}

void ChoiceDialog::Event_Open() { ok_->setEnabled(false); }

void ChoiceDialog::setPicture(const QPixmap& picture) {
  myIcon_->setPixmap(picture.scaled(myIcon_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ChoiceDialog::setMultipleSelection(bool multiple) {
  list_->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool ChoiceDialog::multipleSelection() const { return list_->selectionMode() != QAbstractItemView::SingleSelection; }

void ChoiceDialog::setIsSelectedWithCheckBoxes(bool on) {
  checkBoxes_ = on;
  const int count = list_->topLevelItemCount();
  for (int row = 0; row < count; ++row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (on) {
      // Rows that already have a box keep its state, so turning the mode on twice loses no checks.
      if (!item->data(0, Qt::CheckStateRole).isValid()) item->setCheckState(0, Qt::Unchecked);
    } else {
      // An invalid value removes the box altogether; Qt::Unchecked would leave an empty one
      // showing.
      item->setData(0, Qt::CheckStateRole, QVariant());
    }
  }
  selectAll_->setVisible(on);
}

QTreeWidgetItem* ChoiceDialog::AddRow(const QStringList& cells) {
  auto* item = new QTreeWidgetItem(cells);
  // The boxes are toggled by the dialog's own click handling, not by the
  // view, so the items are never user-checkable.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren);
  if (checkBoxes_) item->setCheckState(0, Qt::Unchecked);
  list_->addTopLevelItem(item);
  return item;
}

qint64 ChoiceDialog::numberOfSelectedCheckBoxes() const {
  if (!checkBoxes_) return 0;
  qint64 checked = 0;
  const int count = list_->topLevelItemCount();
  for (int row = 0; row < count; ++row)
    if (list_->topLevelItem(row)->checkState(0) == Qt::Checked) ++checked;
  return checked;
}

QList<int> ChoiceDialog::selectedRows() const {
  QList<int> rows;
  const int count = list_->topLevelItemCount();
  for (int row = 0; row < count; ++row)
    if (list_->topLevelItem(row)->isSelected()) rows.append(row);
  return rows;
}

void ChoiceDialog::EnableOKButton() {
  ok_->setEnabled(!list_->selectedItems().isEmpty() || numberOfSelectedCheckBoxes() > 0);
}

void ChoiceDialog::EnableSelectAllCheckBox() {
  const qint64 checked = numberOfSelectedCheckBoxes();
  // Zero is tested before the row count, so an empty list shows Unchecked rather than Checked (0
  // of 0).
  if (checked == 0)
    selectAll_->setCheckState(Qt::Unchecked);
  else if (checked == list_->topLevelItemCount())
    selectAll_->setCheckState(Qt::Checked);
  else
    selectAll_->setCheckState(Qt::PartiallyChecked);
}

void FitChoicePrompt(QWidget* dialog, QLabel* prompt, QWidget* list) {
  // For a 32-pixel prompt whose text needs 80, lacking is 48: in ChoiceDialog the list goes from y
  // 55 to 103 and from height 213 to 165, then the dialog's growth of 48 stretches it back to 213.
  // The dialog must therefore be resized last.
  const int needed = prompt->heightForWidth(prompt->width());
  const int lacking = needed - prompt->height();
  if (lacking <= 0) return;
  prompt->resize(prompt->width(), needed);
  // The list is locked on all four sides: the dialog's growth stretches it
  // by as much as it moves down here.
  list->setGeometry(list->x(), list->y() + lacking, list->width(), list->height() - lacking);
  dialog->resize(dialog->width(), dialog->height() + lacking);
}

void FitChoiceItems(QWidget* dialog, QTreeWidget* list) {
  const int bar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
  // The cast is needed because sizeHintForColumn is public in QAbstractItemView but protected in
  // QTreeView. The scroll bar's width is counted even when no bar shows, so one that appears
  // covers no text. Only column 0 is measured.
  const int needed = static_cast<QAbstractItemView*>(list)->sizeHintForColumn(0) + 2 * list->frameWidth() + bar;
  const int lacking = needed - list->width();
  if (lacking <= 0) return;
  const QScreen* screen = dialog->screen();
  // Without a screen to measure, the full growth is allowed. A window already wider than the
  // screen gives a negative room, which the max below turns to 0, since std::clamp requires an
  // upper bound not under the lower. Lacking 200 with room for 120 grows by 120.
  const int room = screen != nullptr ? screen->availableGeometry().width() - dialog->frameGeometry().width() : lacking;
  const int grow = std::clamp(lacking, 0, std::max(room, 0));
  dialog->resize(dialog->width() + grow, dialog->height());
}

bool ChoiceDialog::showModal() {
  // The prompt is measured at the width before widening, so it may end up with more height than it
  // needs, but not less.
  FitChoicePrompt(this, message_, list_);
  FitChoiceItems(this, list_);
  return exec() == Accepted;
}

void ChoiceDialog::OK_Action() {
  // In check-box mode the boxes alone make the answer and selected rows are ignored. Both ways
  // collect indexes from top to bottom, so the order is the list's, not that of the clicks: with A
  // and C chosen among A, B, C, result_ is "A|C" and chosenRows_ is {0, 2}.
  QList<int> rows;
  if (checkBoxes_) {
    const int count = list_->topLevelItemCount();
    for (int row = 0; row < count; ++row)
      if (list_->topLevelItem(row)->checkState(0) == Qt::Checked) rows.append(row);
  } else {
    rows = selectedRows();
    if (!multipleSelection() && rows.size() > 1) rows = rows.mid(0, 1);
  }
  QStringList texts;
  for (int row : rows) texts.append(list_->topLevelItem(row)->text(0));
  result_ = texts.join(QLatin1Char('|'));
  chosenRows_ = rows;
  done(Accepted);
}

// Escape also comes through here. The close box does not: QDialog rejects by itself and leaves the
// answer as it was, which is empty in a new dialog.
void ChoiceDialog::Cancel_Action() {
  result_.clear();
  chosenRows_.clear();
  done(Rejected);
}

void ChoiceDialog::ListReponses_DoubleClick() {
  // A double click that finds no selected row (empty space, or a check-box
  // list) does nothing: the user has not chosen anything yet.
  const QList<int> rows = selectedRows();
  if (rows.isEmpty()) return;
  // Only the first selected row answers, even when several are selected.
  result_ = list_->topLevelItem(rows.first())->text(0);
  chosenRows_ = {rows.first()};
  done(Accepted);
}

void ChoiceDialog::ListReponses_Change() { EnableOKButton(); }

// Answers whether the click was taken. In check-box mode a click in another column is taken too
// but toggles nothing.
bool ChoiceDialog::ListReponses_CellClick(int row, int column) {
  if (!checkBoxes_) return false;
  if (column == 0) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
  // Toggling a box does not emit itemSelectionChanged, so OK has to be updated here.
  EnableOKButton();
  return true;
}

void ChoiceDialog::cbSelectAllCheckBox_Action() {
  // A click on a tristate box steps from Unchecked to PartiallyChecked to Checked and back to
  // Unchecked. The half state after a click on an empty box therefore means "check all" and is
  // moved on to Checked; the next click then gives Unchecked and clears every row.
  const bool check = selectAll_->checkState() != Qt::Unchecked;
  if (check) selectAll_->setCheckState(Qt::Checked);
  const int count = list_->topLevelItemCount();
  for (int row = 0; row < count; ++row) list_->topLevelItem(row)->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
  EnableOKButton();
}

bool ChoiceDialog::Event_KeyDown(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Cancel_Action();
    return true;
  }
  return ChoiceListTypeAhead(list_, event->text());
}

void ChoiceDialog::keyPressEvent(QKeyEvent* event) {
  if (Event_KeyDown(event)) return;
  QDialog::keyPressEvent(event);
}

bool ChoiceDialog::eventFilter(QObject* watched, QEvent* event) {
  // Keys that are refused, such as the arrows, go on to the list. If the list ignores one, it
  // reaches keyPressEvent, where Event_KeyDown refuses it again before QDialog gets it.
  if (watched == list_ && event->type() == QEvent::KeyPress) return Event_KeyDown(static_cast<QKeyEvent*>(event));
  if (watched == list_->viewport() && checkBoxes_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = list_->indexAt(mouse->position().toPoint());
        if (!index.isValid()) return false;
        ListReponses_CellClick(index.row(), index.column());
        // The press and the double-click event each toggle the box, so a double click in column 0
        // leaves it as it was.
        if (event->type() == QEvent::MouseButtonDblClick) ListReponses_DoubleClick();
        // Keeping the event from the view stops the click from selecting the row.
        return true;
      }
      case QEvent::MouseMove:
        // No drag selection in a check-box list.
        return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}
