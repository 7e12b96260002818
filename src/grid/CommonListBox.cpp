// CommonListBox: construction, the list-box surface (rows, columns, cell
// properties, selection, widths), focus, mouse and header sorting.
#include "grid/CommonListBox.h"

#include "appbase/MenuModel.h"
#include "grid/GridDecisions.h"
#include "grid/GridDelegate.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

// Turns a Qt table view into a list box that selects whole rows, keeps cell and column properties
// in its model and reports events to a holder. A left press goes through handleMouseDown, then
// handleCellClick, and reaches Qt's own handling only when neither takes it; mPressConsumed and
// mPressClaimed carry that result on to the later moves and the release. Column widths are worked
// out from one comma-separated string, again at each resize. Heading clicks go to
// handleSortColumn, which may ask the holder before the model sorts. The first show runs
// handleOpen, once.
CommonListBox::CommonListBox(QWidget* parent) : QTableView(parent) {
  mModel = new GridModel(this);
  setModel(mModel);
  mDelegate = new GridDelegate(this);
  setItemDelegate(mDelegate);

  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setShowGrid(false);
  // With Qt's own sorting on, setting the sort indicator would sort the model by itself. Off,
  // markSorted can turn the arrow before the holder has been asked.
  setSortingEnabled(false);
  setWordWrap(false);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setStretchLastSection(false);
  // Widths apply as the holder or the automatic sizing computes them (an
  // empty column sizes to 10, a holder may ask for 5, or 0 to hide one). The
  // style's minimum section size would silently widen such columns, and
  // LeftOfColumn and the printing would then read the widened widths.
  horizontalHeader()->setMinimumSectionSize(0);
  // A heading click sorts (or not) through the grid's rule; it never
  // selects a column.
  disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, &QTableView::selectColumn);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) { handleSortColumn(section); });
  viewport()->setMouseTracking(true);
  horizontalHeader()->setMouseTracking(true);
  // Mouse, menu and drag events over the heading arrive at the header's viewport, not at the grid;
  // the filter lets headerEvent see them first.
  horizontalHeader()->viewport()->installEventFilter(this);

  connect(mModel, &GridModel::userEdited, this, [this](int row, int column) { handleCellAction(row, column); });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!mQuietSelection) holder().Change(*this);
  });
  connect(qApp, &QApplication::focusChanged, this, &CommonListBox::onFocusChanged);
  bindMenuCommands();
}

CommonListBox::~CommonListBox() {
  // The application object outlives the grid. QObject would drop this connection too, but only
  // after this class's members are gone, and a focus change during the teardown would then still
  // run onFocusChanged.
  disconnect(qApp, &QApplication::focusChanged, this, &CommonListBox::onFocusChanged);
  MenuCommands::removeAll(this);
  setOwner(nullptr);
}

void CommonListBox::setOwner(CommonListBoxOwner* owner) {
  // Without this return, setting the same owner again would be needless work on its list.
  // Otherwise the grid leaves the old owner's list before it joins the new one's, so it is listed
  // with one owner at a time; null only detaches it.
  if (mOwner == owner) return;
  if (mOwner) std::erase(mOwner->mGrids, QPointer<CommonListBox>(this));
  mOwner = owner;
  if (mOwner) mOwner->mGrids.push_back(this);
}

// ------------------------------------------------------------ list-box surface

void CommonListBox::setColumnCount(qint64 count) {
  mModel->setColumns(count);
  // The count decides how many columns split the leftover width, so a new count changes the widths
  // of existing columns too.
  applyColumnWidths();
}

void CommonListBox::AddRow(const QStringList& texts) { mModel->appendRow(texts); }

void CommonListBox::InsertRow(qint64 row, const QStringList& texts) { mModel->insertRowAt(row, texts); }

void CommonListBox::RemoveRow(qint64 row) { mModel->removeRowAt(row); }

void CommonListBox::DeleteAllRows() { mModel->removeAllRows(); }

void CommonListBox::setCellTag(qint64 row, qint64 column, const QVariant& tag) {
  // Only a negative column is refused here; one beyond the current count passes, as in the other
  // cell setters.
  if (mModel->validRow(row) && column >= 0) mModel->editProps(row, column).tag = tag;
}

QString CommonListBox::Heading(qint64 column) const {
  return mModel->validColumn(column) ? mModel->column(column).heading : QString();
}

void CommonListBox::setHeading(qint64 column, const QString& heading) {
  if (!mModel->validColumn(column)) return;
  mModel->editColumn(column).heading = heading;
  mModel->headingsChanged();
}

void CommonListBox::setHeadings(const QStringList& headings) {
  // The shorter of the two lists sets the end: surplus texts are ignored, and columns without a
  // text keep their heading. The model is told once, after the loop.
  for (qint64 c = 0; c < ColumnCount() && c < headings.size(); ++c) mModel->editColumn(c).heading = headings.at(c);
  mModel->headingsChanged();
}

void CommonListBox::setHasHeading(bool shown) {
  mModel->showHeadings = shown;
  horizontalHeader()->setVisible(shown);
}

void CommonListBox::setColumnWidths(const QString& widths) {
  mColumnWidths = widths;
  applyColumnWidths();
}

// Works in two passes, because a share is known only when all fixed and percentage widths are
// summed. With 500 pixels and "120,20%,*,*" the first pass gives 120 and 100, so used is 220 and
// shares is 2; the second gives the last two columns (500 - 220) / 2 = 140 each. Four columns with
// just "120,20%" come out the same.
void CommonListBox::applyColumnWidths() {
  const qint64 columns = ColumnCount();
  if (columns == 0) return;
  const QStringList entries = mColumnWidths.split(QLatin1Char(','));
  const int available = std::max(0, viewport()->width());
  // Fixed and percentage entries first; "*" (or a missing entry) shares
  // what is left.
  std::vector<int> widths(columns, -1);
  int used = 0;
  int shares = 0;
  for (qint64 c = 0; c < columns; ++c) {
    const QString entry = c < entries.size() ? entries.at(c).trimmed() : QString();
    bool ok = false;
    if (entry.endsWith(QLatin1Char('%'))) {
      const double percent = entry.chopped(1).toDouble(&ok);
      if (ok) widths[c] = static_cast<int>(available * percent / 100.0);
    } else if (!entry.isEmpty() && entry != QLatin1String("*")) {
      const double pixels = entry.toDouble(&ok);
      if (ok) widths[c] = static_cast<int>(pixels);
    }
    // A width still at -1 marks a sharing column. That covers "*", a missing entry and text that
    // does not parse as a number; a negative number ends up here as well.
    if (widths[c] >= 0)
      used += widths[c];
    else
      ++shares;
  }
  // Fixed widths beyond the available space leave the shares at 0, never below. The division drops
  // the remainder: 100 pixels over 3 columns give 33 each and leave one pixel unused.
  const int share = shares > 0 ? std::max(0, available - used) / shares : 0;
  for (qint64 c = 0; c < columns; ++c) horizontalHeader()->resizeSection(c, widths[c] >= 0 ? widths[c] : share);
}

QVariant CommonListBox::columnTag(qint64 column) const {
  return mModel->validColumn(column) ? mModel->column(column).tag : QVariant();
}

void CommonListBox::setColumnTag(qint64 column, const QVariant& tag) {
  if (mModel->validColumn(column)) mModel->editColumn(column).tag = tag;
}

// The width lasts until applyColumnWidths runs next, for example at a resize, because
// mColumnWidths does not learn of it.
void CommonListBox::setActualColumnWidth(qint64 column, qint64 width) {
  if (mModel->validColumn(column)) horizontalHeader()->resizeSection(static_cast<int>(column), static_cast<int>(width));
}

qint64 CommonListBox::headerHeight() const { return HasHeading() ? horizontalHeader()->height() : 0; }

qint64 CommonListBox::ColumnActualWidth(qint64 column) const {
  return mModel->validColumn(column) ? horizontalHeader()->sectionSize(column) : 0;
}

qint64 CommonListBox::DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void CommonListBox::setDefaultRowHeight(qint64 height) { verticalHeader()->setDefaultSectionSize(height); }

int CommonListBox::ColumnType(qint64 column) const {
  return mModel->validColumn(column) ? mModel->column(column).type : GridCodes::TypeDefault;
}

void CommonListBox::setColumnType(qint64 column, int type) {
  if (!mModel->validColumn(column)) return;
  mModel->editColumn(column).type = type;
  // A column's type concerns every visible row, so the whole viewport is repainted instead of
  // announcing single cells.
  viewport()->update();
}

void CommonListBox::setCellType(qint64 row, qint64 column, int type) {
  if (!mModel->validRow(row) || column < 0) return;
  mModel->editProps(row, column).type = type;
  mModel->changed(row, column);
}

int CommonListBox::ColumnAlignment(qint64 column) const {
  return mModel->validColumn(column) ? mModel->column(column).alignment : GridCodes::AlignDefault;
}

void CommonListBox::setColumnAlignment(qint64 column, int alignment) {
  if (!mModel->validColumn(column)) return;
  mModel->editColumn(column).alignment = alignment;
  viewport()->update();
}

void CommonListBox::setCellAlignment(qint64 row, qint64 column, int alignment) {
  if (!mModel->validRow(row) || column < 0) return;
  mModel->editProps(row, column).alignment = alignment;
  mModel->changed(row, column);
}

int CommonListBox::HeaderType(qint64 column) const {
  return mModel->validColumn(column) ? mModel->column(column).headerType : GridCodes::HeaderSortable;
}

void CommonListBox::setHeaderType(qint64 column, int type) {
  if (mModel->validColumn(column)) mModel->editColumn(column).headerType = type;
}

// Produces the setters that differ only in field and type. Each ignores an unknown row or a
// negative column, and tells the model which cell changed so that its views refresh it.
#define QRX_GRID_CELL_SETTER(Name, field, Type)                     \
  void CommonListBox::Name(qint64 row, qint64 column, Type value) { \
    if (!mModel->validRow(row) || column < 0) return;               \
    mModel->editProps(row, column).field = value;                   \
    mModel->changed(row, column);                                   \
  }
QRX_GRID_CELL_SETTER(setCellBorderTop, borderTop, int)
QRX_GRID_CELL_SETTER(setCellBorderBottom, borderBottom, int)
QRX_GRID_CELL_SETTER(setCellBorderLeft, borderLeft, int)
QRX_GRID_CELL_SETTER(setCellBorderRight, borderRight, int)
QRX_GRID_CELL_SETTER(setCellBold, bold, bool)
QRX_GRID_CELL_SETTER(setCellItalic, italic, bool)
QRX_GRID_CELL_SETTER(setCellUnderline, underline, bool)
QRX_GRID_CELL_SETTER(setCellCheck, checked, bool)
#undef QRX_GRID_CELL_SETTER

void CommonListBox::setCellHelpTag(qint64 row, qint64 column, const QString& tag) {
  if (!mModel->validRow(row) || column < 0) return;
  // Most cells never get a help tag: clearing one that is not there must
  // not give the cell a property record.
  if (tag.isEmpty() && mModel->props(row, column).helpTag.isEmpty()) return;
  mModel->editProps(row, column).helpTag = tag;
}

void CommonListBox::setGridLinesVertical(int style) {
  mGridLinesVertical = style;
  viewport()->update();
}

int CommonListBox::SelectionType() const {
  return selectionMode() == QAbstractItemView::SingleSelection ? GridCodes::SelectionSingle
                                                               : GridCodes::SelectionMultiple;
}

void CommonListBox::setSelectionType(int type) {
  // Any value other than SelectionMultiple gives single selection.
  setSelectionMode(type == GridCodes::SelectionMultiple ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::SingleSelection);
}

bool CommonListBox::Selected(qint64 row) const {
  return mModel->validRow(row) && selectionModel()->isRowSelected(static_cast<int>(row), QModelIndex());
}

void CommonListBox::setSelected(qint64 row, bool selected) {
  if (!mModel->validRow(row) || ColumnCount() == 0) return;
  // Neither flag clears, so the other selected rows stay as they are. The selection model does not
  // apply the view's single-selection mode to calls like this one; use setListIndex to replace the
  // selection.
  const auto flags = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                     QItemSelectionModel::Rows;
  selectionModel()->select(cellIndex(row, 0), flags);
}

void CommonListBox::setSelectedRows(const QList<qint64>& rows) {
  // SelectedRows is sorted and free of duplicates, so this shortcut catches only a list in that
  // form. The same rows in another order are selected again.
  if (ColumnCount() == 0 || rows == SelectedRows()) return;
  QItemSelection selection;
  const int lastColumn = static_cast<int>(ColumnCount() - 1);
  // Joins neighbouring rows into one range each: 2, 3, 4, 7 becomes 2 to 4 and 7 alone. A long run
  // then costs one range instead of one per row.
  for (qsizetype i = 0; i < rows.size();) {
    qsizetype end = i;
    while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1) ++end;
    if (mModel->validRow(rows[i]) && mModel->validRow(rows[end]))
      selection.select(cellIndex(rows[i], 0), cellIndex(rows[end], lastColumn));
    i = end + 1;
  }
  // One call replaces the whole selection, so the holder hears at most one Change and never sees a
  // half-built state. An empty list clears it.
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

qint64 CommonListBox::ListIndex() const {
  const QList<qint64> rows = SelectedRows();
  // The lowest selected row, as the list is sorted, and not necessarily the row selected last or
  // the view's current one.
  return rows.isEmpty() ? -1 : rows.first();
}

void CommonListBox::setListIndex(qint64 row) {
  if (!mModel->validRow(row) || ColumnCount() == 0) {
    // An invalid row such as -1 means "select nothing". The view's current index stays where it
    // was.
    selectionModel()->clearSelection();
    return;
  }
  selectionModel()->setCurrentIndex(cellIndex(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QList<qint64> CommonListBox::SelectedRows() const {
  QList<qint64> rows;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int r = range.top(); r <= range.bottom(); ++r) rows.append(r);
  // Ranges come in the order they were selected and may cover parts of the same row. Ranges 5 to 6
  // and then 1 to 2 must read as 1, 2, 5, 6, each row once; ListIndex, RemoveSelectedRows and
  // setSelectedRows rely on it.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

qint64 CommonListBox::SelCount() const { return SelectedRows().size(); }

void CommonListBox::RemoveSelectedRows() {
  const QList<qint64> rows = SelectedRows();
  // From the highest row down, since a removal renumbers the rows below it. With 2 and 5 selected,
  // removing 2 first would turn 5 into 4. The list was copied beforehand because removals also
  // change the selection.
  for (auto it = rows.crbegin(); it != rows.crend(); ++it) RemoveRow(*it);
}

void CommonListBox::EditCell(qint64 row, qint64 column) {
  const QModelIndex index = cellIndex(row, column);
  if (!index.isValid()) return;
  // The edit in another cell is ended before the view scrolls and opens the new one; asking for
  // the cell already being edited does not end it.
  if (isEditingCell() && mEditingIndex != index) endCellEditing();
  scrollTo(index);
  edit(index);
}

bool CommonListBox::isEditingCell() const { return state() == QAbstractItemView::EditingState && mCellEditor; }

qint64 CommonListBox::RowFromXY(qint64 x, qint64 y) const {
  // Callers give coordinates of the whole grid, while indexAt wants those of the viewport, which
  // starts below the heading. With a heading 20 pixels high, y = 25 becomes 5.
  const QPoint p = viewport()->mapFrom(this, QPoint(static_cast<int>(x), static_cast<int>(y)));
  const QModelIndex index = indexAt(p);
  return index.isValid() ? index.row() : -1;
}

qint64 CommonListBox::ColumnFromXY(qint64 x, qint64 y) const {
  const QPoint p = viewport()->mapFrom(this, QPoint(static_cast<int>(x), static_cast<int>(y)));
  // Needs a real cell: a point below the last row gives -1 even where a column stands above it.
  const QModelIndex index = indexAt(p);
  return index.isValid() ? index.column() : -1;
}

// Vertical scrolling goes per item, so this counts rows, while ScrollPositionX counts pixels.
qint64 CommonListBox::ScrollPosition() const { return verticalScrollBar()->value(); }

qint64 CommonListBox::ScrollPositionX() const { return horizontalScrollBar()->value(); }

QRect CommonListBox::cellRect(qint64 row, qint64 column) const {
  // An invalid cell gives a rectangle of size 0 whose corner is still mapped, so test the size and
  // not the position.
  const QRect r = visualRect(cellIndex(row, column));
  return QRect(viewport()->mapTo(this, r.topLeft()), r.size());
}

QModelIndex CommonListBox::cellIndex(qint64 row, qint64 column) const {
  if (!mModel->validRow(row) || !mModel->validColumn(column)) return QModelIndex();
  return mModel->index(static_cast<int>(row), static_cast<int>(column));
}

qint64 CommonListBox::LeftOfColumn(qint64 column) const {
  // The column count itself is allowed and gives the right edge of the last column. Widths 50, 80
  // and 30 give 130 for column 2 and 160 for column 3. Horizontal scrolling is not subtracted.
  if (column < 0 || column > ColumnCount()) return -1;
  qint64 left = 0;
  for (qint64 c = 0; c < column; ++c) left += ColumnActualWidth(c);
  return left;
}

void CommonListBox::UnLockDrawings() {
  mLockDrawings = false;
  viewport()->update();
}

// ------------------------------------------------------------ open

void CommonListBox::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  // Qt sends a show event each time a hidden grid reappears; the flag keeps Open to the first.
  if (!mOpened) handleOpen();
}

void CommonListBox::handleOpen() {
  // Set before the holder is called, so that a show event raised from inside its Open does not
  // start a second one.
  mOpened = true;
  mFocusedCell = Utilitaires::CellCoordinates{-1, -1};
  if (!mCanSortByHeaderClick)
    for (qint64 c = 0; c < ColumnCount(); ++c) setHeaderType(c, GridCodes::HeaderNotSortable);
  // Codes apply by position and replace alignments set before the first show. A code that yields
  // no value leaves its column alone, as does a list shorter than the columns.
  const QStringList codes = mColumnAlignment.split(QLatin1Char(','));
  for (qint64 c = 0; c < ColumnCount() && c < codes.size(); ++c)
    if (const std::optional<int> alignment = GridDecisions::alignmentFromCode(codes.at(c)))
      setColumnAlignment(c, *alignment);
  // Called last, so what the holder sets in Open stands over the header types and alignments
  // applied above.
  holder().Open(*this);
}

void CommonListBox::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // Percentages and shares depend on the viewport's width. Widths set one by one through
  // setActualColumnWidth are replaced here.
  applyColumnWidths();
}

// ------------------------------------------------------------ focus

bool CommonListBox::inside(const QWidget* widget) const {
  // Walk the parents by hand: a combo box's list pops up in a window of its
  // own, which QWidget::isAncestorOf does not cross.
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (w == this) return true;
  // Reached for null as well, which counts as outside.
  return false;
}

void CommonListBox::onFocusChanged(QWidget* old, QWidget* now) {
  // The signal covers the whole application, so both ends are compared to find moves across the
  // grid's border. Going from the grid to one of its own editors is not a loss of focus. When the
  // application itself loses focus, now is null and the grid reports a loss.
  const bool wasInside = inside(old);
  const bool isInside = inside(now);
  if (!wasInside && isInside) {
    handleGotFocus();
  } else if (wasInside && !isInside) {
    handleLostFocus();
  } else if (wasInside && isInside && now == this && !mFocus) {
    // Back from an in-place editor whose end cleared the flag.
    handleGotFocus();
  }
}

void CommonListBox::handleGotFocus() {
  mFocus = true;
  holder().GotFocus(*this);
}

void CommonListBox::handleLostFocus() {
  mFocus = false;
  // The in-cell editors go before the holder is told, so LostFocus runs after their closing.
  CloseEmbeddedContainers();
  holder().LostFocus(*this);
}

void CommonListBox::handleCellGotFocus(qint64 row, qint64 column) {
  mFocusedCell = Utilitaires::CellCoordinates{row, column};
  mFocus = true;
  holder().CellGotFocus(*this, row, column);
}

void CommonListBox::handleCellLostFocus(qint64 row, qint64 column) {
  mFocusedCell = Utilitaires::CellCoordinates{-1, -1};
  // Cleared although the focus may return to the grid itself; onFocusChanged then sees the cleared
  // flag and raises GotFocus again.
  mFocus = false;
  CloseEmbeddedContainers();
  holder().CellLostFocus(*this, row, column);
}

void CommonListBox::handleCellAction(qint64 row, qint64 column) {
  // The edit position is reset before the holder hears of the action, so its handler does not find
  // the finished edit still recorded.
  mRowEditCell = -1;
  mColumnEditCell = -1;
  mModel->changed(row, column);
  holder().CellAction(*this, row, column);
}

// ------------------------------------------------------------ mouse

bool CommonListBox::handleMouseDown(qint64 x, qint64 y) {
  // The press is recorded in full before the holder is asked for anything, so its handlers run
  // with the current position and cell in place.
  lastMouseDownX = x;
  lastMouseDownY = y;
  lastMouseDownRow = RowFromXY(x, y);
  lastMouseDownColumn = ColumnFromXY(x, y);
  // Closes what an earlier press left open. handleCellClick reads the two pointers to learn what
  // this press offers, so this must come before a new editor is made.
  CloseEmbeddedContainers();
  // An in-cell editor needs a cell: a press on the heading or below the
  // rows asks for none.
  if (lastMouseDownRow < 0 || lastMouseDownColumn < 0) return holder().MouseDown(*this, x, y);
  const std::optional<ChoiceDictionary> comboValues = holder().ValuesForCombobox(*this, lastMouseDownRow,
                                                                                 lastMouseDownColumn);
  if (comboValues) {
    // An empty dictionary is still an answer: no combo box is made, and the holder is not asked
    // for a popup menu either. Only a missing value moves on to that question.
    if (!comboValues->isEmpty()) {
      insideCombobox = new CCCombobox(*comboValues, this, viewport());
      // Made hidden, because the press may yet be claimed by the holder or decided otherwise;
      // placeEditor shows it once handleCellClick has chosen it.
      insideCombobox->hide();
      insideCombobox->theRow = lastMouseDownRow;
      insideCombobox->theColumn = lastMouseDownColumn;
    }
  } else if (const std::optional<ChoiceDictionary> menuValues = holder().ValuesForPopupMenu(*this, lastMouseDownRow,
                                                                                            lastMouseDownColumn)) {
    if (!menuValues->isEmpty()) {
      insidePopupMenu = new CCPopupMenu(*menuValues, this, viewport());
      insidePopupMenu->hide();
      insidePopupMenu->theRow = lastMouseDownRow;
      insidePopupMenu->theColumn = lastMouseDownColumn;
    }
  }
  return holder().MouseDown(*this, x, y);
}

bool CommonListBox::handleCellClick(qint64 row, qint64 column, qint64 x, qint64 y) {
  using namespace GridDecisions;
  const qint64 now = platform::clock().ticks();
  CellClickState state;
  // The second click must hit the cell of the first one that reached the
  // holder: the latest mouse-down is always on the clicked cell itself, so
  // it cannot tell a double click from two quick clicks on two rows.
  state.doubleClick = isDoubleClick(now, mLastClickTime, platform::clock().doubleClickTicks(), row, column,
                                    mLastClickRow, mLastClickColumn);
  state.commandDown = platform::keys().commandDown();
  state.shiftDown = platform::keys().shiftDown();
  state.multipleSelection = SelectionType() == GridCodes::SelectionMultiple;
  state.selectOneCell = mSelectOneCell;
  state.hasCombobox = !insideCombobox.isNull();
  state.hasPopupMenu = !insidePopupMenu.isNull();

  switch (decideCellClick(state)) {
    case CellClickAction::DoubleClick:
      // The double click is an extra event: after the break the holder gets CellClick for the same
      // press too.
      if (raisesCellDoubleClic(mSelectOneCell, SelCount())) holder().CellDoubleClic(*this, row, column);
      break;
    case CellClickAction::ToggleCell:
      if (isCellSelected(row, column))
        RemoveSelectedCell(row, column);
      else
        AppendSelectedCell(row, column);
      // Selected cells are kept apart from Qt's selection model, which would repaint by itself, so
      // the repaint is asked for here.
      viewport()->update();
      return true;
    case CellClickAction::ExtendCells:
      ShiftSelectCell(row, column);
      viewport()->update();
      return true;
    case CellClickAction::PlaceCombobox: placeEditor(insideCombobox, row, column); return true;
    case CellClickAction::PlacePopupMenu: placeEditor(insidePopupMenu, row, column); return true;
    case CellClickAction::SelectOneCell:
      ClearSelectedCells();
      AppendSelectedCell(row, column);
      viewport()->update();
      return true;
    case CellClickAction::PassToHolder: break;
  }
  // Only clicks that go on to the holder are remembered. One that toggled or extended cells,
  // selected a single cell or opened an editor has returned above, so it cannot be the first half
  // of a double click.
  mLastClickTime = now;
  mLastClickRow = row;
  mLastClickColumn = column;
  return holder().CellClick(*this, row, column, x, y);
}

void CommonListBox::handleDoubleClick() {
  const QList<qint64> rows = SelectedRows();
  // The first selected row, or -1 without a selection; this need not be the row under the mouse.
  holder().DoubleClick(*this, rows.isEmpty() ? -1 : rows.first());
}

void CommonListBox::routePress(QMouseEvent* event, bool qtDoubleClick) {
  const QPoint inViewport = event->position().toPoint();
  const QPoint inGrid = viewport()->mapTo(this, inViewport);
  // Assumed taken until both handlers have declined. It tells mouseReleaseEvent to keep the
  // release from Qt, which then never saw the press.
  mPressConsumed = true;
  mPressRow = -1;
  // A press claimed here skips the click handling altogether, and moves with the button held go to
  // handleMouseDrag until the release.
  if (handleMouseDown(inGrid.x(), inGrid.y())) {
    mPressClaimed = true;
    event->accept();
    return;
  }
  const QModelIndex index = indexAt(inViewport);
  if (index.isValid()) {
    const QRect r = visualRect(index);
    // The holder gets the position inside the cell: a press at x = 130 in a cell that starts at
    // 100 is passed as 30.
    if (handleCellClick(index.row(), index.column(), inViewport.x() - r.left(), inViewport.y() - r.top())) {
      event->accept();
      if (qtDoubleClick) handleDoubleClick();
      return;
    }
  }
  mPressConsumed = false;
  mPressRow = index.isValid() ? index.row() : -1;
  mPressPoint = inViewport;
  // Nobody took the press, so Qt selects the row. This comes before the checkbox below toggles, so
  // CellAction runs with the new selection in place.
  QTableView::mousePressEvent(event);
  if (index.isValid() && CellType(index.row(), index.column()) == GridCodes::TypeCheckbox) {
    setCellCheck(index.row(), index.column(), !CellCheck(index.row(), index.column()));
    handleCellAction(index.row(), index.column());
  }
  if (qtDoubleClick) handleDoubleClick();
}

void CommonListBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QTableView::mousePressEvent(event);
    return;
  }
  routePress(event, false);
}

void CommonListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt turns a second press into a double-click event; the grid tells a
  // double click itself (by ticks and cell), so it is a click first.
  if (event->button() != Qt::LeftButton) {
    QTableView::mouseDoubleClickEvent(event);
    return;
  }
  routePress(event, true);
}

void CommonListBox::mouseReleaseEvent(QMouseEvent* event) {
  mPressClaimed = false;
  // Qt was not given this press, so it must not get a release without one.
  if (mPressConsumed) {
    mPressConsumed = false;
    event->accept();
    return;
  }
  QTableView::mouseReleaseEvent(event);
}

void CommonListBox::placeEditor(InCellEditor* editor, qint64 row, qint64 column) {
  // Over the clicked cell: as wide as the column less 2, as high as a row.
  const QRect cell = visualRect(cellIndex(row, column));
  editor->setGeometry(cell.left(), cell.top(), static_cast<int>(ColumnActualWidth(column) - 2),
                      static_cast<int>(DefaultRowHeight()));
  // Shown first, since a hidden widget cannot take the keyboard focus that SetTextAndFocus is
  // about to ask for.
  editor->show();
  editor->raise();
  editor->SetTextAndFocus(Cell(row, column));
}

bool CommonListBox::mouseOverCutHeading(qint64 x, qint64 y, qint64* column) const {
  const QHeaderView* header = horizontalHeader();
  // From the grid's coordinates to the header's own; logicalIndexAt then allows for horizontal
  // scrolling.
  const qint64 inHeaderX = x - header->x();
  const qint64 inHeaderY = y - header->y();
  if (!HasHeading() || inHeaderY < 0 || inHeaderY >= header->height()) return false;
  const qint64 c = header->logicalIndexAt(static_cast<int>(inHeaderX));
  if (c < 0) return false;
  *column = c;
  // Counts 10 pixels of margin beside the text: a heading 95 pixels wide is cut in a column of
  // 100, since 100 < 105, and fits in one of 105. The column is written out in both cases, so only
  // the result says whether it is cut.
  return ColumnActualWidth(c) < header->fontMetrics().horizontalAdvance(Heading(c)) + 10;
}

void CommonListBox::handleMouseMove(qint64 x, qint64 y) {
  if (!showContentOfHeaderInHelptag) return;
  qint64 column = -1;
  if (mouseOverCutHeading(x, y, &column)) {
    // The tip starts at the heading's left edge instead of following the mouse, so it lies over
    // the cut text.
    const QPoint at(horizontalHeader()->sectionViewportPosition(static_cast<int>(column)), 0);
    QToolTip::showText(horizontalHeader()->viewport()->mapToGlobal(at), Heading(column), this);
    return;
  }
  QToolTip::hideText();
  holder().MouseMove(*this, x, y);
}

bool CommonListBox::handleMouseWheel(qint64 x, qint64 y, qint64 deltaX, qint64 deltaY) {
  return holder().MouseWheel(*this, x, y, deltaX, deltaY);
}

void CommonListBox::wheelEvent(QWheelEvent* event) {
  // A notch is 120 eighths of a degree; turning towards the user (a
  // negative angle) scrolls down.
  const QPoint angle = event->angleDelta();
  const qint64 lines = QApplication::wheelScrollLines();
  // One notch towards the user is -120; with 3 lines per notch this gives 3. Finer steps may round
  // to 0: an angle of -20 gives 60 / 120, hence 0, and such an event goes to Qt untouched.
  const qint64 deltaY = -static_cast<qint64>(angle.y()) * lines / 120;
  const qint64 deltaX = -static_cast<qint64>(angle.x()) * lines / 120;
  const QPoint inGrid = viewport()->mapTo(this, event->position().toPoint());
  if ((deltaX != 0 || deltaY != 0) && handleMouseWheel(inGrid.x(), inGrid.y(), deltaX, deltaY)) {
    event->accept();
    return;
  }
  QTableView::wheelEvent(event);
}

void CommonListBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint inGrid = viewport()->mapTo(this, event->position().toPoint());
  // A claimed press ends with its release, which a drag started from
  // MouseDrag takes: a move without the button is past the press.
  mPressClaimed = mPressClaimed && (event->buttons() & Qt::LeftButton);
  if (mPressClaimed) {
    handleMouseDrag(inGrid.x(), inGrid.y());
    event->accept();
    return;
  }
  handleMouseMove(inGrid.x(), inGrid.y());
  QTableView::mouseMoveEvent(event);
}

bool CommonListBox::eventFilter(QObject* watched, QEvent* event) {
  // True stops the event before the header sees it; all else takes the normal route.
  if (watched == horizontalHeader()->viewport() && headerEvent(event)) return true;
  return QTableView::eventFilter(watched, event);
}

// The heading's presses, moves, contextual menus and drags, in the grid's
// coordinates. True when the event ends here.
bool CommonListBox::headerEvent(QEvent* event) {
  QWidget* headerViewport = horizontalHeader()->viewport();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() != Qt::LeftButton) return false;
      const QPoint inGrid = headerViewport->mapTo(this, press->position().toPoint());
      // A press the holder claims neither sorts nor resizes a column.
      mPressClaimed = handleMouseDown(inGrid.x(), inGrid.y());
      // False hands the press on, and the header can start its own click or column resize from it.
      return mPressClaimed;
    }
    case QEvent::MouseMove: {
      auto* move = static_cast<QMouseEvent*>(event);
      const QPoint inGrid = headerViewport->mapTo(this, move->position().toPoint());
      mPressClaimed = mPressClaimed && (move->buttons() & Qt::LeftButton);
      if (!mPressClaimed) {
        handleMouseMove(inGrid.x(), inGrid.y());
        // The header still needs unclaimed moves, for instance while a column is being resized.
        return false;
      }
      handleMouseDrag(inGrid.x(), inGrid.y());
      return true;
    }
    case QEvent::MouseButtonRelease:
      // The header gets the release exactly when it got the press; swallowing just one of the two
      // would leave it with half a click.
      if (!mPressClaimed) return false;
      mPressClaimed = false;
      return true;
    case QEvent::ContextMenu: {
      auto* menu = static_cast<QContextMenuEvent*>(event);
      const QPoint inGrid = headerViewport->mapTo(this, menu->pos());
      handleContextualMenu(inGrid.x(), inGrid.y(), menu->globalPos());
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop: {
      QPoint inGrid;
      // A leave event carries no position and is not a QDropEvent, so the cast is valid only for
      // the other three; the point stays (0, 0) for a leave.
      if (event->type() != QEvent::DragLeave)
        inGrid = headerViewport->mapTo(this, static_cast<QDropEvent*>(event)->position().toPoint());
      return routeDragEvent(event, inGrid);
    }
    default: return false;
  }
}

// ------------------------------------------------------------ sorting

bool CommonListBox::handleSortColumn(qint64 column) {
  // A heading that is not sortable never sorts and raises nothing.
  if (HeaderType(column) == GridCodes::HeaderNotSortable) return true;
  // While drawings are locked the header-click setting is not consulted, and the holder is not
  // asked below: the model sorts at once.
  if (!mLockDrawings && !mCanSortByHeaderClick) return true;
  // The indicator turns first (ascending first, a second click on the same
  // heading turns the order), so that a holder that sorts by itself reads
  // the direction the user asked for.
  markSorted(column,
             (mSortColumn == column && mSortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder);
  if (!mLockDrawings) {
    // Either answer of true means that the holder dealt with the sort, so the model leaves the
    // rows alone. The indicator keeps its new direction.
    if (holder().HandleSortColumn(*this, column)) return true;
    if (holder().SortColumn(*this, column)) return true;
  }
  mModel->sortRows(column, mSortOrder);
  // False tells a caller that the grid sorted the rows itself; the heading's click connection
  // ignores the result.
  return false;
}

void CommonListBox::markSorted(qint64 column, Qt::SortOrder order) {
  mSortOrder = order;
  mSortColumn = column;
  horizontalHeader()->setSortIndicatorShown(true);
  horizontalHeader()->setSortIndicator(static_cast<int>(column), order);
}

void CommonListBox::SortByColumn(qint64 column, Qt::SortOrder order) {
  // For sorting from code: neither the holder nor the column's header type is consulted, but the
  // indicator is set, so a later click on the same heading turns this order round.
  if (column < 0 || column >= ColumnCount()) return;
  markSorted(column, order);
  mModel->sortRows(column, order);
}
