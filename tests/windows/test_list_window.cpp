// The list window base and the default list window on an SQLite file and a
// PostgreSQL database: the design, opening on a table, focus, toolbar rule
// from the two preferences, File > Close, SetSelection and SetAdmin.
#include "WindowsTestSupport.h"

#include "ListWindowDoubles.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "db/TableChanges.h"
#include "grid/CommonListBox.h"
#include "records/Session.h"
#include "records/test_selection_support.h"
#include "support/Doubles.h"
#include "windows/QRXListWindow.h"
#include "windows/QRXWindowListDefaut.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace windowstest;
using recordstest::Engine;

namespace {

// Opens real list windows on a small database and reads back the list, the grid and the stored
// records. Windows made through the fixtures are remembered by guarded pointers and deleted in
// TearDown, since some delete themselves when closed. A second connection, scratch, changes and
// reads the data behind the window's back, so a test must make the window read again before it
// looks for such a change. The editing fixture adds helpers that leave a cell's editor open. The
// toolbar tests stand apart, with preferences in a temporary folder and no database.
class ListWindowTest : public PageTest {
protected:
  void TearDown() override {
    // The windows go before the base fixture is torn down. The guarded pointer is null for a
    // window that was closed and deleted during the test, which avoids deleting it twice.
    for (QPointer<QWidget>& window : windows)
      if (window) delete window.data();
    PageTest::TearDown();
  }
  // The constructor itself shows the window and fills the list, so callers can check at once. The
  // 1 is the database index, found again in mListDatabaseIndex.
  QRXWindowListDefaut* open(const QString& table) {
    auto* window = new QRXWindowListDefaut(1, table);
    windows.emplace_back(window);
    return window;
  }
  // Raw pointers would dangle here after a window deletes itself on close.
  std::vector<QPointer<QWidget>> windows;
};

TEST_P(ListWindowTest, OpensShownOnTheTableWithItsColumnsAndTitle) {
  QRXWindowListDefaut* window = open(q("customer"));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), q("customer"));
  CCQRXList* list = window->GetCCQRXList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list, window->CCQRXList1());
  EXPECT_EQ(list->objectName(), q("CCQRXList1"));
  EXPECT_EQ(list->mTableName, q("customer"));
  EXPECT_EQ(list->mListDatabaseIndex, 1);
  // The order counts as well: the list shows the columns in this order, the housekeeping ones with
  // an underscore last. col() gives each name the spelling of the engine under test.
  const QStringList expected{col("CustomerId"),
                             col("FirstName"),
                             col("LastName"),
                             col("Company"),
                             col("SupportRepId"),
                             col("Credit"),
                             col("Active"),
                             col("Born"),
                             col("Photo"),
                             col("_creationdate"),
                             col("_modificationdate"),
                             col("__last_user_id"),
                             col("_uuid")};
  QStringList fields = list->mColumnFields.split(u',');
  // Each field carries its table in front; the part after the last dot is the column's own name.
  for (QString& field : fields) field = field.section(u'.', -1);
  EXPECT_EQ(fields, expected);
  EXPECT_EQ(list->mActualRecordCount, 3);
}

TEST_P(ListWindowTest, TableWithQuotesInItsNameOpensTitledAsPassed) {
  QRXWindowListDefaut* window = open(q("o'dd; name"));
  EXPECT_EQ(window->windowTitle(), q("o'dd; name"));
  // The list's table text is SQL: the name is one quoted word there.
  EXPECT_EQ(window->CCQRXList1()->mTableName, q("\"o'dd; name\""));
  // The plain name is kept beside the SQL text. Comparing mTableName with a table's plain name
  // would fail for names that need quotes.
  EXPECT_EQ(window->CCQRXList1()->modelTableName(), q("o'dd; name"));
}

TEST_P(ListWindowTest, DesignOfWindowAndList) {
  QRXWindowListDefaut* window = open(q("invoice"));
  EXPECT_EQ(window->minimumSize(), QSize(64, 64));
  EXPECT_EQ(window->maximumSize(), QSize(32000, 32000));
  CCQRXList* list = window->CCQRXList1();
  // Four quotation marks in a row, which SQL reads as a quoted name made of one quotation mark.
  EXPECT_EQ(list->mAlternateTableName, q("\"\"\"\""));
  // The names are paired with the values so that a failing check says which setting is wrong.
  const std::vector<std::pair<const char*, bool>> flags{{"mCanAddRecord", list->mCanAddRecord},
                                                        {"mCanFind", list->mCanFind},
                                                        {"mCanDeleteRecord", list->mCanDeleteRecord},
                                                        {"mCanDragRows", list->mCanDragRows},
                                                        {"mCanBasculeVers", list->mCanBasculeVers},
                                                        {"mDefautPageWindow", list->mDefautPageWindow},
                                                        {"mCanEditRecord", list->mCanEditRecord},
                                                        {"mHasRecentSearches", list->mHasRecentSearches},
                                                        {"allowShowNULLs", list->allowShowNULLs},
                                                        {"mReturnKeyKeepColumn", list->mReturnKeyKeepColumn},
                                                        {"mHasAlternateRowBackColor", list->mHasAlternateRowBackColor}};
  for (const auto& [name, value] : flags) EXPECT_TRUE(value) << name;
  const std::vector<std::pair<const char*, bool>> off{
      {"mCanDuplicate", list->mCanDuplicate},
      {"mCanFindDuplicates", list->mCanFindDuplicates},
      {"mCanMerge", list->mCanMerge},
      {"mShowRowID", list->mShowRowID},
      {"mAllowLineColorChange", list->mAllowLineColorChange},
      {"iShowPlusMinusButton", list->iShowPlusMinusButton},
      {"mCopySameFieldsWhenDropped", list->mCopySameFieldsWhenDropped},
      {"showContentOfCellInHelptag", list->showContentOfCellInHelptag},
      {"showContentOfHeaderInHelptag", list->showContentOfHeaderInHelptag},
      {"mSelectDistinct", list->mSelectDistinct}};
  for (const auto& [name, value] : off) EXPECT_FALSE(value) << name;
  // A default list starts with no filter, order, join or father record, and with no column that
  // can be edited in place.
  for (const QString& text : {list->mWhereClause, list->mSortClause, list->mJoinClause, list->mPermanentWHereClause,
                              list->mFatherFieldName, list->mSonFieldName, list->mEditableColumns})
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();
}

// A default list has no template of its own: its simple find searches
// every text column it shows, in any letter case, each character typed as
// itself ("%", "_" and quotes too), and the key for a whole number. A text
// found nowhere shows no record, and the count says so.
TEST_P(ListWindowTest, TheSimpleFindSearchesTheTextColumns) {
  // The three new customers follow the three already there and get the numbers 4, 5 and 6, which
  // the cases below rely on. The missing company checks that an empty column does not disturb the
  // search.
  ASSERT_TRUE(scratch.exec(q("INSERT INTO customer (FirstName, LastName, Company) VALUES "
                             "('Marc', 'Caffrey', NULL), ('Zoe', 'Smi_h', 'CAFE du Port'), "
                             "('Sam', 'Smith', '100% Bio')")));
  QRXWindowListDefaut* window = open(q("customer"));
  CCQRXList* list = window->CCQRXList1();
  ASSERT_EQ(list->mActualRecordCount, 6);
  struct Case {
    const char* text;
    std::vector<qint64> ids;
  };
  // "Caf" finds 4 by its last name and 5 by its company. "i_h" finds Smi_h but not Smith, so the
  // underscore does not stand for any letter. "2" finds customer 2 by the key.
  const Case cases[] = {{"Caf", {4, 5}}, {"cAF", {4, 5}}, {"zzz", {}},      {"i_h", {5}},
                        {"_", {5}},      {"0%", {6}},     {"%", {6}},       {"o'h", {1}},
                        {"b3a1-", {1}},  {"2", {2}},      {"Embraer", {1}}, {"'; --", {}}};
  for (const Case& c : cases) {
    // Each find starts from the whole table: "i_h" still finds a record directly after "zzz" found
    // none.
    list->FindRows(q(c.text));
    std::vector<qint64> ids = list->GetActualListOfRowID();
    // Sorted because the test is about which records are found, not in which order the list shows
    // them.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.ids) << c.text;
    EXPECT_EQ(list->mActualRecordCount, static_cast<qint64>(c.ids.size())) << c.text;
  }
  list->FindRows(q("zzz"));
  // Found and total, parted by a slash: none of the six customers.
  EXPECT_TRUE(list->InfosText()->text().contains(q("0/6 ")));
  EXPECT_EQ(list->inListbox()->RowCount(), 0);
  // The dialogs are test doubles that note the texts they are asked to show, so an error raised by
  // any of the finds would appear here.
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join(q(" | ")).toStdString();

  // Quoted names, a blank and a semicolon in them, are searched as such.
  CCQRXList* odd = open(q("o'dd; name"))->CCQRXList1();
  odd->FindRows(q("IRS"));
  // The table's name and a column's name need quotes in SQL, and the search must still reach the
  // record holding this text.
  EXPECT_EQ(odd->GetActualListOfRowID(), std::vector<qint64>{1});
  odd->FindRows(q("second"));
  EXPECT_EQ(odd->mActualRecordCount, 0);
}

// Each column is as wide as its heading and the values of the first page
// need, within the window's maximum.
TEST_P(ListWindowTest, ColumnsAreWideEnoughForTheirHeadingsAndValues) {
  // Four hundred wide letters need more room than the window's maximum, so the cap comes into
  // play.
  const QString longText(400, u'w');
  ASSERT_TRUE(scratch.exec(q("UPDATE customer SET Company='Caf\u00e9 de la Gare et des Voyageurs' WHERE "
                             "CustomerId=2")));
  // Both changes are made before the window opens, since this test is about the widths chosen for
  // the first page.
  ASSERT_TRUE(scratch.exec(q("UPDATE customer SET Company='") + longText + q("' WHERE CustomerId=3")));
  QRXWindowListDefaut* window = open(q("customer"));
  window->resize(1400, 600);
  CommonListBox* grid = window->CCQRXList1()->inListbox();
  const QFontMetrics metrics(grid->font());
  for (qint64 c = 0; c < grid->ColumnCount(); ++c) {
    const qint64 width = grid->ColumnActualWidth(c);
    EXPECT_GE(width, metrics.horizontalAdvance(grid->Heading(c))) << grid->Heading(c).toStdString();
    // The cap holds for every column, also for the one with the very long company.
    EXPECT_LE(width, QRXWindowListDefaut::kMaxColumnWidth) << grid->Heading(c).toStdString();
    for (qint64 r = 0; r < grid->RowCount(); ++r) {
      const qint64 needed = metrics.horizontalAdvance(grid->Cell(r, c));
      // A value that comes within 20 pixels of the cap, or passes it, may lose its margin to the
      // cap, so just the shorter ones must fit entirely.
      if (needed < QRXWindowListDefaut::kMaxColumnWidth - 20)
        EXPECT_GT(width, needed) << grid->Heading(c).toStdString() << " " << grid->Cell(r, c).toStdString();
    }
  }
  QStringList fields = window->CCQRXList1()->mColumnFields.split(u',');
  for (QString& field : fields) field = field.section(u'.', -1);
  // Found without regard to letter case, because PostgreSQL gives the column in lower case.
  const qint64 company = fields.indexOf(QRegularExpression(q("company"), QRegularExpression::CaseInsensitiveOption));
  ASSERT_GE(company, 0);
  // The long company pushes its column to exactly the maximum, neither cut shorter nor beyond it.
  EXPECT_EQ(grid->ColumnActualWidth(company), QRXWindowListDefaut::kMaxColumnWidth);
}

// Rows read after the window opened (a selection, a find, a scroll) widen a column
// their values need more room in, up to the window's maximum; no column is
// made narrower.
TEST_P(ListWindowTest, RowsReadLaterWidenTheColumnsTheyNeed) {
  QRXWindowListDefaut* window = open(q("customer"));
  window->resize(1400, 600);
  CCQRXList* list = window->CCQRXList1();
  CommonListBox* grid = list->inListbox();
  QStringList fields = list->mColumnFields.split(u',');
  for (QString& field : fields) field = field.section(u'.', -1);
  const qint64 company = fields.indexOf(QRegularExpression(q("company"), QRegularExpression::CaseInsensitiveOption));
  ASSERT_GE(company, 0);
  std::vector<qint64> before;
  // The widths at opening are the floor: each later check compares with them.
  for (qint64 c = 0; c < grid->ColumnCount(); ++c) before.push_back(grid->ColumnActualWidth(c));
  // The text made below passes the present width by 40 pixels or a little more. Sixty pixels of
  // room under the cap keep the cap from hiding whether the column followed the text.
  ASSERT_LT(before[company] + 60, QRXWindowListDefaut::kMaxColumnWidth);

  const QFontMetrics metrics(grid->font());
  // Lengthened letter by letter until it is at least 40 pixels wider than the column, measured in
  // the grid's own font, so the test does not depend on the font of the machine.
  QString wider = q("Wider ");
  while (metrics.horizontalAdvance(wider) < before[company] + 40) wider += u'm';
  ASSERT_TRUE(scratch.exec(q("UPDATE customer SET Company='%1' WHERE CustomerId=2").arg(wider)));
  // Makes the list read the record again; the change was made on another connection and the window
  // has not seen it.
  window->SetSelection({2});
  ASSERT_EQ(grid->RowCount(), 1);
  EXPECT_GT(grid->ColumnActualWidth(company), metrics.horizontalAdvance(wider));
  // With a single row left, the other columns would need less room than before, yet they must keep
  // at least their old width.
  for (qint64 c = 0; c < grid->ColumnCount(); ++c)
    EXPECT_GE(grid->ColumnActualWidth(c), before[c]) << grid->Heading(c).toStdString();

  // A value wider than the maximum takes the maximum, and a megabyte costs
  // no more than the line a cell shows.
  const QString huge = isPostgres() ? q("repeat('w', 1048576)") : q("printf('%.*c', 1048576, 'w')");
  // The database makes the 1048576 letters itself, each engine with its own function, so the long
  // text does not pass through the statement sent to it.
  ASSERT_TRUE(scratch.exec(q("UPDATE customer SET Company='Huge ' || %1 WHERE CustomerId=3").arg(huge)));
  window->SetSelection({3});
  ASSERT_EQ(grid->RowCount(), 1);
  EXPECT_EQ(grid->ColumnActualWidth(company), QRXWindowListDefaut::kMaxColumnWidth);
}

TEST_P(ListWindowTest, ListFollowsTheWindowOnAllFourSides) {
  QRXWindowListDefaut* window = open(q("invoice"));
  CCQRXList* list = window->CCQRXList1();
  // One size below and one above the first, so the list has to shrink as well as grow.
  for (QSize size : {QSize(741, 495), QSize(300, 200), QSize(900, 640)}) {
    window->resize(size);
    // The new layout is worked out in the event loop; without this the list could still have the
    // old size.
    QCoreApplication::processEvents();
    const QRect area = window->centralWidget()->geometry();
    EXPECT_EQ(list->geometry(), area) << size.width() << "x" << size.height();
    // QRect counts the last pixel inside: in a window 741 wide, an area reaching the edge has its
    // right at 740.
    EXPECT_EQ(area.right(), window->width() - 1);
    EXPECT_EQ(area.bottom(), window->height() - 1);
  }
  // A request below the minimum is raised to it, so the window stops at 64 by 64.
  window->resize(10, 10);
  EXPECT_EQ(window->size(), QSize(64, 64));
}

TEST_P(ListWindowTest, GridHasTheFocusOnceActive) {
  QRXWindowListDefaut* window = open(q("customer"));
  window->activateWindow();
  // The window system activates a window with some delay, so the focus is read after that has
  // happened.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_EQ(QApplication::focusWidget(), window->CCQRXList1()->inListbox());
  // Coming to the front again gives the grid the focus back.
  auto* other = new QLineEdit(window);
  // Takes the focus from the grid, so that the check after the event cannot pass just because
  // nothing moved.
  other->setFocus();
  // Sent by hand: the window is already active and would get no such event of its own.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(window, &activate);
  EXPECT_EQ(QApplication::focusWidget(), window->CCQRXList1()->inListbox());
}

TEST_P(ListWindowTest, SetSelectionWithAndWithoutIds) {
  QRXWindowListDefaut* window = open(q("customer"));
  CCQRXList* list = window->CCQRXList1();
  // An empty selection means the whole table, not an empty list: all three customers stay.
  window->SetSelection({});
  EXPECT_EQ(list->mActualRecordCount, 3);
  // The record count and the rows in the grid must both follow the selection.
  window->SetSelection({1, 3});
  EXPECT_EQ(list->mActualRecordCount, 2);
  EXPECT_EQ(list->inListbox()->RowCount(), 2);
}

TEST_P(ListWindowTest, FileCloseClosesTheWindow) {
  // A guarded pointer, because the window is expected to delete itself and the test looks at it
  // afterwards.
  QPointer<QRXWindowListDefaut> window = open(q("employee"));
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // The command names no window and goes to the one in front, so the window had to be active
  // first.
  EXPECT_TRUE(MenuCommands::dispatch(q("FichierClose")));
  // Holds whether the window is already deleted or just hidden and waiting for its deletion.
  EXPECT_FALSE(window && window->isVisible());
  // No event loop runs here that would carry out a postponed deletion, so it is asked for
  // explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());  // deleted on close
}

TEST_P(ListWindowTest, SetAdminBothWays) {
  QRXWindowListDefaut* window = open(q("employee"));
  // A reference to the rights shared by the whole program, so the test sees what SetAdmin does to
  // them and can also set them directly.
  bool& isAdmin = QRXDatabaseModule::QRXCurrentUserRights.is_admin;
  // Without users and groups everybody is administrator: both ways work.
  isAdmin = false;
  window->SetAdmin(true);
  EXPECT_TRUE(isAdmin);
  window->SetAdmin(false);
  EXPECT_FALSE(isAdmin);
  // With users and groups, a user who is not administrator cannot raise it.
  ASSERT_TRUE(scratch.exec(isPostgres() ? selectionstest::adminTablesPostgres() : selectionstest::adminTablesSQLite()));
  // The tables were made on the other connection. The database object has to read its structure
  // again before the users and groups can be noticed.
  db->Refresh();
  // Drops what was remembered about users and groups, so the question on the next line is answered
  // from the new tables.
  QRXDatabaseModule::QRXForgetUsersAndGroupsDatabase();
  ASSERT_TRUE(QRXDatabaseModule::QRXHasUsersAndGroups());
  QRXDatabaseModule::QRXCurrentUserID = 2;
  window->SetAdmin(true);
  EXPECT_FALSE(isAdmin);
  // Raised directly, since SetAdmin refuses it to this user. Giving up the right must still work
  // for someone who could not obtain it.
  isAdmin = true;
  window->SetAdmin(false);
  EXPECT_FALSE(isAdmin);
}

TEST_P(ListWindowTest, SecondConstructorTakesTheTablesDatabase) {
  std::shared_ptr<QRXTable> table = db->GetTable(q("invoice"));
  ASSERT_NE(table, nullptr);
  auto* window = new QRXWindowListDefaut(1, *table);
  windows.emplace_back(window);
  EXPECT_EQ(window->windowTitle(), table->TableName);
  // The window takes its database from the table object, so it must be the very same one and not
  // another connection to it.
  EXPECT_EQ(window->mQRXDatabase, db);
  EXPECT_EQ(window->CCQRXList1()->mActualRecordCount, 3);
}

// ------------------------------------------------------------ edits left open, changes made elsewhere

class ListWindowEditing : public ListWindowTest {
protected:
  void SetUp() override {
    ListWindowTest::SetUp();
    // Announcements of changes wait in a shared queue; emptying it here keeps the lists opened
    // below from reacting to an earlier test.
    TableChanges::instance().deliver();  // nothing left from another test
  }
  // The customers list with FirstName and SupportRepId edited in place.
  EditableCustomersWindow* customers() {
    auto* window = QRXListWindow::make<EditableCustomersWindow>();
    windows.emplace_back(window);
    return window;
  }
  // The row's tag holds the record's number, so a record is found whatever the order of the rows;
  // -1 means that the list does not show it.
  static qint64 rowOf(CCQRXList& list, qint64 id) {
    for (qint64 row = 0; row < list.inListbox()->RowCount(); ++row)
      if (list.inListbox()->RowTag(row).toLongLong() == id) return row;
    return -1;
  }
  // Opens the cell's editor and types the text, leaving it open.
  static void typeInto(CCQRXList& list, qint64 id, qint64 column, const QString& text) {
    // Returns nothing because the ASSERT checks demand it. A failing one leaves this helper but
    // not the test that called it.
    CommonListBox& grid = *list.inListbox();
    const qint64 row = rowOf(list, id);
    ASSERT_GE(row, 0);
    // An editor already closed but not yet deleted would still be a child of the grid, and
    // findChild below could return it instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // an earlier editor
    grid.setCellType(row, column, GridCodes::TypeEditable);
    grid.EnterEditCell(row, column);
    auto* editor = grid.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(grid.isEditingCell());
    // Sets the text without Return or a change of focus, so nothing has been written when the
    // helper ends.
    editor->setText(text);
  }
  // Reads through the other connection and therefore sees what was really written, not what the
  // window shows. A missing record and an empty column give different marks, so neither can be
  // taken for a text.
  QString stored(const QString& column, qint64 id) {
    const RecordSetPtr rows = scratch.query(q("select %1 from customer where CustomerId=%2").arg(column).arg(id));
    if (!rows || rows->IsEOF()) return q("<no row>");
    // Fields are counted from 1 here, while the grid's columns count from 0.
    return rows->IdxField(1).IsNull() ? q("<NULL>") : rows->IdxField(1).StringValue();
  }
  QStringList alerts() { return qrxtest::doubles().dialogs->shownTexts(); }
  QStringList firstNames(CCQRXList& list) {
    QStringList names;
    // Column 1 of this window's list is the first name; typeInto uses the same numbering, with 2
    // for the representative.
    for (qint64 row = 0; row < list.inListbox()->RowCount(); ++row) names << list.inListbox()->Cell(row, 1);
    return names;
  }
};

TEST_P(ListWindowEditing, AnEditLeftOpenIsWrittenOnCloseAndARefusedOneKeepsTheWindowOpen) {
  QPointer<EditableCustomersWindow> window = customers();
  CCQRXList& list = *window->list;
  typeInto(list, 3, 2, q("12x"));  // no number
  // The open edit is checked as part of closing. A value that cannot be written stops the close
  // and leaves the user in the window.
  EXPECT_FALSE(window->close());
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(alerts().size(), 1) << alerts().join(q(" | ")).toStdString();
  // PostgreSQL names the column in lower case.
  EXPECT_TRUE(
      alerts().at(0).startsWith(q("The value of \"SupportRepId\" is not a number: \"12x\""), Qt::CaseInsensitive))
      << alerts().at(0).toStdString();
  EXPECT_EQ(stored(q("SupportRepId"), 3), q("<NULL>"));
  // The modification date is still empty, so the refused edit wrote nothing at all, not even its
  // stamp.
  EXPECT_EQ(stored(q("_modificationdate"), 3), q("<NULL>"));

  typeInto(list, 3, 1, q("Fran X2"));
  EXPECT_TRUE(window->close());  // as Ctrl+W, the close box or a quit close it
  EXPECT_EQ(stored(q("FirstName"), 3), q("Fran X2"));
  EXPECT_NE(stored(q("_modificationdate"), 3), q("<NULL>"));  // stamped as Return writes
  // Still the one alert from the refused edit: the second close wrote its value without a message.
  EXPECT_EQ(alerts().size(), 1);
}

TEST_P(ListWindowEditing, AListFollowsRecordsAddedOnAPageAndDeletedInAnotherWindow) {
  EditableCustomersWindow* window = customers();
  CCQRXList& list = *window->list;
  ASSERT_EQ(list.mActualRecordCount, 3);
  // Row id 0 opens the page for a new record; SaveChanges adds it, and mRowID then gives its
  // number for the deletion below.
  std::unique_ptr<TestPage> page(QRXPageWindow::make<TestPage>(db, q("customer"), 0, [](TestPage& p) {
    at(1, new TestField(p.area, q("first"), q("customer"), q("FirstName")));
    at(2, new TestField(p.area, q("last"), q("customer"), q("LastName")));
  }));
  page->BeforeEditing();
  page->findChild<QLineEdit*>(q("first"))->setText(q("Ana"));
  page->findChild<QLineEdit*>(q("last"))->setText(q("Lima"));
  // The texts were set by code and not typed, so the test itself marks the page as changed before
  // saving.
  page->SetContentsChanged(true);
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  // The news of a change reaches the lists through the event loop, so the counts are read after it
  // has run.
  QCoreApplication::processEvents();
  // The list was not asked to read again; it went from 3 to 4 by following the change. The count
  // for the whole table follows as well.
  EXPECT_EQ(list.mActualRecordCount, 4);
  EXPECT_EQ(list.mDBRecordCount, 4);
  EXPECT_TRUE(firstNames(list).contains(q("Ana")));

  // Another list window of the table deletes it.
  QRXWindowListDefaut* other = open(q("customer"));
  CCQRXList& second = *other->CCQRXList1();
  second.mCanDeleteRecord = true;
  // Deletes through the second window, so the first one can learn of it just by the announcement.
  second.DeleteRecord(1, q("customer"), page->mRowID);
  QCoreApplication::processEvents();
  EXPECT_EQ(list.mActualRecordCount, 3);
  EXPECT_FALSE(firstNames(list).contains(q("Ana")));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

// Both suites must be named: the editing tests belong to a suite of their own, although their
// fixture derives from this one.
INSTANTIATE_TEST_SUITE_P(Engines, ListWindowTest, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);
// Runs the editing tests alone; the tests written for the base fixture are not repeated by it.
INSTANTIATE_TEST_SUITE_P(Engines, ListWindowEditing, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         recordstest::engineName);

// ------------------------------------------------------------ toolbar rule

class ListWindowToolbar : public testing::Test {
protected:
  void SetUp() override {
    // Comes before the preferences are made, so that they are kept in the temporary folder and the
    // user's own are left untouched.
    Preference::overrideConfigFolder(dir.path());
    Utilitaires::mLocalPreferences = std::make_shared<Preference>(q("prefs"), QString(), QString());
  }
  void TearDown() override {
    // Let go while the temporary folder is still the chosen one and still exists; the folder goes
    // later, with the fixture.
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
  }
  QTemporaryDir dir;
};

TEST_F(ListWindowToolbar, ShownOrHiddenFromTheTwoKeys) {
  struct Case {
    const char* all;    // nullptr: key missing
    const char* klass;  // nullptr: key missing
    bool shown;
  };
  // The bar is shown when either key is "1": a "0" for the window's class does not overrule a "1"
  // for all windows, nor the other way round. A missing key counts as "0".
  const Case cases[] = {{nullptr, nullptr, false}, {"1", nullptr, true}, {"1", "0", true},
                        {"0", "1", true},          {"0", "0", false},    {nullptr, "1", true}};
  for (const Case& c : cases) {
    Utilitaires::mLocalPreferences = std::make_shared<Preference>(q("prefs"), QString(), QString());
    // Both keys are removed first, so a value left by the case before cannot stand in for a key
    // that this case wants missing.
    Utilitaires::mLocalPreferences->RemoveOnePref(q("ShowToolbarFor:AllWindows"));
    Utilitaires::mLocalPreferences->RemoveOnePref(q("ShowToolbarFor:ToolbarListWindow"));
    if (c.all) Utilitaires::SetPrefValue(q("ShowToolbarFor:AllWindows"), q(c.all));
    if (c.klass) Utilitaires::SetPrefValue(q("ShowToolbarFor:ToolbarListWindow"), q(c.klass));
    // Made after the keys are set, since the bar is checked directly after the window is created.
    auto window = QRXListWindow::make<ToolbarListWindow>();
    EXPECT_EQ(window->bar->isVisible(), c.shown) << (c.all ? c.all : "-") << " " << (c.klass ? c.klass : "-");
    delete window;
  }
}

}  // namespace
