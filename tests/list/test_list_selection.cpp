// The selection of a list held as row ids across pages, driven by real
// clicks on the grid (QTest) with the modifier keys of the platform seam
// (FakeKeys): plain clicks, Shift ranges across pages, Command toggles,
// select all, the restriction to ids, the accessors, the lazily filled
// whole-list selections, the move to a row id and the reorder countdown.
#include "ListDataFixture.h"

#include "platform/Errors.h"

using namespace listtest;

namespace {

class ListSelection : public ListFixture {
protected:
  // The albums in key order, drawn and shown.
  CCQRXList& albums() {
    CCQRXList& l = makeList(q("album"), q("album.title"), q("album.albumid asc"));
    l.RedrawListbox(true, false);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return l;
  }
  // A click on a grid row, with the modifiers held on the platform seam
  // and given to Qt as the event's own.
  void click(qint64 row, unsigned held = platform::NoModifier) {
    keys().held = held;
    Qt::KeyboardModifiers modifiers;
    if (held & platform::Shift) modifiers |= Qt::ShiftModifier;
    if (held & platform::Command) modifiers |= Qt::ControlModifier;
    qrxtest::doubles().clock->advanceMs(2000);  // never a double click
    const QRect cell = grid().visualRect(grid().gridModel().index(static_cast<int>(row), 0));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, modifiers, cell.center());
    keys().held = platform::NoModifier;
  }
  std::vector<qint64> range(qint64 from, qint64 to) {
    std::vector<qint64> values;
    for (qint64 v = from; v <= to; ++v) values.push_back(v);
    return values;
  }
  QList<qint64> markedRows() { return grid().SelectedRows(); }
};

TEST_P(ListSelection, APlainClickHoldsTheClickedRow) {
  albums();
  click(2);
  EXPECT_EQ(list->mLastRowClic, 2);
  EXPECT_EQ(held(), std::vector<qint64>({3}));
  EXPECT_EQ(offsets(), std::vector<qint64>({2}));
  EXPECT_GT(owner.changes, 0);
  EXPECT_TRUE(list->HasSelection());
  EXPECT_EQ(list->CountSelection(), 1);
}

TEST_P(ListSelection, AShiftRangeRunsAcrossPagesAndShowsOnEveryPage) {
  albums();
  click(2);
  bar().setValue(40);
  EXPECT_TRUE(markedRows().isEmpty());
  click(5, platform::Shift);
  EXPECT_EQ(held(), range(3, 46));
  EXPECT_EQ(offsets(), range(2, 45));
  EXPECT_EQ(markedRows(), QList<qint64>({0, 1, 2, 3, 4, 5}));
  bar().setValue(0);
  QList<qint64> expected;
  for (qint64 r = 2; r < grid().RowCount(); ++r) expected << r;
  EXPECT_EQ(markedRows(), expected);
  // A plain click then leaves the clicked row alone.
  click(1);
  EXPECT_EQ(held(), std::vector<qint64>({2}));
  EXPECT_EQ(markedRows(), QList<qint64>({1}));
}

TEST_P(ListSelection, AShiftClickAboveTheAnchorKeepsTheClickedRowAlone) {
  albums();
  click(6);
  click(3, platform::Shift);
  EXPECT_EQ(held(), std::vector<qint64>({4}));
  EXPECT_EQ(markedRows(), QList<qint64>({3}));
}

TEST_P(ListSelection, AShiftClickWithNothingHeldTakesTheGridsMarks) {
  albums();
  click(4, platform::Shift);
  std::vector<qint64> marked;
  for (const qint64 r : markedRows()) marked.push_back(rowTag(r));
  EXPECT_FALSE(marked.empty());
  EXPECT_EQ(held(), marked);
}

TEST_P(ListSelection, CommandClicksToggleRowsPositionZeroIncluded) {
  albums();
  click(0);
  click(3, platform::Command);
  EXPECT_EQ(held(), std::vector<qint64>({1, 4}));
  EXPECT_EQ(offsets(), std::vector<qint64>({0, 3}));
  click(0, platform::Command);  // the held first row goes, with its position 0
  EXPECT_EQ(held(), std::vector<qint64>({4}));
  EXPECT_EQ(offsets(), std::vector<qint64>({3}));
  EXPECT_EQ(markedRows(), QList<qint64>({3}));
}

TEST_P(ListSelection, SelectAllHoldsEveryRecordWithItsPosition) {
  albums();
  bar().setValue(30);
  click(1);  // row 31 is held at position 31
  grid().EditSelectAll();
  EXPECT_EQ(list->CountSelection(), 90);
  std::vector<qint64> positions = offsets();
  std::sort(positions.begin(), positions.end());
  EXPECT_EQ(positions, range(0, 89));
  bar().setValue(60);
  EXPECT_EQ(markedRows().size(), grid().RowCount());
  EXPECT_EQ(list->CountSelection(), 90);  // the grid's own marks did not cut it
  list->DeselectAll();
  EXPECT_FALSE(list->HasSelection());
  EXPECT_TRUE(offsets().empty());
  EXPECT_TRUE(markedRows().isEmpty());
}

TEST_P(ListSelection, SetSelectionRestrictsTheListToTheIds) {
  albums();
  list->mCanFind = true;  // the restriction is a searching list's
  click(1);
  const std::vector<qint64> none;
  list->SetSelection(none);
  EXPECT_EQ(list->mActualRecordCount, 90);
  EXPECT_EQ(held(), std::vector<qint64>({2}));
  list->SetSelection(std::vector<qint64>{5, 9, 2});
  EXPECT_EQ(list->mWhereRowIDClause, q("album.albumid IN (5,9,2)"));
  EXPECT_EQ(list->mActualRecordCount, 3);  // recounted through the restriction
  EXPECT_TRUE(held().empty());
  EXPECT_EQ(column(0), QStringList({q("Title 02"), q("Title 05"), q("Title 09")}));
  EXPECT_THROW(list->SetSelection(nullptr), platform::NilObjectError);
}

TEST_P(ListSelection, AccessorsChooseBetweenTheHeldAndTheWholeList) {
  albums();
  list->mPermanentWHereClause = q("album.albumid <= 12");
  list->RedrawListbox(true, false);
  EXPECT_EQ(list->GetWorkingNumberOfRows(), 12);
  EXPECT_EQ(list->GetActualListOfRowID(), range(1, 12));
  EXPECT_EQ(list->GetUsableListOfRowids(), range(1, 12));
  click(4);
  click(6, platform::Command);
  EXPECT_EQ(list->GetWorkingNumberOfRows(), 2);
  EXPECT_EQ(list->GetWorkingListOfRowIDs(), std::vector<qint64>({5, 7}));
  EXPECT_EQ(list->GetUsableSelection(), list->GetSelectedSelection());  // the held object itself
  list->GetSelection().push_back(11);                                   // the live array
  list->mSelectedRowIDs->ListChanged();
  EXPECT_EQ(list->CountSelection(), 3);
}

TEST_P(ListSelection, WholeListSelectionsAreFilledLazilyAtTheHeldPosition) {
  albums();
  bar().setValue(50);
  click(3);  // album 54 at position 53
  const QRXSelectionPtr actual = list->GetActualSelection();
  EXPECT_TRUE(actual->isSQLBasedSelection);
  EXPECT_EQ(actual->Count(), 90);
  EXPECT_EQ(actual->Position(), 53);
  EXPECT_EQ(actual->Current(), 54);
  EXPECT_EQ(actual->Current(89, true), 90);
  const QRXSelectionPtr forPage = list->GetSelectionOfRowID();
  EXPECT_TRUE(forPage->mLastFetchQuery.startsWith(q("select album.albumid,album.albumid as rowid from album")));
  EXPECT_EQ(forPage->Current(), 54);
  EXPECT_TRUE(forPage->mLastFetchQuery.contains(q("limit"), Qt::CaseInsensitive));
}

TEST_P(ListSelection, MoveToRowIDScrollsTheRowToTheTop) {
  albums();
  list->MoveToRowID(31);
  EXPECT_EQ(bar().value(), 30);
  EXPECT_EQ(grid().Cell(0, 0), q("Title 31"));
  list->MoveToRowID(9999);
  EXPECT_EQ(bar().value(), 0);
  list->mSortClause = q("album.albumid desc");
  list->RedrawListbox(false, false);
  list->MoveToRowID(85);
  EXPECT_EQ(bar().value(), 5);
}

TEST_P(ListSelection, ALinkRowHasNoSonOutsideNNLists) {
  albums();
  EXPECT_EQ(list->RowIDtoSonRowID(1), -1);
}

TEST_P(ListSelection, TwoChangesAfterAReorderLeaveTheSelectionAlone) {
  albums();
  click(2);
  list->mCountAfterDragReorder = 2;
  click(5);
  EXPECT_EQ(list->mCountAfterDragReorder, 1);
  click(6);
  EXPECT_EQ(list->mCountAfterDragReorder, 0);
  EXPECT_EQ(held(), std::vector<qint64>({3}));
  click(7);
  EXPECT_EQ(held(), std::vector<qint64>({8}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ListSelection, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
