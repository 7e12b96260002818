// The automatic report's grid as a control: field drops appending report
// columns, drags refused at entry, column drags exchanging columns through
// sequences of pointer positions (routed by the grid as the desktop would),
// heading presses and clicks, and the cells' painting through its decision
// function and one grabbed image.
#include "ReportGridTestSupport.h"

#include "print/FieldDrag.h"
#include "print/ReportGridDecisions.h"
#include "support/Doubles.h"
#include "util/GridGeometry.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QTest>

using namespace reporttest;
using recordstest::Engine;
using Window = WindowParamAutomaticReport;

namespace {

LRPiedProperties flagsOf(const char* set) {
  LRPiedProperties flags;
  const QString s = QString::fromLatin1(set);
  flags.sum = s.contains(u'S');
  flags.mean = s.contains(u'M');
  flags.count = s.contains(u'C');
  flags.minimum = s.contains(u'i');
  flags.maximum = s.contains(u'x');
  return flags;
}

// ------------------------------------------------------- plain decisions

TEST(ReportGridDecisions, FooterMarksFollowTheFlagsInTheirOrder) {
  const struct {
    const char* flags;
    QString marks;
  } cases[] = {
      {"", QString()},
      {"S", QStringLiteral("\u2211 ")},
      {"SC", QStringLiteral("\u2211 n ")},
      {"Sx", QStringLiteral("\u2211 max ")},
      {"xiCMS", QStringLiteral("\u2211 \u00F1 n min max ")},
      {"M", QStringLiteral("\u00F1 ")},
      {"i", QStringLiteral("min ")},
  };
  for (const auto& c : cases) EXPECT_EQ(qrxprint::footerMarks(flagsOf(c.flags)), c.marks) << c.flags;
}

TEST(ReportGridDecisions, CellPaintingLayersGreyHighlightAndMarks) {
  const QColor grey(246, 246, 246);
  const QColor highlight(0, 0, 200);
  // Report column 2 and row 1 are invisible.
  const QList<bool> columns{false, true, false};
  const QList<bool> rows{false, true, false};
  const auto plan = [&](qint64 row, qint64 column, bool selected, bool tagged, const char* flags) {
    qrxprint::ReportCellState cell;
    cell.row = row;
    cell.column = column;
    cell.rowCount = 3;
    cell.selected = selected;
    cell.tagged = tagged;
    cell.flags = flagsOf(flags);
    return qrxprint::planReportCell(cell, columns, rows, highlight);
  };
  using Fills = std::vector<QColor>;
  EXPECT_EQ(plan(0, 1, false, false, "").fills, Fills());
  EXPECT_FALSE(plan(0, 1, false, false, "").painted());
  EXPECT_EQ(plan(0, 2, false, false, "").fills, Fills{grey});
  EXPECT_EQ(plan(1, 1, false, false, "").fills, Fills{grey});
  EXPECT_EQ(plan(1, 2, false, false, "").fills, (Fills{grey, grey}));
  // The caption column turns grey by its row only: entry 0 is column 1's.
  EXPECT_EQ(plan(0, 0, false, false, "").fills, Fills());
  EXPECT_EQ(plan(1, 0, false, false, "").fills, Fills{grey});
  // The highlight goes over the grey.
  EXPECT_EQ(plan(0, 2, true, false, "").fills, (Fills{grey, highlight}));
  EXPECT_EQ(plan(0, 1, true, false, "").fills, Fills{highlight});
  // A tagged footer cell: its marks, or nothing at all without a flag.
  EXPECT_EQ(plan(2, 1, false, true, "SC").marks, QStringLiteral("\u2211 n "));
  EXPECT_TRUE(plan(2, 1, false, true, "SC").painted());
  EXPECT_FALSE(plan(2, 1, false, true, "").painted());
  EXPECT_EQ(plan(2, 1, false, false, "SC").marks, QString());
  // Marks beyond the lists' ends are none.
  EXPECT_EQ(plan(5, 9, false, false, "").fills, Fills());
}

TEST(ReportGridDecisions, AColumnDragExchangesOnArrivingAtABoundaryOnly) {
  using Pair = std::optional<std::pair<qint64, qint64>>;
  bool done = false;
  // Column 2 of five (the caption column counted) to the edge of column 3.
  EXPECT_EQ(qrxprint::columnDragStep(true, 2, 3, 5, done), Pair({2, 3}));
  EXPECT_TRUE(done);
  EXPECT_EQ(qrxprint::columnDragStep(true, 2, 3, 5, done), Pair());  // resting
  EXPECT_EQ(qrxprint::columnDragStep(false, 2, -1, 5, done), Pair());
  EXPECT_FALSE(done);
  // Its own right edge means its neighbour.
  EXPECT_EQ(qrxprint::columnDragStep(true, 2, 2, 5, done), Pair({2, 3}));
  done = false;
  // The last column onto its own edge changes nothing, yet counts.
  EXPECT_EQ(qrxprint::columnDragStep(true, 4, 4, 5, done), Pair());
  EXPECT_TRUE(done);
  done = false;
  // The caption column trades places with nothing.
  EXPECT_EQ(qrxprint::columnDragStep(true, 1, 0, 5, done), Pair());
  done = false;
  EXPECT_EQ(qrxprint::columnDragStep(true, 0, 2, 5, done), Pair());
  done = false;
  EXPECT_EQ(qrxprint::columnDragStep(true, 9, 2, 5, done), Pair());
}

TEST(ReportGridDecisions, TheDraggedIndexIsThePlainNumberBeforeTheFirstComma) {
  EXPECT_EQ(qrxprint::draggedColumnIndex("3,[album]Title"), 3);
  EXPECT_EQ(qrxprint::draggedColumnIndex("12,[a,b]c"), 12);
  EXPECT_EQ(qrxprint::draggedColumnIndex("4"), 4);
  for (const char* bad : {"", ",x", "-1,x", "+2,x", " 2,x", "2x,y", "99999999999999,x"})
    EXPECT_FALSE(qrxprint::draggedColumnIndex(bad)) << bad;
}

TEST(ReportGridDecisions, EachRowHasItsMenu) {
  const auto texts = [](qint64 row, qint64 column) {
    QStringList out;
    for (const platform::MenuItem& item : qrxprint::reportCellMenu(row, column, 4)) {
      EXPECT_FALSE(item.checked);
      EXPECT_TRUE(item.enabled);
      EXPECT_FALSE(item.tag.isValid());
      out << item.text;
    }
    return out;
  };
  const QString tail[] = {q("-"), Window::kLRDeleteColumn(), Window::kLRInvisible()};
  EXPECT_EQ(texts(0, 2), (QStringList{Window::kLRChangevalue(), tail[0], tail[1], tail[2]}));
  EXPECT_EQ(texts(1, 3), (QStringList{Window::kLRFormat(), tail[0], tail[1], tail[2]}));
  EXPECT_EQ(texts(2, 1),
            (QStringList{Window::kLRSum(), Window::kLRMean(), Window::kLRCount(), Window::kLRMinimum(),
                         Window::kLRMaximum(), q("-"), Window::kLRChangevalue(), tail[0], tail[1], tail[2]}));
  for (qint64 row : {0, 1, 2}) EXPECT_EQ(texts(row, 0), QStringList{Window::kLRInvisibleRow()});
  EXPECT_TRUE(texts(0, 4).isEmpty());
  EXPECT_TRUE(texts(0, -1).isEmpty());
  EXPECT_TRUE(texts(3, 1).isEmpty());
}

TEST(ReportGridDecisions, ClicksSelectACellOrTheWholeRowAndTicksTellDoubleClicks) {
  EXPECT_EQ(qrxprint::clickedCells(1, 3, 4), QList<QPoint>{QPoint(1, 3)});
  EXPECT_EQ(qrxprint::clickedCells(2, 0, 4), (QList<QPoint>{{2, 0}, {2, 1}, {2, 2}, {2, 3}}));
  EXPECT_FALSE(qrxprint::isReportDoubleClick(false, 5, 0, 30));  // the window's first click
  EXPECT_TRUE(qrxprint::isReportDoubleClick(true, 29, 0, 30));
  EXPECT_FALSE(qrxprint::isReportDoubleClick(true, 30, 0, 30));  // strictly below
  EXPECT_FALSE(qrxprint::isReportDoubleClick(true, 7, 7, 0));    // a zero interval
}

TEST(ReportGridDecisions, TheColumnDragPictureOutlinesTheColumn) {
  QFont font;
  font.setPixelSize(12);
  const QImage picture = qrxprint::columnDragPicture(150, 166, 24, q("[track]Name"), font).toImage();
  ASSERT_EQ(picture.size(), QSize(151, 167));
  EXPECT_EQ(picture.pixelColor(1, 80), QColor(Qt::black));
  EXPECT_EQ(picture.pixelColor(150, 80), QColor(Qt::black));
  EXPECT_EQ(picture.pixelColor(70, 1), QColor(Qt::black));
  EXPECT_EQ(picture.pixelColor(70, 166), QColor(Qt::black));
  EXPECT_EQ(picture.pixelColor(0, 80).alpha(), 0);
  EXPECT_EQ(picture.pixelColor(70, 120).alpha(), 0);
  bool text = false;
  for (int x = 5; x < 60 && !text; ++x)
    for (int y = 8; y < 20 && !text; ++y) text = picture.pixelColor(x, y).alpha() > 0;
  EXPECT_TRUE(text);
  EXPECT_TRUE(qrxprint::columnDragPicture(0, 166, 24, q("x"), font).isNull());
}

// --------------------------------------------------------------- the window

class ReportGrid : public ReportGridFixture {
protected:
  QStringList headings() const {
    QStringList out;
    for (qint64 c = 1; c < grid->ColumnCount(); ++c) out << grid->Heading(c).mid(3);
    return out;
  }
  QStringList headerTexts() const {
    QStringList out;
    for (qint64 c = 1; c < grid->ColumnCount(); ++c) out << grid->Cell(Window::kHeaderRow, c).mid(3);
    return out;
  }

  // Points of the header's viewport and of the grid.
  QHeaderView* header() const { return grid->horizontalHeader(); }
  QPoint edgeInHeader(qint64 column, int dx = 0) const { return reporttest::edgeInHeader(*grid, column, dx); }
  QPoint middleInHeader(qint64 column) const { return reporttest::middleInHeader(*grid, column); }
  QPoint toGrid(const QPoint& inHeader) const { return headerToGrid(*grid, inHeader); }
  QPoint cellInViewport(int row, int column) const {
    return grid->visualRect(grid->model()->index(row, column)).center();
  }

  bool sendDrag(QEvent::Type type, const QMimeData& data, const QPoint& at, QWidget* target = nullptr) {
    return reporttest::sendDrag(*grid, type, data, at, target);
  }

  static std::unique_ptr<QMimeData> mimeOf(const platform::DragItems& items) {
    auto data = std::make_unique<QMimeData>();
    platform::writeDragItems(*data, items);
    return data;
  }
  static std::unique_ptr<QMimeData> fieldDrag(const QStringList& fields) {
    std::vector<qrxprint::DraggedFieldRow> rows;
    for (int i = 0; i < fields.size(); ++i) rows.push_back({i, fields.at(i)});
    return mimeOf(qrxprint::fieldDragItems(q("track t"), rows));
  }

  // A column drag (runColumnDrag); the headings after each pointer position.
  std::vector<QStringList> dragColumn(qint64 column, const std::vector<QPoint>& path, bool* entered = nullptr) {
    std::vector<QStringList> seen;
    EXPECT_EQ(runColumnDrag(
                  *grid, column, path, [&] { seen.push_back(headings()); }, entered),
              1);
    return seen;
  }
};

// ------------------------------------------------------------------ drops

TEST_P(ReportGrid, DroppedFieldsAppendInOrderWhereverTheyLand) {
  columns(2);
  const auto data = fieldDrag({q("Name"), q("[album]Title"), q("Name")});
  ASSERT_TRUE(sendDrag(QEvent::DragEnter, *data, middleInHeader(1)));
  EXPECT_TRUE(sendDrag(QEvent::DragMove, *data, middleInHeader(1)));
  EXPECT_TRUE(sendDrag(QEvent::Drop, *data, middleInHeader(1)));
  ASSERT_EQ(grid->ColumnCount(), 6);
  EXPECT_EQ(grid->Heading(3), q("[track]Name"));
  EXPECT_EQ(grid->Heading(4), q("[album]Title"));
  EXPECT_EQ(grid->Heading(5), q("[track]Name"));  // a field already present, again
  EXPECT_EQ(w->LRColumnIsInvisible.size(), 5);
  // A drop over the rows as well.
  const QPoint overCell = cellInViewport(1, 1);
  ASSERT_TRUE(sendDrag(QEvent::DragEnter, *data, overCell, grid->viewport()));
  EXPECT_TRUE(sendDrag(QEvent::DragMove, *data, overCell, grid->viewport()));
  sendDrag(QEvent::Drop, *data, overCell, grid->viewport());
  EXPECT_EQ(grid->ColumnCount(), 9);
}

TEST_P(ReportGrid, RecordRowsForeignListsAndStrayColumnDragsAreRefused) {
  columns(2);
  platform::DragItem table, count, row;
  table.set("TABL", "track");
  count.set("NBDR", "1");
  row.set("ROID", "17");
  row.set("TABL", "track");
  const auto records = mimeOf({table, count, row});
  EXPECT_FALSE(sendDrag(QEvent::DragEnter, *records, middleInHeader(1)));
  EXPECT_TRUE(w->ListReport_DragEnter(*grid, *records, Qt::CopyAction));
  EXPECT_TRUE(w->ListReport_DragEnter(*grid, *mimeOf({}), Qt::CopyAction));

  // A field list of another process (another token) decodes to nothing.
  platform::DragItem field;
  field.set("FILD", "Name");
  QMimeData foreign;
  foreign.setData(platform::dragItemsMimeType(), platform::encodeDragItems({field}, QByteArray(16, 'x')));
  EXPECT_FALSE(sendDrag(QEvent::DragEnter, foreign, middleInHeader(1)));
  EXPECT_TRUE(w->ListReport_DragOver(*grid, 5, 5, foreign, Qt::CopyAction));
  w->ListReport_DropObject(*grid, foreign, Qt::CopyAction);
  EXPECT_EQ(grid->ColumnCount(), 3);

  // A "COLN" drag that this window does not run enters nowhere.
  platform::DragItem column;
  column.set("COLN", "1,[x]F1");
  EXPECT_FALSE(sendDrag(QEvent::DragEnter, *mimeOf({column}), edgeInHeader(2)));
  EXPECT_EQ(headings(), (QStringList{q("F1"), q("F2")}));
  // Nor does a column drag add anything when dropped.
  w->ListReport_DropObject(*grid, *mimeOf({column}), Qt::MoveAction);
  EXPECT_EQ(grid->ColumnCount(), 3);
}

// ----------------------------------------------------------- column drags

TEST_P(ReportGrid, AColumnDragExchangesOnceAtEachBoundaryItReaches) {
  columns(4);
  bool entered = false;
  const std::vector<QStringList> seen = dragColumn(2,
                                                   {
                                                       edgeInHeader(3),      // between 3 and 4: 2 <-> 3
                                                       edgeInHeader(3, -1),  // resting
                                                       middleInHeader(4),    // off
                                                       edgeInHeader(3, 1),   // again from index 2
                                                       middleInHeader(1),
                                                       edgeInHeader(2),  // its own right edge: 2 <-> 3
                                                   },
                                                   &entered);
  EXPECT_TRUE(entered);
  const QStringList swapped{q("F1"), q("F3"), q("F2"), q("F4")};
  const QStringList back{q("F1"), q("F2"), q("F3"), q("F4")};
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], swapped);
  EXPECT_EQ(seen[1], swapped);
  EXPECT_EQ(seen[2], swapped);
  EXPECT_EQ(seen[3], back);
  EXPECT_EQ(seen[4], back);
  EXPECT_EQ(seen[5], swapped);
  // Texts move with the headings; the drop added no column.
  EXPECT_EQ(headerTexts(), swapped);
  EXPECT_EQ(grid->ColumnCount(), 5);
}

TEST_P(ReportGrid, TheLastColumnOntoItsOwnEdgeChangesNothing) {
  columns(3);
  const auto seen = dragColumn(3, {middleInHeader(2), edgeInHeader(3)});
  EXPECT_EQ(seen.back(), (QStringList{q("F1"), q("F2"), q("F3")}));
  // The boundary right of the caption column moves no caption.
  const auto caption = dragColumn(1, {edgeInHeader(0)});
  EXPECT_EQ(caption.back(), (QStringList{q("F1"), q("F2"), q("F3")}));
  EXPECT_EQ(grid->Cell(0, 0), q("Entête"));
}

TEST_P(ReportGrid, FooterFlagsAndInvisibleMarksMoveWithTheirColumns) {
  columns(3);
  LRPiedProperties sum;
  sum.sum = true;
  LRPiedProperties count;
  count.count = true;
  grid->setCellTag(Window::kFooterRow, 1, sum.toTag());
  grid->setCellTag(Window::kFooterRow, 3, count.toTag());
  grid->setCell(Window::kFooterRow, 1, q("total"));
  w->LRColumnIsInvisible[0] = true;
  grid->setColumnWidths(q("100,90,150,150"));
  // Column 1 to the right edge of the last column: 1 <-> 3, column 2 stays.
  dragColumn(1, {edgeInHeader(3)});
  EXPECT_EQ(headings(), (QStringList{q("F3"), q("F2"), q("F1")}));
  EXPECT_EQ(headerTexts(), (QStringList{q("F3"), q("F2"), q("F1")}));
  EXPECT_EQ(grid->Cell(Window::kFooterRow, 3), q("total"));
  EXPECT_EQ(grid->ColumnActualWidth(3), 90);
  EXPECT_EQ(grid->ColumnActualWidth(1), 150);
  // The sum is still F1's, the count F3's, and F1 is still the invisible one.
  EXPECT_EQ(LRPiedProperties::fromTag(grid->CellTag(Window::kFooterRow, 3)), sum);
  EXPECT_EQ(LRPiedProperties::fromTag(grid->CellTag(Window::kFooterRow, 1)), count);
  EXPECT_EQ(LRPiedProperties::fromTag(grid->CellTag(Window::kFooterRow, 2)), LRPiedProperties());
  EXPECT_EQ(w->LRColumnIsInvisible, (QList<bool>{false, false, true}));
  // And back again with the next drag.
  dragColumn(3, {edgeInHeader(1)});
  EXPECT_EQ(headings(), (QStringList{q("F1"), q("F2"), q("F3")}));
  EXPECT_EQ(LRPiedProperties::fromTag(grid->CellTag(Window::kFooterRow, 1)), sum);
  EXPECT_EQ(w->LRColumnIsInvisible, (QList<bool>{true, false, false}));
}

TEST_P(ReportGrid, TheDragCarriesTheStartIndexAndHeadingAndItsPicture) {
  columns(3);
  std::optional<platform::DragItems> carried;
  QPixmap picture;
  platform::installDragRunner([&](QDrag& drag, Qt::DropActions, Qt::DropAction) {
    carried = platform::readDragItems(*drag.mimeData());
    picture = drag.pixmap();
    return Qt::IgnoreAction;
  });
  const QPoint press = toGrid(middleInHeader(2));
  ASSERT_TRUE(grid->handleMouseDown(press.x(), press.y()));
  grid->handleMouseDrag(press.x() + 10, press.y());
  ASSERT_TRUE(carried);
  ASSERT_EQ(carried->size(), 1u);
  EXPECT_EQ(carried->front().value("COLN"), QByteArray("2,[x]F2"));
  EXPECT_EQ(picture.size(), QSize(151, grid->height() + 1));
  // Once it ended, a "COLN" drag no longer enters.
  EXPECT_TRUE(w->ListReport_DragEnter(*grid, *mimeOf(*carried), Qt::MoveAction));
}

// ------------------------------------------------------- presses and sorting

TEST_P(ReportGrid, HeadingPressesBoundariesCellsAndSorting) {
  columns(3);
  // A heading press off the boundaries is claimed; on a boundary, right of
  // the last column or on the caption column it is not.
  const QPoint onHeading = toGrid(middleInHeader(2));
  EXPECT_TRUE(w->ListReport_MouseDown(*grid, onHeading.x(), onHeading.y()));
  const QPoint onEdge = toGrid(edgeInHeader(1));
  EXPECT_FALSE(w->ListReport_MouseDown(*grid, onEdge.x(), onEdge.y()));
  const QPoint pastLast = toGrid(edgeInHeader(3, 40));
  EXPECT_FALSE(w->ListReport_MouseDown(*grid, pastLast.x(), pastLast.y()));
  const QPoint onCaption = toGrid(middleInHeader(0));
  EXPECT_FALSE(w->ListReport_MouseDown(*grid, onCaption.x(), onCaption.y()));

  // Dragging a boundary resizes its column and starts no drag.
  int drags = 0;
  platform::installDragRunner([&](QDrag&, Qt::DropActions, Qt::DropAction) {
    ++drags;
    return Qt::IgnoreAction;
  });
  QWidget* headerViewport = header()->viewport();
  const QPoint edge = edgeInHeader(1);
  QTest::mousePress(headerViewport, Qt::LeftButton, {}, edge);
  QMouseEvent move(QEvent::MouseMove, QPointF(edge + QPoint(30, 0)), headerViewport->mapToGlobal(edge + QPoint(30, 0)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(headerViewport, &move);
  QTest::mouseRelease(headerViewport, Qt::LeftButton, {}, edge + QPoint(30, 0));
  EXPECT_EQ(grid->ColumnActualWidth(1), 180);
  EXPECT_EQ(drags, 0);

  // A press on a cell reaches the click handling.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellInViewport(1, 2));
  EXPECT_EQ(w->LRSelectedCells, QList<QPoint>{QPoint(1, 2)});
  EXPECT_EQ(w->mLastLRColumnClick, 2);

  // Heading clicks never sort, nor show an indicator.
  grid->setCell(1, 1, q("b"));
  QTest::mouseClick(headerViewport, Qt::LeftButton, {}, middleInHeader(0));
  EXPECT_TRUE(grid->handleSortColumn(1));
  EXPECT_EQ(grid->SortedColumn(), -1);
  EXPECT_FALSE(header()->isSortIndicatorShown());
  EXPECT_EQ(grid->Cell(0, 0), q("Entête"));
  EXPECT_EQ(grid->Cell(1, 1), q("b"));
}

// --------------------------------------------------------------- painting

TEST_P(ReportGrid, TheGrabbedGridShowsGreySelectionAndFooterMarks) {
  columns(3);
  LRPiedProperties flags;
  flags.sum = true;
  flags.count = true;
  grid->setCellTag(Window::kFooterRow, 1, flags.toTag());
  w->LRColumnIsInvisible[1] = true;  // report column 2
  w->LRRowIsInvisible[1] = true;     // the body row
  w->LRSelectedCells = {QPoint(0, 2)};
  grid->mHasAlternateRowBackColor = false;
  const QImage image = grid->grab().toImage();
  const QColor highlight = grid->palette().color(grid->isActiveWindow() ? QPalette::Active : QPalette::Inactive,
                                                 QPalette::Highlight);
  const auto colourAt = [&](int row, int column, int dx = 0) {
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    const QPoint p = grid->viewport()->mapTo(grid, QPoint(r.right() - 4 + dx, r.top() + 3));
    return image.pixelColor(p);
  };
  const QColor grey(246, 246, 246);
  EXPECT_EQ(colourAt(0, 2), highlight);  // selected over grey
  EXPECT_EQ(colourAt(2, 2), grey);       // invisible column
  EXPECT_EQ(colourAt(1, 1), grey);       // invisible row
  EXPECT_EQ(colourAt(1, 0), grey);       // the caption column by its row
  EXPECT_NE(colourAt(0, 1), grey);
  EXPECT_NE(colourAt(0, 0), grey);
  EXPECT_NE(colourAt(2, 3), grey);
  // The footer marks in their colour, only where a flag is set.
  const auto purpleIn = [&](int column) {
    const QRect r = grid->visualRect(grid->model()->index(2, column));
    int count = 0;
    for (int x = r.left(); x < r.left() + 60; ++x)
      for (int y = r.top(); y < r.top() + 24; ++y) {
        const QColor c = image.pixelColor(grid->viewport()->mapTo(grid, QPoint(x, y)));
        if (c.red() > 100 && c.green() < 80 && c.blue() > 100) ++count;
      }
    return count;
  };
  EXPECT_GT(purpleIn(1), 5);
  EXPECT_EQ(purpleIn(3), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportGrid, testing::Values(Engine::SQLite), engineName);

}  // namespace
