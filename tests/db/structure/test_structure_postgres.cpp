// Structure operations on a scratch database of the PostgreSQL test server:
// the texts sent and what the server's catalogue and the schema model show
// afterwards, for tables, columns, defaults, system columns, keys, indexes,
// sequences and auto-increment, foreign keys and the older operations.
#include "test_structure_trace.h"

#include "db/QRXLink.h"

using namespace structuretest;

namespace {

// The kind is given both to the bed and to STRUCTURE_OPEN; the two have to be changed together.
class StructurePostgres : public ::testing::Test {
protected:
  void SetUp() override { STRUCTURE_OPEN(bed, Kind::PostgreSQL); }
  Bed bed{Kind::PostgreSQL};
};

// Reads the default straight from the server's catalogue, so a check doesn't depend on
// StructureGetDefault, which is itself under test. A column without a default gives the empty
// text. Only the schema public is searched.
QString defaultOf(Bed& b, const char* table, const char* column) {
  return b.value(QStringLiteral("select coalesce(column_default, '') from information_schema.columns where "
                                "table_schema='public' and table_name='%1' and column_name='%2'")
                     .arg(table, column));
}

// One chain of steps: albums gains title and price, title becomes name, price is dropped, and the
// rest is duplicated as albumcopy, which is renamed and dropped. Later steps rely on those names,
// and the step that duplicates a second time needs albumcopy to be still there.
TEST_F(StructurePostgres, TablesColumnsAndDefaults) {
  // Two kinds of failure are told apart in this list. A text refused by the program gives -1 and
  // an empty statement list; a statement refused by the server gives kDatabaseError and is listed,
  // since it was sent. The empty default is of the second kind, the default with a second
  // statement in it of the first.
  const std::vector<Step> steps = {
      {"create a table",
       [](TracingDatabase& db) { return db.StructureCreateTable("albums", true, ""); },
       0,
       {"create table albums( id_album SERIAL PRIMARY KEY);"},
       [](Bed& b) { EXPECT_EQ(b.db->GetPrimaryKeyForTable("albums"), "id_album"); }},
      {"add a column",
       [](TracingDatabase& db) { return db.StructureCreateField("albums", "title", "varchar(120)", true); },
       0,
       {"ALTER TABLE albums ADD COLUMN title varchar(120);"},
       [](Bed& b) { EXPECT_EQ(b.db->GetField("albums", "title")->Length, 120); }},
      {"a type of two words with a precision",
       [](TracingDatabase& db) { return db.StructureCreateField("albums", "price", "numeric(10,2)", true); },
       0,
       {"ALTER TABLE albums ADD COLUMN price numeric(10,2);"}},
      {"a type text that is not a type is refused",
       [](TracingDatabase& db) { return db.StructureCreateField("albums", "x", "text; drop table albums", true); },
       -1,
       {},
       [](Bed& b) { EXPECT_EQ(b.db->refreshes, 0); }},
      {"set a default",
       [](TracingDatabase& db) { return db.StructureSetDefault("albums", "title", "'untitled'", true); },
       0,
       {"ALTER TABLE albums ALTER COLUMN title SET DEFAULT 'untitled';"},
       [](Bed& b) {
         // Cleared so that only the query made by the next call is left to compare.
         b.db->clearTrace();
         // Here the caller supplies the quotes, unlike on MySQL, where the operation adds them.
         // The server stores the default with its type, so 'untitled' comes back with a cast to
         // character varying.
         EXPECT_EQ(b.db->StructureGetDefault("albums", "title"), "'untitled'::character varying");
         EXPECT_EQ(lines(b.db->queries), "Select column_default FROM information_schema.columns WHERE (table_schema, "
                                         "table_name,column_name) = ('public', 'albums', 'title')");
       }},
      {"an empty default is sent and refused by the server",
       [](TracingDatabase& db) { return db.StructureSetDefault("albums", "title", "", false); },
       kDatabaseError,
       {"ALTER TABLE albums ALTER COLUMN title SET DEFAULT ;"}},
      {"a default that is not a value is refused before anything is sent",
       [](TracingDatabase& db) { return db.StructureSetDefault("albums", "title", "now(); drop table albums", true); },
       -1,
       {},
       [](Bed& b) { EXPECT_EQ(defaultOf(b, "albums", "title"), "'untitled'::character varying"); }},
      {"drop the default",
       [](TracingDatabase& db) { return db.StructureDropDefault("albums", "title", true); },
       0,
       {"ALTER TABLE albums ALTER COLUMN title DROP DEFAULT;"},
       [](Bed& b) {
         // A missing default is an ordinary answer: the empty text, and no alert shown to the
         // user.
         EXPECT_EQ(b.db->StructureGetDefault("albums", "title"), "");
         EXPECT_TRUE(alerts().isEmpty());
       }},
      {"forbid NULL",
       [](TracingDatabase& db) { return db.StructureDontAllowNULL("albums", "title", true); },
       0,
       {"ALTER TABLE albums ALTER COLUMN title SET NOT NULL;"},
       [](Bed& b) { EXPECT_TRUE(b.db->GetField("albums", "title")->NotNull); }},
      {"allow NULL",
       [](TracingDatabase& db) { return db.StructureAllowNULL("albums", "title", true); },
       0,
       {"ALTER TABLE albums ALTER COLUMN title DROP NOT NULL;"},
       [](Bed& b) { EXPECT_FALSE(b.db->GetField("albums", "title")->NotNull); }},
      {"rename a column",
       [](TracingDatabase& db) { return db.StructureRenameField("albums", "title", "name"); },
       0,
       {"ALTER TABLE albums RENAME COLUMN title TO name"}},
      {"drop a column",
       [](TracingDatabase& db) { return db.StructureDropField("albums", "price", true); },
       0,
       {"ALTER TABLE albums DROP COLUMN price;"},
       [](Bed& b) {
         // The model is compared as a whole list, which shows at once that price has gone, that
         // title is now name, and that the key still comes first.
         EXPECT_EQ(b.db->GetListOfFieldsNames("albums"), QStringList({"id_album", "name"}));
       }},
      {"duplicate the table",
       [](TracingDatabase& db) { return db.StructureDuplicateTable("albums", "albumcopy", true); },
       0,
       {"create table albumcopy( id_albumcopy SERIAL PRIMARY KEY);",
        "ALTER TABLE albumcopy ADD COLUMN name character varying(120);"},
       [](Bed& b) {
         // As on MySQL, the copy gets a key named after the new table, and only the other columns
         // are taken over. The type is written with the server's own name, character varying(120),
         // though the column was added as varchar(120).
         EXPECT_EQ(b.db->GetListOfFieldsNames("albumcopy"), QStringList({"id_albumcopy", "name"}));
       }},
      {"duplicate into a name that exists adds nothing to that table",
       [](TracingDatabase& db) { return db.StructureDuplicateTable("albums", "albumcopy", true); },
       kDatabaseError,
       {"create table albumcopy( id_albumcopy SERIAL PRIMARY KEY);"}},
      {"duplicate a table the model does not know: nothing is created",
       [](TracingDatabase& db) { return db.StructureDuplicateTable("nosuch", "other", true); },
       -1,
       {},
       [](Bed& b) { EXPECT_FALSE(b.db->TableExists("other")); }},
      {"rename a table",
       [](TracingDatabase& db) { return db.StructureRenameTable("albumcopy", "albumcopy2"); },
       0,
       {"ALTER TABLE albumcopy RENAME TO albumcopy2"}},
      {"drop it after a refresh",
       [](TracingDatabase& db) {
         // The rename before this step was given no refresh argument. Refreshing first lets the
         // model learn the name albumcopy2 before the table is dropped.
         db.Refresh(true);
         return db.StructureDropTable("albumcopy2", true);
       },
       0,
       {"DROP TABLE albumcopy2;"},
       [](Bed& b) { EXPECT_FALSE(b.db->TableExists("albumcopy2")); }},
      {"a name that needs quotes keeps its case and blanks",
       [](TracingDatabase& db) { return db.StructureCreateTable("Mixed Case", true, ""); },
       0,
       {"create table \"Mixed Case\"( \"id_Mixed Case\" SERIAL PRIMARY KEY);"},
       [](Bed& b) {
         // PostgreSQL folds names without quotes to lower case, so an exact match on the capitals
         // proves that both names were quoted. The key's name is quoted as a whole, prefix
         // included.
         EXPECT_EQ(b.value("select count(*) from information_schema.columns where table_name='Mixed Case' "
                           "and column_name='id_Mixed Case'"),
                   "1");
       }},
  };
  runSteps(bed, steps);
}

// The table t goes through the system columns, then gains, moves and loses a key, and last has its
// column c indexed. The steps on the key follow one another: moving it needs the key set before,
// and the step that finds nothing to drop needs the key to be gone.
TEST_F(StructurePostgres, SystemColumnsKeysAndIndexes) {
  // The table t starts without a key, so that setting a first one can be tested. In named the
  // constraint is called mykey, which shows that the name to drop is looked up and not built as
  // table_pkey.
  bed.setUp("create table t (a int4 not null, b int4 not null, c text);"
            "create table named (a int4 constraint mykey primary key, b int4 not null);");
  // Dropping a key that isn't there has two outcomes. For t, which exists, it is no error: 0, and
  // nothing sent. For nosuch the answer is kDatabaseError, again with no statement listed.
  const std::vector<Step> steps = {
      {"list order",
       [](TracingDatabase& db) { return db.StructureInstallListOrder("t", true); },
       0,
       {"ALTER TABLE t ADD COLUMN __list_order SMALLINT"},
       [](Bed& b) { EXPECT_TRUE(b.db->FieldExists("t", "__list_order")); }},
      {"dates",
       [](TracingDatabase& db) { return db.StructureInstallCreationModificationDate("t", true); },
       0,
       {"ALTER TABLE t ADD COLUMN _creationdate timestamptz",
        "ALTER TABLE t ADD COLUMN _modificationdate timestamptz"}},
      {"uuid",
       [](TracingDatabase& db) { return db.StructureInstallUUIDField("t"); },
       0,
       {"ALTER TABLE t ADD COLUMN _uuid text"}},
      {"last user",
       [](TracingDatabase& db) { return db.StructureInstallLastUserID("t", true); },
       0,
       {"ALTER TABLE t ADD COLUMN __last_user_id INT4"}},
      {"line colour",
       [](TracingDatabase& db) { return db.StructureInstallListLineColor("t", true); },
       0,
       {"ALTER TABLE t ADD COLUMN __list_line_color TEXT"},
       [](Bed& b) {
         // The catalogue uses the long type names, so timestamptz is reported as timestamp with
         // time zone and INT4 as integer. The backslash keeps the underscore literal; otherwise a,
         // b and c would match as well.
         EXPECT_EQ(b.value("select string_agg(column_name || ' ' || data_type, ', ' order by ordinal_position) "
                           "from information_schema.columns where table_name='t' and column_name like '\\_%'"),
                   "__list_order smallint, _creationdate timestamp with time zone, _modificationdate timestamp "
                   "with time zone, _uuid text, __last_user_id integer, __list_line_color text");
       }},
      {"set a key on a table without one",
       [](TracingDatabase& db) { return db.StructureSetPrimaryKey("t", "a", true); },
       0,
       {"ALTER TABLE t ADD PRIMARY KEY (a);"},
       [](Bed& b) { EXPECT_EQ(b.db->GetPrimaryKeyForTable("t"), "a"); }},
      {"move the key",
       [](TracingDatabase& db) { return db.StructureSetPrimaryKey("t", "b", true); },
       0,
       {"ALTER TABLE t DROP CONSTRAINT t_pkey, ADD PRIMARY KEY (b);"},
       [](Bed& b) { EXPECT_EQ(b.db->GetPrimaryKeyForTable("t"), "b"); }},
      {"drop the key",
       [](TracingDatabase& db) { return db.StructureDropPrimaryKey("t", true); },
       0,
       {"ALTER TABLE t DROP CONSTRAINT t_pkey;"},
       [](Bed& b) { EXPECT_EQ(b.db->GetPrimaryKeyForTable("t"), ""); }},
      {"a key under another name is moved under its own name",
       [](TracingDatabase& db) { return db.StructureSetPrimaryKey("named", "b", false); },
       0,
       {"ALTER TABLE named DROP CONSTRAINT mykey, ADD PRIMARY KEY (b);"}},
      {"dropping the key of a table without one sends nothing",
       [](TracingDatabase& db) { return db.StructureDropPrimaryKey("t", false); },
       0,
       {}},
      {"the key of a table the server does not know",
       [](TracingDatabase& db) { return db.StructureDropPrimaryKey("nosuch", false); },
       kDatabaseError,
       {}},
      {"unique index, no refresh",
       [](TracingDatabase& db) { return db.StructureCreateIndex("t", "c", true, false); },
       0,
       {"CREATE UNIQUE INDEX t_c_idx ON t (c);"},
       [](Bed& b) {
         // The call was made without a refresh, so the model must not know the index yet, although
         // the server already has it.
         EXPECT_FALSE(b.db->GetTable("t")->IndexExists("t_c_idx"));
         // The definition text is tested too, because the name alone wouldn't show that the index
         // is unique.
         EXPECT_EQ(
             b.value("select count(*) from pg_indexes where indexname='t_c_idx' and indexdef like 'CREATE UNIQUE%'"),
             "1");
       }},
      {"drop the index",
       [](TracingDatabase& db) { return db.StructureDropIndex("t", "c", true); },
       0,
       {"DROP INDEX t_c_idx;"},
       [](Bed& b) { EXPECT_EQ(b.value("select count(*) from pg_indexes where indexname='t_c_idx'"), "0"); }},
      {"older CreateIndex",
       [](TracingDatabase& db) { return db.CreateIndex("t", "c", false, ""); },
       0,
       {"CREATE INDEX tc ON t(c)"},
       [](Bed& b) { EXPECT_EQ(b.value("select count(*) from pg_indexes where indexname='tc'"), "1"); }},
  };
  // The two ways of making an index name it differently: StructureCreateIndex gives t_c_idx, the
  // older CreateIndex gives tc. The second is therefore still found after the first has been
  // dropped.
  runSteps(bed, steps);
}

// The primary key as the catalogue has it: "constraint:column", or "" for none.
std::string primaryKeyOf(Bed& b, const char* table) {
  // The cast to regclass reads the text as an SQL identifier, so a name with capitals or blanks
  // must be passed with its double quotes. For the table of the next test the result is Track
  // Items_pkey:item_id. A key over several columns would give one pair for each column, in no
  // fixed order.
  return b
      .value(QStringLiteral("select coalesce(string_agg(c.conname || ':' || a.attname, ','), '') "
                            "from pg_constraint c join pg_attribute a on a.attrelid = c.conrelid "
                            "and a.attnum = any (c.conkey) where c.contype = 'p' and c.conrelid = '%1'::regclass")
                 .arg(QString::fromUtf8(table)))
      .toStdString();
}

// As on MySQL, the old key is dropped and the new one added in one statement, so a refusal undoes
// both. PostgreSQL adds a difficulty: the key is a named constraint, and that name doesn't follow
// when the table is renamed.
TEST_F(StructurePostgres, KeyChangesAreWholeOrLeaveTheKeyAsItWas) {
  // The serial numbers the rows 1 to 3. Disc 1 occurs twice, so a key on disc is refused, while
  // the titles are distinct.
  bed.setUp("create table \"Track Items\" (\n"
            "  item_id serial primary key,\n"
            "  title varchar(120) not null,\n"
            "  disc int4 not null default 1\n"
            ");\n"
            "insert into \"Track Items\" (title, disc) values ('Intro', 1), ('Outro', 1), ('Bonus', 2);");
  // Gives 1Intro1,2Outro1,3Bonus2. The table name is fixed in the text, so this can't be called
  // once the table has been renamed; the last step writes the query again for songs.
  const auto rows = [](Bed& b) {
    return b.value("select string_agg(item_id || title || disc, ',' order by item_id) from \"Track Items\"");
  };
  const QString kept = rows(bed);
  const std::vector<Step> steps = {
      {"a key the server refuses (duplicate discs) leaves the old key",
       [](TracingDatabase& db) { return db.StructureSetPrimaryKey("Track Items", "disc", true); },
       kDatabaseError,
       {"ALTER TABLE \"Track Items\" DROP CONSTRAINT \"Track Items_pkey\", ADD PRIMARY KEY (disc);"},
       [&](Bed& b) {
         // The refused change must show neither on the server nor in the model, so both are asked,
         // and the rows are compared with those read before the steps.
         EXPECT_EQ(primaryKeyOf(b, "\"Track Items\""), "Track Items_pkey:item_id");
         EXPECT_EQ(b.db->GetPrimaryKeyForTable("Track Items"), "item_id");
         EXPECT_EQ(rows(b), kept);
       }},
      {"rename the table: its key keeps its old name",
       [](TracingDatabase& db) { return db.StructureRenameTable("Track Items", "tracks"); },
       0,
       {"ALTER TABLE \"Track Items\" RENAME TO tracks"},
       [](Bed& b) { EXPECT_EQ(primaryKeyOf(b, "tracks"), "Track Items_pkey:item_id"); }},
      {"move the key of the renamed table",
       [](TracingDatabase& db) { return db.StructureSetPrimaryKey("tracks", "title", true); },
       0,
       {"ALTER TABLE tracks DROP CONSTRAINT \"Track Items_pkey\", ADD PRIMARY KEY (title);"},
       [](Bed& b) {
         // The new key is named by the server after the table's present name, so Track Items_pkey
         // gives way to tracks_pkey.
         EXPECT_EQ(primaryKeyOf(b, "tracks"), "tracks_pkey:title");
         EXPECT_EQ(b.db->GetPrimaryKeyForTable("tracks"), "title");
       }},
      {"rename it again, then drop its key by the name it has",
       [](TracingDatabase& db) {
         // Two calls in one step. If the rename fails, its code is returned and the drop isn't
         // tried, so the failure reported is the first one. After the rename the key is still
         // called tracks_pkey; a name built from songs would not exist.
         const qint64 renamed = db.StructureRenameTable("tracks", "songs");
         return renamed != 0 ? renamed : db.StructureDropPrimaryKey("songs", true);
       },
       0,
       {"ALTER TABLE tracks RENAME TO songs", "ALTER TABLE songs DROP CONSTRAINT tracks_pkey;"},
       [&](Bed& b) {
         EXPECT_EQ(primaryKeyOf(b, "songs"), "");
         EXPECT_EQ(b.db->GetPrimaryKeyForTable("songs"), "");
         // The same expression as in rows, on the new name: two renames and three key changes have
         // left the data as it was.
         EXPECT_EQ(b.value("select string_agg(item_id || title || disc, ',' order by item_id) from songs"), kept);
       }},
  };
  runSteps(bed, steps);
}

// The order of the statements matters both ways. The sequence has to exist before a default can
// name it, and the default has to go before the sequence, because PostgreSQL refuses to drop a
// sequence that a default still uses.
TEST_F(StructurePostgres, AutoIncrementThroughASequence) {
  // The column id is NOT NULL and has no default, so an insert that gives only label succeeds only
  // once the sequence is in place.
  bed.setUp("create table seqt (id int4 not null, label text);");
  // The expected OWNER TO statements contain this name. If it were empty, they would be compared
  // with a text that can't be right, so the test stops before the steps.
  const QString user = bed.db->UserName();
  ASSERT_FALSE(user.isEmpty());
  // Without a given name the sequence is called table_column_seq and is written with its schema,
  // as in public and seqt_id_seq. A name handed in, such as myseq, goes into the text as it is.
  const std::vector<Step> steps = {
      {"set auto-increment from 100",
       [](TracingDatabase& db) { return db.StructureSetAutoIncrement("seqt", "id", 100, true); },
       0,
       {"CREATE SEQUENCE \"public\".\"seqt_id_seq\" OWNED BY \"seqt\".\"id\";",
        "ALTER TABLE \"public\".\"seqt_id_seq\" OWNER TO " + user + ";", "ALTER SEQUENCE seqt_id_seq RESTART WITH 100;",
        "ALTER TABLE seqt ALTER COLUMN id SET DEFAULT nextval('seqt_id_seq'::regclass);"},
       [](Bed& b) {
         // Calling first() on an empty list is not allowed, so the step ends here if no query was
         // recorded.
         ASSERT_FALSE(b.db->queries.isEmpty());
         // The existence of the sequence is asked before anything is created; the next step relies
         // on this to avoid creating it twice.
         EXPECT_TRUE(b.db->queries.first().contains("sequence_name='seqt_id_seq'"));
         // Sent directly on the connection, leaving out id, so the value has to come from the new
         // default.
         ASSERT_TRUE(b.db->mDatabase->SQLExecute("insert into seqt (label) values ('a')"));
         EXPECT_EQ(b.value("select max(id) from seqt"), "100");
         EXPECT_TRUE(b.db->GetField("seqt", "id")->AutoIncrement);
         // The answer carries the schema in front, whereas postgresSequenceExists below takes the
         // bare name.
         EXPECT_EQ(b.db->postgresGetSerialSequence("seqt", "id"), "public.seqt_id_seq");
         EXPECT_TRUE(b.db->postgresSequenceExists("seqt_id_seq"));
       }},
      {"again without a start: the sequence exists, only its owner is set",
       [](TracingDatabase& db) { return db.StructureSetAutoIncrement("seqt", "id", -1, false); },
       0,
       {"ALTER TABLE \"public\".\"seqt_id_seq\" OWNER TO " + user + ";",
        "ALTER TABLE seqt ALTER COLUMN id SET DEFAULT nextval('seqt_id_seq'::regclass);"},
       [](Bed& b) {
         ASSERT_TRUE(b.db->mDatabase->SQLExecute("insert into seqt (label) values ('b')"));
         // The counter goes on from 100 to 101: a start of -1 sends no RESTART, and the repeated
         // call doesn't reset the sequence.
         EXPECT_EQ(b.value("select max(id) from seqt"), "101");
       }},
      {"restart goes straight to the connection",
       [](TracingDatabase& db) {
         // The result is taken from mLastErrorCode instead of a return value. The statement list
         // stays empty because this call bypasses the trace, so the insert afterwards is the real
         // proof that it worked.
         db.postgresSequenceRestart("seqt_id_seq", 500);
         return db.mLastErrorCode;
       },
       0,
       {},
       [](Bed& b) {
         ASSERT_TRUE(b.db->mDatabase->SQLExecute("insert into seqt (label) values ('c')"));
         // The first value after a restart is the start itself, 500 and not 501.
         EXPECT_EQ(b.value("select max(id) from seqt"), "500");
       }},
      {"an explicit sequence is tested for itself, not for the default name",
       [](TracingDatabase& db) { return db.postgresCreateSequence("seqt", "id", "myseq", "public"); },
       0,
       {"CREATE SEQUENCE myseq OWNED BY \"seqt\".\"id\";", "ALTER TABLE myseq OWNER TO " + user + ";"},
       [](Bed& b) { EXPECT_TRUE(b.db->postgresSequenceExists("myseq")); }},
      {"drop the explicit sequence",
       [](TracingDatabase& db) { return db.postgresDropSequence("seqt", "id", "myseq", "public"); },
       0,
       {"ALTER SEQUENCE myseq OWNED BY NONE;", "DROP SEQUENCE myseq;"},
       [](Bed& b) { EXPECT_FALSE(b.db->postgresSequenceExists("myseq")); }},
      {"drop auto-increment: the default first, then the sequence, without an error",
       [](TracingDatabase& db) { return db.StructureDropAutoincrement("seqt", "id", true); },
       0,
       {"ALTER TABLE seqt ALTER COLUMN id DROP DEFAULT;", "ALTER SEQUENCE \"public\".\"seqt_id_seq\" OWNED BY NONE;",
        "DROP SEQUENCE \"public\".\"seqt_id_seq\";"},
       [](Bed& b) {
         // Three views of the same removal: the sequence, the default on the server and the flag
         // in the refreshed model. The flag was true after the first step, so this shows that it
         // is also taken back.
         EXPECT_FALSE(b.db->postgresSequenceExists("seqt_id_seq"));
         EXPECT_EQ(defaultOf(b, "seqt", "id"), "");
         EXPECT_FALSE(b.db->GetField("seqt", "id")->AutoIncrement);
       }},
      {"drop auto-increment of a column without a sequence drops its default only",
       [](TracingDatabase& db) { return db.StructureDropAutoincrement("seqt", "label", false); },
       0,
       {"ALTER TABLE seqt ALTER COLUMN label DROP DEFAULT;"}},
      {"no table name: no query",
       [](TracingDatabase& db) { return db.postgresGetSerialSequence("", "id").isEmpty() ? 0 : 1; },
       0,
       {},
       [](Bed& b) { EXPECT_TRUE(b.db->queries.isEmpty()); }},
  };
  runSteps(bed, steps);

  // The same name in two schemas is not one sequence.
  bed.setUp("create schema other; create sequence other.dup; create sequence public.dup;");
  // Both sequences exist, so finding the name is not enough for a yes; a name found twice is
  // answered with false.
  EXPECT_FALSE(bed.db->postgresSequenceExists("dup"));
}

// The steps create and drop the same constraint in turn. Each creation needs the drop before it,
// since PostgreSQL refuses a second constraint of the same name on a table.
TEST_F(StructurePostgres, ForeignKeysAndLinks) {
  // A foreign key must refer to a unique column, which artist.artistid is as the primary key. The
  // referring column allows NULL, as the SET NULL action used below requires.
  bed.setUp("create table artist (artistid serial primary key, name text);"
            "create table album (albumid serial primary key, artistid int4);");
  // Built from both ends, as fk_from, the referring column, _to and the column referred to. The
  // dots belong to the name, so it has to stand in double quotes in every statement.
  const QString name = "fk_fromalbum.artistid_toartist.artistid";
  const std::vector<Step> steps = {
      {"create with a delete action",
       [](TracingDatabase& db) {
         // A bare action gets its clause added, so CASCADE becomes ON DELETE CASCADE. The empty
         // update action adds nothing to the text.
         return db.StructureCreateForeignKey("album.artistid", "artist.artistid", "CASCADE", "", false);
       },
       0,
       {"ALTER TABLE album ADD CONSTRAINT \"fk_fromalbum.artistid_toartist.artistid\" FOREIGN KEY (artistid) "
        "REFERENCES artist(artistid) ON DELETE CASCADE;"},
       [&](Bed& b) { EXPECT_EQ(b.value("select confdeltype from pg_constraint where conname='" + name + "'"), "c"); }},
      {"drop it by table and name",
       [&](TracingDatabase& db) { return db.StructureDropLink("album", name, true, true); },
       0,
       {"ALTER TABLE album DROP CONSTRAINT IF EXISTS \"fk_fromalbum.artistid_toartist.artistid\""}},
      {"an update action that holds its clause is appended as it is",
       [](TracingDatabase& db) {
         // The update action already contains ON UPDATE and is used unchanged, ahead of the delete
         // action, which is again a bare word.
         return db.StructureCreateForeignKey("album.artistid", "artist.artistid", "CASCADE", "ON UPDATE SET NULL",
                                             true);
       },
       0,
       {"ALTER TABLE album ADD CONSTRAINT \"fk_fromalbum.artistid_toartist.artistid\" FOREIGN KEY (artistid) "
        "REFERENCES artist(artistid)ON UPDATE SET NULL ON DELETE CASCADE;"},
       [&](Bed& b) {
         // One letter for each action: n for SET NULL on update and c for CASCADE on delete.
         EXPECT_EQ(
             b.value("select confupdtype::text || confdeltype::text from pg_constraint where conname='" + name + "'"),
             "nc");
         // This call asked for a refresh, so the model now lists the constraint. A later step
         // checks that the list is empty again.
         EXPECT_EQ(b.db->GetTable("album")->ForeignKeyNames, QStringList({name}));
       }},
      {"an action that is not one is refused",
       [](TracingDatabase& db) {
         // The action holds a second statement. It is refused before anything is sent, so the
         // constraint made by the step before remains for the next one to drop.
         return db.StructureCreateForeignKey("album.artistid", "artist.artistid", "CASCADE; drop table artist", "",
                                             true);
       },
       -1,
       {}},
      {"drop it through a link of the model",
       [](TracingDatabase& db) {
         // The link is made by hand from two fields of the model. The statement takes the table
         // from the first field and the constraint from the link's name, and has no IF EXISTS.
         auto link = std::make_shared<QRXLink>(db.GetField("album", "artistid"), db.GetField("artist", "artistid"),
                                               NVersUn, "fk_fromalbum.artistid_toartist.artistid");
         return db.StructureDropLink(link, true);
       },
       0,
       {"ALTER TABLE album DROP CONSTRAINT \"fk_fromalbum.artistid_toartist.artistid\""},
       [](Bed& b) { EXPECT_TRUE(b.db->GetTable("album")->ForeignKeyNames.isEmpty()); }},
      {"a link without a name",
       [](TracingDatabase& db) {
         // Both fields are valid, so only the empty name can cause the refusal.
         auto link = std::make_shared<QRXLink>(db.GetField("album", "artistid"), db.GetField("artist", "artistid"),
                                               NVersUn, "");
         return db.StructureDropLink(link, true);
       },
       -1,
       {},
       [](Bed& b) {
         EXPECT_EQ(lines(alerts()), "Not possible, the link must have a name.");
         // The refresh asked for is made even when the link is refused.
         EXPECT_EQ(b.db->refreshes, 1);
       }},
      {"without IF EXISTS a missing constraint is an error",
       [](TracingDatabase& db) { return db.StructureDropLink("album", "fk_x", false, false); },
       kDatabaseError,
       {"ALTER TABLE album DROP CONSTRAINT \"fk_x\""}},
      {"the older CreateForeignKey names the constraint after the table and field",
       [](TracingDatabase& db) { return db.CreateForeignKey("album", "artistid", "artist", "artistid"); },
       0,
       {"ALTER TABLE album ADD CONSTRAINT fk_albumartistid FOREIGN KEY (artistid) REFERENCES artist (artistid)"},
       [](Bed& b) { EXPECT_EQ(b.value("select count(*) from pg_constraint where conname='fk_albumartistid'"), "1"); }},
  };
  runSteps(bed, steps);

  // Asked again, the server refuses the duplicate name: shown, and still 0.
  bed.db->clearTrace();
  EXPECT_EQ(bed.db->CreateForeignKey("album", "artistid", "artist", "artistid"), 0);
  // The size is checked first because the next line reads the first alert, which must exist.
  ASSERT_EQ(alerts().size(), 1);
  // Only the beginning is compared, since what follows is the server's own message.
  EXPECT_TRUE(alerts().first().startsWith("Database Error: "));
}

TEST_F(StructurePostgres, OlderCreateTableWritesTheModelsTypes) {
  bed.setUp("create table holder (x int4)");
  auto holder = bed.db->GetTable("holder");
  // The same arguments as in the MySQL test, but type 2 is written as SERIAL here, while type 5
  // again gives VARCHAR(40).
  auto id = std::make_shared<QRXField>(holder, "id", 2, true, true, 0);
  auto label = std::make_shared<QRXField>(holder, "label", 5, false, false, 40);
  EXPECT_EQ(bed.db->CreateTable("made", {id, label}), 0);
  EXPECT_EQ(lines(bed.db->statements), "CREATE TABLE made ( id SERIAL NOT NULL,label VARCHAR(40), PRIMARY KEY( id))");
  // The alerts are added to the failure message, so a refusal by the server can be read in the
  // test's output.
  EXPECT_TRUE(alerts().isEmpty()) << lines(alerts());
  // SERIAL is no type of its own: the server makes an int4 column with a sequence behind it, hence
  // int4 in the expected text.
  EXPECT_EQ(bed.value("select string_agg(column_name || ' ' || udt_name, ', ' order by ordinal_position) "
                      "from information_schema.columns where table_name='made'"),
            "id int4, label varchar");
  // The column list above doesn't show the key, so it is counted separately.
  EXPECT_EQ(bed.value("select count(*) from information_schema.table_constraints where table_name='made' "
                      "and constraint_type='PRIMARY KEY'"),
            "1");
  EXPECT_FALSE(bed.db->TableExists("made"));  // the older operations never refresh
}

TEST_F(StructurePostgres, SQLiteSwitchesAreRefused) {
  // Each lambda has a type of its own, so std::function is what lets the three stand in one list.
  for (const auto& run : std::vector<std::function<void(TracingDatabase&)>>{
           [](TracingDatabase& db) { db.DisableForeignKeys(); }, [](TracingDatabase& db) { db.EnableForeignKeys(); },
           [](TracingDatabase& db) { db.EditSQLiteMaster(true); }}) {
    // Without clearing, the alert of the previous command would still be there and the comparison
    // with a single line would fail.
    bed.db->clearTrace();
    run(*bed.db);
    EXPECT_EQ(lines(alerts()), "This command works only for SQLite databases");
    // The message alone isn't enough: the command must also have sent nothing to the server.
    EXPECT_TRUE(bed.db->statements.isEmpty());
  }
}

}  // namespace
