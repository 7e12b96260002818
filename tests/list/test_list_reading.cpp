// What a user may read through a list, as the list writes it into its SQL:
// the columns selected (an unreadable one as NULL), the conditions (an
// unreadable field read as NULL), the sort items and the quick search's
// columns (the unreadable ones left out), over the schema model of the list
// tests' database on SQLite and PostgreSQL. The read test here refuses the
// whole artist table, the album's price and the quoted notes table's text;
// the rule itself (the page's) is tested with the session in the demo's
// tests.
#include "list/ListQueries.h"
#include "list/ListReading.h"

#include "ListDataFixture.h"

#include <gtest/gtest.h>

namespace {

using listtest::q;
using recordstest::Engine;

// The list tests' music store, and a table whose names SQL must quote.
QString schema(Engine engine) {
  // SQLite fills an INTEGER PRIMARY KEY by itself; PostgreSQL needs serial for the same effect, so
  // the key's type is chosen per engine and put in for %1 below.
  const QString key = engine == Engine::SQLite ? q("INTEGER PRIMARY KEY") : q("serial PRIMARY KEY");
  return listtest::listSchema(engine) + q(R"(
CREATE TABLE "Liner Notes; 2nd" (
  noteid %1,
  "note text" VARCHAR(200),
  albumid INTEGER REFERENCES album (albumid)
);
)")
                                            .arg(key);
}

// The rule the tests read by, in the negative. The names are compared without SQL quotes and in
// any case, so a match needs the table's real name, not its alias: AL.PRICE is refused only once
// al is resolved to album. For artist the field is not looked at.
bool refused(const QString& table, const QString& field) {
  const auto is = [](const QString& a, const char* b) { return a.compare(q(b), Qt::CaseInsensitive) == 0; };
  return is(table, "artist") || (is(table, "album") && is(field, "price")) ||
         (is(table, "Liner Notes; 2nd") && is(field, "note text"));
}

// Runs the tests against a real schema on each engine, because bare field names and aliases can be
// told apart only by knowing which table has which field.
class ListReadingRules : public testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    // The order matters: the scratch database must exist with its schema before it is registered,
    // and be registered before the module connects.
    ASSERT_TRUE(scratch.open(GetParam(), schema(GetParam()), &error)) << error.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
  }
  // googletest calls this even when SetUp stopped at a failed assertion, so the module's state is
  // not carried into the next test.
  void TearDown() override { recordstest::resetModule(); }

  // The join and columns may stay empty for tests that look only at a condition. The check handed
  // over answers "may read", hence the negated refusal.
  ListReading reading(const char* table, const char* join = "", const char* columns = "") const {
    return ListReading(db.get(), {q(table), q(join), q(columns)},
                       [](const QString& t, const QString& f) { return !refused(t, f); });
  }

  recordstest::ScratchDatabase scratch;
  // Declared after scratch, so this pointer is released before the scratch database is destroyed.
  QRXDatabasePtr db;
};

// A column is replaced as a whole as soon as one field in it is refused:
// coalesce(artist.name,album.title) becomes NULL although the title is readable. Its "as" label
// stays, and so does the number of columns, so later columns keep their position. Text in single
// quotes, such as 'artist.name', is no field.
TEST_P(ListReadingRules, UnreadableColumnsAreSelectedAsNullAndKeepTheirPlace) {
  const struct {
    const char* table;
    const char* join;
    const char* columns;
    const char* selected;
  } cases[] = {
      {"Album", "JOIN artist USING (artistid)", "Album.AlbumId,Album.Title,Artist.Name",
       "Album.AlbumId,Album.Title,NULL"},
      {"album al", "JOIN artist ar ON ar.artistid=al.artistid", "al.title,ar.name,AL.PRICE", "al.title,NULL,NULL"},
      {"album", "", "title,price,artistid", "title,NULL,artistid"},
      {"album", "JOIN artist USING (artistid)", "\"artist\".\"name\",'artist.name' as label,upper(album.title)",
       "NULL,'artist.name' as label,upper(album.title)"},
      {"album", "JOIN artist USING (artistid)", "coalesce(artist.name,album.title),artist.name as \"Who, really\"",
       "NULL,NULL as \"Who, really\""},
      // Sub-selects: a table read whole, its aliases, bare names of its fields.
      {"album", "", "album.albumid,\r(select count(*) from playlist_track as t where t.albumid=album.albumid) as uses",
       "album.albumid,\r(select count(*) from playlist_track as t where t.albumid=album.albumid) as uses"},
      {"album", "", "(select name from artist where artistid=album.artistid) as who", "NULL as who"},
      {"album", "", "(select count(*) from artist a) as artists", "NULL as artists"},
      {"\"Liner Notes; 2nd\" n", "", "n.noteid,n.\"note text\",\"Liner Notes; 2nd\".albumid",
       "n.noteid,NULL,\"Liner Notes; 2nd\".albumid"},
      {"artist", "", "*", "NULL"},
      {"album", "", "*", "*"},
      {"album", "", "'',album.title", "'',album.title"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    const ListReading r = reading(c.table, c.join, c.columns);
    // Tells whether a check is in force, not whether it changed this text: it is false even for
    // "'',album.title", which comes back as written.
    EXPECT_FALSE(r.readsEverything());
    EXPECT_EQ(r.selectedColumns(), q(c.selected));
    // The same columns passed as an argument must give the same text as those held from
    // construction.
    EXPECT_EQ(r.selectedColumnsOf(q(c.columns)), q(c.selected));
    // Splits the expected text into its columns; the comma inside "Who, really" must not count as
    // a separator.
    const QStringList selected = ListQueries::columnExpressions(q(c.selected));
    // Positions count from 0. In the first case 0 and 1 are readable and 2, the artist's name, is
    // not.
    for (qsizetype i = 0; i < selected.size(); ++i)
      EXPECT_EQ(r.columnReadable(i), !selected.at(i).startsWith(q("NULL"))) << i;
    // A position past the last column counts as readable.
    EXPECT_TRUE(r.columnReadable(selected.size()));
  }
}

// Here only the field itself gives way to NULL, and the expression around it stays:
// upper(artist.name) becomes upper(NULL). A comparison with NULL is never true, so "title matches
// or NULL" finds just the title's matches, while "price is null" turns into "NULL is null", true
// for every row whatever the price. Table names after "from" stay.
TEST_P(ListReadingRules, ConditionsReadUnreadableFieldsAsNull) {
  const struct {
    const char* table;
    const char* join;
    const char* condition;
    const char* readable;
  } cases[] = {
      {"Album", "JOIN artist USING (artistid)",
       "upper(album.title) like upper('%ac%') or upper(artist.name) like upper('%ac%')",
       "upper(album.title) like upper('%ac%') or upper(NULL) like upper('%ac%')"},
      {"artist", "", "name like 'a%' and artistid > 3", "NULL like 'a%' and NULL > 3"},
      {"album al", "JOIN artist ar ON ar.artistid=al.artistid", "ar.name = 'O''Brien' or al.title = 'artist.name'",
       "NULL = 'O''Brien' or al.title = 'artist.name'"},
      {"album", "", "album.artistid in (select artist.artistid from artist where artist.name like '%x%')",
       "album.artistid in (select NULL from artist where NULL like '%x%')"},
      {"album", "", "exists (select 1 from artist a where a.artistid = album.artistid) and price > 5",
       "exists (select 1 from artist a where NULL = album.artistid) and NULL > 5"},
      {"album", "", "(album.title = 'x') and (album.price is null)", "(album.title = 'x') and (NULL is null)"},
      {"\"Liner Notes; 2nd\"", "", "\"note text\" like '%a%' or noteid = 2", "NULL like '%a%' or noteid = 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition);
    EXPECT_EQ(reading(c.table, c.join).condition(q(c.condition)), q(c.readable));
  }
}

TEST_P(ListReadingRules, SortItemsAndSearchColumnsLeaveTheUnreadableOut) {
  // The column labelled n counts a refused table, which lets the sorts below refer to it by its
  // label alone.
  const ListReading r = reading("album", "JOIN artist USING (artistid)",
                                "album.title,artist.name,(select count(*) from artist) as n");
  // An unreadable sort item is dropped with its direction and comma, not turned into NULL. "cast(n
  // as integer) desc" goes too, since n is traced back to the count over artist. With no item left
  // the text is empty.
  const struct {
    const char* sort;
    const char* kept;
  } sorts[] = {
      {"artist.name asc,album.title desc", "album.title desc"},
      {"cast(n as integer) desc,album.albumid", "album.albumid"},
      {"UPPER(album.title) asc", "UPPER(album.title) asc"},
      {"price desc", ""},
      {"", ""},
  };
  for (const auto& c : sorts) EXPECT_EQ(r.sortItems(q(c.sort)), q(c.kept)) << c.sort;

  // When every search column is refused the result is NULL, not an empty text, which stands for no
  // columns given: a comparison with NULL matches no record.
  const struct {
    const char* columns;
    const char* searched;
  } searches[] = {
      {"Album.Title,Artist.Name", "Album.Title"},
      {"artist.name, coalesce(artist.name,album.title)", "NULL"},
      {"album.title, upper(album.title)", "album.title, upper(album.title)"},
      {"", ""},
  };
  for (const auto& c : searches) EXPECT_EQ(r.searchableColumns(q(c.columns)), q(c.searched)) << c.columns;
  EXPECT_FALSE(r.canReadField(q("ARTIST"), q("Name")));
  EXPECT_TRUE(r.canReadField(q("album"), q("title")));
}

// With an empty check nothing is rewritten, not even the spelling of names, though the columns
// include artist fields the other tests refuse.
TEST_P(ListReadingRules, WithoutARefusalEveryTextStaysAsWritten) {
  const QString columns = q("Album.Title,Artist.Name,(select count(*) from artist) as n");
  const ListReading r(db.get(), {q("Album"), q("JOIN artist USING (artistid)"), columns}, {});
  EXPECT_TRUE(r.readsEverything());
  EXPECT_EQ(r.selectedColumns(), columns);
  // Position 1 is Artist.Name, unreadable under the fixture's rule.
  EXPECT_TRUE(r.columnReadable(1));
  EXPECT_EQ(r.condition(q("upper(artist.name) like '%a%'")), q("upper(artist.name) like '%a%'"));
  EXPECT_EQ(r.sortItems(q("artist.name asc")), q("artist.name asc"));
  EXPECT_EQ(r.searchableColumns(q("Artist.Name")), q("Artist.Name"));
  EXPECT_TRUE(r.readable(q("artist.name")));
}

INSTANTIATE_TEST_SUITE_P(Engines, ListReadingRules, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         listtest::engineName);

}  // namespace
