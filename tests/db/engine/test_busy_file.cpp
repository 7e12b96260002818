// An SQLite file another program holds: a short write of the other passes
// unseen (the statement waits for it), a long one fails the statement with
// SQLITE_BUSY and opens one outage, within which later statements fail
// without waiting long again; the file free, statements run as before.
#include "support/Doubles.h"

#include "db/engine/SQLiteDatabase.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

QString q(const char* text) { return QString::fromUtf8(text); }

class BusyFile : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    path = folder.filePath(q("busy; 'file'.sqlite"));
    auto create = SQLiteDatabase::create(path);
    ASSERT_TRUE(create->CreateDatabaseFile());
    ASSERT_TRUE(create->SQLExecute(q("CREATE TABLE t (\n  id INTEGER PRIMARY KEY,\n  name TEXT\n);"
                                     "INSERT INTO t (name) VALUES ('one'), ('two')")));
    create->Close();
    db = SQLiteDatabase::create(path);
    ASSERT_TRUE(db->Connect());
    other = SQLiteDatabase::create(path);
    ASSERT_TRUE(other->Connect());
  }
  qint64 count() {
    RecordSetPtr rows = db->SQLSelect(q("SELECT count(*) FROM t"));
    return rows ? rows->IdxField(1).IntegerValue() : -1;
  }

  QTemporaryDir folder;
  QString path;
  std::shared_ptr<SQLiteDatabase> db;
  std::shared_ptr<SQLiteDatabase> other;
};

TEST_F(BusyFile, AShortWriteOfAnotherProgramPassesUnseen) {
  enum Writer { Starting, Holding, Failed };
  std::atomic<int> state{Starting};
  std::string failure;  // written before state turns Failed
  std::thread writer([&] {
    auto connection = SQLiteDatabase::create(path);
    if (!connection->Connect() || !connection->SQLExecute(q("BEGIN EXCLUSIVE")) ||
        !connection->SQLExecute(q("INSERT INTO t (name) VALUES ('three')"))) {
      failure = connection->ErrorMessage().toStdString();
      state = Failed;
      return;
    }
    state = Holding;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the other program's write
    connection->SQLExecute(q("COMMIT"));
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (state == Starting && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (state != Holding) {
    writer.join();
    FAIL() << (state == Failed ? "the other program could not take the file: " + failure
                               : std::string("the other program did not take the file within 20 s"));
  }
  EXPECT_EQ(count(), 3) << db->ErrorMessage().toStdString();
  writer.join();
  EXPECT_EQ(db->Outages(), 0u);
}

TEST_F(BusyFile, ALongOneFailsTheStatementAndOpensOneOutage) {
  ASSERT_TRUE(other->SQLExecute(q("BEGIN EXCLUSIVE")));
  EXPECT_EQ(count(), -1);
  EXPECT_EQ(db->ErrorCode(), 5) << db->ErrorMessage().toStdString();
  EXPECT_EQ(db->Outages(), 1u);
  // Within the outage: the same failure, the same outage, for reads and writes.
  EXPECT_FALSE(db->SQLExecute(q("INSERT INTO t (name) VALUES ('x')")));
  EXPECT_EQ(db->ErrorCode(), 5);
  EXPECT_EQ(count(), -1);
  EXPECT_EQ(db->Outages(), 1u);

  ASSERT_TRUE(other->SQLExecute(q("ROLLBACK")));
  EXPECT_EQ(count(), 2);
  EXPECT_TRUE(db->SQLExecute(q("INSERT INTO t (name) VALUES ('three')")));
  EXPECT_EQ(count(), 3);

  // Busy again half a minute after the last failure: a new outage.
  qrxtest::doubles().clock->advanceMs(31000);
  ASSERT_TRUE(other->SQLExecute(q("BEGIN EXCLUSIVE")));
  EXPECT_EQ(count(), -1);
  EXPECT_EQ(db->Outages(), 2u);
  ASSERT_TRUE(other->SQLExecute(q("ROLLBACK")));
}

}  // namespace
