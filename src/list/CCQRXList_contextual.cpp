// CCQRXList: the contextual menu of the list's grid and its commands. The
// menu is data (platform::MenuItem), built afresh on every request and the
// same wherever the click was; the grid shows it and hands back the chosen
// leaf. Command items carry no tag and are known by their caption; the Set
// Value items carry "SetValue,<field>[,<value>]" and come from the owner.
//
// Every statement goes to the list's own database and restricts by the
// key: the selected ids, or the list's filter as a sub-select, so that no
// command reads every id of a long list. What the user typed or the owner
// offered as a value is outside input and becomes a literal by the rule of
// in-place editing; the rights are asked where the command runs.
#include "db/ReadOnlyTables.h"
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "grid/CommonListBox.h"
#include "list/ListEditing.h"
#include "list/ListNaming.h"
#include "records/PageWindowFunctions.h"
#include "records/Rights.h"
#include "records/SQLText.h"
#include "util/Numbers.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace QRXDatabaseModule;

namespace {

platform::MenuItem menuItem(const QString& text, const QString& tag = QString()) {
  platform::MenuItem item;
  item.text = text;
  if (!tag.isEmpty()) item.tag = tag;
  return item;
}

platform::MenuItem separator() { return menuItem(QStringLiteral("-")); }

const QString kSetValueTag = QStringLiteral("SetValue");
const QString kLineColorColumn = QStringLiteral("__list_line_color");
const QString kListOrderColumn = QStringLiteral("__list_order");

// The list's table in its model with the naming of its records; none for a
// table the model does not know or whose records nothing names.
struct KeyedTable {
  std::shared_ptr<QRXTable> table;
  RecordNames names;
};

std::optional<KeyedTable> keyedTable(const QRXDatabasePtr& database, const QString& modelTable) {
  const std::shared_ptr<QRXTable> table = database ? database->GetTable(modelTable) : nullptr;
  if (!table || !table->Names().namesRows()) return std::nullopt;
  return KeyedTable{table, table->Names()};
}

}  // namespace

// ------------------------------------------------------------ the menu

bool CCQRXList::inListbox_ConstructContextualMenu(CommonListBox&, std::vector<platform::MenuItem>& base, qint64,
                                                  qint64) {
  const platform::KeyState& keys = platform::keys();
  if (keys.optionDown() && keys.controlDown() && keys.commandDown()) {
    platform::MenuItem duration = menuItem(kLastSearchDuration() + Utilitaires::numberText(mLastSearchDuration / 1000) +
                                           QStringLiteral(" ms"));
    duration.enabled = false;
    base.push_back(duration);
    base.push_back(separator());
    base.push_back(menuItem(kCopySqlSearchStringInClipboard()));
    base.push_back(menuItem(kCopyColumnWidths()));
    base.push_back(menuItem(kCopyActualRowIDs()));
    base.push_back(separator());
  }
  if (HasListOrders()) base.push_back(menuItem(kClearManualSort()));
  base.push_back(menuItem(kOpenSelectionInANewWindow()));
  base.push_back(menuItem(kOpenListInANewWindow()));
  if (mHasLineColorChangeField && mAllowLineColorChange) {
    base.push_back(separator());
    base.push_back(menuItem(kSetLineColor()));
    base.push_back(menuItem(kDeleteLineColor()));
  }

  const std::vector<qint64> selected = mSelectedRowIDs ? mSelectedRowIDs->ToListOfIntegers() : std::vector<qint64>();
  const std::optional<QStringList> entries = owner().SelectionSetValue_FieldsList(*this, selected);
  if (!entries || entries->isEmpty()) return false;
  platform::MenuItem submenu = menuItem(kSetValueToSelection(), kSetValueTag);
  submenu.enabled = ReadOnlyTables::isWritable(mDatabase.get(), modelTableName());
  for (const QString& entry : *entries) {
    QString field = owner().SelectionSetValue_FieldForDisplayedField(*this, entry);
    if (field.isEmpty()) field = entry;
    const QString fieldTag = kSetValueTag + u',' + field;
    platform::MenuItem fieldItem = menuItem(entry, fieldTag);
    const std::optional<QStringList> values = owner().SelectionSetValue_ValuesForField(*this, entry);
    if (values && !values->isEmpty()) {
      for (const QString& value : *values) fieldItem.children.push_back(menuItem(value, fieldTag + u',' + value));
    } else {
      fieldItem.text += QChar(0x2026);  // the owner is asked for the value
    }
    submenu.children.push_back(fieldItem);
  }
  base.push_back(separator());
  base.push_back(submenu);
  return false;
}

// ------------------------------------------------------------ dispatch

bool CCQRXList::inListbox_ContextualMenuAction(CommonListBox&, const platform::MenuItem& item) {
  const QString tag = item.tag.toString();
  // An item with a tag is one of the owner's values, whatever its caption.
  if (tag.isEmpty()) {
    const QString& caption = item.text;
    if (caption == kCopySqlSearchStringInClipboard()) {
      copyToClipboard(mLastSQLSearchString);
    } else if (caption == kCopyColumnWidths()) {
      copyToClipboard(columnWidthsText());
    } else if (caption == kCopyActualRowIDs()) {
      QStringList ids;
      for (const qint64 id : GetActualListOfRowID()) ids << QString::number(id);
      copyToClipboard(ids.join(u','));
    } else if (caption == kClearManualSort()) {
      clearManualSort();
    } else if (caption == kOpenSelectionInANewWindow()) {
      openInNewWindow(false);
    } else if (caption == kOpenListInANewWindow()) {
      openInNewWindow(true);
    } else if (caption == kSetLineColor()) {
      changeLineColor(true);
    } else if (caption == kDeleteLineColor()) {
      changeLineColor(false);
    }
  }
  if (tag.startsWith(kSetValueTag)) setValueToSelection(item);
  return false;
}

// ------------------------------------------------------------ the copies

void CCQRXList::copyToClipboard(const QString& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

QString CCQRXList::columnWidthsText() const {
  const CommonListBox* grid = inListbox();
  QStringList widths;
  for (qint64 column = 0; column < grid->ColumnCount(); ++column)
    widths << QString::number(grid->ColumnActualWidth(column));
  return widths.join(u',');
}

// ------------------------------------------------------------ the filter

// The keys of the list's filter as one sub-select ("select alias.key from
// <table><join and where>", the naming's key columns): a statement
// restricted by it reads no id.
QString CCQRXList::filterKeySubSelect() {
  return QStringLiteral("select ") + mRecordNames.keyColumns(mAliasTableName()) + QStringLiteral(" from ") +
         mTableName + SQLBuildJoinAndWhereClause();
}

// ------------------------------------------------------------ manual order

// One statement over the list's filter, not one per row; the selection is
// taken from the grid first, so that it survives the redraw.
void CCQRXList::clearManualSort() {
  const std::optional<KeyedTable> target = keyedTable(mDatabase, modelTableName());
  const std::shared_ptr<QRXField> order = target ? target->table->GetField(kListOrderColumn) : nullptr;
  if (!order || !QRXcanUserWriteTableField(modelTableName(), order->ColumnName)) return;
  RefreshSelectedRowIDsAndOffsets();
  const QString condition = target->names.subSelectCondition(filterKeySubSelect(), QString());
  mDatabase->SQLExecute(
      ListEditing::updateWhere(*target->table, *order, QStringLiteral("0"), condition, mDatabase->Engine()));
  if (mDatabase->ErrorCode() == 0) announceTableChange(target->table->TableName, true);
  mDatabase->ShowLastError();
  RedrawListbox(false, false);
}

// ------------------------------------------------------------ new windows

// A new list window of the list's own database: an N-N list's rows stand
// for the records of the table its row tag names, found by joining the
// link rows to that table; any other list's rows are records of its own
// table. Nothing selected opens the window on every record.
void CCQRXList::openInNewWindow(bool wholeList) {
  const bool linkRows = isLinkedNN();
  const QString destination = linkRows ? ExtractTable(mRealSonRowtagTableAndField()) : modelTableName();
  const PageWindowServices& services = pageWindowServices();
  if (!services.newListWindow) return;
  const QPointer<CCQRXList> self(this);
  QWidget* window = services.newListWindow(mListDatabaseIndex, destination, false);
  if (!self || window == nullptr) return;
  const QPointer<CCQRXList> opened = window->findChild<CCQRXList*>();
  if (!opened) return;
  const RecordNames& names = opened->mRecordNames;
  const QString alias = opened->mAliasTableName();

  QString condition;
  if (linkRows && HasSelection()) {
    const QString linkColumn = ExtractTable(mRealSonFieldName()) + u'.' + ExtractField(mRealSonRowtagTableAndField());
    const QRXSelectionPtr records = mSelectedRowIDs->JoinToTable(destination, linkColumn,
                                                                 mRealSonRowtagTableAndField());
    condition = records ? SQLRestrictionToRows(names, alias, *records) : QStringLiteral("1=0");
  } else if (linkRows && wholeList) {
    // Every link row of the filter: the records they name, by a sub-select.
    const QString field = ExtractField(mRealSonRowtagTableAndField());
    condition = opened->mAliasTableName() + u'.' + field + QStringLiteral(" IN (select ") + mAliasTableName() + u'.' +
                field + QStringLiteral(" from ") + mTableName + SQLBuildJoinAndWhereClause() + u')';
  } else if (wholeList) {
    condition = names.subSelectCondition(filterKeySubSelect(), alias);
  } else {
    if (!HasSelection()) return;
    condition = SQLRestrictionToRows(names, alias, *mSelectedRowIDs);
  }
  if (!opened) return;
  // An included list's records are its father's, in the new window too.
  if (!linkRows && IsIncludedList() && fatherRowID() > 0) {
    const QString son = mRealSonFieldName();
    opened->RestrictRowsToFather(
        condition,
        {ListNaming::modelName(ExtractTable(son)) + u'.' + ListNaming::modelName(ExtractField(son)), mFatherValue});
  } else {
    opened->RestrictRows(condition);
  }
}

// ------------------------------------------------------------ line colours

// The record of the last clicked row gets the chosen colour (choose) or
// loses its colour. A row the grid no longer has, a record not found once
// or a cancelled chooser does nothing.
void CCQRXList::changeLineColor(bool choose) {
  CommonListBox* grid = inListbox();
  if (!grid->gridModel().validRow(mLastRowClic)) return;
  const qint64 rowID = grid->RowTag(mLastRowClic).toLongLong();
  const std::optional<KeyedTable> target = keyedTable(mDatabase, modelTableName());
  const std::shared_ptr<QRXField> colour = target ? target->table->GetField(kLineColorColumn) : nullptr;
  if (!colour || !QRXcanUserWriteTableField(modelTableName(), QStringLiteral("*"))) return;
  const QRXDatabasePtr database = mDatabase;
  const QString byKey = target->names.condition(rowID, QString());
  const QString query = QStringLiteral("select ") + colour->SQLName() + QStringLiteral(" from ") +
                        target->table->SQLName() + QStringLiteral(" where ") + byKey;
  const auto one = [&]() {
    const RecordSetPtr rows = database->SQLSelect(query);
    return rows && rows->RecordCount() == 1 ? rows : nullptr;
  };
  const RecordSetPtr current = one();
  if (!current) return;

  QString text;
  if (choose) {
    const QPointer<CCQRXList> self(this);
    const std::optional<QColor> chosen = platform::dialogs().chooseColor(
        window(), QString(), Utilitaires::ToColor(current->IdxField(1).StringValue()));
    if (!self || !chosen || !one()) return;
    text = Utilitaires::colorToText(*chosen);
  }
  database->SQLExecute(ListEditing::updateWhere(*target->table, *colour, SQLQuotedString(text, database->Engine()),
                                                byKey, database->Engine()));
  if (database->ErrorCode() == 0) announceTableChange(target->table->TableName, true);
  database->ShowLastError();
  RedrawListbox(false, false);
}

// ------------------------------------------------------------ Set Value

// One value into one field of the selected records, or of every record of
// the list's filter when none is selected (named by the filter, no id
// read). The field is one of the list's real table in the model; the value
// is a literal of its kind or nothing is written; the write right on the
// field is asked before the question.
void CCQRXList::setValueToSelection(const platform::MenuItem& item) {
  const QStringList parts = item.tag.toString().split(u',');
  if (parts.size() < 2 || mDatabase == nullptr) return;
  const QString fieldName = parts[1];
  if (!ReadOnlyTables::isWritable(mDatabase.get(), modelTableName())) return;
  const std::optional<KeyedTable> target = keyedTable(mDatabase, modelTableName());
  const std::shared_ptr<QRXField> field = target ? target->table->GetField(fieldName) : nullptr;
  if (!field) {
    Utilitaires::Alerte(QStringLiteral("SelectionSetValue: unknown field"), fieldName);
    return;
  }
  const QPointer<CCQRXList> self(this);
  const QString value = parts.size() >= 3 ? item.text : owner().SelectionSetValue_HandleChooseValue(*this, fieldName);
  if (!self || value.isEmpty()) return;
  if (!QRXcanUserWriteTableField(modelTableName(), field->ColumnName)) return;
  const QRXDatabasePtr database = mDatabase;
  const ListEditing::EngineLiterals engine = engineLiterals();
  TypedValues::Refusal refusal;
  const std::optional<QString> literal = ListEditing::cellLiteral(*field, value, engine, &refusal);
  if (!literal) {
    Utilitaires::Alerte(refusal.message(), QString());
    return;
  }
  const bool selected = HasSelection();
  const qint64 count = selected ? mSelectedRowIDs->Count() : mActualRecordCount;
  const bool confirmed = Utilitaires::ConfirmerCaution(kSetThe() + QString::number(count) + kSelectedItemsTheValue() +
                                                           value + kForTheField() + fieldName + QStringLiteral(" ?"),
                                                       QString(), QString());
  if (!self || !confirmed) return;
  const QString condition = selected ? SQLRestrictionToRows(target->names, QString(), *mSelectedRowIDs)
                                     : target->names.subSelectCondition(filterKeySubSelect(), QString());
  database->SQLExecute(ListEditing::updateWhere(*target->table, *field, *literal, condition, database->Engine()));
  if (database->ErrorCode() == 0) announceTableChange(target->table->TableName, true);
  database->ShowLastError();
  RedrawListbox(false, false);
}
