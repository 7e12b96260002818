// The SQL pieces of a record list, byte for byte: the worked examples on
// the music-store windows and the edge cases of every branch, as plain
// functions, then through a list whose events a recording window answers.
#include "list/CCQRXList.h"
#include "list/ListQueries.h"
#include "support/Doubles.h"

#include "ListTestSupport.h"

#include <gtest/gtest.h>

namespace {

using listtest::q;

// The artist list window: searchable, a "§§" template, key ArtistId.
ListQueries::Filter artistList() {
  ListQueries::Filter f;
  f.tableText = q("Artist");
  f.canFind = true;
  f.whereClause = q("upper(artist.name) like upper('%§§%')");
  f.primaryKey = q("ArtistId");
  return f;
}

// The artist page's album list: included, not searchable.
ListQueries::Filter albumsOfArtist() {
  ListQueries::Filter f;
  f.tableText = q("Album");
  f.fatherField = q("Artist.ArtistId");
  f.sonField = q("Album.ArtistId");
  f.primaryKey = q("AlbumId");
  return f;
}

QString where(ListQueries::Filter f, const ListQueries::Hooks& hooks = {}) {
  return ListQueries::whereClause(f, hooks);
}

// ------------------------------------------------------------ worked examples

TEST(ListQueries, ArtistListWindow) {
  ListQueries::Filter f = artistList();
  EXPECT_EQ(where(f), QString());
  EXPECT_EQ(ListQueries::sortClause({q("Artist"), QString(), {q("ArtistId")}, false}, false),
            q(" order by Artist.ArtistId"));
  EXPECT_EQ(ListQueries::limitClause(20, 0), q(" limit 20 offset 0"));

  f.whereParameters = q("queen");
  EXPECT_EQ(where(f), q(" where upper(artist.name) like upper('%queen%')"));
  f.whereParameters = q("12");
  EXPECT_EQ(where(f), q(" where upper(artist.name) like upper('%12%') or Artist.ArtistId=12"));

  f.whereParameters.clear();
  f.whereRowIDClause = q("Artist.ArtistId in (3,7)");
  EXPECT_EQ(where(f), q(" where Artist.ArtistId in (3,7)"));
  f.whereParameters = q("queen");
  EXPECT_EQ(where(f), q(" where (upper(artist.name) like upper('%queen%')) and Artist.ArtistId in (3,7)"));
}

TEST(ListQueries, AlbumListOfTheArtistPage) {
  ListQueries::Filter f = albumsOfArtist();
  f.fatherValue = q("5");
  EXPECT_EQ(ListQueries::joinClause(q("JOIN artist USING (artistid)")) + ListQueries::whereClause(f, {}),
            q(" JOIN artist USING (artistid) where Album.ArtistId='5'"));

  f.fatherValue.clear();
  EXPECT_EQ(ListQueries::joinClause(q("JOIN artist USING (artistid)")) + ListQueries::whereClause(f, {}),
            q(" JOIN artist USING (artistid) where Album.ArtistId='0'"));
  EXPECT_EQ(f.fatherValue, q("0"));
}

TEST(ListQueries, InvoiceListWindow) {
  EXPECT_EQ(ListQueries::sortClause({q("Invoice"), q("invoice.invoicedate desc"), {q("InvoiceId")}, false}, false),
            q(" order by invoice.invoicedate desc,Invoice.InvoiceId"));
  ListQueries::Filter f;
  f.tableText = q("Invoice");
  f.canFind = true;
  f.primaryKey = q("InvoiceId");
  f.whereClause = q("(upper(billingcity) like upper('%§§%') or upper(billingstate) like upper('%§§%') or "
                    "upper(billingcountry) like upper('%§§%') or upper(billingaddress) like upper('%§§%') or "
                    "upper(billingpostalcode) like upper('%§§%'))");
  f.whereParameters = q("Oslo");
  EXPECT_EQ(where(f), q(" where (upper(billingcity) like upper('%Oslo%') or upper(billingstate) like upper('%Oslo%') "
                        "or upper(billingcountry) like upper('%Oslo%') or upper(billingaddress) like "
                        "upper('%Oslo%') or upper(billingpostalcode) like upper('%Oslo%'))"));
}

TEST(ListQueries, PlaylistListWindow) {
  EXPECT_EQ(ListQueries::sortClause({q("Playlist tPL"), QString(), {q("PlaylistId")}, false}, false),
            q(" order by tPL.PlaylistId"));
  const ListQueries::Sort byName{q("Playlist tPL"), q("tPL.Name desc"), {q("PlaylistId")}, false};
  EXPECT_EQ(ListQueries::sortClause(byName, false), q(" order by tPL.Name desc,tPL.PlaylistId"));
  EXPECT_EQ(ListQueries::sortClause(byName, true), q(" order by Playlist.Name desc,Playlist.PlaylistId"));
  EXPECT_EQ(ListQueries::columnFieldsWithPipes(
                q("tPL.PlaylistId,tPL.Name,\r(select count(*) from PlaylistTrack as tPLT where "
                  "tPLT.PlaylistId=tPL.PlaylistId) as nbtracks")),
            q("tPL.PlaylistId|tPL.Name|\r(select count(*) from PlaylistTrack as tPLT where "
              "tPLT.PlaylistId=tPL.PlaylistId) as nbtracks"));
}

TEST(ListQueries, AnAliasInsideASortExpressionIsWrittenAsItsExpression) {
  // PostgreSQL takes an output alias in ORDER BY only as a whole item, and
  // no engine sees one in a window's ordering or a query without columns.
  const QString columns = q("tPL.PlaylistId,tPL.Name,\r(select count(*) from PlaylistTrack as tPLT where "
                            "tPLT.PlaylistId=tPL.PlaylistId) as nbtracks,length(tPL.Name) AS \"Name Size\"");
  const QString count = q("(select count(*) from PlaylistTrack as tPLT where tPLT.PlaylistId=tPL.PlaylistId)");
  const struct {
    const char* sort;
    QString expected;
  } cases[] = {
      {"cast(nbtracks as integer) asc", q("cast(") + count + q(" as integer) asc")},
      {"CAST(NbTracks AS INTEGER) desc", q("CAST(") + count + q(" AS INTEGER) desc")},  // names fold
      {"nbtracks desc", q("nbtracks desc")},                                            // the alias alone
      {"nbtracks", q("nbtracks")},
      {"tPL.Name asc,nbtracks+1 desc", q("tPL.Name asc,") + count + q("+1 desc")},
      {"upper(tPL.nbtracks) asc", q("upper(tPL.nbtracks) asc")},  // a column of a table
      {"coalesce(x, 'nbtracks') asc", q("coalesce(x, 'nbtracks') asc")},
      {"-\"Name Size\" asc", q("-(length(tPL.Name)) asc")},
      {"nbtracks2 asc", q("nbtracks2 asc")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sort);
    ListQueries::Sort sort{q("Playlist tPL"), q(c.sort), {q("PlaylistId")}, false, columns};
    EXPECT_EQ(ListQueries::sortClause(sort, false), q(" order by ") + c.expected + q(",tPL.PlaylistId"));
  }
}

// The tables a join text makes known under their own names, which a
// search may name; one joined under an alias is known by the alias only.
TEST(ListQueries, TablesAJoinBringsInByName) {
  const struct {
    const char* join;
    QStringList tables;
  } cases[] = {
      {"", {}},
      {"JOIN album USING (albumid) JOIN artist USING (artistid) JOIN genre USING (genreid)",
       {"album", "artist", "genre"}},
      {"LEFT JOIN \"Music Genre\" ON \"Music Genre\".genreid = al.genreid", {"Music Genre"}},
      {"INNER JOIN Track USING (TrackId)\rINNER JOIN MediaType USING(MediaTypeId)\r\nleft outer join Genre",
       {"Track", "MediaType", "Genre"}},
      {"JOIN employee boss ON boss.EmployeeId=e.ReportsTo", {}},
      {"JOIN employee AS boss ON boss.EmployeeId=e.ReportsTo JOIN customer ON 1=1", {"customer"}},
      {"JOIN \"Sales; Rep\" \"s r\" ON 1=1", {}},
      {"CROSS JOIN public.invoice, x", {"invoice"}},
      {"JOIN (SELECT 1) sub ON 1=1 JOIN \"a \"\"b\"\"\"", {"a \"b\""}},
      {"join", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.join);
    EXPECT_EQ(ListQueries::tablesJoinedByName(QString::fromUtf8(c.join)), c.tables);
  }
}

// Every rule that needs a join's parts reads them here: its table, alias
// and qualifier, and its condition when it is one USING column or one
// equality of two columns; a JOIN inside parentheses is part of its
// neighbour.
TEST(ListQueries, AJoinTextReadAsItsJoins) {
  struct Expected {
    const char* table;
    const char* alias;
    const char* qualifier;
    const char* condition;  // "using c", "a.b=c.d" (model names), "" for another
  };
  const struct {
    const char* join;
    bool begins;
    std::vector<Expected> joins;
  } cases[] = {
      {"JOIN album USING (albumid)", true, {{"album", "", "album", "using albumid"}}},
      {"left outer JOIN \"Music Genre\" g ON g.\"Genre Id\" = al.genreid\rJOIN x USING (a, b)",
       true,
       {{"Music Genre", "g", "g", "g.Genre Id=al.genreid"}, {"x", "", "x", ""}}},
      {"JOIN public.invoice AS inv ON inv.id=customer.invoiceid AND 1=1", true, {{"invoice", "inv", "inv", ""}}},
      {"JOIN (SELECT a FROM b JOIN c ON 1=1) sub ON sub.a = t.a", true, {{"", "sub", "sub", "sub.a=t.a"}}},
      {"JOIN \"Bin; \"\"B\"\"\" ON \"Bin; \"\"B\"\"\".id=t.binid",
       true,
       {{"Bin; \"B\"", "", "\"Bin; \"\"B\"\"\"", "Bin; \"B\".id=t.binid"}}},
      {"WHERE 'join x' = y", false, {}},
      {"x JOIN y ON y.a = x.a", false, {{"y", "", "y", "y.a=x.a"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.join);
    const ListQueries::Joins read = ListQueries::joins(QString::fromUtf8(c.join));
    EXPECT_EQ(read.begins, c.begins);
    ASSERT_EQ(read.joins.size(), c.joins.size());
    for (size_t i = 0; i < c.joins.size(); ++i) {
      const ListQueries::Join& join = read.joins[i];
      EXPECT_EQ(join.table, QString::fromUtf8(c.joins[i].table));
      EXPECT_EQ(join.alias, QString::fromUtf8(c.joins[i].alias));
      EXPECT_EQ(join.qualifier, QString::fromUtf8(c.joins[i].qualifier));
      QString condition;
      if (join.usingColumn) condition = q("using ") + join.usingColumn->column;
      const auto side = [](const ListQueries::JoinColumn& s) {
        return s.table.isEmpty() ? s.column : s.table + u'.' + s.column;
      };
      if (join.equality) condition = side(join.equality->first) + u'=' + side(join.equality->second);
      EXPECT_EQ(condition, QString::fromUtf8(c.joins[i].condition));
    }
  }
}

// The tables a list's text names, which its following of other windows'
// writes goes by: the FROM and JOIN tables of sub-selects and the
// qualifiers of columns, never a name in a literal or part of a word.
TEST(ListQueries, TheTablesATextNames) {
  const struct {
    const char* text;
    QStringList tables;
  } cases[] = {
      {"playlist.name,(select count(*) from playlist_track pt where pt.playlistid=playlist.playlistid) as n",
       {"playlist", "playlist_track", "pt"}},
      {"name like '%artist%' or upper(title)='ALBUM'", {}},
      {"exists (select 1 from \"Bin; \"\"B\"\"\" b, public.shelf as s where b.id=1)", {"Bin; \"B\"", "shelf", "b"}},
      {"LEFT JOIN genre USING (genreid)", {"genre"}},
      {"artistid in (select artistid from artist_of_the_month)", {"artist_of_the_month"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ListQueries::tablesNamed(QString::fromUtf8(c.text)), c.tables);
  }
}

TEST(ListQueries, OutputColumnsAndTheirAliases) {
  const struct {
    const char* column;
    const char* expression;
    const char* alias;
  } cases[] = {
      {"\r(select count(*) from t as u) as n", "(select count(*) from t as u)", "n"},
      {"a.b AS \"Nb Tracks\"", "a.b", "\"Nb Tracks\""},
      {"cast(a as integer)", "cast(a as integer)", ""},
      {"a as", "a as", ""},
      {"a as b c", "a as b c", ""},
      {"\"x as y\"", "\"x as y\"", ""},
      {"'a as b'", "'a as b'", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    const ListQueries::OutputColumn out = ListQueries::outputColumn(q(c.column));
    EXPECT_EQ(out.expression, q(c.expression));
    EXPECT_EQ(out.alias, q(c.alias));
  }
}

TEST(ListQueries, ManualOrderOfAnIncludedList) {
  EXPECT_EQ(ListQueries::sortClause({q("Track"), QString(), {q("TrackId")}, true}, false),
            q(" order by __list_order asc,Track.TrackId asc"));
  EXPECT_EQ(ListQueries::sortClause({q("Track"), q("Track.Name desc"), {q("TrackId")}, true}, false),
            q(" order by __list_order asc,Track.Name desc,Track.TrackId"));
}

// ------------------------------------------------------------ sort edge cases

TEST(ListQueries, SortItemsOfOtherTablesKeepTheirPlace) {
  const ListQueries::Sort sort{q("Playlist tPL"),
                               q("tPL.Name,Track.Name asc,length(tPL.Name) desc,TPL.PlaylistId asc"),
                               {q("PlaylistId")},
                               false};
  EXPECT_EQ(ListQueries::sortClause(sort, true),
            q(" order by Playlist.Name ,Track.Name asc,length(tPL.Name) desc,Playlist.PlaylistId asc,"
              "Playlist.PlaylistId"));
  EXPECT_EQ(ListQueries::sortClause(sort, false),
            q(" order by tPL.Name,Track.Name asc,length(tPL.Name) desc,TPL.PlaylistId asc,tPL.PlaylistId"));
}

TEST(ListQueries, WithoutAKeyThereIsNoTieBreak) {
  EXPECT_EQ(ListQueries::sortClause({q("Album"), QString(), {}, false}, false), QString());
  EXPECT_EQ(ListQueries::sortClause({q("Album"), q("Album.Title"), {}, false}, false), q(" order by Album.Title"));
  EXPECT_EQ(ListQueries::sortClause({q("Album"), QString(), {}, true}, false), q(" order by __list_order asc"));
  // A key of two columns breaks ties by both, in the key's order.
  EXPECT_EQ(ListQueries::sortClause({q("pairs p"), q("p.label"), {q("a"), q("\"b c\"")}, false}, false),
            q(" order by p.label,p.a,p.\"b c\""));
}

// ------------------------------------------------------------ where branches

TEST(ListQueries, IncludedListBranches) {
  struct Case {
    const char* name;
    const char* son;
    bool canFind;
    const char* whereClause;
    const char* parameters;
    const char* rowIDs;
    const char* expected;
  };
  const Case cases[] = {
      {"father only", "Album.ArtistId", false, "", "", "", " where Album.ArtistId='5'"},
      {"fixed condition, not searchable", "Album.ArtistId", false, "Album.Title<>''", "", "",
       " where Album.ArtistId='5' and (Album.Title<>'')"},
      {"template waiting for a text", "Album.ArtistId", true, "Album.Title like '%§§%'", "", "",
       " where Album.ArtistId='5'"},
      {"template with a text", "Album.ArtistId", true, "Album.Title like '%§§%'", "x", "",
       " where Album.ArtistId='5' AND (Album.Title like '%x%')"},
      {"fixed condition, searchable", "Album.ArtistId", true, "Album.Title<>''", "", "",
       " where Album.ArtistId='5' AND (Album.Title<>'')"},
      {"no template, a number", "Album.ArtistId", true, "", "7", "", " where Album.ArtistId='5' AND (Album.AlbumId=7)"},
      {"row ids", "Album.ArtistId", false, "", "", "Album.AlbumId in (1,2)",
       " where Album.ArtistId='5' AND (Album.AlbumId in (1,2))"},
      {"no son field: search", "", true, "Album.Title like '%§§%'", "x", "", " WHERE (Album.Title like '%x%')"},
      {"no son field: fixed condition", "", false, "Album.Title<>''", "", "", " WHERE (Album.Title<>'')"},
      {"no son field: restriction", "", false, "", "", "Album.AlbumId in (1)", " WHERE (Album.AlbumId in (1))"},
      {"no son field: search and restriction", "", true, "Album.Title like '%§§%'", "x", "Album.AlbumId in (1)",
       " WHERE (Album.Title like '%x%') AND (Album.AlbumId in (1))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListQueries::Filter f = albumsOfArtist();
    f.sonField = q(c.son);
    f.fatherValue = q("5");
    f.canFind = c.canFind;
    f.whereClause = q(c.whereClause);
    f.whereParameters = q(c.parameters);
    f.whereRowIDClause = q(c.rowIDs);
    EXPECT_EQ(where(f), q(c.expected));
  }
}

TEST(ListQueries, TheFatherValueIsALiteralWhateverItHolds) {
  ListQueries::Filter f = albumsOfArtist();
  f.fatherValue = q("O'Brien");
  EXPECT_EQ(where(f), q(" where Album.ArtistId='O''Brien'"));
  f.sonField = q("Album.ArtistId a.ArtistId");  // the alias form is what the clause names
  f.fatherValue = q("12");
  EXPECT_EQ(where(f), q(" where a.ArtistId='12'"));
}

TEST(ListQueries, NonIncludedSearchableBranches) {
  struct Case {
    const char* name;
    const char* whereClause;
    const char* parameters;
    const char* rowIDs;
    const char* permanent;
    const char* expected;
  };
  const Case cases[] = {
      {"template waiting, restriction", "name like '%§§%'", "", "Artist.ArtistId in (3)", "",
       " where Artist.ArtistId in (3)"},
      {"fixed condition", "rating>2", "", "", "", " where rating>2"},
      {"fixed condition and restriction", "rating>2", "", "Artist.ArtistId in (3)", "",
       " where (rating>2) and Artist.ArtistId in (3)"},
      {"no template, no text", "", "", "", "", ""},
      {"no template, a number", "", "12", "", "", " where Artist.ArtistId=12"},
      {"no template, a word", "", "queen", "", "", ""},
      {"no template, restriction wins", "", "12", "Artist.ArtistId in (3)", "", " where Artist.ArtistId in (3)"},
      {"search and permanent", "name like '%§§%' or name like '§§%'", "x", "", "archived=0",
       " where (name like '%x%' or name like 'x%') and (archived=0)"},
      {"fixed condition and permanent", "rating>2 or rating<0", "", "", "archived=0",
       " where (rating>2 or rating<0) and (archived=0)"},
      {"permanent alone", "name like '%§§%'", "", "", "archived=0", " where archived=0"},
      {"restriction and permanent", "name like '%§§%'", "", "Artist.ArtistId in (3)", "archived=0",
       " where Artist.ArtistId in (3) and (archived=0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListQueries::Filter f = artistList();
    f.whereClause = q(c.whereClause);
    f.whereParameters = q(c.parameters);
    f.whereRowIDClause = q(c.rowIDs);
    f.permanentWhereClause = q(c.permanent);
    EXPECT_EQ(where(f), q(c.expected));
  }
}

// Its search text is never applied; the rows it was restricted to (by a
// switch from a related table, a set) are.
TEST(ListQueries, AListThatNeitherSearchesNorIsIncludedSendsItsRowRestrictionAndThePermanentCondition) {
  ListQueries::Filter f = artistList();
  f.canFind = false;
  f.whereParameters = q("queen");
  EXPECT_EQ(where(f), QString());
  f.permanentWhereClause = q("archived=0");
  EXPECT_EQ(where(f), q(" where archived=0"));
  f.whereRowIDClause = q("Artist.ArtistId in (3)");
  EXPECT_EQ(where(f), q(" where Artist.ArtistId in (3) and (archived=0)"));
  f.permanentWhereClause.clear();
  EXPECT_EQ(where(f), q(" where Artist.ArtistId in (3)"));
}

TEST(ListQueries, ATermTheCallerAppendsPutsTheConditionInParentheses) {
  ListQueries::Filter f = artistList();
  f.whereParameters = q("12");
  EXPECT_EQ(ListQueries::whereClause(f, {}, true),
            q(" where (upper(artist.name) like upper('%12%') or Artist.ArtistId=12)"));
  f.whereParameters.clear();
  f.canFind = false;
  f.permanentWhereClause = q("a=1 or b=2");
  EXPECT_EQ(ListQueries::whereClause(f, {}, true), q(" where (a=1 or b=2)"));
}

TEST(ListQueries, PermanentConditionReplacedByTheOwner) {
  QStringList asked;
  ListQueries::Hooks hooks;
  hooks.replacePermanent = [&asked](const QString& clause) {
    asked << clause;
    return q("owner_id=4");
  };
  ListQueries::Filter f = artistList();
  f.permanentWhereClause = q("owner=[user]");
  EXPECT_EQ(where(f, hooks), q(" where owner_id=4"));
  f.whereParameters = q("queen");
  EXPECT_EQ(where(f, hooks), q(" where (upper(artist.name) like upper('%queen%')) and (owner_id=4)"));
  EXPECT_EQ(asked, QStringList({q("owner=[user]"), q("owner=[user]")}));

  // A REGEX clause is the list's own; a clause without both brackets too.
  asked.clear();
  f.whereParameters.clear();
  f.permanentWhereClause = q("name REGEX '[a-z]'");
  EXPECT_EQ(where(f, hooks), q(" where name REGEX '[a-z]'"));
  f.permanentWhereClause = q("name regex '[a-z]'");
  EXPECT_EQ(where(f, hooks), q(" where name regex '[a-z]'"));
  f.permanentWhereClause = q("code='[x'");
  EXPECT_EQ(where(f, hooks), q(" where code='[x'"));
  EXPECT_TRUE(asked.isEmpty());

  // An owner that gives nothing leaves the clause as written.
  f.permanentWhereClause = q("owner=[user]");
  EXPECT_EQ(where(f, {}), q(" where owner=[user]"));
  hooks.replacePermanent = [](const QString&) { return QString(); };
  EXPECT_EQ(where(f, hooks), q(" where owner=[user]"));
}

// ------------------------------------------------------------ search condition

// "§i§", "§d§" and "§dt§" take the search text as the reader of typed
// values reads it in the user's locale, in its plain form; "-10" where it
// reads as no such value.
TEST(ListQueries, PlaceholdersOfNumbersAndDates) {
  struct Case {
    const char* locale;
    const char* whereClause;
    const char* parameters;
    const char* expected;
  };
  const Case cases[] = {
      {"C", "§i§=id", "12", "12=id or Artist.ArtistId=12"},
      {"C", "§i§=id", "12.5", "-10=id"},
      {"C", "§i§=id", "abc", "-10=id"},
      {"C", "§i§=id", "012", "12=id or Artist.ArtistId=12"},
      {"C", "§I§=id", "7", "7=id or Artist.ArtistId=7"},  // placeholders ignore case
      {"C", "§i§=id", "1,000", "1000=id"},
      {"de_DE", "§i§=id", "1.000", "1000=id"},
      {"C", "price=§d§", "1.5", "price=1.5"},
      {"C", "price=§d§", "-1,000.00", "price=-1000"},
      {"de_DE", "price=§d§", "10,5", "price=10.5"},
      {"de_DE", "price=§d§", "-1.000,25", "price=-1000.25"},
      {"C", "price=§d§", "3", "price=3 or Artist.ArtistId=3"},
      {"C", "price=§d§", "x", "price=-10"},
      {"C", "price=§d§", "1 or 1=1", "price=-10"},
      {"C", "born='§dt§'", "2020-03-07", "born='2020-03-07'"},
      {"de_DE", "born = '§dt§'", "7.3.20", "born = '2020-03-07'"},
      {"C", "name like '§§%' and §i§>0", "4", "name like '4%' and 4>0 or Artist.ArtistId=4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.whereClause + " / " + c.parameters);
    ListQueries::Filter f = artistList();
    f.locale = QLocale(QString::fromLatin1(c.locale));
    f.whereClause = q(c.whereClause);
    f.whereParameters = q(c.parameters);
    EXPECT_EQ(ListQueries::searchCondition(f, {}), q(c.expected));
  }
}

// A template that takes the text only as numbers or dates refuses one its
// columns cannot read, naming the column the template compares it with
// (the hook's, else as written) and the text as typed.
TEST(ListQueries, ATextNoTypedPlaceholderReadsIsRefusedBeforeAnySearch) {
  ListQueries::Hooks hooks;
  QStringList operands;
  hooks.typedColumn = [&operands](const QString& operand) -> std::optional<TypedValues::Column> {
    operands << operand;
    if (operand.compare(q("invoice.Total"), Qt::CaseInsensitive) != 0) return std::nullopt;
    TypedValues::Column total;
    total.name = q("Total");
    total.kind = TypedValues::Kind::Amount;
    total.scale = 2;
    return total;
  };
  ListQueries::Filter f = artistList();
  f.whereClause = q("invoice.Total >= §d§");
  f.whereParameters = q("1,000.00");
  EXPECT_FALSE(ListQueries::unreadableSearchText(f, hooks, f.whereParameters));
  EXPECT_EQ(ListQueries::searchCondition(f, hooks), q("invoice.Total >= 1000"));
  f.locale = QLocale(QStringLiteral("de_DE"));
  f.whereParameters = q("10,555");
  EXPECT_EQ(ListQueries::searchCondition(f, hooks), q("invoice.Total >= 10.56"));  // rounded as a page rounds
  f.whereParameters = q("ten");
  std::optional<TypedValues::Refusal> refusal = ListQueries::unreadableSearchText(f, hooks, q("ten"));
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->field, q("Total"));
  EXPECT_EQ(refusal->text, q("ten"));
  // An operand the hook does not know names the column as written.
  f.whereClause = q("§i§ = artist.\"Year Born\"");
  refusal = ListQueries::unreadableSearchText(f, hooks, q("ten"));
  ASSERT_TRUE(refusal);
  EXPECT_EQ(operands.last(), q("artist.\"Year Born\""));
  EXPECT_EQ(refusal->field, q("Year Born"));
  EXPECT_TRUE(refusal->message().contains(q("\"ten\""))) << refusal->message().toStdString();
  // A template that also searches the text takes any text.
  f.whereClause = q("name like '%§§%' or id=§i§");
  EXPECT_FALSE(ListQueries::unreadableSearchText(f, hooks, q("ten")));
  EXPECT_EQ(ListQueries::searchCondition(f, hooks), q("name like '%ten%' or id=-10"));
}

// The search text stands in a LIKE pattern as a pattern of the engine: on
// PostgreSQL (and MariaDB) its backslash is doubled there, and only there;
// SQLite's LIKE has no escape character.
TEST(ListQueries, TheSearchTextInALikePatternIsAPatternOfTheEngine) {
  struct Case {
    const char* whereClause;
    const char* postgres;
  };
  const Case cases[] = {
      {"upper(artist.name) like upper('%§§%')", "upper(artist.name) like upper('%AC\\\\DC%')"},
      {"name LIKE '§§%' or name ILIKE ( lower ('%§§'))", "name LIKE 'AC\\\\DC%' or name ILIKE ( lower ('%AC\\\\DC'))"},
      {"name like ('%§§%')", "name like ('%AC\\\\DC%')"},
      {"name like 'it''s §§'", "name like 'it''s AC\\\\DC'"},
      // Compared, or in no literal: the text as the find stored it.
      {"name='§§'", "name='AC\\DC'"},
      {"upper(name) = upper('§§') and note like 'x'", "upper(name) = upper('AC\\DC') and note like 'x'"},
      {"\"like\" = '§§'", "\"like\" = 'AC\\DC'"},
      {"f('§§', name like 'x')", "f('AC\\DC', name like 'x')"},
      {"liked('§§')", "liked('AC\\DC')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.whereClause);
    ListQueries::Filter f = artistList();
    f.whereClause = q(c.whereClause);
    f.whereParameters = q("AC\\DC");
    f.engine = QRXDatabaseModule::dbSQLite;
    EXPECT_EQ(ListQueries::searchCondition(f, {}), f.whereClause.replace(q("§§"), q("AC\\DC")));
    f.whereClause = q(c.whereClause);
    f.engine = QRXDatabaseModule::dbPostgreSQL;
    EXPECT_EQ(ListQueries::searchCondition(f, {}), q(c.postgres));
  }
}

TEST(ListQueries, TheKeyTestTakesOnlyAWholeNumber) {
  const char* notWhole[] = {"1.5", "1,5", "1e3", " 12", "12 ", "+", "-", "1 or 1=1", "99999999999999999999"};
  for (const char* text : notWhole) {
    SCOPED_TRACE(text);
    ListQueries::Filter f = artistList();
    f.whereClause = q("name='§§'");
    f.whereParameters = q(text);
    EXPECT_EQ(ListQueries::searchCondition(f, {}), q("name='") + q(text) + q("'"));
  }
  ListQueries::Filter f = artistList();
  f.whereClause = q("name='§§'");
  f.whereParameters = q("-4");
  EXPECT_EQ(ListQueries::searchCondition(f, {}), q("name='-4' or Artist.ArtistId=-4"));
  f.whereParameters = q("+4");
  EXPECT_EQ(ListQueries::searchCondition(f, {}), q("name='+4' or Artist.ArtistId=4"));
  f.primaryKey.clear();  // no key: no key test
  EXPECT_EQ(ListQueries::searchCondition(f, {}), q("name='+4'"));
}

TEST(ListQueries, ConditionsOfTheSearchFieldAndTheOwner) {
  ListQueries::Filter f = artistList();
  f.whereParameters = q("queen");
  QStringList asked;
  ListQueries::Hooks hooks;
  hooks.searchField = [&asked](const QString& w, const QString& p) {
    asked << q("field ") + w + q(" / ") + p;
    return q("name like 'q%'");
  };
  hooks.ownerCondition = [&asked](const QString& w, const QString& p) {
    asked << q("owner ") + w + q(" / ") + p;
    return q("rating>2");
  };
  EXPECT_EQ(ListQueries::searchCondition(f, hooks), q("(name like 'q%') and (rating>2)"));
  EXPECT_EQ(asked, QStringList({q("field upper(artist.name) like upper('%§§%') / queen"),
                                q("owner upper(artist.name) like upper('%§§%') / queen")}));

  hooks.ownerCondition = nullptr;
  EXPECT_EQ(ListQueries::searchCondition(f, hooks), q("name like 'q%'"));
  // A composed condition that holds "§§" is filled like the template.
  hooks.searchField = [](const QString&, const QString&) { return q("name like '§§%'"); };
  EXPECT_EQ(ListQueries::searchCondition(f, hooks), q("name like 'queen%'"));
  // No text, no composed condition: nothing.
  f.whereParameters.clear();
  hooks.searchField = [](const QString&, const QString&) { return QString(); };
  EXPECT_EQ(ListQueries::searchCondition(f, hooks), QString());
  // The owner alone supplies a condition without a search text.
  hooks.ownerCondition = [](const QString&, const QString&) { return q("rating>2"); };
  EXPECT_EQ(ListQueries::searchCondition(f, hooks), q("rating>2"));
}

TEST(ListQueries, TheFindDialogsConditionIsUsedAsItStands) {
  ListQueries::Filter f = artistList();
  f.whereClause = q("artist.name = '12' or artist.rating>§i§");
  f.whereClauseIsComposed = true;
  f.whereParameters = q("12");  // left from an earlier simple search
  EXPECT_EQ(ListQueries::searchCondition(f, {}), q("artist.name = '12' or artist.rating>§i§"));
  EXPECT_EQ(where(f), q(" where artist.name = '12' or artist.rating>§i§"));
  f.whereParameters.clear();
  EXPECT_EQ(where(f), q(" where artist.name = '12' or artist.rating>§i§"));
}

TEST(ListQueries, CommasThatSeparateColumns) {
  EXPECT_EQ(ListQueries::columnFieldsWithPipes(q("t.x,coalesce(t.a,t.b) as c")), q("t.x|coalesce(t.a,t.b) as c"));
  EXPECT_EQ(ListQueries::columnFieldsWithPipes(q("f(a,(b))")), q("f(a|(b))"));
  EXPECT_EQ(ListQueries::columnFieldsWithPipes(q("a,b,,c")), q("a|b||c"));
  EXPECT_EQ(ListQueries::columnFieldsWithPipes(QString()), QString());
  // Commas and parentheses inside quoted names and literals count for nothing.
  EXPECT_EQ(ListQueries::columnFieldsWithPipes(q("\"Unit, Price\",\"a(b\",x")), q("\"Unit, Price\"|\"a(b\"|x"));
  EXPECT_EQ(ListQueries::columnFieldsWithPipes(q("coalesce(\"a,b\",'x,('),y")), q("coalesce(\"a,b\",'x,(')|y"));
  EXPECT_EQ(ListQueries::columnExpressions(q("\"a|b\",c")), (QStringList{q("\"a|b\""), q("c")}));
  EXPECT_EQ(ListQueries::joinClause(QString()), QString());
}

// ------------------------------------------------------------ through the list

class QueryOwner : public CCQRXListOwner {
public:
  QStringList events;
  QString composed;
  QString replacement;
  QString ComposeSQLSearch(CCQRXList&, const QString& w, const QString& p) override {
    events << q("ComposeSQLSearch ") + w + q(" / ") + p;
    return composed;
  }
  QString ReplacePermanentWhereClause(CCQRXList&, const QString& clause) override {
    events << q("ReplacePermanentWhereClause ") + clause;
    return replacement;
  }
};

class SearchField : public QWidget, public CCQRXListSearchField {
public:
  QString ComposeSQLSearch(const QString&, const QString&) override { return q("name like 'ab%'"); }
};

TEST(ListQueriesOfAList, TheListRaisesItsEventsAndKeepsTheFatherValue) {
  QueryOwner owner;
  CCQRXList list;
  list.setListOwner(&owner);
  list.mTableName = q("Artist");
  list.mCanFind = true;
  list.mWhereClause = q("upper(artist.name) like upper('%§§%')");
  list.mWhereParameters = q("queen");
  list.mPrimaryKeyFieldForTable = q("ArtistId");
  list.mPermanentWHereClause = q("owner=[user]");
  owner.replacement = q("owner_id=4");
  list.mJoinClause = q("JOIN x USING (id)");
  EXPECT_EQ(list.SQLBuildJoinAndWhereClause(),
            q(" JOIN x USING (id) where (upper(artist.name) like upper('%queen%')) and (owner_id=4)"));
  EXPECT_EQ(owner.events, QStringList({q("ComposeSQLSearch upper(artist.name) like upper('%§§%') / queen"),
                                       q("ReplacePermanentWhereClause owner=[user]")}));

  SearchField field;
  list.mAssociatedSearchField = &field;
  owner.composed = q("rating>2");
  EXPECT_EQ(list.SQLReplaceMWhereClause(), q("(name like 'ab%') and (rating>2)"));

  CCQRXList albums;
  albums.mTableName = q("Album");
  albums.mFatherFieldName = q("Artist.ArtistId");
  albums.mSonFieldName = q("Album.ArtistId");
  albums.mJoinClause = q("JOIN artist USING (artistid)");
  EXPECT_EQ(albums.SQLBuildJoinAndWhereClause(), q(" JOIN artist USING (artistid) where Album.ArtistId='0'"));
  EXPECT_EQ(albums.mFatherValue, q("0"));
  albums.SetFatherValue(q("5"));  // no redraw; the next clause uses it
  EXPECT_EQ(albums.SQLBuildWhereClause(), q(" where Album.ArtistId='5'"));
}

// A list reads its search text in the desktop's locale.
TEST(ListQueriesOfAList, ADateTemplateTakesTheDateReadInTheUsersLocale) {
  CCQRXList list;
  list.mTableName = q("Artist");
  list.mCanFind = true;
  list.mWhereClause = q("born='§dt§'");
  list.mWhereParameters = q("3/7/20");  // en_US: month first
  EXPECT_EQ(list.SQLBuildWhereClause(), q(" where born='2020-03-07'"));
  list.mWhereParameters = q("x");
  EXPECT_EQ(list.SQLBuildWhereClause(), q(" where born='-10'"));
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty());
}

TEST(ListQueriesOfAList, SortAndColumnsOfAList) {
  CCQRXList list;
  list.mTableName = q("Playlist as tPL");
  list.mPrimaryKeyFieldForTable = q("PlaylistId");
  list.mRecordNames = RecordNames::byColumn(5, q("PlaylistId"));
  list.mSortClause = q("tPL.Name desc");
  EXPECT_EQ(list.SQLBuildSortClause(false), q(" order by tPL.Name desc,tPL.PlaylistId"));
  EXPECT_EQ(list.SQLBuildSortClause(true), q(" order by Playlist.Name desc,Playlist.PlaylistId"));
  list.mColumnFields = q("tPL.PlaylistId,tPL.Name,(select count(*) from PlaylistTrack) as n");
  list.ReplaceColumnFieldsCommasWithPipes();
  EXPECT_EQ(list.replacedColumnFields, q("tPL.PlaylistId|tPL.Name|(select count(*) from PlaylistTrack) as n"));
}

}  // namespace
