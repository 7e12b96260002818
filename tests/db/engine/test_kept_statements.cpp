// Kept statements (Database::PrepareKept, the statement behind InsertRecord)
// on SQLite, PostgreSQL and MariaDB: one statement per text for the
// connection's life, let go when forgotten, closed or crowded out, and
// still right after the table under it changed; the records of an insert
// run through it row after row keep every value as typed.
#include "EngineTestConnection.h"

#include "db/engine/Database.h"

#include <gtest/gtest.h>
#include <iterator>
#include <limits>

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

// Record after record through the one kept statement of their columns,
// each value as it was typed: texts long and short one after another (a
// short one right after a long one, the empty text after both), NULL
// apart from the empty text, 64-bit integers, doubles, bytes and dates.
// The values a caller bound to the same statement by its text stay for
// that caller's own run.
TEST_P(KeptStatements, RecordsOneAfterAnotherKeepEveryValueAsTyped) {
  exec(QStringLiteral("CREATE TABLE typed (\n  id INTEGER PRIMARY KEY,\n  t TEXT,\n  n BIGINT,\n  d DOUBLE PRECISION,\n"
                      "  b %1,\n  at %2\n)")
           .arg(mTest->type("blob"), mTest->type("timestamp")));
  const QString longText = QStringLiteral("é").repeated(2500) + QStringLiteral("end");  // past 4 KiB in UTF-8
  const struct {
    QString text;  // null: NULL
    qint64 number;
    double real;
    QByteArray bytes;  // null: NULL
  } rows[] = {
      {longText, std::numeric_limits<qint64>::max(), 0.1, QByteArray("\x00\x01\xff", 3)},
      {QStringLiteral("Zoë"), std::numeric_limits<qint64>::min(), -1.5e300, QByteArray()},
      {QStringLiteral(""), (qint64(1) << 53) + 1, 1e-300, QByteArray("", 0)},
      {QString(), -1, 0.0, QByteArray(5000, '\x7f')},
      {QStringLiteral("abcd"), 0, 1.0 / 3.0, QByteArray("b", 1)},
      {QStringLiteral("\u20ac\U0001F600\u4e2d abcdefg"), 42, -0.0, QByteArray("\x00", 1)},
      {QStringLiteral("abcdefg"), 7, 2.5, QByteArray("\x00\x00", 2)},
  };
  const platform::DateTime moment(2024, 2, 29, 23, 59, 58);
  const QString table = QStringLiteral("typed");
  qint64 id = 0;
  for (const auto& row : rows) {
    id += 10;
    DatabaseRecord record;
    record.Int64Column(QStringLiteral("id"), id);
    if (row.text.isNull())
      record.NullColumn(QStringLiteral("t"));
    else
      record.Column(QStringLiteral("t"), row.text);
    record.Int64Column(QStringLiteral("n"), row.number);
    record.DoubleColumn(QStringLiteral("d"), row.real);
    if (row.bytes.isNull())
      record.NullColumn(QStringLiteral("b"), FieldTypes::kBinary);
    else
      record.BlobColumn(QStringLiteral("b"), row.bytes);
    record.DateColumn(QStringLiteral("at"), moment);
    ASSERT_TRUE(db->InsertRecord(table, record)) << id << ": " << db->ErrorMessage().toStdString();
    if (id == 20) {
      // Bound by a caller that asked for the same text, then run after an
      // insert of the record's own values.
      PreparedStatementPtr same = db->PrepareKept(db->insertText(table, record));
      ASSERT_TRUE(same) << db->ErrorMessage().toStdString();
      same->BindAll({qint64(21), QStringLiteral("bound"), qint64(1), 1.0, QVariant(), QVariant()});
      record.Int64Column(QStringLiteral("id"), 22);
      ASSERT_TRUE(db->InsertRecord(table, record)) << db->ErrorMessage().toStdString();
      ASSERT_TRUE(same->SQLExecute()) << db->ErrorMessage().toStdString();
    }
  }
  // The same key again is refused with the engine's error.
  DatabaseRecord again;
  again.Int64Column(QStringLiteral("id"), 10);
  again.Column(QStringLiteral("t"), QStringLiteral("again"));
  EXPECT_FALSE(db->InsertRecord(table, again));
  EXPECT_NE(db->ErrorCode(), 0);

  RecordSetPtr read = db->SQLSelect(QStringLiteral("SELECT id, t, n, d, b, at FROM typed ORDER BY id"));
  ASSERT_TRUE(read) << db->ErrorMessage().toStdString();
  ASSERT_EQ(read->RecordCount(), qint64(std::size(rows)) + 2);
  id = 0;
  for (const auto& row : rows) {
    id += 10;
    ASSERT_EQ(read->Field(QStringLiteral("id")).IntegerValue(), id);
    SCOPED_TRACE(id);
    EXPECT_EQ(read->Field(QStringLiteral("t")).IsNull(), row.text.isNull());
    EXPECT_EQ(read->Field(QStringLiteral("t")).StringValue(), row.text);
    EXPECT_EQ(read->Field(QStringLiteral("n")).IntegerValue(), row.number);
    EXPECT_EQ(read->Field(QStringLiteral("d")).DoubleValue(), row.real);
    EXPECT_EQ(read->Field(QStringLiteral("b")).IsNull(), row.bytes.isNull());
    EXPECT_EQ(read->Field(QStringLiteral("b")).NativeValue(), row.bytes);
    EXPECT_EQ(read->Field(QStringLiteral("at")).StringValue(), QStringLiteral("2024-02-29 23:59:58"));
    read->MoveNext();
    if (id == 20) {
      EXPECT_EQ(read->Field(QStringLiteral("id")).IntegerValue(), 21);
      EXPECT_EQ(read->Field(QStringLiteral("t")).StringValue(), QStringLiteral("bound"));
      EXPECT_TRUE(read->Field(QStringLiteral("at")).IsNull());
      read->MoveNext();
      EXPECT_EQ(read->Field(QStringLiteral("id")).IntegerValue(), 22);
      EXPECT_EQ(read->Field(QStringLiteral("t")).StringValue(), row.text);
      EXPECT_EQ(read->Field(QStringLiteral("n")).IntegerValue(), row.number);
      read->MoveNext();
    }
  }
  EXPECT_TRUE(read->IsEOF());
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

// Quoted names are the columns they spell, letter case and all: a record
// naming "Name" after one naming name is written by an insert of its own.
TEST_P(PostgresKeptStatements, NamesThatDifferInLetterCaseOnlyAreTwoColumns) {
  exec(QStringLiteral("CREATE TABLE \"Cased\" (\n  id SERIAL PRIMARY KEY,\n  name TEXT,\n  \"Name\" TEXT\n)"));
  const auto insert = [this](const QString& table, const QString& column, const QString& value) {
    DatabaseRecord record;
    record.Column(column, value);
    EXPECT_TRUE(db->InsertRecord(table, record)) << db->ErrorMessage().toStdString();
  };
  insert(QStringLiteral("Cased"), QStringLiteral("name"), QStringLiteral("lower"));
  insert(QStringLiteral("Cased"), QStringLiteral("Name"), QStringLiteral("capital"));
  insert(QStringLiteral("Cased"), QStringLiteral("name"), QStringLiteral("lower again"));
  QStringList rows;
  for (RecordSetPtr rs = db->SQLSelect(
           QStringLiteral("SELECT coalesce(name, '-') || '/' || coalesce(\"Name\", '-') FROM \"Cased\" ORDER BY id"));
       rs && !rs->IsEOF(); rs->MoveNext())
    rows << rs->IdxField(1).StringValue();
  EXPECT_EQ(rows,
            (QStringList{QStringLiteral("lower/-"), QStringLiteral("-/capital"), QStringLiteral("lower again/-")}));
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

// SQLite: one position of a kept insert given bytes, then texts long and
// short, then bytes again, in a column of no declared type that keeps
// each value's own kind.
class SQLiteRecordsRunAgain : public enginetest::EngineTest {};

TEST_P(SQLiteRecordsRunAgain, EachValueIsWrittenAsItsOwnKind) {
  exec(QStringLiteral("CREATE TABLE loose (id INTEGER PRIMARY KEY, v)"));
  const QByteArray picture("\x89PNG\x00\x01", 6);
  const QString longText = QStringLiteral("\u00e9").repeated(3000);
  const struct {
    QVariant value;  // a QByteArray is bytes, a QString text, a null NULL
    const char* kind;
  } values[] = {
      {picture, "blob"},
      {longText, "text"},
      {QStringLiteral("Zo\u00eb"), "text"},
      {QByteArray(9000, 'x'), "blob"},
      {QStringLiteral("abcd\U0001F600"), "text"},
      {QStringLiteral(""), "text"},
      {QVariant(), "null"},
      {QStringLiteral("a"), "text"},
  };
  qint64 id = 0;
  for (const auto& value : values) {
    DatabaseRecord record;
    record.Int64Column(QStringLiteral("id"), ++id);
    if (value.value.isNull())
      record.NullColumn(QStringLiteral("v"));
    else if (value.value.metaType() == QMetaType::fromType<QByteArray>())
      record.BlobColumn(QStringLiteral("v"), value.value.toByteArray());
    else
      record.Column(QStringLiteral("v"), value.value.toString());
    ASSERT_TRUE(db->InsertRecord(QStringLiteral("loose"), record)) << db->ErrorMessage().toStdString();
  }
  RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT typeof(v), hex(v) FROM loose ORDER BY id"));
  ASSERT_TRUE(rows) << db->ErrorMessage().toStdString();
  ASSERT_EQ(rows->RecordCount(), qint64(std::size(values)));
  for (const auto& value : values) {
    const QByteArray bytes = value.value.metaType() == QMetaType::fromType<QByteArray>()
                                 ? value.value.toByteArray()
                                 : value.value.toString().toUtf8();
    EXPECT_EQ(rows->IdxField(1).StringValue(), QLatin1String(value.kind));
    EXPECT_EQ(rows->IdxField(2).StringValue(), QString::fromLatin1(bytes.toHex().toUpper()));
    rows->MoveNext();
  }
}

INSTANTIATE_TEST_SUITE_P(SQLite, SQLiteRecordsRunAgain, ::testing::Values(Engine::SQLite),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return enginetest::engineName(info.param).toStdString();
                         });

}  // namespace
