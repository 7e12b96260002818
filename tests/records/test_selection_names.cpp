// Selections of tables whose names would be SQL if pasted into a query, on
// SQLite and PostgreSQL: counting, paging, reading a record and joining
// write every name as the schema model writes it, and a canary table named
// by the hostile name keeps its rows.
#include "records/QRXSelection.h"

#include "records/SQLText.h"
#include "test_records_fixture.h"

using namespace recordstest;
using namespace QRXDatabaseModule;

namespace {

// Runs selections over tables whose names contain SQL, blanks or quotes, once per engine. The
// fixture creates a scratch database from schema(), registers it and checks that the model knows
// both odd names. The tests then count, page, read, clone and join, and finish by counting the
// rows of table x. The hostile name pasted bare would end the statement after x, drop that table
// and comment out the rest; its empty comments stand in for blanks, so an alias can still follow
// the name after a real one.
const QString kEvil = QStringLiteral("x;DROP/**/TABLE/**/x;--");
const QString kOdd = QStringLiteral("odd \"name\"");  // the model's name of the table "odd "name""
// The same table as SQL writes it, as a record list's table text names it.
const QString kOddSQL = QStringLiteral("\"odd \"\"name\"\"\"");

QString schema(Engine engine) {
  const bool pg = engine == Engine::PostgreSQL;
  // The engines differ in how a key numbers itself. In both, the rows inserted below get the keys
  // 1, 2, 3 in order, and the tests rely on those values.
  const QString key = pg ? QStringLiteral("serial PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY");
  return QStringLiteral(
             "CREATE TABLE x (id %1, note VARCHAR(20));\n"
             "INSERT INTO x (note) VALUES ('canary'), ('canary');\n"
             "CREATE TABLE \"x;DROP/**/TABLE/**/x;--\" (\n"
             "  id %1,\n"
             "  \"k;DROP TABLE x;--\" INTEGER,\n"
             "  label VARCHAR(20)\n"
             ");\n"
             "INSERT INTO \"x;DROP/**/TABLE/**/x;--\" (\"k;DROP TABLE x;--\", label) VALUES (10, 'a'), (20, 'b'), "
             "(30, 'c');\n"
             "CREATE TABLE \"odd \"\"name\"\"\" (\n"
             "  \"key col\" %1,\n"
             "  id INTEGER REFERENCES \"x;DROP/**/TABLE/**/x;--\" (id),\n"
             "  label VARCHAR(20)\n"
             ");\n"
             "INSERT INTO \"odd \"\"name\"\"\" (id, label) VALUES (1, 'one'), (3, 'three'), (3, 'three again');\n")
      .arg(key);
}

class SelectionNames : public BothEngines {
protected:
  void SetUp() override {
    // The registry has to be empty before the scratch database is registered, because the tests
    // address it as database 1.
    resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), schema(GetParam()), &error)) << error.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXConnect());
    // If the model had changed or skipped a name, the tests below would fail for the wrong reason,
    // so this stops them early.
    ASSERT_NE(db->GetTable(kEvil), nullptr) << "the model keeps the name as it is";
    ASSERT_NE(db->GetTable(kOdd), nullptr);
  }

  void expectCanaryWhole() {
    EXPECT_EQ(scratch.count(QStringLiteral("x")), 2) << "the canary table lost rows or is gone";
  }
};

TEST_P(SelectionNames, CountPagesAndRecordsOfAHostileTableName) {
  // The bare name, an alias after a blank and an alias after AS must lead to the same table.
  for (const QString& tableText : {kEvil, kEvil + QStringLiteral(" e"), kEvil + QStringLiteral(" AS e")}) {
    SCOPED_TRACE(tableText.toStdString());
    QRXSelection s(QStringLiteral("id"), tableText, QString(), QStringLiteral(" order by 1 desc"), QString(), 1);
    EXPECT_EQ(s.Count(), 3);
    // Ordering by the first selected column, the id, gives 3, 2, 1. Position 1 is therefore id 2,
    // the row with label b and value 20.
    EXPECT_EQ(s.ToString(true), QStringLiteral("3,2,1"));
    s.setPosition(1);
    EXPECT_EQ(s.GetRecordValue(QStringLiteral("label")).toString(), QStringLiteral("b"));
    EXPECT_EQ(s.GetRecordValue(QStringLiteral("k;DROP TABLE x;--")).toLongLong(), 20);
    // A field name that is no column of the table gives an invalid value, and its text must not
    // reach the query.
    EXPECT_FALSE(s.GetRecordValue(QStringLiteral("label from x; DROP TABLE x; --")).isValid());
    QRXSelectionPtr copy = s.Clone();
    EXPECT_EQ(copy->GetRecordValue(QStringLiteral("label")).toString(), QStringLiteral("b"));
    expectCanaryWhole();
  }
  // A key column named like SQL is a name too.
  QRXSelection byOddKey(QStringLiteral("k;DROP TABLE x;--"), kEvil, QString(), QString(), QString(), 1);
  EXPECT_EQ(byOddKey.Count(), 3);
  // The ids are now the values of that column, 10, 20 and 30, and not the row numbers 1 to 3.
  EXPECT_EQ(byOddKey.Current(2), 30);

  // A table with blanks and quotes in its name, written as SQL writes it.
  QRXSelection odd(QStringLiteral("key col"), kOddSQL + QStringLiteral(" o"), QStringLiteral(" where o.id = 3"),
                   QString(), QString(), 1);
  // Here id is an ordinary column and "key col" is the key. Two rows have id 3, with the keys 2
  // and 3, and the cursor starts on the one labelled 'three'.
  EXPECT_EQ(odd.Count(), 2);
  EXPECT_EQ(odd.GetRecordValue(QStringLiteral("label")).toString(), QStringLiteral("three"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
  expectCanaryWhole();
}

TEST_P(SelectionNames, ARecordSetSelectionReadsItsRecordsByName) {
  // A query written by hand needs the quoted form of the name, which the model supplies through
  // SQLName().
  RecordSetPtr rows = db->SQLSelect(QStringLiteral("select * from ") + db->GetTable(kEvil)->SQLName());
  ASSERT_NE(rows, nullptr) << db->ErrorMessage().toStdString();
  // The selection gets the plain name and no key name, so it has to find both the table and its
  // key through the model.
  QRXSelection s(rows, kEvil, QString(), 1);
  EXPECT_EQ(s.Count(), 3);
  s.setPosition(2);
  EXPECT_EQ(s.GetRecordValue(QStringLiteral("label")).toString(), QStringLiteral("c"));
  expectCanaryWhole();
}

TEST_P(SelectionNames, JoinsWriteBothTablesAsTheModelDoes) {
  QRXSelection parents(kEvil, std::vector<qint64>{1, 3}, 1);
  QRXSelectionPtr children = parents.JoinToTable(kOdd, QStringLiteral("id"));
  ASSERT_NE(children, nullptr) << db->ErrorMessage().toStdString();
  // Parent 1 has one child row and parent 3 has two, which makes three.
  EXPECT_EQ(children->Count(), 3);
  // The result carries the plain model name and not its quoted SQL form, so it can be passed on as
  // a table name again.
  EXPECT_EQ(children->GetTable(), kOdd);

  // The dotted references use plain names too, so they have to be split into table and field
  // although the table name itself is full of punctuation.
  QRXSelectionPtr same = parents.JoinToTable(kOdd, kEvil + QStringLiteral(".id"), kOdd + QStringLiteral(".id"));
  ASSERT_NE(same, nullptr) << db->ErrorMessage().toStdString();
  std::vector<qint64> ids = same->ToListOfIntegers();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<qint64>{1, 2, 3}));

  QRXSelection aliased(kEvil + QStringLiteral(" e"), std::vector<qint64>{3}, 1);
  // Once the source has an alias, its column is referred to through that alias.
  QRXSelectionPtr viaAlias = aliased.JoinToTable(kOdd, QStringLiteral("e.id"), kOdd + QStringLiteral(".id"));
  ASSERT_NE(viaAlias, nullptr) << db->ErrorMessage().toStdString();
  EXPECT_EQ(viaAlias->Count(), 2);

  // Column references the model does not know are refused, not pasted.
  EXPECT_EQ(parents.JoinToTable(kOdd, QStringLiteral("id) JOIN x USING (id")), nullptr);
  // Table x and its column id do exist, but x is not part of this join, so a reference to it is
  // refused as well.
  EXPECT_EQ(parents.JoinToTable(kOdd, QStringLiteral("x.id"), kOdd + QStringLiteral(".id")), nullptr);
  EXPECT_EQ(parents.JoinToTable(QStringLiteral("x; DROP TABLE x"), QStringLiteral("id")), nullptr);
  expectCanaryWhole();
}

TEST_P(SelectionNames, ATableTextTheModelDoesNotKnowSendsNoQuery) {
  // The three texts fail in different ways: SQL after a real name, a plain name that no table has,
  // and a real name followed by too many words.
  for (const QString& text :
       {QStringLiteral("x; DROP TABLE x; --"), QStringLiteral("nosuch"), QStringLiteral("x a b c")}) {
    SCOPED_TRACE(text.toStdString());
    // Alerts pile up over the rounds, and the check below expects exactly one.
    qrxtest::doubles().dialogs->messages.clear();
    QRXSelection s(QStringLiteral("id"), text, QString(), QString(), QString(), 1);
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(alerts(), QStringList{QRXSelection::kBadSQLRequest()});
    EXPECT_EQ(s.GetRecordSet(QStringLiteral("*")), nullptr);
  }
  expectCanaryWhole();
}

// Every TEST_P above runs once for SQLite and once for PostgreSQL, and engineName labels the runs.
INSTANTIATE_TEST_SUITE_P(Engines, SelectionNames, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
