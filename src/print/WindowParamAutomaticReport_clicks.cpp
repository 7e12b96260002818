// The automatic report window's clicks in its grid: the cell selection, the
// double click that opens a cell's prompt, and the cells' menus with their
// commands (titles, formats and footers, footer flags, deleting a column,
// invisible columns and rows). See WindowParamAutomaticReport.h.
#include "print/WindowParamAutomaticReport.h"

#include "appbase/Alerts.h"
#include "grid/CommonListBox.h"
#include "platform/Services.h"
#include "print/ReportGridDecisions.h"
#include "util/GridGeometry.h"

#include <QCursor>
#include <QScopeGuard>

bool WindowParamAutomaticReport::ListReport_CellClick(qint64 row, qint64 column, qint64, qint64) {
  CommonListBox* grid = ListReport();
  mLastLRRowClick = row;
  mLastLRColumnClick = column;
  const qint64 now = platform::clock().ticks();
  // Only the ticks tell a double click: the click before may have been on
  // any cell, and may have been contextual.
  if (qrxprint::isReportDoubleClick(mClickRecorded, now, mLastClickTime, platform::clock().doubleClickTicks())) {
    LRDoubleClick();
    mLastClickTime = platform::clock().ticks();
    return true;
  }
  mLastClickTime = now;
  mClickRecorded = true;
  LRSelectedCells = qrxprint::clickedCells(row, column, grid->ColumnCount());
  redrawReport();
  const bool contextual = mContextualClick || platform::keys().controlDown();
  if (!contextual) return true;
  const std::vector<platform::MenuItem> menu = qrxprint::reportCellMenu(row, column, grid->ColumnCount());
  if (menu.empty()) return true;
  if (const std::optional<platform::MenuItem> chosen = platform::popupMenus().choose(menu, QCursor::pos(), grid))
    runCellCommand(chosen->text, row, column);
  return true;
}

void WindowParamAutomaticReport::LRDoubleClick() {
  const qint64 row = mLastLRRowClick;
  const qint64 column = mLastLRColumnClick;
  if (column <= 0) return;
  const QString text = ListReport()->Cell(row, column);
  if (row == kHeaderRow || row == kFooterRow)
    ChangeLRValue(text, row, column, kLRChangevalue());
  else if (row == kBodyRow)
    ChangeLRValue(text, row, column, kLRFormat());
}

QString WindowParamAutomaticReport::ChangeLRValue(const QString& value, qint64 row, qint64 column,
                                                  const QString& prompt) {
  const QString answer = Utilitaires::Demander(prompt, value, false);
  if (!answer.isEmpty()) ListReport()->setCell(row, column, answer);
  return answer;
}

// The chosen item is told by its text, as the menu carries no tags.
void WindowParamAutomaticReport::runCellCommand(const QString& command, qint64 row, qint64 column) {
  CommonListBox* grid = ListReport();
  const auto is = [&command](const QString& text) { return command.compare(text, Qt::CaseInsensitive) == 0; };
  if (is(kLRInvisibleRow())) {
    if (row >= 0 && row < LRRowIsInvisible.size()) LRRowIsInvisible[row] = !LRRowIsInvisible.at(row);
    redrawReport();
    return;
  }
  if (column < 1 || column >= grid->ColumnCount()) return;
  const std::pair<QString, bool LRPiedProperties::*> flags[] = {
      {kLRSum(), &LRPiedProperties::sum},         {kLRMean(), &LRPiedProperties::mean},
      {kLRCount(), &LRPiedProperties::count},     {kLRMinimum(), &LRPiedProperties::minimum},
      {kLRMaximum(), &LRPiedProperties::maximum},
  };
  for (const auto& [text, flag] : flags) {
    if (!is(text)) continue;
    // A tag that holds no flags reads as none set; the whole value goes back.
    LRPiedProperties footer = LRPiedProperties::fromTag(grid->CellTag(kFooterRow, column));
    footer.*flag = !(footer.*flag);
    grid->setCellTag(kFooterRow, column, footer.toTag());
    return;
  }
  if (is(kLRChangevalue())) {
    ChangeLRValue(grid->Cell(row, column), row, column, kLRChangevalue());
  } else if (is(kLRFormat())) {
    ChangeLRValue(grid->Cell(kBodyRow, column), kBodyRow, column, kLRFormat());
  } else if (is(kLRDeleteColumn())) {
    Utilitaires::DeleteColumn(grid, column);
    if (column - 1 < LRColumnIsInvisible.size()) LRColumnIsInvisible.removeAt(column - 1);
  } else if (is(kLRInvisible())) {
    if (column - 1 < LRColumnIsInvisible.size()) LRColumnIsInvisible[column - 1] = !LRColumnIsInvisible.at(column - 1);
    redrawReport();
  }
}

// ------------------------------------------------------------ grid's events

bool WindowParamAutomaticReport::CellClick(CommonListBox&, qint64 row, qint64 column, qint64 x, qint64 y) {
  return ListReport_CellClick(row, column, x, y);
}

bool WindowParamAutomaticReport::ConstructContextualMenu(CommonListBox& grid, std::vector<platform::MenuItem>&,
                                                         qint64 x, qint64 y) {
  const qint64 row = grid.RowFromXY(x, y);
  const qint64 column = grid.ColumnFromXY(x, y);
  if (row < 0 || column < 0) return false;
  // The view's own press handling may have selected the row: the grid shows
  // this window's cell selection only.
  grid.clearSelection();
  mContextualClick = true;
  const auto ended = qScopeGuard([this] { mContextualClick = false; });
  ListReport_CellClick(row, column, x, y);
  return true;
}
