// The one-row, many-column choice window (see ChoiceDialogMultipleColumns.h).
#include "appbase/ChoiceDialogMultipleColumns.h"

#include "appbase/Alerts.h"
#include "appbase/ChoiceDialog.h"
#include "appbase/ControlGeometry.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace WksUITools;

namespace {
// The item data role that holds a row's tag, on column 0. AddRow writes it and answerRow reads it
// back as the result; both must use the same role and column. It is separate from the display
// role, so the tag never shows in the list.
constexpr int kTagRole = Qt::UserRole + 1;
}

ChoiceDialogMultipleColumns::ChoiceDialogMultipleColumns(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint) {
  setObjectName(QStringLiteral("ChoiceDialogMultipleColumns"));
  setWindowModality(Qt::ApplicationModal);
  resize(599, 301);
  setMinimumSize(332, 204);
  // The coordinates below belong to this 599 by 301 layout: OK ends at 521 + 60 = 581, in line
  // with the list's right edge at 72 + 509.
  KeepLocks(this, QSize(599, 301));

  myIcon_ = new QLabel(this);
  myIcon_->setObjectName(QStringLiteral("myIcon"));
  myIcon_->setFocusPolicy(Qt::NoFocus);
  Place(myIcon_, 13, 13, 32, 32, LockNone);

  message_ = new QLabel(QStringLiteral("message"), this);
  message_->setObjectName(QStringLiteral("Message"));
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Place(message_, 72, 13, 507, 32, LockLeft | LockTop | LockRight);

  ok_ = new QPushButton(Utilitaires::kOK(), this);
  ok_->setObjectName(QStringLiteral("OK"));
  ok_->setDefault(true);
  Place(ok_, 521, 263, 60, 20, LockRight | LockBottom);

  cancel_ = new QPushButton(Utilitaires::kCancel(), this);
  cancel_->setObjectName(QStringLiteral("Cancel"));
  cancel_->setAutoDefault(false);
  Place(cancel_, 442, 263, 70, 20, LockRight | LockBottom);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("ListReponsesMultColumns"));
  list_->setColumnCount(1);
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setUniformRowHeights(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // With a single selection, taking the first of selectedItems() in the handlers below is taking
  // the only one.
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setDragEnabled(false);
  list_->setAttribute(Qt::WA_MacShowFocusRect, false);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Place(list_, 72, 55, 509, 190, LockAll);

  QFont font = this->font();
  font.setPointSize(12);
  for (QWidget* w : {static_cast<QWidget*>(list_), static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_),
                     static_cast<QWidget*>(message_)})
    w->setFont(font);

  setTabOrder(ok_, cancel_);
  setTabOrder(cancel_, list_);
  connect(ok_, &QPushButton::clicked, this, &ChoiceDialogMultipleColumns::OK_Action);
  connect(cancel_, &QPushButton::clicked, this, &ChoiceDialogMultipleColumns::Cancel_Action);
  connect(list_, &QTreeWidget::itemSelectionChanged, this,
          &ChoiceDialogMultipleColumns::ListReponsesMultColumns_Change);
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          &ChoiceDialogMultipleColumns::ListReponsesMultColumns_DoubleClick);
  // Only the list is filtered, for its keys; there are no check boxes here, so mouse clicks are
  // left to the view.
  list_->installEventFilter(this);
  Event_Open();
}

void ChoiceDialogMultipleColumns::Event_Open() { ok_->setEnabled(false); }

void ChoiceDialogMultipleColumns::setPicture(const QPixmap& picture) {
  // The picture keeps its proportions within the 32 by 32 label: one of 128 by 64 is drawn as 32
  // by 16.
  myIcon_->setPixmap(picture.scaled(myIcon_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ChoiceDialogMultipleColumns::setHeadings(const QStringList& headings) {
  // An empty heading list still leaves one column, so the first cell of each row can be shown.
  list_->setColumnCount(std::max<int>(1, int(headings.size())));
  list_->setHeaderLabels(headings);
}

QTreeWidgetItem* ChoiceDialogMultipleColumns::AddRow(const QStringList& cells, qint64 tag) {
  QTreeWidgetItem* item = AddRow(cells);
  item->setData(0, kTagRole, tag);
  return item;
}

// No tag is stored, so the role reads as an invalid QVariant, which toLongLong turns into 0. A
// caller that also uses 0 as a tag can tell the rows apart by chosenRow().
QTreeWidgetItem* ChoiceDialogMultipleColumns::AddRow(const QStringList& cells) {
  auto* item = new QTreeWidgetItem(cells);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren);
  list_->addTopLevelItem(item);
  return item;
}

bool ChoiceDialogMultipleColumns::showModal() {
  FitChoicePrompt(this, message_, list_);
  // Closing by the close box runs none of the handlers that set chosenRow_, so it must be reset
  // first, or a second showing could report the row of the one before. The return value rests on
  // this field, not on what exec() answers.
  chosenRow_ = -1;
  exec();
  return chosenRow_ >= 0;
}

// The row must exist, as topLevelItem gives null outside the list; both callers take it from a
// selected item. The answer is stored before done() so that it is ready for whatever reacts to the
// dialog finishing.
void ChoiceDialogMultipleColumns::answerRow(int row) {
  chosenRow_ = row;
  result_ = list_->topLevelItem(row)->data(0, kTagRole).toLongLong();
  done(Accepted);
}

void ChoiceDialogMultipleColumns::OK_Action() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // OK is enabled only while a row is selected; should the action run without one, it ends like
  // Cancel, with -1 and Rejected.
  if (selected.isEmpty()) {
    result_ = -1;
    chosenRow_ = -1;
    done(Rejected);
    return;
  }
  answerRow(list_->indexOfTopLevelItem(selected.first()));
}

void ChoiceDialogMultipleColumns::Cancel_Action() {
  result_ = -1;
  chosenRow_ = -1;
  done(Rejected);
}

void ChoiceDialogMultipleColumns::ListReponsesMultColumns_DoubleClick() {
  // A double click below the rows finds nothing selected and does nothing.
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // The position is looked up at the moment of choosing, so it is the row's current place in the
  // list.
  if (!selected.isEmpty()) answerRow(list_->indexOfTopLevelItem(selected.first()));
}

void ChoiceDialogMultipleColumns::ListReponsesMultColumns_Change() {
  // Follows the selection both ways: OK is disabled again when the selection is cleared.
  ok_->setEnabled(!list_->selectedItems().isEmpty());
}

bool ChoiceDialogMultipleColumns::Event_KeyDown(QKeyEvent* event) {
  // Escape is caught before QDialog sees it: its own rejection would not set result_ to -1.
  if (event->key() == Qt::Key_Escape) {
    Cancel_Action();
    return true;
  }
  // The type-ahead looks at column 0 only, whatever the number of columns, and its selection
  // enables OK through ListReponsesMultColumns_Change.
  return ChoiceListTypeAhead(list_, event->text());
}

void ChoiceDialogMultipleColumns::keyPressEvent(QKeyEvent* event) {
  if (Event_KeyDown(event)) return;
  QDialog::keyPressEvent(event);
}

bool ChoiceDialogMultipleColumns::eventFilter(QObject* watched, QEvent* event) {
  // Without this filter the list would use letters for its own search before the dialog saw them.
  // Refused keys return false and move the selection as usual.
  if (watched == list_ && event->type() == QEvent::KeyPress) return Event_KeyDown(static_cast<QKeyEvent*>(event));
  return QDialog::eventFilter(watched, event);
}
