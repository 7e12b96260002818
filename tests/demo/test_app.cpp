// The demonstration started as the program starts it, on a fresh sample
// database in temporary folders: the palette, a list window per table, the
// designed pages with the generator's values, an edit saved, the pencils,
// the superior of an employee, the structure window and its zones.
#include "DemoTestSupport.h"
#include "StoreListChecks.h"

#include "db/QRXTable.h"
#include "db/engine/RecordSet.h"
#include "demo/DesignedListWindows.h"
#include "demo/DesignedPageWindows.h"
#include "demo/QRXTransparentButton.h"
#include "demo/WindowFilePalette.h"
#include "demo/WindowStructure.h"
#include "fields/CCQRXControl.h"
#include "fields/QRXTextField.h"
#include "fields/QRXWindowPageDefaut.h"
#include "fields/pickers/CCQRXDateControl.h"
#include "fields/pickers/QRXPopupMenu.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "platform/DateTime.h"
#include "records/PageWindowFunctions.h"
#include "windows/QRXBevelTableBtn.h"
#include "windows/QRXToolbarNavigation.h"
#include "windows/QRXWindowListDefaut.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

using demotest::DataFolder;
using demotest::DemoTest;
using demotest::q;
using musicstore::sampleScale;

// Looks the database up again at each call instead of keeping a pointer, so a helper called after
// startApp gets the database registered under number 1 at that moment. The list windows below are
// asked for with the same number 1.
QRXDatabasePtr mainDatabase() { return QRXDatabaseModule::QRXGetDatabase(1); }

// Gives the first column of the first row as a number; IdxField counts columns from 1. A query
// that fails or finds no row gives -1, so a check such as ASSERT_GT(x, 0) stops on it, and a
// comparison with an expected count cannot pass by mistake.
qint64 scalar(const QString& sql) {
  RecordSetPtr rows = mainDatabase()->SQLSelect(sql);
  return rows && !rows->IsEOF() ? rows->IdxField(1).IntegerValue() : -1;
}

QString text(const QString& sql) {
  RecordSetPtr rows = mainDatabase()->SQLSelect(sql);
  return rows && !rows->IsEOF() ? rows->IdxField(1).StringValue() : QStringLiteral("<none>");
}

// The generated value of a column of row id of a table.
QString generated(const char* table, qint64 id, int column) {
  // Record ids start at 1 and the generator's rows at 0, hence id - 1: record 3 is row 2. The
  // column counts from 0, where 0 is the key, so column 1 of an artist is its name. The id must be
  // at least 1.
  return musicstore::musicStoreRow(q(table), id - 1, sampleScale()).at(column).toString();
}

// Opens (or brings forward) the page of a record, as a double click does.
DesignedPageWindow* openPage(const char* table, qint64 id) {
  // Id 0 asks for a new record. The cast gives null when the page opened is not a designed one, so
  // callers assert the result before using it.
  QRXPageWindowInterface* page = QRXDatabaseModule::QRXOpenPageWindow(mainDatabase(), q(table), id, false, QString());
  return dynamic_cast<DesignedPageWindow*>(page);
}

TEST_F(DemoTest, StartsOnTheSampleWithoutAnyDialogAndShowsThePalette) {
  App& program = startApp();
  EXPECT_FALSE(program.pendingQuit().has_value());
  // No dialog may have been shown during the start; if one was, its texts are joined into the
  // failure message so that the cause can be read there.
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
  ASSERT_TRUE(mainDatabase());
  EXPECT_EQ(scalar(q("select count(*) from track")), sampleScale().tracks);
  EXPECT_EQ(QRXDatabaseModule::QRXCurrentUserID, 0);  // the sample needs no login
  const QList<WindowFilePalette*> palettes = windowsOf<WindowFilePalette>();
  ASSERT_EQ(palettes.size(), 1);
  EXPECT_EQ(palettes[0]->windowTitle(), q("Tables"));
  // isHidden reads the button's own hidden state, so the check does not depend on whether the
  // palette itself is on screen.
  EXPECT_TRUE(palettes[0]->QRXBevelTableBtnFinSession()->isHidden());
  // Open replaced the About item's text.
  EXPECT_EQ(MenuBar1::AppleVersion()->text(), program.GetAboutMenuVersionInfos());
  // The check before this one would also pass if both texts were still the plain word, so the
  // replacement itself is checked here.
  EXPECT_NE(MenuBar1::AppleVersion()->text(), q("Version"));
  // Links come from the FOREIGN KEY clauses.
  EXPECT_EQ(mainDatabase()->GetTable(q("album"))->GetLinkedTableDestField(q("artist")), q("ArtistId"));
}

// The sample gone since the last run: the start-up says so in words and
// offers another location or a new sample; a new sample is made only when
// the user asks for it, under a name of its own, and opened.
TEST_F(DemoTest, AMissingDatabaseIsSaidAndANewSampleIsMadeOnlyWhenAsked) {
  // A named local, so it lives until the end of the test and covers both the start-up and the last
  // comparison with defaultSampleDatabasePath().
  const DataFolder data(dir.filePath(q("data")));
  ASSERT_TRUE(QFile::remove(samplePath()));
  // The answer has to be queued before startApp, because the question is put during the start-up.
  // Answer 3 is the one that leads to the new sample, as the checks below confirm.
  qrxtest::doubles().dialogs->messageAnswers = {3};
  App& program = startApp();
  const auto& messages = qrxtest::doubles().dialogs->messages;
  // An assertion and not an expectation: messages[0] is read just after, which needs the message
  // to exist.
  ASSERT_EQ(messages.size(), 1u) << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
  EXPECT_EQ(messages[0].message, q("The database file \u201c%1\u201d cannot be found.").arg(samplePath()));
  EXPECT_EQ(messages[0].alternateCaption, q("New Sample Database"));
  EXPECT_FALSE(program.pendingQuit().has_value());
  // The file removed above must stay absent. The new sample goes to another path, and the last
  // check of this test finds that path stored in the preference.
  EXPECT_FALSE(QFileInfo::exists(samplePath()));
  ASSERT_TRUE(mainDatabase());
  EXPECT_EQ(scalar(q("select count(*) from track")), sampleScale().tracks);
  EXPECT_EQ(Utilitaires::GetPrefFolderItemValue(q("baselocalepath")).filePath(),
            musicstore::defaultSampleDatabasePath());
}

// The application as the program runs it, noting each end of session asked for.
class SessionNotingApp : public App {
public:
  // Counts the request before passing it on, so the base class still does its work and the test
  // sees the application's real behaviour. startApp must be given this class as its template
  // argument for the override to be reached.
  void EndUserSession() override {
    ++endings;
    App::EndUserSession();
  }
  int endings = 0;
};

TEST_F(DemoTest, ThePaletteIsRefreshedByTheApplicationAndItsButtonEndsTheSession) {
  SessionNotingApp& program = startApp<SessionNotingApp>();
  WindowFilePalette* palette = WindowFilePalette::instance();
  // Hidden first, so that only RefreshPalettes can explain the palette being visible two lines
  // further on.
  palette->hide();
  program.RefreshPalettes();
  EXPECT_TRUE(palette->isVisible());
  // On the sample this button is hidden, as the start-up test checks, so the click is made from
  // code and not with the mouse.
  palette->QRXBevelTableBtnFinSession()->click();
  EXPECT_EQ(program.endings, 1);
  // The sample has no users: the session goes on, the palette stays.
  EXPECT_EQ(windowsOf<WindowFilePalette>().size(), 1);
}

TEST_F(DemoTest, EachPaletteButtonOpensItsListOnceAndThenBringsItForward) {
  startApp();
  WindowFilePalette* palette = WindowFilePalette::instance();
  struct Case {
    QRXBevelTableBtn* button;
    const char* windowClass;
    const char* table;
  };
  // The names of the buttons do not follow the tables they open: QRXBevelTableBtnProjects leads to
  // the artists and QRXBevelTableBtnLogs to the invoices. This table is the place to look up which
  // button belongs to which list.
  const Case cases[] = {
      {palette->QRXBevelTableBtnProjects(), "WindowListeArtists", "artist"},
      {palette->QRXBevelTableBtnContacts(), "WindowListeAlbums", "album"},
      {palette->QRXBevelTableBtnVersions(), "WindowListePlaylists", "playlist"},
      {palette->QRXBevelTableBtnEvents(), "WindowListeCustomers", "customer"},
      {palette->QRXBevelTableBtnLogs(), "WindowListeInvoices", "invoice"},
      {palette->QRXBevelTableBtnLogs1(), "WindowListeEmployees", "employee"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowClass);
    c.button->click();
    QList<QWidget*> opened = windowsNamed(q(c.windowClass));
    ASSERT_EQ(opened.size(), 1);
    auto* window = qobject_cast<DesignedListWindow*>(opened[0]);
    ASSERT_TRUE(window);
    // The record count is compared with the number of rows the generator makes for that table, so
    // a list that opens but loses records through its query is caught.
    EXPECT_EQ(window->CCQRXList1()->mDBRecordCount, sampleScale().rowsIn(q(c.table)));
    // The second click must find the window opened by the first one; a count of 2 here would mean
    // that the list was built again.
    c.button->click();
    EXPECT_EQ(windowsNamed(q(c.windowClass)).size(), 1);
  }
}

TEST_F(DemoTest, EveryDesignedListOpensThroughTheFactoryWithItsRows) {
  startApp();
  // The loop runs over the design table itself, so a list added there is tested without touching
  // this test.
  for (const musicstore::ListWindowDesign& design : musicstore::listWindowDesigns()) {
    SCOPED_TRACE(design.windowClass.toStdString());
    // The design may write the table's name with capitals, while the factory is asked with the
    // lower-case name, the same form that rowsIn is given below.
    QWidget* window = QRXApp()->GetWindowListForTableName(1, design.factoryTable.toLower(), false);
    auto* list = qobject_cast<DesignedListWindow*>(window);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->objectName(), design.windowClass);
    EXPECT_EQ(list->windowTitle(), design.title);
    EXPECT_TRUE(list->isVisible());
    CCQRXList* records = list->CCQRXList1();
    EXPECT_EQ(records->mTableName, design.list.mTableName);
    EXPECT_EQ(records->mColumnFields, design.list.mColumnFields);
    EXPECT_EQ(records->mAlternateRowBackColor, kAlternateRowColor);
    const QString table = design.factoryTable.toLower();
    EXPECT_EQ(records->mDBRecordCount, sampleScale().rowsIn(table));
    EXPECT_GT(records->inListbox()->RowCount(), 0);
  }
}

TEST_F(DemoTest, ListsShowTheGeneratorsValuesAndTheirHandlersAnswers) {
  startApp();
  auto* artists = qobject_cast<DesignedListWindow*>(QRXApp()->GetWindowListForTableName(1, q("artist"), false));
  ASSERT_TRUE(artists);
  CommonListBox* grid = artists->CCQRXList1()->inListbox();
  // The row's tag carries the record's id. Reading it first lets the test compare row 0 with the
  // right generated record whatever order the list sorts in.
  const qint64 artistId = grid->RowTag(0).toLongLong();
  ASSERT_GT(artistId, 0);
  EXPECT_EQ(grid->Cell(0, 1), generated("artist", artistId, 1));

  auto* tracks = qobject_cast<DesignedListWindow*>(QRXApp()->GetWindowListForTableName(1, q("track"), false));
  ASSERT_TRUE(tracks);
  CommonListBox* trackGrid = tracks->CCQRXList1()->inListbox();
  const qint64 trackId = trackGrid->RowTag(0).toLongLong();
  ASSERT_GT(trackId, 0);
  // The cell holds a formatted length and not the raw number, so the generated value goes through
  // trackLengthText before the comparison. The next check, for a colon, makes sure that two empty
  // or unformatted texts do not pass as equal.
  EXPECT_EQ(trackGrid->Cell(0, 6), musicstore::trackLengthText(generated("track", trackId, 6), q("1")));
  EXPECT_TRUE(trackGrid->Cell(0, 6).contains(u':'));

  // Newest invoice first, its date without the time, the customer's company or name.
  auto* invoices = qobject_cast<DesignedListWindow*>(QRXApp()->GetWindowListForTableName(1, q("invoice"), false));
  ASSERT_TRUE(invoices);
  CommonListBox* invoiceGrid = invoices->CCQRXList1()->inListbox();
  // substr counts from 1 and keeps ten characters, so "2024-03-05 00:00:00" becomes "2024-03-05".
  // The maximum over the table has to be in row 0 if the newest invoice comes first.
  EXPECT_EQ(invoiceGrid->Cell(0, 1), text(q("select substr(max(InvoiceDate), 1, 10) from invoice")));
  const qint64 invoiceId = invoiceGrid->RowTag(0).toLongLong();
  // coalesce turns a null company into an empty string, which selects the last name below. The
  // invoice is the one tagged on row 0, so several invoices on the same newest date do not disturb
  // the comparison.
  const QString company = text(q("select coalesce(c.Company, '') from invoice i join customer c using (CustomerId) "
                                 "where i.InvoiceId = %1")
                                   .arg(invoiceId));
  const QString lastName = text(
      q("select c.LastName from invoice i join customer c using (CustomerId) where i.InvoiceId = %1").arg(invoiceId));
  EXPECT_EQ(invoiceGrid->Cell(0, 2), company.isEmpty() ? lastName : company);
}

TEST_F(DemoTest, AmountColumnsShowTheAmountsTheSampleHolds) {
  startApp();
  // The helper is given no application, so startApp has to come before it.
  demotest::expectAmountColumnsReadBack();
}

TEST_F(DemoTest, RecordsWhoseLinkIsEmptyShowInTheirTablesList) {
  startApp();
  demotest::expectRecordsWithEmptyLinksListed();
}

TEST_F(DemoTest, TheListsWithoutATemplateSearchTheirNames) {
  startApp();
  demotest::expectTheListsWithoutATemplateSearchTheirNames();
}

TEST_F(DemoTest, SwitchingFromAPlaylistToTheLinkTableShowsItsLinkRowsAlone) {
  startApp();
  demotest::expectSwitchToTheLinkTableKeepsTheSelection(*bar);
}

TEST_F(DemoTest, DesignedPagesLoadTheRecordAndTheirIncludedList) {
  startApp();
  struct Case {
    const char* table;
    qint64 id;
    const char* windowClass;
    const char* field;  // a bound field of the page's own table
    int column;         // its column in the generator's row
    const char* list;   // the included list, and the count of its rows
    const char* countSql;
  };
  // One record for each designed page. The track page has no included list, so its last two
  // entries are null and the block that counts the sons is skipped. The playlist's tracks are
  // counted in playlisttrack, since a track does not carry its playlist's id.
  const Case cases[] = {
      {"artist", 3, "WindowPageArtist", "QRXTFArtist_Name", 1, "CCQRXListAlbums",
       "select count(*) from album where ArtistId = 3"},
      {"album", 5, "WindowPageAlbum", "QRXTFAlbum_Title", 1, "CCQRXListTracks",
       "select count(*) from track where AlbumId = 5"},
      {"playlist", 2, "WindowPagePlaylist", "QRXTFPlaylist_Name", 1, "CCQRXListTracks",
       "select count(*) from playlisttrack where PlaylistId = 2"},
      {"track", 7, "WindowPageTrack", "QRXTFTrack_Name", 1, nullptr, nullptr},
      {"customer", 4, "WindowPageCustomer", "QRXTFCustomer_Email", 11, "CCQRXList1",
       "select count(*) from invoice where CustomerId = 4"},
      {"employee", 3, "WindowPageEmployee", "QRXTFEmployee_LastName", 1, "CCQRXListCustomers",
       "select count(*) from customer where SupportRepId = 3"},
      {"invoice", 6, "WindowPageInvoice", "QRXTFInvoice_BillingCity", 4, "CCQRXList1",
       "select count(*) from invoiceline where InvoiceId = 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowClass);
    DesignedPageWindow* page = openPage(c.table, c.id);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), q(c.windowClass));
    EXPECT_TRUE(page->isVisible());
    // The names of the missing controls are printed on failure, which explains the failures that
    // would follow when the test asks for one of them.
    EXPECT_TRUE(page->missingControls().isEmpty()) << page->missingControls().join(u' ').toStdString();
    // The navigation bar sits at the top, bound to its page.
    auto* bar = page->Control<QRXToolbarNavigation>(q("QRXToolbarNavigation1"));
    EXPECT_EQ(bar->mPageWindow.data(), page);
    EXPECT_EQ(page->toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_EQ(page->Control<QRXTextField>(q(c.field))->text(), generated(c.table, c.id, c.column));
    // The key field shows the id and can never be typed into.
    const QString table = q(c.table);
    // Builds the key field's name from the table: for "album" the parts are "A", "lbum" and the
    // first column AlbumId, giving QRXTFAlbum_AlbumId. This relies on the key being the first of
    // the generator's columns.
    const QString key = QStringLiteral("QRXTF%1%2_%3")
                            .arg(table.left(1).toUpper(), table.mid(1), musicstore::musicStoreColumns(table).first());
    auto* keyField = page->Control<QRXTextField>(key);
    EXPECT_EQ(keyField->text(), QString::number(c.id));
    EXPECT_FALSE(keyField->isEnabled());
    if (c.list) {
      // The included list holds the record's sons.
      auto* list = page->Control<CCQRXList>(q(c.list));
      const qint64 sons = scalar(q(c.countSql));
      // The record chosen must have sons: with none, an empty list would match a count of 0 and
      // prove nothing. It also stops on the -1 of a failed count.
      ASSERT_GT(sons, 0);
      EXPECT_EQ(list->mActualRecordCount, sons);
      EXPECT_GT(list->inListbox()->RowCount(), 0);
    }
  }
}

// A track without album and genre is still one of its playlist's tracks
// and of its invoice's lines: the pages' included lists show it, its
// linked names empty.
TEST_F(DemoTest, IncludedListsShowTheSonsWhoseLinksAreEmpty) {
  startApp();
  // Picks a track that is both in playlist 2 and on an invoice line, so that a single update
  // prepares both cases. Taking the smallest id gives the same track on each run.
  const qint64 track = scalar(q("select min(TrackId) from playlisttrack where PlaylistId = 2 and TrackId in "
                                "(select TrackId from invoiceline)"));
  ASSERT_GT(track, 0);
  const qint64 invoice = scalar(q("select min(InvoiceId) from invoiceline where TrackId = %1").arg(track));
  // The links are emptied before a page is opened, so that the included lists load the track in
  // that state.
  ASSERT_TRUE(
      mainDatabase()->SQLExecute(q("UPDATE track SET AlbumId = NULL, GenreId = NULL WHERE TrackId = %1").arg(track)));
  const struct {
    const char* table;
    qint64 id;
    const char* list;
    QString countSql;
    // The track's name is expected in the column just before this one: columns 0 and 1 on the
    // playlist page, 1 and 2 on the invoice page.
    int artistColumn;
  } cases[] = {
      {"playlist", 2, "CCQRXListTracks", q("select count(*) from playlisttrack where PlaylistId = 2"), 1},
      {"invoice", invoice, "CCQRXList1", q("select count(*) from invoiceline where InvoiceId = %1").arg(invoice), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    DesignedPageWindow* page = openPage(c.table, c.id);
    ASSERT_TRUE(page);
    auto* list = page->Control<CCQRXList>(q(c.list));
    ASSERT_TRUE(list);
    // Compared before the list is narrowed, with a count that joins no other table. A list that
    // dropped the track for want of an album would come out one short.
    EXPECT_EQ(list->mActualRecordCount, scalar(c.countSql));
    // Leaves only the changed track in the grid, so its cells can be read in row 0. The column is
    // qualified because TrackId also exists in playlisttrack and invoiceline.
    list->RestrictRows(q("Track.TrackId = %1").arg(track));
    ASSERT_EQ(list->inListbox()->RowCount(), 1);
    EXPECT_EQ(list->inListbox()->Cell(0, c.artistColumn - 1),
              text(q("select Name from track where TrackId = %1").arg(track)));
    EXPECT_TRUE(list->inListbox()->Cell(0, c.artistColumn).isEmpty());
  }
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
}

TEST_F(DemoTest, FieldsOfAnotherTableShowTheJoinedRecord) {
  startApp();
  DesignedPageWindow* track = openPage("track", 10);
  ASSERT_TRUE(track);
  EXPECT_EQ(track->Control<QRXTextField>(q("QRXTFAlbum_Title"))->text(),
            text(q("select a.Title from track t join album a using (AlbumId) where t.TrackId = 10")));
  EXPECT_EQ(track->Control<QRXTextField>(q("QRXTFArtist_Name"))->text(),
            text(q("select r.Name from track t join album a using (AlbumId) join artist r using (ArtistId) "
                   "where t.TrackId = 10")));
  // The sales representative is linked through SupportRepId, whose name differs from the key
  // EmployeeId, so the expected value needs an explicit join condition where the track queries can
  // write "using".
  DesignedPageWindow* customer = openPage("customer", 2);
  ASSERT_TRUE(customer);
  EXPECT_EQ(customer->Control<QRXTextField>(q("QRXTFEmployee_LastName"))->text(),
            text(q("select e.LastName from customer c join employee e on e.EmployeeId = c.SupportRepId "
                   "where c.CustomerId = 2")));
}

TEST_F(DemoTest, TheTrackPageMenusShowItsMediaTypeAndGenreAndSaveAPick) {
  startApp();
  DesignedPageWindow* track = openPage("track", 12);
  ASSERT_TRUE(track);
  struct Case {
    const char* menu;
    const char* column;
    const char* table;
  };
  // The column's name serves twice: it is the link in the track row and the key of the table the
  // menu shows. That is why one name is enough to build both queries in the loop.
  const Case cases[] = {
      {"QRXTFTrack_MediaTypeId", "MediaTypeId", "MediaType"},
      {"QRXTFTrack_GenreId", "GenreId", "Genre"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    auto* menu = track->Control<QRXPopupMenu>(q(c.menu));
    const qint64 code = scalar(q("select %1 from track where TrackId = 12").arg(q(c.column)));
    ASSERT_GT(code, 0);
    EXPECT_EQ(menu->GetValue(), QString::number(code));
    // The first arg call fills %1 and %2 together and the second fills the %3 that is left; for
    // genre 4 the query reads "select Name from Genre where GenreId = 4".
    EXPECT_EQ(menu->currentText(), text(q("select Name from %1 where %2 = %3").arg(q(c.table), q(c.column)).arg(code)));
    // Equal counts mean that the menu offers each row of its table and has no additional blank
    // entry.
    EXPECT_EQ(menu->count(), scalar(q("select count(*) from %1").arg(q(c.table))));
  }
  // Another genre picked is the track's genre once saved; the media type stays.
  const qint64 mediaType = scalar(q("select MediaTypeId from track where TrackId = 12"));
  auto* genres = track->Control<QRXPopupMenu>(q("QRXTFTrack_GenreId"));
  // Takes the next row and wraps at the end: with 10 genres, row 9 leads to row 0. At least two
  // genres are needed for the pick to be a different one.
  const int other = (genres->ListIndex() + 1) % genres->count();
  // The code is read and checked before the selection changes, because it is dereferenced after
  // the save to compare with the stored genre.
  const std::optional<QString> picked = genres->CodeOfRow(other);
  ASSERT_TRUE(picked.has_value());
  genres->SetListIndex(other);
  EXPECT_TRUE(track->SaveChanges(QString(), QString()));
  EXPECT_EQ(QString::number(scalar(q("select GenreId from track where TrackId = 12"))), *picked);
  EXPECT_EQ(scalar(q("select MediaTypeId from track where TrackId = 12")), mediaType);
}

TEST_F(DemoTest, AnEmptyDateOfAStoredRecordStaysEmptyThroughOkAndOnlyANewRecordGetsToday) {
  startApp();
  // Done before the page is opened, so that the date controls load the two nulls from the row.
  ASSERT_TRUE(
      mainDatabase()->SQLExecute(q("update employee set BirthDate = NULL, HireDate = NULL where EmployeeId = 5")));
  DesignedPageWindow* employee = openPage("employee", 5);
  ASSERT_TRUE(employee);
  for (const char* name : {"CCQRXBirthDateControl", "CCQRXHireDateControl"}) {
    auto* date = employee->Control<CCQRXDateControl>(q(name));
    EXPECT_TRUE(date->IsUndefined()) << name;
    EXPECT_EQ(date->GetValue(), QString()) << name;
  }
  // Another field is edited so that the save has something to write while the dates are left
  // alone. The semicolon and the double quotes also show that such characters reach the row
  // unchanged.
  employee->Control<QRXTextField>(q("QRXTFEmployee_City"))->setText(q("Saint-Jean; \"Nord\""));
  EXPECT_TRUE(employee->SaveChanges(QString(), QString()));
  EXPECT_EQ(text(q("select City from employee where EmployeeId = 5")), q("Saint-Jean; \"Nord\""));
  // The row counts only if both dates are still null; an empty string written in their place would
  // give 0.
  EXPECT_EQ(scalar(q("select count(*) from employee where EmployeeId = 5 and BirthDate is null and HireDate is null")),
            1);

  // A stored date shows as it is and is written back unchanged.
  closeAllWindows();
  // The date is read from the row before the page opens, so the value after the save is compared
  // with the one the sample held and not with what the control shows.
  const QString invoiceDate = text(q("select substr(InvoiceDate, 1, 10) from invoice where InvoiceId = 9"));
  DesignedPageWindow* invoice = openPage("invoice", 9);
  ASSERT_TRUE(invoice);
  EXPECT_EQ(invoice->Control<CCQRXDateControl>(q("CCQRXDateControl1"))->GetValue(), invoiceDate);
  invoice->Control<QRXTextField>(q("QRXTFInvoice_BillingCity"))->setText(q("Lyon"));
  EXPECT_TRUE(invoice->SaveChanges(QString(), QString()));
  EXPECT_EQ(text(q("select substr(InvoiceDate, 1, 10) from invoice where InvoiceId = 9")), invoiceDate);

  // New records start on today.
  const QString today = platform::DateTime::now().sqlDate();
  struct Case {
    const char* table;
    const char* control;
  };
  const Case cases[] = {
      {"employee", "CCQRXBirthDateControl"}, {"employee", "CCQRXHireDateControl"}, {"invoice", "CCQRXDateControl1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // Two cases open a new employee, so the earlier page is closed to let each case start with a
    // page of its own.
    closeAllWindows();
    DesignedPageWindow* fresh = openPage(c.table, 0);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->Control<CCQRXDateControl>(q(c.control))->GetValue(), today);
  }
}

TEST_F(DemoTest, ADoubleClickInTheListOfATableWithoutDesignedPageOpensTheDefaultPage) {
  startApp();
  auto* genres = qobject_cast<DesignedListWindow*>(QRXApp()->GetWindowListForTableName(1, q("genre"), false));
  ASSERT_TRUE(genres);
  CommonListBox* grid = genres->CCQRXList1()->inListbox();
  // Row 1 is used below, so the list needs at least two rows. The second row also tells a page
  // opened for the clicked record from one opened for the first.
  ASSERT_GT(grid->RowCount(), 1);
  const qint64 genreId = grid->RowTag(1).toLongLong();
  ASSERT_GT(genreId, 0);
  CCQRXList* list = genres->CCQRXList1();
  qrxtest::doubles().clock->advanceMs(2000);
  // visualRect gives viewport coordinates, so the click is sent to the viewport and not to the
  // grid. It lands on row 1 before the double-click handler is called directly for the same row.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->gridModel().index(1, 0)).center());
  list->hasFocus = true;  // an offscreen window never gets the keyboard focus
  list->inListbox_DoubleClick(*grid, 1);
  const QList<QRXWindowPageDefaut*> pages = windowsOf<QRXWindowPageDefaut>();
  ASSERT_EQ(pages.size(), 1);
  EXPECT_EQ(pages[0]->pageRowID(), genreId);
  QStringList values;
  for (CCQRXControl* control : pages[0]->generatedControls()) values << control->GetValue();
  // The default page builds its controls from the table, and they are expected in column order:
  // the id first, then the name.
  EXPECT_EQ(values, (QStringList{QString::number(genreId), generated("genre", genreId, 1)}));
}

TEST_F(DemoTest, SavingAnEditedPageWritesOnlyItsOwnTable) {
  startApp();
  DesignedPageWindow* album = openPage("album", 4);
  ASSERT_TRUE(album);
  // The artist is reached through the id shown in the page's link field. Reading the name the same
  // way after the save reveals both a changed artist row and a changed link.
  const QString artistBefore = text(q("select Name from artist where ArtistId = %1")
                                        .arg(album->Control<QRXTextField>(q("QRXTFAlbum_ArtistId"))->text()));
  album->Control<QRXTextField>(q("QRXTFAlbum_Title"))->setText(q("Kind of “Blue”; take 2"));
  EXPECT_TRUE(album->SaveChanges(QString(), QString()));
  EXPECT_EQ(text(q("select Title from album where AlbumId = 4")), q("Kind of “Blue”; take 2"));
  EXPECT_EQ(text(q("select Name from artist where ArtistId = %1")
                     .arg(album->Control<QRXTextField>(q("QRXTFAlbum_ArtistId"))->text())),
            artistBefore);
}

TEST_F(DemoTest, PencilsOpenTheLinkedRecordOnceAndNothingForANewRecord) {
  startApp();
  struct Case {
    const char* table;
    qint64 id;
    const char* button;
    const char* openedClass;
    const char* linkedSql;  // the id of the record the pencil should open
  };
  // In the employee case the page and the record it opens are of the same class, which is why the
  // count below also looks at the record's id.
  const Case cases[] = {
      {"album", 4, "BtnEditArtist", "WindowPageArtist", "select ArtistId from album where AlbumId = 4"},
      {"customer", 5, "BtnEditSalesRep", "WindowPageEmployee",
       "select SupportRepId from customer where CustomerId = 5"},
      {"invoice", 8, "BtnEditCustomer", "WindowPageCustomer", "select CustomerId from invoice where InvoiceId = 8"},
      {"employee", 4, "BtnEditSuperior", "WindowPageEmployee", "select ReportsTo from employee where EmployeeId = 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Two cases open an employee page, so the windows of the previous case are closed before they
    // could be counted in this one.
    closeAllWindows();
    DesignedPageWindow* page = openPage(c.table, c.id);
    ASSERT_TRUE(page);
    const qint64 linked = scalar(q(c.linkedSql));
    page->Control<QToolButton>(q(c.button))->click();
    // The second click must bring back the page opened by the first; the count after it has to
    // stay at 1.
    page->Control<QToolButton>(q(c.button))->click();
    QList<DesignedPageWindow*> opened;
    for (DesignedPageWindow* window : windowsOf<DesignedPageWindow>())
      if (window->objectName() == q(c.openedClass) && window->pageRowID() == linked) opened << window;
    EXPECT_EQ(opened.size(), 1);
  }
  closeAllWindows();
  DesignedPageWindow* fresh = openPage("album", 0);
  ASSERT_TRUE(fresh);
  // A new album has no artist yet, so the click must open nothing at all, not even an empty artist
  // page.
  fresh->Control<QToolButton>(q("BtnEditArtist"))->click();
  EXPECT_TRUE(windowsNamed(q("WindowPageArtist")).isEmpty());
}

TEST_F(DemoTest, AnEmployeePageShowsTheSuperiorNamedByReportsToAndNeverSavesIt) {
  startApp();
  DesignedPageWindow* page = openPage("employee", 3);
  ASSERT_TRUE(page);
  const qint64 superior = scalar(q("select ReportsTo from employee where EmployeeId = 3"));
  ASSERT_GT(superior, 0);
  // If employee 3 were his own superior, both pairs of name fields would show the same text and
  // the test could not tell them apart.
  ASSERT_NE(superior, 3);
  auto* lastName = page->Control<QRXTextField>(q("QRXTFEmployee_LastName1"));
  auto* firstName = page->Control<QRXTextField>(q("QRXTFEmployee_FirstName1"));
  EXPECT_EQ(lastName->text(), generated("employee", superior, 1));
  EXPECT_EQ(firstName->text(), generated("employee", superior, 2));
  // The superior's first name field also keeps the id of the record it comes from; for the
  // employee without a superior below, the same field must hold 0.
  EXPECT_EQ(firstName->mForeignRowID, superior);
  // The employee's own names stay in their own fields and in the row.
  EXPECT_EQ(page->Control<QRXTextField>(q("QRXTFEmployee_LastName"))->text(), generated("employee", 3, 1));
  // Editing the title makes the save write the employee's row while the superior's names stand in
  // fields of the same page. The last name read back must still be the employee's own.
  page->Control<QRXTextField>(q("QRXTFEmployee_Title"))->setText(q("Buyer"));
  EXPECT_TRUE(page->SaveChanges(QString(), QString()));
  EXPECT_EQ(text(q("select LastName from employee where EmployeeId = 3")), generated("employee", 3, 1));
  EXPECT_EQ(text(q("select Title from employee where EmployeeId = 3")), q("Buyer"));

  // The general manager reports to nobody: empty, and the pencil opens nothing.
  closeAllWindows();
  DesignedPageWindow* top = openPage("employee", 1);
  ASSERT_TRUE(top);
  EXPECT_TRUE(top->Control<QRXTextField>(q("QRXTFEmployee_LastName1"))->text().isEmpty());
  EXPECT_EQ(top->Control<QRXTextField>(q("QRXTFEmployee_FirstName1"))->mForeignRowID, 0);
  top->Control<QToolButton>(q("BtnEditSuperior"))->click();
  // The one page counted is that of employee 1 itself, which stays open; a second would have been
  // opened by the pencil.
  EXPECT_EQ(windowsNamed(q("WindowPageEmployee")).size(), 1);
}

TEST_F(DemoTest, TheStructureWindowIsOneAndEachZoneOpensItsList) {
  startApp();
  // The command is sent twice: both times it must be handled, yet the second may not create
  // another window.
  EXPECT_TRUE(MenuCommands::dispatch(q("ShowBrenlowStructure")));
  EXPECT_TRUE(MenuCommands::dispatch(q("ShowBrenlowStructure")));
  const QList<WindowStructure*> structures = windowsOf<WindowStructure>();
  ASSERT_EQ(structures.size(), 1);
  WindowStructure* structure = structures[0];
  EXPECT_EQ(structure->windowTitle(), q("Brenlow Database Structure"));

  demotest::RunningClock clock;
  for (const musicstore::StructureZone& zone : musicstore::structureZones()) {
    SCOPED_TRACE(zone.name);
    QRXTransparentButton* button = structure->Zone(q(zone.name));
    // The lists of the earlier zones stay open, so the count is taken afresh for each zone and
    // must grow by exactly one. This holds only while no two zones lead to the same list.
    const qsizetype before = windowsOf<QRXListWindow>().size();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    QWidget* opened = nullptr;
    // Finds the visible list whose table is the zone's. mTableName can hold more than a table's
    // name, so only the part before the first space is compared, without regard to case: "Track
    // left join Album" would count as "track".
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* list = qobject_cast<QRXListWindow*>(widget);
          list && list->isVisible() &&
          list->GetCCQRXList()->mTableName.section(u' ', 0, 0).compare(q(zone.table), Qt::CaseInsensitive) == 0)
        opened = widget;
    ASSERT_TRUE(opened);
    EXPECT_EQ(windowsOf<QRXListWindow>().size(), before + 1);
    // The invoice lines have no designed list, so their zone is expected to open the default list
    // window; the other zones lead to designed ones.
    if (q(zone.table) == q("invoiceline"))
      EXPECT_TRUE(qobject_cast<QRXWindowListDefaut*>(opened));
    else
      EXPECT_TRUE(qobject_cast<DesignedListWindow*>(opened));
  }
}

TEST_F(DemoTest, QuittingClosesTheWindows) {
  startApp();
  QRXApp()->GetWindowListForTableName(1, q("genre"), false);
  EXPECT_TRUE(QRXApp()->QuitApplication());
  // Qt does not carry out deferred deletions in a plain processEvents call outside an event loop,
  // so they are sent here by name. Without this, windows closed by the quit could still exist when
  // they are counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(windowsOf<DesignedListWindow>().isEmpty());
}

// The Tables palette opens where the user left it before quitting, as the
// lists and pages do.
TEST_F(DemoTest, TheTablesPaletteKeepsItsPlaceAcrossAQuit) {
  startApp();
  WindowFilePalette* palette = WindowFilePalette::instance();
  ASSERT_TRUE(palette->isVisible());
  // The offsets are unequal and not zero, so neither the default place nor an exchange of x and y
  // could give the expected position.
  const QPoint place(palette->x() + 37, palette->y() + 23);
  palette->move(place);
  QCoreApplication::processEvents();
  // Confirms that the move really took effect before the quit; otherwise the last check would
  // compare with a place the palette never had.
  ASSERT_EQ(palette->pos(), place);
  EXPECT_TRUE(QRXApp()->QuitApplication());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The old palette has to be gone, so that the next call to instance() builds a new one and its
  // place can only come from what was stored. The earlier pointer must not be used from here on.
  EXPECT_TRUE(windowsOf<WindowFilePalette>().isEmpty());
  WindowFilePalette* again = WindowFilePalette::instance();
  QCoreApplication::processEvents();
  EXPECT_EQ(again->pos(), place);
}

}  // namespace
