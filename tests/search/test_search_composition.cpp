// The composition of advanced rows, as a table: each kind of field with
// each caption and the engine's literals, the joiners, the rows that add
// nothing, the alias, quotes, the PostgreSQL casts, hostile cells. Every
// condition composed also runs in the album list's own query, on SQLite
// and PostgreSQL, and must select the records it describes. Then the
// pattern tests over typed backslashes on SQLite, PostgreSQL and MariaDB.
#include "SearchTestSupport.h"

#include "support/EngineScratch.h"

using namespace searchtest;

namespace {

using W = QRXFindWindow;

// A case expects two things of the same rows: the exact text composed, and how many albums that
// text selects when it runs. The text catches a change in the SQL, and the count catches SQL that
// reads well but finds the wrong records.
struct Case {
  const char* name;
  std::vector<SearchRow> rows;
  // Also the text expected on PostgreSQL while postgres is empty. An empty text here means that
  // the rows compose no condition at all.
  QString sqlite;
  // Since empty means the same, a case cannot expect PostgreSQL to compose nothing where SQLite
  // composes something.
  QString postgres;  // "" when the same as on SQLite
  // One number for both engines: however much their texts differ, they must select the same number
  // of albums.
  qint64 count;      // records the condition selects
};

// The cases come from member functions, not from a static table, because their rows are built
// through the fixture and some texts depend on the engine under test.
class Composition : public SearchFixture {
protected:
  // The connector comes last here, though it is the first cell of a SearchRow, so that a first or
  // single row can leave it out.
  SearchRow f(const char* field, const QString& test, const char* value, const QString& connector = QString()) {
    return fieldRow(connector, q(field), test, q(value));
  }

  // The counts rest on five albums, of which one has a NULL title. SQL comparisons with NULL
  // select nothing, so that album falls out of the negative tests too: "different from rock road"
  // expects 3, which is five less the NULL title and less Rock Road itself, and "is not empty"
  // expects 4.
  std::vector<Case> fieldCases() {
    // The boolean literal of the engine under test goes straight into the sqlite text of the two
    // boolean cases. Their postgres text can therefore stay empty, although the engines write the
    // value differently.
    const QString t = isPostgres() ? q("true") : q("1");
    const QString fl = isPostgres() ? q("false") : q("0");
    // Where the texts differ, the engines do. SQLite's LIKE ignores ASCII case and takes numbers
    // and dates as they are, while PostgreSQL needs UPPER() and a cast to text. PostgreSQL's LIKE
    // also reads a backslash as an escape, so a typed c:\_ is written C:\\_ there: one real
    // backslash, then the wildcard. SQLite's LIKE has no escape character by default, so its
    // pattern keeps the single backslash.
    return {
        {"text equal, quotes doubled",
         {f("album.title", W::kEstEgalA(), "rock'n'roll")},
         q("(UPPER(al.title) = 'ROCK''N''ROLL')"),
         {},
         1},
        {"text different",
         {f("album.title", W::kEstDifférentDe(), "rock road")},
         q("(UPPER(al.title) <> 'ROCK ROAD')"),
         {},
         3},
        {"text contains",
         {f("album.title", W::kContient(), "ro")},
         q("(al.title  LIKE '%RO%')"),
         q("(UPPER(al.title)  LIKE '%RO%')"),
         2},
        {"text does not contain",
         {f("album.title", W::kNeContientPas(), "o")},
         q("(al.title  NOT LIKE '%O%')"),
         q("(UPPER(al.title)  NOT LIKE '%O%')"),
         2},
        {"text less, bound included",
         {f("album.title", W::kEstInférieurÀ(), "quiet_night")},
         q("(UPPER(al.title) <= 'QUIET_NIGHT')"),
         {},
         2},
        {"text more, bound included",
         {f("album.title", W::kEstSupérieurÀ(), "r")},
         q("(UPPER(al.title) >= 'R')"),
         {},
         2},
        {"text begins",
         {f("album.title", W::kCommencePar(), "b")},
         q("(al.title  LIKE 'B%')"),
         q("(UPPER(al.title)  LIKE 'B%')"),
         1},
        {"text ends",
         {f("album.title", W::kFinitPar(), "night")},
         q("(al.title  LIKE '%NIGHT')"),
         q("(UPPER(al.title)  LIKE '%NIGHT')"),
         1},
        {"a typed backslash matches itself",
         {f("album.title", W::kContient(), "c:\\_")},
         q("(al.title  LIKE '%C:\\_%')"),
         q("(UPPER(al.title)  LIKE '%C:\\\\_%')"),
         0},
        {"a typed wildcard keeps its meaning",
         {f("album.title", W::kContient(), "_")},
         q("(al.title  LIKE '%_%')"),
         q("(UPPER(al.title)  LIKE '%_%')"),
         4},
        {"text empty is NULL only",
         {f("album.title", W::kEstVide(), "ignored")},
         q("(UPPER(al.title)  ISNULL)"),
         {},
         1},
        {"text not empty", {f("album.title", W::kEstNonVide(), "")}, q("(UPPER(al.title)  IS NOT NULL)"), {}, 4},
        {"captions compare without case",
         {f("album.title", q("CONTAINS"), "ro")},
         q("(al.title  LIKE '%RO%')"),
         q("(UPPER(al.title)  LIKE '%RO%')"),
         2},
        {"number more, as typed", {f("album.tracks", W::kEstSupérieurÀ(), "10")}, q("(al.tracks >= '10')"), {}, 3},
        {"number less", {f("album.tracks", W::kEstInférieurÀ(), "8")}, q("(al.tracks <= '8')"), {}, 2},
        {"number equal, read as the number typed",
         {f("album.price", W::kEstEgalA(), "12.50")},
         q("(al.price = '12.5')"),
         {},
         1},
        {"number less, typed as the list shows it",
         {f("album.price", W::kEstInférieurÀ(), "-1,000.00")},
         q("(al.price <= '-1000')"),
         {},
         0},
        {"number more, grouped", {f("album.price", W::kEstSupérieurÀ(), "1,000.00")}, q("(al.price >= '1000')"), {}, 0},
        {"number more, no rounding in a search",
         {f("album.price", W::kEstSupérieurÀ(), "9.995")},
         q("(al.price >= '9.995')"),
         {},
         1},
        {"number different", {f("album.tracks", W::kEstDifférentDe(), "12")}, q("(al.tracks <> '12')"), {}, 4},
        {"number contains: its text on PostgreSQL",
         {f("album.tracks", W::kContient(), "1")},
         q("(al.tracks  LIKE '%1%')"),
         q("(CAST(al.tracks AS TEXT)  LIKE '%1%')"),
         4},
        {"number does not contain",
         {f("album.tracks", W::kNeContientPas(), "1")},
         q("(al.tracks  NOT LIKE '%1%')"),
         q("(CAST(al.tracks AS TEXT)  NOT LIKE '%1%')"),
         1},
        {"number begins",
         {f("album.tracks", W::kCommencePar(), "2")},
         q("(al.tracks  LIKE '2%')"),
         q("(CAST(al.tracks AS TEXT)  LIKE '2%')"),
         1},
        {"number ends",
         {f("album.tracks", W::kFinitPar(), "2")},
         q("(al.tracks  LIKE '%2')"),
         q("(CAST(al.tracks AS TEXT)  LIKE '%2')"),
         1},
        {"number empty", {f("album.price", W::kEstVide(), "")}, q("(al.price  ISNULL)"), {}, 1},
        {"date less, the user's format read",
         {f("album.released", W::kEstInférieurÀ(), "12/31/2009")},
         q("(DATE(al.released) <= DATE('2009-12-31'))"),
         {},
         2},
        {"date more, an SQL date read",
         {f("album.released", W::kEstSupérieurÀ(), "2010-01-01")},
         q("(DATE(al.released) >= DATE('2010-01-01'))"),
         {},
         2},
        {"time stamp equal: the day only",
         {f("album.added", W::kEstEgalA(), "12/31/2009")},
         q("(DATE(al.added) = DATE('2009-12-31'))"),
         {},
         1},
        {"date different",
         {f("album.released", W::kEstDifférentDe(), "12/31/2009")},
         q("(DATE(al.released) <> DATE('2009-12-31'))"),
         {},
         3},
        {"date contains: the date's text",
         {f("album.released", W::kContient(), "2010")},
         q("(DATE(al.released)  LIKE '%2010%')"),
         q("(CAST(DATE(al.released) AS TEXT)  LIKE '%2010%')"),
         1},
        {"date does not contain",
         {f("album.released", W::kNeContientPas(), "-0")},
         q("(DATE(al.released)  NOT LIKE '%-0%')"),
         q("(CAST(DATE(al.released) AS TEXT)  NOT LIKE '%-0%')"),
         1},
        {"date begins, text not read as a date",
         {f("album.added", W::kCommencePar(), "2011-06")},
         q("(DATE(al.added)  LIKE '2011-06%')"),
         q("(CAST(DATE(al.added) AS TEXT)  LIKE '2011-06%')"),
         1},
        {"date ends, quotes doubled",
         {f("album.released", W::kFinitPar(), "'")},
         q("(DATE(al.released)  LIKE '%''')"),
         q("(CAST(DATE(al.released) AS TEXT)  LIKE '%''')"),
         0},
        {"date empty", {f("album.released", W::kEstVide(), "")}, q("(DATE(al.released)  ISNULL)"), {}, 1},
        {"date not empty", {f("album.added", W::kEstNonVide(), "")}, q("(DATE(al.added)  IS NOT NULL)"), {}, 4},
        {"time equal, the time of day read",
         {f("album.playtime", W::kEstEgalA(), "0:40")},
         q("(julianday(al.playtime) = julianday('00:40:00'))"),
         q("(al.playtime = '00:40:00')"),
         1},
        {"time more",
         {f("album.playtime", W::kEstSupérieurÀ(), "00:51:10")},
         q("(julianday(al.playtime) >= julianday('00:51:10'))"),
         q("(al.playtime >= '00:51:10')"),
         2},
        {"time contains: its text",
         {f("album.playtime", W::kContient(), ":5")},
         q("(al.playtime  LIKE '%:5%')"),
         q("(CAST(al.playtime AS TEXT)  LIKE '%:5%')"),
         1},
        {"time empty", {f("album.playtime", W::kEstVide(), "")}, q("(al.playtime  ISNULL)"), {}, 1},
        {"time stamp equal: the moment typed",
         {f("album.added", W::kEstEgalA(), "12/31/2009 10:00")},
         q("(julianday(al.added) = julianday('2009-12-31 10:00:00'))"),
         q("(al.added = '2009-12-31 10:00:00')"),
         1},
        {"boolean true", {f("album.explicit", W::kEstVrai(), "x")}, q("(al.explicit = ") + t + u')', {}, 2},
        {"boolean false", {f("album.explicit", W::kEstFaux(), "")}, q("(al.explicit = ") + fl + u')', {}, 2},
        {"boolean empty", {f("album.explicit", W::kEstVide(), "")}, q("(al.explicit  ISNULL)"), {}, 1},
        {"boolean not empty", {f("album.explicit", W::kEstNonVide(), "")}, q("(al.explicit  IS NOT NULL)"), {}, 4},
        {"another table's quoted names",
         {f("Music Genre.Name; Label", W::kEstEgalA(), "rock; roll")},
         q("(UPPER(\"Music Genre\".\"Name; Label\") = 'ROCK; ROLL')"),
         {},
         2},
    };
  }

  // The counts are chosen to tell the joiners apart. Two albums have "ro" in the title and one has
  // 20 tracks or more, and they are different albums: Or finds 2 + 1 = 3 and And finds 0, so a
  // wrong joiner changes the count as well as the text.
  std::vector<Case> joinerCases() {
    const auto ro = [this](const QString& connector) { return f("album.title", W::kContient(), "ro", connector); };
    // The trailing underscore is there because long is a C++ keyword.
    const auto long_ = [this](const QString& connector) {
      return f("album.tracks", W::kEstSupérieurÀ(), "20", connector);
    };
    // The precedence case proves its grouping by its count. One title begins with "b", two contain
    // "ro", and a single album has 12 tracks. SQL binds AND before OR, which gives the "b" album
    // plus the "ro" album with 12 tracks, so 2. Grouped as (A or B) and C, the condition could
    // find 1 album at most.
    return {
        {"the first connector is ignored",
         {ro(W::kOu()), long_(W::kOu())},
         q("(al.title  LIKE '%RO%') OR (al.tracks >= '20')"),
         q("(UPPER(al.title)  LIKE '%RO%') OR (al.tracks >= '20')"),
         3},
        {"And",
         {ro(QString()), long_(q("and"))},
         q("(al.title  LIKE '%RO%') AND (al.tracks >= '20')"),
         q("(UPPER(al.title)  LIKE '%RO%') AND (al.tracks >= '20')"),
         0},
        {"Except",
         {ro(QString()), f("album.explicit", W::kEstVrai(), "", W::kSauf())},
         q("(al.title  LIKE '%RO%') AND NOT (al.explicit = 1)"),
         q("(UPPER(al.title)  LIKE '%RO%') AND NOT (al.explicit = true)"),
         1},
        {"the usual precedence: A or (B and C)",
         {f("album.title", W::kCommencePar(), "b"), ro(W::kOu()), f("album.tracks", W::kEstEgalA(), "12", W::kEt())},
         q("(al.title  LIKE 'B%') OR (al.title  LIKE '%RO%') AND (al.tracks = '12')"),
         q("(UPPER(al.title)  LIKE 'B%') OR (UPPER(al.title)  LIKE '%RO%') AND (al.tracks = '12')"),
         2},
        {"a connector dragged down empty joins with And",
         {ro(W::kEt()), long_(QString())},
         q("(al.title  LIKE '%RO%') AND (al.tracks >= '20')"),
         q("(UPPER(al.title)  LIKE '%RO%') AND (al.tracks >= '20')"),
         0},
    };
  }

  // Rows that add nothing, and never a joiner.
  std::vector<Case> skippedCases() {
    // Built by hand to have neither a field nor an extension behind it, though its cells read like
    // a valid row. The row after it then becomes the first one composed, so that row's Or must
    // disappear as well.
    SearchRow untagged{W::kEt(), q("album.title"), W::kContient(), q("ro"), nullptr, nullptr};
    // Skipping a row is not a refusal: these searches still count as ok, and when no row is left
    // the condition is empty and the list shows all five albums. In the last case only the third
    // row composes. Its value is capitalised and its quotes doubled, so it stays one string
    // literal that no title equals, and the text in its connector cell never reaches the SQL.
    return {
        {"an untagged first row",
         {untagged, f("album.tracks", W::kEstSupérieurÀ(), "20", W::kOu())},
         q("(al.tracks >= '20')"),
         {},
         1},
        {"an unresolved field cell",
         {f("album.nothing", W::kContient(), "a"), f("album.tracks", W::kEstVide(), "")},
         q("(al.tracks  ISNULL)"),
         {},
         0},
        {"no test yet, or another kind's test",
         {f("album.title", QString(), "x"), f("album.explicit", W::kContient(), "x"),
          f("album.title", W::kEstVrai(), "x"), f("album.title", q("est égal à"), "x")},
         QString(),
         {},
         5},
        {"a blob column has no kind", {f("album.cover", W::kEstVide(), "")}, QString(), {}, 5},
        {"SQL in every cell stays a value or composes nothing",
         {fieldRow(W::kOu(), q("album.title) OR (1=1"), W::kEstEgalA(), q("x")),
          f("album.title", q("= 'x' OR 1=1 --"), "x"),
          f("album.title", W::kEstEgalA(), "x') OR ('1'='1", q(") OR 1=1 --"))},
         q("(UPPER(al.title) = 'X'') OR (''1''=''1')"),
         {},
         0},
    };
  }
};

// One loop runs all the cases against the same list, so a case must not change the data that the
// next one counts.
TEST_P(Composition, EachRowComposesItsConditionAndTheListsQuerySelectsIt) {
  // Comes before the counts, because each condition is run inside this list's own query.
  albums();
  std::vector<Case> cases = fieldCases();
  // Each vector is copied into more, so the range inserted stays valid even when cases has to
  // reallocate while it grows.
  for (std::vector<Case> more : {joinerCases(), skippedCases()}) cases.insert(cases.end(), more.begin(), more.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qrxsearch::ComposedSearch composed = qrxsearch::composeSearch(c.rows, searchList());
    // Stops the test, because after a refusal there is no condition worth comparing or running.
    ASSERT_TRUE(composed.ok());
    // For example, "text contains" has its own PostgreSQL text and uses it there, while "number
    // more" has none and is held to the SQLite text on both engines.
    EXPECT_EQ(composed.condition, isPostgres() && !c.postgres.isEmpty() ? c.postgres : c.sqlite);
    // Runs even when the text above did not match, so a failure shows whether the records found
    // changed too.
    EXPECT_EQ(countWith(composed.condition), c.count);
  }
  // Several cases expect a count of 0, and a count alone would not tell an empty result from a
  // statement the database refused. The absence of alerts does.
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

// Letters beyond ASCII are found in either case on both engines: typed
// small or capital, a pattern finds the title written either way (SQLite's
// LIKE and UPPER() know only ASCII's capitals).
TEST_P(Composition, APatternFindsLettersBeyondASCIIInEitherCase) {
  albums();
  // The list now has seven albums, six of them with a title. "Does not contain é" therefore
  // expects 4: the six titles less these two, with the NULL title left out as before.
  ASSERT_TRUE(scratch.exec(q("INSERT INTO album (albumid,title) VALUES (6,'Café Crème'),(7,'ÉTÉ INDIEN')")));
  const struct {
    const QString test;
    const char* value;
    qint64 count;
  } cases[] = {
      {W::kContient(), "é", 2},      {W::kContient(), "É", 2},          {W::kContient(), "crÈme", 1},
      {W::kCommencePar(), "été", 1}, {W::kFinitPar(), "CAFÉ CRÈME", 1}, {W::kNeContientPas(), "é", 4},
  };
  // The loop checks counts only, as the text depends on the engine. The check after it holds
  // SQLite to qrx_lower() with a small-letter pattern. That function is not one of SQLite's own,
  // so the connection that runs the list's query must provide it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const qrxsearch::ComposedSearch composed = qrxsearch::composeSearch({f("album.title", c.test, c.value)},
                                                                        searchList());
    ASSERT_TRUE(composed.ok());
    EXPECT_EQ(countWith(composed.condition), c.count) << composed.condition.toStdString();
  }
  // Only such a pattern pays for folding every row.
  EXPECT_EQ(qrxsearch::composeSearch({f("album.title", W::kContient(), "é")}, searchList()).condition,
            isPostgres() ? q("(UPPER(al.title)  LIKE '%É%')") : q("(qrx_lower(al.title)  LIKE '%é%')"));
}

TEST_P(Composition, ExtensionRowsGiveTheirOwnConditionOrNothing) {
  albums();
  // Quoting is the extension's own work here: its callback returns finished SQL, and composeSearch
  // adds just the parentheses and the joiner around it.
  auto byId = std::make_shared<ScriptedExtension>();
  byId->compose = [this](const QString& value) {
    return q("al.albumid = ") + QRXDatabaseModule::SQLQuotedString(value, db->Engine());
  };
  // Has no compose callback, so its row gives no condition. The Or in front of that row must
  // vanish with it.
  auto silent = std::make_shared<ScriptedExtension>();
  // The first three rows carry an extension and no field, the last a field and no extension. What
  // a row composes follows from these two pointers; the text in the field cell of an extension row
  // is a caption.
  const std::vector<SearchRow> rows{
      {QString(), q("By id"), q("whatever"), q("2"), nullptr, byId},
      {W::kOu(), q("Silent"), QString(), q(""), nullptr, silent},
      {W::kOu(), q("By id"), QString(), q("4' OR '1'='1"), nullptr, byId},
      {W::kSauf(), q("album.title"), W::kContient(), q("night"), db->GetField(q("album.title")), nullptr},
  };
  const qrxsearch::ComposedSearch composed = qrxsearch::composeSearch(rows, searchList());
  EXPECT_EQ(composed.condition,
            q("(al.albumid = '2') OR (al.albumid = '4'' OR ''1''=''1') AND NOT ") +
                (isPostgres() ? q("(UPPER(al.title)  LIKE '%NIGHT%')") : q("(al.title  LIKE '%NIGHT%')")));
  // An empty value is still asked for.
  EXPECT_EQ(byId->asked, QStringList({q("compose 2"), q("compose 4' OR '1'='1")}));
  // The value asked with is empty, hence the entry that ends in a space. The extension is asked
  // once, even though it answers with nothing.
  EXPECT_EQ(silent->asked, QStringList({q("compose ")}));
  if (isPostgres()) return;  // PostgreSQL refuses '4'' OR …' as an integer, as it should
  // AND NOT binds before OR, so the "night" test restricts the second id alone and album 2 is
  // found whatever its title. The second id stays one quoted string that no album has.
  EXPECT_EQ(countWith(composed.condition), 1);
}

// A value compared that the reader of typed values refuses stops the
// search: the first such row is named with the reader's refusal, which
// names the field and the text.
TEST_P(Composition, AnUnreadableValueNamesItsRowFieldAndText) {
  // The empty values matter: under "is equal to" an empty cell is an unreadable date or number,
  // and it neither skips the row nor turns into a test for NULL.
  const struct {
    const char* field;
    const char* value;
    TypedValues::Refusal::Reason reason;
  } cases[] = {
      {"album.released", "yesterday", TypedValues::Refusal::Reason::NotADate},
      {"album.released", "99999999", TypedValues::Refusal::Reason::NotADate},  // no serial days
      {"album.released", "31/02/2016", TypedValues::Refusal::Reason::NotADate},
      {"album.released", "", TypedValues::Refusal::Reason::NotADate},
      {"album.tracks", "12x", TypedValues::Refusal::Reason::NotANumber},
      {"album.tracks", "1.5", TypedValues::Refusal::Reason::NotAWholeNumber},
      {"album.tracks", "99999999999999999999", TypedValues::Refusal::Reason::OutOfRange},
      {"album.price", "1.234,5", TypedValues::Refusal::Reason::NotANumber},
      {"album.price", "", TypedValues::Refusal::Reason::NotANumber},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    // The bad value sits between a readable row and a second unreadable one, so the result shows
    // that the first refusal wins. The last row tests for empty and has no value to compare,
    // whatever its cell holds.
    const std::vector<SearchRow> rows{
        f("album.title", W::kContient(), "ro"),
        f(c.field, W::kEstEgalA(), c.value, W::kEt()),
        f("album.released", W::kEstInférieurÀ(), "no date", W::kEt()),
        f("album.released", W::kEstVide(), "no date either", W::kEt()),
    };
    const qrxsearch::ComposedSearch composed = qrxsearch::composeSearch(rows, searchList());
    // The unreadable members describe a refusal, so the checks below make sense only once the
    // search is known to have failed.
    ASSERT_FALSE(composed.ok());
    // Counted from 0, so this is the second row.
    EXPECT_EQ(composed.unreadableRow, 1);
    EXPECT_EQ(composed.unreadable.reason, c.reason);
    EXPECT_EQ(composed.unreadable.field, q(c.field));
    EXPECT_EQ(composed.unreadable.text, q(c.value));
    // The message quotes the text exactly as typed. For an empty value this looks for a pair of
    // quotes with nothing between them.
    EXPECT_TRUE(composed.unreadable.message().contains(q("\"%1\"").arg(q(c.value))));
    // In a list's own search clause, as in upper('%§§%'), this mark holds the place of the typed
    // text. It must not turn up in what a refused search leaves behind.
    EXPECT_FALSE(composed.condition.contains(q("§§")));
  }
}

// In a locale that writes decimals with a comma, a Find reads numbers as
// the lists show them there, and the SQL has the plain number.
TEST_P(Composition, NumbersAreReadInTheUsersLocale) {
  albums();
  // Must be set before composing, because the typed numbers are read at that moment. The point now
  // groups thousands and the comma marks the decimals, the reverse of the numbers in the field
  // cases.
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::German, QLocale::Germany);
  // 1.000,00 is read as 1000, a bound above all the prices, yet it finds 4 of the five albums: the
  // one whose price is NULL is never selected by a comparison.
  const struct {
    const char* value;
    QString condition;
    qint64 count;
  } cases[] = {
      {"12,50", q("(al.price = '12.5')"), 1},
      {"1.000,00", q("(al.price <= '1000')"), 4},
      {"9,99", q("(al.price <= '9.99')"), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The test is derived from the value: 12,50 is searched with "is equal to", the others with
    // "is less than". A new entry needs a condition that agrees with this choice.
    const QString test = QString(c.value) == QLatin1String("12,50") ? W::kEstEgalA() : W::kEstInférieurÀ();
    const qrxsearch::ComposedSearch composed = qrxsearch::composeSearch({f("album.price", test, c.value)},
                                                                        searchList());
    ASSERT_TRUE(composed.ok()) << composed.unreadable.message().toStdString();
    EXPECT_EQ(composed.condition, c.condition);
    EXPECT_EQ(countWith(composed.condition), c.count);
  }
  // The display "1.5" the framework writes in every locale reads as it shows.
  const qrxsearch::ComposedSearch shown = qrxsearch::composeSearch({f("album.price", W::kEstEgalA(), "1.5")},
                                                                   searchList());
  // Still under the German locale. Taking the point as a thousands separator would give 15, but
  // with a single digit after it the number must stay 1.5.
  EXPECT_EQ(shown.condition, q("(al.price = '1.5')"));
}

// Both checks expect the table's full name in front of the column, where the other cases have the
// alias al.
TEST_P(Composition, TheListsOwnTableIsWrittenWithItsNameWhenItHasNoAlias) {
  albums(q("album"));
  const qrxsearch::SearchList plain{q("album"), list->GetAliasTableName(), db};
  // The cell is in capitals while the condition expected has small letters: the name written comes
  // from the database's model, not from what the cell holds.
  const std::vector<SearchRow> rows{f("ALBUM.TITLE", W::kCommencePar(), "rock")};
  const QString condition = qrxsearch::composeSearch(rows, plain).condition;
  EXPECT_EQ(condition, isPostgres() ? q("(UPPER(album.title)  LIKE 'ROCK%')") : q("(album.title  LIKE 'ROCK%')"));
  EXPECT_EQ(countWith(condition), 2);
  // A list of another database composes from that database's model only.
  EXPECT_TRUE(qrxsearch::composeSearch(rows, {q("album"), q("album"), nullptr}).condition.isEmpty());
}

// Each test above runs once per engine, and the fixture's isPostgres() decides which texts it
// expects.
INSTANTIATE_TEST_SUITE_P(Engines, Composition, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// ------------------------------------------------------------ every engine

// Titles holding backslashes, wildcards and a quote, searched by the
// pattern tests on SQLite, PostgreSQL and MariaDB: a typed backslash is a
// backslash, a typed "%" or "_" a wildcard.
class PatternTestsOnEngines : public testing::TestWithParam<qrxtest::AnyEngine> {
protected:
  // If a fatal check fails here, GoogleTest does not run the test body, so the tests can rely on
  // db being set.
  void SetUp() override {
    // Done before the scratch database opens and again in TearDown, so that nothing registered in
    // the module by one test carries over to the next.
    recordstest::resetModule();
    QRX_REQUIRE_ENGINE(GetParam());
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), qrxtest::textTableStatements(q("album"), q("title"), kTitles), &error))
        << error.toStdString();
    db = scratch.database();
  }
  void TearDown() override { recordstest::resetModule(); }

  // The condition goes in right after WHERE, so an empty one would make a broken statement: each
  // case has to compose something. The alias al must match the one given to composeSearch, and the
  // order by id fixes the order of the expected lists.
  QStringList titles(const QString& condition) {
    return qrxtest::firstColumnTexts(*db, q("SELECT title FROM album al WHERE ") + condition + q(" ORDER BY id"));
  }

  // Fills the table in SetUp. The titles the cases expect are spelled out again in the test, so a
  // change to these texts has to be made there too.
  const QStringList& kTitles = qrxtest::likeTestTexts();
  qrxtest::EngineScratch scratch;
  QRXDatabasePtr db;
};

TEST_P(PatternTestsOnEngines, ATypedBackslashIsABackslash) {
  struct Case {
    // Holds the caption's function instead of its text, so the caption is fetched when the case
    // runs.
    QString (*test)();
    // Written with C++ escapes: "ac\\dc" is the five characters ac\dc as a user types them.
    const char* value;
    QStringList found;
  };
  // The titles that hold a backslash. "Contains a backslash" must find exactly these three, and
  // "does not contain" must find none of them.
  const QString acdc = q("AC\\DC"), temp = q("C:\\temp"), oneil = q("O'Neil\\");
  // MariaDB by default reads a backslash twice in a pattern, once in the string literal and once
  // in LIKE, so both readings have to be allowed for. The equality case covers the literal alone.
  // In "0% p" the wildcard may match nothing, which is why "100 Pure" is found along with "100%
  // Pure".
  const std::vector<Case> cases = {
      {W::kContient, "ac\\dc", {acdc}},
      // Unescaped, PostgreSQL and MariaDB would read "\t" as "t", which
      // "Stone" holds too.
      {W::kContient, "\\t", {temp}},
      {W::kContient, "\\", {acdc, temp, oneil}},
      {W::kNeContientPas, "\\", {q("ACDC"), q("100% Pure"), q("100 Pure"), q("a_b"), q("axb"), q("Stone")}},
      {W::kCommencePar, "c:\\", {temp}},
      {W::kFinitPar, "\\", {oneil}},
      {W::kFinitPar, "o'neil\\", {oneil}},
      {W::kContient, "0% p", {q("100% Pure"), q("100 Pure")}},
      {W::kCommencePar, "a_", {acdc, q("ACDC"), q("a_b"), q("axb")}},
      {W::kEstEgalA, "ac\\dc", {acdc}},
  };
  const std::shared_ptr<QRXField> title = db->GetField(q("album.title"));
  // Without the field the rows would be untagged and compose nothing, and the query would then
  // fail for a reason that has nothing to do with backslashes.
  ASSERT_NE(title, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.test().toStdString() + " " + c.value);
    const std::vector<SearchRow> rows{{QString(), q("album.title"), c.test(), q(c.value), title, nullptr}};
    EXPECT_EQ(titles(qrxsearch::composeSearch(rows, {q("album"), q("al"), db}).condition), c.found);
  }
}

// MariaDB is tested here by the titles found, not by the text composed, so these cases need no
// expected SQL per engine.
INSTANTIATE_TEST_SUITE_P(Engines, PatternTestsOnEngines,
                         testing::Values(qrxtest::AnyEngine::SQLite, qrxtest::AnyEngine::PostgreSQL,
                                         qrxtest::AnyEngine::MariaDB),
                         qrxtest::anyEngineName);

}  // namespace
