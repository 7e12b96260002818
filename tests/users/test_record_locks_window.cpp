// The record locks' window on the administration fixture of an SQLite file
// and a PostgreSQL database: the locks held, with who holds them, the
// table, the record and since when; an administrator releasing one with
// the list's delete; the File menu's command for administrators only.
#include "UsersTestSupport.h"

#include "appbase/MenuModel.h"
#include "db/RecordNames.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "records/Locks.h"
#include "users/WindowListRecordLocks.h"

#include <QApplication>
#include <QSysInfo>

using namespace userstest;

namespace {

class RecordLocksWindow : public UsersTest {
protected:
  void SetUp() override {
    UsersTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    qrxusers::registerUsersLayer();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<WindowListRecordLocks*>(w)) delete w;
    UsersTest::TearDown();
  }

  // The windows the command showed.
  static std::vector<WindowListRecordLocks*> shownWindows() {
    std::vector<WindowListRecordLocks*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<WindowListRecordLocks*>(w); window && window->isVisible())
        windows.push_back(window);
    return windows;
  }
  // Every row shown: "user|table|record|computer", and whether a date shows.
  static QStringList rows(WindowListRecordLocks& window) {
    CommonListBox* grid = window.CCQRXList1()->inListbox();
    QStringList shown;
    for (qint64 r = 0; r < grid->RowCount(); ++r)
      shown << grid->Cell(r, 1) + u'|' + grid->Cell(r, 2) + u'|' + grid->Cell(r, 3) + u'|' + grid->Cell(r, 5) +
                   (grid->Cell(r, 4).isEmpty() ? q("|no date") : QString());
    return shown;
  }
};

TEST_P(RecordLocksWindow, AnAdministratorSeesTheLocksAndReleasesOne) {
  const qint64 clerk = idOf("clerk");
  const qint64 boss = idOf("boss");
  QRXDatabaseModule::QRXCurrentUserID = clerk;
  ASSERT_EQ(db->LockRecordOfTable(q("__groups"), 1), 0);
  ASSERT_TRUE(scratch.exec(q("insert into __qrxlocks (lock_table,lock_rowid,id_user,start_datetime,computer_name) "
                             "values ('album',77,%1,'2026-01-02 03:04:05','desk; \"7\"')")
                               .arg(boss)));

  logInAdministrator(boss);
  app->BindApplicationMenuHandlers();
  EXPECT_TRUE(MenuCommands::dispatch(q("showrecordlocks")));
  ASSERT_EQ(shownWindows().size(), 1u);
  WindowListRecordLocks& window = *shownWindows().front();
  EXPECT_EQ(window.windowTitle(), q("Record Locks"));
  QStringList shown = rows(window);
  shown.sort();
  EXPECT_EQ(shown, (QStringList{q("boss|album|77|desk; \"7\""), q("clerk|__groups|1|") + QSysInfo::machineHostName()}));

  // The boss's lock released: the row goes, clerk's stays.
  CCQRXList& list = *window.CCQRXList1();
  for (qint64 r = 0; r < list.inListbox()->RowCount(); ++r)
    if (list.inListbox()->Cell(r, 1) == q("boss"))
      list.mSelectedRowIDs->AddElement(list.inListbox()->RowTag(r).toLongLong());
  qrxtest::doubles().dialogs->messageAnswers.push_back(2);  // the question's confirming button
  list.DeleteSelectedRecords();
  EXPECT_EQ(scratch.count(q("__qrxlocks"), q("lock_table='album'")), 0);
  EXPECT_EQ(scratch.count(q("__qrxlocks")), 1);
  EXPECT_EQ(rows(window), (QStringList{q("clerk|__groups|1|") + QSysInfo::machineHostName()}));
  // The record is free for the next user who asks.
  QRXDatabaseModule::QRXCurrentUserID = clerk;
  EXPECT_EQ(db->LockRecordOfTable(q("album"), 77), 0);
}

// A record named by the values of its key of two columns is shown by
// them, also one that this program never read (another program's lock),
// and a lock of a record gone says so: never the number the lock keeps.
TEST_P(RecordLocksWindow, ARecordNamedByItsKeysValuesShowsThem) {
  const bool lite = GetParam() == recordstest::Engine::SQLite;
  ASSERT_TRUE(scratch.exec(q("CREATE TABLE pairing (\n  a INTEGER,\n  b VARCHAR(8),\n  PRIMARY KEY (a, b)\n)") +
                           (lite ? q(" WITHOUT ROWID") : QString())));
  ASSERT_TRUE(scratch.exec(q("INSERT INTO pairing VALUES (1, 'x'), (2, 'y''s')")));
  // Another program names the record by its key, and locks it.
  auto other = scratch.otherClient();
  ASSERT_TRUE(other);
  other->Refresh(true);
  const RecordNames names = other->RecordNamesOf(q("pairing"));
  ASSERT_EQ(names.kind(), RecordNames::Kind::KeyValues);
  RecordSetPtr keys = other->SQLSelect(q("select ") + names.idExpression(QString()) + q(" from pairing where a = 2"));
  ASSERT_TRUE(keys && !keys->IsEOF());
  names.nameRows(*keys, 1);
  const qint64 id = keys->IdxField(1).IntegerValue();
  const qint64 boss = idOf("boss");
  for (const qint64 locked : {id, id + 1})
    ASSERT_TRUE(scratch.exec(q("insert into __qrxlocks (lock_table,lock_rowid,id_user,start_datetime,computer_name) "
                               "values ('pairing',%1,%2,'2026-01-02 03:04:05','desk')")
                                 .arg(locked)
                                 .arg(boss)));
  db->Refresh(true);

  logInAdministrator(boss);
  app->BindApplicationMenuHandlers();
  EXPECT_TRUE(MenuCommands::dispatch(q("showrecordlocks")));
  ASSERT_EQ(shownWindows().size(), 1u);
  QStringList shown = rows(*shownWindows().front());
  shown.sort();
  EXPECT_EQ(shown, (QStringList{q("boss|pairing|(no longer there)|desk"), q("boss|pairing|a=2, b='y''s'|desk")}));
}

TEST_P(RecordLocksWindow, OnlyAnAdministratorHasTheCommand) {
  logInAdministrator(idOf("clerk"));
  QRXDatabaseModule::QRXCurrentUserRights.is_admin = false;
  app->BindApplicationMenuHandlers();
  EXPECT_TRUE(MenuCommands::dispatch(q("showrecordlocks")));
  EXPECT_TRUE(shownWindows().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordLocksWindow,
                         testing::Values(recordstest::Engine::SQLite, recordstest::Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace
