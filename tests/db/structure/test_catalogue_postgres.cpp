// The PostgreSQL catalogue cache and the schema model built from it, on a
// scratch database of the PostgreSQL test server: fields, keys, defaults and
// sequences, foreign keys, indexes, triggers, the fixed number of catalogue
// queries, the force flag, the type maps and the table sizes.
#include "support/Doubles.h"
#include "support/TestSupport.h"

#include "CountingDatabase.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXIndex.h"
#include "db/QRXTable.h"
#include "db/engine/PostgreSQLDatabase.h"

#include <gtest/gtest.h>

namespace {

// Runs the PostgreSQL schema load against a real server and compares the cached catalogue rows,
// and the tables and fields built from them, with what the SQL below created. Each test gets a
// scratch database filled from this text, adds tables of its own where needed, and only then calls
// open(), whose Connect() loads the schema. Expected values are read off this SQL, so a changed
// column, index or row here changes counts and lists in several tests. Two recorders are shared by
// the checks: the statements list of the database object, which shows how many queries were sent,
// and the dialog double, which collects alerts.
const char* const kSchema = R"sql(
CREATE TABLE artist (artistid serial PRIMARY KEY, name varchar(120) NOT NULL, born date,
                     active boolean DEFAULT true, rating float8, added timestamptz);
CREATE TABLE album (albumid serial PRIMARY KEY, title varchar(160) NOT NULL,
                    artistid integer REFERENCES artist (artistid) ON DELETE CASCADE,
                    price numeric(10,2), released timestamp, notes text, cover bytea);
CREATE TABLE pair (a int8, b int4, note text, PRIMARY KEY (a, b));
CREATE TABLE pairlink (id serial PRIMARY KEY, pa int8, pb int4, other int4 REFERENCES album (albumid),
                       FOREIGN KEY (pa, pb) REFERENCES pair (a, b));
CREATE INDEX album_title_idx ON album (title);
CREATE INDEX album_lower_idx ON album (lower(title));
CREATE INDEX album_partial_idx ON album (price) WHERE (price > 0);
CREATE SCHEMA aaa;
CREATE TABLE aaa.album (x int PRIMARY KEY);
CREATE FUNCTION touch() RETURNS trigger AS $$ BEGIN RETURN NEW; END $$ LANGUAGE plpgsql;
CREATE TRIGGER album_touch BEFORE UPDATE ON album FOR EACH ROW EXECUTE FUNCTION touch();
INSERT INTO artist (name) VALUES ('First'), ('Second');
INSERT INTO album (title, artistid, price) SELECT 'Album ' || g, 1, g FROM generate_series(1, 50) g;
)sql";

// GoogleTest builds a new fixture object for each test, so tables added by one test are not seen
// by the next.
class PostgresCatalogue : public ::testing::Test {
protected:
  // Without a configured server this returns early and leaves scratch null, so each test has to
  // start with QRX_REQUIRE_PG() before it touches scratch or open(). A failed ASSERT here makes
  // GoogleTest skip the test body.
  void SetUp() override {
    if (qrxtest::postgresConninfo().isEmpty()) return;
    scratch = std::make_unique<qrxtest::PgScratchDatabase>();
    ASSERT_TRUE(scratch->ok());
    QString error;
    ASSERT_TRUE(scratch->exec(QString::fromUtf8(kSchema), &error)) << error.toStdString();
  }
  // A database object over the scratch database, connected (schema loaded).
  std::shared_ptr<CountingDatabase> open() {
    // The connection is attached before Connect(), which loads the schema at once. Tables created
    // after this call are therefore missing from the model until Refresh().
    auto conn = PostgreSQLDatabase::create();
    conn->setConnectionString(scratch->conninfo());
    auto db = std::make_shared<CountingDatabase>();
    db->mDatabase = conn;
    db->IsLocale = false;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(db->Connect());
    return db;
  }
  // Texts pile up in the double over the whole test, so a check after several steps covers all of
  // them unless messages is cleared in between.
  QStringList alerts() const { return qrxtest::doubles().dialogs->shownTexts(); }

  // Null when no server is configured.
  std::unique_ptr<qrxtest::PgScratchDatabase> scratch;
};

QStringList fieldNames(const std::vector<std::shared_ptr<QRXField>>& fields) {
  QStringList names;
  for (const auto& f : fields) names << f->ColumnName;
  return names;
}

}  // namespace

TEST_F(PostgresCatalogue, SchemaLoadsIntoTheModel) {
  QRX_REQUIRE_PG();
  auto db = open();
  QStringList tables = db->GetListOfAdminTablesNames();
  // The album of schema aaa adds no second entry: the list holds the four tables of public, by
  // name.
  EXPECT_EQ(tables, QStringList({"album", "artist", "pair", "pairlink"}));

  auto album = db->GetTable(QStringLiteral("album"));
  ASSERT_TRUE(album);
  EXPECT_EQ(album->GetListOfFieldsNames(),
            QStringList({"albumid", "title", "artistid", "price", "released", "notes", "cover"}));
  auto albumid = album->GetField(QStringLiteral("albumid"));
  EXPECT_TRUE(albumid->IsPrimary);  // the same-named table of schema aaa does not take the key
  EXPECT_TRUE(albumid->NotNull);
  EXPECT_TRUE(albumid->AutoIncrement);
  // The name comes from the default that serial creates: nextval('album_albumid_seq'::regclass)
  // gives album_albumid_seq.
  EXPECT_EQ(albumid->postgres_sequence_name, QStringLiteral("album_albumid_seq"));
  EXPECT_EQ(albumid->DefaultValue, QStringLiteral("nextval('album_albumid_seq'::regclass)"));
  EXPECT_EQ(albumid->FieldType, 2);
  EXPECT_EQ(albumid->FieldStringType(0), QStringLiteral("SERIAL"));
  auto title = album->GetField(QStringLiteral("title"));
  EXPECT_EQ(title->FieldType, 5);
  EXPECT_EQ(title->Length, 160);
  EXPECT_TRUE(title->NotNull);
  // A foreign key does not make its column NOT NULL, so artistid stays nullable although it
  // references a primary key.
  EXPECT_FALSE(album->GetField(QStringLiteral("artistid"))->NotNull);
  EXPECT_EQ(album->GetField(QStringLiteral("price"))->FieldType, 7);
  EXPECT_EQ(album->GetField(QStringLiteral("released"))->FieldType, 10);
  EXPECT_EQ(album->GetField(QStringLiteral("cover"))->FieldType, 14);
  // A text column has no declared maximum, which the model shows as 0, while varchar(160) above
  // gives 160.
  EXPECT_EQ(album->GetField(QStringLiteral("notes"))->Length, 0);

  auto artist = db->GetTable(QStringLiteral("artist"));
  EXPECT_EQ(artist->GetField(QStringLiteral("active"))->FieldType, 12);
  EXPECT_EQ(artist->GetField(QStringLiteral("active"))->DefaultValue, QStringLiteral("true"));
  EXPECT_EQ(artist->GetField(QStringLiteral("born"))->FieldType, 8);
  // timestamptz gives the same kind as the plain timestamp of album.released, 10.
  EXPECT_EQ(artist->GetField(QStringLiteral("added"))->FieldType, 10);

  // Every column of a key over two columns is part of the primary key.
  auto pair = db->GetTable(QStringLiteral("pair"));
  EXPECT_TRUE(pair->GetField(QStringLiteral("a"))->IsPrimary);
  EXPECT_TRUE(pair->GetField(QStringLiteral("b"))->IsPrimary);
  EXPECT_FALSE(pair->GetField(QStringLiteral("note"))->IsPrimary);
  // This call answers with a single name even for a key over two columns: the first one, a, and
  // not b.
  EXPECT_EQ(db->GetPrimaryKeyForTable(QStringLiteral("pair")), QStringLiteral("a"));
  // The schema argument selects between the two tables named album: aaa gives x, where public
  // would give albumid.
  EXPECT_EQ(db->postgresFindPKFromTable(QStringLiteral("album"), QStringLiteral("aaa")), QStringLiteral("x"));

  // A valid schema loads without a single alert.
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}

TEST_F(PostgresCatalogue, ForeignKeysAndIndexesComeFromTheCaches) {
  QRX_REQUIRE_PG();
  auto db = open();
  auto album = db->GetTable(QStringLiteral("album"));
  EXPECT_EQ(album->ForeignKeyDefinitionString,
            QStringList({"FOREIGN KEY (artistid) REFERENCES artist(artistid) ON DELETE CASCADE"}));
  // The schema text names no constraint, so these are the names PostgreSQL forms itself from
  // table, columns and the suffix fkey.
  EXPECT_EQ(album->ForeignKeyNames, QStringList({"album_artistid_fkey"}));
  auto pairlink = db->GetTable(QStringLiteral("pairlink"));
  // Both sizes must be right before the loop, since at(i) beyond the end of a Qt list stops the
  // program in a debug build.
  ASSERT_EQ(pairlink->ForeignKeyDefinitionString.size(), 2);
  ASSERT_EQ(pairlink->ForeignKeyNames.size(), 2);
  // The two keys may come in either order. What must hold is that both lists use the same order,
  // so each name is checked against the definition at its own position.
  for (int i = 0; i < 2; ++i) {
    // Name i belongs to definition i.
    const bool composite = pairlink->ForeignKeyDefinitionString.at(i).startsWith(QLatin1String("FOREIGN KEY (pa, pb)"));
    EXPECT_EQ(pairlink->ForeignKeyNames.at(i),
              composite ? QStringLiteral("pairlink_pa_pb_fkey") : QStringLiteral("pairlink_other_fkey"));
  }

  QStringList indexes;
  for (const auto& i : album->Indexes) indexes << i->IndexName;
  // Sorted first, so that the test does not depend on the order in which the indexes were loaded.
  // album_pkey is in the list because PostgreSQL creates an index for every primary key.
  indexes.sort();
  EXPECT_EQ(indexes, QStringList({"album_lower_idx", "album_partial_idx", "album_pkey", "album_title_idx"}));
  for (const auto& i : album->Indexes) {
    if (i->IndexName == QLatin1String("album_pkey")) {
      EXPECT_TRUE(i->UniqueIndex);
      EXPECT_TRUE(i->PrimaryIndex);
      EXPECT_EQ(fieldNames(i->fields()), QStringList({"albumid"}));
    } else if (i->IndexName == QLatin1String("album_partial_idx")) {
      // The WHERE condition of a partial index adds no field; only the indexed column price is
      // listed.
      EXPECT_EQ(fieldNames(i->fields()), QStringList({"price"}));
    } else if (i->IndexName == QLatin1String("album_lower_idx")) {
      // The index is over lower(title), an expression and not a column, so there is no field to
      // attach and the list stays empty.
      EXPECT_TRUE(i->fields().empty());
    }
  }
  EXPECT_TRUE(album->GetField(QStringLiteral("albumid"))->HasUniqueIndex());

  // The cache rows themselves.
  const int k = db->postgresIndexName.indexOf(QStringLiteral("album_pkey"));
  // indexOf gives -1 for a missing name. The position k is then used in all the postgresIndex
  // lists, which are parallel: entry k of each describes the same index.
  ASSERT_GE(k, 0);
  EXPECT_EQ(db->postgresIndexTable_from.at(k), QStringLiteral("album"));
  // Key columns are cached as the text of a PostgreSQL array, braces included, not as a list.
  EXPECT_EQ(db->postgresIndexKeys.at(k), QStringLiteral("{albumid}"));
  EXPECT_TRUE(db->postgresIndexUnique.at(k));
  EXPECT_TRUE(db->postgresIndexPrimary.at(k));
  // Only the start is compared; how the server writes the table name and the index method after it
  // is left open.
  EXPECT_TRUE(db->postgresIndexDefinition.at(k).startsWith(QLatin1String("CREATE UNIQUE INDEX album_pkey ON ")));
  // The table pair has no index of its own in the schema text, so the one definition is that of
  // its primary key.
  EXPECT_EQ(db->postgresGetIndexDefinitionForTable(QStringLiteral("pair")).size(), 1);

  using namespace QRXDatabaseModule;
  // The name is matched without regard to case, and the index is found although it belongs to
  // album and not to artist. TriggerExists below differs: a wrong table there gives
  // TriggerOnOtherTable.
  EXPECT_EQ(db->IndexExists(QStringLiteral("ALBUM_TITLE_IDX"), QStringLiteral("artist")), NoError);
  EXPECT_EQ(db->IndexExists(QStringLiteral("nope"), QString()), IndexNotFound);
  EXPECT_TRUE(db->HasIndexes(QStringLiteral("album")));
  EXPECT_EQ(db->TriggerExists(QStringLiteral("album_touch"), QStringLiteral("album")), NoError);
  EXPECT_EQ(db->TriggerExists(QStringLiteral("album_touch"), QStringLiteral("artist")), TriggerOnOtherTable);
  EXPECT_EQ(db->TriggerExists(QStringLiteral("nope"), QString()), TriggerNotFound);
  EXPECT_TRUE(db->HasTriggers(QStringLiteral("album")));
  EXPECT_FALSE(db->HasTriggers(QStringLiteral("artist")));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}

TEST_F(PostgresCatalogue, ALoadSendsFiveCatalogueQueriesWhateverTheNumberOfTables) {
  QRX_REQUIRE_PG();
  auto db = open();
  // Drops what Connect() sent, so that only the statements of the refresh are counted.
  db->statements.clear();
  db->Refresh(true);
  EXPECT_EQ(db->statements.size(), 5) << db->statements.join(QLatin1Char('\n')).toStdString();

  QString more;
  for (int i = 0; i < 30; ++i)
    more += QStringLiteral(
                "CREATE TABLE extra%1 (id serial PRIMARY KEY, ref int REFERENCES artist (artistid), v text);")
                .arg(i);
  ASSERT_TRUE(scratch->exec(more));
  db->statements.clear();
  db->Refresh(false);
  // Still five with 30 more tables; one query per table would add at least 30. The next line shows
  // that Refresh(false) did read the catalogue again: 4 tables of the schema text and 30 new ones
  // make 34.
  EXPECT_EQ(db->statements.size(), 5);
  EXPECT_EQ(db->CountTables(), 34);
  EXPECT_EQ(db->GetTable(QStringLiteral("extra29"))->ForeignKeyNames.size(), 1);

  // A loader asked again without force sends nothing; with force it queries.
  db->statements.clear();
  db->postgresLoadPK(false);
  // The indexes are already cached by the refresh, so neither this call nor the definition lookup
  // after it may reach the server.
  db->postgresLoadIndexes(false);
  db->postgresGetIndexDefinitionForTable(QStringLiteral("album"));
  EXPECT_TRUE(db->statements.isEmpty());
  const int keys = db->postgresPKtable.size();
  db->postgresLoadPK(true);
  // Forcing one loader costs one query and leaves the other caches alone.
  EXPECT_EQ(db->statements.size(), 1);
  EXPECT_EQ(db->postgresPKtable.size(), 2 * keys);  // loaders append; the schema load resets first
}

TEST_F(PostgresCatalogue, TwoLoadsLeaveTheSameCaches) {
  QRX_REQUIRE_PG();
  auto db = open();
  // These are copies. Qt lists share their data until one side changes, so the refresh below
  // cannot alter them.
  const QStringList columns = db->postgresField_column_name;
  const QStringList defaults = db->postgresField_column_default;
  const QStringList indexes = db->postgresIndexDefinition;
  db->Refresh(false);
  // List equality covers length and order: a load that appended without a reset would double the
  // list, and one with an unstable row order would fail here too.
  EXPECT_EQ(db->postgresField_column_name, columns);
  EXPECT_EQ(db->postgresField_column_default, defaults);
  EXPECT_EQ(db->postgresIndexDefinition, indexes);
  // The field lists are parallel, one entry per column in each, and lookups by position rely on
  // equal sizes.
  EXPECT_EQ(db->postgresField_table_name.size(), db->postgresField_data_type.size());
}

TEST_F(PostgresCatalogue, LookupsAnswerFromTheCache) {
  QRX_REQUIRE_PG();
  auto db = open();
  const QString pub = QStringLiteral("public");
  // The table is found although it is written in capitals, and the fields come in the order of
  // their definition.
  EXPECT_EQ(db->postgresFindFieldsFromTable(QStringLiteral("ARTIST"), pub),
            QStringList({"artistid", "name", "born", "active", "rating", "added"}));
  EXPECT_TRUE(db->postgresFindFieldsFromTable(QStringLiteral("missing"), pub).isEmpty());
  EXPECT_EQ(db->postgresFindFieldsMaxLength(QStringLiteral("name"), QStringLiteral("artist"), pub), 120);
  // An integer has no maximum length, which reads as 0.
  EXPECT_EQ(db->postgresFindFieldsMaxLength(QStringLiteral("artistid"), QStringLiteral("artist"), pub), 0);
  EXPECT_EQ(db->postgresFindFieldsType(QStringLiteral("name"), QStringLiteral("artist"), pub), 5);
  EXPECT_FALSE(db->postgresFindFieldsIsNullable(QStringLiteral("name"), QStringLiteral("artist"), pub));
  EXPECT_TRUE(db->postgresFindFieldsIsNullable(QStringLiteral("born"), QStringLiteral("artist"), pub));
  // Mind the argument order: this lookup takes table, column, schema, while the length, type and
  // nullable lookups take column, table, schema. Here the table is missing, and so it is in the
  // next line.
  EXPECT_EQ(db->postgresFindFieldsDefaut(QStringLiteral("missing"), QStringLiteral("x"), pub), QString());
  // The answer 0 is also what a field of an unmapped type gets, so it does not tell a missing
  // column from an unknown type.
  EXPECT_EQ(db->postgresFindFieldsType(QStringLiteral("x"), QStringLiteral("missing"), pub), 0);
  // The last column of the last table of the cache is found like any other.
  const QString lastTable = db->postgresField_table_name.last();
  const QString lastColumn = db->postgresField_column_name.last();
  // The lookup passes public, so this holds as long as the last row of the cache belongs to a
  // table of that schema.
  EXPECT_EQ(db->postgresFindFieldsFromTable(lastTable, pub).last(), lastColumn);
  EXPECT_EQ(db->postgresFindFieldsDefaut(lastTable, lastColumn, pub), db->postgresField_column_default.last());
  EXPECT_TRUE(db->postgresGetUsersList().size() >= 1);
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(PostgresCatalogue, UnmappedTypesAreReported) {
  QRX_REQUIRE_PG();
  // Types the map has no kind for (a geometry, a search document) are
  // still reported.
  ASSERT_TRUE(scratch->exec(QStringLiteral("CREATE TABLE coded (spot point, doc tsvector)")));
  auto db = open();
  auto coded = db->GetTable(QStringLiteral("coded"));
  ASSERT_TRUE(coded);
  EXPECT_EQ(coded->GetField(QStringLiteral("spot"))->FieldType, 0);
  // One alert per column, in column order. The load goes on after them, and the fields exist with
  // type 0.
  EXPECT_EQ(alerts(), QStringList({"postgres unknown type : point", "postgres unknown type : tsvector"}));
  // Cleared so that the last check sees only the alerts of the direct calls below.
  qrxtest::doubles().dialogs->messages.clear();
  // Asked directly, the map answers -1 for an unknown name, whereas the field model above shows 0.
  // The leading underscore is PostgreSQL's internal name for an array type, so timestamp being
  // mapped does not help here.
  EXPECT_EQ(db->DatabaseFieldTypeToDrelm(QStringLiteral("_timestamp")), -1);
  EXPECT_EQ(db->DatabaseFieldTypeToDrelm(QStringLiteral("int8")), 3);
  // Type names are matched without regard to case.
  EXPECT_EQ(db->DatabaseFieldTypeToDrelm(QStringLiteral("TimestampTZ")), 10);
  EXPECT_EQ(alerts(), QStringList({"postgres unknown type : _timestamp"}));
}

TEST_F(PostgresCatalogue, SizesAndTypeNames) {
  QRX_REQUIRE_PG();
  auto db = open();
  const qint64 data = db->CountDataSize(QStringLiteral("artist"));
  const qint64 total = db->CountTableSize(QStringLiteral("artist"));
  // The two artists inserted by the schema text make sure that the table holds data.
  EXPECT_GT(data, 0);
  EXPECT_GT(total, data);  // the key's index counts in the total
  EXPECT_EQ(db->CountIndexSize(QStringLiteral("artist")), total - data);
  // "album" also exists in schema aaa: which one is meant is unclear, 0.
  EXPECT_EQ(db->CountDataSize(QStringLiteral("album")), 0);
  EXPECT_EQ(db->CountTableSize(QStringLiteral("album")), 0);
  EXPECT_EQ(db->CountTableSize(QStringLiteral("no such table")), 0);
  // A name with quotes in it is answered like any unknown table: 0, and no alert by the end of the
  // test.
  EXPECT_EQ(db->CountTableSize(QStringLiteral("x' or '1'='1")), 0);
  const QStringList types = db->SQLDataTypesList();
  // The exact count and both ends are fixed here, so adding a type to the list means changing this
  // number.
  EXPECT_EQ(types.size(), 47);
  EXPECT_EQ(types.first(), QStringLiteral("bigint"));
  EXPECT_EQ(types.last(), QStringLiteral("xml"));
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(PostgresCatalogue, NamesThatNeedQuotesStayQueryable) {
  QRX_REQUIRE_PG();
  // Blanks and capitals matter here: without quotes PostgreSQL would split the name at the blank
  // and fold it to lower case, so every statement built from these names has to quote them.
  ASSERT_TRUE(scratch->exec(QStringLiteral(
      "CREATE TABLE \"Order Lines\" (\"Line Id\" serial PRIMARY KEY, \"Qty\" int, artist int REFERENCES artist (artistid));"
      "CREATE INDEX \"Order Lines_qty\" ON \"Order Lines\" (\"Qty\");"
      "INSERT INTO \"Order Lines\" (\"Qty\") VALUES (1), (2), (2)")));
  auto db = open();
  auto lines = db->GetTable(QStringLiteral("Order Lines"));
  ASSERT_TRUE(lines);
  // The model keeps the bare name; quotes belong only to the SQL text.
  EXPECT_EQ(lines->TableName, QStringLiteral("Order Lines"));
  EXPECT_EQ(lines->GetListOfFieldsNames(), QStringList({"Line Id", "Qty", "artist"}));
  EXPECT_TRUE(lines->GetField(QStringLiteral("Line Id"))->IsPrimary);
  EXPECT_EQ(lines->ForeignKeyNames.size(), 1);  // the server quotes the table in the key's row
  EXPECT_EQ(lines->CountRecords(false), 3);
  // The rows hold Qty 1, 2 and 2, so the value 2 is counted twice, out of 3 records in all.
  EXPECT_EQ(lines->GetField(QStringLiteral("Qty"))->CountRecords(QStringLiteral("2")), 2);
  // The index row must find its way to the right table and field although both names need quotes.
  EXPECT_TRUE(lines->GetField(QStringLiteral("Qty"))->HasIndexes());
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}

// A column draws its numbers from a sequence whatever the form of the
// nextval call of its default; a text that only reads like one does not.
TEST_F(PostgresCatalogue, AnyNextvalDefaultMarksAutoIncrement) {
  QRX_REQUIRE_PG();
  QString error;
  // The defaults cover a name cast through text, a quoted name, a call inside a larger expression
  // and, in fake, a string constant that merely contains the words of a call. Doubled quotes in
  // that constant stand for single ones, so its value is nextval('x').
  ASSERT_TRUE(scratch->exec(
      QStringLiteral("CREATE SEQUENCE users_seq; CREATE SEQUENCE \"Odd Seq\";\n"
                     "CREATE TABLE users (\n  id integer DEFAULT nextval(('users_seq'::text)::regclass) PRIMARY KEY,\n"
                     "  other bigint DEFAULT nextval('\"Odd Seq\"'::regclass),\n"
                     "  twice bigint DEFAULT (NEXTVAL('public.users_seq'::regclass) * 2),\n"
                     "  fake text DEFAULT 'nextval(''x'')',\n  plain integer DEFAULT 0\n)"),
      &error))
      << error.toStdString();
  auto db = open();
  auto users = db->GetTable(QStringLiteral("users"));
  ASSERT_TRUE(users);
  // Each case gives the field, whether it counts as automatic, and the sequence name. The name is
  // what stands between the single quotes of the argument: '"Odd Seq"'::regclass keeps its double
  // quotes, which the name needs when it is used in SQL again.
  const std::vector<std::tuple<const char*, bool, const char*>> cases = {
      {"id", true, "users_seq"},    {"other", true, "\"Odd Seq\""},
      {"twice", true, "users_seq"},  // the server writes the name as the search path reads it
      {"fake", false, ""},          {"plain", false, ""},
  };
  for (const auto& [name, automatic, sequence] : cases) {
    auto field = users->GetField(QString::fromUtf8(name));
    ASSERT_TRUE(field) << name;
    EXPECT_EQ(field->AutoIncrement, automatic) << name;
    EXPECT_EQ(field->postgres_sequence_name, QString::fromUtf8(sequence)) << name;
  }
  // The default itself stays as the server writes it, with both casts; only postgres_sequence_name
  // is reduced to the name.
  EXPECT_EQ(users->GetField(QStringLiteral("id"))->DefaultValue,
            QStringLiteral("nextval(('users_seq'::text)::regclass)"));
  // The plain form that serial produces has to keep working beside the unusual ones.
  EXPECT_EQ(db->GetTable(QStringLiteral("album"))->GetField(QStringLiteral("albumid"))->postgres_sequence_name,
            QStringLiteral("album_albumid_seq"));
}
