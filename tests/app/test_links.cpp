// Links declared by the application: the foreign-key clauses read by the
// three patterns (hand-written clauses for every rule), the cleaning of the
// names, the alerts of unknown ends, and the music-store fixture on SQLite,
// PostgreSQL and MariaDB, whose valid schema raises no alert.
#include "AppTestSupport.h"

#include "app/ForeignKeyClauses.h"
#include "db/QRXField.h"
#include "db/QRXLink.h"
#include "db/QRXTable.h"
#include "db/engine/MySQLCommunityServer.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "fixtures/MusicStore.h"

namespace {

using apptest::AppTest;
using qrxlinks::ParseForeignKeyClause;

// Each clause goes through two parsers, ParseForeignKeyClause and ParseForeignKeyClauseByPattern,
// which must give the same parts; the result is then held against the row. The parts keep the
// letters of the clause, so on delete cascade gives cascade and not CASCADE. An action that is not
// read comes back as NO ACTION.
TEST(ForeignKeyClause, ReadsTheClauseParts) {
  struct Case {
    QString clause;
    bool matched;
    QString column, table, referenced, onUpdate, onDelete;
  };
  // A line feed right before ON DELETE hides the action, while a carriage return followed by a
  // blank does not. A blank before the parenthesis leaves the backquotes on the artists, whereas
  // [t]([a]) comes back as t. Double quotes stay on at this step, and they do not shield a
  // parenthesis: the "fk; 1" row is cut at the first opening parenthesis after REFERENCES. In the
  // set nul row the misspelt action is passed over and the later Set Null is taken.
  const std::vector<Case> cases = {
      {"FOREIGN KEY (artistid) REFERENCES artist(artistid) ON UPDATE CASCADE ON DELETE SET NULL", true, "artistid",
       "artist", "artistid", "CASCADE", "SET NULL"},
      {"FOREIGN KEY (artistid) REFERENCES artist(artistid)", true, "artistid", "artist", "artistid", "NO ACTION",
       "NO ACTION"},
      {"foreign key (genreid) references genre(genreid) on delete cascade", true, "genreid", "genre", "genreid",
       "NO ACTION", "cascade"},
      {"FOREIGN KEY (a) REFERENCES t(a)\nON DELETE CASCADE", true, "a", "t", "a", "NO ACTION", "NO ACTION"},
      {"FOREIGN KEY (a) REFERENCES t(a)\r ON DELETE RESTRICT", true, "a", "t", "a", "NO ACTION", "RESTRICT"},
      {"FOREIGN KEY (`artist id`) REFERENCES `the artists` (`artist id`)", true, "artist id", "`the artists`",
       "artist id", "NO ACTION", "NO ACTION"},
      {"FOREIGN KEY ([a]) REFERENCES [t]([a]) ON UPDATE SET DEFAULT", true, "a", "t", "a", "SET DEFAULT", "NO ACTION"},
      {R"(FOREIGN KEY ("ArtistId") REFERENCES "Artist"("ArtistId"))", true, R"("ArtistId")", R"("Artist")",
       R"("ArtistId")", "NO ACTION", "NO ACTION"},
      {"FOREIGN KEY (a, b) REFERENCES t(a, b)", true, "a, b", "t", "a, b", "NO ACTION", "NO ACTION"},
      {"FOREIGN KEY |a| REFERENCES t(a)", true, "a", "t", "a", "NO ACTION", "NO ACTION"},
      {"FOREIGN KEY (a) REFERENCES t(a) On Delete set nul, ON DELETE Set Null", true, "a", "t", "a", "NO ACTION",
       "Set Null"},
      {"CONSTRAINT \"fk; 1\" FOREIGN KEY (x) REFERENCES \"a) references b(\" (c)", true, "x", "\"a) references b",
       "\" (c", "NO ACTION", "NO ACTION"},
      {"FOREIGN KEY (caf\u00e9) REFERENCES t(a) ON DELETE CASCADE", true, "caf\u00e9", "t", "a", "NO ACTION",
       "CASCADE"},
      {"FOREIGN \u212aEY (a) REFERENCES t(a)", true, "a", "t", "a", "NO ACTION", "NO ACTION"},  // the Kelvin sign
      {"FOREIGN KEY (a) REFERENCES t", false, "", "", "", "", ""},
      {"CHECK (price > 0)", false, "", "", "", "", ""},
      {"FOREIGN KEY(a) REFERENCES t(a)", false, "", "", "", "", ""},  // the pattern wants the blank
  };
  for (const Case& c : cases) {
    // The accented row and the Kelvin sign row are not pure ASCII. The Kelvin sign still matches,
    // because case-insensitive matching folds U+212A to k.
    const auto parts = ParseForeignKeyClause(c.clause);
    // An ASCII clause is read by a scanner of its own: the patterns agree.
    const auto byPattern = qrxlinks::ParseForeignKeyClauseByPattern(c.clause);
    // The comparison stands before the continue below, so the two parsers must also agree on what
    // they return for a clause that does not match.
    EXPECT_EQ(parts.matched, byPattern.matched) << c.clause.toStdString();
    EXPECT_EQ(QStringList({parts.column, parts.referencedTable, parts.referencedColumn, parts.updateAction,
                           parts.deleteAction}),
              QStringList({byPattern.column, byPattern.referencedTable, byPattern.referencedColumn,
                           byPattern.updateAction, byPattern.deleteAction}))
        << c.clause.toStdString();
    EXPECT_EQ(parts.matched, c.matched) << c.clause.toStdString();
    // A rejected row holds only empty strings for its parts, which are placeholders and not
    // expected values.
    if (!c.matched) continue;
    EXPECT_EQ(parts.column, c.column) << c.clause.toStdString();
    EXPECT_EQ(parts.referencedTable, c.table) << c.clause.toStdString();
    EXPECT_EQ(parts.referencedColumn, c.referenced) << c.clause.toStdString();
    EXPECT_EQ(parts.updateAction, c.onUpdate) << c.clause.toStdString();
    EXPECT_EQ(parts.deleteAction, c.onDelete) << c.clause.toStdString();
  }
}

// CleanLinkName takes off double quotes first, then brackets, one pair of each: "[a]" becomes [a],
// then a, while [[a]] has no quotes and loses only its outer brackets. A quote without its partner
// stays. UnwrapClauseName goes from brackets to backquotes; with a trailing blank the name no
// longer ends in its backquote and is left whole.
TEST(ForeignKeyClause, NamesLoseOnePairOfWrappingAtEachStep) {
  EXPECT_EQ(qrxlinks::CleanLinkName(QStringLiteral("\"[a]\"")), "a");
  EXPECT_EQ(qrxlinks::CleanLinkName(QStringLiteral("[[a]]")), "[a]");
  EXPECT_EQ(qrxlinks::CleanLinkName(QStringLiteral("\"a")), "\"a");
  EXPECT_EQ(qrxlinks::UnwrapClauseName(QStringLiteral("[`a`]")), "a");
  EXPECT_EQ(qrxlinks::UnwrapClauseName(QStringLiteral("`a` ")), "`a` ");
}

// A schema whose clause texts the tests write by hand.
class LinksTest : public AppTest {
protected:
  // The file is written and closed through one connection, then opened through a second one that
  // belongs to the database object. The application is built before Connect, so that it is already
  // there when the tables are read.
  void SetUp() override {
    AppTest::SetUp();
    const QString path = sqliteFile("links.sqlite");
    auto conn = SQLiteDatabase::create(path);
    ASSERT_TRUE(conn->CreateDatabaseFile());
    // The quoted column names carry a semicolon and a comma on purpose: neither may be taken for
    // the end of a statement or of a column. The name with the comma serves again as a foreign key
    // column in the test of unknown ends.
    ASSERT_TRUE(conn->SQLExecute(
        QStringLiteral("CREATE TABLE artist (artistid INTEGER PRIMARY KEY, name TEXT);"
                       "CREATE TABLE album (albumid INTEGER PRIMARY KEY, title VARCHAR(160) NOT NULL,\n"
                       "  artistid INTEGER, labelid INTEGER, \"the label; maybe\" TEXT, \"credit, share\" INTEGER);"
                       "CREATE TABLE \"the artists\" (\"artist id\" INTEGER PRIMARY KEY);")));
    conn->Close();
    program = &makeApp();
    database = std::make_shared<QRXDatabase>();
    database->mDatabase = SQLiteDatabase::create(path);
    database->IsLocale = true;
    ASSERT_TRUE(database->Connect());
    album = database->GetTable(QStringLiteral("album"));
    ASSERT_TRUE(album);
    // DefineLinksFromForeignKeys takes its clauses from this list and some tests append to it, so
    // it has to start empty. Links is emptied as well, because the tests compare whole lists and
    // counts.
    album->ForeignKeyDefinitionString.clear();
    database->Links.clear();
  }
  // The database is let go before the base fixture takes down what it had set up first.
  void TearDown() override {
    database.reset();
    AppTest::TearDown();
  }
  // One line per declared link (not the reverses), joined for readable failures.
  std::string linkText() const { return links().join(QLatin1Char('|')).toStdString(); }
  // Actions are printed as numbers: 0 is no action, 1 cascade, 2 restrict and 3 set null. The
  // filter on NVersUn drops the reverse links, and it would drop a link declared as UnVersUn too,
  // so such a link has to be checked with CountLinks.
  QStringList links() const {
    QStringList lines;
    for (const auto& l : database->Links)
      if (l->mLinkType == NVersUn)
        lines << QStringLiteral("%1 -> %2 u%3 d%4 '%5'")
                     .arg(l->mSourceTableField, l->mDestinationTableField)
                     .arg(static_cast<qint64>(l->GetUpdateAction()))
                     .arg(static_cast<qint64>(l->GetDeleteAction()))
                     .arg(l->mLinkName);
    return lines;
  }
  // The texts pile up in the dialog double until installFreshDoubles replaces it.
  QStringList alerts() const { return qrxtest::doubles().dialogs->shownTexts(); }

  // Not owned here: makeApp hands out a reference to an application kept by the base fixture.
  apptest::ScriptedApp* program = nullptr;
  QRXDatabasePtr database;
  std::shared_ptr<QRXTable> album;
};

// The clauses differ in quoting and letter case, yet all lead to album.artistid and
// artist.artistid, because the names are cleaned before the look-up. Three clauses on the same
// pair of fields give three links; duplicates are not merged.
TEST_F(LinksTest, EachClauseBecomesAManyToOneLinkWithItsActionsAndName) {
  album->ForeignKeyDefinitionString
      << "FOREIGN KEY (artistid) REFERENCES artist(artistid) ON UPDATE CASCADE ON DELETE SET NULL"
      << "FOREIGN KEY (`artistid`) REFERENCES `artist` (`artistid`) on delete cascade"
      << "FOREIGN KEY (\"artistid\") REFERENCES \"artist\"(\"artistid\")\nON DELETE CASCADE";
  // Names go with clauses by position, so the second and third links get an empty name.
  album->ForeignKeyNames << "fk_album_artist";  // fewer names than clauses
  program->DefineLinksFromForeignKeys(*database);
  // The first clause gives u1 d3, cascade and set null. The second has no update part and gives u0
  // d1. In the third the line feed before ON DELETE hides the action, hence u0 d0.
  EXPECT_EQ(linkText(), "album.artistid -> artist.artistid u1 d3 'fk_album_artist'|"
                        "album.artistid -> artist.artistid u0 d1 ''|"
                        "album.artistid -> artist.artistid u0 d0 ''");
  // The count is 3 although the artist table below holds 6 entries: the reverses are not part of
  // this figure.
  EXPECT_EQ(database->CountLinks(), 3);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join('|').toStdString();
  // The reverse link is declared by the database itself.
  EXPECT_EQ(database->GetTable(QStringLiteral("artist"))->Links.size(), 6u);
}

TEST_F(LinksTest, UnknownEndsAreAlertedAndDeclareNothing) {
  struct Case {
    QString clause;
    QString expectedAlert;  // empty: nothing shown
  };
  // A key over several columns on either side is dropped before any look-up, and so is an empty
  // referenced column. The "credit, share" row shows that the source was taken as one existing
  // column: the alert names the other end, nowhere.id. With nothere it is the source that fails,
  // and the alert names album.nothere.
  const std::vector<Case> cases = {
      // Keys over several columns are valid schema: no link, nothing said.
      {"FOREIGN KEY (artistid, labelid) REFERENCES artist(artistid, name)", ""},
      {"FOREIGN KEY (\"artistid\", [labelid]) REFERENCES artist(\"artistid\", `name`) ON DELETE CASCADE", ""},
      {"FOREIGN KEY (artistid) REFERENCES artist(artistid, name)", ""},
      // A comma inside a quoted name is one column.
      {"FOREIGN KEY (\"credit, share\") REFERENCES nowhere(id)", "DefineQRXLink: unknown table/field : \nnowhere.id"},
      {"FOREIGN KEY (artistid) REFERENCES main.artist(artistid)",
       "DefineQRXLink: unknown table/field : \nmain.artist.artistid"},
      {"FOREIGN KEY (nothere) REFERENCES artist(artistid)", "DefineQRXLink: unknown table/field : \nalbum.nothere"},
      {"FOREIGN KEY (artistid) REFERENCES artist()", ""},
      {"UNIQUE (title)", ""},
  };
  for (const Case& c : cases) {
    // Fresh doubles for each row keep the alert of one clause out of the next comparison. The
    // clause list is assigned, not appended to, for the same reason.
    qrxtest::installFreshDoubles();
    album->ForeignKeyDefinitionString = QStringList{c.clause};
    program->DefineLinksFromForeignKeys(*database);
    EXPECT_TRUE(links().isEmpty()) << c.clause.toStdString();
    // The whole list is compared, so a second alert for the same clause would fail as well.
    EXPECT_EQ(alerts(), c.expectedAlert.isEmpty() ? QStringList{} : QStringList{c.expectedAlert})
        << c.clause.toStdString();
  }
}

// The overload that takes update and delete actions cleans both names before the look-up; the one
// without actions uses them as written.
TEST_F(LinksTest, NamedLinksWithAndWithoutCleaning) {
  program->DefineQRXLink(database.get(), QStringLiteral("[album].\"artistid\""), QStringLiteral("`artist`.[artistid]"),
                         NVersUn, Cascade, Restrict, QStringLiteral("named"));
  EXPECT_EQ(linkText(), "album.artistid -> artist.artistid u1 d2 'named'");
  // Emptied so that the counts further down start from zero.
  database->Links.clear();
  // Without actions nothing is unwrapped: the brackets stay and the look-up fails.
  program->DefineQRXLink(database.get(), QStringLiteral("[album].artistid"), QStringLiteral("artist.artistid"), NVersUn,
                         QString());
  EXPECT_EQ(alerts(), QStringList{"DefineQRXLink: unknown table/field : \n[album].artistid"});
  // This one-to-one link shows up only in CountLinks, as links() lists NVersUn alone. The calls
  // after it must leave the count at 1.
  program->DefineQRXLink(database.get(), QStringLiteral("album.artistid"), QStringLiteral("artist.artistid"), UnVersUn,
                         QStringLiteral("plain"));
  EXPECT_EQ(database->CountLinks(), 1);
  // A destination without a point: nothing, silently; a source without one: the alert.
  qrxtest::installFreshDoubles();
  program->DefineQRXLink(database.get(), QStringLiteral("album.artistid"), QStringLiteral("artist"), NVersUn, NoAction,
                         NoAction, QString());
  EXPECT_TRUE(alerts().isEmpty());
  program->DefineQRXLink(database.get(), QStringLiteral("album"), QStringLiteral("artist.artistid"), NVersUn, NoAction,
                         NoAction, QString());
  EXPECT_EQ(alerts(), QStringList{"DefineQRXLink: unknown table/field : \nalbum"});
  // A null database is accepted and declares nothing.
  program->DefineQRXLink(nullptr, QStringLiteral("album.artistid"), QStringLiteral("artist.artistid"), NVersUn,
                         NoAction, NoAction, QString());
  EXPECT_EQ(database->CountLinks(), 1);
}

// The same clause is waiting at both calls. DefineLinks does not read clauses by itself; it only
// passes the database to the hook, and the link appears once the hook forwards it to
// DefineLinksFromForeignKeys.
TEST_F(LinksTest, ASubclassThatDoesNotAnswerGetsNoLinks) {
  album->ForeignKeyDefinitionString << "FOREIGN KEY (artistid) REFERENCES artist(artistid)";
  program->DefineLinks(*database);
  EXPECT_TRUE(database->Links.empty());
  program->linksHook = [this](QRXDatabase& db) { program->DefineLinksFromForeignKeys(db); };
  program->DefineLinks(*database);
  EXPECT_EQ(database->CountLinks(), 1);
}

// The fixture on each engine: one link per clause, no alert.
class FixtureLinks : public AppTest {
protected:
  // The hook has to be in place before Connect, since expectLinksOf never asks for the links
  // itself and relies on the connection to have them declared.
  void SetUp() override {
    AppTest::SetUp();
    program = &makeApp();
    program->linksHook = [this](QRXDatabase& db) { program->DefineLinksFromForeignKeys(db); };
  }
  // Takes a connection that its caller has filled and closed, and reopens it through a
  // QRXDatabase. The number of links is compared with the clauses the tables report, so the check
  // does not depend on how an engine words them.
  void expectLinksOf(const DatabasePtr& conn, bool local) {
    auto database = std::make_shared<QRXDatabase>();
    database->mDatabase = conn;
    database->IsLocale = local;
    ASSERT_TRUE(database->Connect());
    qint64 clauses = 0;
    for (const auto& t : database->GetListOfQRXTables()) clauses += t->ForeignKeyDefinitionString.size();
    // Without this lower bound, an engine that reported no clauses at all would pass the next line
    // with 0 equal to 0.
    EXPECT_GE(clauses, 8);
    EXPECT_EQ(database->CountLinks(), clauses);
    auto album = database->GetTable(QStringLiteral("album"));
    ASSERT_TRUE(album);
    // Lowered before the comparison, so the letter case in which an engine reports the column does
    // not matter.
    EXPECT_EQ(album->GetLinkedTableDestField(QStringLiteral("artist")).toLower(), "artistid");
    EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
        << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
    database->Close();
  }
  apptest::ScriptedApp* program = nullptr;
};

TEST_F(FixtureLinks, SQLite) {
  auto conn = SQLiteDatabase::create(sqliteFile("music.sqlite"));
  ASSERT_TRUE(conn->CreateDatabaseFile());
  QString error;
  ASSERT_TRUE(fixtures::createMusicStore(*conn, fixtures::MusicStoreScale(), &error)) << error.toStdString();
  conn->Close();
  expectLinksOf(conn, true);
}

// A valid schema with keys over several columns, read from the file: the
// single-column key becomes a link, the others are passed over in silence.
TEST_F(FixtureLinks, SQLiteKeysOverSeveralColumnsAreSkippedSilently) {
  auto conn = SQLiteDatabase::create(sqliteFile("composite.sqlite"));
  ASSERT_TRUE(conn->CreateDatabaseFile());
  // Three keys in three forms: track.artistid is declared on its column, track also has a
  // two-column key, and sleeve has a two-column key that names no referenced columns. The parent
  // table has a semicolon in its name, which must not split the statement.
  ASSERT_TRUE(conn->SQLExecute(
      QStringLiteral("CREATE TABLE \"release; pressing\" (label TEXT NOT NULL, \"catalog no\" TEXT NOT NULL,\n"
                     "  title VARCHAR(200), PRIMARY KEY (label, \"catalog no\"));"
                     "CREATE TABLE artist (artistid INTEGER PRIMARY KEY, name TEXT);"
                     "CREATE TABLE track (trackid INTEGER PRIMARY KEY,\n"
                     "  artistid INTEGER REFERENCES artist (artistid) ON DELETE CASCADE,\n"
                     "  label TEXT, \"catalog no\" TEXT,\n"
                     "  FOREIGN KEY (label, \"catalog no\")\n"
                     "    REFERENCES \"release; pressing\" (label, \"catalog no\") ON UPDATE CASCADE);"
                     "CREATE TABLE sleeve (sleeveid INTEGER PRIMARY KEY, label TEXT, cat TEXT,\n"
                     "  FOREIGN KEY (label, cat) REFERENCES \"release; pressing\");")))
      << conn->ErrorMessage().toStdString();
  conn->Close();
  auto database = std::make_shared<QRXDatabase>();
  database->mDatabase = conn;
  database->IsLocale = true;
  ASSERT_TRUE(database->Connect());
  // Only track.artistid has a single column, hence 1; the look-up below confirms that it is this
  // key.
  EXPECT_EQ(database->CountLinks(), 1);
  auto track = database->GetTable(QStringLiteral("track"));
  ASSERT_TRUE(track);
  EXPECT_EQ(track->GetLinkedTableDestField(QStringLiteral("artist")).toLower(), "artistid");
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
  database->Close();
}

TEST_F(FixtureLinks, PostgreSQL) {
  QRX_REQUIRE_PG();
  // Declared before the connection, so it is destroyed after it: the scratch database is still
  // there when the last connection object goes.
  qrxtest::PgScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  auto conn = PostgreSQLDatabase::create();
  conn->setConnectionString(scratch.conninfo());
  ASSERT_TRUE(conn->Connect());
  QString error;
  ASSERT_TRUE(fixtures::createMusicStore(*conn, fixtures::MusicStoreScale(), &error)) << error.toStdString();
  conn->Close();
  expectLinksOf(conn, false);
}

TEST_F(FixtureLinks, MariaDB) {
  QRX_REQUIRE_MYSQL();
  // As with PostgreSQL, the scratch database is declared first in order to outlive the connection
  // made on it.
  qrxtest::MySQLScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  const qrxtest::MySQLParams p = scratch.params();
  auto conn = MySQLCommunityServer::create();
  conn->setHost(p.host);
  conn->setPort(p.port);
  conn->setUserName(p.user);
  conn->setPassword(p.password);
  conn->setDatabaseName(p.database);
  // The first connection only builds the fixture; it is closed again so that expectLinksOf reads
  // the schema afresh.
  ASSERT_TRUE(conn->Connect());
  QString error;
  ASSERT_TRUE(fixtures::createMusicStore(*conn, fixtures::MusicStoreScale(), &error)) << error.toStdString();
  conn->Close();
  expectLinksOf(conn, false);
}

}  // namespace
