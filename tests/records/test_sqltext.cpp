// Column references, table texts, join clauses, link actions, SQL literals
// and registry lookups.
#include "records/SQLText.h"

#include "db/QRXTable.h"
#include "support/EngineScratch.h"
#include "test_selection_support.h"

using namespace QRXDatabaseModule;
using selectionstest::ModuleTest;

TEST(SQLText, ColumnReferences) {
  struct Case {
    const char* reference;
    const char* table;
    const char* field;
  };
  // With dots, the first part is the table and the second the field, and the rest is dropped, so
  // "music.db.Album" gives music and db. With brackets, the text up to the first "]" is the table,
  // without any "[" in it, and the field runs to the next "]"; a dot after the bracket stays in
  // the field. A bare name gives neither part.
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
  // Tables are compared without regard to case and the first spelling is kept. "Title" and "Genre"
  // name no table and share one empty entry, so five references give three results.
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
  // A single space separates the parts. In "Album  a" the part after the first space is empty, so
  // the alias falls back to the table name, as it does for "Album as" with nothing following. A
  // leading space makes the real name empty.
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
  // Outer spaces and case do not matter, but the space inside "SET NULL" must be a single one.
  EXPECT_EQ(ToQRXLinkAction(QStringLiteral("  set null ")), SetNull);
  EXPECT_EQ(ToQRXLinkAction(QStringLiteral("cascade")), Cascade);
  EXPECT_EQ(ToQRXLinkAction(QStringLiteral("SET DEFAULT")), SetDefault);
  EXPECT_EQ(ToQRXLinkAction(QStringLiteral("RESTRICT")), Restrict);
  EXPECT_EQ(ToQRXLinkAction(QStringLiteral("SET  NULL")), NoAction);
  // The whole list of messages is compared, so the four known actions above must show nothing; the
  // unknown text is quoted as it was passed in.
  EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts(),
            QStringList{QStringLiteral("ToQRXLinkAction: unknown action\nSET  NULL")});

  EXPECT_EQ(SQLFriendlyString(QStringLiteral("plain")), QStringLiteral("plain"));
  EXPECT_EQ(SQLFriendlyString(QStringLiteral("l'été")), QStringLiteral("l''été"));
  // Quotes are doubled one by one, with no check for text already doubled, so passing a text
  // through twice changes its value.
  EXPECT_EQ(SQLFriendlyString(QStringLiteral("''")), QStringLiteral("''''"));
  // The zero character is dropped, since PostgreSQL text cannot hold it. The backslash stays
  // single: this is a plain literal, not a LIKE pattern.
  EXPECT_EQ(SQLFriendlyString(QStringLiteral("a") + QChar(0) + QStringLiteral("b\\"), dbPostgreSQL),
            QStringLiteral("ab\\"));
  // The wildcards in the text are escaped, while the "%" passed as the suffix is added after that
  // and still matches any ending.
  EXPECT_EQ(SQLLikeLiteral(QStringLiteral("a_b%c\\"), QStringLiteral("%")),
            QStringLiteral("'a\\_b\\%c\\\\%' ESCAPE '\\'"));
  // PostgreSQL and MariaDB reject "IN ()", so an empty list becomes a condition that is false for
  // every row.
  EXPECT_EQ(SQLIdListCondition(QStringLiteral("t.id"), {}), QStringLiteral("1=0"));
  EXPECT_EQ(SQLIdListCondition(QStringLiteral("t.id"), {4, 9, 12}), QStringLiteral("t.id IN (4,9,12)"));
}

// A suite of its own name is needed because googletest does not allow TEST and TEST_F tests in one
// suite, and SQLText uses TEST.
class SQLTextOnSQLite : public ModuleTest {};

// The literal helpers hold against the engine itself: what goes in comes
// back, and a LIKE built from a name matches only that name.
TEST_F(SQLTextOnSQLite, LiteralsAndLikePatternsRoundTrip) {
  // "axb" is the row an unescaped underscore would also match; "a_bc" is the one a trailing
  // wildcard would let in.
  QRXDatabasePtr db = registerSQLite(QStringLiteral("lit.sqlite"),
                                     QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                                                    "INSERT INTO t (name) VALUES ('a_b'), ('axb'), ('a_bc');"));
  ASSERT_NE(db, nullptr);
  // The quote would end a badly built literal early and turn the rest into statements; here the
  // whole text must come back as one value.
  const QString nasty = QStringLiteral("it's'); drop table t; --");
  RecordSetPtr echo = db->SQLSelect(QStringLiteral("select ") + SQLQuotedString(nasty, db->Engine()));
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(echo->IdxField(1).StringValue(), nasty);
  // The empty suffix leaves no wildcard in the pattern, so only the exact name counts.
  RecordSetPtr like = db->SQLSelect(QStringLiteral("select name from t where name like ") +
                                    SQLLikeLiteral(QStringLiteral("a_b"), QString(), db->Engine()));
  ASSERT_NE(like, nullptr);
  EXPECT_EQ(like->RecordCount(), 1);
  // An empty list still has to give SQL the engine accepts: a record set with no rows, not a null
  // one.
  RecordSetPtr none = db->SQLSelect(QStringLiteral("select name from t where ") +
                                    SQLIdListCondition(QStringLiteral("id"), {}));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->RecordCount(), 0);
}

TEST_F(SQLTextOnSQLite, JoinClausesRowIdsAndRegistryIndexes) {
  const QString schema = QStringLiteral("CREATE TABLE Artist (ArtistId INTEGER PRIMARY KEY, Name TEXT);"
                                        "CREATE TABLE Album (AlbumId INTEGER PRIMARY KEY, Title TEXT, "
                                        "ArtistId INTEGER REFERENCES Artist (ArtistId));");
  // Registered first and without the two linked tables, so that the schema under test gets index 2
  // and index 1 can serve as the database that knows no such link.
  QRXDatabasePtr first = registerSQLite(QStringLiteral("first.sqlite"),
                                        QStringLiteral("CREATE TABLE x (id INTEGER PRIMARY KEY);"));
  QRXDatabasePtr second = registerSQLite(QStringLiteral("second.sqlite"), schema);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  selectionstest::ensureLink(*second, QStringLiteral("Album.ArtistId"), QStringLiteral("Artist.ArtistId"));

  // Album holds the key, so Artist is reached in the NVersUn direction. The joined table is
  // written as the caller spelled it, "artist", while the ON part takes its names from the schema
  // model.
  EXPECT_EQ(QRXComposeJoinClauseIntoTables(second, QStringLiteral("Album"), QStringLiteral("artist"), NVersUn),
            QStringLiteral("LEFT JOIN artist ON Album.ArtistId=Artist.ArtistId"));
  // The database may also be given by index. The same pair asked for in the opposite direction has
  // no link, and the result is an empty text, as it is for an unknown table.
  EXPECT_EQ(QRXComposeJoinClauseIntoTables(2, QStringLiteral("Album"), QStringLiteral("Artist"), UnVersN), QString());
  EXPECT_EQ(QRXComposeJoinClauseIntoTables(1, QStringLiteral("Album"), QStringLiteral("Artist"), NVersUn), QString());
  EXPECT_EQ(QRXComposeJoinClauseIntoTables(second, QStringLiteral("Nowhere"), QStringLiteral("Artist"), NVersUn),
            QString());

  // Indexes count from 1, and -1 stands for a database that is not registered.
  EXPECT_EQ(QRXGetDBIndex(second), 2);
  EXPECT_EQ(QRXGetDBIndex(std::make_shared<QRXDatabase>()), -1);
  // The displayed name is matched without regard to case, and here it is the file name without its
  // extension.
  EXPECT_EQ(QRXGetDBIndexByDisplayedName(QStringLiteral("SECOND")), 2);
  EXPECT_EQ(QRXGetDBIndexByDisplayedName(QStringLiteral("third")), -1);

  RecordSetPtr both = first->SQLSelect(QStringLiteral("select 7 as id, 3 as rowid"));
  // With no column named, rowid wins over id even though id comes first in the record.
  EXPECT_EQ(RowIDValue(both, QString()), 3);
  EXPECT_EQ(RowIDValue(both, QStringLiteral("id")), 7);
  // A named column is the only one looked at: there is no falling back to rowid or id, although
  // this record has both.
  EXPECT_EQ(RowIDValue(both, QStringLiteral("missing")), -1);
  RecordSetPtr idOnly = first->SQLSelect(QStringLiteral("select 5 as id"));
  // Without a rowid column, id is the next choice, and -1 is the answer when neither exists.
  EXPECT_EQ(RowIDValue(idOnly, QString()), 5);
  RecordSetPtr neither = first->SQLSelect(QStringLiteral("select 5 as other"));
  EXPECT_EQ(RowIDValue(neither, QString()), -1);
}

// ------------------------------------------------------------ LIKE patterns

TEST(SQLText, LikePatternsPerEngine) {
  using W = LikeWildcards;
  struct Case {
    const char* text;
    W wildcards;
    int engine;
    const char* pattern;
  };
  // Each backslash is written twice in these C++ strings, so "AC\\\\DC" is a pattern with two.
  // Kept leaves "%" and "_" as wildcards, and a backslash typed before one does not switch it off:
  // "\%" becomes "\\%", a literal backslash followed by a wildcard.
  const Case cases[] = {
      // PostgreSQL and MariaDB escape with a backslash by default; SQLite,
      // and the engines never connected, have no escape character.
      {"AC\\DC", W::Kept, dbPostgreSQL, "AC\\\\DC"},
      {"AC\\DC", W::Kept, dbMySQL, "AC\\\\DC"},
      {"AC\\DC", W::Kept, dbSQLite, "AC\\DC"},
      {"AC\\DC", W::Kept, dbNone, "AC\\DC"},
      {"C:\\", W::Kept, dbPostgreSQL, "C:\\\\"},
      {"\\%\\_", W::Kept, dbPostgreSQL, "\\\\%\\\\_"},
      {"10%_x", W::Kept, dbPostgreSQL, "10%_x"},
      {"o'neil", W::Kept, dbPostgreSQL, "o'neil"},  // a pattern, not yet a literal
      {"", W::Kept, dbPostgreSQL, ""},
      // Literal: the same escapes whatever the engine, named by ESCAPE.
      {"10%_x\\", W::Literal, dbSQLite, "10\\%\\_x\\\\"},
      {"10%_x\\", W::Literal, dbPostgreSQL, "10\\%\\_x\\\\"},
      {"10%_x\\", W::Literal, dbMySQL, "10\\%\\_x\\\\"},
      {"o'neil", W::Literal, dbSQLite, "o'neil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " on " + std::to_string(c.engine));
    EXPECT_EQ(SQLLikePattern(QString::fromUtf8(c.text), c.wildcards, c.engine), QString::fromUtf8(c.pattern));
  }
  // This adds the quoting of a literal to the pattern: the quote is doubled for SQL and the
  // backslash for LIKE.
  EXPECT_EQ(SQLFriendlyLikeString(QStringLiteral("o'neil\\"), W::Kept, dbPostgreSQL), QStringLiteral("o''neil\\\\"));
  EXPECT_EQ(SQLFriendlyLikeString(QStringLiteral("o'neil\\") + QChar(0), W::Kept, dbSQLite),
            QStringLiteral("o''neil\\"));
  // The clause starts with a space so that it can follow the closing quote directly.
  EXPECT_EQ(SQLLikeEscapeClause(), QStringLiteral(" ESCAPE '\\'"));
  // A column's value is known only to the engine, so the doubling is written as SQL. PostgreSQL
  // reads '\' as a single backslash, so the replace turns one into two. Wildcards in the value
  // stay active.
  EXPECT_EQ(SQLLikePatternExpression(QStringLiteral("upper(R.name)"), dbPostgreSQL),
            QStringLiteral("replace(upper(R.name),'\\','\\\\')"));
  EXPECT_EQ(SQLLikePatternExpression(QStringLiteral("R.name"), dbSQLite), QStringLiteral("R.name"));
}

// The patterns against the engines themselves: what each finds among names
// holding backslashes, wildcards and quotes, and a column's value as a
// pattern that finds its own row.
class LikePatternsOnEngines : public testing::TestWithParam<qrxtest::AnyEngine> {
protected:
  // The module is reset before the engine check and again in TearDown, which googletest runs even
  // when SetUp fails or skips, so no registered state passes from one engine to the next. The
  // database is taken only after the scratch has opened.
  void SetUp() override {
    selectionstest::resetModule();
    QRX_REQUIRE_ENGINE(GetParam());
    QString error;
    ASSERT_TRUE(scratch.open(
        GetParam(), qrxtest::textTableStatements(QStringLiteral("band"), QStringLiteral("name"), kNames), &error))
        << error.toStdString();
    db = scratch.database();
  }
  void TearDown() override { selectionstest::resetModule(); }

  // The names the condition selects, in id order.
  QStringList names(const QString& condition) {
    // Sorted by id, the names come in the order they were inserted, so results can be compared as
    // lists, and with kNames itself when every row should match.
    return qrxtest::firstColumnTexts(
        *db, QStringLiteral("SELECT name FROM band WHERE ") + condition + QStringLiteral(" ORDER BY id"));
  }

  const QStringList& kNames = qrxtest::likeTestTexts();
  // Declared before db, so that db lets go of its database before the scratch object is destroyed.
  qrxtest::EngineScratch scratch;
  QRXDatabasePtr db;
};

TEST_P(LikePatternsOnEngines, TypedTextFindsWhatItSays) {
  struct Case {
    const char* text;
    QStringList kept;     // its "%" and "_" wildcards
    QStringList literal;  // the text alone
  };
  const QString acdc = QStringLiteral("AC\\DC"), temp = QStringLiteral("C:\\temp"), oneil = QStringLiteral("O'Neil\\"),
                pure = QStringLiteral("100% Pure");
  // In "0% P" the kept wildcard may match nothing, so "100 Pure" is found by its "0 P", while the
  // literal text is only in "100% Pure". A lone "%" or "_" matches every name when kept, but only
  // the one name containing it when literal.
  const std::vector<Case> cases = {
      {"AC\\DC", {acdc}, {acdc}},
      {"C:\\", {temp}, {temp}},
      // PostgreSQL would read "\t" as "t", which "Stone" holds too.
      {"\\t", {temp}, {temp}},
      {"\\", {acdc, temp, oneil}, {acdc, temp, oneil}},
      {"O'Neil\\", {oneil}, {oneil}},
      {"0% P", {pure, QStringLiteral("100 Pure")}, {pure}},
      {"a_b", {QStringLiteral("a_b"), QStringLiteral("axb")}, {QStringLiteral("a_b")}},
      {"%", kNames, {pure}},
      {"_", kNames, {QStringLiteral("a_b")}},
  };
  const int engine = db->Engine();
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(c.text);
    // No ESCAPE clause here, so the pattern depends on each engine's own default, which is why the
    // helper needs the engine number.
    EXPECT_EQ(names(QStringLiteral("name LIKE '%") + SQLFriendlyLikeString(text, LikeWildcards::Kept, engine) +
                    QStringLiteral("%'")),
              c.kept);
    // The literal form marks its wildcards with backslashes, which SQLite takes for ordinary
    // characters unless the ESCAPE clause names them.
    EXPECT_EQ(names(QStringLiteral("name LIKE '%") + SQLFriendlyLikeString(text, LikeWildcards::Literal, engine) +
                    QStringLiteral("%'") + SQLLikeEscapeClause()),
              c.literal);
  }
  // There is no wildcard in front, so the text must start the name. The escaped "%" rules out "100
  // Pure", and the suffix lets " Pure" follow.
  EXPECT_EQ(names(QStringLiteral("name LIKE ") + SQLLikeLiteral(QStringLiteral("100%"), QStringLiteral("%"), engine)),
            QStringList{QStringLiteral("100% Pure")});
  // A column's value as its own row's pattern: MariaDB joins texts with
  // CONCAT ("||" is OR there), the others with "||".
  const QString pattern = SQLLikePatternExpression(QStringLiteral("name"), engine);
  // Every name must find itself. On PostgreSQL and MariaDB an undoubled "AC\DC" would be read as
  // the pattern "ACDC" and its row would be missing from the list.
  EXPECT_EQ(names(QStringLiteral("name LIKE ") +
                  (engine == dbMySQL ? QStringLiteral("CONCAT('%', ") + pattern + QStringLiteral(", '%')")
                                     : QStringLiteral("'%' || ") + pattern + QStringLiteral(" || '%'"))),
            kNames);
}

// The TEST_P body above runs once for each engine listed here, and the last argument supplies the
// ending of each test's name.
INSTANTIATE_TEST_SUITE_P(Engines, LikePatternsOnEngines,
                         testing::Values(qrxtest::AnyEngine::SQLite, qrxtest::AnyEngine::PostgreSQL,
                                         qrxtest::AnyEngine::MariaDB),
                         qrxtest::anyEngineName);
