// The quick search condition: one table of compositions (the three modes,
// excluded and neutral words, blanks, apostrophes, wildcards, find
// templates, expressions holding commas, unknown modes, empty texts and
// columns, the holder's answer), then every composed condition run inside a
// record list's query on SQLite and PostgreSQL.
#include "ListDataFixture.h"

#include "list/CCQRXSearchField.h"
#include "list/QuickSearchClause.h"

#include <optional>

using namespace listtest;
using QuickSearchClause::Search;

namespace {

// There is no blank after the comma, so the second piece follows "or" with a single space. A
// column list with blanks, as in the case holding commas, keeps them inside upper( ).
const QString kColumns = q("Album.Title,Artist.Name");
// The placeholder stays in the expected conditions below: composing only decides whether the
// template is kept, and does not put the find text in.
const QString kTemplate = q("Album.Title like '%§§%'");

// One column piece per column of kColumns.
QString has(const QString& word) {
  // Only %1 is replaced, and the percent signs around it remain as the wildcards of like: rock
  // gives '%rock%' in both columns. The leading blank is part of the expected text.
  return q(" upper(Album.Title) like upper('%%1%') or upper(Artist.Name) like upper('%%1%')").arg(word);
}
QString hasNot(const QString& word) {
  // An excluded word must be missing from every column, hence "and". With "or", a record holding
  // the word in its title alone would still pass.
  return q(" upper(Album.Title) not like upper('%%1%') and upper(Artist.Name) not like upper('%%1%')").arg(word);
}

// Rows are filled by position, so a later field can only be given after the ones before it. An
// empty {} is a value and not the default: for columns it would mean no columns at all, which is
// why those rows repeat kColumns.
struct Case {
  const char* name;
  QString text;
  qint64 mode;
  QString expected;
  QString whereTemplate = QString();
  QString parameters = QString();
  QString columns = kColumns;
  // No value means that no holder is passed. A null text is a different case: the holder is asked,
  // answers nothing, and the composition goes on.
  std::optional<QString> holder = std::nullopt;  // the holder's DoComposeSQLSearch answer
  // Checked only when the condition runs in a query. Rows without a count still have to run there
  // without an alert.
  std::optional<qint64> rows = std::nullopt;     // records of the list's fixture it selects
};

// AllWords joins the groups, template included, with "and"; AnyWord uses "or", so the template
// "Title 1" leaves 1 album with the phrase "artist 0" but 90 with any of its words. A lone minus
// becomes the neutral value of the join, once per column: true under "and", False under "or". A
// template with the placeholder is dropped while parameters are empty, whereas one without it,
// such as Album.Price>0, stays even when the text gives no word.
std::vector<Case> cases() {
  using QuickSearchClause::AllWords;
  using QuickSearchClause::AnyWord;
  using QuickSearchClause::WholeText;
  return {
      {"phrase keeps its minus", q("rock -live"), WholeText, q(" (") + has(q("rock -live")) + q(")")},
      {"any word with an excluded one", q("rock -live"), AnyWord,
       q(" (") + has(q("rock")) + q(") or (") + hasNot(q("live")) + q(")")},
      {"all words with an excluded one", q("rock -live"), AllWords,
       q(" (") + has(q("rock")) + q(") and (") + hasNot(q("live")) + q(")")},
      {"apostrophe doubled", q("o'neil"), AllWords, q(" (") + has(q("o''neil")) + q(")"), {}, {}, kColumns, {}, 0},
      {"apostrophe found", q("o'brien"), AllWords, q(" (") + has(q("o''brien")) + q(")"), {}, {}, kColumns, {}, 1},
      {"lone minus among all words", q("- rock"), AllWords, q(" ( true and true) and (") + has(q("rock")) + q(")")},
      {"lone minus neutral among all words",
       q("- title"),
       AllWords,
       q(" ( true and true) and (") + has(q("title")) + q(")"),
       {},
       {},
       kColumns,
       {},
       90},
      {"lone minus among any word", q("-"), AnyWord, q(" ( False and False)"), {}, {}, kColumns, {}, 0},
      {"excluding a word",
       q("title -artist"),
       AllWords,
       q(" (") + has(q("title")) + q(") and (") + hasNot(q("artist")) + q(")"),
       {},
       {},
       kColumns,
       {},
       1},
      {"runs of blanks are one phrase", q("a  b"), WholeText, q(" (") + has(q("a  b")) + q(")")},
      {"runs of blanks cut words", q("a  b"), AnyWord, q(" (") + has(q("a")) + q(") or (") + has(q("b")) + q(")")},
      {"blanks only are a phrase", q("   "), WholeText, q(" (") + has(q("   ")) + q(")")},
      {"blanks only give no word", q("   "), AllWords, QString(), {}, {}, kColumns, {}, 90},
      {"blanks only keep a fixed template",
       q("  "),
       AnyWord,
       q("Album.Price>0"),
       q("Album.Price>0"),
       {},
       kColumns,
       {},
       81},
      {"wildcards stay wildcards",
       q("title _5"),
       WholeText,
       q(" (") + has(q("title _5")) + q(")"),
       {},
       {},
       kColumns,
       {},
       9},
      {"a NUL is dropped", q("ro") + QChar(0) + q("ck"), WholeText, q(" (") + has(q("rock")) + q(")")},
      {"waiting template dropped without a find", q("rock"), WholeText, q(" (") + has(q("rock")) + q(")"), kTemplate},
      {"template leads while a find is active", q("rock"), WholeText, kTemplate + q(" and (") + has(q("rock")) + q(")"),
       kTemplate, q("bach")},
      {"template and all words", q("rock live"), AllWords,
       kTemplate + q(" and (") + has(q("rock")) + q(") and (") + has(q("live")) + q(")"), kTemplate, q("bach")},
      {"template and any word", q("rock live"), AnyWord,
       kTemplate + q(" or (") + has(q("rock")) + q(") or (") + has(q("live")) + q(")"), kTemplate, q("bach")},
      {"filled template narrows",
       q("artist 0"),
       WholeText,
       kTemplate + q(" and (") + has(q("artist 0")) + q(")"),
       kTemplate,
       q("Title 1"),
       kColumns,
       {},
       1},
      {"filled template widened by any word",
       q("artist 0"),
       AnyWord,
       kTemplate + q(" or (") + has(q("artist")) + q(") or (") + has(q("0")) + q(")"),
       kTemplate,
       q("Title 1"),
       kColumns,
       {},
       90},
      {"fixed template and all words", q("rock"), AllWords, q("Album.Price>0 and (") + has(q("rock")) + q(")"),
       q("Album.Price>0")},
      {"expression holding commas",
       q("rock"),
       WholeText,
       q(" ( upper(Album.Title) like upper('%rock%') or upper( coalesce(Artist.Name,Album.Title)) like "
         "upper('%rock%'))"),
       {},
       {},
       q("Album.Title, coalesce(Artist.Name,Album.Title)")},
      {"unknown mode", q("rock"), 3, QString()},
      {"negative mode", q("rock"), -1, QString()},
      {"empty text", QString(), WholeText, QString(), {}, {}, kColumns, q("holder")},
      {"holder replaces the composition", q("rock"), AllWords, q("holder"), {}, {}, kColumns, q("holder")},
      {"empty holder answer lets it compose",
       q("rock"),
       WholeText,
       q(" (") + has(q("rock")) + q(")"),
       {},
       {},
       kColumns,
       QString()},
      {"no columns, holder answers", QString(), WholeText, q("holder"), {}, {}, QString(), q("holder")},
      {"no columns, no holder", q("rock"), WholeText, QString(), {}, {}, QString()},
  };
}

// The holder's answer is no part of the search; it is passed apart, as a function.
Search searchOf(const Case& c) {
  Search search;
  search.whereTemplate = c.whereTemplate;
  search.parameters = c.parameters;
  search.text = c.text;
  search.columns = c.columns;
  search.mode = c.mode;
  return search;
}

// Checks the text only, without a database, so the match must be exact down to blanks and letter
// case.
TEST(QuickSearchClause, EveryCaseComposesItsCondition) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    int asked = 0;
    QuickSearchClause::HolderCondition holder;
    // Counts the call, then gives the answer. Both captures are references, which is enough
    // because the function is used within the same turn of the loop.
    if (c.holder) holder = [&asked, &c] { return ++asked, *c.holder; };
    EXPECT_EQ(QuickSearchClause::ComposeSQLSearch(searchOf(c), holder), c.expected);
    // An empty text with columns never asks the holder.
    if (c.text.isEmpty() && !c.columns.isEmpty()) {
      // The row "empty text" gives this check its weight: its holder would answer, yet the
      // expected condition is empty. With no columns the holder is asked even for an empty text.
      EXPECT_EQ(asked, 0);
    }
  }
}

TEST(QuickSearchClause, ColumnsAreCutOnlyBetweenExpressions) {
  // The comma inside coalesce( ) stays, as cutting there would leave two broken expressions. The
  // blank after the cut comma is kept too.
  EXPECT_EQ(QuickSearchClause::ReplaceSearchColumnsCommasWithPipes(q("Album.Title, coalesce(Artist.Name,Album.Title)")),
            q("Album.Title| coalesce(Artist.Name,Album.Title)"));
  EXPECT_EQ(QuickSearchClause::ReplaceSearchColumnsCommasWithPipes(q("f(a,(b)),\"x,y\"")), q("f(a|(b))|\"x,y\""));
}

// ------------------------------------------------------------ inside a list's query

// The holder of a field attached without a window, answering the case's text.
class Holder : public QObject, public CCQRXSearchFieldOwner {
public:
  std::optional<QString> answer;
  QString DoComposeSQLSearch(CCQRXSearchField&, const QString&, const QString&, qint64) override {
    // No answer and an empty answer both come back as an empty text, which lets the field compose
    // its own condition.
    return answer.value_or(QString());
  }
};

class QuickSearchInQuery : public ListFixture {};

TEST_P(QuickSearchInQuery, EveryComposedConditionRunsInTheListsQuery) {
  // The join is needed because the conditions name Artist.Name besides the album's own columns.
  CCQRXList& albums = makeList(q("album"), q("album.albumid,album.title,artist.name"), QString(), [](CCQRXList& l) {
    l.mJoinClause = q("JOIN artist USING (artistid)");
    l.mCanFind = true;
  });
  CCQRXSearchField field;
  Holder holder;
  field.setFieldOwner(&holder);
  // Without a window nothing attaches the two, so the link is made by hand in both directions: the
  // field to its list here, the list to its field on the next line.
  field.mAssociatedCCQRXList = &albums;
  albums.SetAssociatedSearchField(&field);
  // One list and one field serve all cases, so each turn must set every input again, or a template
  // or parameter of the case before would leak into the next.
  for (const Case& c : cases()) {
    // A holder's answer is no SQL of ours.
    if (c.holder && !c.holder->isEmpty()) continue;
    SCOPED_TRACE(c.name);
    field.searchColumns = c.columns;
    field.searchMode = c.mode;
    holder.answer = c.holder;
    albums.mWhereClause = c.whereTemplate;
    albums.mWhereParameters = c.parameters;
    field.SetText(c.text);
    // Redrawn explicitly, since setting a text equal to the current one runs nothing, and
    // neighbouring cases often share "rock" while differing in mode or template.
    albums.RedrawListbox(true, false);
    EXPECT_EQ(field.ComposeSQLSearch(c.whereTemplate, c.parameters), c.expected);
    // The query must run without raising an alert; on failure the message shows the list's last
    // search SQL.
    EXPECT_EQ(alerts(), QStringList()) << albums.mLastSQLSearchString.toStdString();
    if (c.rows) {
      EXPECT_EQ(albums.mActualRecordCount, *c.rows);
    }
  }
}

// Every case runs once per engine, so a condition that only one of them accepts is noticed.
INSTANTIATE_TEST_SUITE_P(Engines, QuickSearchInQuery, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
