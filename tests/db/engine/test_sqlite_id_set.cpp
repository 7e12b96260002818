// The id sets of an SQLite connection: the set itself over dense,
// scattered, repeated and extreme ids in any order (bits or sorted ids
// answer alike), then on a real file: a search stepped into a named set,
// read through qrx_found_has, replaced, dropped, refused, on a closed
// connection, and kept out of views.
#include "db/engine/SQLiteDatabase.h"
#include "db/engine/SQLiteIdSet.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

namespace {

constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

std::vector<qint64> range(qint64 from, qint64 to, qint64 step) {
  std::vector<qint64> ids;
  for (qint64 id = from; step > 0 ? id <= to : id >= to; id += step) ids.push_back(id);
  return ids;
}

TEST(SQLiteIdSetValues, EachIdOnceInOrderWhateverItsSpread) {
  std::vector<qint64> denseThenFar = range(1, 5000, 1);
  denseThenFar.push_back(1000000000000);  // the bits give way to the ids
  denseThenFar.push_back(3);
  std::vector<qint64> shuffled = range(1, 3000, 1);
  std::reverse(shuffled.begin(), shuffled.end());  // grows the bits downwards
  std::rotate(shuffled.begin(), shuffled.begin() + 1234, shuffled.end());
  const struct {
    const char* what;
    std::vector<qint64> ids;
  } cases[] = {
      {"none", {}},
      {"one", {42}},
      {"repeats", {7, 7, 7, 8, 7}},
      {"dense, descending and rotated", shuffled},
      {"every other one, twice",
       [] {
         std::vector<qint64> ids = range(2, 4000, 2);
         const std::vector<qint64> again = range(4000, 2, -2);
         ids.insert(ids.end(), again.begin(), again.end());
         return ids;
       }()},
      {"dense, then one far away", denseThenFar},
      {"negative and scattered", {-5, 1000000, -5000000000, 0, 77}},
      {"the extremes", {kMax, kMin, 0, kMax - 1, kMin + 1, -1}},
      {"just above the smallest", {kMin + 70, kMin + 3, kMin + 130}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SQLiteIdSet set(c.ids);
    const std::set<qint64> expected(c.ids.begin(), c.ids.end());
    EXPECT_EQ(set.size(), static_cast<qint64>(expected.size()));
    EXPECT_EQ(set.ids(), std::vector<qint64>(expected.begin(), expected.end()));
    for (const qint64 id : expected) {
      EXPECT_TRUE(set.contains(id)) << id;
      if (id != kMin) {
        EXPECT_EQ(set.contains(id - 1), expected.count(id - 1) == 1) << id - 1;
      }
      if (id != kMax) {
        EXPECT_EQ(set.contains(id + 1), expected.count(id + 1) == 1) << id + 1;
      }
    }
    EXPECT_EQ(set.contains(-123456789), expected.count(-123456789) == 1);
  }
}

class SQLiteIdSets : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    db = SQLiteDatabase::create(folder.filePath(QStringLiteral("id sets; \"quoted\".sqlite")));
    ASSERT_TRUE(db->CreateDatabaseFile()) << db->ErrorMessage().toStdString();
    exec(QStringLiteral("CREATE TABLE \"the items\" (\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  label VARCHAR(40) NOT NULL,\n"
                        "  owner_id INTEGER REFERENCES \"the items\" (id),\n"
                        "  price NUMERIC(10,2)\n"
                        ")"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                        "INSERT INTO \"the items\" (id, label, owner_id, price) "
                        "SELECT i, 'item ' || (i % 700), CASE WHEN i % 3 = 0 THEN NULL ELSE i % 50 + 1 END, i / 7.0 "
                        "FROM n"));
  }
  void exec(const QString& sql) {
    ASSERT_TRUE(db->SQLExecute(sql)) << sql.toStdString() << ": " << db->ErrorMessage().toStdString();
  }
  qint64 count(const QString& where) {
    RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT count(*) FROM \"the items\" WHERE ") + where);
    return rows ? rows->IdxField(1).IntegerValue() : -1;
  }

  QTemporaryDir folder;
  std::shared_ptr<SQLiteDatabase> db;
};

TEST_F(SQLiteIdSets, ASearchSteppedOnceIsReadByTheConnectionsSQL) {
  // Each label shared by several items, every item of such a label once or
  // more; owners are NULL for a third of the rows and count as no id.
  const QString twins = QStringLiteral("SELECT a.id FROM \"the items\" a JOIN \"the items\" b "
                                       "ON a.label = b.label AND a.id != b.id");
  const std::optional<qint64> found = SQLiteIdSet::fill(*db, QStringLiteral("qrx_found_1"), twins);
  ASSERT_TRUE(found) << db->ErrorMessage().toStdString();
  EXPECT_EQ(*found, 2000);
  EXPECT_FALSE(db->Error());
  const QString inSet = SQLiteIdSet::condition(QStringLiteral("\"the items\".id"), QStringLiteral("qrx_found_1"));
  EXPECT_EQ(inSet, QStringLiteral("qrx_found_has('qrx_found_1', \"the items\".id)"));
  EXPECT_EQ(count(inSet), 2000);

  ASSERT_TRUE(SQLiteIdSet::fill(*db, QStringLiteral("qrx_found_2"),
                                QStringLiteral("SELECT owner_id FROM \"the items\" UNION ALL SELECT 'text'")));
  EXPECT_EQ(SQLiteIdSet::find(*db, QStringLiteral("qrx_found_2"))->size(), 50);
  EXPECT_EQ(count(SQLiteIdSet::condition(QStringLiteral("id"), QStringLiteral("qrx_found_2"))), 50);
  EXPECT_EQ(count(QStringLiteral("qrx_found_has('qrx_found_2', NULL) OR qrx_found_has('qrx_found_2', '7')")), 0);
  EXPECT_EQ(SQLiteIdSet::names(*db),
            (std::vector<QString>{QStringLiteral("qrx_found_1"), QStringLiteral("qrx_found_2")}));

  // A fill replaces the set of its name, also for a statement prepared
  // before it; a dropped set fails the statement that names it.
  PreparedStatementPtr kept = db->Prepare(QStringLiteral("SELECT count(*) FROM \"the items\" WHERE ") + inSet);
  ASSERT_TRUE(kept);
  ASSERT_TRUE(SQLiteIdSet::fill(*db, QStringLiteral("qrx_found_1"),
                                QStringLiteral("SELECT id FROM \"the items\" WHERE id > 1990")));
  RecordSetPtr rows = kept->SQLSelect();
  ASSERT_TRUE(rows) << db->ErrorMessage().toStdString();
  EXPECT_EQ(rows->IdxField(1).IntegerValue(), 10);
  SQLiteIdSet::drop(*db, QStringLiteral("qrx_found_1"));
  EXPECT_EQ(SQLiteIdSet::find(*db, QStringLiteral("qrx_found_1")), nullptr);
  EXPECT_EQ(db->SQLSelect(QStringLiteral("SELECT count(*) FROM \"the items\" WHERE ") + inSet), nullptr);
  EXPECT_TRUE(db->ErrorMessage().contains(QStringLiteral("no such id set: qrx_found_1")))
      << db->ErrorMessage().toStdString();
  EXPECT_EQ(count(SQLiteIdSet::condition(QStringLiteral("id"), QStringLiteral("qrx_found_2"))), 50);
}

TEST_F(SQLiteIdSets, RefusedSearchesViewsAndClosedConnections) {
  // A statement refused when prepared or while stepped: no set, the error
  // on the connection.
  EXPECT_FALSE(SQLiteIdSet::fill(*db, QStringLiteral("s"), QStringLiteral("SELECT id FROM missing")));
  EXPECT_TRUE(db->ErrorMessage().contains(QStringLiteral("no such table"))) << db->ErrorMessage().toStdString();
  EXPECT_FALSE(SQLiteIdSet::fill(*db, QStringLiteral("s"),
                                 QStringLiteral("SELECT abs(-9223372036854775807 - id / 1500) FROM \"the items\"")));
  EXPECT_TRUE(db->ErrorMessage().contains(QStringLiteral("overflow"))) << db->ErrorMessage().toStdString();
  EXPECT_EQ(SQLiteIdSet::find(*db, QStringLiteral("s")), nullptr);
  EXPECT_TRUE(SQLiteIdSet::names(*db).empty());

  // The sets are for the connection's own statements: no view or trigger
  // stored in the file may read them.
  ASSERT_TRUE(SQLiteIdSet::fill(*db, QStringLiteral("s"), QStringLiteral("SELECT id FROM \"the items\"")));
  exec(QStringLiteral("CREATE VIEW reads_the_set AS SELECT qrx_found_has('s', 1) AS found"));
  EXPECT_EQ(db->SQLSelect(QStringLiteral("SELECT found FROM reads_the_set")), nullptr);

  // Closing lets the sets go; a fill without a connection says so.
  db->Close();
  EXPECT_FALSE(SQLiteIdSet::fill(*db, QStringLiteral("s"), QStringLiteral("SELECT 1")));
  EXPECT_EQ(db->ErrorCode(), Database::kNotConnected);
  ASSERT_TRUE(db->Connect());
  EXPECT_EQ(SQLiteIdSet::find(*db, QStringLiteral("s")), nullptr);
  EXPECT_EQ(count(QStringLiteral("qrx_found_has('s', id)")), -1);
}

}  // namespace
