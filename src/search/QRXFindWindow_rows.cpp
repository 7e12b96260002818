// The find dialog's criterion rows: the buttons that add and remove them,
// the menus that fill their connector, field and test cells, the value
// popup of an extension row and the grid's contextual menu.
//
// A row is four texts and a row tag, the QRXField or QRXSearchExtension
// its field cell was chosen as (SearchComposition.h reads both). The
// field menu sets the cell and the tag together; the connector and test
// menus only write their caption. Every menu is data shown at the mouse
// through the popup seam.
#include "search/QRXFindWindow.h"

#include "appbase/NamedPictures.h"
#include "grid/CommonListBox.h"
#include "records/LinkedFieldMenus.h"
#include "search/SearchComposition.h"
#include "search/SearchSheets.h"

#include <QCursor>
#include <QToolButton>

namespace {

platform::MenuItem captionItem(const QString& caption) {
  platform::MenuItem item;
  item.text = caption;
  return item;
}

std::vector<platform::MenuItem> captionItems(const QStringList& captions) {
  std::vector<platform::MenuItem> items;
  for (const QString& caption : captions) items.push_back(captionItem(caption));
  return items;
}

}  // namespace

// ------------------------------------------------------------ the grid

void QRXFindWindow::ListboxAdvancedSearch_Open() {
  ListboxAdvancedSearch()->setColumnType(3, GridCodes::TypeEditable);
  ListboxAdvancedSearch_Change();
}

void QRXFindWindow::ListboxAdvancedSearch_Change() {
  MoinsBtn()->setEnabled(ListboxAdvancedSearch()->ListIndex() >= 0);
}

// A press on a value cell is the grid's (it selects the row, or starts
// dragging it); its release on the same cell opens the cell's editor at
// once (eventFilter), where the grid alone would wait for a second, slow
// click on a selected row. A click on another cell of the selected row
// opens the menu of its column; any other click is the grid's.
bool QRXFindWindow::ListboxAdvancedSearch_CellClick(qint64 row, qint64 column, qint64, qint64) {
  CommonListBox* grid = ListboxAdvancedSearch();
  mValueCellPressed = column == 3 ? row : -1;
  if (row != grid->ListIndex() || column == 3) return false;
  std::vector<platform::MenuItem> items;
  if (column == 0 && row > 0)
    items = connectorMenu();
  else if (column == 1)
    items = fieldMenu();
  else if (column == 2)
    items = testMenu(row);
  if (const std::optional<platform::MenuItem> chosen = popUp(items, QCursor::pos()))
    applyMenuChoice(row, column, *chosen);
  return true;
}

std::optional<ChoiceDictionary> QRXFindWindow::ListboxAdvancedSearch_ValuesForPopupMenu(qint64 row, qint64 column) {
  CommonListBox* grid = ListboxAdvancedSearch();
  if (row < 0 || row >= grid->RowCount()) return std::nullopt;
  const QRXSearchExtensionPtr extension = qrxsearch::searchRow(*grid, row).tagExtension;
  if (!extension) return std::nullopt;
  const std::optional<QStringList> values = extension->GetPossibleValuesForSearch(grid->Cell(row, column));
  if (!values) return std::nullopt;
  ChoiceDictionary dictionary;
  for (qsizetype i = 0; i < values->size(); ++i) dictionary.insert(qint64(i), values->at(i));
  return dictionary;
}

bool QRXFindWindow::ListboxAdvancedSearch_ConstructContextualMenu(std::vector<platform::MenuItem>& base, qint64,
                                                                  qint64) {
  if (ListboxAdvancedSearch()->RowCount() > 0) base.push_back(captionItem(kClearTheList()));
  return false;
}

bool QRXFindWindow::ListboxAdvancedSearch_ContextualMenuAction(const platform::MenuItem& item) {
  if (item.text.compare(kClearTheList(), Qt::CaseInsensitive) == 0) {
    ListboxAdvancedSearch()->DeleteAllRows();
    ListboxAdvancedSearch_Change();
  }
  return false;
}

// ------------------------------------------------------------ the buttons

void QRXFindWindow::PlusBtn_Open() { qrxsearch::setButtonPicture(PlusBtn(), NamedPictures::plus()); }
void QRXFindWindow::MoinsBtn_Open() { qrxsearch::setButtonPicture(MoinsBtn(), NamedPictures::moins()); }

// A new row copies nothing: its field, test and value are chosen anew. Its
// dotted bottom border tells it from a restored row.
void QRXFindWindow::PlusBtn_Action() {
  CommonListBox* grid = ListboxAdvancedSearch();
  grid->AddRow({QString(), QString(), QString(), QString()});
  const qint64 row = grid->RowCount() - 1;
  grid->setListIndex(row);
  if (row > 0) grid->setCell(row, 0, kEt());
  for (qint64 column = 0; column < 4; ++column) grid->setCellBorderBottom(row, column, GridCodes::BorderThinDotted);
  ListboxAdvancedSearch_Change();
}

// The rows below move up and keep their cells and tags, connector
// included: the composition ignores the connector of the first row.
void QRXFindWindow::MoinsBtn_Action() {
  qrxsearch::removeSelectedRow(*committedGrid());
  ListboxAdvancedSearch_Change();
}

// ------------------------------------------------------------ the menus

std::vector<platform::MenuItem> QRXFindWindow::connectorMenu() const { return captionItems({kEt(), kOu(), kSauf()}); }

std::vector<platform::MenuItem> QRXFindWindow::testMenu(qint64 row) const {
  const qrxsearch::SearchRow tagged = qrxsearch::searchRow(*ListboxAdvancedSearch(), row);
  if (tagged.tagExtension) return captionItems(tagged.tagExtension->GetPossibleTestForSearch().value_or(QStringList()));
  if (!tagged.tagField) return {};
  if (tagged.tagField->IsaBoolean()) return captionItems({kEstVrai(), kEstFaux(), kEstVide(), kEstNonVide()});
  return captionItems({kEstEgalA(), kEstDifférentDe(), kEstSupérieurÀ(), kEstInférieurÀ(), kContient(),
                       kNeContientPas(), kCommencePar(), kFinitPar(), kEstVide(), kEstNonVide()});
}

// The fields of the list's table and, one link further at each level, of
// the tables they point to; then the application's extensions for the
// list's table. A field item is named by its "table.field"; an extension
// item carries the extension.
const std::vector<platform::MenuItem>& QRXFindWindow::fieldMenu() {
  static const std::vector<platform::MenuItem> kNone;
  if (mFieldMenu) return *mFieldMenu;
  const CCQRXList* list = mParentCCQRXList;
  if (list == nullptr) return kNone;
  std::vector<platform::MenuItem> items = qrxsearch::readableFieldItems(
      QRXDatabaseModule::ExtractLinkedFieldsForMenuItem(list->mDatabase, list->modelTableName(), -1, false)
          .toMenuItem()
          .children,
      *list);
  const std::vector<QRXSearchExtensionPtr> extensions = extensionsFor(list->mTableName);
  if (!extensions.empty()) items.push_back(captionItem(QStringLiteral("-")));
  for (const QRXSearchExtensionPtr& extension : extensions) {
    platform::MenuItem item = captionItem(extension->mDisplayName);
    item.tag = qrxsearch::rowTag(extension);
    items.push_back(item);
  }
  mFieldMenu = std::move(items);
  return *mFieldMenu;
}

void QRXFindWindow::applyMenuChoice(qint64 row, qint64 column, const platform::MenuItem& chosen) {
  CommonListBox* grid = ListboxAdvancedSearch();
  if (chosen.tag.metaType() == QMetaType::fromType<QRXSearchExtensionPtr>()) {
    const QRXSearchExtensionPtr extension = chosen.tag.value<QRXSearchExtensionPtr>();
    grid->setRowTag(row, chosen.tag);
    grid->setCell(row, column, extension->mDisplayName);
    const std::optional<QStringList> tests = extension->GetPossibleTestForSearch();
    if (column == 1 && tests && tests->size() == 1) grid->setCell(row, 2, tests->first());
    return;
  }
  if (column == 1) {
    // A field item: its "table.field" resolved in the list's database.
    const QRXDatabasePtr database = rowsDatabase();
    const std::shared_ptr<QRXField> field = database ? database->GetField(chosen.name) : nullptr;
    if (field == nullptr) return;
    grid->setRowTag(row, qrxsearch::rowTag(field));
    grid->setCell(row, column, field->TableFieldName());
    return;
  }
  grid->setCell(row, column, chosen.text);
}

std::optional<platform::MenuItem> QRXFindWindow::popUp(const std::vector<platform::MenuItem>& items, const QPoint& at) {
  if (items.empty()) return std::nullopt;
  return platform::popupMenus().choose(items, at, this);
}
