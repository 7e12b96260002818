// Deleting from a record list, on SQLite and PostgreSQL, the rows read back
// from a connection of their own: the delete command with its policy and
// questions, the table each link kind deletes from, the one-record deletion
// with its lock, the deletion of a list of records in one statement, the
// held selection afterwards, and the rights asked where the deletion runs.
#include "ListEditingSupport.h"

#include <QTimer>

using namespace listtest;

namespace {

class ListDeletion : public ListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    list = nullptr;
  }

  // The albums by id, drawn, with the events so far forgotten.
  CCQRXList& albums(const std::function<void(CCQRXList&)>& configure = {}) {
    CCQRXList& l = makeList(q("album"), q("album.albumid,album.title"), q("album.albumid asc"), configure);
    l.setListOwner(&editing);
    l.RedrawListbox(true, false);
    editing.events.clear();
    return l;
  }
  // Holds the ids as selected, at the positions given.
  void hold(const std::vector<std::pair<qint64, qint64>>& idsAndPositions) {
    for (const auto& [id, position] : idsAndPositions) {
      list->mSelectedRowIDs->AddElement(id);
      list->mSelectedOffsets->AddElement(position);
    }
  }
  qint64 albumCount(const QString& where = QString()) { return scratch.count(q("album"), where); }
  std::vector<platform::MessageRequest>& asked() { return qrxtest::doubles().dialogs->messages; }
  std::deque<platform::MessageAnswer>& answers() { return qrxtest::doubles().dialogs->messageAnswers; }

  EditingOwner editing;
};

TEST_P(ListDeletion, ThePolicyAsksDeletesOrKeeps) {
  struct Case {
    std::optional<qint64> policy;
    std::vector<std::pair<qint64, qint64>> held;
    std::optional<platform::MessageAnswer> answer;  // to the question, when one is asked
    QString question;
    bool deletes;
  };
  const std::vector<Case> cases = {
      {std::nullopt, {{61, 60}}, 1, q("Delete the selected Record ?"), false},  // Return keeps
      {std::nullopt, {{61, 60}, {62, 61}, {63, 62}}, 2, q("Delete the 3 Records ?"), true},
      {0, {{64, 63}}, 2, q("Delete the selected Record ?"), true},
      {1, {{65, 64}, {66, 65}}, std::nullopt, QString(), true},
      {2, {{67, 66}}, std::nullopt, QString(), false},
      {5, {{67, 66}}, std::nullopt, QString(), false},
      {-1, {{67, 66}}, std::nullopt, QString(), false},
  };
  PolicyStore store;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy ? *c.policy : -100);
    delete list;
    if (c.policy) store.set(*c.policy);
    albums();
    hold(c.held);
    asked().clear();
    if (c.answer) answers().push_back(*c.answer);
    const qint64 before = albumCount();
    list->mLastSQLSearchString.clear();

    list->DeleteSelectedRecords();

    if (c.question.isEmpty()) {
      EXPECT_TRUE(asked().empty());
    } else {
      ASSERT_EQ(asked().size(), 1u);
      EXPECT_EQ(asked()[0].message, c.question);
      EXPECT_EQ(asked()[0].actionCaption, q("Do Not Delete"));  // the default button keeps
      EXPECT_EQ(asked()[0].cancelCaption, q("Delete"));
    }
    EXPECT_EQ(albumCount(), c.deletes ? before - static_cast<qint64>(c.held.size()) : before);
    // Only a deletion redraws and announces the records.
    EXPECT_EQ(list->mLastSQLSearchString.isEmpty(), !c.deletes);
    EXPECT_EQ(editing.events.contains(q("changeRecords RECORDS")), c.deletes);
    editing.events.clear();
  }
}

TEST_P(ListDeletion, TheCascadeChordAsksASecondQuestionThatChangesNothing) {
  albums();
  hold({{70, 69}});
  keys().held = platform::Option | platform::Command | platform::Shift;
  answers() = {2, 1};  // delete; then keep the default "Cancel"
  list->DeleteSelectedRecords();
  ASSERT_EQ(asked().size(), 2u);
  EXPECT_EQ(asked()[1].message, q("Cascade deletes ?"));
  EXPECT_EQ(asked()[1].actionCaption, q("Cancel"));
  EXPECT_EQ(asked()[1].cancelCaption, q("Cascade"));
  EXPECT_EQ(albumCount(q("albumid=70")), 0);

  // Without the whole chord there is no second question.
  keys().held = platform::Option | platform::Shift;
  asked().clear();
  hold({{71, 69}});
  answers() = {2};
  list->DeleteSelectedRecords();
  EXPECT_EQ(asked().size(), 1u);
  EXPECT_EQ(albumCount(q("albumid=71")), 0);
}

TEST_P(ListDeletion, TheLinkKindGivesTheTable) {
  PolicyStore store;
  store.set(1);
  // One-to-many: the son rows the list shows.
  makeList(q("album"), q("album.albumid,album.title"), q("album.albumid asc"), [](CCQRXList& l) {
    l.mFatherFieldName = q("artist.artistid");
    l.mSonFieldName = q("album.artistid");
    l.mSonRowtagTableAndField = q("album.albumid");
    l.mFatherValue = q("1");
  });
  list->RedrawListbox(true, false);
  ASSERT_TRUE(list->isLinked1N());
  hold({{61, 1}});
  list->DeleteSelectedRecords();
  EXPECT_EQ(albumCount(q("albumid=61")), 0);
  EXPECT_EQ(list->mActualRecordCount, 30);

  // Many-to-many: the link rows only; the linked albums stay.
  delete list;
  makeList(q("playlist_track"), q("playlist_track.id,playlist_track.albumid"), q("playlist_track.id asc"),
           [](CCQRXList& l) {
             l.mFatherFieldName = q("playlist.playlistid");
             l.mSonFieldName = q("playlist_track.playlistid");
             l.mSonRowtagTableAndField = q("album.albumid");
             l.mFatherValue = q("1");
           });
  list->RedrawListbox(true, false);
  ASSERT_TRUE(list->isLinkedNN());
  hold({{1, 0}, {2, 1}});  // the links to albums 5 and 3
  list->DeleteSelectedRecords();
  EXPECT_EQ(scratch.count(q("playlist_track")), 2);
  EXPECT_EQ(albumCount(q("albumid in (3,5)")), 2);

  // Records reached through a further table: nothing to delete from, yet
  // the list is redrawn.
  delete list;
  makeList(q("album"), q("album.albumid,album.title"), q("album.albumid asc"), [](CCQRXList& l) {
    l.mJoinClause = q("join playlist_track on playlist_track.albumid=album.albumid");
    l.mFatherFieldName = q("playlist.playlistid");
    l.mSonFieldName = q("playlist_track.playlistid");
    l.mSonRowtagTableAndField = q("album.albumid");
    l.mFatherValue = q("1");
  });
  list->setListOwner(&editing);
  list->RedrawListbox(true, false);
  ASSERT_TRUE(list->isLinkedN1N1());
  editing.events.clear();
  hold({{9, 0}});
  list->DeleteSelectedRecords();
  EXPECT_EQ(albumCount(q("albumid=9")), 1);
  EXPECT_EQ(editing.events, QStringList{q("changeRecords RECORDS")});
}

// Rows held on several pages go in one statement; afterwards the list is
// redrawn and its held selection no longer names them.
TEST_P(ListDeletion, ASelectionOverSeveralPagesGoesInOneStatement) {
  PolicyStore store;
  store.set(1);
  auto log = scratch.otherClient<StatementLog>();
  ASSERT_TRUE(log);
  owner.database = log;
  editing.database = log;
  albums();
  ASSERT_LT(list->mNumberOfVisibleRows(), 60);
  hold({{2, 1}, {45, 44}, {88, 87}, {89, 88}});
  list->mSelectedRowIDs->RemoveElement(89);  // a record unselected again is no part of it
  list->mSelectedOffsets->RemoveElement(88);

  list->DeleteSelectedRecords();

  const QStringList deletes = log->executed.filter(q("delete from"), Qt::CaseInsensitive);
  EXPECT_EQ(deletes, QStringList{q("delete from album where albumid IN (2,45,88)")});
  EXPECT_EQ(albumCount(), 87);
  EXPECT_EQ(albumCount(q("albumid=89")), 1);
  EXPECT_EQ(list->mActualRecordCount, 87);
  EXPECT_EQ(editing.events.filter(q("DeleteRecord")),
            (QStringList{q("BeforeDeleteRecord 2"), q("BeforeDeleteRecord 45"), q("BeforeDeleteRecord 88"),
                         q("AfterDeleteRecord 2"), q("AfterDeleteRecord 45"), q("AfterDeleteRecord 88")}));
  EXPECT_EQ(editing.events.last(), q("changeRecords RECORDS"));
  EXPECT_TRUE(held().empty());
  EXPECT_TRUE(offsets().empty());
  EXPECT_FALSE(list->HasSelection());
  // Nothing is left to be deleted a second time.
  log->executed.clear();
  list->DeleteSelectedRecords();
  EXPECT_TRUE(log->executed.filter(q("delete from"), Qt::CaseInsensitive).isEmpty());
  EXPECT_EQ(alerts(), QStringList{q("aRowIDs() is empty for Deleterecord\ntable album")});
}

TEST_P(ListDeletion, AListOfRecordsCommitsAndLogsOrReportsTheRefusal) {
  loginAnn(scratch, *db, {q("album"), q("artist")});
  albums();
  list->DeleteRecord(7, q("album"), std::vector<qint64>{62, 61});  // the index is not consulted
  EXPECT_EQ(albumCount(q("albumid in (61,62)")), 0);
  EXPECT_EQ(editing.events, (QStringList{q("BeforeDeleteRecord 62"), q("BeforeDeleteRecord 61"),
                                         q("AfterDeleteRecord 62"), q("AfterDeleteRecord 61")}));
  EXPECT_EQ(userLog(scratch), QStringList{q("album|-1|Delete list of records62,61")});
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();

  // Artists with albums: the foreign keys refuse the statement.
  editing.events.clear();
  list->DeleteRecord(1, q("artist"), std::vector<qint64>{1, 2});
  EXPECT_EQ(scratch.count(q("artist"), q("artistid in (1,2)")), 2);
  EXPECT_EQ(editing.events, (QStringList{q("BeforeDeleteRecord 1"), q("BeforeDeleteRecord 2"), q("AfterDeleteRecord 1"),
                                         q("AfterDeleteRecord 2")}));
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts()[0].startsWith(q("The records were not deleted: records of \"album\" refer to them.")))
      << alerts()[0].toStdString();
  EXPECT_EQ(userLog(scratch).last(), q("artist|-1|Error with Delete list of records1,2"));

  // No id: the alert alone; a list that may not delete: nothing at all.
  editing.events.clear();
  list->DeleteRecord(1, q("album"), std::vector<qint64>{});
  EXPECT_EQ(alerts().last(), q("aRowIDs() is empty for Deleterecord\ntable album"));
  list->mCanDeleteRecord = false;
  list->DeleteRecord(1, q("album"), std::vector<qint64>{});
  list->DeleteRecord(1, q("album"), std::vector<qint64>{63});
  EXPECT_EQ(alerts().size(), 2);
  EXPECT_EQ(albumCount(q("albumid=63")), 1);
  EXPECT_TRUE(editing.events.isEmpty());
  EXPECT_EQ(userLog(scratch).size(), 2);
}

TEST_P(ListDeletion, ADeleteRefusedByReferringRecordsNamesTheirTablesAndDeletesNothing) {
  // Notes refuse the delete of their album; reviews go with it.
  const QString key = isPostgres() ? q("serial PRIMARY KEY") : q("INTEGER PRIMARY KEY");
  ASSERT_TRUE(scratch.exec(q("CREATE TABLE \"album notes; x\" (\n  id %1,\n"
                             "  albumid INTEGER REFERENCES album (albumid),\n  note VARCHAR(80)\n)")
                               .arg(key)));
  ASSERT_TRUE(scratch.exec(q("CREATE TABLE review (\n  id %1,\n"
                             "  albumid INTEGER REFERENCES album (albumid) ON DELETE CASCADE,\n  stars INTEGER\n)")
                               .arg(key)));
  ASSERT_TRUE(scratch.exec(q("INSERT INTO \"album notes; x\" (albumid, note) VALUES (5, 'liner')")));
  ASSERT_TRUE(scratch.exec(q("INSERT INTO review (albumid, stars) VALUES (5, 4), (6, 3)")));
  db->Refresh(true);
  loginAnn(scratch, *db, {q("album"), q("artist"), q("playlist")});
  albums();
  const QString engineSays = isPostgres() ? q("23503: ") : q("FOREIGN KEY constraint failed");
  struct Case {
    const char* table;
    std::vector<qint64> ids;
    bool one;  // deleted by the one-record path
    const char* alert;
  };
  const Case cases[] = {
      {"playlist", {1}, true, "The record was not deleted: records of \"playlist_track\" refer to it."},
      {"album",
       {5, 6, 7},
       false,
       "The records were not deleted: records of \"album notes; x\", \"playlist_track\" refer to them."},
      {"artist", {59}, true, "The record was not deleted: records of \"album\" refer to it."},
      {"artist", {2, 3}, false, "The records were not deleted: records of \"album\" refer to them."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alert);
    qrxtest::doubles().dialogs->messages.clear();
    QStringList ids;
    for (const qint64 id : c.ids) ids << QString::number(id);
    const QString where = q("%1id in (%2)").arg(QLatin1String(c.table), ids.join(u','));
    const qint64 before = scratch.count(q(c.table), where);
    if (c.one)
      list->DeleteRecord(1, q(c.table), c.ids.front());
    else
      list->DeleteRecord(1, q(c.table), c.ids);
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts()[0].section(u'\n', 0, 0), q(c.alert));
    EXPECT_TRUE(alerts()[0].section(u'\n', 1).startsWith(engineSays)) << alerts()[0].toStdString();
    EXPECT_EQ(scratch.count(q(c.table), where), before);  // nothing deleted
  }
  EXPECT_EQ(scratch.count(q("review"), QString()), 2);
  // A delete the keys let through goes, taking its reviews along.
  qrxtest::doubles().dialogs->messages.clear();
  list->DeleteRecord(1, q("album"), std::vector<qint64>{6, 7});
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
  EXPECT_EQ(albumCount(q("albumid in (6,7)")), 0);
  EXPECT_EQ(scratch.count(q("review"), QString()), 1);
}

TEST_P(ListDeletion, RecordsHeldByOthersStayWhileTheRestGo) {
  loginAnn(scratch, *db, {q("album")});
  const qint64 bob = userNamed(scratch, q("bob"));
  ASSERT_TRUE(lockAs(scratch, bob, q("album"), 64));
  ASSERT_TRUE(lockAs(scratch, bob, q("album"), 66));
  albums();
  hold({{63, 62}, {64, 63}, {65, 64}, {66, 65}});
  list->DeleteRecord(1, q("album"), std::vector<qint64>{63, 64, 65, 66});
  EXPECT_EQ(albumCount(q("albumid in (63,65)")), 0);
  EXPECT_EQ(albumCount(q("albumid in (64,66)")), 2);
  EXPECT_EQ(alerts(), QStringList{q("This record is in use by bob and cannot be deleted.")});
  EXPECT_EQ(editing.eventsStartingWith(q("BeforeDeleteRecord")),
            (QStringList{q("BeforeDeleteRecord 63"), q("BeforeDeleteRecord 65")}));
  EXPECT_EQ(userLog(scratch), QStringList{q("album|-1|Delete list of records63,65")});
  // The records left in place stay selected, at their positions closed up.
  EXPECT_EQ(held(), (std::vector<qint64>{64, 66}));
  EXPECT_EQ(offsets(), (std::vector<qint64>{62, 63}));
}

TEST_P(ListDeletion, OneRecordIsRefusedWhileHeldAndReleasesTheLockItTook) {
  loginAnn(scratch, *db, {q("album"), q("artist")});
  const qint64 bob = userNamed(scratch, q("bob"));
  ASSERT_TRUE(lockAs(scratch, bob, q("album"), 70));
  albums();

  list->DeleteRecord(1, q("album"), 70);
  EXPECT_EQ(alerts(), QStringList{q("This record is in use by bob and cannot be deleted.")});
  EXPECT_EQ(albumCount(q("albumid=70")), 1);
  EXPECT_TRUE(editing.events.isEmpty());
  EXPECT_TRUE(userLog(scratch).isEmpty());
  EXPECT_EQ(scratch.count(q("__qrxlocks"), q("lock_rowid=70")), 1);  // bob's lock is his

  hold({{71, 70}});
  list->DeleteRecord(1, q("album"), 71);
  EXPECT_EQ(albumCount(q("albumid=71")), 0);
  EXPECT_EQ(editing.events, (QStringList{q("BeforeDeleteRecord 71"), q("AfterDeleteRecord 71")}));
  EXPECT_EQ(userLog(scratch), QStringList{q("album|71|Delete record")});
  EXPECT_EQ(scratch.count(q("__qrxlocks"), q("lock_rowid=71")), 0);
  EXPECT_TRUE(held().empty());

  // A refused statement: alert, error line, both events, and the lock
  // released all the same.
  editing.events.clear();
  list->DeleteRecord(1, q("artist"), 1);
  EXPECT_EQ(scratch.count(q("artist"), q("artistid=1")), 1);
  EXPECT_EQ(editing.events, (QStringList{q("BeforeDeleteRecord 1"), q("AfterDeleteRecord 1")}));
  EXPECT_TRUE(alerts().last().startsWith(q("The record was not deleted: records of \"album\" refer to it.")))
      << alerts().last().toStdString();
  EXPECT_EQ(alerts().size(), 2);
  EXPECT_EQ(userLog(scratch).last(), q("artist|1|Error with Delete record"));
  EXPECT_EQ(scratch.count(q("__qrxlocks"), q("lock_table='artist'")), 0);

  list->DeleteRecord(1, q("album"), 0);
  EXPECT_EQ(alerts().last(), q("aRowID is null for Deleterecord\ntable album"));
  list->mCanDeleteRecord = false;
  list->DeleteRecord(1, q("album"), 72);
  EXPECT_EQ(albumCount(q("albumid=72")), 1);
  EXPECT_EQ(alerts().size(), 3);
}

TEST_P(ListDeletion, WithoutTheDeleteRightNothingIsAskedOrDeleted) {
  loginAnn(scratch, *db, {q("album")});
  QRXDatabaseModule::QRXCurrentGroupRights = {{q("album"), q("*"), true, true, true, true, false}};
  PolicyStore store;
  albums();
  EXPECT_FALSE(list->canDeleteRecordsIn(q("album")));
  hold({{75, 74}});
  list->DeleteSelectedRecords();
  list->DeleteRecord(1, q("album"), 76);
  list->DeleteRecord(1, q("album"), std::vector<qint64>{77});
  list->DeleteActualListOfRecords();
  EXPECT_TRUE(asked().empty());
  EXPECT_EQ(albumCount(), 90);
  EXPECT_TRUE(editing.events.isEmpty());
  EXPECT_EQ(scratch.count(q("__qrxlocks")), 0);

  // An administrator may.
  QRXDatabaseModule::QRXCurrentUserRights.is_admin = true;
  EXPECT_TRUE(list->canDeleteRecordsIn(q("album")));
  list->DeleteRecord(1, q("album"), 76);
  EXPECT_EQ(albumCount(), 89);
}

// The list stays where the user had it: deleting the last record of a list
// scrolled to its end shows its new end, not its top.
TEST_P(ListDeletion, AListScrolledToItsEndStaysThere) {
  PolicyStore store;
  store.set(1);  // no question
  albums();
  list->inVScrollBar()->setValue(list->inVScrollBar()->maximum());
  ASSERT_GT(list->inVScrollBar()->value(), 0);
  const qint64 lastRow = list->inListbox()->RowCount() - 1;
  ASSERT_EQ(rowTag(lastRow), 90);
  hold({{90, 89}});
  list->DeleteSelectedRecords();
  ASSERT_EQ(albumCount(), 89);
  EXPECT_EQ(list->mActualRecordCount, 89);
  EXPECT_GT(list->inVScrollBar()->value(), 0);
  EXPECT_EQ(list->inVScrollBar()->value(), list->inVScrollBar()->maximum());
  EXPECT_EQ(rowTag(list->inListbox()->RowCount() - 1), 89);
}

TEST_P(ListDeletion, TheWholeFilterGoesWithoutAQuestion) {
  albums([](CCQRXList& l) { l.mPermanentWHereClause = q("album.artistid=1"); });
  list->DeleteActualListOfRecords();
  EXPECT_EQ(albumCount(q("artistid=1")), 0);
  EXPECT_EQ(albumCount(), 59);
  EXPECT_EQ(editing.eventsStartingWith(q("BeforeDeleteRecord")).size(), 31);
  EXPECT_TRUE(asked().empty());
  list->DeleteActualListOfRecords();  // nothing left: nothing happens, no alert
  EXPECT_TRUE(alerts().isEmpty());
}

// The event loop runs between ids; a list closed meanwhile stops there and
// sends nothing.
TEST_P(ListDeletion, AListGoneDuringTheEventsSendsNothing) {
  albums();
  editing.onBeforeDelete = [this](qint64) {
    qrxtest::doubles().clock->advanceMs(25);
    QTimer::singleShot(0, &window, [this] {
      delete list;
      list = nullptr;
    });
  };
  CCQRXList* deleting = list;
  deleting->DeleteRecord(1, q("album"), std::vector<qint64>{80, 81, 82});
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(editing.events, QStringList{q("BeforeDeleteRecord 80")});
  EXPECT_EQ(albumCount(), 90);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListDeletion, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
