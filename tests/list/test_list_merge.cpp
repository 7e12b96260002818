// Merging records from a list, on SQLite and PostgreSQL, the rows read back
// from a connection of their own: the question with and without a
// selection, the owner's consent, the chooser's rows, headings and tags,
// the order of the owner's events and the deletions, Cancel, a record
// another user holds, an included list and the guards.
#include "ListEditingSupport.h"

using namespace listtest;

namespace {

class MergeOwner : public EditingOwner {
public:
  bool possible = true;
  std::vector<qint64> offered;
  bool MergeRecordsPossible(CCQRXList&, const std::vector<qint64>& rowIDs) override {
    events << q("MergeRecordsPossible %1").arg(rowIDs.size());
    offered = rowIDs;
    return possible;
  }
  QString ReplacePermanentWhereClause(CCQRXList&, const QString&) override { return QString(); }
  void MergeRecord(CCQRXList&, qint64 mergedRowID, qint64 keptRowID) override {
    events << q("MergeRecord %1 %2").arg(mergedRowID).arg(keptRowID);
  }
};

class ListMerge : public ListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    list = nullptr;
  }
  // The albums of artist 1 (albums 1 and 61–90) by id, mergeable, drawn.
  CCQRXList& albums(const std::function<void(CCQRXList&)>& configure = {}) {
    CCQRXList& l = makeList(q("album"), q("album.albumid,album.title"), q("album.albumid asc"), [&](CCQRXList& c) {
      c.mPermanentWHereClause = q("album.artistid=1");
      c.mCanMerge = true;
      c.mFieldsForMergeSelection = q("title,price");
      if (configure) configure(c);
    });
    l.setListOwner(&merging);
    l.RedrawListbox(true, false);
    merging.events.clear();
    return l;
  }
  void select(const std::vector<qint64>& ids) {
    for (const qint64 id : ids) list->mSelectedRowIDs->AddElement(id);
  }
  qint64 albumCount(const QString& where) { return scratch.count(q("album"), where); }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }

  MergeOwner merging;
};

TEST_P(ListMerge, TheChosenMasterKeepsAndTheOthersAreHandedOverAndDeleted) {
  albums();
  select({70, 62, 65});
  dialogs().messageAnswers = {2};             // "OK" of the caution
  dialogs().choiceAnswers = {QList<int>{1}};  // the chooser's second row: album 65

  EXPECT_TRUE(list->_EditionMergeRecords_Action());

  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].message, q("Merge these 3 Records into one record ?"));
  EXPECT_EQ(dialogs().messages[0].actionCaption, q("Cancel"));  // Return keeps
  ASSERT_EQ(dialogs().choiceRequests.size(), 1u);
  const platform::ChoiceRequest& chooser = dialogs().choiceRequests[0];
  EXPECT_EQ(chooser.prompt, q("Choose the master record for merging :"));
  EXPECT_EQ(chooser.headings, (QStringList{q("title"), q("price")}));
  ASSERT_EQ(chooser.rows.size(), 3u);
  QStringList titles;
  for (const QStringList& row : chooser.rows) titles << row[0];
  titles.sort();
  EXPECT_EQ(titles, (QStringList{q("Title 62"), q("Title 65"), q("Title 70")}));
  // The master is the chosen row's record, whatever order the rows came in.
  const QString master = chooser.rows[1][0].mid(6);
  EXPECT_EQ(chooser.rows[1][1].toDouble(), master.toInt() + 0.5);

  // Selection order, the master left out; each record handed over before
  // its deletion.
  QStringList expected{q("MergeRecordsPossible 3")};
  for (const qint64 id : {70, 62, 65}) {
    if (QString::number(id) == master) continue;
    expected << q("MergeRecord %1 %2").arg(id).arg(master) << q("BeforeDeleteRecord %1").arg(id)
             << q("AfterDeleteRecord %1").arg(id);
  }
  expected << q("changeRecords RECORDS");
  EXPECT_EQ(merging.events, expected);
  EXPECT_EQ(merging.offered, (std::vector<qint64>{70, 62, 65}));
  EXPECT_EQ(albumCount(q("albumid in (62,65,70)")), 1);
  EXPECT_EQ(albumCount(q("albumid=") + master), 1);
  EXPECT_EQ(list->mActualRecordCount, 29);
}

TEST_P(ListMerge, WithoutSelectionEveryRecordOfTheFilterIsOffered) {
  albums();
  dialogs().messageAnswers = {2};
  // The chooser cancelled: nothing merged, the list redrawn and announced.
  list->mLastSQLSearchString.clear();
  EXPECT_TRUE(list->_EditionMergeRecords_Action());
  EXPECT_EQ(dialogs().messages[0].message, q("Merge these 31 Records into one record ?"));
  EXPECT_EQ(merging.offered.size(), 31u);
  ASSERT_EQ(dialogs().choiceRequests.size(), 1u);
  EXPECT_EQ(dialogs().choiceRequests[0].rows.size(), 31u);
  EXPECT_EQ(merging.events, (QStringList{q("MergeRecordsPossible 31"), q("changeRecords RECORDS")}));
  EXPECT_FALSE(list->mLastSQLSearchString.isEmpty());
  EXPECT_EQ(albumCount(q("artistid=1")), 31);
}

TEST_P(ListMerge, ARefusalAnywhereStopsBeforeTheChooser) {
  albums();
  select({61, 62});
  // The question declined: the owner is not even asked.
  dialogs().messageAnswers = {1};
  EXPECT_TRUE(list->_EditionMergeRecords_Action());
  EXPECT_TRUE(merging.events.isEmpty());
  // An owner that does not consent, or does not answer: nothing redrawn.
  for (const bool handled : {true, false}) {
    SCOPED_TRACE(handled);
    merging.possible = false;
    RecordingListOwner silent;
    if (!handled) list->setListOwner(&silent);
    dialogs().messageAnswers = {2};
    list->mLastSQLSearchString.clear();
    EXPECT_TRUE(list->_EditionMergeRecords_Action());
    EXPECT_TRUE(dialogs().choiceRequests.empty());
    EXPECT_TRUE(list->mLastSQLSearchString.isEmpty());
    EXPECT_TRUE(silent.events.isEmpty());
    list->setListOwner(&merging);
  }
  EXPECT_EQ(albumCount(q("albumid in (61,62)")), 2);
}

TEST_P(ListMerge, ARecordHeldByAnotherUserIsKept) {
  loginAnn(scratch, *db, {q("album")});
  const qint64 bob = userNamed(scratch, q("bob"));
  ASSERT_TRUE(lockAs(scratch, bob, q("album"), 63));
  albums();
  select({61, 63, 64});
  dialogs().messageAnswers = {2};
  dialogs().choiceAnswers = {QList<int>{0}};
  EXPECT_TRUE(list->_EditionMergeRecords_Action());
  const QString master = dialogs().choiceRequests[0].rows[0][0].mid(6);
  // Handed over all the same; its deletion refused with the in-use alert.
  EXPECT_EQ(merging.eventsStartingWith(q("MergeRecord ")).size(), 2);
  EXPECT_TRUE(dialogs().shownTexts().contains(q("This record is in use by bob and cannot be deleted.")));
  EXPECT_EQ(albumCount(q("albumid=63")), 1);
  EXPECT_EQ(albumCount(q("albumid in (61,63,64)")), master == q("63") ? 1 : 2);
}

// The chooser shows records as the list does: a field the user may not
// read keeps its heading and shows no value.
TEST_P(ListMerge, TheChooserShowsNoValueOfAFieldTheUserMayNotRead) {
  loginAnn(scratch, *db, {q("album")});
  QRXDatabaseModule::QRXCurrentGroupRights.push_back({q("album"), q("price"), true, true, false, true, true});
  albums();
  select({61, 62});
  dialogs().messageAnswers = {2};
  dialogs().choiceAnswers = {QList<int>{}};  // Cancel
  EXPECT_TRUE(list->_EditionMergeRecords_Action());
  ASSERT_EQ(dialogs().choiceRequests.size(), 1u);
  const platform::ChoiceRequest& chooser = dialogs().choiceRequests[0];
  EXPECT_EQ(chooser.headings, (QStringList{q("title"), q("price")}));
  ASSERT_EQ(chooser.rows.size(), 2u);
  for (const QStringList& row : chooser.rows) {
    EXPECT_TRUE(row[0].startsWith(q("Title 6"))) << row[0].toStdString();
    EXPECT_EQ(row[1], QString());
  }
  EXPECT_EQ(albumCount(q("albumid in (61,62)")), 2);
}

TEST_P(ListMerge, IncludedListsFlagsAndRightsAreAskedWhereItRuns) {
  // An included list leaves the command to others, without a dialog.
  albums([](CCQRXList& l) {
    l.mFatherFieldName = q("artist.artistid");
    l.mSonFieldName = q("album.artistid");
    l.mSonRowtagTableAndField = q("album.albumid");
    l.mFatherValue = q("1");
  });
  select({61, 62});
  EXPECT_FALSE(list->_EditionMergeRecords_Action());
  EXPECT_TRUE(dialogs().messages.empty());
  delete list;

  // Without the merge flag, the delete flag or the delete right: true, and
  // nothing asked.
  loginAnn(scratch, *db, {q("album")});
  const std::vector<std::function<void(CCQRXList&)>> refusals = {
      [](CCQRXList& l) { l.mCanMerge = false; },
      [](CCQRXList& l) { l.mCanDeleteRecord = false; },
      [](CCQRXList&) { QRXDatabaseModule::QRXCurrentGroupRights.back().allow_delete = false; },
  };
  for (const auto& refuse : refusals) {
    albums(refuse);
    select({61, 62});
    EXPECT_TRUE(list->_EditionMergeRecords_Action());
    EXPECT_TRUE(dialogs().messages.empty());
    EXPECT_TRUE(merging.events.isEmpty());
    delete list;
  }
  list = nullptr;
  EXPECT_EQ(albumCount(q("albumid in (61,62)")), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListMerge, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
