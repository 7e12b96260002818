// The mapping grid of the import window: its clicks, menus, painting and
// contextual copies, the Plus and Minus rows, the automatic fill and the
// "Create Dest. from First Line" note. The rules are in ImportMapping;
// this file reads the grid, shows the menus at the mouse through the
// platform's popup menus and writes the answers back.
#include "import/WindowImportTabuledText.h"

#include "app/QRXApplication.h"
#include "appbase/Alerts.h"
#include "grid/CommonListBox.h"
#include "grid/GridTypes.h"
#include "import/ImportMapping.h"
#include "platform/Services.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QToolButton>

namespace {

// Turns the grid's owner events into changes of the mapping rows. Column 0 holds the source,
// column 1 the destination and column 2 the option; rows below mNumberOfSourceFields stand for the
// file's columns and calculated rows follow them. A click first records its position, then edits
// the source cell or shows a menu whose answer goes through applyMenuChoice and back into the
// cell. Many tests here compare a row with mNumberOfSourceFields, so new rows must go at the end
// and source rows must stay in place.
constexpr QRgb kSourceCellGrey = 0xE3E3E3;

// Without an application object the list is empty, and the options menu is then built with no
// registered options.
std::vector<QRXImportOptionPtr> registeredOptions() {
  QRXApplication* application = QRXApp();
  return application ? application->mImportOptions : std::vector<QRXImportOptionPtr>();
}

}  // namespace

// ------------------------------------------------------------ owner events

bool WindowImportTabuledText::CellClick(CommonListBox& grid, qint64 row, qint64 column, qint64 x, qint64 y) {
  // The grid is recognised by its address. For another grid the && stops before the handler runs
  // and the answer is false; the other owner events below follow the same pattern.
  return &grid == ListMappings() && ListMappings_CellClick(row, column, x, y);
}

void WindowImportTabuledText::Change(CommonListBox& grid) {
  if (&grid == ListMappings()) ListMappings_Change();
}

bool WindowImportTabuledText::CellBackgroundPaint(CommonListBox& grid, GridGraphics& g, qint64 row, qint64 column) {
  return &grid == ListMappings() && ListMappings_CellBackgroundPaint(g, row, column);
}

bool WindowImportTabuledText::ConstructContextualMenu(CommonListBox& grid, std::vector<platform::MenuItem>& base,
                                                      qint64 x, qint64 y) {
  return &grid == ListMappings() && ListMappings_ConstructContextualMenu(base, x, y);
}

bool WindowImportTabuledText::ContextualMenuAction(CommonListBox& grid, const platform::MenuItem& item) {
  return &grid == ListMappings() && ListMappings_ContextualMenuAction(item);
}

// ------------------------------------------------------------ clicks

bool WindowImportTabuledText::IsLastClickEditableField() const {
  // The answer rests on the last clicked row as well as on the selection, so mLastRowClick must be
  // up to date before this is called.
  return qrximport::isLastClickEditableField(mLastRowClick, mNumberOfSourceFields, ListMappings()->ListIndex());
}

bool WindowImportTabuledText::ListMappings_CellClick(qint64 row, qint64 column, qint64, qint64) {
  // Stored before any return, even when the click merely selects the row, because
  // IsLastClickEditableField reads mLastRowClick further down and in ListMappings_Change.
  mLastRowClick = row;
  mLastColumnClick = column;
  CommonListBox* grid = ListMappings();
  // A menu or the editor opens only in the row already selected; the first
  // click selects it.
  if (row != grid->ListIndex()) return false;
  if (column == 0) {
    if (!IsLastClickEditableField()) return false;
    // The cell type is set at the moment of the click, just before the editor opens on that cell.
    grid->setCellType(row, 0, GridCodes::TypeEditable);
    grid->EditCell(row, 0);
    return true;
  }
  // The list stays empty for a column other than 1 and 2, and the click then ends with no menu.
  // The options menu depends on the destination already in column 1 of the row.
  std::vector<platform::MenuItem> items;
  if (column == 1)
    items = qrximport::destinationMenu(mDatabase, mDestinationTable);
  else if (column == 2)
    items = qrximport::optionsMenu(mDatabase, grid->Cell(row, 1), registeredOptions());
  if (items.empty()) return true;
  const std::optional<platform::MenuItem> chosen = platform::popupMenus().choose(items, QCursor::pos(), this);
  if (!chosen) return true;
  // Option is read as the entry is chosen, not as the cell was clicked.
  const bool optionDown = platform::keys().optionDown();
  // Text, cell tag, row tag and help tag travel together through applyMenuChoice and are all
  // written back. The row tag belongs to the whole row, so a choice in column 2 starts from the
  // one that column 1 left there.
  qrximport::MappingCell cell{grid->Cell(row, column), grid->CellTag(row, column), grid->RowTag(row),
                              grid->CellHelpTag(row, column)};
  cell = qrximport::applyMenuChoice(cell, *chosen, column, optionDown);
  grid->setCell(row, column, cell.text);
  grid->setCellTag(row, column, cell.cellTag);
  grid->setRowTag(row, cell.rowTag);
  grid->setCellHelpTag(row, column, cell.helpTag);
  return true;
}

// Minus follows the same test that opens the source cell for editing, and is worked out again at
// each change of the grid.
void WindowImportTabuledText::ListMappings_Change() { MoinsBtn()->setEnabled(IsLastClickEditableField()); }

bool WindowImportTabuledText::ListMappings_CellBackgroundPaint(GridGraphics& g, qint64 row, qint64 column) {
  // With 4 source fields, rows 0 to 3 get the grey first cell and row 4, a calculated one, does
  // not.
  if (column == 0 && row < mNumberOfSourceFields) g.g.fillRect(0, 0, g.Width, g.Height, QColor(kSourceCellGrey));
  return false;
}

// ------------------------------------------------------------ contextual copies

bool WindowImportTabuledText::ListMappings_ConstructContextualMenu(std::vector<platform::MenuItem>& base, qint64,
                                                                   qint64) {
  // The entries carry no tag: ListMappings_ContextualMenuAction knows them by their text, so both
  // methods must use the same two constants.
  for (const QString& text : {kCopySourceColumnsText(), kCopySourceColumnsTextCommas()}) {
    platform::MenuItem item;
    item.text = text;
    base.push_back(item);
  }
  return false;
}

bool WindowImportTabuledText::ListMappings_ContextualMenuAction(const platform::MenuItem& item) {
  // The separator is settled first, and an entry with another text returns before the clipboard is
  // touched.
  QChar separator;
  if (item.text == kCopySourceColumnsText())
    separator = QLatin1Char('\t');
  else if (item.text == kCopySourceColumnsTextCommas())
    separator = QLatin1Char(',');
  else
    return false;
  const CommonListBox* grid = ListMappings();
  QStringList texts;
  // Calculated rows are copied too, and an empty source cell keeps its place: "A", "" and "B" give
  // "A,,B" with commas.
  for (qint64 row = 0; row < grid->RowCount(); ++row) texts << grid->Cell(row, 0);
  QGuiApplication::clipboard()->setText(texts.join(separator));
  return false;
}

// ------------------------------------------------------------ buttons

qint64 WindowImportTabuledText::AddMappingRow() {
  CommonListBox* grid = ListMappings();
  // The row is appended, which keeps the source rows at the top. It is returned without being
  // selected: PlusBtn_Action selects it, while ApplyMappingPlan fills it and leaves the selection
  // alone.
  grid->AddRow(QStringList{QString(), QString(), QString()});
  const qint64 row = grid->RowCount() - 1;
  for (qint64 column = 0; column < 3; ++column) {
    grid->setCellBorderBottom(row, column, GridCodes::BorderThinDotted);
    grid->setCellBorderRight(row, column, GridCodes::BorderThinDotted);
  }
  return row;
}

void WindowImportTabuledText::PlusBtn_Action() { ListMappings()->setListIndex(AddMappingRow()); }

void WindowImportTabuledText::MoinsBtn_Action() {
  CommonListBox* grid = ListMappings();
  const qint64 selected = grid->ListIndex();
  // Source rows are the file's columns: only calculated rows go.
  if (selected < 0 || selected < mNumberOfSourceFields) return;
  grid->RemoveRow(selected);
  // The next row has moved up to the freed index and becomes the selection. Of 5 rows, removing
  // index 3 selects index 3 again; removing index 4 leaves 4 rows, so nothing is selected.
  grid->setListIndex(selected < grid->RowCount() ? selected : -1);
}

void WindowImportTabuledText::BtnFillAuto_Action() {
  if (!mDatabase) return;
  CommonListBox* grid = ListMappings();
  // autoFillDestination receives the present destination along with the source text, and its
  // answer is written back for each row, calculated rows included.
  for (qint64 row = 0; row < grid->RowCount(); ++row)
    grid->setCell(
        row, 1, qrximport::autoFillDestination(*mDatabase, mDestinationTable, grid->Cell(row, 0), grid->Cell(row, 1)));
}

void WindowImportTabuledText::BtnFirstLineIsColumnName_Action() { Utilitaires::NotYet(QString()); }
