// Structure operations on an SQLite file: the texts sent and what the file
// and the schema model show afterwards, the answers SQLite gives where it
// cannot alter a table, and the foreign key added by rebuilding the table.
#include "test_structure_trace.h"

#include "db/structure/StructureSQLiteRebuild.h"

using namespace structuretest;

namespace {

// Runs one chain of steps on a single file, each step starting from the tables, columns and model
// its predecessors left: year must exist before it is renamed to released, and copies before it
// becomes copies2. Moving or removing a step therefore changes what the later ones meet.
TEST(StructureSQLite, TablesColumnsSystemColumnsAndIndexes) {
  Bed bed(Kind::SQLite);
  // The macro asserts that the bed opened, so a failure leaves the test here, before any step uses
  // the connection.
  STRUCTURE_OPEN(bed, Kind::SQLite);

  // runSteps compares the whole list of statements in order, so an empty list demands that nothing
  // is sent. It clears the trace before each step, which makes the refresh counts in the checks
  // those of one step.
  const std::vector<Step> steps = {
      {"create a table with the default key name",
       [](TracingDatabase& db) { return db.StructureCreateTable("Albums", true, ""); },
       0,
       {"create table Albums( id_Album INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL);"},
       [](Bed& b) {
         EXPECT_TRUE(b.db->TableExists("Albums"));
         // The empty key name asks for the default, which is id_ followed by the table name
         // without its final s: Albums gives id_Album, and further down copies gives id_copie.
         EXPECT_EQ(b.db->GetPrimaryKeyForTable("Albums"), "id_Album");
       }},
      {"add a text column",
       [](TracingDatabase& db) { return db.StructureCreateField("Albums", "title", "TEXT", true); },
       0,
       {"ALTER TABLE Albums ADD COLUMN title TEXT;"},
       [](Bed& b) { EXPECT_TRUE(b.db->FieldExists("Albums", "title")); }},
      {"add a column with a length",
       [](TracingDatabase& db) { return db.StructureCreateField("Albums", "year", "VARCHAR(4)", true); },
       0,
       {"ALTER TABLE Albums ADD COLUMN year VARCHAR(4);"}},
      {"rename a column: the model keeps the old name until a refresh",
       [](TracingDatabase& db) { return db.StructureRenameField("Albums", "year", "released"); },
       0,
       {"ALTER TABLE Albums RENAME COLUMN year TO released"},
       [](Bed& b) {
         // A rename changes the file but not the loaded model, so the new name is missing until
         // the explicit refresh. That refresh also brings the model back in line with the file
         // before the duplicate step, which expects a column called released.
         EXPECT_EQ(b.db->refreshes, 0);
         EXPECT_FALSE(b.db->FieldExists("Albums", "released"));
         b.db->Refresh(true);
         EXPECT_TRUE(b.db->FieldExists("Albums", "released"));
       }},
      {"duplicate a table: a key of its own, then the other columns with their types",
       [](TracingDatabase& db) { return db.StructureDuplicateTable("Albums", "copies", false); },
       0,
       {"create table copies( id_copie INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL);",
        "ALTER TABLE copies ADD COLUMN title TEXT;", "ALTER TABLE copies ADD COLUMN released VARCHAR(4);"},
       [](Bed& b) {
         // The key of Albums, id_Album, is not copied: the new table gets a key named after
         // itself, and the remaining columns follow in their old order.
         EXPECT_EQ(b.db->GetListOfFieldsNames("copies"), QStringList({"id_copie", "title", "released"}));
         EXPECT_EQ(b.db->refreshes, 2);  // after the table and after the last column
       }},
      {"rename a table: no refresh",
       [](TracingDatabase& db) { return db.StructureRenameTable("copies", "copies2"); },
       0,
       {"ALTER TABLE copies RENAME TO copies2"},
       [](Bed& b) {
         // The model is asked for the old name and the file for the new one, because they differ
         // here. The next step relies on this gap: the model still knows copies, so the DROP is
         // sent and SQLite refuses it. Its check then finds copies2 in the model, so the reload is
         // made even after a refused statement.
         EXPECT_TRUE(b.db->TableExists("copies"));
         EXPECT_EQ(b.value("select count(*) from sqlite_master where name='copies2'"), "1");
       }},
      {"drop under the old name the model still knows: the engine refuses",
       [](TracingDatabase& db) { return db.StructureDropTable("copies", true); },
       kDatabaseError,
       {"DROP TABLE 'copies';"},
       [](Bed& b) { EXPECT_TRUE(b.db->TableExists("copies2")); }},
      {"drop the renamed table",
       [](TracingDatabase& db) { return db.StructureDropTable("copies2", true); },
       0,
       {"DROP TABLE 'copies2';"},
       [](Bed& b) { EXPECT_FALSE(b.db->TableExists("copies2")); }},
      {"drop a table the model does not know: nothing sent",
       [](TracingDatabase& db) { return db.StructureDropTable("nowhere", true); },
       0,
       {}},
      {"creation and modification dates",
       [](TracingDatabase& db) { return db.StructureInstallCreationModificationDate("Albums", true); },
       0,
       {"ALTER TABLE Albums ADD COLUMN _creationdate DATE", "ALTER TABLE Albums ADD COLUMN _modificationdate DATE"},
       [](Bed& b) {
         // FieldExists answers from the loaded model, so finding both columns also shows that the
         // refresh asked for by the true argument came after the ALTER statements.
         EXPECT_TRUE(b.db->FieldExists("Albums", "_creationdate"));
         EXPECT_TRUE(b.db->FieldExists("Albums", "_modificationdate"));
       }},
      {"UUID: never refreshes",
       [](TracingDatabase& db) { return db.StructureInstallUUIDField("Albums"); },
       0,
       {"ALTER TABLE Albums ADD COLUMN _uuid TEXT"},
       [](Bed& b) {
         // The column is now in the file but not yet in the model. It turns up in the check of the
         // line colour step, after later steps have reloaded the schema.
         EXPECT_EQ(b.db->refreshes, 0);
         EXPECT_FALSE(b.db->FieldExists("Albums", "_uuid"));
       }},
      {"last user",
       [](TracingDatabase& db) { return db.StructureInstallLastUserID("Albums", true); },
       0,
       {"ALTER TABLE Albums ADD COLUMN __last_user_id INTEGER"}},
      {"list order",
       [](TracingDatabase& db) { return db.StructureInstallListOrder("Albums", true); },
       0,
       {"ALTER TABLE Albums ADD COLUMN __list_order INTEGER"}},
      {"line colour",
       [](TracingDatabase& db) { return db.StructureInstallListLineColor("Albums", true); },
       0,
       {"ALTER TABLE Albums ADD COLUMN __list_line_color TEXT"},
       [](Bed& b) {
         // _uuid is in this list because its own step made no refresh, and this is where its
         // arrival in the model is checked.
         for (const char* name : {"_uuid", "__last_user_id", "__list_order", "__list_line_color"})
           EXPECT_TRUE(b.db->FieldExists("Albums", name)) << name;
       }},
      {"installing again sends nothing",
       [](TracingDatabase& db) { return db.StructureInstallListOrder("Albums", true); },
       0,
       {}},
      {"unique index",
       [](TracingDatabase& db) { return db.StructureCreateIndex("Albums", "title", true, false); },
       0,
       {"CREATE UNIQUE INDEX Albums_title_idx ON Albums (title);"},
       [](Bed& b) {
         // sqlite_master keeps the text of the CREATE statement, so matching its beginning proves
         // that the index in the file is a unique one and not merely one of that name.
         EXPECT_EQ(b.value("select count(*) from sqlite_master where type='index' and name='Albums_title_idx' "
                           "and sql like 'CREATE UNIQUE%'"),
                   "1");
       }},
      {"drop the index",
       [](TracingDatabase& db) { return db.StructureDropIndex("Albums", "title", false); },
       0,
       {"DROP INDEX Albums_title_idx;"},
       [](Bed& b) { EXPECT_EQ(b.value("select count(*) from sqlite_master where type='index'"), "0"); }},
      {"plain index",
       [](TracingDatabase& db) { return db.StructureCreateIndex("Albums", "released", false, true); },
       0,
       {"CREATE INDEX Albums_released_idx ON Albums (released);"},
       [](Bed& b) { EXPECT_TRUE(b.db->GetTable("Albums")->IndexExists("Albums_released_idx")); }},
      {"older CreateIndex names the index after the table and the fields",
       [](TracingDatabase& db) { return db.CreateIndex("Albums", "title,released", false, ""); },
       0,
       {"CREATE INDEX \"Albumstitle,released\" ON Albums(title,released)"}},
  };
  // The comparisons in runSteps do not stop at a failure, so one broken step can make later ones
  // fail too. The first label reported is the one to start from.
  runSteps(bed, steps);
}

TEST(StructureSQLite, WhatSQLiteCannotAlterAnswersNotYet) {
  Bed bed(Kind::SQLite);
  STRUCTURE_OPEN(bed, Kind::SQLite);
  // Column a has a default and id is the primary key, so the calls below name things that exist,
  // apart from the link fk and the target u.b. The default is read back at the end of the test.
  bed.setUp("create table t (id integer primary key, a text default 'abc')");

  // One row per operation: the call, its answer and the beginning of the message it shows.
  struct Case {
    const char* label;
    std::function<qint64(TracingDatabase&)> run;
    qint64 result;
    QString note;  // the name before the not-yet text, empty for none
  };
  const std::vector<Case> cases = {
      {"drop column", [](TracingDatabase& db) { return db.StructureDropField("t", "a", true); }, -1,
       "StructureDropField for sqlite"},
      {"allow NULL", [](TracingDatabase& db) { return db.StructureAllowNULL("t", "a", true); }, -1,
       "StructureAllowNULL for sqlite"},
      {"forbid NULL", [](TracingDatabase& db) { return db.StructureDontAllowNULL("t", "a", true); }, -1,
       "StructureDontAllowNULL for sqlite"},
      {"set default", [](TracingDatabase& db) { return db.StructureSetDefault("t", "a", "'x'", true); }, -1,
       "StructureSetDefault for sqlite"},
      {"drop default", [](TracingDatabase& db) { return db.StructureDropDefault("t", "a", true); }, -1,
       "StructureDropDefault for sqlite"},
      {"set primary key", [](TracingDatabase& db) { return db.StructureSetPrimaryKey("t", "a", true); }, -1,
       "StructureSetPrimaryKey for sqlite"},
      {"drop primary key", [](TracingDatabase& db) { return db.StructureDropPrimaryKey("t", true); }, -1,
       "StructureDropPrimaryKey for sqlite"},
      {"auto-increment", [](TracingDatabase& db) { return db.StructureSetAutoIncrement("t", "id", 1, true); }, -1,
       "StructureSetAutoIncrement for sqlite"},
      {"drop auto-increment", [](TracingDatabase& db) { return db.StructureDropAutoincrement("t", "id", true); }, -1,
       "StructureDropAutoincrement pour SQLite"},
      {"foreign key", [](TracingDatabase& db) { return db.StructureCreateForeignKey("t.a", "u.b", "", "", true); }, -1,
       "SQLite: StructureCreateForeignKey"},
      {"drop link", [](TracingDatabase& db) { return db.StructureDropLink("t", "fk", true, true); }, -1,
       "Not implemented on sqlite databases"},
  };
  // Clearing the trace empties the alerts as well, so each operation must show exactly one message
  // of its own, send no statement and answer -1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bed.db->clearTrace();
    EXPECT_EQ(c.run(*bed.db), c.result);
    EXPECT_TRUE(bed.db->statements.isEmpty()) << lines(bed.db->statements);
    // This one is an assertion because the next check reads the first alert, which an empty list
    // does not have.
    ASSERT_EQ(alerts().size(), 1);
    // The message is compared whole, spelling and line breaks included, so a change to the shared
    // not-yet text has to be repeated here.
    EXPECT_EQ(alerts().first(), c.note + ": \nThis function is not yet implemented."
                                         "\nplease come back later or ask the developper of the application !");
    EXPECT_EQ(bed.db->refreshes, 1);  // asked for, so made after the note too
  }

  // The default of an SQLite column is the model's, read without a query.
  bed.db->clearTrace();
  // The default comes back as SQL text with its quotes, five characters for 'abc', while a column
  // that does not exist gives an empty text.
  EXPECT_EQ(bed.db->StructureGetDefault("t", "a"), "'abc'");
  EXPECT_EQ(bed.db->StructureGetDefault("t", "nothere"), "");
  EXPECT_TRUE(bed.db->queries.isEmpty());
}

TEST(StructureSQLite, OlderCreateTableAndSwitches) {
  Bed bed(Kind::SQLite);
  STRUCTURE_OPEN(bed, Kind::SQLite);
  bed.setUp("create table holder (x integer)");
  // A QRXField is built with a table object, and holder serves for that alone. The tables created
  // below take their names from the CreateTable argument.
  auto holder = bed.db->GetTable("holder");
  // The expected statements show what the arguments after the name do: 2 is written as INTEGER and
  // 5 as TEXT, the first flag puts the field in the PRIMARY KEY clause and the second adds NOT
  // NULL.
  auto id = std::make_shared<QRXField>(holder, "id", 2, true, true, 0);
  auto name = std::make_shared<QRXField>(holder, "name", 5, false, false, 0);
  // The space is there to be removed. CreateTable turns "my table" into mytable and "first name"
  // into firstname, and writes the shortened name back into the caller's field object, so the
  // field matches the column afterwards.
  name->ColumnName = "first name";

  EXPECT_EQ(bed.db->CreateTable("my table", {id, name}), QRXDatabaseModule::NoError);
  EXPECT_EQ(lines(bed.db->statements), "CREATE TABLE mytable ( id INTEGER NOT NULL,firstname TEXT, PRIMARY KEY( id))");
  EXPECT_EQ(name->ColumnName, "firstname");
  // The key is declared in a separate clause at the end of the statement, so the file is asked
  // whether id really became the key column.
  EXPECT_EQ(bed.value("select count(*) from pragma_table_info('mytable') where pk=1 and name='id'"), "1");

  // Two key fields: the last one is the key.
  bed.db->clearTrace();
  auto a = std::make_shared<QRXField>(holder, "a", 2, true, false, 0);
  auto b = std::make_shared<QRXField>(holder, "b", 2, true, false, 0);
  EXPECT_EQ(bed.db->CreateTable("twokeys", {a, b}), 0);
  EXPECT_EQ(lines(bed.db->statements), "CREATE TABLE twokeys ( a INTEGER,b INTEGER, PRIMARY KEY( b))");

  // A refused statement is shown and still answers 0; no fields: the name alone.
  bed.db->clearTrace();
  // mytable already exists and the statement has no column list, so SQLite refuses it. The answer
  // 0 is therefore no proof of success with this older call; the alert is what tells.
  EXPECT_EQ(bed.db->CreateTable("mytable", {}), 0);
  EXPECT_EQ(lines(bed.db->statements), "CREATE TABLE mytable");
  ASSERT_FALSE(alerts().isEmpty());
  EXPECT_TRUE(alerts().first().startsWith("Database Error: "));

  bed.db->clearTrace();
  bed.db->DisableForeignKeys();
  EXPECT_EQ(bed.value("PRAGMA foreign_keys"), "0");
  bed.db->EnableForeignKeys();
  EXPECT_EQ(bed.value("PRAGMA foreign_keys"), "1");
  bed.db->EditSQLiteMaster(true);
  // The second call sets writable_schema back to 0, so the connection does not stay able to edit
  // the schema table directly.
  bed.db->EditSQLiteMaster(false);
  EXPECT_EQ(lines(bed.db->statements), lines({"PRAGMA foreign_keys=OFF", "PRAGMA foreign_keys=ON",
                                              "PRAGMA writable_schema=1", "PRAGMA writable_schema=0"}));
  EXPECT_TRUE(alerts().isEmpty());
}

TEST(StructureSQLite, NamesThatNeedQuotesAreQuoted) {
  Bed bed(Kind::SQLite);
  STRUCTURE_OPEN(bed, Kind::SQLite);
  // A name with a space or a quote is put in double quotes, with each inner quote doubled: unit
  // "price" is sent as "unit ""price""". The index name is first joined from the plain names,
  // order lines_unit "price"_idx, and then quoted as a whole.
  EXPECT_EQ(bed.db->StructureCreateTable("order lines", true, "key"), 0);
  EXPECT_EQ(bed.db->StructureCreateField("order lines", "unit \"price\"", "REAL", true), 0);
  EXPECT_EQ(bed.db->StructureCreateIndex("order lines", "unit \"price\"", false, false), 0);
  EXPECT_EQ(
      lines(bed.db->statements),
      lines({"create table \"order lines\"( key INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL);",
             "ALTER TABLE \"order lines\" ADD COLUMN \"unit \"\"price\"\"\" REAL;",
             "CREATE INDEX \"order lines_unit \"\"price\"\"_idx\" ON \"order lines\" (\"unit \"\"price\"\"\");"}));
  // The file must hold the plain name, with single inner quotes. Doubling belongs to the statement
  // text and must not end up in the stored name.
  EXPECT_EQ(bed.value("select count(*) from pragma_table_info('order lines') where name='unit \"price\"'"), "1");
  // The drop writes the name between single quotes, which SQLite accepts as a table name in this
  // position.
  EXPECT_EQ(bed.db->StructureDropTable("order lines", true), 0);
  EXPECT_EQ(bed.db->statements.last(), "DROP TABLE 'order lines';");
  EXPECT_EQ(bed.value("select count(*) from sqlite_master where name='order lines'"), "0");
}

// ---------------------------------------------------------------- foreign key

class SQLiteForeignKey : public ::testing::Test {
protected:
  // A fatal failure in here makes GoogleTest skip the test body, so the tests can rely on the
  // tables, the rows and the two saved texts.
  void SetUp() override {
    STRUCTURE_OPEN(bed, Kind::SQLite);
    // Row 40 is inserted and deleted to leave the AUTOINCREMENT counter at 40 while the highest
    // remaining id is 12; a rebuild that lost the counter would hand out 13 next. Row 12 has no
    // artist, which a foreign key allows. The log is emptied last because the trigger has already
    // written a line for each inserted row.
    bed.setUp(
        "CREATE TABLE artist (artistid INTEGER PRIMARY KEY, name TEXT);"
        "CREATE TABLE album (albumid INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, artistid INTEGER);"
        "CREATE INDEX album_title ON album (title);"
        "CREATE TABLE log (what TEXT);"
        "CREATE TRIGGER album_log AFTER INSERT ON album BEGIN INSERT INTO log VALUES (new.title); END;"
        "INSERT INTO artist VALUES (1, 'One'), (2, 'Two');"
        "INSERT INTO album (albumid, title, artistid) VALUES (10, 'A', 1), (11, 'B', 2), (12, 'C', NULL), (40, 'D', 1);"
        "DELETE FROM album WHERE albumid = 40;"
        "DELETE FROM log;");
    // The stored text ends with the closing parenthesis of the column list, which is why the
    // rebuild test can cut one character and append the clause. The refusal test compares it
    // unchanged.
    original = bed.value("select sql from sqlite_master where name='album'");
    // The value is saved instead of assumed, since the starting state of the switch depends on how
    // the connection was set up.
    enforced = bed.value("PRAGMA foreign_keys");
  }
  Bed bed{Kind::SQLite};
  QString original;
  QString enforced;  // the foreign-key switch before the call
};

TEST_F(SQLiteForeignKey, RebuildsTheTableWithTheConstraint) {
  EXPECT_EQ(bed.db->CreateForeignKey("album", "artistid", "artist", "artistid"), 0);
  EXPECT_TRUE(alerts().isEmpty()) << lines(alerts());
  ASSERT_FALSE(bed.db->queries.isEmpty());
  // The stored definition is looked up first, without regard to letter case, and the new table
  // text is made from it.
  EXPECT_EQ(bed.db->queries.first(),
            "select * from sqlite_master where tbl_name='album' collate nocase and type='table'");

  // The stored text is the old one with the clause added at the end of its list.
  EXPECT_EQ(bed.value("select sql from sqlite_master where name='album'"),
            original.left(original.size() - 1) + ",FOREIGN KEY (artistid) REFERENCES artist (artistid) )");
  // Here SQLite reports the key as it parsed it, so this checks the meaning of the new text and
  // not just its spelling: referenced table, then own column, then referenced column.
  EXPECT_EQ(bed.value("select \"table\" || '.' || \"from\" || '>' || \"to\" from pragma_foreign_key_list('album')"),
            "artist.artistid>artistid");
  // Rows, row ids, index, trigger and the AUTOINCREMENT counter are kept.
  EXPECT_EQ(bed.value("select group_concat(albumid || title || ifnull(artistid, '-'), ',') from album"),
            "10A1,11B2,12C-");
  EXPECT_EQ(bed.value("select count(*) from sqlite_master where name in ('album_title', 'album_log')"), "2");
  // The counter must be 40, the value left by the deleted row, and not 12. The insert that follows
  // confirms it by getting id 41.
  EXPECT_EQ(bed.value("select seq from sqlite_sequence where name='album'"), "40");
  ASSERT_TRUE(bed.db->mDatabase->SQLExecute("insert into album (title, artistid) values ('E', 2)"));
  EXPECT_EQ(bed.value("select max(albumid) from album"), "41");
  // One line, from the insert of E just above. It shows that the trigger still works and also that
  // it did not fire for the rows copied during the rebuild, since the log was empty before.
  EXPECT_EQ(bed.value("select count(*) from log"), "1");
  EXPECT_EQ(bed.value("PRAGMA integrity_check"), "ok");
  // This must be read before the next statement turns the switch on for the last check.
  EXPECT_EQ(bed.value("PRAGMA foreign_keys"), enforced);
  // The constraint now holds.
  ASSERT_TRUE(bed.db->mDatabase->SQLExecute("PRAGMA foreign_keys=ON"));
  EXPECT_FALSE(bed.db->mDatabase->SQLExecute("insert into album (title, artistid) values ('F', 99)"));

  // Asked again: the clause is there, only the query goes.
  bed.db->clearTrace();
  EXPECT_EQ(bed.db->CreateForeignKey("album", "artistid", "artist", "artistid"), 0);
  EXPECT_TRUE(bed.db->statements.isEmpty()) << lines(bed.db->statements);
  EXPECT_EQ(bed.db->queries.size(), 1);
}

TEST_F(SQLiteForeignKey, ForeignKeysOnAreSwitchedOffForTheRebuildOnly) {
  // With foreign keys on, dropping album during the rebuild would run the
  // ON DELETE action of review, which refers to it: review must keep its rows.
  bed.setUp(
      "CREATE TABLE review (id INTEGER PRIMARY KEY, albumid INTEGER REFERENCES album (albumid) ON DELETE CASCADE);"
      "INSERT INTO review VALUES (1, 10), (2, 11);"
      "PRAGMA foreign_keys=ON;");
  EXPECT_EQ(bed.db->CreateForeignKey("album", "artistid", "artist", "artistid"), 0);
  // Both reviews point at albums 10 and 11, so a cascading delete would leave 0 rows here.
  EXPECT_EQ(bed.value("select count(*) from review"), "2");
  // The switch was on before the call and has to be on again after it; leaving it off would
  // silently stop enforcement for the rest of the connection.
  EXPECT_EQ(bed.value("PRAGMA foreign_keys"), "1");
  // Proves that the rebuild took place. Without it, a call that did nothing would also pass the
  // two checks above.
  EXPECT_EQ(bed.value("select count(*) from pragma_foreign_key_list('album')"), "1");
}

TEST_F(SQLiteForeignKey, RefusesAndLeavesTheTableAsItWas) {
  struct Case {
    const char* label;
    const char* setUp;
    // Only the beginning of the alert is compared, because the engine's own message follows
    // "Database Error: ".
    QString alert;
  };
  const std::vector<Case> cases = {
      {"rows that break the constraint", "INSERT INTO album (albumid, title, artistid) VALUES (13, 'X', 77);",
       QRXDatabase::kForeignKeyNotSatisfied()},
      {"a referenced column that is not a key", "", "Database Error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // An empty set-up text marks the second case, and the same test on its first character picks
    // the referenced column and the clean-up below.
    if (*c.setUp) bed.setUp(c.setUp);
    // Read after the set-up, so the offending row 13 is among those that must survive the refusal.
    const QString rows = bed.value("select group_concat(albumid, ',') from album");
    bed.db->clearTrace();
    // artist.name has neither a primary key nor a unique index, so SQLite cannot use it as the
    // target of a foreign key.
    const QString destinationField = *c.setUp ? "artistid" : "name";
    EXPECT_EQ(bed.db->CreateForeignKey("album", "artistid", "artist", destinationField), -1);
    ASSERT_FALSE(alerts().isEmpty());
    EXPECT_TRUE(alerts().first().startsWith(c.alert)) << lines(alerts());
    // A refusal must undo everything: the old definition, the rows, the index and the trigger are
    // in place, and the empty sqlite_temp_master shows that no temporary table stays behind.
    EXPECT_EQ(bed.value("select sql from sqlite_master where name='album'"), original);
    EXPECT_EQ(bed.value("select group_concat(albumid, ',') from album"), rows);
    EXPECT_EQ(bed.value("select count(*) from sqlite_master where name in ('album_title', 'album_log')"), "2");
    EXPECT_EQ(bed.value("select count(*) from sqlite_temp_master"), "0");
    // Row 13 must go before the next case, which would otherwise contain a second reason to be
    // refused.
    if (*c.setUp) bed.setUp("DELETE FROM album WHERE albumid = 13");
  }

  // Foreign keys on inside the caller's transaction cannot be switched off.
  bed.setUp("PRAGMA foreign_keys=ON");
  bed.db->BeginTransaction();
  bed.db->clearTrace();
  EXPECT_EQ(bed.db->CreateForeignKey("album", "artistid", "artist", "artistid"), -1);
  EXPECT_EQ(lines(alerts()), QRXDatabase::kTableRebuildInTransaction().toStdString());
  EXPECT_TRUE(bed.db->statements.isEmpty()) << lines(bed.db->statements);
  // The refusal leaves the transaction to its owner, so the test ends it itself.
  bed.db->Rollback();
}

TEST(StructureSQLite, ForeignKeyOnATableNamedInAnotherLetterCase) {
  Bed bed(Kind::SQLite);
  STRUCTURE_OPEN(bed, Kind::SQLite);
  // The names hold spaces and capitals, and the definition has line breaks, a type with a comma in
  // parentheses and a default. The inserts omit unit_price, so every item takes 0.99.
  bed.setUp("CREATE TABLE \"Media Types\" (\n"
            "  media_type_id INTEGER PRIMARY KEY,\n"
            "  name TEXT NOT NULL\n"
            ");\n"
            "CREATE TABLE \"Track Items\" (\n"
            "  item_id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
            "  title TEXT NOT NULL,\n"
            "  media_type_id INTEGER,\n"
            "  unit_price NUMERIC(10,2) DEFAULT 0.99\n"
            ");\n"
            "CREATE INDEX \"Track Items by title\" ON \"Track Items\" (title);\n"
            "INSERT INTO \"Media Types\" VALUES (1, 'MPEG audio file'), (2, 'AAC audio file');\n"
            "INSERT INTO \"Track Items\" (item_id, title, media_type_id) VALUES (3, 'Intro', 1), (7, 'Outro', 2);");
  // Each row is its fields run together: item 3, Intro, media type 1 and price 0.99 give
  // 3Intro10.99.
  const QString rows = "3Intro10.99,7Outro20.99";
  // The file is read again at each call. The inner query sorts by item_id so that the joined text
  // does not depend on the order in which the rebuilt table stores its rows.
  const auto rowsNow = [&bed] {
    return bed.value("select group_concat(item_id || title || media_type_id || unit_price, ',') from "
                     "(select * from \"Track Items\" order by item_id)");
  };
  // Checks the starting rows before anything is altered, so a later difference can be put down to
  // the rebuild.
  ASSERT_EQ(rowsNow(), rows);

  // SQLite takes "track items" for "Track Items": the key is added to it,
  // and the table keeps its name, rows, index and counter.
  EXPECT_EQ(bed.db->CreateForeignKey("track items", "media_type_id", "Media Types", "media_type_id"), 0);
  EXPECT_TRUE(alerts().isEmpty()) << lines(alerts());
  EXPECT_EQ(bed.value("select \"table\" || '.' || \"from\" || '>' || \"to\" from "
                      "pragma_foreign_key_list('Track Items')"),
            "Media Types.media_type_id>media_type_id");
  // The comparison with = respects letter case, so a table rebuilt under the caller's spelling,
  // track items, would not be found. Two names are expected: the table and its index.
  EXPECT_EQ(bed.value("select group_concat(name, ',') from sqlite_master where tbl_name = 'Track Items'"),
            "Track Items,Track Items by title");
  // The counter row is found by exact name too, and holds 7, the highest item_id inserted.
  EXPECT_EQ(bed.value("select seq from sqlite_sequence where name = 'Track Items'"), "7");
  EXPECT_EQ(rowsNow(), rows);
  EXPECT_EQ(bed.value("PRAGMA integrity_check"), "ok");

  // A table no letter case names: refused, with the reason.
  bed.db->clearTrace();
  // The lookup ignores letter case but still needs the same name, so track list matches nothing
  // and the call stops before sending a statement.
  EXPECT_EQ(bed.db->CreateForeignKey("track list", "media_type_id", "Media Types", "media_type_id"), -1);
  EXPECT_EQ(lines(alerts()), "Table track list does not exist !");
  EXPECT_TRUE(bed.db->statements.isEmpty()) << lines(bed.db->statements);
}

// Tests the text function alone, without a database. It has to find the parenthesis that closes
// the column list, which is not simply the first or the last one in the text.
TEST(StructureSQLiteRebuild, TableConstraintGoesAtTheEndOfTheDefinitionList) {
  const QString clause = "FOREIGN KEY (a) REFERENCES b (c)";
  struct Case {
    const char* create;
    const char* expected;  // "" for a text that is refused
  };
  // The second text hides parentheses in a default and in NUMERIC(10,2), and keeps WITHOUT ROWID
  // after the list. The third has them in a quoted name and in a line comment; the clause goes
  // after the line break, since before it the clause would be part of the comment. The last two
  // are refused: one list is never closed, and the other is followed by a second statement.
  const std::vector<Case> cases = {
      {"CREATE TABLE album (albumid INTEGER, artistid INTEGER)",
       "CREATE TABLE album (albumid INTEGER, artistid INTEGER,FOREIGN KEY (a) REFERENCES b (c) )"},
      {"CREATE TABLE t (a TEXT DEFAULT ')', b NUMERIC(10,2)) WITHOUT ROWID",
       "CREATE TABLE t (a TEXT DEFAULT ')', b NUMERIC(10,2),FOREIGN KEY (a) REFERENCES b (c) ) WITHOUT ROWID"},
      {"CREATE TABLE \"x)y\" (a INT -- a note)\n)",
       "CREATE TABLE \"x)y\" (a INT -- a note)\n,FOREIGN KEY (a) REFERENCES b (c) )"},
      {"CREATE TABLE t (a INT", ""},
      {"CREATE TABLE t (a INT); DROP TABLE u", ""},
  };
  // A refused text comes back as an empty string. QString treats null and empty as equal, so
  // either form passes.
  for (const Case& c : cases)
    EXPECT_EQ(qrxstructure::withTableConstraint(c.create, clause), QString::fromUtf8(c.expected)) << c.create;
}

}  // namespace
