// The set-up of a list when it opens (Event_Open), on a music-store schema
// in an SQLite file and in a PostgreSQL database: the list's database, the
// drag-handle columns, the manual order, the table's key and the alerts,
// the grid's columns from the configuration or from the engine, the
// alignments and check boxes, the appearance preferences and the plus
// button, the recount flag, and the stop without an open database.
#include "ListTestSupport.h"

#include "appbase/Alerts.h"
#include "appbase/NamedPictures.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "grid/CommonListBox.h"
#include "list/ListSetup.h"
#include "records/test_records_fixture.h"
#include "util/WindowsAndControls.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

using namespace listtest;
using recordstest::Engine;

namespace {

// The list window base as the set-up recognises it (by its class name).
class QRXListWindow : public QWidget {
  Q_OBJECT
};

// Both branches declare the same tables and column names, so one expectation can serve both
// engines. Each table stands for a case: artist and album have a flagged key, and album alone has
// __list_order. The id of genre is an ordinary column, book and nokey have no key, and "o'dd;t"
// needs quoting and has a column that takes the name rowid. A column changed in one branch must be
// changed in the other.
QString musicStoreSchema(Engine engine) {
  if (engine == Engine::SQLite)
    return q(R"(
CREATE TABLE artist (
  artistid INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL
);
CREATE TABLE album (
  albumid INTEGER PRIMARY KEY AUTOINCREMENT,
  title VARCHAR(160) NOT NULL,
  artistid INTEGER NOT NULL REFERENCES artist (artistid),
  price NUMERIC(10,2),
  released DATE,
  __list_order INTEGER
);
CREATE TABLE genre (
  id INTEGER,
  name VARCHAR(120)
);
CREATE TABLE book (
  title TEXT,
  name TEXT
);
CREATE TABLE "o'dd;t" (
  rowid INTEGER,
  "a name" TEXT,
  "...hidden" BLOB,
  "it's" REAL
);
CREATE TABLE nokey (
  code TEXT,
  label TEXT
);
)");
  return q(R"(
CREATE TABLE artist (
  artistid serial PRIMARY KEY,
  name varchar NOT NULL
);
CREATE TABLE album (
  albumid serial PRIMARY KEY,
  title varchar(160) NOT NULL,
  artistid int4 NOT NULL REFERENCES artist (artistid),
  price numeric(10,2),
  released date,
  __list_order int4
);
CREATE TABLE genre (
  id int4,
  name varchar(120)
);
CREATE TABLE book (
  title text,
  name text
);
CREATE TABLE "o'dd;t" (
  rowid int8,
  "a name" text,
  "...hidden" bytea,
  "it's" float8
);
CREATE TABLE nokey (
  code text,
  label text
);
)");
}

// Each TEST_P of this fixture runs once per engine, on a fresh scratch database with the list
// created but not yet opened. A test sets the list's properties, calls Event_Open itself and then
// reads the list, its grid, the owner's recorded events and the alerts.
class ListOpen : public testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    // The registry is emptied first, so that the database registered below gets index 1, which the
    // tests count on. It must be registered before QRXConnect; a database that a test registers
    // later has to be connected by that test. A failed ASSERT here keeps the test body from
    // running.
    recordstest::resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), musicStoreSchema(GetParam()), &error)) << error.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    // The window is the list's parent and deletes it, so the tests never delete this pointer.
    list = new CCQRXList(&window);
    list->setListOwner(&owner);
  }
  bool isPostgres() const { return GetParam() == Engine::PostgreSQL; }
  void TearDown() override {
    // savedPreferences is filled by preferences() alone. After a test that did not call it, the
    // pointer is empty and the global store is left null.
    Utilitaires::mLocalPreferences = savedPreferences;
    Utilitaires::SetPreferenceExistsFunction(nullptr);
    Preference::overrideConfigFolder(QString());
    recordstest::resetModule();
  }

  // A preference store holding the given keys and values.
  void preferences(const std::vector<std::pair<QString, QString>>& values) {
    // An ASSERT inside a helper leaves just the helper, not the test that called it; the failure
    // is still reported.
    ASSERT_TRUE(prefsFolder.isValid());
    Preference::overrideConfigFolder(prefsFolder.path());
    // The store in use is kept for TearDown before it is replaced. Call this helper once per test
    // at most: a second call would save the first call's test store as the one to restore.
    savedPreferences = Utilitaires::mLocalPreferences;
    Utilitaires::mLocalPreferences = std::make_shared<Preference>(q("list-test.prefs"), QString(), QString());
    // The set-up can tell a missing key from one whose value is 0, so the existence check has to
    // look into the new store as well. TearDown removes the function again.
    Utilitaires::SetPreferenceExistsFunction([](const QString& key) { return Utilitaires::PreferenceExists(key); });
    // The values are written after the swap, so they land in the test's store and not in the one
    // saved above.
    for (const auto& [key, value] : values) Utilitaires::SetPrefValue(key, value, true);
  }

  // The texts come in the order shown and add up over a test. Comparing the whole list therefore
  // also catches an alert too many.
  QStringList alerts() const { return qrxtest::doubles().dialogs->shownTexts(); }
  QStringList headings() const {
    QStringList texts;
    for (qint64 c = 0; c < list->inListbox()->ColumnCount(); ++c) texts << list->inListbox()->Heading(c);
    return texts;
  }
  // Icon and expected picture are both brought to ARGB32, since QImage's comparison also takes the
  // pixel format into account. The icon is drawn at 16 by 16, so a picture of another size would
  // not compare equal.
  QImage plusIcon() const {
    return list->PlusBtn()->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  }
  static QImage picture(const NamedPictures::Picture& p) { return p->convertToFormat(QImage::Format_ARGB32); }

  // The order of these members matters: they are destroyed from the last to the first. The window
  // goes first of the main ones and takes the list with it, while the owner, the database pointer
  // and the scratch database still exist.
  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  RecordingListOwner owner;
  QWidget window;
  CCQRXList* list = nullptr;
  QTemporaryDir prefsFolder;
  std::shared_ptr<Preference> savedPreferences;
};

// ------------------------------------------------------------ database

TEST_P(ListOpen, TheRegistrysDatabaseOfTheIndexReplacesOneSetBefore) {
  list->mTableName = q("artist");
  // An empty database object that no registry knows. If the set-up kept whatever it found here,
  // the comparison with db below would fail.
  list->mDatabase = std::make_shared<QRXDatabase>();
  list->Event_Open();
  EXPECT_EQ(list->mDatabase, db);
  EXPECT_EQ(list->mListDatabaseIndex, 1);
  // The order is part of the contract: the window settles the database, then adapts the columns,
  // and Open comes at the end. The tests of a stopped set-up recognise the stop by the missing
  // Open.
  EXPECT_EQ(owner.events, QStringList({q("HandleSpecificQRXDatabase"), q("AdaptColumns"), q("Open")}));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(ListOpen, TheWindowsDatabaseWithItsRegistryIndex) {
  QRXDatabasePtr second = scratch.registerIn(q("second"));
  // SetUp has already run QRXConnect, so a database registered now must be connected here, or the
  // set-up would stop at a database that is not open.
  ASSERT_TRUE(second->Connect());
  owner.database = second;
  list->mTableName = q("artist");
  list->Event_Open();
  EXPECT_EQ(list->mDatabase, second);
  // The list is not told the index. It is found from the database the window gave: second was
  // registered after db, hence 2.
  EXPECT_EQ(list->mListDatabaseIndex, 2);
  EXPECT_EQ(list->mPrimaryKeyFieldForTable, q("artistid"));
}

TEST_P(ListOpen, AnUnregisteredDatabaseOfTheWindowGivesIndexMinusOne) {
  // A connection that works but has no place in the registry. The set-up still runs to its end
  // with it, and just the lookup by index finds nothing.
  const QRXDatabasePtr unregistered = scratch.otherClient();
  ASSERT_NE(unregistered, nullptr);
  owner.database = unregistered;
  list->mTableName = q("artist");
  list->Event_Open();
  EXPECT_EQ(list->mDatabase, unregistered);
  EXPECT_EQ(list->mListDatabaseIndex, -1);
  EXPECT_EQ(list->GetDatabase(), nullptr);  // the registry has no database -1
  EXPECT_EQ(owner.events.last(), q("Open"));
}

TEST_P(ListOpen, WithoutAnyDatabaseTheSetUpStopsAfterTheDragHandles) {
  // One database is registered, so index 5 leads to none, and the owner offers none either.
  list->mListDatabaseIndex = 5;
  list->mTableName = q("album");
  list->mMoveRowsArrowsPlacement = CCQRXList::MoveColumnFirst;
  list->mColumnsCount = 1;
  list->mColumnFields = q("album.title");
  list->mReturnKeyAction = ReturnEditsNextCell;
  // The flag is global and silences alerts, yet the message is still expected in alerts() below.
  // It is put back right after the call, before any check, so that it cannot leak into other
  // tests.
  Utilitaires::globalSilentAlerte = true;  // the stop is a plain message, not an alert
  list->Event_Open();
  Utilitaires::globalSilentAlerte = false;
  EXPECT_EQ(list->mDatabase, nullptr);
  EXPECT_EQ(list->inListbox()->mReturnKeyAction, ReturnEditsNextCell);  // step 3 ran
  EXPECT_EQ(list->mColumnFields, q("'',album.title"));                  // step 4 ran
  EXPECT_EQ(list->mSelectedRowIDs, nullptr);                            // step 7 did not
  EXPECT_EQ(alerts(), QStringList({q("no host or no database file")}));
  EXPECT_EQ(owner.events, QStringList({q("HandleSpecificQRXDatabase"), q("AdaptColumns")}));
  // Every clause is still built, without a database to send it to.
  EXPECT_EQ(list->SQLBuildSortClause(false), QString());
}

TEST_P(ListOpen, ADatabaseNotOpenedStopsAfterTheButtons) {
  QRXDatabasePtr closed = scratch.registerIn(q("closed"));
  // Registering does not open a database. This one exists at index 2 but fails the open check, so
  // the set-up gets further than it does without any database.
  ASSERT_FALSE(closed->IsOpened);
  list->mListDatabaseIndex = 2;
  list->mTableName = q("album");
  list->mWhereClause = q("title like '%§§%'");
  list->mSortClause = q("album.title");
  // The key is looked up after the stop, so the layout's value must survive. In a set-up that goes
  // through it is replaced.
  list->mPrimaryKeyFieldForTable = q("from the layout");
  list->iShowPlusMinusButton = true;
  list->Event_Open();
  EXPECT_EQ(alerts(), QStringList({q("no host or no database file")}));
  EXPECT_EQ(owner.events, QStringList({q("HandleSpecificQRXDatabase"), q("AdaptColumns")}));
  // The clauses are saved as they were written, the § signs included, and before the stop.
  EXPECT_EQ(list->mSavedWhereClause, q("title like '%§§%'"));
  EXPECT_EQ(list->mSavedSortClause, q("album.title"));
  ASSERT_NE(list->mSelectedRowIDs, nullptr);
  EXPECT_EQ(list->mPrimaryKeyFieldForTable, q("from the layout"));
  // The grid's columns have not been built yet: it still has its single column without a heading,
  // although the buttons are already set.
  EXPECT_EQ(list->inListbox()->ColumnCount(), 1);
  EXPECT_FALSE(list->inListbox()->HasHeading());
  EXPECT_TRUE(list->PlusBtn()->isEnabled());
}

// ------------------------------------------------------------ drag handles and manual order

TEST(ListSetupRules, DragHandleColumns) {
  // The texts stand in the order names, fields, widths, alignment, format. Placement 3 adds a
  // handle on both sides, 1 in front and 2 at the end. A handle brings an empty heading, the field
  // '' and the format MOVE. Widths and alignment stay empty if they were empty, so that a list
  // without them keeps the defaults.
  ListSetup::ColumnTexts both{2, QString(), q("a,b"), QString(), QString(), QString()};
  ListSetup::addDragHandleColumns(both, 3);
  EXPECT_EQ(both.count, 4);
  EXPECT_EQ(both.fields, q("'',a,b,''"));
  EXPECT_EQ(both.names, q("\t\t"));
  EXPECT_EQ(both.format, q("MOVE,,MOVE"));
  EXPECT_TRUE(both.alignment.isEmpty());
  EXPECT_TRUE(both.widths.isEmpty());

  // Where widths and alignment are given, the handle adds its own: 16 and C in front of 80 and
  // "L,". The trailing comma of the old text is kept, which gives "C,L,".
  ListSetup::ColumnTexts first{1, q("Title"), q("t.title"), q("80"), q("L,"), q("RAW")};
  ListSetup::addDragHandleColumns(first, 1);
  EXPECT_EQ(first.count, 2);
  EXPECT_EQ(first.alignment, q("C,L,"));
  EXPECT_EQ(first.widths, q("16,80"));
  EXPECT_EQ(first.names, q("\tTitle"));
  EXPECT_EQ(first.format, q("MOVE,RAW"));

  // At the end the same entries follow the old text. The format was empty, so a comma has to hold
  // the first column's place: ",MOVE" marks the second column, not the first.
  ListSetup::ColumnTexts last{1, q("Title"), q("t.title"), q("80"), q("L"), QString()};
  ListSetup::addDragHandleColumns(last, 2);
  EXPECT_EQ(last.fields, q("t.title,''"));
  EXPECT_EQ(last.widths, q("80,16"));
  EXPECT_EQ(last.alignment, q("L,C"));
  EXPECT_EQ(last.names, q("Title\t"));
  EXPECT_EQ(last.format, q(",MOVE"));

  // Values outside 1 to 3 change nothing, neither the count nor a text.
  for (qint64 placement : {0, 4, -1}) {
    ListSetup::ColumnTexts unchanged{1, q("Title"), q("t.title"), q("80"), q("L"), q("RAW")};
    ListSetup::addDragHandleColumns(unchanged, placement);
    EXPECT_EQ(unchanged.count, 1);
    EXPECT_EQ(unchanged.fields, q("t.title"));
    EXPECT_EQ(unchanged.format, q("RAW"));
  }
}

TEST_P(ListOpen, ADragHandleColumnWithoutHeadingsShowsItsFieldEntry) {
  list->mTableName = q("album");
  list->mMoveRowsArrowsPlacement = CCQRXList::MoveColumnFirst;
  list->mColumnsCount = 1;
  list->mColumnFields = q("album.title");
  list->Event_Open();
  EXPECT_EQ(list->mColumnsCount, 2);
  // No headings are configured, so the grid shows the field entries, and the handle's entry is the
  // SQL literal '' itself, quotes included.
  EXPECT_EQ(headings(), QStringList({q("''"), q("album.title")}));
  EXPECT_EQ(list->mColumnFormat, q("MOVE,"));
}

TEST_P(ListOpen, AnIncludedListOfATableWithAListOrderIsReorderedByDragging) {
  list->mTableName = q("album");
  // The father and son fields make this an included list, and album has the __list_order column.
  // Both are needed for a manual order, as the next test shows.
  list->mFatherFieldName = q("artist.artistid");
  list->mSonFieldName = q("album.artistid");
  // Both switches start off, so the checks below prove that the set-up turns them on.
  list->mCanDragRows = false;
  list->inListbox()->mCanSortByHeaderClick = false;
  list->Event_Open();
  EXPECT_TRUE(list->HasListOrders());
  EXPECT_TRUE(list->mCanDragRows);
  EXPECT_TRUE(list->inListbox()->EnableDrag());
  EXPECT_TRUE(list->inListbox()->mCanSortByHeaderClick);
  // The key follows __list_order, so rows with the same order number still come in a fixed
  // sequence.
  EXPECT_EQ(list->SQLBuildSortClause(false), q(" order by __list_order asc,album.albumid asc"));
}

TEST_P(ListOpen, NoManualOrderWhenNotIncludedOrAliased) {
  // The same table with its __list_order, but without father and son fields.
  list->mTableName = q("album");
  list->Event_Open();
  EXPECT_FALSE(list->HasListOrders());

  // A list on the stack is destroyed before the fixture's window and takes itself out of its
  // parent, so it is not deleted twice.
  CCQRXList aliased(&window);
  aliased.mTableName = q("album a");
  aliased.mFatherFieldName = q("artist.artistid");
  aliased.mSonFieldName = q("a.artistid");  // would be 1-N, but "album a" names no table
  aliased.Event_Open();
  EXPECT_FALSE(aliased.HasListOrders());
  // The key is found all the same, so for this lookup the alias is split off the table name.
  EXPECT_EQ(aliased.mPrimaryKeyFieldForTable, q("albumid"));
}

// ------------------------------------------------------------ key and alerts

// The column the ids are read from: the flagged key; on SQLite the rowid
// of a table without one (named otherwise where a column takes its name);
// none where nothing names a row: on a server an integer column merely
// called id is no key (its values may repeat), and the table opens read
// only with its notice.
TEST_P(ListOpen, TheIdColumnIsTheFlaggedKeyElseTheRowidNeverAColumnCalledId) {
  const bool lite = !isPostgres();
  const struct {
    // An empty key means that no column names a row. In "o'dd;t" a real column hides SQLite's
    // rowid, so its other name _rowid_ is expected.
    const char* table;
    const char* key;
  } cases[] = {{"artist", "artistid"}, {"genre", lite ? "rowid" : ""}, {"o'dd;t", lite ? "_rowid_" : ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    CCQRXList keyed(&window);
    keyed.mTableName = q(c.table);
    // A key from the layout must give way to what the engine says, even where that is nothing.
    keyed.mPrimaryKeyFieldForTable = q("from the layout");
    keyed.Event_Open();
    EXPECT_EQ(keyed.mPrimaryKeyFieldForTable, q(c.key));
    EXPECT_EQ(keyed.mCanEditRecord, !QString::fromLatin1(c.key).isEmpty());
  }
  // One notice for each table without a key, in the order of the cases. Each ends with a line
  // break and the table's name; artist has a key and adds none.
  const QStringList notices = lite ? QStringList()
                                   : QStringList({RecordNames::kNoKeyNamesOneRow() + q("\ngenre"),
                                                  RecordNames::kNoKeyNamesOneRow() + q("\no'dd;t")});
  EXPECT_EQ(alerts(), notices);
}

// A table none of whose rows can be named (a server table without a key)
// opens read only, with one notice saying why; on SQLite its rowid names
// its rows and nothing is said.
TEST_P(ListOpen, ATableWithoutKeyOpensReadOnlyWhereNothingNamesItsRows) {
  list->mTableName = q("nokey");
  // Set so that the check at the end can see the set-up empty it.
  list->mEditableColumns = q("T,T");
  list->Event_Open();
  EXPECT_EQ(owner.events.last(), q("Open"));
  if (!isPostgres()) {
    EXPECT_EQ(list->mPrimaryKeyFieldForTable, q("rowid"));
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
    EXPECT_TRUE(list->mCanAddRecord && list->mCanDeleteRecord && list->mCanEditRecord);
    // The rest holds for the server alone.
    return;
  }
  EXPECT_TRUE(list->mPrimaryKeyFieldForTable.isEmpty());
  EXPECT_EQ(alerts(), QStringList({RecordNames::kNoKeyNamesOneRow() + q("\nnokey")}));
  // The sort clause built without a sort of its own relies on the key column, so without a key it
  // is empty rather than an "order by" with nothing after it.
  EXPECT_EQ(list->SQLBuildSortClause(false), QString());
  EXPECT_FALSE(list->mCanAddRecord || list->mCanDeleteRecord || list->mCanEditRecord || list->mCanDuplicate ||
               list->mCanMerge || list->mCanDragRows || list->mCanFindDuplicates);
  EXPECT_TRUE(list->mEditableColumns.isEmpty());
  EXPECT_FALSE(list->PlusBtn()->isEnabled());
}

TEST_P(ListOpen, AnUnknownTableIsAlertedOnce) {
  list->mTableName = q("missing m");
  list->Event_Open();
  // One alert, although several steps need the table, and it names the table without its alias.
  EXPECT_EQ(alerts(), QStringList({q("CCQRXList: Unknown Table :\nmissing")}));
  // With no columns to be had from the engine, the field list falls back to *, and the set-up
  // still goes on to Open.
  EXPECT_EQ(list->mColumnFields, q("*"));
  EXPECT_EQ(owner.events.last(), q("Open"));
}

TEST_P(ListOpen, AlertsFollowBatchMode) {
  // The unknown table gives an ordinary alert, which batch mode holds back, unlike the message
  // about a database that is not open.
  Utilitaires::globalSilentAlerte = true;
  list->mTableName = q("missing");
  list->Event_Open();
  Utilitaires::globalSilentAlerte = false;
  EXPECT_TRUE(alerts().isEmpty());
  EXPECT_EQ(owner.events.last(), q("Open"));
}

// ------------------------------------------------------------ columns

TEST_P(ListOpen, ColumnsFromTheEngineWithoutAConfiguration) {
  list->mTableName = q("book");
  list->Event_Open();
  EXPECT_EQ(list->mColumnFields, q("title,name"));
  EXPECT_EQ(headings(), QStringList({q("title"), q("name")}));
  // A column taken from the engine is 8 pixels wide per character of its name: title has 5, so 40,
  // and name has 4, so 32.
  EXPECT_EQ(list->inListbox()->ColumnWidths(), q("40,32"));
  EXPECT_TRUE(list->inListbox()->HasHeading());
  EXPECT_FALSE(list->inListbox()->ScrollBarHorizontal());
  EXPECT_FALSE(list->inListbox()->ScrollBarVertical());
}

TEST_P(ListOpen, EngineColumnsSkipDottedNamesAndMayStartWithTheRowID) {
  list->mTableName = q("o'dd;t");
  list->mShowRowID = true;
  // The empty middle entry leaves its column at the default. With the row-id column in front, R
  // goes to RowID, the empty entry to rowid and C to "a name".
  list->mColumnAlignment = q("R,,C");
  list->Event_Open();
  // The field list names the columns as SQL writes them.
  EXPECT_EQ(list->mColumnFields, q("o'dd;t.RowID,rowid,\"a name\",\"...hidden\",\"it's\""));
  // The column ...hidden is in the field list but gets no grid column. The grid thus has one
  // column fewer than the query has fields, so the two must not be matched by position past that
  // point.
  EXPECT_EQ(headings(), QStringList({q("RowID"), q("rowid"), q("a name"), q("it's")}));
  // RowID has a width of its own, 50. The others follow their names at 8 pixels a character: rowid
  // 40, "a name" 48, "it's" 32.
  EXPECT_EQ(list->inListbox()->ColumnWidths(), q("50,40,48,32"));
  // Alignments apply by grid position, the row-id column included.
  EXPECT_EQ(list->inListbox()->ColumnAlignment(0), GridCodes::AlignRight);
  EXPECT_EQ(list->inListbox()->ColumnAlignment(1), GridCodes::AlignDefault);
  EXPECT_EQ(list->inListbox()->ColumnAlignment(2), GridCodes::AlignCenter);
}

TEST_P(ListOpen, ConfiguredColumnsWithHeadingsAndTheRowID) {
  list->mTableName = q("album");
  list->mColumnsCount = 2;
  list->mColumnNames = q("A\tB");
  list->mColumnFields = q("album.title,album.price");
  list->mColumnWidths = q("80,60");
  list->mShowRowID = true;
  list->Event_Open();
  EXPECT_EQ(headings(), QStringList({q("RowID"), q("A"), q("B")}));
  // The row-id column's 50 takes the place of the first configured width instead of pushing it
  // along, so 80,60 becomes 50,60.
  EXPECT_EQ(list->inListbox()->ColumnWidths(), q("50,60"));
  EXPECT_EQ(list->inListbox()->ColumnActualWidth(0), 50);
  EXPECT_EQ(list->mColumnFields, q("album.RowID,album.title,album.price"));
}

TEST_P(ListOpen, ConfiguredColumnsWithoutHeadingsShowTheirFields) {
  list->mTableName = q("album");
  list->mColumnsCount = 2;
  list->mColumnFields = q("album.title,album.price");
  list->mShowRowID = true;  // no row-id column without headings
  list->Event_Open();
  EXPECT_EQ(headings(), QStringList({q("album.title"), q("album.price")}));
  EXPECT_EQ(list->mColumnFields, q("album.title,album.price"));
}

TEST_P(ListOpen, AlignmentCodesAndCheckBoxes) {
  list->mTableName = q("album");
  list->mColumnsCount = 5;
  // These fields do not exist in album. That does no harm here, since opening a list reads no
  // record.
  list->mColumnFields = q("a,b,c,d,e");
  // Codes are taken in either case and as a letter or a whole word. The fourth entry, x, is no
  // code, and the fifth column has no entry; neither stops the set-up.
  list->mColumnAlignment = q("l,alignright,Decimal,x");
  list->mEditableColumns = q("T,T");
  // Entries count by position: the second and the fourth column become check boxes, whatever the
  // case of the word. The second is also editable by the line above, which shows which of the two
  // wins.
  list->mColumnFormat = q(",check,,CHECK");
  list->Event_Open();
  CommonListBox* grid = list->inListbox();
  EXPECT_EQ(grid->ColumnAlignment(0), GridCodes::AlignLeft);
  EXPECT_EQ(grid->ColumnAlignment(1), GridCodes::AlignRight);
  EXPECT_EQ(grid->ColumnAlignment(2), GridCodes::AlignDefault);  // "Decimal" is no code: unchanged
  EXPECT_EQ(grid->ColumnAlignment(3), GridCodes::AlignDefault);
  EXPECT_EQ(grid->ColumnType(0), GridCodes::TypeEditable);
  EXPECT_EQ(grid->ColumnType(1), GridCodes::TypeCheckbox);  // "CHECK" replaces the editable type
  EXPECT_EQ(grid->ColumnType(3), GridCodes::TypeCheckbox);
  EXPECT_NE(grid->ColumnType(4), GridCodes::TypeCheckbox);
}

TEST_P(ListOpen, TheWindowMayAdaptTheColumnsBeforeTheyAreRead) {
  // The callback runs in the AdaptColumns step. What it sets must count as if it had been
  // configured, so the columns may not be read earlier.
  owner.onAdaptColumns = [](CCQRXList& adapted) {
    EXPECT_NE(adapted.mDatabase, nullptr);  // the database is settled first
    adapted.mColumnsCount = 1;
    adapted.mColumnNames = q("Name");
    adapted.mColumnFields = q("artist.name");
  };
  list->mTableName = q("artist");
  list->Event_Open();
  EXPECT_EQ(headings(), QStringList({q("Name")}));
  EXPECT_EQ(list->mColumnFields, q("artist.name"));
}

// ------------------------------------------------------------ appearance and buttons

TEST_P(ListOpen, WithoutAppearancePreferencesTheListsOwnColours) {
  // The edit-button key and the alternate-colour keys are absent here. The two keys that are set
  // to 1 then have no effect: the lines stay at their default and the button keeps the plain plus.
  preferences({{q("AppearenceAddRemoveButton"), q("1")}, {q("AppearenceSeparationLine"), q("1")}});
  list->mTableName = q("artist");
  list->mHasAlternateRowBackColor = false;
  list->mAlternateRowBackColor = 0x123456;
  list->iShowPlusMinusButton = true;
  list->Event_Open();
  EXPECT_FALSE(list->inListbox()->mHasAlternateRowBackColor);
  // The colour is handed to the grid even though alternate rows are switched off.
  EXPECT_EQ(list->inListbox()->mAlternateRowBackColor, 0x123456u);
  EXPECT_EQ(list->inListbox()->GridLinesHorizontal(), GridCodes::BorderDefault);
  EXPECT_EQ(plusIcon(), picture(NamedPictures::plus()));
  // The list's own properties are never changed.
  EXPECT_FALSE(list->mHasAlternateRowBackColor);
}

TEST_P(ListOpen, AppearancePreferencesColourTheGridAndTheButton) {
  // The colour is written as a hexadecimal text with &h in front: &h00102030 becomes 0x102030.
  preferences({{q("AppearenceAddRemoveButton"), q("1")},
               {q("AppearenceEditButton"), q("0")},
               {q("AppearenceSeparationLine"), q("1")},
               {q("AppearenceHasAlternateColor"), q("1")},
               {q("AppearenceAlternateColor"), q("&h00102030")}});
  list->mTableName = q("artist");
  // Without the right to add, the button is disabled, and its picture must be the disabled variant
  // of the style the preference chose.
  list->mCanAddRecord = false;
  list->iShowPlusMinusButton = true;
  list->Event_Open();
  EXPECT_EQ(list->inListbox()->GridLinesHorizontal(), GridCodes::BorderThinDotted);
  EXPECT_TRUE(list->inListbox()->mHasAlternateRowBackColor);
  EXPECT_EQ(list->inListbox()->mAlternateRowBackColor, 0x102030u);
  EXPECT_FALSE(list->PlusBtn()->isEnabled());
  EXPECT_EQ(plusIcon(), picture(NamedPictures::plusvertdisabled()));
  // The preference's colour went to the grid alone; the list's own property still has its default.
  EXPECT_EQ(list->mAlternateRowBackColor, kAlternateRowColor);
}

TEST_P(ListOpen, AppearancePreferencesWithoutAlternateColourKeepTheLists) {
  // Appearance keys exist, but none for the alternate colour, so the grid gets the list's own.
  // With the add and remove preference at 0 the button shows the plain plus.
  preferences({{q("AppearenceAddRemoveButton"), q("0")}, {q("AppearenceEditButton"), q("0")}});
  list->mTableName = q("artist");
  list->mHasAlternateRowBackColor = true;
  list->iShowPlusMinusButton = true;
  list->Event_Open();
  EXPECT_TRUE(list->inListbox()->mHasAlternateRowBackColor);
  EXPECT_EQ(list->inListbox()->mAlternateRowBackColor, kAlternateRowColor);
  EXPECT_EQ(plusIcon(), picture(NamedPictures::plus()));
}

TEST_P(ListOpen, WithoutButtonsTheHorizontalBarTakesTheirPlace) {
  // The window is shown and the events are processed because Qt holds back the resize events of
  // widgets that are not visible, and the bar is placed in answer to them.
  list->setGeometry(20, 84, 581, 258);
  window.resize(700, 400);
  window.show();
  QApplication::processEvents();
  list->mTableName = q("artist");
  list->Event_Open();
  EXPECT_TRUE(list->PlusBtn()->isHidden());
  EXPECT_TRUE(list->MoinsBtn()->isHidden());
  // The bar starts just after the information label (146 pixels wide or
  // more, as its longest line needs).
  const int left = list->InfosText()->width() + 4;
  // The bar is 16 high and starts 17 above the list's lower edge: 258 - 17 = 241, and 300 - 17 =
  // 283 after the resize. It leaves 15 pixels free at the right. The label keeps its width, so
  // left holds for both sizes.
  EXPECT_EQ(list->inHScrollBar()->geometry(), QRect(left, 241, 581 - left - 15, 16));
  list->resize(600, 300);
  QApplication::processEvents();
  EXPECT_EQ(list->inHScrollBar()->geometry(), QRect(left, 283, 600 - left - 15, 16));
}

// ------------------------------------------------------------ recount

TEST_P(ListOpen, AListWindowsListRecountsAtItsFirstRedraw) {
  list->mTableName = q("artist");
  list->Event_Open();
  // The fixture's window is a plain QWidget, so nothing marks the list for a recount.
  EXPECT_FALSE(list->pRecalcRecordsAtNextRedraw);

  // The window is declared before its list, so the list is destroyed first. The other way round
  // the window would delete a child that lives on the stack. The same holds for the page below.
  QRXListWindow listWindow;
  CCQRXList inListWindow(&listWindow);
  inListWindow.mTableName = q("artist");
  inListWindow.Event_Open();
  EXPECT_TRUE(inListWindow.pRecalcRecordsAtNextRedraw);

  FakePageWindow page;
  CCQRXList inPage(&page);
  inPage.mTableName = q("artist");
  inPage.Event_Open();
  EXPECT_FALSE(inPage.pRecalcRecordsAtNextRedraw);
}

TEST_P(ListOpen, TheSelectionsAreNewAndEmpty) {
  list->mTableName = q("album a");
  list->mListDatabaseIndex = 1;
  list->Event_Open();
  for (const QRXSelectionPtr& selection : {list->mSelectedRowIDs, list->mSelectedOffsets, list->mCurrentRowIDs}) {
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->Count(), 0);
    // The selections carry the bare table name, without the alias the list uses in its queries.
    EXPECT_EQ(selection->GetTable(), q("album"));
    EXPECT_EQ(selection->mDbIndex, 1);
  }
  // Row ids and offsets need objects of their own: one shared object would mix the two kinds of
  // number.
  EXPECT_NE(list->mSelectedRowIDs, list->mSelectedOffsets);
  EXPECT_EQ(list->inListbox()->RowCount(), 0);  // no record is read
}

// ------------------------------------------------------------ binding to a page

TEST_P(ListOpen, SetDatabaseTakesThePagesDatabaseOnlyAtIndexOne) {
  QRXDatabasePtr second = scratch.registerIn(q("second"));
  // mDatabase and GetDatabase() may differ: the first is what SetDatabase settles on, the second
  // is looked up in the registry by index each time. At index 1 the page's database is taken; at
  // another index the registry's own is, and at 7, where none is registered, both are null.
  list->mListDatabaseIndex = 1;
  list->SetDatabase(second);
  EXPECT_EQ(list->mDatabase, second);  // the queries go to the page's database
  EXPECT_EQ(list->GetDatabase(), db);  // the registry's database of the index

  list->mListDatabaseIndex = 2;
  list->SetDatabase(db);
  EXPECT_EQ(list->mDatabase, second);  // the list's own database, whatever the page gives
  EXPECT_EQ(list->GetDatabase(), second);

  list->mListDatabaseIndex = 7;
  list->SetDatabase(db);
  EXPECT_EQ(list->mDatabase, nullptr);
  EXPECT_EQ(list->GetDatabase(), nullptr);
}

TEST_P(ListOpen, TheFatherValueFromThePagesRecord) {
  // The artist named '0' is there to tell a text 0 from an integer 0 further down.
  ASSERT_TRUE(scratch.exec(q("insert into artist (artistid, name) values (5, 'O''Brien'), (6, '0')")));
  list->mTableName = q("album");
  list->mFatherFieldName = q("artist.artistid");
  list->SetDatabase(db);
  const auto row = [this](const char* sql) { return db->SQLSelect(q(sql)); };

  // The record sets are held in variables because the list is given a bare pointer; this one is
  // used again at the end of the test.
  RecordSetPtr five = row("select artistid, name from artist where artistid=5");
  list->PopulateFromRecordSet(five.get());
  EXPECT_EQ(list->mFatherValue, q("5"));

  RecordSetPtr zero = row("select 0 as artistid");
  list->PopulateFromRecordSet(zero.get());
  EXPECT_TRUE(list->mFatherValue.isEmpty());  // an integer key of 0: a father not stored yet

  list->mFatherFieldName = q("artist.name");  // a text key keeps its "0"
  RecordSetPtr six = row("select artistid, name from artist where artistid=6");
  list->PopulateFromRecordSet(six.get());
  EXPECT_EQ(list->mFatherValue, q("0"));
  EXPECT_TRUE(alerts().isEmpty());

  list->mFatherFieldName = q("artist.artistid");
  // The field exists in the table but not in this record: the value is emptied and a bad value is
  // reported.
  RecordSetPtr withoutColumn = row("select name from artist where artistid=5");
  list->PopulateFromRecordSet(withoutColumn.get());
  EXPECT_TRUE(list->mFatherValue.isEmpty());
  // Now the record does have the column, with the value 3, but the table does not. The field is
  // checked against the table, so the 3 is not taken.
  list->mFatherFieldName = q("artist.nosuch");
  RecordSetPtr unknown = row("select 3 as nosuch");
  list->PopulateFromRecordSet(unknown.get());
  EXPECT_TRUE(list->mFatherValue.isEmpty());
  EXPECT_EQ(alerts(), QStringList({q("mRealFatherFieldName: bad value - \nartist.artistid"),
                                   q("mRealFatherFieldName: unknown field - \nartist.nosuch")}));

  list->mFatherFieldName.clear();  // not included: no value, no lookup
  // An old value is set first, to show that it is cleared and not just left alone. The count of
  // alerts stays at the two from above.
  list->mFatherValue = q("9");
  list->PopulateFromRecordSet(five.get());
  EXPECT_TRUE(list->mFatherValue.isEmpty());
  EXPECT_EQ(alerts().size(), 2);
}

TEST_P(ListOpen, TheRestOfTheBindingInterface) {
  list->mTableName = q("Playlist tPL");
  list->mFatherFieldName = q("artist.artistid");
  list->mJoinClause = q("JOIN x USING (id)");
  EXPECT_EQ(list->GetTableName(), q("Playlist tPL"));
  EXPECT_EQ(list->GetFieldName(), q("artist.artistid"));
  EXPECT_EQ(list->GetJoinClause(), q("JOIN x USING (id)"));
  // The list has no value of its own to exchange with a page: a value set is not given back, and
  // saving adds no field to the record.
  list->SetValue(q("12"));
  EXPECT_TRUE(list->GetValue().isEmpty());
  DatabaseRecord record;
  list->SaveToDatabaseRecord(record);
  EXPECT_EQ(record.FieldCount(), 0);
  // The setters write straight to the properties that Event_Open reads.
  list->SetTableName(q("album"));
  list->SetJoinClause(QString());
  list->SetFieldName(q("artist.name"));
  EXPECT_EQ(list->mTableName, q("album"));
  EXPECT_TRUE(list->mJoinClause.isEmpty());
  EXPECT_EQ(list->mFatherFieldName, q("artist.name"));

  QObject button;
  // This owner is not the one given to setListOwner in SetUp; that one is already set, and
  // GetOwner() still returns null.
  EXPECT_EQ(list->GetOwner(), nullptr);
  list->SetOwner(&button);
  EXPECT_EQ(list->GetOwner(), &button);

  FakePageWindow page;
  // The parent of this interface is likewise separate from the widget's parent, since the list
  // already sits in the fixture's window.
  EXPECT_EQ(list->GetParent(), nullptr);
  list->SetParent(&page);
  EXPECT_EQ(list->GetParent(), &page);
  // Code that holds nothing but a QWidget pointer can reach the interface by this cross-cast,
  // which works only while the list derives from both.
  auto* asControl = dynamic_cast<QRXPageControlInterface*>(static_cast<QWidget*>(list));
  EXPECT_EQ(asControl, list);
}

// Each TEST_P above runs once per engine, with the engine's name in the test's name. The plain
// TEST of the drag-handle rules needs no database and runs once.
INSTANTIATE_TEST_SUITE_P(Engines, ListOpen, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

}  // namespace

#include "test_list_open.moc"
