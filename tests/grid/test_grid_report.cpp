// Filling the grid from real queries (SQLite files, the PostgreSQL test
// server): the text of each column type, tags, the column limit, and the
// group breaks and aggregates of the fill, worked example first.
#include "GridTestSupport.h"

#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/RecordSet.h"
#include "db/engine/SQLiteDatabase.h"
#include "support/TestSupport.h"
#include "util/Dates.h"

#include <QTemporaryDir>

using E = RecordingOwner;

namespace {

// Records each label the fill asks for and answers with one, so a test can check both the request
// and the text that lands in the grid.
class ReportOwner : public RecordingOwner {
public:
  QStringList ruptures;
  QString TextForRupture(CommonListBox&, qint64 column, const QString& breakText, bool isBreakRow) override {
    // The bool is written as 1 or 0, so a break on Jazz in column 0 is recorded as "0|Jazz|1".
    ruptures << QStringLiteral("%1|%2|%3").arg(column).arg(breakText).arg(isBreakRow);
    return QStringLiteral("Total ") + breakText;
  }
};

}  // namespace

// Members are destroyed in reverse order: the grid goes before the owner it was given a pointer
// to, and the fixture's hold on the database ends before the folder holding its file is removed.
class ReportTest : public ::testing::Test {
protected:
  QTemporaryDir folder;
  std::shared_ptr<SQLiteDatabase> db;
  ReportOwner owner;
  CommonListBox grid;

  void SetUp() override {
    db = SQLiteDatabase::create(folder.filePath("report.sqlite"));
    ASSERT_TRUE(db->CreateDatabaseFile());
    grid.setOwner(&owner);
  }
  // A failed ASSERT leaves only this helper. The calling test is marked as failed but runs on.
  void exec(const QString& sql) { ASSERT_TRUE(db->SQLExecute(sql)) << sql.toStdString(); }
  RecordSetPtr select(const QString& sql) {
    RecordSetPtr rs = db->SQLSelect(sql);
    // ASSERT cannot be used in a function that returns a value, so a failed query is reported here
    // and the null pointer still goes back to the caller.
    EXPECT_TRUE(rs) << sql.toStdString();
    return rs;
  }
  QStringList row(qint64 r) const {
    QStringList texts;
    for (qint64 c = 0; c < grid.ColumnCount(); ++c) texts << grid.Cell(r, c);
    return texts;
  }
  // A thick top border is how these tests recognise a summary cell; there is one mark per column
  // of the row.
  QList<bool> bordered(qint64 r) const {
    QList<bool> marks;
    for (qint64 c = 0; c < grid.ColumnCount(); ++c) marks << (grid.CellBorderTop(r, c) == GridCodes::BorderThickSolid);
    return marks;
  }
  // The three-column table of the worked example.
  void music() {
    // Rows of one genre are inserted next to each other because the breaks depend on the order of
    // the records. Jazz sums to 14.5 and 5, Rock to 1 and 5, and the whole table to 15.5 and 10.
    exec("create table sales (genre text, amount real, qty integer)");
    exec("insert into sales values ('Jazz', 10.5, 2), ('Jazz', 4, 3), ('Rock', 1, 5)");
    grid.setColumnCount(3);
  }
};

TEST_F(ReportTest, EachColumnTypeShowsItsText) {
  // The declared type of each column decides its text. The currency values are inserted as
  // strings, to cover several ways of writing a number.
  exec("create table t (id integer, qty integer, price real, amount currency, d date, ts timestamp, "
       "tm time, name text, flag boolean)");
  exec("insert into t values (7, 0, 1234.5, '1 234,50', '2024-03-05', '2024-03-05 14:30:00', '14:30:00', 'x', 0)");
  exec("insert into t values (8, NULL, -0.5, '1,234.50', NULL, NULL, NULL, '0', 1)");
  exec("insert into t values (9, -5, 0, '0', NULL, NULL, NULL, '', 0)");
  exec("insert into t values (10, 3, 0.001, 'abc', NULL, NULL, NULL, NULL, NULL)");
  grid.setColumnCount(9);
  RecordSetPtr rs = select("select * from t order by id");
  // The third argument turns cell tags on. The last is the number of the row tag column, counted
  // from 1, with 0 for none.
  grid.PopulateListbox(rs.get(), false, true, 1);

  // Built with the project's own date helper, so the expected text follows its format; only the
  // ending with a four-digit year is pinned down.
  const QString day = Utilitaires::ShortDateWithLongYear(platform::DateTime(2024, 3, 5));
  EXPECT_TRUE(day.endsWith("/2024")) << day.toStdString();
  ASSERT_EQ(grid.RowCount(), 4);
  // An integer 0 shows as empty, yet the boolean 0 shows as "0". The timestamp shows its date
  // alone, without 14:30.
  EXPECT_EQ(row(0), QStringList({"7", "", "1234,50", "1234,50", day, day, "14:30:00", "x", "0"}));
  // A NULL quantity looks the same as a 0, while the text '0' is kept. Both "1 234,50" and
  // "1,234.50" are read as 1234.5.
  EXPECT_EQ(row(1), QStringList({"8", "", "-0,50", "1234,50", "", "", "", "0", "1"}));
  EXPECT_EQ(row(2), QStringList({"9", "-5", "", "", "", "", "", "", "0"}));
  // 0.001 rounds to "0,00" but is not empty, because only a true zero is blanked. Currency text
  // that is no number gives an empty cell.
  EXPECT_EQ(row(3), QStringList({"10", "3", "0,00", "", "", "", "", "", ""}));

  // Tags: the id as row tag, raw values (NULL stays NULL) as cell tags.
  EXPECT_EQ(grid.RowTag(2).toLongLong(), 9);
  // The tag keeps the number itself, where the cell shows "1234,50".
  EXPECT_EQ(grid.CellTag(0, 2).toDouble(), 1234.5);
  EXPECT_TRUE(grid.CellTag(1, 1).isNull());
  EXPECT_EQ(grid.CellTag(0, 7).toString(), "x");

  // A second fill replaces every row; without tags nothing is tagged.
  rs = select("select * from t where id = 8");
  grid.PopulateListbox(rs.get(), false, false, 0);
  ASSERT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.Cell(0, 0), "8");
  EXPECT_FALSE(grid.RowTag(0).isValid());
  EXPECT_FALSE(grid.CellTag(0, 0).isValid());

  // No record set keeps the rows; no record empties the grid.
  grid.PopulateListbox(nullptr, false, false, 0);
  EXPECT_EQ(grid.RowCount(), 1);
  rs = select("select * from t where id < 0");
  grid.PopulateListbox(rs.get(), false, false, 0);
  EXPECT_EQ(grid.RowCount(), 0);
}

TEST_F(ReportTest, MoreThan255ColumnsAlertAndShowTheFirst255) {
  QStringList columns;
  // Both %1 marks take the same number, giving "1 as c1" up to "300 as c300", so each value equals
  // its column number counted from 1.
  for (int i = 1; i <= 300; ++i) columns << QStringLiteral("%1 as c%1").arg(i);
  grid.setColumnCount(255);
  RecordSetPtr rs = select("select " + columns.join(", "));
  grid.PopulateListbox(rs.get(), false, false, 300);
  auto& dialogs = *qrxtest::doubles().dialogs;
  // A fatal check, since front() on an empty list is undefined.
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages.front().message, "300 columns to display, showing only the first 255.");
  ASSERT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.gridModel().rowTexts(0).size(), 255);
  // Index 254 is the 255th column, hence the value 255.
  EXPECT_EQ(grid.Cell(0, 254), "255");
  EXPECT_EQ(grid.RowTag(0).toLongLong(), 300);  // the tag column may lie beyond those shown
}

TEST_F(ReportTest, EmptyResultStillSizesTheColumns) {
  exec("create table e (a text, b text)");
  grid.setColumnCount(2);
  grid.setHeadings({"", "Heading"});
  RecordSetPtr rs = select("select * from e");
  // The second argument asks for column widths to be fitted. With no rows only the headings count:
  // the empty one leaves the bare 10 pixels of padding, the other its text width plus 10.
  grid.PopulateListbox(rs.get(), true, false, 0);
  EXPECT_EQ(grid.RowCount(), 0);
  const QStringList widths = grid.ColumnWidths().split(',');
  ASSERT_EQ(widths.size(), 2);
  EXPECT_EQ(widths[0], "10");
  EXPECT_EQ(widths[1].toInt(), grid.fontMetrics().horizontalAdvance("Heading") + 10);
}

TEST_F(ReportTest, WorkedBreakExample) {
  music();
  // Codes are listed by column position: break when column 0 changes, sum column 1, average column
  // 2.
  grid.rupturesColumns = "CHG";
  grid.aggregateColumns = ",SUM,AVG";
  grid.showGrandTotal = true;
  RecordSetPtr rs = select("select * from sales");
  grid.PopulateListbox(rs.get(), false, false, 0);

  // Jazz gives 10.5 + 4 = 14.5 and (2 + 3) / 2 = 2.5. The grand total averages the three records,
  // 10 / 3, not the two group averages. A blank row follows each group. The group closed by the
  // end of the data is labelled from "Rock,,", with a part for each of the three columns, while
  // the one closed by a change of genre gets plain "Jazz".
  const std::vector<QStringList> expected = {
      {"Jazz", "10,50", "2"},
      {"Jazz", "4,00", "3"},
      {"Total Jazz", "14,50", QString::number(2.5)},
      {"", "", ""},
      {"Rock", "1,00", "5"},
      {"Total Rock,,", "1,00", QString::number(5.0)},
      {"", "", ""},
      {"Total Rock,,", "15,50", QString::number(10.0 / 3.0)},
  };
  ASSERT_EQ(grid.RowCount(), 8);
  for (qint64 r = 0; r < 8; ++r) EXPECT_EQ(row(r), expected[r]) << "row " << r;
  // Column 0 carries the label and has no aggregate code, so it gets no border.
  const QList<bool> summary{false, true, true};
  const QList<bool> plain{false, false, false};
  for (qint64 r : {2, 5, 7}) EXPECT_EQ(bordered(r), summary) << "row " << r;
  for (qint64 r : {0, 1, 3, 4, 6}) EXPECT_EQ(bordered(r), plain) << "row " << r;
  // The last field tells a group's row (1) from the grand total (0), which reuses the text of the
  // last group.
  EXPECT_EQ(owner.ruptures, QStringList({"0|Jazz|1", "0|Rock,,|1", "0|Rock,,|0"}));
  EXPECT_EQ(grid.itCount, 3);
}

TEST_F(ReportTest, CountsSumsAndBreakCodes) {
  music();
  struct Case {
    const char* breaks;
    const char* aggregates;
    bool grandTotal;
    std::vector<QStringList> rows;
  };
  // The cases run on one grid, so each also checks that nothing from the previous fill remains. In
  // the second, columns 0 and 1 have no code and both receive the label, and 2 + 3 + 5 gives 10.
  const Case cases[] = {
      // Counts cover each group exactly; an AVG after a CNT divides by the group count.
      {"chg",
       "cnt,sum,avg",
       false,
       {{"Jazz", "10,50", "2"},
        {"Jazz", "4,00", "3"},
        {"2", "14,50", QString::number(2.5)},
        {"", "", ""},
        {"Rock", "1,00", "5"},
        {"1", "1,00", "5"},
        {"", "", ""}}},
      // No break codes: one summary row for everything, no grand total.
      {"",
       ",,SUM",
       true,
       {{"Jazz", "10,50", "2"},
        {"Jazz", "4,00", "3"},
        {"Rock", "1,00", "5"},
        {"Total ,,", "Total ,,", "10"},
        {"", "", ""}}},
      // Breaks without aggregates: an empty row and a blank row between groups, nothing at the end.
      {"CHG",
       "",
       true,
       {{"Jazz", "10,50", "2"}, {"Jazz", "4,00", "3"}, {"", "", ""}, {"", "", ""}, {"Rock", "1,00", "5"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aggregates);
    grid.rupturesColumns = c.breaks;
    grid.aggregateColumns = c.aggregates;
    grid.showGrandTotal = c.grandTotal;
    owner.ruptures.clear();
    RecordSetPtr rs = select("select * from sales");
    grid.PopulateListbox(rs.get(), false, false, 0);
    // Must be fatal: the loop below indexes the expected rows by the grid's row count.
    ASSERT_EQ(grid.RowCount(), static_cast<qint64>(c.rows.size()));
    for (qint64 r = 0; r < grid.RowCount(); ++r) EXPECT_EQ(row(r), c.rows[r]) << "row " << r;
    if (QString(c.aggregates).isEmpty()) {
      EXPECT_TRUE(owner.ruptures.isEmpty());
    }
  }
}

TEST_F(ReportTest, ZeroSumsMinMaxAndUnknownCodes) {
  exec("create table z (k text, f real, i integer, m text, x text)");
  exec("insert into z values ('a', 1.5, 2, 'p', 'q'), ('a', -1.5, -2, 'p', 'q')");
  grid.setColumnCount(5);
  // Column 0 holds "-", which is not blank, so no label is requested for it. MIN and the unknown
  // code leave their cells empty but still get the border.
  grid.aggregateColumns = "-,SUM,SUM,MIN,bogus";
  RecordSetPtr rs = select("select * from z");
  grid.PopulateListbox(rs.get(), false, false, 0);
  // Two records, the summary row and a blank row.
  ASSERT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(row(2), QStringList({"", "", "0", "", ""}));  // a float total of 0 is empty, an integer shows 0
  EXPECT_EQ(bordered(2), QList<bool>({true, true, true, true, true}));
  EXPECT_TRUE(owner.ruptures.isEmpty());
}

TEST_F(ReportTest, DateBreaksAndCaseInsensitiveKeys) {
  exec("create table d (day date, genre text, n integer)");
  exec("insert into d values ('2023-12-31', 'Jazz', 1), ('2024-03-05', 'JAZZ', 1), ('2024-03-06', 'jazz', 1)");
  grid.setColumnCount(3);
  grid.aggregateColumns = ",,CNT";
  struct Case {
    const char* breaks;
    QStringList counts;  // the count of each group's break row, in order
  };
  // The days fall in 2023-12 once and 2024-03 twice, so YMD makes three groups, while ym and Y
  // make groups of one and two. The last case breaks on the genre, whose three spellings count as
  // one.
  for (const Case& c :
       {Case{"YMD", {"1", "1", "1"}}, Case{"ym", {"1", "2"}}, Case{"Y", {"1", "2"}}, Case{"-,CHG", {"3"}}}) {
    SCOPED_TRACE(c.breaks);
    grid.rupturesColumns = c.breaks;
    // Sorting by day keeps records of the same month and year together, as the breaks need.
    RecordSetPtr rs = select("select * from d order by day");
    grid.PopulateListbox(rs.get(), false, false, 0);
    QStringList counts;
    // Picks out the summary rows by their border, passing over data and blank rows.
    for (qint64 r = 0; r < grid.RowCount(); ++r)
      if (grid.CellBorderTop(r, 2) == GridCodes::BorderThickSolid) counts << grid.Cell(r, 2);
    EXPECT_EQ(counts, c.counts);
  }
}

TEST_F(ReportTest, CurrencyAverageAndASecondFillStartsAfresh) {
  exec("create table c (k text, amount currency)");
  exec("insert into c values ('a', '3'), ('a', '3'), ('a', '4')");
  grid.setColumnCount(2);
  grid.aggregateColumns = ",avg";
  RecordSetPtr rs = select("select * from c");
  grid.PopulateListbox(rs.get(), false, false, 0);
  // 10 / 3 is shown with two decimals for a currency column. Row 3 is the summary after three
  // records.
  EXPECT_EQ(grid.Cell(3, 1), "3,33");

  // Also widens the grid from two columns to three.
  music();
  grid.aggregateColumns = ",SUM,SUM";
  rs = select("select * from sales");
  grid.PopulateListbox(rs.get(), false, false, 0);
  EXPECT_EQ(row(3), QStringList({"Total ,,", "15,50", "10"}));
  // Three types, not five: the list is rebuilt by the second fill, not extended.
  EXPECT_EQ(grid.cColTypes, QList<qint64>({FieldTypes::kText, FieldTypes::kDouble, FieldTypes::kInt64}));
}

TEST(ReportPostgres, EachColumnTypeShowsItsText) {
  QRX_REQUIRE_PG();
  qrxtest::PgScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  // Declared after the scratch database, so this connection is let go before the scratch object is
  // destroyed.
  auto db = PostgreSQLDatabase::create();
  db->setConnectionString(scratch.conninfo());
  ASSERT_TRUE(db->Connect());
  ASSERT_TRUE(db->SQLExecute("create table t (id int8, qty int4, price float8, d date, ts timestamp, name text)"));
  ASSERT_TRUE(db->SQLExecute("insert into t values (1, 0, 1234.5, '2024-03-05', '2024-03-05 14:30:00', 'Jazz'),"
                             " (2, -5, 0, null, null, null)"));
  CommonListBox grid;
  grid.setColumnCount(6);
  RecordSetPtr rs = db->SQLSelect("select * from t order by id");
  ASSERT_TRUE(rs);
  // The grid has no owner here, so the fill has to work without one.
  grid.PopulateListbox(rs.get(), true, false, 1);
  const QString day = Utilitaires::ShortDateWithLongYear(platform::DateTime(2024, 3, 5));
  ASSERT_EQ(grid.RowCount(), 2);
  // The same texts as from SQLite: 0 is empty and the timestamp shows only its date.
  EXPECT_EQ(grid.gridModel().rowTexts(0), QStringList({"1", "", "1234,50", day, day, "Jazz"}));
  EXPECT_EQ(grid.gridModel().rowTexts(1), QStringList({"2", "-5", "", "", "", ""}));
  EXPECT_EQ(grid.RowTag(1).toLongLong(), 2);
}
