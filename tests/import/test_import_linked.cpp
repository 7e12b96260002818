// Imports that reach linked tables on real databases: the key each linked
// table is found by, the mappings refused for want of one, each row's
// lookups and creations with their notes and counts, and the values
// written into the linked records.
#include "ImportRunSupport.h"

#include "import/ImportRun.h"

#include <QRegularExpression>
#include <map>

namespace {

using namespace importtest;
using qrximport::MappingRows;

QString linkedSchema(Engine engine) {
  const bool lite = engine == Engine::SQLite;
  return q(R"(
CREATE TABLE label (
  labelid %1,
  name VARCHAR(60),
  city VARCHAR(40),
  founded DATE,
  signed TIMESTAMP,
  rating NUMERIC(6,2),
  staff INTEGER,
  active BOOLEAN,
  _creationdate TIMESTAMP,
  _modificationdate TIMESTAMP,
  __last_user_id INTEGER
);
CREATE TABLE "Studio Room" (
  code VARCHAR(10) PRIMARY KEY,
  city VARCHAR(40)
);
CREATE TABLE nokey (
  tag VARCHAR(20)
);
INSERT INTO label (name, city, staff, founded, signed)
  VALUES ('Blue Note', 'New York', 5, '1939-01-06', '2020-05-06 13:45:00');
INSERT INTO label (name) VALUES ('Twin');
INSERT INTO label (name) VALUES ('TWIN');
INSERT INTO "Studio Room" (code, city) VALUES ('A1', 'Paris');
)")
      .arg(lite ? q("INTEGER PRIMARY KEY") : q("SERIAL PRIMARY KEY"));
}

// The report's counts per table: added, modified, skipped (and linked).
std::map<QString, std::vector<int>> reportCounts(const QString& report) {
  std::map<QString, std::vector<int>> counts;
  static const QRegularExpression line(q("^ (-?\\d+) "));
  QString table;
  for (const QString& text : report.split(u'\r')) {
    if (text.startsWith(u'[')) {
      table = text.mid(1, text.size() - 2);
      continue;
    }
    const QRegularExpressionMatch m = line.match(text);
    if (m.hasMatch()) counts[table].push_back(m.captured(1).toInt());
  }
  return counts;
}

class ImportLinkedTest : public ImportRunFixture {
protected:
  void SetUp() override {
    ImportRunFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(scratch.exec(linkedSchema(GetParam())));
    db->Refresh(true);
    ASSERT_NE(db->GetTable(q("label")), nullptr);
  }

  std::map<QString, std::vector<int>> reported() const {
    for (const platform::MessageRequest& m : qrxtest::doubles().dialogs->messages)
      if (m.message == q("The import went all OK.")) return reportCounts(m.explanation);
    return {};
  }
  // The notes shown before the report, as message | explanation.
  QStringList notes() const {
    QStringList texts;
    for (const platform::MessageRequest& m : qrxtest::doubles().dialogs->messages)
      if (m.message != q("The import went all OK.")) texts << m.message + q(" | ") + m.explanation;
    return texts;
  }
  QString labelText(const QString& column, const QString& where) {
    RecordSetPtr rows = scratch.query(q("select ") + column + q(" from label where ") + where);
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).StringValue() : q("<none>");
  }
};

// ------------------------------------------------------------ linked keys

TEST(ImportLinkedKeys, TheFirstQualifyingFieldAndRowWin) {
  struct Case {
    const char* name;
    MappingRows rows;
    qint64 sourceRows;
    QStringList fields;  // the table's fields in mapping order
    QString field;
    qint64 position;
    bool allowCreate, renumber, ifNotExists;
  };
  const QString create = q("Create if not Exists");
  const QString renumber = q("Create and Renumber");
  const QString key = q("Key Field");
  const std::vector<Case> cases = {
      {"the first field wins over a later one",
       {{q("a.y"), {}, {}}, {q("a.x"), create, {}}, {q("a.y"), create, {}}},
       3,
       {q("a.y"), q("a.x")},
       q("a.y"),
       2,
       true,
       false,
       true},
      {"for one field the first row wins",
       {{q("a.x"), key, {}}, {q("a.x"), create, {}}},
       2,
       {q("a.x")},
       q("a.x"),
       0,
       false,
       false,
       false},
      {"a renumbered row keys its first destination",
       {{q("a.x,b.y"), renumber, {}}},
       1,
       {q("a.x")},
       q("a.x"),
       0,
       true,
       true,
       false},
      {"but not its later ones", {{q("a.x,b.y"), renumber, {}}}, 1, {q("b.y")}, QString(), -1, false, false, false},
      {"other options make no key",
       {{q("a.x"), q("Do not Replace if already Exists"), {}}, {q("a.x"), {}, {}}},
       2,
       {q("a.x")},
       QString(),
       -1,
       false,
       false,
       false},
      {"a calculated row makes no key",
       {{q("a.z"), {}, {}}, {q("a.x"), key, {}}},
       1,
       {q("a.x")},
       QString(),
       -1,
       false,
       false,
       false},
  };
  for (const Case& c : cases) {
    const QStringList renumbered = qrximport::renumberedFirstDestinations(c.rows, c.sourceRows);
    const qrximport::LinkedKey k = qrximport::linkedKeyOf(c.rows, c.sourceRows, c.fields, renumbered);
    EXPECT_EQ(k.field, c.field) << c.name;
    EXPECT_EQ(k.position, c.position) << c.name;
    EXPECT_EQ(k.allowCreate, c.allowCreate) << c.name;
    EXPECT_EQ(k.createRenumber, c.renumber) << c.name;
    EXPECT_EQ(k.createIfNotExists, c.ifNotExists) << c.name;
  }
}

TEST_P(ImportLinkedTest, ALinkedTableWithoutKeyOrPrimaryKeyIsRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    MappingRows rows;
    QString table;
  };
  const std::vector<Case> cases = {
      {"no key row", {{q("sale.note"), {}, {}}, {q("label.city"), {}, {}}}, q("label")},
      {"a key row on another field only of a calculated row",
       {{q("label.city"), {}, {}}, {q("label.name"), q("Create if not Exists"), {}}},
       q("label")},
      {"no primary key", {{q("sale.note"), {}, {}}, {q("nokey.tag"), q("Create if not Exists"), {}}}, q("nokey")},
  };
  for (const Case& c : cases) {
    dialogs().messages.clear();
    WindowImportTabuledText& w = prepare(q("sale"), 2, {{q("n"), q("x")}}, c.rows);
    w.mNumberOfSourceFields = 1;
    pressImport();
    ASSERT_EQ(dialogs().messages.size(), 1u) << c.name;
    EXPECT_EQ(dialogs().messages[0].message,
              q("The table ") + c.table + q(" has no linked key field or no primary key."))
        << c.name;
    EXPECT_EQ(dialogs().messages[0].explanation, q("It is impossible to use this linked field as a key")) << c.name;
    EXPECT_FALSE(windowClosed()) << c.name;
    EXPECT_EQ(scratch.count(q("sale")), 2) << c.name;
    EXPECT_EQ(scratch.count(q("label")), 3) << c.name;
    delete window.data();
  }
}

// ------------------------------------------------------------ lookups

TEST_P(ImportLinkedTest, EachRowFindsOrCreatesItsLinkedRecordAndNotesWhatItCannot) {
  prepare(q("sale"), 3,
          {{q("one"), q("O'Brien"), q("A1")},
           {q("two"), q("O'Brien"), q("A1")},
           {q("three"), q("blue note"), q("Z9")},
           {q("four"), q("Twin"), q("A1")}},
          {{q("sale.note"), {}, {}},
           {q("label.name"), q("Create if not Exists"), {}},
           {q("Studio Room.code"), q("Key Field"), {}}});
  pressImport();
  EXPECT_EQ(notes(), (QStringList{q("The table Studio Room has no record for Z9 | It is impossible to use this "
                                    "linked field as a key"),
                                  q("The table label has multiples values for Twin | It is impossible to use this "
                                    "field as a key field")}));
  // O'Brien created once, with its raw text, then found; Blue Note found.
  EXPECT_EQ(scratch.count(q("label")), 4);
  EXPECT_EQ(scratch.count(q("label"), q("name = 'O''Brien' AND _creationdate IS NOT NULL")), 1);
  // Letter case ignored: the found label then takes the row's text.
  EXPECT_EQ(scratch.count(q("label"), q("name = 'blue note'")), 1);
  const auto counts = reported();
  EXPECT_EQ(counts.at(q("sale")), (std::vector<int>{4, 0, 0}));
  EXPECT_EQ(counts.at(q("label")).at(0), 1);
  EXPECT_EQ(counts.at(q("label")).at(1), 2);
  EXPECT_EQ(counts.at(q("label")).at(2), 1);
  EXPECT_EQ(counts.at(q("Studio Room")).at(0), 0);
  EXPECT_EQ(counts.at(q("Studio Room")).at(1), 3);
  EXPECT_EQ(counts.at(q("Studio Room")).at(2), 1);
  EXPECT_EQ(scratch.count(q("sale")), 6);
}

TEST_P(ImportLinkedTest, ANumericLinkedKeyRefusesATextWithANote) {
  prepare(q("sale"), 2, {{q("one"), q("abc")}, {q("two"), q("1")}},
          {{q("sale.note"), {}, {}}, {q("label.staff"), q("Key Field"), {}}});
  ASSERT_TRUE(scratch.exec(q("UPDATE label SET staff = 1 WHERE name = 'Twin'")));
  pressImport();
  EXPECT_EQ(notes(), (QStringList{q("Error : bad value | abc")}));
  EXPECT_EQ(reported().at(q("label")).at(1), 1);
  EXPECT_EQ(reported().at(q("label")).at(2), 1);
}

// A row the destination lookup skips still creates its linked record.
TEST_P(ImportLinkedTest, ASkippedDestinationRowStillCreatesItsLinkedRecord) {
  ASSERT_TRUE(scratch.exec(q("INSERT INTO sale (note) VALUES ('dup'), ('dup')")));
  prepare(q("sale"), 2, {{q("dup"), q("Virgin")}},
          {{q("sale.note"), q("Key Field"), {}}, {q("label.name,label.city"), q("Create if not Exists"), {}}});
  pressImport();
  EXPECT_EQ(scratch.count(q("label"), q("name = 'Virgin' AND city IS NULL")), 1);
}

// ------------------------------------------------------------ values

TEST_P(ImportLinkedTest, EachLinkedTableIsWrittenByItsOwnOutcome) {
  prepare(q("sale"), 4,
          {{q("one"), q("Blue Note"), q("Z9"), q("Berlin")}, {q("two"), q("Motown"), q("A1"), q("Detroit")}},
          {{q("sale.note"), {}, {}},
           {q("label.name"), q("Create if not Exists"), {}},
           {q("Studio Room.code"), q("Key Field"), {}},
           {q("label.city,Studio Room.city"), {}, {}}});
  pressImport();
  // Row 1: the label found takes the city, the studio (none) is untouched.
  EXPECT_EQ(labelText(q("city"), q("name = 'Blue Note'")), q("Berlin"));
  EXPECT_EQ(scratch.count(q("\"Studio Room\""), q("city = 'Berlin'")), 0);
  // Row 2: a new label and the found studio both take Detroit.
  EXPECT_EQ(labelText(q("city"), q("name = 'Motown'")), q("Detroit"));
  EXPECT_EQ(scratch.count(q("\"Studio Room\""), q("code = 'A1' AND city = 'Detroit'")), 1);
}

TEST_P(ImportLinkedTest, AZeroPrimaryKeyKeepsItsTableOutOfThatRowOnly) {
  prepare(q("sale"), 4,
          {{q("one"), q("Motown"), q("0"), q("Detroit")},
           {q("two"), q("Blue Note"), q("0"), q("Paris")},
           {q("three"), q("Decca"), q("00"), q("London")},
           {q("four"), q("Island"), QString(), q("Kingston")}},
          {{q("sale.note"), {}, {}},
           {q("label.name"), q("Create if not Exists"), {}},
           {q("label.labelid"), {}, {}},
           {q("label.city"), {}, {}}});
  pressImport();
  // Created in its row, then deleted again and not counted.
  EXPECT_EQ(scratch.count(q("label"), q("name = 'Motown'")), 0);
  // Found: left as it was.
  EXPECT_EQ(labelText(q("city"), q("name = 'Blue Note'")), q("New York"));
  // "00" marks nothing; the next rows are written.
  EXPECT_EQ(labelText(q("city"), q("name = 'Decca'")), q("London"));
  EXPECT_EQ(labelText(q("city"), q("name = 'Island'")), q("Kingston"));
  EXPECT_EQ(reported().at(q("label")).at(0), 2);
  EXPECT_EQ(scratch.count(q("sale")), 6);
}

TEST_P(ImportLinkedTest, ValuesFollowTheRowOptionsOnLinkedRecords) {
  prepare(q("sale"), 7,
          {{q("one"), q("Blue Note"), q("Jazz"), q("2021-01-02"), q("2021-01-02"), q("0"), q("7")},
           {q("two"), q("Brand New"), q("Pop"), q("2021-01-02"), q("2021-01-02"), q("0"), q("7")}},
          {{q("sale.note"), {}, {}},
           {q("label.name"), q("Create if not Exists"), {}},
           {q("label.city"), q("Append the data to the end of field after a tabulation"), {}},
           {q("label.signed"), q("Only in Date part or destination field"), {}},
           {q("label.founded"), q("Do not Replace if already Exists"), {}},
           {q("label.rating"), q("Set to NULL if zero or empty"), {}},
           {q("label.labelid,label.staff,sale.amount"), {}, {}}});
  pressImport();
  EXPECT_EQ(labelText(q("city"), q("name = 'Blue Note'")), q("New York\tJazz"));
  EXPECT_EQ(labelText(q("city"), q("name = 'Brand New'")), q("\tPop"));
  const QString signedFound = labelText(q("signed"), q("name = 'Blue Note'"));
  EXPECT_TRUE(signedFound.startsWith(q("2021-01-02")) && signedFound.contains(q("13:45:00")))
      << signedFound.toStdString();
  EXPECT_TRUE(labelText(q("signed"), q("name = 'Brand New'")).startsWith(q("2021-01-02")));
  EXPECT_TRUE(labelText(q("founded"), q("name = 'Blue Note'")).startsWith(q("1939-01-06")));
  EXPECT_TRUE(labelText(q("founded"), q("name = 'Brand New'")).startsWith(q("2021-01-02")));
  // A zero is written as zero; the integer key of a "Create if not
  // Exists" table is not written and hands its row id to the row's later
  // linked destinations, while the destination's field keeps the text.
  EXPECT_EQ(scratch.count(q("label"), q("rating = 0 AND staff = labelid")), 2);
  EXPECT_EQ(scratch.count(q("sale"), q("amount = 7")), 2);
}

TEST_P(ImportLinkedTest, CancelLeavesNoLinkedRecordOfTheRun) {
  prepare(q("sale"), 2, {{q("one"), q("Motown")}, {q("two"), q("Decca")}},
          {{q("sale.note"), {}, {}}, {q("label.name"), q("Create if not Exists"), {}}});
  dialogs().messageAnswers = {2};
  pressImport();
  EXPECT_EQ(scratch.count(q("label")), 3);
  EXPECT_EQ(scratch.count(q("sale")), 2);
  EXPECT_FALSE(db->mDatabase->InTransaction());
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportLinkedTest, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
