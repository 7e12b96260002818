// A record list following the changes other windows announce, on SQLite
// and PostgreSQL: the count and the page read again where the list stands,
// Show All offered once the table holds more than the list shows, a list
// whose column counts the rows of another table following that table, the
// lists that do not read the table left alone, one count and one page per
// delivery however many changes, and a list hidden or in the middle of a
// cell edit following at its next redraw.
#include "ListDataFixture.h"

#include "db/TableChanges.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace listtest;

namespace {

// The queries a list sends.
class SelectLog : public QRXDatabase {
public:
  QStringList selects;
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    selects << sql;
    return QRXDatabase::SQLSelect(sql, unused);
  }
};

class ListFollow : public ListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    TableChanges::instance().deliver();  // nothing left from another test
  }
  // A write another window made on the list's database, announced and told.
  void writtenElsewhere(const QString& sql, const QString& table) {
    ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
    TableChanges::announce(*list->mDatabase, table);
    QCoreApplication::processEvents();
  }
};

TEST_P(ListFollow, AnAddedAndADeletedRecordShowWhereTheListStands) {
  artists();
  bar().setValue(20);
  const QString first = grid().Cell(0, 1);
  writtenElsewhere(q("insert into artist (name) values ('Artist 99')"), q("artist"));
  EXPECT_EQ(list->InfosText()->text(), q("61/61  Records"));
  EXPECT_EQ(bar().value(), 20);  // no jump to the top
  EXPECT_EQ(grid().Cell(0, 1), first);
  EXPECT_EQ(bar().maximum(), 61 - list->mNumberOfVisibleRows() + 3);
  bar().setValue(bar().maximum());
  EXPECT_TRUE(column(1).contains(q("Artist 99")));

  writtenElsewhere(q("delete from artist where name='Artist 99'"), q("artist"));
  EXPECT_EQ(list->mActualRecordCount, 60);
  EXPECT_FALSE(column(1).contains(q("Artist 99")));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(ListFollow, ShowAllIsOfferedOnceTheTableHoldsMoreThanTheListShows) {
  CCQRXList& l = artists(true);
  l.SetSelection({1, 2});
  ASSERT_EQ(l.InfosText()->text(), q("2/60  Records"));
  writtenElsewhere(q("insert into artist (name) values ('Artist 99')"), q("ARTIST"));
  EXPECT_EQ(l.InfosText()->text(), q("2/61  Records"));
  EXPECT_LT(l.mActualRecordCount, l.mDBRecordCount);  // Show All's rule
}

TEST_P(ListFollow, AColumnCountingAnotherTablesRowsFollowsThatTable) {
  CCQRXList& l = makeList(q("playlist"),
                          q("playlist.name,(select count(*) from playlist_track where "
                            "playlist_track.playlistid=playlist.playlistid) as tracks"),
                          q("playlist.playlistid asc"));
  l.RedrawListbox(true, false);
  ASSERT_EQ(column(1), QStringList({q("3"), q("1")}));
  writtenElsewhere(q("insert into playlist_track (playlistid,albumid) values (1,7)"), q("playlist_track"));
  EXPECT_EQ(column(1), QStringList({q("4"), q("1")}));
  writtenElsewhere(q("delete from playlist_track where albumid=7"), q("Playlist_Track"));
  EXPECT_EQ(column(1), QStringList({q("3"), q("1")}));
  // A table whose name only begins like a word of the list's is none of it.
  EXPECT_FALSE(l.readsTable(q("playlist_tr")));
  EXPECT_FALSE(l.readsTable(q("album")));
  EXPECT_TRUE(l.readsTable(q("PLAYLIST")));
}

// The tables a list reads are those its query names as SQL names them: a
// quoted name whose quotes are doubled is its table's, a name in a literal
// is no table's.
TEST_P(ListFollow, AListReadsTheTablesItsQueryNamesAndNotItsLiterals) {
  ASSERT_TRUE(scratch.exec(q("create table \"Bin; \"\"B\"\"\" (id integer, artistid integer)")));
  ASSERT_TRUE(scratch.exec(q("insert into \"Bin; \"\"B\"\"\" values (1,1),(2,1)")));
  db->Refresh();
  CCQRXList& l = makeList(q("artist"),
                          q("artist.name,(select count(*) from \"Bin; \"\"B\"\"\" b where b.artistid=artist.artistid) "
                            "as bins"),
                          q("artist.artistid asc"),
                          [](CCQRXList& list) { list.mPermanentWHereClause = q("artist.name <> 'album'"); });
  l.RedrawListbox(true, false);
  ASSERT_EQ(grid().Cell(0, 1), q("2"));
  EXPECT_TRUE(l.readsTable(q("Bin; \"B\"")));
  EXPECT_FALSE(l.readsTable(q("album")));
  writtenElsewhere(q("insert into \"Bin; \"\"B\"\"\" values (3,1)"), q("Bin; \"B\""));
  EXPECT_EQ(grid().Cell(0, 1), q("3"));
}

TEST_P(ListFollow, OneCountAndOnePagePerDeliveryAndNoneForOtherTables) {
  const auto log = scratch.otherClient<SelectLog>();
  ASSERT_TRUE(log);
  owner.database = log;
  artists(true);
  ASSERT_EQ(list->mDatabase, log);
  QCoreApplication::processEvents();  // the window's own activation redraws
  log->selects.clear();
  ASSERT_TRUE(scratch.exec(q("insert into artist (name) values ('Artist 99')")));
  for (int i = 0; i < 50; ++i) TableChanges::announce(*log, q("artist"));
  TableChanges::announce(*log, q("album"));
  TableChanges::announce(*db, q("artist"));  // another connection's table
  QCoreApplication::processEvents();
  EXPECT_EQ(log->selects.filter(q("count(")).size(), 1) << log->selects.join(q("\n")).toStdString();
  EXPECT_EQ(log->selects.filter(q(" limit ")).size(), 1) << log->selects.join(q("\n")).toStdString();

  log->selects.clear();
  TableChanges::announce(*log, q("album"));  // a table the list does not read
  QCoreApplication::processEvents();
  EXPECT_TRUE(log->selects.isEmpty()) << log->selects.join(q("\n")).toStdString();

  // A list that counted again after the announcement shows the change already.
  TableChanges::announce(*log, q("artist"));
  list->RedrawListbox(true, false);
  log->selects.clear();
  QCoreApplication::processEvents();
  EXPECT_TRUE(log->selects.isEmpty()) << log->selects.join(q("\n")).toStdString();
}

TEST_P(ListFollow, AHiddenListOrAnOpenCellEditFollowsAtTheNextRedraw) {
  CCQRXList& l = artists(true);
  window.hide();
  QCoreApplication::processEvents();  // the deactivation's own redraw
  writtenElsewhere(q("insert into artist (name) values ('Artist 99')"), q("artist"));
  EXPECT_EQ(l.mActualRecordCount, 60);
  window.show();
  l.RedrawListbox(false, false);  // as the window's activation does
  EXPECT_EQ(l.mActualRecordCount, 61);

  l.mEditableColumns = q("F,T");
  grid().SetEditableColumns(l.mEditableColumns);
  grid().setCellType(0, 1, GridCodes::TypeEditable);
  QCoreApplication::processEvents();
  grid().EnterEditCell(0, 1);
  auto* editor = grid().findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(q("Typed meanwhile"));
  writtenElsewhere(q("delete from artist where name='Artist 99'"), q("artist"));
  EXPECT_TRUE(grid().isEditingCell());  // the edit is not taken from under the user
  EXPECT_EQ(editor->text(), q("Typed meanwhile"));
  EXPECT_EQ(l.mActualRecordCount, 61);
  ASSERT_TRUE(l.CommitCellEditing());
  EXPECT_EQ(l.mActualRecordCount, 60);
  EXPECT_EQ(scratch.count(q("artist where name='Typed meanwhile'")), 1);

  // An edit given up (Escape) writes nothing, and the list takes what it
  // waited for as soon as the editor is gone, with no redraw asked.
  grid().EnterEditCell(1, 1);
  ASSERT_TRUE(grid().isEditingCell());
  writtenElsewhere(q("insert into artist (name) values ('Artist 98')"), q("artist"));
  EXPECT_EQ(l.mActualRecordCount, 60);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_FALSE(grid().isEditingCell());
  QTest::qWaitFor([&l] { return l.mActualRecordCount == 61; });
  EXPECT_EQ(l.mActualRecordCount, 61);
}

// Every write through the database's record writes is announced where it
// is made: a page's, a membership's, an import's linked record, with no
// announcement of the writer's own. One made in a transaction is told when
// the transaction ends, so that a long write never has the lists count its
// rows half-way.
TEST_P(ListFollow, RecordWritesAnnounceThemselvesOnceTheirTransactionEnds) {
  CCQRXList& l = artists();
  DatabaseRecord record;
  record.Column(q("name"), q("Artist 99"));
  ASSERT_GT(db->InsertRecord(q("artist"), record), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(l.InfosText()->text(), q("61/61  Records"));

  db->BeginTransaction();
  DatabaseRecord another;
  another.Column(q("name"), q("Artist 98"));
  ASSERT_GT(db->InsertRecord(q("artist"), another), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(l.mActualRecordCount, 61);
  db->Commit();
  QCoreApplication::processEvents();
  EXPECT_EQ(l.InfosText()->text(), q("62/62  Records"));

  const RecordSetPtr row = db->SQLSelect(q("select artistid from artist where name='Artist 98'"));
  ASSERT_TRUE(row && row->RecordCount() == 1);
  const qint64 id = row->IdxField(1).IntegerValue();
  DatabaseRecord renamed;
  renamed.Column(q("name"), q("Artist 97"));
  db->UpdateRecord(q("artist"), renamed, id);
  db->DeleteRecord(q("artist"), id - 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(l.mActualRecordCount, 61);
  bar().setValue(bar().maximum());
  EXPECT_TRUE(column(1).contains(q("Artist 97")));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

// Bringing the list's window to the front counts its records again where
// the list stands (one count), so that rows another program added show and
// Show All is offered; the opening's own activation counts nothing more.
TEST_P(ListFollow, TheWindowsActivationCountsTheRecordsAgain) {
  const auto log = scratch.otherClient<SelectLog>();
  ASSERT_TRUE(log);
  owner.database = log;
  CCQRXList& l = artists(true);
  l.SetSelection({1, 2});
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_EQ(l.InfosText()->text(), q("2/60  Records"));
  ASSERT_TRUE(scratch.exec(q("insert into artist (name) values ('Artist 99')")));  // another program's
  log->selects.clear();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QCoreApplication::processEvents();
  EXPECT_EQ(l.InfosText()->text(), q("2/61  Records"));
  EXPECT_LT(l.mActualRecordCount, l.mDBRecordCount);  // Show All's rule
  EXPECT_EQ(log->selects.filter(q("count(")).size(), 1) << log->selects.join(q("\n")).toStdString();
}

TEST_P(ListFollow, RowsAnotherConnectionAddedAreCountedByShowAllAndByAPageThatShowsThem) {
  // A plain list takes the count the schema model holds: Show All asks again.
  CCQRXList& l = artists();
  ASSERT_TRUE(scratch.exec(q("insert into artist (name) values ('Artist 99')")));
  l.RedrawListbox(false, false);  // the first page is full either way
  EXPECT_EQ(l.mActualRecordCount, 60);
  l._EditionShowAllMenu_Action();
  EXPECT_EQ(l.InfosText()->text(), q("61/61  Records"));

  // A page that shows more rows than the count holds counts again.
  delete list;
  list = nullptr;
  CCQRXList& playlists = makeList(q("playlist"), q("playlist.playlistid,playlist.name"), q("playlist.playlistid asc"));
  playlists.RedrawListbox(true, false);
  ASSERT_EQ(playlists.InfosText()->text(), q("2/2  Records"));
  ASSERT_TRUE(scratch.exec(q("insert into playlist (name) values ('Gym')")));
  playlists.RedrawListbox(false, false);  // as the window's activation does
  EXPECT_EQ(column(1), QStringList({q("Road"), q("Night"), q("Gym")}));
  EXPECT_EQ(playlists.InfosText()->text(), q("3/3  Records"));
  ASSERT_TRUE(scratch.exec(q("delete from playlist where name='Gym'")));
  playlists.RedrawListbox(false, false);
  EXPECT_EQ(playlists.InfosText()->text(), q("2/2  Records"));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ListFollow, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
