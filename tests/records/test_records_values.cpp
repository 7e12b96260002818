// Values from outside written through the record functions: each is
// stored exactly or refused with a message, never stored as something
// else, whether it is bound at once or queued as a literal of a grouped
// batch, and a refused value never takes queued rows or a canary table
// with it.
#include "test_records_fixture.h"

#include <optional>

using namespace recordstest;
using namespace QRXDatabaseModule;

namespace {

const QString kNul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");

class RecordValues : public BothEngines {
protected:
  void SetUp() override {
    BothEngines::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    DatabaseRecord canary;
    canary.Column(QStringLiteral("label"), QStringLiteral("canary"));
    ASSERT_GT(db->InsertRecord(QStringLiteral("plain"), canary), 0);
  }
  void expectCanaryWhole() {
    EXPECT_EQ(scratch.count(QStringLiteral("plain"), QStringLiteral("label='canary'")), 1) << "the canary row is gone";
  }
  QString artistText(qint64 id, const QString& column) {
    RecordSetPtr row = scratch.query(QStringLiteral("select ") + column +
                                     QStringLiteral(" from artist where id_artist=") + QString::number(id));
    return row && row->RecordCount() == 1 ? row->IdxField(1).StringValue() : QStringLiteral("<no row>");
  }
};

TEST_P(RecordValues, ANulCharacterIsStoredWholeOrRefused) {
  const QByteArray bytes("p\0q", 3);
  DatabaseRecord record;
  record.Column(QStringLiteral("name"), kNul);
  record.BlobColumn(QStringLiteral("picture"), bytes);
  const qint64 id = db->InsertRecord(QStringLiteral("artist"), record);
  if (isPostgres()) {
    EXPECT_EQ(id, -1);
    EXPECT_EQ(db->ErrorCode(), Database::kBadParameter);
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_TRUE(alerts().first().contains(QStringLiteral("NUL"))) << alerts().first().toStdString();
    EXPECT_EQ(scratch.count(QStringLiteral("artist")), 0);
  } else {
    ASSERT_GT(id, 0);
    EXPECT_EQ(artistText(id, QStringLiteral("name")), kNul);
  }

  // The bytes of a binary column keep their NUL on every engine, through
  // the insert and through the copy of a duplicate.
  DatabaseRecord plain;
  plain.Column(QStringLiteral("name"), QStringLiteral("before"));
  plain.BlobColumn(QStringLiteral("picture"), bytes);
  const qint64 other = db->InsertRecord(QStringLiteral("artist"), plain);
  ASSERT_GT(other, 0) << db->ErrorMessage().toStdString();
  const qint64 copy = db->DuplicateOneRecord(QStringLiteral("artist"), other);
  ASSERT_GT(copy, 0) << db->ErrorMessage().toStdString();
  for (qint64 row : {other, copy}) {
    RecordSetPtr set = scratch.query(QStringLiteral("select picture from artist where id_artist=") +
                                     QString::number(row));
    ASSERT_TRUE(set && set->RecordCount() == 1);
    EXPECT_EQ(set->IdxField(1).NativeValue(), bytes);
  }

  // An update is refused the same way and changes nothing.
  DatabaseRecord update;
  update.Column(QStringLiteral("name"), kNul);
  db->UpdateRecord(QStringLiteral("artist"), update, other);
  EXPECT_EQ(artistText(other, QStringLiteral("name")), isPostgres() ? QStringLiteral("before") : kNul);
  expectCanaryWhole();
}

// Names with blanks and semicolons reach SQL as the model writes
// them: every write lands in its own table and column, and nothing else runs.
TEST_P(RecordValues, HostileTableAndColumnNamesAreOnlyNames) {
  ASSERT_TRUE(scratch.exec(
      QStringLiteral("CREATE TABLE \"w;DROP TABLE plain;--\" (\n"
                     "  \"k;ey\" %1,\n"
                     "  \"a b;DELETE FROM plain\" VARCHAR(20)\n"
                     ")")
          .arg(isPostgres() ? QStringLiteral("serial PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY"))));
  db->Refresh(true);
  std::shared_ptr<QRXTable> table;
  for (const std::shared_ptr<QRXTable>& t : db->GetListOfQRXTables())
    if (t->SQLName().contains(QStringLiteral("w;DROP"))) table = t;
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->Fields.size(), 2u);
  const QString name = table->TableName;
  const QString key = table->Fields[0]->ColumnName;
  const QString column = table->Fields[1]->ColumnName;

  DatabaseRecord record;
  record.Column(column, QStringLiteral("first"));
  const qint64 id = db->InsertRecord(name, record);
  ASSERT_GT(id, 0) << db->ErrorMessage().toStdString();
  DatabaseRecord change;
  change.Column(column, QStringLiteral("second"));
  db->UpdateRecord(name, change, id);
  EXPECT_EQ(db->ErrorCode(), 0) << db->ErrorMessage().toStdString();
  const qint64 copy = db->DuplicateOneRecord(name, id);
  EXPECT_GT(copy, id) << db->ErrorMessage().toStdString();
  EXPECT_EQ(db->MaximumForTableField(1, name + u'.' + key), copy);
  db->DeleteRecord(name, id);
  RecordSetPtr rows = scratch.query(QStringLiteral("select ") + table->Fields[1]->SQLName() + QStringLiteral(" from ") +
                                    table->SQLName());
  ASSERT_TRUE(rows && rows->RecordCount() == 1);
  EXPECT_EQ(rows->IdxField(1).StringValue(), QStringLiteral("second"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
  expectCanaryWhole();
}

// SQLite would keep "twelve" as a price; its writes refuse what PostgreSQL
// refuses, with PostgreSQL's own error for the same value, and store the
// numbers. Refused, an insert leaves no row and an update changes nothing.
TEST_P(RecordValues, NumberColumnsTakeNumbersOnly) {
  ASSERT_TRUE(scratch.exec(isPostgres() ? QStringLiteral("CREATE TABLE measure (\n"
                                                         "  id_measure serial PRIMARY KEY,\n"
                                                         "  qty int8,\n"
                                                         "  weight float8,\n"
                                                         "  share numeric(10,2),\n"
                                                         "  price money\n"
                                                         ");\n"
                                                         "INSERT INTO measure (qty) VALUES (5)")
                                        : QStringLiteral("CREATE TABLE measure (\n"
                                                         "  id_measure INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                                         "  qty INTEGER,\n"
                                                         "  weight DOUBLE,\n"
                                                         "  share NUMERIC(10,2),\n"
                                                         "  price CURRENCY\n"
                                                         ");\n"
                                                         "INSERT INTO measure (qty) VALUES (5)")));
  db->Refresh(true);
  const auto firstMeasure = [this] {
    RecordSetPtr row = scratch.query(
        QStringLiteral("select qty, weight, share, price from measure where id_measure=1"));
    QStringList cells;
    for (int i = 1; row && !row->IsEOF() && i <= 4; ++i) cells << row->IdxField(i).StringValue();
    return cells;
  };
  const struct {
    const char* column;
    const char* value;
    const char* error;  // nullptr: stored
  } cases[] = {
      {"qty", "twelve", "22P02: invalid input syntax for type bigint: \"twelve\""},
      {"qty", "12x", "22P02: invalid input syntax for type bigint: \"12x\""},
      {"qty", "1.5", "22P02: invalid input syntax for type bigint: \"1.5\""},
      {"qty", " 12 ", nullptr},
      {"weight", "abc", "22P02: invalid input syntax for type double precision: \"abc\""},
      {"weight", "1e3", nullptr},
      {"share", "1,5", "22P02: invalid input syntax for type numeric: \"1,5\""},
      {"share", "-0.25", nullptr},
      {"price", "twelve", "22P02: invalid input syntax for type money: \"twelve\""},
      {"price", "3034,503", "22P02: invalid input syntax for type money: \"3034,503\""},
      {"price", "$1,234.50", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " <- " + c.value);
    const QString column = QString::fromLatin1(c.column);
    qrxtest::doubles().dialogs->messages.clear();
    const qint64 rows = scratch.count(QStringLiteral("measure"));
    const QStringList before = firstMeasure();
    DatabaseRecord record;
    record.Column(column, QString::fromUtf8(c.value));
    const qint64 id = db->InsertRecord(QStringLiteral("measure"), record);
    const qint64 insertCode = db->ErrorCode();
    db->UpdateRecord(QStringLiteral("measure"), record, 1);
    if (c.error == nullptr) {
      EXPECT_GT(id, 1) << db->ErrorMessage().toStdString();
      EXPECT_EQ(db->ErrorCode(), 0) << db->ErrorMessage().toStdString();
      continue;
    }
    EXPECT_EQ(id, -1);
    EXPECT_NE(insertCode, 0);
    EXPECT_EQ(db->ErrorCode(), insertCode);
    EXPECT_EQ(scratch.count(QStringLiteral("measure")), rows);
    EXPECT_EQ(firstMeasure(), before);
    // PostgreSQL's money is read by the layer itself, with a message of its own.
    if (isPostgres() && column == QLatin1String("price")) continue;
    EXPECT_EQ(db->ErrorMessage(), QString::fromUtf8(c.error));
    ASSERT_EQ(alerts().size(), 2);
    EXPECT_EQ(alerts()[0],
              QStringLiteral("Database Error: ") + db->ErrorCodeText(insertCode) + u'\n' + QString::fromUtf8(c.error));
  }
  // An empty text is no number: inserted or updated, each column holds
  // NULL, never an empty text (SQLite would keep one in any column).
  DatabaseRecord empty;
  for (const char* column : {"qty", "weight", "share", "price"}) empty.Column(QString::fromLatin1(column), QString());
  const qint64 id = db->InsertRecord(QStringLiteral("measure"), empty);
  ASSERT_GT(id, 0) << db->ErrorMessage().toStdString();
  db->UpdateRecord(QStringLiteral("measure"), empty, 1);
  EXPECT_EQ(db->ErrorCode(), 0) << db->ErrorMessage().toStdString();
  EXPECT_EQ(scratch.count(QStringLiteral("measure"),
                          QStringLiteral("id_measure in (1, %1) and qty is null and weight is null and share is null "
                                         "and price is null")
                              .arg(id)),
            2);
  expectCanaryWhole();
}

// A date is written in the one form its column gives every date, whatever
// form the writer gave it in, so that equal dates compare and sort equal in
// SQLite, which keeps texts as given, as in PostgreSQL, which stores dates.
TEST_P(RecordValues, ADateIsWrittenInTheFormOfItsColumn) {
  ASSERT_TRUE(scratch.exec(isPostgres()
                               ? QStringLiteral("CREATE TABLE \"hire; dates\" (\n"
                                                "  id serial PRIMARY KEY,\n"
                                                "  \"birth date\" date,\n"
                                                "  hired timestamp(3) without time zone\n"
                                                ");\n"
                                                "INSERT INTO \"hire; dates\" (hired) VALUES ('2023-02-15')")
                               : QStringLiteral("CREATE TABLE \"hire; dates\" (\n"
                                                "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                                "  \"birth date\" DATE,\n"
                                                "  hired DATETIME\n"
                                                ");\n"
                                                "INSERT INTO \"hire; dates\" (hired) VALUES ('2023-02-15 00:00:00')")));
  db->Refresh(true);
  const QString table = QStringLiteral("\"hire; dates\"");
  const auto stored = [&](qint64 id) {
    RecordSetPtr row = scratch.query(QStringLiteral("select \"birth date\", hired from ") + table +
                                     QStringLiteral(" where id=") + QString::number(id));
    if (!row || row->RecordCount() != 1) return QStringList{QStringLiteral("<no row>")};
    return QStringList{row->IdxField(1).StringValue(), row->IdxField(2).StringValue()};
  };
  const struct {
    const char* given;
    const char* date;       // in the date column
    const char* timestamp;  // in the date-time column
  } cases[] = {
      {"2023-02-15", "2023-02-15", "2023-02-15 00:00:00"},
      {"2023-02-15 13:14:15", "2023-02-15", "2023-02-15 13:14:15"},
      {"2023-02-15T13:14:15", "2023-02-15", "2023-02-15 13:14:15"},
      {" 2023-02-15 13:14 ", "2023-02-15", "2023-02-15 13:14:00"},
      {"2023-02-15 13:14:15.250", "2023-02-15", "2023-02-15 13:14:15.25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const QString given = QString::fromLatin1(c.given);
    // SQLite keeps the fraction as written, PostgreSQL as its number.
    const QString timestamp = isPostgres() || !given.contains(u'.') ? QString::fromLatin1(c.timestamp)
                                                                    : QStringLiteral("2023-02-15 13:14:15.250");
    const QStringList expected{QString::fromLatin1(c.date), timestamp};
    for (bool grouped : {false, true}) {
      SCOPED_TRACE(grouped ? "grouped" : "bound");
      DatabaseRecord record;
      record.Column(QStringLiteral("birth date"), given);
      record.Column(QStringLiteral("hired"), given);
      if (grouped) db->InsertRecordStartGrouping();
      db->InsertRecord(QStringLiteral("hire; dates"), record);
      if (grouped) db->InsertRecordStopGrouping();
      ASSERT_EQ(db->ErrorCode(), 0) << db->ErrorMessage().toStdString();
      RecordSetPtr last = scratch.query(QStringLiteral("select max(id) from ") + table);
      ASSERT_TRUE(last && last->RecordCount() == 1);
      EXPECT_EQ(stored(last->IdxField(1).IntegerValue()), expected);
    }
    DatabaseRecord update;
    update.Column(QStringLiteral("birth date"), given);
    update.Column(QStringLiteral("hired"), given);
    db->UpdateRecord(QStringLiteral("hire; dates"), update, 1);
    EXPECT_EQ(db->ErrorCode(), 0) << db->ErrorMessage().toStdString();
    EXPECT_EQ(stored(1), expected);
  }
  // The dates written sort and compare with the rows already there.
  EXPECT_EQ(scratch.count(table, QStringLiteral("hired = '2023-02-15 00:00:00'")), 2);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

// An insert writes each value as an update writes it, on SQLite too (its
// inserts once skipped the shared value writing): times in their one form,
// date-times in their column's, and the one empty-text rule, NULL but in a
// text column that must have a value.
TEST_P(RecordValues, AnInsertWritesEveryValueAsAnUpdateDoes) {
  ASSERT_TRUE(scratch.exec(isPostgres() ? QStringLiteral("CREATE TABLE shift (\n"
                                                         "  id serial PRIMARY KEY,\n"
                                                         "  starts time,\n"
                                                         "  planned timestamp,\n"
                                                         "  note varchar,\n"
                                                         "  \"badge code\" varchar NOT NULL DEFAULT 'x',\n"
                                                         "  hours int4\n"
                                                         ")")
                                        : QStringLiteral("CREATE TABLE shift (\n"
                                                         "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                                         "  starts TIME,\n"
                                                         "  planned DATETIME,\n"
                                                         "  note TEXT,\n"
                                                         "  \"badge code\" TEXT NOT NULL DEFAULT 'x',\n"
                                                         "  hours INTEGER\n"
                                                         ")")));
  db->Refresh(true);
  // Every column as the engine holds it, NULL as the word.
  const auto stored = [&](qint64 id) {
    const QString columns = isPostgres()
                                ? QStringLiteral("quote_nullable(starts::text), quote_nullable(planned::text), "
                                                 "quote_nullable(note), quote_nullable(\"badge code\"), "
                                                 "quote_nullable(hours::text)")
                                : QStringLiteral("quote(starts), quote(planned), quote(note), "
                                                 "quote(\"badge code\"), quote(hours)");
    RecordSetPtr row = scratch.query(QStringLiteral("select ") + columns + QStringLiteral(" from shift where id=") +
                                     QString::number(id));
    QStringList texts;
    for (int i = 1; row && row->RecordCount() == 1 && i <= 5; ++i) texts << row->IdxField(i).StringValue();
    return texts.join(QStringLiteral(" | "));
  };
  const struct {
    const char *starts, *planned, *note, *badge;
    const char* expected;  // SQLite's; PostgreSQL's differ only by quoted numbers
  } cases[] = {
      {"7:05", "2023-02-15T13:14:15", "", "", "'07:05:00' | '2023-02-15 13:14:15' | NULL | '' | 12"},
      {"13:14:15", "2023-02-15", "a note", "B-7", "'13:14:15' | '2023-02-15 00:00:00' | 'a note' | 'B-7' | 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.starts);
    DatabaseRecord record;
    record.Column(QStringLiteral("starts"), QString::fromLatin1(c.starts));
    record.Column(QStringLiteral("planned"), QString::fromLatin1(c.planned));
    record.Column(QStringLiteral("note"), QString::fromLatin1(c.note));
    record.Column(QStringLiteral("badge code"), QString::fromLatin1(c.badge));
    record.IntegerColumn(QStringLiteral("hours"), 12);
    const qint64 inserted = db->InsertRecord(QStringLiteral("shift"), record);
    ASSERT_GT(inserted, 0) << db->ErrorMessage().toStdString();
    DatabaseRecord blank;
    blank.IntegerColumn(QStringLiteral("hours"), 1);
    const qint64 updated = db->InsertRecord(QStringLiteral("shift"), blank);
    ASSERT_GT(updated, 0) << db->ErrorMessage().toStdString();
    db->UpdateRecord(QStringLiteral("shift"), record, updated);
    ASSERT_EQ(db->ErrorCode(), 0) << db->ErrorMessage().toStdString();
    EXPECT_EQ(stored(inserted), stored(updated));
    if (!isPostgres()) EXPECT_EQ(stored(inserted), QString::fromLatin1(c.expected));
  }
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

// A time of day given as text is read as the reader of typed values reads
// the database's own texts: written in its one form, or refused in words
// naming the field and the text, the row as it was; never midnight.
TEST_P(RecordValues, ATimeIsWrittenAsReadOrRefusedInWords) {
  ASSERT_TRUE(scratch.exec(isPostgres() ? QStringLiteral("CREATE TABLE \"door; times\" (\n"
                                                         "  id serial PRIMARY KEY,\n"
                                                         "  opens time,\n"
                                                         "  label varchar(20)\n"
                                                         ")")
                                        : QStringLiteral("CREATE TABLE \"door; times\" (\n"
                                                         "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                                         "  opens TIME,\n"
                                                         "  label TEXT\n"
                                                         ")")));
  db->Refresh(true);
  const QString table = QStringLiteral("door; times");
  const auto opens = [&](qint64 id) {
    RecordSetPtr row = scratch.query((isPostgres() ? QStringLiteral("select opens::text from \"door; times\" where id=")
                                                   : QStringLiteral("select opens from \"door; times\" where id=")) +
                                     QString::number(id));
    return row && row->RecordCount() == 1 ? row->IdxField(1).StringValue() : QStringLiteral("<no row>");
  };
  const struct {
    const char* given;
    const char* stored;  // nullptr: refused
  } cases[] = {
      {"7:05", "07:05:00"}, {"19:05:09", "19:05:09"}, {"7:05 PM", "19:05:00"},     {"half past ten", nullptr},
      {"25:00", nullptr},   {"10", nullptr},          {"10:30 and more", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    qrxtest::doubles().dialogs->messages.clear();
    DatabaseRecord before;
    before.Column(QStringLiteral("opens"), QStringLiteral("08:00:00"));
    const qint64 held = db->InsertRecord(table, before);
    ASSERT_GT(held, 0) << db->ErrorMessage().toStdString();
    const qint64 rows = scratch.count(QStringLiteral("\"door; times\""));
    DatabaseRecord record;
    record.Column(QStringLiteral("opens"), QString::fromLatin1(c.given));
    const qint64 inserted = db->InsertRecord(table, record);
    db->UpdateRecord(table, record, held);
    if (c.stored) {
      ASSERT_GT(inserted, 0) << db->ErrorMessage().toStdString();
      EXPECT_EQ(db->ErrorCode(), 0) << db->ErrorMessage().toStdString();
      EXPECT_EQ(opens(inserted), QString::fromLatin1(c.stored));
      EXPECT_EQ(opens(held), QString::fromLatin1(c.stored));
      EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
      continue;
    }
    EXPECT_EQ(inserted, -1);
    EXPECT_EQ(scratch.count(QStringLiteral("\"door; times\"")), rows);
    EXPECT_EQ(opens(held), QStringLiteral("08:00:00"));
    ASSERT_EQ(alerts().size(), 2);  // the insert's and the update's
    for (const QString& alert : alerts()) {
      EXPECT_TRUE(alert.contains(QStringLiteral("\"opens\""))) << alert.toStdString();
      EXPECT_TRUE(alert.contains(QStringLiteral("\"") + QString::fromLatin1(c.given) + u'"')) << alert.toStdString();
    }
  }
  expectCanaryWhole();
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordValues, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// ------------------------------------------------------------ PostgreSQL

// A table with a column of each number kind, found by a tag.
class PostgresRecordValues : public RecordValues {
protected:
  void SetUp() override {
    RecordValues::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(scratch.exec(QStringLiteral("CREATE TABLE measure (\n"
                                            "  id_measure serial PRIMARY KEY,\n"
                                            "  tag varchar NOT NULL,\n"
                                            "  weight float8,\n"
                                            "  qty int8,\n"
                                            "  wide numeric(40,20),\n"
                                            "  price money\n"
                                            ")")));
    db->Refresh(true);
    ASSERT_NE(db->GetTable(QStringLiteral("measure")), nullptr);
  }

  // The text the column holds after inserting the value (bound at once, or
  // queued in a group sent at once); nullopt when the insert was refused.
  std::optional<QString> insertOne(const QString& column, const QString& value, bool grouped, const QString& readBack) {
    const QString tag = QStringLiteral("t%1").arg(++mTags);
    DatabaseRecord record;
    record.Column(QStringLiteral("tag"), tag);
    record.Column(column, value);
    if (grouped) db->InsertRecordStartGrouping();
    db->InsertRecord(QStringLiteral("measure"), record);
    if (grouped) db->InsertRecordStopGrouping();
    RecordSetPtr row = scratch.query(QStringLiteral("select ") + readBack +
                                     QStringLiteral(" from measure where tag='") + tag + u'\'');
    if (!row || row->RecordCount() != 1) return std::nullopt;
    return row->IdxField(1).StringValue();
  }

  int mTags = 0;
};

// The bound path and the grouped path store the same value or refuse it
// both. A number is read in ASCII digits only: "١٢" is no number to any
// engine, and written unquoted it would fail the whole batch.
TEST_P(PostgresRecordValues, BoundAndGroupedWritesAgreeOnEveryValue) {
  const struct {
    const char* column;
    const char* readBack;
    const char* value;
    const char* stored;  // nullptr: refused
  } cases[] = {
      {"weight", "weight", "12", "12"},
      {"weight", "weight", " 12.5 ", "12.5"},
      {"weight", "weight", "1e3", "1000"},
      {"weight", "weight", "\u0661\u0662", nullptr},
      {"weight", "weight", "12abc", nullptr},
      {"weight", "weight", "5.", "5"},
      {"weight", "weight", ".5", "0.5"},
      {"weight", "weight", "+.5e-3", "5e-04"},
      {"weight", "weight", "-2.5E+02", "-250"},
      {"weight", "weight", ".", nullptr},
      {"weight", "weight", "-", nullptr},
      {"weight", "weight", "1e", nullptr},
      {"weight", "weight", "1e1.5", nullptr},
      {"weight", "weight", "1e12345", nullptr},
      {"weight", "weight", "1.5.", nullptr},
      {"qty", "qty", "9223372036854775807", "9223372036854775807"},
      {"qty", "qty", "\u0664\u0662", nullptr},
      {"qty", "qty", "\uff14\uff12", nullptr},
      {"qty", "qty", "1); DROP TABLE plain;--", nullptr},
      {"wide", "wide", "12345678901234567890.01234567890123456789", "12345678901234567890.01234567890123456789"},
      {"wide", "wide", "\u0661.5", nullptr},
      {"price", "price::numeric", "$1,234.50", "1234.50"},
      {"price", "price::numeric", "-0.5", "-0.50"},
      {"price", "price::numeric", "92233720368547.75", "92233720368547.75"},
      {"price", "price::numeric", "1); DROP TABLE plain; --", nullptr},
      {"price", "price::numeric", "12abc34", nullptr},
      {"price", "price::numeric", "twelve", nullptr},
      {"price", "price::numeric", "1.2.3", nullptr},
      {"price", "price::numeric", "246,913,910.19", "246913910.19"},
      {"price", "price::numeric", "246913,910.19", nullptr},
      {"price", "price::numeric", "3034,503", nullptr},
      {"price", "price::numeric", "999999999999999", nullptr},
      {"price", "price::numeric", "\u0663", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " <- " + c.value);
    const QString column = QString::fromLatin1(c.column);
    const QString value = QString::fromUtf8(c.value);
    const QString readBack = QString::fromLatin1(c.readBack);
    for (bool grouped : {false, true}) {
      SCOPED_TRACE(grouped ? "grouped" : "bound");
      qrxtest::doubles().dialogs->messages.clear();
      const std::optional<QString> stored = insertOne(column, value, grouped, readBack);
      if (c.stored) {
        ASSERT_TRUE(stored.has_value()) << db->ErrorMessage().toStdString();
        EXPECT_EQ(*stored, QString::fromUtf8(c.stored));
        EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
      } else {
        EXPECT_FALSE(stored.has_value()) << stored->toStdString();
        EXPECT_FALSE(alerts().isEmpty()) << "a refusal is said";
      }
    }
  }
  expectCanaryWhole();
}

// A refused value is refused before it is queued: the rows already queued
// in the batch are still sent, none is lost, and the group answers that one
// of its records was not written.
TEST_P(PostgresRecordValues, ARefusedValueNeverTakesTheQueuedRowsWithIt) {
  const QString refused[] = {kNul, QStringLiteral("\u0661\u0662"), QStringLiteral("12abc34")};
  const char* const columns[] = {"tag", "qty", "price"};
  db->InsertRecordStartGrouping();
  for (int i = 0; i < 3; ++i) {
    DatabaseRecord good;
    good.Column(QStringLiteral("tag"), QStringLiteral("queued %1").arg(i));
    EXPECT_EQ(db->InsertRecord(QStringLiteral("measure"), good), -1);
    DatabaseRecord bad;
    bad.Column(QStringLiteral("tag"), QStringLiteral("refused"));
    bad.Column(QString::fromLatin1(columns[i]), refused[i]);
    EXPECT_EQ(db->InsertRecord(QStringLiteral("measure"), bad), -1);
    EXPECT_EQ(db->ErrorCode(), Database::kBadParameter);
  }
  EXPECT_EQ(db->mGroupInsertCountLines, 3);
  EXPECT_EQ(alerts().size(), 3);
  // The queued rows go; the group says that not all of it did.
  EXPECT_FALSE(db->InsertRecordStopGrouping());
  EXPECT_EQ(scratch.count(QStringLiteral("measure")), 3);
  EXPECT_EQ(scratch.count(QStringLiteral("measure"), QStringLiteral("tag like 'queued %'")), 3);

  // The update group likewise.
  RecordSetPtr first = scratch.query(QStringLiteral("select min(id_measure) from measure"));
  ASSERT_TRUE(first);
  const qint64 id = first->IdxField(1).IntegerValue();
  db->UpdateRecordStartGrouping();
  DatabaseRecord good;
  good.Column(QStringLiteral("qty"), QStringLiteral("7"));
  db->UpdateRecord(QStringLiteral("measure"), good, id);
  DatabaseRecord bad;
  bad.Column(QStringLiteral("tag"), kNul);
  db->UpdateRecord(QStringLiteral("measure"), bad, id);
  EXPECT_EQ(db->ErrorCode(), Database::kBadParameter);
  EXPECT_FALSE(db->UpdateRecordStopGrouping());
  EXPECT_EQ(scratch.count(QStringLiteral("measure"), QStringLiteral("qty=7 and tag='queued 0'")), 1);
  // A group of refused records only is no group sent either; the next
  // group answers for itself.
  db->UpdateRecordStartGrouping();
  db->UpdateRecord(QStringLiteral("measure"), bad, id);
  EXPECT_FALSE(db->UpdateRecordStopGrouping());
  db->UpdateRecordStartGrouping();
  db->UpdateRecord(QStringLiteral("measure"), good, id);
  EXPECT_TRUE(db->UpdateRecordStopGrouping()) << db->ErrorMessage().toStdString();
  expectCanaryWhole();
}

INSTANTIATE_TEST_SUITE_P(Engines, PostgresRecordValues, testing::Values(Engine::PostgreSQL), engineName);

}  // namespace
