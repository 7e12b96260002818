// Changes of what a list shows that the database refuses, on SQLite and
// PostgreSQL: a search, the Sort… command, a heading click and a row
// restriction each show one alert and put the list back as it was (its
// condition, sort, counts, first page, scroll position and held
// selection), and no later redraw sends the refused query again, however
// often the window is activated. The scripted dialogs stand in for the
// search layer's; every alert's closing activates the list's window again,
// as the real alert does.
#include "HeadingSorts.h"
#include "ListDataFixture.h"

#include <QLabel>

using namespace listtest;

namespace {

class ScriptedFind : public CCQRXListFindDialog {
public:
  explicit ScriptedFind(QString condition, int* applied) : mCondition(std::move(condition)), mApplied(applied) {}
  void show(CCQRXList&, QWidget*) override {
    mResult = true;
    mSQLSearchString = mCondition;
  }
  void searchApplied() override { ++*mApplied; }

private:
  QString mCondition;
  int* mApplied;
};

class ScriptedSort : public CCQRXListSortDialog {
public:
  explicit ScriptedSort(QString sort) : mSort(std::move(sort)) {}
  void show(CCQRXList&, QWidget*) override {
    mResult = true;
    mSQLSortString = mSort;
  }

private:
  QString mSort;
};

class ListRefusals : public ListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    reactivation.watch(*qrxtest::doubles().dialogs);
  }
  void TearDown() override {
    CCQRXList::setFindDialogFactory({});
    CCQRXList::setSortDialogFactory({});
    ListFixture::TearDown();
  }

  // The artists searchable by name, narrowed to "artist" (59 of 60),
  // scrolled down and with two records held.
  CCQRXList& searchedArtists() {
    CCQRXList& l = makeList(q("artist"), q("artist.artistid,artist.name"), q("UPPER(artist.name) asc"),
                            [](CCQRXList& l) {
                              l.mCanFind = true;
                              l.mWhereClause = q("upper(artist.name) like upper('%§§%')");
                            });
    l.RedrawListbox(true, false);
    l.FindRows(q("artist"));
    bar().setValue(12);
    l.mSelectedRowIDs->AddElements(std::vector<qint64>{14, 30});
    l.mSelectedOffsets->AddElements(std::vector<qint64>{12, 28});
    l.RedrawSelection();
    return l;
  }

  void activate() { listtest::WindowReactivation::activate(*list); }
  void activateAfterAlerts() { reactivation.replay(*list); }

  // What the user sees of the list and what its next query is built from.
  QStringList shown() {
    QStringList selected;
    for (qint64 r = 0; r < grid().RowCount(); ++r)
      if (grid().Selected(r)) selected << grid().Cell(r, 1);
    return {q("where: ") + list->mWhereClause + u'|' + list->mWhereParameters,
            q("restriction: ") + list->mWhereRowIDClause,
            q("sort: ") + list->mSortClause,
            q("infos: ") + list->InfosText()->text(),
            q("first row: ") + QString::number(bar().value()),
            q("page: ") + column(1).join(u','),
            q("held: ") + list->mSelectedRowIDs->ToString() + u'/' + list->mSelectedOffsets->ToString(),
            q("selected: ") + selected.join(u',')};
  }

  listtest::WindowReactivation reactivation;
};

}  // namespace

TEST_P(ListRefusals, ARefusedSearchAlertsOnceAndTheListComesBackAsItWas) {
  searchedArtists();
  const QStringList before = shown();
  ASSERT_EQ(list->mActualRecordCount, 59);
  int applied = 0;
  QString condition = q("(UPPER(nowhere.name) LIKE '%X%')");
  CCQRXList::setFindDialogFactory(
      [&](const QString&, bool) { return std::make_unique<ScriptedFind>(condition, &applied); });
  owner.events.clear();

  EXPECT_TRUE(list->_EditionChercher_Action());
  activateAfterAlerts();
  ASSERT_EQ(alerts().size(), 1) << alerts().join(q(" | ")).toStdString();
  EXPECT_TRUE(alerts().at(0).startsWith(q("Database Error: "))) << alerts().at(0).toStdString();
  EXPECT_TRUE(alerts().at(0).contains(q("nowhere"))) << alerts().at(0).toStdString();
  EXPECT_EQ(shown(), before);
  EXPECT_FALSE(list->mWhereClauseIsComposed);
  EXPECT_EQ(applied, 0);  // the dialog keeps nothing among its recent searches
  EXPECT_FALSE(owner.events.contains(q("changeRecords SELECTION")));

  // Later redraws send the former queries only.
  activate();
  activate();
  EXPECT_EQ(alerts().size(), 1);
  EXPECT_FALSE(list->mLastSQLSearchString.contains(q("nowhere")));

  // The next search works.
  condition = q("(artist.artistid <= 3)");
  EXPECT_TRUE(list->_EditionChercher_Action());
  EXPECT_EQ(list->mActualRecordCount, 3);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(owner.events.count(q("changeRecords SELECTION")), 1);
  EXPECT_EQ(alerts().size(), 1);
}

TEST_P(ListRefusals, RefusedSortsAndRestrictionsComeBackTheSameWay) {
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"the Sort… command",
       [this] {
         CCQRXList::setSortDialogFactory([] { return std::make_unique<ScriptedSort>(q("nowhere.name desc")); });
         EXPECT_TRUE(list->_EditionTrier_Action());
       }},
      {"a heading whose owner names a field the query lacks",
       [this] {
         owner.headerAnswer = q("nowhere.name");
         clickHeading(grid(), 1);
       }},
      {"a row restriction", [this] { list->RestrictRows(q("artist.artistid IN (SELECT nowhere FROM artist)")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    delete list;
    list = nullptr;
    owner.headerAnswer.clear();
    qrxtest::doubles().dialogs->messages.clear();
    searchedArtists();
    clickHeading(grid(), 0);  // a heading sort that holds: its indicator stays shown
    ASSERT_EQ(grid().SortedColumn(), 0);
    bar().setValue(12);
    list->RedrawSelection();
    const QStringList before = shown();

    c.change();
    activateAfterAlerts();
    ASSERT_EQ(alerts().size(), 1) << alerts().join(q(" | ")).toStdString();
    EXPECT_TRUE(alerts().at(0).startsWith(q("Database Error: "))) << alerts().at(0).toStdString();
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(grid().SortedColumn(), 0);
    EXPECT_EQ(grid().ColumnSortDirection(), Qt::AscendingOrder);

    activate();
    EXPECT_EQ(alerts().size(), 1);
    // The list still takes the next change.
    list->RestrictRows(q("artist.artistid IN (2,3)"));
    EXPECT_EQ(list->mActualRecordCount, 2);
    EXPECT_EQ(alerts().size(), 1);
  }
}

// A redraw that fails without any change (here a column the table lost) is
// shown once, not at every activation; once a page is read again, a new
// failure is shown again.
TEST_P(ListRefusals, ARedrawRefusedOutsideAChangeIsShownOnce) {
  artists();
  const QString columns = list->mColumnFields;
  list->mColumnFields = q("artist.artistid,artist.gone");
  list->RedrawListbox(false, false);
  activateAfterAlerts();
  activate();
  activate();
  ASSERT_EQ(alerts().size(), 1) << alerts().join(q(" | ")).toStdString();
  EXPECT_TRUE(alerts().at(0).contains(q("gone"))) << alerts().at(0).toStdString();
  EXPECT_EQ(grid().RowCount(), 0);

  list->mColumnFields = columns;
  activate();
  EXPECT_GT(grid().RowCount(), 0);
  list->mColumnFields = q("artist.artistid,artist.gone");
  activate();
  activateAfterAlerts();
  EXPECT_EQ(alerts().size(), 2);
}

// A table renamed on the server after the model was read: the list's
// first redraw counts and reads a page, and both are refused for the one
// reason. One failure, one alert, whether the list counts with a query
// (it searches) or takes the table's held count.
TEST_P(ListRefusals, ATableGoneFromTheServerIsAlertedOnceWhenTheListOpens) {
  ASSERT_TRUE(scratch.exec(q("ALTER TABLE playlist RENAME TO playlist_before")));
  for (const bool canFind : {true, false}) {
    SCOPED_TRACE(canFind ? "searching list" : "held count");
    qrxtest::doubles().dialogs->messages.clear();
    delete list;
    list = nullptr;
    makeList(q("playlist"), q("playlist.playlistid,playlist.name"), QString(),
             [canFind](CCQRXList& l) { l.mCanFind = canFind; });
    list->RedrawListbox(true, false);
    activateAfterAlerts();
    activate();
    ASSERT_EQ(alerts().size(), 1) << alerts().join(q(" | ")).toStdString();
    EXPECT_TRUE(alerts().at(0).startsWith(q("Database Error: "))) << alerts().at(0).toStdString();
    EXPECT_EQ(grid().RowCount(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ListRefusals, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
