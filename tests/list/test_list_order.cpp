// The manual order of an included list, on SQLite and PostgreSQL, the rows
// read back on a connection of their own: rows moved up and down, several
// rows landing in selection order, a scrolled list, the rows above keeping
// their order; the statement text; a failing statement leaving the old
// order; a real drag through the grid; the cursor over the drag handles.
#include "ListDataFixture.h"

#include "list/ListOrder.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

using namespace listtest;

// ------------------------------------------------------------ the rules, widget-free

TEST(ListOrderRules, AMovedRowTakesItsPlaceAndTheOthersKeepTheOrderShown) {
  const std::vector<qint64> shown{1, 2, 3, 4, 5};  // A..E
  struct Case {
    const char* name;
    std::vector<qint64> moved;
    qint64 pageStart, newPosition;
    std::vector<qint64> expected;
  };
  const std::vector<Case> cases{
      {"D to the top", {4}, 0, 0, {4, 1, 2, 3, 5}},
      {"B down to the fourth place", {2}, 0, 3, {1, 3, 4, 2, 5}},
      {"two rows in selection order", {5, 2}, 0, 0, {5, 2, 1, 3, 4}},
      // The grid's count: the rows left behind close up first (D and B
      // below the last row of five land on place 3).
      {"two rows down to the end", {4, 2}, 0, 3, {1, 3, 5, 4, 2}},
      {"a page starting at the third row", {5}, 2, 1, {1, 2, 3, 5, 4}},
      {"beyond the end", {1}, 0, 9, {2, 3, 4, 5, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ListOrder::reorderedIds(shown, c.moved, c.pageStart, c.newPosition), c.expected) << c.name;

  // The text for D dropped on the first row: one line per row, D first.
  EXPECT_EQ(ListOrder::renumberingLines(q("album a"), RecordNames::byColumn(5, q("albumid")),
                                        ListOrder::reorderedIds(shown, {4}, 0, 0))
                .lines,
            q("UPDATE album a SET __list_order=1 WHERE albumid=4;\n"
              "UPDATE album a SET __list_order=2 WHERE albumid=1;\n"
              "UPDATE album a SET __list_order=3 WHERE albumid=2;\n"
              "UPDATE album a SET __list_order=4 WHERE albumid=3;\n"
              "UPDATE album a SET __list_order=5 WHERE albumid=5;\n"));
}

namespace {

class ListOrderTest : public ListFixture {
protected:
  // The 31 albums of artist 1, an included list in manual order (albums
  // 90 … 61, then 1).
  CCQRXList& albums(const std::function<void(CCQRXList&)>& configure = {}) {
    CCQRXList& l = makeList(q("album"), q("album.albumid,album.title"), QString(), [&](CCQRXList& l) {
      l.mFatherFieldName = q("artist.artistid");
      l.mSonFieldName = q("album.artistid");
      l.mSonRowtagTableAndField = q("album.albumid");
      if (configure) configure(l);
    });
    l.SetFatherValue(q("1"));
    l.RedrawListbox(true, false);
    return l;
  }
  // The ids of artist 1's albums by __list_order, read on a connection of
  // the test's own; once renumbered, the orders are 1, 2, … without gap.
  std::vector<qint64> stored(bool renumbered = true) {
    std::vector<qint64> ids;
    const RecordSetPtr rows = scratch.query(
        q("select albumid,__list_order from album where artistid=1 order by __list_order"));
    if (!rows) return ids;
    qint64 expectedOrder = 1;
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext(), ++expectedOrder) {
      ids.push_back(rows->IdxField(1).IntegerValue());
      if (renumbered) EXPECT_EQ(rows->IdxField(2).IntegerValue(), expectedOrder);
    }
    return ids;
  }
  std::map<qint64, qint64> ordersByID() {
    std::map<qint64, qint64> orders;
    const RecordSetPtr rows = scratch.query(q("select albumid,__list_order from album where artistid=1"));
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
      orders[rows->IdxField(1).IntegerValue()] = rows->IdxField(2).IntegerValue();
    return orders;
  }
  // The held selection set as the user made it: the ids in selection order.
  void select(const std::vector<qint64>& positions, const std::vector<qint64>& shown) {
    list->DeselectAll();
    for (const qint64 position : positions) {
      list->mSelectedRowIDs->AddElement(shown[size_t(position)]);
      list->mSelectedOffsets->AddElement(position);
    }
    list->RedrawSelection();
  }
  std::vector<qint64> gridIDs() {
    std::vector<qint64> ids;
    for (qint64 r = 0; r < grid().RowCount(); ++r) ids.push_back(rowTag(r));
    return ids;
  }
};

}  // namespace

TEST_P(ListOrderTest, MovedRowsTakeTheirPlacesAndTheRowsAboveKeepTheirOrder) {
  albums();
  ASSERT_TRUE(list->HasListOrders());
  ASSERT_EQ(list->mActualRecordCount, 31);
  ASSERT_GE(bar().maximum(), 5);
  struct Case {
    const char* name;
    qint64 scroll;
    std::vector<qint64> selected;  // positions in the list, in selection order
    qint64 newPosition;            // the grid row, as the grid counts it
    std::vector<qint64> places;    // the old positions in their new order (first ones)
  };
  const std::vector<Case> cases{
      {"up to the first row", 0, {3}, 0, {3, 0, 1, 2, 4}},
      {"down", 0, {1}, 3, {0, 2, 3, 1, 4}},
      {"several in selection order", 0, {4, 1}, 0, {4, 1, 0, 2, 3, 5}},
      {"scrolled", 5, {9}, 2, {0, 1, 2, 3, 4, 5, 6, 9, 7, 8, 10}},
      {"scrolled, down", 5, {5, 6}, 3, {0, 1, 2, 3, 4, 7, 8, 9, 5, 6, 10}},
  };
  for (const Case& c : cases) {
    const std::vector<qint64> before = stored(false);
    ASSERT_EQ(before, list->GetActualListOfRowID()) << c.name;
    bar().setValue(int(c.scroll));
    QApplication::processEvents();
    select(c.selected, before);
    EXPECT_FALSE(list->inListbox_DragReorderRows(grid(), c.newPosition, -1)) << c.name;

    const std::vector<qint64> after = stored();
    ASSERT_EQ(after.size(), before.size()) << c.name;
    for (size_t i = 0; i < c.places.size(); ++i)
      EXPECT_EQ(after[i], before[size_t(c.places[i])]) << c.name << " place " << i;
    for (size_t i = c.places.size(); i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << c.name << " " << i;
    // The list shows the new order; the moved rows stay selected.
    EXPECT_EQ(gridIDs(),
              std::vector<qint64>(after.begin() + c.scroll, after.begin() + c.scroll + qint64(gridIDs().size())))
        << c.name;
    std::vector<qint64> moved;
    for (const qint64 position : c.selected) moved.push_back(before[size_t(position)]);
    EXPECT_EQ(held(), moved) << c.name;
    EXPECT_EQ(list->mCountAfterDragReorder, 2) << c.name;
    list->mCountAfterDragReorder = 0;
  }
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(ListOrderTest, AFailingStatementLeavesTheOldOrder) {
  const QString trigger =
      isPostgres()
          ? q("CREATE FUNCTION no_five() RETURNS trigger AS $$ BEGIN IF NEW.__list_order = 5 THEN RAISE EXCEPTION "
              "'no five'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;\n"
              "CREATE TRIGGER no_five BEFORE UPDATE ON album FOR EACH ROW EXECUTE FUNCTION no_five()")
          : q("CREATE TRIGGER no_five BEFORE UPDATE OF __list_order ON album\n"
              "WHEN NEW.__list_order = 5 BEGIN SELECT RAISE(ABORT, 'no five'); END");
  ASSERT_TRUE(scratch.exec(trigger));
  albums();
  const std::map<qint64, qint64> before = ordersByID();
  const std::vector<qint64> shown = list->GetActualListOfRowID();
  select({6}, shown);
  EXPECT_FALSE(list->inListbox_DragReorderRows(grid(), 0, -1));
  EXPECT_EQ(ordersByID(), before);
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts().at(0).startsWith(q("Database Error: "))) << alerts().at(0).toStdString();
  EXPECT_TRUE(alerts().at(0).contains(q("no five")));
  EXPECT_EQ(held(), std::vector<qint64>{shown[6]});
  EXPECT_EQ(offsets(), std::vector<qint64>{6});
  EXPECT_EQ(gridIDs()[0], shown[0]);
  // The connection goes on outside any transaction.
  ASSERT_TRUE(db->SQLExecute(q("update album set title='Still here' where albumid=1")));
  EXPECT_EQ(scratch.count(q("album"), q("title='Still here'")), 1);
}

// The drag itself: the grid asks the list before it moves anything, the
// list redraws from the database, and the grid leaves those rows alone; the
// user's next click selects as usual.
TEST_P(ListOrderTest, ARowDraggedWithinTheGridIsStoredInItsNewPlace) {
  albums([](CCQRXList& l) { l.mMoveRowsArrowsPlacement = CCQRXList::MoveColumnFirst; });
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const std::vector<qint64> before = stored(false);
  CommonListBox& g = grid();
  auto centre = [&](qint64 row) { return g.visualRect(g.gridModel().index(int(row), 1)).center(); };
  qrxtest::doubles().clock->advanceMs(1000);
  QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, centre(3));
  ASSERT_EQ(held(), std::vector<qint64>{before[3]});

  const platform::DragRunner previous = platform::installDragRunner([&](QDrag& drag, Qt::DropActions, Qt::DropAction) {
    const QPoint at = centre(0) - QPoint(0, g.DefaultRowHeight() / 4);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &enter);
    QDragMoveEvent move(at, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &move);
    QDropEvent drop(at, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &drop);
    return Qt::MoveAction;
  });
  qrxtest::doubles().clock->advanceMs(1000);
  const QPoint from = centre(3);
  auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, g.viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (const QPoint by : {QPoint(0, 10), QPoint(0, 40)})
    send(QEvent::MouseMove, from + by, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, from + QPoint(0, 40), Qt::LeftButton, Qt::NoButton);
  platform::installDragRunner(previous);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();

  const std::vector<qint64> after = stored();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(std::vector<qint64>(after.begin(), after.begin() + 5),
            (std::vector<qint64>{before[3], before[0], before[1], before[2], before[4]}));
  const std::vector<qint64> shown = gridIDs();
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(std::vector<qint64>(shown.begin(), shown.begin() + 5),
            std::vector<qint64>(after.begin(), after.begin() + 5));
  EXPECT_EQ(held(), std::vector<qint64>{before[3]});
  EXPECT_EQ(g.SelectedRows(), QList<qint64>{0});

  // The next plain click selects that row alone.
  qrxtest::doubles().clock->advanceMs(1000);
  QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, centre(4));
  EXPECT_EQ(held(), std::vector<qint64>{after[4]});
  EXPECT_EQ(list->mCountAfterDragReorder, 0);
}

TEST_P(ListOrderTest, TheCursorShowsTheDragHandleBelowTheHeading) {
  albums([](CCQRXList& l) {
    l.mMoveRowsArrowsPlacement = CCQRXList::MoveColumnFirst;
    l.showContentOfHeaderInHelptag = true;  // the grid reports moves only then
  });
  ASSERT_TRUE(list->mColumnFormat.startsWith(q("MOVE")));
  CommonListBox& g = grid();
  const QRect handle = g.cellRect(1, 0);
  const QRect plain = g.cellRect(1, 1);
  const qint64 heading = g.headerHeight();
  ASSERT_GT(heading, 0);
  struct Case {
    const char* name;
    QPoint at;
    Qt::CursorShape expected;
  };
  const std::vector<Case> cases{
      {"heading over the handle column", QPoint(handle.center().x(), int(heading) - 2), Qt::WaitCursor},
      {"handle column", handle.center(), Qt::SizeAllCursor},
      {"plain column", plain.center(), Qt::ArrowCursor},
      {"right of the columns", QPoint(g.width() - 3, plain.center().y()), Qt::ArrowCursor},
  };
  for (const Case& c : cases) {
    g.setCursor(Qt::WaitCursor);
    list->inListbox_MouseMove(g, c.at.x(), c.at.y());
    EXPECT_EQ(g.cursor().shape(), c.expected) << c.name;
  }
  // A real move below the heading reaches the list through the grid.
  g.setCursor(Qt::WaitCursor);
  const QPoint inViewport = g.viewport()->mapFrom(&g, handle.center());
  QMouseEvent motion(QEvent::MouseMove, inViewport, g.viewport()->mapToGlobal(inViewport), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
  QApplication::sendEvent(g.viewport(), &motion);
  EXPECT_EQ(g.cursor().shape(), Qt::SizeAllCursor);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListOrderTest, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
