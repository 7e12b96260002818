// CCQRXList: in-place editing of the list's cells. The grid owns the
// editors (text fields, text areas, check boxes, in-cell combo boxes and
// popup menus); the list decides when a text editor opens (a slow second
// click, once the double-click interval passed with no other click: a
// double click opens the record and never the cell), asks its owner for
// the choices of a combo box or popup menu, writes every finished edit to
// its record with one UPDATE by key, and adds a record when Return asks for
// a new row. The column answers the rest of the list asks (editable, check
// box, combo box, popup menu) are here too.
//
// A typed value is outside input: ListEditing makes it a literal of its
// field's kind or refuses it, and the column comes from the schema model.
// Nothing opens and nothing is written without the user's write right on
// the field.
#include "db/ReadOnlyTables.h"
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "grid/CommonListBox.h"
#include "list/ListEditing.h"
#include "list/ListQueries.h"
#include "list/ListReading.h"
#include "platform/Services.h"
#include "records/Rights.h"
#include "util/Numbers.h"

#include <QTimer>
#include <utility>

// ------------------------------------------------------------ column answers

bool CCQRXList::isColumnEditable(qint64 column) const { return inListbox()->isColumnEditable(column); }

QString CCQRXList::typeColumnEditable(qint64 column) const { return inListbox()->typeColumnEditable(column); }

bool CCQRXList::hasEditableColumns() const { return inListbox()->hasEditableColumns(); }

bool CCQRXList::isCheckBoxColumn(qint64 column) const {
  if (column < 0) return false;
  const QStringList codes = mColumnFormat.split(u',');
  return column < codes.size() && codes.at(column).compare(QStringLiteral("CHECK"), Qt::CaseInsensitive) == 0;
}

bool CCQRXList::isComboBoxColumn(qint64 column) { return inListbox()->isComboBox(0, column); }

bool CCQRXList::isPopupMenuColumn(qint64 column) { return inListbox()->isPopupMenu(0, column); }

// ------------------------------------------------------------ the cell's record and field

qint64 CCQRXList::rowIDOfGridRow(qint64 row) const {
  const CommonListBox* grid = inListbox();
  if (row < 0 || row >= grid->RowCount()) return -1;
  const QVariant tag = grid->RowTag(row);
  return Utilitaires::IsInteger(tag) ? tag.toLongLong() : -1;
}

// The column's expression, split at the commas between columns (a comma
// inside an expression's parentheses splits nothing), read as a column of
// the list's own table.
std::optional<CCQRXList::CellTarget> CCQRXList::cellTarget(qint64 column) const {
  if (mDatabase == nullptr || column < 0) return std::nullopt;
  const QStringList expressions = ListQueries::columnExpressions(mColumnFields);
  if (column >= expressions.size()) return std::nullopt;
  const std::optional<ListEditing::CellField> named = ListEditing::cellField(mTableName, expressions.at(column));
  if (!named) return std::nullopt;
  const std::shared_ptr<QRXTable> table = mDatabase->GetTable(named->table);
  const std::shared_ptr<QRXField> field = table ? table->GetField(named->field) : nullptr;
  if (!field) return std::nullopt;
  return CellTarget{table, field};
}

// A column the user may not read shows no value to edit, as a page hides
// its control.
bool CCQRXList::canWriteCell(qint64 column) const {
  const std::optional<CellTarget> target = cellTarget(column);
  return target && columnReading().columnReadable(column) &&
         ReadOnlyTables::isWritable(mDatabase.get(), target->table->TableName) &&
         QRXDatabaseModule::QRXcanUserWriteTableField(target->table->TableName, target->field->ColumnName);
}

// ------------------------------------------------------------ clicks

// Every click ends a pending edit: the second click of a double click opens
// the record (inListbox_DoubleClick), never the cell as well.
bool CCQRXList::inListbox_CellClick(CommonListBox& grid, qint64 row, qint64 column, qint64 x, qint64) {
  TimerEditCell()->stop();
  mLastRowClic = row;
  ListEditing::ClickState pending{mLastCellClickTime, mLastCellClickRow};
  const bool ready = ListEditing::slowSecondClick(pending, platform::clock().ticks(), row,
                                                  platform::clock().doubleClickTicks());
  mLastCellClickTime = pending.time;
  mLastCellClickRow = pending.row;

  if (!isColumnEditable(column)) {
    if (!isCheckBoxColumn(column) || !ListEditing::onCheckBox(x)) return false;
    // The row joins the selection and the box keeps its state. The grid's
    // plain-click rule would cut the held selection to this row.
    const bool locked = mLockChangeSelection;
    mLockChangeSelection = true;
    grid.setSelected(row, true);
    mLockChangeSelection = locked;
    RefreshSelectedRowIDsAndOffsets();
    ActivateBtnPlusBtnMoins();
    return true;
  }
  // Check boxes, combo boxes and popup menus are the grid's own editors.
  if (grid.CellType(row, column) == GridCodes::TypeCheckbox) return false;
  if (grid.isComboBox(row, column) || grid.isPopupMenu(row, column)) return false;
  if (!ready || !canWriteCell(column)) return false;
  // The click may be the first of a double click: the editor opens once
  // the interval is over with no other click.
  mPendingEditRow = row;
  mPendingEditColumn = column;
  mPendingEditRowID = rowIDOfGridRow(row);
  TimerEditCell()->start(int(platform::clock().doubleClickTicks() * 1000 / 60));
  return false;
}

void CCQRXList::TimerEditCell_Action() {
  const qint64 row = std::exchange(mPendingEditRow, -1);
  const qint64 column = mPendingEditColumn;
  CommonListBox& grid = *inListbox();
  // The row must still show the record clicked; an edit open in another
  // cell ends as the grid ends it when another cell is edited.
  if (row < 0 || rowIDOfGridRow(row) != mPendingEditRowID || !canWriteCell(column)) return;
  const QString kind = typeColumnEditable(column);
  if (kind == QLatin1String("TA")) {
    grid.setCellType(row, column, GridCodes::TypeEditableTextArea);
    grid.EnterEditCell(row, column);
  } else if (kind == QLatin1String("T") || (kind == QLatin1String("NM") && grid.Cell(row, column).isEmpty())) {
    grid.setCellType(row, column, GridCodes::TypeEditable);
    grid.EnterEditCell(row, column);
  }
}

// ------------------------------------------------------------ choices

std::optional<ChoiceDictionary> CCQRXList::inListbox_ValuesForCombobox(CommonListBox& grid, qint64 row, qint64 column) {
  const qint64 rowID = column >= 0 && column < grid.ColumnCount() ? rowIDOfGridRow(row) : -1;
  std::optional<ChoiceDictionary> values = owner().ValuesForCombobox(*this, row, column, rowID);
  if (!values || values->isEmpty()) return std::nullopt;
  return values;
}

std::optional<ChoiceDictionary> CCQRXList::inListbox_ValuesForPopupMenu(CommonListBox& grid, qint64 row,
                                                                        qint64 column) {
  const qint64 rowID = column >= 0 && column < grid.ColumnCount() ? rowIDOfGridRow(row) : -1;
  std::optional<ChoiceDictionary> values = owner().ValuesForPopupMenu(*this, row, column, rowID);
  if (!values || values->isEmpty()) return std::nullopt;
  return values;
}

// ------------------------------------------------------------ the end of an edit

// Check boxes first, then the owner's combo boxes and popup menus (asked
// for the column's first row).
CCQRXList::CellKind CCQRXList::cellKind(qint64 column) {
  if (isCheckBoxColumn(column)) return CellKind::CheckBox;
  if (isComboBoxColumn(column)) return CellKind::ComboBox;
  if (isPopupMenuColumn(column)) return CellKind::PopupMenu;
  return CellKind::Text;
}

// The value the edit left: the database's true or false for a check box,
// the key of the chosen entry for a combo box or popup menu (empty when the
// text matches none), the cell's text otherwise.
QString CCQRXList::cellValue(qint64 row, qint64 column, CellKind kind) {
  CommonListBox& grid = *inListbox();
  switch (kind) {
    case CellKind::CheckBox: return grid.CellCheck(row, column) ? QStringLiteral("1") : QStringLiteral("0");
    case CellKind::ComboBox: return grid.GetComboBoxKey().toString();
    case CellKind::PopupMenu: return grid.GetPopupMenuKey().toString();
    case CellKind::Text: break;
  }
  return grid.Cell(row, column);
}

// False when the value is refused (no value of the field, or the database
// refused the write), the alert shown.
bool CCQRXList::writeCell(const CellTarget& target, qint64 rowID, const QString& value, CellKind kind) {
  const QRXField& field = *target.field;
  const ListEditing::EngineLiterals engine = engineLiterals();
  TypedValues::Refusal refusal;
  const std::optional<QString> literal = kind == CellKind::CheckBox
                                             ? ListEditing::checkBoxLiteral(field, value == QLatin1String("1"), engine)
                                             : ListEditing::cellLiteral(field, value, engine, &refusal);
  if (!literal) {
    Utilitaires::Alerte(refusal.message(), QString(), false);
    return false;
  }
  const bool written = executeCellWrite(target, rowID, *literal);
  mDatabase->ShowLastError();
  if (written) announceTableChange(target.table->TableName, true);
  return written;
}

bool CCQRXList::executeCellWrite(const CellTarget& target, qint64 rowID, const QString& literal) {
  QRXDatabase& database = *mDatabase;
  // One cell is one record's: a statement that would reach other rows is
  // undone (QRXDatabase::WriteOneRecord).
  return ReadOnlyTables::writeOneRecord(
      database, ListEditing::updateStatement(*target.table, *target.field, literal, rowID, database.Engine()));
}

ListEditing::EngineLiterals CCQRXList::engineLiterals() {
  QRXDatabase& database = *mDatabase;
  return {database.Engine(), database.ValueTrueForCurrentDatabase(), database.ValueFalseForCurrentDatabase()};
}

void CCQRXList::inListbox_CellAction(CommonListBox& grid, qint64 row, qint64 column) {
  const qint64 rowID = rowIDOfGridRow(row);
  if (rowID < 1) {
    Utilitaires::NotYet(kAddingRecordNotHandledYet());
    return;
  }
  const CellKind kind = cellKind(column);
  const QString value = cellValue(row, column, kind);
  // An editor still open is the grid ending it (Tab, Return, a loss of
  // focus): where the editing goes next is then the grid's decision.
  const bool gridEnding = grid.isEditingCell();
  QPointer<CCQRXList> self(this);
  if (const std::optional<CellTarget> target = cellTarget(column)) {
    const bool stopped = owner().BeforeCellAction(*this, row, column, rowID);
    if (!self) return;
    // A check box the grid toggled in a column that is not editable, and a
    // column the user may not write, are shown again as stored. (Combo
    // boxes and popup menus carry no edit code: the owner's values make
    // the column editable.)
    const bool allowed = (kind != CellKind::CheckBox || isColumnEditable(column)) && canWriteCell(column);
    // An emptied cell is never written, neither as NULL nor as "".
    if (!stopped && allowed && !value.isEmpty()) mCellWriteRefused = !writeCell(*target, rowID, value, kind);
  }
  owner().AfterCellAction(*this, row, column, rowID);
  if (!self) return;
  RedrawListbox(false, false);
  if (kind == CellKind::Text && !gridEnding) grid.EditNextCell(row, column);
}

bool CCQRXList::CommitCellEditing() {
  CommonListBox* grid = inListbox();
  if (grid == nullptr || !grid->isEditingCell()) return true;
  mCellWriteRefused = false;
  QPointer<CCQRXList> self(this);
  grid->CommitCellEditing();
  return !self || !mCellWriteRefused;
}

// The first refusal ends it: the user hears of one value at a time.
bool CCQRXList::CommitCellEditingIn(QWidget& window) {
  std::vector<QPointer<CCQRXList>> lists;
  for (CCQRXList* list : window.findChildren<CCQRXList*>())
    if (list->window() == &window) lists.emplace_back(list);
  for (const QPointer<CCQRXList>& list : lists)
    if (list && !list->CommitCellEditing()) return false;
  return true;
}

// ------------------------------------------------------------ Return adds a row

qint64 CCQRXList::inListbox_AddRecordAfterCurrent(CommonListBox&, qint64, qint64) { return AddRecord(true, true); }

qint64 CCQRXList::inListbox_AddRecordAtEndOfList(CommonListBox&, qint64, qint64) { return AddRecord(false, true); }
