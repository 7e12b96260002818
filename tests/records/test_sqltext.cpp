// Column references, table texts, join clauses, link actions, SQL literals
// and registry lookups.
#include "records/SQLText.h"

#include "db/QRXTable.h"
#include "test_selection_support.h"

using namespace QRXDatabaseModule;
using selectionstest::ModuleTest;

TEST(SQLText, ColumnReferences) {
  struct Case {
    const char* reference;
    const char* table;
    const char* field;
  };
  const Case cases[] = {
      {"Title", "", ""},
      {"Album.Title", "Album", "Title"},
      {"Album.Title.x", "Album", "Title"},
      {"[Album]Title", "Album", "Title"},
      {"[Album].Title", "Album", ".Title"},
      {"[[Al[bum]Title]rest", "Album", "Title"},
      {"music.db.Album", "music", "db"},
      {"public.album", "public", "album"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(ExtractTable(QString::fromLatin1(c.reference)), QString::fromLatin1(c.table));
    EXPECT_EQ(ExtractField(QString::fromLatin1(c.reference)), QString::fromLatin1(c.field));
  }
  EXPECT_EQ(
      ExtractTablesFromColumnNames({QStringLiteral("Album.Title"), QStringLiteral("album.AlbumId"),
                                    QStringLiteral("Artist.Name"), QStringLiteral("Title"), QStringLiteral("Genre")}),
      (QStringList{QStringLiteral("Album"), QStringLiteral("Artist"), QString()}));
}

TEST(SQLText, TableTextsAndAliases) {
  struct Case {
    const char* text;
    const char* real;
    const char* alias;
  };
  const Case cases[] = {
      {"Album", "Album", "Album"},    {"Album a", "Album", "a"},      {"Album AS a", "Album", "a"},
      {"Album as", "Album", "Album"}, {"Album  a", "Album", "Album"}, {" Album", "", "Album"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExtractRealTableName(QString::fromLatin1(c.text)), QString::fromLatin1(c.real));
    EXPECT_EQ(ExtractAliasTableName(QString::fromLatin1(c.text)), QString::fromLatin1(c.alias));
  }
}

TEST(SQLText, LinkActionsAndLiterals) {
  EXPECT_EQ(ToQRXLinkAction(QStringLiteral("  set null ")), SetNull);
  EXPECT_EQ(ToQRXLinkAction(QStringLiteral("cascade")), Cascade);
  EXPECT_EQ(ToQRXLinkAction(QStringLiteral("SET DEFAULT")), SetDefault);
  EXPECT_EQ(ToQRXLinkAction(QStringLiteral("RESTRICT")), Restrict);
  EXPECT_EQ(ToQRXLinkAction(QStringLiteral("SET  NULL")), NoAction);
  EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts(),
            QStringList{QStringLiteral("ToQRXLinkAction: unknown action\nSET  NULL")});

  EXPECT_EQ(SQLFriendlyString(QStringLiteral("plain")), QStringLiteral("plain"));
  EXPECT_EQ(SQLFriendlyString(QStringLiteral("l'été")), QStringLiteral("l''été"));
  EXPECT_EQ(SQLFriendlyString(QStringLiteral("''")), QStringLiteral("''''"));
  EXPECT_EQ(SQLFriendlyString(QStringLiteral("a") + QChar(0) + QStringLiteral("b\\"), dbPostgreSQL),
            QStringLiteral("ab\\"));
  EXPECT_EQ(SQLLikeLiteral(QStringLiteral("a_b%c\\"), QStringLiteral("%")),
            QStringLiteral("'a\\_b\\%c\\\\%' ESCAPE '\\'"));
  EXPECT_EQ(SQLIdListCondition(QStringLiteral("t.id"), {}), QStringLiteral("1=0"));
  EXPECT_EQ(SQLIdListCondition(QStringLiteral("t.id"), {4, 9, 12}), QStringLiteral("t.id IN (4,9,12)"));
}

class SQLTextOnSQLite : public ModuleTest {};

// The literal helpers hold against the engine itself: what goes in comes
// back, and a LIKE built from a name matches only that name.
TEST_F(SQLTextOnSQLite, LiteralsAndLikePatternsRoundTrip) {
  QRXDatabasePtr db = registerSQLite(QStringLiteral("lit.sqlite"),
                                     QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                                                    "INSERT INTO t (name) VALUES ('a_b'), ('axb'), ('a_bc');"));
  ASSERT_NE(db, nullptr);
  const QString nasty = QStringLiteral("it's'); drop table t; --");
  RecordSetPtr echo = db->SQLSelect(QStringLiteral("select ") + SQLQuotedString(nasty, db->Engine()));
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(echo->IdxField(1).StringValue(), nasty);
  RecordSetPtr like = db->SQLSelect(QStringLiteral("select name from t where name like ") +
                                    SQLLikeLiteral(QStringLiteral("a_b"), QString(), db->Engine()));
  ASSERT_NE(like, nullptr);
  EXPECT_EQ(like->RecordCount(), 1);
  RecordSetPtr none = db->SQLSelect(QStringLiteral("select name from t where ") +
                                    SQLIdListCondition(QStringLiteral("id"), {}));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->RecordCount(), 0);
}

TEST_F(SQLTextOnSQLite, JoinClausesRowIdsAndRegistryIndexes) {
  const QString schema = QStringLiteral("CREATE TABLE Artist (ArtistId INTEGER PRIMARY KEY, Name TEXT);"
                                        "CREATE TABLE Album (AlbumId INTEGER PRIMARY KEY, Title TEXT, "
                                        "ArtistId INTEGER REFERENCES Artist (ArtistId));");
  QRXDatabasePtr first = registerSQLite(QStringLiteral("first.sqlite"),
                                        QStringLiteral("CREATE TABLE x (id INTEGER PRIMARY KEY);"));
  QRXDatabasePtr second = registerSQLite(QStringLiteral("second.sqlite"), schema);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  selectionstest::ensureLink(*second, QStringLiteral("Album.ArtistId"), QStringLiteral("Artist.ArtistId"));

  EXPECT_EQ(QRXComposeJoinClauseIntoTables(second, QStringLiteral("Album"), QStringLiteral("artist"), NVersUn),
            QStringLiteral("LEFT JOIN artist ON Album.ArtistId=Artist.ArtistId"));
  EXPECT_EQ(QRXComposeJoinClauseIntoTables(2, QStringLiteral("Album"), QStringLiteral("Artist"), UnVersN), QString());
  EXPECT_EQ(QRXComposeJoinClauseIntoTables(1, QStringLiteral("Album"), QStringLiteral("Artist"), NVersUn), QString());
  EXPECT_EQ(QRXComposeJoinClauseIntoTables(second, QStringLiteral("Nowhere"), QStringLiteral("Artist"), NVersUn),
            QString());

  EXPECT_EQ(QRXGetDBIndex(second), 2);
  EXPECT_EQ(QRXGetDBIndex(std::make_shared<QRXDatabase>()), -1);
  EXPECT_EQ(QRXGetDBIndexByDisplayedName(QStringLiteral("SECOND")), 2);
  EXPECT_EQ(QRXGetDBIndexByDisplayedName(QStringLiteral("third")), -1);

  RecordSetPtr both = first->SQLSelect(QStringLiteral("select 7 as id, 3 as rowid"));
  EXPECT_EQ(RowIDValue(both, QString()), 3);
  EXPECT_EQ(RowIDValue(both, QStringLiteral("id")), 7);
  EXPECT_EQ(RowIDValue(both, QStringLiteral("missing")), -1);
  RecordSetPtr idOnly = first->SQLSelect(QStringLiteral("select 5 as id"));
  EXPECT_EQ(RowIDValue(idOnly, QString()), 5);
  RecordSetPtr neither = first->SQLSelect(QStringLiteral("select 5 as other"));
  EXPECT_EQ(RowIDValue(neither, QString()), -1);
}
