// Structure operations on a scratch database of the MariaDB test server:
// the backquoted texts, the column redefinitions taken from the server's
// own definitions, AUTO_INCREMENT, and the operations MySQL answers with
// "not yet".
#include "test_structure_trace.h"

using namespace structuretest;

namespace {

// GoogleTest builds a new fixture object for each test, so no bed is carried from one test to the
// next, and each test creates the tables it names.
class StructureMySQL : public ::testing::Test {
protected:
  void SetUp() override { STRUCTURE_OPEN(bed, Kind::MariaDB); }
  // Reads one value about one column from the server's catalogue. The argument `what` is pasted in
  // as SQL, so it may be an expression, such as concat(is_nullable, column_default) further down.
  // The three values go into one arg() call, which fills all the places in a single pass, in the
  // order what, table, name.
  QString column(const char* table, const char* name, const char* what) {
    return bed.value(QStringLiteral("select %1 from information_schema.columns where table_schema=database() "
                                    "and table_name='%2' and column_name='%3'")
                         .arg(what, table, name));
  }
  Bed bed{Kind::MariaDB};
};

// Compared in full, so the spelling, the line break and the blank before the exclamation mark all
// have to match the text the program shows.
const QString kNotYet = "This function is not yet implemented.\nplease come back later or ask the developper of the "
                        "application !";

// One chain of steps on one database: title is renamed to name, year is dropped, and albums is
// duplicated as copies, which becomes copies2 and is dropped. Each step counts on the tables and
// columns the earlier ones left, so a step can't be moved or removed alone.
TEST_F(StructureMySQL, TablesAndColumns) {
  // A step holds its title, the call, the expected return value, the statements expected to be
  // sent and, where needed, a check made afterwards. An empty statement list means that nothing
  // may be sent.
  const std::vector<Step> steps = {
      {"create a table",
       [](TracingDatabase& db) { return db.StructureCreateTable("albums", true, ""); },
       0,
       {"create table albums( id_album MEDIUMINT Not NULL AUTO_INCREMENT, PRIMARY KEY (id_album));"},
       [](Bed& b) { EXPECT_EQ(b.db->GetPrimaryKeyForTable("albums"), "id_album"); }},
      {"adding a column is not done on MySQL",
       [](TracingDatabase& db) { return db.StructureCreateField("albums", "title", "VARCHAR(120)", true); },
       -1,
       {},
       [](Bed& b) {
         // The reload of the created table is silent: its MEDIUMINT key is a known type.
         EXPECT_EQ(alerts(), QStringList{kNotYet});
         // The last argument of the call asks for a refresh, and the refresh is made even though
         // the operation itself answers -1.
         EXPECT_EQ(b.db->refreshes, 1);
         // The refused operation added nothing, but later steps rename title and drop year, so
         // both columns are created here with plain SQL.
         b.setUp("alter table albums add column title varchar(120), add column year int");
       }},
      {"rename a column with the server's definition",
       [](TracingDatabase& db) { return db.StructureRenameField("albums", "title", "name"); },
       0,
       {"ALTER TABLE `albums` CHANGE `title` `name` varchar(120) DEFAULT NULL"},
       [](Bed& b) {
         // Renaming a column doesn't refresh the model, which would go on knowing title. The
         // explicit refresh makes it read name, and the next step needs that: it tries title again
         // and expects -1 because the model no longer has it.
         EXPECT_EQ(b.db->refreshes, 0);
         b.db->Refresh(true);
       }},
      {"rename a column the model does not know: nothing sent",
       [](TracingDatabase& db) { return db.StructureRenameField("albums", "title", "other"); },
       -1,
       {}},
      {"forbid NULL",
       [](TracingDatabase& db) { return db.StructureDontAllowNULL("albums", "name", true); },
       0,
       {"ALTER TABLE `albums` MODIFY `name` varchar(120) NOT NULL;"},
       [](Bed& b) { EXPECT_TRUE(b.db->GetField("albums", "name")->NotNull); }},
      {"allow NULL",
       [](TracingDatabase& db) { return db.StructureAllowNULL("albums", "name", true); },
       0,
       {"ALTER TABLE `albums` MODIFY `name` varchar(120) NULL;"},
       [](Bed& b) { EXPECT_FALSE(b.db->GetField("albums", "name")->NotNull); }},
      {"allow NULL in a column the model lacks: nothing sent, the refresh still made",
       [](TracingDatabase& db) { return db.StructureAllowNULL("albums", "missing", true); },
       -1,
       {},
       [](Bed& b) { EXPECT_EQ(b.db->refreshes, 1); }},
      {"set a default",
       [](TracingDatabase& db) { return db.StructureSetDefault("albums", "name", "none", true); },
       0,
       {"ALTER TABLE `albums` ALTER `name` SET DEFAULT 'none';"},
       [](Bed& b) {
         // Cleared so that the query list below holds only what StructureGetDefault asks.
         b.db->clearTrace();
         // The default was passed as none, without quotes, and the operation added them. It is
         // read back as an SQL literal, quotes included.
         EXPECT_EQ(b.db->StructureGetDefault("albums", "name"), "'none'");
         // The query names the scratch database, so the expected text takes that name from the
         // connection instead of a constant.
         const QString query = "Select Column_Default FROM Information_Schema.Columns WHERE Table_Schema = '" +
                               b.db->DatabaseName() + "' And Table_Name = 'albums' And Column_Name = 'name'";
         EXPECT_EQ(lines(b.db->queries), query.toStdString());
       }},
      {"a quote inside the default stays inside the text",
       [](TracingDatabase& db) { return db.StructureSetDefault("albums", "name", "it's", true); },
       0,
       {"ALTER TABLE `albums` ALTER `name` SET DEFAULT 'it''s';"},
       [](Bed& b) { EXPECT_EQ(b.db->StructureGetDefault("albums", "name"), "'it''s'"); }},
      {"drop the default",
       [](TracingDatabase& db) { return db.StructureDropDefault("albums", "name", true); },
       0,
       {"ALTER TABLE `albums` ALTER `name` DROP DEFAULT;"}},
      {"drop a column",
       [](TracingDatabase& db) { return db.StructureDropField("albums", "year", true); },
       0,
       {"ALTER TABLE `albums` DROP COLUMN `year`;"},
       [](Bed& b) { EXPECT_FALSE(b.db->FieldExists("albums", "year")); }},
      {"duplicate: the table is made, then its columns as the server defines them",
       [](TracingDatabase& db) { return db.StructureDuplicateTable("albums", "copies", true); },
       0,
       {"create table copies( id_copie MEDIUMINT Not NULL AUTO_INCREMENT, PRIMARY KEY (id_copie));",
        "ALTER TABLE `copies` ADD COLUMN `name` varchar(120) DEFAULT NULL"},
       [](Bed& b) {
         // The key is not copied under its old name but made anew from the new table's name, with
         // a final s dropped: albums gave id_album, copies gives id_copie. The column name arrives
         // as varchar(120) DEFAULT NULL because earlier steps allowed NULL and dropped its
         // default; year was dropped before the copy.
         EXPECT_EQ(b.db->GetListOfFieldsNames("copies"), QStringList({"id_copie", "name"}));
       }},
      {"rename a table",
       [](TracingDatabase& db) { return db.StructureRenameTable("copies", "copies2"); },
       0,
       {"ALTER TABLE `copies` RENAME TO `copies2`"},
       [](Bed& b) { b.db->Refresh(true); }},
      {"drop a table",
       [](TracingDatabase& db) { return db.StructureDropTable("copies2", true); },
       0,
       {"DROP TABLE `copies2`;"},
       [](Bed& b) { EXPECT_FALSE(b.db->TableExists("copies2")); }},
  };
  // All steps change the same database, so one failure can bring down those after it; look at the
  // first one first.
  runSteps(bed, steps);
}

// The table pk takes the system columns, the key changes and the index, while auto takes the
// AUTO_INCREMENT steps, so the two groups don't disturb each other.
TEST_F(StructureMySQL, SystemColumnsKeysIndexesAndAutoIncrement) {
  // In pk both a and b are NOT NULL and there are no rows, so the key can move freely. In auto, id
  // is already the key because the server accepts AUTO_INCREMENT only on a key column, n has a NOT
  // NULL and a default that a careless redefinition would lose, and v gives the insert a column to
  // name.
  bed.setUp("create table pk (a int not null, b int not null, c varchar(20), primary key (a));"
            "create table auto (id int not null primary key, n int not null default 0, v int);");
  const std::vector<Step> steps = {
      {"list order is an INT",
       [](TracingDatabase& db) { return db.StructureInstallListOrder("pk", true); },
       0,
       {"ALTER TABLE `pk` ADD COLUMN `__list_order` INT"}},
      {"dates",
       [](TracingDatabase& db) { return db.StructureInstallCreationModificationDate("pk", true); },
       0,
       {"ALTER TABLE `pk` ADD COLUMN `_creationdate` timestamp",
        "ALTER TABLE `pk` ADD COLUMN `_modificationdate` timestamp"}},
      {"uuid",
       [](TracingDatabase& db) { return db.StructureInstallUUIDField("pk"); },
       0,
       {"ALTER TABLE `pk` ADD COLUMN `_uuid` TEXT"}},
      {"last user",
       [](TracingDatabase& db) { return db.StructureInstallLastUserID("pk", true); },
       0,
       {"ALTER TABLE `pk` ADD COLUMN `__last_user_id` INT"}},
      {"line colour",
       [](TracingDatabase& db) { return db.StructureInstallListLineColor("pk", true); },
       0,
       {"ALTER TABLE `pk` ADD COLUMN `__list_line_color` TEXT"},
       [](Bed& b) {
         // The backslash makes the underscore a literal character. Without it, the underscore
         // would match any character and a, b and c would be listed too. Each new column goes to
         // the end of the table, so the expected order is the order of the steps.
         EXPECT_EQ(b.value("select group_concat(column_name, ' ', data_type order by ordinal_position separator ', ') "
                           "from information_schema.columns where table_schema=database() and table_name='pk' "
                           "and column_name like '\\_%'"),
                   "__list_order int, _creationdate timestamp, _modificationdate timestamp, _uuid text, "
                   "__last_user_id int, __list_line_color text");
         // The model is asked as well as the server. The uuid call was given no refresh argument,
         // but the two steps after it ask for one before this check.
         for (const char* name : {"__list_order", "_uuid", "__list_line_color"})
           EXPECT_TRUE(b.db->FieldExists("pk", name)) << name;
       }},
      {"move the key",
       [](TracingDatabase& db) { return db.StructureSetPrimaryKey("pk", "b", true); },
       0,
       {"ALTER TABLE `pk` DROP PRIMARY KEY, ADD PRIMARY KEY ( `b`);"},
       [](Bed& b) { EXPECT_EQ(b.db->GetPrimaryKeyForTable("pk"), "b"); }},
      {"drop the key",
       [](TracingDatabase& db) { return db.StructureDropPrimaryKey("pk", true); },
       0,
       {"ALTER TABLE `pk`DROP PRIMARY KEY;"},
       [](Bed& b) { EXPECT_EQ(b.db->GetPrimaryKeyForTable("pk"), ""); }},
      {"unique index",
       [](TracingDatabase& db) { return db.StructureCreateIndex("pk", "c", true, true); },
       0,
       {"CREATE UNIQUE INDEX pk_c_idx ON `pk` (`c`);"},
       [](Bed& b) { EXPECT_TRUE(b.db->GetTable("pk")->IndexExists("pk_c_idx")); }},
      {"drop the index",
       [](TracingDatabase& db) { return db.StructureDropIndex("pk", "c", true); },
       0,
       {"DROP INDEX pk_c_idx ON `pk`;"},
       [](Bed& b) { EXPECT_FALSE(b.db->GetTable("pk")->IndexExists("pk_c_idx")); }},
      {"auto-increment from 50",
       [](TracingDatabase& db) { return db.StructureSetAutoIncrement("auto", "id", 50, true); },
       0,
       {"ALTER TABLE `auto` MODIFY `id` BIGINT NOT NULL AUTO_INCREMENT;", "ALTER TABLE `auto` AUTO_INCREMENT=50;"},
       [](Bed& b) {
         // Only v is given, so the server has to generate id. Without the row the next check would
         // mean nothing, hence ASSERT.
         ASSERT_TRUE(b.db->mDatabase->SQLExecute("insert into auto (v) values (1)"));
         // The table was empty, so the largest id is the one just generated, which shows that the
         // counter starts at 50 itself and not at 51.
         EXPECT_EQ(b.value("select max(id) from auto"), "50");
       }},
      {"no start: the counter is left alone",
       [](TracingDatabase& db) { return db.StructureSetAutoIncrement("auto", "id", -1, true); },
       0,
       {"ALTER TABLE `auto` MODIFY `id` BIGINT NOT NULL AUTO_INCREMENT;"}},
      {"drop auto-increment",
       [](TracingDatabase& db) { return db.StructureDropAutoincrement("auto", "id", true); },
       0,
       {"ALTER TABLE `auto` MODIFY `id` bigint(20) NOT NULL;"}},
      {"redefinition keeps NOT NULL and the default",
       [](TracingDatabase& db) { return db.StructureDropAutoincrement("auto", "n", true); },
       0,
       {"ALTER TABLE `auto` MODIFY `n` int(11) NOT NULL DEFAULT 0;"}},
  };
  runSteps(bed, steps);
  // The column's extra text would read auto_increment if the attribute had survived the drop.
  EXPECT_EQ(column("auto", "id", "extra"), "");
  // NO from is_nullable and 0 from the default, joined. Had the default been lost, concat would
  // give NULL, not a shorter text.
  EXPECT_EQ(column("auto", "n", "concat(is_nullable, column_default)"), "NO0");
}

// Dropping the old key and adding the new one travel in a single ALTER TABLE, which the server
// carries out whole or not at all. As two statements, a refused second one would leave the table
// without a key.
TEST_F(StructureMySQL, KeyChangesAreWholeOrLeaveTheKeyAsItWas) {
  // Two rows share disc 1, so disc can't become the key, while the titles are all different and
  // can. The blank in the table name makes backquotes necessary.
  bed.setUp("create table `Track Items` (\n"
            "  item_id int not null,\n"
            "  title varchar(120) not null,\n"
            "  disc smallint not null default 1,\n"
            "  primary key (item_id)\n"
            ");\n"
            "insert into `Track Items` values (1, 'Intro', 1), (2, 'Outro', 1), (3, 'Bonus', 2);");
  // The key's columns as the catalogue has them, "" for none.
  const auto key = [](Bed& b, const char* table) {
    // MySQL calls every primary key PRIMARY, so the index name is enough to find it. Over no rows
    // group_concat gives NULL, which coalesce turns into the empty text.
    return b.value(QStringLiteral("select coalesce(group_concat(column_name order by seq_in_index), '') "
                                  "from information_schema.statistics where table_schema = database() "
                                  "and table_name = '%1' and index_name = 'PRIMARY'")
                       .arg(QString::fromUtf8(table)));
  };
  // Gives 1Intro1,2Outro1,3Bonus2 for the rows above. The explicit order matters because changing
  // the primary key can change the order in which rows are read.
  const auto rows = [](Bed& b, const char* table) {
    return b.value(QStringLiteral("select group_concat(item_id, title, disc order by item_id) from `%1`")
                       .arg(QString::fromUtf8(table)));
  };
  // Taken before the first step, as the state that later checks compare with.
  const QString kept = rows(bed, "Track Items");
  // After the rename the list makes no refresh of its own, yet the next step must still find that
  // tracks has a key and put DROP PRIMARY KEY into its text.
  const std::vector<Step> steps = {
      {"a key the server refuses (duplicate discs) leaves the old key",
       [](TracingDatabase& db) { return db.StructureSetPrimaryKey("Track Items", "disc", true); },
       kDatabaseError,
       {"ALTER TABLE `Track Items` DROP PRIMARY KEY, ADD PRIMARY KEY ( `disc`);"},
       [&](Bed& b) {
         // The error code alone doesn't show what became of the table, so the key and the rows are
         // both read again from the server.
         EXPECT_EQ(key(b, "Track Items"), "item_id");
         EXPECT_EQ(rows(b, "Track Items"), kept);
       }},
      {"rename the table",
       [](TracingDatabase& db) { return db.StructureRenameTable("Track Items", "tracks"); },
       0,
       {"ALTER TABLE `Track Items` RENAME TO `tracks`"}},
      {"move the key of the renamed table",
       [](TracingDatabase& db) { return db.StructureSetPrimaryKey("tracks", "title", true); },
       0,
       {"ALTER TABLE `tracks` DROP PRIMARY KEY, ADD PRIMARY KEY ( `title`);"},
       [&](Bed& b) { EXPECT_EQ(key(b, "tracks"), "title"); }},
      {"drop it",
       [](TracingDatabase& db) { return db.StructureDropPrimaryKey("tracks", true); },
       0,
       {"ALTER TABLE `tracks`DROP PRIMARY KEY;"},
       [&](Bed& b) {
         EXPECT_EQ(key(b, "tracks"), "");
         EXPECT_EQ(rows(b, "tracks"), kept);
       }},
  };
  runSteps(bed, steps);
}

TEST_F(StructureMySQL, OlderCreateTableWritesTheModelsTypes) {
  bed.setUp("create table holder (x int)");
  // The fields need a table of the model as their parent. Nothing of holder reaches the new table:
  // its column x is absent from the statement.
  auto holder = bed.db->GetTable("holder");
  // Type 2 comes out as INT here, and type 5 with length 40 as VARCHAR(40). The flags of id give
  // both NOT NULL and the PRIMARY KEY clause; label has neither.
  auto id = std::make_shared<QRXField>(holder, "id", 2, true, true, 0);
  auto label = std::make_shared<QRXField>(holder, "label", 5, false, false, 40);
  EXPECT_EQ(bed.db->CreateTable("made", {id, label}), 0);
  EXPECT_EQ(lines(bed.db->statements), "CREATE TABLE made ( id INT NOT NULL,label VARCHAR(40), PRIMARY KEY( id))");
  // The expected text ends in a blank because label has an empty column_key after the separator.
  EXPECT_EQ(bed.value("select group_concat(column_name, ' ', column_type, ' ', column_key order by ordinal_position "
                      "separator ', ') from information_schema.columns where table_schema=database() "
                      "and table_name='made'"),
            "id int(11) PRI, label varchar(40) ");
}

TEST_F(StructureMySQL, ForeignKeysAnswerNotYet) {
  // Both tables exist and their columns have matching types, so the refusals below can't come from
  // the tables.
  bed.setUp(
      "create table artist (artistid int primary key); create table album (albumid int primary key, artistid int)");
  bed.db->clearTrace();
  EXPECT_EQ(bed.db->StructureCreateForeignKey("album.artistid", "artist.artistid", "CASCADE", "", true), -1);
  EXPECT_EQ(lines(alerts()), ("MySQLCommunityServer: StructureCreateForeignKey: \n" + kNotYet).toStdString());
  // As with StructureCreateField, the refresh that was asked for is made although the answer is
  // -1.
  EXPECT_EQ(bed.db->refreshes, 1);

  bed.db->clearTrace();
  EXPECT_EQ(bed.db->StructureDropLink("album", "fk", false, true), -1);
  EXPECT_EQ(lines(alerts()), ("Not implemented on mySQL databases: \n" + kNotYet).toStdString());

  bed.db->clearTrace();
  // The older call answers 0 even though no key is made, so only the alert and the empty statement
  // list tell the outcome.
  EXPECT_EQ(bed.db->CreateForeignKey("album", "artistid", "artist", "artistid"), 0);
  EXPECT_EQ(lines(alerts()), kNotYet.toStdString());
  EXPECT_TRUE(bed.db->statements.isEmpty());
  // An empty table name has a return code of its own, distinct from the 0 above.
  EXPECT_EQ(bed.db->CreateForeignKey("album", "artistid", "", "artistid"), QRXDatabaseModule::MissingTableName);
}

}  // namespace
