// The bulk insert, through PostgreSQL's COPY and SQLite's writer thread: a
// record copied is the record an insert stores, columns a record leaves out
// are NULL or their default, each row refused is named by its line (on
// PostgreSQL its refused batch sent again row by row) while the others
// stay, a value the writer refuses never reaches the engine, and a failure
// of the file itself ends the writing with its error.
#include "test_records_fixture.h"

#include "db/engine/DatabaseRecord.h"
#include "platform/DateTime.h"
#include "records/BulkInsert.h"

#include <algorithm>
#include <functional>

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

// Records of every kind, with the texts COPY's form must escape, then the
// values typed as an import gives them (a date, a date and time, a day
// typed as a date for a date-time column, amounts for an amount and a text
// column), each inserted once by InsertRecord and once by the bulk insert:
// the two rows read back alike, down to the kind SQLite stores.
TEST_P(BulkInserts, ACopiedRecordIsTheRecordAnInsertStores) {
  using Fill = std::function<void(DatabaseRecord&)>;
  const auto texts = [](std::vector<std::pair<const char*, QVariant>> values) -> Fill {
    return [values](DatabaseRecord& record) {
      for (const auto& [name, value] : values)
        if (value.isNull())
          record.setColumn(q(name), FieldTypes::kText, QVariant());
        else
          record.Column(q(name), value.toString());
    };
  };
  const std::vector<Fill> records = {
      texts({{"name", q("tab\there, back\\slash, \\N, line\nend, cr\rend, 'quoted' \"double\", caf\u00e9 \u6f22")},
             {"rating", q("42")},
             {"price", q("$1,234.50")},
             {"active", q("true")},
             {"born", q("1960-02-29")},
             {"seen", q("2024-05-02 14:03:09")}}),
      texts({{"name", q("")}, {"rating", q("")}, {"price", q("")}, {"active", q("false")}, {"born", q("")}}),
      texts({{"name", QVariant()}, {"seen", q("2024-01-15 08:00:00+05")}}),
      [](DatabaseRecord& record) {
        record.DateColumn(q("born"), platform::DateTime(1960, 2, 29, 10, 30, 0));
        record.DateColumn(q("seen"), platform::DateTime(2024, 5, 2, 14, 3, 9));
        record.CurrencyColumn(q("price"), -12345000);
        record.CurrencyColumn(q("name"), 7);
      },
      [](DatabaseRecord& record) {
        const QVariant day = QVariant::fromValue(platform::DateTime(2024, 12, 31, 23, 59, 59));
        record.setColumn(q("seen"), FieldTypes::kDate, day);
        record.setColumn(q("born"), FieldTypes::kDate, day);
      },
  };
  const QString columns = isPostgres()
                              ? q("name, rating, price::numeric, active, born, seen, encode(picture, 'hex')")
                              : q("name, rating, price, active, born, seen, hex(picture), typeof(name), typeof(price), "
                                  "typeof(born), typeof(seen)");
  const QString systemColumns = isPostgres()
                                    ? q("count(*) FILTER (WHERE _uuid IS NOT NULL AND _creationdate IS NOT NULL)")
                                    : q("count(_uuid IS NOT NULL AND _creationdate IS NOT NULL OR NULL)");
  BulkInsert bulk(*db, q("artist"));
  for (size_t i = 0; i < records.size(); ++i) {
    DatabaseRecord inserted, copied;
    records[i](inserted);
    records[i](copied);
    inserted.BlobColumn(q("picture"), QByteArray("\x00\\\x01\xff", 4));
    copied.BlobColumn(q("picture"), QByteArray("\x00\\\x01\xff", 4));
    const qint64 id = db->InsertRecord(q("artist"), inserted);
    ASSERT_GT(id, 0) << db->ErrorMessage().toStdString();
    QString why;
    ASSERT_EQ(bulk.add(copied, qint64(i + 1), &why), BulkInsert::Added::Yes) << why.toStdString();
    ASSERT_TRUE(bulk.flush()) << db->ErrorMessage().toStdString();
    EXPECT_EQ(row(q("artist"), columns, id + 1, q("id_artist")), row(q("artist"), columns, id, q("id_artist")))
        << "record " << i;
    EXPECT_EQ(row(q("artist"), systemColumns, id + 1, q("id_artist")), QStringList{q("1")});
  }
  // The typed values in the columns' own forms (an amount column's
  // numeric affinity keeps the amount as a number).
  if (!isPostgres()) {
    const qint64 last = bulk.written();
    EXPECT_EQ(row(q("artist"), q("born, seen, price, name"), 2 * last - 2, q("id_artist")),
              (QStringList{q("1960-02-29"), q("2024-05-02 14:03:09"), q("-1234.5"), q("0.0007")}));
    EXPECT_EQ(row(q("artist"), q("born, seen"), 2 * last, q("id_artist")),
              (QStringList{q("2024-12-31"), q("2024-12-31 00:00:00")}));
  }
  EXPECT_TRUE(bulk.takeRefusals().empty());
  EXPECT_EQ(bulk.written(), qint64(records.size()));
}

// A column a record leaves out is NULL when it has no default, as an
// insert without it leaves it; one with a default takes its default,
// the rows keeping their order.
TEST_P(BulkInserts, AColumnLeftOutIsNullOrItsDefault) {
  ASSERT_TRUE(db->SQLExecute(q("CREATE TABLE noted (id %1 PRIMARY KEY, label varchar, \"the tag\" varchar DEFAULT "
                               "'fresh; \"new\"')")
                                 .arg(isPostgres() ? q("serial") : q("integer"))));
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
  EXPECT_TRUE(refusals[0].reason.startsWith(isPostgres() ? q("23505") : q("UNIQUE constraint failed")))
      << refusals[0].reason.toStdString();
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
  // PostgreSQL's words name the field; SQLite's, as PostgreSQL's error, the text.
  EXPECT_TRUE(why.contains(isPostgres() ? q("price") : q("\"twelve\""))) << why.toStdString();
  ASSERT_TRUE(bulk.flush());
  const RecordSetPtr rows = db->SQLSelect(
      isPostgres() ? q("select string_agg(price::numeric::text, ',' order by id_artist) from artist")
                   : q("select group_concat(price, ',') from (select price from artist order by id_artist)"));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->IdxField(1).StringValue(), isPostgres() ? q("1.50,2.25") : q("1.5,2.25"));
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

// SQLite's writer thread: rows past many hand-overs, each refused one named
// by its line in order whichever batch it lay in, rows of other columns in
// a batch of their own; the rows the thread wrote read back in order.
class WriterThread : public BulkInserts {};

TEST_P(WriterThread, ManyBatchesKeepTheirOrderAndNameEveryRefusedRow) {
  BulkInsert bulk(*db, q("plain"));
  const std::vector<int> refused = {7, 999, 1000, 1001, 2500};
  for (int line = 1; line <= 2600; ++line) {
    DatabaseRecord record;
    record.Column(q("label"), q("line %1").arg(line));
    const bool repeats = std::find(refused.begin(), refused.end(), line) != refused.end();
    // Every 300th row leaves its code out: a statement of other columns.
    if (line % 300 != 0) record.Column(q("code"), repeats ? q("c1") : q("c%1").arg(line));
    QString why;
    ASSERT_EQ(bulk.add(record, line, &why), BulkInsert::Added::Yes) << why.toStdString();
  }
  EXPECT_TRUE(bulk.open());
  ASSERT_TRUE(bulk.flush()) << db->ErrorMessage().toStdString();
  EXPECT_FALSE(bulk.open());
  std::vector<qint64> lines;
  for (const BulkInsert::Refusal& refusal : bulk.takeRefusals()) lines.push_back(refusal.line);
  EXPECT_EQ(lines, (std::vector<qint64>{7, 999, 1000, 1001, 2500}));
  EXPECT_EQ(bulk.written(), 2595);
  EXPECT_EQ(scratch.count(q("plain")), 0);  // nothing is seen before the commit
  const RecordSetPtr rows = db->SQLSelect(q("select count(*) from plain where code is null"));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->IdxField(1).IntegerValue(), 8);  // lines 300, 600 … 2400
  const RecordSetPtr order = db->SQLSelect(q("select group_concat(label, ',') from (select label from plain "
                                             "where id_plain in (1, 2, 7, 999, 1000) order by id_plain)"));
  ASSERT_NE(order, nullptr);
  // Line 7 repeated line 1's code: id 7 is line 8; three more lines
  // refused before id 999.
  EXPECT_EQ(order->IdxField(1).StringValue(), q("line 1,line 2,line 8,line 1003,line 1004"));
  db->Commit();
  EXPECT_EQ(scratch.count(q("plain")), 2595);
}

// The file full while the thread writes (SQLite's page limit): the writing
// ends there, the error is the connection's, nothing more is written, and
// the rollback leaves the table as it was.
TEST_P(WriterThread, AFullFileEndsTheWritingWithItsError) {
  const RecordSetPtr pages = db->SQLSelect(q("pragma page_count"));
  ASSERT_NE(pages, nullptr);
  ASSERT_TRUE(db->SQLExecute(q("pragma max_page_count = %1").arg(pages->IdxField(1).IntegerValue() + 3)));
  BulkInsert bulk(*db, q("plain"));
  BulkInsert::Added added = BulkInsert::Added::Yes;
  const QString filler(2000, u'x');
  for (int line = 1; line <= 5000 && added == BulkInsert::Added::Yes; ++line) {
    DatabaseRecord record;
    record.Column(q("label"), filler);
    QString why;
    added = bulk.add(record, line, &why);
  }
  EXPECT_FALSE(added == BulkInsert::Added::Yes && bulk.flush());
  EXPECT_EQ(db->ErrorCode(), 13) << db->ErrorMessage().toStdString();  // SQLITE_FULL
  EXPECT_LT(bulk.written(), 5000);
  db->Rollback();
  EXPECT_EQ(scratch.count(q("plain")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, BulkInserts, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
INSTANTIATE_TEST_SUITE_P(SQLite, WriterThread, testing::Values(Engine::SQLite), engineName);

}  // namespace
