// CCQRXList: the inner controls (the grid inListbox, the list's own scroll
// bars, the information label, the plus and minus buttons, two timers),
// their placing by anchoring, the geometry values read from the grid, the
// focus bookkeeping, the buttons, the timers and the container's own
// events.
//
// The controls are placed by the anchoring formulas in resizeEvent rather
// than by a layout: the grid and the two scroll bars overlap by one pixel,
// and the horizontal bar takes the buttons' place when they are hidden.
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "appbase/MenuModel.h"
#include "appbase/NamedPictures.h"
#include "appbase/PictureIcons.h"
#include "appbase/PreferenceFunctions.h"
#include "db/QRXTable.h"
#include "grid/CommonListBox.h"
#include "platform/Errors.h"
#include "records/PageWindowFunctions.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

// Margins of the design size (540 × 386) that the anchoring keeps.
constexpr int kListboxRightMargin = 15;  // the grid's right edge runs under the vertical bar
constexpr int kListboxBottomMargin = 16;
constexpr int kBarThickness = 16;
constexpr int kBottomRowOffset = 17;  // the label, buttons and horizontal bar from the bottom
constexpr int kButtonsWidth = 32;     // what the horizontal bar gains without the buttons
constexpr int kHBarRightMargin = 15;
// The bottom row from the left: the label, then after it the plus button,
// the minus button and the horizontal bar.
constexpr int kInfosMinWidth = 146;
constexpr int kInfosPadding = 6;  // a blank on either side of the centred text
constexpr int kPlusAfterInfos = 3;
constexpr int kMoinsAfterInfos = 20;
constexpr int kHBarAfterInfos = 36;

// The label is wide enough for the longest information line it shows whole
// (the pencil, the largest count of as many records, the word) in its own
// font, never narrower than the design's width.
int infosWidth(const QLabel& infos) {
  const qint64 most = CCQRXList::kLargestShownCount;
  const int text = QFontMetrics(infos.font()).horizontalAdvance(CCQRXList::infosText(most, most, false, true));
  return std::max(kInfosMinWidth, text + kInfosPadding);
}

QScrollBar* newScrollBar(Qt::Orientation orientation, QWidget* parent, const char* name) {
  auto* bar = new QScrollBar(orientation, parent);
  bar->setObjectName(QLatin1String(name));
  bar->setRange(0, 100);
  bar->setSingleStep(1);
  bar->setPageStep(20);
  bar->setTracking(true);  // values are reported while the thumb is dragged
  bar->setFocusPolicy(Qt::StrongFocus);
  return bar;
}

QToolButton* newButton(QWidget* parent, const char* name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoRaise(true);  // a flat icon button without bevel
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIconSize(QSize(16, 16));
  return button;
}

QTimer* newTimer(QObject* parent, const char* name, int periodMs) {
  auto* timer = new QTimer(parent);
  timer->setObjectName(QLatin1String(name));
  timer->setInterval(periodMs);
  timer->start();  // both run from the moment they are created
  return timer;
}

template <class T>
T* innerControl(const CCQRXList* list, const char* name) {
  T* control = list->findChild<T*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
  if (control == nullptr)
    throw platform::NilObjectError(QStringLiteral("CCQRXList: no inner control ") + QLatin1String(name));
  return control;
}

}  // namespace

// The grid's events, handed to the list's handlers.
class CCQRXList::GridEvents : public CommonListBoxOwner {
public:
  explicit GridEvents(CCQRXList& list) : mList(list) {}
  void Open(CommonListBox& grid) override { mList.inListbox_Open(grid); }
  void GotFocus(CommonListBox& grid) override { mList.inListbox_GotFocus(grid); }
  void LostFocus(CommonListBox& grid) override { mList.inListbox_LostFocus(grid); }
  bool MouseWheel(CommonListBox& grid, qint64 x, qint64 y, qint64 dx, qint64 dy) override {
    return mList.inListbox_MouseWheel(grid, x, y, dx, dy);
  }
  bool CellBackgroundPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column) override {
    return mList.inListbox_CellBackgroundPaint(grid, g, row, column);
  }
  bool CellTextPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column, qint64 x, qint64 y) override {
    return mList.inListbox_CellTextPaint(grid, g, row, column, x, y);
  }
  void Change(CommonListBox& grid) override { mList.inListbox_Change(grid); }
  void DoubleClick(CommonListBox& grid, qint64 row) override { mList.inListbox_DoubleClick(grid, row); }
  bool CellClick(CommonListBox& grid, qint64 row, qint64 column, qint64 x, qint64 y) override {
    return mList.inListbox_CellClick(grid, row, column, x, y);
  }
  bool HandleSortColumn(CommonListBox& grid, qint64 column) override {
    return mList.inListbox_HeaderPressed(grid, column);
  }
  bool KeyDown(CommonListBox& grid, const QString& key) override { return mList.inListbox_KeyDown(grid, key); }
  // The grid's own select-all marks its rows after the list answered; the
  // list runs it here under its selection guard, so that the marks do not
  // reach the plain-click rule and cut the held selection to the page.
  bool SelectAllRecords(CommonListBox& grid) override {
    if (mList.inListbox_SelectAllRecords(grid)) return true;
    const bool locked = mList.mLockChangeSelection;
    mList.mLockChangeSelection = true;
    grid.StandardSelectAllListbox();
    mList.mLockChangeSelection = locked;
    return true;
  }
  bool DragRow(CommonListBox& grid, QDrag& drag, qint64 row) override {
    return mList.inListbox_DragRow(grid, drag, row);
  }
  bool DragEnter(CommonListBox& grid, const QMimeData& data, Qt::DropAction action) override {
    return mList.inListbox_DragEnter(grid, data, action);
  }
  void DropObject(CommonListBox& grid, qint64, qint64, qint64, qint64, const QMimeData& data,
                  Qt::DropAction action) override {
    mList.inListbox_DropObject(grid, data, action);
  }
  bool DragReorderRows(CommonListBox& grid, qint64 newPosition, qint64 parentRow) override {
    return mList.inListbox_DragReorderRows(grid, newPosition, parentRow);
  }
  void MouseMove(CommonListBox& grid, qint64 x, qint64 y) override { mList.inListbox_MouseMove(grid, x, y); }
  // In-place editing.
  void CellAction(CommonListBox& grid, qint64 row, qint64 column) override {
    mList.inListbox_CellAction(grid, row, column);
  }
  void CellLostFocus(CommonListBox&, qint64, qint64) override { mList.followAfterEditing(); }
  std::optional<ChoiceDictionary> ValuesForCombobox(CommonListBox& grid, qint64 row, qint64 column) override {
    return mList.inListbox_ValuesForCombobox(grid, row, column);
  }
  std::optional<ChoiceDictionary> ValuesForPopupMenu(CommonListBox& grid, qint64 row, qint64 column) override {
    return mList.inListbox_ValuesForPopupMenu(grid, row, column);
  }
  qint64 AddRecordAfterCurrent(CommonListBox& grid, qint64 row, qint64 column) override {
    return mList.inListbox_AddRecordAfterCurrent(grid, row, column);
  }
  qint64 AddRecordAtEndOfList(CommonListBox& grid, qint64 row, qint64 column) override {
    return mList.inListbox_AddRecordAtEndOfList(grid, row, column);
  }
  // Copy. The grid's EnableMenuItems is not forwarded: the list's enabling
  // runs once per pass from its window scope, after the grid's own.
  bool DoCopyTheList(CommonListBox& grid) override { return mList.inListbox_DoCopyTheList(grid); }
  // Lines pasted into an open cell editor go down the column.
  bool DoPasteArray(CommonListBox& grid, qint64 row, qint64 column, const QString& text) override {
    return mList.inListbox_DoPasteArray(grid, row, column, text);
  }
  // The contextual menu.
  bool ConstructContextualMenu(CommonListBox& grid, std::vector<platform::MenuItem>& base, qint64 x,
                               qint64 y) override {
    return mList.inListbox_ConstructContextualMenu(grid, base, x, y);
  }
  bool ContextualMenuAction(CommonListBox& grid, const platform::MenuItem& item) override {
    return mList.inListbox_ContextualMenuAction(grid, item);
  }

private:
  CCQRXList& mList;
};

CCQRXList::CCQRXList(QWidget* parent) : QWidget(parent), mGridEvents(std::make_unique<GridEvents>(*this)) {
  resize(kDesignWidth, kDesignHeight);
  setFocusPolicy(Qt::StrongFocus);
  CreateControls();
  AddMenuHandlers();
  listenToTableChanges();
}

CCQRXList::~CCQRXList() {
  // The grid outlives this part of the list (Qt deletes children later)
  // and may still report its last focus change.
  if (CommonListBox* grid = findChild<CommonListBox*>(QStringLiteral("inListbox"), Qt::FindDirectChildrenOnly))
    grid->setOwner(nullptr);
  MenuCommands::removeAll(this);
  setListOwner(nullptr);
}

void CCQRXList::CreateControls() {
  auto* grid = new CommonListBox(this);
  grid->setObjectName(QStringLiteral("inListbox"));
  grid->setGeometry(0, 0, 525, 370);
  grid->setFrameShape(QFrame::StyledPanel);
  grid->setColumnCount(1);
  grid->setHasHeading(false);
  grid->setScrollBarHorizontal(false);
  grid->setScrollBarVertical(false);
  grid->setEnableDrag(true);
  grid->setEnableDragReorder(false);
  grid->setSelectionType(GridCodes::SelectionMultiple);
  grid->mCanSortByHeaderClick = true;
  grid->mHasAlternateRowBackColor = true;
  grid->mAlternateRowBackColor = 0xF2F2F2;
  grid->mHasGreyRows = false;
  grid->showContentOfCellInHelptag = true;
  grid->showContentOfHeaderInHelptag = true;
  grid->mCanPasteMultipleRowColumns = false;
  grid->mEditableColumns.clear();
  grid->mReturnKeyAction = ReturnEndsEditing;
  grid->mReturnKeyKeepColumn = true;
  grid->mSelectOneCell = false;
  grid->aggregateColumns.clear();
  grid->rupturesColumns.clear();
  grid->showGrandTotal = false;
  grid->mColumnAlignment.clear();
  grid->mCanDeleteLines = false;
  grid->mCommonListboxHandleDelete = true;
  grid->mPrinterSetupString.clear();
  grid->setOwner(mGridEvents.get());

  QScrollBar* vertical = newScrollBar(Qt::Vertical, this, "inVScrollBar");
  vertical->setGeometry(524, 0, kBarThickness, 370);
  QScrollBar* horizontal = newScrollBar(Qt::Horizontal, this, "inHScrollBar");

  auto* infos = new QLabel(QStringLiteral("infos"), this);
  infos->setObjectName(QStringLiteral("InfosText"));
  infos->setAlignment(Qt::AlignCenter);
  infos->setTextInteractionFlags(Qt::NoTextInteraction);
  QFont small = infos->font();
  small.setPointSize(9);
  infos->setFont(small);
  const int infosW = infosWidth(*infos);
  infos->setGeometry(0, 369, infosW, kBarThickness);
  horizontal->setGeometry(infosW + kHBarAfterInfos, 369, kDesignWidth - infosW - kHBarAfterInfos - kHBarRightMargin,
                          kBarThickness);

  QToolButton* moins = newButton(this, "MoinsBtn");
  moins->setGeometry(infosW + kMoinsAfterInfos, 369, 16, 16);
  QToolButton* plus = newButton(this, "PlusBtn");
  plus->setGeometry(infosW + kPlusAfterInfos, 369, 16, 16);
  connect(moins, &QToolButton::clicked, this, [this] { MoinsBtn_Action(); });
  connect(plus, &QToolButton::clicked, this, [this] { PlusBtn_Action(); });
  connect(vertical, &QScrollBar::valueChanged, this, [this, vertical] { inVScrollBar_ValueChanged(*vertical); });
  connect(horizontal, &QScrollBar::valueChanged, this, [this, horizontal] { inHScrollBar_ValueChanged(*horizontal); });

  QWidget::setTabOrder(grid, vertical);
  QWidget::setTabOrder(vertical, horizontal);

  QTimer* plusMoins = newTimer(this, "TimerPlusMoins", 200);
  connect(plusMoins, &QTimer::timeout, this, [this] { TimerPlusMoins_Action(); });
  QTimer* typedSearch = newTimer(this, "TimerTypedSearch", 2000);
  connect(typedSearch, &QTimer::timeout, this, [this] { TimerTypedSearch_Action(); });
  // The edit a slow second click asks for, once no click made it a double
  // click (CCQRXList_cells.cpp).
  auto* editCell = new QTimer(this);
  editCell->setObjectName(QStringLiteral("TimerEditCell"));
  editCell->setSingleShot(true);
  connect(editCell, &QTimer::timeout, this, [this] { TimerEditCell_Action(); });
  // The list alone decides when a cell's editor opens: the grid's own
  // "click on a selected cell" would open one after a double click too.
  grid->setEditTriggers(QAbstractItemView::EditKeyPressed);
}

// ------------------------------------------------------------ accessors

CommonListBox* CCQRXList::inListbox() const { return innerControl<CommonListBox>(this, "inListbox"); }
QScrollBar* CCQRXList::inVScrollBar() const { return innerControl<QScrollBar>(this, "inVScrollBar"); }
QScrollBar* CCQRXList::inHScrollBar() const { return innerControl<QScrollBar>(this, "inHScrollBar"); }
QLabel* CCQRXList::InfosText() const { return innerControl<QLabel>(this, "InfosText"); }
QToolButton* CCQRXList::MoinsBtn() const { return innerControl<QToolButton>(this, "MoinsBtn"); }
QToolButton* CCQRXList::PlusBtn() const { return innerControl<QToolButton>(this, "PlusBtn"); }
QTimer* CCQRXList::TimerPlusMoins() const { return innerControl<QTimer>(this, "TimerPlusMoins"); }
QTimer* CCQRXList::TimerTypedSearch() const { return innerControl<QTimer>(this, "TimerTypedSearch"); }
QTimer* CCQRXList::TimerEditCell() const { return innerControl<QTimer>(this, "TimerEditCell"); }

// ------------------------------------------------------------ geometry

void CCQRXList::placeInnerControls() {
  const int W = width();
  const int H = height();
  inListbox()->setGeometry(0, 0, W - kListboxRightMargin, H - kListboxBottomMargin);
  inVScrollBar()->setGeometry(W - kBarThickness, 0, kBarThickness, H - kListboxBottomMargin);
  const int bottomRow = H - kBottomRowOffset;
  const int infosW = infosWidth(*InfosText());
  InfosText()->setGeometry(0, bottomRow, infosW, kBarThickness);
  PlusBtn()->move(infosW + kPlusAfterInfos, bottomRow);
  MoinsBtn()->move(infosW + kMoinsAfterInfos, bottomRow);
  // Anchored left and right: the bar keeps its left edge (further left once
  // the buttons are hidden) and its distance to the right side.
  const int left = inHScrollBar()->x();
  inHScrollBar()->setGeometry(left, bottomRow, W - left - kHBarRightMargin, kBarThickness);
}

void CCQRXList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeInnerControls();
  // Qt reports each change of size once, after it happened.
  Event_Resizing();
  Event_Resized();
}

qint64 CCQRXList::mNumberOfVisibleRows() const {
  const CommonListBox* grid = inListbox();
  const qint64 rowHeight = grid->DefaultRowHeight();
  // The heading row is not subtracted and the partly visible last row counts.
  return (rowHeight != 0 ? grid->height() / rowHeight : grid->height()) + 1;
}

qint64 CCQRXList::mTotalColumnWidth() const {
  const CommonListBox* grid = inListbox();
  qint64 total = 0;
  for (qint64 c = 0; c < grid->ColumnCount(); ++c) total += grid->ColumnActualWidth(c);
  return total;
}

qint64 CCQRXList::DefaultRowHeight() const { return inListbox()->DefaultRowHeight(); }

void CCQRXList::setDefaultRowHeight(qint64 height) {
  // Layouts write 0 for "the grid's own height".
  if (height > 0) inListbox()->setDefaultRowHeight(height);
}

// ------------------------------------------------------------ the grid's events

void CCQRXList::inListbox_Open(CommonListBox& grid) {
  // Records are deleted through the list's own commands, never by the
  // grid's deletion of lines.
  grid.mCommonListboxHandleDelete = false;
  acceptDrops(grid);
}

void CCQRXList::inListbox_GotFocus(CommonListBox&) { hasFocus = true; }

void CCQRXList::inListbox_LostFocus(CommonListBox& grid) {
  hasFocus = false;
  if (auto* page = dynamic_cast<QRXPageWindowInterface*>(grid.window()))
    page->QRXControlJustLostFocus(grid.objectName());
}

// ------------------------------------------------------------ buttons and timers

void CCQRXList::setButtonIcon(QToolButton* button, bool plus, bool enabled, bool green) {
  NamedPictures::Picture picture;
  if (plus)
    picture = green ? (enabled ? NamedPictures::plusvert() : NamedPictures::plusvertdisabled())
                    : (enabled ? NamedPictures::plus() : NamedPictures::plusdisabled());
  else
    picture = green ? (enabled ? NamedPictures::moinsrouge() : NamedPictures::moinsrougedisabled())
                    : (enabled ? NamedPictures::moins() : NamedPictures::moinsdisabled());
  button->setIcon(NamedPictures::iconOf(picture));
}

// The coloured set (green plus, red minus) needs both appearance keys
// (HasAppearencePrefs, asked of the store itself: the timer also runs in a
// program that never installed the store's hook) and a non-zero
// "AppearenceAddRemoveButton".
bool CCQRXList::colouredButtonSet() {
  const QString addRemove = QStringLiteral("AppearenceAddRemoveButton");
  return Utilitaires::mLocalPreferences != nullptr && Utilitaires::PreferenceExists(addRemove) &&
         Utilitaires::PreferenceExists(QStringLiteral("AppearenceEditButton")) &&
         Utilitaires::GetPrefIntegerValue(addRemove) != 0;
}

// Run five times a second: no query, only flags, rights held in memory and
// the selection's count. The plus button keeps the picture it opened with;
// a disabled list leaves both pictures as they are.
void CCQRXList::ActivateBtnPlusBtnMoins() {
  if (!isEnabled()) {
    PlusBtn()->setEnabled(false);
    MoinsBtn()->setEnabled(false);
    return;
  }
  PlusBtn()->setEnabled(mCanAddRecord && canAddRecordsIn(modelTableName()));
  const bool canDelete = HasSelection() && mayDeleteRecords();
  MoinsBtn()->setEnabled(canDelete);
  setButtonIcon(MoinsBtn(), false, canDelete, colouredButtonSet());
}

void CCQRXList::PlusBtn_Open() { setButtonIcon(PlusBtn(), true, true, colouredButtonSet()); }

void CCQRXList::MoinsBtn_Open() { setButtonIcon(MoinsBtn(), false, true, colouredButtonSet()); }

void CCQRXList::PlusBtn_Action() {
  QPointer<CCQRXList> self(this);
  if (owner().ClicPlusButton(*this) || !self) return;
  DoAddRecord();
}

void CCQRXList::MoinsBtn_Action() {
  QPointer<CCQRXList> self(this);
  if (owner().ClicMoinsButton(*this) || !self) return;
  DeleteSelectedRecords();
}

void CCQRXList::TimerPlusMoins_Action() { ActivateBtnPlusBtnMoins(); }

void CCQRXList::TimerTypedSearch_Action() { mTypedSearch.clear(); }

// ------------------------------------------------------------ menus

// ------------------------------------------------------------ the container's events

void CCQRXList::Event_Resizing() {
  owner().Resizing(*this);
  update();
}

void CCQRXList::Event_Resized() {
  owner().Resized(*this);
  update();
}

// The window's activation is what first reads the list's rows (set-up reads
// none). Every later activation counts the records again where the list
// stands (one count), since another program may have written them and
// told nothing, so that its rows show and Show All knows of them; a
// deactivation shows the page again without a count. A list not set up
// yet has nothing to read.
void CCQRXList::Event_Activate() { redrawOnActivation(true); }

void CCQRXList::Event_Deactivate() { redrawOnActivation(false); }

void CCQRXList::redrawOnActivation(bool counting) {
  if (mDropWriting) return;  // the drop redraws once it is over
  if (mDatabase == nullptr) {
    ActivateBtnPlusBtnMoins();
    return;
  }
  // The first activation follows the opening's own count.
  if (counting && mCountAtActivation) {
    // A list that shows the table's held count reads it again; an included
    // list's own count is the one it reads.
    if (!IsIncludedList())
      if (const std::shared_ptr<QRXTable> table = mDatabase->GetTable(modelTableName())) table->MarkRecordCountStale();
    mRecountInPlace = true;
  }
  mCountAtActivation = !counting;
  RedrawListbox(false, false);
}

void CCQRXList::Event_Close() { owner().Close(*this); }

// Qt tells only the window itself of its activation (ActivationChange); a
// list placed in a window hears of it through the filter on that window.
void CCQRXList::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isWindow()) windowActivationChanged();
}

void CCQRXList::windowActivationChanged() {
  if (isActiveWindow())
    Event_Activate();
  else
    Event_Deactivate();
}

// The list closes with its window. Qt tells a window's children nothing of
// a close; the list watches its window for the close and takes the hiding
// that follows an accepted one as its own closing.
void CCQRXList::watchWindow() {
  QWidget* top = window();
  if (top == mWatchedWindow || top == this) return;
  if (mWatchedWindow) mWatchedWindow->removeEventFilter(this);
  mWatchedWindow = top;
  top->installEventFilter(this);
}

void CCQRXList::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchWindow();
}

bool CCQRXList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mWatchedWindow && event->type() == QEvent::Close) {
    mWindowClosing = true;
    // A close the window refuses hides nothing: forget it once the event
    // has been handled.
    QTimer::singleShot(0, this, [this] { mWindowClosing = false; });
  }
  if (watched == mWatchedWindow && event->type() == QEvent::ActivationChange) windowActivationChanged();
  return QWidget::eventFilter(watched, event);
}

void CCQRXList::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!mWindowClosing || event->spontaneous() || window()->isVisible()) return;
  mWindowClosing = false;
  Event_Close();
}
