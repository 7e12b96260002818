// The ids of a long search held by a PostgreSQL connection: not keyed when
// held, and then keyed by a unique index when each id comes once, by a
// plain one when the key column repeats a value (a table without a primary
// key, searched by its "id" column); before and after, the held ids
// restrict the table to the rows the search found, and their lowest ones
// (firstRows) give a page in the key's order the rows the whole of them
// give, inside the caller's transaction as well as outside.
#include "support/TestSupport.h"

#include "db/QRXDatabase.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "list/FoundRowsTable.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

QString q(const char* text) { return QString::fromUtf8(text); }

class HeldIds : public ::testing::Test {
protected:
  void SetUp() override {
    QRX_REQUIRE_PG();
    ASSERT_TRUE(scratch.ok());
    // Stock moves carry the id of their article; an article moved twice
    // repeats its id, and the table has no primary key.
    ASSERT_TRUE(
        scratch.exec(q("CREATE TABLE stock_moves (\n"
                       "  id integer NOT NULL,\n"
                       "  sku varchar(20),\n"
                       "  quantity numeric(10,2) NOT NULL DEFAULT 0\n"
                       ");\n"
                       "INSERT INTO stock_moves SELECT i, 'SKU-' || i, i % 7 FROM generate_series(1, 1500) AS i;\n"
                       "INSERT INTO stock_moves SELECT i, 'SKU-' || i, 2 FROM generate_series(1, 10) AS i;")));
    auto connection = PostgreSQLDatabase::create();
    connection->setConnectionString(scratch.conninfo());
    database = std::make_shared<QRXDatabase>();
    database->mDatabase = connection;
    ASSERT_TRUE(database->Connect());
  }

  qint64 value(const QString& sql) {
    const RecordSetPtr rows = database->SQLSelect(sql);
    return rows && rows->RecordCount() > 0 ? rows->IdxField(1).IntegerValue() : -1;
  }
  // The held table's index: 1 unique, 0 plain, -1 none.
  qint64 heldIndexIsUnique() {
    return value(q("select coalesce(max(case when indexdef like 'CREATE UNIQUE INDEX%' then 1 else 0 end), -1) "
                   "from pg_indexes where schemaname like 'pg_temp%' and tablename like 'qrx_found_%'"));
  }

  qrxtest::PgScratchDatabase scratch;
  QRXDatabasePtr database;
  QObject list;
};

TEST_F(HeldIds, EachIdOnceOrRepeatedIsKeyedAndRestrictsToTheFoundRows) {
  struct Case {
    const char* label;
    const char* search;
    bool keysOnce;
    bool inTransaction;
    qint64 unique;  // the held index, as heldIndexIsUnique answers
  };
  const std::vector<Case> cases = {
      {"grouped ids", "select id from stock_moves where quantity > 0", false, false, 1},
      {"ids said to come once but repeated", "select id from stock_moves where quantity > 0", true, false, 0},
      {"the same inside a transaction", "select id from stock_moves where quantity > 0", true, true, 0},
  };
  // Every move of an article with a quantity: the ten repeated ids bring
  // their second move, which has one too.
  const qint64 rowsFound = value(q("select count(*) from stock_moves where id in "
                                   "(select id from stock_moves where quantity > 0)"));
  ASSERT_GT(rowsFound, 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto* tables = new FoundRowsTables(&list);
    if (c.inTransaction) {
      database->BeginTransaction();
      ASSERT_EQ(database->ErrorCode(), 0);
    }
    const std::optional<FoundRowsTables::Filled> filled = tables->fill(
        database, q("stock_moves.id"), q(c.search), value(q("select count(*) from stock_moves")), c.keysOnce);
    ASSERT_TRUE(filled);
    EXPECT_FALSE(filled->failed);
    ASSERT_FALSE(filled->condition.isEmpty());
    EXPECT_EQ(heldIndexIsUnique(), -1);
    const auto firstPage = [&](const QString& condition) {
      QStringList rows;
      const RecordSetPtr page = database->SQLSelect(q("select id, sku from stock_moves where ") + condition +
                                                    q(" order by id limit 30 offset 10"));
      for (page->MoveFirst(); !page->IsEOF(); page->MoveNext())
        rows << page->IdxField(1).StringValue() + u' ' + page->IdxField(2).StringValue();
      return rows;
    };
    const QStringList expected = firstPage(filled->condition);
    ASSERT_EQ(expected.size(), 30);
    EXPECT_EQ(value(q("select count(*) from stock_moves where ") + filled->condition), rowsFound);
    const std::optional<QString> lowest = tables->firstRows(filled->condition, 40);
    ASSERT_TRUE(lowest);
    EXPECT_EQ(firstPage(*lowest), expected);
    EXPECT_FALSE(tables->firstRows(q("stock_moves.id IN (select id from qrx_found_0)"), 40));

    // Keyed only where the list still reads the ids.
    tables->key([](const QString&) { return false; });
    EXPECT_EQ(heldIndexIsUnique(), -1);
    tables->key([](const QString&) { return true; });
    EXPECT_EQ(heldIndexIsUnique(), c.unique);
    EXPECT_FALSE(tables->firstRows(filled->condition, 40));
    // The transaction is still usable, and the held ids select the rows.
    EXPECT_EQ(value(q("select count(*) from stock_moves where ") + filled->condition), rowsFound);
    EXPECT_EQ(firstPage(filled->condition), expected);
    if (c.inTransaction) {
      database->Commit();
      EXPECT_EQ(database->ErrorCode(), 0);
    }
    delete tables;
    EXPECT_EQ(value(q("select count(*) from pg_tables where schemaname like 'pg_temp%' and tablename like "
                      "'qrx_found_%'")),
              0);
  }
}

}  // namespace
