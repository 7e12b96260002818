// The automatic report window's Page Setup and Print buttons and the print
// itself (see WindowParamAutomaticReport.h).
//
// Page geometry, in page units (points on a printer): the header band runs
// from y = 20 to 40, rows are 20 high with their baseline at the row's
// bottom, the rule at H - 20; R = (H - 60) / 20 rows per page, at least
// one; n report columns of width C = W / n each.
//
// The rows are the list's working rows at the moment Print is pressed: its
// selected rows, else every row of its current filter. Selected ids are
// read from the list's selection page by page and sent in statements of at
// most 1,000 ids; the whole filter is one statement over the selection's
// key sub-select. Each result is read in blocks and drawn as it arrives, so
// neither the ids nor the rows of a long list (or of a join that multiplies
// them) are held at once. Rows print in the list's order: every statement
// ends with the list's sort, and selected ids go out in the order of their
// places in the list, so that statement after statement continues it.
//
// A column of amounts (a currency or decimal field) prints each value as
// the record lists show it in the user's locale (QRXAmountText: "1.234,50"
// in German); other values print as the database gives them as text.
//
// A column whose footer asks for a sum gets its total, in bold under a
// rule, in the row place after the last row (on a new page when the last
// page is full): the exact sum of the column's values as the database gave
// them (ReportTotals.h), an amount column's written as its values are.
#include "print/WindowParamAutomaticReport.h"

#include "appbase/Alerts.h"
#include "appbase/MenuModel.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "list/ListNaming.h"
#include "platform/Services.h"
#include "print/PrintProgress.h"
#include "print/ReportGridDecisions.h"
#include "print/ReportPage.h"
#include "print/ReportQuery.h"
#include "print/ReportTotals.h"
#include "records/QRXDatabaseModule.h"
#include "records/QRXSelection.h"
#include "records/ValueFormats.h"
#include "util/PrinterSetup.h"

#include <QApplication>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <cmath>

using qrxprint::ReportPage;

namespace {

constexpr double kTopMargin = 40;
constexpr double kBottomMargin = 20;
constexpr double kRowHeight = 20;
const QColor kHeaderColour(246, 246, 246);

qint64 rowsPerPage(double height) {
  const auto rows = static_cast<qint64>(std::trunc((height - kTopMargin - kBottomMargin) / kRowHeight));
  // A page too short for one row still takes one.
  return std::max<qint64>(rows, 1);
}

double columnWidth(double width, qint64 columns) {
  return columns > 0 ? std::trunc(width / static_cast<double>(columns)) : 0;
}

}  // namespace

// ----------------------------------------------------------------- buttons

void WindowParamAutomaticReport::BtnPageSetup_Action() {
  if (!mPageSetup) return;
  // The setup object itself carries the confirmed settings from one setup
  // to the next; the text is kept beside it.
  if (platform::printing().pageSetup(*mPageSetup, nullptr))
    mPrinterSettings = Utilitaires::pageSetupString(*mPageSetup);
}

void WindowParamAutomaticReport::BtnPrint_Action() {
  if (!mPageSetup || !mCCQRXList || mPrinting) return;
  // The job takes the window's page format; what the printer dialog sets
  // (printer, copies, output file) stays with the job.
  QPrinter job(QPrinter::HighResolution);
  job.setPrinterName(mPageSetup->printerName());
  job.setPageLayout(mPageSetup->pageLayout());
  if (!platform::printing().printDialog(job, this)) return;
  {
    // A file takes its name once whole: the pages printed, all of them or
    // those done before a Stop.
    qrxprint::PrintFile file(job);
    qrxprint::PainterReportPage page(job);
    if (!page.active()) return;
    const QPointer<WindowParamAutomaticReport> self(this);
    mPrinting = true;
    DoPrint(page);
    if (page.finish()) file.keep();
    if (!self) return;
    mPrinting = false;
  }
  // A quit asked while the report printed goes on now that it is done.
  if (mQuitWhenPrinted) {
    mQuitWhenPrinted = false;
    QTimer::singleShot(0, qApp, [] { MenuCommands::dispatch(QStringLiteral("FileQuit")); });
  }
}

bool WindowParamAutomaticReport::MayQuit() {
  if (!mPrinting) return true;
  // The print stops after its page and ends its file; the quit follows.
  if (mPrintProgress) mPrintProgress->stop();
  mQuitWhenPrinted = true;
  return false;
}

// ------------------------------------------------------------------- print

QStringList WindowParamAutomaticReport::reportColumnKeys() const {
  QStringList keys;
  const CommonListBox* grid = ListReport();
  for (qint64 c = 1; c < grid->ColumnCount(); ++c) keys << grid->Heading(c);
  return keys;
}

qint64 WindowParamAutomaticReport::reportColumnCount() const { return ListReport()->ColumnCount() - 1; }

std::vector<bool> WindowParamAutomaticReport::summedColumns() const {
  const CommonListBox* grid = ListReport();
  std::vector<bool> summed;
  for (qint64 c = 1; c < grid->ColumnCount(); ++c)
    summed.push_back(LRPiedProperties::fromTag(grid->CellTag(kFooterRow, c)).sum);
  return summed;
}

void WindowParamAutomaticReport::DoPrint(ReportPage& g) {
  if (!mCCQRXList) return;
  double height = g.height();
  const qint64 perPage = rowsPerPage(height);
  // The pages as counted now: the rows, and the totals' row when there is
  // one. The window shows the pages done and stops after a page.
  const qint64 n = NumberOfRowsToPrint();
  const std::vector<bool> summed = summedColumns();
  const bool totalled = std::find(summed.begin(), summed.end(), true) != summed.end();
  qrxprint::PrintProgress progress(std::max<qint64>(1, (n + (totalled ? 1 : 0) + perPage - 1) / perPage), this);
  mPrintProgress = &progress;
  const auto progressGone = qScopeGuard([this] { mPrintProgress = nullptr; });
  bool stopped = false;
  const auto frame = [&] {
    DoPrintHeader(g, kTopMargin);
    DoPrintLines(g, 20, height - kBottomMargin);
  };
  const auto newPage = [&] {
    DoPrintFooter(g, height - kBottomMargin);
    if (!g.nextPage()) return false;
    height = g.height();
    frame();
    return true;
  };
  frame();
  // Set by readReportRows before its first row; empty when a key is
  // refused (it then alerts and reads nothing).
  std::vector<bool> amounts;
  const auto holdsAmounts = [&](qsizetype k) { return k < qsizetype(amounts.size()) && amounts[size_t(k)]; };
  std::vector<qrxprint::ColumnSum> sums(summed.size());
  qint64 j = 0;
  bool pageRefused = false;
  QStringList shown;
  const bool read = readReportRows(
      [&](const QStringList& values) {
        if (j >= n) return false;
        ++j;
        shown = values;
        for (qsizetype k = 0; k < shown.size(); ++k)
          if (holdsAmounts(k)) shown[k] = QRXDatabaseModule::QRXAmountText(values[k]);
        const double y = kTopMargin + kRowHeight * static_cast<double>((j - 1) % perPage);
        DoPrintBody(g, y, y + kRowHeight, shown);
        for (qsizetype k = 0; k < values.size() && k < qsizetype(summed.size()); ++k)
          if (summed[size_t(k)]) sums[size_t(k)].add(values[k]);
        if (j % perPage != 0 || j >= n) return true;
        // A whole page: the last one when the user stops here.
        if (!progress.pageDone(j / perPage)) {
          stopped = true;
          return false;
        }
        if (!newPage()) {
          pageRefused = true;
          return false;
        }
        return true;
      },
      &amounts);
  // After a failure or a stop the rows printed are not the report's: no
  // total.
  if (read && !pageRefused && !stopped && totalled) {
    if (j % perPage != 0 || j == 0 || newPage()) {
      QStringList totals;
      for (size_t k = 0; k < summed.size(); ++k) {
        if (!summed[k])
          totals << QString();
        else
          totals << (holdsAmounts(qsizetype(k)) ? QRXDatabaseModule::QRXAmountText(sums[k].text()) : sums[k].text());
      }
      DoPrintTotals(g, kTopMargin + kRowHeight * static_cast<double>(j % perPage), totals);
    }
  }
  DoPrintFooter(g, height - kBottomMargin);
}

void WindowParamAutomaticReport::DoPrintHeader(ReportPage& g, double y) {
  const qint64 n = reportColumnCount();
  const double c = columnWidth(g.width(), n);
  const QRectF band(0, y - 20, g.width(), 20);
  g.fillRect(band, kHeaderColour);
  g.frameRect(band);
  g.setBold(true);
  const CommonListBox* grid = ListReport();
  for (qint64 k = 1; k <= n; ++k) g.text(grid->Cell(kHeaderRow, k), static_cast<double>(k - 1) * c + 5, y - 5, c);
  g.setBold(false);
}

void WindowParamAutomaticReport::DoPrintBody(ReportPage& g, double, double bottom, const QStringList& values) {
  const double c = columnWidth(g.width(), reportColumnCount());
  for (qsizetype k = 0; k < values.size(); ++k) g.text(values[k], static_cast<double>(k) * c + 3, bottom, c - 6);
}

void WindowParamAutomaticReport::DoPrintFooter(ReportPage& g, double y) { g.line(0, y, g.width() - 1, y); }

void WindowParamAutomaticReport::DoPrintTotals(ReportPage& g, double top, const QStringList& totals) {
  const double c = columnWidth(g.width(), reportColumnCount());
  g.line(0, top, g.width() - 1, top);
  LRPiedProperties sum;
  sum.sum = true;
  const QString mark = qrxprint::footerMarks(sum);
  g.setBold(true);
  for (qsizetype k = 0; k < totals.size(); ++k)
    if (!totals[k].isNull()) g.text(mark + totals[k], static_cast<double>(k) * c + 3, top + kRowHeight, c - 6);
  g.setBold(false);
}

void WindowParamAutomaticReport::DoPrintLines(ReportPage& g, double top, double bottom) {
  const qint64 n = reportColumnCount();
  const double c = columnWidth(g.width(), n);
  for (qint64 k = 1; k <= n; ++k) {
    const double x = static_cast<double>(k - 1) * c;
    g.line(x, top, x, bottom);
  }
  g.line(g.width() - 1, top, g.width() - 1, bottom);
}

// ------------------------------------------------------------------- rows

bool WindowParamAutomaticReport::readReportRows(const std::function<bool(const QStringList&)>& drawRow,
                                                std::vector<bool>* amounts) {
  amounts->clear();
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetDatabase(mDBIndex);
  if (!database || !mCCQRXList) return false;
  // The columns come from the schema model: an empty report still writes
  // its totals as its columns' values would be written.
  const qrxprint::ReportColumns columns = qrxprint::resolveReportColumns(*database, startTable, reportColumnKeys());
  *amounts = columns.amounts;
  // Nothing to print asks nothing of the database.
  if (NumberOfRowsToPrint() <= 0) return true;
  const QString realTable = realStartTable();
  if (!database->GetTable(realTable)) {
    QRXDatabaseModule::QRXGetPrimaryKeyForTable(mDBIndex, realTable);  // alerts the unknown table
    return false;
  }
  const RecordNames names = database->RecordNamesOf(realTable);
  if (!names.namesRows()) return false;
  if (!columns.ok()) {
    Utilitaires::Alerte(kReportColumnRefused() + columns.refusedKey, QString(), false);
    return false;
  }
  const bool selected = mCCQRXList->CountSelection() > 0;
  const QRXSelectionPtr rows = selected ? mCCQRXList->GetSelectedSelection() : mCCQRXList->GetActualSelection();
  if (!rows) return false;
  const QString join = mCCQRXList->mJoinClause;
  const QString sort = mCCQRXList->SQLBuildSortClause(false);
  const int reportColumns = int(columns.sql.size());
  bool more = true;
  const auto readBlock = [&](const RecordSetPtr& block) {
    QStringList values;
    for (; more && !block->IsEOF(); block->MoveNext()) {
      values.clear();
      for (int k = 1; k <= reportColumns; ++k) values << block->IdxField(k + 1).StringValue();
      more = drawRow(values);
    }
    return more;
  };
  const auto run = [&](const QString& sql) {
    if (database->SQLSelectInBlocks(sql, readBlock) || !more) return true;
    QRXDatabaseModule::QRXShowLastError(mDBIndex);
    return false;
  };
  // The whole filter: the selection's own key sub-select, one statement.
  // Reading its ids by position would cost an offset scan per page.
  if (const QString subSelect = rows->keySubSelect(); !subSelect.isEmpty())
    return run(qrxprint::reportQueryText(startTable, names, columns.sql, join, subSelect, sort));
  // Otherwise ids in the list's order, read by position (a whole-list
  // selection fills itself as it is read).
  const std::vector<qint64> chosen = selected ? selectedIdsInListOrder() : std::vector<qint64>();
  const qint64 count = selected ? qint64(chosen.size()) : rows->Count();
  std::vector<qint64> ids;
  for (qint64 start = 0; more && start < count; start += qrxprint::kReportIdsPerStatement) {
    ids.clear();
    const qint64 end = std::min<qint64>(count, start + qrxprint::kReportIdsPerStatement);
    for (qint64 i = start; i < end; ++i)
      if (const qint64 id = selected ? chosen[size_t(i)] : rows->Current(i); id >= 0) ids.push_back(id);
    if (!ids.empty() && !run(qrxprint::reportQueryText(startTable, names, columns.sql, join, ids, sort))) return false;
  }
  return true;
}

// The list holds the places of its selected rows beside their ids; the ids
// sorted by place are the selection in the list's order. Without places
// (never kept for this selection) they stay in the order they were chosen.
std::vector<qint64> WindowParamAutomaticReport::selectedIdsInListOrder() const {
  std::vector<qint64> ids = mCCQRXList->GetSelection();
  const QRXSelectionPtr offsets = mCCQRXList->mSelectedOffsets;
  if (!offsets || offsets->ToListOfIntegers().size() != ids.size()) return ids;
  const std::vector<qint64>& places = offsets->ToListOfIntegers();
  std::vector<size_t> order(ids.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return places[a] < places[b]; });
  std::vector<qint64> sorted;
  sorted.reserve(ids.size());
  for (size_t i : order) sorted.push_back(ids[i]);
  return sorted;
}
