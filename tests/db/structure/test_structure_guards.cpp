// What the structure operations answer before they reach an engine: empty
// names, names that cannot be written safely, type texts and default
// values that are not what they claim, the engines the framework names but
// never connects ("not yet"), and an object without a connection (unknown
// engine). None of these needs a server: a database object without a
// connection records what it would have sent.
#include "test_structure_trace.h"

#include "appbase/Exceptions.h"
#include "db/QRXLink.h"
#include "db/structure/StructureSupport.h"

using namespace structuretest;

namespace {

using Operation = std::function<qint64(TracingDatabase&)>;

// Compared character for character with the alert, so the spelling, the line break and the blank
// before the exclamation mark must stay as the application shows them.
const QString kNotYet = "This function is not yet implemented.\nplease come back later or ask the developper of the "
                        "application !";

// Gives a fresh object that acts as the given engine without a connection; -1 leaves the choice to
// the object itself. The trace is cleared last so that counts start at zero. Loops take a new
// object per case, and because several compare the whole alert list, they count on earlier alerts
// being gone when this returns.
std::shared_ptr<TracingDatabase> unconnected(int engine) {
  auto db = std::make_shared<TracingDatabase>();
  db->engineOverride = engine;
  db->clearTrace();
  return db;
}

// Each case leaves one required name or text empty and gives the rest plausible values. The
// expected answer is the same on the three engines tried, so the check has to come before anything
// that depends on the engine.
TEST(StructureGuards, EmptyNamesEndTheOperationSilently) {
  struct Case {
    const char* label;
    Operation run;
    qint64 result;
  };
  // The answer to an empty name is not uniform: renames, the table drop and the two sequence
  // operations give 0, the other Structure operations -1. The older CreateIndex and
  // CreateForeignKey tell the cases apart, with 8 for a missing table and 9 for a missing field.
  // In "create field" it is the type that is empty, which ends the call just like an empty name.
  const std::vector<Case> cases = {
      {"create table", [](TracingDatabase& db) { return db.StructureCreateTable("", true, "key"); }, -1},
      {"rename table", [](TracingDatabase& db) { return db.StructureRenameTable("t", ""); }, 0},
      {"drop table", [](TracingDatabase& db) { return db.StructureDropTable("", true); }, 0},
      {"duplicate table", [](TracingDatabase& db) { return db.StructureDuplicateTable("t", "", true); }, -1},
      {"create field", [](TracingDatabase& db) { return db.StructureCreateField("t", "f", "", true); }, -1},
      {"rename field", [](TracingDatabase& db) { return db.StructureRenameField("t", "", "g"); }, 0},
      {"drop field", [](TracingDatabase& db) { return db.StructureDropField("t", "", true); }, -1},
      {"allow NULL", [](TracingDatabase& db) { return db.StructureAllowNULL("", "f", true); }, -1},
      {"forbid NULL", [](TracingDatabase& db) { return db.StructureDontAllowNULL("t", "", true); }, -1},
      {"set default", [](TracingDatabase& db) { return db.StructureSetDefault("", "f", "1", true); }, -1},
      {"drop default", [](TracingDatabase& db) { return db.StructureDropDefault("t", "", true); }, -1},
      {"set key", [](TracingDatabase& db) { return db.StructureSetPrimaryKey("t", "", true); }, -1},
      {"drop key", [](TracingDatabase& db) { return db.StructureDropPrimaryKey("", true); }, -1},
      {"create index", [](TracingDatabase& db) { return db.StructureCreateIndex("", "f", true, true); }, -1},
      {"drop index", [](TracingDatabase& db) { return db.StructureDropIndex("t", "", true); }, -1},
      {"auto-increment", [](TracingDatabase& db) { return db.StructureSetAutoIncrement("t", "", 1, true); }, -1},
      {"drop auto-increment", [](TracingDatabase& db) { return db.StructureDropAutoincrement("", "f", true); }, -1},
      {"create sequence", [](TracingDatabase& db) { return db.postgresCreateSequence("", "f", "", "public"); }, 0},
      {"drop sequence", [](TracingDatabase& db) { return db.postgresDropSequence("t", "", "", "public"); }, 0},
      {"foreign key", [](TracingDatabase& db) { return db.StructureCreateForeignKey("", "a.b", "", "", true); }, -1},
      {"drop link", [](TracingDatabase& db) { return db.StructureDropLink(nullptr, true); }, -1},
      {"older table", [](TracingDatabase& db) { return db.CreateTable("", {}); }, QRXDatabaseModule::MissingTableName},
      {"older index, no table", [](TracingDatabase& db) { return db.CreateIndex("", "f", false, ""); }, 8},
      {"older index, no fields", [](TracingDatabase& db) { return db.CreateIndex("t", "", false, ""); }, 9},
      {"older foreign key, no destination table",
       [](TracingDatabase& db) { return db.CreateForeignKey("t", "f", "", "g"); }, 8},
      {"older foreign key, no field", [](TracingDatabase& db) { return db.CreateForeignKey("t", "", "u", "g"); }, 9},
  };
  for (int engine : {5, 6, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(engine) + " " + c.label);
      auto db = unconnected(engine);
      EXPECT_EQ(c.run(*db), c.result);
      // Silent means that not even a lookup goes out, so the recorded queries are checked along
      // with the statements.
      EXPECT_TRUE(db->statements.isEmpty() && db->queries.isEmpty());
      EXPECT_TRUE(alerts().isEmpty()) << lines(alerts());
      // The cases whose operation takes a refresh flag pass true, so a zero here shows that the
      // refusal also cancels a refresh that was asked for.
      EXPECT_EQ(db->refreshes, 0);
    }
  }
  // The second form of the link drop says why.
  auto db = unconnected(6);
  // This overload takes the table and the link as texts. Unlike the form given a null link above,
  // it shows an alert, though it too answers -1 without refreshing.
  EXPECT_EQ(db->StructureDropLink("", "fk", true, true), -1);
  EXPECT_EQ(lines(alerts()), "StructureDropLink: Not possible, the link and the source table must have a name.");
  EXPECT_EQ(db->refreshes, 0);
  // The system-column installers refresh all the same (except the UUID one).
  db->clearTrace();
  EXPECT_EQ(db->StructureInstallListOrder("", true), 0);
  EXPECT_EQ(db->StructureInstallUUIDField(""), 0);
  // One refresh for the two calls together: the list-order call was asked for it with true, while
  // the UUID call has no such argument and adds none.
  EXPECT_EQ(db->refreshes, 1);
  EXPECT_TRUE(db->statements.isEmpty());
}

TEST(StructureGuards, NamesThatCannotBeWrittenSafelySendNothing) {
  // The zero character is added as a QChar because in a plain literal it would end the string. The
  // name of 200 letters is longer than both PostgreSQL (63 bytes) and MariaDB (64 characters)
  // accept for an identifier.
  const QStringList badNames = {"line\nbreak", " leading", "trailing ", "nul" + QString(QChar(0)) + "x",
                                QString(200, QLatin1Char('a'))};
  // Each entry puts the bad name in a single place and keeps the other arguments harmless, so a
  // refusal can only come from that name. The place varies: table, new name, field, key, sequence,
  // the part after a dot ("t." + n) or the second item of a list ("a," + n). A new operation that
  // takes names belongs in this list.
  const std::vector<std::pair<const char*, std::function<qint64(TracingDatabase&, const QString&)>>> operations = {
      {"create table", [](TracingDatabase& db, const QString& n) { return db.StructureCreateTable(n, true, ""); }},
      {"create table, key",
       [](TracingDatabase& db, const QString& n) { return db.StructureCreateTable("t", true, n); }},
      {"rename table", [](TracingDatabase& db, const QString& n) { return db.StructureRenameTable("t", n); }},
      {"duplicate table",
       [](TracingDatabase& db, const QString& n) { return db.StructureDuplicateTable("t", n, true); }},
      {"create field",
       [](TracingDatabase& db, const QString& n) { return db.StructureCreateField("t", n, "TEXT", true); }},
      {"rename field", [](TracingDatabase& db, const QString& n) { return db.StructureRenameField("t", "f", n); }},
      {"drop field", [](TracingDatabase& db, const QString& n) { return db.StructureDropField(n, "f", true); }},
      {"forbid NULL", [](TracingDatabase& db, const QString& n) { return db.StructureDontAllowNULL("t", n, true); }},
      {"set default", [](TracingDatabase& db, const QString& n) { return db.StructureSetDefault(n, "f", "1", true); }},
      {"drop default", [](TracingDatabase& db, const QString& n) { return db.StructureDropDefault("t", n, true); }},
      {"system column", [](TracingDatabase& db, const QString& n) { return db.StructureInstallListOrder(n, true); }},
      {"set key", [](TracingDatabase& db, const QString& n) { return db.StructureSetPrimaryKey(n, "f", true); }},
      {"drop key", [](TracingDatabase& db, const QString& n) { return db.StructureDropPrimaryKey(n, true); }},
      {"create index",
       [](TracingDatabase& db, const QString& n) { return db.StructureCreateIndex("t", n, false, true); }},
      {"drop index", [](TracingDatabase& db, const QString& n) { return db.StructureDropIndex(n, "f", true); }},
      {"auto-increment",
       [](TracingDatabase& db, const QString& n) { return db.StructureSetAutoIncrement(n, "f", 1, true); }},
      {"drop auto-increment",
       [](TracingDatabase& db, const QString& n) { return db.StructureDropAutoincrement("t", n, true); }},
      {"create sequence",
       [](TracingDatabase& db, const QString& n) { return db.postgresCreateSequence("t", "f", n, "public"); }},
      {"drop sequence", [](TracingDatabase& db, const QString& n) { return db.postgresDropSequence(n, "f", "", ""); }},
      {"foreign key", [](TracingDatabase& db,
                         const QString& n) { return db.StructureCreateForeignKey("t." + n, "u.g", "", "", true); }},
      {"drop link", [](TracingDatabase& db, const QString& n) { return db.StructureDropLink("t", n, true, true); }},
      {"older table", [](TracingDatabase& db, const QString& n) { return db.CreateTable(n, {}); }},
      {"older index", [](TracingDatabase& db, const QString& n) { return db.CreateIndex("t", "a," + n, false, ""); }},
      {"older foreign key",
       [](TracingDatabase& db, const QString& n) { return db.CreateForeignKey("t", "f", n, "g"); }},
  };
  for (int engine : {5, 6, 2}) {
    for (const auto& [label, run] : operations) {
      for (const QString& name : badNames) {
        // The older operations remove the blanks of a table name and trim
        // the columns of a list before they look.
        const bool trims = QString(label) == "older table" || QString(label) == "older index";
        // Skips " leading" and "trailing " for the two older operations, which would clean such
        // names and carry on. The other three names equal their trimmed form and are still tried.
        // That leaves 3 engines x 24 operations x 5 names = 360 runs, less 3 x 2 x 2 = 12 skipped,
        // so 348.
        if (trims && name.trimmed() != name && !name.contains('\n')) continue;
        // Cutting the name to 20 characters keeps the message readable for the one with 200
        // letters.
        SCOPED_TRACE(std::to_string(engine) + " " + label + " [" + name.left(20).toStdString() + "]");
        auto db = unconnected(engine);
        // Here the answer is -1 throughout, also for the operations that answer 0, 8 or 9 to an
        // empty name. Alerts are not checked, so an operation is free to explain its refusal.
        EXPECT_EQ(run(*db, name), -1);
        EXPECT_TRUE(db->statements.isEmpty()) << lines(db->statements);
        EXPECT_EQ(db->refreshes, 0);
      }
    }
  }
}

TEST(StructureGuards, TypeTextsAndDefaultValues) {
  struct TypeCase {
    int engine;
    const char* type;
    bool allowed;
  };
  // A type is judged for one engine and as a whole text: a known name, where fitting with numbers
  // in brackets, and nothing after it. So NUMERIC(10, 2) passes, INTEGER(x) fails on the letter,
  // and TEXT NOT NULL fails on the words that follow. For engine 2, ENUM takes quoted values in
  // which a doubled quote stands for one, as in 'it''s', but text after the closing bracket still
  // refuses it.
  const std::vector<TypeCase> types = {
      {5, "TEXT", true},
      {5, "integer", true},
      {5, "VARCHAR(40)", true},
      {5, "NUMERIC(10, 2)", true},
      {5, "TEXT NOT NULL", false},
      {5, "TEXT;DROP TABLE t", false},
      {5, "TEXT)", false},
      {5, "INTEGER(x)", false},
      {6, "double precision", true},
      {6, "timestamptz", true},
      {6, "varchar(120)", true},
      {6, "text[]", false},
      {6, "int4 default 1", false},
      {2, "VARCHAR(255)", true},
      {2, "DECIMAL(10,2)", true},
      {2, "ENUM('a','it''s')", true},
      {2, "ENUM('a'); drop table t", false},
      {2, "MEDIUMINT", true},
      {2, "INT UNSIGNED", false},
  };
  for (const TypeCase& c : types)
    EXPECT_EQ(qrxstructure::isAllowedType(c.engine, c.type), c.allowed) << c.engine << " " << c.type;

  struct DefaultCase {
    const char* value;
    bool safe;
  };
  // The check accepts known forms and refuses the rest, so even harmless expressions such as
  // (select 1) or 'a' || 'b' are turned down. Form alone is not enough: current_timestamp(6) and
  // pg_sleep(10) look alike, yet only the first passes. An empty text is accepted. In the second
  // nextval line the doubled double quotes belong to a quoted sequence name, Odd"name.
  const std::vector<DefaultCase> defaults = {
      {"", true},
      {"0", true},
      {"-12.5e3", true},
      {"'text'", true},
      {"'it''s'", true},
      {"'x'::character varying", true},
      {"NULL::timestamp with time zone", true},
      {"true", true},
      {"CURRENT_TIMESTAMP", true},
      {"now()", true},
      {"current_timestamp(6)", true},
      {"nextval('album_id_seq'::regclass)", true},
      {"nextval('\"Odd\"\"name\"'::regclass)", true},
      {"'a' || 'b'", false},
      {"'unterminated", false},
      {"now(); drop table t", false},
      {"pg_sleep(10)", false},
      {"(select 1)", false},
      {"1 -- comment", false},
      {"'x'::text; drop", false},
  };
  for (const DefaultCase& c : defaults) EXPECT_EQ(qrxstructure::isSafeDefaultExpression(c.value), c.safe) << c.value;

  // A refused type or default sends nothing and does not refresh.
  auto db = unconnected(6);
  // Goes through the operations themselves, to show that they consult these checks before sending.
  // Both calls ask for a refresh, so the zero below is the effect of the refusal.
  EXPECT_EQ(db->StructureCreateField("t", "f", "text; drop table t", true), -1);
  EXPECT_EQ(db->StructureSetDefault("t", "f", "pg_sleep(10)", true), -1);
  EXPECT_TRUE(db->statements.isEmpty());
  EXPECT_EQ(db->refreshes, 0);
}

TEST(StructureGuards, EnginesThatAreNeverConnected) {
  struct Case {
    const char* label;
    Operation run;
    qint64 result;
  };
  // The names are all acceptable here, so the calls get past the name checks and the engine
  // decides the answer. Renaming a table and installing the system column give 0 in spite of the
  // note, the others -1; a caller cannot learn from 0 that the work was done.
  const std::vector<Case> cases = {
      {"create table", [](TracingDatabase& db) { return db.StructureCreateTable("t", true, ""); }, -1},
      {"rename table", [](TracingDatabase& db) { return db.StructureRenameTable("t", "u"); }, 0},
      {"create field", [](TracingDatabase& db) { return db.StructureCreateField("t", "f", "TEXT", true); }, -1},
      {"drop field", [](TracingDatabase& db) { return db.StructureDropField("t", "f", true); }, -1},
      {"set default", [](TracingDatabase& db) { return db.StructureSetDefault("t", "f", "1", true); }, -1},
      {"system column", [](TracingDatabase& db) { return db.StructureInstallLastUserID("t", true); }, 0},
      {"set key", [](TracingDatabase& db) { return db.StructureSetPrimaryKey("t", "f", true); }, -1},
      {"create index", [](TracingDatabase& db) { return db.StructureCreateIndex("t", "f", false, true); }, -1},
      {"auto-increment", [](TracingDatabase& db) { return db.StructureSetAutoIncrement("t", "f", 1, true); }, -1},
      {"drop link", [](TracingDatabase& db) { return db.StructureDropLink("t", "fk", true, false); }, -1},
  };
  for (int engine : {1, 3, 4}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(engine) + " " + c.label);
      auto db = unconnected(engine);
      EXPECT_EQ(c.run(*db), c.result);
      EXPECT_TRUE(db->statements.isEmpty());
      // The note, then the reload's own note on the same engine.
      ASSERT_FALSE(alerts().isEmpty());
      EXPECT_EQ(alerts().first(), kNotYet);
    }
  }
  // The foreign-key operation puts the engine's class and its own name before the note, so it
  // cannot share the check on the first alert used above and has its own expected texts.
  const std::vector<std::pair<int, const char*>> foreignKeyNotes = {
      {1, "MSSQLServerDatabase: StructureCreateForeignKey"},
      {3, "ODBCDatabase: StructureCreateForeignKey"},
      {4, "OracleDatabase: StructureCreateForeignKey"}};
  for (const auto& [engine, note] : foreignKeyNotes) {
    auto db = unconnected(engine);
    // No refresh is asked for, which keeps the reload's note away and allows the whole alert list
    // to be compared with one text.
    EXPECT_EQ(db->StructureCreateForeignKey("a.b", "c.d", "", "", false), -1);
    EXPECT_EQ(lines(alerts()), (QString::fromLatin1(note) + ": \n" + kNotYet).toStdString());
  }
  // Engine 4 has a column rename of its own; 1 and 3 answer 0 after the note.
  auto oracle = unconnected(4);
  // The returned value is left unchecked; what counts is the statement, with table and columns in
  // backticks and nothing else sent.
  oracle->StructureRenameField("t", "a", "b");
  EXPECT_EQ(lines(oracle->statements), "ALTER TABLE `t` RENAME COLUMN `a` TO `b`");
  auto odbc = unconnected(3);
  EXPECT_EQ(odbc->StructureRenameField("t", "a", "b"), 0);
  EXPECT_TRUE(odbc->statements.isEmpty());
}

TEST(StructureGuards, WithoutAConnectionTheEngineIsUnknown) {
  struct Case {
    const char* label;
    Operation run;
    const char* alert;
  };
  // The alert starts with the name of the operation that was called, so each case lists that name
  // and a message copied from another operation would fail.
  const std::vector<Case> cases = {
      {"create table", [](TracingDatabase& db) { return db.StructureCreateTable("t", true, ""); },
       "StructureCreateTable"},
      {"rename table", [](TracingDatabase& db) { return db.StructureRenameTable("t", "u"); }, "StructureRenameTable"},
      {"create field", [](TracingDatabase& db) { return db.StructureCreateField("t", "f", "TEXT", true); },
       "StructureCreateField"},
      {"drop field", [](TracingDatabase& db) { return db.StructureDropField("t", "f", true); }, "StructureDropField"},
      {"allow NULL", [](TracingDatabase& db) { return db.StructureAllowNULL("t", "f", true); }, "StructureAllowNULL"},
      {"last user", [](TracingDatabase& db) { return db.StructureInstallLastUserID("t", true); },
       "StructureInstallLastUserID"},
      {"drop index", [](TracingDatabase& db) { return db.StructureDropIndex("t", "f", true); }, "StructureDropIndex"},
      {"drop auto-increment", [](TracingDatabase& db) { return db.StructureDropAutoincrement("t", "f", true); },
       "StructureDropAutoincrement"},
      {"foreign key", [](TracingDatabase& db) { return db.StructureCreateForeignKey("a.b", "c.d", "", "", true); },
       "StructureCreateForeignKey"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto db = unconnected(-1);  // the object's own answer: 0 without a connection
    // The answer is -1 even for StructureRenameTable and StructureInstallLastUserID, which give 0
    // on the engines that are named but never connected.
    EXPECT_EQ(c.run(*db), -1);
    EXPECT_TRUE(db->statements.isEmpty());
    // Has to stop the test when there is no alert, because first() on an empty list is undefined.
    ASSERT_FALSE(alerts().isEmpty());
    EXPECT_EQ(alerts().first(), QString::fromLatin1(c.alert) + ": Unknown database engine !");
  }
  auto db = unconnected(-1);
  EXPECT_EQ(db->StructureCreateTable("t", true, ""), -1);
  // Compare the refused names, which end with no refresh: they are turned away before the engine
  // is looked at, whereas an unknown engine is reported on a path that still reaches the refresh.
  EXPECT_EQ(db->refreshes, 1);  // asked for, so made after the alert too
  // Reading a default has no error code to return, so without a known engine it answers with an
  // empty text.
  EXPECT_EQ(db->StructureGetDefault("t", "f"), "");
  // Restarting a sequence raises an exception instead of returning a code. The next line shows
  // that an empty name does not prevent it, so callers without a connection must be ready to catch
  // it in both cases.
  EXPECT_THROW(db->postgresSequenceRestart("s", 1), NilObjectException);
  EXPECT_THROW(db->postgresSequenceRestart("", 1), NilObjectException);
}

TEST(StructureGuards, NamesOfIndexesAndSequences) {
  auto db = unconnected(-1);
  // The parts are joined with underscores without a look at their content: album and title give
  // album_title_idx, and two empty names still leave "__idx". Sequences follow the same pattern
  // with "seq" at the end.
  EXPECT_EQ(db->indexNameForTableField("album", "title"), "album_title_idx");
  EXPECT_EQ(db->indexNameForTableField("", ""), "__idx");
  EXPECT_EQ(db->sequenceNameForTableField("album", "id"), "album_id_seq");
  // The default key name loses one final "s" whatever its case.
  auto sqlite = unconnected(5);
  // An empty key argument makes the operation derive the name as "id_" plus the table name.
  // "Address" ends in two s and loses just one, giving id_Addres; "Genre" has none to lose; "s"
  // becomes empty, so only "id_" remains.
  for (const auto& [table, key] : std::vector<std::pair<QString, QString>>{{"Albums", "id_Album"},
                                                                           {"ITEMS", "id_ITEM"},
                                                                           {"Genre", "id_Genre"},
                                                                           {"Address", "id_Addres"},
                                                                           {"s", "id_"}}) {
    // The same object serves every round, so without this the second table would find two
    // statements and fail the count below.
    sqlite->clearTrace();
    sqlite->StructureCreateTable(table, false, "");
    ASSERT_EQ(sqlite->statements.size(), 1);
    // Only the start of the statement is fixed: the table name as given, the key and its INTEGER
    // type. What follows for the key may change without breaking this test.
    EXPECT_TRUE(sqlite->statements.first().startsWith("create table " + table + "( " + key + " INTEGER"))
        << sqlite->statements.first().toStdString();
  }
}

}  // namespace
