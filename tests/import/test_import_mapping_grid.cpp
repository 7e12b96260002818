// The mapping grid of an import window explored from a file, driven
// offscreen through real clicks: menus only in the selected row, in-place
// editing of calculated rows, dismissed menus, Plus and Minus with the
// enabling of Minus, the grey of the source cells, the automatic fill, the
// contextual copies and the "not yet" note.
#include "test_import_mapping_fixture.h"

#include "grid/GridTypes.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QTest>
#include <QToolButton>

namespace {

using namespace importtest;

// Runs the mapping list of an import window on each engine, with mouse clicks at cell positions
// and the buttons' own click(). open() builds the window over a two-column file, which gives
// source rows 0 and 1; rows from Plus start at 2. A test queues its menu answers in
// menus().choices, acts, then reads the cells, their tags and menus().shown. grid() and click() go
// through the window, so open() must come first.
class MappingGrid : public MappingFixture {
protected:
  // The window goes before the base fixture takes down the database it was given. The QPointer is
  // null when no test body ran open(), as after a skipped SetUp.
  void TearDown() override {
    if (window) delete window.data();
    MappingFixture::TearDown();
  }

  // A window on the tracks over a file of two columns whose first record
  // is its heading.
  WindowImportTabuledText& open(bool showFirstLineButton = false) {
    // The window has no parent, so TearDown deletes it. The database, table and file are set
    // before the encoding search and the load that work from them.
    window = new WindowImportTabuledText;
    window->Constructor(showFirstLineButton);
    window->mDatabase = db;
    window->mDestinationTable = q("track");
    window->inputFile = importFile(q("tracks.txt"), q("Name\tAlbumId\rSo What\t1\r"));
    window->SearchInputEncodings();
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function returns a
    // reference.
    EXPECT_TRUE(window->InputFileToSourceDB());
    window->show();
    QApplication::setActiveWindow(window);
    EXPECT_EQ(window->mNumberOfSourceFields, 2);
    return *window;
  }

  CommonListBox& grid() { return *window->ListMappings(); }

  void click(qint64 row, qint64 column) {
    // Far enough apart never to make a double click.
    qrxtest::doubles().clock->advanceMs(2000);
    // cellRect answers in the grid's coordinates, but the mouse event goes to the viewport, so the
    // point has to be mapped.
    const QPoint at = grid().viewport()->mapFrom(&grid(), grid().cellRect(row, column).center());
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }

  qrxtest::ScriptedPopupMenus& menus() { return *qrxtest::doubles().popupMenus; }

  QPointer<WindowImportTabuledText> window;
};

TEST_P(MappingGrid, AClickSelectsTheRowAndTheNextOneOpensTheDestinationMenu) {
  open();
  menus().choices = {q("track.name")};
  click(0, 1);
  EXPECT_EQ(grid().ListIndex(), 0);
  EXPECT_TRUE(menus().shown.empty());
  click(0, 1);
  ASSERT_EQ(menus().shown.size(), 1u);
  // An entry reads as the name followed by its type in brackets; the cell gets the bare name, and
  // the type goes to the cell's help tag.
  EXPECT_EQ(texts(menus().shown[0]).first(), typed("track.trackid"));
  EXPECT_EQ(grid().Cell(0, 1), q("track.name"));
  EXPECT_EQ(grid().CellHelpTag(0, 1), field("track.name")->FieldStringType(0));
  EXPECT_EQ(qrximport::taggedField(grid().RowTag(0)), field("track.name"));
  EXPECT_EQ(window->mLastRowClick, 0);
  EXPECT_EQ(window->mLastColumnClick, 1);
}

TEST_P(MappingGrid, OptionsComeFromTheRowsDestinationAndARegisteredOptionTagsTheCell) {
  open();
  app->AddImportOption(std::make_shared<TableOption>(q("track"), q("Trimmed"), q("TRIM")));
  // Only the cell's text is set here, with no menu choice: that is enough for TableOption to be
  // offered, since the part before the dot is "track".
  grid().setCell(1, 1, q("track.recorded"));
  menus().choices = {q(""), q("Trimmed"), q("Key Field")};
  // The first of the four clicks only selects row 1. The other three each open a menu and take one
  // queued choice: the empty one, "Trimmed", then "Key Field".
  click(1, 2);
  click(1, 2);  // dismissed: nothing changes
  EXPECT_EQ(grid().Cell(1, 2), q(""));
  EXPECT_EQ(texts(menus().shown[0]).first(), q("Only in Date part or destination field"));
  click(1, 2);
  EXPECT_EQ(grid().Cell(1, 2), q("Trimmed"));
  EXPECT_EQ(grid().CellTag(1, 2), QVariant(q("TRIM")));
  // Option is read when the entry is chosen: appended, the tag kept.
  qrxtest::doubles().keys->held = platform::Option;
  click(1, 2);
  EXPECT_EQ(grid().Cell(1, 2), q("Trimmed,Key Field"));
  EXPECT_EQ(grid().CellTag(1, 2), QVariant(q("TRIM")));
}

TEST_P(MappingGrid, ColumnZeroIsEditedOnlyInACalculatedRow) {
  open();
  click(1, 0);
  click(1, 0);
  EXPECT_FALSE(grid().isEditingCell());
  EXPECT_TRUE(menus().shown.empty());

  // Plus selects the row it adds, so a single click on (2, 0) below already starts the editing,
  // where a source row refused it after two.
  window->PlusBtn()->click();
  EXPECT_EQ(grid().RowCount(), 3);
  EXPECT_EQ(grid().ListIndex(), 2);
  EXPECT_EQ(window->mLastRowClick, 1);  // Plus is no click
  click(2, 0);
  EXPECT_TRUE(grid().isEditingCell());
  EXPECT_EQ(grid().CellType(2, 0), GridCodes::TypeEditable);
  EXPECT_TRUE(menus().shown.empty());
}

TEST_P(MappingGrid, PlusAppendsBorderedRowsMinusRemovesOnlyCalculatedOnes) {
  open();
  window->PlusBtn()->click();
  window->PlusBtn()->click();
  window->PlusBtn()->click();
  ASSERT_EQ(grid().RowCount(), 5);
  for (qint64 column = 0; column < 3; ++column) {
    EXPECT_EQ(grid().CellBorderBottom(4, column), GridCodes::BorderThinDotted);
    EXPECT_EQ(grid().CellBorderRight(4, column), GridCodes::BorderThinDotted);
  }
  // Minus follows the last click.
  click(0, 2);
  EXPECT_FALSE(window->MoinsBtn()->isEnabled());
  // Calling the handler directly gets past the disabled button, so this checks the handler's own
  // refusal.
  window->MoinsBtn_Action();  // a source row is never removed
  EXPECT_EQ(grid().RowCount(), 5);
  click(3, 2);
  EXPECT_TRUE(window->MoinsBtn()->isEnabled());
  // Marks row 4 to follow it: Minus removes row 3, the marked row moves up to index 3 and the
  // selection stays at 3. The next Minus removes that row too, and nothing is left at index 3 to
  // select.
  grid().setCell(4, 0, q("last"));
  window->MoinsBtn()->click();
  EXPECT_EQ(grid().RowCount(), 4);
  EXPECT_EQ(grid().ListIndex(), 3);
  EXPECT_EQ(grid().Cell(3, 0), q("last"));
  window->MoinsBtn()->click();  // the last row: no row is left selected
  EXPECT_EQ(grid().RowCount(), 3);
  EXPECT_EQ(grid().ListIndex(), -1);
  EXPECT_FALSE(window->MoinsBtn()->isEnabled());
  window->MoinsBtn_Action();  // without a selected row nothing happens
  EXPECT_EQ(grid().RowCount(), 3);
}

TEST_P(MappingGrid, OnlyTheSourceCellsOfSourceRowsAreGrey) {
  open();
  window->PlusBtn()->click();
  // Plus left its row selected; without this the sampled colours would include a selected row.
  grid().setListIndex(-1);
  grid().viewport()->update();
  QApplication::processEvents();
  const QImage image = grid().grab().toImage();
  const auto colourAt = [&](qint64 row, qint64 column) {
    // QColor::rgb() fills the alpha byte with 0xFF; the mask removes it so that only the colour is
    // compared.
    return image.pixelColor(grid().cellRect(row, column).center() + QPoint(30, 0)).rgb() & 0xFFFFFF;
  };
  EXPECT_EQ(colourAt(0, 0), 0xE3E3E3u);
  EXPECT_EQ(colourAt(1, 0), 0xE3E3E3u);
  EXPECT_NE(colourAt(0, 1), 0xE3E3E3u);
  EXPECT_NE(colourAt(2, 0), 0xE3E3E3u);
}

TEST_P(MappingGrid, TheAutomaticFillCoversCalculatedRowsAndKeepsWhatDoesNotMatch) {
  open();
  window->PlusBtn()->click();
  window->PlusBtn()->click();
  // No field is called "Millisecondes", so row 2 must keep the destination set by hand, while
  // "UnitPrice" finds unitprice despite its capitals.
  grid().setCell(2, 0, q("Millisecondes"));
  grid().setCell(2, 1, q("track.milliseconds"));
  grid().setCell(3, 0, q("UnitPrice"));
  grid().setCell(1, 2, q("Key Field"));
  window->BtnFillAuto()->click();
  EXPECT_EQ(grid().Cell(0, 1), q("track.name"));
  EXPECT_EQ(grid().Cell(1, 1), q("track.albumid"));
  EXPECT_EQ(grid().Cell(2, 1), q("track.milliseconds"));
  EXPECT_EQ(grid().Cell(3, 1), q("track.unitprice"));
  EXPECT_EQ(grid().Cell(1, 2), q("Key Field"));
}

TEST_P(MappingGrid, TheContextualMenuCopiesTheSourceTexts) {
  open();
  window->PlusBtn()->click();  // an empty calculated row
  // The clipboard is filled with "before" each time, so a copy that writes nothing cannot pass,
  // even in the last case, where an empty grid must give an empty text.
  const auto copy = [&](const QString& entry) {
    QGuiApplication::clipboard()->setText(q("before"));
    menus().choices = {entry};
    const QPoint at = grid().cellRect(0, 1).center();
    EXPECT_TRUE(grid().handleContextualMenu(at.x(), at.y(), grid().mapToGlobal(at)));
    return QGuiApplication::clipboard()->text();
  };
  // Three rows need two separators: the closing Tab stands before the empty text of the calculated
  // row and does not end the list.
  EXPECT_EQ(copy(q("Copy source columns text separated with tab")), q("Name\tAlbumId\t"));
  EXPECT_EQ(texts(menus().shown.back()), (QStringList{q("Copy source columns text separated with tab"),
                                                      q("Copy source columns text separated with commas")}));
  EXPECT_EQ(copy(q("Copy source columns text separated with commas")), q("Name,AlbumId,"));
  grid().DeleteAllRows();
  EXPECT_EQ(copy(q("Copy source columns text separated with commas")), q(""));
}

TEST_P(MappingGrid, CreateDestFromFirstLineIsNotYetThere) {
  open(true);
  window->BtnFirstLineIsColumnName()->click();
  EXPECT_TRUE(dialogs().shownTexts().join(q("|")).contains(q("This function is not yet implemented.")));
  EXPECT_EQ(grid().Cell(0, 1), q(""));
  EXPECT_EQ(grid().RowCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, MappingGrid, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
