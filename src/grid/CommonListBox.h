// CommonListBox: the grid control in which every grid of the framework is
// drawn (the record lists, the import mapping, the administration tables,
// the find and replace windows, the versions of the online update).
//
// It is a Qt table view over a GridModel, extended with what the windows
// expect of it: in-cell combo-box and popup-menu editors whose values the
// holder supplies, a selection of single cells beside the row selection,
// per-cell colours, editable-column codes with a Return-key policy, copy,
// select all and confirmed deletion of lines, help tags for cut texts, a
// drawing lock, and report functions (filling from a query, group breaks,
// printing, export).
//
// The grid reports to its holder through CommonListBoxOwner. Its decisions
// live in GridDecisions, EditableColumnCodes, CellSelection and
// CellAttributes; this class gathers the state, carries the answers out and
// paints. Its public data members are the properties a holder's layout sets.
//
// The files: CommonListBox.cpp (properties, the list-box surface, focus and
// mouse), CommonListBox_keys.cpp (keys, in-place editing, editable codes),
// CommonListBox_paint.cpp (painting and help tags), CommonListBox_menus.cpp
// (copy, select all, deletion of lines, the contextual menu),
// CommonListBox_drag.cpp (drags out, drops, reordering by dragging, moves
// of a claimed press), CommonListBox_editors.cpp (in-cell choice editors),
// CommonListBox_cells.cpp (cell selection and colours).
#pragma once

#include "appbase/PasteArrayTarget.h"
#include "grid/CellAttributes.h"
#include "grid/CellSelection.h"
#include "grid/CommonListBoxOwner.h"
#include "grid/GridDropTypes.h"
#include "grid/GridModel.h"
#include "grid/GridTypes.h"
#include "grid/InCellEditors.h"
#include "platform/Localization.h"
#include "util/GridGeometry.h"
#include "util/Numbers.h"

#include <QPointer>
#include <QTableView>
#include <optional>

class GridDelegate;
class QDropEvent;
class QMimeData;
class QPrinter;
class RecordSet;

// The Edit menu's delete item as the grid sets it up while it has the focus.
struct GridMenuItem {
  QString text;
  bool enabled = false;
};

class CommonListBox : public QTableView, public PasteArrayTarget, public Utilitaires::ListBoxAccess {
  Q_OBJECT
  friend class GridDelegate;

public:
  QRX_TEXT(CommonListBox, kPasteArray, "Paste Array");
  QRX_TEXT(CommonListBox, kColumnsToDisplayShowingOnlyTheFirst255, " columns to display, showing only the first 255.");
  QRX_TEXT(CommonListBox, kDeleteLine, "Delete line\u2026");
  QRX_TEXT(CommonListBox, kDeleteLines, "Delete lines\u2026");
  QRX_TEXT(CommonListBox, kDeleteRecordConfirmation, "Delete the selected line ?");
  QRX_TEXT(CommonListBox, kDeleteRecordsConfirmation, "Delete the ");
  QRX_TEXT(CommonListBox, kRecords, " Lines");
  QRX_TEXT(CommonListBox, kDeleteRecordsCancelBtn, "Delete");
  QRX_TEXT(CommonListBox, kExportFailed, "The list could not be exported to ");
  QRX_TEXT(CommonListBox, kDeleteRecordsOKBtn, "Do Not Delete");

  // The room kept left and right of a cell's text; text wider than what
  // is left ends in an ellipsis.
  static constexpr int kCellTextPadding = 3;

  explicit CommonListBox(QWidget* parent = nullptr);
  ~CommonListBox() override;

  // The holder the events go to; none: every event is unhandled.
  void setOwner(CommonListBoxOwner* owner);
  CommonListBoxOwner* owner() const { return mOwner; }

  // ------------------------------------------------------------ properties
  bool mCanSortByHeaderClick = true;
  bool showContentOfCellInHelptag = false;
  qint64 lastMouseDownX = -1;
  qint64 lastMouseDownY = -1;
  qint64 lastMouseDownRow = -1;
  qint64 lastMouseDownColumn = -1;
  QPointer<CCCombobox> insideCombobox;
  bool showContentOfHeaderInHelptag = false;
  bool mCanPasteMultipleRowColumns = false;
  qint64 lastScrollPosition = 0;
  qint64 lastScrollPositionX = 0;
  bool mHasAlternateRowBackColor = true;
  bool mHasGreyRows = false;
  QPainter* mPrinterGraphics = nullptr;     // during a print only
  std::shared_ptr<QPrinter> mPrinterSetUp;  // made on first need, then kept
  QString mPrinterSetupString;
  QList<qint64> tGreyRows;
  GridColor mAlternateRowBackColor = kAlternateRowColor;
  QPointer<CCPopupMenu> insidePopupMenu;
  qint64 mRowEditCell = -1;
  qint64 mColumnEditCell = -1;
  CellAttributes pCellAttributes;
  QString mEditableColumns;
  qint64 mReturnKeyAction = ReturnEndsEditing;
  bool mReturnKeyKeepColumn = true;
  bool mSelectOneCell = false;
  CellSelection mSelectedCells;
  qint64 mLastClickTime = 0;
  qint64 mLastClickRow = -1;  // the cell of that click
  qint64 mLastClickColumn = -1;
  QString aggregateColumns;
  QString rupturesColumns;
  bool showGrandTotal = false;
  QString mColumnAlignment;
  bool mFocus = false;
  Utilitaires::CellCoordinates mFocusedCell{-1, -1};
  bool mCanDeleteLines = false;
  bool mCommonListboxHandleDelete = true;
  bool mLockDrawings = false;

  // Working state of the group breaks and aggregates of the last fill.
  QStringList caggrs;
  QStringList crupts;
  QList<qint64> cColTypes;
  QStringList coldruptValues;
  std::vector<Utilitaires::Currency> cRunningSums;
  std::vector<double> dRunningSums;
  std::vector<qint64> iRunningSums;
  qint64 iCount = 0;
  std::vector<Utilitaires::Currency> ctRunningSums;
  std::vector<double> dtRunningSums;
  std::vector<qint64> itRunningSums;
  qint64 itCount = 0;

  // ------------------------------------------- the platform list box
  qint64 ColumnCount() const { return mModel->columns(); }
  qint64 RowCount() const { return mModel->rows(); }
  qint64 LastIndex() const { return mModel->lastAdded(); }
  void AddRow(const QStringList& texts = QStringList());
  void InsertRow(qint64 row, const QStringList& texts = QStringList());
  void RemoveRow(qint64 row);
  void DeleteAllRows();
  QString Cell(qint64 row, qint64 column) const { return mModel->text(row, column); }
  void setCell(qint64 row, qint64 column, const QString& text) { mModel->setText(row, column, text); }
  QVariant CellTag(qint64 row, qint64 column) const { return mModel->props(row, column).tag; }
  QVariant RowTag(qint64 row) const { return mModel->rowTag(row); }
  void setRowTag(qint64 row, const QVariant& tag) { mModel->setRowTag(row, tag); }

  QString Heading(qint64 column) const;
  void setHeadings(const QStringList& headings);
  bool HasHeading() const { return mModel->showHeadings; }
  void setHasHeading(bool shown);
  // The column-widths setting: one entry per column, a number of pixels,
  // a percentage ("25%") or "*" (a share of what is left).
  QString ColumnWidths() const { return mColumnWidths; }
  void setColumnWidths(const QString& widths);
  qint64 ColumnActualWidth(qint64 column) const;
  qint64 DefaultRowHeight() const;
  void setDefaultRowHeight(qint64 height);

  int ColumnType(qint64 column) const;
  void setColumnType(qint64 column, int type);
  int CellType(qint64 row, qint64 column) const { return mModel->effectiveType(row, column); }
  void setCellType(qint64 row, qint64 column, int type);
  int ColumnAlignment(qint64 column) const;
  void setColumnAlignment(qint64 column, int alignment);
  int CellAlignment(qint64 row, qint64 column) const { return mModel->props(row, column).alignment; }
  void setCellAlignment(qint64 row, qint64 column, int alignment);
  int HeaderType(qint64 column) const;
  void setHeaderType(qint64 column, int type);
  int CellBorderTop(qint64 row, qint64 column) const { return mModel->props(row, column).borderTop; }
  int CellBorderBottom(qint64 row, qint64 column) const { return mModel->props(row, column).borderBottom; }
  int CellBorderLeft(qint64 row, qint64 column) const { return mModel->props(row, column).borderLeft; }
  int CellBorderRight(qint64 row, qint64 column) const { return mModel->props(row, column).borderRight; }
  void setCellBorderTop(qint64 row, qint64 column, int style);
  void setCellBorderBottom(qint64 row, qint64 column, int style);
  void setCellBorderLeft(qint64 row, qint64 column, int style);
  void setCellBorderRight(qint64 row, qint64 column, int style);
  bool CellBold(qint64 row, qint64 column) const { return mModel->props(row, column).bold; }
  bool CellItalic(qint64 row, qint64 column) const { return mModel->props(row, column).italic; }
  bool CellUnderline(qint64 row, qint64 column) const { return mModel->props(row, column).underline; }
  void setCellBold(qint64 row, qint64 column, bool on);
  void setCellItalic(qint64 row, qint64 column, bool on);
  void setCellUnderline(qint64 row, qint64 column, bool on);
  bool CellCheck(qint64 row, qint64 column) const { return mModel->props(row, column).checked; }
  void setCellCheck(qint64 row, qint64 column, bool checked);
  QString CellHelpTag(qint64 row, qint64 column) const { return mModel->props(row, column).helpTag; }
  void setCellHelpTag(qint64 row, qint64 column, const QString& tag);
  int GridLinesVertical() const { return mGridLinesVertical; }
  void setGridLinesVertical(int style);
  // Lines between rows (a border style, CommonListBox_frame.cpp).
  int GridLinesHorizontal() const { return mGridLinesHorizontal; }
  void setGridLinesHorizontal(int style);
  // The built-in scroll bars. Switched off they are not shown, yet their
  // values still scroll the grid: a holder with scroll bars of its own sets
  // horizontalScrollBar()'s value.
  bool ScrollBarHorizontal() const;
  void setScrollBarHorizontal(bool shown);
  bool ScrollBarVertical() const;
  void setScrollBarVertical(bool shown);
  // Rows may be dragged out of the grid (the holder fills the drag in
  // DragRow), and reordered by dragging them within it (DragReorderRows).
  bool EnableDrag() const { return mEnableDrag; }
  void setEnableDrag(bool on);
  bool EnableDragReorder() const { return mEnableDragReorder; }
  void setEnableDragReorder(bool on);
  // The drops the grid takes (a holder registers them in its Open): raw
  // data of a four-letter type in the framework's item lists (false for
  // another length), and files of a MIME type and extensions ("jpg;jpeg").
  // Drags of any other kind never reach the holder's drag events.
  bool AcceptRawDataDrop(const QString& type);
  void AcceptFileDrop(const QString& mimeType, const QString& extensions);
  const GridDropTypes& acceptedDrops() const { return mDropTypes; }

  int SelectionType() const;
  void setSelectionType(int type);
  bool Selected(qint64 row) const;
  void setSelected(qint64 row, bool selected);
  // Exactly these rows selected (ascending), in one change of the selection:
  // nothing is reported when they already are.
  void setSelectedRows(const QList<qint64>& rows);
  qint64 ListIndex() const;            // first selected row, -1 for none
  void setListIndex(qint64 row);       // selects that row only; -1 clears
  QList<qint64> SelectedRows() const;  // ascending
  qint64 SelCount() const;
  void RemoveSelectedRows();
  // Opens the platform's in-place editor on a cell (types 3 and 4).
  void EditCell(qint64 row, qint64 column);
  bool isEditingCell() const;
  // Stores what the open in-place editor holds in its cell and closes it,
  // as leaving the cell does; nothing when no cell is being edited. A
  // holder calls it before it reads the cells on a command that leaves the
  // editor open (a button that takes no focus, Return sent to the default
  // button): otherwise the text typed last is not in the grid yet.
  void CommitCellEditing() { endCellEditing(); }
  qint64 RowFromXY(qint64 x, qint64 y) const;  // grid coordinates
  qint64 ColumnFromXY(qint64 x, qint64 y) const;
  qint64 ScrollPosition() const;
  qint64 ScrollPositionX() const;
  // The rectangle of a cell in the grid's own coordinates.
  QRect cellRect(qint64 row, qint64 column) const;

  // ------------------------------------- the utility module's list-box view
  // (so that Utilitaires' grid-geometry functions work on the grid)
  qint64 rowCount() const override { return RowCount(); }
  qint64 columnCount() const override { return ColumnCount(); }
  void setColumnCount(qint64 count) override;
  QString cellText(qint64 row, qint64 column) const override { return Cell(row, column); }
  void setCellText(qint64 row, qint64 column, const QString& text) override { setCell(row, column, text); }
  QVariant cellTag(qint64 row, qint64 column) const override { return CellTag(row, column); }
  void setCellTag(qint64 row, qint64 column, const QVariant& tag) override;
  // The type the cell is edited with: its own, else its column's.
  int cellType(qint64 row, qint64 column) const override { return CellType(row, column); }
  QString heading(qint64 column) const override { return Heading(column); }
  void setHeading(qint64 column, const QString& heading) override;
  QVariant columnTag(qint64 column) const override;
  void setColumnTag(qint64 column, const QVariant& tag) override;
  qint64 actualColumnWidth(qint64 column) const override { return ColumnActualWidth(column); }
  void setActualColumnWidth(qint64 column, qint64 width) override;
  bool isRowSelected(qint64 row) const override { return Selected(row); }
  void appendRow(const QString& firstCellText) override { AddRow({firstCellText}); }
  void removeRow(qint64 row) override { RemoveRow(row); }
  qint64 headerHeight() const override;
  QFont listFont() const override { return font(); }

  GridModel& gridModel() { return *mModel; }
  const GridModel& gridModel() const { return *mModel; }

  // --------------------------------------------- the grid's own operations
  virtual bool HandleActiveCellKeyDown(QWidget* editor, const QString& key);
  virtual bool EditCellConstructContextualMenu(QWidget* editor, std::vector<platform::MenuItem>& base, qint64 x,
                                               qint64 y);
  virtual bool EditCellContextualMenuAction(QWidget* editor, const platform::MenuItem& hitItem);
  virtual void StandardCopyListbox();
  virtual void StandardSelectAllListbox();

  virtual bool isComboBox(qint64 row, qint64 column);
  virtual void NotifyChange(qint64 row, qint64 column, const QString& text);
  virtual QVariant GetComboBoxKey() const;
  virtual QVariant GetComboBoxValue() const;
  virtual bool isPopupMenu(qint64 row, qint64 column);
  virtual QVariant GetPopupMenuKey() const;
  virtual QVariant GetPopupMenuValue() const;
  virtual void EnterEditCell(qint64 row, qint64 column);

  virtual void setCellTextColor(qint64 row, qint64 column, GridColor colour);
  virtual void setCellBackgroundColor(qint64 row, qint64 column, GridColor colour);
  virtual CellAttribut cellAttribut(qint64 row, qint64 column) const;
  virtual void setCellAttribut(qint64 row, qint64 column, const CellAttribut& value);
  virtual GridColor CellTextColor(qint64 row, qint64 column) const;
  virtual GridColor CellBackgroundColor(qint64 row, qint64 column) const;

  virtual bool EditNextCell(qint64 row, qint64 column);
  virtual bool isColumnEditable(qint64 column) const;
  virtual QString typeColumnEditable(qint64 column) const;
  virtual void SetEditableColumns(const QString& codes);
  virtual bool hasEditableColumns() const;
  virtual qint64 LeftOfColumn(qint64 column) const;

  virtual void setColumnBackgroundColor(qint64 column, GridColor colour);
  virtual std::vector<GridColor> ColumnBackgroundColor(qint64 column) const;
  virtual void ClearAllCellAttributes();
  virtual void ClearColumnCellAttributes(qint64 column);
  virtual void ClearRowCellAttributes(qint64 row);

  virtual bool isCellSelected(qint64 row, qint64 column) const;
  virtual void RemoveSelectedCell(qint64 row, qint64 column);
  virtual void AppendSelectedCell(qint64 row, qint64 column);
  virtual void ClearSelectedCells();
  virtual QPoint MinimumSelectedCell() const;
  void ShiftSelectCell(qint64 row, qint64 column);

  // Focus as the window base asks for it (the grid or one of its cells).
  // hasFocus hides QWidget's: it answers the grid's own flag.
  virtual bool hasFocus() const { return mFocus; }
  Utilitaires::CellCoordinates GetFocusedCell() const override { return mFocusedCell; }
  // Spreads the clipboard's Tab/line text over the grid from the cell on,
  // appending the rows the lines need.
  void HandlePasteArray(const Utilitaires::CellCoordinates& cell) override;
  bool hasFocusForPaste() const override { return mFocus; }
  bool canPasteMultipleRowColumns() const override { return mCanPasteMultipleRowColumns; }
  virtual void LockDrawings() { mLockDrawings = true; }
  virtual void UnLockDrawings();
  // The lines and cells of pasted text: CR LF between lines when the text
  // holds one, else CR, else LF; Tab between cells; one trailing line end
  // does not make an empty last line.
  static std::vector<QStringList> splitPastedText(const QString& text);

  void CloseEmbeddedContainers();

  // ------------------------------------------------------------ printing
  // Report-row marks, always on the row that is last at the time of the call.
  virtual void AddGreyRow(qint64 row);  // -1: the last row
  virtual void RemoveGreyRows();
  virtual void AddSeparator(qint64 firstColumn);
  virtual void BoldLastLine(bool bold);
  virtual void VerticalColumnsLastLine(bool on, qint64 firstColumn);
  // The page set-up dialog on the grid's own printer set-up; a confirmed
  // set-up is kept as text in mPrinterSetupString.
  virtual void PageSetUpListBox(bool landscape);
  // Prints every row as a ruled table. With a painter, on it (its device's
  // units are the page's, its pages turn when it is a paged device); without
  // one, on the printer the print dialog gives, in points.
  virtual void PrintListbox(QPainter* g, bool landscape, bool fitToPageWidth);
  virtual qint64 GetPrintRowHeight();
  virtual qint64 GetPrintHeaderHeight();
  // The text form of a printer set-up (Utilitaires::pageSetupString).
  static QString pageSetupString(const QPrinter& printer);

  // ------------------------------------------------------------ reports
  // Replaces the rows by the records of rs (positioned on its first record),
  // one text per column by its type, with the group breaks and aggregates
  // of aggregateColumns, rupturesColumns and showGrandTotal. storeCellTags
  // keeps each raw value as its cell's tag; rowTagField (1-based, 0 none)
  // names the column whose integer becomes each data row's tag.
  virtual void PopulateListbox(RecordSet* rs, bool autoSize, bool storeCellTags, qint64 rowTagField);
  // The heading line and every row to a delimited text file; no path: a new
  // "ExportList <digits>.<ext>" on the Desktop. An empty eol means CR LF.
  // True when the whole file was written; a file that could not be opened,
  // written or put in place is reported (an earlier file of the same name
  // is then kept whole) and answers false.
  virtual bool ExportFile(const QString& filePath, qint64 type, const QString& eol, bool upperHeadings,
                          bool plainHeadings);
  // Every row, Tab between cells, LF between rows, none after the last;
  // withRowCount puts the row count on a first line of its own.
  virtual QString ToText(bool withRowCount) const;
  // Each column as wide as its heading and the widest of its cells shown
  // (GridDecisions::shownCellLine), a cell counting for 1000 pixels at most.
  virtual void AutoSizeColumns();
  // Widens each column whose cells in rows first..last need more room
  // than its width gives, measured as AutoSizeColumns measures them, to at
  // most maxWidth; no column is made narrower. Rows read after the widths
  // were set are shown whole where they can be.
  void WidenColumnsToRows(qint64 first, qint64 last, qint64 maxWidth);
  // The width of a column for a total width (-1: the grid's own) from the
  // column-widths setting and the holder's ColumnPrintWidth.
  virtual qint64 WidthOfColumn(qint64 column, qint64 totalWidth);
  virtual void ConvertEncodingsForMySQL(qint64 column);
  // The folder of exports without a file (tests point it elsewhere; empty:
  // the user's Desktop).
  static void overrideDesktopFolder(const QString& folder);
  static QString desktopFolder();
  // The text of a value of a record-set column for its type code.
  static QString cellTextForType(RecordSet& rs, int column1, int type);

  // ---------------------------------------------------- menu handlers
  // Bound by name for the grid as a focused control: "EditCopy",
  // "EditSelectAll", "EditionDeleteRecord"; its enabler sets up the delete
  // item and enables Copy and Select All.
  bool EditCopy();
  bool EditSelectAll();
  bool EditionDeleteRecord();
  // The deletion policy "QRXDeleteRecordAction" when the preference exists
  // (record lists follow it too); none without a preference store.
  static std::optional<qint64> DeletePreference();
  // Sets up the delete item, then raises EnableMenuItems to the holder.
  void EnableMenuItems(GridMenuItem& deleteItem);

  // --------------------------------- platform events the grid handles
  // The Qt layer calls these; they are public so that a holder that routes
  // events of its own (a contextual menu, an embedded editor) reaches them.
  void handleOpen();
  bool handleMouseDown(qint64 x, qint64 y);
  bool handleCellClick(qint64 row, qint64 column, qint64 x, qint64 y);
  void handleMouseMove(qint64 x, qint64 y);
  void handleCellGotFocus(qint64 row, qint64 column);
  void handleCellLostFocus(qint64 row, qint64 column);
  void handleCellAction(qint64 row, qint64 column);
  void handleGotFocus();
  void handleLostFocus();
  bool handleCellKeyDown(qint64 row, qint64 column, const QString& key);
  bool handleSortColumn(qint64 column);
  // The sorted column and order, and the heading's indicator showing them.
  void markSorted(qint64 column, Qt::SortOrder order);
  bool handleMouseWheel(qint64 x, qint64 y, qint64 deltaX, qint64 deltaY);
  void handleMouseDrag(qint64 x, qint64 y);
  // A selected row moved past the start distance: DragRow, then the drag
  // runs (platform::runDrag) when the holder filled it or the grid reorders
  // its rows. True when a drag ran.
  bool handleDragRow(qint64 row);
  // The contextual menu asked for at (x, y), shown at globalPos. True when
  // an item was chosen (and handed to the holder).
  bool handleContextualMenu(qint64 x, qint64 y, const QPoint& globalPos);
  // The heading's sort indicator: the column and its order, -1 for none.
  qint64 SortedColumn() const { return mSortColumn; }
  Qt::SortOrder ColumnSortDirection() const { return mSortOrder; }
  // Sorts the rows by a column in that order as a heading click would,
  // indicator included, without asking the holder (for a holder that
  // filled the grid and wants it shown sorted).
  void SortByColumn(qint64 column, Qt::SortOrder order);
  bool handleKeyDown(const QString& key);
  void handleDoubleClick();
  bool isOpen() const { return mOpened; }

  // The platform key text of a Qt key event: chr(9) Tab, chr(13) Return,
  // chr(27) Escape, 28-31 the arrows, 8 Backspace, 127 Delete, else its text.
  static QString keyText(const QKeyEvent& event);

protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  using QTableView::edit;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  // Painting of one cell, called by the delegate.
  void paintCell(QPainter& painter, const QRect& rect, qint64 row, qint64 column, bool rowSelected);
  bool paintCellBackground(QPainter& painter, const QRect& rect, qint64 row, qint64 column);
  bool paintCellText(QPainter& painter, const QRect& rect, qint64 row, qint64 column, bool rowSelected);
  void UpdateShowContentofCellinHelptag(const QFontMetrics& metrics, int width, qint64 row, qint64 column);
  GridColor systemSelectionColour() const;

private:
  bool isGreyRow(qint64 row) const;
  mutable QList<qint64> mGreyRowsSeen;  // shares tGreyRows' data until it changes
  mutable QSet<qint64> mGreyRowSet;
  void printPages(QPainter& g, double pageWidth, double pageHeight, bool fitToPageWidth);
  void printHeading(QPainter& g, double hf, qint64 headerHeight, double pageHeight, qint64 footerHeight);
  void printLine(QPainter& g, qint64 row, double hf, qint64 lineHeight);
  QString PopulateLBValueToRupture(const QString& value, const QString& code) const;
  void PopulateListboxRunningSums(qint64 column, RecordSet& rs);
  void PopulateListboxRupture(const QString& breakText);
  void PopulateListboxGrandTotal();
  void prepareBreaks(RecordSet& rs, qint64 columns);
  QString aggregateText(qint64 column, bool total) const;
  qint64 mBreakRows = 0;
  qint64 mShownColumns = 0;

  void bindMenuCommands();
  bool inside(const QWidget* widget) const;
  void onFocusChanged(QWidget* old, QWidget* now);
  void routePress(QMouseEvent* event, bool qtDoubleClick);
  void placeEditor(InCellEditor* editor, qint64 row, qint64 column);
  void applyColumnWidths();
  void endCellEditing();
  bool editorKey(QWidget* editor, QKeyEvent* event);
  // Paste into the open single-line editor of a text holding a line end:
  // the editor closes without writing what it held and the lines go down
  // the column from its cell (HandlePasteArray, the holder first), never
  // joined into one line. False (the editor's own paste) otherwise.
  bool pasteLinesIntoEditor(QWidget* editor);
  QModelIndex cellIndex(qint64 row, qint64 column) const;
  bool mouseOverCutHeading(qint64 x, qint64 y, qint64* column) const;
  bool overInCellEditor(const QPoint& inViewport) const;
  bool headerEvent(QEvent* event);
  // Drags (CommonListBox_drag.cpp).
  static quint64 newDragSerial();
  void updateDragAndDrop();
  bool routeDragEvent(QEvent* event, const QPoint& inGrid);
  void routeOwnRowDrag(QDropEvent& drop, const QPoint& inGrid);
  void routeHolderDrag(QDropEvent& drop, const QPoint& inGrid);
  Utilitaires::CellCoordinates cellAtGridPoint(const QPoint& inGrid) const;
  void markOwnRows(QMimeData& data) const;
  bool isOwnRowDrag(const QMimeData& data) const;
  qint64 reorderInsertionAt(const QPoint& inGrid) const;
  void reorderDroppedRows(qint64 insertion);
  QPixmap rowDragPicture(qint64 row, QPoint* hotSpot) const;
  void setDropIndicator(qint64 insertion);

  CommonListBoxOwner* mOwner = nullptr;
  CommonListBoxOwner mNoOwner;  // answers every event as unhandled
  CommonListBoxOwner& holder() { return mOwner ? *mOwner : mNoOwner; }

  GridModel* mModel = nullptr;
  GridDelegate* mDelegate = nullptr;
  QString mColumnWidths;
  int mGridLinesVertical = GridCodes::BorderDefault;
  int mGridLinesHorizontal = GridCodes::BorderDefault;
  bool mEnableDrag = false;
  bool mEnableDragReorder = false;
  GridDropTypes mDropTypes;
  const quint64 mDragSerial = newDragSerial();  // names the grid in its own row drags
  bool mDragTaken = false;                      // the drag over the grid was entered and accepted
  bool mDropRefusedHere = false;                // the holder's last DragOver refused a drop there
  qint64 mDropInsertion = -1;                   // where a reorder drop would put the rows; -1: none
  bool mOpened = false;
  bool mPressConsumed = false;
  bool mPressClaimed = false;  // the holder's MouseDown took the press: its moves go to MouseDrag
  qint64 mPressRow = -1;       // the row of the last press left to the view
  QPoint mPressPoint;          // and where it was, in the viewport
  QPersistentModelIndex mEditingIndex;
  QPointer<QWidget> mCellEditor;
  qint64 mSortColumn = -1;
  Qt::SortOrder mSortOrder = Qt::AscendingOrder;
  bool mQuietSelection = false;  // programmatic selection changes are not reported
};
