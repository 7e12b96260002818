// The record locks' list window: its layout table, the list's
// configuration and its database (see WindowListRecordLocks.h).
#include "users/WindowListRecordLocks.h"

#include "list/CCQRXList.h"
#include "records/Session.h"
#include "users/UsersControlClasses.h"
#include "windows/ListConfiguration.h"

#include <QScrollBar>
#include <algorithm>

using namespace qrxwindows;

namespace {

// Shows who holds which record lock in a single record list filling the window, read from the
// users-and-groups database. One static configuration supplies the SQL, columns and permissions;
// the constructor builds the list from it by way of the layout table, and the other methods then
// find that list by its object name. While the list draws, the overrides name its database and
// turn a locked record's number into words. Each activation recounts the rows.
QString headings() {
  return QStringList{QStringLiteral("ID"),
                     WindowListRecordLocks::kUser(),
                     WindowListRecordLocks::kTable(),
                     WindowListRecordLocks::kRecord(),
                     WindowListRecordLocks::kSince(),
                     WindowListRecordLocks::kComputer()}
      .join(u'\t');
}

// The inner join leaves out a row whose user was removed (the cascade
// removes it too). Nothing adds or edits a lock row here; an administrator
// deletes one to release it.
const ListConfiguration& locksList() {
  static const ListConfiguration c = [] {
    ListConfiguration l;
    l.mTableName = QStringLiteral("__qrxlocks");
    l.mJoinClause = QStringLiteral("JOIN __users USING (id_user)");
    // The fields, headings, widths, alignments and formats below are matched by position, so a
    // column added or moved must change in all of them and in this count.
    l.mColumnsCount = 6;
    l.mColumnFields = QStringLiteral(
        "__qrxlocks.id_qrxlock,__users.user_name,__qrxlocks.lock_table,__qrxlocks.lock_rowid,"
        "__qrxlocks.start_datetime,__qrxlocks.computer_name");
    l.mColumnNames = headings();
    // The widths add up to 700, which is kWidth, so the columns exactly span the window.
    l.mColumnWidths = QStringLiteral("50,120,140,80,170,140");
    l.mColumnAlignment = QStringLiteral("L,,,L,C,");
    l.mColumnFormat = QStringLiteral(",,,RAW,SQLTIME,");
    l.mSortClause = QStringLiteral("__qrxlocks.start_datetime desc");
    l.mWhereClause = QString::fromUtf8(
        "UPPER(__qrxlocks.lock_table) LIKE UPPER('%§§%') or __qrxlocks.lock_rowid=§i§ or "
        "UPPER(__users.user_name) LIKE UPPER('%§§%') or UPPER(__qrxlocks.computer_name) LIKE UPPER('%§§%')");
    l.mCanFind = l.mCanDeleteRecord = l.iShowPlusMinusButton = true;
    l.mCanAddRecord = l.mCanEditRecord = l.mCanDuplicate = l.mCanMerge = l.mCanFindDuplicates = false;
    l.mCanBasculeVers = l.mCanDragRows = false;
    return l;
  }();
  return c;
}

}  // namespace

std::vector<ControlRecord> WindowListRecordLocks::recordLocksDesign() {
  return {recordList("CCQRXList1", locksList(), 0, 0, kWidth, kHeight)};
}

WindowListRecordLocks::WindowListRecordLocks() {
  setObjectName(QStringLiteral("WindowListRecordLocks"));
  setDocumentDesign(kTitle(), QSize(kWidth, kHeight));
  setDesignVisible(false);
  qrxusers::buildWindowContent(*this, recordLocksDesign(), this, QSize(kWidth, kHeight));
  // The static configuration keeps the heading texts of its first use; setting them again gives
  // each new window the texts current when it is made.
  if (CCQRXList* list = CCQRXList1()) list->mColumnNames = headings();
}

WindowListRecordLocks::~WindowListRecordLocks() = default;

CCQRXList* WindowListRecordLocks::CCQRXList1() const { return findChild<CCQRXList*>(QStringLiteral("CCQRXList1")); }

void WindowListRecordLocks::Hook_Activate() {
  CCQRXList* list = CCQRXList1();
  if (!list || !list->mDatabase) return;
  QScrollBar* bar = list->inVScrollBar();
  const int place = bar->value();
  list->RedrawListbox(true, false);
  // The row count may have shrunk: a place of 40 with a new maximum of 25 becomes 25.
  if (place > 0) bar->setValue(std::min(place, bar->maximum()));
}

// Takes the value as a lock_rowid without looking at the column, and reads the table's name from
// the same row. With no database, no lock_table column or a table the database doesn't know, the
// value stays as it is; an empty description of a known table gives kRecordGone.
std::optional<QString> WindowListRecordLocks::FormatRawCell(CCQRXList& list, RecordSet& row, qint64, qint64,
                                                            const QString& value, const QString&) {
  const QRXDatabasePtr database = list.mDatabase;
  if (database == nullptr || !row.HasColumn(QStringLiteral("lock_table"))) return value;
  const QString table = row.Field(QStringLiteral("lock_table")).StringValue();
  if (database->GetTable(table) == nullptr) return value;
  const QString described = database->DescribeRecord(table, value.toLongLong());
  return described.isEmpty() ? kRecordGone() : described;
}

QRXDatabasePtr WindowListRecordLocks::HandleSpecificQRXDatabase(CCQRXList& list) {
  if (&list == CCQRXList1()) return QRXDatabaseModule::QRXGetUserAndGroupDatabase();
  return nullptr;
}
