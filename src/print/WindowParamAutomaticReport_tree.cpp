// The automatic report window's field tree: its rows as the plain tree of
// linked fields lists them, the opening and closing of folders with the
// two bookkeeping lists, the double click and the drag of selected rows
// (see WindowParamAutomaticReport.h).
#include "print/WindowParamAutomaticReport.h"

#include "appbase/SimpleApplication.h"
#include "print/FieldDrag.h"
#include "print/FieldTreeBox.h"
#include "records/QRXDatabaseModule.h"
#include "search/SearchComposition.h"  // QVariant of a QRXField
#include "util/Strings.h"

#include <QDrag>
#include <QMimeData>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// A shown row for a tree row: its text, its field as tag; a folder shows
// its indicator before it has rows.
QTreeWidgetItem* shownRow(const qrxexport::LinkedFieldRow& row) {
  auto* item = new QTreeWidgetItem(QStringList{row.text});
  item->setData(0, Qt::UserRole, QVariant::fromValue(row.field));
  if (row.folder) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

}  // namespace

void WindowParamAutomaticReport::fillFieldTree() {
  mFieldTree.Build(QRXDatabaseModule::QRXGetDatabase(mDBIndex), realStartTable());
  QTreeWidget* tree = ListFields();
  for (const qrxexport::LinkedFieldRow& row : mFieldTree.rows()) tree->addTopLevelItem(shownRow(row));
  mirrorTreeLists();
}

void WindowParamAutomaticReport::connectFieldTree() {
  QTreeWidget* tree = ListFields();
  connect(tree, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* row) { SimpleApplication::guard([this, row] { ListFields_ExpandRow(row); }); });
  connect(tree, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* row) { SimpleApplication::guard([this, row] { ListFields_CollapseRow(row); }); });
  connect(tree, &QTreeWidget::itemDoubleClicked, this,
          [this] { SimpleApplication::guard([this] { ListFields_DoubleClick(); }); });
  if (auto* box = dynamic_cast<qrxprint::FieldTreeBox*>(tree))
    box->startRowDrag = [this] { SimpleApplication::guard([this] { ListFields_DragRow(); }); };
}

void WindowParamAutomaticReport::mirrorTreeLists() {
  ExpandableRows = mFieldTree.ExpandableRows;
  ExpandedRows = mFieldTree.ExpandedRows;
}

// The shown rows are the tree's rows in the same order: a closed folder
// has no children.
int WindowParamAutomaticReport::fieldTreeIndex(const QTreeWidgetItem* row) const {
  int index = 0;
  for (QTreeWidgetItemIterator it(ListFields()); *it != nullptr; ++it, ++index)
    if (*it == row) return index < mFieldTree.rowCount() ? index : -1;
  return -1;
}

void WindowParamAutomaticReport::ListFields_ExpandRow(QTreeWidgetItem* row) {
  if (row == nullptr || row->childCount() > 0) return;
  const int index = fieldTreeIndex(row);
  if (index < 0 || mFieldTree.row(index).field == nullptr) return;
  const int added = mFieldTree.OpenRow(index);
  QList<QTreeWidgetItem*> children;
  for (int i = index + 1; i <= index + added; ++i) children << shownRow(mFieldTree.row(i));
  row->addChildren(children);
  mirrorTreeLists();
}

void WindowParamAutomaticReport::ListFields_CollapseRow(QTreeWidgetItem* row) {
  if (row == nullptr) return;
  const int index = fieldTreeIndex(row);
  if (index < 0 || mFieldTree.row(index).field == nullptr) return;
  mFieldTree.CloseRow(index);
  // Qt keeps a closed row's children; the tree has let them go.
  qDeleteAll(row->takeChildren());
  mirrorTreeLists();
}

void WindowParamAutomaticReport::ListFields_DoubleClick() {
  const QTreeWidgetItem* row = ListFields()->currentItem();
  if (row == nullptr || !row->isSelected()) return;
  AppendColumn(row->text(0));
}

bool WindowParamAutomaticReport::ListFields_DragRow() {
  QTreeWidget* tree = ListFields();
  std::vector<qrxprint::DraggedFieldRow> rows;
  int rowHeight = 0;
  int index = 0;
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it, ++index) {
    if (rowHeight <= 0) rowHeight = tree->visualItemRect(*it).height();
    if ((*it)->isSelected()) rows.push_back({index, (*it)->text(0)});
  }
  // A tree not laid out yet has no row rectangles.
  if (rowHeight <= 0) rowHeight = tree->fontMetrics().height() + 2;
  const auto drag = qrxprint::makeFieldDrag(startTable, tree->width(), rowHeight, rows);
  if (!drag) return false;
  auto* data = new QMimeData;
  platform::writeDragItems(*data, drag->items);
  auto* running = new QDrag(tree);
  running->setMimeData(data);
  running->setPixmap(drag->picture);
  platform::runDrag(running, Qt::CopyAction, Qt::CopyAction);
  return true;
}

bool WindowParamAutomaticReport::isTableFieldExpandable(const QString& key) const {
  return Utilitaires::IsNameInList(key, ExpandableRows);
}

bool WindowParamAutomaticReport::isTableFieldExpanded(const QString& key) const {
  return Utilitaires::IsNameInList(key, ExpandedRows);
}
