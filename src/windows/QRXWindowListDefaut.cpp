// The default list window: its window and list design, and its constructors.
#include "windows/QRXWindowListDefaut.h"

#include "db/QRXTable.h"
#include "grid/CommonListBox.h"
#include "grid/GridModel.h"
#include "list/CCQRXList.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"

#include <QPalette>
#include <QPointer>
#include <algorithm>

namespace {

// The list's table text is SQL: a name SQL must quote ("Order Details")
// is written quoted, or its blank would make the second word an alias. A
// table the model does not know keeps its name; the list reports it.
QString listTableText(const std::shared_ptr<QRXTable>& table, const QString& name) {
  return table ? table->SQLName() : name;
}

}  // namespace

QRXWindowListDefaut::QRXWindowListDefaut() {
  Layout();
  CreateControls();
}

QRXWindowListDefaut::QRXWindowListDefaut(qint64 databaseIndex, const QString& tableName) : QRXWindowListDefaut() {
  mList->mTableName = listTableText(QRXDatabaseModule::QRXGetTable(databaseIndex, tableName), tableName);
  mList->mListDatabaseIndex = databaseIndex;
  setWindowTitle(tableName);
  FinishConstruction();
}

QRXWindowListDefaut::QRXWindowListDefaut(qint64 databaseIndex, const QRXTable& table) : QRXWindowListDefaut() {
  mList->mTableName = table.SQLName();
  mList->mListDatabaseIndex = databaseIndex;
  setWindowTitle(table.TableName);
  mQRXDatabase = table.mParent ? table.mParent->shared_from_this() : nullptr;
  mList->mDatabase = mQRXDatabase;
  FinishConstruction();
}

void QRXWindowListDefaut::SetAdmin(bool flag) {
  if (!mList->mDatabase) return;
  // Raising the flag from a window would hand administration to any user.
  if (flag && !QRXDatabaseModule::QRXIsCurrentUserAdmin()) return;
  QRXDatabaseModule::QRXCurrentUserRights.is_admin = flag;
}

void QRXWindowListDefaut::Hook_Open() { fitColumnsToFirstPage(); }

// The grid measures its heading and its rows as they are shown; the cap
// keeps one long text from pushing every other column out of sight.
// Rows read later (a scroll, a find, an edit) widen a column their values
// need more room in, never narrowing one.
void QRXWindowListDefaut::fitColumnsToFirstPage() {
  CommonListBox* grid = mList->inListbox();
  if (grid == nullptr || grid->ColumnCount() == 0) return;
  grid->AutoSizeColumns();
  QStringList widths = grid->ColumnWidths().split(QLatin1Char(','));
  for (QString& width : widths) width = QString::number(std::min(width.toInt(), kMaxColumnWidth));
  grid->setColumnWidths(widths.join(QLatin1Char(',')));
  mList->RedrawScrollBars();
  if (mFollowsRows) return;
  mFollowsRows = true;
  GridModel* model = &grid->gridModel();
  const QPointer<CommonListBox> shown(grid);
  const auto widen = [this, shown](qint64 first, qint64 last) {
    if (!shown) return;
    const QString before = shown->ColumnWidths();
    shown->WidenColumnsToRows(first, last, kMaxColumnWidth);
    if (shown->ColumnWidths() != before) mList->RedrawScrollBars();
  };
  connect(model, &QAbstractItemModel::modelReset, this, [widen, shown] {
    if (shown) widen(0, shown->RowCount() - 1);
  });
  connect(model, &QAbstractItemModel::dataChanged, this,
          [widen](const QModelIndex& from, const QModelIndex& to) { widen(from.row(), to.row()); });
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [widen](const QModelIndex&, int first, int last) { widen(first, last); });
}

void QRXWindowListDefaut::Layout() {
  setDocumentDesign(QStringLiteral("-"), QSize(kDesignWidth, kDesignHeight));
  QPalette background = palette();
  background.setColor(QPalette::Window, Qt::white);
  setPalette(background);
  setDesignVisible(true);
  setStaggered(true);
}

void QRXWindowListDefaut::CreateControls() { _CreateControls0(); }

void QRXWindowListDefaut::_CreateControls0() {
  // The list is the central widget: it follows the window on all four sides.
  mList = new CCQRXList(this);
  mList->setObjectName(QStringLiteral("CCQRXList1"));
  setCentralWidget(mList);
  mList->resize(kDesignWidth, kDesignHeight);
  mList->mListDatabaseIndex = 1;
  mList->mAlternateTableName = QStringLiteral("\"\"\"\"");
  mList->mColumnsCount = 0;
  mList->mDBRecordCount = 0;
  mList->mActualRecordCount = 0;
  mList->mEditionMode = 0;
  mList->mReturnKeyAction = 0;
  mList->mMoveRowsArrowsPlacement = 0;
  for (bool* flag :
       {&mList->mCanAddRecord, &mList->mCanFind, &mList->mCanDeleteRecord, &mList->mCanDragRows,
        &mList->mCanBasculeVers, &mList->mDefautPageWindow, &mList->mCanEditRecord, &mList->mHasRecentSearches,
        &mList->allowShowNULLs, &mList->mReturnKeyKeepColumn, &mList->mHasAlternateRowBackColor})
    *flag = true;
  for (bool* flag : {&mList->mCanDuplicate, &mList->mCanFindDuplicates, &mList->mCanMerge, &mList->mShowRowID,
                     &mList->mAllowLineColorChange, &mList->iShowPlusMinusButton, &mList->mLockRedrawlistbox,
                     &mList->mCopySameFieldsWhenDropped, &mList->showContentOfCellInHelptag,
                     &mList->showContentOfHeaderInHelptag, &mList->mSelectDistinct})
    *flag = false;
}
