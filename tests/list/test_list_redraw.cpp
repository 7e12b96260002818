// Counting, paging and redraw of a record list on SQLite and PostgreSQL:
// the page query of each kind of list, the counts, the recount that goes
// back to the first page, nested redraws, the announcement of the records,
// a failed page query, cell texts and tags, the information line, the
// scroll ranges, the wheel and the typed-search jump.
#include "ListDataFixture.h"

#include "db/QRXTable.h"

#include <QLabel>

#include <QSignalSpy>
#include <QWheelEvent>

using namespace listtest;

namespace {

class ListRedraw : public ListFixture {
protected:
  QString limit() const {
    return q(" limit %1 offset %2").arg(list->mNumberOfVisibleRows()).arg(list->inVScrollBar()->value());
  }
  // An included list of the albums of artist 1.
  CCQRXList& albumsOfArtist1(const QString& fields = q("album.title,album.price")) {
    return makeList(q("album"), fields, QString(), [](CCQRXList& l) {
      l.mFatherFieldName = q("artist.artistid");
      l.mSonFieldName = q("album.artistid");
      l.mSonRowtagTableAndField = q("album.albumid");
      l.mFatherValue = q("1");
    });
  }
};

TEST_P(ListRedraw, APlainListReadsOnePageInItsOrder) {
  artists();
  EXPECT_EQ(list->mLastSQLSearchString,
            q("Select artist.artistid as rowid,artist.artistid,artist.name from artist order by UPPER(artist.name) "
              "asc,artist.artistid") +
                limit());
  EXPECT_EQ(grid().RowCount(), list->mNumberOfVisibleRows());
  EXPECT_EQ(grid().Cell(0, 1), q("Artist 00"));
  EXPECT_EQ(grid().Cell(0, 0), q("1"));
  EXPECT_EQ(rowTag(0), 1);
  EXPECT_EQ(grid().CellTag(0, 1).toString(), q("Artist 00"));
  EXPECT_EQ(list->mActualRecordCount, 60);
  EXPECT_EQ(list->mDBRecordCount, 60);
  EXPECT_EQ(list->InfosText()->text(), q("60/60  Records"));
  EXPECT_EQ(bar().maximum(), 60 - list->mNumberOfVisibleRows() + 3);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(ListRedraw, AScrollReadsThePageAtTheNewOffsetWithoutRecount) {
  artists();
  bar().setValue(10);
  EXPECT_TRUE(list->mLastSQLSearchString.endsWith(q(" offset 10")));
  EXPECT_EQ(grid().Cell(0, 1), q("Artist 11"));  // Artist 07 is O'Brien, further down
  EXPECT_EQ(list->mScrollPosition, bar().y() - 10);
  list->RedrawListbox(true, false);  // a recount shows the first page again
  EXPECT_EQ(bar().value(), 0);
  EXPECT_EQ(grid().Cell(0, 1), q("Artist 00"));
}

TEST_P(ListRedraw, ADistinctListOverARepeatingJoinCountsDistinctRows) {
  // PostgreSQL sorts a distinct result only by what it selects.
  CCQRXList& l = makeList(q("artist"), q("artist.name"), q("artist.name asc"));
  l.mJoinClause = q("join album on album.artistid=artist.artistid");
  l.mCanFind = true;
  l.RedrawListbox(true, false);
  EXPECT_EQ(l.mActualRecordCount, 90);  // artist 1 has 31 albums
  l.mSelectDistinct = true;
  l.RedrawListbox(true, false);
  EXPECT_TRUE(l.mLastSQLSearchString.startsWith(q("Select distinct artist.artistid as rowid,artist.name from artist "
                                                  "join album on album.artistid=artist.artistid")));
  EXPECT_EQ(l.mActualRecordCount, 60);
  EXPECT_EQ(l.mDBRecordCount, 60);
  EXPECT_EQ(grid().Cell(1, 0), q("Artist 01"));
}

TEST_P(ListRedraw, AnIncludedListCountsItsFatherAtEveryRedraw) {
  CCQRXList& l = albumsOfArtist1();
  l.RedrawListbox(true, false);
  EXPECT_TRUE(l.mLastSQLSearchString.contains(q(" where album.artistid='1'"))) << l.mLastSQLSearchString.toStdString();
  EXPECT_TRUE(l.mLastSQLSearchString.contains(q(",__list_order from album")));
  EXPECT_EQ(l.mActualRecordCount, 31);
  EXPECT_EQ(l.mDBRecordCount, 90);
  EXPECT_EQ(l.InfosText()->text(), q("31  Records"));
  // Manual order first: album 90 has the smallest __list_order.
  EXPECT_EQ(grid().Cell(0, 0), q("Title 90"));
  EXPECT_EQ(rowTag(0), 90);
  // A record added behind its back shows at the next plain redraw.
  ASSERT_TRUE(scratch.exec(q("INSERT INTO album (title,artistid,__list_order) VALUES ('Late',1,0)")));
  l.RedrawListbox(false, false);
  EXPECT_EQ(l.mActualRecordCount, 32);
  EXPECT_EQ(grid().Cell(0, 0), q("Late"));
  EXPECT_EQ(l.mDBRecordCount, 90);  // changes only in a recount
}

// What an included list sends to count: its own records only, once per
// redraw, never the whole table (which it does not show) while the schema
// model holds the table's count.
class CountLog : public QRXDatabase {
public:
  QStringList counts;
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    if (sql.contains(q("count("))) counts << sql;
    return QRXDatabase::SQLSelect(sql, unused);
  }
};

TEST_P(ListRedraw, AnIncludedListCountsOnlyItsOwnRecords) {
  const auto log = scratch.otherClient<CountLog>();
  ASSERT_TRUE(log);
  owner.database = log;
  CCQRXList& l = albumsOfArtist1();
  ASSERT_EQ(log->GetTable(q("album"))->CountRecords(false), 90);  // held from now on
  const QString own = q("Select count(*) from album where album.artistid='1'");
  for (const bool recount : {true, false}) {
    SCOPED_TRACE(recount ? "recount" : "plain redraw");
    log->counts.clear();
    l.RedrawListbox(recount, false);
    EXPECT_EQ(log->counts, QStringList{own});
    EXPECT_EQ(l.mActualRecordCount, 31);
    EXPECT_EQ(l.mDBRecordCount, 90);
  }
}

// A searching list counts its filter at every recount; the whole table is
// counted again on SQLite only once something was written to the database
// since its last count, by another connection or by the list's own. A
// PostgreSQL session cannot tell that cheaply and counts both every time.
TEST_P(ListRedraw, ASearchCountsTheTableAgainOnlyAfterAWrite) {
  const auto log = scratch.otherClient<CountLog>();
  ASSERT_TRUE(log);
  owner.database = log;
  CCQRXList& l = makeList(q("artist"), q("artist.name"), q("UPPER(artist.name) asc"));
  l.mCanFind = true;
  l.mWhereClause = q("artist.name like '§§%'");
  const QString filter = q("(select count(*) from artist where artist.name like 'Artist 1%')");
  const QString both = q("select (select count(*) from artist),") + filter;
  const QString filterOnly = q("select ") + filter;
  struct Step {
    const char* what;
    std::function<void()> act;
    bool tableCountedOnSQLite;
    qint64 table;
  };
  const std::vector<Step> steps = {
      {"first count", [] {}, true, 60},
      {"nothing written", [] {}, false, 60},
      {"another connection's insert",
       [&] { ASSERT_TRUE(scratch.exec(q("INSERT INTO artist (name) VALUES ('Late 1')"))); }, true, 61},
      {"nothing written again", [] {}, false, 61},
      {"the list's own delete", [&] { ASSERT_TRUE(log->SQLExecute(q("DELETE FROM artist WHERE name = 'Late 1'"))); },
       true, 60},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    log->counts.clear();
    l.mWhereParameters = q("Artist 1");
    l.RedrawListbox(true, false);
    const bool table = step.tableCountedOnSQLite || isPostgres();
    ASSERT_EQ(log->counts.size(), 1);
    EXPECT_EQ(log->counts.front(), table ? both : filterOnly);
    EXPECT_EQ(l.mDBRecordCount, step.table);
    EXPECT_EQ(l.mActualRecordCount, 10);
  }
}

TEST_P(ListRedraw, AnNNListShowsTheLinkRowsOfItsFather) {
  CCQRXList& l = makeList(q("playlist_track"), q("album.title"), q("UPPER(album.title) asc"));
  l.mJoinClause = q("join album on album.albumid=playlist_track.albumid");
  l.mFatherFieldName = q("playlist.playlistid");
  l.mSonFieldName = q("playlist_track.playlistid");
  l.mSonRowtagTableAndField = q("album.albumid");
  l.mFatherValue = q("1");
  ASSERT_TRUE(l.isLinkedNN());
  l.RedrawListbox(true, false);
  EXPECT_EQ(column(0), QStringList({q("Title 03"), q("Title 05"), q("Title 09")}));
  EXPECT_EQ(l.InfosText()->text(), q("3  Records"));
  EXPECT_EQ(l.RowIDtoSonRowID(rowTag(0)), 3);  // the link row's album
  EXPECT_EQ(l.RowIDtoSonRowID(999), -1);
}

TEST_P(ListRedraw, LineColoursAreReadWithThePage) {
  CCQRXList& l = makeList(q("album"), q("album.title"));
  l.mAllowLineColorChange = true;
  l.RedrawListbox(true, false);
  EXPECT_TRUE(l.mHasLineColorChangeField);
  EXPECT_TRUE(
      l.mLastSQLSearchString.startsWith(q("Select album.albumid as rowid,album.title,__list_line_color from album")));
  EXPECT_EQ(grid().gridModel().rowTexts(1).last(), q("&h00FF0000"));
  EXPECT_EQ(grid().gridModel().rowTexts(0).last(), QString());
}

// Every column under its own heading, whatever names the rows: the rowid
// on SQLite, nothing on a server (the rows are then told apart by their
// place, for the grid's selection alone).
TEST_P(ListRedraw, AKeylessTableShowsEveryColumnUnderItsHeadingAndKeepsItsHeldCount) {
  CCQRXList& l = makeList(q("nokey"), q("nokey.code,nokey.label"));
  qrxtest::doubles().dialogs->messages.clear();
  l.mTypedSearch = q("a");  // a jump by the typed letters, or none without ids
  l.RedrawListbox(true, false);
  const QString id = isPostgres() ? q("NULL") : q("nokey.rowid");
  EXPECT_TRUE(l.mLastSQLSearchString.startsWith(q("Select ") + id + q(" as rowid,nokey.code,nokey.label from nokey")))
      << l.mLastSQLSearchString.toStdString();
  EXPECT_EQ(l.mActualRecordCount, 3);
  EXPECT_EQ(column(0), QStringList({q("b"), q("a"), q("c")}));
  EXPECT_EQ(column(1), QStringList({q("two"), q("one"), q("three")}));
  EXPECT_EQ(QList<qint64>({rowTag(0), rowTag(1), rowTag(2)}), QList<qint64>({1, 2, 3}));
  l.mCanFind = true;  // the one-statement count
  l.RedrawListbox(true, false);
  EXPECT_EQ(l.mActualRecordCount, 3);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(ListRedraw, CountsApplyThePermanentClauseAndTheOwnersReplacement) {
  CCQRXList& l = makeList(q("artist"), q("artist.name"), q("UPPER(artist.name) asc"));
  l.mPermanentWHereClause = q("artist.artistid <= 40");
  l.mCanFind = true;
  l.mWhereClause = q("artist.name like '§§%'");
  l.mWhereParameters = q("Artist 1");
  l.RedrawListbox(true, false);
  EXPECT_EQ(l.mActualRecordCount, 10);
  EXPECT_EQ(l.mDBRecordCount, 40);
  EXPECT_EQ(l.InfosText()->text(), q("10/40  Records"));
  owner.onReplacePermanent = [](CCQRXList&, const QString&) { return q("artist.artistid <= 30"); };
  l.RedrawListbox(true, false);
  EXPECT_EQ(l.mDBRecordCount, 30);
}

TEST_P(ListRedraw, AListThatDoesNotSearchCountsItsPermanentCondition) {
  CCQRXList& l = makeList(q("artist"), q("artist.name"));
  l.RedrawListbox(true, false);
  EXPECT_EQ(l.mActualRecordCount, 60);  // the table's held count
  l.mPermanentWHereClause = q("artist.artistid > 50");
  l.RedrawListbox(true, false);
  EXPECT_EQ(l.mActualRecordCount, 10);
  EXPECT_EQ(l.mDBRecordCount, 10);
  EXPECT_EQ(grid().RowCount(), 10);
}

TEST_P(ListRedraw, RecordWritesMakeTheHeldCountStale) {
  CCQRXList& l = makeList(q("artist"), q("artist.name"));
  l.RedrawListbox(true, false);
  DatabaseRecord record;
  record.Column(q("name"), q("Newcomer"));
  const qint64 id = db->InsertRecord(q("artist"), record);
  ASSERT_GT(id, 0);
  l.RedrawListbox(true, false);
  EXPECT_EQ(l.mActualRecordCount, 61);
  db->DeleteRecord(q("artist"), id);
  l.RedrawListbox(true, false);
  EXPECT_EQ(l.mActualRecordCount, 60);
}

TEST_P(ListRedraw, TheWindowsActivationReadsTheFirstPageAndLaterOnesRedrawWithoutRecount) {
  makeList(q("artist"), q("artist.artistid,artist.name"), q("UPPER(artist.name) asc"));
  EXPECT_EQ(grid().RowCount(), 0);  // set-up reads no rows
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QCoreApplication::processEvents();
  EXPECT_EQ(grid().Cell(0, 1), q("Artist 00"));
  EXPECT_EQ(owner.events.count(q("changeRecords RECORDS")), 1);
  // Records added meanwhile elsewhere show at the next activation, without
  // a recount (the held count stays).
  ASSERT_TRUE(scratch.exec(q("UPDATE artist SET name='Aaron' WHERE artistid=2")));
  const qint64 counted = list->mActualRecordCount;
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  QCoreApplication::processEvents();
  EXPECT_EQ(grid().Cell(0, 1), q("Aaron"));
  EXPECT_EQ(list->mActualRecordCount, counted);
}

TEST_P(ListRedraw, TheFirstRedrawAnnouncesTheRecordsLaterOnesWhenAsked) {
  artists();
  EXPECT_EQ(owner.events.count(q("changeRecords RECORDS")), 1);
  list->RedrawListbox(true, false);
  EXPECT_EQ(owner.events.count(q("changeRecords RECORDS")), 1);
  list->RedrawListbox(false, true);
  EXPECT_EQ(owner.events.count(q("changeRecords RECORDS")), 2);
}

TEST_P(ListRedraw, ARedrawDuringARedrawOnlyRefreshesTheInformationLine) {
  CCQRXList& l = makeList(q("artist"), q("artist.name"), q("UPPER(artist.name) asc"));
  l.mCanFind = true;
  l.mPermanentWHereClause = q("artist.artistid <= 40");
  QString pageDuringNested;
  owner.onReplacePermanent = [&](CCQRXList& list, const QString&) {
    list.mSortClause = q("UPPER(artist.name) desc");
    list.RedrawListbox(true, false);  // dropped: the outer redraw runs
    pageDuringNested = list.mLastSQLSearchString;
    return QString();
  };
  l.RedrawListbox(true, false);
  EXPECT_TRUE(pageDuringNested.isEmpty());
  EXPECT_EQ(owner.events.count(q("ReplacePermanentWhereClause")), 1);  // no nested recount
  EXPECT_EQ(grid().Cell(0, 0), q("O'Brien 07"));                       // the outer redraw read the new sort
  EXPECT_FALSE(l.mLockRedrawlistbox);
  // A redraw from the announcement's handler runs in full.
  owner.onReplacePermanent = nullptr;
  owner.onChangeRecords = [](CCQRXList& list) {
    list.mSortClause = q("UPPER(artist.name) asc");
    list.RedrawListbox(false, false);
  };
  l.RedrawListbox(false, true);
  EXPECT_EQ(grid().Cell(0, 0), q("Artist 00"));
}

TEST_P(ListRedraw, AFailedPageQueryReportsAndLeavesTheGridEmpty) {
  artists();
  ASSERT_GT(grid().RowCount(), 0);
  list->mColumnFields = q("artist.nosuch");
  list->RedrawListbox(false, false);
  EXPECT_EQ(grid().RowCount(), 0);
  ASSERT_FALSE(alerts().isEmpty());
  EXPECT_TRUE(alerts().last().startsWith(q("Database Error: "))) << alerts().last().toStdString();
  EXPECT_EQ(list->InfosText()->text(), q("60/60  Records"));
  EXPECT_FALSE(list->mLockRedrawlistbox);
  EXPECT_FALSE(list->mLockChangeSelection);
}

TEST_P(ListRedraw, NullCellsHaveANullTagAndTheRawValueOtherwise) {
  CCQRXList& l = makeList(q("album"), q("album.title,album.price"));
  l.RedrawListbox(true, false);
  ASSERT_EQ(rowTag(9), 10);
  EXPECT_TRUE(grid().CellTag(9, 1).isNull());
  EXPECT_FALSE(grid().CellTag(0, 1).isNull());
  EXPECT_DOUBLE_EQ(grid().CellTag(0, 1).toDouble(), 1.5);
  EXPECT_EQ(grid().Cell(9, 1), QString());
}

TEST_P(ListRedraw, ScrollRangesFollowTheCountsAndTheColumns) {
  CCQRXList& l = makeList(q("artist"), q("artist.name"));
  l.mPermanentWHereClause = q("artist.artistid <= 2");
  l.RedrawListbox(true, false);
  EXPECT_EQ(bar().maximum(), 0);
  EXPECT_EQ(l.inHScrollBar()->maximum(), 0);  // one narrow column
  EXPECT_EQ(l.InfosText()->text(), q("2/2  Records"));
  l.mPermanentWHereClause = q("artist.artistid <= %1").arg(l.mNumberOfVisibleRows());
  l.RedrawListbox(true, false);
  EXPECT_EQ(bar().maximum(), 3);  // as many records as rows: three empty rows below
  l.mPermanentWHereClause = q("artist.artistid < 0");
  l.RedrawListbox(true, false);
  EXPECT_EQ(l.InfosText()->text(), q("0/0  Record"));
  grid().setColumnWidths(q("2000"));
  l.RedrawScrollBars();
  EXPECT_EQ(l.inHScrollBar()->maximum(), 2000 - grid().width());
}

TEST_P(ListRedraw, AWheelNotchMovesThePageByTheDesktopsLines) {
  artists();
  const QPoint at(20, 20);
  QWheelEvent towardsUser(at, grid().viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid().viewport(), &towardsUser);
  const int lines = QApplication::wheelScrollLines();
  EXPECT_EQ(bar().value(), lines);
  EXPECT_TRUE(list->mLastSQLSearchString.endsWith(q(" offset %1").arg(lines)));
  EXPECT_EQ(grid().ScrollPosition(), 0);  // the grid itself did not scroll
  list->inListbox_MouseWheel(grid(), 0, 0, 0, -1);
  EXPECT_EQ(bar().value(), lines - 1);
}

TEST_P(ListRedraw, TypedLettersJumpToTheFirstRecordOfTheSort) {
  artists(true);
  // The letters find the record in any case, whether the sort term is in
  // capitals (a heading sort) or as stored.
  for (const QString& sort : {q("UPPER(artist.name) asc"), q("artist.name asc")}) {
    for (const QString& typed : {q("artist 3"), q("Artist 3"), q("ARTIST 3"), q("aRtIsT 3")}) {
      SCOPED_TRACE((sort + q(" / ") + typed).toStdString());
      list->mSortClause = sort;
      list->mTypedSearch = typed;
      list->RedrawListbox(true, false);
      EXPECT_EQ(bar().value(), 29);  // O'Brien 07 sorts after the others
      EXPECT_EQ(grid().Cell(0, 1), q("Artist 30"));
      EXPECT_EQ(held(), std::vector<qint64>({31}));
      EXPECT_TRUE(grid().Selected(0));
    }
  }
  list->mTypedSearch = q("o'b");  // a quote typed is text, never SQL
  list->RedrawListbox(true, false);
  EXPECT_EQ(held(), std::vector<qint64>({8}));
  list->mSortClause = q("artist.artistid asc");  // a number's digits, as its text
  list->mTypedSearch = q("5");
  list->RedrawListbox(true, false);
  EXPECT_EQ(held(), std::vector<qint64>({5}));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
  list->mSortClause = q("CAST(artist.artistid AS INTEGER) asc");  // no jump by a cast
  list->mTypedSearch = q("5");
  list->RedrawListbox(true, false);
  EXPECT_EQ(bar().value(), 0);
}

// A redraw that reads as many rows as the grid shows writes them over the
// shown ones: no reset of the view, the current row kept, the texts new. An
// editor open in the grid stays while its row keeps its record; once the
// rows hold other records, the grid is filled anew and the editor closed.
TEST_P(ListRedraw, APageOfAsManyRowsIsWrittenOverTheShownOnes) {
  makeList(q("artist"), q("artist.artistid,artist.name"), q("UPPER(artist.name) asc"),
           [](CCQRXList& l) { l.mEditableColumns = q("F,T"); });
  list->RedrawListbox(true, false);
  QSignalSpy resets(&grid().gridModel(), &QAbstractItemModel::modelReset);
  grid().setListIndex(2);
  const QString renamed = q("UPDATE artist SET name = '%1' WHERE artistid = %2");
  ASSERT_TRUE(scratch.exec(renamed.arg(q("Artist 01 renamed")).arg(rowTag(1))));
  list->RedrawListbox(false, false);
  EXPECT_EQ(grid().Cell(1, 1), q("Artist 01 renamed"));
  EXPECT_EQ(grid().CellTag(1, 1).toString(), q("Artist 01 renamed"));
  EXPECT_EQ(grid().currentIndex().row(), 2);
  EXPECT_EQ(resets.count(), 0);

  grid().EditCell(3, 1);
  ASSERT_TRUE(grid().isEditingCell());
  const qint64 edited = rowTag(3);
  ASSERT_TRUE(scratch.exec(renamed.arg(q("Artist 04 renamed")).arg(rowTag(4))));
  list->RedrawListbox(false, false);
  EXPECT_EQ(grid().Cell(4, 1), q("Artist 04 renamed"));
  EXPECT_TRUE(grid().isEditingCell());
  EXPECT_EQ(rowTag(3), edited);
  EXPECT_EQ(resets.count(), 0);

  // A record sorted first moves every row on by one.
  ASSERT_TRUE(scratch.exec(q("INSERT INTO artist (artistid, name) VALUES (900, 'AAA first')")));
  list->RedrawListbox(false, false);
  EXPECT_EQ(grid().Cell(0, 1), q("AAA first"));
  EXPECT_EQ(rowTag(4), edited);
  EXPECT_FALSE(grid().isEditingCell());
  EXPECT_GT(resets.count(), 0);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ListRedraw, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
