// The schema model on SQLite files: loading tables, fields, defaults and
// auto-increment, foreign-key clauses, lookups and their filters, record
// counts, and the table's generated definition text.
#include "test_database_support.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXIndex.h"
#include "db/QRXLink.h"
#include "db/QRXTable.h"
#include "db/engine/SQLiteDatabase.h"

#include <gtest/gtest.h>

namespace {

using SQLiteSchema = dbtest::LoadedSQLite;

// Gives the fields as "table.column" in list order, so that the index tests can compare plain
// texts.
QStringList fieldNames(const std::vector<std::shared_ptr<QRXField>>& fields) {
  QStringList names;
  for (const auto& f : fields) names << f->TableFieldName();
  return names;
}

}  // namespace

// ------------------------------------------------------------ loading

TEST(SchemaLoadSQLite, EmptyDatabaseGivesEmptyModelWithoutMessage) {
  // The braces matter: with round brackets the line would declare a function s instead of an
  // object.
  SQLiteSchema s{QString()};
  EXPECT_EQ(s.db->CountTables(), 0);
  EXPECT_TRUE(s.alerts().isEmpty());
}

TEST(SchemaLoadSQLite, FieldsCarryTypesKeysLengthsDefaultsAndAutoIncrement) {
  SQLiteSchema s(QStringLiteral(
      "CREATE TABLE t ( id INTEGER PRIMARY KEY AUTOINCREMENT, Quantity INTEGER NOT NULL DEFAULT 1, Price REAL,"
      " Label VARCHAR(40) DEFAULT 'x', Note TEXT)"));
  auto t = s.db->GetTable(QStringLiteral("t"));
  ASSERT_TRUE(t);
  ASSERT_EQ(t->GetListOfFieldsNames(), QStringList({"id", "Quantity", "Price", "Label", "Note"}));
  auto id = t->GetField(QStringLiteral("id"));
  EXPECT_TRUE(id->IsPrimary);
  EXPECT_TRUE(id->AutoIncrement);
  EXPECT_TRUE(id->IsaInteger());
  // The column is spelled Quantity in the table; the lookup ignores case.
  auto quantity = t->GetField(QStringLiteral("quantity"));
  EXPECT_TRUE(quantity->NotNull);
  EXPECT_FALSE(quantity->AutoIncrement);
  // Each column gets its own default, not the rest of the line.
  EXPECT_EQ(quantity->DefaultValue, QStringLiteral("1"));
  // Price stands between two columns that have defaults and has none itself, so its text must stay
  // empty and not pick up a neighbour's.
  EXPECT_EQ(t->GetField(QStringLiteral("Price"))->DefaultValue, QString());
  auto label = t->GetField(QStringLiteral("Label"));
  // The default is kept as SQL text with its quotes, ready to be written back into a definition.
  // The 40 below comes out of VARCHAR(40).
  EXPECT_EQ(label->DefaultValue, QStringLiteral("'x'"));
  EXPECT_EQ(label->Length, 40);
  EXPECT_TRUE(label->IsaString());
  EXPECT_TRUE(t->GetField(QStringLiteral("Price"))->IsaFloat());
  EXPECT_EQ(t->GetPrimaryKeyAsString(), QStringLiteral("id"));

  // A later refresh of the same table still sees AUTOINCREMENT.
  t->Refresh();
  // The fields are looked up again after the refresh instead of reusing id and quantity, so the
  // checks see what the table holds now.
  EXPECT_TRUE(t->GetField(QStringLiteral("id"))->AutoIncrement);
  EXPECT_EQ(t->GetField(QStringLiteral("Quantity"))->DefaultValue, QStringLiteral("1"));
  // The text stored by the load must equal one generated now from the same fields, indexes and
  // triggers.
  EXPECT_EQ(t->SQLDefinitionString, t->GetSQLDefinitionString());
  EXPECT_TRUE(s.alerts().isEmpty());
}

// The default of Title is the very word autoincrement, so a search through the whole statement, or
// through a column's default, would flag the wrong column. The second table does the same for
// quoted names holding a blank.
TEST(SchemaLoadSQLite, AutoIncrementIsReadFromTheColumnsOwnDefinition) {
  SQLiteSchema s(QStringLiteral(
      "CREATE TABLE album (AlbumId INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Title TEXT DEFAULT 'autoincrement');"
      "CREATE TABLE \"odd name\" (\"key col\" INTEGER PRIMARY KEY AUTOINCREMENT, other INTEGER)"));
  auto album = s.db->GetTable(QStringLiteral("album"));
  EXPECT_TRUE(album->GetField(QStringLiteral("AlbumId"))->AutoIncrement);
  EXPECT_FALSE(album->GetField(QStringLiteral("Title"))->AutoIncrement);
  auto odd = s.db->GetTable(QStringLiteral("odd name"));
  ASSERT_TRUE(odd);
  EXPECT_TRUE(odd->GetField(QStringLiteral("key col"))->AutoIncrement);
  EXPECT_FALSE(odd->GetField(QStringLiteral("other"))->AutoIncrement);
}

TEST(SchemaLoadSQLite, ForeignKeyClausesOfTheHistoricalFormKeepTheirText) {
  SQLiteSchema s(QStringLiteral(
      "CREATE TABLE artist (ArtistId INTEGER PRIMARY KEY);"
      "CREATE TABLE album (AlbumId INTEGER PRIMARY KEY, ArtistId INTEGER, Other INTEGER,\n"
      "  FOREIGN KEY ([ArtistId]) REFERENCES [artist] ([ArtistId]) ON DELETE NO ACTION ON UPDATE CASCADE,\n"
      "  FOREIGN KEY (Other) REFERENCES artist (ArtistId));"
      "CREATE TABLE pair (a INTEGER, b INTEGER, FOREIGN KEY (a, b) REFERENCES album (AlbumId, ArtistId));"
      "CREATE TABLE tight (a INTEGER, FOREIGN KEY(a) REFERENCES artist (ArtistId))"));
  // The first clause loses its square brackets and keeps its ON DELETE and ON UPDATE parts. The
  // second has no actions and ends at the closing bracket.
  auto album = s.db->GetTable(QStringLiteral("album"));
  EXPECT_EQ(album->ForeignKeyDefinitionString,
            QStringList({"FOREIGN KEY (ArtistId) REFERENCES artist (ArtistId) ON DELETE NO ACTION ON UPDATE CASCADE",
                         "FOREIGN KEY (Other) REFERENCES artist (ArtistId)"}));
  // Neither clause is named with CONSTRAINT, so there is no name to list.
  EXPECT_TRUE(album->ForeignKeyNames.isEmpty());
  // A key over two columns, and a clause without a blank after FOREIGN KEY,
  // are written from the engine's description of the key.
  EXPECT_EQ(s.db->GetTable(QStringLiteral("pair"))->ForeignKeyDefinitionString,
            QStringList({"FOREIGN KEY (a, b) REFERENCES album(AlbumId, ArtistId)"}));
  // The spacing tells the two sources apart: a text written from the engine's description has no
  // blank between table and bracket, as in artist(ArtistId), while a kept clause reads artist
  // (ArtistId).
  EXPECT_EQ(s.db->GetTable(QStringLiteral("tight"))->ForeignKeyDefinitionString,
            QStringList({"FOREIGN KEY (a) REFERENCES artist(ArtistId)"}));
}

TEST(SchemaLoadSQLite, NamesWithBlanksOrLeadingDigitsAreKeptAsTheEngineSpellsThem) {
  SQLiteSchema s(
      QStringLiteral("CREATE TABLE \"Order Lines\" (id INTEGER PRIMARY KEY, \"2nd price\" REAL, parent INTEGER,"
                     " FOREIGN KEY (parent) REFERENCES other (id));"
                     "CREATE TABLE \"2019sales\" (id INTEGER PRIMARY KEY);"
                     "INSERT INTO \"Order Lines\" VALUES (1, 2.5, NULL), (2, 3.0, NULL), (3, 2.5, NULL)"));
  auto lines = s.db->GetTable(QStringLiteral("Order Lines"));
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->TableName, QStringLiteral("Order Lines"));
  EXPECT_EQ(s.db->GetTable(QStringLiteral("OrderLines")), nullptr);  // no name of the model's own
  EXPECT_EQ(lines->GetListOfFieldsNames(), QStringList({"id", "2nd price", "parent"}));
  // TableName holds the bare name and SQLName the quoted one. SQL put together by hand needs the
  // second, or the blank would split the name in two.
  EXPECT_EQ(lines->SQLName(), QStringLiteral("\"Order Lines\""));
  EXPECT_EQ(lines->GetField(QStringLiteral("2nd price"))->SQLName(), QStringLiteral("\"2nd price\""));
  // The counts run real SQL and so depend on the quoting of table and column. Of the prices 2.5,
  // 3.0 and 2.5, two match the value asked for.
  EXPECT_EQ(lines->CountRecords(false), 3);
  EXPECT_EQ(lines->GetField(QStringLiteral("2nd price"))->CountRecords(QStringLiteral("2.5")), 2);
  // The clause is kept although the script creates no table called other.
  EXPECT_EQ(lines->ForeignKeyDefinitionString.size(), 1);

  auto sales = s.db->GetTable(QStringLiteral("2019sales"));
  ASSERT_TRUE(sales);
  EXPECT_EQ(s.db->GetTable(QStringLiteral("_2019sales")), nullptr);
  // A leading digit must not move the table among the internal or administration tables.
  EXPECT_FALSE(sales->IsNotUserTable());
  EXPECT_FALSE(sales->IsAdminTable());
  EXPECT_EQ(sales->CountRecords(false), 0);
  EXPECT_EQ(s.db->CountTables(), 2);
}

TEST(SchemaLoadSQLite, RecordCountIsCachedUntilForced) {
  SQLiteSchema s(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"));
  auto t = s.db->GetTable(QStringLiteral("t"));
  EXPECT_EQ(t->CountRecords(false), 0);
  s.db->SQLExecute(QStringLiteral("INSERT INTO t (v) VALUES ('a')"));
  // The row went in through plain SQL, which does not touch the cached count, so the 0 read before
  // the insert is given again. Only the forced call below counts anew and finds 1.
  EXPECT_EQ(t->CountRecords(false), 0);
  EXPECT_EQ(t->CountRecords(true), 1);
  // A value holding a quote is written as a literal with the quote doubled.
  s.db->SQLExecute(QStringLiteral("INSERT INTO t (v) VALUES ('it''s')"));
  EXPECT_EQ(t->GetField(QStringLiteral("v"))->CountRecords(QStringLiteral("it's")), 1);
  // The second argument names the column to select, which is why the record set has one field
  // although the table has two.
  auto rs = t->GetField(QStringLiteral("v"))->RecordSetOfRecords(QStringLiteral("it's"), QStringLiteral("id"));
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->FieldCount(), 1);
}

TEST(SchemaLoadSQLite, TwoLoadsGiveTheSameModelWithNewObjects) {
  SQLiteSchema s(QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY, x TEXT); CREATE INDEX a_x ON a (x)"));
  // This shared pointer keeps the old table alive across the refresh. Code that holds on to a
  // table or field goes on seeing the old object until it looks it up again.
  auto before = s.db->GetTable(QStringLiteral("a"));
  const QString definition = before->SQLDefinitionString;
  s.db->Refresh(false);
  auto after = s.db->GetTable(QStringLiteral("a"));
  EXPECT_NE(before, after);
  EXPECT_EQ(after->SQLDefinitionString, definition);
  // The object kept from before stays usable.
  EXPECT_EQ(before->GetListOfFieldsNames(), after->GetListOfFieldsNames());
}

TEST(SchemaLoadSQLite, UnknownEngineIsReported) {
  QRXDatabase db;  // wraps no connection: engine 0
  // A refresh without an engine ends with an empty model and a single message.
  db.Refresh(true);
  EXPECT_EQ(db.CountTables(), 0);
  EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts(), QStringList({"PopulateTables: Unknown database engine !"}));
}

// ------------------------------------------------------------ lookups

TEST(SchemaLookups, TablesAndFieldsAreFoundWithoutRegardToCase) {
  SQLiteSchema s(QStringLiteral("CREATE TABLE album (AlbumId INTEGER PRIMARY KEY, Title TEXT)"));
  auto& db = *s.db;
  EXPECT_TRUE(db.TableExists(QStringLiteral("ALBUM")));
  // TableExists takes the name as it stands, so the leading blank makes it miss, whereas the
  // two-argument GetField below trims it.
  EXPECT_FALSE(db.TableExists(QStringLiteral(" album")));
  EXPECT_TRUE(db.GetField(QStringLiteral(" album"), QStringLiteral("Title")));  // the table name is trimmed
  auto title = db.GetField(QStringLiteral("album.title"));
  ASSERT_TRUE(title);
  // Square brackets around the table name are dropped, and the very same field object is found.
  EXPECT_EQ(db.GetField(QStringLiteral("[album].Title")), title);
  // Without a dot there is no table part to split off, so nothing is found even though both names
  // run together are right.
  EXPECT_FALSE(db.GetField(QStringLiteral("albumTitle")));
  EXPECT_FALSE(db.FieldExists(QString()));
  EXPECT_FALSE(db.FieldExists(QStringLiteral("album")));
  EXPECT_TRUE(db.FieldExists(QStringLiteral("album.Title.extra")));  // the middle part is the field
  EXPECT_EQ(title->TableFieldName(), QStringLiteral("album.Title"));
  EXPECT_EQ(db.GetPrimaryKeyForTable(QStringLiteral("album")), QStringLiteral("AlbumId"));
  EXPECT_EQ(db.GetPrimaryKeyForTable(QStringLiteral("missing")), QString());
  // Only the key lookup on the missing table speaks up. The failed field and table lookups before
  // it left no message, or the list would be longer.
  EXPECT_EQ(s.alerts(), QStringList({"Table missing does not exist !"}));
  EXPECT_EQ(db.CountTables(), db.GetListOfAdminTablesNames().size());
  EXPECT_EQ(db.CountTables(), static_cast<qint64>(db.GetListOfQRXTables().size()));
}

TEST(SchemaLookups, NameListsFilterAdministrationInternalAndHiddenTables) {
  SQLiteSchema s(QStringLiteral(
      "CREATE TABLE __users (id INTEGER PRIMARY KEY);"
      "CREATE TABLE seq (id INTEGER PRIMARY KEY AUTOINCREMENT);"  // makes sqlite_sequence
      "CREATE TABLE SQLITEX (id INTEGER);"
      "CREATE TABLE album_track (id INTEGER);"
      "CREATE TABLE artist (id_artist INTEGER PRIMARY KEY, Name TEXT, Born TEXT, _uuid TEXT, sqlnote TEXT)"));
  auto& db = *s.db;
  QStringList all = db.GetListOfAdminTablesNames();
  // Sorted without regard to case to fit the expected order. By character code SQLITEX would come
  // before __users, since capital S ranks below the underscore.
  all.sort(Qt::CaseInsensitive);
  // The engine's own sqlite_sequence is no table of the database's, not
  // even for administrators.
  EXPECT_EQ(all, QStringList({"__users", "album_track", "artist", "seq", "SQLITEX"}));
  EXPECT_FALSE(db.GetTable(QStringLiteral("sqlite_sequence")));
  QStringList tables = db.GetListOfTablesNames();
  tables.sort();
  // The list for ordinary use drops __users and also SQLITEX, although the script and not the
  // engine made that table.
  EXPECT_EQ(tables, QStringList({"album_track", "artist", "seq"}));
  QStringList user = db.GetListOfUserTablesNames();
  user.sort();
  // The user's list is narrower still and leaves out album_track as well.
  EXPECT_EQ(user, QStringList({"artist", "seq"}));
  // The two lists hold the same columns in different order: the database's is alphabetical, the
  // table's follows the definition. Both leave out id_artist, _uuid and sqlnote.
  EXPECT_EQ(db.GetListOfAdminFieldsNames(QStringLiteral("artist")), QStringList({"Born", "Name"}));
  EXPECT_EQ(db.GetTable(QStringLiteral("artist"))->GetListOfUserFieldsNames(), QStringList({"Name", "Born"}));

  // A rights rule that hides artist from the user.
  QRXDatabase::applicationHooks().CanUserSeeTableField = [](const QString& table, const QString&) {
    return table != QLatin1String("artist");
  };
  EXPECT_FALSE(db.GetListOfTablesNames().contains(QStringLiteral("artist")));
  EXPECT_FALSE(db.GetListOfUserTablesNames().contains(QStringLiteral("artist")));
  // The administrators' table list ignores the rule, but the field list in the next line obeys it
  // in spite of its name.
  EXPECT_TRUE(db.GetListOfAdminTablesNames().contains(QStringLiteral("artist")));
  EXPECT_TRUE(db.GetListOfAdminFieldsNames(QStringLiteral("artist")).isEmpty());
  // The hook is shared by the whole program. Left set, it would hide artist from the tests that
  // follow.
  QRXDatabase::applicationHooks().CanUserSeeTableField = nullptr;
}

// A column called id is no key: its values may repeat, and a record named
// by it would be several rows.
TEST(SchemaLookups, PrimaryKeyNeverFallsBackToAColumnCalledId) {
  SQLiteSchema s(
      QStringLiteral("CREATE TABLE t (ID INTEGER, name TEXT, __LIST_ORDER INTEGER); CREATE TABLE u (x TEXT)"));
  auto t = s.db->GetTable(QStringLiteral("t"));
  EXPECT_EQ(t->GetPrimaryKeyAsString(), QString());
  // The table has three columns but counts two: __LIST_ORDER is left out and reported by
  // HasListOrder instead.
  EXPECT_EQ(t->CountFields(), 2);
  EXPECT_TRUE(t->HasListOrder());
  auto u = s.db->GetTable(QStringLiteral("u"));
  EXPECT_FALSE(u->GetPrimaryKey());
  EXPECT_EQ(s.db->GetPrimaryKeyForTable(QStringLiteral("u")), QString());
  EXPECT_FALSE(u->HasListOrder());
}

TEST(SchemaLookups, ForeignKeySortPutsTablesWithMoreLinksFirst) {
  // Table a is created last, so it can come first only through its links, not through the order of
  // creation.
  SQLiteSchema s(QStringLiteral("CREATE TABLE b (id INTEGER PRIMARY KEY);"
                                "CREATE TABLE c (id INTEGER PRIMARY KEY);"
                                "CREATE TABLE a (id INTEGER PRIMARY KEY, b INTEGER, c INTEGER)"));
  auto& db = *s.db;
  db.DefineQRXLink(db.GetField(QStringLiteral("a.b")), db.GetField(QStringLiteral("b.id")), NVersUn, "ab");
  db.DefineQRXLink(db.GetField(QStringLiteral("a.c")), db.GetField(QStringLiteral("c.id")), NVersUn, "ac");
  const auto sorted = db.ForeignKeySort();
  ASSERT_EQ(sorted.size(), 3u);
  EXPECT_EQ(sorted[0]->TableName, QStringLiteral("a"));
  // Each declaration puts the link and its reverse into the lists of both tables. Table a takes
  // part in two declarations and has 4 entries; b and c take part in one each and have 2. Which of
  // those two comes first is left open.
  EXPECT_EQ(sorted[0]->Links.size(), 4u);
  EXPECT_EQ(sorted[1]->Links.size(), 2u);
  EXPECT_EQ(sorted[2]->Links.size(), 2u);
}

// ------------------------------------------------------------ definition text

TEST(TableDefinition, WritesFieldsIndexesAndTriggersWithCarriageReturns) {
  SQLiteSchema s{QString()};
  // The table is put together by hand and exists in no database. It gets the bare pointer to the
  // database as its parent, so s has to outlive it, which the order of declaration ensures.
  auto album = std::make_shared<QRXTable>();
  album->mParent = s.db.get();
  album->TableName = QStringLiteral("album");
  auto id = std::make_shared<QRXField>(album, QStringLiteral("AlbumId"), 3, true, true, 0);
  auto title = std::make_shared<QRXField>(album, QStringLiteral("Title"), 5, false, false, 0);
  // The blank in front is deliberate: the default is copied as it is, so the expected text has two
  // blanks after DEFAULT.
  title->DefaultValue = QStringLiteral(" 'x'");
  album->Fields = {id, title};
  auto index = std::make_shared<QRXIndex>();
  index->IndexName = QStringLiteral("album_title_idx");
  index->SQLDefinitionString = QStringLiteral("CREATE INDEX album_title_idx ON album (Title)");
  album->AddIndex(index);
  // Lines are separated by a carriage return alone. A column marked NOT NULL has a blank before
  // its comma, and texts of indexes follow the closing bracket, each with its own carriage return.
  EXPECT_EQ(album->GetSQLDefinitionString(),
            QStringLiteral("CREATE TABLE album (\r  AlbumId INTEGER NOT NULL ,\r  Title TEXT DEFAULT  'x'\r)\r"
                           "CREATE INDEX album_title_idx ON album (Title)\r"));

  auto empty = std::make_shared<QRXTable>();
  empty->mParent = s.db.get();
  empty->TableName = QStringLiteral("t");
  auto blank = std::make_shared<QRXIndex>();
  blank->IndexName = QStringLiteral("i");
  empty->AddIndex(blank);
  // A table without fields still gets both brackets. The last carriage return belongs to the
  // index, whose definition is empty.
  EXPECT_EQ(empty->GetSQLDefinitionString(), QStringLiteral("CREATE TABLE t (\r)\r\r"));

  // The last field line loses one comma only.
  auto last = std::make_shared<QRXField>(empty, QStringLiteral("v"), 12, false, false, 0);
  // The default itself ends in a comma, so the line is first "1,," and must come out as "1,".
  // Cutting all commas at the end would damage the default.
  last->DefaultValue = QStringLiteral("1,");
  empty->Fields = {last};
  EXPECT_EQ(empty->GetSQLDefinitionString(), QStringLiteral("CREATE TABLE t (\r  v BOOLEAN DEFAULT 1,\r)\r\r"));
}

// ------------------------------------------------------------ fields

TEST(FieldModel, NamesAreKeptAsTheEngineSpellsThem) {
  auto table = std::make_shared<QRXTable>();
  // The table has no parent here: a field needs a table to take its name, but no engine.
  EXPECT_EQ(QRXField(table, QStringLiteral("1 st")).ColumnName, QStringLiteral("1 st"));
  EXPECT_EQ(QRXField(table, QStringLiteral("Price")).ColumnName, QStringLiteral("Price"));
  // Without a table the constructor drops what it is given: the name stays empty and the type is
  // 0, not 5. Asking such a field for its type text throws instead of giving an empty text.
  QRXField orphan(nullptr, QStringLiteral("Price"), 5, true, true, 8);
  EXPECT_EQ(orphan.ColumnName, QString());
  EXPECT_EQ(orphan.FieldType, 0);
  EXPECT_EQ(orphan.TableFieldName(), QString());
  EXPECT_THROW(orphan.FieldStringType(0), std::exception);
}

TEST(FieldModel, TypeTextPerEngine) {
  struct Case {
    qint64 engine, type, length;
    bool primary;
    const char* expected;
  };
  // The text hangs on all four inputs. Type 2 on engine 6 is SERIAL for a key and INT4 otherwise,
  // but on engine 2 a key gives plain INT. Type 5 with length 40 is VARCHAR(40) on the three
  // engines tried, while length 0 gives each engine's unsized word. The unknown type 99 gives an
  // empty text, question marks or the number itself, depending on the engine.
  const Case cases[] = {
      {6, 2, 0, true, "SERIAL"},
      {6, 2, 0, false, "INT4"},
      {6, 19, 0, true, "BIGSERIAL"},
      {6, 19, 0, false, "INT8"},
      {2, 2, 0, true, "INT"},
      {5, 2, 0, true, "INTEGER"},
      {5, 5, 0, false, "TEXT"},
      {6, 5, 0, false, "VARCHAR"},
      {2, 5, 0, false, "VARCHAR"},
      {5, 5, 40, false, "VARCHAR(40)"},
      {6, 5, 40, false, "VARCHAR(40)"},
      {2, 5, 40, false, "VARCHAR(40)"},
      {5, 10, 0, false, "DATE"},
      {6, 10, 0, false, "TIMESTAMP"},
      {2, 10, 0, false, "TIMESTAMP"},
      {5, 18, 0, false, "BLOB"},
      {6, 18, 0, false, "TEXT"},
      {2, 18, 0, false, "TEXT"},
      {1, 4, 8, false, "C8"},
      {3, 13, 0, false, "13"},
      {4, 4, 0, false, "C0"},
      {5, 4, 20, false, "CHAR(20)"},
      {6, 14, 0, false, "BYTEA"},
      {2, 7, 0, false, "DOUBLE"},
      {5, 99, 0, false, ""},
      {6, 99, 0, false, "???"},
      {2, 99, 0, false, "???"},
      {4, 99, 0, false, "99"},
      {4, 0, 0, false, "\u00D8"},
      {6, 11, 0, false, "MONEY"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QRXField::StringTypeFor(c.engine, c.type, c.length, c.primary), QString::fromUtf8(c.expected))
        << "engine " << c.engine << " type " << c.type;
}

TEST(FieldModel, TypePredicates) {
  auto table = std::make_shared<QRXTable>();
  QList<qint64> numbers, strings, blobs, dates;
  // Running every code from 0 to 20 also proves which codes a test must refuse. Code 15 is both
  // string and blob, 18 counts as a string only, and 0, 9, 12 and 20 fall in none of the four
  // groups.
  for (qint64 code = 0; code <= 20; ++code) {
    QRXField f(table, QStringLiteral("f"), code, false, false, 0);
    if (f.IsaNumber()) numbers << code;
    if (f.IsaString()) strings << code;
    if (f.IsaBlob()) blobs << code;
    if (f.IsaDate()) dates << code;
  }
  EXPECT_EQ(numbers, QList<qint64>({1, 2, 3, 6, 7, 11, 13, 19}));
  EXPECT_EQ(strings, QList<qint64>({4, 5, 15, 18}));
  EXPECT_EQ(blobs, QList<qint64>({14, 15, 16, 17}));
  EXPECT_EQ(dates, QList<qint64>({8, 10}));
}

// ------------------------------------------------------------ indexes and triggers

TEST(IndexModel, DefinitionsAreParsedIntoFieldsOrdersAndFlags) {
  // The last column is named k"ey; inside the quoted name the quote is written twice.
  SQLiteSchema s(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT, c TEXT, \"k\"\"ey\" TEXT)"));
  auto t = s.db->GetTable(QStringLiteral("t"));
  // The field list holds only the keys that are columns of the table, while the orders hold one
  // entry for each key of the definition.
  struct Case {
    const char* definition;
    bool unique, primary;
    QStringList fields, orders;
  };
  // The primary flag is set in the cases that are unique and include column a, the table's primary
  // key; a unique index over b and c does not get it. The order word is kept as written, so desc
  // stays in small letters.
  const Case cases[] = {
      {"CREATE UNIQUE INDEX ix ON t (a DESC, b)", true, true, {"t.a", "t.b"}, {"DESC", ""}},
      {"create unique index ix on t (a desc, b)", true, true, {"t.a", "t.b"}, {"desc", ""}},
      {"UNIQUE KEY `ix` (`b`,`c`)", true, false, {"t.b", "t.c"}, {"", ""}},
      {"KEY `ix` (`b`,`c`)", false, false, {"t.b", "t.c"}, {"", ""}},
      {"CREATE INDEX ix ON public.t USING btree (\"b\")", false, false, {"t.b"}, {""}},
      {"CREATE INDEX ix ON t(c)", false, false, {"t.c"}, {""}},
      // Definitions over several lines, with tabs and CR LF between the words.
      {"CREATE UNIQUE INDEX ix\n ON t (a, b)", true, true, {"t.a", "t.b"}, {"", ""}},
      {"CREATE\tUNIQUE \r\n INDEX \"i x\"\r\n  ON t (\n    b\tDESC,\n    c\n  )",
       true,
       false,
       {"t.b", "t.c"},
       {"DESC", ""}},
      {"CREATE INDEX\nix ON t\n(\"b\"\nASC)", false, false, {"t.b"}, {"ASC"}},
      // Expression keys are kept out of the fields without an alert.
      {"CREATE INDEX ix ON public.t USING btree (lower(b), c)", false, false, {"t.c"}, {"", ""}},
      // A quote written twice inside a quoted name stands for itself.
      {"CREATE INDEX ix ON t (\"k\"\"ey\" DESC, c)", false, false, {"t.k\"ey", "t.c"}, {"DESC", ""}},
      {"KEY `ix` (`k\"ey`,`b`)", false, false, {"t.k\"ey", "t.b"}, {"", ""}},
      {"CREATE INDEX \"i\"\"x\" ON \"t\" (\"k\"\"ey\")", false, false, {"t.k\"ey"}, {""}},
      // A partial index's condition is not its key list.
      {"CREATE INDEX ix ON public.t USING btree (c) WHERE (b > 0)", false, false, {"t.c"}, {""}},
  };
  for (const Case& c : cases) {
    auto index = QRXIndex::Create(t, QStringLiteral("ix"), QString::fromUtf8(c.definition));
    EXPECT_EQ(index->UniqueIndex, c.unique) << c.definition;
    EXPECT_EQ(index->PrimaryIndex, c.primary) << c.definition;
    EXPECT_EQ(fieldNames(index->fields()), c.fields) << c.definition;
    EXPECT_EQ(index->Orders, c.orders) << c.definition;
  }
  // None of the definitions above may raise a message, the one with the expression lower(b)
  // included.
  EXPECT_TRUE(s.alerts().isEmpty());

  // A plain name the table does not have is reported; its order is kept.
  auto index = QRXIndex::Create(t, QStringLiteral("iy"), QStringLiteral("CREATE INDEX iy ON t (b, zz ASC, c)"));
  EXPECT_EQ(fieldNames(index->fields()), QStringList({"t.b", "t.c"}));
  // Orders and fields cannot be paired by position once a key has dropped out. Here the second
  // field is t.c, but the second order, ASC, belongs to zz.
  EXPECT_EQ(index->Orders, QStringList({"", "ASC", ""}));
  EXPECT_EQ(s.alerts(), QStringList({"QRXIndex constructor : field zz is unknown !"}));
}

TEST(IndexModel, ListsOnTablesAndFields) {
  SQLiteSchema s(QStringLiteral(
      "CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT, c TEXT);"
      "CREATE UNIQUE INDEX t_b ON t (b); CREATE INDEX t_bc ON t (b, c); CREATE INDEX t_expr ON t (lower(c));"
      "CREATE TRIGGER t_trg AFTER INSERT ON t BEGIN SELECT 1; END"));
  auto t = s.db->GetTable(QStringLiteral("t"));
  EXPECT_TRUE(t->IndexExists(QStringLiteral("T_B")));
  EXPECT_TRUE(t->IndexExists(QStringLiteral("t_expr")));  // listed though it covers no field
  EXPECT_TRUE(t->TriggerExists(QStringLiteral("t_trg")));
  auto b = t->GetField(QStringLiteral("b"));
  auto c = t->GetField(QStringLiteral("c"));
  // Column b is covered by t_b and t_bc. HasUniqueIndex is false for it although t_b is unique,
  // and turns true further down once t_bc is gone from the field's list.
  EXPECT_TRUE(b->HasMultipleIndexes());
  EXPECT_FALSE(b->HasUniqueIndex());
  // Only t_bc counts for c: the index over lower(c) covers an expression, so it is on the table's
  // list but not on the field's.
  EXPECT_FALSE(c->HasMultipleIndexes());
  EXPECT_FALSE(c->HasUniqueIndex());
  // An INTEGER PRIMARY KEY is the rowid itself in SQLite and has no index of its own.
  EXPECT_FALSE(t->GetField(QStringLiteral("a"))->HasIndexes());

  auto dup = std::make_shared<QRXIndex>();
  // Differs from the t_bc already listed only by case, so AddIndex takes it for the same index and
  // adds nothing.
  dup->IndexName = QStringLiteral("T_BC");
  const size_t before = t->Indexes.size();
  t->AddIndex(dup);
  EXPECT_EQ(t->Indexes.size(), before);
  // Removing a name that is not listed changes nothing.
  t->RemoveIndex(QStringLiteral("absent"));
  EXPECT_EQ(t->Indexes.size(), before);
  t->RemoveIndex(QStringLiteral("t_bc"));
  EXPECT_EQ(t->Indexes.size(), before - 1);
  EXPECT_TRUE(b->IndexExists(QStringLiteral("t_bc")));  // the field's list is its own
  b->RemoveIndex(QStringLiteral("t_bc"));
  EXPECT_TRUE(b->HasUniqueIndex());
  // The generated definition keeps the engine's index and trigger texts.
  EXPECT_TRUE(t->SQLDefinitionString.contains(QStringLiteral("CREATE UNIQUE INDEX t_b ON t (b)\r")));
  EXPECT_TRUE(t->SQLDefinitionString.contains(QStringLiteral("CREATE TRIGGER t_trg")));
  EXPECT_TRUE(s.alerts().isEmpty());
}

TEST(IndexModel, ExistenceCodesOnSQLite) {
  SQLiteSchema s(QStringLiteral("CREATE TABLE t1 (a INTEGER); CREATE TABLE t2 (a INTEGER); CREATE INDEX i1 ON t1 (a);"
                                "CREATE TRIGGER tr1 AFTER INSERT ON t1 BEGIN SELECT 1; END"));
  auto& db = *s.db;
  using namespace QRXDatabaseModule;
  EXPECT_EQ(db.TriggerExists(QStringLiteral("tr1"), QStringLiteral("t1")), NoError);
  // The trigger exists but belongs to t1, which gets a code of its own. With an empty table name,
  // as in the next line, the table is not compared.
  EXPECT_EQ(db.TriggerExists(QStringLiteral("tr1"), QStringLiteral("t2")), TriggerOnOtherTable);
  EXPECT_EQ(db.TriggerExists(QStringLiteral("tr1"), QString()), NoError);
  EXPECT_EQ(db.TriggerExists(QStringLiteral("nope"), QStringLiteral("t1")), TriggerNotFound);
  EXPECT_EQ(db.TriggerExists(QStringLiteral("nope"), QString()), TriggerNotFound);
  // For an index the table is not compared: i1 belongs to t1, yet asking with t2 finds it. SQLite
  // allows an index name only once in a schema.
  EXPECT_EQ(db.IndexExists(QStringLiteral("i1"), QStringLiteral("t2")), NoError);
  EXPECT_EQ(db.IndexExists(QStringLiteral("i1"), QString()), NoError);
  // A missing index gives a different code depending on whether a table was named.
  EXPECT_EQ(db.IndexExists(QStringLiteral("nope"), QStringLiteral("t1")), IndexNotFoundAnywhere);
  EXPECT_EQ(db.IndexExists(QStringLiteral("nope"), QString()), IndexNotFound);
  // A name holding a quote is a value like any other, not broken SQL.
  EXPECT_EQ(db.IndexExists(QStringLiteral("it's"), QStringLiteral("t1")), IndexNotFoundAnywhere);
  EXPECT_TRUE(db.HasTriggers(QStringLiteral("t1")));
  EXPECT_FALSE(db.HasTriggers(QStringLiteral("t2")));
  EXPECT_TRUE(db.HasIndexes(QStringLiteral("t1")));
  EXPECT_FALSE(db.HasIndexes(QStringLiteral("t2")));
  EXPECT_TRUE(s.alerts().isEmpty());

  QRXDatabase none;
  // Without an engine the index lookup quietly gives its usual not-found code, while the trigger
  // lookup has a code of its own and raises the one message expected below.
  EXPECT_EQ(none.IndexExists(QStringLiteral("i1"), QString()), IndexNotFound);
  EXPECT_EQ(none.TriggerExists(QStringLiteral("tr1"), QString()), UnknownEngine);
  EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts(), QStringList({"TriggerExists: unknown database engine !"}));
}

TEST(SchemaSizes, SQLiteTypeNamesAndSizes) {
  SQLiteSchema s{QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY)")};
  EXPECT_EQ(s.db->SQLDataTypesList(),
            QStringList({"TEXT", "NUMERIC", "INTEGER", "REAL", "BLOB", "CURRENCY", "DATE", "BOOLEAN"}));
  // A size of -1 means there is none to give, and it comes without a message. CountDataSize below
  // answers 0 and does raise one.
  EXPECT_EQ(s.db->CountTableSize(QStringLiteral("t")), -1);
  EXPECT_TRUE(s.alerts().isEmpty());
  EXPECT_EQ(s.db->CountDataSize(QStringLiteral("t")), 0);  // after the "not yet" note
  EXPECT_EQ(s.alerts().size(), 1);
  EXPECT_EQ(s.db->DatabaseFieldTypeToDrelm(QStringLiteral("int4")), -1);
  // The messages add up over the test: one from CountDataSize and one from the type name that
  // could not be converted.
  EXPECT_EQ(s.alerts().size(), 2);

  QRXDatabase none;
  EXPECT_TRUE(none.SQLDataTypesList().isEmpty());
  // The message was raised by another database object and still appears in the alerts of s, so
  // counts of alerts take in every database a test uses.
  EXPECT_EQ(s.alerts().last(), QStringLiteral("SQLDataTypesList: unknown database engine !"));
}
