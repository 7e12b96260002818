// CCQRXList: Find…, Show All, Show Selected, Invert Selection and Replace….
// The first four rewrite the list's search condition and its row-id
// restriction, from which the list's WHERE is built, as changes the
// database may refuse (tryListChange); Replace hands the records shown to
// the replace dialog.
//
// The find and replace dialogs belong to higher layers, which install
// their factories; until then both commands report "not yet".
#include "db/ReadOnlyTables.h"
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "list/ListNaming.h"
#include "list/ListQueries.h"
#include "records/SQLText.h"
#include "records/Session.h"

#include <QStringList>

namespace {

CCQRXList::FindDialogFactory& findDialogFactory() {
  static CCQRXList::FindDialogFactory factory;
  return factory;
}

CCQRXList::ReplaceDialogFactory& replaceDialogFactory() {
  static CCQRXList::ReplaceDialogFactory factory;
  return factory;
}

}  // namespace

void CCQRXList::setFindDialogFactory(FindDialogFactory factory) { findDialogFactory() = std::move(factory); }

void CCQRXList::setReplaceDialogFactory(ReplaceDialogFactory factory) { replaceDialogFactory() = std::move(factory); }

// "in ()" is an error on most engines: over no id the restriction selects
// nothing, and its inversion restricts nothing.
QString CCQRXList::RowIDRestriction(const std::vector<qint64>& ids, bool inverted) const {
  if (ids.empty()) return inverted ? QString() : QStringLiteral("1=0");
  const QString condition = mRecordNames.condition(ids, mAliasTableName());
  return inverted ? QStringLiteral("NOT (") + condition + u')' : condition;
}

// Only plain references to the list's own table count: an expression or a
// joined table's column is the layout's to search through a template. The
// columns come from the schema model, each read as its text where its type
// has no text functions; the text reaches "§§" as the find stored it, its
// quotes doubled, outside any pattern.
QString CCQRXList::textColumnsTemplate() const {
  const std::shared_ptr<QRXTable> model = mDatabase ? mDatabase->GetTable(modelTableName()) : nullptr;
  if (model == nullptr) return QString();
  const QString alias = mAliasTableName();
  const auto ownTable = [&](const QString& table) {
    const QString name = ListNaming::modelName(table);
    return table.isEmpty() || name.compare(ListNaming::modelName(alias), Qt::CaseInsensitive) == 0 ||
           name.compare(model->TableName, Qt::CaseInsensitive) == 0;
  };
  const int engine = mDatabase->Engine();
  QStringList tests;
  QStringList seen;
  for (const QString& column : ListQueries::columnExpressions(mColumnFields)) {
    const QString expression = ListQueries::outputColumn(column.trimmed()).expression.trimmed();
    const QString table = ListNaming::tablePart(expression);
    const QString name = table.isEmpty() ? expression : ListNaming::fieldPart(expression);
    if (!ownTable(table)) continue;
    const std::shared_ptr<QRXField> field = model->GetField(ListNaming::modelName(name));
    if (field == nullptr || !field->IsaString() || seen.contains(field->ColumnName, Qt::CaseInsensitive)) continue;
    seen << field->ColumnName;
    tests << QRXDatabaseModule::SQLContainsText(
        QRXDatabaseModule::SQLTextOfColumn(*field, alias + u'.' + field->SQLName()), QStringLiteral("'§§'"), engine);
  }
  return tests.join(QStringLiteral(" or "));
}

bool CCQRXList::_EditionChercher_Action() {
  if (!findDialogFactory()) {
    Utilitaires::NotYet(QStringLiteral("Find"));
    return true;
  }
  std::unique_ptr<CCQRXListFindDialog> dialog = findDialogFactory()(modelTableName(), mHasRecentSearches);
  if (dialog == nullptr) return true;
  dialog->mResult = false;
  // The modal dialog may outlive the list's window.
  const QPointer<CCQRXList> self(this);
  dialog->show(*this, window());
  if (!self || !dialog->mResult) return true;

  // Within the records shown: the filter as it stands, before the search
  // changes it.
  const QString shownBefore = dialog->cbSearchInSelection ? restrictionToRowsShown() : QString();
  const bool composed = !dialog->mSQLSearchString.isEmpty();
  // A number or a date the template cannot read is said, and nothing is
  // searched (the find window refuses it first; another may not).
  if (const std::optional<TypedValues::Refusal> refusal = composed ? std::nullopt
                                                                   : unreadableSearchText(dialog->FindFieldText)) {
    Utilitaires::Alerte(refusal->message(), QString(), false);
    return true;
  }
  const QString parameters = QRXDatabaseModule::SQLFriendlyString(dialog->FindFieldText);
  const bool held = tryListChange([&] {
    if (composed) {
      mWhereClause = dialog->mSQLSearchString;
      mWhereClauseIsComposed = true;
    } else {
      mWhereClause = mSavedWhereClause;
      mWhereClauseIsComposed = false;
      mWhereParameters = parameters;
    }
    mWhereRowIDClause = shownBefore;
  });
  if (!held) return true;
  QRXDatabaseModule::QRXTraceCurrentUser(modelTableName(), -1,
                                         QStringLiteral("Search for ") + (composed ? mWhereClause : parameters), false);
  dialog->searchApplied();
  owner().changeRecords(*this, QStringLiteral("SELECTION"));
  return true;
}

// The ids of the rows shown while they are few; beyond that the filter's
// own query as a sub-select, so that a long filter is never read. The
// count of the last redraw tells which: the sub-select is right whatever
// the rows became since, the ids are what the user saw.
QString CCQRXList::restrictionToRowsShown() {
  const QString alias = mAliasTableName();
  const QString subSelect = QStringLiteral("select ") + mRecordNames.keyColumns(alias) + QStringLiteral(" from ") +
                            mTableName + SQLBuildJoinAndWhereClause();
  return QRXDatabaseModule::SQLRestrictionToRows(
      mRecordNames, alias, mActualRecordCount, [this] { return GetActualListOfRowID(); }, subSelect);
}

bool CCQRXList::_EditionShowAllMenu_Action() {
  QRXDatabaseModule::QRXTraceCurrentUser(modelTableName(), -1, QStringLiteral("User select 'show all' menu item"),
                                         false);
  // All the records are what the table holds now, whoever added them: the
  // count the schema model holds is asked again.
  if (const std::shared_ptr<QRXTable> table = mDatabase ? mDatabase->GetTable(modelTableName()) : nullptr)
    table->MarkRecordCountStale();
  const bool held = tryListChange([this] {
    mWhereParameters.clear();
    mWhereClause = mSavedWhereClause;
    mWhereClauseIsComposed = false;
    mWhereRowIDClause.clear();
    if (mSelectedRowIDs) mSelectedRowIDs->RemoveAllElements();
  });
  if (held) owner().changeRecords(*this, QStringLiteral("SELECTION"));
  return true;
}

bool CCQRXList::_EditionShowSelectedMenu_Action() {
  if (mSelectedRowIDs == nullptr) return true;
  mSelectedRowIDs->ToString(true);  // every id fetched
  QRXDatabaseModule::QRXTraceCurrentUser(modelTableName(), -1, QStringLiteral("User select 'show selected' menu item"),
                                         false);
  const bool held = tryListChange([this] {
    mWhereRowIDClause = RowIDRestriction(mSelectedRowIDs->ToListOfIntegers());
    mSelectedRowIDs->RemoveAllElements();
  });
  if (held) owner().changeRecords(*this, QStringLiteral("SELECTION"));
  return true;
}

bool CCQRXList::_EditInvertSelection_Action() {
  const QRXSelectionPtr before = GetSelectionOfRowID();
  before->ToString(true);  // every id fetched
  QRXDatabaseModule::QRXTraceCurrentUser(modelTableName(), -1,
                                         QStringLiteral("User select 'invert selection' menu item"), false);
  const bool held = tryListChange([this, &before] {
    mWhereRowIDClause = RowIDRestriction(before->ToListOfIntegers(), true);
    mWhereParameters.clear();
    mWhereClause = mSavedWhereClause;
    mWhereClauseIsComposed = false;
    if (mSelectedRowIDs) mSelectedRowIDs->RemoveAllElements();
  });
  if (!held) return true;
  owner().AfterInvertSelection(*this, before);
  owner().changeRecords(*this, QStringLiteral("SELECTION"));
  return true;
}

// The enabling guard holds here too: the command may be dispatched without
// an enabling pass (a shortcut, a script).
bool CCQRXList::_EditReplace_Action() {
  if (!mCanFind || !HasRecords() || mDatabase == nullptr ||
      !ReadOnlyTables::isWritable(mDatabase.get(), modelTableName()) || !mDatabase->IsCurrentUserAdmin())
    return true;
  if (!replaceDialogFactory()) {
    Utilitaires::NotYet(QStringLiteral("Replace"));
    return true;
  }
  std::unique_ptr<CCQRXListReplaceDialog> dialog = replaceDialogFactory()(mDatabase, modelTableName(),
                                                                          GetActualSelection(), *this);
  if (dialog) dialog->show(window());
  return true;
}
