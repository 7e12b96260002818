// The grid driven as a user drives it, in an offscreen window: opening,
// header sorting, clicks and double clicks, focus, editing with Return, Tab
// and Escape, the cell selection with Command and Shift, and check boxes.
#include "GridTestSupport.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>

using E = RecordingOwner;

// ------------------------------------------------------------ open and sort

TEST_F(GridTest, OpenAppliesAlignmentCodesAndRaisesOpen) {
  fill({"a", "b", "c", "d"}, {});
  grid->setColumnAlignment(1, GridCodes::AlignCenter);
  // Set before show() because the codes are applied when the grid opens. A short code and a full
  // name both work, and "bogus", which matches no code, ends as the default alignment instead of
  // stopping the codes for other columns.
  grid->mColumnAlignment = "r,,ALIGNCENTER,bogus";
  show();
  EXPECT_TRUE(grid->isOpen());
  EXPECT_EQ(grid->ColumnAlignment(0), GridCodes::AlignRight);
  EXPECT_EQ(grid->ColumnAlignment(1), GridCodes::AlignCenter);  // empty code: as laid out
  EXPECT_EQ(grid->ColumnAlignment(2), GridCodes::AlignCenter);
  EXPECT_EQ(grid->ColumnAlignment(3), GridCodes::AlignDefault);
  EXPECT_EQ(owner.count(E::e("Open")), 1);
  EXPECT_EQ(grid->GetFocusedCell(), Utilitaires::CellCoordinates(-1, -1));
}

TEST_F(GridTest, HeaderClickSortsOnlyWhenAllowedAndNotHandled) {
  fill({"name", "n"}, {{"b", "1"}, {"c", "2"}, {"a", "3"}});
  grid->mCanSortByHeaderClick = false;
  show();
  EXPECT_EQ(grid->HeaderType(0), GridCodes::HeaderNotSortable);
  // The point is in the header viewport's coordinates, 20 pixels into the section, so the press
  // lands on the heading and clear of the section edge, where QHeaderView can take a press as a
  // resize.
  const QPoint heading(grid->horizontalHeader()->sectionViewportPosition(0) + 20, 5);
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, heading);
  EXPECT_EQ(grid->Cell(0, 0), "b");
  // Neither question reaches the holder: the permission is checked before any sort event is
  // raised.
  EXPECT_FALSE(owner.saw("HandleSortColumn"));
  EXPECT_FALSE(owner.saw("SortColumn"));
}

TEST_F(GridTest, SortEventsDecideBeforeThePlatformSorts) {
  fill({"name", "n"}, {{"b", "1"}, {"c", "2"}, {"a", "3"}});
  show();
  owner.events.clear();
  // A true answer to HandleSortColumn ends the matter: SortColumn is not raised, the rows stay as
  // they were, and handleSortColumn returns true to say that the sort has been dealt with.
  owner.handleSort = true;
  EXPECT_TRUE(grid->handleSortColumn(0));
  EXPECT_EQ(owner.events, QStringList({E::e("HandleSortColumn", {0})}));
  EXPECT_EQ(grid->Cell(0, 0), "b");

  owner.handleSort = false;
  // The second question works the same way. HandleSortColumn is now declined, SortColumn is
  // accepted, and the rows still begin with "b" because the grid leaves the order to the holder.
  owner.sortColumnAnswer = true;
  EXPECT_TRUE(grid->handleSortColumn(0));
  EXPECT_EQ(owner.events.last(), E::e("SortColumn", {0}));
  EXPECT_EQ(grid->Cell(0, 0), "b");

  // With both answers false, a real click goes through the two questions in order and then sorts.
  // The events are cleared first so that the list can be compared whole.
  owner.sortColumnAnswer = false;
  owner.events.clear();
  const QPoint heading(grid->horizontalHeader()->sectionViewportPosition(0) + 20, 5);
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, heading);
  EXPECT_EQ(owner.events, QStringList({E::e("HandleSortColumn", {0}), E::e("SortColumn", {0})}));
  EXPECT_EQ(grid->Cell(0, 0), "a");
  EXPECT_EQ(grid->Cell(0, 1), "3");  // the rows move whole

  // While drawing is locked the platform sorts without asking anyone.
  owner.events.clear();
  grid->LockDrawings();
  // False means that nobody took the sort over, which leaves it to the platform. Compare the two
  // calls above, where an accepting holder made it true.
  EXPECT_FALSE(grid->handleSortColumn(1));
  EXPECT_TRUE(owner.events.isEmpty());
}

// ------------------------------------------------------------ clicks

TEST_F(GridTest, SecondClickWithinTheIntervalIsADoubleClick) {
  fill({"a", "b"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}});
  show();
  click(1, 1);
  EXPECT_EQ(owner.events.last(), E::e("CellClick", {1, 1}));
  later(100);  // 6 ticks, within the 30 of the fake clock
  click(1, 1);
  // A double click does not replace the click: CellDoubleClic comes first, then the CellClick for
  // the same cell.
  EXPECT_EQ(owner.events.mid(owner.events.size() - 2),
            QStringList({E::e("CellDoubleClic", {1, 1}), E::e("CellClick", {1, 1})}));

  // Too late, or quickly on another cell: a plain click.
  later(1000);
  // 1000 ms are 60 ticks, past the limit of 30, so the click on (1, 1) is plain. It also becomes
  // the new last click, and the one 6 ticks later fails to pair with it because its row differs.
  owner.events.clear();
  click(1, 1);
  later(100);
  click(2, 1);
  EXPECT_FALSE(owner.saw("CellDoubleClic"));
}

TEST_F(GridTest, DoubleClickWithSeveralRowsSelectedRaisesOnlyTheClick) {
  fill({"a"}, {{"1"}, {"2"}, {"3"}});
  grid->setSelectionType(GridCodes::SelectionMultiple);
  show();
  grid->setSelected(0, true);
  grid->setSelected(2, true);
  // The last click is written by hand at the current tick on (2, 0), so the next click there meets
  // the time and cell conditions of a double click while rows 0 and 2 both stay selected. The
  // double selection is then the one thing left to suppress CellDoubleClic.
  grid->mLastClickTime = qrxtest::doubles().clock->ticks();
  grid->mLastClickRow = 2;
  grid->mLastClickColumn = 0;
  grid->handleMouseDown(grid->cellRect(2, 0).center().x(), grid->cellRect(2, 0).center().y());
  EXPECT_FALSE(grid->handleCellClick(2, 0, 5, 5));
  EXPECT_EQ(owner.events.last(), E::e("CellClick", {2, 0}));
  EXPECT_FALSE(owner.saw("CellDoubleClic"));
}

TEST_F(GridTest, QtDoubleClickEventIsAClickAndRaisesDoubleClickWithTheFirstSelectedRow) {
  fill({"a"}, {{"1"}, {"2"}, {"3"}});
  show();
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(2, 0));
  QApplication::processEvents();
  EXPECT_TRUE(owner.events.contains(E::e("CellClick", {2, 0})));
  // DoubleClick carries a row and no column, unlike CellDoubleClic, and arrives after the
  // CellClick of the same gesture.
  EXPECT_EQ(owner.events.last(), E::e("DoubleClick", {2}));
}

TEST_F(GridTest, ConsumedClicksDoNotCountTowardsADoubleClick) {
  fill({"a", "b"}, {{"1", "2"}, {"3", "4"}});
  grid->mSelectOneCell = true;
  show();
  // A cell-selection click is consumed: the holder never sees it.
  click(0, 0);
  EXPECT_FALSE(owner.saw("CellClick"));
  // A consumed click must leave this time at 0. If it were recorded, the click 6 ticks later on
  // the same cell would count as its second half.
  EXPECT_EQ(grid->mLastClickTime, 0);
  later(100);
  click(0, 0);
  EXPECT_FALSE(owner.saw("CellDoubleClic"));  // measured against click time 0
  EXPECT_EQ(grid->ListIndex(), -1);           // the row selection is untouched
}

// ------------------------------------------------------------ cell selection

TEST_F(GridTest, CommandAndShiftClicksBuildTheCellSelection) {
  std::vector<QStringList> rows(6, QStringList{"", "", "", ""});
  fill({"a", "b", "c", "d"}, rows);
  grid->mSelectOneCell = true;
  grid->setSelectionType(GridCodes::SelectionMultiple);
  show();

  // This click sets the anchor. The Shift click on (4, 3) then fills the rectangle between the
  // two, rows 2 to 4 by columns 1 to 3, which makes the 9 cells counted below.
  click(2, 1);
  later();
  hold(platform::Shift);
  click(4, 3);
  later();
  int selected = 0;
  for (qint64 r = 0; r < 6; ++r)
    for (qint64 c = 0; c < 4; ++c) {
      // No upper limit is needed for the column, since 3 is the last one and the rectangle reaches
      // it.
      const bool inside = r >= 2 && r <= 4 && c >= 1;
      EXPECT_EQ(grid->isCellSelected(r, c), inside) << r << "," << c;
      selected += inside;
    }
  EXPECT_EQ(selected, 9);
  // The QPoint holds the row in x and the column in y, the reverse of the usual reading: (2, 1) is
  // row 2, column 1.
  EXPECT_EQ(grid->MinimumSelectedCell(), QPoint(2, 1));

  // Command toggles one cell: the first click adds (5, 0), outside the rectangle, and the second
  // removes it. Through all of this the row selection stays empty and no CellClick is raised.
  hold(platform::Command);
  click(5, 0);
  EXPECT_TRUE(grid->isCellSelected(5, 0));
  later();
  click(5, 0);
  EXPECT_FALSE(grid->isCellSelected(5, 0));
  EXPECT_EQ(grid->SelCount(), 0);
  EXPECT_FALSE(owner.saw("CellClick"));

  // A plain click starts again from one cell.
  hold(platform::NoModifier);
  later();
  click(0, 0);
  EXPECT_EQ(grid->mSelectedCells.cells().size(), 1u);

  // Turning the mode off hides the entries; turning it on shows them again.
  grid->mSelectOneCell = false;
  EXPECT_FALSE(grid->isCellSelected(0, 0));
  // Appending while the mode is off is dropped, not stored for later: once the mode is back, (0,
  // 0) shows again and (1, 1) does not. Turn mSelectOneCell on before appending cells.
  grid->AppendSelectedCell(1, 1);
  grid->mSelectOneCell = true;
  EXPECT_TRUE(grid->isCellSelected(0, 0));
  EXPECT_FALSE(grid->isCellSelected(1, 1));
}

TEST_F(GridTest, ModifiedClicksInASingleSelectionGridAreOrdinaryClicks) {
  fill({"a", "b"}, {{"", ""}, {"", ""}});
  show();
  // Neither cell selection nor multiple selection is on, so Command has nothing to extend or
  // toggle; the click selects row 1 and reaches the holder as usual.
  hold(platform::Command);
  click(1, 1);
  EXPECT_EQ(owner.events.last(), E::e("CellClick", {1, 1}));
  EXPECT_EQ(grid->ListIndex(), 1);
}

// ------------------------------------------------------------ focus

TEST_F(GridTest, FocusEventsSetTheFlag) {
  fill({"a"}, {{"1"}});
  // A second widget is needed to take the focus from the grid. It lives on the stack and is
  // destroyed when the test body ends, before the fixture's window, so its parent does not delete
  // it.
  QLineEdit other(&window);
  other.setGeometry(0, 300, 100, 20);
  show();
  // The focus is moved away first and the events cleared, so that the single GotFocus below comes
  // from the setFocus under test and not from opening the window.
  other.setFocus();
  QApplication::processEvents();
  owner.events.clear();
  grid->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(grid->hasFocus());
  EXPECT_EQ(owner.events, QStringList({E::e("GotFocus")}));
  other.setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(grid->hasFocus());
  EXPECT_EQ(owner.events.last(), E::e("LostFocus"));
}

// ------------------------------------------------------------ editing

class EditingTest : public GridTest {
protected:
  // Column 0 is closed and columns 1 and 2 are editable, so the editing order in these tests is
  // (0, 1), (0, 2), (1, 1) and so on to (3, 2). Column 0 holds the row's starting number, which
  // tells an inserted row from an old one.
  void SetUp() override {
    GridTest::SetUp();
    std::vector<QStringList> rows;
    for (int r = 0; r < 4; ++r) rows.push_back({QString::number(r), "x", "y"});
    fill({"id", "name", "note"}, rows);
    grid->SetEditableColumns("F,T,T");
    show();
    grid->setFocus();
    QApplication::processEvents();
  }
  // The cell editor is found through the focus, so this is null whenever something other than a
  // line edit has it, such as the grid itself after editing ends.
  QLineEdit* editor() const { return qobject_cast<QLineEdit*>(focused()); }
  Utilitaires::CellCoordinates editing() const { return grid->GetFocusedCell(); }
  // Sends the text and then one closing key to the open editor; an empty text sends just the key.
  // The events are processed at the end so that the next cell's editor has the focus before the
  // caller looks. A failed ASSERT leaves this helper, not the calling test.
  void type(const QString& text, int key) {
    ASSERT_NE(editor(), nullptr);
    QTest::keyClicks(editor(), text);
    QTest::keyClick(editor(), static_cast<Qt::Key>(key));
    QApplication::processEvents();
  }
};

TEST_F(EditingTest, EditableCodesSetColumnTypes) {
  EXPECT_EQ(grid->ColumnType(0), 0);
  EXPECT_EQ(grid->ColumnType(1), GridCodes::TypeEditable);
  EXPECT_EQ(grid->ColumnType(2), GridCodes::TypeEditable);
  // Two codes for three columns: "TA" turns column 1 into a text area, and column 2, which has no
  // code, is not reset.
  grid->SetEditableColumns("F,TA");
  EXPECT_EQ(grid->ColumnType(1), GridCodes::TypeEditableTextArea);
  EXPECT_EQ(grid->ColumnType(2), GridCodes::TypeEditable);  // keeps the type it had
}

TEST_F(EditingTest, ReturnOrTabOnTheGridOpensTheFirstEditableCellOfTheSelectedRow) {
  grid->setListIndex(2);
  QTest::keyClick(grid, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(2, 1));
  EXPECT_TRUE(owner.events.contains(E::e("CellGotFocus", {2, 1})));
  // The grid used Return to start editing, so the holder does not get it as a key.
  EXPECT_FALSE(owner.saw("KeyDown"));
}

TEST_F(EditingTest, ReturnEndsEditingUnderActionZero) {
  // Column -1 means "before the first column", so the search begins at column 0, skips it as not
  // editable and opens (1, 1).
  grid->EditNextCell(1, -1);
  ASSERT_EQ(editing(), Utilitaires::CellCoordinates(1, 1));
  // The cell holds "x". Selecting it all makes the typed text replace it whatever the editor
  // selected on opening.
  editor()->selectAll();
  type("Ann", Qt::Key_Return);
  EXPECT_EQ(grid->Cell(1, 1), "Ann");
  EXPECT_TRUE(owner.events.contains(E::e("CellAction", {1, 1})));
  EXPECT_TRUE(owner.events.contains(E::e("CellLostFocus", {1, 1})));
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(-1, -1));
  EXPECT_EQ(focused(), grid);
}

TEST_F(EditingTest, TabWalksTheEditableCellsAndShiftTabGoesBack) {
  grid->EditNextCell(0, -1);
  type("", Qt::Key_Tab);
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(0, 2));
  type("", Qt::Key_Tab);
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(1, 1));  // wraps to the next row
  // The grid learns of Shift from the platform's modifier state: the key click sent by type()
  // carries no modifier of its own.
  hold(platform::Shift);
  type("", Qt::Key_Tab);
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(0, 2));
  type("", Qt::Key_Tab);
  type("", Qt::Key_Tab);  // no editable cell before (0, 1): editing stays
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(0, 1));

  hold(platform::NoModifier);
  grid->EditNextCell(3, 1);
  type("", Qt::Key_Tab);  // last editable cell of the last row: no wrap to the top
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(3, 2));
}

TEST_F(EditingTest, ReturnUnderActionsOneToThree) {
  grid->mReturnKeyAction = ReturnEditsNextCell;
  grid->EditNextCell(0, 1);
  ASSERT_EQ(editing(), Utilitaires::CellCoordinates(0, 2));
  // From (0, 2), the last editable cell of its row, Return goes where Tab would, to the first
  // editable cell of row 1.
  type("", Qt::Key_Return);
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(1, 1));

  // Action 2 without keeping the column: the holder adds a row at the end,
  // and the first editable cell of that new last row opens.
  grid->mReturnKeyAction = ReturnAddsAtEnd;
  grid->mReturnKeyKeepColumn = false;
  // The holder adds the row while Return is being handled. The event names the edited cell, (3,
  // 2), and the grid must look up its last row afterwards, since row 4 exists only once the
  // callback has run.
  owner.onAddAtEnd = [](CommonListBox& g) { g.AddRow({"new", "", ""}); };
  grid->EditNextCell(3, 1);
  type("", Qt::Key_Return);
  EXPECT_TRUE(owner.events.contains(E::e("AddRecordAtEndOfList", {3, 2})));
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(4, 1));

  // Action 2 keeping the column: the same column of the next row.
  grid->mReturnKeyKeepColumn = true;
  grid->EditNextCell(0, 1);
  type("", Qt::Key_Return);
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(1, 2));

  // Action 3: the row after the edited one, from its first editable cell.
  grid->mReturnKeyAction = ReturnAddsAfterCurrent;
  grid->mReturnKeyKeepColumn = false;
  // The row goes in at 2, directly under the edited row 1, so the row after the edited one is the
  // new row. Cell (2, 0) reading "ins" instead of "2" confirms it.
  owner.onAddAfterCurrent = [](CommonListBox& g) { g.InsertRow(2, {"ins", "", ""}); };
  grid->EditNextCell(1, 1);
  ASSERT_EQ(editing(), Utilitaires::CellCoordinates(1, 2));
  type("", Qt::Key_Return);
  EXPECT_TRUE(owner.events.contains(E::e("AddRecordAfterCurrent", {1, 2})));
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(2, 1));
  EXPECT_EQ(grid->Cell(2, 0), "ins");
}

TEST_F(EditingTest, EscapeEndsEditingAndMovesTheSelectionUp) {
  grid->EditNextCell(2, -1);
  // Opening a cell for editing also selects its row. Escape starts from that selection and moves
  // it from 2 to 1.
  ASSERT_EQ(grid->ListIndex(), 2);
  type("", Qt::Key_Escape);
  EXPECT_EQ(editing(), Utilitaires::CellCoordinates(-1, -1));
  EXPECT_EQ(grid->ListIndex(), 1);
  EXPECT_EQ(focused(), grid);

  grid->EditNextCell(3, -1);
  type("", Qt::Key_Escape);
  EXPECT_EQ(grid->ListIndex(), 3);  // the last row keeps the selection
}

TEST_F(EditingTest, EnterEditCellRemembersTheCellUntilTheEditEnds) {
  grid->setCellHelpTag(1, 1, "old tip");
  grid->EnterEditCell(1, 1);
  EXPECT_EQ(grid->mRowEditCell, 1);
  EXPECT_EQ(grid->mColumnEditCell, 1);
  // Starting the edit clears the cell's help tag as well as recording the cell; both recorded
  // indexes go back to -1 once Return has ended the edit.
  EXPECT_EQ(grid->CellHelpTag(1, 1), "");
  type("z", Qt::Key_Return);
  EXPECT_EQ(grid->mRowEditCell, -1);
  EXPECT_EQ(grid->mColumnEditCell, -1);
}

TEST_F(EditingTest, KeysOnTheGridReachTheHolder) {
  grid->SetEditableColumns("NM");  // no-modify columns do not start keyboard editing
  grid->mEditableColumns = "NM";
  grid->setListIndex(0);
  QTest::keyClick(grid, Qt::Key_A);
  QTest::keyClick(grid, Qt::Key_Return);
  // The holder receives character codes, not Qt key numbers: 97 is "a" and 13 is the carriage
  // return. Return arrives here because it did not open a cell.
  EXPECT_TRUE(owner.events.contains("KeyDown(97)"));
  EXPECT_TRUE(owner.events.contains("KeyDown(13)"));
}

TEST_F(GridTest, CheckBoxCellToggleRaisesCellAction) {
  fill({"ok", "name"}, {{"", "a"}, {"", "b"}});
  grid->setColumnType(0, GridCodes::TypeCheckbox);
  show();
  click(1, 0);
  EXPECT_TRUE(grid->CellCheck(1, 0));
  EXPECT_TRUE(owner.events.contains(E::e("CellAction", {1, 0})));
  later();
  click(1, 0);
  EXPECT_FALSE(grid->CellCheck(1, 0));
}

TEST_F(GridTest, LeftOfColumnSumsTheWidthsBeforeIt) {
  grid->setColumnCount(3);
  grid->setColumnWidths("60,40,100");
  EXPECT_EQ(grid->LeftOfColumn(0), 0);
  EXPECT_EQ(grid->LeftOfColumn(1), 60);
  EXPECT_EQ(grid->LeftOfColumn(2), 100);
  // The column count itself is accepted and gives the right edge of the last column, 60 + 40 + 100
  // = 200. One further, or below 0, gives -1.
  EXPECT_EQ(grid->LeftOfColumn(3), 200);
  EXPECT_EQ(grid->LeftOfColumn(4), -1);
  EXPECT_EQ(grid->LeftOfColumn(-1), -1);
}

// Columns narrower than the style's minimum section size keep the widths
// asked, and the geometry reads them so.
TEST_F(GridTest, NarrowColumnsKeepTheWidthsAsked) {
  grid->setColumnCount(4);
  grid->setColumnWidths("12,100,5,0");
  const qint64 expected[] = {12, 100, 5, 0};
  for (qint64 c = 0; c < 4; ++c) EXPECT_EQ(grid->ColumnActualWidth(c), expected[c]) << c;
  EXPECT_EQ(grid->LeftOfColumn(2), 112);
  EXPECT_EQ(grid->LeftOfColumn(3), 117);
  EXPECT_EQ(grid->LeftOfColumn(4), 117);
  grid->setActualColumnWidth(1, 3);
  EXPECT_EQ(grid->ColumnActualWidth(1), 3);
  // 12 + 3 + 5 = 20: the position follows the changed width at once, although the grid was not
  // shown.
  EXPECT_EQ(grid->LeftOfColumn(3), 20);
}

TEST_F(GridTest, UtilityGridFunctionsWorkOnTheGrid) {
  grid->setColumnCount(3);
  grid->setColumnWidths("60,40,100");
  grid->AddRow({"a", "b", "c"});
  grid->AddRow({"d", "e", "f"});
  grid->SetEditableColumns("F,F,T");
  EXPECT_EQ(Utilitaires::HeaderLeft(grid, 2), grid->LeftOfColumn(2));
  EXPECT_EQ(Utilitaires::TotalColumnsWitdh(grid), 200);
  // Column 2 is the one editable column, so after (0, 2) the next editable cell is in the
  // following row.
  EXPECT_EQ(Utilitaires::NextEditableCell(grid, 0, 2), Utilitaires::CellCoordinates(1, 2));
  grid->setSelected(1, true);
  EXPECT_EQ(Utilitaires::SelectedRows(grid), QList<qint64>({1}));
  Utilitaires::ExchangeColumns(grid, 0, 1);
  EXPECT_EQ(grid->Cell(0, 0), "b");
}

// The rows asked for, and only they, end selected in one change; asking
// for the rows already selected changes nothing and reports nothing.
TEST_F(GridTest, SelectedRowsAreSetInOneChange) {
  grid->setSelectionType(GridCodes::SelectionMultiple);
  fill({"a", "b"}, {{"1", "x"}, {"2", "y"}, {"3", "z"}, {"4", "w"}, {"5", "v"}, {"6", "u"}});
  // Row 0 is selected before the spy starts, so the call below has to drop one row and add three.
  // It must still emit a single selectionChanged, not one for each row.
  grid->setSelected(0, true);
  QSignalSpy changes(grid->selectionModel(), &QItemSelectionModel::selectionChanged);
  grid->setSelectedRows({1, 2, 4});
  EXPECT_EQ(grid->SelectedRows(), QList<qint64>({1, 2, 4}));
  EXPECT_EQ(changes.count(), 1);
  grid->setSelectedRows({1, 2, 4});
  EXPECT_EQ(changes.count(), 1);
  EXPECT_TRUE(grid->Selected(4));
  EXPECT_FALSE(grid->Selected(3));
  // An empty list is a valid request that clears the selection, and counts as the second change.
  grid->setSelectedRows({});
  EXPECT_TRUE(grid->SelectedRows().isEmpty());
  EXPECT_EQ(changes.count(), 2);
}

TEST(GridOwner, AHolderWindowThatOwnsItsGridClosesCleanly) {
  // The usual holder: a window that owns the grid and handles its events.
  struct HolderWindow : QWidget, RecordingOwner {
    // The window is the grid's parent and, through its second base, the grid's owner. Bases are
    // destroyed in reverse order, so RecordingOwner is gone before ~QWidget deletes the grid.
    // Anything the grid does while losing the focus or being destroyed must not call the owner.
    CommonListBox* grid = new CommonListBox(this);
    HolderWindow() { grid->setOwner(this); }
  };
  auto* window = new HolderWindow;
  window->resize(200, 100);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  window->grid->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(window->saw("GotFocus"));
  // Taken before the delete because window->grid cannot be read afterwards. A QPointer turns null
  // when its object is destroyed, which shows that the window really deleted the grid.
  QPointer<CommonListBox> grid = window->grid;
  delete window;  // the grid loses the focus after its holder is gone
  EXPECT_TRUE(grid.isNull());
}
