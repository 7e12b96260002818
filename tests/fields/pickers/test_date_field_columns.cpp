// The date field's value rules on the texts real databases give for their
// date and timestamp columns, and the value written back into the same
// columns reading the same again.
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "fields/pickers/DateFieldRules.h"
#include "support/Doubles.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace DateFieldRules;

namespace {

// Checks date columns end to end on a real PostgreSQL and a real SQLite table, each holding a
// single row. Each test creates and fills its table, then hands roundTrip a list of columns with
// the text the field should answer. The entries share that one row and each writes its value back,
// so a later entry sees what an earlier one stored and the order of the list matters.
struct Column {
  const char* name;
  // False makes the field answer the date alone, and that shorter text is also what gets written
  // back.
  bool showHours;
  const char* value;  // what the field answers after reading the column
};

// Reads each column of the first row into a field, checks its value, writes
// the value back through a bound update and reads it again.
void roundTrip(Database& db, const QString& table, const std::vector<Column>& columns) {
  // A failed ASSERT leaves only this helper, so the calling test carries on after it.
  for (const Column& c : columns) {
    SCOPED_TRACE(c.name);
    const QString column = QString::fromLatin1(c.name);
    // The column name gets its quotes here, while the table name must arrive already quoted.
    RecordSetPtr rows = db.SQLSelect(QStringLiteral("SELECT \"%1\" FROM %2").arg(column, table));
    ASSERT_NE(rows, nullptr) << db.ErrorMessage().toStdString();
    DateFieldState field;
    field.showHours = c.showHours;
    setValue(field, rows->Field(column).StringValue());
    EXPECT_FALSE(field.undefined);
    EXPECT_EQ(value(field), QString::fromLatin1(c.value));

    // No WHERE clause: the update touches every row, which is right only while the table holds
    // one.
    PreparedStatementPtr update = db.Prepare(QStringLiteral("UPDATE %1 SET \"%2\" = ?").arg(table, column));
    ASSERT_NE(update, nullptr) << db.ErrorMessage().toStdString();
    update->Bind(0, value(field));
    ASSERT_TRUE(update->SQLExecute()) << db.ErrorMessage().toStdString();
    rows = db.SQLSelect(QStringLiteral("SELECT \"%1\" FROM %2").arg(column, table));
    // A fresh state, so nothing from the first reading can make the second one agree.
    DateFieldState again;
    again.showHours = c.showHours;
    setValue(again, rows->Field(column).StringValue());
    EXPECT_EQ(value(again), value(field));
  }
}

}  // namespace

TEST(DateFieldColumns, PostgreSQLDatesAndTimestamps) {
  QRX_REQUIRE_PG();
  qrxtest::PgScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  ASSERT_TRUE(scratch.exec(QStringLiteral("SET TIME ZONE 'Europe/Paris';\n"
                                          "CREATE TABLE \"hire; dates\" (\n"
                                          "  id serial PRIMARY KEY,\n"
                                          "  \"birth date\" date NOT NULL,\n"
                                          "  hired timestamp(0),\n"
                                          "  \"signed at\" timestamp(3) without time zone,\n"
                                          "  \"sent at\" timestamptz\n"
                                          ");")));
  auto db = PostgreSQLDatabase::create();
  db->setConnectionString(scratch.conninfo());
  ASSERT_TRUE(db->Connect());
  // The time zone belongs to a session, so setting it through scratch does not reach this
  // connection. In Paris summer time 23:15:42+02 reads back as 23:15:42; a UTC session would give
  // 21:15:42.
  ASSERT_TRUE(db->SQLExecute(QStringLiteral("SET TIME ZONE 'Europe/Paris'")));
  ASSERT_TRUE(db->SQLExecute(
      QStringLiteral("INSERT INTO \"hire; dates\" (\"birth date\", hired, \"signed at\", \"sent at\") VALUES "
                     "('1961-02-28', '2019-07-01 08:30:00', '2020-01-02 03:04:05.678', '2021-06-30 23:15:42+02')")));
  // "hired" comes three times: its time is kept first, then the date-only pass stores 2019-07-01,
  // so the last pass reads midnight.
  roundTrip(*db, QStringLiteral("\"hire; dates\""),
            {{"birth date", false, "1961-02-28"},
             {"hired", true, "2019-07-01 08:30:00"},
             {"signed at", true, "2020-01-02 03:04:05"},
             {"sent at", true, "2021-06-30 23:15:42"},
             {"sent at", false, "2021-06-30"},
             {"birth date", true, "1961-02-28 00:00:00"},
             // a date-only field stores its date text: the time of day goes
             {"hired", false, "2019-07-01"},
             {"hired", true, "2019-07-01 00:00:00"}});
}

TEST(DateFieldColumns, SQLiteDateTexts) {
  // Declared before db so that it is destroyed after it, as it deletes the folder with the
  // database file.
  QTemporaryDir folder;
  auto db = SQLiteDatabase::create(folder.filePath(QStringLiteral("dates.sqlite")));
  ASSERT_TRUE(db->CreateDatabaseFile());
  ASSERT_TRUE(
      db->SQLExecute(QStringLiteral("CREATE TABLE \"invoice's dates\" (\n"
                                    "  id INTEGER PRIMARY KEY,\n"
                                    "  \"invoice date\" DATE,\n"
                                    "  paid DATETIME,\n"
                                    "  stamped TIMESTAMP\n"
                                    ");\n"
                                    "INSERT INTO \"invoice's dates\" VALUES\n"
                                    "  (1, '2009-01-01', '2009-01-02 13:14:15', '2009-01-03T01:02:03.250Z');")));
  // SQLite keeps these dates as the text inserted, so "stamped" arrives with its T, fraction and
  // Z; the field drops the .250 and leaves the hour unshifted.
  roundTrip(*db, QStringLiteral("\"invoice's dates\""),
            {{"invoice date", false, "2009-01-01"},
             {"paid", true, "2009-01-02 13:14:15"},
             {"paid", false, "2009-01-02"},
             {"paid", true, "2009-01-02 00:00:00"},
             {"stamped", true, "2009-01-03 01:02:03"}});
}
