// The field chooser: its layout table, its list mirroring the tree of
// fields, OK, Cancel, the keys and the moves (see QRXChooseFieldDialog.h).
#include "export/QRXChooseFieldDialog.h"

#include "appbase/Alerts.h"
#include "appbase/SimpleApplication.h"
#include "records/QRXDatabaseModule.h"
#include "users/UsersControlClasses.h"
#include "windows/ControlClasses.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

using namespace qrxwindows;
using qrxexport::LinkedFieldRow;

namespace qrxexport {

// ---------------------------------------------------------------- the list

ChooseFieldList::ChooseFieldList(QWidget* parent) : QTreeWidget(parent) {}

// A row number is the item's place in a walk of the list from top to bottom, parents before their
// children and collapsed items included. That is the order of the rows in LinkedFieldTree, so the
// same number serves both. A negative number or one past the end gives null.
QTreeWidgetItem* ChooseFieldList::itemOfRow(int row) const {
  if (row < 0) return nullptr;
  int index = 0;
  for (QTreeWidgetItemIterator it(const_cast<ChooseFieldList*>(this)); *it; ++it, ++index)
    if (index == row) return *it;
  return nullptr;
}

// The item is compared by address and never read; null or an item from elsewhere gives -1.
int ChooseFieldList::rowOfItem(const QTreeWidgetItem* item) const {
  int index = 0;
  for (QTreeWidgetItemIterator it(const_cast<ChooseFieldList*>(this)); *it; ++it, ++index)
    if (*it == item) return index;
  return -1;
}

int ChooseFieldList::rowCount() const {
  int count = 0;
  for (QTreeWidgetItemIterator it(const_cast<ChooseFieldList*>(this)); *it; ++it) ++count;
  return count;
}

// The answer is a position counted before the move, as LinkedFieldTree::MoveRow expects it. For
// row 3 drawn from y 40 to 59 the centre is 49: a drop at 45 gives 3, before the row, and one at
// 49 gives 4, after it. A drop below the last item gives the end.
int ChooseFieldList::dropPosition(const QPoint& point) const {
  QTreeWidgetItem* item = itemAt(point);
  if (item == nullptr) return rowCount();
  const QRect place = visualItemRect(item);
  return rowOfItem(item) + (point.y() >= place.center().y() ? 1 : 0);
}

// The base class is not called, so Qt moves no items itself: the handler changes the tree and the
// list is rebuilt from it.
void ChooseFieldList::dropEvent(QDropEvent* event) {
  // Only the list's own rows get this far: in internal-move mode the view
  // refuses any other drag as it enters.
  if (!dropRow) {
    event->ignore();
    return;
  }
  // The handler may replace all items of the list, so no item pointer may be kept across this
  // call.
  dropRow(dropPosition(event->position().toPoint()));
  // A copy, as far as the drag is concerned: the source removes nothing.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

namespace {

// The owner is not needed by this kind of control. Of the record, only the selection flag is read
// here.
QWidget* makeChooseFieldList(QWidget* parent, const ControlRecord& record, CCQRXListOwner*) {
  auto* control = new ChooseFieldList(parent);
  control->setColumnCount(1);
  control->setHeaderHidden(true);
  control->setSelectionMode((record.flags & MultipleSelection) ? QAbstractItemView::ExtendedSelection
                                                               : QAbstractItemView::SingleSelection);
  return control;
}

}  // namespace

void registerExportControlClasses() {
  // Each chooser registers on construction, so a class that already has a maker is left as it is.
  if (controlMaker(QLatin1String(classes::ChooseFieldList))) return;
  registerControlClasses({{QLatin1String(classes::ChooseFieldList), makeChooseFieldList}});
}

}  // namespace qrxexport

// ---------------------------------------------------------------- layout

namespace {

ControlRecord bevelButton(const char* name, int top, const char* help) {
  ControlRecord button = control(classes::BevelButton, name, QString(), 23, top, 22, 22);
  // Without focus on these buttons, a click on one leaves the keyboard with the control that had
  // it.
  button.flags = NoFocus;
  if (help != nullptr) button.helpTag = QString::fromUtf8(help);
  return button;
}

// A mirror change: the list's signals it raises are the dialog's own.
class Mirroring {
public:
  // A counter rather than a flag, so that a scope opened within another does not end the outer
  // one. The destructor lowers it on early returns too.
  explicit Mirroring(int& depth) : mDepth(depth) { ++mDepth; }
  ~Mirroring() { --mDepth; }
  // A copy would lower the counter a second time.
  Mirroring(const Mirroring&) = delete;
  Mirroring& operator=(const Mirroring&) = delete;

private:
  // The counter belongs to the dialog and must outlive this object, which is meant to be a local
  // variable.
  int& mDepth;
};

}  // namespace

// The names given here are the ones by which the accessors further down find the controls, so both
// must change together. The positions hold for the dialog's initial size, and the lock values say
// which edges a control follows after that.
std::vector<ControlRecord> QRXChooseFieldDialog::chooserDesign() {
  ControlRecord list = control(qrxexport::classes::ChooseFieldList, "ListReponses", QString(), 72, 55, 304, 213,
                               WksUITools::LockAll);
  list.flags = MultipleSelection;
  ControlRecord ok = control(classes::PushButton, "OK", Utilitaires::kOK(), 316, 286, 60, 20,
                             WksUITools::LockBottom | WksUITools::LockRight);
  // OK starts disabled; EnableOKButton decides from then on.
  ok.flags = DefaultButton | Disabled;
  // Two lines of the prompt at its 12 points, down to the list's top.
  ControlRecord message = control(classes::Label, "Message", QString::fromLatin1(kMessagePlaceholder), 72, 13, 242, 40,
                                  WksUITools::LockNone);
  message.flags = WordWrap;
  ControlRecord recent = bevelButton("RecentBtn", 107, nullptr);
  // Added to the flags, not assigned, to keep the NoFocus set by bevelButton.
  recent.flags |= Disabled;
  return {
      list,
      ok,
      control(classes::PushButton, "Cancel", Utilitaires::kCancel(), 237, 286, 70, 20,
              WksUITools::LockBottom | WksUITools::LockRight),
      control(qrxusers::classes::Canvas, "myIcon", QString(), 13, 13, 32, 32, WksUITools::LockNone),
      message,
      control(classes::CheckBox, "cbSelectAllCheckBox", kCheckAll(), 75, 272, 150, 20,
              WksUITools::LockBottom | WksUITools::LockLeft),
      bevelButton("SaveBtn", 82, kSaveHelp),
      bevelButton("OpenBtn", 57, kOpenHelp),
      recent,
  };
}

// ---------------------------------------------------------- construction

QRXChooseFieldDialog::QRXChooseFieldDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QRXChooseFieldDialog"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QString());
  setMinimumSize(kMinWidth, kMinHeight);
  setMaximumSize(32000, 32000);
  resize(kWidth, kHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // The order matters from here: buildControls needs both sets of control classes to be
  // registered, and everything after it finds the controls by name and so needs them built.
  qrxusers::registerUsersControlClasses();
  qrxexport::registerExportControlClasses();
  buildControls(this, chooserDesign(), nullptr);
  configureControls();
  connectHandlers();
  // The listener is in place before a tree is built, so the first folder opened already reaches
  // the list.
  followTree();
  SaveBtn_Open();
  OpenBtn_Open();
  RecentBtn_Open();
}

QRXChooseFieldDialog::~QRXChooseFieldDialog() = default;

// Runs the chooser modally. The result is filled just before the dialog is accepted, so the answer
// is empty when the user cancels or closes the window, and also when OK finds nothing checked.
QString QRXChooseFieldDialog::chooseLinkedFields(qint64 dbIndex, const QString& message, const QString& table,
                                                 bool allowReorder) {
  QRXChooseFieldDialog dialog;
  // Called before exec, since it fills the list; the dialog's own C++ constructor leaves it empty.
  dialog.Constructor(dbIndex, table, allowReorder);
  dialog.Message()->setText(message);
  dialog.exec();
  return dialog.result;
}

// What the layout records do not say of the controls.
void QRXChooseFieldDialog::configureControls() {
  QFont twelve = font();
  twelve.setPointSize(12);
  for (QWidget* control : std::initializer_list<QWidget*>{Message(), ListReponses(), OK(), Cancel()})
    control->setFont(twelve);

  qrxexport::ChooseFieldList* list = ListReponses();
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setFrameShape(QFrame::StyledPanel);
  list->header()->setStretchLastSection(true);
  // A double click chooses a field and closes the dialog (ListReponses_DoubleClick); it must not
  // open a folder on the way.
  list->setExpandsOnDoubleClick(false);
  // Dragging stays off until Constructor is told that reordering is allowed.
  list->setDragDropMode(QAbstractItemView::NoDragDrop);
  // Lets eventFilter see the list's keys before the list does.
  list->installEventFilter(this);

  // Qt makes the push buttons of a dialog auto-default, so whichever has the focus would take
  // Enter. With that switched off, Enter stays with OK.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  OK()->setDefault(true);

  // The third state is there to show that some of the rows are checked. It also adds a step to the
  // user's clicks, which cbSelectAllCheckBox_Action takes into account.
  cbSelectAllCheckBox()->setTristate(true);
  cbSelectAllCheckBox()->setCheckState(Qt::Unchecked);
  // Hidden until setSelectedWithCheckBoxes shows it along with the boxes of the rows.
  cbSelectAllCheckBox()->hide();

  QToolButton* recent = RecentBtn();
  recent->setMenu(new QMenu(recent));
  recent->setPopupMode(QToolButton::InstantPopup);
  recent->hide();
}

void QRXChooseFieldDialog::connectHandlers() {
  // Each action runs inside SimpleApplication::guard, as the list's handlers below do, so that all
  // of them are entered the same way.
  const auto bind = [this](QAbstractButton* button, void (QRXChooseFieldDialog::*action)()) {
    connect(button, &QAbstractButton::clicked, this,
            [this, action] { SimpleApplication::guard([this, action] { (this->*action)(); }); });
  };
  bind(OK(), &QRXChooseFieldDialog::OK_Action);
  bind(Cancel(), &QRXChooseFieldDialog::Cancel_Action);
  bind(cbSelectAllCheckBox(), &QRXChooseFieldDialog::cbSelectAllCheckBox_Action);
  bind(SaveBtn(), &QRXChooseFieldDialog::SaveBtn_Action);
  bind(OpenBtn(), &QRXChooseFieldDialog::OpenBtn_Action);
  bind(RecentBtn(), &QRXChooseFieldDialog::RecentBtn_Action);

  qrxexport::ChooseFieldList* list = ListReponses();
  const auto rowOf = [list](QTreeWidgetItem* item) { return list->rowOfItem(item); };
  // Qt has already expanded the item when this arrives; the tree then adds its rows and the
  // listener set in followTree creates the child items. While mMirroring is above zero the
  // expansion is the dialog's own and must not reach the tree again.
  connect(list, &QTreeWidget::itemExpanded, this, [this, rowOf](QTreeWidgetItem* item) {
    if (mMirroring == 0) SimpleApplication::guard([&] { ListReponses_ExpandRow(rowOf(item)); });
  });
  connect(list, &QTreeWidget::itemCollapsed, this, [this, rowOf](QTreeWidgetItem* item) {
    if (mMirroring == 0) SimpleApplication::guard([&] { ListReponses_CollapseRow(rowOf(item)); });
  });
  connect(list, &QTreeWidget::itemChanged, this, [this, rowOf](QTreeWidgetItem* item, int) {
    // Without check boxes an item change has nothing to tell the tree.
    if (mMirroring != 0 || !mCheckBoxes) return;
    const int row = rowOf(item);
    // The signal is raised for any change of an item's data, not just its box. If the box agrees
    // with the tree, there is nothing to record.
    if (row < 0 || row >= mTree.rowCount() || mTree.row(row).check == item->checkState(0)) return;
    SimpleApplication::guard([&] { ListReponses_CellAction(row, item->checkState(0)); });
  });
  connect(list, &QTreeWidget::itemClicked, this,
          [this] { SimpleApplication::guard([this] { ListReponses_CellClick(); }); });
  // Selection changes made by the dialog itself, as after a move, are left out in the same way as
  // expansions.
  connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (mMirroring == 0) SimpleApplication::guard([this] { ListReponses_Change(); });
  });
  connect(list, &QTreeWidget::itemDoubleClicked, this,
          [this] { SimpleApplication::guard([this] { ListReponses_DoubleClick(); }); });
  // The list knows only the position of a drop; which row moves is decided in
  // ListReponses_DragReorderRows.
  list->dropRow = [this](int position) {
    SimpleApplication::guard([this, position] { ListReponses_DragReorderRows(position); });
  };
}

// The list follows every change of the tree's rows.
void QRXChooseFieldDialog::followTree() {
  // The tree is changed first and the list follows: the listener runs after the rows have been
  // added, removed or checked, so it reads the new state from mTree.
  qrxexport::LinkedFieldTree::Listener listener;
  listener.opened = [this](int row, int count) {
    Mirroring mirroring(mMirroring);
    QTreeWidgetItem* folder = ListReponses()->itemOfRow(row);
    if (folder == nullptr) return;
    // The new rows are the last count ones beneath the folder. With end 9 and count 3, items are
    // made for rows 6, 7 and 8.
    const int end = mTree.endOfRowsBeneath(row);
    for (int r = end - count; r < end; ++r) folder->addChild(makeItem(mTree.row(r)));
    // Needed when the opening came from ExpandTableField rather than from the user; after a click
    // the item is expanded already.
    folder->setExpanded(true);
  };
  listener.closed = [this](int row, int) {
    Mirroring mirroring(mMirroring);
    QTreeWidgetItem* folder = ListReponses()->itemOfRow(row);
    if (folder == nullptr) return;
    // takeChildren hands the items over to the caller, so they are deleted here; deleting an item
    // also deletes the items beneath it.
    qDeleteAll(folder->takeChildren());
    folder->setExpanded(false);
  };
  listener.checkChanged = [this](int row) {
    Mirroring mirroring(mMirroring);
    setItemCheck(ListReponses()->itemOfRow(row), mTree.row(row).check);
  };
  mTree.setListener(std::move(listener));
}

// The item is returned without a parent. The caller must add it to the list or to another item,
// which then owns it.
QTreeWidgetItem* QRXChooseFieldDialog::makeItem(const LinkedFieldRow& row) const {
  auto* item = new QTreeWidgetItem(QStringList{row.text});
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable);
  // A folder shows its indicator before its rows exist.
  item->setChildIndicatorPolicy(row.folder ? QTreeWidgetItem::ShowIndicator
                                           : QTreeWidgetItem::DontShowIndicatorWhenChildless);
  setItemCheck(item, row.check);
  return item;
}

void QRXChooseFieldDialog::setItemCheck(QTreeWidgetItem* item, Qt::CheckState state) const {
  // itemOfRow answers null for a row the list does not have, and the callers pass that on
  // unchecked.
  if (item == nullptr) return;
  if (mCheckBoxes)
    item->setCheckState(0, state);
  else
    item->setData(0, Qt::CheckStateRole, QVariant());
}

// Each row goes beneath the nearest row above it that is less deep, so the
// list shows the rows in the tree's order.
void QRXChooseFieldDialog::rebuildList() {
  // Clearing, adding and expanding items raise the list's signals; without this they would be
  // taken for the user's actions and change the tree.
  Mirroring mirroring(mMirroring);
  qrxexport::ChooseFieldList* list = ListReponses();
  // Deletes all items, so pointers to them from before this call are no longer valid.
  list->clear();
  // The open chain of parents for the next row. For depths 0, 1, 1, 0 the second and third items
  // go beneath the first, the third having removed the second from the chain, and the fourth
  // empties the chain and becomes a top-level item.
  std::vector<std::pair<int, QTreeWidgetItem*>> above;  // depth, item
  for (const LinkedFieldRow& row : mTree.rows()) {
    while (!above.empty() && above.back().first >= row.depth) above.pop_back();
    QTreeWidgetItem* item = makeItem(row);
    if (above.empty())
      list->addTopLevelItem(item);
    else
      above.back().second->addChild(item);
    above.emplace_back(row.depth, item);
  }
  // Every row of the tree is a row shown.
  for (QTreeWidgetItemIterator it(list); *it; ++it)
    if ((*it)->childCount() > 0) (*it)->setExpanded(true);
}

void QRXChooseFieldDialog::Constructor(qint64 dbIndex, const QString& tableName, bool allowReorder) {
  // Without a database of its own the chooser looks one up by index, in chooserDatabase.
  Constructor(nullptr, dbIndex, tableName, allowReorder);
}

// Sets up the chooser for one table and can be called only once the controls exist. The database
// and the table name must be stored before Event_Open, which builds the tree from them.
void QRXChooseFieldDialog::Constructor(const QRXDatabasePtr& database, qint64 dbIndex, const QString& tableName,
                                       bool allowReorder) {
  mDBIndex = dbIndex;
  startTable = tableName;
  mDatabase = database;
  // Internal move makes the view accept drags from itself alone, which is what dropEvent relies
  // on.
  ListReponses()->setDragDropMode(allowReorder ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
  ListReponses()->setDragEnabled(allowReorder);
  ListReponses()->setAcceptDrops(allowReorder);
  // The viewport is the widget that receives the drag events of an item view, so it has to accept
  // drops as well.
  ListReponses()->viewport()->setAcceptDrops(allowReorder);
  Event_Open();
}

// A database given to Constructor goes before the index, and the index is tested before it is
// used. With neither, the answer is null, Build finds no table and the list stays empty.
QRXDatabasePtr QRXChooseFieldDialog::chooserDatabase() const {
  if (mDatabase != nullptr) return mDatabase;
  return QRXDatabaseModule::QRXDatabaseIndexOK(mDBIndex) ? QRXDatabaseModule::QRXGetDatabase(mDBIndex) : nullptr;
}

void QRXChooseFieldDialog::Event_Open() {
  OK()->setEnabled(false);
  // Comes before rebuildList because makeItem reads mCheckBoxes to decide whether an item gets a
  // box.
  setSelectedWithCheckBoxes(true);
  // Build does not call the listener, so the list has to be rebuilt here. Its answer is not
  // needed: on failure the tree has no rows and the list comes out empty.
  mTree.Build(chooserDatabase(), startTable);
  rebuildList();
}

// ------------------------------------------------------------- controls

qrxusers::Canvas* QRXChooseFieldDialog::myIcon() const {
  // The accessors search by object name on every call and give null until buildControls has run.
  return findChild<qrxusers::Canvas*>(QStringLiteral("myIcon"));
}
QLabel* QRXChooseFieldDialog::Message() const { return findChild<QLabel*>(QStringLiteral("Message")); }
QPushButton* QRXChooseFieldDialog::OK() const { return findChild<QPushButton*>(QStringLiteral("OK")); }
QPushButton* QRXChooseFieldDialog::Cancel() const { return findChild<QPushButton*>(QStringLiteral("Cancel")); }
qrxexport::ChooseFieldList* QRXChooseFieldDialog::ListReponses() const {
  return findChild<qrxexport::ChooseFieldList*>(QStringLiteral("ListReponses"));
}
QCheckBox* QRXChooseFieldDialog::cbSelectAllCheckBox() const {
  return findChild<QCheckBox*>(QStringLiteral("cbSelectAllCheckBox"));
}
QToolButton* QRXChooseFieldDialog::SaveBtn() const { return findChild<QToolButton*>(QStringLiteral("SaveBtn")); }
QToolButton* QRXChooseFieldDialog::OpenBtn() const { return findChild<QToolButton*>(QStringLiteral("OpenBtn")); }
QToolButton* QRXChooseFieldDialog::RecentBtn() const { return findChild<QToolButton*>(QStringLiteral("RecentBtn")); }

// ------------------------------------------------------------- check boxes

void QRXChooseFieldDialog::setSelectedWithCheckBoxes(bool on) {
  // Set before the loop, since setItemCheck reads it for each item. The states are kept in the
  // tree, so switching the boxes off and on again loses none of them.
  mCheckBoxes = on;
  cbSelectAllCheckBox()->setVisible(on);
  Mirroring mirroring(mMirroring);
  int row = 0;
  // The list may still hold items of an earlier tree when Event_Open calls this, so a row the tree
  // does not have counts as unchecked.
  for (QTreeWidgetItemIterator it(ListReponses()); *it; ++it, ++row)
    setItemCheck(*it, row < mTree.rowCount() ? mTree.row(row).check : Qt::Unchecked);
}

int QRXChooseFieldDialog::numberOfSelectedCheckBoxes() const { return mCheckBoxes ? mTree.numberOfCheckedRows() : 0; }

// OK depends on the list of checked entries, not on the rows shown or selected, so entries beneath
// closed folders count too.
void QRXChooseFieldDialog::EnableOKButton() { OK()->setEnabled(!CheckedTablesFieldsList.isEmpty()); }

void QRXChooseFieldDialog::EnableSelectAllCheckBox() {
  const int checked = numberOfSelectedCheckBoxes();
  const int shown = mTree.rowCount();
  Qt::CheckState state = Qt::Checked;
  if (checked == 0)
    state = Qt::Unchecked;
  else if (checked < shown - 1)
    state = Qt::PartiallyChecked;
  cbSelectAllCheckBox()->setCheckState(state);
}

void QRXChooseFieldDialog::AddOrRemoveCell(const QString& text, Qt::CheckState state) {
  mTree.AddOrRemoveCell(text, state);
}

void QRXChooseFieldDialog::ListReponses_CellAction(int row, Qt::CheckState state) {
  if (row < 0 || row >= mTree.rowCount()) return;
  // The listener writes the state back to the item, which already has it when the user clicked the
  // box. The stored entries are updated separately because SetCheck leaves them alone.
  mTree.SetCheck(row, state);
  AddOrRemoveCell(mTree.row(row).text, state);
  EnableOKButton();
}

void QRXChooseFieldDialog::cbSelectAllCheckBox_Action() {
  // Qt has already moved the box on when the click arrives, in the order unchecked, partial,
  // checked, unchecked. A click on an empty box therefore arrives as partial; it is taken as
  // checking all and set to checked, so that the next click unchecks.
  const bool checking = cbSelectAllCheckBox()->checkState() != Qt::Unchecked;
  if (checking) cbSelectAllCheckBox()->setCheckState(Qt::Checked);
  // Closed folders are not opened for this: only fields that have a row are reached, and entries
  // stored for fields beneath a closed folder stay as they are.
  for (int row = 0; row < mTree.rowCount(); ++row) {
    const Qt::CheckState state = checking ? Qt::Checked : Qt::Unchecked;
    mTree.SetCheck(row, state);
    AddOrRemoveCell(mTree.row(row).text, state);
  }
  EnableOKButton();
}

// ------------------------------------------------------------- the list

void QRXChooseFieldDialog::ListReponses_ExpandRow(int row) { mTree.OpenRow(row); }

// The child items are not touched here; CloseRow calls the listener, which deletes them. A row of
// -1, for an item not found, is refused by the tree.
void QRXChooseFieldDialog::ListReponses_CollapseRow(int row) { mTree.CloseRow(row); }

void QRXChooseFieldDialog::ListReponses_CellClick() {
  if (mCheckBoxes) EnableOKButton();
}

void QRXChooseFieldDialog::ListReponses_Change() { EnableOKButton(); }

// Takes the one field and closes the dialog, whatever boxes are checked. The result has the same
// form as a single text from OK: the bare column name on the first level, the entry further down.
void QRXChooseFieldDialog::ListReponses_DoubleClick() {
  qrxexport::ChooseFieldList* list = ListReponses();
  QTreeWidgetItem* item = list->currentItem();
  // The current item can be unselected, for instance after a Ctrl click on it; the first selected
  // item is taken then, and without one the dialog stays open.
  if (item == nullptr || !item->isSelected()) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    item = selected.isEmpty() ? nullptr : selected.first();
  }
  if (item == nullptr) return;
  result = item->text(0);
  done(Accepted);
}

void QRXChooseFieldDialog::ListReponses_DragReorderRows(int position) {
  qrxexport::ChooseFieldList* list = ListReponses();
  const int from = list->rowOfItem(list->currentItem());
  // Just the current row moves, even when several are selected, and not unless it is selected
  // itself.
  if (from < 0 || list->currentItem() == nullptr || !list->currentItem()->isSelected()) return;
  mTree.MoveRow(from, position);
  // MoveRow does not call the listener, and every item is made anew here, so the moved row has to
  // be found again by number.
  rebuildList();
  // The position was counted with the row still in its old place. From 2 to position 5 it arrives
  // at 4; from 5 to position 2 it arrives at 2. Dropped on its own lower half, position 3 for row
  // 2, it stays at 2.
  const int arrived = position > from ? position - 1 : position;
  // Selecting the moved row is the dialog's own doing and must not run ListReponses_Change.
  Mirroring mirroring(mMirroring);
  list->setCurrentItem(list->itemOfRow(arrived));
}

// ------------------------------------------------------------- OK, Cancel, keys

void QRXChooseFieldDialog::OK_Action() {
  // With boxes, the checked rows make up the result and the selection is ignored; without them,
  // the selected rows do. Both give the texts in row order, joined by "|".
  if (mCheckBoxes) {
    result = numberOfSelectedCheckBoxes() == 0 ? QString() : mTree.CheckedResult();
  } else {
    QStringList texts;
    qrxexport::ChooseFieldList* list = ListReponses();
    for (QTreeWidgetItemIterator it(list, QTreeWidgetItemIterator::Selected); *it; ++it) texts << (*it)->text(0);
    if (list->selectionMode() == QAbstractItemView::SingleSelection && !texts.isEmpty()) texts = texts.mid(0, 1);
    result = texts.join(u'|');
  }
  done(Accepted);
}

void QRXChooseFieldDialog::Cancel_Action() {
  // Cleared before the dialog closes, because callers read the result whichever way it ended.
  result.clear();
  done(Rejected);
}

// Answers whether the key has been used up. False lets it go on to the list or to QDialog.
bool QRXChooseFieldDialog::Event_KeyDown(const QString& key) {
  if (key == QString(QChar(27))) {
    result.clear();
    done(Rejected);
    return true;
  }
  const qrxexport::LinkedFieldTree::KeyAnswer answer = mTree.keyRow(key);
  // Space and Enter sort before "0" and arrow keys have no text, so none of them is handled here:
  // Space can still toggle a box, the arrows move in the list and Enter reaches the default
  // button.
  if (!answer.handled) return false;
  // A letter past the last row's is used up without moving, so that the list's own search does not
  // start on it.
  if (answer.row < 0) return true;
  qrxexport::ChooseFieldList* list = ListReponses();
  QTreeWidgetItem* item = list->itemOfRow(answer.row);
  // Scrolls to the row above the one found, so that a line of context stays visible over it; for
  // row 0 that is row 0 itself.
  list->scrollToItem(list->itemOfRow(std::max(answer.row - 1, 0)), QAbstractItemView::PositionAtTop);
  // Leaves the row found as the only one selected, since the list allows several.
  list->clearSelection();
  list->setCurrentItem(item);
  return true;
}

bool QRXChooseFieldDialog::takeKey(const QKeyEvent& event) {
  // Escape is recognised by its key code and turned into character 27, so Event_KeyDown does not
  // depend on the text the event carries for it.
  const QString key = event.key() == Qt::Key_Escape ? QString(QChar(27)) : event.text();
  // The answer comes out through this variable because the call runs inside guard; if
  // Event_KeyDown does not finish, the key counts as not handled.
  bool handled = false;
  SimpleApplication::guard([&] { handled = Event_KeyDown(key); });
  return handled;
}

void QRXChooseFieldDialog::keyPressEvent(QKeyEvent* event) {
  if (takeKey(*event))
    event->accept();
  else
    QDialog::keyPressEvent(event);
}

// The list's keys reach the dialog first: a letter selects by the dialog's
// rule rather than the list's own search.
bool QRXChooseFieldDialog::eventFilter(QObject* watched, QEvent* event) {
  // The type is tested before the cast, which holds for key events alone. A key not handled goes
  // on to the list and, if the list ignores it, reaches keyPressEvent, where takeKey refuses it a
  // second time.
  if (watched == ListReponses() && event->type() == QEvent::KeyPress && takeKey(*static_cast<QKeyEvent*>(event)))
    return true;
  return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------- restoring

void QRXChooseFieldDialog::ExpandTableField(const QString& entry) { mTree.ExpandTableField(entry); }

void QRXChooseFieldDialog::CheckTableField(const QString& entry) {
  // This sets the boxes of rows that exist now, so the folders above a field must be expanded
  // first. OK is then judged by CheckedTablesFieldsList, which this call does not change.
  mTree.CheckTableField(entry);
  EnableOKButton();
}
