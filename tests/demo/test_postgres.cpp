// The designed windows on the music-store fixture in PostgreSQL, where the
// unquoted names read back in lower case and the layouts' mixed-case SQL
// must still find them.
#include "DemoTestSupport.h"
#include "HeadingSorts.h"
#include "StoreListChecks.h"

#include "db/engine/RecordSet.h"
#include "db/engine/SQLiteDatabase.h"
#include "demo/DesignedListWindows.h"
#include "demo/DesignedPageWindows.h"
#include "fields/QRXTextField.h"
#include "fields/pickers/CCQRXDateControl.h"
#include "fields/pickers/QRXPopupMenu.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "prefs/CCPREFAdministration.h"
#include "prefs/CCPREFDatabaseLocation.h"
#include "prefs/DatabaseCopy.h"
#include "prefs/QRXPreferencesWindow.h"
#include "records/PageWindowFunctions.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace {

using demotest::q;

// Runs the demonstration's windows over a scratch PostgreSQL database and compares what they show
// with rows computed for the fixture or read by direct SQL. A test either starts the program on
// the music store at a fixed scale, or copies the sample to the server first and then starts the
// program on that copy. Windows are opened through the application and database modules on
// database 1. Dialogs go to a scripted double, so an empty list of shown texts means that nothing
// was reported. Checks that do not depend on the engine are calls to shared functions.
class PostgresDemoTest : public demotest::DemoTest {
protected:
  // These two wrappers hide the base functions of the same name, so the calls must be qualified
  // with DemoTest to reach the ones that take the scratch database.
  bool startOnPostgres() { return DemoTest::startOnPostgres(scratch, scale); }
  bool startOnServer() { return DemoTest::startOnServer(scratch); }

  // Google Test builds a new fixture object for each test, so no two tests share this scratch
  // object.
  qrxtest::PgScratchDatabase scratch;
  // The same scale must load the store and compute the expected rows; with another value the
  // counts and texts compared below would no longer belong to the loaded data.
  const musicstore::MusicStoreScale scale = musicstore::MusicStoreScale::forTracks(300);
};

TEST_F(PostgresDemoTest, TheDesignedListsAndPagesOpenWithTheirRows) {
  QRX_REQUIRE_PG();
  ASSERT_TRUE(startOnPostgres());
  for (const musicstore::ListWindowDesign& design : musicstore::listWindowDesigns()) {
    SCOPED_TRACE(design.windowClass.toStdString());
    // The list is asked for by the lower-case name, as PostgreSQL reports it, while the expected
    // count is looked up under the design's own spelling.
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
  // The last number is a zero-based position in the values that musicStoreRow returns: 1 takes the
  // second value of an artist, 11 the twelfth of a customer.
  const Case cases[] = {{"artist", "QRXTFArtist_Name", 1},         {"album", "QRXTFAlbum_Title", 1},
                        {"playlist", "QRXTFPlaylist_Name", 1},     {"track", "QRXTFTrack_Name", 1},
                        {"customer", "QRXTFCustomer_Email", 11},   {"employee", "QRXTFEmployee_LastName", 1},
                        {"invoice", "QRXTFInvoice_BillingCity", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    auto* page = dynamic_cast<DesignedPageWindow*>(
        QRXDatabaseModule::QRXOpenPageWindow(db, q(c.table), 3, false, QString()));
    ASSERT_TRUE(page);
    // Record numbers start at 1 and the fixture's rows at 0, so the page opened on record 3 is
    // compared with row 2.
    EXPECT_EQ(page->Control<QRXTextField>(q(c.field))->text(),
              musicstore::musicStoreRow(q(c.table), 2, scale).at(c.column).toString());
  }
  // The track's menus read their rows there too, and the invoice date shows.
  auto* track = dynamic_cast<DesignedPageWindow*>(
      QRXDatabaseModule::QRXOpenPageWindow(db, q("track"), 3, false, QString()));
  ASSERT_TRUE(track);
  // The expected genre comes from a join run on the server, not from the menu's own rows. IdxField
  // counts from 1, unlike the fixture's rows, so IdxField(1) is the only column here.
  RecordSetPtr genre = db->SQLSelect(q("select g.name from track t join genre g using (genreid) where t.trackid = 3"));
  ASSERT_TRUE(genre && !genre->IsEOF());
  EXPECT_EQ(track->Control<QRXPopupMenu>(q("QRXTFTrack_GenreId"))->currentText(), genre->IdxField(1).StringValue());
  auto* invoice = dynamic_cast<DesignedPageWindow*>(
      QRXDatabaseModule::QRXOpenPageWindow(db, q("invoice"), 3, false, QString()));
  ASSERT_TRUE(invoice);
  // The first ten characters are the length of a date written YYYY-MM-DD; cutting there drops any
  // time of day after it.
  EXPECT_EQ(invoice->Control<CCQRXDateControl>(q("CCQRXDateControl1"))->GetValue(),
            musicstore::musicStoreRow(q("invoice"), 2, scale).at(2).toString().left(10));
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
}

// PostgreSQL refuses an output alias inside an ORDER BY expression, which
// the count column of the playlists sorts by; every heading must sort there
// as on the sample.
// The sample copied to the server as Administrate ▸ Copy Database copies
// it, then opened there: the copy keeps the sample's links.
TEST_F(PostgresDemoTest, TheSampleCopiedToTheServerKeepsItsLinks) {
  QRX_REQUIRE_PG();
  ASSERT_TRUE(scratch.ok());
  auto sample = std::make_shared<QRXDatabase>();
  sample->mDatabase = SQLiteDatabase::create(samplePath());
  ASSERT_TRUE(sample->Connect()) << sample->ErrorMessage().toStdString();
  auto server = PostgreSQLDatabase::create();
  server->setConnectionString(scratch.conninfo());
  ASSERT_TRUE(server->Connect()) << server->ErrorMessage().toStdString();
  // The source comes first and the target second. Both are connected by hand here because the
  // program is not started until the copy is done.
  ASSERT_TRUE(DatabaseCopy::Copy(*sample, *server));
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();

  // Every foreign key of the sample is on the copy: the same table, columns,
  // referenced table and columns.
  const auto lines = [](Database& db, const char* sql) {
    // Lower case removes the difference between the sample's mixed-case names and PostgreSQL's
    // folded ones. Sorting comes after it, since neither query orders its rows. A failed query is
    // recorded as a test failure and gives an empty list.
    QStringList out;
    RecordSetPtr rows = db.SQLSelect(QString::fromUtf8(sql));
    EXPECT_TRUE(rows) << db.ErrorMessage().toStdString();
    for (; rows && !rows->IsEOF(); rows->MoveNext()) out << rows->IdxField(1).StringValue().toLower();
    out.sort();
    return out;
  };
  // Writes each key as one line, such as "album(artistid) -> artist(artistid)" once lowered.
  // SQLite leaves "to" null when a key names only the referenced table; the primary key column
  // then stands in, found with pk = seq + 1 because seq counts from 0 and pk from 1. Grouping by
  // table and key id joins the columns of a composite key.
  const QStringList sampleKeys = lines(
      *sample->mDatabase,
      "SELECT m.name || '(' || group_concat(p.\"from\") || ') -> ' || p.\"table\" || '(' || "
      "group_concat(coalesce(p.\"to\", (SELECT t.name FROM pragma_table_info(p.\"table\") AS t "
      "WHERE t.pk = p.seq + 1))) || ')' FROM sqlite_master AS m, pragma_foreign_key_list(m.name) AS p "
      "WHERE m.type = 'table' GROUP BY m.name, p.id");
  // Builds the same line from PostgreSQL's catalog. conkey and confkey hold column numbers in
  // matching order, and WITH ORDINALITY keeps that order while the names are joined. The comma is
  // also what group_concat puts between names by default, so composite keys compare equal.
  const QStringList copyKeys = lines(
      *server,
      "SELECT cl.relname || '(' || (SELECT string_agg(a.attname, ',' ORDER BY k.i) FROM unnest(c.conkey) "
      "WITH ORDINALITY k(n, i) JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.n) || ') -> ' || "
      "p.relname || '(' || (SELECT string_agg(a.attname, ',' ORDER BY k.i) FROM unnest(c.confkey) WITH ORDINALITY "
      "k(n, i) JOIN pg_attribute a ON a.attrelid = c.confrelid AND a.attnum = k.n) || ')' FROM pg_constraint c "
      "JOIN pg_class cl ON cl.oid = c.conrelid JOIN pg_class p ON p.oid = c.confrelid WHERE c.contype = 'f'");
  // Without a minimum, two empty lists would compare equal and the next check would prove nothing.
  EXPECT_GE(sampleKeys.size(), 8) << sampleKeys.join(u'|').toStdString();
  EXPECT_EQ(copyKeys, sampleKeys);
  const QStringList referring = sample->TablesReferringTo(q("artist"), {1});
  EXPECT_EQ(referring, QStringList{q("album")});
  server->Close();
  sample->Close();

  // The program on the copy: the album page shows its artist's name.
  ASSERT_TRUE(startOnServer());
  const QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(1);
  auto* album = dynamic_cast<DesignedPageWindow*>(
      QRXDatabaseModule::QRXOpenPageWindow(db, q("album"), 3, false, QString()));
  ASSERT_TRUE(album);
  RecordSetPtr artist = db->SQLSelect(q("select artist.artistid, artist.name from album join artist using (artistid) "
                                        "where album.albumid = 3"));
  ASSERT_TRUE(artist && !artist->IsEOF());
  // This artist is known to have at least one album, album 3, so deleting it below must break a
  // foreign key.
  const qint64 artistID = artist->IdxField(1).IntegerValue();
  const QString name = artist->IdxField(2).StringValue();
  // An empty name would let the page check pass on a field that was never filled.
  ASSERT_FALSE(name.isEmpty());
  EXPECT_EQ(album->Control<QRXTextField>(q("QRXTFArtist_Name"))->text(), name);

  // Deleting that artist is refused on the copy as on the sample, in words.
  EXPECT_EQ(db->TablesReferringTo(q("artist"), {artistID}), QStringList{q("album")});
  auto* artists = qobject_cast<DesignedListWindow*>(QRXApp()->GetWindowListForTableName(1, q("artist"), false));
  ASSERT_TRUE(artists);
  // Cleared so that the single text expected next can only come from the deletion.
  qrxtest::doubles().dialogs->messages.clear();
  artists->CCQRXList1()->DeleteRecord(1, q("artist"), artistID);
  const QStringList shown = qrxtest::doubles().dialogs->shownTexts();
  ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
  // 23503 is PostgreSQL's code for a foreign key violation. Only the start is compared, which
  // leaves the server's own wording after the code out of the check.
  EXPECT_TRUE(shown[0].startsWith(q("The record was not deleted: records of \"album\" refer to it.\n23503: ")))
      << shown[0].toStdString();
  // Asks the server itself, so a message that claims a refusal while the record is gone would
  // still fail.
  RecordSetPtr still = db->SQLSelect(q("select count(*) from artist where artistid = ") + QString::number(artistID));
  ASSERT_TRUE(still);
  EXPECT_EQ(still->IdxField(1).IntegerValue(), 1);
}

// Administrate ▸ Copy Database from the preferences window, with server
// values typed in its Database Location panel and not saved: the copy goes
// to the typed server, says what it copied, and keeps the sample's amounts
// exact, which the program on the copy then shows with their two decimals.
TEST_F(PostgresDemoTest, ACopyFromThePreferencesGoesToTheTypedServerAndKeepsItsAmounts) {
  QRX_REQUIRE_PG();
  ASSERT_TRUE(scratch.ok());
  startApp();
  QHash<QString, QString> settings;
  // Splits "host=a port=5432" into pairs at the spaces. The key is what precedes the first equals
  // sign and the value all that follows it, so a value may contain an equals sign but not a space.
  for (const QString& pair : qrxtest::postgresConninfo().split(u' ', Qt::SkipEmptyParts))
    settings.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
  // What Preferences holds reaches no server.
  Utilitaires::SetPrefValue(q("ipserveur"), settings.value(q("host")), false);
  // Port 1 marks the saved value: the panel must show it on opening, the copy must not use it, and
  // it must still be saved at the end.
  Utilitaires::SetPrefValue(q("ipport"), q("1"), false);
  ASSERT_TRUE(MenuCommands::dispatch(QStringLiteral("ApplePreferences")));
  const QList<QRXPreferencesWindow*> windows = windowsOf<QRXPreferencesWindow>();
  ASSERT_EQ(windows.size(), 1);
  auto* location = qobject_cast<CCPREFDatabaseLocation*>(windows.first()->GetCCPREFofPanel(q("Database Location")));
  auto* admin = qobject_cast<CCPREFAdministration*>(windows.first()->GetCCPREFofPanel(q("Administrate")));
  ASSERT_TRUE(location && admin);
  EXPECT_EQ(location->EditIPPort()->text(), q("1"));
  const QList<QPair<QLineEdit*, QString>> typed = {{location->EditIPServeur(), settings.value(q("host"))},
                                                   {location->EditIPPort(), settings.value(q("port"))},
                                                   {location->EditDatabaseName(), scratch.name()},
                                                   {location->EditUserName(), settings.value(q("user"))},
                                                   {location->EditPassword(), settings.value(q("password"))}};
  for (const auto& [edit, text] : typed) {
    // Selecting everything first makes the typed text replace the saved one. An empty value types
    // no key and leaves the field as it was.
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // Counted on the open sample before the copy, to be compared with the numbers in the report.
  qint64 tables = 0;
  qint64 records = 0;
  for (const auto& table : QRXDatabaseModule::QRXGetDatabase(1)->GetListOfQRXTables()) {
    ++tables;
    records += table->CountRecords(true);
  }
  qrxtest::doubles().dialogs->messages.clear();
  // The answer must be queued before the click, because the question is asked, the copy made and
  // the report shown before click() returns.
  qrxtest::doubles().dialogs->messageAnswers.push_back(1);
  admin->BtnCopyDatabase()->click();
  const QStringList shown = qrxtest::doubles().dialogs->shownTexts();
  ASSERT_EQ(shown.size(), 2) << shown.join('|').toStdString();
  const QString server = settings.value(q("host")) + u':' + settings.value(q("port"));
  EXPECT_TRUE(shown[0].contains(q("server %1, database %2 ?").arg(server, scratch.name()))) << shown[0].toStdString();
  // The four texts go into one arg call, which fills all places in a single pass, so a percent
  // sign within a name is not taken for another place. What follows the record count is left
  // unchecked here.
  EXPECT_TRUE(shown[1].startsWith(q("Copied to the PostgreSQL server %1, database %2: %3 tables, %4 records, ")
                                      .arg(server, scratch.name(), QString::number(tables), QString::number(records))))
      << shown[1].toStdString();
  EXPECT_TRUE(shown[1].contains(q("\nNo table was refused."))) << shown[1].toStdString();
  // Nothing was saved on the way.
  EXPECT_EQ(Utilitaires::GetPrefValue(q("ipport")), q("1"));

  auto connection = PostgreSQLDatabase::create();
  connection->setConnectionString(scratch.conninfo());
  ASSERT_TRUE(connection->Connect());
  // A column stored as floating point has no numeric_scale; its line would become null and
  // string_agg would skip it, so the text compared below would lack that column.
  RecordSetPtr types = connection->SQLSelect(
      q("SELECT string_agg(table_name || '.' || column_name || ' ' || data_type || '(' || numeric_precision || ',' "
        "|| numeric_scale || ')', ' ' ORDER BY table_name, column_name) FROM information_schema.columns "
        "WHERE table_schema = 'public' AND column_name IN ('total', 'unitprice')"));
  ASSERT_TRUE(types && !types->IsEOF()) << connection->ErrorMessage().toStdString();
  EXPECT_EQ(types->IdxField(1).StringValue(), q("invoice.total numeric(10,2) invoiceline.unitprice numeric(10,2) "
                                                "track.unitprice numeric(10,2)"));
  connection->Close();

  // The program on the copy shows an invoice's total with its cents.
  closeAllWindows();
  // The first program is closed and destroyed, after its windows, before another is started on the
  // copy.
  app->Event_Close();
  app.reset();
  ASSERT_TRUE(startOnServer());
  const QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(1);
  // Picks an invoice whose total is not a whole number, such as 5.94, so that lost or rounded
  // cents would show. The cast to text keeps the two decimals of the numeric column.
  RecordSetPtr total = db->SQLSelect(q("select invoiceid, total::text from invoice where total <> round(total) "
                                       "order by invoiceid limit 1"));
  ASSERT_TRUE(total && !total->IsEOF());
  auto* invoice = dynamic_cast<DesignedPageWindow*>(
      QRXDatabaseModule::QRXOpenPageWindow(db, q("invoice"), total->IdxField(1).IntegerValue(), false, QString()));
  ASSERT_TRUE(invoice);
  const QString shownTotal = invoice->Control<QRXTextField>(q("QRXTFInvoice_Total"))->text();
  EXPECT_EQ(shownTotal, total->IdxField(2).StringValue());
  // Equality alone would accept any format the server gives; this also demands a point and exactly
  // two decimals, so 5.94 passes while 5.9 and 5,94 do not.
  EXPECT_TRUE(QRegularExpression(q("^\\d+\\.\\d\\d$")).match(shownTotal).hasMatch()) << shownTotal.toStdString();
}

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
  // Sections count from 0, so 2 is the third heading. The signal is emitted directly, which spares
  // finding the heading's place on screen.
  emit grid->horizontalHeader()->sectionClicked(2);  // by the number of tracks
  ASSERT_GT(grid->RowCount(), 1);
  // Rows count from 0 as well: row 1 is the second, hence the check for more than one row. Its tag
  // holds the record's id, read now to be compared with the page that opens.
  const qint64 id = grid->RowTag(1).toLongLong();
  // Moves the test clock two seconds on, without waiting, to set the coming click apart from what
  // went before.
  qrxtest::doubles().clock->advanceMs(2000);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->gridModel().index(1, 0)).center());
  list->hasFocus = true;  // an offscreen window never gets the keyboard focus
  list->inListbox_DoubleClick(*grid, 1);
  QRXPageWindowInterface* opened = nullptr;
  // The page is searched for among the open ones, without regard to case since PostgreSQL folds
  // the name; null entries are skipped.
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
  // The shared check is a free function and cannot reach the fixture's menu bar, so the test hands
  // it over.
  demotest::expectSwitchToTheLinkTableKeepsTheSelection(*bar);
}

TEST_F(PostgresDemoTest, TheListsWithoutATemplateSearchTheirNames) {
  QRX_REQUIRE_PG();
  ASSERT_TRUE(startOnPostgres());
  demotest::expectTheListsWithoutATemplateSearchTheirNames();
}

TEST_F(PostgresDemoTest, SwitchingFromAnEmployeeToCustomersFollowsTheForeignKey) {
  QRX_REQUIRE_PG();
  ASSERT_TRUE(startOnPostgres());
  // The same check also runs on the program started by startApp, so both databases must give the
  // same behaviour.
  demotest::expectSwitchFromAnEmployeeListsTheirCustomers(*bar);
}

// A table renamed on the server after the program read the schema: its
// list opens empty, and the failure is told once.
TEST_F(PostgresDemoTest, AListOfATableRenamedOnTheServerAlertsOnce) {
  QRX_REQUIRE_PG();
  ASSERT_TRUE(startOnPostgres());
  const QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(1);
  // The rename goes straight to the server, so the program still knows the table by its old name
  // and its list query must fail.
  ASSERT_TRUE(db->SQLExecute(q("ALTER TABLE mediatype RENAME TO mediatype_before")));
  // Remembers how many messages there were, so that only later ones are counted.
  const size_t before = qrxtest::doubles().dialogs->messages.size();
  auto* window = qobject_cast<DesignedListWindow*>(QRXApp()->GetWindowListForTableName(1, q("mediatype"), false));
  ASSERT_TRUE(window);
  QCoreApplication::processEvents();
  // Activating the window after its first events gives it a second occasion to read the missing
  // table; the alert must not come again.
  window->activateWindow();
  QCoreApplication::processEvents();
  const QStringList shown = qrxtest::doubles().dialogs->shownTexts().mid(qsizetype(before));
  ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
  // 42P01 is PostgreSQL's code for a table that does not exist.
  EXPECT_TRUE(shown.at(0).startsWith(q("Database Error: 42P01"))) << shown.at(0).toStdString();
  EXPECT_EQ(window->CCQRXList1()->inListbox()->RowCount(), 0);
}

}  // namespace
