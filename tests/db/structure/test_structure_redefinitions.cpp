// Structure edits change only what they are about: renaming a column,
// allowing or forbidding NULL in it and dropping its auto-increment leave
// the rest of its definition as the server had it (MariaDB's SHOW CREATE
// TABLE, PostgreSQL's pg_attribute and defaults), and a duplicated table
// has the same column definitions as its source. The columns are of the
// types whose model type text used to change them or be refused: text,
// bigint and int unsigned, smallint, datetime with fractions, timestamp,
// enum, a latin1 text with a comment, a check; on PostgreSQL smallint,
// character(1), inet, timestamptz, numeric(20,0), a collation, an array.
//
// The reading of MariaDB definitions (tokens, quoted texts written again
// for a session without backslash escapes) is tested on its own first.
#include "test_structure_trace.h"

#include "db/structure/ServerColumns.h"

using namespace structuretest;
using qrxcolumns::MysqlColumnDefinition;

namespace {

// ------------------------------------------------------ MariaDB definitions

enum class Edit { AllowNull, ForbidNull, DropAutoIncrement };

// A text as SHOW CREATE TABLE would give it, the edit made on it, and the text expected back from
// serverText(). Both texts are in the server's own escaping; the form for a session comes from
// sql() and has its own test.
struct DefinitionCase {
  const char* server;
  Edit edit;
  const char* expected;
};

TEST(MysqlColumnDefinitions, EditsTouchOnlyTheirAttribute) {
  // An edit that asks for the state already there must give the text back unchanged: "int(11)
  // DEFAULT NULL" is nullable without the word NULL, so AllowNull adds nothing. ForbidNull has to
  // remove DEFAULT NULL as well, because a NOT NULL column cannot have that default; "timestamp
  // NULL DEFAULT NULL" loses both parts and gains NOT NULL. AllowNull turns NOT NULL into an
  // explicit NULL in the same place and does not add a default. A generated column keeps its text.
  const std::vector<DefinitionCase> cases = {
      {"text DEFAULT NULL", Edit::ForbidNull, "text NOT NULL"},
      {"text NOT NULL", Edit::AllowNull, "text NULL"},
      {"int(11) NOT NULL DEFAULT 0", Edit::ForbidNull, "int(11) NOT NULL DEFAULT 0"},
      {"int(11) DEFAULT NULL", Edit::AllowNull, "int(11) DEFAULT NULL"},
      {"timestamp NULL DEFAULT NULL", Edit::ForbidNull, "timestamp NOT NULL"},
      {"varchar(20) CHARACTER SET latin1 COLLATE latin1_swedish_ci DEFAULT 'x' COMMENT 'c'", Edit::ForbidNull,
       "varchar(20) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL DEFAULT 'x' COMMENT 'c'"},
      // Words inside texts and parentheses are not attributes.
      {"enum('NOT NULL','AUTO_INCREMENT') DEFAULT 'NOT NULL'", Edit::ForbidNull,
       "enum('NOT NULL','AUTO_INCREMENT') NOT NULL DEFAULT 'NOT NULL'"},
      {"varchar(9) DEFAULT 'DEFAULT NULL' COMMENT 'NOT NULL'", Edit::AllowNull,
       "varchar(9) DEFAULT 'DEFAULT NULL' COMMENT 'NOT NULL'"},
      {"int(11) DEFAULT NULL CHECK (`a` is not null)", Edit::ForbidNull, "int(11) NOT NULL CHECK (`a` is not null)"},
      {"blob /*!100301 COMPRESSED*/ DEFAULT NULL", Edit::ForbidNull, "blob /*!100301 COMPRESSED*/ NOT NULL"},
      {"int(11) GENERATED ALWAYS AS (`a` + 1) VIRTUAL", Edit::AllowNull,
       "int(11) GENERATED ALWAYS AS (`a` + 1) VIRTUAL"},
      {"int(10) unsigned NOT NULL AUTO_INCREMENT", Edit::AllowNull, "int(10) unsigned NULL AUTO_INCREMENT"},
      {"bigint(20) unsigned NOT NULL AUTO_INCREMENT COMMENT 'auto_increment'", Edit::DropAutoIncrement,
       "bigint(20) unsigned NOT NULL COMMENT 'auto_increment'"},
      {"int(11) NOT NULL DEFAULT 3", Edit::DropAutoIncrement, "int(11) NOT NULL DEFAULT 3"},
      {"datetime(3) NOT NULL DEFAULT current_timestamp(3) ON UPDATE current_timestamp(3)", Edit::AllowNull,
       "datetime(3) NULL DEFAULT current_timestamp(3) ON UPDATE current_timestamp(3)"},
  };
  // The edits change the definition object in place, so each case builds its own.
  for (const DefinitionCase& c : cases) {
    MysqlColumnDefinition definition(QString::fromUtf8(c.server));
    switch (c.edit) {
      case Edit::AllowNull: definition.setNullAllowed(true); break;
      case Edit::ForbidNull: definition.setNullAllowed(false); break;
      case Edit::DropAutoIncrement: definition.removeAutoIncrement(); break;
    }
    EXPECT_EQ(definition.serverText().toStdString(), c.expected) << c.server;
  }
}

// sql() is the counterpart of serverText(): it decodes the escapes in each quoted text and writes
// the text again with single quotes, doubling only the quotes inside. C++ escaping comes on top of
// the server's here: 'a\\\\b' in this source is a\\b from the server, which means a\b, and with no
// backslash escapes that is sent with one backslash. A double-quoted text comes out single-quoted,
// so its inner double quotes no longer need doubling.
TEST(MysqlColumnDefinitions, QuotedTextsAreWrittenForTheSession) {
  // The server escapes with backslashes; the session doubles quotes only.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"varchar(20) DEFAULT 'it''s'", "varchar(20) DEFAULT 'it''s'"},
      {"varchar(20) DEFAULT 'a\\\\b'", "varchar(20) DEFAULT 'a\\b'"},
      {"varchar(20) DEFAULT 'one\\ntwo\\tthree\\rfour'", "varchar(20) DEFAULT 'one\ntwo\tthree\rfour'"},
      {"int(11) CHECK (`b` <> 'x\\'y')", "int(11) CHECK (`b` <> 'x''y')"},
      {"varchar(9) DEFAULT \"dq \"\"x\"\"\"", "varchar(9) DEFAULT 'dq \"x\"'"},
      {"varchar(9) DEFAULT 'like \\% \\_'", "varchar(9) DEFAULT 'like \\% \\_'"},
      {"enum('a''b','c,d') DEFAULT 'c,d'", "enum('a''b','c,d') DEFAULT 'c,d'"},
      {"varchar(9) DEFAULT _latin1'caf\\'e'", "varchar(9) DEFAULT _latin1'caf''e'"},
  };
  // The pairs for \% and \_ must keep their backslash: in an ordinary MariaDB text these two
  // sequences stand for both characters, unlike \n or \', so removing the backslash would change
  // the value.
  for (const auto& [server, session] : cases)
    EXPECT_EQ(MysqlColumnDefinition(QString::fromUtf8(server)).sql().toStdString(), session) << server;
  // A NUL character cannot be carried by the statement: nothing to send.
  EXPECT_TRUE(MysqlColumnDefinition(QStringLiteral("varchar(9) DEFAULT 'a\\0b'")).sql().isEmpty());
}

TEST(MysqlColumnDefinitions, RenamesTheColumnsOwnReferences) {
  // References are matched as whole names and without regard to case: `g` and `G` are both
  // replaced, while `gg` stays. The new name is passed unquoted and the backtick in it is doubled
  // when written, so new`name appears as `new``name`.
  MysqlColumnDefinition definition(QStringLiteral("int(11) DEFAULT NULL CHECK (`g` > 0 and `G` < 9 and `gg` > 1)"));
  definition.renameColumn(QStringLiteral("g"), QStringLiteral("new`name"));
  EXPECT_EQ(definition.serverText(),
            QStringLiteral("int(11) DEFAULT NULL CHECK (`new``name` > 0 and `new``name` < 9 and `gg` > 1)"));
}

TEST(MysqlColumnDefinitions, ColumnsOfACreateText) {
  // Each line holds something that a plain split at commas or parentheses would get wrong: a
  // parenthesis in the table name, a comma and a doubled backtick in column names, a comma and a
  // closing parenthesis inside enum texts, and a comma within a check. The key and constraint
  // lines also contain quoted names but must not be returned as columns.
  const QString text = QStringLiteral("CREATE TABLE `t (x)` (\n"
                                      "  `a,b` decimal(10,2) DEFAULT 1.50,\n"
                                      "  `x``y` enum('p,q','r)') NOT NULL,\n"
                                      "  `c` int(11) DEFAULT NULL CHECK (`c` in (1,2)),\n"
                                      "  PRIMARY KEY (`a,b`),\n"
                                      "  KEY `k` (`c`),\n"
                                      "  CONSTRAINT `f` FOREIGN KEY (`c`) REFERENCES `o` (`id`) ON DELETE CASCADE\n"
                                      ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
  const std::vector<qrxcolumns::MysqlColumn> columns = qrxcolumns::mysqlColumnsOfCreateText(text);
  // A fatal check, since the lines below index into the vector.
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].name, QStringLiteral("a,b"));
  EXPECT_EQ(columns[0].definition.serverText(), QStringLiteral("decimal(10,2) DEFAULT 1.50"));
  // Names are returned unquoted, with the doubled backtick reduced to one, while the definitions
  // keep the server's text without the separating comma.
  EXPECT_EQ(columns[1].name, QStringLiteral("x`y"));
  EXPECT_EQ(columns[1].definition.serverText(), QStringLiteral("enum('p,q','r)') NOT NULL"));
  EXPECT_EQ(columns[2].definition.serverText(), QStringLiteral("int(11) DEFAULT NULL CHECK (`c` in (1,2))"));
}

// ------------------------------------------------------------------ MariaDB

const char* const kMysqlTyped = "CREATE TABLE typed (\n"
                                "  id bigint unsigned NOT NULL AUTO_INCREMENT,\n"
                                "  body text NOT NULL,\n"
                                "  note text CHARACTER SET latin1 COMMENT 'latin ''one''',\n"
                                "  counter int unsigned NOT NULL DEFAULT 7 COMMENT 'hits',\n"
                                "  small smallint NOT NULL DEFAULT -3,\n"
                                "  happened datetime(3) NOT NULL DEFAULT '2024-01-02 03:04:05.678',\n"
                                "  stamp timestamp NULL DEFAULT NULL,\n"
                                "  label varchar(40) NOT NULL DEFAULT '',\n"
                                "  odd varchar(40) DEFAULT 'it''s \\ back\ntwo',\n"
                                "  kind enum('a''b','c,d') NOT NULL DEFAULT 'c,d',\n"
                                "  positive int CHECK (positive > 0 AND positive <> 'x''y'),\n"
                                "  PRIMARY KEY (id)\n"
                                ")";

// SetUp only opens the bed; the tests call makeTyped() themselves, because the first one needs a
// new table for every case and not just one per test.
class MySQLRedefinitions : public ::testing::Test {
protected:
  void SetUp() override { STRUCTURE_OPEN(bed, Kind::MariaDB); }

  // Can be called repeatedly within a test, as the old table is dropped first. It returns void
  // because the ASSERT macros need that, and a failed ASSERT leaves only this helper, not the test
  // that called it.
  void makeTyped() {
    ASSERT_TRUE(bed.db->mDatabase->SQLExecute(QStringLiteral("DROP TABLE IF EXISTS typed")));
    bed.setUp(QString::fromUtf8(kMysqlTyped));
  }
  QString createText(const QString& table) {
    // The name is put between backticks as it is, so it must not contain one.
    RecordSetPtr rs = bed.db->mDatabase->SQLSelect(QStringLiteral("SHOW CREATE TABLE `%1`").arg(table));
    // A failed query gives a marker text in place of a null record set being used, so a mismatch
    // shows up readably in the comparison.
    if (!rs || rs->RecordCount() != 1) return QStringLiteral("<none>");
    rs->MoveFirst();
    // SHOW CREATE TABLE answers with the table name first and the CREATE text second, so the index
    // 2 counts from one.
    return rs->IdxField(2).StringValue();
  }
  // The CREATE text's column lines ("`name` definition", no comma).
  QStringList columnLines(const QString& table) {
    QStringList columns;
    // Column lines are known by two blanks and a backtick; lines for keys start with a word such
    // as PRIMARY or KEY, and are left out. This relies on no definition spanning lines, which
    // holds because the server writes a line break in a default as \n.
    for (QString line : createText(table).split(QLatin1Char('\n')))
      if (line.startsWith(QStringLiteral("  `"))) {
        if (line.endsWith(QLatin1Char(','))) line.chop(1);
        columns << line.trimmed();
      }
    return columns;
  }

  Bed bed{Kind::MariaDB};
};

// The text with the line of one column given a new definition.
QString withColumnLine(const QString& text, const QString& column, const QString& definition) {
  QStringList lines = text.split(QLatin1Char('\n'));
  // The closing backtick and the blank after it make the match cover the whole name. The line's
  // comma is kept if it had one: for body, "  `body` text NOT NULL," becomes "  `body` text
  // DEFAULT NULL,". If no line matches, the text comes back unchanged.
  for (QString& line : lines)
    if (line.startsWith(QStringLiteral("  `") + column + QStringLiteral("` ")))
      line = QStringLiteral("  `") + column + QStringLiteral("` ") + definition +
             (line.endsWith(QLatin1Char(',')) ? QStringLiteral(",") : QString());
  return lines.join(QLatin1Char('\n'));
}

TEST_F(MySQLRedefinitions, NullChangesAndAutoIncrementDropKeepTheRestOfTheColumn) {
  struct Case {
    const char* column;
    Edit edit;
    const char* line;  // the column's definition afterwards, as the server writes it
  };
  // The lines are in the server's spelling, not that of kMysqlTyped: "int unsigned" reads back as
  // int(10) unsigned, a nullable text shows DEFAULT NULL, and note shows the collation that
  // belongs to its character set. In odd, four backslashes in this source are two in the CREATE
  // text and one in the stored default.
  const std::vector<Case> cases = {
      {"body", Edit::AllowNull, "text DEFAULT NULL"},
      {"note", Edit::ForbidNull,
       "text CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL COMMENT 'latin ''one'''"},
      {"counter", Edit::AllowNull, "int(10) unsigned DEFAULT 7 COMMENT 'hits'"},
      {"counter", Edit::ForbidNull, "int(10) unsigned NOT NULL DEFAULT 7 COMMENT 'hits'"},
      {"small", Edit::AllowNull, "smallint(6) DEFAULT -3"},
      {"happened", Edit::AllowNull, "datetime(3) DEFAULT '2024-01-02 03:04:05.678'"},
      {"stamp", Edit::ForbidNull, "timestamp NOT NULL"},
      {"label", Edit::AllowNull, "varchar(40) DEFAULT ''"},
      {"odd", Edit::ForbidNull, "varchar(40) NOT NULL DEFAULT 'it''s \\\\ back\\ntwo'"},
      {"kind", Edit::AllowNull, "enum('a''b','c,d') DEFAULT 'c,d'"},
      {"positive", Edit::ForbidNull, "int(11) NOT NULL CHECK (`positive` > 0 and `positive` <> 'x\\'y')"},
      {"id", Edit::DropAutoIncrement, "bigint(20) unsigned NOT NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    // A new table for every case keeps the edits from adding up: counter appears twice, and must
    // be NOT NULL again when ForbidNull is tried on it as an edit that changes nothing.
    makeTyped();
    const QString before = createText(QStringLiteral("typed"));
    const QString column = QString::fromUtf8(c.column);
    // The structure calls in these tests are expected to return 0 or -1, so -2 left here would
    // show that no call was made.
    qint64 result = -2;
    switch (c.edit) {
      case Edit::AllowNull: result = bed.db->StructureAllowNULL(QStringLiteral("typed"), column, true); break;
      case Edit::ForbidNull: result = bed.db->StructureDontAllowNULL(QStringLiteral("typed"), column, true); break;
      case Edit::DropAutoIncrement:
        result = bed.db->StructureDropAutoincrement(QStringLiteral("typed"), column, true);
        break;
    }
    EXPECT_EQ(result, 0) << lines(alerts());
    // The whole CREATE text is compared, with only the edited column's line replaced, so a change
    // to another column, the key or the table options fails too.
    EXPECT_EQ(createText(QStringLiteral("typed")).toStdString(),
              withColumnLine(before, column, QString::fromUtf8(c.line)).toStdString());
    // The model must agree with the server without a refresh by the test. Dropping the
    // auto-increment does not concern NotNull, so that case is left out.
    if (c.edit != Edit::DropAutoIncrement) {
      EXPECT_EQ(bed.db->GetField(QStringLiteral("typed"), column)->NotNull, c.edit == Edit::ForbidNull);
    }
  }
}

TEST_F(MySQLRedefinitions, ARenameChangesTheNameOnly) {
  makeTyped();
  // This text is carried through the loop and collects the renames, so every comparison also
  // checks that the earlier ones still stand.
  QString expected = createText(QStringLiteral("typed"));
  for (const QString& column : bed.db->GetListOfFieldsNames(QStringLiteral("typed"))) {
    SCOPED_TRACE(column.toStdString());
    EXPECT_EQ(bed.db->StructureRenameField(QStringLiteral("typed"), column, column + QStringLiteral("_2")), 0)
        << lines(alerts());
    // The column's own check follows it.
    expected.replace(QLatin1Char('`') + column + QLatin1Char('`'), QLatin1Char('`') + column + QStringLiteral("_2`"));
    // Replacing the name together with its backticks also covers other places where the server
    // writes it, such as PRIMARY KEY (`id`), which has to become PRIMARY KEY (`id_2`), while names
    // that merely contain it are left alone.
    EXPECT_EQ(createText(QStringLiteral("typed")).toStdString(), expected.toStdString());
  }
}

TEST_F(MySQLRedefinitions, ADuplicatedTableHasTheSourcesColumnDefinitions) {
  makeTyped();
  EXPECT_EQ(bed.db->StructureDuplicateTable(QStringLiteral("typed"), QStringLiteral("copy"), true), 0)
      << lines(alerts());
  QStringList source = columnLines(QStringLiteral("typed"));
  QStringList copy = columnLines(QStringLiteral("copy"));
  // Both lists must have an element before takeFirst() is called on them.
  ASSERT_FALSE(source.isEmpty());
  ASSERT_FALSE(copy.isEmpty());
  // The first column is the exception to equal definitions: the copy gets a key column of its own,
  // `id_copy` as mediumint(9), in place of the bigint id. takeFirst() checks this pair and removes
  // it, so that the remaining lines can be compared as they are.
  EXPECT_TRUE(source.takeFirst().startsWith(QStringLiteral("`id` ")));
  EXPECT_EQ(copy.takeFirst(), QStringLiteral("`id_copy` mediumint(9) NOT NULL AUTO_INCREMENT"));
  EXPECT_EQ(lines(copy), lines(source));
}

TEST_F(MySQLRedefinitions, ADefinitionTheServerDoesNotGiveIsNeverGuessed) {
  makeTyped();
  // Dropped behind the model's back: the model still has the column, the
  // server has no definition; its error is shown and nothing is sent.
  ASSERT_TRUE(bed.db->mDatabase->SQLExecute(QStringLiteral("DROP TABLE typed")));
  // Empties the trace, so that the statements checked below belong to the call that follows and
  // not to the preparation.
  bed.db->clearTrace();
  EXPECT_EQ(bed.db->StructureAllowNULL(QStringLiteral("typed"), QStringLiteral("body"), false), -1);
  EXPECT_TRUE(bed.db->statements.isEmpty());
  // Fatal, because first() on the next line needs an element.
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts().first().startsWith(QStringLiteral("Database Error: "))) << lines(alerts());
  bed.db->clearTrace();
  // Renaming and duplicating also depend on the server's definition, so they must fail in the same
  // way, before any statement is recorded and without leaving a table called copy.
  EXPECT_EQ(bed.db->StructureRenameField(QStringLiteral("typed"), QStringLiteral("body"), QStringLiteral("b")), -1);
  EXPECT_EQ(bed.db->StructureDuplicateTable(QStringLiteral("typed"), QStringLiteral("copy"), false), -1);
  EXPECT_TRUE(bed.db->statements.isEmpty()) << lines(bed.db->statements);
  EXPECT_FALSE(bed.db->TableExists(QStringLiteral("copy")));
}

// --------------------------------------------------------------- PostgreSQL

// The database errors shown (bpchar and inet may also bring the type map's
// "unknown type" note, which is not what these tests are about).
QStringList databaseErrors() {
  QStringList errors;
  for (const QString& text : alerts())
    if (text.startsWith(QStringLiteral("Database Error: "))) errors << text;
  return errors;
}

// Run one by one in this order; the COMMENT needs the table to exist. Two defaults look alike but
// differ: legacy really draws from a sequence, named through a text cast, while fake has a plain
// text that only reads like a nextval call and must survive as a text. Two tests below expect ten
// columns, so adding or removing one here means changing those numbers.
const char* const kPostgresTyped[] = {
    "CREATE SEQUENCE legacy_seq",
    "CREATE TABLE typed (\n"
    "  id serial PRIMARY KEY,\n"
    "  small smallint NOT NULL DEFAULT -3,\n"
    "  flag character(1) DEFAULT 'y',\n"
    "  address inet,\n"
    "  happened timestamptz NOT NULL DEFAULT now(),\n"
    "  big numeric(20,0),\n"
    "  name text COLLATE \"C\" NOT NULL DEFAULT 'it''s',\n"
    "  tags varchar(20)[],\n"
    "  legacy integer NOT NULL DEFAULT nextval(('legacy_seq'::text)::regclass),\n"
    "  fake text DEFAULT 'nextval(''x'')'\n"
    ")",
    "COMMENT ON COLUMN typed.address IS 'where ''from'''",
};

class PostgresRedefinitions : public ::testing::Test {
protected:
  // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on a half-made
  // table.
  void SetUp() override {
    STRUCTURE_OPEN(bed, Kind::PostgreSQL);
    for (const char* statement : kPostgresTyped)
      ASSERT_TRUE(bed.db->mDatabase->SQLExecute(QString::fromUtf8(statement)))
          << bed.db->mDatabase->ErrorMessage().toStdString();
    // The table was made by direct SQL, past the model, so the model has to read the database
    // again before its structure methods are used.
    bed.db->Refresh(true);
    bed.db->clearTrace();
  }
  // Each column of a table as pg_attribute and its default have it.
  QStringList attributes(const QString& table) {
    return bed
        .value(QStringLiteral(
                   "SELECT string_agg(concat_ws('|', a.attname, a.atttypid::regtype, a.atttypmod, a.attnotnull, "
                   "a.atthasdef, a.attidentity, a.attgenerated, a.attcollation, "
                   "coalesce(pg_get_expr(d.adbin, d.adrelid), '<none>'), "
                   "coalesce(col_description(a.attrelid, a.attnum), '<none>')), E'\\n' ORDER BY a.attnum) "
                   "FROM pg_attribute a "
                   "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                   "WHERE a.attrelid = '%1'::regclass AND a.attnum > 0 AND NOT a.attisdropped")
                   .arg(table))
        .split(QLatin1Char('\n'));
  }

  Bed bed{Kind::PostgreSQL};
};

// Sets one attribute of a row of attributes(): 0 name, 3 NOT NULL, 4 has
// a default, 8 the default.
void setAttribute(QStringList& rows, const QString& column, int index, const QString& value) {
  // Only the first row whose name matches is changed. Splitting keeps empty fields, so the indexes
  // stay right, but a bar inside a default or comment would shift them. A name that is not found
  // is recorded as a failure and the test goes on.
  for (QString& row : rows) {
    QStringList attributes = row.split(QLatin1Char('|'));
    if (attributes.first() == column) {
      attributes[index] = value;
      row = attributes.join(QLatin1Char('|'));
      return;
    }
  }
  ADD_FAILURE() << column.toStdString();
}

TEST_F(PostgresRedefinitions, EditsChangeOneAttributeOfTheColumn) {
  // The expected rows are read once and then changed alongside each edit, so every comparison
  // covers all columns and all edits made so far.
  QStringList expected = attributes(QStringLiteral("typed"));
  // Fatal, since a table that was not read in full would make the comparisons below pointless.
  ASSERT_EQ(expected.size(), 10);
  const QString typed = QStringLiteral("typed");
  // The NOT NULL columns apart from the key. Booleans are printed as t and f in the rows, hence
  // the values set here.
  for (const char* name : {"small", "happened", "name", "legacy"}) {
    EXPECT_EQ(bed.db->StructureAllowNULL(typed, QString::fromUtf8(name), false), 0);
    setAttribute(expected, QString::fromUtf8(name), 3, QStringLiteral("f"));
    EXPECT_EQ(lines(attributes(typed)), lines(expected)) << name;
  }
  // The columns that began as nullable, except fake, and then small again: it was made nullable in
  // the loop above and must now return to its first state.
  for (const char* name : {"flag", "address", "big", "tags", "small"}) {
    EXPECT_EQ(bed.db->StructureDontAllowNULL(typed, QString::fromUtf8(name), false), 0);
    setAttribute(expected, QString::fromUtf8(name), 3, QStringLiteral("t"));
    EXPECT_EQ(lines(attributes(typed)), lines(expected)) << name;
  }
  // The NULL edits were called with false as their last argument, so the model is refreshed here
  // before it is used for the next edits.
  bed.db->Refresh(true);
  for (const char* name : {"id", "legacy"}) {
    EXPECT_EQ(bed.db->StructureDropAutoincrement(typed, QString::fromUtf8(name), true), 0);
    setAttribute(expected, QString::fromUtf8(name), 4, QStringLiteral("f"));
    setAttribute(expected, QString::fromUtf8(name), 8, QStringLiteral("<none>"));
    EXPECT_EQ(lines(attributes(typed)), lines(expected)) << name;
  }
  // Each rename is looked up in the expected rows under the old name and changes position 0 alone;
  // the comparison comes once, after all of them.
  for (const QString& name : bed.db->GetListOfFieldsNames(typed)) {
    EXPECT_EQ(bed.db->StructureRenameField(typed, name, name + QStringLiteral("_2")), 0);
    setAttribute(expected, name, 0, name + QStringLiteral("_2"));
  }
  EXPECT_EQ(lines(attributes(typed)), lines(expected));
  EXPECT_TRUE(databaseErrors().isEmpty()) << lines(databaseErrors());
}

TEST_F(PostgresRedefinitions, ADuplicatedTableHasTheSourcesColumnDefinitions) {
  EXPECT_EQ(bed.db->StructureDuplicateTable(QStringLiteral("typed"), QStringLiteral("copy"), true), 0)
      << lines(databaseErrors());
  QStringList source = attributes(QStringLiteral("typed"));
  QStringList copy = attributes(QStringLiteral("copy"));
  // The rows are in column order, so equal sizes and equal text after the first row also mean that
  // the order was kept.
  ASSERT_EQ(source.size(), copy.size());
  // As on MariaDB, the key column gets its own name in the copy, so this pair is checked by its
  // start and taken out. The rest must match in type, length, NOT NULL, collation, default and
  // comment.
  EXPECT_TRUE(source.takeFirst().startsWith(QStringLiteral("id|integer|")));
  EXPECT_TRUE(copy.takeFirst().startsWith(QStringLiteral("id_copy|integer|")));
  EXPECT_EQ(lines(copy), lines(source));
  // The model must know the copy as well: id_copy and the nine other columns.
  EXPECT_EQ(bed.db->GetListOfFieldsNames(QStringLiteral("copy")).size(), 10);
  EXPECT_TRUE(databaseErrors().isEmpty()) << lines(databaseErrors());
}

}  // namespace
