// Record locks between users on the users-and-groups database: two users
// (one in this program, one through a second connection, as another
// program would be) taking, refusing and releasing the lock of a record.
#include "test_records_fixture.h"

#include "records/Locks.h"

using namespace recordstest;
using namespace QRXDatabaseModule;

namespace {

class DatabaseLocks : public BothEngines {
protected:
  void SetUp() override {
    BothEngines::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    installUsers({{QStringLiteral("alice"), false, false}, {QStringLiteral("bob"), false, false}});
    alice = userID(QStringLiteral("alice"));
    bob = userID(QStringLiteral("bob"));
    ASSERT_GT(alice, 0);
    ASSERT_GT(bob, 0);
    ASSERT_TRUE(QRXHasUsersAndGroups(1));
  }
  qint64 lockRows(const QString& where = QString()) { return scratch.count(QStringLiteral("__qrxlocks"), where); }

  qint64 alice = -1;
  qint64 bob = -1;
};

TEST_P(DatabaseLocks, TwoUsersTakeRefuseAndReleaseTheLockOfARecord) {
  QRXCurrentUserID = alice;
  EXPECT_EQ(db->LockRecordOfTable(QStringLiteral("artist"), 5), 0);
  EXPECT_EQ(lockRows(QStringLiteral("lock_table='artist' and lock_rowid=5")), 1);
  // A second window of the same user sees its own lock.
  EXPECT_EQ(db->LockRecordOfTable(QStringLiteral("artist"), 5), alice);

  auto other = scratch.otherClient();
  ASSERT_TRUE(other);
  QRXCurrentUserID = bob;
  EXPECT_EQ(other->LockRecordOfTable(QStringLiteral("artist"), 5), alice);
  EXPECT_TRUE(other->IsRecordOfTableLocked(QStringLiteral("artist"), 5));
  EXPECT_EQ(other->GetUserName(alice), QStringLiteral("alice"));
  other->UnLockRecordOfTable(QStringLiteral("artist"), 5);  // not bob's lock: stays
  EXPECT_EQ(lockRows(), 1);

  // The test takes a free record for the one who asks.
  EXPECT_FALSE(other->IsRecordOfTableLocked(QStringLiteral("artist"), 6));
  EXPECT_EQ(lockRows(QStringLiteral("lock_rowid=6 and id_user=") + QString::number(bob)), 1);

  QRXCurrentUserID = alice;
  db->UnLockRecordOfTable(QStringLiteral("artist"), 5);
  EXPECT_EQ(lockRows(QStringLiteral("lock_rowid=5")), 0);
  QRXCurrentUserID = bob;
  EXPECT_EQ(other->LockRecordOfTable(QStringLiteral("artist"), 5), 0);
  EXPECT_EQ(QRXLockRecordOfTable(QStringLiteral("artist"), 5), bob);
}

TEST_P(DatabaseLocks, CasesWithoutALock) {
  QRXCurrentUserID = alice;
  EXPECT_EQ(db->LockRecordOfTable(QStringLiteral("artist"), 0), 0);
  EXPECT_EQ(db->LockRecordOfTable(QStringLiteral("artist"), -3), 0);
  EXPECT_EQ(db->LockRecordOfTable(QStringLiteral("nosuchtable"), 1), -2);
  db->mDatabaseIsReadOnly = true;
  EXPECT_EQ(db->LockRecordOfTable(QStringLiteral("artist"), 1), 0);
  db->mDatabaseIsReadOnly = false;
  EXPECT_EQ(lockRows(), 0);

  db->LockRecordOfTable(QStringLiteral("artist"), 1);
  db->mDatabaseIsReadOnly = true;
  db->UnLockRecordOfTable(QStringLiteral("artist"), 1);
  db->mDatabaseIsReadOnly = false;
  EXPECT_EQ(lockRows(), 1);
  EXPECT_TRUE(db->HasQRXLocks());
}

// A deleted record takes its lock rows with it, so a row id used again
// does not come back locked.
TEST_P(DatabaseLocks, DeletingARecordRemovesItsLocks) {
  QRXCurrentUserID = alice;
  DatabaseRecord record;
  record.Column(QStringLiteral("name"), QStringLiteral("locked"));
  const qint64 id = db->InsertRecord(QStringLiteral("artist"), record);
  ASSERT_GT(id, 0);
  db->LockRecordOfTable(QStringLiteral("artist"), id);
  db->LockRecordOfTable(QStringLiteral("plain"), id);
  db->DeleteRecord(QStringLiteral("artist"), id);
  EXPECT_EQ(lockRows(QStringLiteral("lock_table='artist'")), 0);
  EXPECT_EQ(lockRows(QStringLiteral("lock_table='plain'")), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseLocks, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

class LocksWithoutUsers : public BothEngines {};

TEST_P(LocksWithoutUsers, LockingIsOffWithoutUsersAndGroups) {
  ASSERT_EQ(db->StructureInstallUsersAndGroups(true), 0);  // tables, but no user yet
  QRXCurrentUserID = 3;
  EXPECT_EQ(db->LockRecordOfTable(QStringLiteral("artist"), 1), -1);
  EXPECT_FALSE(db->IsRecordOfTableLocked(QStringLiteral("artist"), 1));
  EXPECT_EQ(scratch.count(QStringLiteral("__qrxlocks")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, LocksWithoutUsers, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
