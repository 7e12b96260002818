// The naming rules and link kinds of a record list's configuration, as
// plain functions and through the list's accessors.
#include "list/CCQRXList.h"
#include "list/ListNaming.h"

#include "ListTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks how a list's table text and field texts are split into real and alias names, and how the
// four texts of a link decide its kind. The ListNaming functions work on plain strings, so their
// tests need no database or window; most run through a table of inputs and expected results, each
// traced by its input or name. The last test sets the same kinds of text on a CCQRXList and
// expects its accessors to agree, then changes one of them to show that the answers follow the
// current configuration.
struct TableCase {
  const char* tableText;
  const char* real;
  const char* alias;
};

// The text is cut at single blanks outside quotes. The first word is the real name; the second is
// the alias, unless it is "as" in either case, when the third is. An empty alias falls back to the
// first word: "Playlist AS tPL" gives tPL, while "Playlist as" gives Playlist.
TEST(ListNaming, RealAndAliasTableNames) {
  const TableCase cases[] = {
      {"Album", "Album", "Album"},
      {"Playlist tPL", "Playlist", "tPL"},
      {"Playlist as tPL", "Playlist", "tPL"},
      {"Playlist AS tPL", "Playlist", "tPL"},
      {"Playlist as", "Playlist", "Playlist"},    // the third word is empty
      {"Playlist  tPL", "Playlist", "Playlist"},  // two blanks: the second word is empty
      {"", "", ""},
      // A quoted name is one word, its blanks and points included.
      {"\"Order Details\"", "\"Order Details\"", "\"Order Details\""},
      {"\"Order Details\" od", "\"Order Details\"", "od"},
      {"\"Order Details\" AS \"o d\"", "\"Order Details\"", "\"o d\""},
      {"\"say \"\"hi\"\" x.y\" s", "\"say \"\"hi\"\" x.y\"", "s"},  // doubled quotes stay inside
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.tableText);
    EXPECT_EQ(ListNaming::realTableName(QString::fromUtf8(c.tableText)), QString::fromUtf8(c.real));
    EXPECT_EQ(ListNaming::aliasTableName(QString::fromUtf8(c.tableText)), QString::fromUtf8(c.alias));
  }
}

// The reference is split into table and field, and a table part equal to the alias gives way to
// the real name: "tPL.Name.x" has table tPL and field Name, so it becomes "Playlist.Name". The
// third part is dropped even when the table is already real, as the quoted "a.b" case shows.
TEST(ListNaming, ForceRealTableReplacesOnlyTheAlias) {
  const struct {
    const char* tableText;
    const char* reference;
    const char* expected;
  } cases[] = {
      {"Playlist tPL", "tPL.Name", "Playlist.Name"},
      {"Playlist tPL", "TPL.Name", "Playlist.Name"},  // the alias compares without case
      {"Playlist as tPL", "tPL.PlaylistId", "Playlist.PlaylistId"},
      {"Playlist tPL", "Track.Name", "Track.Name"},
      {"Playlist tPL", "Playlist.Name", "Playlist.Name"},  // already real
      {"Playlist tPL", "Name", "Name"},                    // no table part
      {"Playlist tPL", "tPL.", "tPL."},                    // no field part
      {"Playlist tPL", "tPL.Name.x", "Playlist.Name"},     // the field ends at a second point
      {"Playlist tPL", "[tPL]Name", "Playlist.Name"},      // the bracket form
      {"Album", "album.Title", "Album.Title"},             // no alias: the table text is its own alias
      {"\"Order Details\" od", "od.\"Unit Price\"", "\"Order Details\".\"Unit Price\""},
      {"\"Order Details\" od", "\"Order Details\".\"a.b\".c", "\"Order Details\".\"a.b\""},
      {"\"a.b\" x", "x.c", "\"a.b\".c"},
  };
  for (const auto& c : cases) {
    // Many cases share a table text, so the trace names the reference as well.
    SCOPED_TRACE(std::string(c.tableText) + " / " + c.reference);
    EXPECT_EQ(ListNaming::forceRealTable(QString::fromUtf8(c.tableText), QString::fromUtf8(c.reference)),
              QString::fromUtf8(c.expected));
  }
}

TEST(ListNaming, AFirstWordNamedThroughItsOwnAliasIsKept) {
  // "a.b a": the table part of the first word is the alias, which would
  // name the real table through itself without end.
  EXPECT_EQ(ListNaming::realTableName(QStringLiteral("a.b a")), QStringLiteral("a.b"));
  // The alias is a and the real name a.b, so the table part of "a.c" is replaced once and gives
  // "a.b.c". The a at the start of the result is not looked up again.
  EXPECT_EQ(ListNaming::forceRealTable(QStringLiteral("a.b a"), QStringLiteral("a.c")), QStringLiteral("a.b.c"));
  // A schema-qualified table without alias stays as written.
  EXPECT_EQ(ListNaming::realTableName(QStringLiteral("main.Album")), QStringLiteral("main.Album"));
}

// A model name has no quotes. Quotes or backticks are taken off, and doubled quotes inside made
// single, only when the whole text is one closed quoted name; two names or an unclosed quote come
// back as written.
TEST(ListNaming, QuotedNamesAreNamesOfTheModel) {
  const struct {
    const char* sql;
    const char* model;
  } cases[] = {
      {"\"Order Details\"", "Order Details"}, {"\"Joe's \"\"Deals\"\"; --\"", "Joe's \"Deals\"; --"},
      {"`Unit Price`", "Unit Price"},         {"Album", "Album"},
      {"\"a\".\"b\"", "\"a\".\"b\""},  // two names, not one
      {"\"a\" \"b\"", "\"a\" \"b\""},         {"\"a", "\"a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(ListNaming::modelName(QString::fromUtf8(c.sql)), QString::fromUtf8(c.model));
  }
  // A point inside quotes does not separate: the text splits only at the point between the two
  // quoted names, and both parts keep their quotes.
  EXPECT_EQ(ListNaming::tablePart(QStringLiteral("\"a.b\".\"c.d\"")), QStringLiteral("\"a.b\""));
  EXPECT_EQ(ListNaming::fieldPart(QStringLiteral("\"a.b\".\"c.d\"")), QStringLiteral("\"c.d\""));
  // Without a separating point there is no field part. QString compares null and empty as equal,
  // so either would pass.
  EXPECT_EQ(ListNaming::fieldPart(QStringLiteral("\"a.b\"")), QString());
}

// A configured field may hold two words, the real form and then the alias form. With one word both
// forms come from it: "tPL.PlaylistId" stays as the alias form, and its table is replaced by
// Playlist for the real one.
TEST(ListNaming, FieldFormsOfAConfiguredField) {
  const struct {
    const char* tableText;
    const char* configured;
    const char* real;
    const char* alias;
  } cases[] = {
      {"Album", "Album.ArtistId", "Album.ArtistId", "Album.ArtistId"},
      {"Playlist tPL", "Playlist.PlaylistId tPL.PlaylistId", "Playlist.PlaylistId", "tPL.PlaylistId"},
      {"Playlist tPL", "tPL.PlaylistId", "Playlist.PlaylistId", "tPL.PlaylistId"},
      {"Playlist tPL", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.configured);
    EXPECT_EQ(ListNaming::realFieldName(QString::fromUtf8(c.tableText), QString::fromUtf8(c.configured)),
              QString::fromUtf8(c.real));
    // Takes no table text, since the alias form is returned as configured and never translated.
    EXPECT_EQ(ListNaming::aliasFieldName(QString::fromUtf8(c.configured)), QString::fromUtf8(c.alias));
  }
}

// A father field makes the list included; the kind depends on which of the son field and the row
// tag lie in the list's own table. Both there is 1-N, only the son field is N-N, only the row tag
// is N1-N1. If either is empty, the list is included but of no kind.
TEST(ListNaming, LinkKindsExcludeEachOther) {
  const struct {
    const char* name;
    // In the order the cases fill it: the list's table text, father field, son field, row tag.
    ListNaming::LinkTexts texts;
    bool included, oneN, nn, n1n1;
  } cases[] = {
      {"albums of an artist",
       {"Album", "Artist.ArtistId", "Album.ArtistId", "Album.AlbumId"},
       true,
       true,
       false,
       false},
      {"tracks of a playlist",
       {"PlaylistTrack", "Playlist.PlaylistId", "PlaylistTrack.PlaylistId", "Track.TrackId"},
       true,
       false,
       true,
       false},
      {"own rows, key elsewhere",
       {"Track", "Album.AlbumId", "AlbumTrack.AlbumId", "Track.TrackId"},
       true,
       false,
       false,
       true},
      {"aliases compare without case",
       {"PlaylistTrack plt", "Playlist.PlaylistId", "PlaylistTrack.PlaylistId PLT.PlaylistId", "Track.TrackId"},
       true,
       false,
       true,
       false},
      {"empty son field", {"Album", "Artist.ArtistId", "", "Album.AlbumId"}, true, false, false, false},
      {"empty row tag", {"Album", "Artist.ArtistId", "Album.ArtistId", ""}, true, false, false, false},
      {"not included", {"Album", "", "Album.ArtistId", "Album.AlbumId"}, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListNaming::isIncluded(c.texts), c.included);
    EXPECT_EQ(ListNaming::isLinked1N(c.texts), c.oneN);
    EXPECT_EQ(ListNaming::isLinkedNN(c.texts), c.nn);
    EXPECT_EQ(ListNaming::isLinkedN1N1(c.texts), c.n1n1);
  }
}

// The list is never opened or given a database here; the accessors work from the configured texts
// alone.
TEST(ListNaming, TheListsAccessorsFollowItsConfiguration) {
  CCQRXList list;
  list.mTableName = QStringLiteral("Playlist tPL");
  list.mFatherFieldName = QStringLiteral("Track.TrackId");
  list.mSonFieldName = QStringLiteral("Playlist.PlaylistId tPL.PlaylistId");
  list.mSonRowtagTableAndField = QStringLiteral("tPL.PlaylistId");
  // Two words whose second has no table part: the real form comes from the first and gives
  // "Playlist.Name", while the alias form is the second as it stands, "Name".
  list.mSonRowtagDoubleClickTableAndField = QStringLiteral("tPL.Name Name");
  EXPECT_EQ(list.mRealTableName(), QStringLiteral("Playlist"));
  EXPECT_EQ(list.GetRealTableName(), QStringLiteral("Playlist"));
  EXPECT_EQ(list.mAliasTableName(), QStringLiteral("tPL"));
  EXPECT_EQ(list.GetAliasTableName(), QStringLiteral("tPL"));
  EXPECT_EQ(list.mRealFatherFieldName(), QStringLiteral("Track.TrackId"));
  EXPECT_EQ(list.mAliasFatherFieldName(), QStringLiteral("Track.TrackId"));
  EXPECT_EQ(list.mRealSonFieldName(), QStringLiteral("Playlist.PlaylistId"));
  EXPECT_EQ(list.mAliasSonFieldName(), QStringLiteral("tPL.PlaylistId"));
  EXPECT_EQ(list.mRealSonRowtagTableAndField(), QStringLiteral("Playlist.PlaylistId"));
  EXPECT_EQ(list.mAliasSonRowtagTableAndField(), QStringLiteral("tPL.PlaylistId"));
  EXPECT_EQ(list.mRealSonRowtagDoubleClicTableAndField(), QStringLiteral("Playlist.Name"));
  EXPECT_EQ(list.mAliasSonRowtagDoubleClicTableAndField(), QStringLiteral("Name"));
  EXPECT_EQ(list.ForceRealTable(QStringLiteral("tPL.Name")), QStringLiteral("Playlist.Name"));
  // Son and row tag in the list's own table, the father's key elsewhere.
  EXPECT_TRUE(list.IsIncludedList());
  // The negated accessor and each kind are checked separately, so a list that answered yes to two
  // kinds would fail.
  EXPECT_FALSE(list.IsNotIncludedList());
  EXPECT_TRUE(list.isLinked1N());
  EXPECT_FALSE(list.isLinkedNN());
  EXPECT_FALSE(list.isLinkedN1N1());

  // Only the father field is cleared. The son field and row tag still lie in the list's table, yet
  // the 1-N answer turns false at the next call: without a father there is no link, and no earlier
  // answer is kept.
  list.mFatherFieldName.clear();
  EXPECT_FALSE(list.IsIncludedList());
  EXPECT_TRUE(list.IsNotIncludedList());
  EXPECT_FALSE(list.isLinked1N());
}

}  // namespace
