// Kept statements (Database::PrepareKept, the statement behind InsertRecord)
// on SQLite, PostgreSQL and MariaDB: one statement per text for the
// connection's life, let go when forgotten, closed or crowded out, and
// still right after the table under it changed.
#include "EngineTestConnection.h"

#include "db/engine/Database.h"

#include <gtest/gtest.h>

using enginetest::Engine;

namespace {

class KeptStatements : public enginetest::EngineTest {
protected:
  QStringList column(const QString& sql) {
    QStringList texts;
    RecordSetPtr rows = db->SQLSelect(sql);
    EXPECT_TRUE(rows) << db->ErrorMessage().toStdString();
    if (rows)
      for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
        texts << (rows->IdxField(1).IsNull() ? QStringLiteral("NULL") : rows->IdxField(1).StringValue());
    return texts;
  }

  bool insert(const QString& name, const std::optional<QString>& note = std::nullopt) {
    DatabaseRecord record;
    record.Column(QStringLiteral("name"), name);
    if (note) record.Column(QStringLiteral("note; \"said\""), *note);
    return db->InsertRecord(QStringLiteral("grows"), record);
  }
};

TEST_P(KeptStatements, OneStatementPerTextUntilForgottenClosedOrCrowdedOut) {
  exec(QStringLiteral("CREATE TABLE kept (\n  id INTEGER PRIMARY KEY,\n  name VARCHAR(20)\n)"));
  const QString text = QStringLiteral("INSERT INTO kept (id, name) VALUES (?, ?)");
  PreparedStatementPtr first = db->PrepareKept(text);
  ASSERT_TRUE(first) << db->ErrorMessage().toStdString();
  EXPECT_EQ(db->PrepareKept(text), first);
  EXPECT_NE(db->PrepareKept(QStringLiteral("SELECT name FROM kept WHERE id = ?")), first);
  first->BindAll({1, QStringLiteral("one")});
  EXPECT_TRUE(first->SQLExecute()) << db->ErrorMessage().toStdString();

  EXPECT_FALSE(db->PrepareKept(QStringLiteral("INSERT INTO missing VALUES (?)")));
  EXPECT_NE(db->ErrorCode(), 0);

  // A statement let go fails its later runs instead of reaching a handle
  // that is gone; the text compiles again on the next call.
  db->ForgetKeptStatements();
  first->BindAll({2, QStringLiteral("two")});
  EXPECT_FALSE(first->SQLExecute());
  PreparedStatementPtr second = db->PrepareKept(text);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  second->BindAll({2, QStringLiteral("two")});
  EXPECT_TRUE(second->SQLExecute()) << db->ErrorMessage().toStdString();

  db->Close();
  ASSERT_TRUE(db->Connect());
  EXPECT_FALSE(second->SQLExecute());
  PreparedStatementPtr third = db->PrepareKept(text);
  ASSERT_TRUE(third);
  third->BindAll({3, QStringLiteral("three")});
  EXPECT_TRUE(third->SQLExecute()) << db->ErrorMessage().toStdString();

  // A few dozen texts are kept; the one asked for longest ago gives way.
  for (int i = 0; i < 70; ++i)
    ASSERT_TRUE(db->PrepareKept(QStringLiteral("SELECT name FROM kept WHERE id = %1").arg(i)));
  EXPECT_NE(db->PrepareKept(text), third);
  third->BindAll({4, QStringLiteral("four")});
  EXPECT_FALSE(third->SQLExecute());
  EXPECT_EQ(column(QStringLiteral("SELECT name FROM kept ORDER BY id")),
            (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
}

TEST_P(KeptStatements, AColumnAddedAfterTheFirstInsertIsWrittenByTheNext) {
  exec(QStringLiteral("CREATE TABLE grows (\n  id %1,\n  name VARCHAR(20) NOT NULL\n)").arg(mTest->autoKey()));
  const QString note = db->QuoteIdentifier(QStringLiteral("note; \"said\""));
  ASSERT_TRUE(insert(QStringLiteral("before"))) << db->ErrorMessage().toStdString();
  exec(QStringLiteral("ALTER TABLE grows ADD COLUMN %1 VARCHAR(20) DEFAULT 'unset'").arg(note));
  EXPECT_TRUE(insert(QStringLiteral("after"), QStringLiteral("written"))) << db->ErrorMessage().toStdString();
  // The first column list's statement was compiled before the column was.
  EXPECT_TRUE(insert(QStringLiteral("same list"))) << db->ErrorMessage().toStdString();

  // Dropped, the column refuses a write that names it; added again, it
  // takes the next one.
  exec(QStringLiteral("ALTER TABLE grows DROP COLUMN %1").arg(note));
  EXPECT_FALSE(insert(QStringLiteral("gone"), QStringLiteral("lost")));
  EXPECT_NE(db->ErrorCode(), 0);
  EXPECT_TRUE(insert(QStringLiteral("without"))) << db->ErrorMessage().toStdString();
  exec(QStringLiteral("ALTER TABLE grows ADD COLUMN %1 VARCHAR(30)").arg(note));
  EXPECT_TRUE(insert(QStringLiteral("back"), QStringLiteral("again"))) << db->ErrorMessage().toStdString();

  EXPECT_EQ(column(QStringLiteral("SELECT name FROM grows ORDER BY id")),
            (QStringList{QStringLiteral("before"), QStringLiteral("after"), QStringLiteral("same list"),
                         QStringLiteral("without"), QStringLiteral("back")}));
  EXPECT_EQ(column(QStringLiteral("SELECT %1 FROM grows ORDER BY id").arg(note)),
            (QStringList{QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL"),
                         QStringLiteral("again")}));
}

// A query read again with the same text reads the table as it now is: its
// columns after one was added or the table made anew, its error while the
// table is gone, and its rows once more after that and after a reconnection.
TEST_P(KeptStatements, TheSameQueryReadAgainFollowsTheTableUnderIt) {
  const QString table = db->QuoteIdentifier(QStringLiteral("re read"));
  exec(QStringLiteral("CREATE TABLE %1 (\n  id INTEGER PRIMARY KEY,\n  name VARCHAR(20)\n)").arg(table));
  exec(QStringLiteral("INSERT INTO %1 (id, name) VALUES (1, 'one')").arg(table));
  const QString query = QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table);
  const auto read = [&](int* columns) {
    RecordSetPtr rows = db->SQLSelect(query);
    *columns = rows ? rows->FieldCount() : -1;
    QStringList texts;
    if (rows)
      for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) texts << rows->IdxField(*columns).StringValue();
    return texts;
  };
  int columns = 0;
  EXPECT_EQ(read(&columns), QStringList{QStringLiteral("one")});
  EXPECT_EQ(columns, 2);

  exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN note VARCHAR(20) DEFAULT 'added'").arg(table));
  EXPECT_EQ(read(&columns), QStringList{QStringLiteral("added")});
  EXPECT_EQ(columns, 3);

  exec(QStringLiteral("DROP TABLE %1").arg(table));
  EXPECT_EQ(read(&columns), QStringList{});
  EXPECT_EQ(columns, -1);
  EXPECT_NE(db->ErrorCode(), 0);

  exec(QStringLiteral("CREATE TABLE %1 (\n  id INTEGER PRIMARY KEY,\n  label VARCHAR(20)\n)").arg(table));
  exec(QStringLiteral("INSERT INTO %1 (id, label) VALUES (2, 'two')").arg(table));
  EXPECT_EQ(read(&columns), QStringList{QStringLiteral("two")});
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(db->ErrorCode(), 0);

  db->Close();
  ASSERT_TRUE(db->Connect());
  EXPECT_EQ(read(&columns), QStringList{QStringLiteral("two")});
}

INSTANTIATE_TEST_SUITE_P(AllEngines, KeptStatements,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL, Engine::MariaDB),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return enginetest::engineName(info.param).toStdString();
                         });

// PostgreSQL plans a kept statement once and says so when a change makes
// the plan's result differ, or when the session dropped the statement.
class PostgresKeptStatements : public enginetest::EngineTest {};

TEST_P(PostgresKeptStatements, AStaleStatementIsPreparedAgainOutsideATransaction) {
  exec(QStringLiteral("CREATE TABLE returned (\n  id SERIAL PRIMARY KEY,\n  name TEXT\n)"));
  PreparedStatementPtr insert = db->PrepareKept(QStringLiteral("INSERT INTO returned (name) VALUES (?) RETURNING id"));
  ASSERT_TRUE(insert) << db->ErrorMessage().toStdString();
  auto run = [&](const QString& name) -> qint64 {
    insert->Bind(0, name);
    RecordSetPtr rows = insert->SQLSelect();
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).IntegerValue() : -1;
  };
  EXPECT_EQ(run(QStringLiteral("a")), 1);
  exec(QStringLiteral("ALTER TABLE returned ALTER COLUMN id TYPE BIGINT"));
  EXPECT_EQ(run(QStringLiteral("b")), 2) << db->ErrorMessage().toStdString();
  exec(QStringLiteral("DEALLOCATE ALL"));
  EXPECT_EQ(run(QStringLiteral("c")), 3) << db->ErrorMessage().toStdString();

  // Inside a transaction the failed statement has already failed the
  // transaction: the error stands, and the caller rolls back.
  ASSERT_TRUE(db->BeginTransaction());
  exec(QStringLiteral("ALTER TABLE returned ALTER COLUMN id TYPE INTEGER"));
  EXPECT_EQ(run(QStringLiteral("d")), -1);
  EXPECT_NE(db->ErrorCode(), 0);
  ASSERT_TRUE(db->Rollback());
  EXPECT_EQ(run(QStringLiteral("e")), 4) << db->ErrorMessage().toStdString();
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, PostgresKeptStatements, ::testing::Values(Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return enginetest::engineName(info.param).toStdString();
                         });

// SQLite: a select run again reuses what it learnt of its columns, until
// the schema under it changes and SQLite compiles it again.
class SQLiteSelectRunAgain : public enginetest::EngineTest {};

TEST_P(SQLiteSelectRunAgain, TheColumnsFollowTheStatementAsCompiled) {
  exec(QStringLiteral("CREATE TABLE \"tracks; list\" (\n  id INTEGER PRIMARY KEY,\n  name VARCHAR(20)\n)"));
  exec(QStringLiteral("INSERT INTO \"tracks; list\" VALUES (1, 'one'), (2, NULL)"));
  // The second column has no declared type: its kind comes from each
  // result's values.
  PreparedStatementPtr select = db->Prepare(
      QStringLiteral("SELECT * , ? AS echoed FROM \"tracks; list\" WHERE id = ?"));
  ASSERT_TRUE(select) << db->ErrorMessage().toStdString();
  auto run = [&](const QVariant& echoed, qint64 id) {
    select->BindAll({echoed, id});
    RecordSetPtr rows = select->SQLSelect();
    EXPECT_TRUE(rows) << db->ErrorMessage().toStdString();
    return rows;
  };
  RecordSetPtr rows = run(7, 1);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->FieldCount(), 3);
  EXPECT_EQ(rows->ColumnType(2), FieldTypes::kInt64);
  rows = run(QStringLiteral("seven"), 2);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->ColumnType(2), FieldTypes::kText);
  EXPECT_EQ(rows->Field(QStringLiteral("ECHOED")).StringValue(), QStringLiteral("seven"));
  EXPECT_EQ(rows->columnInfo(1).sourceTable, QStringLiteral("tracks; list"));

  exec(QStringLiteral("ALTER TABLE \"tracks; list\" ADD COLUMN \"added\" DOUBLE DEFAULT 2.5"));
  rows = run(1.5, 1);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->FieldCount(), 4);
  EXPECT_EQ(rows->ColumnName(2), QStringLiteral("added"));
  EXPECT_EQ(rows->ColumnType(2), FieldTypes::kDouble);
  EXPECT_DOUBLE_EQ(rows->Field(QStringLiteral("added")).DoubleValue(), 2.5);
  EXPECT_EQ(rows->Field(QStringLiteral("name")).StringValue(), QStringLiteral("one"));
  rows = run(1.5, 2);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->FieldCount(), 4);
  EXPECT_TRUE(rows->Field(QStringLiteral("name")).IsNull());
}

INSTANTIATE_TEST_SUITE_P(SQLite, SQLiteSelectRunAgain, ::testing::Values(Engine::SQLite),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return enginetest::engineName(info.param).toStdString();
                         });

}  // namespace
