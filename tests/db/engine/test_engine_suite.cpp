// The engine layer's behaviour, one suite run unchanged against SQLite,
// PostgreSQL and MariaDB: type codes and typed values, NULL, errors,
// several statements per script (one per query), prepared statements, transactions, editable
// record sets, last row id, cursor moves and the catalogue descriptions.
#include "EngineTestConnection.h"

#include "db/engine/Database.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

using enginetest::Engine;
using enginetest::TestDatabase;

namespace {

// Runs the same test bodies on each engine named in the instantiation at the end. The inherited
// fixture supplies db, the connection under test, exec for setup statements, and mTest, which
// spells column types and automatic keys for the current engine and opens further connections.
// Where engines differ, a test branches on GetParam(). Failed calls return false or a null pointer
// and leave their code on db, so it has to be read before the next successful call clears it.
// IdxField counts columns from 1, but ColumnType and Bind count from 0.
class EngineSuite : public enginetest::EngineTest {
protected:
  // Gives -1 when the select fails or has no row, so a failure cannot pass for an empty table. The
  // table text is appended unquoted, which lets callers add a condition, as in "people WHERE name
  // IS NULL". The connection is a parameter so that a test can count from a second one.
  qint64 count(const DatabasePtr& on, const QString& table) {
    RecordSetPtr rows = on->SQLSelect(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return rows && !rows->IsEOF() ? rows->IdxField(1).IntegerValue() : -1;
  }

  // A two-column table with an automatic key.
  void makePeople() {
    // The rows go in one by one without an id, so the engine numbers them in the order Ann, Bob,
    // Cy. That is also their alphabetical order, so sorting by id or by name gives the same
    // sequence.
    exec(QStringLiteral("CREATE TABLE people (id %1, name VARCHAR(40), age INTEGER)").arg(mTest->autoKey()));
    exec(QStringLiteral("INSERT INTO people (name, age) VALUES ('Ann', 31)"));
    exec(QStringLiteral("INSERT INTO people (name, age) VALUES ('Bob', 42)"));
    exec(QStringLiteral("INSERT INTO people (name, age) VALUES ('Cy', 23)"));
  }
};

struct TypeCase {
  const char* kind;     // column kind for TestDatabase::type
  const char* literal;  // SQL literal inserted
  int code;             // expected field type code
  const char* text;     // expected StringValue
};

// Builds one table with a column per case, c0 to c9, and a single row. The position of a case
// therefore fixes its column: the double is the sixth case and is read below as IdxField(6).
// Inserting a case in the middle shifts the numbers used after the loop.
TEST_P(EngineSuite, ColumnsCarryTheFrameworkTypeCodesAndTypedValues) {
  const TypeCase cases[] = {
      {"bigint", "9000000000", FieldTypes::kInt64, "9000000000"},
      {"integer", "-7", FieldTypes::kInteger, "-7"},
      {"smallint", "12", FieldTypes::kSmallInteger, "12"},
      {"varchar(40)", "'O''Brien \\ x'", FieldTypes::kText, "O'Brien \\ x"},
      {"char(3)", "'abc'", FieldTypes::kFixedChar, "abc"},
      {"double precision", "2.5", FieldTypes::kDouble, "2.5"},
      {"date", "'2024-03-07'", FieldTypes::kDate, "2024-03-07"},
      {"time", "'14:05:09'", FieldTypes::kTime, "14:05:09"},
      {"timestamp", "'2024-03-07 14:05:09'", FieldTypes::kTimestamp, "2024-03-07 14:05:09"},
      {"boolean", "TRUE", FieldTypes::kBoolean, "1"},
  };
  QStringList columns, values;
  int i = 0;
  for (const TypeCase& c : cases) {
    columns << QStringLiteral("c%1 %2").arg(i).arg(mTest->type(QString::fromLatin1(c.kind)));
    // Literals go in as written, with their SQL quotes. The text case holds a doubled quote, which
    // must come back single, and one backslash, which must come back unchanged, so no engine may
    // treat it as an escape.
    values << QString::fromLatin1(c.literal);
    ++i;
  }
  exec(QStringLiteral("CREATE TABLE typed (") + columns.join(u',') + u')');
  exec(QStringLiteral("INSERT INTO typed VALUES (") + values.join(u',') + u')');
  RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT * FROM typed"));
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->RecordCount(), 1);
  for (int c = 0; c < i; ++c) {
    SCOPED_TRACE(cases[c].kind);
    // ColumnType takes the column from 0 and IdxField from 1, hence c here and c + 1 on the next
    // line.
    EXPECT_EQ(rows->ColumnType(c), cases[c].code);
    EXPECT_EQ(rows->IdxField(c + 1).StringValue(), QString::fromUtf8(cases[c].text));
  }
  EXPECT_EQ(rows->IdxField(1).IntegerValue(), 9000000000LL);
  EXPECT_EQ(rows->IdxField(2).IntegerValue(), -7);
  EXPECT_DOUBLE_EQ(rows->IdxField(6).DoubleValue(), 2.5);
  EXPECT_EQ(rows->IdxField(9).DateValue(), platform::DateTime(2024, 3, 7, 14, 5, 9));
  // A date column has no time part, so its DateTime is midnight; the timestamp above keeps
  // 14:05:09.
  EXPECT_EQ(rows->IdxField(7).DateValue(), platform::DateTime(2024, 3, 7));
  EXPECT_TRUE(rows->IdxField(10).BooleanValue());
  // Value() must hold a real bool, although StringValue gives "1" for the same field.
  EXPECT_EQ(rows->IdxField(10).Value(), QVariant(true));
}

TEST_P(EngineSuite, DecimalsAndBytesKeepTheirValues) {
  exec(QStringLiteral("CREATE TABLE amounts (price DECIMAL(10,2), picture %1)").arg(mTest->type("blob")));
  // The length is passed because the data starts with a zero byte. The quote and the backslash
  // would also show damage if the bytes were put into SQL text without care.
  const QByteArray bytes("\x00\x01\xff\xfe'\\end", 8);
  PreparedStatementPtr insert = db->Prepare(QStringLiteral("INSERT INTO amounts VALUES (?, ?)"));
  ASSERT_TRUE(insert);
  // The decimal is bound as text, so it does not pass through a binary floating-point value on its
  // way in.
  insert->Bind(0, QStringLiteral("12.5"));
  insert->Bind(1, bytes);
  ASSERT_TRUE(insert->SQLExecute()) << db->ErrorMessage().toStdString();
  RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT price, picture FROM amounts"));
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->ColumnType(0), FieldTypes::kDecimal);
  EXPECT_EQ(rows->ColumnType(1), FieldTypes::kBinary);
  // Compared as numbers, so it does not matter whether an engine writes 12.5 or 12.50. Currency
  // counts ten-thousandths: 12.5 * 10000 = 125000.
  EXPECT_DOUBLE_EQ(rows->IdxField(1).DoubleValue(), 12.5);
  EXPECT_EQ(rows->IdxField(1).CurrencyValue(), 125000);
  EXPECT_EQ(rows->IdxField(2).NativeValue(), bytes);
}

// SQLite keeps each value of a column that declares no type in its own
// kind, and the record set says which; the servers have no such column:
// there every value is of its column's type.
TEST_P(EngineSuite, ValuesOfAColumnOfNoDeclaredTypeKeepTheirOwnKinds) {
  const bool lite = GetParam() == Engine::SQLite;
  // For SQLite the placeholder becomes empty and raw is declared with no type at all; the servers
  // get a varchar instead.
  exec(QStringLiteral("CREATE TABLE loose (id INTEGER PRIMARY KEY, raw %1)")
           .arg(lite ? QString() : mTest->type("varchar(40)")));
  exec(QStringLiteral("INSERT INTO loose VALUES (1, %1), (2, 'plain text'), (3, 42), (4, 2.5), (5, NULL)")
           .arg(lite ? QStringLiteral("X'00FF10'") : QStringLiteral("'bytes'")));
  RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT raw FROM loose ORDER BY id"));
  ASSERT_TRUE(rows);
  const int column = rows->ColumnType(0);
  // Expected kinds for ids 1 to 5, so the select has to sort by id. The NULL in row 5 has no kind
  // of its own and falls back to the column's. In SQLite that is binary, taken from the blob in
  // row 1, so reordering the rows would change it.
  const int kinds[] = {FieldTypes::kBinary, FieldTypes::kText, FieldTypes::kInt64, FieldTypes::kDouble, column};
  for (const int kind : kinds) {
    ASSERT_FALSE(rows->IsEOF());
    EXPECT_EQ(rows->IdxField(1).ValueType(), lite ? kind : column) << rows->IdxField(1).StringValue().toStdString();
    rows->MoveNext();
  }
  EXPECT_EQ(column, lite ? FieldTypes::kBinary : FieldTypes::kText);  // the first value's kind names an untyped column
}

TEST_P(EngineSuite, NullIsDistinctFromTheEmptyText) {
  exec(QStringLiteral("CREATE TABLE notes (a VARCHAR(10), b VARCHAR(10), n INTEGER)"));
  exec(QStringLiteral("INSERT INTO notes VALUES (NULL, '', NULL)"));
  RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT a, b, n FROM notes"));
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->Field("a").IsNull());
  EXPECT_FALSE(rows->Field("b").IsNull());
  EXPECT_TRUE(rows->Field("n").IsNull());
  // A null and an empty QString compare equal, so these two lines cannot tell NULL from ''.
  // IsNull() and the validity of Value() are what separate them.
  EXPECT_EQ(rows->Field("a").StringValue(), QString());
  EXPECT_EQ(rows->Field("b").StringValue(), QString());
  EXPECT_FALSE(rows->Field("a").Value().isValid());
  EXPECT_EQ(rows->Field("b").Value(), QVariant(QString()));
  EXPECT_EQ(rows->Field("n").IntegerValue(), 0);
  // Asks the engine itself: no row has b NULL, so the empty text was stored as a text and not
  // turned into NULL.
  RecordSetPtr empty = db->SQLSelect(QStringLiteral("SELECT COUNT(*) FROM notes WHERE b IS NULL"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->IdxField(1).IntegerValue(), 0);
}

TEST_P(EngineSuite, ErrorsCarryTheEngineCodeAndClearOnTheNextSuccess) {
  exec(QStringLiteral("CREATE TABLE uniq (k INTEGER PRIMARY KEY)"));
  exec(QStringLiteral("INSERT INTO uniq VALUES (1)"));
  EXPECT_FALSE(db->SQLExecute(QStringLiteral("INSERT INTO uniq VALUES (1)")));
  EXPECT_TRUE(db->Error());
  // Each engine's own code for a duplicate key: SQLite's constraint error 19, PostgreSQL's
  // SQLSTATE 23505 read as a number, and MariaDB's 1062.
  const qint64 duplicateCode = GetParam() == Engine::SQLite ? 19 : GetParam() == Engine::PostgreSQL ? 23505 : 1062;
  EXPECT_EQ(db->ErrorCode(), duplicateCode);
  EXPECT_FALSE(db->ErrorMessage().isEmpty());

  EXPECT_FALSE(db->SQLSelect(QStringLiteral("SELECT * FROM no_such_table")));
  EXPECT_NE(db->ErrorCode(), 0);
  // Accepts a refusal at once as well as a returned statement with an error code set; only a
  // statement returned with code 0 fails the check.
  EXPECT_FALSE(db->Prepare(QStringLiteral("SELEC nothing")) && db->ErrorCode() == 0);

  // The failures above left an error on db. One successful select must reset the flag, the code
  // and the message together.
  RecordSetPtr ok = db->SQLSelect(QStringLiteral("SELECT k FROM uniq"));
  ASSERT_TRUE(ok);
  EXPECT_FALSE(db->Error());
  EXPECT_EQ(db->ErrorCode(), 0);
  EXPECT_TRUE(db->ErrorMessage().isEmpty());
}

TEST_P(EngineSuite, SeveralStatementsRunInOneCallAndStopAtTheFirstFailure) {
  exec(QStringLiteral("CREATE TABLE multi (v INTEGER); INSERT INTO multi VALUES (1); INSERT INTO multi VALUES (2);"));
  EXPECT_EQ(count(db, QStringLiteral("multi")), 2);
  // The second statement fails, so 5 must not be inserted. Whether the 3 from before the failure
  // stays is not checked.
  EXPECT_FALSE(db->SQLExecute(
      QStringLiteral("INSERT INTO multi VALUES (3); INSERT INTO missing VALUES (4); INSERT INTO multi VALUES (5)")));
  EXPECT_NE(db->ErrorCode(), 0);
  RecordSetPtr after = db->SQLSelect(QStringLiteral("SELECT COUNT(*) FROM multi WHERE v = 5"));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->IdxField(1).IntegerValue(), 0) << "the statement after the failure ran";
  // A query is one statement: a select after another statement is
  // refused, and the statement before it does not run either.
  EXPECT_FALSE(db->SQLSelect(QStringLiteral("INSERT INTO multi VALUES (9); SELECT MAX(v) FROM multi")));
  EXPECT_NE(db->ErrorCode(), 0);
  // Looks for the 9 itself, because a refused query whose insert had still run would also have
  // returned no record set.
  RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT COUNT(*) FROM multi WHERE v = 9"));
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->IdxField(1).IntegerValue(), 0);
}

TEST_P(EngineSuite, PreparedStatementsBindEveryKindAndRunAgain) {
  exec(
      QStringLiteral("CREATE TABLE bound (t VARCHAR(40), i BIGINT, d DOUBLE PRECISION, b BOOLEAN, dt %1, n VARCHAR(5))")
          .arg(mTest->type("timestamp")));
  PreparedStatementPtr insert = db->Prepare(QStringLiteral("INSERT INTO bound VALUES (?, ?, ?, ?, ?, ?)"));
  ASSERT_TRUE(insert);
  // Parameters are written as ? for all three engines, and each one counts towards the six values
  // bound below.
  EXPECT_EQ(insert->ParameterCount(), 6);
  // Quotes, a backslash, a question mark and non-ASCII letters in one value: the ? inside it must
  // stay data and not be taken for another parameter.
  const QString tricky = QStringLiteral("it's \\ \"quoted\" ? — é");
  // Values are given in parameter order, and the invalid QVariant binds NULL. The cast comes
  // before the shift because 1 << 40 = 1099511627776 does not fit in a 32-bit int.
  insert->BindAll({tricky, QVariant::fromValue(qint64(1) << 40), 0.25, true,
                   QVariant::fromValue(platform::DateTime(2023, 12, 31, 23, 59, 58)), QVariant()});
  ASSERT_TRUE(insert->SQLExecute()) << db->ErrorMessage().toStdString();
  // The same statement runs again without a new Prepare. The last parameter goes from NULL to a
  // text, so nothing of the first binding may stick.
  insert->BindAll({QStringLiteral("second"), QVariant::fromValue(qint64(-3)), -1.5, false,
                   QVariant::fromValue(platform::DateTime(2000, 1, 1)), QStringLiteral("x")});
  ASSERT_TRUE(insert->SQLExecute()) << db->ErrorMessage().toStdString();

  PreparedStatementPtr select = db->Prepare(QStringLiteral("SELECT t, i, d, b, dt, n FROM bound WHERE t = ?"));
  ASSERT_TRUE(select);
  select->Bind(0, tricky);
  RecordSetPtr rows = select->SQLSelect();
  ASSERT_TRUE(rows) << db->ErrorMessage().toStdString();
  ASSERT_EQ(rows->RecordCount(), 1);
  EXPECT_EQ(rows->Field("t").StringValue(), tricky);
  EXPECT_EQ(rows->Field("i").IntegerValue(), qint64(1) << 40);
  EXPECT_DOUBLE_EQ(rows->Field("d").DoubleValue(), 0.25);
  EXPECT_TRUE(rows->Field("b").BooleanValue());
  EXPECT_EQ(rows->Field("dt").StringValue(), QStringLiteral("2023-12-31 23:59:58"));
  EXPECT_TRUE(rows->Field("n").IsNull());

  // Only the bound value changes. The select must return the second row alone, not the result of
  // its first run.
  select->Bind(0, QStringLiteral("second"));
  rows = select->SQLSelect();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->RecordCount(), 1);
  EXPECT_FALSE(rows->Field("b").BooleanValue());
  EXPECT_EQ(rows->Field("n").StringValue(), QStringLiteral("x"));

  // Pasted into the SQL, this text would make the condition t = '' OR '1'='1' and match both rows.
  // Bound as a value, it is compared whole and matches none.
  select->Bind(0, QStringLiteral("' OR '1'='1"));
  rows = select->SQLSelect();
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->RecordCount(), 0);
}

TEST_P(EngineSuite, InsertRecordWritesTypedColumnsByName) {
  exec(QStringLiteral(
           "CREATE TABLE rec (id %1, name VARCHAR(40), qty INTEGER, paid BOOLEAN, born DATE, note VARCHAR(9))")
           .arg(mTest->autoKey()));
  // The id is left out of the record, so the engine fills it in and the other values have to reach
  // their columns by name.
  DatabaseRecord record;
  record.Column(QStringLiteral("name"), QStringLiteral("Zoë"));
  record.IntegerColumn(QStringLiteral("qty"), 4);
  record.BooleanColumn(QStringLiteral("paid"), true);
  // Stored as a date without a time, so it reads back as "1999-02-03".
  record.DateOnlyColumn(QStringLiteral("born"), platform::DateTime(1999, 2, 3));
  record.NullColumn(QStringLiteral("note"));
  ASSERT_TRUE(db->InsertRecord(QStringLiteral("rec"), record)) << db->ErrorMessage().toStdString();
  RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT name, qty, paid, born, note FROM rec"));
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->Field("name").StringValue(), QStringLiteral("Zoë"));
  EXPECT_EQ(rows->Field("qty").IntegerValue(), 4);
  EXPECT_TRUE(rows->Field("paid").BooleanValue());
  EXPECT_EQ(rows->Field("born").StringValue(), QStringLiteral("1999-02-03"));
  EXPECT_TRUE(rows->Field("note").IsNull());
}

TEST_P(EngineSuite, TransactionsAreVisibleToOthersOnlyWhenCommitted) {
  exec(QStringLiteral("CREATE TABLE tx (v INTEGER)"));
  // A second connection is needed because db sees its own uncommitted rows; only another one can
  // show that they stay hidden until the commit.
  DatabasePtr other = mTest->connect();
  ASSERT_TRUE(other);

  EXPECT_FALSE(db->InTransaction());
  EXPECT_TRUE(db->Commit());  // nothing open: nothing happens
  EXPECT_TRUE(db->Rollback());
  EXPECT_FALSE(db->Error());

  ASSERT_TRUE(db->BeginTransaction()) << db->ErrorMessage().toStdString();
  EXPECT_TRUE(db->InTransaction());
  exec(QStringLiteral("INSERT INTO tx VALUES (1)"));
  // Inside the transaction the two connections disagree: db counts its new row, the other still
  // counts 0. After the rollback db is back to 0 as well.
  EXPECT_EQ(count(db, QStringLiteral("tx")), 1);
  EXPECT_EQ(count(other, QStringLiteral("tx")), 0);
  ASSERT_TRUE(db->Rollback());
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(count(db, QStringLiteral("tx")), 0);

  ASSERT_TRUE(db->BeginTransaction());
  exec(QStringLiteral("INSERT INTO tx VALUES (2)"));
  ASSERT_TRUE(db->Commit());
  EXPECT_FALSE(db->InTransaction());
  // Counts 1 and not 2: the rolled-back row 1 is gone and only the committed row 2 is visible.
  EXPECT_EQ(count(other, QStringLiteral("tx")), 1);

  // Autocommit outside a transaction.
  exec(QStringLiteral("INSERT INTO tx VALUES (3)"));
  EXPECT_EQ(count(other, QStringLiteral("tx")), 2);
}

TEST_P(EngineSuite, CursorMovesOverTheRows) {
  makePeople();
  RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT name, age AS Years FROM people ORDER BY name"));
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->RecordCount(), 3);
  EXPECT_EQ(rows->FieldCount(), 2);
  // A new record set already stands on its first row, so fields can be read without calling
  // MoveFirst.
  EXPECT_FALSE(rows->IsBOF());
  // Field names match whatever their case, and an alias takes the place of the column's name: age
  // is found as years.
  EXPECT_EQ(rows->Field("NAME").StringValue(), QStringLiteral("Ann"));
  EXPECT_EQ(rows->Field("years").IntegerValue(), 31);
  EXPECT_EQ(rows->ColumnIndex(QStringLiteral("Years")), 2);
  // An unknown name or a column number past the last gives an invalid field instead of throwing.
  EXPECT_FALSE(rows->Field("missing").isValid());
  EXPECT_FALSE(rows->IdxField(3).isValid());
  rows->MoveLast();
  EXPECT_EQ(rows->IdxField(1).StringValue(), QStringLiteral("Cy"));
  // One step past the last row reaches the end, where fields read as NULL.
  rows->MoveNext();
  EXPECT_TRUE(rows->IsEOF());
  EXPECT_TRUE(rows->IdxField(1).IsNull());
  // From the end, the first step back lands on Cy and the second on Bob. Two more go through Ann
  // to before the first row, from where MoveNext returns to Ann.
  rows->MovePrevious();
  rows->MovePrevious();
  EXPECT_EQ(rows->IdxField(1).StringValue(), QStringLiteral("Bob"));
  rows->MovePrevious();
  rows->MovePrevious();
  EXPECT_TRUE(rows->IsBOF());
  rows->MoveNext();
  EXPECT_EQ(rows->IdxField(1).StringValue(), QStringLiteral("Ann"));

  RecordSetPtr none = db->SQLSelect(QStringLiteral("SELECT name FROM people WHERE age > 100"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->RecordCount(), 0);
  EXPECT_TRUE(none->IsEOF());
  // With no rows, the cursor is at the beginning and at the end at once.
  EXPECT_TRUE(none->IsBOF());
}

TEST_P(EngineSuite, OneTableResultsAreEditedThroughTheirKey) {
  makePeople();
  // The id has to be among the selected columns: it is the key by which Update and DeleteRecord
  // find the row to change.
  RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT id, name, age FROM people ORDER BY id"));
  ASSERT_TRUE(rows);
  rows->MoveNext();  // Bob
  ASSERT_TRUE(rows->Edit()) << db->ErrorMessage().toStdString();
  rows->Field("name").StringValue(QStringLiteral("Robert"));
  rows->Field("age").IntegerValue(43);
  EXPECT_EQ(rows->Field("name").StringValue(), QStringLiteral("Robert"));  // reads see the edit
  ASSERT_TRUE(rows->Update()) << db->ErrorMessage().toStdString();
  EXPECT_EQ(rows->Field("name").StringValue(), QStringLiteral("Robert"));
  // Reads the row back with a new query, since rows would show the edited values from its own copy
  // even if the table had not changed.
  RecordSetPtr check = db->SQLSelect(QStringLiteral("SELECT name, age FROM people WHERE name = 'Robert'"));
  ASSERT_TRUE(check);
  ASSERT_EQ(check->RecordCount(), 1);
  EXPECT_EQ(check->Field("age").IntegerValue(), 43);

  // An edit abandoned by moving writes nothing.
  rows->MoveFirst();
  ASSERT_TRUE(rows->Edit());
  rows->Field("name").SetNull();
  // Moving away drops the pending edit, so the NULL set on the first row must not reach the table.
  rows->MoveNext();
  EXPECT_EQ(count(db, QStringLiteral("people WHERE name IS NULL")), 0);

  // Delete the current row: the cursor moves on to the next one.
  rows->MoveFirst();
  // Deletes Ann. The record set shrinks from 3 rows to 2 and the cursor stands on Robert, with no
  // MoveNext needed.
  ASSERT_TRUE(rows->DeleteRecord()) << db->ErrorMessage().toStdString();
  EXPECT_EQ(rows->RecordCount(), 2);
  EXPECT_EQ(rows->Field("name").StringValue(), QStringLiteral("Robert"));
  EXPECT_EQ(count(db, QStringLiteral("people")), 2);
  rows->MoveFirst();
  EXPECT_EQ(rows->Field("name").StringValue(), QStringLiteral("Robert"));
  // Robert is now the first row, so one step back is before the beginning; the deleted row is not
  // visited again.
  rows->MovePrevious();
  EXPECT_TRUE(rows->IsBOF());

  // A row deleted meanwhile by someone else is reported, not counted as written.
  exec(QStringLiteral("DELETE FROM people WHERE name = 'Cy'"));
  // The record set does not notice the delete made by the separate statement, so its last row is
  // still Cy, and Edit on it succeeds. Only Update finds that no row matches the key.
  rows->MoveLast();
  ASSERT_TRUE(rows->Edit());
  rows->Field("age").IntegerValue(99);
  EXPECT_FALSE(rows->Update());
  EXPECT_EQ(db->ErrorCode(), Database::kRowNotFound);
  EXPECT_TRUE(rows->IsEditing()) << "a failed update keeps the edit so it can be retried";
  // Ends the edit that the failed update left open. From here a field write has no edit to go to
  // and throws.
  rows->CancelEdit();
  EXPECT_THROW(rows->Field("age").IntegerValue(5), platform::UnsupportedOperationError) << "write outside Edit";
}

TEST_P(EngineSuite, ResultsWithoutTheirTableKeyAreNotEditable) {
  makePeople();
  exec(QStringLiteral("CREATE TABLE pets (owner INTEGER, pet VARCHAR(10))"));
  exec(QStringLiteral("INSERT INTO pets VALUES (1, 'cat')"));
  const char* queries[] = {
      "SELECT name FROM people",                                                 // key missing
      "SELECT COUNT(*) AS n FROM people",                                        // an expression
      "SELECT p.id, p.name, q.pet FROM people p JOIN pets q ON q.owner = p.id",  // two tables
      "SELECT owner, pet FROM pets",                                             // no primary key
  };
  for (const char* sql : queries) {
    SCOPED_TRACE(sql);
    RecordSetPtr rows = db->SQLSelect(QString::fromLatin1(sql));
    ASSERT_TRUE(rows);
    // The select itself succeeds; only changing its rows is refused. DeleteRecord is refused too,
    // though it needs no Edit first, and the count after the loop shows that no row was lost.
    EXPECT_FALSE(rows->Edit());
    EXPECT_EQ(db->ErrorCode(), Database::kNotEditable);
    EXPECT_FALSE(rows->DeleteRecord());
  }
  EXPECT_EQ(count(db, QStringLiteral("people")), 3);
}

TEST_P(EngineSuite, LastRowIdFollowsTheInserts) {
  makePeople();
  // Read straight after the inserts and compared with MAX(id), so the test does not assume at
  // which number the engine starts.
  const qint64 third = db->LastRowID();
  RecordSetPtr max = db->SQLSelect(QStringLiteral("SELECT MAX(id) FROM people"));
  ASSERT_TRUE(max);
  EXPECT_EQ(third, max->IdxField(1).IntegerValue());
  exec(QStringLiteral("INSERT INTO people (name, age) VALUES ('Dee', 50)"));
  EXPECT_EQ(db->LastRowID(), third + 1);
  // A prepared insert has to move the last row id on just as direct SQL does: Dee got third + 1,
  // so Eve gets third + 2.
  PreparedStatementPtr insert = db->Prepare(QStringLiteral("INSERT INTO people (name) VALUES (?)"));
  ASSERT_TRUE(insert);
  insert->Bind(0, QStringLiteral("Eve"));
  ASSERT_TRUE(insert->SQLExecute());
  EXPECT_EQ(db->LastRowID(), third + 2);
  EXPECT_EQ(db->RowsAffected(), 1);
}

TEST_P(EngineSuite, CatalogueDescribesTablesColumnsAndIndexes) {
  exec(QStringLiteral("CREATE TABLE catalogued (id %1, title VARCHAR(40) NOT NULL, price DOUBLE PRECISION)")
           .arg(mTest->autoKey()));
  exec(QStringLiteral("CREATE UNIQUE INDEX catalogued_title_idx ON catalogued (title)"));
  RecordSetPtr tables = db->TableSchema();
  ASSERT_TRUE(tables);
  QStringList names;
  for (tables->MoveFirst(); !tables->IsEOF(); tables->MoveNext()) names << tables->Field("TableName").StringValue();
  // Only membership is checked, so other tables in the list do no harm.
  EXPECT_TRUE(names.contains(QStringLiteral("catalogued")));

  RecordSetPtr fields = db->FieldSchema(QStringLiteral("catalogued"));
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->RecordCount(), 3);
  // The first row is read by position: name, type code, then the key flag. The later rows are read
  // by column name, so both the order and the names of the description are tested.
  EXPECT_EQ(fields->IdxField(1).StringValue(), QStringLiteral("id"));
  EXPECT_TRUE(fields->IdxField(3).BooleanValue());
  // Asks for an integer type in general rather than one exact code, because the automatic key is
  // spelled per engine.
  EXPECT_TRUE(FieldTypes::isInteger(static_cast<int>(fields->IdxField(2).IntegerValue())));
  fields->MoveNext();
  EXPECT_EQ(fields->Field("ColumnName").StringValue(), QStringLiteral("title"));
  EXPECT_EQ(fields->Field("FieldType").IntegerValue(), FieldTypes::kText);
  EXPECT_FALSE(fields->Field("IsPrimary").BooleanValue());
  EXPECT_TRUE(fields->Field("NotNull").BooleanValue());
  EXPECT_EQ(fields->Field("Length").IntegerValue(), 40);
  fields->MoveNext();
  EXPECT_EQ(fields->Field("FieldType").IntegerValue(), FieldTypes::kDouble);
  EXPECT_FALSE(fields->Field("NotNull").BooleanValue());

  RecordSetPtr indexes = db->IndexSchema(QStringLiteral("catalogued"));
  ASSERT_TRUE(indexes) << db->ErrorMessage().toStdString();
  bool uniqueTitle = false;
  // Goes through the whole list, as the primary key may have an index of its own and the order is
  // not relied on. The title index must be unique without being marked primary.
  for (indexes->MoveFirst(); !indexes->IsEOF(); indexes->MoveNext())
    if (indexes->Field("IndexName").StringValue() == QLatin1String("catalogued_title_idx"))
      uniqueTitle = indexes->Field("ColumnName").StringValue() == QLatin1String("title") &&
                    indexes->Field("IsUnique").BooleanValue() && !indexes->Field("IsPrimary").BooleanValue();
  EXPECT_TRUE(uniqueTitle);
  // An unknown table gives an empty record set, not a null pointer, which is why the result is
  // used directly.
  EXPECT_EQ(db->FieldSchema(QStringLiteral("no_such_table"))->RecordCount(), 0);
}

TEST_P(EngineSuite, EngineReportsVersionAndEncoding) {
  EXPECT_FALSE(db->EngineVersion().isEmpty());
  // Engines spell the name differently, such as UTF-8, UTF8 or utf8mb4, so it is put in lower case
  // and only its beginning is compared.
  const QString encoding = db->EngineEncoding().toLower();
  EXPECT_TRUE(encoding.startsWith(QLatin1String("utf"))) << encoding.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllEngines, EngineSuite,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL, Engine::MariaDB),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           // The engine's name becomes the suffix of each test's name. GoogleTest
                           // requires these suffixes to be unique and made of letters, digits and
                           // underscores only.
                           return enginetest::engineName(info.param).toStdString();
                         });

}  // namespace
