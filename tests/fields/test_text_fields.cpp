// The bound text field and the labelled text and number containers on a
// page window over an SQLite file: the typed display of real columns,
// loading (NULL, the foreign row id), the save rules of new and stored
// records, the change test and focus notices.
#include "fields/CCQRXTextField.h"
#include "fields/QRXTextField.h"
#include "support/Doubles.h"
#include "windows/WindowsTestSupport.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// Each test gets its own SQLite file, registered and connected before the page is built. Album 1
// fills every column; album 2 has NULL for its artist, dates, rating, tracks and live, and a price
// of 0. The album table's name holds a semicolon, a space and a quote, so each statement built
// from a field's table name has to quote it.
class TextFields : public testing::Test {
protected:
  void SetUp() override {
    recordstest::resetModule();
    // The call log is shared by the tests, so it is emptied here; otherwise a test that compares
    // the whole list of focus notices would also count those of an earlier one.
    calls().clear();
    QString error;
    ASSERT_TRUE(scratch.open(Engine::SQLite, q(R"(CREATE TABLE artist (
  artistid INTEGER PRIMARY KEY,
  name VARCHAR(120)
);
CREATE TABLE "album; o'kind" (
  albumid INTEGER PRIMARY KEY,
  title TEXT NOT NULL,
  artistid INTEGER REFERENCES artist (artistid),
  released DATE,
  "last played" TIMESTAMP,
  price CURRENCY,
  rating DOUBLE,
  tracks INTEGER,
  live BOOLEAN
);
INSERT INTO artist (artistid, name) VALUES (7, 'AC/DC');
INSERT INTO "album; o'kind" VALUES (1, 'Back in Black', 7, '2024-03-05', '2024-03-05 14:30:00', 12.5, 4.5, 10, 1);
INSERT INTO "album; o'kind" VALUES (2, 'Untitled', NULL, NULL, NULL, 0, NULL, NULL, NULL);)"),
                             &error))
        << error.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    page.reset(new TestPage(db, q("album; o'kind"), 1));
  }
  void TearDown() override {
    // The page and its fields hold the database, so they go before the module is reset. Leaving
    // the page to the fixture's destructor would be too late, as that runs after TearDown.
    page.reset();
    recordstest::resetModule();
  }
  RecordSetPtr row(int id) { return db->SQLSelect(q(R"(SELECT * FROM "album; o'kind" WHERE albumid = %1)").arg(id)); }
  // Builds a field for one column of the album table. The field is a child of the page's area, so
  // tests do not delete it, and several fields for the same column may exist side by side.
  QRXTextField* field(const char* column) {
    auto* f = new QRXTextField(page->area);
    f->setObjectName(q("QRXTF_") + q(column));
    f->mTableName = q("album; o'kind");
    f->mFieldName = q(column);
    f->SetDatabase(db);
    return f;
  }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  // Declared last so that it is destroyed first, before the database it was built on, even when
  // SetUp stops halfway.
  std::unique_ptr<TestPage> page;
};

}  // namespace

TEST_F(TextFields, RealColumnsAreShownByTypeAndReadBack) {
  struct Row {
    const char* column;
    const char* value;  // GetValue after loading row 1
    bool right;
  };
  const Row rows[] = {
      {"title", "Back in Black", false},
      {"released", "2024-03-05", false},  // the date column's own form
      {"last played", "2024-03-05 14:30:00", false},
      {"price", "12.5", true},
      {"tracks", "10", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.column);
    QRXTextField* f = field(r.column);
    // The record set is a temporary that row() returns, held only until the end of this statement,
    // so the field has to take what it needs during the call.
    f->PopulateFromRecordSet(row(1).get());
    EXPECT_EQ(f->GetValue(), q(r.value));
    // The previous value is the text as shown, not the value read back: for the price that is
    // 12.50, while GetValue gives 12.5.
    EXPECT_EQ(f->text(), f->GetPreviousValue());
    EXPECT_EQ(bool(f->alignment() & Qt::AlignRight), r.right);
  }
  // Five loaded fields are on the page by now. Formatting 12.5 as 12.50 must not count as an edit.
  EXPECT_FALSE(page->ContentsChanged());
  QRXTextField* price = field("price");
  // Amounts show as the lists show them; what the user types in the
  // locale's form is the amount stored.
  price->PopulateFromRecordSet(row(1).get());
  EXPECT_EQ(price->text(), q("12.50"));
  price->setText(q("1,234.75"));
  EXPECT_EQ(price->GetValue(), q("1234.75"));
  DatabaseRecord record;
  price->SaveToDatabaseRecord(record);
  // The saved record holds the amount with four decimals, 1234.7500, although GetValue gives
  // 1234.75. Index 0 is enough because the price is the only column written.
  EXPECT_EQ(record.StringValue(0), q("1234.7500"));
  price->PopulateFromRecordSet(row(2).get());
  EXPECT_EQ(price->text(), q("0.00"));
  // A column the schema does not know has no type to format by, so its text passes through
  // unchanged both ways.
  QRXTextField* unknown = field("no such column");
  unknown->SetValue(q("as given"));
  EXPECT_EQ(unknown->GetValue(), q("as given"));
}

TEST_F(TextFields, NullLoadsNeverKeepThePreviousRecordsValue) {
  QRXTextField* released = field("released");
  released->PopulateFromRecordSet(row(1).get());
  // Makes sure the first load showed a date; without this the check for an empty text below would
  // pass even if nothing had ever been loaded.
  EXPECT_FALSE(released->text().isEmpty());
  released->PopulateFromRecordSet(row(2).get());
  EXPECT_EQ(released->text(), QString());
  EXPECT_FALSE(page->ContentsChanged());
}

TEST_F(TextFields, AForeignFieldTakesTheForeignKeyAsItsRowID) {
  auto* name = new QRXTextField(page->area);
  name->mTableName = q("artist");
  name->mFieldName = q("name");
  name->mJoinClause = q("JOIN artist USING (artistid)");
  name->SetDatabase(db);
  EXPECT_TRUE(name->IsForeignTable());
  // The inner join drops album 2, whose artist is NULL, so the only row is AC/DC with artistid 7.
  // The key has to be selected next to the name, because the field takes its row id from the
  // record set.
  RecordSetPtr joined = db->SQLSelect(
      q(R"(SELECT a.name, b.artistid FROM "album; o'kind" b JOIN artist a USING (artistid))"));
  name->PopulateFromRecordSet(joined.get());
  EXPECT_EQ(name->text(), q("AC/DC"));
  EXPECT_EQ(name->mForeignRowID, 7);
}

TEST_F(TextFields, SaveRulesForNewAndStoredRecords) {
  QRXTextField* tracks = field("tracks");
  QRXTextField* released = field("released");
  tracks->setEnabled(false);  // disabled fields still write
  // Row id 0 makes the page's record a new one. Both fields are empty, and empty values are left
  // out of a new record, so the count stays 0.
  page->mRowID = 0;
  DatabaseRecord record;
  tracks->SaveToDatabaseRecord(record);
  released->SaveToDatabaseRecord(record);
  EXPECT_EQ(record.FieldCount(), 0);
  // With a stored record the same empty text is written, since leaving the column out would keep
  // the old value in the database.
  page->mRowID = 1;
  tracks->SaveToDatabaseRecord(record);
  EXPECT_TRUE(record.Contains(q("tracks")));
  tracks->setText(q("12"));
  released->setText(released->GetPreviousValue());
  released->SetValue(q("2024-12-31"));
  // A fresh record, so that the empty tracks value written above cannot be mistaken for the 12
  // typed since.
  DatabaseRecord typed;
  tracks->SaveToDatabaseRecord(typed);
  released->SaveToDatabaseRecord(typed);
  EXPECT_EQ(typed.Int64Column(q("tracks")), 12);
  ASSERT_TRUE(typed.DateColumn(q("released")).has_value());
  EXPECT_EQ(typed.DateColumn(q("released"))->sqlDate(), q("2024-12-31"));
}

TEST_F(TextFields, AnEditMarksThePageButACaseChangeDoesNot) {
  // Logs the field's notices as text in the order they arrive, with the new value before the old
  // one, so that one list comparison checks both order and content.
  struct Holder : QObject, QRXTextFieldHolder {
    QStringList events;
    void TextChange(QRXTextField*) override { events << q("TextChange"); }
    void ValueChanged(QRXTextField*, const QString& v, const QString& o) override {
      events << q("ValueChanged ") + v + q("<-") + o;
    }
    void UpdateLinkedFields(QRXTextField*, const QString& v) override { events << q("Update ") + v; }
    void JustAfterSetValue(QRXTextField*) override { events << q("JustAfter"); }
  } holder;
  QRXTextField* title = field("title");
  title->SetHolder(&holder, &holder);
  title->SetValue(q("Back"));
  title->SetValue(q("BACK"));
  // Going from Back to BACK raises no ValueChanged, because the two differ only in letter case,
  // but the other three notices still come.
  EXPECT_EQ(holder.events, (QStringList{q("ValueChanged Back<-"), q("TextChange"), q("Update Back"), q("JustAfter"),
                                        q("TextChange"), q("Update BACK"), q("JustAfter")}));
  title->setText(q("back"));
  EXPECT_FALSE(page->ContentsChanged());
  title->setText(q("Backs"));
  EXPECT_TRUE(page->ContentsChanged());

  QRXTextField loose;  // no database: no linked-field events
  holder.events.clear();
  loose.SetHolder(&holder, &holder);
  loose.SetValue(q("x"));
  // Without a database JustAfterSetValue is not raised either, so only two notices remain of the
  // four seen above.
  EXPECT_EQ(holder.events, QStringList{q("ValueChanged x<-")} << q("TextChange"));
}

TEST_F(TextFields, ContainersNotifyThePageWithTheInnerFieldsName) {
  auto* number = new CCQRXNumberField(page->area);
  number->SetTableName(q("album; o'kind"));
  number->SetFieldName(q("tracks"));
  EXPECT_EQ(number->inTextField->mTableName, q("album; o'kind"));
  number->SetLabel(q("Tracks"));
  EXPECT_EQ(number->GetFieldName(), q("tracks"));
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  // sendEvent delivers the event before it returns, so the calls can be checked at once and the
  // field needs no real focus.
  QCoreApplication::sendEvent(number->inTextField, &out);
  // One loss of focus reaches the page twice, both times under the name inTextField rather than
  // the container's own.
  EXPECT_EQ(calls().filter(q("ControlJustLostFocus")),
            (QStringList{q("page.ControlJustLostFocus inTextField"), q("page.ControlJustLostFocus inTextField")}));
}

TEST_F(TextFields, NumberContainerIntegers) {
  CCQRXNumberField number;
  number.SetIntegerValue(-42);
  EXPECT_EQ(number.inTextField->text(), q("-42"));
  EXPECT_EQ(number.GetIntegerValue(), -42);
  // Fractions are cut towards zero, so -3.9 gives -3 and not -4. Digits before other characters
  // still count, as in 12abc, and a text without a leading number gives 0.
  const std::pair<const char*, qint64> rows[] = {{"3.9", 3}, {"-3.9", -3}, {"12abc", 12}, {"abc", 0}, {"", 0}};
  for (const auto& [text, value] : rows) {
    number.inTextField->setText(q(text));
    EXPECT_EQ(number.GetIntegerValue(), value) << text;
  }
  CCQRXTextField text;
  text.inTextField->setText(q("  padded  "));
  EXPECT_EQ(text.GetValue(), q("  padded  "));
  EXPECT_EQ(text.GetIntegerValue(), -1);  // kept base operation
}

TEST_F(TextFields, DatabaseHandOnPerContainer) {
  CCQRXTextField text;
  text.SetDatabase(db);
  // The text container keeps the database from its inner field, whereas the number container below
  // hands it on.
  EXPECT_EQ(text.inTextField->GetDatabase(), nullptr);
  CCQRXNumberField number;
  number.SetDatabase(db);
  EXPECT_EQ(number.inTextField->GetDatabase(), db);
  EXPECT_EQ(number.GetDatabase(), QRXDatabaseModule::QRXGetDatabase(1));
}
