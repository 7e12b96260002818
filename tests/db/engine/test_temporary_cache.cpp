// The wider cache of an SQLite connection's temporary tables: a temporary
// table of several megabytes built in a transaction stays in memory while
// a hold lives (none of its pages written out to make room) and spills as
// before once the last hold is gone; the cache size the connection had is
// given back, and a hold outliving its connection does nothing.
#include "db/engine/SQLiteDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class TemporaryCache : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    db = SQLiteDatabase::create(dir.filePath(QStringLiteral("cache.sqlite")));
    ASSERT_TRUE(db->CreateDatabaseFile()) << db->ErrorMessage().toStdString();
  }

  // Pages written out mid-transaction because the cache was full.
  int spilled() {
    int current = 0;
    int highest = 0;
    sqlite3_db_status(db->handle(), SQLITE_DBSTATUS_CACHE_SPILL, &current, &highest, 1);
    return current;
  }

  // About 6 MB of temporary rows in one transaction, rolled back; the pages
  // it spilled.
  int spilledByLargeTemporaryTable() {
    spilled();
    EXPECT_TRUE(db->SQLExecute(QStringLiteral("BEGIN")));
    EXPECT_TRUE(db->SQLExecute(QStringLiteral("CREATE TEMP TABLE \"keys; big\" (id INTEGER PRIMARY KEY, k)")));
    EXPECT_TRUE(db->SQLExecute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                       "INSERT INTO temp.\"keys; big\" SELECT i, printf('member number %d of the club', i) FROM n")))
        << db->ErrorMessage().toStdString();
    EXPECT_TRUE(db->SQLExecute(QStringLiteral("CREATE INDEX temp.keys_k ON \"keys; big\" (k)")));
    const int pages = spilled();
    EXPECT_TRUE(db->SQLExecute(QStringLiteral("ROLLBACK")));
    return pages;
  }

  QTemporaryDir dir;
  std::shared_ptr<SQLiteDatabase> db;
};

TEST_F(TemporaryCache, TablesStayInMemoryWhileHeldAndTheSizeComesBack) {
  ASSERT_TRUE(db->SQLExecute(QStringLiteral("PRAGMA temp.cache_size = -1500")));
  EXPECT_GT(spilledByLargeTemporaryTable(), 0);
  {
    const SQLiteDatabase::WideTemporaryCache outer(db);
    EXPECT_EQ(db->temporaryCacheSize(), -SQLiteDatabase::kWideTemporaryCacheKiB);
    {
      const SQLiteDatabase::WideTemporaryCache inner(db);
      EXPECT_EQ(spilledByLargeTemporaryTable(), 0);
    }
    // The outer hold still stands.
    EXPECT_EQ(db->temporaryCacheSize(), -SQLiteDatabase::kWideTemporaryCacheKiB);
    EXPECT_EQ(spilledByLargeTemporaryTable(), 0);
  }
  EXPECT_EQ(db->temporaryCacheSize(), -1500);
  EXPECT_GT(spilledByLargeTemporaryTable(), 0);
}

TEST_F(TemporaryCache, AHoldOutlivingItsConnectionDoesNothing) {
  auto hold = std::make_unique<SQLiteDatabase::WideTemporaryCache>(db);
  db->Close();
  ASSERT_TRUE(db->Connect()) << db->ErrorMessage().toStdString();
  const int fresh = db->temporaryCacheSize();
  EXPECT_NE(fresh, -SQLiteDatabase::kWideTemporaryCacheKiB);
  {
    const SQLiteDatabase::WideTemporaryCache again(db);
    hold.reset();  // of the former connection: the new hold stands
    EXPECT_EQ(db->temporaryCacheSize(), -SQLiteDatabase::kWideTemporaryCacheKiB);
  }
  EXPECT_EQ(db->temporaryCacheSize(), fresh);
  // Gone with its connection object.
  hold = std::make_unique<SQLiteDatabase::WideTemporaryCache>(db);
  db.reset();
  hold.reset();
}

}  // namespace
