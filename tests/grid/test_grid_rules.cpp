// Table tests of the grid's rules that need no widget: editable-column
// codes, the cell-selection anchor and rectangles, cell colours, alignment
// codes, click decisions, the background layers, Return and Escape, where
// reordered rows land, the drops a grid takes, the decision to delete
// lines, and refills of the model's rows in place.
#include "grid/CellAttributes.h"
#include "grid/CellSelection.h"
#include "grid/EditableColumnCodes.h"
#include "grid/GridDecisions.h"
#include "grid/GridDropTypes.h"
#include "grid/GridModel.h"
#include "platform/DragItems.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

using namespace GridDecisions;

// ------------------------------------------------------------ editable codes

struct EditableCase {
  const char* codes;
  // Counted from 0; -1 asks about the columns as a whole.
  qint64 column;
  bool editable;
  // Expected kind of editing, empty where the column is not editable.
  const char* kind;
};

// Codes match columns by position, except that "all" covers each column asked for, and case does
// not matter. A column past the end of the list, such as 4 in "F,T,TA,NM", is not editable. Asked
// about -1, that same list answers "NM" rather than its first editable kind, "T".
TEST(EditableColumnCodes, ColumnsKindsAndAnyColumn) {
  const EditableCase cases[] = {
      {"", 0, false, ""},
      {"", -1, false, ""},
      {"all", 0, true, "T"},
      {"all", 7, true, "T"},
      {"ALL", -1, true, "T"},
      {"F,T,TA,NM", 0, false, ""},
      {"F,T,TA,NM", 1, true, "T"},
      {"F,T,TA,NM", 2, true, "TA"},
      {"F,T,TA,NM", 3, true, "NM"},
      {"F,T,TA,NM", 4, false, ""},
      {"F,T,TA,NM", -1, true, "NM"},
      {"1,true,t", 0, true, "T"},
      {"1,true,t", 1, true, "T"},
      {"1,true,t", 2, true, "T"},
      // Fields are not trimmed, but "any column" looks for the codes anywhere.
      {"F, T", 1, false, ""},
      {"F, T", -1, true, "T"},
      {"NM", -1, true, "NM"},
      {"TA", -1, true, "TA"},
      {"FALSE", 0, false, ""},
      {"FALSE", -1, false, ""},
      {"0,F", -1, false, ""},
  };
  for (const EditableCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 / %2").arg(QString::fromLatin1(c.codes)).arg(c.column).toStdString());
    // Both functions read the same codes and have to agree: a kind is returned exactly where the
    // column is editable.
    EXPECT_EQ(EditableColumnCodes::isColumnEditable(QString::fromLatin1(c.codes), c.column), c.editable);
    EXPECT_EQ(EditableColumnCodes::typeColumnEditable(QString::fromLatin1(c.codes), c.column),
              QString::fromLatin1(c.kind));
  }
}

TEST(EditableColumnCodes, KeyboardEditingIgnoresNoModifyColumns) {
  EXPECT_FALSE(EditableColumnCodes::hasEditableColumns(""));
  // Unlike isColumnEditable with column -1, which accepts "NM", this question leaves such columns
  // out.
  EXPECT_FALSE(EditableColumnCodes::hasEditableColumns("NM"));
  EXPECT_FALSE(EditableColumnCodes::hasEditableColumns("FALSE"));
  EXPECT_TRUE(EditableColumnCodes::hasEditableColumns("all"));
  EXPECT_TRUE(EditableColumnCodes::hasEditableColumns("F,TA"));
  EXPECT_TRUE(EditableColumnCodes::hasEditableColumns("0,1"));
  EXPECT_EQ(EditableColumnCodes::columnTypeForKind("T"), 3);
  EXPECT_EQ(EditableColumnCodes::columnTypeForKind("TA"), 4);
  // "NM" maps to 0, unlike the two kinds that open an editor from the keyboard.
  EXPECT_EQ(EditableColumnCodes::columnTypeForKind("NM"), 0);
}

// ------------------------------------------------------------ cell selection

namespace {
// Both corners are included and the cells run row by row. The first corner must not lie below or
// right of the second, or the result is empty.
std::vector<SelectedCell> rectangle(qint64 r0, qint64 c0, qint64 r1, qint64 c1) {
  std::vector<SelectedCell> cells;
  for (qint64 r = r0; r <= r1; ++r)
    for (qint64 c = c0; c <= c1; ++c) cells.push_back({r, c});
  return cells;
}
}  // namespace

TEST(CellSelection, ShiftClickSelectsTheRectangleFromTheAnchor) {
  struct Case {
    SelectedCell first, shifted;
  };
  // The same block is selected from its top left and from its bottom right corner; both must give
  // the nine cells of rows 2 to 4 and columns 1 to 3.
  for (const Case& c : {Case{{2, 1}, {4, 3}}, Case{{4, 3}, {2, 1}}}) {
    CellSelection selection;
    selection.append(c.first.row, c.first.column);
    selection.shiftSelect(c.shifted.row, c.shifted.column, 10, 5);
    std::vector<SelectedCell> cells = selection.cells();
    // Sorted before comparing because the order depends on which cell was selected first, and
    // vectors compare element by element.
    std::sort(cells.begin(), cells.end(),
              [](auto a, auto b) { return std::tie(a.row, a.column) < std::tie(b.row, b.column); });
    EXPECT_EQ(cells, rectangle(2, 1, 4, 3));
    // After the shift-click the anchor is the top left cell in both directions.
    EXPECT_EQ(selection.minimum(10, 5), (SelectedCell{2, 1}));
  }
}

TEST(CellSelection, AnchorIsTheLastCellThatLoweredEitherCoordinate) {
  CellSelection selection;
  // With nothing selected the anchor is (-1, -1), which the next test builds on.
  EXPECT_EQ(selection.minimum(10, 10), (SelectedCell{-1, -1}));
  selection.append(1, 5);
  selection.append(3, 2);
  // (3, 2) lowers the column from 5 to 2 and so becomes the anchor, although its row is greater.
  // The answer is a cell that was really selected, not the combined minimum (1, 2).
  EXPECT_EQ(selection.minimum(10, 10), (SelectedCell{3, 2}));
}

TEST(CellSelection, ShiftClickWithNothingSelectedRunsFromMinusOne) {
  CellSelection selection;
  selection.shiftSelect(1, 1, 10, 10);
  // From (-1, -1) to (1, 1) makes nine cells, five of them outside the grid. There is no sorting
  // here, so the row by row order is checked too.
  EXPECT_EQ(selection.cells(), rectangle(-1, -1, 1, 1));
  EXPECT_TRUE(selection.isSelected(0, 0));
  EXPECT_TRUE(selection.isSelected(-1, 0));
}

TEST(CellSelection, ShiftClickOnTheAnchorChangesNothingAndCellsStayUnique) {
  CellSelection selection;
  selection.append(2, 2);
  selection.shiftSelect(2, 2, 10, 10);
  // The rectangle from the anchor to itself is the one cell already held, and it must not be added
  // again.
  EXPECT_EQ(selection.cells().size(), 1u);
  selection.append(2, 2);
  EXPECT_EQ(selection.cells().size(), 1u);
  selection.remove(2, 2);
  EXPECT_TRUE(selection.cells().empty());
}

// ------------------------------------------------------------ colours

TEST(CellAttributes, OneEntryPerCellWithUnsetColours) {
  CellAttributes attributes;
  attributes.setTextColor(2, 1, 0xFF0000);
  attributes.setBackgroundColor(2, 1, 0xFFFF00);
  // Both colours of a cell share one entry, whichever setter came first.
  ASSERT_EQ(attributes.entries().size(), 1u);
  EXPECT_EQ(attributes.get(2, 1), (CellAttribut{2, 1, 0xFF0000, 0xFFFF00}));

  attributes.setTextColor(0, 0, 0x00FF00);
  EXPECT_EQ(attributes.backgroundColor(0, 0), kGridWhite);  // a text colour alone leaves no background
  attributes.setBackgroundColor(1, 1, 0x0000FF);
  attributes.setBackgroundColor(1, 1, 0x00FFFF);
  // The second background replaces the first, and the text colour that was not set stays 0.
  EXPECT_EQ(attributes.get(1, 1), (CellAttribut{1, 1, 0, 0x00FFFF}));

  // A cell without an entry is reported with coordinates -1, whereas asking for its background
  // alone gives white.
  EXPECT_EQ(attributes.get(5, 5), (CellAttribut{-1, -1, 0, 0}));
  EXPECT_EQ(attributes.backgroundColor(5, 5), kGridWhite);
  EXPECT_EQ(attributes.textColor(5, 5), 0u);

  // The coordinates passed as arguments win over the 99 and 99 inside the value.
  attributes.set(7, 3, CellAttribut{99, 99, 0x111111, 0x222222});
  EXPECT_EQ(attributes.get(7, 3), (CellAttribut{7, 3, 0x111111, 0x222222}));
}

TEST(CellAttributes, ColumnsAndClears) {
  CellAttributes attributes;
  // The last argument is the number of rows to colour; with 0 nothing is stored.
  attributes.setColumnBackground(1, 0xFF0000, 0);
  EXPECT_TRUE(attributes.entries().empty());
  attributes.setColumnBackground(1, 0xFF0000, 3);
  attributes.setBackgroundColor(1, 1, 0x0000FF);
  // Rows 0 and 2 are red and row 1 is blue. Each colour is listed once, in the order in which it
  // first appears.
  EXPECT_EQ(attributes.columnBackgrounds(1, 3), (std::vector<GridColor>{0xFF0000, 0x0000FF}));
  attributes.setTextColor(0, 2, 0x123456);
  // The entry at (0, 2) holds only a text colour, and its missing background counts as white.
  EXPECT_EQ(attributes.columnBackgrounds(2, 3), (std::vector<GridColor>{kGridWhite}));

  attributes.setBackgroundColor(5, 0, 0x00FF00);
  attributes.clearRow(5, 3);  // not a valid row of a 3-row grid
  EXPECT_EQ(attributes.backgroundColor(5, 0), 0x00FF00u);
  attributes.clearColumn(1, 3);
  // The result is empty and not white, so cells without an entry add nothing to the list.
  EXPECT_EQ(attributes.columnBackgrounds(1, 3), std::vector<GridColor>{});
  attributes.clearRow(0, 3);
  // Clearing row 0 drops the whole entry, text colour included.
  EXPECT_EQ(attributes.textColor(0, 2), 0u);
}

// ------------------------------------------------------------ decisions

TEST(GridDecisions, AlignmentCodes) {
  // The codes are 1 left, 2 centre, 3 right and 4 decimal, reached by a letter or a full name in
  // either case. Text that is not a known code gives no value instead of a default, and spaces are
  // not trimmed.
  EXPECT_EQ(alignmentFromCode("r"), 3);
  EXPECT_EQ(alignmentFromCode("AlignRight"), 3);
  EXPECT_EQ(alignmentFromCode("L"), 1);
  EXPECT_EQ(alignmentFromCode("ALIGNCENTER"), 2);
  EXPECT_EQ(alignmentFromCode("c"), 2);
  EXPECT_EQ(alignmentFromCode("d"), 4);
  EXPECT_EQ(alignmentFromCode("AlignDecimal"), 4);
  EXPECT_EQ(alignmentFromCode(""), std::nullopt);
  EXPECT_EQ(alignmentFromCode(" R"), std::nullopt);
  EXPECT_EQ(alignmentFromCode("middle"), std::nullopt);
}

// A cell shows, and a paint or a width measures, its first line cut to the
// characters a cell can show, whatever the length of the whole text.
TEST(GridDecisions, ACellShowsItsFirstLineCutToWhatItCanShow) {
  // Exactly as long as a cell can show, so it must come through whole; one more character has to
  // bring the ellipsis.
  const QString limit(kShownCharacters, u'w');
  const QString ellipsis(QChar(0x2026));
  // A line end counts as a cut even when nothing follows it, and one at the start leaves the
  // ellipsis alone. A text that is both too long and has several lines gets a single ellipsis.
  const struct {
    QString text;
    QString shown;
    bool cut;
  } cases[] = {
      {QString(), QString(), false},
      {QStringLiteral("one line"), QStringLiteral("one line"), false},
      {limit, limit, false},
      {limit + u'x', limit + ellipsis, true},
      {QString(1 << 20, u'z'), QString(kShownCharacters, u'z') + ellipsis, true},
      {QStringLiteral("first\nsecond"), QStringLiteral("first") + ellipsis, true},
      {QStringLiteral("first\r\nsecond"), QStringLiteral("first") + ellipsis, true},
      {QStringLiteral("\rstarts with an end"), ellipsis, true},
      {QStringLiteral("ends with one\n"), QStringLiteral("ends with one") + ellipsis, true},
      {limit + QStringLiteral("\nmore"), limit + ellipsis, true},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected answer, so the check fails if the function leaves the
    // flag untouched.
    bool cut = !c.cut;
    EXPECT_EQ(shownCellLine(c.text, &cut), c.shown) << c.text.left(20).toStdString();
    EXPECT_EQ(cut, c.cut) << c.text.left(20).toStdString();
  }
}

TEST(GridDecisions, DoubleClickNeedsTheIntervalAndTheSameCell) {
  // 110 - 100 = 10 lies within the interval of 30. In the next line the difference is exactly 30,
  // which is already too late.
  EXPECT_TRUE(isDoubleClick(110, 100, 30, 2, 1, 2, 1));
  EXPECT_FALSE(isDoubleClick(130, 100, 30, 2, 1, 2, 1));
  EXPECT_FALSE(isDoubleClick(110, 100, 30, 2, 1, 2, 0));
  // With false as the first argument the second must be exactly 1; with true it no longer matters.
  EXPECT_TRUE(raisesCellDoubleClic(false, 1));
  EXPECT_FALSE(raisesCellDoubleClic(false, 2));
  EXPECT_FALSE(raisesCellDoubleClic(false, 0));
  EXPECT_TRUE(raisesCellDoubleClic(true, 2));
}

TEST(GridDecisions, CellClickTable) {
  struct Case {
    CellClickState state;
    CellClickAction action;
  };
  // Fills the state by position, so the order of the flags here must match that of the members of
  // CellClickState.
  auto s = [](bool dbl, bool cmd, bool shift, bool multi, bool cells, bool combo, bool popup) {
    return CellClickState{dbl, cmd, shift, multi, cells, combo, popup};
  };
  // Read as a priority list. A double click beats everything else. With several rows allowed,
  // Command comes next, then Shift, and both go to the holder when cells are not selectable, even
  // over a combobox. Then come the combobox, the popup menu and single cell selection, and what
  // remains is passed on.
  const Case cases[] = {
      {s(true, true, false, true, true, true, false), CellClickAction::DoubleClick},
      {s(false, true, false, true, true, false, false), CellClickAction::ToggleCell},
      {s(false, true, true, true, true, false, false), CellClickAction::ToggleCell},  // Command before Shift
      {s(false, false, true, true, true, false, false), CellClickAction::ExtendCells},
      {s(false, true, false, true, false, true, false), CellClickAction::PassToHolder},
      {s(false, false, true, true, false, false, false), CellClickAction::PassToHolder},
      // With one row only, modified clicks are plain clicks.
      {s(false, true, false, false, true, false, false), CellClickAction::SelectOneCell},
      {s(false, false, true, false, false, true, false), CellClickAction::PlaceCombobox},
      {s(false, false, false, false, false, true, true), CellClickAction::PlaceCombobox},
      {s(false, false, false, false, true, false, true), CellClickAction::PlacePopupMenu},
      {s(false, false, false, true, true, false, false), CellClickAction::SelectOneCell},
      {s(false, false, false, true, false, false, false), CellClickAction::PassToHolder},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The cases have no names, so the index identifies the one that fails.
    SCOPED_TRACE(i);
    EXPECT_EQ(decideCellClick(cases[i].state), cases[i].action);
  }
  EXPECT_FALSE(consumesClick(CellClickAction::DoubleClick));
  EXPECT_FALSE(consumesClick(CellClickAction::PassToHolder));
  EXPECT_TRUE(consumesClick(CellClickAction::PlaceCombobox));
}

TEST(GridDecisions, BackgroundLayersPaintInOrder) {
  // Row 2 is even and gets the stripe colour; the odd row 3 below gets no fill at all.
  CellBackgroundState even;
  even.row = 2;
  CellBackgroundPlan plan = planCellBackground(even);
  EXPECT_EQ(plan.fills, (std::vector<GridColor>{0xC6FFFB}));
  EXPECT_TRUE(plan.raiseHolder);

  CellBackgroundState odd = even;
  odd.row = 3;
  EXPECT_TRUE(planCellBackground(odd).fills.empty());

  CellBackgroundState layered = even;
  layered.greyRows = true;
  layered.isGreyRow = true;
  layered.cellBackground = 0xFF0000;
  // Fills are listed from the bottom up: stripe, grey row, then the cell's own colour, which is
  // painted last and so covers the others.
  EXPECT_EQ(planCellBackground(layered).fills, (std::vector<GridColor>{0xC6FFFB, 0xF6F6F6, 0xFF0000}));

  // A grey-row listing counts only while grey rows are on; a white cell
  // colour is no colour.
  CellBackgroundState greyOff = odd;
  greyOff.isGreyRow = true;
  greyOff.cellBackground = kGridWhite;
  EXPECT_TRUE(planCellBackground(greyOff).fills.empty());

  CellBackgroundState selected = even;
  selected.cellSelected = true;
  selected.selectionColor = 0x3399FF;
  plan = planCellBackground(selected);
  // The selection colour has to be last or another layer would cover it. The holder is not asked
  // to paint over it.
  EXPECT_EQ(plan.fills.back(), 0x3399FFu);
  EXPECT_FALSE(plan.raiseHolder);
  EXPECT_TRUE(plan.handled);

  // Locking overrides all three layers, and the holder is not called.
  CellBackgroundState locked = layered;
  locked.locked = true;
  plan = planCellBackground(locked);
  EXPECT_TRUE(plan.fills.empty());
  EXPECT_FALSE(plan.raiseHolder);

  // A cell colour of 0 means unset, so the third argument is used. When the first argument is
  // true, the cell's colour is ignored altogether.
  EXPECT_EQ(cellTextColor(false, 0xFF0000, 0x000000), 0xFF0000u);
  EXPECT_EQ(cellTextColor(false, 0, 0x111111), 0x111111u);
  EXPECT_EQ(cellTextColor(true, 0xFF0000, 0x111111), 0x111111u);
}

TEST(GridDecisions, ReturnKeyPolicy) {
  // The calls below start from row 3 and column 2, changing the policy and the flag that follows
  // it.
  ReturnKeyPlan p = planReturnKey(ReturnEndsEditing, true, 3, 2);
  EXPECT_EQ(p.kind, ReturnKeyPlan::EndEditing);

  p = planReturnKey(ReturnEditsNextCell, true, 3, 2);
  EXPECT_EQ(p.kind, ReturnKeyPlan::EditNext);
  // The current cell is handed back unchanged and no event is raised.
  EXPECT_EQ(p.row, 3);
  EXPECT_EQ(p.column, 2);
  EXPECT_EQ(p.raise, ReturnKeyPlan::RaiseNothing);

  p = planReturnKey(ReturnAddsAtEnd, true, 3, 2);
  EXPECT_EQ(p.raise, ReturnKeyPlan::RaiseAddAtEnd);
  // With the flag set the new row is 4, just after row 3, and the column is 1.
  EXPECT_EQ(p.row, 4);
  EXPECT_EQ(p.column, 1);
  EXPECT_FALSE(p.fromLastRow);

  p = planReturnKey(ReturnAddsAtEnd, false, 3, 2);
  // With the flag off the row is to be counted from the last row of the grid, and column -1 says
  // that no column is given.
  EXPECT_TRUE(p.fromLastRow);
  EXPECT_EQ(p.column, -1);

  p = planReturnKey(ReturnAddsAfterCurrent, true, 3, 2);
  EXPECT_EQ(p.raise, ReturnKeyPlan::RaiseAddAfterCurrent);
  EXPECT_EQ(p.row, 4);
  EXPECT_EQ(p.column, 1);
  p = planReturnKey(ReturnAddsAfterCurrent, false, 3, 2);
  // Adding after the current row gives row 4 with or without the flag; only the column changes.
  EXPECT_EQ(p.row, 4);
  EXPECT_EQ(p.column, -1);

  // Policies outside the known range are left unhandled, on both sides of it.
  EXPECT_EQ(planReturnKey(7, true, 3, 2).kind, ReturnKeyPlan::NotHandled);
  EXPECT_EQ(planReturnKey(-1, true, 3, 2).kind, ReturnKeyPlan::NotHandled);
}

TEST(GridDecisions, EscapeMovesTheSelectionUpExceptOnTheLastRow) {
  // In a grid of 10 rows, row 3 gives way to row 2, while row 9, the last, keeps the selection.
  // With no selection, -1 stays -1.
  EXPECT_EQ(selectionAfterEscape(3, 10, 3), 2);
  EXPECT_EQ(selectionAfterEscape(9, 10, 9), 9);
  EXPECT_EQ(selectionAfterEscape(3, 10, -1), -1);
}

TEST(GridDecisions, DeletionByPreferenceAndSelection) {
  struct Case {
    // No value and 0 both mean asking first, 1 deletes without asking, and other numbers keep the
    // lines.
    std::optional<qint64> preference;
    // Matters only when the user would be asked: with nothing selected there is no question and
    // the lines are kept. Preference 1 decides on deletion even at 0.
    qint64 selected;
    DeletionDecision::Kind kind;
  };
  const Case cases[] = {
      {std::nullopt, 3, DeletionDecision::Ask},
      {0, 1, DeletionDecision::Ask},
      {std::nullopt, 0, DeletionDecision::Keep},
      {1, 3, DeletionDecision::Delete},
      {1, 0, DeletionDecision::Delete},
      {2, 3, DeletionDecision::Keep},
      {5, 3, DeletionDecision::Keep},
      {-1, 3, DeletionDecision::Keep},
  };
  for (const Case& c : cases) {
    // -99 merely labels the cases without a preference; no case uses it as a value.
    SCOPED_TRACE(c.preference.value_or(-99));
    EXPECT_EQ(decideDeletion(c.preference, c.selected).kind, c.kind);
  }
}

// ------------------------------------------------------------ reordering

TEST(GridDecisions, ReorderInsertionFollowsTheHalfOfTheRowUnderThePointer) {
  // The result is a gap between rows, from 0 above the first to 5 below the last. The upper half
  // of row 2 gives gap 2, the lower half gap 3.
  EXPECT_EQ(reorderInsertion(2, false, 5), 2);
  EXPECT_EQ(reorderInsertion(2, true, 5), 3);
  EXPECT_EQ(reorderInsertion(4, true, 5), 5);
  EXPECT_EQ(reorderInsertion(-1, false, 5), 5);  // below the rows
  EXPECT_EQ(reorderInsertion(9, false, 5), 5);
}

TEST(GridDecisions, ReorderPlanMovesTheDraggedRowsTogetherInTheirOrder) {
  struct Case {
    std::vector<qint64> rows;
    // Gap to drop into, counted while the dragged rows are still in place.
    qint64 insertion;
    // Where the first dragged row ends up once they have been taken out: the gap minus the dragged
    // rows above it. Rows 0 and 2 dropped at gap 5 land at 5 - 2 = 3.
    qint64 newPosition;
    std::vector<qint64> order;  // empty: nothing moves
  };
  // Each order lists old row numbers by new position, so {3, 0, 1, 2, 4} puts the former row 3 on
  // top.
  const Case cases[] = {
      // D of A..E dropped above the first row: D, A, B, C, E.
      {{3}, 0, 0, {3, 0, 1, 2, 4}},
      // Moving row 1 down to land on position 3: A, C, D, B, E.
      {{1}, 4, 3, {0, 2, 3, 1, 4}},
      // Two rows, selected in any order, keep their order in the grid.
      {{4, 1}, 0, 0, {1, 4, 0, 2, 3}},
      {{0, 2}, 5, 3, {1, 3, 4, 0, 2}},
      // Scattered rows dropped between themselves close up there.
      {{0, 2}, 2, 1, {1, 0, 2, 3, 4}},
      // Dropped on their own place, before or after themselves: no move.
      {{2}, 2, -1, {}},
      {{2}, 3, -1, {}},
      {{1, 2}, 1, -1, {}},
      {{3, 4}, 5, -1, {}},
      // Repeats and rows outside the grid are ignored; nothing dragged: none.
      {{3, 3, 9, -1}, 0, 0, {3, 0, 1, 2, 4}},
      {{}, 0, -1, {}},
      {{7}, 0, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rows " << ::testing::PrintToString(c.rows) << " at " << c.insertion);
    const std::optional<ReorderPlan> plan = planReorder(c.rows, c.insertion, 5);
    if (c.order.empty()) {
      EXPECT_FALSE(plan.has_value());
      // There is no plan to look into here, so the checks below must be skipped.
      continue;
    }
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->newPosition, c.newPosition);
    EXPECT_EQ(plan->order, c.order);
  }
}

// ------------------------------------------------------------ drop types

TEST(GridDropTypes, RawTypesOfThisProcessOnly) {
  GridDropTypes types;
  EXPECT_TRUE(types.empty());
  // Type codes have exactly four characters; three or five are refused and nothing is registered.
  EXPECT_FALSE(types.acceptRawData(QStringLiteral("TAB")));
  EXPECT_FALSE(types.acceptRawData(QStringLiteral("TABLE")));
  EXPECT_TRUE(types.acceptRawData(QStringLiteral("FILD")));
  EXPECT_TRUE(types.acceptRawData(QStringLiteral("COLN")));

  // An item with no accepted type at the head of the list must not hide the matching one behind
  // it.
  platform::DragItem first;
  first.set("NBDR", "1");
  platform::DragItem field;
  field.set("FILD", "Title");
  QMimeData ours;
  ours.setData(platform::dragItemsMimeType(), platform::encodeDragItems({first, field}));
  EXPECT_TRUE(types.accepts(ours));

  // Rows of a record list carry no accepted type.
  platform::DragItem rows;
  rows.set("TABL", "Album");
  rows.set("ROID", "7");
  QMimeData records;
  records.setData(platform::dragItemsMimeType(), platform::encodeDragItems({first, rows}));
  EXPECT_FALSE(types.accepts(records));

  // The same list from another process (another token), or cut short.
  QMimeData foreign;
  // Same items, but encoded with a given 16-byte token in place of this process's own.
  foreign.setData(platform::dragItemsMimeType(), platform::encodeDragItems({first, field}, QByteArray(16, '\x5a')));
  EXPECT_FALSE(types.accepts(foreign));
  QMimeData cut;
  // One missing byte at the end is enough to have the whole list refused, although the items
  // before it name an accepted type.
  cut.setData(platform::dragItemsMimeType(), platform::encodeDragItems({first, field}).chopped(1));
  EXPECT_FALSE(types.accepts(cut));

  // Text naming the type is no item list.
  QMimeData text;
  text.setText(QStringLiteral("FILD Title"));
  EXPECT_FALSE(types.accepts(text));
}

TEST(GridDropTypes, FilesByExtensionOrType) {
  GridDropTypes types;
  // Extensions are separated by semicolons, may start with a dot, and match in either case.
  types.acceptFiles(QStringLiteral("image/jpeg"), QStringLiteral("jpg;jpeg"));
  types.acceptFiles(QStringLiteral("application/pdf"), QStringLiteral(".PDF"));
  EXPECT_FALSE(types.empty());
  struct Case {
    const char* path;
    bool accepted;
  };
  const Case cases[] = {
      {"/music/Cover.JPG", true},  {"/music/cover.jpeg", true}, {"/music/Booklet.pdf", true},
      {"/music/cover.jpe", true},  // an image/jpeg name not listed
      {"/music/cover.png", false}, {"/music/notes.txt", false}, {"/music/README", false},
  };
  for (const Case& c : cases) EXPECT_EQ(types.acceptsFile(QString::fromUtf8(c.path)), c.accepted) << c.path;

  QMimeData some;
  // One acceptable file is enough, even when it is not the first in the list.
  some.setUrls({QUrl::fromLocalFile(QStringLiteral("/music/notes.txt")),
                QUrl::fromLocalFile(QStringLiteral("/music/Cover.jpg"))});
  EXPECT_TRUE(types.accepts(some));
  QMimeData remote;
  // The name would match, but the URL is not a local file.
  remote.setUrls({QUrl(QStringLiteral("https://example.org/Cover.jpg"))});
  EXPECT_FALSE(types.accepts(remote));
  QMimeData none;
  none.setUrls({QUrl::fromLocalFile(QStringLiteral("/music/notes.txt"))});
  EXPECT_FALSE(types.accepts(none));
}

// ------------------------------------------------------------ refills

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }
}  // namespace

TEST(GridModelRefill, OverwritesInOrderAppendsPastTheEndAndCutsOffTheRest) {
  GridModel model;
  model.setColumns(2);
  for (const char* name : {"a", "b", "c"}) model.appendRow(QStringList{s(name), s("1")});
  // The tag and the bold mark are set only so that the refills below can be seen to drop them.
  model.setRowTag(0, s("NULL"));
  model.editProps(1, 0).bold = true;
  // The spies are created after the set-up, so the first three rows are not counted.
  QSignalSpy changed(&model, &GridModel::dataChanged);
  QSignalSpy inserted(&model, &GridModel::rowsInserted);
  QSignalSpy removed(&model, &GridModel::rowsRemoved);
  const quint64 before = model.rowChanges();

  QStringList texts{s("x")};
  model.refillRow(0, texts);  // short: padded to the columns, tag dropped
  EXPECT_EQ(model.rowTexts(0), QStringList({s("x"), QString()}));
  EXPECT_FALSE(model.rowTag(0).isValid());
  EXPECT_EQ(texts.size(), 1);  // the room stays for the next row
  // Filled anew before each call, since only the size of the list is checked after a refill, not
  // its content.
  texts = QStringList{s("y"), s("9"), s("extra")};
  model.refillRow(1, texts);  // wide: nothing lost, properties dropped
  EXPECT_EQ(model.rowTexts(1), QStringList({s("y"), s("9"), s("extra")}));
  EXPECT_FALSE(model.props(1, 0).bold);
  // One change signal for each of the two overwritten rows.
  EXPECT_EQ(changed.count(), 2);
  texts = QStringList{s("z"), s("2")};
  // Row 7 of a three-row model leaves no gap: the new row becomes row 3.
  model.refillRow(7, texts);  // past the end: appended
  EXPECT_EQ(model.rows(), 4);
  EXPECT_EQ(model.rowTexts(3), QStringList({s("z"), s("2")}));
  EXPECT_EQ(model.lastAdded(), 3);
  EXPECT_EQ(inserted.count(), 1);

  // Keeps rows 0 and 1 of four. The last added row was 3 and no longer exists, so lastAdded() has
  // to move back to 1.
  model.truncateRows(2);
  EXPECT_EQ(model.rows(), 2);
  EXPECT_EQ(model.lastAdded(), 1);
  ASSERT_EQ(removed.count(), 1);
  // Arguments 1 and 2 of rowsRemoved are the first and last row removed; argument 0 is the parent
  // index. Rows 2 and 3 go in a single signal.
  EXPECT_EQ(removed.at(0).at(1).toInt(), 2);
  EXPECT_EQ(removed.at(0).at(2).toInt(), 3);
  model.truncateRows(5);  // nothing past the end to drop
  EXPECT_EQ(removed.count(), 1);
  EXPECT_GT(model.rowChanges(), before);
}

TEST(GridModelRefill, ABatchReportsOneResetAndNoRowSignals) {
  GridModel model;
  model.setColumns(1);
  for (const char* name : {"a", "b", "c"}) model.appendRow(QStringList{s(name)});
  QSignalSpy changed(&model, &GridModel::dataChanged);
  QSignalSpy inserted(&model, &GridModel::rowsInserted);
  QSignalSpy removed(&model, &GridModel::rowsRemoved);
  QSignalSpy reset(&model, &GridModel::modelReset);
  {
    // The inner block ends the batch before the checks. The refill and the cut would otherwise
    // send a change and a removal signal, as in the test above; here one reset stands for both.
    const GridModel::BatchScope batch(model);
    QStringList texts{s("only")};
    model.refillRow(0, texts);
    model.truncateRows(1);
  }
  EXPECT_EQ(model.rows(), 1);
  EXPECT_EQ(model.text(0, 0), s("only"));
  EXPECT_EQ(reset.count(), 1);
  // The three counts cannot be negative, so a sum of 0 means that none of these signals was sent.
  EXPECT_EQ(changed.count() + inserted.count() + removed.count(), 0);
}
