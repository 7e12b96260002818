// CCQRXList: sorting by a heading click and by the Sort… command, the
// navigation keys, the typed search and the search text set from outside.
//
// The list sorts in SQL, never in its grid (which holds one page): a
// heading click rewrites mSortClause from the column's field and its type
// and reads the page again; a sort the database refuses is taken back
// (tryListChange). The navigation keys move the list's own
// vertical scroll bar; letters and digits typed into the grid gather in
// mTypedSearch, which makes the next redraw jump to the first record whose
// first sort term begins with them (CCQRXList_redraw.cpp).
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "grid/CommonListBox.h"
#include "list/ListNaming.h"
#include "list/ListQueries.h"
#include "list/ListReading.h"
#include "platform/Services.h"
#include "records/SQLText.h"
#include "util/Strings.h"

#include <QScrollBar>
#include <QTimer>

namespace {

CCQRXList::SortDialogFactory& sortDialogFactory() {
  static CCQRXList::SortDialogFactory factory;
  return factory;
}

QString keyCode(const QString& key, int code) {
  return key.size() == 1 && key.at(0).unicode() == code ? key : QString();
}

}  // namespace

void CCQRXList::setSortDialogFactory(SortDialogFactory factory) { sortDialogFactory() = std::move(factory); }

// ------------------------------------------------------------ heading sort

// The field expression of a column: its entry of the column list, or for
// "*" the table's field of that index, named as SQL writes it.
QString CCQRXList::headingField(qint64 column) {
  if (mColumnFields != QLatin1String("*")) {
    ReplaceColumnFieldsCommasWithPipes();
    return ListQueries::columnExpressions(mColumnFields).value(column);
  }
  const std::shared_ptr<QRXTable> table = mDatabase ? mDatabase->GetTable(modelTableName()) : nullptr;
  if (table == nullptr || column < 0 || column >= qint64(table->Fields.size())) return QString();
  return table->Fields[size_t(column)]->SQLName();
}

// The sort text for a field expression by the type of its field; "" when
// the type is none of the sortable ones (a blob). A column
// written "expression as alias" sorts by its expression: the whole text is
// no expression at all. A text is compared in capitals, read as its text
// where its type has no text functions (a PostgreSQL inet or jsonb).
QString CCQRXList::headingSortText(const QString& column, const QString& direction) {
  const QString field = ListQueries::outputColumn(column).expression;
  const std::shared_ptr<QRXField> model = columnField(field);
  const QString tail = u' ' + direction;
  if (model == nullptr) return field + tail;
  if (model->IsaInteger())
    return QStringLiteral("CAST(") + field + QStringLiteral(" AS ") + mDatabase->NameOfInteger() + u')' + tail;
  if (model->IsaFloat()) return QStringLiteral("CAST(") + field + QStringLiteral(" AS FLOAT)") + tail;
  if (model->IsaCurrency()) return QStringLiteral("CAST(") + field + QStringLiteral(" AS MONEY)") + tail;
  if (model->IsaDate() || model->IsaBoolean()) return field + tail;
  if (model->IsaString())
    return QStringLiteral("UPPER(") + QRXDatabaseModule::SQLTextOfColumn(*model, field) + u')' + tail;
  return QString();
}

// The grid has turned its indicator to the column before asking; the
// indicator is then set from what the list's sort became (showSortIndicator),
// so a heading that sorts nothing, or a sort the database refuses, leaves
// it where the list's order is.
bool CCQRXList::inListbox_HeaderPressed(CommonListBox& grid, qint64 column) {
  // A column the user may not read sorts nothing, whatever the owner's field.
  if (!columnReading().columnReadable(column)) {
    showSortIndicator();
    return true;
  }
  QString field = headingField(column);
  const bool ascending = grid.SortedColumn() == column && grid.ColumnSortDirection() == Qt::AscendingOrder;
  const QString replaced = owner().FieldForHeaderPressed(*this, column, mColumnFields, field);
  if (!replaced.isEmpty()) field = replaced;
  const QString sort = headingSortText(field, ascending ? QStringLiteral("asc") : QStringLiteral("desc"));
  // A click on the heading the list is already sorted by asks nothing.
  if (!sort.isEmpty() && (sort == mSortClause || tryListChange([this, &sort] { mSortClause = sort; }, false))) {
    mHeadingSortColumn = column;
    mHeadingSortOrder = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    mHeadingSortClause = sort;
  }
  showSortIndicator();
  return true;
}

void CCQRXList::showSortIndicator() {
  const bool byHeading = mHeadingSortColumn >= 0 && !mSortClause.isEmpty() && mSortClause == mHeadingSortClause;
  inListbox()->markSorted(byHeading ? mHeadingSortColumn : -1, mHeadingSortOrder);
}

// ------------------------------------------------------------ Sort…

bool CCQRXList::_EditionTrier_Action() {
  if (!sortDialogFactory()) {
    Utilitaires::NotYet(QStringLiteral("Sort"));
    return true;
  }
  std::unique_ptr<CCQRXListSortDialog> dialog = sortDialogFactory()();
  if (dialog == nullptr) return true;
  dialog->mResult = false;
  dialog->show(*this, window());
  if (!dialog->mResult) return true;
  const QString sort = dialog->mSQLSortString.isEmpty() ? mSavedSortClause : dialog->mSQLSortString;
  tryListChange([this, &sort] {
    mSortClause = sort;
    inListbox()->verticalScrollBar()->setValue(0);
    inVScrollBar()->setValue(0);
  });
  // The heading shows the heading sort only while it is the list's.
  showSortIndicator();
  return true;
}

// ------------------------------------------------------------ keys

bool CCQRXList::inListbox_KeyDown(CommonListBox& grid, const QString& key) {
  const platform::KeyState& keys = platform::keys();
  if (keys.commandDown() || keys.controlDown() || keys.optionDown()) return false;
  QScrollBar* bar = inVScrollBar();
  const qint64 rows = mNumberOfVisibleRows();
  const qint64 value = bar->value();
  // Setting the scroll value redraws at once and re-marks the held
  // selection, so the row index is read only afterwards.
  const auto selectRow = [&grid](qint64 index) {
    const qint64 last = grid.RowCount() - 1;
    grid.setListIndex(std::max<qint64>(0, std::min(index, last)));
  };
  if (!keyCode(key, 31).isEmpty()) {  // down arrow
    bar->setValue(static_cast<int>(value + 1));
    selectRow(grid.ListIndex() + 1);
    return true;
  }
  if (!keyCode(key, 12).isEmpty()) {  // page down
    bar->setValue(static_cast<int>(value + rows - 3));
    return true;
  }
  if (!keyCode(key, 30).isEmpty()) {  // up arrow
    bar->setValue(static_cast<int>(std::max<qint64>(value - 1, 0)));
    selectRow(grid.ListIndex() - 1);
    return true;
  }
  if (!keyCode(key, 11).isEmpty()) {  // page up
    bar->setValue(static_cast<int>(std::max<qint64>(value - rows + 3, 0)));
    return true;
  }
  if (!keyCode(key, 1).isEmpty()) {  // home
    bar->setValue(0);
    return true;
  }
  if (!keyCode(key, 4).isEmpty()) {  // end: the last record, shown and selected
    bar->setValue(bar->maximum());
    selectRow(mActualRecordCount);
    return true;
  }
  TimerTypedSearch()->start();  // the 2000 ms count starts again
  if (!Utilitaires::IsAlphaNumericString(key, QStringLiteral("+-*/"))) return false;
  mTypedSearch += key;
  RedrawListbox(true, false);
  return true;
}

void CCQRXList::FindRows(const QString& searchText) {
  // The search template takes the text with its quotes doubled.
  const QString parameters = QRXDatabaseModule::SQLFriendlyString(searchText);
  tryListChange([this, &parameters] {
    mWhereParameters = parameters;
    mWhereRowIDClause.clear();
    if (mSelectedRowIDs) mSelectedRowIDs->RemoveAllElements();
  });
}
