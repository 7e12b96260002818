// The heading sort of a list (sort texts by field type, alias lookup, the
// owner's expression), the Sort… command with a scripted dialog, the
// navigation keys with their modifiers, the typed search and its timer,
// and FindRows.
#include "ListDataFixture.h"

#include <QHeaderView>
#include <QTimer>

using namespace listtest;

namespace {

class ListKeys : public ListFixture {
protected:
  void clickHeading(qint64 column) {
    QHeaderView* header = grid().horizontalHeader();
    const int x = header->sectionViewportPosition(static_cast<int>(column)) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
  }
  bool key(const QString& text) { return list->inListbox_KeyDown(grid(), text); }
  bool code(int c) { return key(QString(QChar(c))); }
};

TEST_P(ListKeys, AHeadingClickSortsInSqlByTheFieldsType) {
  CCQRXList& l = makeList(q("album"), q("album.albumid,album.title,album.released,album.cover,length(album.title)"));
  l.RedrawListbox(true, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  struct Case {
    qint64 column;
    const char* sort;
  };
  const Case cases[] = {
      {0, "CAST(album.albumid AS INTEGER) asc"},
      {1, "UPPER(album.title) asc"},
      {2, "album.released asc"},
      {4, "length(album.title) asc"},  // no field: the expression itself
  };
  for (const Case& c : cases) {
    clickHeading(c.column);
    EXPECT_EQ(l.mSortClause, q(c.sort));
    EXPECT_TRUE(l.mLastSQLSearchString.contains(q(" order by ") + q(c.sort) + q(",album.albumid")))
        << l.mLastSQLSearchString.toStdString();
  }
  clickHeading(4);  // the second click turns the order
  EXPECT_EQ(l.mSortClause, q("length(album.title) desc"));
  clickHeading(3);  // a blob keeps the sort there is
  EXPECT_EQ(l.mSortClause, q("length(album.title) desc"));
  clickHeading(0);
  clickHeading(0);
  EXPECT_EQ(l.mSortClause, q("CAST(album.albumid AS INTEGER) desc"));
  EXPECT_EQ(grid().Cell(0, 1), q("Title 90"));  // the database sorted, one page
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(ListKeys, AnAliasedColumnIsLookedUpInTheRealTable) {
  CCQRXList& l = makeList(q("album al"), q("al.title"));
  l.RedrawListbox(true, false);
  EXPECT_TRUE(l.inListbox_HeaderPressed(grid(), 0));
  EXPECT_EQ(l.mSortClause, q("UPPER(al.title) desc"));  // no indicator on the column yet: desc
  owner.headerAnswer = q("al.price");
  clickHeading(0);
  EXPECT_EQ(owner.headerCalls.last(), q("0|al.title|al.title"));
  EXPECT_EQ(l.mSortClause.section(u'(', 0, 0), q("CAST"));  // the price's numeric type
  EXPECT_TRUE(l.mSortClause.endsWith(q("al.price AS FLOAT) asc")) ||
              l.mSortClause.endsWith(q("al.price AS MONEY) asc")))
      << l.mSortClause.toStdString();
}

// The sort dialog as a test scripts it.
class ScriptedSortDialog : public CCQRXListSortDialog {
public:
  ScriptedSortDialog(bool ok, QString sort, int* shown) : mOk(ok), mSort(std::move(sort)), mShown(shown) {}
  void show(CCQRXList&, QWidget*) override {
    ++*mShown;
    mResult = mOk;
    if (mOk) mSQLSortString = mSort;
  }

private:
  bool mOk;
  QString mSort;
  int* mShown;
};

TEST_P(ListKeys, TheSortCommandTakesTheDialogsSortOrTheConfiguredOne) {
  artists(true);
  EXPECT_TRUE(list->_EditionTrier_Action());  // no dialog installed yet
  ASSERT_FALSE(alerts().isEmpty());
  EXPECT_TRUE(alerts().last().contains(q("This function is not yet implemented."))) << alerts().last().toStdString();
  int shown = 0;
  bool ok = false;
  QString sort;
  CCQRXList::setSortDialogFactory([&] { return std::make_unique<ScriptedSortDialog>(ok, sort, &shown); });
  bar().setValue(10);
  list->_EditionTrier_Action();  // cancelled: nothing changes
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(list->mSortClause, q("UPPER(artist.name) asc"));
  EXPECT_EQ(bar().value(), 10);
  ok = true;
  sort = q("artist.name desc");
  list->_EditionTrier_Action();
  EXPECT_EQ(list->mSortClause, q("artist.name desc"));
  EXPECT_EQ(bar().value(), 0);
  EXPECT_EQ(grid().Cell(0, 1), q("O'Brien 07"));
  sort.clear();  // an empty sort restores the configured one
  list->_EditionTrier_Action();
  EXPECT_EQ(list->mSortClause, q("UPPER(artist.name) asc"));
  EXPECT_EQ(grid().Cell(0, 1), q("Artist 00"));
  CCQRXList::setSortDialogFactory(nullptr);
}

// The heading's indicator follows the list's order: on the column whose
// click sorted it, in that direction, and on no column once the list is
// sorted otherwise (the Sort window) or when a heading sorts nothing (a
// blob) or is refused.
TEST_P(ListKeys, TheHeadingShowsASortOnlyWhileTheListIsSortedByIt) {
  CCQRXList& l = makeList(q("album"), q("album.albumid,album.title,album.cover"), q("album.albumid asc"));
  l.RedrawListbox(true, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QHeaderView& header = *grid().horizontalHeader();
  const auto shown = [&] {
    const qint64 section = header.isSortIndicatorShown() ? header.sortIndicatorSection() : -1;
    EXPECT_EQ(section, grid().SortedColumn());
    return section;
  };
  EXPECT_EQ(shown(), -1);  // a configured sort is no heading's
  clickHeading(1);
  EXPECT_EQ(l.mSortClause, q("UPPER(album.title) asc"));
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(header.sortIndicatorOrder(), Qt::AscendingOrder);
  clickHeading(2);  // a blob sorts nothing: the title's order stays, and its indicator
  EXPECT_EQ(l.mSortClause, q("UPPER(album.title) asc"));
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(header.sortIndicatorOrder(), Qt::AscendingOrder);

  bool ok = true;
  QString sort = q("album.albumid desc");
  int dialogs = 0;
  CCQRXList::setSortDialogFactory([&] { return std::make_unique<ScriptedSortDialog>(ok, sort, &dialogs); });
  l._EditionTrier_Action();
  EXPECT_EQ(l.mSortClause, q("album.albumid desc"));
  EXPECT_EQ(shown(), -1);
  clickHeading(1);  // no indicator: ascending first
  EXPECT_EQ(l.mSortClause, q("UPPER(album.title) asc"));
  EXPECT_EQ(shown(), 1);
  clickHeading(1);
  EXPECT_EQ(l.mSortClause, q("UPPER(album.title) desc"));
  EXPECT_EQ(header.sortIndicatorOrder(), Qt::DescendingOrder);

  // A sort the database refuses leaves the list's order and its indicator.
  owner.headerAnswer = q("album.nosuchcolumn");
  clickHeading(0);
  owner.headerAnswer.clear();
  EXPECT_EQ(alerts().size(), 1);
  EXPECT_EQ(l.mSortClause, q("UPPER(album.title) desc"));
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(header.sortIndicatorOrder(), Qt::DescendingOrder);

  ok = false;  // cancelled: nothing changes
  l._EditionTrier_Action();
  EXPECT_EQ(shown(), 1);
  ok = true;
  sort.clear();  // the configured sort again
  l._EditionTrier_Action();
  EXPECT_EQ(l.mSortClause, q("album.albumid asc"));
  EXPECT_EQ(shown(), -1);
  CCQRXList::setSortDialogFactory(nullptr);
}

TEST_P(ListKeys, NavigationKeysMoveTheListsOwnScrollBar) {
  artists();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const qint64 R = list->mNumberOfVisibleRows();
  grid().setFocus();
  QTest::keyClick(&grid(), Qt::Key_Down);  // nothing selected: one record down, the first row shown selected
  EXPECT_EQ(bar().value(), 1);
  EXPECT_EQ(grid().ListIndex(), 0);
  EXPECT_EQ(held(), std::vector<qint64>({2}));
  grid().setListIndex(3);  // record at position 4
  EXPECT_TRUE(code(31));   // the next record, at the same place on the screen
  EXPECT_EQ(bar().value(), 2);
  EXPECT_EQ(grid().ListIndex(), 3);
  EXPECT_EQ(held(), std::vector<qint64>({6}));
  EXPECT_TRUE(code(30));
  EXPECT_EQ(bar().value(), 1);
  EXPECT_EQ(grid().ListIndex(), 3);
  EXPECT_TRUE(code(12));
  EXPECT_EQ(bar().value(), 1 + R - 3);
  EXPECT_TRUE(code(11));
  EXPECT_TRUE(code(11));
  EXPECT_EQ(bar().value(), 0);
  grid().setListIndex(0);
  EXPECT_TRUE(code(30));  // at the first record: stays, selects the first row
  EXPECT_EQ(bar().value(), 0);
  EXPECT_EQ(grid().ListIndex(), 0);
  EXPECT_TRUE(code(4));  // end: the last record shown and selected
  EXPECT_EQ(bar().value(), bar().maximum());
  EXPECT_EQ(grid().ListIndex(), grid().RowCount() - 1);
  EXPECT_EQ(grid().Cell(grid().ListIndex(), 1), q("O'Brien 07"));
  EXPECT_TRUE(code(31));  // past the rows shown: still the last one
  EXPECT_EQ(grid().ListIndex(), grid().RowCount() - 1);
  EXPECT_TRUE(code(1));
  EXPECT_EQ(bar().value(), 0);
  EXPECT_FALSE(code(13));  // Return falls to the platform
  keys().held = platform::Command;
  EXPECT_FALSE(code(31));
  keys().held = platform::NoModifier;
}

TEST_P(ListKeys, TypedLettersGatherUntilTheTimerEmptiesThem) {
  artists(true);
  QTimer* timer = list->TimerTypedSearch();
  timer->stop();
  keys().held = platform::Command;  // with a modifier nothing is collected or restarted
  EXPECT_FALSE(key(q("a")));
  EXPECT_FALSE(timer->isActive());
  keys().held = platform::Shift;  // capitals are collected
  EXPECT_TRUE(key(q("A")));
  EXPECT_TRUE(timer->isActive());
  keys().held = platform::NoModifier;
  EXPECT_TRUE(key(q("R")));
  EXPECT_EQ(list->mTypedSearch, q("AR"));
  EXPECT_EQ(held(), std::vector<qint64>({1}));
  EXPECT_FALSE(key(q("é")));
  EXPECT_FALSE(key(q(" ")));
  EXPECT_EQ(list->mTypedSearch, q("AR"));
  timer->setInterval(20);
  timer->start();
  EXPECT_TRUE(QTest::qWaitFor([this] { return list->mTypedSearch.isEmpty(); }, 2000));
  EXPECT_TRUE(key(q("O")));  // a new search: the last record of the sort
  EXPECT_EQ(held(), std::vector<qint64>({8}));
  EXPECT_TRUE(grid().Selected(grid().RowCount() - 1));
}

TEST_P(ListKeys, FindRowsSetsTheSearchTextAndEmptiesTheSelection) {
  CCQRXList& l = makeList(q("artist"), q("artist.name"), q("UPPER(artist.name) asc"));
  l.mCanFind = true;
  l.mWhereClause = q("artist.name like '§§%'");
  l.RedrawListbox(true, false);
  l.mSelectedRowIDs->AddElement(3);
  l.mWhereRowIDClause = q("artist.artistid in (3)");
  l.FindRows(q("O'B"));
  EXPECT_EQ(l.mWhereParameters, q("O''B"));
  EXPECT_TRUE(l.mWhereRowIDClause.isEmpty());
  EXPECT_TRUE(held().empty());
  EXPECT_EQ(l.mActualRecordCount, 1);
  EXPECT_EQ(column(0), QStringList({q("O'Brien 07")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ListKeys, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
