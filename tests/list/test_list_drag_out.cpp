// Rows dragged out of a record list: the drag's items for ordinary,
// aliased and many-to-many lists (the join read on the list's own
// database), the window that fills the drag itself, the lists that drag
// nothing, and the selection held while a drag started by the mouse runs.
// The drags are built by the list and run by a test runner (no drag loop
// runs offscreen).
#include "ListDropFixture.h"

#include <QDrag>
#include <QTest>
#include <algorithm>
#include <set>

using namespace listtest;

namespace {

// One item's entries as "TYPE=value" texts; the items joined by " | ".
QString describe(const platform::DragItems& items) {
  QStringList texts;
  for (const platform::DragItem& item : items) {
    QStringList entries;
    for (const auto& [type, value] : item.entries) entries << QString::fromUtf8(type + '=' + value);
    texts << entries.join(u',');
  }
  return texts.join(q(" | "));
}

class ListDragOut : public DropFixture {
protected:
  struct Dragged {
    bool started = false;
    std::optional<platform::DragItems> items;
    QSize picture;
  };
  Dragged dragSelected(const std::vector<qint64>& rowIDs) {
    list->mSelectedRowIDs->RemoveAllElements();
    list->mSelectedRowIDs->AddElements(rowIDs);
    QDrag drag(list);
    drag.setMimeData(new QMimeData);
    Dragged dragged;
    dragged.started = list->inListbox_DragRow(*list->inListbox(), drag, 0);
    dragged.items = platform::readDragItems(*drag.mimeData());
    dragged.picture = drag.pixmap().size();
    return dragged;
  }
};

}  // namespace

TEST_P(ListDragOut, OrdinaryAndAliasedListsDragTheirRealTableInSelectionOrder) {
  albumsOf(q("1"));
  Dragged three = dragSelected({3, 1, 5});
  ASSERT_TRUE(three.started && three.items);
  EXPECT_EQ(describe(*three.items), q(" | TABL=album | NBDR=3 | ROID=3 | ROID=1 | ROID=5"));
  EXPECT_EQ(three.picture, QSize(52, 64));

  const Dragged one = dragSelected({2});
  ASSERT_TRUE(one.items);
  EXPECT_EQ(describe(*one.items), q(" | TABL=album | NBDR=1 | ROID=2"));
  EXPECT_EQ(one.picture, QSize(list->inListbox()->width(), static_cast<int>(list->inListbox()->DefaultRowHeight())));

  delete list;
  list = nullptr;
  makeList(plainWindow, [](CCQRXList& l) {
    l.mTableName = q("album a");
    l.mColumnFields = q("a.albumid,a.title");
    l.mColumnsCount = 2;
  });
  const Dragged aliased = dragSelected({6, 4});
  ASSERT_TRUE(aliased.items);
  EXPECT_EQ(describe(*aliased.items), q(" | TABL=album | NBDR=2 | ROID=6 | ROID=4"));
  EXPECT_EQ(owner.events, QStringList({q("SpecifyDragItem"), q("SpecifyDragItem"), q("SpecifyDragItem")}));
}

TEST_P(ListDragOut, LinkRowsDragTheRecordsTheyLinkToReadOnTheListsDatabase) {
  ASSERT_TRUE(scratch.exec(q("INSERT INTO playlisttrack (playlistid,trackid) VALUES (1,1)")));  // row 3
  // The list's database is the registry's second; the first knows none of
  // its tables.
  recordstest::ScratchDatabase unrelated;
  QString error;
  ASSERT_TRUE(unrelated.open(Engine::SQLite, q("CREATE TABLE note (\n  noteid INTEGER PRIMARY KEY\n);"), &error));
  const QRXDatabasePtr first = unrelated.registerIn();
  ASSERT_TRUE(first->Connect());
  auto& registry = QRXDatabaseModule::theQrxDatabases;
  std::rotate(registry.begin(), registry.end() - 1, registry.end());
  tracksOf(q("1"), false, [](CCQRXList& l) { l.mListDatabaseIndex = 2; });
  ASSERT_TRUE(list->isLinkedNN());

  // Two link rows of the same track: two rows, the track twice.
  const Dragged same = dragSelected({3, 1});
  ASSERT_TRUE(same.items);
  EXPECT_EQ(describe(*same.items), q(" | TABL=track | NBDR=2 | ROID=1 | ROID=1"));
  const Dragged two = dragSelected({2, 1});
  ASSERT_TRUE(two.items);
  const ListDrag::DroppedRecords read = ListDrag::readRecords(*two.items);
  EXPECT_EQ(read.table, q("track"));
  EXPECT_EQ(read.count, 2);
  EXPECT_EQ(std::set<qint64>(read.rowIDs.begin(), read.rowIDs.end()), (std::set<qint64>{1, 2}));
  EXPECT_EQ(read.rowIDs.size(), 2u);
}

TEST_P(ListDragOut, AWindowThatFillsTheDragGetsItAsItLeftIt) {
  owner.specifyAnswer = true;
  albumsOf(q("1"));
  list->mSelectedRowIDs->AddElements(std::vector<qint64>{1, 2});
  QDrag drag(list);
  drag.setMimeData(new QMimeData);
  EXPECT_TRUE(list->inListbox_DragRow(*list->inListbox(), drag, 0));
  EXPECT_FALSE(platform::readDragItems(*drag.mimeData()));
  EXPECT_EQ(drag.mimeData()->text(), q("the window's own drag"));
  EXPECT_EQ(drag.pixmap().size(), QSize(52, 64));  // the picture was there before the window was asked
}

TEST_P(ListDragOut, NothingLeavesAListThatMayNotDragOrHasNothingSelected) {
  albumsOf(q("1"));
  EXPECT_FALSE(dragSelected({}).started);
  list->mCanDragRows = false;
  const Dragged refused = dragSelected({1});
  EXPECT_FALSE(refused.started);
  EXPECT_FALSE(refused.items);
  EXPECT_TRUE(owner.events.isEmpty());
  EXPECT_FALSE(list->mLockChangeSelection);
}

TEST_P(ListDragOut, TheSelectionIsHeldWhileADragStartedByTheMouseRuns) {
  albumsOf(q("1"));  // albums 1, 2, 3 and 5
  CommonListBox& grid = *list->inListbox();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  auto cell = [&](int row) { return grid.visualRect(grid.gridModel().index(row, 1)).center(); };
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell(0));
  qrxtest::doubles().keys->held = platform::Command;
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cell(2));
  qrxtest::doubles().keys->held = platform::NoModifier;
  const std::vector<qint64> selected = list->mSelectedRowIDs->ToListOfIntegers();
  ASSERT_EQ(selected.size(), 2u);

  int runs = 0;
  bool lockedWhileRunning = false;
  QString carried;
  const platform::DragRunner previous = platform::installDragRunner([&](QDrag& drag, Qt::DropActions, Qt::DropAction) {
    ++runs;
    lockedWhileRunning = list->mLockChangeSelection;
    // Whatever the grid's selection does meanwhile leaves the held one alone.
    list->inListbox()->clearSelection();
    if (const std::optional<platform::DragItems> items = platform::readDragItems(*drag.mimeData()))
      carried = describe(*items);
    return Qt::IgnoreAction;
  });
  qrxtest::doubles().clock->advanceMs(1000);
  const QPoint from = cell(0);
  QMouseEvent press(QEvent::MouseButtonPress, from, grid.viewport()->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(grid.viewport(), &press);
  for (const QPoint by : {QPoint(0, 10), QPoint(0, 40)}) {
    QMouseEvent move(QEvent::MouseMove, from + by, grid.viewport()->mapToGlobal(from + by), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
  }
  const QPoint to = from + QPoint(0, 40);
  QMouseEvent release(QEvent::MouseButtonRelease, to, grid.viewport()->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(grid.viewport(), &release);
  platform::installDragRunner(previous);

  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(lockedWhileRunning);
  EXPECT_TRUE(carried.startsWith(q(" | TABL=album | NBDR=2 | "))) << carried.toStdString();
  // The drag is gone once the event loop runs again, and the lock with it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(list->mLockChangeSelection);
  EXPECT_EQ(list->mSelectedRowIDs->ToListOfIntegers(), selected);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListDragOut, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
