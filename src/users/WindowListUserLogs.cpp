// The user-log list window: its layout table, the list's configuration
// and its database (see WindowListUserLogs.h).
#include "users/WindowListUserLogs.h"

#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "records/Session.h"
#include "users/UsersControlClasses.h"
#include "windows/ListConfiguration.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QStringList>
#include <algorithm>

using namespace qrxwindows;

namespace {

QString logHeadings() {
  return QStringList{WindowListUserLogs::kCCQRXList1ID(),        WindowListUserLogs::kCCQRXList1Datetime(),
                     WindowListUserLogs::kCCQRXList1GroupName(), WindowListUserLogs::kCCQRXList1UserName(),
                     WindowListUserLogs::kCCQRXList1Table(),     WindowListUserLogs::kCCQRXList1RecordID(),
                     WindowListUserLogs::kCCQRXList1Action()}
      .join(u'\t');
}

// The rows of removed users are left out (the permanent condition); the
// left joins keep the rows written for a user in no group and those of a
// refused login whose name was nobody's. The search template is the
// program's own SQL: "§§" and "§i§" receive the searched text as the list
// escapes and parses it.
const ListConfiguration& logList() {
  static const ListConfiguration c = [] {
    ListConfiguration l;
    l.mTableName = QStringLiteral("__user_logs");
    l.mJoinClause = QStringLiteral("LEFT JOIN __users USING (id_user) LEFT JOIN __groups USING (id_group)");
    // Without the join: the count of the whole log applies it too.
    l.mPermanentWHereClause = QStringLiteral(
        "__user_logs.id_user is null or __user_logs.id_user in (select __users.id_user from __users)");
    l.mColumnsCount = 7;
    l.mColumnFields = QStringLiteral(
        "__user_logs.id_user_log,__user_logs.log_date_time,__groups.group_name,__users.user_name,"
        "__user_logs.table_involved,__user_logs.record_id_involved,__user_logs.action");
    l.mColumnNames = logHeadings();
    // The action's fixed texts run to some fifty characters ("Application
    // always close page window without saving"): its column holds them
    // whole, and the window is as wide as the columns.
    l.mColumnWidths = QStringLiteral("50,140,100,100,120,70,350");
    l.mColumnAlignment = QStringLiteral("L,C,,,,L,");
    l.mColumnFormat = QStringLiteral(",SQLTIME,,,,,");
    // The order the rows were written in, the latest first: the order of their
    // moments whatever the zone of the program that wrote each, and for rows
    // kept from before the log kept moments too (UserLog.h).
    l.mSortClause = QStringLiteral("__user_logs.id_user_log desc");
    l.mWhereClause = QString::fromUtf8(
        "UPPER(__user_logs.table_involved) LIKE UPPER('%§§%') or __user_logs.record_id_involved=§i§ or "
        "UPPER(__user_logs.action) LIKE UPPER('%§§%') or UPPER(__users.user_name) LIKE UPPER('%§§%') or "
        "UPPER(__groups.group_name) LIKE UPPER('%§§%')");
    l.mCanFind = l.mCanDeleteRecord = l.mCanEditRecord = l.mCanBasculeVers = true;
    l.mDefautPageWindow = l.mHasRecentSearches = true;
    l.mCanAddRecord = l.iShowPlusMinusButton = l.mCanDuplicate = l.mCanMerge = l.mCanFindDuplicates = false;
    l.mCanDragRows = false;
    l.showContentOfCellInHelptag = l.showContentOfHeaderInHelptag = false;
    return l;
  }();
  return c;
}

// The layout's widths, with the date and time column as wide as the widest
// date an engine hands in the list's font (PostgreSQL adds the zone:
// "2026-12-15 17:05:59+00"); what it takes beyond its designed width comes
// from the table column, so that the columns still fit the window and the
// action column still holds the log's longest fixed texts.
QString columnWidths(const QFontMetrics& metrics) {
  QStringList widths = logList().mColumnWidths.split(u',');
  const int designed = widths.at(1).toInt();
  const int needed = metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00+00")) + 12;
  if (needed > designed) {
    widths[1] = QString::number(needed);
    widths[4] = QString::number(widths.at(4).toInt() - (needed - designed));
  }
  return widths.join(u',');
}

}  // namespace

std::vector<ControlRecord> WindowListUserLogs::userLogsDesign() {
  return {recordList("CCQRXList1", logList(), 0, 0, kWidth, kHeight)};
}

WindowListUserLogs::WindowListUserLogs() {
  setObjectName(QStringLiteral("WindowListUserLogs"));
  Layout();
  CreateControls();
}

WindowListUserLogs::~WindowListUserLogs() = default;

void WindowListUserLogs::Layout() {
  // The title is the layout's own text, not a localised one.
  setDocumentDesign(QStringLiteral("Users Log List"), QSize(kWidth, kHeight));
  setDesignVisible(false);
}

void WindowListUserLogs::CreateControls() {
  _CreateControls0();
  CCQRXList* list = CCQRXList1();
  list->mColumnWidths = columnWidths(QFontMetrics(list->inListbox()->font()));
  list->mColumnNames = logHeadings();
  list->mAlternateTableName = QStringLiteral("\"\"\"\"");
  list->setFocusPolicy(Qt::NoFocus);
}

void WindowListUserLogs::_CreateControls0() {
  qrxusers::buildWindowContent(*this, userLogsDesign(), this, QSize(kWidth, kHeight));
}

CCQRXList* WindowListUserLogs::CCQRXList1() const { return findChild<CCQRXList*>(QStringLiteral("CCQRXList1")); }

void WindowListUserLogs::Hook_Activate() {
  CCQRXList* list = CCQRXList1();
  if (!list || !list->mDatabase) return;
  // A recount goes back to the first row: the place is put back after.
  QScrollBar* bar = list->inVScrollBar();
  const int place = bar->value();
  list->RedrawListbox(true, false);
  if (place > 0) bar->setValue(std::min(place, bar->maximum()));
}

QRXDatabasePtr WindowListUserLogs::HandleSpecificQRXDatabase(CCQRXList& list) {
  if (&list == CCQRXList1()) return CCQRXList1_HandleSpecificQRXDatabase(list);
  return nullptr;
}

QRXDatabasePtr WindowListUserLogs::CCQRXList1_HandleSpecificQRXDatabase(CCQRXList&) {
  return QRXDatabaseModule::QRXGetUserAndGroupDatabase();
}
