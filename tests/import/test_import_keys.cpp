// Key Field imports and the renumbering of "Create and Renumber" columns on
// real databases: the key lookup of one table (text and numeric forms,
// values that are outside input, records the run adds or re-keys), the
// run's outcome per row, the mappings refused before anything is sent,
// the shift of the source columns, and on PostgreSQL the sequence moved
// past the keys the run wrote.
#include "ImportRunSupport.h"

#include "db/QRXField.h"
#include "import/ImportKeyLookup.h"
#include "import/ImportRun.h"

#include <QRegularExpression>

namespace {

using namespace importtest;
using qrximport::MappingRows;

QString memberSchema(Engine engine) {
  const bool lite = engine == Engine::SQLite;
  return q(R"(
CREATE TABLE member (
  memberid %1,
  fullname VARCHAR(80),
  code INTEGER,
  joined DATE,
  rating NUMERIC(6,2),
  genreid INTEGER REFERENCES "Music Genre" (genreid),
  _modificationdate TIMESTAMP,
  __last_user_id INTEGER
);
CREATE TABLE sentinel (
  label VARCHAR(20)
);
INSERT INTO member (fullname, code, joined, rating) VALUES ('Émile Zola', 10, '2020-01-02', 1.50);
INSERT INTO member (fullname, code, joined, rating) VALUES ('O''Brien; "Bob" -- x', 20, '2021-03-04', 2.25);
INSERT INTO member (fullname, code, joined, rating) VALUES ('Twin', 30, NULL, NULL);
INSERT INTO member (fullname, code, joined, rating) VALUES ('TWIN', 40, NULL, NULL);
INSERT INTO sentinel (label) VALUES ('still here');
)")
      .arg(lite ? q("INTEGER PRIMARY KEY") : q("SERIAL PRIMARY KEY"));
}

// The counts of the report's first table: added, modified, skipped.
std::vector<int> reportCounts() {
  const std::map<QString, std::vector<int>> counts = reportedCounts();
  return counts.empty() ? std::vector<int>() : counts.begin()->second;
}

class ImportKeysTest : public ImportRunFixture {
protected:
  void SetUp() override {
    ImportRunFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(scratch.exec(memberSchema(GetParam())));
    db->Refresh(true);
    ASSERT_NE(db->GetTable(q("member")), nullptr);
  }

  // A table whose integer key is not the rowid, with blanks in its names.
  void createGuestBook() {
    ASSERT_TRUE(scratch.exec(q(R"(
CREATE TABLE "guest book" (
  guestid BIGINT PRIMARY KEY,
  "full name" VARCHAR(80),
  visits INTEGER
))")));
  }

  // The report's question, when it came: its counts.
  std::vector<int> reported() const { return reportCounts(); }
  // The report's lines naming the rows it skipped.
  QStringList skippedLines() const {
    for (const platform::MessageRequest& m : qrxtest::doubles().dialogs->messages)
      if (isReport(m)) return m.explanation.section(q("Records skipped:\r"), 1).split(u'\r', Qt::SkipEmptyParts);
    return {};
  }
  qint64 modified(const QString& where) {
    return scratch.count(q("member"), q("_modificationdate IS NOT NULL AND ") + where);
  }
};

// ------------------------------------------------------------ the lookup

TEST_P(ImportKeysTest, TheLookupComparesTextsFoldedAndNumbersAsNumbers) {
  using Found = ImportKeyLookup::Found;
  struct Case {
    const char* field;
    QString value;
    Found found;
    qint64 memberid;  // of the record found
  };
  const std::vector<Case> cases = {
      {"fullname", q("ÉMILE ZOLA"), Found::One, 1},
      {"fullname", q("o'brien; \"BOB\" -- X"), Found::One, 2},
      {"fullname", q("twin"), Found::Several, 0},
      {"fullname", q("Twin'; DELETE FROM sentinel; --"), Found::Nothing, 0},
      {"fullname", q(""), Found::Nothing, 0},
      {"joined", q("2021-03-04"), Found::One, 2},
      {"code", q("10"), Found::One, 1},
      // A number key reads its value as the row's write reads it: what the
      // column cannot hold is a bad value, never a record not found.
      {"code", q(" +20 "), Found::One, 2},
      {"code", q("30.0"), Found::One, 3},
      {"code", q("2e1"), Found::BadValue, 0},
      {"code", q("10.5"), Found::BadValue, 0},
      {"code", q("99999999999999999999"), Found::BadValue, 0},
      {"code", q("abc"), Found::BadValue, 0},
      {"code", q(""), Found::BadValue, 0},
      {"code", q("10; DELETE FROM sentinel"), Found::BadValue, 0},
      {"memberid", q("4"), Found::One, 4},
      {"memberid", q("4.5"), Found::BadValue, 0},
      {"memberid", q("1 OR 1=1"), Found::BadValue, 0},
      {"rating", q("2.250"), Found::One, 2},
      {"rating", q("2"), Found::Nothing, 0},
  };
  db->BeginTransaction();
  for (const Case& c : cases) {
    const std::shared_ptr<QRXField> key = db->GetField(q("member"), q(c.field));
    ASSERT_NE(key, nullptr) << c.field;
    ImportKeyLookup lookup(*db, key);
    ASSERT_TRUE(lookup.begin()) << c.field << ": " << db->ErrorMessage().toStdString();
    const ImportKeyLookup::Answer answer = lookup.find(c.value);
    EXPECT_EQ(answer.found, c.found) << c.field << " " << c.value.toStdString();
    // A value refused is refused in words naming the field and the text.
    if (c.found == Found::BadValue && !c.value.isEmpty()) {
      EXPECT_TRUE(answer.reason.contains(q("member.") + q(c.field))) << answer.reason.toStdString();
      EXPECT_TRUE(answer.reason.contains(c.value.trimmed())) << answer.reason.toStdString();
    }
    if (c.found == Found::One && answer.record) {
      EXPECT_EQ(answer.record->Field(q("memberid")).IntegerValue(), c.memberid) << c.value.toStdString();
      EXPECT_TRUE(answer.record->IsEditing());
    }
    EXPECT_TRUE(lookup.end()) << db->ErrorMessage().toStdString();
  }
  db->Rollback();
  EXPECT_EQ(scratch.count(q("sentinel")), 1);
  EXPECT_EQ(scratch.count(q("member")), 4);
}

// The integer primary key is its own index; a text key gets the key table,
// whose pages SQLite keeps in memory until the lookup is gone.
TEST_P(ImportKeysTest, OnlyKeysWithoutAnIndexOfTheirOwnBuildTheKeyTable) {
  const auto lite = std::dynamic_pointer_cast<SQLiteDatabase>(db->mDatabase);
  const int narrow = lite ? lite->temporaryCacheSize() : 0;
  db->BeginTransaction();
  ImportKeyLookup byKey(*db, db->GetField(q("member"), q("memberid")));
  auto byName = std::make_unique<ImportKeyLookup>(*db, db->GetField(q("member"), q("fullname")));
  EXPECT_FALSE(byKey.usesKeyTable());
  EXPECT_TRUE(byName->usesKeyTable());
  ASSERT_TRUE(byName->begin());
  if (lite) EXPECT_EQ(lite->temporaryCacheSize(), -SQLiteDatabase::kWideTemporaryCacheKiB);
  const QString keys = isPostgres() ? q("pg_temp.qrx_import_keys") : q("temp.qrx_import_keys");
  RecordSetPtr held = db->SQLSelect(q("select count(*) from ") + keys);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->IdxField(1).IntegerValue(), 4);
  EXPECT_TRUE(byName->end());
  {
    QRXDatabase::SilentErrors quiet(*db);
    EXPECT_EQ(db->SQLSelect(q("select count(*) from ") + keys), nullptr);  // dropped
  }
  db->Rollback();
  byName.reset();
  if (lite) EXPECT_EQ(lite->temporaryCacheSize(), narrow);
}

// A record the run adds is found by the next row; one whose key it writes
// again is found by its new key only.
TEST_P(ImportKeysTest, RecordsTheRunAddsOrReKeysAreFoundByLaterRows) {
  db->BeginTransaction();
  ImportKeyLookup lookup(*db, db->GetField(q("member"), q("fullname")));
  ASSERT_TRUE(lookup.begin());
  EXPECT_EQ(lookup.find(q("Ünal")).found, ImportKeyLookup::Found::Nothing);
  DatabaseRecord added;
  added.Column(q("fullname"), q("ÜNAL"));
  const qint64 id = db->InsertRecord(q("member"), added);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(lookup.written(id));
  ImportKeyLookup::Answer answer = lookup.find(q("ünal"));
  ASSERT_EQ(answer.found, ImportKeyLookup::Found::One);
  EXPECT_EQ(answer.record->Field(q("memberid")).IntegerValue(), id);

  answer.record->Field(q("fullname")).StringValue(q("Ünal Bey"));
  ASSERT_TRUE(answer.record->Update());
  ASSERT_TRUE(lookup.written(id));
  EXPECT_EQ(lookup.find(q("ünal")).found, ImportKeyLookup::Found::Nothing);
  EXPECT_EQ(lookup.find(q("ÜNAL BEY")).found, ImportKeyLookup::Found::One);
  EXPECT_TRUE(lookup.end());
  db->Rollback();
}

// ------------------------------------------------------------ the run

TEST_P(ImportKeysTest, EachRowModifiesCreatesOrIsSkippedAndTheRunGoesOn) {
  prepare(q("member"), 1,
          {{q("ÉMILE ZOLA")}, {q("o'brien; \"bob\" -- x")}, {q("TWIN")}, {q("Nobody'; DROP TABLE sentinel; --")}},
          {{q("member.fullname"), q("Key Field"), {}}});
  window->cbGroupInsert()->setChecked(true);
  bool groupingCleared = false;
  dialogs().onMessage = [&](const platform::MessageRequest& m) {
    if (isReport(m)) groupingCleared = !window->cbGroupInsert()->isChecked();
  };
  pressImport();
  EXPECT_EQ(modified(q("memberid IN (1, 2)")), 2);
  EXPECT_EQ(modified(q("memberid IN (3, 4)")), 0);
  EXPECT_EQ(scratch.count(q("member")), 5);
  EXPECT_EQ(scratch.count(q("sentinel")), 1);
  // The row whose key finds two records is named in the report, no alert.
  ASSERT_EQ(dialogs().messages.size(), 1u) << shown().join(u'|').toStdString();
  EXPECT_EQ(dialogs().messages[0].message, q("1") + WindowImportTabuledText::kImportRowsSkipped());
  EXPECT_EQ(skippedLines(),
            QStringList{q("Line 3, member.fullname, \"TWIN\": The table member has multiples values for twin")});
  EXPECT_EQ(reported(), (std::vector<int>{1, 2, 1}));
  EXPECT_TRUE(groupingCleared);
  EXPECT_TRUE(windowClosed());
}

// The field work writes the mapped key back on the record it found, in
// the row's letter case: later rows still find the record by it.
TEST_P(ImportKeysTest, AKeyWrittenAgainOnAFoundRecordIsStillFoundByLaterRows) {
  prepare(q("member"), 2, {{q("ÉMILE ZOLA"), q("11")}, {q("émile zola"), q("12")}, {q("Émile Zola"), q("13")}},
          {{q("member.fullname"), q("Key Field"), {}}, {q("member.code"), {}, {}}});
  pressImport();
  // One record, changed by three rows: one record modified.
  EXPECT_EQ(reported(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(scratch.count(q("member")), 4);
  EXPECT_EQ(scratch.count(q("member"), q("memberid = 1 AND fullname = 'Émile Zola' AND code = 13")), 1);
}

// A value the source repeats: the first row creates the record, the
// second finds and modifies that record, whether the table draws the new
// key or the source gives it.
TEST_P(ImportKeysTest, AValueRepeatedInTheSourceCreatesThenModifiesTheSameRecord) {
  ASSERT_NO_FATAL_FAILURE(createGuestBook());
  db->Refresh(true);
  struct Case {
    const char* name;
    QString table;
    QString tableSql;
    std::vector<QStringList> source;
    MappingRows rows;
    QString created;  // the one record the two rows leave
  };
  const std::vector<Case> cases = {
      {"a key the table draws",
       q("member"),
       q("member"),
       {{q("Nora Kim"), q("1")}, {q("NORA KIM"), q("2")}},
       {{q("member.fullname"), q("Key Field"), {}}, {q("member.code"), {}, {}}},
       q("fullname = 'NORA KIM' AND code = 2")},
      {"a key the source gives",
       q("guest book"),
       q("\"guest book\""),
       {{q("Nora Kim"), q("1"), q("50")}, {q("nora KIM"), q("2"), q("50")}},
       {{q("guest book.full name"), q("Key Field"), {}},
        {q("guest book.visits"), {}, {}},
        {q("guest book.guestid"), {}, {}}},
       q("guestid = 50 AND \"full name\" = 'nora KIM' AND visits = 2")},
  };
  for (const Case& c : cases) {
    dialogs().messages.clear();
    const qint64 before = scratch.count(c.tableSql);
    prepare(c.table, int(c.source.front().size()), c.source, c.rows);
    pressImport();
    // The record the first row added is one record added, whatever the
    // second wrote into it.
    EXPECT_EQ(reported(), (std::vector<int>{1, 0, 0})) << c.name << ": " << shown().join(u'|').toStdString();
    EXPECT_EQ(scratch.count(c.tableSql), before + 1) << c.name;
    EXPECT_EQ(scratch.count(c.tableSql, c.created), 1) << c.name;
  }
}

// A row that gives a found record another primary key: the next row
// naming it finds it under that key, and modifies it again.
TEST_P(ImportKeysTest, ARecordWhosePrimaryKeyARowWroteIsFoundByLaterRows) {
  ASSERT_NO_FATAL_FAILURE(createGuestBook());
  ASSERT_TRUE(scratch.exec(q("INSERT INTO \"guest book\" VALUES (7, 'Ann Lee', 0)")));
  db->Refresh(true);
  prepare(q("guest book"), 3, {{q("Ann Lee"), q("1"), q("50")}, {q("ANN LEE"), q("2"), q("60")}},
          {{q("guest book.full name"), q("Key Field"), {}},
           {q("guest book.visits"), {}, {}},
           {q("guest book.guestid"), {}, {}}});
  pressImport();
  // One record, followed to its new key: modified once.
  EXPECT_EQ(reported(), (std::vector<int>{0, 1, 0})) << shown().join(u'|').toStdString();
  EXPECT_EQ(scratch.count(q("\"guest book\"")), 1);
  EXPECT_EQ(scratch.count(q("\"guest book\""), q("guestid = 60 AND \"full name\" = 'ANN LEE' AND visits = 2")), 1);
}

// A table whose primary key has two columns: the record the Key Field
// finds is the one modified, read and written by its whole key (on SQLite
// by its rowid, or its key's values in a table without one); a label that
// finds two records is said for its line; a row that would leave the key's
// columns empty is refused, never written.
TEST_P(ImportKeysTest, AKeyFieldFindsTheRecordOfATwoColumnKeyByItsWholeKey) {
  struct Shape {
    const char* name;
    QString options;  // after the column list
  };
  std::vector<Shape> shapes = {{"with rowids", QString()}};
  if (!isPostgres()) shapes.push_back({"without rowids", q(" WITHOUT ROWID")});
  for (const Shape& shape : shapes) {
    ASSERT_TRUE(scratch.exec(q(R"(DROP TABLE IF EXISTS "stock list";
CREATE TABLE "stock list" (shop INTEGER, "item no" INTEGER, label VARCHAR(20), qty INTEGER,
  PRIMARY KEY (shop, "item no"))%1;
INSERT INTO "stock list" VALUES (1, 1, 'apple', 5), (1, 2, 'pear', 7), (2, 1, 'Twin''s', 1), (2, 2, 'twin''s', 2);
)")
                                 .arg(shape.options)))
        << shape.name;
    db->Refresh(true);
    dialogs().messages.clear();
    prepare(q("stock list"), 2, {{q("pear"), q("99")}, {q("TWIN'S"), q("3")}, {q("fig"), q("4")}},
            {{q("stock list.label"), q("Key Field"), {}}, {q("stock list.qty"), {}, {}}});
    pressImport();
    EXPECT_EQ(reported(), (std::vector<int>{0, 1, 2})) << shape.name << ": " << shown().join(u'|').toStdString();
    const QStringList skipped = skippedLines();
    ASSERT_EQ(skipped.size(), 2) << shape.name << ": " << skipped.join(u'|').toStdString();
    EXPECT_TRUE(skipped[0].startsWith(q("Line 2, stock list.label, \"TWIN'S\": The table stock list has multiples")))
        << skipped[0].toStdString();
    EXPECT_TRUE(skipped[1].startsWith(q("Line 3, "))) << skipped[1].toStdString();
    EXPECT_TRUE(skipped[1].contains(q("shop"))) << skipped[1].toStdString();
    EXPECT_EQ(scratch.count(q("\"stock list\"")), 4) << shape.name;
    EXPECT_EQ(scratch.count(q("\"stock list\""), q("shop = 1 AND \"item no\" = 2 AND label = 'pear' AND qty = 99")), 1)
        << shape.name;
    EXPECT_EQ(scratch.count(q("\"stock list\""), q("qty IN (5, 1, 2)")), 3) << shape.name;
    EXPECT_EQ(scratch.count(q("\"stock list\""), q("shop IS NULL OR \"item no\" IS NULL")), 0) << shape.name;
  }
}

// A file exported and imported back with one value changed: the report
// counts the one record changed as modified and the others as left as
// they were, as the table holds them afterwards.
TEST_P(ImportKeysTest, OnlyTheRecordsWhoseValuesChangeAreCountedModified) {
  prepare(q("member"), 3,
          {{q("1"), q("Émile Zola"), q("10")},
           {q("2"), q("O'Brien; \"Bob\" -- x"), q("20")},
           {q("3"), q("Twin"), q("31")},
           {q("4"), q("TWIN"), q("40")}},
          {{q("member.memberid"), q("Key Field"), {}}, {q("member.fullname"), {}, {}}, {q("member.code"), {}, {}}});
  pressImport();
  EXPECT_EQ(reported(), (std::vector<int>{0, 1, 0})) << shown().join(u'|').toStdString();
  EXPECT_EQ(reportedUnchanged()[q("member")], 3);
  EXPECT_EQ(scratch.count(q("member"), q("memberid = 3 AND code = 31")), 1);
}

TEST_P(ImportKeysTest, ANumericKeyRefusesATextWithANoteAndSendsNothing) {
  prepare(q("member"), 1, {{q("abc")}, {q("20")}, {q("O'Brien")}}, {{q("member.code"), q("Key Field"), {}}});
  pressImport();
  ASSERT_EQ(dialogs().messages.size(), 1u) << shown().join(u'|').toStdString();
  const QStringList skipped = skippedLines();
  ASSERT_EQ(skipped.size(), 2) << skipped.join(u'|').toStdString();
  // Each named by line, field and text, with the reader's reason.
  EXPECT_TRUE(skipped[0].startsWith(q("Line 1, member.code, \"abc\": "))) << skipped[0].toStdString();
  EXPECT_TRUE(skipped[1].startsWith(q("Line 3, member.code, \"O'Brien\": "))) << skipped[1].toStdString();
  for (const QString& line : skipped)
    EXPECT_FALSE(line.endsWith(ImportKeyLookup::kErrorBadValue())) << line.toStdString();
  EXPECT_EQ(modified(q("memberid = 2")), 1);
  // The record holding 20 was written with the values it held.
  EXPECT_EQ(reported(), (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(reportedUnchanged()[q("member")], 1);
  EXPECT_EQ(scratch.count(q("member")), 4);
}

// Under a locale that groups thousands with ".", a key typed "1.234" is
// the number 1234 for the lookup as for the write: the record holding it
// is found and modified, never a second one made.
TEST_P(ImportKeysTest, ANumericKeyIsLookedUpAsTheRowWritesItInTheUsersLocale) {
  ASSERT_TRUE(scratch.exec(q("INSERT INTO member (fullname, code) VALUES ('Old name', 1234)")));
  const QLocale pinned = qrxtest::doubles().desktop->pinnedLocale;
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::German, QLocale::Germany);
  prepare(q("member"), 2, {{q("1.234"), q("New name")}, {q("20"), q("Twenty")}},
          {{q("member.code"), q("Key Field"), {}}, {q("member.fullname"), {}, {}}});
  pressImport();
  qrxtest::doubles().desktop->pinnedLocale = pinned;
  EXPECT_EQ(reported(), (std::vector<int>{0, 2, 0})) << shown().join(u'|').toStdString();
  EXPECT_EQ(scratch.count(q("member")), 5);
  EXPECT_EQ(scratch.count(q("member"), q("code = 1234")), 1);
  EXPECT_EQ(scratch.count(q("member"), q("code = 1234 AND fullname = 'New name'")), 1);
  EXPECT_EQ(scratch.count(q("member"), q("memberid = 2 AND fullname = 'Twenty'")), 1);
}

// A Key Field on a linked table's field is that table's key, never a
// lookup of the destination: every row creates a destination record.
TEST_P(ImportKeysTest, AKeyFieldOnALinkedTableLeavesTheDestinationRowsCreating) {
  prepare(q("member"), 2, {{q("Twin"), q("1")}, {q("Twin"), q("2")}},
          {{q("member.fullname"), {}, {}}, {q("Music Genre.genreid"), q("Key Field"), {}}});
  pressImport();
  EXPECT_EQ(scratch.count(q("member")), 6);
  EXPECT_EQ(modified(q("memberid <= 4")), 0);
}

TEST_P(ImportKeysTest, MappingsTheRunCannotUseAreRefusedBeforeAnythingIsSent) {
  ASSERT_TRUE(scratch.exec(q("CREATE TABLE nokey (label VARCHAR(20))")));
  db->Refresh(true);
  struct Case {
    const char* name;
    MappingRows rows;
    QString explanation;
  };
  const std::vector<Case> cases = {
      {"on a calculated row",
       {{q("member.code"), {}, {}}, {q("member.fullname"), q("Key Field"), {}}},
       q("member.fullname")},
      {"an unknown field", {{q("member.nosuch"), q("Key Field"), {}}}, q("member.nosuch")},
      {"two fields", {{q("member.fullname,member.code"), q("Key Field"), {}}}, q("member.fullname,member.code")},
      {"a table without primary key", {{q("nokey.label"), q("Key Field"), {}}}, q("nokey.label")},
      {"renumbering into no field",
       {{q("member.nosuch,member.code"), q("Create and Renumber"), {}}},
       q("member.nosuch,member.code")},
  };
  for (const Case& c : cases) {
    dialogs().messages.clear();
    WindowImportTabuledText& w = prepare(q("member"), 1, {{q("7")}}, c.rows);
    bool progressSeen = false;
    dialogs().onMessage = [&](const platform::MessageRequest&) { progressSeen = progressSeen || progressWindow(); };
    pressImport();
    ASSERT_EQ(dialogs().messages.size(), 1u) << c.name;
    EXPECT_EQ(dialogs().messages[0].message, q("It is impossible to use this field as a key field")) << c.name;
    EXPECT_EQ(dialogs().messages[0].explanation, c.explanation) << c.name;
    EXPECT_FALSE(progressSeen) << c.name;
    EXPECT_FALSE(windowClosed()) << c.name;
    EXPECT_FALSE(w.importRunning()) << c.name;
    EXPECT_EQ(scratch.count(q("member")), 4) << c.name;
    delete window.data();
  }
}

// ------------------------------------------------------------ renumbering

TEST_P(ImportKeysTest, RenumberingShiftsEachColumnPastItsDestinationsLargestValue) {
  struct Case {
    const char* name;
    QString largest;  // the SQL that leaves member.code's largest value
    std::vector<QStringList> source;
    MappingRows rows;
    bool ignoreFirstLine;
    std::vector<QStringList> shifted;
  };
  const QString max10 = q("UPDATE member SET code = memberid");
  const QString max40 = q("UPDATE member SET code = 10 * memberid");
  const QString none = q("DELETE FROM member");
  const MappingRows one = {{q("member.code"), q("Create and Renumber"), {}}};
  const QString nul = q("NULL");  // made NULL in the source
  const std::vector<Case> cases = {
      {"negative offset", max10, {{q("100")}, {q("101")}, {q("150")}}, one, false, {{q("5")}, {q("6")}, {q("55")}}},
      {"positive offset", max40, {{q("1")}, {q("2")}, {q("3")}}, one, false, {{q("41")}, {q("42")}, {q("43")}}},
      {"zero offset", max40, {{q("41")}, {q("042")}}, one, false, {{q("41")}, {q("042")}}},
      {"0 and NULL untouched", max40, {{q("0")}, {nul}, {q("1")}}, one, false, {{q("0")}, {nul}, {q("41")}}},
      {"empty and non-numeric texts",
       max40,
       {{q("")}, {q("abc")}, {q("5")}},
       one,
       false,
       {{q("41")}, {q("41")}, {q("46")}}},
      {"a decimal keeps its fraction", max40, {{q("3.7")}, {q("5")}}, one, false, {{q("41.7")}, {q("43")}}},
      {"the first line shifted, not counted",
       max40,
       {{q("1")}, {q("5")}, {q("6")}},
       one,
       true,
       {{q("37")}, {q("41")}, {q("42")}}},
      {"two destinations, the first's maximum",
       max40,
       {{q("1")}},
       {{q("member.code,member.rating"), q("Create and Renumber"), {}}},
       false,
       {{q("41")}}},
      {"two rows on one field",
       max40,
       {{q("1"), q("10")}},
       {{q("member.code"), q("Create and Renumber"), {}}, {q("member.code"), q("Create and Renumber"), {}}},
       false,
       {{q("41"), q("41")}}},
      {"a calculated row untouched",
       max40,
       {{q("1")}},
       {{q("member.fullname"), {}, {}}, {q("member.code"), q("Create and Renumber"), {}}},
       false,
       {{q("1")}}},
      // Last: it empties the table.
      {"an empty destination table", none, {{q("7")}, {q("9")}}, one, false, {{q("1")}, {q("3")}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(scratch.exec(q("DELETE FROM member WHERE memberid > 4; ") + c.largest)) << c.name;
    dialogs().messages.clear();
    const int fields = int(c.source.front().size());
    WindowImportTabuledText& w = prepare(q("member"), fields, c.source, c.rows);
    w.cbIgnoreFirstLine()->setChecked(c.ignoreFirstLine);
    const std::shared_ptr<SQLiteDatabase> source = w.mSourceDB;
    ASSERT_TRUE(source->SQLExecute(q("UPDATE source SET field1 = NULL WHERE field1 = 'NULL'")));
    bool listsRight = false;
    dialogs().onMessage = [&](const platform::MessageRequest& m) {
      if (!isReport(m)) return;
      listsRight = window->OkToCreateDatabaseRecord(q("member.code")) &&
                   !window->OkToCreateDatabaseRecord(q("member.fullname")) &&
                   window->OkToCreateDatabaseRecord(q("ticket.code"));
    };
    pressImport();
    ASSERT_EQ(dialogs().messages.size(), 1u) << c.name << ": " << shown().join(u'|').toStdString();
    if (std::string(c.name) != "a calculated row untouched") EXPECT_TRUE(listsRight) << c.name;
    RecordSetPtr rows = source->SQLSelect(q("select * from source order by id"));
    ASSERT_NE(rows, nullptr);
    for (const QStringList& expected : c.shifted) {
      ASSERT_FALSE(rows->IsEOF()) << c.name;
      for (int k = 0; k < expected.size(); ++k) {
        const DatabaseField value = rows->Field(q("field%1").arg(k + 1));
        if (expected[k] == nul) {
          EXPECT_TRUE(value.IsNull()) << c.name;
        } else {
          EXPECT_EQ(value.StringValue(), expected[k]) << c.name << " field" << k + 1;
        }
      }
      rows->MoveNext();
    }
  }
}

TEST_P(ImportKeysTest, AFailedMaximumEndsTheRunBeforeAnythingIsWritten) {
  WindowImportTabuledText& w = prepare(q("member"), 1, {{q("1")}}, {{q("member.code"), q("Create and Renumber"), {}}});
  // The column goes behind the schema model's back.
  ASSERT_TRUE(scratch.exec(q("ALTER TABLE member RENAME COLUMN code TO badge")));
  const std::shared_ptr<SQLiteDatabase> source = w.mSourceDB;
  pressImport();
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_TRUE(dialogs().messages[0].message.startsWith(q("Database Error: ")));
  EXPECT_FALSE(windowClosed());
  EXPECT_FALSE(w.importRunning());
  EXPECT_FALSE(db->mDatabase->InTransaction());
  EXPECT_EQ(scratch.count(q("member")), 4);
  RecordSetPtr rows = source->SQLSelect(q("select field1 from source"));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->IdxField(1).StringValue(), q("1"));
}

TEST_P(ImportKeysTest, AnOffsetPast64BitsEndsTheRunBeforeAnythingIsWritten) {
  ASSERT_TRUE(scratch.exec(q("UPDATE member SET code = 2000000000")));
  WindowImportTabuledText& w = prepare(q("member"), 1, {{q("-9223372036854775807")}},
                                       {{q("member.code"), q("Create and Renumber"), {}}});
  pressImport();
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].message, q("The renumbering goes past the largest possible number for member.code"));
  EXPECT_FALSE(windowClosed());
  EXPECT_FALSE(w.importRunning());
  EXPECT_EQ(scratch.count(q("member")), 4);
}

// An empty table, the first row without a key, the second bringing the key
// the first would have drawn: the key-less rows draw past the file's keys.
TEST_P(ImportKeysTest, AKeyLessRowOfAnEmptyTableNeverDrawsAKeyALaterRowBrings) {
  prepare(q("ticket"), 2, {{QString(), q("1")}, {q("1"), q("2")}, {QString(), q("3")}},
          {{q("ticket.ticketid"), {}, {}}, {q("ticket.code"), {}, {}}});
  pressImport();
  ASSERT_EQ(reported(), (std::vector<int>{3, 0, 0}));
  EXPECT_EQ(scratch.count(q("ticket"), q("ticketid = 1 AND code = 2")), 1);
  EXPECT_EQ(scratch.count(q("ticket"), q("ticketid > 1")), 2);
  ASSERT_TRUE(scratch.exec(q("INSERT INTO ticket (code) VALUES (9)")));
  EXPECT_EQ(scratch.count(q("ticket"), q("code = 9 AND ticketid > 3")), 1);
}

// PostgreSQL: keys the run wrote itself move the sequence, so an ordinary
// insert after the commit does not collide. (SQLite draws a new key past
// the largest by itself.)
class ImportKeysPostgresTest : public ImportKeysTest {};

TEST_P(ImportKeysPostgresTest, AfterARenumberedImportAnOrdinaryInsertGetsAKeyPastTheImportedOnes) {
  // Keys written earlier without the sequence, as another import would.
  ASSERT_TRUE(scratch.exec(q("INSERT INTO member (memberid, fullname) VALUES (100, 'Written')")));
  prepare(q("member"), 1, {{q("1")}, {q("2")}}, {{q("member.memberid"), q("Create and Renumber"), {}}});
  pressImport();
  ASSERT_EQ(reported(), (std::vector<int>{2, 0, 0}));
  RecordSetPtr added = scratch.query(q("INSERT INTO member (fullname) VALUES ('ordinary') RETURNING memberid"));
  ASSERT_NE(added, nullptr);
  EXPECT_GT(added->IdxField(1).IntegerValue(), 100);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportKeysTest, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
INSTANTIATE_TEST_SUITE_P(Server, ImportKeysPostgresTest, testing::Values(Engine::PostgreSQL), engineName);

}  // namespace
