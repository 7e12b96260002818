// The replace window's statements and texts as tables of cases, without a
// window: the WHERE clause of each search, the literal of a replacement,
// the value list's query, the UPDATE, the count line and the confirmation
// with its placeholders filled in their order.
#include "ReplaceFixture.h"

using namespace listtest;

namespace {

class ReplaceStatementsTest : public ReplaceFixture {
protected:
  QRXField& field(const QString& name) {
    fields_.push_back(db->GetField(q("Track; Sale"), name));
    EXPECT_TRUE(fields_.back()) << name.toStdString();
    return *fields_.back();
  }
  QRXTable& table() {
    table_ = db->GetTable(q("Track; Sale"));
    return *table_;
  }
  ListEditing::EngineLiterals engine() {
    return {db->Engine(), db->ValueTrueForCurrentDatabase(), db->ValueFalseForCurrentDatabase()};
  }
  std::vector<std::shared_ptr<QRXField>> fields_;
  std::shared_ptr<QRXTable> table_;
};

constexpr char kIds[] = "\"Track Id\" IN (4,7,9)";

TEST_P(ReplaceStatementsTest, TheWhereClauseOfEachSearch) {
  using ReplaceStatements::Search;
  struct Case {
    const char* field;
    Search search;
    std::optional<QString> where;
  };
  const QString ids = q(kIds);
  const QString base = q("WHERE ") + ids;
  // A typed text is found ignoring letter case; only the found text is
  // found as it is, by the engine's primitive that replaces it.
  const QString fold = isPostgres() ? q("lower") : q("qrx_lower");
  const auto folded = [&fold](const char* name, const char* pattern) {
    return q(" AND ") + fold + u'(' + q(name) + q(") LIKE ") + fold + q("('") + q(pattern) + q("')");
  };
  const auto found = [this](const char* text) {
    return isPostgres() ? q(" AND \"Track Name\" ~* '") + q(text) + u'\''
                        : q(" AND instr(qrx_lower(\"Track Name\"),qrx_lower('") + q(text) + q("'))>0");
  };
  Search onlyFound{true, {}, false, q("O'B.(x)")};
  onlyFound.foundValueOnly = true;
  Search onlyFoundEmpty = onlyFound;
  onlyFoundEmpty.typedText.clear();
  Search onlyFoundNumber = onlyFound;
  onlyFoundNumber.typedText = q("12");
  const std::vector<Case> cases = {
      {"composer", {false, {}, false, QString()}, base},
      {"composer", {false, {q("a"), q("O'Neil")}, false, QString()}, base + q(" AND composer IN ('a','O''Neil')")},
      {"composer", {false, {q("a")}, true, QString()}, base + q(" AND (composer IN ('a') OR composer IS NULL)")},
      {"composer", {false, {}, true, QString()}, base + q(" AND (composer IS NULL)")},
      // The values chosen in the list count only while its tab shows.
      {"composer", {true, {q("a")}, true, QString()}, base},
      {"Track Name", {true, {}, false, q("Bob")}, base + folded("\"Track Name\"", "%Bob%")},
      {"Track Name", {true, {}, false, q("10%")}, base + folded("\"Track Name\"", "10%")},
      {"Track Name", {true, {}, false, q("O'B")}, base + folded("\"Track Name\"", "%O''B%")},
      // A backslash matches itself: PostgreSQL's LIKE escapes with it.
      {"Track Name",
       {true, {}, false, q("C:\\_")},
       base + (isPostgres() ? folded("\"Track Name\"", "%C:\\\\_%") : folded("\"Track Name\"", "%C:\\_%"))},
      {"Track Name", onlyFound, base + (isPostgres() ? found("O''B\\.\\(x\\)") : found("O''B.(x)"))},
      {"Track Name", onlyFoundEmpty, base + q(" AND 1=0")},
      // A number is a whole value: only the found value is the whole field.
      {"milliseconds", onlyFoundNumber, base + q(" AND milliseconds=12")},
      {"milliseconds", {true, {}, false, q("12")}, base + q(" AND milliseconds=12")},
      {"milliseconds", {true, {}, false, q("null")}, base + q(" AND milliseconds IS NULL")},
      {"milliseconds", {true, {}, false, q("12 or 1=1")}, std::nullopt},
      {"Unit Price", {true, {}, false, q("0.99")}, base + q(" AND \"Unit Price\"=0.99")},
      {"released", {true, {}, false, q("2020-01-05")}, base + q(" AND released='2020-01-05'")},
      {"added", {true, {}, false, q("2020-01-05 10:30:00")}, base + q(" AND added='2020-01-05 10:30:00'")},
      {"released", {true, {}, false, q("the fifth")}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<QString> where = ReplaceStatements::whereClause(field(q(c.field)), ids, c.search, engine());
    EXPECT_EQ(where, c.where) << c.field << " " << c.search.typedText.toStdString() << " -> "
                              << where.value_or(q("<refused>")).toStdString();
  }
}

TEST_P(ReplaceStatementsTest, TheLiteralOfAReplacementByTheFieldsKind) {
  struct Case {
    const char* field;
    const char* text;
    std::optional<QString> literal;
  };
  const std::vector<Case> cases = {
      {"composer", "O'Brien", q("'O''Brien'")},
      {"composer", "nUlL", q("NULL")},
      // The empty text is none, as on a page; a text column that must have
      // a value refuses it, and the NULL word with it.
      {"composer", "", q("NULL")},
      {"Track Name", "", std::nullopt},
      {"Track Name", "null", std::nullopt},
      {"milliseconds", "15", q("15")},
      {"milliseconds", "1,500", q("1500")},
      {"milliseconds", "NULL", q("NULL")},
      {"milliseconds", "15; drop table artist", std::nullopt},
      {"milliseconds", "", q("NULL")},
      {"Unit Price", "1,234.567", q("1234.57")},  // rounded to the column's decimals
      {"explicit", "true", db->ValueTrueForCurrentDatabase()},
      {"explicit", "maybe", std::nullopt},
      {"released", "2021-03-04", q("'2021-03-04'")},
      {"released", "3/4/21", q("'2021-03-04'")},
      {"released", "2/30/2021", std::nullopt},
      {"added", "3/4/2021 7:05 PM", q("'2021-03-04 19:05:00'")},
      {"cover", "NULL", q("NULL")},
      {"cover", "bytes", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceStatements::replacementLiteral(field(q(c.field)), q(c.text), engine()), c.literal)
        << c.field << " " << c.text;
  }
}

TEST_P(ReplaceStatementsTest, TheQueriesAndTheUpdateNameTheModelsColumns) {
  const QString ids = q(kIds);
  EXPECT_EQ(ReplaceStatements::valueQuery(table(), field(q("Track Name")), ids),
            q("select \"Track Name\",count(*) as cnt from \"Track; Sale\" where \"Track Id\" IN (4,7,9) group by "
              "\"Track Name\" order by \"Track Name\""));
  EXPECT_EQ(ReplaceStatements::countQuery(table(), q("WHERE ") + ids),
            q("SELECT COUNT(*) FROM \"Track; Sale\" WHERE \"Track Id\" IN (4,7,9)"));
  QRXField& name = field(q("Track Name"));
  // The found text and the replacement as they are, the signs of regular
  // expressions and of their replacements escaped; NULL stays the word.
  const struct {
    const char* found;
    const char* replacement;
    const char* sqlite;
    const char* postgres;
  } replacements[] = {
      {"x'", "new", "qrx_replace_folded(\"Track Name\",'x''','new')",
       "regexp_replace(\"Track Name\",'x''','new','gi')"},
      {"a.b*\\", "c&d\\1", "qrx_replace_folded(\"Track Name\",'a.b*\\','c&d\\1')",
       "regexp_replace(\"Track Name\",'a\\.b\\*\\\\','c&d\\\\1','gi')"},
      {"x", "null", "qrx_replace_folded(\"Track Name\",'x',NULL)", "regexp_replace(\"Track Name\",'x',NULL,'gi')"},
  };
  for (const auto& r : replacements)
    EXPECT_EQ(ReplaceStatements::foundValueReplacement(name, q(r.found), q(r.replacement), db->Engine()),
              q(isPostgres() ? r.postgres : r.sqlite));
  const QString found = ReplaceStatements::foundValueReplacement(name, q("x'"), q("new"), db->Engine());
  // The system columns are stamped as a page save stamps them.
  QRXDatabaseModule::QRXCurrentUserID = 7;
  const QString update = ReplaceStatements::updateStatement(table(), name, found, q("WHERE ") + ids, db->Engine());
  EXPECT_TRUE(update.startsWith(q("UPDATE \"Track; Sale\" SET \"Track Name\"=") + found + q(",_modificationdate='")))
      << update.toStdString();
  EXPECT_TRUE(update.endsWith(q("',__last_user_id=7 WHERE \"Track Id\" IN (4,7,9)"))) << update.toStdString();
  // A written system column is not stamped over.
  const QString stamped = ReplaceStatements::updateStatement(table(), field(q("__last_user_id")), q("3"),
                                                             q("WHERE 1=0"), db->Engine());
  EXPECT_EQ(stamped.count(q("__last_user_id")), 1) << stamped.toStdString();
  QRXDatabaseModule::QRXCurrentUserID = 0;
}

INSTANTIATE_TEST_SUITE_P(Engines, ReplaceStatementsTest, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

TEST(ReplaceTexts, PlaceholdersAreFilledOnceEachInTheirOrder) {
  const ReplaceStatements::Confirmation texts{
      QRXReplaceWindow::kWarningYoureAboutToReplaceTheValueOfTheField4For1Record2InTheTable3(),
      QRXReplaceWindow::kWithTheValue5(), QRXReplaceWindow::kAreYouSureYouWantToContinue()};
  EXPECT_EQ(ReplaceStatements::confirmationMessage(texts, 3, q("'a' or 'b'"), q("t"), q("f"), q("new")),
            q("*** WARNING \n*** You're about to replace\nthe value of the field \"f\" \nfor the 3 records containing "
              "'a' or 'b' \nin the table \"t\".\nwith the value \"new\"\n\u00CAtes vous sur de vouloir continuer ?"));
  // A value that holds a later placeholder is not filled again: [6] comes
  // before [3], so the search's "[3]" is what [3] replaces.
  EXPECT_EQ(ReplaceStatements::confirmationMessage(texts, 1, q("[3]"), q("t"), q("f"), q("[1]")),
            q("*** WARNING \n*** You're about to replace\nthe value of the field \"f\" \nfor the 1 record containing t "
              "\nin the table \"[3]\".\nwith the value \"[1]\"\n\u00CAtes vous sur de vouloir continuer ?"));
  EXPECT_EQ(ReplaceStatements::countLine(QRXReplaceWindow::kThisWillReplace7Record8(), 0),
            q("This will replace 0 record."));
  EXPECT_EQ(ReplaceStatements::countLine(QRXReplaceWindow::kThisWillReplace7Record8(), 2),
            q("This will replace 2 records."));
  EXPECT_EQ(ReplaceStatements::title(QRXReplaceWindow::Label4_Text(), 1, q("Track; Sale")),
            q("In the actual selection of 1 record of the table \"Track; Sale\""));
  EXPECT_EQ(ReplaceStatements::shownValues({q("a"), q("O'Neil")}, true), q("'a' or 'O'Neil' or NULL"));
}

}  // namespace
