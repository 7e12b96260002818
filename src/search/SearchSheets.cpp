// The find and sort dialogs' shared parts (see SearchSheets.h).
#include "search/SearchSheets.h"

#include "appbase/Alerts.h"
#include "appbase/WindowPlacement.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "list/ListNaming.h"
#include "list/ListReading.h"

#include <QDialog>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace qrxsearch {

// Holds what the find and sort dialogs share: modal display over a window, the default button, the
// rows grid's settings, row removal, and saving and opening model files. Saving takes a chosen
// path through writeModelFile and replaceFile; opening takes one through readModelFileAt and a
// chain of refusals, each with its own alert, before the rows are returned. No state is kept here
// between calls.
void runAsSheet(QDialog& dialog, QWidget* window) {
  WindowPlacement::placeOver(dialog, window);
  dialog.exec();
}

void makeDefaultButton(QDialog& dialog, QPushButton* ok) {
  // Push buttons in a QDialog are auto-default from the start, so a focused one would take Return
  // away from ok.
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) button->setAutoDefault(false);
  ok->setDefault(true);
}

void setUpRowsGrid(CommonListBox& grid, const QString& columnWidths, CommonListBoxOwner* owner) {
  grid.setColumnWidths(columnWidths);
  grid.setDefaultRowHeight(22);
  grid.setSelectionType(GridCodes::SelectionSingle);
  grid.setEnableDragReorder(true);
  grid.setScrollBarHorizontal(false);
  grid.mEditableColumns.clear();
  grid.mCanSortByHeaderClick = false;
  grid.mCommonListboxHandleDelete = true;
  grid.mCanDeleteLines = false;
  grid.mReturnKeyAction = 0;
  grid.mReturnKeyKeepColumn = true;
  grid.showContentOfCellInHelptag = true;
  grid.showContentOfHeaderInHelptag = false;
  grid.mHasAlternateRowBackColor = false;
  grid.mHasGreyRows = false;
  grid.mCanPasteMultipleRowColumns = false;
  grid.mSelectOneCell = false;
  grid.setOwner(owner);
}

void removeSelectedRow(CommonListBox& grid) {
  const qint64 row = grid.ListIndex();
  if (row < 0) return;
  grid.RemoveRow(row);
  // The row below moves up into the freed index and becomes the selection. Of three rows, removing
  // row 1 selects the former row 2; removing row 2 leaves two rows, so the selection is cleared
  // with -1.
  grid.setListIndex(row < grid.RowCount() ? row : -1);
}

void setButtonPicture(QToolButton* button, const NamedPictures::Picture& picture) {
  if (picture) button->setIcon(QPixmap::fromImage(*picture));
}

void saveModelFileAsked(QWidget* parent, const QString& suggestedName, const ModelFile& file,
                        const ModelFileTexts& texts) {
  platform::FileRequest request;
  request.parent = parent;
  request.suggestedName = suggestedName;
  const QString path = platform::dialogs().saveFile(request);
  if (path.isEmpty()) return;
  const QString failure = replaceFile(path, writeModelFile(file));
  if (!failure.isEmpty()) Utilitaires::Alerte(texts.couldNotBeSaved, path + QStringLiteral(": ") + failure, false);
}

std::optional<ModelFile> openModelFileAsked(QWidget* parent, const CCQRXList& list, int cellsPerRow,
                                            const ModelFileTexts& texts, bool listsTableOnly) {
  platform::FileRequest request;
  request.parent = parent;
  const QString path = platform::dialogs().openFile(request);
  if (path.isEmpty()) return std::nullopt;
  ModelFileReading reading = readModelFileAt(path, cellsPerRow);
  if (reading.status == ModelFileStatus::NotText) {
    Utilitaires::Alerte(texts.cannotBeReadAsText, path, false);
    return std::nullopt;
  }
  // Told before its first line is taken for a table name.
  if (reading.status == ModelFileStatus::NotAModel) {
    Utilitaires::Alerte(texts.notAModel, path, false);
    return std::nullopt;
  }
  // Line 1 is the list's table text: its first word is the table.
  const QString table = ListNaming::modelName(ListNaming::word(reading.file.table, 1));
  const bool othersTable = listsTableOnly && table.compare(list.modelTableName(), Qt::CaseInsensitive) != 0;
  // The null test must come before GetTable is called on the database. A file with too many rows
  // is still judged by its table first, since readModelFile fills the table before it checks the
  // count.
  if (list.mDatabase == nullptr || table.isEmpty() || list.mDatabase->GetTable(table) == nullptr || othersTable) {
    Utilitaires::Alerte(texts.tableDoesNotExist, texts.madeForTheTable + reading.file.table, false);
    return std::nullopt;
  }
  if (reading.status == ModelFileStatus::TooManyRows) {
    Utilitaires::Alerte(texts.tooManyRows, path, false);
    return std::nullopt;
  }
  // Only status Read gets this far, so the rows are complete.
  return std::move(reading.file);
}

std::vector<platform::MenuItem> readableFieldItems(std::vector<platform::MenuItem> items, const CCQRXList& list) {
  const ListReading& reading = list.columnReading();
  if (reading.readsEverything()) return items;
  std::vector<platform::MenuItem> kept;
  for (platform::MenuItem& item : items) {
    if (!item.children.empty()) {
      // A submenu is filtered by the same rules at every depth, and one left without items is
      // dropped.
      item.children = readableFieldItems(std::move(item.children), list);
      if (item.children.empty()) continue;
    } else if (const qsizetype point = item.name.indexOf(u'.'); point > 0) {
      // The name is cut at its first point: "mediatype.name" asks for table "mediatype" and field
      // "name". An item without a point, or starting with one, is kept unasked.
      if (!reading.canReadField(item.name.left(point), item.name.mid(point + 1))) continue;
    }
    kept.push_back(std::move(item));
  }
  return kept;
}

}  // namespace qrxsearch
