// Tables and columns named as real databases name them ("Order Details",
// "Unit Price", a name holding quotes and a semicolon, a column named like
// a keyword), on SQLite and PostgreSQL, through the whole road of a user:
// Open offers them as they are, the default list window counts, pages,
// sorts and opens their records, and the default page window loads and
// saves every field. A name that would be SQL if pasted into a statement
// must never run: the table it names is still whole at the end.
#include "AppTestSupport.h"
#include "list/HeadingSorts.h"
#include "records/test_records_fixture.h"

#include "app/FieldsLayerRegistration.h"
#include "app/WindowsLayerRegistration.h"
#include "appbase/QRXWindowMenu.h"
#include "fields/CCQRXControl.h"
#include "fields/QRXWindowPageDefaut.h"
#include "util/WindowsAndControls.h"
#include "windows/QRXWindowListDefaut.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

namespace {

using recordstest::Engine;

// The Deals name carries an apostrophe, double quotes, semicolons, a DROP TABLE aimed at the
// orders table and a trailing comment mark. Pasted unquoted into a statement, it could end that
// statement and drop the very table whose rows expectOrdersWhole counts.
const QString kOrders = QStringLiteral("Order Details");
const QString kDeals = QStringLiteral("Joe's \"Deals\"; DROP TABLE \"Order Details\"; --");
constexpr int kOrderRows = 30;

// Builds one script for both engines; only the type of the key column differs, and the single arg
// call fills %1 in both tables. The inserts leave the keys out, so the engine numbers the rows
// from 1 and the tests can count on row i having key i.
QString schema(Engine engine) {
  const bool pg = engine == Engine::PostgreSQL;
  QString sql = QStringLiteral(R"(
CREATE TABLE "Order Details" (
  "Order ID" %1,
  "Unit Price" NUMERIC(10,2) NOT NULL,
  "Quantity" INTEGER NOT NULL DEFAULT 1,
  "group" VARCHAR(20),
  "Ship Date" DATE
);
CREATE TABLE "Joe's ""Deals""; DROP TABLE ""Order Details""; --" (
  "Deal No" %1,
  "Order ID" INTEGER REFERENCES "Order Details" ("Order ID"),
  "Note; it's" TEXT
);
)")
                    .arg(pg ? QStringLiteral("SERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY"));
  // Prices whose text order is not their number order (9.50 before 10.25
  // only as numbers), quantities likewise, group names of mixed case.
  QStringList orders;
  // Row 4, which a test opens and edits, shows the arithmetic: the price is 28 % 31 + 1 = 29 with
  // 4 % 4 * 25 = 00 cents, the quantity 44 % 23 + 1 = 22, the group South as 4 % 3 is 1, and the
  // date 2024-01-05. Padding to two digits keeps the cents and the days well formed, and the day
  // stays within 1 to 28.
  for (int i = 1; i <= kOrderRows; ++i)
    orders << QStringLiteral("(%1.%2, %3, '%4', '2024-01-%5')")
                  .arg((i * 7) % 31 + 1)
                  .arg(i % 4 * 25, 2, 10, QLatin1Char('0'))
                  .arg((i * 11) % 23 + 1)
                  .arg(i % 3 == 0 ? QStringLiteral("north")
                                  : (i % 3 == 1 ? QStringLiteral("South") : QStringLiteral("east")))
                  .arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
  sql += QStringLiteral(
             "INSERT INTO \"Order Details\" (\"Unit Price\", \"Quantity\", \"group\", \"Ship Date\") VALUES ") +
         orders.join(QStringLiteral(",\n  ")) + QStringLiteral(";\n");
  // Inside a quoted identifier a double quote is written twice, and inside a text literal an
  // apostrophe is. Deal 1 therefore points to order 3 with the note first; 'one', and deal 3 has a
  // NULL note.
  sql += QStringLiteral(
      "INSERT INTO \"Joe's \"\"Deals\"\"; DROP TABLE \"\"Order Details\"\"; --\" (\"Order ID\", \"Note; it's\") VALUES\n"
      "  (3, 'first; ''one'''), (1, 'second'), (2, NULL);\n");
  return sql;
}

// Runs every test below once per engine. The scratch database serves as a second client beside the
// application's own connection db, so the tests check what was really stored and not what the
// windows remember.
class Names : public apptest::AppTest, public testing::WithParamInterface<Engine> {
protected:
  void SetUp() override {
    AppTest::SetUp();
    recordstest::resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    // The tables are made before the application and the connection, so the connected model
    // already finds them.
    ASSERT_TRUE(scratch.open(GetParam(), schema(GetParam()), &error)) << error.toStdString();
    makeApp();
    // What the application's opening does once the store is open.
    Utilitaires::SetPreferenceExistsFunction([](const QString& name) { return Utilitaires::PreferenceExists(name); });
    qrxapp::registerWindowsLayer();
    qrxapp::registerFieldsLayer();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    app->BindApplicationMenuHandlers();
  }
  void TearDown() override {
    // The list and page windows are deleted while the application and the database module are
    // still set up, before the base TearDown and resetModule.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      widget->hide();
      widget->deleteLater();
    }
    // deleteLater only posts an event, and no event loop runs here to deliver it. Sending the
    // deferred deletes at once makes the windows go now and not during a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // These hooks are static and outlive the fixture; cleared, they leave nothing of this test for
    // the next one to call.
    QRXWindowMenu::setToolbarLocator(nullptr);
    QRXWindowMenu::setTypeNamer(nullptr);
    Utilitaires::SetPreferenceExistsFunction(nullptr);
    AppTest::TearDown();
    recordstest::resetModule();
  }

  template <class T>
  static QList<T*> windowsOf() {
    // Hidden windows are left out, so a window that exists but was never shown counts as not
    // opened.
    QList<T*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<T*>(widget); window && window->isVisible()) found << window;
    return found;
  }
  static QStringList alerts() { return qrxtest::doubles().dialogs->shownTexts(); }

  // Open… with the row of the chooser the user picks; the list window it
  // opened.
  QRXWindowListDefaut* openByMenu(int row) {
    // The answer must be queued before the action, since the chooser asks during the call. Rows
    // count from 0 in the order offered: 0 is the Deals table and 1 is Order Details.
    qrxtest::doubles().dialogs->choiceAnswers.push_back(QList<int>{row});
    app->_FichierOpen_Action();
    const QList<QRXWindowListDefaut*> lists = windowsOf<QRXWindowListDefaut>();
    return lists.isEmpty() ? nullptr : lists.back();
  }

  // A double click on the grid row: the record's default page window.
  QRXWindowPageDefaut* openRow(CCQRXList& list, qint64 row) {
    // The row counts from 0 within the grid as now drawn, so the record opened depends on the
    // current sort and scroll position. The click goes through the mouse, while the double click
    // handler is called directly. Returns null when no page window is visible.
    CommonListBox* grid = list.inListbox();
    qrxtest::doubles().clock->advanceMs(2000);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->gridModel().index(int(row), 0)).center());
    list.hasFocus = true;  // an offscreen window never gets the keyboard focus
    list.inListbox_DoubleClick(*grid, row);
    const QList<QRXWindowPageDefaut*> pages = windowsOf<QRXWindowPageDefaut>();
    return pages.isEmpty() ? nullptr : pages.back();
  }

  static CCQRXControl* control(QRXWindowPageDefaut& page, const QString& column) {
    // The comparison is exact, case and blanks included, so a control whose field name had been
    // altered on the way would not be found.
    for (CCQRXControl* c : page.generatedControls())
      if (c->GetFieldName() == column) return c;
    return nullptr;
  }

  // The row's columns as a second client reads them.
  QStringList stored(const QString& sql) {
    // Reads the first row only, with fields counted from 1. A failed query or an empty result
    // gives the single text "no row", which the size checks of the callers catch and which reads
    // plainly in a failure message.
    const RecordSetPtr row = scratch.query(sql);
    QStringList values;
    if (row == nullptr || row->IsEOF()) return {QStringLiteral("no row")};
    for (int i = 1; i <= row->FieldCount(); ++i)
      values << (row->IdxField(i).IsNull() ? QStringLiteral("NULL") : row->IdxField(i).StringValue());
    return values;
  }

  // The edits in these tests change records but add or remove none in this table, so the count
  // must still be the 30 rows of the schema. A dropped table cannot give that number.
  void expectOrdersWhole() {
    EXPECT_EQ(scratch.count(QStringLiteral("\"Order Details\"")), kOrderRows) << "a name ran as SQL";
  }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
};

TEST_P(Names, OpenOffersTheTablesAsTheEngineSpellsThem) {
  ASSERT_NE(db->GetTable(kOrders), nullptr);
  EXPECT_EQ(db->GetTable(kOrders)->TableName, kOrders);
  EXPECT_EQ(db->GetTable(kOrders)->GetListOfFieldsNames(),
            (QStringList{"Order ID", "Unit Price", "Quantity", "group", "Ship Date"}));
  // The empty answer stands for a cancelled chooser: nothing is opened, but the request is
  // recorded with the rows it offered.
  qrxtest::doubles().dialogs->choiceAnswers.push_back(std::nullopt);
  app->_FichierOpen_Action();
  ASSERT_FALSE(qrxtest::doubles().dialogs->choiceRequests.empty());
  QStringList offered;
  for (const QStringList& row : qrxtest::doubles().dialogs->choiceRequests.back().rows) offered << row.join(u'\t');
  // The order matters to the other tests, which pick a table by its row number in this list.
  EXPECT_EQ(offered, (QStringList{kDeals, kOrders}));
}

TEST_P(Names, TheDefaultListCountsPagesSortsAndOpensARecordThatSavesEveryField) {
  QRXWindowListDefaut* window = openByMenu(1);
  ASSERT_NE(window, nullptr) << alerts().join(u'|').toStdString();
  EXPECT_EQ(window->windowTitle(), kOrders);
  CCQRXList& list = *window->CCQRXList1();
  EXPECT_EQ(list.mActualRecordCount, kOrderRows);
  EXPECT_EQ(list.mDBRecordCount, kOrderRows);
  CommonListBox& grid = *list.inListbox();
  ASSERT_GT(grid.RowCount(), 1);
  EXPECT_EQ(grid.ColumnCount(), 5);
  // The row tag holds the record's key. Key 1 has 1 % 3 = 1, hence the group South in the fourth
  // column.
  EXPECT_EQ(grid.RowTag(0).toLongLong(), 1);
  EXPECT_EQ(grid.Cell(0, 3), QStringLiteral("South"));

  // The next page starts where the scroll bar says.
  list.inVScrollBar()->setValue(10);
  // A scroll value of 10 skips ten records, so the first row shown holds key 11.
  EXPECT_EQ(grid.RowTag(0).toLongLong(), 11);
  list.inVScrollBar()->setValue(0);

  listtest::expectEveryHeadingSorts(list);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();

  // The order by key again, and the fourth record opened.
  list.mSortClause.clear();
  list.RedrawListbox(false, false);
  QRXWindowPageDefaut* page = openRow(list, 3);
  ASSERT_NE(page, nullptr) << alerts().join(u'|').toStdString();
  EXPECT_EQ(page->pageRowID(), 4);
  QStringList shown;
  for (CCQRXControl* c : page->generatedControls()) shown << c->GetFieldName() + u'=' + c->GetValue();
  const QStringList row = stored(QStringLiteral(
      R"(select "Order ID", "Unit Price", "Quantity", "group", "Ship Date" from "Order Details" where "Order ID" = 4)"));
  ASSERT_EQ(row.size(), 5);
  EXPECT_EQ(shown.size(), 5);
  EXPECT_EQ(shown.value(0), QStringLiteral("Order ID=4"));
  EXPECT_EQ(shown.value(2), QStringLiteral("Quantity=") + row[2]);
  EXPECT_EQ(shown.value(3), QStringLiteral("group=") + row[3]);
  // The price is compared as a number because its text may differ: SQLite keeps 29.00 in a NUMERIC
  // column as the integer 29, while PostgreSQL returns 29.00.
  EXPECT_TRUE(shown.value(1).startsWith(QStringLiteral("Unit Price="))) << shown.join(u'|').toStdString();
  EXPECT_EQ(shown.value(1).section(u'=', 1).toDouble(), row[1].toDouble());

  // The edit follows a fixed order: editing begins, the controls get their values, the page is
  // marked as changed, and only then is it saved. The group value holds apostrophes and a
  // semicolon, so values are tried as well as names.
  page->BeforeEditing();
  control(*page, QStringLiteral("Unit Price"))->SetValue(QStringLiteral("12.75"));
  control(*page, QStringLiteral("Quantity"))->SetValue(QStringLiteral("7"));
  control(*page, QStringLiteral("group"))->SetValue(QStringLiteral("west; 'x'"));
  control(*page, QStringLiteral("Ship Date"))->SetValue(QStringLiteral("2024-03-09"));
  page->SetContentsChanged(true);
  ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
  const QStringList saved = stored(QStringLiteral(
      R"(select "Unit Price", "Quantity", "group", "Ship Date" from "Order Details" where "Order ID" = 4)"));
  ASSERT_EQ(saved.size(), 4) << saved.join(u'|').toStdString();
  // 12.75 is exact in binary, so comparing the doubles for equality is sound.
  EXPECT_EQ(saved[0].toDouble(), 12.75);
  EXPECT_EQ(saved[1], QStringLiteral("7"));
  EXPECT_EQ(saved[2], QStringLiteral("west; 'x'"));
  EXPECT_TRUE(saved[3].startsWith(QStringLiteral("2024-03-09"))) << saved[3].toStdString();
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
  expectOrdersWhole();
}

TEST_P(Names, ATableNamedLikeAStatementIsOnlyEverAName) {
  // With users: the record's lock and the user log name the table too.
  ASSERT_EQ(db->StructureInstallUsersAndGroups(false), 0);
  // PostgreSQL does not take the integer 1 for a boolean column, and SQLite has no boolean type
  // and stores the number.
  const QString yes = GetParam() == Engine::PostgreSQL ? QStringLiteral("true") : QStringLiteral("1");
  ASSERT_TRUE(scratch.exec(QStringLiteral("insert into __groups (group_name) values ('staff');\n"
                                          "insert into __users (user_name,user_password,is_admin,trace_user) values "
                                          "('ann','x',%1,%1)")
                               .arg(yes)));
  // The rows above were written through the scratch client, so the application's view is refreshed
  // before it is asked about users.
  db->Refresh(true);
  ASSERT_TRUE(QRXDatabaseModule::QRXHasUsersAndGroups(1));
  apptest::logIn(stored(QStringLiteral("select id_user from __users")).value(0).toLongLong(), true, true);
  QRXDatabaseModule::QRXGroupRights rights;  // the group's rights name the table as the model does
  rights.tableName = kDeals;
  rights.fieldName = QStringLiteral("*");
  rights.allow_see_table = rights.allow_read = rights.allow_write = true;
  QRXDatabaseModule::QRXCurrentGroupRights = {rights};
  // Here the name is a text literal, not an identifier: the apostrophe is doubled and the double
  // quotes stay single. The enclosing quotes are part of the string, so it can be appended to a
  // condition as it is.
  const QString deals = QStringLiteral("'Joe''s \"Deals\"; DROP TABLE \"Order Details\"; --'");

  QRXWindowListDefaut* window = openByMenu(0);
  ASSERT_NE(window, nullptr) << alerts().join(u'|').toStdString();
  EXPECT_EQ(window->windowTitle(), kDeals);
  CCQRXList& list = *window->CCQRXList1();
  EXPECT_EQ(list.mActualRecordCount, 3);
  // All three deals are expected on the first page, so the grid's row count can be compared
  // exactly, unlike the longer orders list.
  ASSERT_EQ(list.inListbox()->RowCount(), 3);
  listtest::expectEveryHeadingSorts(list);

  list.mSortClause.clear();
  list.RedrawListbox(false, false);
  QRXWindowPageDefaut* page = openRow(list, 0);
  ASSERT_NE(page, nullptr) << alerts().join(u'|').toStdString();
  EXPECT_EQ(control(*page, QStringLiteral("Note; it's"))->GetValue(), QStringLiteral("first; 'one'"));
  page->BeforeEditing();
  // Checked while the edit is open: BeforeEditing must have left exactly one lock for record 1,
  // under the table's full name.
  EXPECT_EQ(scratch.count(QStringLiteral("__qrxlocks"), QStringLiteral("lock_rowid=1 and lock_table=") + deals), 1);
  control(*page, QStringLiteral("Note; it's"))->SetValue(QStringLiteral("changed; DROP TABLE x"));
  // Order 5 exists, so the new value satisfies the reference to the orders table.
  control(*page, QStringLiteral("Order ID"))->SetValue(QStringLiteral("5"));
  page->SetContentsChanged(true);
  ASSERT_TRUE(page->SaveChanges(QString(), QString())) << alerts().join(u'|').toStdString();
  EXPECT_EQ(stored(QStringLiteral(R"(select "Order ID", "Note; it's" from "Joe's ""Deals""; DROP TABLE ""Order )"
                                  R"(Details""; --" where "Deal No" = 1)")),
            (QStringList{"5", "changed; DROP TABLE x"}));
  // At least one log entry must name the record and the table; how many the opening and saving
  // write is left open.
  EXPECT_GE(
      scratch.count(QStringLiteral("__user_logs"), QStringLiteral("record_id_involved=1 and table_involved=") + deals),
      1);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
  expectOrdersWhole();
}

INSTANTIATE_TEST_SUITE_P(Engines, Names, testing::Values(Engine::SQLite, Engine::PostgreSQL), recordstest::engineName);

}  // namespace
