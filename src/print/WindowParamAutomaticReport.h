// WindowParamAutomaticReport: the automatic report set-up window that
// "Automatic Report…" opens over a record list. On the left the field tree
// (ListFields: the start table's fields, a field leading to another table a
// folder); on the right the report grid (ListReport), whose columns after
// the caption column are the report's columns, keyed "[table]field", and
// whose three rows hold each column's printed title (header), its format
// (body) and its footer, the footer's flags held in the footer cell's tag
// (LRPiedProperties); above and below the grid the texts for the top and
// the bottom of the page. One window per report; nothing of it is stored.
//
// The window is a designed window (automaticReportDesign, built by the
// designed windows' builder with the controls' locks); three splitters
// share its space. Opening it reads the schema model and the list's counts
// only, never a record. The class is split by concern:
// WindowParamAutomaticReport.cpp (construction, title, layout, model,
// AppendColumn, Cancel), then the field tree, the grid, the cell commands
// and printing in files of their own (WindowParamAutomaticReport_tree.cpp,
// _grid.cpp, _clicks.cpp, _print.cpp); the grid's decisions are plain
// functions in print/ReportGridDecisions.h.
#pragma once

#include "appbase/PositionSavingWindow.h"
#include "export/LinkedFieldTree.h"
#include "grid/CommonListBoxOwner.h"
#include "platform/Localization.h"
#include "windows/DesignLayout.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class CCQRXList;
class CommonListBox;
class QMimeData;
class QLabel;
class QPrinter;
class QPushButton;
class QRXTextArea;
class QRXWindowSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class RecordSet;

namespace qrxprint {
class PrintProgress;
class ReportPage;
}  // namespace qrxprint

// The flags of a report column's footer, in this byte order. A footer
// cell's tag holds them as five bytes, each 0 or 1.
struct LRPiedProperties {
  bool sum = false;
  bool mean = false;
  bool count = false;
  bool minimum = false;
  bool maximum = false;

  QVariant toTag() const;
  // The flags of a tag; all false for a tag that holds no five bytes.
  static LRPiedProperties fromTag(const QVariant& tag);
  bool operator==(const LRPiedProperties&) const = default;
};

class WindowParamAutomaticReport : public PositionSavingWindow, public CommonListBoxOwner {
  Q_OBJECT
public:
  QRX_TEXT(WindowParamAutomaticReport, kAutomaticReportWindowTitle, "Automatic Report Setup");
  QRX_TEXT(WindowParamAutomaticReport, kAutomaticReportWindowFieldListHeading, "Choose Field :");
  QRX_TEXT(WindowParamAutomaticReport, kFromTable, "from table ");
  QRX_TEXT(WindowParamAutomaticReport, kRecordSingular, " Record");
  QRX_TEXT(WindowParamAutomaticReport, kRecordPlural, " Records");
  QRX_TEXT(WindowParamAutomaticReport, kNoRecord, "No");
  QRX_TEXT(WindowParamAutomaticReport, kPrint, "Print\u2026");
  QRX_TEXT(WindowParamAutomaticReport, kPageSetup, "Page Setup\u2026");
  QRX_TEXT(WindowParamAutomaticReport, kSave, "Save\u2026");
  QRX_TEXT(WindowParamAutomaticReport, kOpen, "Open\u2026");
  QRX_TEXT(WindowParamAutomaticReport, kExport, "Export\u2026");
  QRX_TEXT(WindowParamAutomaticReport, kTopOfPage, "Top of Page");
  QRX_TEXT(WindowParamAutomaticReport, kBottomOfPage, "Bottom of Page");
  QRX_TEXT(WindowParamAutomaticReport, kLRChangevalue, "Change Value\u2026");
  QRX_TEXT(WindowParamAutomaticReport, kLRFormat, "Format\u2026");
  QRX_TEXT(WindowParamAutomaticReport, kLRSum, "Sum");
  QRX_TEXT(WindowParamAutomaticReport, kLRMean, "Mean");
  QRX_TEXT(WindowParamAutomaticReport, kLRCount, "Count");
  QRX_TEXT(WindowParamAutomaticReport, kLRMinimum, "Minimum");
  QRX_TEXT(WindowParamAutomaticReport, kLRMaximum, "Maximum");
  QRX_TEXT(WindowParamAutomaticReport, kLRDeleteColumn, "Delete Column\u2026");
  QRX_TEXT(WindowParamAutomaticReport, kLRInvisible, "Invisible Column");
  QRX_TEXT(WindowParamAutomaticReport, kLRInvisibleRow, "Invisible Row");
  QRX_TEXT(WindowParamAutomaticReport, kReportColumnRefused, "This report column cannot be printed: ");

  static constexpr int kWidth = 862;
  static constexpr int kHeight = 568;
  // The report grid's rows.
  static constexpr qint64 kHeaderRow = 0;
  static constexpr qint64 kBodyRow = 1;
  static constexpr qint64 kFooterRow = 2;
  // The caption column's width expression and a report column's.
  static constexpr char kCaptionColumnWidths[] = "100,";
  static constexpr char kReportColumnWidth[] = "150";

  // Keeps the database index, the start table (as the caller names it,
  // alias included) and the list first, builds the window, fills the
  // field tree and composes the title. The caller shows it.
  WindowParamAutomaticReport(qint64 databaseIndex, const QString& table, CCQRXList* list, QWidget* parent = nullptr);
  ~WindowParamAutomaticReport() override;

  // Adds one report column at the right: its key is the text when it holds
  // a "]", else "[" + the start table + "]" + text; the key is its heading
  // and its printed title; body and footer texts empty, footer flags all
  // false, width 150, not invisible. Neither the key's form nor duplicates
  // are checked.
  void AppendColumn(const QString& text);

  // The list's working number of rows, read anew at each call; -1 without
  // a list (or once the list is closed).
  qint64 NumberOfRowsToPrint() const;

  // The window's layout table, in tab order.
  static std::vector<qrxwindows::ControlRecord> automaticReportDesign();

  // ---- the report model
  QStringList ExpandableRows;  // keys of the tree's folder rows
  QStringList ExpandedRows;    // keys of the tree's expanded rows
  qint64 mDBIndex = 1;
  QString startTable;
  bool exchange_done = false;
  QList<QPoint> LRSelectedCells;    // x: row, y: column
  QList<bool> LRColumnIsInvisible;  // entry k: report column k + 1
  std::shared_ptr<QPrinter> mPageSetup;
  QString mPrinterSettings;
  qint64 mLastLRRowClick = 0;
  qint64 mLastLRColumnClick = 0;
  qint64 mLastClickTime = 0;
  QList<bool> LRRowIsInvisible;  // entry r: grid row r
  QPointer<CCQRXList> mCCQRXList;

  // ---- the controls, by their names
  QTreeWidget* ListFields() const;
  CommonListBox* ListReport() const;
  QRXTextArea* TAHeading() const;
  QRXTextArea* TABeading() const;
  QLabel* LabelTopPage() const;
  QLabel* LabelBottomPage() const;
  QRXWindowSplitter* QRXWindowSplitter1() const;
  QRXWindowSplitter* QRXWindowSplitter2() const;
  QRXWindowSplitter* QRXWindowSplitter3() const;
  QPushButton* BtnCancel() const;
  QPushButton* BtnPrint() const;
  QPushButton* BtnSave() const;
  QPushButton* BtnOpen() const;
  QPushButton* BtnExport() const;
  QPushButton* BtnPageSetup() const;

  // The key of a tree row's field: "[" + its table + "]" + its column.
  static QString fieldKey(const QTreeWidgetItem& row);

  // ---- handlers
  void BtnCancel_Action();

  // ---- the field tree (WindowParamAutomaticReport_tree.cpp). The rows and
  // the two bookkeeping lists follow the plain tree of linked fields
  // (export/LinkedFieldTree.h): opening a folder adds the fields of the
  // tables its many-to-one and one-to-one links reach, closing it removes
  // them. ExpandableRows and ExpandedRows mirror its lists.
  void ListFields_ExpandRow(QTreeWidgetItem* row);
  void ListFields_CollapseRow(QTreeWidgetItem* row);
  // The current row's text, unchanged, becomes the last report column.
  void ListFields_DoubleClick();
  // Runs a drag of the selected rows (see print/FieldDrag.h); false when
  // none starts (no selected row, no picture).
  bool ListFields_DragRow();
  bool isTableFieldExpandable(const QString& key) const;
  bool isTableFieldExpanded(const QString& key) const;

  // ---- the report grid (WindowParamAutomaticReport_grid.cpp). Field drags
  // from the tree append their fields; a drag of a column's heading
  // exchanges it (texts, footer flags, invisible mark) with the column at
  // each boundary it reaches; the heading
  // never sorts; cells paint the invisible marks, the selection and the
  // footer flags. x and y are the grid's own coordinates.
  void ListReport_Open(CommonListBox& grid);
  // True refuses: only drags with a "FILD" item enter, and this window's
  // own column drag.
  bool ListReport_DragEnter(CommonListBox& grid, const QMimeData& data, Qt::DropAction action);
  bool ListReport_DragOver(CommonListBox& grid, qint64 x, qint64 y, const QMimeData& data, Qt::DropAction action);
  void ListReport_DropObject(CommonListBox& grid, const QMimeData& data, Qt::DropAction action);
  bool ListReport_SortColumn(CommonListBox& grid, qint64 column);
  // True claims a press on a heading (off its boundaries), whose moves then
  // start a column drag in ListReport_MouseDrag.
  bool ListReport_MouseDown(CommonListBox& grid, qint64 x, qint64 y);
  void ListReport_MouseDrag(CommonListBox& grid, qint64 x, qint64 y);
  bool ListReport_CellBackgroundPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column);
  void ListReport_LostFocus(CommonListBox& grid);
  bool isLRCellSelected(qint64 row, qint64 column) const;

  // ---- clicks and cell commands (WindowParamAutomaticReport_clicks.cpp).
  // Every click on a cell: a double click (by the clock's ticks alone)
  // opens the cell's prompt, else the click selects the cell (the whole row
  // from the caption column) and a contextual click pops up the cell's
  // menu. Always handled (true).
  bool ListReport_CellClick(qint64 row, qint64 column, qint64 x, qint64 y);
  void LRDoubleClick();
  // The prompt's answer becomes the cell's text unless it is empty.
  QString ChangeLRValue(const QString& value, qint64 row, qint64 column, const QString& prompt);

  // ---- the grid's events
  void Open(CommonListBox& grid) override;
  bool DragEnter(CommonListBox& grid, const QMimeData& data, Qt::DropAction action) override;
  bool DragOver(CommonListBox& grid, qint64 x, qint64 y, qint64 row, qint64 column, const QMimeData& data,
                Qt::DropAction action) override;
  void DropObject(CommonListBox& grid, qint64 x, qint64 y, qint64 row, qint64 column, const QMimeData& data,
                  Qt::DropAction action) override;
  bool SortColumn(CommonListBox& grid, qint64 column) override;
  bool MouseDown(CommonListBox& grid, qint64 x, qint64 y) override;
  void MouseDrag(CommonListBox& grid, qint64 x, qint64 y) override;
  bool CellBackgroundPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column) override;
  void LostFocus(CommonListBox& grid) override;
  bool CellClick(CommonListBox& grid, qint64 row, qint64 column, qint64 x, qint64 y) override;
  // A secondary click on a cell is a contextual cell click; the grid's own
  // menu stays empty.
  bool ConstructContextualMenu(CommonListBox& grid, std::vector<platform::MenuItem>& base, qint64 x, qint64 y) override;

  // ---- printing (WindowParamAutomaticReport_print.cpp). One line per
  // working row of the list, in the list's order, in columns of equal width
  // under a grey band of bold titles, with column lines and a rule above the
  // bottom margin; the sums the footers ask for in a totals row at the end.
  void BtnPageSetup_Action();
  // Prints with the progress window; a file printed to is whole under its
  // name, or not there (PrintProgress.h).
  void BtnPrint_Action();
  // A report printing stops after its page, ends its file, and then lets
  // the quit go on; the quit waits for it.
  bool MayQuit() override;
  bool isPrinting() const { return mPrinting; }
  // Prints the whole report on the surface. Rows are read in statements of
  // at most 1,000 ids and drawn as they arrive; it stops after the list's
  // working number of rows or at the end of the results.
  void DoPrint(qrxprint::ReportPage& g);
  void DoPrintHeader(qrxprint::ReportPage& g, double y);
  // values: report column k's text at index k - 1.
  void DoPrintBody(qrxprint::ReportPage& g, double top, double bottom, const QStringList& values);
  void DoPrintFooter(qrxprint::ReportPage& g, double y);
  // The totals row whose top is at top: a rule, then "∑ " and the total in
  // bold in the slot of each report column with a total (totals: report
  // column k's at index k - 1, a null text for none).
  void DoPrintTotals(qrxprint::ReportPage& g, double top, const QStringList& totals);
  void DoPrintLines(qrxprint::ReportPage& g, double top, double bottom);

protected:
  // Escape presses Cancel.
  void keyPressEvent(QKeyEvent* event) override;

private:
  // The window's opening: the tree's first level and a fresh page setup.
  void OpenReport();
  void configureControls();
  void attachSplitters();
  QString composedTitle() const;
  // The start table's name in the schema model (its first word).
  QString realStartTable() const;

  // The tree's first level, from mFieldTree; its signals.
  void fillFieldTree();
  void connectFieldTree();
  // A shown row's place in mFieldTree (its place among the shown rows).
  int fieldTreeIndex(const QTreeWidgetItem* row) const;
  void mirrorTreeLists();

  // The report columns' keys, grid order; their number.
  QStringList reportColumnKeys() const;
  qint64 reportColumnCount() const;
  // Whether each report column's footer asks for a sum, grid order.
  std::vector<bool> summedColumns() const;
  // The list's selected ids in the list's order.
  std::vector<qint64> selectedIdsInListOrder() const;
  // Hands each result row's report values, as the database gives them as
  // text (ReportQuery.h), to drawRow until it answers false or the rows
  // end; false after an alert (a refused key, an unknown table, a failed
  // statement). *amounts is set, before any row, to whether each report
  // column holds amounts (qrxprint::ReportColumns), grid order; empty when
  // a key is refused.
  bool readReportRows(const std::function<bool(const QStringList&)>& drawRow, std::vector<bool>* amounts);

  qrxexport::LinkedFieldTree mFieldTree;

  // The grid's clicks and drags (_grid.cpp, _clicks.cpp).
  void redrawReport();
  // Exchanges two report columns with everything that belongs to them.
  void exchangeReportColumns(CommonListBox& grid, qint64 a, qint64 b);
  void runCellCommand(const QString& command, qint64 row, qint64 column);
  bool mColumnDragRunning = false;                    // this window's column drag is under way
  bool mPrinting = false;                             // Print is under way
  bool mQuitWhenPrinted = false;                      // a quit asked while it printed
  qrxprint::PrintProgress* mPrintProgress = nullptr;  // the print's, while it prints
  bool mContextualClick = false;                      // the click being handled is a secondary click
  bool mClickRecorded = false;                        // a click came before: mLastClickTime holds its ticks
};
