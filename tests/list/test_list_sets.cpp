// Sets of records: .set files through the scripted file dialogs, the
// current set of each list, the restrictions after union, intersection and
// difference, View Current in a list window, and the enabling of the
// list's commands.
#include "ListDataFixture.h"

#include "appbase/MenuModel.h"
#include "records/ModuleTexts.h"
#include "records/PageWindowFunctions.h"

#include <QTemporaryDir>

using namespace listtest;

namespace {

// Each test gets a fresh list, temporary directory and dialog script, so the set files of one test
// can't be read by the next. Ids are compared in list order, which the ascending sort of albums()
// makes the order of the album ids.
class ListSets : public ListFixture {
protected:
  // The View Current test installs a window factory whose lambda refers to its own local
  // variables. Clearing the services here keeps a later test from calling it after those locals
  // are gone.
  void TearDown() override {
    QRXDatabaseModule::pageWindowServices() = {};
    ListFixture::TearDown();
  }
  // The last word of the table text is the name the columns are qualified with: "album al" gives
  // al.albumid, and plain "album" gives album.albumid. An alias lets a test check that the
  // commands cope with one.
  CCQRXList& albums(const QString& table = q("album")) {
    const QString alias = table.section(u' ', -1);
    CCQRXList& l = makeList(table, alias + q(".albumid,") + alias + q(".title"), alias + q(".albumid asc"));
    l.mCanFind = true;  // a list window applies its restriction only then
    l.RedrawListbox(true, false);
    return l;
  }
  QString file(const char* name) { return dir.filePath(q(name)); }
  // Turns "1,2,3" into the ids 1, 2 and 3 and restricts the list to them. SetSelection also drops
  // the held rows, so a test that needs a selected row adds it after this call.
  void restrict(CCQRXList& l, const char* ids) {
    std::vector<qint64> values;
    for (const QString& id : q(ids).split(u',')) values.push_back(id.toLongLong());
    l.SetSelection(values);
  }
  std::vector<qint64> shown(CCQRXList& l) { return l.GetActualListOfRowID(); }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }

  QTemporaryDir dir;
};

TEST_P(ListSets, SetFilesRoundTripAndCombineWithTheRecordsShown) {
  CCQRXList& l = albums(q("album al"));
  l.mSelectedRowIDs->AddElement(4);
  l.mSelectedRowIDs->AddElement(2);
  // The answer has no extension, yet the cases below read "two.set", so the round trip also needs
  // the save to have written the file under that name.
  dialogs().fileAnswers.push_back(file("two"));
  EXPECT_TRUE(l._EditSaveSet_Action());  // the selected rows
  // The save takes the selected rows while there are any. With none left, three.set receives the
  // whole restriction, 1, 2 and 3.
  l.mSelectedRowIDs->RemoveAllElements();
  restrict(l, "1,2,3");
  dialogs().fileAnswers.push_back(file("three.set"));
  EXPECT_TRUE(l._EditSaveSet_Action());  // every record shown
  EXPECT_EQ(l.mActualRecordCount, 3);

  struct Case {
    bool (CCQRXList::*action)();
    const char* file;
    const char* start;
    std::vector<qint64> expected;
  };
  // two.set holds 2 and 4. From the records 1, 2, 3 the union gives 1, 2, 3, 4, the intersection
  // 2, and the difference, shown minus file, 1 and 3; Load ignores what was shown. The case that
  // leaves nothing must stay last, because the clause checked after the loop is the one it leaves
  // behind.
  const Case cases[] = {
      {&CCQRXList::_EditLoadSet_Action, "two.set", "1,2,3,5", {2, 4}},
      {&CCQRXList::_EditUnionSet_Action, "two.set", "1,2,3", {1, 2, 3, 4}},
      {&CCQRXList::_EditIntersectSet_Action, "two.set", "1,2,3", {2}},
      {&CCQRXList::_EditDifferenceSet_Action, "two.set", "1,2,3", {1, 3}},
      {&CCQRXList::_EditDifferenceSet_Action, "three.set", "1,2,3", {}},  // nothing left: "1=0"
  };
  for (const Case& c : cases) {
    restrict(l, c.start);
    // The selected row must not take part: a union of row 1 alone with the file would give 1, 2, 4
    // instead of 1, 2, 3, 4. It also gives the count of 0 below something to prove, namely that
    // the command drops the selection.
    l.mSelectedRowIDs->AddElement(1);
    dialogs().fileAnswers.push_back(file(c.file));
    EXPECT_TRUE((l.*c.action)());
    EXPECT_EQ(shown(l), c.expected) << c.file << " from " << c.start;
    EXPECT_EQ(l.mSelectedRowIDs->Count(), 0);
  }
  // An empty result needs a clause of its own, since SetSelection with no ids leaves the list as
  // it was.
  EXPECT_EQ(l.mWhereRowIDClause, q("1=0"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();

  // A cancelled dialog changes nothing.
  restrict(l, "7,8");
  // With every queued answer used up, the dialog counts as cancelled. The command still returns
  // true, so its result doesn't tell whether a set was loaded.
  EXPECT_TRUE(l._EditLoadSet_Action());
  EXPECT_EQ(shown(l), (std::vector<qint64>{7, 8}));
}

TEST_P(ListSets, AFileOfAnotherTableIsRefused) {
  CCQRXList& l = albums();
  // Ids 1 and 2 exist among the albums too, so without the check of the table the list would
  // quietly show two unrelated records.
  QRXSelection artists(q("artist"), std::vector<qint64>{1, 2}, 1);
  artists.SaveToFolderItem(file("artists.set"));
  dialogs().fileAnswers.push_back(file("artists.set"));
  EXPECT_TRUE(l._EditLoadSet_Action());
  ASSERT_EQ(alerts().size(), 1);
  // Only the first line of the alert is compared; whatever follows the line break is left open.
  EXPECT_EQ(alerts()[0].section(u'\n', 0, 0), QRXSelection::kNotTheRightTable());
  EXPECT_EQ(l.mActualRecordCount, 90);
  EXPECT_TRUE(l.mWhereRowIDClause.isEmpty());
}

TEST_P(ListSets, EachListHasItsOwnCurrentSetUnderTheRealTableName) {
  CCQRXList& first = albums(q("album al"));
  MenuBar bar;
  first.hasFocus = true;
  // The bar is empty because only the side effect matters here. The list must have the focus, as
  // the pass makes no set without it.
  first.DoEnableMenuItems(bar);  // creates the current set
  ASSERT_TRUE(first.pCurrentSet);
  EXPECT_TRUE(first._EditLoadOneSet_Action());
  EXPECT_EQ(alerts(), QStringList({CCQRXList::kNothingHasBeenStoredInTheCurrentSet()}));
  restrict(first, "5,6,7");
  EXPECT_TRUE(first._EditSaveOneSet_Action());  // every record shown
  // The list was opened as "album al", but its set carries the table name without the alias.
  EXPECT_EQ(first.pCurrentSet->GetTable(), q("album"));
  EXPECT_EQ(first.pCurrentSet->ToListOfIntegers(), (std::vector<qint64>{5, 6, 7}));

  struct Case {
    bool (CCQRXList::*action)();
    const char* start;
    std::vector<qint64> expected;
  };
  // The current set stays 5, 6, 7 throughout. From 1, 5, 6 the intersection keeps 5 and 6 and the
  // difference keeps 1.
  const Case cases[] = {
      {&CCQRXList::_EditLoadOneSet_Action, "1,2", {5, 6, 7}},
      {&CCQRXList::_EditUnionOneSet_Action, "1,5", {1, 5, 6, 7}},
      {&CCQRXList::_EditIntersectOneSet_Action, "1,5,6", {5, 6}},
      {&CCQRXList::_EditDifferenceOneSet_Action, "1,5,6", {1}},
  };
  for (const Case& c : cases) {
    restrict(first, c.start);
    EXPECT_TRUE((first.*c.action)());
    EXPECT_EQ(shown(first), c.expected) << c.start;
  }
  EXPECT_EQ(first.pCurrentSet->ToListOfIntegers(), (std::vector<qint64>{5, 6, 7}));  // never changed

  // Another list of the same table has a current set of its own.
  CCQRXList* second = new CCQRXList(&window);
  second->setListOwner(&owner);
  second->mTableName = q("album");
  second->mColumnFields = q("album.albumid");
  second->mColumnsCount = 1;
  second->mCanFind = true;
  second->Event_Open();
  second->RedrawListbox(true, false);
  EXPECT_TRUE(second->_EditUnionOneSet_Action());  // empty: nothing, silently
  EXPECT_EQ(second->mActualRecordCount, 90);
  EXPECT_TRUE(second->_EditViewOneSet_Action());
  // One alert is left from the first list's Load and one comes from this View, which proves that
  // the union in between added none.
  EXPECT_EQ(alerts().size(), 2);
  EXPECT_EQ(alerts().last(), CCQRXList::kNothingHasBeenStoredInTheCurrentSet());
  delete second;
}

TEST_P(ListSets, ViewCurrentRestrictsTheListOfANewListWindow) {
  CCQRXList& l = albums();
  QWidget listWindow;
  CCQRXList* shownList = nullptr;
  QStringList asked;
  // Takes the place of the application's window factory and notes what it was asked for. It opens
  // the list but never calls RedrawListbox, so the restriction and the count checked below have to
  // come from the View command.
  QRXDatabaseModule::pageWindowServices().newListWindow = [&](qint64 index, const QString& table, bool force) {
    asked << q("%1 %2 %3").arg(index).arg(table).arg(force ? q("forced") : q("chosen"));
    shownList = new CCQRXList(&listWindow);
    shownList->mTableName = table;
    shownList->mColumnFields = q("album.albumid");
    shownList->mColumnsCount = 1;
    shownList->mCanFind = true;
    shownList->Event_Open();
    return &listWindow;
  };
  l.mSelectedRowIDs->AddElement(9);
  l.mSelectedRowIDs->AddElement(3);
  EXPECT_TRUE(l._EditSaveOneSet_Action());  // the selected rows
  EXPECT_TRUE(l._EditViewOneSet_Action());
  EXPECT_EQ(asked, QStringList({q("1 album chosen")}));
  ASSERT_NE(shownList, nullptr);
  // The ids stand in the order they were selected, 9 before 3, not sorted.
  EXPECT_EQ(shownList->mWhereRowIDClause, q("album.albumid IN (9,3)"));
  EXPECT_EQ(shownList->mActualRecordCount, 2);
  EXPECT_EQ(l.mSelectedRowIDs->Count(), 2);  // kept
  EXPECT_EQ(l.mActualRecordCount, 90);
}

TEST_P(ListSets, IdsTooLargeForASetFileAreRefusedNotTruncated) {
  CCQRXList& l = albums();
  // The id is put straight into the selection, as no album row has it. It exceeds 4294967295, the
  // largest unsigned 32-bit value; cut to 32 bits it would become 705032704, the id of a different
  // record.
  l.mSelectedRowIDs->AddElement(5000000000LL);
  dialogs().fileAnswers.push_back(file("big.set"));
  EXPECT_TRUE(l._EditSaveSet_Action());
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_EQ(alerts()[0].section(u'\n', 0, 0), QRXSelection::kIdDoesNotFit());
  // The refusal must leave no file behind, not even an empty or partial one.
  EXPECT_FALSE(QFile::exists(file("big.set")));
}

// A table whose records are named by the values of a key of two columns
// (no rowid on either engine): no file can hold its sets, so the file
// commands are grey, the Save command saying why, and a save asked anyway
// is refused in words before any file is chosen.
TEST_P(ListSets, SetsOfRecordsNamedByTheirKeysValuesAreNotOfferedForAFile) {
  const bool lite = GetParam() == Engine::SQLite;
  // SQLite gives an ordinary table a hidden rowid even when its key has two columns, so WITHOUT
  // ROWID is needed there to make the records nameable by their key values alone.
  ASSERT_TRUE(scratch.exec(q("CREATE TABLE pairing (\n  a INTEGER,\n  b VARCHAR(8),\n  note TEXT,\n  PRIMARY KEY (a, "
                             "b)\n)") +
                           (lite ? q(" WITHOUT ROWID") : QString())));
  ASSERT_TRUE(scratch.exec(q("INSERT INTO pairing VALUES (1, 'x', 'one'), (1, 'y''s', 'two')")));
  // The table was created behind the database object's back, so its model is reloaded before a
  // list is made on it.
  db->Refresh(true);
  CCQRXList& l = makeList(q("pairing"), q("pairing.a,pairing.b"), q("pairing.a asc"));
  l.mCanFind = true;
  l.RedrawListbox(true, false);
  // Save is also grey when a list shows no records, so two records must be shown for the checks
  // below to prove that the key is the reason.
  ASSERT_EQ(l.mActualRecordCount, 2);
  MenuBar bar;
  auto menu = std::make_shared<MenuItem>();
  bar.append(menu);
  for (const char* name : {"EditSaveSet", "EditLoadSet", "EditUnionSet"}) {
    auto item = std::make_shared<MenuItem>();
    item->setName(q(name));
    menu->append(item);
  }
  l.hasFocus = true;
  l.DoEnableMenuItems(bar);
  for (const char* name : {"EditSaveSet", "EditLoadSet", "EditUnionSet"})
    EXPECT_FALSE(bar.child(q(name))->isEnabled()) << name;
  EXPECT_EQ(bar.child(q("EditSaveSet"))->text(), QRXDatabaseModule::kEditSaveSetByKeys());

  // An answer is queued although no dialog should ask for it: if one did, the request would be
  // recorded and the file could be written, and the last two checks would fail.
  dialogs().fileAnswers.push_back(file("pairs.set"));
  EXPECT_TRUE(l._EditSaveSet_Action());
  ASSERT_EQ(alerts().size(), 1) << alerts().join(q(" | ")).toStdString();
  EXPECT_EQ(alerts()[0].section(u'\n', 0, 0), QRXSelection::kNamedByKeyValues());
  EXPECT_TRUE(dialogs().fileRequests.empty());
  EXPECT_FALSE(QFile::exists(file("pairs.set")));
}

TEST_P(ListSets, TheEnablingFollowsCountsSelectionAndCurrentSet) {
  CCQRXList& l = albums();
  MenuBar bar;
  auto menu = std::make_shared<MenuItem>();
  bar.append(menu);
  const QStringList names = {q("EditionChercher"),     q("EditionShowAllMenu"),  q("EditionShowSelectedMenu"),
                             q("EditInvertSelection"), q("EditionModifyRecord"), q("EditLoadSet"),
                             q("EditSaveSet"),         q("EditLoadOneSet"),      q("EditViewOneSet"),
                             q("EditUnionOneSet"),     q("EditSaveOneSet"),      q("EditionTrier")};
  for (const QString& name : names) {
    auto item = std::make_shared<MenuItem>();
    item->setName(name);
    menu->append(item);
  }
  const auto enabled = [&bar](const char* name) { return bar.child(q(name))->isEnabled(); };
  // As the enabling pass does: every item disabled, then the list's rules.
  const auto runPass = [&bar, &l] {
    // Only items without children are disabled; the menu holding them is left alone. Starting from
    // disabled means that an enabled item owes its state to this pass and not to an earlier one.
    bar.forEach([](MenuItem& item) {
      if (item.count() == 0) item.setEnabled(false);
    });
    l.DoEnableMenuItems(bar);
  };
  l.hasFocus = false;
  l.DoEnableMenuItems(bar);  // no focus, no search field: untouched
  EXPECT_FALSE(l.pCurrentSet);

  l.hasFocus = true;
  l.mCanFind = true;
  runPass();
  EXPECT_TRUE(enabled("EditionChercher"));
  EXPECT_FALSE(enabled("EditionShowAllMenu"));
  EXPECT_FALSE(enabled("EditionShowSelectedMenu"));
  EXPECT_FALSE(enabled("EditionModifyRecord"));
  EXPECT_TRUE(enabled("EditInvertSelection"));
  EXPECT_TRUE(enabled("EditLoadSet"));
  EXPECT_TRUE(enabled("EditSaveSet"));
  // The current set exists by now but is still empty, so the commands that read it stay grey.
  EXPECT_FALSE(enabled("EditLoadOneSet"));
  EXPECT_FALSE(enabled("EditUnionOneSet"));
  EXPECT_TRUE(enabled("EditionTrier"));

  // The restriction comes first because it empties the selection. Row 1 is then selected and
  // saved, which gives the current set one record and turns its commands on below.
  restrict(l, "1");
  l.mSelectedRowIDs->AddElement(1);
  l._EditSaveOneSet_Action();
  l.mCanFind = false;
  runPass();
  EXPECT_FALSE(enabled("EditionChercher"));
  EXPECT_TRUE(enabled("EditionShowAllMenu"));
  EXPECT_TRUE(enabled("EditionShowSelectedMenu"));
  EXPECT_TRUE(enabled("EditionModifyRecord"));
  EXPECT_TRUE(enabled("EditLoadOneSet"));
  EXPECT_TRUE(enabled("EditViewOneSet"));
  EXPECT_TRUE(enabled("EditUnionOneSet"));
  EXPECT_FALSE(enabled("EditionTrier"));  // one record shown

  // The restriction applies only to a list that can find, so the flag must be back on before the
  // redraw, or the list would not become empty.
  l.mCanFind = true;
  l.mWhereRowIDClause = q("1=0");
  l.RedrawListbox(true, false);
  runPass();
  EXPECT_FALSE(enabled("EditSaveSet"));
  EXPECT_FALSE(enabled("EditSaveOneSet"));
  EXPECT_FALSE(enabled("EditUnionOneSet"));
  // Load replaces the records shown and needs only a filled current set, so it stays enabled on an
  // empty list while the union does not.
  EXPECT_TRUE(enabled("EditLoadOneSet"));
}

// Each test runs once per engine, and GetParam() returns the engine of the current run.
INSTANTIATE_TEST_SUITE_P(Engines, ListSets, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
