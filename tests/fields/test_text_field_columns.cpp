// The text field over real columns of every common type on SQLite and
// PostgreSQL: what a loaded value shows, what GetValue reads back, the
// typed value a save writes for a stored record and for a new one, and a
// shown date reading back the same date under day-first and month-first
// locales.
#include "fields/QRXTextField.h"
#include "support/Doubles.h"
#include "windows/WindowsTestSupport.h"

#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

QString schema(Engine engine) {
  if (engine == Engine::SQLite)
    return q(R"(CREATE TABLE "album; o'kind" (
  albumid INTEGER PRIMARY KEY,
  title VARCHAR(60) NOT NULL,
  notes TEXT,
  released DATE,
  played TIMESTAMP,
  rating DOUBLE,
  tracks INTEGER,
  big BIGINT,
  live BOOLEAN,
  at TIME
);)");
  return q(R"(CREATE TABLE "album; o'kind" (
  albumid serial PRIMARY KEY,
  title varchar(60) NOT NULL,
  notes text,
  released date,
  played timestamp,
  rating float8,
  tracks int4,
  big int8,
  live bool,
  at time
);)");
}

const char kRows[] = R"(
INSERT INTO "album; o'kind" (title, notes, released, played, rating, tracks, big, live, at)
  VALUES ('Back; in "Black"', 'Ünïcode – ok', '2024-03-05', '2024-03-05 14:30:00', 4.5, 10, 9007199254740993, TRUE, '14:30:00');
INSERT INTO "album; o'kind" (title) VALUES ('Untitled');
)";

class TextFieldColumns : public testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), schema(GetParam()), &error)) << error.toStdString();
    ASSERT_TRUE(scratch.exec(q(kRows)));
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    page.reset(new TestPage(db, q("album; o'kind"), 1));
  }
  void TearDown() override {
    page.reset();
    recordstest::resetModule();
  }
  RecordSetPtr row(int id) { return db->SQLSelect(q(R"(SELECT * FROM "album; o'kind" WHERE albumid = %1)").arg(id)); }
  QRXTextField* field(const char* column) {
    auto* f = new QRXTextField(page->area);
    f->mTableName = q("album; o'kind");
    f->mFieldName = q(column);
    f->SetDatabase(db);
    return f;
  }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  std::unique_ptr<TestPage> page;
};

}  // namespace

TEST_P(TextFieldColumns, ShownReadBackAndSavedByType) {
  struct Row {
    const char* column;
    const char* shown;
    const char* value;  // GetValue
    int savedType;
    const char* saved;  // the record's text of the saved value
  };
  const Row rows[] = {
      {"title", "Back; in \"Black\"", "Back; in \"Black\"", FieldTypes::kText, "Back; in \"Black\""},
      {"notes", "Ünïcode – ok", "Ünïcode – ok", FieldTypes::kText, "Ünïcode – ok"},
      // The short date of the pinned locale (United States), four-digit year.
      {"released", "3/5/2024", "2024-03-05", FieldTypes::kDate, "2024-03-05"},
      {"played", "2024-03-05 14:30:00", "2024-03-05 14:30:00", FieldTypes::kTimestamp, "2024-03-05 14:30:00"},
      {"rating", "4.5", "4.5", FieldTypes::kDouble, "4.5"},
      {"tracks", "10", "10", FieldTypes::kInt64, "10"},
      {"big", "9007199254740993", "9007199254740993", FieldTypes::kInt64, "9007199254740993"},
      {"live", "1", "1", FieldTypes::kBoolean, "1"},
      {"at", "14:30:00", "14:30:00", FieldTypes::kText, "14:30:00"},
      {"no such column", "", "", FieldTypes::kText, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.column);
    QRXTextField* f = field(r.column);
    f->PopulateFromRecordSet(row(1).get());
    EXPECT_EQ(f->text(), q(r.shown));
    EXPECT_EQ(f->GetValue(), q(r.value));
    page->mRowID = 1;
    DatabaseRecord stored;
    f->SaveToDatabaseRecord(stored);
    ASSERT_EQ(stored.FieldCount(), 1);
    EXPECT_EQ(stored.FieldTypeAt(0), r.savedType);
    EXPECT_EQ(stored.StringValue(0), q(r.saved));
    // A new record leaves an empty value out, a stored one writes it empty.
    f->PopulateFromRecordSet(row(2).get());
    if (QString(r.column) == q("title")) continue;
    page->mRowID = 0;
    DatabaseRecord added;
    f->SaveToDatabaseRecord(added);
    EXPECT_EQ(added.FieldCount(), 0);
    page->mRowID = 2;
    DatabaseRecord emptied;
    f->SaveToDatabaseRecord(emptied);
    ASSERT_EQ(emptied.FieldCount(), 1);
    EXPECT_EQ(emptied.StringValue(0), QString());
  }
  EXPECT_FALSE(page->ContentsChanged());
}

TEST_P(TextFieldColumns, AShownDateReadsBackTheSameUnderEveryLocale) {
  const QLocale locales[] = {QLocale(QLocale::French, QLocale::France),
                             QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()};
  for (const QLocale& locale : locales) {
    SCOPED_TRACE(locale.name().toStdString());
    qrxtest::doubles().desktop->pinnedLocale = locale;
    QRXTextField* released = field("released");
    released->PopulateFromRecordSet(row(1).get());
    EXPECT_EQ(released->GetValue(), q("2024-03-05"));
    // The text shown, typed again (a blank after it makes it typed), is
    // read by the user's date format as the same day.
    released->setText(released->text() + u' ');
    EXPECT_EQ(released->GetValue(), q("2024-03-05"));
    page->mRowID = 1;
    DatabaseRecord record;
    released->SaveToDatabaseRecord(record);
    ASSERT_TRUE(record.DateColumn(q("released")).has_value());
    EXPECT_EQ(record.DateColumn(q("released"))->sqlDate(), q("2024-03-05"));
  }
}

// A Boolean typed into a text field is stored as the reader of typed values
// reads it ("yes", "on": true), on each engine; a text that is neither
// true nor false is refused in words naming the field and the text, and
// the row keeps its value.
TEST_P(TextFieldColumns, ABooleanTypedIsStoredAsReadOrRefused) {
  const bool lite = GetParam() == Engine::SQLite;
  const auto stored = [&] {
    RecordSetPtr r = db->SQLSelect(lite ? q(R"(SELECT quote(live) FROM "album; o'kind" WHERE albumid = 2)")
                                        : q(R"(SELECT live::text FROM "album; o'kind" WHERE albumid = 2)"));
    return r && r->RecordCount() == 1 ? r->IdxField(1).StringValue() : q("<no row>");
  };
  const struct {
    const char* typed;
    bool refused;
    bool value;
  } rows[] = {{"yes", false, true}, {"Off", false, false},     {"ON", false, true}, {"non", false, false},
              {"T", false, true},   {"nonsense", true, false}, {"2", true, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    const QString before = stored();
    QRXTextField* live = field("live");
    live->PopulateFromRecordSet(row(2).get());
    live->setText(q(r.typed));
    page->mRowID = 2;
    const std::optional<QRXPageControlInterface::RefusedText> refused = live->refusedText();
    ASSERT_EQ(refused.has_value(), r.refused);
    if (r.refused) {
      EXPECT_TRUE(refused->refusal.message().contains(q("live"))) << refused->refusal.message().toStdString();
      EXPECT_TRUE(refused->refusal.message().contains(q("\"") + q(r.typed) + u'"'))
          << refused->refusal.message().toStdString();
      EXPECT_EQ(stored(), before);
      continue;
    }
    DatabaseRecord record;
    live->SaveToDatabaseRecord(record);
    db->UpdateRecord(q("album; o'kind"), record, 2);
    ASSERT_EQ(db->ErrorCode(), 0) << db->ErrorMessage().toStdString();
    EXPECT_EQ(stored(), lite ? q(r.value ? "1" : "0") : q(r.value ? "true" : "false"));
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, TextFieldColumns, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);
