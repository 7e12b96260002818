// What a comparison that ignores letter case needs of the engine layer, on
// every engine: the fold function of the connection lower-cases capitals
// of every script as QString::toLower does, NULL staying NULL; and a record
// set edited after a column was renamed, once the schema was reloaded,
// writes the column by its new name (the edit targets a connection keeps
// go with the schema). On SQLite, the folded replacement too.
#include "EngineTestConnection.h"

#include "db/engine/Database.h"

#include <gtest/gtest.h>

using enginetest::Engine;

namespace {

class CaseFolding : public enginetest::EngineTest {};

TEST_P(CaseFolding, TheFoldFunctionLowerCasesEveryScript) {
  const QString fold = db->FoldFunction();
  PreparedStatementPtr statement = db->Prepare(QStringLiteral("SELECT ") + fold + QStringLiteral("(?)"));
  ASSERT_TRUE(statement) << db->ErrorMessage().toStdString();
  for (const QString& text :
       {QStringLiteral("ÉMILE ZOLA"), QStringLiteral("ΣΟΦΊΑ Ünal ÇAĞ"), QStringLiteral("O'Brien; --"),
        QStringLiteral("@AZ[`az{ 0-9"), QStringLiteral("\uFEFFZERO WIDTH"), QStringLiteral("")}) {
    statement->ClearBindings();
    statement->Bind(0, text);
    RecordSetPtr rows = statement->SQLSelect();
    ASSERT_TRUE(rows) << db->ErrorMessage().toStdString();
    EXPECT_EQ(rows->IdxField(1).StringValue(), text.toLower()) << text.toStdString();
  }
  statement->ClearBindings();
  statement->Bind(0, QVariant());
  RecordSetPtr rows = statement->SQLSelect();
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->IdxField(1).IsNull());
}

TEST_P(CaseFolding, AnEditAfterTheSchemaReloadWritesTheRenamedColumn) {
  exec(QStringLiteral("CREATE TABLE renamed (\n  id INTEGER PRIMARY KEY,\n  before_name VARCHAR(20)\n)"));
  exec(QStringLiteral("INSERT INTO renamed (id, before_name) VALUES (1, 'one')"));
  RecordSetPtr first = db->SQLSelect(QStringLiteral("SELECT * FROM renamed WHERE id = 1"));
  ASSERT_TRUE(first && first->Edit()) << db->ErrorMessage().toStdString();
  first->Field(QStringLiteral("before_name")).StringValue(QStringLiteral("uno"));
  ASSERT_TRUE(first->Update()) << db->ErrorMessage().toStdString();

  exec(QStringLiteral("ALTER TABLE renamed RENAME COLUMN before_name TO after_name"));
  db->ForgetKeptStatements();
  RecordSetPtr second = db->SQLSelect(QStringLiteral("SELECT * FROM renamed WHERE id = 1"));
  ASSERT_TRUE(second && second->Edit()) << db->ErrorMessage().toStdString();
  EXPECT_EQ(second->Field(QStringLiteral("after_name")).StringValue(), QStringLiteral("uno"));
  second->Field(QStringLiteral("after_name")).StringValue(QStringLiteral("eins"));
  ASSERT_TRUE(second->Update()) << db->ErrorMessage().toStdString();
  RecordSetPtr check = db->SQLSelect(QStringLiteral("SELECT after_name FROM renamed WHERE id = 1"));
  ASSERT_TRUE(check);
  EXPECT_EQ(check->IdxField(1).StringValue(), QStringLiteral("eins"));
}

// SQLite's qrx_replace_folded replaces every place where
// instr(qrx_lower(x), qrx_lower(found)) finds the text, capitals of every
// script folded, the text found as it is (no wildcard), and nothing else:
// a count by that condition is the count of the texts it changes.
class FoldedReplacement : public enginetest::EngineTest {};

TEST_P(FoldedReplacement, ReplacesEveryPlaceTheFoldedSearchFinds) {
  PreparedStatementPtr statement = db->Prepare(
      QStringLiteral("SELECT qrx_replace_folded(?1, ?2, ?3), instr(qrx_lower(?1), qrx_lower(?2)) > 0"));
  ASSERT_TRUE(statement) << db->ErrorMessage().toStdString();
  const struct {
    const char* text;
    const char* found;
    const char* replacement;
    const char* replaced;
  } cases[] = {
      {"Zuzu, the zuzu band, ZUZU", "zUZu", "Zu'zu\\", "Zu'zu\\, the Zu'zu\\ band, Zu'zu\\"},
      {"ÉTÉ, été, Été", "été", "summer", "summer, summer, summer"},
      {"ΣΟΦΊΑ σοφία", "ΣΟΦΊΑ", "x", "x x"},
      {"100% a_b", "%", "percent", "100percent a_b"},
      {"a_b axb", "A_B", "-", "- axb"},
      {"zuzú", "zuzu", "x", "zuzú"},
      {"aaa", "aa", "b", "ba"},
      {"abc", "", "z", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    statement->ClearBindings();
    statement->Bind(0, QString::fromUtf8(c.text));
    statement->Bind(1, QString::fromUtf8(c.found));
    statement->Bind(2, QString::fromUtf8(c.replacement));
    RecordSetPtr rows = statement->SQLSelect();
    ASSERT_TRUE(rows) << db->ErrorMessage().toStdString();
    EXPECT_EQ(rows->IdxField(1).StringValue(), QString::fromUtf8(c.replaced));
    if (*c.found != 0) EXPECT_EQ(rows->IdxField(2).IntegerValue() != 0, qstrcmp(c.text, c.replaced) != 0);
  }
  statement->ClearBindings();
  statement->Bind(0, QStringLiteral("x"));
  statement->Bind(1, QStringLiteral("x"));
  statement->Bind(2, QVariant());
  RecordSetPtr rows = statement->SQLSelect();
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->IdxField(1).IsNull());
}

INSTANTIATE_TEST_SUITE_P(SQLite, FoldedReplacement, testing::Values(Engine::SQLite),
                         [](const testing::TestParamInfo<Engine>& info) {
                           return enginetest::engineName(info.param).toStdString();
                         });

INSTANTIATE_TEST_SUITE_P(Engines, CaseFolding, testing::Values(Engine::SQLite, Engine::PostgreSQL, Engine::MariaDB),
                         [](const testing::TestParamInfo<Engine>& info) {
                           return enginetest::engineName(info.param).toStdString();
                         });

}  // namespace
