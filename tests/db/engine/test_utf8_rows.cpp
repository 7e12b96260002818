// Rows of texts already in UTF-8 written through
// PreparedSQLStatement::ExecuteUtf8 on SQLite, PostgreSQL and MariaDB: the
// bytes as they lie in a larger buffer, empty texts kept apart from NULL,
// and the values bound with Bind left for a later run.
#include "EngineTestConnection.h"

#include "db/engine/Database.h"

#include <gtest/gtest.h>

using enginetest::Engine;

namespace {

class Utf8Rows : public enginetest::EngineTest {
protected:
  // The column whose name needs quoting, quoted as the engine quotes names.
  QString column() const { return db->QuoteIdentifier(QStringLiteral("a; b")); }
  // The table of these tests, and the statement that inserts its rows.
  PreparedStatementPtr createTable() {
    exec(QStringLiteral("CREATE TABLE utf8_rows (\n  id VARCHAR(5) PRIMARY KEY,\n  %1 VARCHAR(40),\n  c TEXT,\n"
                        "  d VARCHAR(10)\n)")
             .arg(column()));
    return db->Prepare(QStringLiteral("INSERT INTO utf8_rows (id, %1, c, d) VALUES (?, ?, ?, ?)").arg(column()));
  }
  QStringList rows() {
    QStringList texts;
    RecordSetPtr rs = db->SQLSelect(QStringLiteral("SELECT %1, c, d FROM utf8_rows ORDER BY id").arg(column()));
    EXPECT_TRUE(rs) << db->ErrorMessage().toStdString();
    for (; rs && !rs->IsEOF(); rs->MoveNext()) {
      QStringList values;
      for (int k = 1; k <= 3; ++k)
        values << (rs->IdxField(k).IsNull() ? QStringLiteral("<null>") : rs->IdxField(k).StringValue());
      texts << values.join(u'|');
    }
    return texts;
  }
};

TEST_P(Utf8Rows, TextsAreWrittenAsTheyLieWithNullsWhereNoneIsGiven) {
  PreparedStatementPtr insert = createTable();
  ASSERT_TRUE(insert) << db->ErrorMessage().toStdString();
  // One buffer holding the pieces of the rows, as a decoded file block does.
  const QByteArray buffer = QStringLiteral("1Caf\u00e9\t\u20ac\U0001F600\t'x'\t2").toUtf8();
  const char* at = buffer.constData();
  const QByteArrayView first[] = {QByteArrayView(at, 1), QByteArrayView(at + 1, 5), QByteArrayView(at + 7, 7),
                                  QByteArrayView(at + 15, 3)};
  ASSERT_TRUE(insert->ExecuteUtf8(first, 4)) << db->ErrorMessage().toStdString();
  // An empty piece is an empty text; a view without data and the
  // parameters past the last view are NULL.
  const QByteArrayView second[] = {QByteArrayView(at + 19, 1), QByteArrayView(at, 0), QByteArrayView()};
  ASSERT_TRUE(insert->ExecuteUtf8(second, 3)) << db->ErrorMessage().toStdString();
  EXPECT_EQ(rows(), (QStringList{QStringLiteral("Caf\u00e9|\u20ac\U0001F600|'x'"), QStringLiteral("|<null>|<null>")}));

  // The values bound before are still those of a plain run.
  insert->BindAll({QStringLiteral("3"), QStringLiteral("bound"), QVariant(), QStringLiteral("z")});
  const QByteArrayView third[] = {QByteArrayView("4", 1), QByteArrayView("piece", 5)};
  ASSERT_TRUE(insert->ExecuteUtf8(third, 2)) << db->ErrorMessage().toStdString();
  ASSERT_TRUE(insert->SQLExecute()) << db->ErrorMessage().toStdString();
  EXPECT_EQ(rows().mid(2), (QStringList{QStringLiteral("bound|<null>|z"), QStringLiteral("piece|<null>|<null>")}));

  // A row the table refuses fails with the engine's error.
  const QByteArrayView again[] = {QByteArrayView("4", 1)};
  EXPECT_FALSE(insert->ExecuteUtf8(again, 1));
  EXPECT_NE(db->ErrorCode(), 0);
}

// A text that begins with U+FEFF (a file's field, a typed value) keeps it
// on the way in, as bytes or as a bound text, and on the way out.
TEST_P(Utf8Rows, ALeadingZeroWidthNoBreakSpaceIsKept) {
  PreparedStatementPtr insert = createTable();
  ASSERT_TRUE(insert) << db->ErrorMessage().toStdString();
  const QByteArray marked = QStringLiteral("\uFEFFa\uFEFF\uFEFFb\uFEFF").toUtf8();
  const QByteArrayView pieces[] = {QByteArrayView("1", 1), QByteArrayView(marked).first(4),
                                   QByteArrayView(marked).sliced(4, 7), QByteArrayView(marked).sliced(11)};
  ASSERT_TRUE(insert->ExecuteUtf8(pieces, 4)) << db->ErrorMessage().toStdString();
  insert->BindAll({QStringLiteral("2"), QStringLiteral("\uFEFF"), QStringLiteral("\uFEFFbound"), QVariant()});
  ASSERT_TRUE(insert->SQLExecute()) << db->ErrorMessage().toStdString();
  EXPECT_EQ(rows(),
            (QStringList{QStringLiteral("\uFEFFa|\uFEFF\uFEFFb|\uFEFF"), QStringLiteral("\uFEFF|\uFEFFbound|<null>")}));
}

INSTANTIATE_TEST_SUITE_P(AllEngines, Utf8Rows, ::testing::Values(Engine::SQLite, Engine::PostgreSQL, Engine::MariaDB),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return enginetest::engineName(info.param).toStdString();
                         });

}  // namespace
