// The user-log list window on the administration fixture of an SQLite file
// and a PostgreSQL database, opened through the window factory and from the
// File menu: its design and configuration, the rows newest first with their
// group and user names, rows of removed users left out, the search template
// (letter case, numbers as record and log ids, quotes), a row opening the
// generic page, what each way of opening writes to the log, several windows
// at once, and the list on the users-and-groups database as database 2.
#include "UsersTestSupport.h"

#include "appbase/MenuModel.h"
#include "fields/QRXWindowPageDefaut.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "records/UserLog.h"
#include "users/LoginCheck.h"
#include "users/WindowListUserLogs.h"
#include "windows/DesignLayout.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QSysInfo>
#include <QToolBar>

using namespace userstest;

namespace {

class UserLogsWindow : public UsersTest {
protected:
  void SetUp() override {
    UsersTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    qrxusers::registerUsersLayer();
    framework().newDefaultPageWindow = [](const QRXDatabasePtr& database, const QString& table, qint64 rowID) {
      return qrxfields::newDefaultPageWindow(database, table, rowID);
    };
    logInAdministrator(idOf("boss"));
    ASSERT_TRUE(writeLog());
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<WindowListUserLogs*>(w) || qobject_cast<QRXPageWindow*>(w)) delete w;
    UsersTest::TearDown();
  }

  // Log rows of clerk (Staff), boss (O'Brien's team), loner (no group) and
  // of a user who no longer exists; row 42 and a row about record 42.
  bool writeLog() {
    if (isPostgres() && !scratch.exec(q("ALTER TABLE __user_logs DROP CONSTRAINT to_users"))) return false;
    const QString row = q("insert into __user_logs (id_user_log,log_date_time,table_involved,record_id_involved,"
                          "action,id_user,id_group) values (%1,'%2','%3',%4,'%5',%6,%7);");
    const QString clerk = QString::number(idOf("clerk")), boss = QString::number(idOf("boss"));
    const QString staff = QString::number(groupOf("Staff")), team = QString::number(groupOf("O'Brien's team"));
    QString sql = isPostgres() ? QString() : q("PRAGMA foreign_keys=OFF;");
    sql += row.arg(1).arg(q("2026-01-01 09:00:00"), QString(), q("-1"), q("Login"), clerk, staff);
    sql += row.arg(2).arg(q("2026-01-02 09:00:00"), q("artist"), q("42"), q("Open Page Window"), boss, team);
    sql += row.arg(3).arg(q("2026-01-03 09:00:00"), QString(), q("-1"), q("Logout"), QString::number(idOf("loner")),
                          q("NULL"));
    sql += row.arg(42).arg(q("2026-01-04 09:00:00"), q("album"), q("7"), q("Open List Window"), clerk, staff);
    sql += row.arg(5).arg(q("2026-01-05 09:00:00"), QString(), q("-1"), q("Login"), q("9999"), staff);
    if (isPostgres()) sql += q("select setval('__user_logs_id_user_log_seq', 100);");
    return scratch.exec(sql);
  }

  // The window the factory gives, shown so that its list draws.
  WindowListUserLogs* open() {
    QWidget* made = app->GetWindowListForTableName(QRXDatabaseModule::QRXGetDatabaseUserAndGroupIndex(),
                                                   q("__user_logs"), false);
    auto* window = qobject_cast<WindowListUserLogs*>(made);
    if (window) window->show();
    return window;
  }
  // Every row shown: "id|group|user|table|record|action".
  static QStringList rows(WindowListUserLogs& window) {
    CommonListBox* grid = window.CCQRXList1()->inListbox();
    QStringList shown;
    for (qint64 r = 0; r < grid->RowCount(); ++r) {
      QStringList cells;
      for (int c : {0, 2, 3, 4, 5, 6}) cells << grid->Cell(r, c);
      shown << cells.join(u'|');
    }
    return shown;
  }
  static QStringList ids(WindowListUserLogs& window) {
    QStringList shown;
    for (const QString& row : rows(window)) shown << row.section(u'|', 0, 0);
    return shown;
  }
};

TEST_P(UserLogsWindow, DesignAndConfiguration) {
  WindowListUserLogs* window = open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), q("Users Log List"));
  // The content keeps the design's size, scrolled in a window that the
  // screen's room cannot hold at it; a screen that holds it opens it so.
  const QSize design(960, 495);
  QWidget* content = qrxwindows::scrolledContentOf(*window);
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->size(), design);
  const QRect room = window->screen()->availableGeometry();
  const QSize designFrame = design + (window->frameGeometry().size() - window->size());
  if (designFrame.width() <= room.width() && designFrame.height() <= room.height())
    EXPECT_EQ(window->size(), design);
  else
    EXPECT_TRUE(room.contains(window->frameGeometry()));
  CCQRXList* list = window->CCQRXList1();
  EXPECT_EQ(list->geometry(), QRect(0, 0, 960, 495));
  EXPECT_EQ(list->mColumnNames, q("ID\tDate & time\tGroup Name\tUser Name\tTable\tRecord ID\tAction"));
  EXPECT_EQ(list->mColumnFormat, q(",SQLTIME,,,,,"));
  // No new rows, no duplicates, no cell edits; finding, deleting and opening.
  EXPECT_FALSE(list->mCanAddRecord || list->iShowPlusMinusButton || list->mCanDuplicate || list->mCanMerge);
  EXPECT_TRUE(list->mEditableColumns.isEmpty());
  EXPECT_TRUE(list->mCanFind && list->mCanDeleteRecord && list->mCanEditRecord && list->mDefautPageWindow);
  EXPECT_EQ(list->mAlternateTableName, q("\"\"\"\""));
  EXPECT_TRUE(list->mHasAlternateRowBackColor);
  // No toolbar of its own.
  EXPECT_TRUE(window->findChildren<QToolBar*>().isEmpty());
}

TEST_P(UserLogsWindow, TheActionColumnHoldsTheActionsWholeInTheWindow) {
  WindowListUserLogs* window = open();
  ASSERT_NE(window, nullptr);
  CommonListBox* grid = window->CCQRXList1()->inListbox();
  const QFontMetrics metrics(grid->font());
  const qint64 action = grid->ColumnActualWidth(6);
  for (const char* text :
       {"Application always close page window without saving", "User select 'invert selection' menu item",
        "User closes the page window without saving", "User cancels window without saving", "Open Page Window"})
    EXPECT_GE(action, metrics.horizontalAdvance(q(text)) + 8) << text;
  // Every column within the window as it opens.
  qint64 total = 0;
  for (int c = 0; c < 7; ++c) total += grid->ColumnActualWidth(c);
  EXPECT_LE(total, grid->viewport()->width());
}

TEST_P(UserLogsWindow, NewestFirstWithGroupAndUserNamesAndNoRowOfARemovedUser) {
  WindowListUserLogs* window = open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(rows(*window),
            QStringList({q("42|Staff|clerk|album|7|Open List Window"), q("3||loner||-1|Logout"),
                         q("2|O'Brien's team|boss|artist|42|Open Page Window"), q("1|Staff|clerk||-1|Login")}));
  // PostgreSQL hands a timestamptz with its zone ("+00"), which the list's
  // date reader does not take: the text is then shown as it came.
  const QString date = window->CCQRXList1()->inListbox()->Cell(0, 1);
  if (isPostgres())
    EXPECT_TRUE(date.startsWith(q("2026-01-04 09:00:00"))) << date.toStdString();
  else
    EXPECT_EQ(date, q("2026-01-04 09:00:00"));
  EXPECT_EQ(window->CCQRXList1()->mActualRecordCount, 4);
}

// A refused login is in the log for administrators to see: one of a name
// that is nobody's shows with no user and no group, the name typed in its
// action.
TEST_P(UserLogsWindow, ARefusedLoginOfANameOfNobodyShows) {
  qrxtest::doubles().clock->current = QDateTime(QDate(2026, 1, 6), QTime(9, 0));  // the newest row
  EXPECT_FALSE(qrxusers::CheckUserPassword(q("nobody; \"x\""), q("wrong")));
  WindowListUserLogs* window = open();
  ASSERT_NE(window, nullptr);
  const QString action = QRXDatabaseModule::refusedLoginAction(QRXDatabaseModule::RefusedLogin::UnknownName,
                                                               q("nobody; \"x\""), QSysInfo::machineHostName());
  const QStringList shown = rows(*window);
  ASSERT_EQ(shown.size(), 5);
  EXPECT_TRUE(shown.first().endsWith(q("||||-1|") + action)) << shown.first().toStdString();
}

TEST_P(UserLogsWindow, TheSearchTemplate) {
  WindowListUserLogs* window = open();
  ASSERT_NE(window, nullptr);
  CCQRXList* list = window->CCQRXList1();
  struct Case {
    const char* text;
    QStringList ids;
  };
  for (const Case& c : std::vector<Case>{
           {"login", {q("1")}},                     // any letter case; the removed user's row stays out
           {"OPEN", {q("42"), q("2")}},             // in the action
           {"42", {q("42"), q("2")}},               // the log id and the record id
           {"4x2", {}},                             // no whole number: never the record id
           {"o'brien", {q("2")}},                   // a quote is looked for
           {"'; drop table __users; --", {}},       // and runs nothing
           {"ALBUM", {q("42")}},                    // in the table
           {"", {q("42"), q("3"), q("2"), q("1")}}  // everything again
       }) {
    list->FindRows(q(c.text));
    EXPECT_EQ(ids(*window), c.ids) << c.text;
  }
  EXPECT_EQ(scratch.count(q("__users")), 11);
}

TEST_P(UserLogsWindow, ARowOpensTheGenericPageEvenWhenTheProgramHasOne) {
  int hooked = 0;
  app->pageHook = [&](const QRXDatabasePtr&, const QString&, qint64, const QString&) -> QRXPageWindowInterface* {
    ++hooked;
    return nullptr;
  };
  WindowListUserLogs* window = open();
  ASSERT_NE(window, nullptr);
  CCQRXList* list = window->CCQRXList1();
  list->inListbox()->setListIndex(0);
  list->hasFocus = true;
  list->inListbox_DoubleClick(*list->inListbox(), 0);
  EXPECT_EQ(hooked, 0);
  QRXWindowPageDefaut* page = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<QRXWindowPageDefaut*>(w)) page = p;
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->mTableName, q("__user_logs"));
  EXPECT_EQ(page->mRowID, 42);
  page->ReleaseRecordLock();
}

TEST_P(UserLogsWindow, TheMenuLogsNothingTheFactoryLogsATracedUserAndWindowsMultiply) {
  logInAdministrator(idOf("boss"), true);
  app->BindApplicationMenuHandlers();
  const qint64 before = scratch.count(q("__user_logs"));
  EXPECT_TRUE(MenuCommands::dispatch(q("showuserslogs")));
  EXPECT_TRUE(MenuCommands::dispatch(q("showuserslogs")));
  int shown = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<WindowListUserLogs*>(w) && w->isVisible()) ++shown;
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(scratch.count(q("__user_logs")), before);

  QWidget* made = app->GetWindowListForTableName(QRXDatabaseModule::QRXGetDatabaseUserAndGroupIndex(), q("__user_logs"),
                                                 false);
  ASSERT_NE(qobject_cast<WindowListUserLogs*>(made), nullptr);
  EXPECT_FALSE(made->isVisible());
  EXPECT_EQ(scratch.count(q("__user_logs"), q("action='Open List Window' and table_involved='__user_logs' and "
                                              "record_id_involved=-1")),
            1);
  // With the default list window forced, the factory gives the generic one.
  QWidget* generic = app->GetWindowListForTableName(1, q("__user_logs"), true);
  EXPECT_EQ(qobject_cast<WindowListUserLogs*>(generic), nullptr);
  delete generic;
}

// The program writes log rows as the user works, in no page: each time the
// window is activated its count is read again with its rows.
TEST_P(UserLogsWindow, TheCountFollowsTheRowsWrittenSince) {
  WindowListUserLogs* window = open();
  ASSERT_NE(window, nullptr);
  CCQRXList* list = window->CCQRXList1();
  // The removed user's row is none of the log's: four of four.
  EXPECT_EQ(list->InfosText()->text(), q("4/4  Records"));
  const QString row = q("insert into __user_logs (log_date_time,table_involved,record_id_involved,action,id_user) "
                        "values ('2026-12-15 17:05:5%1','',-1,'Login',%2)");
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(scratch.exec(row.arg(i).arg(idOf("clerk"))));
  QEvent activation(QEvent::WindowActivate);
  QApplication::sendEvent(window, &activation);
  EXPECT_EQ(list->InfosText()->text(), q("7/7  Records"));
  EXPECT_EQ(ids(*window).size(), 7);
  EXPECT_EQ(list->mActualRecordCount, 7);
}

// Every date shown whole in its column, as each engine hands it.
TEST_P(UserLogsWindow, TheDateAndTimeColumnHoldsItsDatesWhole) {
  ASSERT_TRUE(scratch.exec(q("update __user_logs set log_date_time='2026-12-15 17:05:59' where id_user_log=42")));
  // And one the program writes, stamped now.
  QRXDatabaseModule::QRXTraceUser(idOf("clerk"), 0, QString(), -1, q("Login"));
  WindowListUserLogs* window = open();
  ASSERT_NE(window, nullptr);
  CommonListBox* grid = window->CCQRXList1()->inListbox();
  const QFontMetrics metrics(grid->font());
  ASSERT_GT(grid->RowCount(), 0);
  for (qint64 r = 0; r < grid->RowCount(); ++r)
    EXPECT_GE(grid->ColumnActualWidth(1), metrics.horizontalAdvance(grid->Cell(r, 1)) + 8)
        << grid->Cell(r, 1).toStdString();
  QStringList dates;
  for (qint64 r = 0; r < grid->RowCount(); ++r) dates << grid->Cell(r, 1);
  EXPECT_TRUE(dates.filter(q("2026-12-15 17:05:59")).size() == 1) << dates.join(u'|').toStdString();
}

TEST_P(UserLogsWindow, TheListReadsTheUsersDatabaseWhenItIsDatabase2) {
  DecoyFirst decoy;
  ASSERT_TRUE(decoy.install({})) << decoy.why.toStdString();
  WindowListUserLogs* window = open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->CCQRXList1()->mListDatabaseIndex, 2);
  EXPECT_EQ(ids(*window), QStringList({q("42"), q("3"), q("2"), q("1")}));
}

// SQLite keeps any text in a date column: one that reads as no date is
// shown as it is.
TEST_P(UserLogsWindow, AStoredTextThatIsNoDateIsShownUnchanged) {
  if (isPostgres()) GTEST_SKIP() << "a PostgreSQL timestamp holds dates only";
  ASSERT_TRUE(scratch.exec(q("update __user_logs set log_date_time='not a date' where id_user_log=2")));
  WindowListUserLogs* window = open();
  ASSERT_NE(window, nullptr);
  CommonListBox* grid = window->CCQRXList1()->inListbox();
  ASSERT_EQ(grid->Cell(2, 0), q("2"));
  EXPECT_EQ(grid->Cell(2, 1), q("not a date"));
}

// Rows written by programs in Tokyo and New York, a minute apart, show in
// Paris on Paris's clock, the latest first; a row kept from before the log
// kept moments (no offset) shows as it was written, in the order it was.
TEST_P(UserLogsWindow, TimesWrittenInEveryZoneShowOnTheReadersClockInOrder) {
  qrxtest::FakeClock& clock = *qrxtest::doubles().clock;
  clock.current = QDateTime(QDate(2026, 6, 1), QTime(8, 0, 0), Qt::UTC);
  qrxtest::LocalZone zone("Asia/Tokyo");
  QRXDatabaseModule::QRXTraceUser(idOf("clerk"), 0, QString(), -1, q("in Tokyo"));
  zone.set("America/New_York");
  clock.advanceMs(60'000);
  QRXDatabaseModule::QRXTraceUser(idOf("clerk"), 0, QString(), -1, q("in New York"));
  zone.set("Europe/Paris");
  WindowListUserLogs* window = open();
  ASSERT_NE(window, nullptr);
  CommonListBox* grid = window->CCQRXList1()->inListbox();
  ASSERT_GE(grid->RowCount(), 3);
  EXPECT_EQ(grid->Cell(0, 6), q("in New York"));
  EXPECT_EQ(grid->Cell(0, 1), q("2026-06-01 10:01:00"));
  EXPECT_EQ(grid->Cell(1, 6), q("in Tokyo"));
  EXPECT_EQ(grid->Cell(1, 1), q("2026-06-01 10:00:00"));
  EXPECT_EQ(grid->Cell(2, 0), q("42"));
  if (!isPostgres()) EXPECT_EQ(grid->Cell(2, 1), q("2026-01-04 09:00:00"));
}

INSTANTIATE_TEST_SUITE_P(Engines, UserLogsWindow,
                         testing::Values(recordstest::Engine::SQLite, recordstest::Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
