// Adding records from a record list, on SQLite and PostgreSQL, the rows
// read back on a connection of their own: the edit modes with and without
// Option, the father page stored first, the new row edited in place, the
// owner's default values, adding after the current row of a list in manual
// order (renumbered in one transaction, which a failure rolls back), and
// the write right.
#include "CellEditingSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>

using namespace listtest;

namespace {

// A record page whose record is stored by its save: a new artist.
class StoringPage : public FakePageWindow {
public:
  // The scratch database is held by reference and must outlive the page; the save writes through
  // its connection, not through the list's.
  explicit StoringPage(recordstest::ScratchDatabase& scratch) : mScratch(scratch) {}
  // Stays 0 until a save has stored an artist, so 0 tells the list that the page has no record
  // yet.
  qint64 rowID = 0;
  // False gives a page whose save answers true and yet leaves rowID at 0.
  bool storesRecord = true;
  qint64 pageRowID() const override { return rowID; }
  // The base call notes the save and gives the test's answer. Only a save answered with true goes
  // on to insert an artist, whose id, the highest in the table, becomes the page's row ID.
  bool SaveChanges(const QString& fatherField, const QString& fatherValue) override {
    const bool saved = FakePageWindow::SaveChanges(fatherField, fatherValue);
    if (saved && storesRecord && mScratch.exec(q("insert into artist (name) values ('Saved')"))) {
      const RecordSetPtr id = mScratch.query(q("select max(artistid) from artist"));
      rowID = id ? id->IdxField(1).IntegerValue() : 0;
    }
    return saved;
  }

private:
  recordstest::ScratchDatabase& mScratch;
};

// The helpers build a list of artists without manual order and an included list of albums with
// one, and work out the orders a renumbering should leave. Expected values come from renumbered,
// actual ones from ordersOf, so a test compares two maps keyed by album id.
class Adding : public CellListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
  }

  // The artists, newest first, the name editable.
  CCQRXList& artists(const QString& editable = q("F,T")) {
    // Descending ids put a new artist, which gets the highest id, on the first row, where the
    // tests look for it.
    CCQRXList& l = makeList(q("artist"), q("artist.artistid,artist.name"), q("artist.artistid desc"),
                            [&](CCQRXList& l) { l.mEditableColumns = editable; });
    cells.defaults = {{q("name"), q("New")}};
    return drawn(l);
  }
  // The albums of an artist, an included list in manual order.
  CCQRXList& albumsOf(const QString& father, const std::function<void(CCQRXList&)>& configure = {}) {
    CCQRXList& l = makeList(q("album"), q("album.albumid,album.title"), QString(), [&](CCQRXList& l) {
      l.mFatherFieldName = q("artist.artistid");
      l.mSonFieldName = q("album.artistid");
      l.mSonRowtagTableAndField = q("album.albumid");
      l.mEditableColumns = q("F,T");
      if (configure) configure(l);
    });
    // The father value is set before the list is first drawn. An empty one stands for a father
    // page that has no record yet.
    l.SetFatherValue(father);
    cells.defaults = {{q("title"), q("New album")}};
    return drawn(l);
  }
  // "id:order" of every album of the artist, NULL as "-", by id.
  std::map<qint64, QString> ordersOf(qint64 artist) {
    std::map<qint64, QString> orders;
    const RecordSetPtr rows = scratch.query(q("select albumid,__list_order from album where artistid=%1").arg(artist));
    // A failed query gives an empty map, which can't match what renumbered returns, since that
    // holds at least the new record.
    if (!rows) return orders;
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
      orders[rows->IdxField(1).IntegerValue()] = rows->IdxField(2).IsNull() ? q("-") : rows->IdxField(2).StringValue();
    return orders;
  }
  // The orders that renumbering the ids shown with a gap after position
  // current gives, and the new record's.
  static std::map<qint64, QString> renumbered(const std::vector<qint64>& shown, qint64 current, qint64 newID) {
    // Positions count from 0 and orders from 1. For ids 10, 11, 12 and current 0, id 10 gets 1,
    // the new record 2, and 11 and 12 get 3 and 4. With current 2 the three get 1, 2, 3 and the
    // new record 4. With current -1 they still get 1, 2, 3, but the new record has no order.
    std::map<qint64, QString> orders;
    const bool gap = current >= 0 && current < qint64(shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
      orders[shown[i]] = QString::number(qint64(i) + (gap && qint64(i) > current ? 2 : 1));
    orders[newID] = gap ? QString::number(current + 2) : q("-");
    return orders;
  }
  // Artist ids run from 1 without holes in these tests, so the count is also the highest id, and
  // count + 1 is the id the next insert gets.
  qint64 artistCount() { return scratch.count(q("artist")); }
};

TEST_P(Adding, EachEditModeWithAndWithoutOption) {
  enum Outcome { Page, Row, Refused, Nothing };
  struct Case {
    qint64 mode;
    bool option;
    Outcome outcome;
  };
  // Option swaps page and row in modes 0 and 1 and changes nothing in the others. Mode 4 refuses
  // with an alert, while the values 9 and -1 do nothing and raise none.
  const std::vector<Case> cases{{0, false, Page},    {0, true, Row},     {1, false, Row},     {1, true, Page},
                                {2, false, Row},     {2, true, Row},     {3, false, Page},    {3, true, Page},
                                {4, false, Refused}, {4, true, Refused}, {9, false, Nothing}, {-1, true, Nothing}};
  artists();
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.mode) + (c.option ? " with Option" : "");
    list->mEditionMode = c.mode;
    keys().held = c.option ? platform::Option : platform::NoModifier;
    cells.opened.clear();
    qrxtest::doubles().dialogs->messages.clear();
    // Counted anew in each pass, because the rows added by earlier cases stay in the table.
    const qint64 before = artistCount();
    list->DoAddRecord();
    EXPECT_EQ(cells.opened, c.outcome == Page ? QStringList({q("1 artist 0")}) : QStringList()) << name;
    EXPECT_EQ(artistCount(), before + (c.outcome == Row ? 1 : 0)) << name;
    EXPECT_EQ(alerts(), c.outcome == Refused ? QStringList({CCQRXList::kEditionIsNotAllowedHere()}) : QStringList())
        << name;
    if (c.outcome == Row) {
      // The new record is the first row shown, its name cell in editing.
      EXPECT_EQ(rowTag(0), before + 1) << name;
      EXPECT_EQ(grid().Cell(0, 1), q("New")) << name;
      EXPECT_EQ(editing(), Utilitaires::CellCoordinates(0, 1)) << name;
      // The editor is closed before the next case, which works on the same list.
      endEditing();
    }
  }
  // The last case leaves Option held.
  keys().held = platform::NoModifier;
}

TEST_P(Adding, AnUnsavedFatherPageIsStoredFirstAndItsKeyGoesInTheSonColumn) {
  StoringPage page(scratch);
  albumsOf(QString(), [](CCQRXList& l) { l.mEditionMode = CCQRXList::InListOnly; });
  list->SetParent(&page);
  list->DoAddRecord();
  ASSERT_GT(page.rowID, 0);
  // Father field and father value both reach the page empty, so only the joining "=" is noted.
  EXPECT_EQ(page.saves, QStringList({q("=")}));
  EXPECT_EQ(list->mFatherValue, QString::number(page.rowID));
  EXPECT_EQ(scratch.count(q("album"), q("artistid=%1 and title='New album'").arg(page.rowID)), 1);
  EXPECT_EQ(cells.eventsStartingWith(q("AddRecordDefaultValues")).size(), 1);
  endEditing();

  // A page that cannot be saved, or whose save stores no record: nothing.
  const qint64 albums = scratch.count(q("album"));
  // With false the save itself is refused; with true it succeeds but the page's row ID remains 0.
  // The list must check both before it inserts an album.
  for (const bool answer : {false, true}) {
    StoringPage failing(scratch);
    failing.saveAnswer = answer;
    failing.storesRecord = false;
    list->SetParent(&failing);
    // The first part left the stored page's id here; it is emptied so that the list has to turn to
    // the page again.
    list->SetFatherValue(QString());
    list->DoAddRecord();
    EXPECT_EQ(failing.saves.size(), 1);
  }
  EXPECT_EQ(scratch.count(q("album")), albums);
}

TEST_P(Adding, TheNewRowIsEditedOnlyWhenShownAndEditable) {
  artists();
  list->EditRowIDinListMode(rowTag(2));
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(2, 1));
  endEditing();
  // Neither 0 nor -1 is the id of an artist, so no row can match them.
  for (const qint64 rowID : {qint64(1), qint64(0), qint64(-1)}) {  // artist 1 sorts off the page
    list->EditRowIDinListMode(rowID);
    EXPECT_FALSE(grid().isEditingCell()) << rowID;
  }
  // The editable columns are set while a list is being made, so a second list replaces the first.
  delete list;
  list = nullptr;
  artists(q("F,NM"));  // "NM" alone: no column for keyboard editing
  list->EditRowIDinListMode(rowTag(0));
  EXPECT_FALSE(grid().isEditingCell());
  // A list without editable columns still inserts.
  list->mEditionMode = CCQRXList::InListOnly;
  const qint64 before = artistCount();
  list->DoAddRecord();
  EXPECT_EQ(artistCount(), before + 1);
  EXPECT_FALSE(grid().isEditingCell());
}

TEST_P(Adding, AfterTheCurrentRowTheListIsRenumberedWithAGap) {
  albumsOf(q("1"));
  ASSERT_TRUE(list->HasListOrders());
  ASSERT_EQ(list->mActualRecordCount, 31);
  struct Case {
    const char* name;
    qint64 scroll;
    qint64 selectedRow;  // -1: none; -2: the last row shown
    qint64 current;      // -3: the last position
  };
  // The current position is the selected row plus the scroll value, and "none selected" counts as
  // -1. Scrolled by 5 without a selection gives 4, the row just above the visible ones; scrolled
  // by 5 with row 0 selected gives 5.
  const std::vector<Case> cases{{"none selected", 0, -1, -1},
                                {"third row", 0, 2, 2},
                                {"scrolled, none selected", 5, -1, 4},
                                {"scrolled, first row", 5, 0, 5},
                                {"last row", -1, -2, -3}};
  for (const Case& c : cases) {
    bar().setValue(c.scroll < 0 ? bar().maximum() : c.scroll);
    // Pending events of the scroll run before a row is chosen, so the selection is made on the
    // scrolled list.
    QApplication::processEvents();
    grid().setListIndex(c.selectedRow == -2 ? grid().RowCount() - 1 : c.selectedRow);
    // Taken before the add, since the expected orders follow from the sequence shown at that
    // moment. Each case adds an album: the fifth starts with 35 rows, its current position is 34
    // and the new record gets order 36.
    const std::vector<qint64> shown = list->GetActualListOfRowID();
    const qint64 current = c.current == -3 ? qint64(shown.size()) - 1 : c.current;
    ASSERT_EQ(list->inListbox()->ListIndex() + bar().value(), current) << c.name;
    const qint64 id = list->inListbox_AddRecordAfterCurrent(grid(), 0, 1);
    ASSERT_GT(id, 0) << c.name;
    EXPECT_EQ(ordersOf(1), renumbered(shown, current, id)) << c.name;
  }
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();

  // An empty list: the record alone, without order.
  ASSERT_TRUE(scratch.exec(q("insert into artist (name) values ('Nobody yet')")));
  // The artist just inserted has the highest id, which the count gives.
  const qint64 artist = artistCount();
  delete list;
  list = nullptr;
  albumsOf(QString::number(artist));
  const qint64 id = list->AddRecord(true, true);
  EXPECT_EQ(ordersOf(artist), (std::map<qint64, QString>{{id, q("-")}}));
  EXPECT_EQ(list->mActualRecordCount, 1);
}

TEST_P(Adding, AFailedRenumberingLeavesTheOldOrderAndAWorkingConnection) {
  // Both triggers act on updates only, so the renumbering fails while the insert of the new album
  // passes.
  const QString trigger =
      isPostgres()
          ? q("CREATE FUNCTION no_three() RETURNS trigger AS $$ BEGIN IF NEW.__list_order = 3 THEN RAISE EXCEPTION "
              "'no three'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;\n"
              "CREATE TRIGGER no_three BEFORE UPDATE ON album FOR EACH ROW EXECUTE FUNCTION no_three()")
          : q("CREATE TRIGGER no_three BEFORE UPDATE OF __list_order ON album\n"
              "WHEN NEW.__list_order = 3 BEGIN SELECT RAISE(ABORT, 'no three'); END");
  ASSERT_TRUE(scratch.exec(trigger));
  albumsOf(q("1"));
  // The third row lies before the gap and is due to get order 3, the value the trigger refuses.
  grid().setListIndex(5);
  const std::map<qint64, QString> before = ordersOf(1);
  const qint64 id = list->AddRecord(true, true);
  ASSERT_GT(id, 0);  // the insert still follows, without order
  // The rollback must also undo the orders written before the failing one, so every old album
  // keeps its order and only the new one is added, without any.
  std::map<qint64, QString> expected = before;
  expected[id] = q("-");
  EXPECT_EQ(ordersOf(1), expected);
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts().at(0).startsWith(q("Database Error: "))) << alerts().at(0).toStdString();
  EXPECT_TRUE(alerts().at(0).contains(q("no three")));
  // The connection goes on outside any transaction.
  ASSERT_TRUE(db->SQLExecute(q("update album set title='Still here' where albumid=1")));
  // The update went through the list's connection and is read through another one, which sees it
  // only if it was committed. A transaction left open by the failure would show here.
  EXPECT_EQ(scratch.count(q("album"), q("title='Still here'")), 1);
  EXPECT_EQ(list->mActualRecordCount, 32);
}

TEST_P(Adding, WithoutAManualOrderTheAlertComesThenTheInsert) {
  artists();
  const qint64 before = artistCount();
  // The missing order column costs only the place in the list: the alert is raised and the record
  // is inserted all the same.
  const qint64 id = list->inListbox_AddRecordAfterCurrent(grid(), 0, 1);
  EXPECT_EQ(id, before + 1);
  EXPECT_EQ(alerts(), QStringList({q("AddRecord atCurrentPosition and no __list_order on table [artist] !")}));
  EXPECT_EQ(list->inListbox_AddRecordAtEndOfList(grid(), 0, 1), before + 2);
  EXPECT_EQ(artistCount(), before + 2);
  EXPECT_EQ(cells.eventsStartingWith(q("AddRecordDefaultValues")).size(), 2);
  EXPECT_EQ(list->mActualRecordCount, before + 2);  // redrawn with a recount

  DatabaseRecord record;
  // Called directly, the list fills the record with the owner's defaults without inserting it.
  // This comes after the events were counted, so it can't disturb that count.
  list->CallAddRecordDefaultValue(record);
  EXPECT_EQ(record.Column(q("name")), q("New"));
}

TEST_P(Adding, ReturnInAnEditedCellStoresItThenAddsARecord) {
  CCQRXList& l = makeList(q("artist"), q("artist.artistid,artist.name"), q("artist.artistid asc"), [](CCQRXList& l) {
    l.mEditableColumns = q("F,T");
    l.mReturnKeyAction = ReturnAddsAtEnd;
  });
  drawn(l);
  cells.defaults = {{q("name"), q("New")}};
  grid().EditNextCell(0, -1);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  // With the whole text selected, the typed name replaces the old one instead of being added to
  // it.
  editor->selectAll();
  QTest::keyClicks(editor, q("Renamed"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(scratch.count(q("artist"), q("artistid=1 and name='Renamed'")), 1);
  // The table starts with 60 artists, so the single added record makes 61 and has that id.
  EXPECT_EQ(artistCount(), 61);
  EXPECT_EQ(scratch.count(q("artist"), q("artistid=61 and name='New'")), 1);
  EXPECT_EQ(cells.eventsStartingWith(q("AddRecordDefaultValues")).size(), 1);
  EXPECT_EQ(list->mActualRecordCount, 61);
}

TEST_P(Adding, AddingNeedsTheWriteRightOnTheTable) {
  loginAnn(scratch, *db, {});
  // A failed assertion inside loginAnn only leaves that function, so the test has to stop here by
  // itself.
  ASSERT_FALSE(HasFatalFailure());
  // Replaces the empty rights list loginAnn left; one right on artist is withheld, the others are
  // granted.
  QRXDatabaseModule::QRXCurrentGroupRights = {{q("artist"), q("*"), true, true, true, false, true}};
  artists();
  list->mEditionMode = CCQRXList::InListOnly;
  const qint64 before = artistCount();
  EXPECT_EQ(list->AddRecord(false, true), -1);
  list->DoAddRecord();
  list->mEditionMode = CCQRXList::PageWindowOnly;
  list->DoAddRecord();
  EXPECT_EQ(artistCount(), before);
  EXPECT_TRUE(cells.opened.isEmpty());
  // One alert for each of the three refused attempts: AddRecord itself, then DoAddRecord in list
  // mode and in page mode. The page mode must refuse before any page opens.
  EXPECT_EQ(alerts(), QStringList(3, CCQRXList::kEditionIsNotAllowedHere()));
  list->ActivateBtnPlusBtnMoins();
  EXPECT_FALSE(list->PlusBtn()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Engines, Adding, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
