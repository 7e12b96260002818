// CCQRXList: adding records. The add command (the plus button, the Edit
// menu, the quick-search field) opens a page window for a new record or
// inserts a row and edits it in place, as the list's edit mode and the
// Option key say; Return in an edited cell inserts a row at the end or
// after the current row. A list in manual order renumbers its rows first to
// open a place after the current one (ListOrder, one transaction).
//
// Adding needs the user's write right on the table, asked here where the
// record is written, not only by the plus button. An included list on the
// page of a record not stored yet stores that record first, so that the
// new row has a father to point to; a page that cannot be stored stops the
// adding.
#include "db/ReadOnlyTables.h"
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "grid/CommonListBox.h"
#include "list/ListNaming.h"
#include "list/ListOrder.h"
#include "platform/Services.h"
#include "records/Rights.h"
#include "util/GridGeometry.h"

#include <QScrollBar>

bool CCQRXList::canAddRecordsIn(const QString& table) const {
  return ReadOnlyTables::isWritable(mDatabase.get(), table) &&
         QRXDatabaseModule::QRXcanUserWriteTableField(table, QStringLiteral("*"));
}

void CCQRXList::DoAddRecord() {
  if (!canAddRecordsIn(modelTableName())) {
    Utilitaires::Alerte(kEditionIsNotAllowedHere(), QString(), false);
    return;
  }
  // No son row may point at a father that is not stored.
  if (!saveFatherPage()) return;
  const bool option = platform::keys().optionDown();
  bool inPlace = false;
  switch (mEditionMode) {
    case PageWindowFirst: inPlace = option; break;
    case InListFirst: inPlace = !option; break;
    case InListOnly: inPlace = true; break;
    case PageWindowOnly: inPlace = false; break;
    case AddingRefused: Utilitaires::Alerte(kEditionIsNotAllowedHere(), QString(), false); return;
    default: return;
  }
  if (!inPlace) {
    OpenPageWindow(mListDatabaseIndex, modelTableName(), 0);
    return;
  }
  QPointer<CCQRXList> self(this);
  const qint64 rowID = AddRecord(false, true);
  if (!self) return;
  RedrawListbox(false, false);
  EditRowIDinListMode(rowID);
}

qint64 CCQRXList::AddRecord(bool atCurrentPosition, bool redraw) {
  if (mDatabase == nullptr) return -1;
  const QString table = modelTableName();
  if (!canAddRecordsIn(table)) {
    Utilitaires::Alerte(kEditionIsNotAllowedHere(), QString(), false);
    return -1;
  }
  DatabaseRecord record;
  // A father not stored yet (an empty or 0 value) is no key to point to.
  if (IsIncludedList() && fatherRowID() > 0)
    record.Column(ListNaming::modelName(ListNaming::fieldPart(mRealSonFieldName())), mFatherValue);
  else if (const std::optional<RestrictedFather> father = restrictedFather())
    record.Column(ListNaming::modelName(ListNaming::fieldPart(father->field)), father->value);
  if (atCurrentPosition) {
    if (!HasListOrders()) {
      Utilitaires::Alerte(QStringLiteral("AddRecord atCurrentPosition and no __list_order on table [") + mTableName +
                              QStringLiteral("] !"),
                          QString(), false);
    } else if (const qint64 order = renumberAfterCurrentRow(); order > 0) {
      record.IntegerColumn(QStringLiteral("__list_order"), order);
    }
  }
  QPointer<CCQRXList> self(this);
  CallAddRecordDefaultValue(record);
  if (!self || mDatabase == nullptr) return -1;
  const qint64 rowID = mDatabase->InsertRecord(table, record);
  mDatabase->ShowLastError();
  if (redraw) RedrawListbox(true, false);
  return rowID;
}

// ------------------------------------------------------------ manual order

// The first selected row's position in the whole list; with none selected,
// the row just above the page shown (-1 on the first page).
qint64 CCQRXList::currentPosition() const { return inListbox()->ListIndex() + inVScrollBar()->value(); }

// Every row of the current filter numbered again in the order shown, with
// a gap after the current row; the gap's number, 0 for none (no current
// row, or a renumbering that failed and left the old order).
qint64 CCQRXList::renumberAfterCurrentRow() {
  const ListOrder::Renumbering renumbering = ListOrder::renumberingLines(mTableName, mRecordNames,
                                                                         GetActualListOfRowID(), currentPosition());
  if (!ListOrder::runRenumbering(*mDatabase, modelTableName(), renumbering.lines)) return 0;
  return renumbering.gapOrder;
}

// ------------------------------------------------------------ editing the new row

void CCQRXList::EditRowIDinListMode(qint64 rowID) {
  if (rowID <= 0 || !hasEditableColumns()) return;
  CommonListBox& grid = *inListbox();
  for (qint64 row = 0; row < grid.RowCount(); ++row) {
    if (rowIDOfGridRow(row) != rowID) continue;
    const Utilitaires::CellCoordinates cell = Utilitaires::NextEditableCell(&grid, row, -1);
    if (cell.Row >= 0 && cell.Column >= 0 && canWriteCell(cell.Column)) grid.EnterEditCell(cell.Row, cell.Column);
    return;
  }
}

void CCQRXList::CallAddRecordDefaultValue(DatabaseRecord& record) { owner().AddRecordDefaultValues(*this, record); }
