// The column types that real PostgreSQL and MariaDB schemas use load into
// the model with the nearest field type code and without the unknown-type
// alert: fixed characters, network addresses, identifiers, documents,
// durations, zoned times and arrays on PostgreSQL; enumerations, sets, the
// text and blob sizes, binary strings, years, identifiers and addresses on
// MariaDB. (The alert for a type with no kind is tested with the catalogue
// caches.)
#include "db/test_database_support.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"

#include <gtest/gtest.h>

namespace {

// Each test creates one table with many column types in a scratch database, connects a QRXDatabase
// to it and compares the loaded model with a list of these rows. expectFields finds the table and
// each column by name, then checks the type code and, where a row gives one, the length. After the
// load, and again after asking for single types directly, alerts() must still be empty, so a
// mapping that gives the right code but shows a message fails too. The table has to exist before
// Connect, because neither test refreshes the model afterwards.
struct Expected {
  const char* field;
  qint64 type;
  qint64 length = -1;  // -1: not checked
};

QStringList alerts() { return qrxtest::doubles().dialogs->shownTexts(); }

// A failed ASSERT leaves only this helper, not the test that called it, so the checks after the
// call still run. ASSERT also needs a function that returns void, which is why nothing is handed
// back.
void expectFields(QRXDatabase& db, const char* table, std::initializer_list<Expected> cases) {
  auto t = db.GetTable(QString::fromUtf8(table));
  ASSERT_TRUE(t) << table;
  // The count finds columns that were loaded but have no row; the loop finds rows whose column is
  // absent. Being an EXPECT, it lets the loop go on and name the column that differs.
  EXPECT_EQ(t->Fields.size(), cases.size());
  for (const Expected& c : cases) {
    auto f = t->GetField(QString::fromUtf8(c.field));
    ASSERT_TRUE(f) << c.field;
    EXPECT_EQ(f->FieldType, c.type) << c.field;
    if (c.length >= 0) {
      EXPECT_EQ(f->Length, c.length) << c.field;
    }
  }
}

// A new column needs a row in the test as well, since the counts are compared (13 here). The
// quoted "Display Name" keeps its capitals and blank, so the lookup has to use exactly that
// spelling.
const char* const kPostgresSchema = R"sql(
CREATE TABLE hosts (
  id             bigserial PRIMARY KEY,
  country        character(2) NOT NULL,
  address        inet,
  network        cidr,
  mac            macaddr,
  token          uuid DEFAULT gen_random_uuid(),
  settings       json,
  facts          jsonb NOT NULL DEFAULT '{}'::jsonb,
  uptime         interval,
  seen_at        time with time zone,
  ports          integer[],
  tags           text[],
  "Display Name" character varying(80)
);
)sql";

// JSON is an alias of LONGTEXT in MariaDB, so meta must get the same code as raw, 15.
const char* const kMariaDBSchema = R"sql(
CREATE TABLE messages (
  id          BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
  folder      ENUM('inbox','sent','trash') NOT NULL DEFAULT 'inbox',
  flags       SET('seen','answered','flagged'),
  subject     TINYTEXT,
  body        MEDIUMTEXT,
  raw         LONGTEXT,
  meta        JSON,
  thumb       TINYBLOB,
  attachment  MEDIUMBLOB,
  archive     LONGBLOB,
  digest      BINARY(32),
  signature   VARBINARY(512),
  year_sent   YEAR,
  client      INET6,
  ref         UUID
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
)sql";

}  // namespace

TEST(CatalogueTypes, PostgresCommonTypesHaveTheirNearestKind) {
  QRX_REQUIRE_PG();
  qrxtest::PgScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  QString error;
  ASSERT_TRUE(scratch.exec(QString::fromUtf8(kPostgresSchema), &error)) << error.toStdString();
  auto database = dbtest::postgresDatabase(scratch);
  QRXDatabase& db = *database;
  ASSERT_TRUE(db.Connect());
  expectFields(db, "hosts",
               {{"id", 3},
                {"country", 4, 2},
                {"address", 5},
                {"network", 5},
                {"mac", 5},
                {"token", 5},
                {"settings", 5},
                {"facts", 5},
                {"uptime", 5},
                {"seen_at", 9},
                {"ports", 5},
                {"tags", 5},
                {"Display Name", 5, 80}});
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
  // PostgreSQL's catalogue calls character(n) bpchar and names an array type after its element
  // with an underscore, so integer[] is _int4. These direct calls must agree with the rows for
  // country (4) and ports (5).
  EXPECT_EQ(db.DatabaseFieldTypeToDrelm(QStringLiteral("bpchar")), 4);
  EXPECT_EQ(db.DatabaseFieldTypeToDrelm(QStringLiteral("_int4")), 5);
  EXPECT_TRUE(alerts().isEmpty());
}

TEST(CatalogueTypes, MariaDBCommonTypesHaveTheirNearestKind) {
  QRX_REQUIRE_MYSQL();
  qrxtest::MySQLScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  QString error;
  ASSERT_TRUE(scratch.exec(QString::fromUtf8(kMariaDBSchema), &error)) << error.toStdString();
  auto database = dbtest::mysqlDatabase(scratch);
  QRXDatabase& db = *database;
  ASSERT_TRUE(db.Connect());
  expectFields(db, "messages",
               {{"id", 3},
                {"folder", 5},
                {"flags", 5},
                {"subject", 5},
                {"body", 15},
                {"raw", 15},
                {"meta", 15},
                {"thumb", 14},
                {"attachment", 14},
                {"archive", 16},
                {"digest", 14, 32},
                {"signature", 14, 512},
                {"year_sent", 2},
                {"client", 5},
                {"ref", 5}});
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
  // The field comes first and the table second. The answer must equal the code the loaded model
  // gave folder above.
  EXPECT_EQ(db.mysqlFindFieldsType(QStringLiteral("folder"), QStringLiteral("messages")), 5);
  EXPECT_EQ(db.DatabaseFieldTypeToDrelm(QStringLiteral("year")), 2);
  EXPECT_TRUE(alerts().isEmpty());
}
