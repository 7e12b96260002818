// The demonstration's record lists and what the user did elsewhere, on the
// sample file as the program runs it: an edit left open in a list's cell
// stored when the program quits; a row another connection added counted
// once the user asks for all the records; and a list following a record
// saved on a page and the playlists' track counts following a drop.
#include "DemoTestSupport.h"

#include "db/QRXTable.h"
#include "db/engine/RecordSet.h"
#include "db/engine/SQLiteDatabase.h"
#include "demo/DesignedListWindows.h"
#include "demo/DesignedPageWindows.h"
#include "fields/QRXTextField.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "records/PageWindowFunctions.h"
#include "windows/QRXWindowListDefaut.h"

#include <QLabel>
#include <QLineEdit>

namespace {

using demotest::DemoTest;
using demotest::q;

// A connection of its own to the sample, as the sqlite3 tool is.
std::shared_ptr<SQLiteDatabase> anotherConnection(const QString& path) {
  auto connection = SQLiteDatabase::create(path);
  return connection->Connect() ? connection : nullptr;
}

QString textOf(SQLiteDatabase& connection, const QString& sql) {
  const RecordSetPtr rows = connection.SQLSelect(sql);
  return rows && !rows->IsEOF() ? rows->IdxField(1).StringValue() : q("<none>");
}

qint64 rowOf(CCQRXList& list, qint64 id) {
  for (qint64 row = 0; row < list.inListbox()->RowCount(); ++row)
    if (list.inListbox()->RowTag(row).toLongLong() == id) return row;
  return -1;
}

TEST_F(DemoTest, AnEditLeftOpenInAListIsStoredWhenTheProgramQuits) {
  startApp();
  auto* genres = qobject_cast<DesignedListWindow*>(QRXApp()->GetWindowListForTableName(1, q("genre"), false));
  ASSERT_TRUE(genres);
  CCQRXList& list = *genres->CCQRXList1();
  const qint64 row = rowOf(list, 1);
  ASSERT_GE(row, 0);
  const QString before = list.inListbox()->Cell(row, 1);
  list.inListbox()->setCellType(row, 1, GridCodes::TypeEditable);
  list.inListbox()->EnterEditCell(row, 1);
  auto* editor = list.inListbox()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(before + q(" X2"));
  EXPECT_TRUE(QRXApp()->QuitApplication());
  const auto probe = anotherConnection(samplePath());
  ASSERT_TRUE(probe);
  EXPECT_EQ(textOf(*probe, q("select Name from genre where GenreId=1")), before + q(" X2"));
}

TEST_F(DemoTest, ShowAllCountsTheRowsAnotherConnectionAdded) {
  {
    const auto tool = anotherConnection(samplePath());
    ASSERT_TRUE(tool);
    ASSERT_TRUE(
        tool->SQLExecute(q("CREATE TABLE \"my things\" (\n  id INTEGER PRIMARY KEY,\n  label TEXT NOT NULL\n);\n"
                           "INSERT INTO \"my things\" (label) VALUES ('one'),('two');")));
  }
  startApp();
  auto* window = qobject_cast<QRXWindowListDefaut*>(QRXApp()->GetWindowListForTableName(1, q("my things"), false));
  ASSERT_TRUE(window);
  CCQRXList& list = *window->CCQRXList1();
  QCoreApplication::processEvents();
  ASSERT_EQ(list.InfosText()->text(), q("2/2  Records"));

  const auto tool = anotherConnection(samplePath());
  ASSERT_TRUE(tool);
  ASSERT_TRUE(tool->SQLExecute(q("INSERT INTO \"my things\" (label) VALUES ('three')")));
  list.RedrawListbox(false, false);  // the window comes to the front again
  ASSERT_EQ(list.inListbox()->Cell(2, 1), q("three"));
  EXPECT_EQ(list.InfosText()->text(), q("3/3  Records"));  // the rows shown are counted
  list._EditionShowAllMenu_Action();
  EXPECT_EQ(list.InfosText()->text(), q("3/3  Records"));
}

TEST_F(DemoTest, AnOpenListFollowsARecordSavedOnAPageWithoutAClick) {
  startApp();
  auto* artists = qobject_cast<DesignedListWindow*>(QRXApp()->GetWindowListForTableName(1, q("artist"), false));
  ASSERT_TRUE(artists);
  CCQRXList& list = *artists->CCQRXList1();
  const qint64 before = list.mDBRecordCount;
  ASSERT_GT(before, 0);
  auto* page = dynamic_cast<DesignedPageWindow*>(
      QRXDatabaseModule::QRXOpenPageWindow(QRXDatabaseModule::QRXGetDatabase(1), q("artist"), 0, false, QString()));
  ASSERT_TRUE(page);
  page->Control<QRXTextField>(q("QRXTFArtist_Name"))->setText(q("Aaa Zebra; 'new'"));
  page->SetContentsChanged(true);
  ASSERT_TRUE(page->SaveChanges(QString(), QString()));
  QCoreApplication::processEvents();
  EXPECT_EQ(list.mDBRecordCount, before + 1);
  EXPECT_EQ(list.mActualRecordCount, before + 1);
  list.MoveToRowID(page->mRowID);  // wherever the list's order puts it
  bool shown = false;
  for (qint64 row = 0; row < list.inListbox()->RowCount(); ++row)
    shown = shown || list.inListbox()->RowTag(row).toLongLong() == page->mRowID;
  EXPECT_TRUE(shown);
}

}  // namespace
