// The grid inside a real window of the framework: the window base finds it
// as its Paste Array target and the menu pass sets up the grid's Edit items.
#include "GridTestSupport.h"

#include "appbase/PositionSavingWindow.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/SimpleApplication.h"

#include <QClipboard>
#include <QTemporaryDir>

// Runs a grid inside a real window and drives it through an Edit menu rather than by calling its
// handlers directly. Each test gets a fresh application, a hand-built menu bar and a temporary
// configuration folder. The folder override comes before the application is created, so
// preferences stay within the test. A test shows and activates its window, focuses the grid, then
// dispatches menu items and checks the rows left. Teardown drops the application first, then the
// menu's link to it and the loaded preferences.
class GridWindowTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  std::unique_ptr<SimpleApplication> app;
  MenuBar::Ptr bar;
  MenuItem::Ptr edit;

  void SetUp() override {
    Preference::overrideConfigFolder(dir.path());
    app = std::make_unique<SimpleApplication>();
    bar = std::make_shared<MenuBar>();
    edit = MenuItem::create("EditMenu", "Edit");
    for (const char* name : {"EditUndo", "UntitledMenu1", "EditCut", "EditCopy", "EditPaste", "EditClear",
                             "EditSelectAll", "EditionDeleteRecord"})
      edit->append(MenuItem::create(QString::fromLatin1(name), QString::fromLatin1(name)));
    bar->append(edit);
    app->setMenuBar(bar);
    app->Event_Open();
    // With the timer stopped, the menu pass runs when a test calls UpdateMenus, not at some point
    // during processEvents.
    app->menuTimer().stop();
  }
  void TearDown() override {
    app.reset();
    MenuBar::setApplication(nullptr);
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
  }
};

TEST_F(GridWindowTest, PasteArrayFromTheWindowsEditMenuFillsTheEditedCellOn) {
  PositionSavingWindow window;
  // The window is the Qt parent and deletes the grid.
  auto* grid = new CommonListBox(&window);
  window.setCentralWidget(grid);
  grid->setColumnCount(2);
  grid->AddRow({"", ""});
  grid->SetEditableColumns("T,T");
  grid->mCanPasteMultipleRowColumns = true;
  window.show();
  window.activateWindow();
  // Qt gives keyboard focus only within the active window, so activation has to be processed
  // before setFocus.
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();

  grid->setFocus();
  grid->EnterEditCell(0, 1);
  ASSERT_EQ(grid->GetFocusedCell(), Utilitaires::CellCoordinates(0, 1));
  // The paste starts at row 0, column 1 of a one-row grid: "x" goes there and "y" needs a second
  // row, hence RowCount 2. The final line break adds no third row.
  QGuiApplication::clipboard()->setText("x\r\ny\r\n");
  app->UpdateMenus();
  // SetUp creates no such item, so look it up only after UpdateMenus.
  MenuItem::Ptr paste = edit->child("EditArrayPaste");
  ASSERT_TRUE(paste);
  EXPECT_TRUE(MenuCommands::dispatch(*paste));
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(grid->Cell(1, 1), "y");

  // Copy and Select All are the grid's while it has the focus; the delete
  // item follows its lines.
  EXPECT_TRUE(edit->child("EditCopy")->isEnabled());
  MenuItem::Ptr remove = edit->child("EditionDeleteRecord");
  EXPECT_EQ(remove->text(), "Delete Record");
  EXPECT_FALSE(remove->isEnabled());
}

TEST_F(GridWindowTest, AGridThatDeclinesDeletePassesItToItsWindowThenTheApplication) {
  PositionSavingWindow window;
  auto* grid = new CommonListBox(&window);
  window.setCentralWidget(grid);
  grid->setColumnCount(1);
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();
  grid->setFocus();
  Utilitaires::SetPrefIntegerValue("QRXDeleteRecordAction", 1, true);  // delete without asking

  QStringList asked;
  // Returning false declines the command, so dispatch moves on to the application's handler.
  MenuCommands::bind(&window, "EditionDeleteRecord", [&] {
    asked << "window";
    return false;
  });
  MenuCommands::bind(app.get(), "EditionDeleteRecord", [&] {
    asked << "application";
    return true;
  });
  struct Case {
    bool gridHandlesDelete;
    qint64 rowsLeft;
    QStringList asked;
  };
  const Case cases[] = {
      {true, 1, {}},
      {false, 2, {"window", "application"}},
  };
  for (const Case& c : cases) {
    // Rebuilt for each case, as the first one deletes "a" and leaves one row.
    grid->DeleteAllRows();
    grid->AddRow({"a"});
    grid->AddRow({"b"});
    grid->setSelected(0, true);
    grid->mCommonListboxHandleDelete = c.gridHandlesDelete;
    asked.clear();
    EXPECT_TRUE(MenuCommands::dispatch(*edit->child("EditionDeleteRecord"))) << c.gridHandlesDelete;
    EXPECT_EQ(grid->RowCount(), c.rowsLeft) << c.gridHandlesDelete;
    EXPECT_EQ(asked, c.asked) << c.gridHandlesDelete;
  }
}
