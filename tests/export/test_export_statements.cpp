// The SELECT of the separated-text exports, read without writing a file:
// entries resolved through the schema model (bare, full, "*", names that
// need quotes, a self-linked field), joins over many-to-one links pass
// after pass and over a one-to-one link, a list's clauses and aliases, and
// the refusals (unknown column, unjoinable table), plus the columns the
// user may not read and the password columns, which are left out.
#include "ExportTestSupport.h"

#include "records/Session.h"
#include "support/AdministrationFixture.h"

namespace {

using exporttest::ExportFixture;
using exporttest::q;
using qrxexport::composeExportStatement;

TEST(ExportChosenFields, BecomeColumnEntries) {
  const int sqlite = QRXDatabaseModule::dbSQLite;
  const int postgres = QRXDatabaseModule::dbPostgreSQL;
  EXPECT_EQ(qrxexport::columnsFromChosenFields(q("Title|AlbumId|[artist]Name"), sqlite),
            q("Title,AlbumId,artist.Name"));
  // Each name as the engine writes it: quotes doubled, blanks, reserved
  // words and (on PostgreSQL) capitals quoted, a point inside a name kept.
  EXPECT_EQ(qrxexport::columnsFromChosenFields(q("a\"b|select|[Music Genre]Name; Label|[x.y]z"), sqlite),
            q("\"a\"\"b\",\"select\",\"Music Genre\".\"Name; Label\",\"x.y\".z"));
  EXPECT_EQ(qrxexport::columnsFromChosenFields(q("Title|[artist]Name"), postgres), q("\"Title\",artist.\"Name\""));
  EXPECT_EQ(qrxexport::columnEntries(q("title, \"a,b\".c ,,x")), (QStringList{q("title"), q("\"a,b\".c"), q("x")}));
}

TEST(ExportJoinClause, NamesItsTablesAndTheirAliases) {
  const auto tables = qrxexport::tablesOfJoinClause(
      q("LEFT JOIN artist ar ON ar.artistid = al.artistid INNER JOIN \"Music Genre\" ON \"Music Genre\".genreid = "
        "al.genreid left join sleeve as s on s.albumid=al.albumid"));
  EXPECT_EQ(tables.value(q("artist")), q("ar"));
  EXPECT_EQ(tables.value(q("music genre")), q("\"Music Genre\""));
  EXPECT_EQ(tables.value(q("sleeve")), q("s"));
  EXPECT_EQ(tables.size(), 3);
}

class ExportStatements : public ExportFixture {};

TEST_P(ExportStatements, ResolveEntriesAndJoinLinkedTables) {
  const struct {
    const char *table, *columns, *sql, *headers;
  } cases[] = {
      {"album", "title,albumid", "select album.title,album.albumid from album ", "album.title|album.albumid"},
      // Every column of the table, each name as SQL must write it.
      {"\"Music Genre\"", "*", "select \"Music Genre\".genreid,\"Music Genre\".\"Name; Label\" from \"Music Genre\" ",
       "Music Genre.genreid|Music Genre.Name; Label"},
      // A linked table over a many-to-one link, then a second pass from it.
      {"album", "title,artist.name",
       "select album.title,artist.name from album LEFT JOIN artist ON album.artistid=artist.artistid",
       "album.title|artist.name"},
      // The alias qualifies the table's own columns and its joins; a
      // linked table's name holding blanks and a semicolon, as chosen.
      {"album al", "title,Music Genre.Name; Label",
       "select al.title,\"Music Genre\".\"Name; Label\" from album al LEFT JOIN \"Music Genre\" ON "
       "al.genreid=\"Music Genre\".genreid",
       "album.title|Music Genre.Name; Label"},
      {"album as al", "al.Liner \"Notes\"", "select al.\"Liner \"\"Notes\"\"\" from album al ",
       "album.Liner \"Notes\""},
      // A self-linked field is the table's own column: no second join.
      {"employee", "lastname,employee.lastname", "select employee.lastname,employee.lastname from employee ",
       "employee.lastname|employee.lastname"},
      // A table only a one-to-one link reaches.
      {"album", "title,sleeve.material",
       "select album.title,sleeve.material from album LEFT JOIN sleeve ON album.albumid=sleeve.albumid",
       "album.title|sleeve.material"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    const auto statement = composeExportStatement(db, q(c.table), q(c.columns));
    ASSERT_TRUE(statement.ok()) << statement.refusal.toStdString();
    EXPECT_EQ(statement.sql, q(c.sql));
    EXPECT_EQ(statement.headers.join(u'|'), q(c.headers));
    EXPECT_NE(db->SQLSelect(statement.sql), nullptr) << db->ErrorMessage().toStdString();
  }
}

TEST_P(ExportStatements, RefuseAnUnknownColumnOrAnUnjoinableTable) {
  const struct {
    const char *table, *columns, *refusal;
  } cases[] = {
      {"album", "title,nosuch", "This column to export does not exist: nosuch"},
      {"album", "title,artist.nosuch", "This column to export does not exist: artist.nosuch"},
      {"album", "title,nowhere.x", "This column to export does not exist: nowhere.x"},
      {"album", "title,loose.note", "This table cannot be joined to the exported table: loose"},
      {"nowhere", "*", "The table to export does not exist: nowhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    const auto statement = composeExportStatement(db, q(c.table), q(c.columns));
    EXPECT_EQ(statement.refusal, q(c.refusal));
    EXPECT_EQ(statement.explanation, q("Nothing was exported."));
    EXPECT_TRUE(statement.sql.isEmpty());
  }
}

TEST_P(ExportStatements, FromAListTakeItsClausesAndJoinOnlyWhatItsJoinLacks) {
  const qrxexport::ListClauses clauses{q(" LEFT JOIN artist ar ON ar.artistid = al.artistid"),
                                       q(" where al.albumid > 1"), q(" order by al.albumid asc")};
  const auto statement = composeExportStatement(db, q("album al"), q("title,artist.name,Music Genre.Name; Label"),
                                                clauses);
  ASSERT_TRUE(statement.ok());
  EXPECT_EQ(statement.sql,
            q("select al.title,ar.name,\"Music Genre\".\"Name; Label\" from album al LEFT JOIN artist ar "
              "ON ar.artistid = al.artistid LEFT JOIN \"Music Genre\" ON al.genreid=\"Music "
              "Genre\".genreid where al.albumid > 1 order by al.albumid asc"));
  const RecordSetPtr rows = db->SQLSelect(statement.sql);
  ASSERT_NE(rows, nullptr) << db->ErrorMessage().toStdString();
  EXPECT_EQ(rows->RecordCount(), 4);
}

TEST_P(ExportStatements, LeaveOutUnreadableAndPasswordColumns) {
  qrxtest::Administration content;
  content.groups.push_back({q("staff"), false});
  qrxtest::FixtureUser bob;
  bob.name = q("bob");
  bob.groups = {q("staff")};
  content.users.push_back(bob);
  qrxtest::FixtureRight everything{q("staff"), q("album")};
  qrxtest::FixtureRight noPrice{q("staff"), q("album"), q("price")};
  noPrice.read = false;
  content.rights = {everything, noPrice, {q("staff"), q("__users")}};
  QString error;
  ASSERT_TRUE(qrxtest::installAdministration(*db, content, &error)) << error.toStdString();
  QRXDatabaseModule::QRXCurrentUserID = qrxtest::fixtureUserID(*db, q("bob"));
  QRXDatabaseModule::QRXCurrentGroupRights = {{q("album"), q("*"), true, true, true, true, true, false},
                                              {q("album"), q("price"), true, true, false, true, true, false},
                                              {q("__users"), q("*"), true, true, true, true, true, false}};
  ASSERT_TRUE(QRXDatabaseModule::QRXHasUsersAndGroups(1));

  auto statement = composeExportStatement(db, q("album"), q("title,price,tracks"));
  EXPECT_EQ(statement.sql, q("select album.title,album.tracks from album "));
  statement = composeExportStatement(db, q("album"), q("price"));
  EXPECT_EQ(statement.refusal, q("There is no column you may export in the table album"));
  // The users table's password column never leaves, whatever the rights.
  statement = composeExportStatement(db, q("__users"), q("*"));
  ASSERT_TRUE(statement.ok());
  EXPECT_FALSE(statement.headers.isEmpty());
  EXPECT_FALSE(statement.headers.join(u'|').contains(q("user_password"), Qt::CaseInsensitive));
  EXPECT_FALSE(statement.sql.contains(q("user_password"), Qt::CaseInsensitive));
}

INSTANTIATE_TEST_SUITE_P(Engines, ExportStatements,
                         testing::Values(exporttest::Engine::SQLite, exporttest::Engine::PostgreSQL),
                         exporttest::engineName);

}  // namespace
