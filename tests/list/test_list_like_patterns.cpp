// Typed texts holding backslashes, "%", "_" and quotes in every LIKE a
// record list builds: the quick search condition, the find's "§§" template
// and the replace window's search, first as the SQL they give run on
// SQLite, PostgreSQL and MariaDB, then typed into a list's quick search
// field and its simple find on SQLite and PostgreSQL. A backslash is a
// backslash on every engine; "%" and "_" stay the wildcards the user may
// type on purpose.
#include "ListDataFixture.h"

#include "list/CCQRXSearchField.h"
#include "list/ListQueries.h"
#include "list/QuickSearchClause.h"
#include "list/ReplaceStatements.h"
#include "records/SQLText.h"
#include "support/EngineScratch.h"

using namespace listtest;

namespace {

const QStringList& kNames = qrxtest::likeTestTexts();

// What a search that ignores case and keeps the typed wildcards finds.
struct Case {
  const char* text;
  QStringList found;
};

std::vector<Case> caseBlindCases() {
  return {
      {"ac\\dc", {q("AC\\DC")}},
      {"c:\\", {q("C:\\temp")}},
      // Unescaped, PostgreSQL and MariaDB would read "\t" as "t", which
      // "Stone" holds too.
      {"\\t", {q("C:\\temp")}},
      {"\\", {q("AC\\DC"), q("C:\\temp"), q("O'Neil\\")}},
      {"o'neil\\", {q("O'Neil\\")}},
      {"0% p", {q("100% Pure"), q("100 Pure")}},
      {"a_b", {q("a_b"), q("axb")}},
  };
}

// ------------------------------------------------------------ the SQL on every engine

class LikeTextsOnEngines : public testing::TestWithParam<qrxtest::AnyEngine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    QRX_REQUIRE_ENGINE(GetParam());
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), qrxtest::textTableStatements(q("band"), q("name"), kNames), &error))
        << error.toStdString();
    db = scratch.database();
  }
  void TearDown() override { recordstest::resetModule(); }

  QStringList names(const QString& whereClause) {
    return qrxtest::firstColumnTexts(*db, q("SELECT name FROM band ") + whereClause + q(" ORDER BY id"));
  }
  // The list's search condition from its template and the find's text,
  // stored as the find command stores it.
  QString filled(const QString& whereTemplate, const QString& text) {
    ListQueries::Filter filter;
    filter.tableText = q("band");
    filter.canFind = true;
    filter.whereClause = whereTemplate;
    filter.whereParameters = QRXDatabaseModule::SQLFriendlyString(text);
    filter.engine = db->Engine();
    return ListQueries::searchCondition(filter, {});
  }

  qrxtest::EngineScratch scratch;
  QRXDatabasePtr db;
};

TEST_P(LikeTextsOnEngines, QuickSearchAndFindTemplateMatchTheTypedText) {
  for (const Case& c : caseBlindCases()) {
    const QString text = q(c.text);
    SCOPED_TRACE(c.text);
    QuickSearchClause::Search search;
    search.text = text;
    search.columns = q("band.name");
    search.engine = db->Engine();
    EXPECT_EQ(names(q("WHERE") + QuickSearchClause::ComposeSQLSearch(search)), c.found);
    search.mode = QuickSearchClause::AllWords;
    EXPECT_EQ(names(q("WHERE") + QuickSearchClause::ComposeSQLSearch(search)), c.found);
    EXPECT_EQ(names(q("WHERE ") + filled(q("upper(band.name) like upper('%§§%')"), text)), c.found);
  }
  // "§§" compared, not matched, takes the text as it is: one backslash.
  EXPECT_EQ(names(q("WHERE ") + filled(q("band.name = '§§' and band.name like '§§'"), q("AC\\DC"))),
            QStringList{q("AC\\DC")});
  EXPECT_EQ(names(q("WHERE ") + filled(q("band.name = '§§'"), q("O'Neil\\"))), QStringList{q("O'Neil\\")});
}

TEST_P(LikeTextsOnEngines, ReplaceSearchesTheTypedText) {
  struct ReplaceCase {
    const char* typed;
    QStringList found;
  };
  // Letter case as stored: PostgreSQL's LIKE heeds it.
  const ReplaceCase cases[] = {
      {"AC\\DC", {q("AC\\DC")}},
      {"C:\\", {q("C:\\temp")}},
      {"\\t", {q("C:\\temp")}},
      {"O'Neil\\", {q("O'Neil\\")}},
      // A typed "%" is the user's own pattern: no signs are added.
      {"%0% P%", {q("100% Pure"), q("100 Pure")}},
      {"100%", {q("100% Pure"), q("100 Pure")}},
      {"a_b", {q("a_b"), q("axb")}},
  };
  const std::shared_ptr<QRXField> name = db->GetField(q("band"), q("name"));
  ASSERT_NE(name, nullptr);
  const ListEditing::EngineLiterals engine{db->Engine(), db->ValueTrueForCurrentDatabase(),
                                           db->ValueFalseForCurrentDatabase()};
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::optional<QString> where = ReplaceStatements::whereClause(*name, q("1=1"), {true, {}, false, q(c.typed)},
                                                                        engine);
    ASSERT_TRUE(where.has_value());
    EXPECT_EQ(names(*where), c.found);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, LikeTextsOnEngines,
                         testing::Values(qrxtest::AnyEngine::SQLite, qrxtest::AnyEngine::PostgreSQL,
                                         qrxtest::AnyEngine::MariaDB),
                         qrxtest::anyEngineName);

// ------------------------------------------------------------ typed into a list

class LikeTextsInAList : public ListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QStringList values;
    for (const QString& name : kNames) values << q("(") + QRXDatabaseModule::SQLQuotedString(name) + q(")");
    ASSERT_TRUE(scratch.exec(q("INSERT INTO artist (name) VALUES ") + values.join(u',')));
  }
};

TEST_P(LikeTextsInAList, TheQuickSearchFieldAndTheSimpleFindFindTheTypedText) {
  CCQRXList& bands = makeList(q("artist"), q("artist.artistid,artist.name"), q("artist.artistid asc"),
                              [](CCQRXList& l) {
                                l.mCanFind = true;
                                l.mPermanentWHereClause = q("artist.artistid > 60");
                                l.mWhereClause = q("upper(artist.name) like upper('%§§%')");
                              });
  CCQRXSearchField field;
  field.searchColumns = q("artist.name");
  field.mAssociatedCCQRXList = &bands;
  bands.SetAssociatedSearchField(&field);
  bands.RedrawListbox(true, false);
  ASSERT_EQ(column(1), kNames);
  for (const Case& c : caseBlindCases()) {
    SCOPED_TRACE(c.text);
    field.SetText(q(c.text));
    EXPECT_EQ(column(1), c.found) << bands.mLastSQLSearchString.toStdString();
    field.ClearText();
    bands.FindRows(q(c.text));
    EXPECT_EQ(column(1), c.found) << bands.mLastSQLSearchString.toStdString();
    bands.FindRows(QString());
  }
  EXPECT_EQ(alerts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, LikeTextsInAList, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
