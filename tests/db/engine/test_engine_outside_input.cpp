// Texts from outside meeting the engine layer, on SQLite, PostgreSQL and
// MariaDB: a query runs exactly one statement whatever its text holds, a
// NUL character is stored exactly or refused (never cut), a table name is
// only ever a name, and unsigned 64-bit values come back exact. Each case
// ends by checking that a canary table and its rows are still there.
#include "EngineTestConnection.h"

#include "db/engine/Database.h"
#include "db/engine/DatabaseRecords.h"

#include <gtest/gtest.h>

using enginetest::Engine;
using enginetest::TestDatabase;

namespace {

class OutsideInput : public enginetest::EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    exec(QStringLiteral("CREATE TABLE canary (id INTEGER PRIMARY KEY, note VARCHAR(20))"));
    exec(QStringLiteral("INSERT INTO canary VALUES (1, 'one'), (2, 'two'), (3, 'three')"));
  }

  // The canary table with its three rows, asked on a connection of its own.
  void expectCanaryWhole() {
    DatabasePtr other = mTest->connect();
    ASSERT_TRUE(other);
    RecordSetPtr rows = other->SQLSelect(QStringLiteral("SELECT COUNT(*) FROM canary"));
    ASSERT_TRUE(rows) << "the canary table is gone: " << other->ErrorMessage().toStdString();
    EXPECT_EQ(rows->IdxField(1).IntegerValue(), 3);
  }

  bool isPostgres() const { return GetParam() == Engine::PostgreSQL; }
};

TEST_P(OutsideInput, AQueryRunsExactlyOneStatement) {
  const char* const refused[] = {
      "SELECT COUNT(*) FROM canary; DROP TABLE canary",
      "SELECT COUNT(*) FROM canary;DROP/**/TABLE/**/canary;--",
      "DELETE FROM canary; SELECT 1",
      "SELECT 1; -- a comment first\nDELETE FROM canary",
      "SELECT ';' AS semicolon; DELETE FROM canary WHERE note = ';'",
      "; SELECT 1; DELETE FROM canary",
  };
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(db->SQLSelect(QString::fromUtf8(text)));
    EXPECT_NE(db->ErrorCode(), 0);
    EXPECT_FALSE(db->ErrorMessage().isEmpty());
    EXPECT_FALSE(db->Prepare(QString::fromUtf8(text)));
    EXPECT_NE(db->ErrorCode(), 0);
  }
  if (GetParam() != Engine::PostgreSQL) {
    // The layer's own refusal (PostgreSQL answers with its own code).
    db->SQLSelect(QString::fromUtf8(refused[0]));
    EXPECT_EQ(db->ErrorCode(), Database::kSeveralStatements);
  }
  expectCanaryWhole();

  // Blanks, semicolons and comments after the statement are no statement;
  // a semicolon inside a literal or a quoted name is none either.
  const struct {
    const char* text;
    const char* first;
  } accepted[] = {
      {"SELECT COUNT(*) FROM canary;", "3"},
      {"SELECT COUNT(*) FROM canary ; ;  -- done\n", "3"},
      {"SELECT COUNT(*) FROM canary /* a; note */", "3"},
      {"; -- first nothing\n SELECT COUNT(*) FROM canary", "3"},
      {"SELECT ';DROP TABLE canary;--' AS t", ";DROP TABLE canary;--"},
      {"SELECT 'it''s; fine' AS t", "it's; fine"},
  };
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.text);
    RecordSetPtr rows = db->SQLSelect(QString::fromUtf8(c.text));
    ASSERT_TRUE(rows) << db->ErrorMessage().toStdString();
    EXPECT_EQ(rows->IdxField(1).StringValue(), QString::fromUtf8(c.first));
  }
  RecordSetPtr quoted = db->SQLSelect(
      QStringLiteral("SELECT note AS %1 FROM canary WHERE id = 2").arg(db->QuoteIdentifier(QStringLiteral("a;b"))));
  ASSERT_TRUE(quoted) << db->ErrorMessage().toStdString();
  EXPECT_EQ(quoted->Field(QStringLiteral("a;b")).StringValue(), QStringLiteral("two"));

  // Scripts keep their several statements, and a query after a script
  // still runs alone.
  exec(QStringLiteral("INSERT INTO canary VALUES (4, 'x'); DELETE FROM canary WHERE id = 4"));
  EXPECT_TRUE(db->SQLSelect(QStringLiteral("SELECT 1")));
  expectCanaryWhole();
}

TEST_P(OutsideInput, ANulCharacterIsKeptOrRefusedNeverCut) {
  exec(QStringLiteral("CREATE TABLE texts (id INTEGER PRIMARY KEY, t VARCHAR(20), b %1)").arg(mTest->type("blob")));
  const QString withNul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
  const QByteArray bytes("a\0b", 3);
  PreparedStatementPtr insert = db->Prepare(QStringLiteral("INSERT INTO texts VALUES (?, ?, ?)"));
  ASSERT_TRUE(insert);
  insert->BindAll({QVariant::fromValue(qint64(1)), withNul, bytes});
  const bool stored = insert->SQLExecute();
  if (isPostgres()) {
    EXPECT_FALSE(stored);
    EXPECT_EQ(db->ErrorCode(), Database::kBadParameter);
    EXPECT_TRUE(db->ErrorMessage().contains(QStringLiteral("NUL"))) << db->ErrorMessage().toStdString();
    // Without the text the bytes go in whole through the binary format.
    insert->BindAll({QVariant::fromValue(qint64(1)), QStringLiteral("ab"), bytes});
    ASSERT_TRUE(insert->SQLExecute()) << db->ErrorMessage().toStdString();
  } else {
    ASSERT_TRUE(stored) << db->ErrorMessage().toStdString();
  }
  RecordSetPtr rows = db->SQLSelect(QStringLiteral("SELECT t, b FROM texts"));
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->RecordCount(), 1);
  EXPECT_EQ(rows->IdxField(1).StringValue(), isPostgres() ? QStringLiteral("ab") : withNul);
  EXPECT_EQ(rows->IdxField(2).NativeValue(), bytes);

  // In an SQL text the NUL would end the text for SQLite and libpq: the
  // statements after it would be lost without a word.
  const QString script = QStringLiteral("INSERT INTO texts (id, t) VALUES (2, '") + withNul +
                         QStringLiteral("'); INSERT INTO texts (id, t) VALUES (3, 'c')");
  const bool ran = db->SQLExecute(script);
  const qint64 code = db->ErrorCode();
  RecordSetPtr after = db->SQLSelect(QStringLiteral("SELECT COUNT(*) FROM texts"));
  ASSERT_TRUE(after);
  if (GetParam() == Engine::MariaDB) {
    EXPECT_TRUE(ran) << db->ErrorMessage().toStdString();
    EXPECT_EQ(after->IdxField(1).IntegerValue(), 3);
    RecordSetPtr kept = db->SQLSelect(QStringLiteral("SELECT t FROM texts WHERE id = 2"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->IdxField(1).StringValue(), withNul);
  } else {
    EXPECT_FALSE(ran);
    EXPECT_EQ(code, Database::kBadParameter);
    EXPECT_EQ(after->IdxField(1).IntegerValue(), 1);
    EXPECT_FALSE(db->SQLSelect(QStringLiteral("SELECT '") + withNul + QStringLiteral("'")));
    EXPECT_FALSE(db->Prepare(QStringLiteral("SELECT '") + withNul + QStringLiteral("'")));
  }
  expectCanaryWhole();
}

TEST_P(OutsideInput, CountRecordsForTableTakesTheNameAsAName) {
  const QString evil = QStringLiteral("x;DROP/**/TABLE/**/canary;--");
  exec(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(db->QuoteIdentifier(evil)));
  exec(QStringLiteral("INSERT INTO %1 VALUES (1), (2)").arg(db->QuoteIdentifier(evil)));
  EXPECT_EQ(Utilitaires::CountRecordsForTable(db.get(), evil, QString()), 2);
  EXPECT_EQ(Utilitaires::CountRecordsForTable(db.get(), evil, QStringLiteral("id > 1")), 1);
  EXPECT_EQ(Utilitaires::CountRecordsForTable(db.get(), QStringLiteral("canary; DROP TABLE canary"), QString()), -1);
  EXPECT_EQ(
      Utilitaires::CountRecordsForTable(db.get(), QStringLiteral("canary"), QStringLiteral("1=1; DROP TABLE canary")),
      -1);
  expectCanaryWhole();
}

INSTANTIATE_TEST_SUITE_P(AllEngines, OutsideInput,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL, Engine::MariaDB),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return enginetest::engineName(info.param).toStdString();
                         });

// MariaDB alone has unsigned integers: the values above the largest signed
// 64-bit value stay exact, by the text protocol and by prepared statements.
TEST(MariaDBUnsigned, LargeUnsignedValuesStayExact) {
  QRX_REQUIRE_MYSQL();
  TestDatabase test(Engine::MariaDB);
  ASSERT_TRUE(test.available());
  DatabasePtr db = test.connect();
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->SQLExecute(QStringLiteral(
      "CREATE TABLE big (id INT PRIMARY KEY,\n  u BIGINT UNSIGNED NOT NULL,\n  bits BIT(64) NOT NULL)")));
  const char* const values[] = {"0", "9223372036854775807", "9223372036854775808", "18446744073709551615"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(db->SQLExecute(
        QStringLiteral("INSERT INTO big VALUES (%1, %2, %2)").arg(i).arg(QString::fromLatin1(values[i]))))
        << db->ErrorMessage().toStdString();
  }
  PreparedStatementPtr prepared = db->Prepare(QStringLiteral("SELECT u, bits FROM big WHERE id >= ? ORDER BY id"));
  ASSERT_TRUE(prepared);
  prepared->Bind(0, QVariant::fromValue(qint64(0)));
  for (RecordSetPtr rows :
       {db->SQLSelect(QStringLiteral("SELECT u, bits FROM big ORDER BY id")), prepared->SQLSelect()}) {
    ASSERT_TRUE(rows) << db->ErrorMessage().toStdString();
    ASSERT_EQ(rows->RecordCount(), 4);
    for (int i = 0; i < 4; ++i, rows->MoveNext()) {
      SCOPED_TRACE(values[i]);
      EXPECT_EQ(rows->IdxField(1).StringValue(), QString::fromLatin1(values[i]));
      EXPECT_EQ(rows->IdxField(1).Value().toString(), QString::fromLatin1(values[i]));
      EXPECT_EQ(rows->IdxField(2).StringValue(), QString::fromLatin1(values[i]));
      EXPECT_FALSE(rows->IdxField(1).StringValue().startsWith(u'-'));
    }
  }
  // The ones that fit are still integers.
  RecordSetPtr small = db->SQLSelect(QStringLiteral("SELECT u FROM big WHERE id = 1"));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->IdxField(1).IntegerValue(), std::numeric_limits<qint64>::max());
}

}  // namespace
