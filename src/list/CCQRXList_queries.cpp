// CCQRXList: the SQL pieces of the list's queries, built by ListQueries from
// the list's properties, with the list's events as the hooks. See
// ListQueries.h for the rules.
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "list/ListNaming.h"
#include "list/ListQueries.h"
#include "list/ListReading.h"
#include "records/SQLText.h"
#include "records/ValueFormats.h"

#include <QScrollBar>

namespace {

ListQueries::Filter filterOf(const CCQRXList& list) {
  ListQueries::Filter filter;
  filter.tableText = list.mTableName;
  filter.fatherField = list.mFatherFieldName;
  filter.sonField = list.mSonFieldName;
  filter.fatherValue = list.mFatherValue;
  filter.canFind = list.mCanFind;
  filter.whereClause = list.mWhereClause;
  filter.whereParameters = list.mWhereParameters;
  filter.whereClauseIsComposed = list.mWhereClauseIsComposed;
  // A list without a template (the default list, a layout that set none)
  // searches the text columns it shows, not the key alone.
  if (list.mCanFind && filter.whereClause.isEmpty() && !filter.whereClauseIsComposed &&
      !filter.whereParameters.isEmpty())
    filter.whereClause = list.textColumnsTemplate();
  filter.whereRowIDClause = list.mWhereRowIDClause;
  filter.permanentWhereClause = list.mPermanentWHereClause;
  // A typed whole number finds the record of that key: a key the user sees.
  filter.primaryKey = list.mRecordNames.idIsKeyValue() ? list.mPrimaryKeyFieldForTable : QString();
  filter.engine = list.mDatabase ? list.mDatabase->Engine() : 0;
  filter.locale = platform::desktop().locale();
  return filter;
}

// The hooks raise the list's events to the placing window; the search
// field is asked only while one is attached.
ListQueries::Hooks hooksOf(CCQRXList& list, CCQRXListOwner& owner) {
  ListQueries::Hooks hooks;
  if (auto* field = dynamic_cast<CCQRXListSearchField*>(list.mAssociatedSearchField.data()))
    hooks.searchField = [field](const QString& w, const QString& p) { return field->ComposeSQLSearch(w, p); };
  hooks.ownerCondition = [&list, &owner](const QString& w, const QString& p) {
    return owner.ComposeSQLSearch(list, w, p);
  };
  hooks.replacePermanent = [&list, &owner](const QString& k) { return owner.ReplacePermanentWhereClause(list, k); };
  hooks.readableCondition = [&list](const QString& c) { return list.columnReading().condition(c); };
  hooks.typedColumn = [&list](const QString& operand) { return list.typedColumn(operand); };
  return hooks;
}

}  // namespace

QString CCQRXList::SQLBuildJoinClause() const { return ListQueries::joinClause(mJoinClause); }

QString CCQRXList::SQLReplaceMWhereClause() {
  return ListQueries::searchCondition(filterOf(*this), hooksOf(*this, owner()));
}

std::optional<TypedValues::Refusal> CCQRXList::unreadableSearchText(const QString& typed) {
  ListQueries::Filter filter = filterOf(*this);
  filter.whereClause = mSavedWhereClause;
  filter.whereClauseIsComposed = false;
  filter.whereParameters = QRXDatabaseModule::SQLFriendlyString(typed);
  return ListQueries::unreadableSearchText(filter, hooksOf(*this, owner()), typed);
}

// A column of the model named as a template writes it: "invoice.Total",
// "Total" (the list's table), the alias of the list's table included.
std::shared_ptr<QRXField> CCQRXList::columnField(const QString& operand) const {
  if (mDatabase == nullptr || operand.isEmpty()) return nullptr;
  const QString written = ListNaming::tablePart(operand);
  const QString named = ListNaming::modelName(written);
  const auto isListTable = [&] {
    return written.isEmpty() || named.compare(ListNaming::modelName(mAliasTableName()), Qt::CaseInsensitive) == 0 ||
           named.compare(modelTableName(), Qt::CaseInsensitive) == 0;
  };
  const QString table = isListTable() ? modelTableName() : mDatabase->TableExists(named) ? named : QString();
  if (table.isEmpty()) return nullptr;
  const QString name = ListNaming::modelName(written.isEmpty() ? operand : ListNaming::fieldPart(operand));
  return mDatabase->GetField(table, name);
}

std::optional<TypedValues::Column> CCQRXList::typedColumn(const QString& operand) const {
  const std::shared_ptr<QRXField> field = columnField(operand);
  if (field == nullptr) return std::nullopt;
  return QRXDatabaseModule::QRXTypedColumn(*field);
}

QString CCQRXList::columnAsText(const QString& column) const {
  const std::shared_ptr<QRXField> field = columnField(column.trimmed());
  return field == nullptr ? column : QRXDatabaseModule::SQLTextOfColumn(*field, column);
}

// A query built from the list's filter reads the ids a search holds
// through their key: they are keyed first, once.
QString CCQRXList::SQLBuildWhereClause(bool andTermFollows) {
  keyFoundRows();
  return whereClauseText(andTermFollows);
}

QString CCQRXList::whereClauseText(bool andTermFollows) {
  ListQueries::Filter filter = filterOf(*this);
  const QString clause = ListQueries::whereClause(filter, hooksOf(*this, owner()), andTermFollows);
  mFatherValue = filter.fatherValue;
  return clause;
}

QString CCQRXList::SQLBuildJoinAndWhereClause(bool andTermFollows) {
  return SQLBuildJoinClause() + SQLBuildWhereClause(andTermFollows);
}

QString CCQRXList::SQLBuildSortClause(bool useRealTableName) const {
  return ListQueries::sortClause({mTableName, columnReading().sortItems(mSortClause), mRecordNames.keyColumnList(),
                                  HasListOrders(), mColumnFields},
                                 useRealTableName);
}

QString CCQRXList::SQLBuildLimitClause() const {
  return ListQueries::limitClause(mNumberOfVisibleRows(), inVScrollBar()->value());
}

void CCQRXList::ReplaceColumnFieldsCommasWithPipes() {
  replacedColumnFields = ListQueries::columnFieldsWithPipes(mColumnFields);
}
