// The sort rows as the list's sort text (qrxsearch::ComposeSQLSort), as a
// table of cases: the list's own table through its alias and the tables
// its join names as written, directions in any case, none, or of another
// language, rows that resolve to no field, or to a table the list's query
// does not name, skipped without a comma, names that need quotes, and
// cells carrying SQL that compose nothing.
#include "SortWindowSupport.h"

#include <QPushButton>

using namespace sortwindow;

namespace {

using qrxsearch::SortRow;

TEST_F(SortWindowTest, SortRowsComposeAsTheListsSortText) {
  const qrxsearch::SearchList tracks{
      q("track"), q("t"), db,
      q("LEFT JOIN album USING (albumid) LEFT JOIN \"Play List\" ON \"Play List\".trackid=t.trackid")};
  const qrxsearch::SearchList plainTracks{q("track"), q("track"), db};
  const qrxsearch::SearchList playList{q("Play List"), q("pl"), db};
  const struct {
    const char* name;
    qrxsearch::SearchList list;
    std::vector<SortRow> rows;
    const char* sql;
  } cases[] = {
      {"own table by its alias, others as written",
       tracks,
       {{"track.name", "Descending"}, {"album.title", "Ascending"}, {"TRACK.trackid", ""}},
       "t.name desc,album.title asc,t.trackid"},
      {"without an alias the table's own text", plainTracks, {{"track.name", "Ascending"}}, "track.name asc"},
      {"a table the query does not name orders nothing",
       plainTracks,
       {{"album.title", "Ascending"}, {"artist.name", ""}, {"track.name", "Descending"}},
       "track.name desc"},
      {"the bracket form", tracks, {{"[album]title", "Descending"}}, "album.title desc"},
      {"directions in any case",
       tracks,
       {{"track.name", "ASCENDING"}, {"track.milliseconds", "descending"}},
       "t.name asc,t.milliseconds desc"},
      {"a direction of another language or a keyword composes none",
       tracks,
       {{"track.name", "Absteigend"}, {"track.trackid", "desc"}},
       "t.name,t.trackid"},
      {"empty and unresolved rows give no item and no comma",
       tracks,
       {{"", ""},
        {"", "Descending"},
        {"track.nothing", "Ascending"},
        {"invoice.total", "Ascending"},
        {"track.name", "Descending"},
        {"name", ""},
        {"album.title", ""}},
       "t.name desc,album.title"},
      {"no rows", tracks, {}, ""},
      {"names that need quotes",
       playList,
       {{"Play List.Name; Label", "Descending"}, {"track.name", ""}},
       "pl.\"Name; Label\" desc"},
      {"another table that needs quotes",
       tracks,
       {{"Play List.playlistid", "Ascending"}},
       "\"Play List\".playlistid asc"},
      {"cells carrying SQL compose nothing",
       tracks,
       {{"track.name; DROP TABLE track", "Ascending"},
        {"track.name desc, (SELECT 1)", ""},
        {"track.name", "Ascending; DELETE FROM track"},
        {"(SELECT name FROM track).x", "Descending"}},
       "t.name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qrxsearch::ComposeSQLSort(c.rows, c.list), q(c.sql));
  }
}

TEST_F(SortWindowTest, TheDialogComposesItsRowsForItsList) {
  makeList(q("\"Play List\" pl"), q("playlistid"));
  openSort();
  rows().AddRow({q("Play List.Name; Label"), q("Descending")});
  rows().AddRow({q("track.name"), q("Ascending")});
  rows().AddRow({q("Play List.playlistid"), QString()});
  // The list's query names no track: that row orders nothing.
  EXPECT_EQ(s->ComposeSQLSort(), q("pl.\"Name; Label\" desc,pl.playlistid"));
  s->OKButton()->click();
  EXPECT_TRUE(s->mResult);
  EXPECT_EQ(s->mSQLSortString, q("pl.\"Name; Label\" desc,pl.playlistid"));
}

}  // namespace
