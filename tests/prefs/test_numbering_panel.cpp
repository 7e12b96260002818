// The numbering system panel on real databases: SQLite with and without
// automatically numbered tables; PostgreSQL sequences equal to their
// column's highest value and behind it, a table with two serial columns,
// unused and never-called sequences, an emptied table, a mixed-case table
// of another schema, sequences set on their next number and drawn from, a
// descending one, a failing statement and a second reading; MariaDB's
// headings alone; and a save that changes nothing.
#include "AdministrationTestSupport.h"

#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "grid/CommonListBox.h"
#include "prefs/CCPREFNumberingSystem.h"

namespace {

using namespace admintest;

// The grid's rows, "table|next|highest" followed by "|red" when the three
// cells are red and "|partly red" when only some are.
QStringList gridRows(CommonListBox& grid) {
  QStringList rows;
  for (qint64 r = 0; r < grid.RowCount(); ++r) {
    int red = 0;
    for (qint64 c = 0; c < 3; ++c) red += grid.CellBackgroundColor(r, c) == CCPREFNumberingSystem::kLaggingColour;
    QString row = grid.Cell(r, 0) + u'|' + grid.Cell(r, 1) + u'|' + grid.Cell(r, 2);
    if (red == 3) row += q("|red");
    if (red > 0 && red < 3) row += q("|partly red");
    rows << row;
  }
  return rows;
}

class NumberingPanel : public AdministrationTest {
protected:
  void read() {
    if (bed) clearLog();
    dialogs().messages.clear();
    panel.DoReadThePreferences();
  }
  CommonListBox& grid() { return *panel.ListboxTables(); }
  CCPREFNumberingSystem panel;
};

TEST_F(NumberingPanel, TheGridAndItsSettings) {
  EXPECT_EQ(panel.size(), QSize(460, 355));
  EXPECT_EQ(panel.mPreferenceNameDisplay(), q("Numbering System"));
  EXPECT_TRUE(panel.mIsAdminPreference());
  EXPECT_EQ(grid().geometry(), QRect(20, 20, 420, 315));
  EXPECT_EQ(grid().ColumnCount(), 3);
  EXPECT_EQ(grid().Heading(0), q("Table"));
  EXPECT_EQ(grid().Heading(1), q("Next Number"));
  EXPECT_EQ(grid().Heading(2), q("Max Read Number"));
  EXPECT_TRUE(grid().mHasAlternateRowBackColor);
  EXPECT_EQ(grid().mAlternateRowBackColor, 0xC6FFFBu);
  EXPECT_TRUE(grid().mCanSortByHeaderClick);
  EXPECT_TRUE(grid().mCommonListboxHandleDelete);
  EXPECT_FALSE(grid().mCanDeleteLines);
  EXPECT_EQ(grid().SelectionType(), GridCodes::SelectionSingle);
  // No database 1: an empty grid and no message.
  read();
  EXPECT_EQ(grid().RowCount(), 0);
  EXPECT_TRUE(shown().isEmpty());
}

TEST_F(NumberingPanel, SQLiteShowsSqliteSequenceInNameOrderAndNeverMarks) {
  openOn(Kind::SQLite, q("CREATE TABLE plain (id INTEGER PRIMARY KEY,\n  name TEXT);\n"
                         "INSERT INTO plain (name) VALUES ('a'), ('b');"));
  read();
  EXPECT_EQ(grid().RowCount(), 0);  // no table numbers its rows itself: no sqlite_sequence
  EXPECT_TRUE(shown().isEmpty());
  EXPECT_EQ(db().queries, QStringList{q("select * from sqlite_sequence order by name")});

  ASSERT_TRUE(db().mDatabase->SQLExecute(
      q("CREATE TABLE zeta (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT);\n"
        "CREATE TABLE \"Alpha \"\"A\"\"; B\" (id INTEGER PRIMARY KEY AUTOINCREMENT,\n  zeta_id INTEGER REFERENCES "
        "zeta (id));\n"
        "CREATE TABLE mid (id INTEGER PRIMARY KEY AUTOINCREMENT);\n"
        "INSERT INTO zeta (v) VALUES ('a'), ('b'), ('c');\n"
        "INSERT INTO \"Alpha \"\"A\"\"; B\" (id, zeta_id) VALUES (10, 1);\n"
        "INSERT INTO plain (id, name) VALUES (50, 'max above every sequence');")));
  read();
  EXPECT_EQ(gridRows(grid()), (QStringList{q("Alpha \"A\"; B|10|"), q("zeta|3|")}));
  EXPECT_TRUE(shown().isEmpty());
  EXPECT_EQ(grid().ColumnType(1), GridCodes::TypeEditable);
  EXPECT_EQ(grid().ColumnAlignment(1), GridCodes::AlignRight);
  EXPECT_EQ(grid().ColumnAlignment(2), GridCodes::AlignRight);
}

const char kSequences[] = R"(
CREATE TABLE eq (id SERIAL PRIMARY KEY, v TEXT);
INSERT INTO eq (v) VALUES ('a'), ('b'), ('c');
CREATE TABLE above (id SERIAL PRIMARY KEY, v TEXT);
INSERT INTO above (v) VALUES ('a'), ('b');
INSERT INTO above (id, v) VALUES (3, 'typed by hand');
CREATE TABLE two (id SERIAL PRIMARY KEY, b SERIAL, eq_id INTEGER REFERENCES eq (id));
INSERT INTO two (eq_id) VALUES (1), (2);
INSERT INTO two (b, eq_id) VALUES (5, 3);
CREATE TABLE unused (id SERIAL PRIMARY KEY, at TIMESTAMP, amount NUMERIC(10,2));
CREATE TABLE preset (id SERIAL PRIMARY KEY);
INSERT INTO preset (id) VALUES (1), (2);
CREATE TABLE emptied (id SERIAL PRIMARY KEY);
INSERT INTO emptied DEFAULT VALUES;
INSERT INTO emptied DEFAULT VALUES;
DELETE FROM emptied;
CREATE SCHEMA "Other Schema";
CREATE TABLE "Other Schema"."Mixed Case" ("Key" SERIAL PRIMARY KEY, v TEXT);
INSERT INTO "Other Schema"."Mixed Case" (v) VALUES ('a'), ('b'), ('c'), ('d');
)";

// Each sequence's next number: one step past its last value once called,
// its last value (its start) while never called.
const QStringList kExpectedSequences = {
    q("above|3|3|red"),  q("emptied|3|0"), q("eq|4|3"),      q("Mixed Case|5|4"),
    q("preset|1|2|red"), q("two|4|3"),     q("two|3|5|red"), q("unused|1|0"),
};

class PostgresNumbering : public NumberingPanel {
protected:
  void SetUp() override {
    NumberingPanel::SetUp();
    openOn(Kind::PostgreSQL, QLatin1String(kSequences));
  }
};

TEST_F(PostgresNumbering, EachSequenceIsComparedWithItsOwnColumnInTwoStatements) {
  read();
  EXPECT_EQ(gridRows(grid()), kExpectedSequences);
  EXPECT_TRUE(shown().isEmpty()) << shown().join(q(" | ")).toStdString();
  // The catalogue, then every sequence's state at once, then every highest
  // value at once.
  ASSERT_EQ(db().queries.size(), 3);
  EXPECT_TRUE(db().queries[1].contains(q("last_value, is_called FROM \"Other Schema\".\"Mixed Case_Key_seq\"")))
      << db().queries[1].toStdString();
  EXPECT_TRUE(db().queries.back().contains(q("max(\"Key\") FROM \"Other Schema\".\"Mixed Case\"")))
      << db().queries.back().toStdString();
  EXPECT_TRUE(db().statements.isEmpty());
  EXPECT_EQ(grid().SortedColumn(), 0);
  EXPECT_EQ(grid().ColumnSortDirection(), Qt::AscendingOrder);
  EXPECT_EQ(grid().ColumnType(1), GridCodes::TypeEditable);
}

TEST_F(PostgresNumbering, AFailingColumnShowsZeroWithItsErrorAndASecondReadingStartsAfresh) {
  // A sequence owned by a column that has no maximum: its statement fails.
  ASSERT_TRUE(db().mDatabase->SQLExecute(q("CREATE TABLE odd (j JSON);\n"
                                           "INSERT INTO odd VALUES ('{\"a\": 1}');\n"
                                           "CREATE SEQUENCE \"odd; seq\" OWNED BY odd.j;")));
  read();
  QStringList expected = kExpectedSequences;
  expected.insert(4, q("odd|1|0"));
  EXPECT_EQ(gridRows(grid()), expected);
  EXPECT_EQ(shownBriefly(), QStringList{q("Database Error")});
  EXPECT_EQ(db().queries.size(), 3 + 9);  // the one statement of maxima failed: one per column

  // Mended, then read again: each table once, no red cell left behind.
  ASSERT_TRUE(db().mDatabase->SQLExecute(q("DROP TABLE odd;\n"
                                           "SELECT setval('above_id_seq', 3);\n"
                                           "SELECT setval('two_b_seq', 5);")));
  read();
  EXPECT_EQ(gridRows(grid()), (QStringList{q("above|4|3"), q("emptied|3|0"), q("eq|4|3"), q("Mixed Case|5|4"),
                                           q("preset|1|2|red"), q("two|4|3"), q("two|6|5"), q("unused|1|0")}));
  EXPECT_TRUE(shown().isEmpty());
  EXPECT_EQ(db().queries.size(), 3);
}

// The row of a table (the first, for a table with two sequences).
QString rowOf(CommonListBox& grid, const QString& table) {
  for (const QString& row : gridRows(grid))
    if (row.section(u'|', 0, 0) == table) return row;
  return q("<no row>");
}

TEST_F(PostgresNumbering, TheNextNumberIsTheKeyTheNextInsertGets) {
  // A descending sequence, which a column owns as a serial one would, and an
  // identity column.
  ASSERT_TRUE(db().mDatabase->SQLExecute(
      q("CREATE SEQUENCE down_seq INCREMENT BY -1 START WITH -1;\n"
        "CREATE TABLE down (id INTEGER PRIMARY KEY DEFAULT nextval('down_seq'),\n  eq_id INTEGER REFERENCES eq (id));\n"
        "ALTER SEQUENCE down_seq OWNED BY down.id;\n"
        "INSERT INTO down DEFAULT VALUES;\n"
        "CREATE TABLE ident (id BIGINT GENERATED BY DEFAULT AS IDENTITY (START WITH 100) PRIMARY KEY, v TEXT);\n"
        "INSERT INTO ident (v) VALUES ('a');")));
  struct Case {
    const char* step;  // run before the reading; empty: nothing
    const char* table;
    const char* row;  // as the grid shows it
  };
  const Case cases[] = {
      {"", "eq", "eq|4|3"},
      {"", "down", "down|-2|-1"},
      {"", "ident", "ident|101|100"},
      {"INSERT INTO ident (id, v) VALUES (101, 'typed')", "ident", "ident|101|101|red"},
      // Set on its next number, as a copy leaves a sequence: not drawn yet.
      {"SELECT setval('eq_id_seq', 10, false)", "eq", "eq|10|3"},
      // Set on a key that is there: the next insert would meet it.
      {"SELECT setval('above_id_seq', 3, false)", "above", "above|3|3|red"},
      {"SELECT setval('above_id_seq', 4, false)", "above", "above|4|3"},
      // Ordinary inserts draw from the sequence.
      {"INSERT INTO eq (v) VALUES ('d'), ('e')", "eq", "eq|12|11"},
      {"INSERT INTO above (v) VALUES ('d')", "above", "above|5|4"},
      {"INSERT INTO unused (at) VALUES (now())", "unused", "unused|2|1"},
      {"SELECT setval('preset_id_seq', 2)", "preset", "preset|3|2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " / " + c.table);
    if (*c.step) ASSERT_TRUE(db().mDatabase->SQLExecute(QLatin1String(c.step)));
    read();
    EXPECT_TRUE(shown().isEmpty()) << shown().join(q(" | ")).toStdString();
    EXPECT_EQ(rowOf(grid(), QLatin1String(c.table)), QLatin1String(c.row));
  }
  // Every number shown is the key the next insert of its table gets.
  read();
  for (const char* table : {"eq", "above", "unused", "preset", "emptied", "down"}) {
    SCOPED_TRACE(table);
    const QString shownNext = rowOf(grid(), QLatin1String(table)).section(u'|', 1, 1);
    EXPECT_EQ(bed->value(q("INSERT INTO %1 DEFAULT VALUES RETURNING id").arg(QLatin1String(table))), shownNext);
  }
}

TEST_F(NumberingPanel, MariaDBShowsTheHeadingsOnly) {
  openOn(Kind::MariaDB, q("CREATE TABLE counted (id INTEGER AUTO_INCREMENT PRIMARY KEY,\n  v VARCHAR(20));\n"
                          "INSERT INTO counted (v) VALUES ('a');"));
  read();
  EXPECT_EQ(grid().RowCount(), 0);
  EXPECT_EQ(grid().ColumnCount(), 3);
  EXPECT_NE(grid().ColumnType(1), GridCodes::TypeEditable);
  EXPECT_TRUE(db().queries.isEmpty());
  EXPECT_TRUE(shown().isEmpty());
}

TEST_F(NumberingPanel, SavingChangesNothingAndTheNextReadingShowsTheDatabaseAgain) {
  openOn(Kind::SQLite, q("CREATE TABLE counted (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT);\n"
                         "INSERT INTO counted (v) VALUES ('a'), ('b');"));
  read();
  ASSERT_EQ(gridRows(grid()), QStringList{q("counted|2|")});
  grid().setCell(0, 1, q("999"));
  const int entries = Utilitaires::mLocalPreferences->count();
  clearLog();
  EXPECT_FALSE(panel.HasChangesToSave());
  panel.DoSaveThePreferences();
  EXPECT_TRUE(sent().isEmpty());
  EXPECT_EQ(Utilitaires::mLocalPreferences->count(), entries);
  EXPECT_EQ(bed->value(q("select seq from sqlite_sequence where name='counted'")), q("2"));
  read();
  EXPECT_EQ(gridRows(grid()), QStringList{q("counted|2|")});
}

}  // namespace
