// The designed windows on the music-store fixture in PostgreSQL, where the
// unquoted names read back in lower case and the layouts' mixed-case SQL
// must still find them.
#include "DemoTestSupport.h"
#include "HeadingSorts.h"
#include "StoreListChecks.h"

#include "db/engine/RecordSet.h"
#include "demo/DesignedListWindows.h"
#include "demo/DesignedPageWindows.h"
#include "fields/QRXTextField.h"
#include "fields/pickers/CCQRXDateControl.h"
#include "fields/pickers/QRXPopupMenu.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "records/PageWindowFunctions.h"

#include <QHeaderView>
#include <QTest>

namespace {

using demotest::q;

class PostgresDemoTest : public demotest::DemoTest {
protected:
  bool startOnPostgres() { return DemoTest::startOnPostgres(scratch, scale); }

  qrxtest::PgScratchDatabase scratch;
  const musicstore::MusicStoreScale scale = musicstore::MusicStoreScale::forTracks(300);
};

TEST_F(PostgresDemoTest, TheDesignedListsAndPagesOpenWithTheirRows) {
  QRX_REQUIRE_PG();
  ASSERT_TRUE(startOnPostgres());
  for (const musicstore::ListWindowDesign& design : musicstore::listWindowDesigns()) {
    SCOPED_TRACE(design.windowClass.toStdString());
    auto* window = qobject_cast<DesignedListWindow*>(
        QRXApp()->GetWindowListForTableName(1, design.factoryTable.toLower(), false));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->CCQRXList1()->mActualRecordCount, scale.rowsIn(design.factoryTable));
    EXPECT_GT(window->CCQRXList1()->inListbox()->RowCount(), 0);
  }
  const QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(1);
  struct Case {
    const char* table;
    const char* field;
    int column;
  };
  const Case cases[] = {{"artist", "QRXTFArtist_Name", 1},         {"album", "QRXTFAlbum_Title", 1},
                        {"playlist", "QRXTFPlaylist_Name", 1},     {"track", "QRXTFTrack_Name", 1},
                        {"customer", "QRXTFCustomer_Email", 11},   {"employee", "QRXTFEmployee_LastName", 1},
                        {"invoice", "QRXTFInvoice_BillingCity", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    auto* page = dynamic_cast<DesignedPageWindow*>(
        QRXDatabaseModule::QRXOpenPageWindow(db, q(c.table), 3, false, QString()));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Control<QRXTextField>(q(c.field))->text(),
              musicstore::musicStoreRow(q(c.table), 2, scale).at(c.column).toString());
  }
  // The track's menus read their rows there too, and the invoice date shows.
  auto* track = dynamic_cast<DesignedPageWindow*>(
      QRXDatabaseModule::QRXOpenPageWindow(db, q("track"), 3, false, QString()));
  ASSERT_TRUE(track);
  RecordSetPtr genre = db->SQLSelect(q("select g.name from track t join genre g using (genreid) where t.trackid = 3"));
  ASSERT_TRUE(genre && !genre->IsEOF());
  EXPECT_EQ(track->Control<QRXPopupMenu>(q("QRXTFTrack_GenreId"))->currentText(), genre->IdxField(1).StringValue());
  auto* invoice = dynamic_cast<DesignedPageWindow*>(
      QRXDatabaseModule::QRXOpenPageWindow(db, q("invoice"), 3, false, QString()));
  ASSERT_TRUE(invoice);
  EXPECT_EQ(invoice->Control<CCQRXDateControl>(q("CCQRXDateControl1"))->GetValue(),
            musicstore::musicStoreRow(q("invoice"), 2, scale).at(2).toString().left(10));
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
}

// PostgreSQL refuses an output alias inside an ORDER BY expression, which
// the count column of the playlists sorts by; every heading must sort there
// as on the sample.
TEST_F(PostgresDemoTest, EveryHeadingOfEveryListSorts) {
  QRX_REQUIRE_PG();
  ASSERT_TRUE(startOnPostgres());
  demotest::expectEveryStoreListSorts();
}

// The playlists list names its table through an alias written as the
// layout writes it (tPL, which PostgreSQL folds): the record opened from
// it, with the list sorted by its count, reads its selection there too.
TEST_F(PostgresDemoTest, APlaylistOpensFromItsListSortedByItsCount) {
  QRX_REQUIRE_PG();
  ASSERT_TRUE(startOnPostgres());
  auto* window = qobject_cast<DesignedListWindow*>(QRXApp()->GetWindowListForTableName(1, q("playlist"), false));
  ASSERT_TRUE(window);
  CCQRXList* list = window->CCQRXList1();
  CommonListBox* grid = list->inListbox();
  emit grid->horizontalHeader()->sectionClicked(2);  // by the number of tracks
  ASSERT_GT(grid->RowCount(), 1);
  const qint64 id = grid->RowTag(1).toLongLong();
  qrxtest::doubles().clock->advanceMs(2000);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->gridModel().index(1, 0)).center());
  list->hasFocus = true;  // an offscreen window never gets the keyboard focus
  list->inListbox_DoubleClick(*grid, 1);
  QRXPageWindowInterface* opened = nullptr;
  for (QRXPageWindowInterface* page : QRXDatabaseModule::QRXOpenPageWindows())
    if (page && page->pageTableName().compare(q("playlist"), Qt::CaseInsensitive) == 0) opened = page;
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->pageRowID(), id);
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
}

TEST_F(PostgresDemoTest, AmountColumnsShowTheAmountsTheServerHolds) {
  QRX_REQUIRE_PG();
  ASSERT_TRUE(startOnPostgres());
  demotest::expectAmountColumnsReadBack();
}

TEST_F(PostgresDemoTest, RecordsWhoseLinkIsEmptyShowInTheirTablesList) {
  QRX_REQUIRE_PG();
  ASSERT_TRUE(startOnPostgres());
  demotest::expectRecordsWithEmptyLinksListed();
}

TEST_F(PostgresDemoTest, SwitchingFromAPlaylistToTheLinkTableShowsItsLinkRowsAlone) {
  QRX_REQUIRE_PG();
  ASSERT_TRUE(startOnPostgres());
  demotest::expectSwitchToTheLinkTableKeepsTheSelection(*bar);
}

}  // namespace
