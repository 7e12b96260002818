// How a table's records are named by one id, on SQLite and PostgreSQL:
// the naming chosen for keys of one integer column, of two columns, of a
// text, for no key, a shadowed rowid and a WITHOUT ROWID table; and every
// id read through the naming finding exactly its own record again, alone,
// in a list and through a sub-select, with key values that hold quotes,
// commas and time zones.
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/RecordNames.h"
#include "records/QRXDatabaseModule.h"
#include "support/EngineScratch.h"

#include <gtest/gtest.h>

using qrxtest::AnyEngine;
using Kind = RecordNames::Kind;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList schema(AnyEngine engine) {
  if (engine == AnyEngine::SQLite)
    return {
        q(R"(CREATE TABLE twokey (
  a INTEGER NOT NULL,
  b INTEGER NOT NULL,
  label TEXT,
  PRIMARY KEY (a, b)
))"),
        q(R"(CREATE TABLE "code list" (
  "the code" TEXT PRIMARY KEY,
  note
))"),
        q("CREATE TABLE nokey (name TEXT, qty INTEGER, note)"),
        q(R"(CREATE TABLE shadowed ("rowid" TEXT, x INTEGER))"),
        q(R"(CREATE TABLE pairs (
  k TEXT NOT NULL,
  day DATE NOT NULL,
  v,
  PRIMARY KEY (k, day)
) WITHOUT ROWID)"),
        q(R"(CREATE TABLE counted (id INTEGER PRIMARY KEY, code TEXT REFERENCES "code list"("the code")) WITHOUT ROWID)"),
        q("CREATE TABLE plain (id INTEGER PRIMARY KEY, t TEXT)")};
  return {q(R"(CREATE TABLE twokey (
  a int NOT NULL,
  b int NOT NULL,
  label text,
  PRIMARY KEY (a, b)
))"),
          q(R"(CREATE TABLE "code list" ("the code" text PRIMARY KEY, note text))"),
          q("CREATE TABLE nokey (name text, qty int, note text)"), q(R"(CREATE TABLE pairs (
  k text NOT NULL,
  day timestamptz NOT NULL,
  v numeric,
  doubled numeric GENERATED ALWAYS AS (v * 2) STORED,
  PRIMARY KEY (k, day)
))"),
          q("CREATE TABLE plain (id serial PRIMARY KEY, t text)")};
}

QStringList rows(AnyEngine engine) {
  const QString day = engine == AnyEngine::SQLite ? q("'2024-05-01'") : q("'2024-05-01 10:00:00+02'");
  const QString later = engine == AnyEngine::SQLite ? q("'2024-05-02'") : q("'2024-05-01 10:00:00+03'");
  return {q("INSERT INTO twokey (a, b, label) VALUES (1, 1, 'one one'), (1, 2, 'one two'), (2, 1, 'two one'), "
            "(2, 2, 'two two')"),
          q(R"(INSERT INTO "code list" ("the code", note) VALUES ('A;1', 'first'), ('b''s, c', 'second'))"),
          q("INSERT INTO nokey (name, qty, note) VALUES ('same', 1, 'a'), ('same', 1, 'a'), ('same', 1, 'a')"),
          q("INSERT INTO pairs (k, day, v) VALUES ('O''Neil, J', ") + day + q(", 1), ('O''Neil, J', ") + later +
              q(", 2), ('x', ") + day + q(", 3)"),
          q("INSERT INTO plain (t) VALUES ('p'), ('q')")};
}

// The registry holds only the test's own database.
void forgetDatabases() {
  for (const QRXDatabasePtr& database : QRXDatabaseModule::theQrxDatabases)
    if (database) database->Close();
  QRXDatabaseModule::theQrxDatabases.clear();
}

class RecordNamesTest : public testing::TestWithParam<AnyEngine> {
protected:
  void TearDown() override { forgetDatabases(); }
  void SetUp() override {
    forgetDatabases();
    QRX_REQUIRE_ENGINE(GetParam());
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), schema(GetParam()) + rows(GetParam()), &error)) << error.toStdString();
    db = scratch.database();
  }

  // Every record of the table by its id, in the order of the column given.
  std::vector<qint64> idsOf(const RecordNames& names, const QRXTable& table, const QString& orderBy) {
    const RecordSetPtr read = db->SQLSelect(q("select ") + names.idExpression(table.SQLName()) + q(" as rowid from ") +
                                            table.SQLName() + q(" order by ") + orderBy);
    EXPECT_TRUE(read) << db->ErrorMessage().toStdString();
    std::vector<qint64> ids;
    if (!read) return ids;
    names.nameRows(*read, 1);
    for (; !read->IsEOF(); read->MoveNext()) ids.push_back(read->IdxField(1).IntegerValue());
    return ids;
  }

  // The texts of the column for the rows the condition selects, in order.
  QStringList valuesWhere(const QRXTable& table, const QString& column, const QString& condition) {
    const RecordSetPtr read = db->SQLSelect(q("select ") + column + q(" from ") + table.SQLName() + q(" where ") +
                                            condition + q(" order by ") + column);
    EXPECT_TRUE(read) << condition.toStdString() << ": " << db->ErrorMessage().toStdString();
    QStringList values;
    for (; read && !read->IsEOF(); read->MoveNext()) values << read->IdxField(1).StringValue();
    return values;
  }

  qrxtest::EngineScratch scratch;
  QRXDatabasePtr db;
};

TEST_P(RecordNamesTest, EachTableIsNamedByWhatTellsItsRowsApart) {
  const bool sqlite = GetParam() == AnyEngine::SQLite;
  struct Case {
    const char* table;
    Kind kind;
    const char* idColumn;
    size_t keyColumns;
  };
  std::vector<Case> cases = {{"plain", Kind::Key, "id", 1}};
  if (sqlite) {
    cases.insert(cases.end(), {{"twokey", Kind::RowId, "rowid", 2},
                               {"code list", Kind::RowId, "rowid", 1},
                               {"nokey", Kind::RowId, "rowid", 0},
                               {"shadowed", Kind::RowId, "_rowid_", 0},
                               {"pairs", Kind::KeyValues, "", 2},
                               {"counted", Kind::Key, "id", 1}});
  } else {
    cases.insert(cases.end(), {{"twokey", Kind::KeyValues, "", 2},
                               {"code list", Kind::KeyValues, "", 1},
                               {"nokey", Kind::None, "", 0},
                               {"pairs", Kind::KeyValues, "", 2}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const RecordNames names = db->RecordNamesOf(q(c.table));
    EXPECT_EQ(names.kind(), c.kind);
    EXPECT_EQ(names.idColumn(), q(c.idColumn));
    EXPECT_EQ(names.keyFields().size(), c.keyColumns);
    EXPECT_EQ(names.namesRows(), names.whyReadOnly().isEmpty());
  }
  EXPECT_EQ(db->RecordNamesOf(q("no such table")).kind(), Kind::None);
  if (!sqlite) {
    // Nothing tells the three equal rows apart: the condition of any id
    // selects none of them, never all three.
    const std::shared_ptr<QRXTable> nokey = db->GetTable(q("nokey"));
    const RecordNames names = nokey->Names();
    EXPECT_EQ(names.whyReadOnly(), RecordNames::kNoKeyNamesOneRow());
    EXPECT_TRUE(valuesWhere(*nokey, q("name"), names.condition(1, nokey->SQLName())).isEmpty());
  }
}

TEST_P(RecordNamesTest, EveryIdFindsExactlyItsOwnRecordAloneInAListAndThroughASubSelect) {
  struct Case {
    const char* table;
    const char* column;  // a column whose values tell the rows apart
  };
  const Case cases[] = {{"twokey", "label"}, {"code list", "note"}, {"pairs", "v"}, {"plain", "t"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::shared_ptr<QRXTable> table = db->GetTable(q(c.table));
    ASSERT_TRUE(table);
    const RecordNames& names = table->Names();
    const QString column = table->GetField(q(c.column))->SQLName();
    const QString t = table->SQLName();
    const std::vector<qint64> ids = idsOf(names, *table, column);
    const QStringList all = valuesWhere(*table, column, q("1=1"));
    ASSERT_EQ(ids.size(), size_t(all.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
      EXPECT_GT(ids[i], 0);
      EXPECT_EQ(valuesWhere(*table, column, names.condition(ids[i], t)), QStringList{all[qsizetype(i)]});
    }
    // The first and the last together; the same with an id no query gave,
    // which adds no record.
    const std::vector<qint64> ends = {ids.front(), ids.back()};
    const QStringList endValues = {all.front(), all.back()};
    EXPECT_EQ(valuesWhere(*table, column, names.condition(ends, t)), endValues);
    qint64 unknown = 4242;
    while (std::find(ids.begin(), ids.end(), unknown) != ids.end()) ++unknown;
    EXPECT_EQ(valuesWhere(*table, column, names.condition({ids.front(), unknown, ids.back()}, t)), endValues);
    if (names.kind() == Kind::KeyValues)
      EXPECT_TRUE(valuesWhere(*table, column, names.condition(unknown, t)).isEmpty());
    EXPECT_TRUE(valuesWhere(*table, column, names.condition(std::vector<qint64>(), t)).isEmpty());
    // The records a sub-select of the key gives (every row but the first).
    const QString others = q("select ") + names.keyColumns(q("s")) + q(" from ") + t + q(" s where not (") +
                           names.condition(ids.front(), q("s")) + u')';
    EXPECT_EQ(valuesWhere(*table, column, names.subSelectCondition(others, t)), all.mid(1));
    // A derived table's id column compared with the id's literal.
    const QString derived = q("select count(*) from (select ") + names.idExpression(t) + q(" as rowid from ") + t +
                            q(") d where d.rowid=") + names.idLiteral(ids.back());
    const RecordSetPtr count = db->SQLSelect(derived);
    ASSERT_TRUE(count) << derived.toStdString() << ": " << db->ErrorMessage().toStdString();
    EXPECT_EQ(count->IdxField(1).IntegerValue(), 1);
  }
}

TEST_P(RecordNamesTest, KeyValuesAreNamedAlikeByEveryConnectionAndDescribedInWords) {
  const std::shared_ptr<QRXTable> pairs = db->GetTable(q("pairs"));
  ASSERT_TRUE(pairs);
  const std::vector<qint64> ids = idsOf(pairs->Names(), *pairs, q("v"));
  ASSERT_EQ(ids.size(), 3u);

  // Another program on the same database (a keeper of its own) reads the
  // same ids for the same records: the record locks are shared through them.
  RecordKeeper fresh;
  const RecordSetPtr read = db->SQLSelect(q("select ") + pairs->Names().idExpression(QString()) +
                                          q(" from pairs order by v"));
  ASSERT_TRUE(read);
  for (size_t i = 0; !read->IsEOF(); read->MoveNext(), ++i)
    EXPECT_EQ(fresh.idOf(read->IdxField(1).StringValue()), ids[i]);

  const QString first = pairs->Names().describe(ids[0]);
  EXPECT_TRUE(first.startsWith(q("k='O''Neil, J', day='2024-05-0"))) << first.toStdString();
  EXPECT_EQ(pairs->Names().describe(ids[0] == 4242 ? 4243 : 4242), QString());
  const std::shared_ptr<QRXTable> twokey = db->GetTable(q("twokey"));
  const std::vector<qint64> twoIDs = idsOf(twokey->Names(), *twokey, q("label"));
  EXPECT_EQ(twokey->Names().describe(twoIDs[1]),
            twokey->Names().kind() == Kind::RowId ? QString::number(twoIDs[1]) : q("a='1', b='2'"));
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordNamesTest, testing::Values(AnyEngine::SQLite, AnyEngine::PostgreSQL),
                         qrxtest::anyEngineName);

}  // namespace
