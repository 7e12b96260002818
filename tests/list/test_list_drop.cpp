// Records dropped on a record list, through the grid's drag events, on
// SQLite and PostgreSQL, read back from a second connection: relinking
// (one-to-many), linking (many-to-many), accepted tables, the father page
// saved first, the drops that stop silently, a statement failing halfway,
// and the drags that are refused.
#include "ListDropFixture.h"

#include <QDrag>

using namespace listtest;

namespace {

class ListDrop : public DropFixture {
protected:
  // The registered database replaced by a counting one on the same data.
  std::shared_ptr<CountingDatabase> countingDatabase() {
    auto counting = scratch.otherClient<CountingDatabase>();
    if (counting) QRXDatabaseModule::theQrxDatabases[0] = counting;
    return counting;
  }
};

const QStringList kArtistsBefore = {q("1"), q("1"), q("1"), q("3"), q("1"), q("2")};

}  // namespace

// ------------------------------------------------------------ one-to-many

TEST_P(ListDrop, RelinksOneToManyStampedInOneCommitWithOneRedraw) {
  QRXDatabaseModule::QRXCurrentUserID = 7;
  CountingList& albums = albumsOf(q("2"));
  // The window's own value of the son field is what the update writes.
  owner.onBeforeUpdate = [](RecordSet& row) {
    if (row.IdxField(2).IntegerValue() == 3) row.IdxField(1).StringValue(q("3"));
  };
  ASSERT_TRUE(drop(recordsDrag(q("ALBUM"), 4, {1, 4, 6, 3})));

  EXPECT_EQ(artistsOfAlbums(), QStringList({q("2"), q("1"), q("3"), q("2"), q("1"), q("2")}));
  EXPECT_EQ(owner.events,
            QStringList({q("RejectDrop ALBUM 4"), q("BeforeUpdate1NLink album 1=2"), q("BeforeUpdate1NLink album 4=2"),
                         q("BeforeUpdate1NLink album 6=2"), q("BeforeUpdate1NLink album 3=2")}));
  EXPECT_EQ(column(q("select __last_user_id from album order by albumid")),
            QStringList({q("7"), q("NULL"), q("7"), q("7"), q("NULL"), q("7")}));
  EXPECT_EQ(column(q("select count(*) from album where _modificationdate is not null")), QStringList{q("4")});
  EXPECT_EQ(albums.redraws, 1);
  EXPECT_EQ(albums.inListbox()->RowCount(), 3);  // the artist's albums, counted anew
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(ListDrop, ADropPreparesItsStatementsOnceAndDraggingOutQueriesNothing) {
  const std::shared_ptr<CountingDatabase> counting = countingDatabase();
  ASSERT_NE(counting, nullptr);
  CountingList& albums = albumsOf(q("2"));
  counting->prepares = 0;
  ASSERT_TRUE(drop(recordsDrag(q("album"), 5, {1, 2, 3, 4, 6})));
  EXPECT_EQ(counting->prepares, 2);  // one select, one update, for five records
  EXPECT_EQ(column(q("select count(*) from album where artistid=2")), QStringList{q("5")});

  albums.mSelectedRowIDs->AddElements(std::vector<qint64>{1, 2, 3});
  counting->prepares = counting->selects = 0;
  QDrag drag(&albums);
  drag.setMimeData(new QMimeData);
  EXPECT_TRUE(albums.inListbox_DragRow(*albums.inListbox(), drag, 0));
  EXPECT_EQ(counting->prepares + counting->selects, 0);
}

// ------------------------------------------------------------ many-to-many

TEST_P(ListDrop, LinksEachRecordOnceInTheEventOrder) {
  CountingList& tracks = tracksOf(q("1"));
  ASSERT_TRUE(drop(recordsDrag(q("track"), 5, {3, 1, 4, 4, 2})));
  EXPECT_EQ(column(q("select trackid from playlisttrack where playlistid=1 order by id")),
            QStringList({q("1"), q("2"), q("3"), q("4")}));
  EXPECT_EQ(owner.events, QStringList({q("RejectDrop track 5"), q("AddRecordDefaultValues 3"),
                                       q("BeforeCreateNNLink playlisttrack track 3"), q("AddRecordDefaultValues 4"),
                                       q("BeforeCreateNNLink playlisttrack track 4")}));
  EXPECT_EQ(tracks.redraws, 1);
  EXPECT_EQ(tracks.inListbox()->RowCount(), 4);
  // Without copying, the link row holds its two keys and its own system values.
  EXPECT_EQ(column(q("select count(*) from playlisttrack where \"mood; tag\" is null and _uuid is not null "
                     "and _creationdate is not null")),
            QStringList{q("2")});
}

TEST_P(ListDrop, AnOpenPlaylistsListCountsTheTracksDroppedOnAPlaylistsPage) {
  // The playlists list of another window, counting each playlist's tracks.
  auto* playlists = new CCQRXList(&plainWindow);
  playlists->mListDatabaseIndex = 1;
  playlists->mTableName = q("playlist");
  playlists->mColumnFields = q(
      "playlist.playlistid,(select count(*) from playlisttrack where playlisttrack.playlistid=playlist.playlistid)");
  playlists->mColumnsCount = 2;
  playlists->mSortClause = q("playlist.playlistid asc");
  playlists->Event_Open();
  plainWindow.show();
  playlists->RedrawListbox(true, false);
  ASSERT_EQ(playlists->inListbox()->Cell(0, 1), q("2"));
  tracksOf(q("1"));
  ASSERT_TRUE(drop(recordsDrag(q("track"), 2, {3, 4})));
  QCoreApplication::processEvents();
  EXPECT_EQ(playlists->inListbox()->Cell(0, 1), q("4"));
  EXPECT_EQ(playlists->inListbox()->Cell(1, 1), q("0"));
}

TEST_P(ListDrop, CopiesTheSameNamedColumnsButTheLinkRowsOwnValues) {
  tracksOf(q("2"), true);
  owner.onBeforeCreate = [this](DatabaseRecord& record) {
    owner.events << q("copied mood ") + (record.IsNull(q("mood; tag")) ? q("NULL") : record.Column(q("mood; tag")));
  };
  ASSERT_TRUE(drop(recordsDrag(q("track"), 2, {3, 2})));
  EXPECT_TRUE(owner.events.contains(q("copied mood it's loud")));
  EXPECT_TRUE(owner.events.contains(q("copied mood NULL")));
  EXPECT_EQ(column(q("select \"mood; tag\" from playlisttrack where playlistid=2 order by trackid")),
            QStringList({q("NULL"), q("it's loud")}));
  EXPECT_EQ(column(q("select count(*) from playlisttrack where playlistid=2 and \"unit price\" is null")),
            QStringList{q("1")});
  EXPECT_EQ(column(q("select trackid from playlisttrack where \"unit price\" between 1.28 and 1.30")),
            QStringList{q("3")});
  // A fresh UUID each, never the track's.
  const QStringList uuids = column(q("select _uuid from playlisttrack where playlistid=2 order by trackid"));
  ASSERT_EQ(uuids.size(), 2);
  for (const QString& uuid : uuids) EXPECT_EQ(uuid.size(), 36) << uuid.toStdString();
  EXPECT_NE(uuids[0], uuids[1]);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(ListDrop, ARecordGoneMeanwhileIsLinkedWithoutCopiesWhereNoKeyForbidsIt) {
  tracksOf(q("2"), true);
  // The link table's key to the tracks refuses the link: nothing of the
  // drop stays.
  ASSERT_TRUE(drop(recordsDrag(q("track"), 2, {3, 99})));
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts()[0].startsWith(q("Database Error: "))) << alerts()[0].toStdString();
  EXPECT_EQ(column(q("select count(*) from playlisttrack where playlistid=2")), QStringList{q("0")});

  // Without the key, the record is linked with nothing copied.
  if (isPostgres())
    ASSERT_TRUE(scratch.exec(q("ALTER TABLE playlisttrack DROP CONSTRAINT playlisttrack_trackid_fkey")));
  else
    db->DisableForeignKeys();
  ASSERT_TRUE(drop(recordsDrag(q("track"), 2, {3, 99})));
  EXPECT_EQ(alerts().size(), 1) << alerts().join(q(" | ")).toStdString();
  EXPECT_EQ(column(q("select trackid || ':' || coalesce(\"mood; tag\",'-') from playlisttrack "
                     "where playlistid=2 order by trackid")),
            QStringList({q("3:it's loud"), q("99:-")}));
}

// ------------------------------------------------------------ accepted tables

TEST_P(ListDrop, AcceptedTablesAreHandedToTheWindowAndNothingIsWritten) {
  CountingList& window = makeList(plainWindow, [](CCQRXList& l) {
    l.mTableName = q("album");
    l.mColumnFields = q("album.albumid,album.title");
    l.mColumnsCount = 2;
    l.mAcceptedTableDrop = q("artist,Album");
  });
  ASSERT_TRUE(drop(recordsDrag(q("album"), 9, {2, 3})));  // the count is not compared here
  ASSERT_EQ(owner.tablesDropped.size(), 1u);
  EXPECT_EQ(owner.tablesDropped[0].first, q("album"));
  EXPECT_EQ(owner.tablesDropped[0].second, (std::vector<qint64>{2, 3}));
  EXPECT_FALSE(drop(recordsDrag(q("track"), 1, {1})));
  EXPECT_EQ(window.redraws, 0);
  EXPECT_EQ(artistsOfAlbums(), kArtistsBefore);

  // A blank after the comma belongs to the next name.
  window.mAcceptedTableDrop = q("track, album");
  EXPECT_FALSE(drop(recordsDrag(q("album"), 1, {1})));
  EXPECT_EQ(owner.tablesDropped.size(), 1u);
}

TEST_P(ListDrop, AListWithRowTagsAndAcceptedTablesHandsItsDropsOver) {
  CountingList& albums = albumsOf(q("2"), nullptr, [](CCQRXList& l) { l.mAcceptedTableDrop = q("artist"); });
  ASSERT_TRUE(drop(recordsDrag(q("Album"), 1, {4})));  // taken by its row tags
  EXPECT_EQ(owner.events, QStringList{q("TableDropped Album")});
  EXPECT_EQ(artistsOfAlbums(), kArtistsBefore);
  EXPECT_EQ(albums.redraws, 0);
}

// ------------------------------------------------------------ the father page and the silent stops

TEST_P(ListDrop, AnUnsavedFatherPageIsSavedFirst) {
  CountingList& albums = albumsOf(QString());
  ASSERT_TRUE(drop(recordsDrag(q("album"), 2, {1, 6})));
  EXPECT_EQ(page.saves, QStringList{q("=")});  // the page's own save
  ASSERT_EQ(page.rowID, 4);
  EXPECT_EQ(albums.mFatherValue, q("4"));
  EXPECT_EQ(artistsOfAlbums(), QStringList({q("4"), q("1"), q("1"), q("3"), q("1"), q("4")}));
  EXPECT_EQ(albums.redraws, 1);
  // The father is stored now: the next drop saves nothing.
  ASSERT_TRUE(drop(recordsDrag(q("album"), 1, {2})));
  EXPECT_EQ(page.saves.size(), 1);
  EXPECT_EQ(column(q("select artistid from album where albumid=2")), QStringList{q("4")});
}

TEST_P(ListDrop, AFatherSaveThatFailsOrStoresNothingEndsTheDrop) {
  for (const bool saveSucceeds : {false, true}) {
    SCOPED_TRACE(saveSucceeds);
    delete list;
    list = nullptr;
    owner.events.clear();
    page.saveAnswer = saveSucceeds;
    page.storesARecord = false;  // a save that answers true with no row id
    CountingList& albums = albumsOf(QString());
    const QString before = albums.mFatherValue;  // the list reads an empty one as "0"
    ASSERT_TRUE(drop(recordsDrag(q("album"), 1, {4})));
    EXPECT_TRUE(owner.events.isEmpty()) << owner.events.join(q(" | ")).toStdString();
    EXPECT_EQ(albums.mFatherValue, before);
    EXPECT_EQ(albums.redraws, 0);
  }
  EXPECT_EQ(page.saves.size(), 2);
  EXPECT_EQ(artistsOfAlbums(), kArtistsBefore);
  EXPECT_EQ(column(q("select count(*) from artist")), QStringList{q("3")});
}

TEST_P(ListDrop, RefusedByTheWindowOrNotMatchingStopsSilently) {
  // The window refuses: the father page was saved all the same.
  owner.rejectAnswer = true;
  CountingList& albums = albumsOf(QString());
  ASSERT_TRUE(drop(recordsDrag(q("album"), 1, {4})));
  EXPECT_EQ(page.saves.size(), 1);
  EXPECT_EQ(owner.events, QStringList{q("RejectDrop album 1")});
  EXPECT_EQ(albums.redraws, 0);

  // More rows announced than row ids carried.
  owner.rejectAnswer = false;
  ASSERT_TRUE(drop(recordsDrag(q("album"), 3, {4, 5})));
  EXPECT_EQ(albums.redraws, 0);

  // A list in a list window has no father to save and none to link to.
  delete list;
  list = nullptr;
  CountingList& listed = albumsOf(QString(), &plainWindow);
  ASSERT_TRUE(drop(recordsDrag(q("album"), 1, {4})));
  EXPECT_EQ(listed.redraws, 0);
  EXPECT_EQ(page.saves.size(), 1);
  EXPECT_EQ(artistsOfAlbums(), kArtistsBefore);
  EXPECT_TRUE(alerts().isEmpty());
}

// ------------------------------------------------------------ failures and refusals

TEST_P(ListDrop, TheProgressWindowShowsOnlyOnceTheDropTakesAWhile) {
  // Half a second passes while the first record is written: the window
  // shows before the second one, and is gone when the drop ends.
  auto progressShown = [] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == q("Thermo") && widget->isVisible()) return true;
    return false;
  };
  std::vector<bool> shownAtEachRecord;
  owner.onBeforeUpdate = [&](RecordSet&) {
    shownAtEachRecord.push_back(progressShown());
    qrxtest::doubles().clock->advanceMs(500);
  };
  albumsOf(q("2"));
  ASSERT_TRUE(drop(recordsDrag(q("album"), 3, {1, 2, 3})));
  EXPECT_EQ(shownAtEachRecord, (std::vector<bool>{false, true, true}));
  EXPECT_FALSE(progressShown());
}

TEST_P(ListDrop, AStoppedDropLeavesNothingAndRedrawsOnce) {
  // The progress window's Stop, pressed while the second record is written.
  int written = 0;
  auto stopAtTheSecond = [&written] {
    if (++written == 2) Utilitaires::gUserCanceled = true;
  };
  owner.onBeforeUpdate = [&](RecordSet&) { stopAtTheSecond(); };
  owner.onBeforeCreate = [&](DatabaseRecord&) { stopAtTheSecond(); };
  CountingList& albums = albumsOf(q("2"));
  ASSERT_TRUE(drop(recordsDrag(q("album"), 3, {1, 2, 3})));
  EXPECT_EQ(written, 2);
  EXPECT_EQ(artistsOfAlbums(), kArtistsBefore);
  EXPECT_EQ(albums.redraws, 1);

  delete list;
  list = nullptr;
  written = 0;
  CountingList& tracks = tracksOf(q("2"));
  ASSERT_TRUE(drop(recordsDrag(q("track"), 3, {1, 2, 3})));
  EXPECT_EQ(written, 2);
  EXPECT_EQ(column(q("select count(*) from playlisttrack")), QStringList{q("2")});
  EXPECT_EQ(tracks.redraws, 1);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
  // The next drop starts afresh.
  ASSERT_TRUE(drop(recordsDrag(q("track"), 1, {4})));
  EXPECT_EQ(column(q("select trackid from playlisttrack where playlistid=2")), QStringList{q("4")});
  Utilitaires::gUserCanceled = false;
}

TEST_P(ListDrop, AStatementFailingHalfwayLeavesNothingAndRedrawsOnce) {
  CountingList& albums = albumsOf(q("2"));
  ASSERT_TRUE(drop(recordsDrag(q("album"), 3, {4, 5, 6})));  // album 5 may not leave artist 1
  ASSERT_EQ(alerts().size(), 1) << alerts().join(q(" | ")).toStdString();
  EXPECT_TRUE(alerts()[0].startsWith(q("Database Error: "))) << alerts()[0].toStdString();
  EXPECT_EQ(artistsOfAlbums(), kArtistsBefore);
  EXPECT_EQ(albums.redraws, 1);
  // The transaction is over: the next drop goes through.
  ASSERT_TRUE(drop(recordsDrag(q("album"), 1, {4})));
  EXPECT_EQ(column(q("select artistid from album where albumid=4")), QStringList{q("2")});
  EXPECT_EQ(alerts().size(), 1);
}

TEST_P(ListDrop, ForeignTokensOtherTablesAndMissingRightsWriteNothing) {
  CountingList& albums = albumsOf(q("2"));
  EXPECT_FALSE(drop(recordsDrag(q("album"), 1, {4}, QByteArray(16, 'x'))));  // another process's drag
  EXPECT_FALSE(drop(recordsDrag(q("track"), 1, {4})));
  EXPECT_FALSE(drop(recordsDrag(q("albums"), 1, {4})));

  restrictRights({rightsRow("album", "*", true), rightsRow("album", "artistid", false)});
  EXPECT_FALSE(drop(recordsDrag(q("album"), 1, {4})));
  // A drop that arrives without its drag having entered is checked again.
  std::unique_ptr<QMimeData> data(recordsDrag(q("album"), 1, {4}));
  albums.inListbox_DropObject(*albums.inListbox(), *data, Qt::CopyAction);
  EXPECT_EQ(artistsOfAlbums(), kArtistsBefore);
  EXPECT_TRUE(owner.events.isEmpty());
  EXPECT_EQ(albums.redraws, 0);

  QRXDatabaseModule::QRXCurrentGroupRights = {rightsRow("album", "*", true)};
  ASSERT_TRUE(drop(recordsDrag(q("album"), 1, {4})));
  EXPECT_EQ(column(q("select artistid from album where albumid=4")), QStringList{q("2")});
}

INSTANTIATE_TEST_SUITE_P(Engines, ListDrop, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
