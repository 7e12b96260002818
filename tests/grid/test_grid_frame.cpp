// The frame settings a holder with scrolling of its own gives the grid:
// lines between rows, built-in scroll bars switched off (whose values still
// scroll the grid), and the drag flags it reads back.
#include "GridTestSupport.h"

#include <QScrollBar>

namespace {

class FrameTest : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    std::vector<QStringList> rows;
    for (int r = 0; r < 40; ++r) rows.push_back({QString(), QString(), QString(), QString(), QString(), QString()});
    fill({"a", "b", "c", "d", "e", "f"}, rows);
    grid->mHasAlternateRowBackColor = false;
    grid->setDefaultRowHeight(20);
  }
  QImage image() {
    grid->viewport()->update();
    QApplication::processEvents();
    return grid->viewport()->grab().toImage();
  }
  // How many pixels of the bottom pixel row of the cell are not the base colour.
  int inkedOnBottomLine(const QImage& picture, qint64 row, qint64 column) const {
    const QRect cell = grid->visualRect(grid->gridModel().index(static_cast<int>(row), static_cast<int>(column)));
    const QColor base = grid->palette().color(QPalette::Base);
    int inked = 0;
    for (int x = cell.left(); x <= cell.right(); ++x)
      if (picture.pixelColor(x, cell.bottom()) != base) ++inked;
    return inked;
  }
};

TEST_F(FrameTest, LinesBetweenRowsFollowTheirStyle) {
  show();
  EXPECT_EQ(grid->GridLinesHorizontal(), GridCodes::BorderDefault);
  EXPECT_EQ(inkedOnBottomLine(image(), 2, 1), 0);

  grid->setGridLinesHorizontal(GridCodes::BorderThinDotted);
  const int dotted = inkedOnBottomLine(image(), 2, 1);
  EXPECT_GT(dotted, 20);
  EXPECT_LT(dotted, 100);  // a dotted line leaves gaps

  grid->setGridLinesHorizontal(GridCodes::BorderThinSolid);
  EXPECT_EQ(inkedOnBottomLine(image(), 2, 1), 100);

  grid->setGridLinesHorizontal(GridCodes::BorderNone);
  EXPECT_EQ(inkedOnBottomLine(image(), 2, 1), 0);
}

TEST_F(FrameTest, ScrollBarsSwitchedOffStillScrollTheGrid) {
  EXPECT_TRUE(grid->ScrollBarHorizontal());
  EXPECT_TRUE(grid->ScrollBarVertical());
  grid->setScrollBarHorizontal(false);
  grid->setScrollBarVertical(false);
  show();
  EXPECT_FALSE(grid->ScrollBarHorizontal());
  EXPECT_FALSE(grid->ScrollBarVertical());
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(grid->verticalScrollBar()->isVisible());

  // Six columns of 100 pixels in a grid 480 wide: a holder's own bar moves it.
  const int left = grid->cellRect(0, 1).left();
  grid->horizontalScrollBar()->setValue(60);
  QApplication::processEvents();
  EXPECT_EQ(grid->ScrollPositionX(), 60);
  EXPECT_EQ(grid->cellRect(0, 1).left(), left - 60);

  grid->setScrollBarHorizontal(true);
  EXPECT_TRUE(grid->ScrollBarHorizontal());
}

TEST_F(FrameTest, DragFlagsAreTheHoldersToSet) {
  EXPECT_FALSE(grid->EnableDrag());
  EXPECT_FALSE(grid->EnableDragReorder());
  grid->setEnableDrag(true);
  grid->setEnableDragReorder(true);
  EXPECT_TRUE(grid->EnableDrag());
  EXPECT_TRUE(grid->EnableDragReorder());
}

}  // namespace
