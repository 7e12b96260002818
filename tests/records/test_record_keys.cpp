// Records named by their whole primary key through the records layer, on
// SQLite and PostgreSQL: tables keyed by two columns, by a text, by none
// and (on SQLite) a WITHOUT ROWID table, each found by a selection, then
// updated, inserted, deleted, copied, locked and logged by its id, every
// row read back through a connection of its own: exactly the record named
// changes.
#include "test_records_fixture.h"

#include "db/engine/DatabaseRecord.h"
#include "records/Locks.h"
#include "records/QRXSelection.h"
#include "records/RecordCopy.h"
#include "records/SQLText.h"

using namespace recordstest;
using namespace QRXDatabaseModule;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

class RecordKeys : public BothEngines {
protected:
  QString databaseSchema(Engine engine) const override {
    if (engine == Engine::SQLite)
      return q(R"(CREATE TABLE twokey (
  a INTEGER NOT NULL,
  b INTEGER NOT NULL,
  label TEXT,
  _modificationdate DATETIME,
  PRIMARY KEY (a, b)
);
CREATE TABLE "code list" (
  "the code" TEXT PRIMARY KEY,
  label
);
CREATE TABLE nokey (name TEXT, qty INTEGER, label);
CREATE TABLE pairs (
  k TEXT NOT NULL,
  day DATE NOT NULL,
  label,
  PRIMARY KEY (k, day)
) WITHOUT ROWID;
CREATE TABLE tracks (id INTEGER PRIMARY KEY, code TEXT REFERENCES "code list"("the code"), label TEXT);
)") + rows(engine);
    return q(R"(CREATE TABLE twokey (
  a int NOT NULL,
  b int NOT NULL,
  label text,
  _modificationdate timestamptz,
  PRIMARY KEY (a, b)
);
CREATE TABLE "code list" ("the code" varchar(20) PRIMARY KEY, label text);
CREATE TABLE nokey (name text, qty int, label text);
CREATE TABLE pairs (
  k text NOT NULL,
  day timestamptz NOT NULL,
  label text,
  twice text GENERATED ALWAYS AS (label || label) STORED,
  PRIMARY KEY (k, day)
);
CREATE TABLE tracks (id serial PRIMARY KEY, code varchar(20) REFERENCES "code list"("the code"), label text);
)") + rows(engine);
  }

  static QString rows(Engine engine) {
    const QString day = engine == Engine::SQLite ? q("'2024-05-01'") : q("'2024-05-01 10:00:00+02'");
    const QString later = engine == Engine::SQLite ? q("'2024-05-02'") : q("'2024-05-01 10:00:00+03'");
    return q("INSERT INTO twokey (a, b, label) VALUES (1, 1, 'one one'), (1, 2, 'one two'), (2, 1, 'two one'), "
             "(2, 2, 'two two');\n"
             "INSERT INTO \"code list\" (\"the code\", label) VALUES ('A;1', 'first'), ('b''s, c', 'second'), "
             "('free', 'third');\n"
             "INSERT INTO nokey (name, qty, label) VALUES ('same', 1, 'a'), ('same', 1, 'b'), ('same', 1, 'c');\n"
             "INSERT INTO tracks (code, label) VALUES ('A;1', 'one'), ('b''s, c', 'two'), ('b''s, c', 'three');\n") +
           q("INSERT INTO pairs (k, day, label) VALUES ('O''Neil, J', ") + day + q(", 'early'), ('O''Neil, J', ") +
           later + q(", 'late'), ('x', ") + day + q(", 'x');\n");
  }

  // The tables whose records can be named here, each with its label column.
  std::vector<QString> namedTables() const {
    std::vector<QString> tables = {q("twokey"), q("code list"), q("pairs")};
    if (!isPostgres()) tables.push_back(q("nokey"));  // by its rowid
    return tables;
  }

  // The ids of the table's records in the order of their labels, read as a
  // record list reads them: a selection over the whole table.
  std::vector<qint64> idsByLabel(const QString& table) {
    QRXSelection all(QString(), db->GetTable(table)->SQLName(), QString(), q(" order by label"), QString(), 1);
    all.FillRowIDListWithValues(true);
    return all.ToListOfIntegers();
  }

  // The labels stored, in order, as another client reads them.
  QStringList labels(const QString& table) {
    QStringList out;
    const RecordSetPtr read = scratch.query(q("select label from ") + db->GetTable(table)->SQLName() +
                                            q(" order by label"));
    for (; read && !read->IsEOF(); read->MoveNext()) out << read->IdxField(1).StringValue();
    return out;
  }
};

TEST_P(RecordKeys, UpdateAndDeleteChangeExactlyTheRecordOfTheId) {
  for (const QString& table : namedTables()) {
    SCOPED_TRACE(table.toStdString());
    const QStringList before = labels(table);
    const std::vector<qint64> ids = idsByLabel(table);
    ASSERT_EQ(ids.size(), size_t(before.size()));
    // The selection reads each record by its id.
    QRXSelection held(table, ids, 1);
    held.setPosition(1);
    EXPECT_EQ(held.GetRecordValue(q("label")).toString(), before[1]);

    DatabaseRecord record;
    record.Column(q("label"), q("changed"));
    db->UpdateRecord(table, record, ids[1]);
    EXPECT_EQ(db->ErrorCode(), 0) << db->ErrorMessage().toStdString();
    QStringList expected = before;
    expected[1] = q("changed");
    expected.sort();
    EXPECT_EQ(labels(table), expected);

    db->DeleteRecord(table, ids[2]);
    EXPECT_EQ(db->ErrorCode(), 0) << db->ErrorMessage().toStdString();
    expected.removeOne(before[2]);
    EXPECT_EQ(labels(table), expected);
  }
  // A server table whose three equal rows nothing tells apart: nothing is
  // written, and the error says why.
  if (isPostgres()) {
    DatabaseRecord record;
    record.Column(q("label"), q("changed"));
    db->UpdateRecord(q("nokey"), record, 1);
    EXPECT_TRUE(db->ErrorMessage().contains(q("no primary key"))) << db->ErrorMessage().toStdString();
    db->DeleteRecord(q("nokey"), 1);
    EXPECT_EQ(labels(q("nokey")), (QStringList{q("a"), q("b"), q("c")}));
  }
}

TEST_P(RecordKeys, AnInsertAnswersTheIdThatNamesTheNewRecord) {
  struct Case {
    const char* table;
    std::vector<std::pair<const char*, QVariant>> columns;
  };
  const QString day = isPostgres() ? q("2024-06-01 08:30:00+02") : q("2024-06-01");
  const std::vector<Case> cases = {
      {"twokey", {{"a", 3}, {"b", 1}, {"label", q("new")}}},
      {"code list", {{"the code", q("c, 'd'")}, {"label", q("new")}}},
      {"pairs", {{"k", q("O'Neil, J")}, {"day", day}, {"label", q("new")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    DatabaseRecord record;
    for (const auto& [name, value] : c.columns) record.setColumn(q(name), FieldTypes::kText, value);
    const qint64 id = db->InsertRecord(q(c.table), record);
    ASSERT_GT(id, 0) << db->ErrorMessage().toStdString();
    QRXSelection inserted(q(c.table), std::vector<qint64>{id}, 1);
    EXPECT_EQ(inserted.GetRecordValue(q("label")).toString(), q("new"));
    // The id of the new record is the one a list reads for it.
    const std::vector<qint64> all = idsByLabel(q(c.table));
    EXPECT_NE(std::find(all.begin(), all.end(), id), all.end());
  }
}

TEST_P(RecordKeys, LocksAndTheUserLogNameTheRecordForEveryProgram) {
  installUsers({{q("alice"), false, true}, {q("bob"), false, false}});
  QRXCurrentUserID = userID(q("alice"));
  QRXCurrentUserRights.trace_user = true;
  const std::vector<qint64> ids = idsByLabel(q("twokey"));
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(QRXLockRecordOfTable(q("twokey"), ids[1]), 0);

  // Another program names the same records by the same ids: it finds the
  // record held and the others free.
  auto other = scratch.otherClient();
  ASSERT_TRUE(other);
  const RecordNames names = other->RecordNamesOf(q("twokey"));
  const RecordSetPtr read = other->SQLSelect(q("select ") + names.idExpression(QString()) +
                                             q(" as rowid from twokey order by label"));
  ASSERT_TRUE(read);
  names.nameRows(*read, 1);
  std::vector<qint64> otherIDs;
  for (; !read->IsEOF(); read->MoveNext()) otherIDs.push_back(read->IdxField(1).IntegerValue());
  EXPECT_EQ(otherIDs, ids);
  const qint64 alice = QRXCurrentUserID;
  QRXCurrentUserID = userID(q("bob"));
  EXPECT_EQ(other->LockRecordOfTable(q("twokey"), otherIDs[1]), alice);
  EXPECT_EQ(other->LockRecordOfTable(q("twokey"), otherIDs[2]), 0);

  QRXCurrentUserID = alice;
  db->DeleteRecord(q("twokey"), ids[3]);
  const QString logged = userLogLines(scratch).value(0);
  if (isPostgres())
    EXPECT_EQ(logged, q("twokey|%1|Delete record from method [a=2, b=2]").arg(ids[3]));
  else
    EXPECT_EQ(logged, q("twokey|%1|Delete record from method").arg(ids[3]));
}

TEST_P(RecordKeys, ACopyKeepsEveryKeyWholeAndPointsItsRowsAtTheNewKey) {
  // Without new key values the copy repeats the key, which the engine
  // refuses in words: nothing of it stays.
  const std::vector<qint64> ids = idsByLabel(q("twokey"));
  {
    RecordCopy copy(*db, {});
    EXPECT_EQ(copy.copyWithLinkedRows(q("twokey"), ids[1]), -1);
    EXPECT_TRUE(copy.failed());
  }
  EXPECT_EQ(alerts().size(), 1) << alerts().join(u'|').toStdString();
  EXPECT_EQ(scratch.count(q("twokey")), 4);

  // The rules give the copy a key of its own; every other value is the
  // source's.
  RecordCopy::Rules rules;
  rules.newValue = [](const QString&, const QString& column, const QVariant&, qint64) -> std::optional<QVariant> {
    if (column == QLatin1String("b")) return QVariant(9);
    if (column == QLatin1String("the code")) return QVariant(q("A;2"));
    return std::nullopt;
  };
  RecordCopy pair(*db, rules);
  const qint64 newID = pair.copyWithLinkedRows(q("twokey"), ids[1]);
  ASSERT_GT(newID, 0) << db->ErrorMessage().toStdString();
  QRXSelection copied(q("twokey"), std::vector<qint64>{newID}, 1);
  EXPECT_EQ(copied.GetRecordValue(q("label")).toString(), q("one two"));
  EXPECT_EQ(scratch.count(q("twokey"), q("a=1 and b=9 and label='one two'")), 1);
  EXPECT_EQ(scratch.count(q("twokey")), 5);

  // A text key's record with the rows that point at it: the copies point
  // at the copy's key.
  const std::shared_ptr<QRXTable> codes = db->GetTable(q("code list"));
  const std::shared_ptr<QRXTable> tracks = db->GetTable(q("tracks"));
  const auto link = std::make_shared<QRXLink>(codes->GetField(q("the code")), tracks->GetField(q("code")), UnVersN,
                                              q("tracks of a code"));
  RecordCopy withTracks(*db, rules);
  const qint64 codeID = withTracks.copyWithLinkedRows(q("code list"), idsByLabel(q("code list"))[0], {link});
  ASSERT_GT(codeID, 0) << db->ErrorMessage().toStdString();
  EXPECT_EQ(scratch.count(q("\"code list\""), q("\"the code\"='A;2' and label='first'")), 1);
  EXPECT_EQ(scratch.count(q("tracks"), q("code='A;2' and label='one'")), 1);
  EXPECT_EQ(scratch.count(q("tracks")), 4);
}

TEST_P(RecordKeys, JoinsAndRestrictionsNameTheRecordsOfTheKeys) {
  // The tracks of the second code, reached from the code's id.
  const std::vector<qint64> codes = idsByLabel(q("code list"));
  QRXSelection second(q("code list"), std::vector<qint64>{codes[1]}, 1);
  const QRXSelectionPtr joined = second.JoinToTable(q("tracks"), q("tracks.code"), q("code list.the code"));
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->Count(), 2);

  // A list's filter as a lazily filled selection: its ids, or its query as
  // a sub-select of the key, restrict to the same records.
  const std::shared_ptr<QRXTable> twokey = db->GetTable(q("twokey"));
  QRXSelection filtered(QString(), q("twokey t"), q(" where t.a = 2"), q(" order by t.label"), QString(), 1);
  const QString byIds = SQLRestrictionToRows(twokey->Names(), q("twokey"), filtered);
  const QString bySubSelect = twokey->Names().subSelectCondition(filtered.keySubSelect(), q("twokey"));
  for (const QString& condition : {byIds, bySubSelect}) {
    SCOPED_TRACE(condition.toStdString());
    EXPECT_EQ(scratch.count(q("twokey"), condition + q(" and a = 2")), 2);
    EXPECT_EQ(scratch.count(q("twokey"), condition), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordKeys, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
