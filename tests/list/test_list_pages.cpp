// Opening page windows from a list (call order per window, selection order,
// an open window brought forward, N-N son records, held son pages of an
// unsaved father, the default-window keys, the owner's take-over) and the
// binding hooks (data change, search field, switch-to).
#include "ListDataFixture.h"

#include "records/PageWindowFunctions.h"

using namespace listtest;

namespace {

// A page window as the list sees it: every call goes into a shared log.
class RecordingPage : public QWidget, public QRXPageWindowInterface {
public:
  // Keeps a reference to the caller's log, so that list must outlive the page. Pages from
  // different calls share one log, which makes the order of calls across windows visible as well
  // as the order within one.
  RecordingPage(QStringList& log, QString table, qint64 rowID) : mLog(log), mTable(std::move(table)), mRowID(rowID) {}
  QString pageTableName() const override { return mTable; }
  qint64 pageRowID() const override { return mRowID; }
  void setReturnRowIDControl(QRXBoundControlInterface* control) override {
    note(q("setReturnRowIDControl ") + (control ? q("control") : q("none")));
  }
  void BeforeEditing() override { note(q("BeforeEditing")); }
  void CallWindowbeforeediting() override { note(q("CallWindowbeforeediting")); }
  // Nothing appears on screen; a logged "show" is what the tests take as the window being opened
  // or brought forward.
  void showPageWindow() override { note(q("show")); }
  void setPageDatabase(const QRXDatabasePtr& database) override {
    mDatabase = database;
    note(q("setPageDatabase"));
  }
  void setFatherList(QWidget* list) override {
    mFather = list;
    note(q("setFatherList"));
  }
  // The log gets just the row ID, while the shared pointer is kept, so a test can later check the
  // count, the cursor and whether two windows hold the same object.
  void SetSelection(const std::shared_ptr<QRXSelection>& selection, qint64 rowID) override {
    mSelection = selection;
    note(q("SetSelection %1").arg(rowID));
  }
  void PreSetQRXControl(const QString& reference, const QString& value) override {
    note(q("PreSetQRXControl ") + reference + u'=' + value);
  }
  void StoreForcedRowID(const QString& reference, const QString& value) override {
    note(q("StoreForcedRowID ") + reference + u'=' + value);
  }
  bool HasOpenedQRXPageWindows() override { return false; }
  QString GetFieldValue(const QString& reference) override { return reference; }
  void QRXControlJustLostFocus(const QString&) override {}
  bool SaveChanges(const QString&, const QString&) override { return false; }

  QRXDatabasePtr mDatabase;
  QWidget* mFather = nullptr;
  std::shared_ptr<QRXSelection> mSelection;

private:
  // Each entry starts with table and row ID, as in "album 5 show". Filtering on "album 5 " with
  // its trailing space therefore picks out one record's calls and would not match album 50.
  void note(const QString& text) { mLog << mTable + u' ' + QString::number(mRowID) + u' ' + text; }
  QStringList& mLog;
  QString mTable;
  qint64 mRowID;
};

// Replaces the page window services with recording ones. A list under test asks newPageWindow for
// a window and openPageWindows for those already there; both work on the same pages vector, so a
// page a test puts there itself counts as an open window.
class ListPages : public ListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    auto& services = QRXDatabaseModule::pageWindowServices();
    // The request is noted before makeWindows is looked at, so a refused request still shows in
    // factoryCalls. The null return stands for a factory that has no window for the table.
    services.newPageWindow = [this](const QRXDatabasePtr&, const QString& table, qint64 rowID, bool useDefault,
                                    const QString& text) -> QRXPageWindowInterface* {
      // Gives for example "album 5 chosen Disc": table, row ID, which kind of window was asked
      // for, and the text passed along. With an empty text the entry ends in a space.
      factoryCalls << q("%1 %2 %3 %4").arg(table).arg(rowID).arg(useDefault ? q("default") : q("chosen"), text);
      if (!makeWindows) return nullptr;
      auto* page = new RecordingPage(log, table, rowID);
      // The vector holds guarded pointers: a deleted page turns null but keeps its slot, so the
      // indexes of the later pages do not shift.
      pages.emplace_back(page);
      return page;
    };
    // Returns the living pages in the order they were added, skipping the null slots of deleted
    // ones.
    services.openPageWindows = [this] {
      std::vector<QRXPageWindowInterface*> open;
      for (const QPointer<RecordingPage>& page : pages)
        if (page) open.push_back(page.data());
      return open;
    };
  }
  // The services go first because their lambdas capture this fixture. The pages are then deleted
  // while the log they refer to still exists; deleting a slot that is already null does nothing.
  void TearDown() override {
    QRXDatabaseModule::pageWindowServices() = {};
    for (const QPointer<RecordingPage>& page : pages) delete page.data();
    ListFixture::TearDown();
  }
  // Clicks the first column of a zero-based row. The held keys are set twice, in the platform
  // double and in the Qt event, so both sources agree, and they are released afterwards. Moving
  // the fake clock on by two seconds keeps successive clicks apart in time.
  void click(qint64 row, unsigned held = platform::NoModifier) {
    keys().held = held;
    Qt::KeyboardModifiers modifiers;
    if (held & platform::Command) modifiers |= Qt::ControlModifier;
    qrxtest::doubles().clock->advanceMs(2000);
    // visualRect answers in viewport coordinates, hence the click on the viewport. It needs a
    // laid-out grid, which is why the tests wait for the window to be exposed first.
    const QRect cell = grid().visualRect(grid().gridModel().index(static_cast<int>(row), 0));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, modifiers, cell.center());
    keys().held = platform::NoModifier;
  }
  // Null both for an index past the end and for a page that has been deleted.
  RecordingPage* page(size_t i) { return i < pages.size() ? pages[i].data() : nullptr; }

  QStringList log;
  QStringList factoryCalls;
  bool makeWindows = true;
  std::vector<QPointer<RecordingPage>> pages;
};

// The owner that records the opening events.
class OpeningOwner : public RecordingListOwner {
public:
  bool takeOver = false;
  bool dataAnswer = false;
  // Left unset it answers false, the same as an owner that declines the switch.
  std::optional<bool> switchAnswer;
  // Answering true tells the list that the owner deals with the opening itself, and the list then
  // does not turn to the factory.
  bool HandleOpenPageWindow(CCQRXList&, qint64 index, const QString& table, qint64 rowID) override {
    events << q("HandleOpenPageWindow %1 %2 %3").arg(index).arg(table).arg(rowID);
    return takeOver;
  }
  void WindowBeforeEditing(CCQRXList&) override { events << q("WindowBeforeEditing"); }
  bool dataChanged(CCQRXList&) override {
    events << q("dataChanged");
    return dataAnswer;
  }
  bool specificSwitchTo(CCQRXList&, const QString& table, const QRXSelectionPtr& rows) override {
    events << q("specificSwitchTo %1 %2").arg(table).arg(rows ? rows->ToString() : q("none"));
    return switchAnswer.value_or(false);
  }
};

TEST_P(ListPages, ModifyRecordOpensEverySelectedRecordInSelectionOrderWithItsOwnCopyOfTheList) {
  CCQRXList& l = makeList(q("album"), q("album.albumid,album.title"), q("album.albumid asc"));
  l.mDefautPageWindow = false;
  l.mAlternateTableName = q("Disc");
  l.RedrawListbox(true, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // In ID order the zero-based rows 4, 1 and 2 are albums 5, 2 and 3. The plain click starts the
  // selection and the Command clicks add to it, so the expected order 5, 2, 3 is that of the
  // clicks, not of the rows.
  click(4);
  click(1, platform::Command);
  click(2, platform::Command);
  l.hasFocus = true;
  EXPECT_TRUE(l._EditionModifyRecord_Action());

  EXPECT_EQ(factoryCalls, QStringList({q("album 5 chosen Disc"), q("album 2 chosen Disc"), q("album 3 chosen Disc")}));
  const QStringList firstWindow = log.filter(q("album 5 "));
  EXPECT_EQ(firstWindow, QStringList({q("album 5 setPageDatabase"), q("album 5 setReturnRowIDControl none"),
                                      q("album 5 SetSelection 5"), q("album 5 setFatherList"),
                                      q("album 5 BeforeEditing"), q("album 5 StoreForcedRowID album.albumid=5"),
                                      q("album 5 CallWindowbeforeediting"), q("album 5 show")}));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(page(0)->mSelection, page(1)->mSelection);  // each window its own copy
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(page(i)->mDatabase, l.mDatabase);
    EXPECT_EQ(page(i)->mFather, &l);
    // The count is that of the whole list, 90 albums, not of the three selected rows: a window can
    // move through every record of the list.
    EXPECT_EQ(page(i)->mSelection->Count(), 90);
    EXPECT_EQ(page(i)->mSelection->Current(), page(i)->pageRowID());  // the cursor on the opened record
  }
  // The lazily filled form: the whole list is not read to open three records.
  EXPECT_TRUE(page(0)->mSelection->isSQLBasedSelection);
  // Checked after Count() has answered 90 above, so counting must not fetch all the row IDs
  // either.
  EXPECT_FALSE(page(0)->mSelection->mAllRowIDsHaveBeenFetched);
  // The third window stands on album 3, the last one clicked. Moving on to album 4 shows that its
  // selection follows the list's order and not the click order.
  page(2)->mSelection->MoveNext();
  EXPECT_EQ(page(2)->mSelection->Current(), 4);
}

TEST_P(ListPages, AnOpenWindowOfTheRecordComesForwardInAnyCase) {
  CCQRXList& l = makeList(q("album"), q("album.albumid,album.title"), q("album.albumid asc"));
  l.RedrawListbox(true, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Put straight into the vector, these two count as windows opened earlier. Their table names
  // differ from the list's "album" in case alone, and both are expected to come forward.
  pages.emplace_back(new RecordingPage(log, q("ALBUM"), 1));
  pages.emplace_back(new RecordingPage(log, q("Album"), 1));
  click(0);
  l.hasFocus = true;
  l.inListbox_DoubleClick(grid(), 0);
  EXPECT_TRUE(factoryCalls.isEmpty());
  EXPECT_EQ(log, QStringList({q("ALBUM 1 show"), q("Album 1 show")}));
  // A list on no tab or page panel is the list the commands act on, with
  // the focus or without.
  l.hasFocus = false;
  log.clear();
  l.inListbox_DoubleClick(grid(), 0);
  EXPECT_EQ(log, QStringList({q("ALBUM 1 show"), q("Album 1 show")}));
}

// Goes through the conditions one at a time, putting each back before the next, so that each empty
// result has a single cause.
TEST_P(ListPages, NothingOpensWithoutEditRightsSelectionOrWhenTheOwnerTakesOver) {
  OpeningOwner opening;
  CCQRXList& l = makeList(q("album"), q("album.albumid,album.title"), q("album.albumid asc"));
  l.setListOwner(&opening);
  l.RedrawListbox(true, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  l.hasFocus = true;
  // The action answers true in every case here, even with nothing opened, so its result cannot be
  // used to tell whether a window came up.
  EXPECT_TRUE(l._EditionModifyRecord_Action());  // no selection
  click(0);
  l.mCanEditRecord = false;
  EXPECT_TRUE(l._EditionModifyRecord_Action());
  EXPECT_TRUE(factoryCalls.isEmpty());
  l.mCanEditRecord = true;
  opening.takeOver = true;
  EXPECT_TRUE(l._EditionModifyRecord_Action());
  EXPECT_TRUE(factoryCalls.isEmpty());
  // The owner is asked before any window is requested: it has its event while factoryCalls is
  // still empty.
  EXPECT_TRUE(opening.events.contains(q("HandleOpenPageWindow 1 album 1")));
  opening.takeOver = false;
  makeWindows = false;  // the factory has no window: nothing, no message
  EXPECT_EQ(l.OpenPageWindow(1, q("album"), 1), nullptr);
  EXPECT_TRUE(alerts().isEmpty());
  l.hasFocus = false;
  EXPECT_TRUE(l._EditionModifyRecord_Action());  // on no panel: the focus does not matter
  // The local owner is destroyed when the test ends, before the fixture takes the list down, so
  // the list is handed back to the fixture's owner.
  l.setListOwner(&owner);
}

// In a list without a father the flag decides; in an included list the flag is ignored and the
// window is "chosen". Option and Command together give the default window in both, while Option
// alone changes nothing.
TEST_P(ListPages, OptionAndCommandAskForTheDefaultWindow) {
  struct Case {
    bool included;
    bool defaultFlag;
    unsigned held;
    const char* expected;
  };
  const Case cases[] = {
      {false, true, platform::NoModifier, "default"},
      {false, false, platform::NoModifier, "chosen"},
      {false, false, platform::Option | platform::Command, "default"},
      {false, false, platform::Option, "chosen"},
      {true, true, platform::NoModifier, "chosen"},
      {true, true, platform::Option | platform::Command, "default"},
  };
  CCQRXList& l = makeList(q("album"), q("album.albumid,album.title"), q("album.albumid asc"));
  for (const Case& c : cases) {
    // A father field name is what makes the list an included one here; an empty string makes it
    // stand alone again for the cases without.
    l.mFatherFieldName = c.included ? q("artist.artistid") : QString();
    l.mFatherValue = q("1");
    l.mDefautPageWindow = c.defaultFlag;
    keys().held = c.held;
    factoryCalls.clear();
    l.OpenPageWindow(1, q("album"), 0);
    keys().held = platform::NoModifier;
    ASSERT_EQ(factoryCalls.size(), 1);
    EXPECT_TRUE(factoryCalls[0].contains(q(c.expected))) << factoryCalls[0].toStdString();
    // Without this, openPageWindows would report the earlier case's window for the same table and
    // row ID, and the next case might not reach the factory.
    for (const QPointer<RecordingPage>& p : pages) delete p.data();
  }
}

// The list shows link rows, but its son row tag names the album table, so opening a row must lead
// to the album it links to and not to the playlist_track record.
TEST_P(ListPages, AnNNListOpensTheSonRecord) {
  CCQRXList& l = makeList(q("playlist_track"), q("playlist_track.id,playlist_track.albumid"),
                          q("playlist_track.id asc"), [](CCQRXList& list) {
                            list.mFatherFieldName = q("playlist.playlistid");
                            list.mSonFieldName = q("playlist_track.playlistid");
                            list.mSonRowtagTableAndField = q("album.albumid");
                            list.mFatherValue = q("1");
                          });
  ASSERT_TRUE(l.isLinkedNN());
  l.RedrawListbox(true, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The link's own ID is 2 and its album's is 3. As the two differ, the checks below can tell the
  // opened record from the row the cursor stands on.
  click(1);  // the link row to album 3
  l.hasFocus = true;
  l.OpenSelectedRecordsPageWindow();
  ASSERT_EQ(factoryCalls.size(), 1);
  EXPECT_TRUE(factoryCalls[0].startsWith(q("album 3 "))) << factoryCalls[0].toStdString();
  // The new window is told its father through the list's son field and father value, here playlist
  // 1.
  EXPECT_TRUE(log.contains(q("album 3 PreSetQRXControl playlist_track.playlistid=1")));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(page(0)->mSelection->Current(), 2);  // the cursor on the selected link row
  // The father has a value, so the window is not held by the list as the son pages of an unsaved
  // father are.
  EXPECT_FALSE(l.HasOpenedQRXPages());
}

TEST_P(ListPages, SonPagesOfAnUnsavedFatherAreHeldShownAgainAndDroppedOnceClosedOrStored) {
  CCQRXList& l = makeList(q("album"), q("album.albumid,album.title"), q("album.albumid asc"), [](CCQRXList& list) {
    list.mFatherFieldName = q("artist.artistid");
    list.mSonFieldName = q("album.artistid");
    list.mSonRowtagTableAndField = q("album.albumid");
    list.mFatherValue = QString();
  });
  l.OpenPageWindow(1, q("album"), 0);
  l.OpenPageWindow(1, q("album"), 0);  // a second new-record page: no reuse while pages are held
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(l.HasOpenedQRXPages());
  EXPECT_EQ(l.openedQRXPagesCount(), 2);
  // With no father value yet there is nothing to preset, and a row ID of 0 gives no ID to force.
  EXPECT_TRUE(log.filter(q("PreSetQRXControl")).isEmpty());
  EXPECT_TRUE(log.filter(q("StoreForcedRowID")).isEmpty());

  // Held pages all have row ID 0, so the offset is what picks one: offset 1 is the second page
  // opened.
  l.mSelectedOffsets->AddElement(1);
  l.mSelectedRowIDs->AddElement(0);
  log.clear();
  l.OpenSelectedRecordsPageWindow();
  EXPECT_EQ(log, QStringList({q("album 0 show")}));
  EXPECT_EQ(pages.size(), 2u);  // shown again, none made

  // The list's count falls from 2 to 1 by the deletion alone. In the fixture's vector the
  // remaining page is still at index 1, although it is now row 0 of the list.
  delete page(0);  // closed: the other page is now the first row
  EXPECT_EQ(l.openedQRXPagesCount(), 1);
  l.forgetOpenedPage(page(1));  // its record was stored
  EXPECT_FALSE(l.HasOpenedQRXPages());
}

TEST_P(ListPages, PageCallsReachTheOwner) {
  OpeningOwner opening;
  CCQRXList& l = makeList(q("album"), q("album.albumid"));
  l.setListOwner(&opening);
  l.CallWindowbeforeediting();
  EXPECT_EQ(opening.events.last(), q("WindowBeforeEditing"));
  l.setListOwner(&owner);
}

// The rows are inserted behind the list's back, so its count can change just through
// dataChanged(). It stays at 60 when the owner answers true, becomes 61 when the owner answers
// false, and 62 with no owner at all.
TEST_P(ListPages, DataChangedRecountsUnlessTheOwnerRefreshes) {
  OpeningOwner opening;
  CCQRXList& l = makeList(q("artist"), q("artist.artistid,artist.name"));
  l.mCanFind = true;  // counted by a query, not by the table's held count
  l.RedrawListbox(true, false);
  l.setListOwner(&opening);
  ASSERT_TRUE(scratch.exec(q("INSERT INTO artist (name) VALUES ('New one')")));
  opening.dataAnswer = true;
  l.dataChanged();
  EXPECT_EQ(l.mActualRecordCount, 60);  // the owner took it over
  opening.dataAnswer = false;
  l.dataChanged();
  EXPECT_EQ(l.mActualRecordCount, 61);
  l.setListOwner(nullptr);
  ASSERT_TRUE(scratch.exec(q("INSERT INTO artist (name) VALUES ('Another')")));
  l.dataChanged();  // no handler
  EXPECT_EQ(l.mActualRecordCount, 62);
  l.setListOwner(&owner);
}

TEST_P(ListPages, SwitchToAndTheSearchField) {
  OpeningOwner opening;
  CCQRXList& l = makeList(q("artist"), q("artist.artistid,artist.name"));
  const auto rows = std::make_shared<QRXSelection>(q("artist"), std::vector<qint64>{1, 2}, 1);
  EXPECT_FALSE(l.DoSpecificSwitchTo(q("album"), rows));  // no handler
  l.setListOwner(&opening);
  opening.switchAnswer = true;
  EXPECT_TRUE(l.DoSpecificSwitchTo(q("album"), rows));
  EXPECT_EQ(opening.events.last(), q("specificSwitchTo album 1,2"));
  l.setListOwner(&owner);

  EXPECT_FALSE(l.hasAssociatedSearchField());
  auto* field = new QWidget(&window);
  l.SetAssociatedSearchField(field);
  EXPECT_TRUE(l.hasAssociatedSearchField());
  l.SetAssociatedSearchField(nullptr);
  EXPECT_FALSE(l.hasAssociatedSearchField());
  // Tied again first, so that the deletion, not the earlier null, is what unties it.
  l.SetAssociatedSearchField(field);
  delete field;  // a field that goes away unties itself
  EXPECT_FALSE(l.hasAssociatedSearchField());
}

// Runs each test of the suite once per engine, so the expected values must hold on both.
INSTANTIATE_TEST_SUITE_P(Engines, ListPages, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
