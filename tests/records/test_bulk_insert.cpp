// The bulk insert through PostgreSQL's COPY: a record copied is the record
// an insert stores, columns a record leaves out are NULL or their default,
// a refused batch is sent again row by row so that each refused row is
// named by its line, and a value the writer refuses never reaches the
// server.
#include "test_records_fixture.h"

#include "db/engine/DatabaseRecord.h"
#include "records/BulkInsert.h"

namespace {

using namespace recordstest;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

class BulkInserts : public BothEngines {
protected:
  void SetUp() override {
    BothEngines::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    db->BeginTransaction();
    ASSERT_TRUE(db->mDatabase->InTransaction());
  }
  void TearDown() override {
    if (db) db->Rollback();
    BothEngines::TearDown();
  }

  // Every column of a row as text ("NULL" for none), as the server gives it.
  QStringList row(const QString& table, const QString& columns, qint64 id, const QString& key) {
    const RecordSetPtr rows = db->SQLSelect(q("select %1 from %2 where %3 = %4").arg(columns, table, key).arg(id));
    QStringList values;
    if (!rows || rows->IsEOF()) return {q("no row")};
    for (int c = 1; c <= rows->FieldCount(); ++c)
      values << (rows->IdxField(c).IsNull() ? q("NULL") : rows->IdxField(c).StringValue());
    return values;
  }
};

// Records of every kind, with the texts COPY's form must escape, each
// inserted once by InsertRecord and once by the bulk insert: the two rows
// read back alike.
TEST_P(BulkInserts, ACopiedRecordIsTheRecordAnInsertStores) {
  const std::vector<std::vector<std::pair<const char*, QVariant>>> records = {
      {{"name", q("tab\there, back\\slash, \\N, line\nend, cr\rend, 'quoted' \"double\", caf\u00e9 \u6f22")},
       {"rating", q("42")},
       {"price", q("$1,234.50")},
       {"active", q("true")},
       {"born", q("1960-02-29")},
       {"seen", q("2024-05-02 14:03:09")}},
      {{"name", q("")}, {"rating", q("")}, {"price", q("")}, {"active", q("false")}, {"born", q("")}},
      {{"name", QVariant()}, {"seen", q("2024-01-15 08:00:00+05")}},
  };
  const QString columns = q("name, rating, price::numeric, active, born, seen, encode(picture, 'hex')");
  BulkInsert bulk(*db, q("artist"));
  for (size_t i = 0; i < records.size(); ++i) {
    DatabaseRecord inserted, copied;
    for (const auto& [name, value] : records[i]) {
      inserted.Column(q(name), value.isNull() ? QString() : value.toString());
      copied.Column(q(name), value.isNull() ? QString() : value.toString());
      if (value.isNull()) {
        inserted.setColumn(q(name), FieldTypes::kText, QVariant());
        copied.setColumn(q(name), FieldTypes::kText, QVariant());
      }
    }
    inserted.BlobColumn(q("picture"), QByteArray("\x00\\\x01\xff", 4));
    copied.BlobColumn(q("picture"), QByteArray("\x00\\\x01\xff", 4));
    const qint64 id = db->InsertRecord(q("artist"), inserted);
    ASSERT_GT(id, 0) << db->ErrorMessage().toStdString();
    QString why;
    ASSERT_EQ(bulk.add(copied, qint64(i + 1), &why), BulkInsert::Added::Yes) << why.toStdString();
    ASSERT_TRUE(bulk.flush()) << db->ErrorMessage().toStdString();
    EXPECT_EQ(row(q("artist"), columns, id + 1, q("id_artist")), row(q("artist"), columns, id, q("id_artist")))
        << "record " << i;
    EXPECT_EQ(row(q("artist"), q("count(*) FILTER (WHERE _uuid IS NOT NULL AND _creationdate IS NOT NULL)"), id + 1,
                  q("id_artist")),
              QStringList{q("1")});
  }
  EXPECT_TRUE(bulk.takeRefusals().empty());
  EXPECT_EQ(bulk.written(), qint64(records.size()));
}

// A column a record leaves out is NULL when it has no default, as an
// insert without it leaves it; one with a default takes its default,
// the rows keeping their order.
TEST_P(BulkInserts, AColumnLeftOutIsNullOrItsDefault) {
  ASSERT_TRUE(db->SQLExecute(
      q("CREATE TABLE noted (id serial PRIMARY KEY, label varchar, \"the tag\" varchar DEFAULT 'fresh; \"new\"')")));
  db->Refresh(true);
  BulkInsert bulk(*db, q("noted"));
  const std::vector<std::vector<std::pair<const char*, const char*>>> records = {
      {{"label", "a"}, {"the tag", "x"}}, {{"label", "b"}}, {{"the tag", "y"}}, {{"label", "c"}, {"the tag", "z"}}};
  for (const auto& columns : records) {
    DatabaseRecord record;
    for (const auto& [name, value] : columns) record.Column(q(name), q(value));
    QString why;
    ASSERT_EQ(bulk.add(record, 1, &why), BulkInsert::Added::Yes) << why.toStdString();
  }
  ASSERT_TRUE(bulk.flush()) << db->ErrorMessage().toStdString();
  QStringList stored;
  const RecordSetPtr rows = db->SQLSelect(
      q("select coalesce(label, 'NULL') || '/' || \"the tag\" from noted order by id"));
  ASSERT_NE(rows, nullptr);
  for (; !rows->IsEOF(); rows->MoveNext()) stored << rows->IdxField(1).StringValue();
  EXPECT_EQ(stored, (QStringList{q("a/x"), q("b/fresh; \"new\""), q("NULL/y"), q("c/z")}));
}

// Batches of ten: the second holds two rows whose code the unique index
// refuses. That batch goes again row by row; only those two stay out, named
// by their lines, and the transaction goes on.
TEST_P(BulkInserts, ARefusedBatchIsSentAgainRowByRowNamingEachRefusedRow) {
  BulkInsert bulk(*db, q("plain"), 10);
  for (int line = 1; line <= 25; ++line) {
    DatabaseRecord record;
    record.Column(q("label"), q("line %1").arg(line));
    record.Column(q("code"), line == 13 || line == 17 ? q("c3") : q("c%1").arg(line));
    QString why;
    ASSERT_NE(bulk.add(record, line, &why), BulkInsert::Added::Failed) << db->ErrorMessage().toStdString();
  }
  ASSERT_TRUE(bulk.flush());
  std::vector<BulkInsert::Refusal> refusals = bulk.takeRefusals();
  ASSERT_EQ(refusals.size(), 2u);
  EXPECT_EQ(refusals[0].line, 13);
  EXPECT_EQ(refusals[1].line, 17);
  EXPECT_TRUE(refusals[0].reason.startsWith(q("23505"))) << refusals[0].reason.toStdString();
  EXPECT_EQ(bulk.written(), 23);
  EXPECT_EQ(scratch.count(q("plain")), 0);  // nothing is seen before the commit
  const RecordSetPtr kept = db->SQLSelect(q("select count(*), count(distinct code) from plain"));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->IdxField(1).IntegerValue(), 23);
  EXPECT_EQ(kept->IdxField(2).IntegerValue(), 23);
  // The transaction is whole: later writes and the commit go through.
  DatabaseRecord later;
  later.Column(q("label"), q("later"));
  EXPECT_GT(db->InsertRecord(q("plain"), later), 0) << db->ErrorMessage().toStdString();
  db->Commit();
  EXPECT_EQ(scratch.count(q("plain")), 24);
}

// The writer's refusal (an amount that is none) is answered at once; the
// record never joins a batch, and the others go.
TEST_P(BulkInserts, AValueTheWriterRefusesNeverReachesTheServer) {
  BulkInsert bulk(*db, q("artist"));
  QRXDatabase::SilentErrors quiet(*db);
  const char* prices[] = {"1.50", "twelve", "2.25"};
  std::vector<BulkInsert::Added> answers;
  QString why;
  for (const char* price : prices) {
    DatabaseRecord record;
    record.Column(q("price"), q(price));
    answers.push_back(bulk.add(record, 1, &why));
  }
  EXPECT_EQ(answers, (std::vector<BulkInsert::Added>{BulkInsert::Added::Yes, BulkInsert::Added::Refused,
                                                     BulkInsert::Added::Yes}));
  EXPECT_TRUE(why.contains(q("price"))) << why.toStdString();
  ASSERT_TRUE(bulk.flush());
  const RecordSetPtr rows = db->SQLSelect(
      q("select string_agg(price::numeric::text, ',' order by id_artist) from artist"));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->IdxField(1).StringValue(), q("1.50,2.25"));
  EXPECT_TRUE(alerts().isEmpty());
}

// Destroyed while a batch is open, it abandons the batch: the transaction
// is to be rolled back, and the connection answers again once it is.
TEST_P(BulkInserts, AnOpenBatchIsAbandonedWithItsObject) {
  {
    BulkInsert bulk(*db, q("plain"));
    DatabaseRecord record;
    record.Column(q("label"), q("never kept"));
    QString why;
    ASSERT_EQ(bulk.add(record, 1, &why), BulkInsert::Added::Yes);
    EXPECT_TRUE(bulk.open());
  }
  db->Rollback();
  EXPECT_EQ(scratch.count(q("plain")), 0);
  const RecordSetPtr answer = db->SQLSelect(q("select 1"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->IdxField(1).IntegerValue(), 1);
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, BulkInserts, testing::Values(Engine::PostgreSQL), engineName);

}  // namespace
