// Tests of the grid geometry and cell navigation on a QTableWidget through
// the TableWidgetListBox adapter.
#include "util/GridGeometry.h"

#include "platform/Errors.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace Utilitaires;

namespace {

// Three columns of widths 100, 50 and 80, a header 20 pixels high, and rows
// whose cells hold "r<row>c<column>" with tags row * 10 + column.
class GridGeometryTest : public ::testing::Test {
protected:
  // gtest builds a new fixture for each test, so a test may swap, delete or refill columns without
  // affecting the next one.
  void SetUp() override {
    table = std::make_unique<QTableWidget>(4, 3);
    list = std::make_unique<TableWidgetListBox>(table.get());
    // These widths put the left edges at 0, 100 and 150 and the right end at 230, the numbers the
    // position tests rely on.
    const int widths[] = {100, 50, 80};
    for (int c = 0; c < 3; ++c) {
      list->setActualColumnWidth(c, widths[c]);
      list->setHeading(c, QStringLiteral("H%1").arg(c));
      list->setColumnTag(c, QStringLiteral("tag%1").arg(c));
      for (int r = 0; r < 4; ++r) {
        list->setCellText(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        // The tag encodes where the cell began, such as 32 for row 3, column 2, so a test can tell
        // whether tags moved along with the texts.
        list->setCellTag(r, c, r * 10 + c);
      }
    }
    // A fixed height keeps the lower bound of the border hit test at y = 20, whatever font or
    // style is in use.
    table->horizontalHeader()->setFixedHeight(20);
  }

  QStringList column(int c) const {
    QStringList texts;
    for (int r = 0; r < list->rowCount(); ++r) texts << list->cellText(r, c);
    return texts;
  }

  // Declared before the adapter because members are destroyed in reverse order: the adapter has to
  // go before the table it was built on.
  std::unique_ptr<QTableWidget> table;
  std::unique_ptr<TableWidgetListBox> list;
};

}  // namespace

TEST_F(GridGeometryTest, EdgesAndHeadings) {
  EXPECT_EQ(HeaderLeft(list.get(), 2), 150);
  EXPECT_EQ(HeaderLeft(list.get(), 0), 0);
  // A negative column gives the left end, and the column just past the last gives the full width,
  // 100 + 50 + 80.
  EXPECT_EQ(HeaderLeft(list.get(), -3), 0);
  EXPECT_EQ(HeaderLeft(list.get(), 3), 230);
  EXPECT_EQ(TotalColumnsWitdh(list.get()), 230);
  // A column owns its left edge but not its right one: 99 is still column 0, 100 is already column
  // 1. The two ends differ: 230 lies past the last column and gives -1, while -5 still counts as
  // column 0.
  const std::pair<qint64, qint64> hits[] = {{0, 0},   {99, 0},  {100, 1},  {149, 1},
                                            {150, 2}, {229, 2}, {230, -1}, {-5, 0}};
  for (auto [x, expected] : hits) EXPECT_EQ(HeadingFromY(list.get(), x), expected) << x;
}

TEST_F(GridGeometryTest, ZeroWidthColumnIsNeverAHeading) {
  // Column 1 now starts and ends at 100, so no position falls inside it and x = 100 belongs to
  // column 2.
  list->setActualColumnWidth(1, 0);
  EXPECT_EQ(HeadingFromY(list.get(), 100), 2);
  // Coinciding borders: the lowest column wins.
  EXPECT_EQ(MouseAfterColumn(list.get(), 100, 5), 0);
  // A table without columns has neither heading nor border, so both functions answer -1 even at
  // position 0.
  QTableWidget empty;
  TableWidgetListBox none(&empty);
  EXPECT_EQ(HeadingFromY(&none, 0), -1);
  EXPECT_EQ(MouseAfterColumn(&none, 0, 0), -1);
}

TEST_F(GridGeometryTest, BorderHitTest) {
  struct Case {
    qint64 x, y, column;
  };
  // A border is hit up to two pixels to either side: the one at 100 answers from 98 to 102.
  // Vertically, y = 20 still counts and 21 does not, but a y above the header, such as -4, is
  // accepted.
  const Case cases[] = {{98, 10, 0},  {97, 10, -1}, {102, 10, 0}, {103, 10, -1}, {152, 10, 1},
                        {232, 10, 2}, {98, 21, -1}, {100, -4, 0}, {98, 20, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(MouseAfterColumn(list.get(), c.x, c.y), c.column) << c.x << "," << c.y;
    EXPECT_EQ(IsMouseBetweenColumns(list.get(), c.x, c.y), c.column >= 0) << c.x << "," << c.y;
  }
}

TEST_F(GridGeometryTest, HeaderTextWidthUsesTheListFont) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(18);
  font.setBold(true);
  table->setFont(font);
  list->setHeading(1, QStringLiteral("A longer heading"));
  // Same family and size but not bold: the heading is measured without the bold that was set on
  // the table. The cast drops the fraction of the width.
  QFont plain(QStringLiteral("DejaVu Sans"));
  plain.setPointSize(18);
  EXPECT_EQ(HeaderTextWidth(list.get(), 1), qint64(QFontMetricsF(plain).horizontalAdvance("A longer heading")));
  EXPECT_GT(HeaderTextWidth(list.get(), 1), HeaderTextWidth(list.get(), 0));
}

TEST_F(GridGeometryTest, ExchangeColumnsSwapsTextsHeadingsAndWidthsOnly) {
  // Taken before the exchange, since column() reads the live table.
  const QStringList before0 = column(0), before2 = column(2);
  ExchangeColumns(list.get(), 0, 2);
  EXPECT_EQ(list->columnCount(), 3);
  EXPECT_EQ(column(0), before2);
  EXPECT_EQ(column(2), before0);
  EXPECT_EQ(list->heading(0), "H2");
  EXPECT_EQ(list->heading(2), "H0");
  EXPECT_EQ(list->actualColumnWidth(0), 80);
  EXPECT_EQ(list->actualColumnWidth(2), 100);
  EXPECT_EQ(list->cellTag(1, 0).toInt(), 10);  // tags stay at their positions
  EXPECT_EQ(list->columnTag(0).toString(), "tag0");

  const QStringList middle = column(1);
  // Exchanging a column with itself must leave its texts and width as they were.
  ExchangeColumns(list.get(), 1, 1);
  EXPECT_EQ(column(1), middle);
  EXPECT_EQ(list->actualColumnWidth(1), 50);
}

TEST_F(GridGeometryTest, DeleteColumnShiftsContentButNotWidths) {
  const QStringList third = column(2);
  // Old column 2 moves to position 1 and, unlike in an exchange, brings its cell and column tags
  // along: the cell in row 3 now carries 32. Position 1 keeps its width of 50 instead of taking
  // over 80.
  DeleteColumn(list.get(), 1);
  EXPECT_EQ(list->columnCount(), 2);
  EXPECT_EQ(column(1), third);
  EXPECT_EQ(list->cellTag(3, 1).toInt(), 32);
  EXPECT_EQ(list->columnTag(1).toString(), "tag2");
  EXPECT_EQ(list->heading(1), "H2");
  EXPECT_EQ(list->actualColumnWidth(1), 50);  // the width of the position
  EXPECT_EQ(list->actualColumnWidth(0), 100);

  DeleteColumn(list.get(), 2);  // beyond the last: nothing
  EXPECT_EQ(list->columnCount(), 2);
  EXPECT_EQ(column(1), third);
}

TEST_F(GridGeometryTest, ValidityRowsAndSelection) {
  EXPECT_TRUE(isValidCell(list.get(), 3, 2));
  EXPECT_FALSE(isValidColumn(list.get(), 3));
  EXPECT_FALSE(isValidRow(list.get(), -1));
  // Three columns but no rows: column 0 exists, yet cell (0, 0) is invalid because its row does
  // not.
  QTableWidget empty(0, 3);
  TableWidgetListBox none(&empty);
  EXPECT_FALSE(isValidCell(&none, 0, 0));

  EXPECT_TRUE(SelectedRows(list.get()).isEmpty());
  // In the default selection mode the second selectRow would replace the first selection instead
  // of adding to it.
  table->setSelectionMode(QAbstractItemView::MultiSelection);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->selectRow(3);
  table->selectRow(1);
  // The rows come back in ascending order although row 3 was selected first.
  EXPECT_EQ(SelectedRows(list.get()), (QList<qint64>{1, 3}));

  // Both rows go by the positions they had when selected; removing one must not shift the other's
  // index.
  RemoveSelectedRows(list.get());
  EXPECT_EQ(list->rowCount(), 2);
  EXPECT_EQ(column(0), (QStringList{"r0c0", "r2c0"}));

  // Each text becomes the first cell of a new row at the end; an empty list adds none.
  AddRows(list.get(), {"x", "y"});
  AddRows(list.get(), {});
  EXPECT_EQ(column(0), (QStringList{"r0c0", "r2c0", "x", "y"}));
}

TEST_F(GridGeometryTest, EditableCellWalks) {
  // Editable cells: (0,2), (1,0), (2,1), (3,2).
  list->setCellType(0, 2, CellTypeTextField);
  // A text area counts as editable just like a text field.
  list->setCellType(1, 0, CellTypeTextArea);
  list->setCellType(2, 1, CellTypeTextField);
  list->setCellType(3, 2, CellTypeTextField);
  list->setCellType(2, 2, CellTypeCheckBox);
  const ListBoxAccess* l = list.get();
  // The start cell itself is not a candidate, so column -1 is the way to include column 0 of the
  // row. Anything lower acts the same.
  EXPECT_EQ(NextEditableCell(l, 0, -1), CellCoordinates(0, 2));
  EXPECT_EQ(NextEditableCell(l, 0, -7), CellCoordinates(0, 2));
  EXPECT_EQ(NextEditableCell(l, 0, 2), CellCoordinates(1, 0));  // from the last column, on to the next row
  EXPECT_EQ(NextEditableCell(l, 1, 0), CellCoordinates(2, 1));
  EXPECT_EQ(NextEditableCell(l, 3, 2), CellCoordinates());  // no wrap to the first row
  EXPECT_EQ(NextEditableCell(l, 4, -1), CellCoordinates());
  // A row before the first starts the walk at the top; going backwards, row 9 starts it from the
  // last row.
  EXPECT_EQ(NextEditableCell(l, -1, -1), CellCoordinates(0, 2));

  EXPECT_EQ(PreviousEditableCell(l, 2, 0), CellCoordinates(1, 0));
  EXPECT_EQ(PreviousEditableCell(l, 1, 0), CellCoordinates(0, 2));  // column 0: on to the row before
  EXPECT_EQ(PreviousEditableCell(l, 1, -1), CellCoordinates(0, 2));
  EXPECT_EQ(PreviousEditableCell(l, 0, 2), CellCoordinates());  // no wrap to the last row
  EXPECT_EQ(PreviousEditableCell(l, 9, 0), CellCoordinates(3, 2));
  // Default coordinates are the "nothing found" answer of both walks, so they must not pass for a
  // cell.
  EXPECT_FALSE(CellCoordinates().isCell());
}

TEST(GridGeometry, NullListBoxRaises) {
  EXPECT_THROW(HeaderLeft(nullptr, 1), platform::NilObjectError);
  // The null check comes first: it raises even with no rows to add.
  EXPECT_THROW(AddRows(nullptr, {}), platform::NilObjectError);
  EXPECT_THROW(NextEditableCell(nullptr, 0, 0), platform::NilObjectError);
}
