// How a table's records are named by one id, on SQLite and PostgreSQL:
// the naming chosen for keys of one integer column, of two columns, of a
// text, for no key (a column called id holding one value twice, a unique
// column that must be filled or may be empty, a partial unique index), a
// shadowed rowid, a WITHOUT ROWID table and views the server can or cannot
// update; and every
// id read through the naming finding exactly its own record again, alone,
// in a list and through a sub-select, with key values that hold quotes,
// commas and time zones.
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/ReadOnlyTables.h"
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
        q("CREATE TABLE plain (id INTEGER PRIMARY KEY, t TEXT)"),
        q("CREATE TABLE dupid (id INTEGER, label TEXT)"),
        q(R"(CREATE TABLE shadows (
  rowid INTEGER,
  _rowid_ INTEGER,
  oid INTEGER,
  code TEXT NOT NULL UNIQUE,
  label TEXT
))"),
        q(R"(CREATE TABLE blind (rowid INTEGER, _rowid_ INTEGER, oid INTEGER, id INTEGER, code TEXT UNIQUE))")};
  return {q(R"(CREATE TABLE twokey (
  a int NOT NULL,
  b int NOT NULL,
  label text,
  PRIMARY KEY (a, b)
))"),
          q(R"(CREATE TABLE "code list" ("the code" text PRIMARY KEY, note text))"),
          q("CREATE TABLE nokey (name text, qty int, note text)"),
          q(R"(CREATE TABLE pairs (
  k text NOT NULL,
  day timestamptz NOT NULL,
  v numeric,
  doubled numeric GENERATED ALWAYS AS (v * 2) STORED,
  PRIMARY KEY (k, day)
))"),
          q("CREATE TABLE plain (id serial PRIMARY KEY, t text)"),
          q("CREATE TABLE dupid (id int, label text)"),
          q(R"(CREATE TABLE coded (
  id int,
  code text NOT NULL UNIQUE,
  label text
))"),
          q("CREATE TABLE numbered (n int NOT NULL, id int, label text, CONSTRAINT numbered_n UNIQUE (n))"),
          q("CREATE TABLE loose (id int, code text UNIQUE)"),
          q("CREATE TABLE partly (id int, code text NOT NULL)"),
          q("CREATE UNIQUE INDEX partly_code ON partly (code) WHERE id > 0"),
          q("CREATE VIEW plain_names AS SELECT t AS label, id AS number FROM plain"),
          q(R"(CREATE VIEW joined AS SELECT p.id, c.note FROM plain p CROSS JOIN "code list" c)"),
          q("CREATE VIEW dupid_view AS SELECT id AS ident, label FROM dupid")};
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
          q("INSERT INTO plain (t) VALUES ('p'), ('q')"),
          q("INSERT INTO dupid (id, label) VALUES (1, 'a'), (1, 'b'), (2, 'c')"),
          engine == AnyEngine::SQLite
              ? q("INSERT INTO shadows (rowid, code, label) VALUES (1, 'x''1', 'first'), (1, 'y', 'second')")
              : q("INSERT INTO coded (id, code, label) VALUES (1, 'x''1', 'first'), (1, 'y', 'second')"),
          engine == AnyEngine::SQLite
              ? q("SELECT 1")
              : q("INSERT INTO numbered (n, id, label) VALUES (10, 1, 'ten'), (20, 1, 'twenty')")};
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
  // Without a key, a column names the rows only where the engine keeps it
  // unique and filled; a column called id holding 1 twice names nothing,
  // and a view is named only where the server lets it be written and one
  // of its columns passes on such a column of the table under it.
  const QString noKey = RecordNames::kNoKeyNamesOneRow();
  std::vector<Case> cases = {{"plain", Kind::Key, "id", 1}};
  std::vector<QString> why(1);
  if (sqlite) {
    cases.insert(cases.end(), {{"twokey", Kind::RowId, "rowid", 2},
                               {"code list", Kind::RowId, "rowid", 1},
                               {"nokey", Kind::RowId, "rowid", 0},
                               {"shadowed", Kind::RowId, "_rowid_", 0},
                               {"pairs", Kind::KeyValues, "", 2},
                               {"counted", Kind::Key, "id", 1},
                               {"dupid", Kind::RowId, "rowid", 0},
                               {"shadows", Kind::KeyValues, "", 1},
                               {"blind", Kind::None, "", 0}});
    why.insert(why.end(), {{}, {}, {}, {}, {}, {}, {}, {}, noKey});
  } else {
    cases.insert(cases.end(), {{"twokey", Kind::KeyValues, "", 2},
                               {"code list", Kind::KeyValues, "", 1},
                               {"nokey", Kind::None, "", 0},
                               {"pairs", Kind::KeyValues, "", 2},
                               {"dupid", Kind::None, "", 0},
                               {"coded", Kind::KeyValues, "", 1},
                               {"numbered", Kind::Key, "n", 1},
                               {"loose", Kind::None, "", 0},
                               {"partly", Kind::None, "", 0},
                               {"plain_names", Kind::Key, "number", 1},
                               {"joined", Kind::None, "", 0},
                               {"dupid_view", Kind::None, "", 0}});
    why.insert(why.end(), {{},
                           {},
                           noKey,
                           {},
                           noKey,
                           {},
                           {},
                           noKey,
                           noKey,
                           {},
                           ReadOnlyTables::kViewNotWritable(),
                           ReadOnlyTables::kViewNamesNoRow()});
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.table);
    const RecordNames names = db->RecordNamesOf(q(c.table));
    EXPECT_EQ(names.kind(), c.kind);
    EXPECT_EQ(names.idColumn(), q(c.idColumn));
    EXPECT_EQ(names.keyFields().size(), c.keyColumns);
    EXPECT_EQ(names.whyReadOnly(), why[i]);
    // The table's key, for those who ask for one column, is the column
    // that names its rows, never a column merely called id.
    const std::shared_ptr<QRXField> key = db->GetTable(q(c.table))->GetPrimaryKey();
    if (c.keyColumns == 1 && c.kind != Kind::RowId)
      EXPECT_EQ(key, names.keyFields().front());
    else if (c.keyColumns == 0)
      EXPECT_EQ(key, nullptr);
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
  std::vector<Case> cases = {{"twokey", "label"}, {"code list", "note"}, {"pairs", "v"}, {"plain", "t"}};
  if (GetParam() == AnyEngine::SQLite)
    cases.insert(cases.end(), {{"dupid", "label"}, {"shadows", "label"}});
  else
    cases.insert(cases.end(), {{"coded", "label"}, {"numbered", "label"}, {"plain_names", "label"}});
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
            twokey->Names().kind() == Kind::RowId ? QString::number(twoIDs[1]) : q("a=1, b=2"));
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordNamesTest, testing::Values(AnyEngine::SQLite, AnyEngine::PostgreSQL),
                         qrxtest::anyEngineName);

}  // namespace
