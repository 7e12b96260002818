// Imports that reach linked tables on real databases: the key each linked
// table is found by, the mappings refused for want of one, each row's
// lookups and creations with their notes and counts, the values written
// into the linked records, keys a row rewrites, and the runs that end
// without keeping anything (Cancel, a refused write, a dead process).
#include "ImportRunSupport.h"

#include "import/ImportRun.h"

#include <functional>
#include <map>
#include <unistd.h>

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
CREATE TABLE "Band; Act" (
  bandid %1,
  name VARCHAR(60) NOT NULL CHECK (name <> '' AND name <> '-'),
  email VARCHAR(80) UNIQUE,
  members SMALLINT CHECK (members > 0),
  labelid INTEGER REFERENCES label (labelid)
);
CREATE TABLE tour (
  tourid %1,
  title VARCHAR(40),
  openerid INTEGER REFERENCES label (labelid),
  headlinerid INTEGER
    REFERENCES label (labelid)
);
CREATE TABLE venue (
  venueref %2,
  name VARCHAR(40),
  capacity INTEGER
);
INSERT INTO label (name, city, staff, founded, signed)
  VALUES ('Blue Note', 'New York', 5, '1939-01-06', '2020-05-06 13:45:00');
INSERT INTO label (name) VALUES ('Twin');
INSERT INTO label (name) VALUES ('TWIN');
INSERT INTO "Studio Room" (code, city) VALUES ('A1', 'Paris');
INSERT INTO "Band; Act" (name, email, members) VALUES ('Kraftwerk', 'kling@klang.de', 4);
)")
      .arg(lite ? q("INTEGER PRIMARY KEY") : q("SERIAL PRIMARY KEY"),
           lite ? q("TEXT PRIMARY KEY DEFAULT (lower(hex(randomblob(16))))")
                : q("UUID PRIMARY KEY DEFAULT gen_random_uuid()"));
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

  std::map<QString, std::vector<int>> reported() const { return reportedCounts(); }
  // The notes shown before the report, as message | explanation.
  QStringList notes() const {
    QStringList texts;
    for (const platform::MessageRequest& m : qrxtest::doubles().dialogs->messages)
      if (!isReport(m)) texts << m.message + q(" | ") + m.explanation;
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
  // O'Brien created (then found: still added), Blue Note changed, A1
  // found three times and written as it was.
  EXPECT_EQ(counts.at(q("label")).at(0), 1);
  EXPECT_EQ(counts.at(q("label")).at(1), 1);
  EXPECT_EQ(counts.at(q("label")).at(2), 1);
  EXPECT_EQ(counts.at(q("Studio Room")).at(0), 0);
  EXPECT_EQ(counts.at(q("Studio Room")).at(1), 0);
  EXPECT_EQ(reportedUnchanged()[q("Studio Room")], 1);
  EXPECT_EQ(counts.at(q("Studio Room")).at(2), 1);
  EXPECT_EQ(scratch.count(q("sale")), 6);
}

TEST_P(ImportLinkedTest, ANumericLinkedKeyRefusesATextWithANote) {
  prepare(q("sale"), 2, {{q("one"), q("abc")}, {q("two"), q("1")}},
          {{q("sale.note"), {}, {}}, {q("label.staff"), q("Key Field"), {}}});
  ASSERT_TRUE(scratch.exec(q("UPDATE label SET staff = 1 WHERE name = 'Twin'")));
  pressImport();
  EXPECT_EQ(notes(), (QStringList{q("Error : bad value | The value of \"label.staff\" is not a number: \"abc\"")}));
  // Twin written with the staff it holds: left as it was.
  EXPECT_EQ(reported().at(q("label")).at(1), 0);
  EXPECT_EQ(reportedUnchanged()[q("label")], 1);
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

// A key the server draws for a created record (neither a number nor the
// linked key): the record is read back by the key its insert answers.
TEST_P(ImportLinkedTest, ACreatedRecordIsReadBackByTheKeyTheServerDrew) {
  prepare(q("sale"), 3,
          {{q("one"), q("Olympia"), q("2000")},
           {q("two"), q("olympia"), q("1996")},
           {q("three"), q("Bataclan"), q("1500")}},
          {{q("sale.note"), {}, {}}, {q("venue.name"), q("Create if not Exists"), {}}, {q("venue.capacity"), {}, {}}});
  pressImport();
  EXPECT_TRUE(notes().isEmpty()) << notes().join(u'\n').toStdString();
  EXPECT_EQ(scratch.count(q("venue")), 2);
  EXPECT_EQ(scratch.count(q("venue"), q("name = 'olympia' AND capacity = 1996")), 1);
  EXPECT_EQ(scratch.count(q("venue"), q("name = 'Bataclan' AND capacity = 1500")), 1);
  const auto counts = reported();
  ASSERT_TRUE(counts.count(q("venue")) && counts.at(q("venue")).size() >= 2);
  // Olympia, created then written again by the second row, is added.
  EXPECT_EQ(counts.at(q("venue")).at(0), 2);
  EXPECT_EQ(counts.at(q("venue")).at(1), 0);
}

// ------------------------------------------------------------ the destination's links

// The destination's foreign key (read from its clause: this program
// declares no links) takes the key of the row's linked record, found or
// created, unless the row's mapping writes the column; a linked record the
// row does not keep, or a table reached by two foreign keys, gives none.
TEST_P(ImportLinkedTest, TheDestinationsForeignKeyTakesTheKeyOfTheRowsLinkedRecord) {
  prepare(q("Band; Act"), 4,
          {{q("Neu!"), q("Motown"), QString(), QString()},
           {q("Can"), q("blue note"), QString(), QString()},
           {q("Faust"), q("Island"), q("2"), QString()},
           {q("Cluster"), q("Decca"), QString(), q("0")},
           {q("Harmonia"), q("MOTOWN"), QString(), QString()}},
          {{q("Band; Act.name"), {}, {}},
           {q("label.name"), q("Create if not Exists"), {}},
           {q("Band; Act.labelid"), {}, {}},
           {q("label.labelid"), {}, {}}});
  pressImport();
  EXPECT_TRUE(notes().isEmpty()) << notes().join(u'\n').toStdString();
  const auto band = [&](const char* name) {
    RecordSetPtr rows = scratch.query(q("SELECT l.name FROM \"Band; Act\" b LEFT JOIN label l ON l.labelid = b.labelid "
                                        "WHERE b.name = '%1'")
                                          .arg(q(name)));
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).StringValue() : q("<no band>");
  };
  EXPECT_EQ(band("Neu!"), q("MOTOWN"));  // created, then found again by the last row
  EXPECT_EQ(band("Harmonia"), q("MOTOWN"));
  EXPECT_EQ(band("Can"), q("blue note"));
  EXPECT_EQ(band("Faust"), q("Twin"));  // the mapping's own value
  EXPECT_EQ(band("Cluster"), QString());
  EXPECT_EQ(scratch.count(q("label"), q("name = 'Decca'")), 0);
  const auto counts = reported();
  EXPECT_EQ(counts.at(q("Band; Act")), (std::vector<int>{5, 0, 0}));
  // Motown created then found again: added; Blue Note changed: modified.
  EXPECT_EQ(counts.at(q("label")), (std::vector<int>{2, 1, 0, 5}));

  // A band the row finds is linked as a new one is.
  dialogs().messages.clear();
  prepare(q("Band; Act"), 2, {{q("kraftwerk"), q("Stax")}},
          {{q("Band; Act.name"), q("Key Field"), {}}, {q("label.name"), q("Create if not Exists"), {}}});
  pressImport();
  EXPECT_EQ(band("kraftwerk"), q("Stax"));
  EXPECT_EQ(reported().at(q("Band; Act")), (std::vector<int>{0, 1, 0}));

  dialogs().messages.clear();
  prepare(q("tour"), 2, {{q("Autobahn"), q("Blue Note")}},
          {{q("tour.title"), {}, {}}, {q("label.name"), q("Create if not Exists"), {}}});
  pressImport();
  EXPECT_EQ(scratch.count(q("tour"), q("title = 'Autobahn' AND openerid IS NULL AND headlinerid IS NULL")), 1);
}

// A linked record the rows find and write back with the values it holds
// is neither added nor modified: it is counted once, as left as it was,
// until a row changes it.
TEST_P(ImportLinkedTest, AReusedLinkedRecordIsCountedAsLeftAsItWas) {
  struct Case {
    const char* name;
    QString second;  // the label's name in the second row
    std::vector<int> label;
    int unchanged;
  };
  const std::vector<Case> cases = {{"written as it is", q("Blue Note"), {0, 0, 0, 2}, 1},
                                   {"changed by the second row", q("BLUE NOTE"), {0, 1, 0, 2}, 0}};
  for (const Case& c : cases) {
    dialogs().messages.clear();
    prepare(q("Band; Act"), 2, {{q("Neu!"), q("Blue Note")}, {q("Can"), c.second}},
            {{q("Band; Act.name"), {}, {}}, {q("label.name"), q("Create if not Exists"), {}}});
    pressImport();
    EXPECT_TRUE(notes().isEmpty()) << c.name << ": " << notes().join(u'\n').toStdString();
    const auto counts = reported();
    EXPECT_EQ(counts.at(q("Band; Act")), (std::vector<int>{2, 0, 0})) << c.name;
    EXPECT_EQ(counts.at(q("label")), c.label) << c.name;
    EXPECT_EQ(reportedUnchanged()[q("label")], c.unchanged) << c.name;
    EXPECT_EQ(scratch.count(q("label")), 3) << c.name;
  }
}

// An empty key (or blanks) names no record: none is made for it, and the
// new record's link stays NULL, not the key of a nameless record. A found
// record keeps its link, as it keeps any column its row leaves empty.
TEST_P(ImportLinkedTest, AnEmptyLinkedKeyCreatesNothingAndLinksNothing) {
  ASSERT_TRUE(scratch.exec(q("UPDATE \"Band; Act\" SET labelid = 1 WHERE name = 'Kraftwerk'")));
  prepare(q("Band; Act"), 2, {{q("Neu!"), QString()}, {q("Can"), q("   ")}, {q("Faust"), q("Motown")}},
          {{q("Band; Act.name"), {}, {}}, {q("label.name"), q("Create if not Exists"), {}}});
  pressImport();
  EXPECT_TRUE(notes().isEmpty()) << notes().join(u'\n').toStdString();
  EXPECT_EQ(scratch.count(q("label"), q("trim(name) = '' OR name IS NULL")), 0);
  EXPECT_EQ(scratch.count(q("label")), 4);  // Motown only
  EXPECT_EQ(scratch.count(q("\"Band; Act\""), q("name IN ('Neu!', 'Can') AND labelid IS NULL")), 2);
  EXPECT_EQ(labelText(q("name"), q("labelid = (SELECT labelid FROM \"Band; Act\" WHERE name = 'Faust')")), q("Motown"));
  const auto counts = reported();
  EXPECT_EQ(counts.at(q("Band; Act")), (std::vector<int>{3, 0, 0}));
  EXPECT_EQ(counts.at(q("label")).at(0), 1);

  dialogs().messages.clear();
  prepare(q("Band; Act"), 2, {{q("kraftwerk"), QString()}},
          {{q("Band; Act.name"), q("Key Field"), {}}, {q("label.name"), q("Create if not Exists"), {}}});
  pressImport();
  EXPECT_EQ(scratch.count(q("\"Band; Act\""), q("name = 'kraftwerk' AND labelid = 1")), 1);
  EXPECT_EQ(scratch.count(q("label")), 4);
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

TEST_P(ImportLinkedTest, OnlyTheTimePartIsWrittenIntoLinkedDates) {
  prepare(q("sale"), 3,
          {{q("one"), q("Blue Note"), q("08:30:00")},
           {q("two"), q("Brand New"), q("17:05:00")},
           {q("three"), q("Blue Note"), q("soon")}},
          {{q("sale.note"), {}, {}},
           {q("label.name"), q("Create if not Exists"), {}},
           {q("label.signed"), q("Only in Time part or destination field"), {}}});
  pressImport();
  EXPECT_TRUE(notes().isEmpty()) << notes().join(u'\n').toStdString();
  // The found record keeps its day; a text that gives no time keeps the
  // stored value; a created record takes today's date.
  EXPECT_TRUE(labelText(q("signed"), q("name = 'Blue Note'")).startsWith(q("2020-05-06 08:30:00")))
      << labelText(q("signed"), q("name = 'Blue Note'")).toStdString();
  EXPECT_TRUE(labelText(q("signed"), q("name = 'Brand New'")).startsWith(q("2024-03-15 17:05:00")))
      << labelText(q("signed"), q("name = 'Brand New'")).toStdString();
}

// The renumbered column keys the linked table: each new value is created
// with that number once, found by the later rows that carry it, and the
// server's sequence is moved past the numbers the run wrote.
TEST_P(ImportLinkedTest, ACreateAndRenumberLinkedKeyCreatesEachRenumberedValueOnce) {
  prepare(q("sale"), 3,
          {{q("one"), q("10"), q("Motown")}, {q("two"), q("11"), q("Decca")}, {q("three"), q("10"), q("Island")}},
          {{q("sale.note"), {}, {}},
           {q("label.labelid,sale.amount"), q("Create and Renumber"), {}},
           {q("label.name"), {}, {}}});
  pressImport();
  EXPECT_TRUE(notes().isEmpty()) << notes().join(u'\n').toStdString();
  // Past the largest label (3): 10 and 11 become 4 and 5.
  EXPECT_EQ(labelText(q("name"), q("labelid = 4")), q("Island"));
  EXPECT_EQ(labelText(q("name"), q("labelid = 5")), q("Decca"));
  EXPECT_EQ(scratch.count(q("label")), 5);
  EXPECT_EQ(scratch.count(q("sale"), q("amount = 4")), 2);
  EXPECT_EQ(scratch.count(q("sale"), q("amount = 5")), 1);
  const auto counts = reported();
  // Each label the run created counts as added, however many rows wrote it.
  EXPECT_EQ(counts.at(q("label")).at(0), 2);
  EXPECT_EQ(counts.at(q("label")).at(1), 0);
  ASSERT_TRUE(scratch.exec(q("INSERT INTO label (name) VALUES ('after')")));
  EXPECT_EQ(labelText(q("labelid"), q("name = 'after'")), q("6"));
}

// The row id of a text key names nothing: a created or found record keeps
// the key it has, whatever the row writes into its other fields.
TEST_P(ImportLinkedTest, ATextPrimaryKeyIsNeverRewrittenByTheLinkedValue) {
  prepare(q("sale"), 3, {{q("one"), q("007"), q("Rome")}, {q("two"), q("A1"), q("Lyon")}},
          {{q("sale.note"), {}, {}},
           {q("Studio Room.code"), q("Create if not Exists"), {}},
           {q("Studio Room.city"), {}, {}}});
  pressImport();
  EXPECT_TRUE(notes().isEmpty()) << notes().join(u'\n').toStdString();
  EXPECT_EQ(scratch.count(q("\"Studio Room\"")), 2);
  EXPECT_EQ(scratch.count(q("\"Studio Room\""), q("code = '007' AND city = 'Rome'")), 1);
  EXPECT_EQ(scratch.count(q("\"Studio Room\""), q("code = 'A1' AND city = 'Lyon'")), 1);
}

// A row that writes the key or the primary key of its linked record: the
// later rows find that record by what it holds now, never by what it held.
TEST_P(ImportLinkedTest, ALaterRowFindsARecordByTheKeyAnEarlierRowWrote) {
  struct Case {
    const char* name;
    std::vector<QStringList> rows;
    qrximport::MappingRows mapping;
    QString table;
    QString where;  // the one record the rows end on
    qint64 count;   // the table's records after the run
    std::vector<int> counts;
  };
  const QString create = q("Create if not Exists");
  const std::vector<Case> cases = {
      {"a text primary key that is the key",
       {{q("one"), q("A1"), q("a1")}, {q("two"), q("a1"), q("b2")}, {q("three"), q("B2"), q("c3")}},
       {{q("sale.note"), {}, {}}, {q("Studio Room.code"), create, {}}, {q("Studio Room.code"), {}, {}}},
       q("\"Studio Room\""),
       q("code = 'c3' AND city = 'Paris'"),
       1,
       {0, 1, 0}},
      {"an integer primary key beside a text key",
       {{q("one"), q("Blue Note"), q("40")}, {q("two"), q("blue note"), q("41")}},
       {{q("sale.note"), {}, {}}, {q("label.name"), q("Key Field"), {}}, {q("label.labelid"), {}, {}}},
       q("label"),
       q("labelid = 41 AND city = 'New York'"),
       3,
       {0, 1, 0}},
      {"a key that is not the primary key",
       {{q("one"), q("Motown"), q("Tamla")}, {q("two"), q("Tamla"), q("Gordy")}},
       {{q("sale.note"), {}, {}}, {q("label.name"), create, {}}, {q("label.name"), {}, {}}},
       q("label"),
       q("name = 'Gordy'"),
       4,
       {1, 0, 0}},
  };
  for (const Case& c : cases) {
    dialogs().messages.clear();
    prepare(q("sale"), 3, c.rows, c.mapping);
    pressImport();
    EXPECT_TRUE(notes().isEmpty()) << c.name << ": " << notes().join(u'\n').toStdString();
    EXPECT_EQ(scratch.count(c.table, c.where), 1) << c.name;
    EXPECT_EQ(scratch.count(c.table), c.count) << c.name;
    const auto counts = reported();
    const QString reportedTable = QString(c.table).remove(u'"');
    ASSERT_TRUE(counts.count(reportedTable) && counts.at(reportedTable).size() >= 3) << c.name;
    EXPECT_EQ(std::vector<int>(counts.at(reportedTable).begin(), counts.at(reportedTable).begin() + 3), c.counts)
        << c.name;
  }
}

// ------------------------------------------------------------ runs that keep nothing

// Whatever the database refuses of a linked record, its creation or its
// write-back, skips the row whole: the report names it with the database's
// reason, nothing it wrote stays (the label it created, the band's
// changes), and the rows around it are kept.
TEST_P(ImportLinkedTest, ALinkedWriteTheDatabaseRefusesSkipsItsRowWhole) {
  struct Case {
    const char* name;
    QStringList refusedRow;  // note, label, band, email, members
  };
  const std::vector<Case> cases = {
      // An empty name makes no band at all: "-" is the name the check refuses.
      {"a creation its check refuses", {q("two"), q("Decca"), q("-"), QString(), QString()}},
      {"a write-back its unique column refuses", {q("two"), q("Decca"), q("Can"), q("kling@klang.de"), QString()}},
      {"a write-back its check refuses", {q("two"), q("Decca"), q("Kraftwerk"), QString(), q("0")}},
  };
  for (const Case& c : cases) {
    dialogs().messages.clear();
    ASSERT_TRUE(scratch.exec(q("DELETE FROM sale WHERE saleid > 2; DELETE FROM \"Band; Act\" WHERE name <> "
                               "'Kraftwerk'; DELETE FROM label WHERE name NOT IN ('Blue Note', 'Twin', 'TWIN')")));
    prepare(q("sale"), 5,
            {{q("one"), q("Motown"), q("Neu!"), q("neu@example.org"), q("2")},
             c.refusedRow,
             {q("three"), q("Island"), q("Faust"), QString(), q("5")}},
            {{q("sale.note"), {}, {}},
             {q("label.name"), q("Create if not Exists"), {}},
             {q("Band; Act.name"), q("Create if not Exists"), {}},
             {q("Band; Act.email"), {}, {}},
             {q("Band; Act.members"), {}, {}}});
    pressImport();
    EXPECT_TRUE(notes().isEmpty()) << c.name << ": " << notes().join(u'\n').toStdString();
    const auto counts = reported();
    ASSERT_EQ(counts.count(q("sale")), 1u) << c.name;
    EXPECT_EQ(counts.at(q("sale")), (std::vector<int>{2, 0, 1})) << c.name;
    EXPECT_EQ(counts.at(q("label")), (std::vector<int>{2, 0, 0, 2})) << c.name;
    const QString explanation = dialogs().messages.back().explanation;
    EXPECT_TRUE(explanation.contains(q("\rLine 2: "))) << c.name << ": " << explanation.toStdString();
    EXPECT_EQ(scratch.count(q("label")), 5) << c.name;
    EXPECT_EQ(scratch.count(q("label"), q("name = 'Decca'")), 0) << c.name;
    EXPECT_EQ(scratch.count(q("\"Band; Act\"")), 3) << c.name;
    EXPECT_EQ(scratch.count(q("\"Band; Act\""), q("members = 4 AND email = 'kling@klang.de'")), 1) << c.name;
    EXPECT_EQ(scratch.count(q("sale"), q("note IN ('one', 'three')")), 2) << c.name;
    EXPECT_EQ(scratch.count(q("sale"), q("note = 'two'")), 0) << c.name;
    EXPECT_TRUE(windowClosed()) << c.name;
    EXPECT_FALSE(db->mDatabase->InTransaction()) << c.name;
  }
}

// A plug-in option that calls back at one of its calls and hands the
// value on unchanged.
class CallingOption : public QRXImportOption {
public:
  int calls = 0;
  int callAt = 0;
  std::function<void()> call;

protected:
  QString TagOfOption() override { return q("calling"); }
  QString DisplayName() override { return q("calling"); }
  QVariant ExecuteOption(const QString& source) override {
    if (++calls == callAt && call) call();
    return source;
  }
};

using ImportLinkedDeathTest = ImportLinkedTest;

// The child (a fork of this test) runs the import on a connection of its
// own and dies in the third row, after its linked records were created:
// the file or the server keeps nothing of them, and takes writes again.
TEST_P(ImportLinkedDeathTest, AProcessKilledAfterLinkedCreationsLeavesNoLinkedRecordOfTheRun) {
  GTEST_FLAG_SET(death_test_style, "fast");
  auto option = std::make_shared<CallingOption>();
  app->AddImportOption(option);
  const auto importThenDie = [&] {
    std::shared_ptr<QRXDatabase> own = scratch.otherClient();
    if (!own) std::_Exit(10);
    option->callAt = 3;
    option->call = [own] {
      // Inside the run's transaction: three labels of the run so far.
      RecordSetPtr rows = own->SQLSelect(q("select count(*) from label"));
      std::_Exit(rows && rows->RecordCount() == 1 && rows->IdxField(1).IntegerValue() == 6 ? 3 : 11);
    };
    WindowImportTabuledText* w = makeImportWindow(own, q("sale"), 3,
                                                  {{q("one"), q("Motown"), q("Detroit")},
                                                   {q("two"), q("Decca"), q("London")},
                                                   {q("three"), q("Island"), q("Kingston")},
                                                   {q("four"), q("Stax"), q("Memphis")}},
                                                  {{q("sale.note"), {}, {}},
                                                   {q("label.name"), q("Create if not Exists"), {}},
                                                   {q("label.city"), {}, q("calling")}});
    w->OKButton()->click();
    std::_Exit(12);  // the run ended without the option's call
  };
  EXPECT_EXIT(importThenDie(), testing::ExitedWithCode(3), "");
  EXPECT_EQ(scratch.count(q("label")), 3);
  EXPECT_EQ(scratch.count(q("sale")), 2);
  EXPECT_TRUE(scratch.exec(q("INSERT INTO label (name) VALUES ('after')")));
  EXPECT_EQ(scratch.count(q("label")), 4);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportLinkedDeathTest, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

INSTANTIATE_TEST_SUITE_P(Engines, ImportLinkedTest, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
