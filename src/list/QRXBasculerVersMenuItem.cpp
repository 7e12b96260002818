// The switch-to item: the related records of a list's rows in another
// table's list window. See QRXBasculerVersMenuItem.h.
#include "list/QRXBasculerVersMenuItem.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXLink.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"
#include "list/CCQRXList.h"
#include "list/ListNaming.h"
#include "records/PageWindowFunctions.h"
#include "records/QRXDatabaseModule.h"
#include "records/Rights.h"
#include "records/SQLText.h"

#include <QPointer>
#include <algorithm>

namespace {

// The application's column for a table in place of its key.
QString alternateKey(const QString& table, const QString& defaultKey) {
  const auto& alternate = QRXDatabaseModule::pageWindowServices().alternatePrimaryKey;
  return alternate ? alternate(table, defaultKey) : defaultKey;
}

QString fieldSQLName(const std::shared_ptr<QRXTable>& table, const QString& field) {
  const std::shared_ptr<QRXField> model = table ? table->GetField(field) : nullptr;
  return model ? model->SQLName() : QString();
}

// The source rows: the selected ids, else the list's filter as a
// sub-select, whose ids are never read.
QString sourceRestriction(const RecordNames& names, const QString& table, const QRXSelectionPtr& rows, bool selected) {
  if (selected) return QRXDatabaseModule::SQLRestrictionToRows(names, table, *rows);
  const QString subSelect = rows->keySubSelect();
  return subSelect.isEmpty() ? QStringLiteral("1=0") : names.subSelectCondition(subSelect, table);
}

// The column a table's records are joined on: the application's alternate
// key, else its key where that is one column.
QString joinKey(const std::shared_ptr<QRXTable>& table, const QString& name) {
  const RecordNames& names = table->Names();
  const QString key = names.idIsKeyValue() ? names.keyFields().front()->ColumnName : QString();
  return fieldSQLName(table, alternateKey(name, key));
}

// The query answers on this database: its first row, at most, is read.
bool answers(QRXDatabase& database, const QString& query) {
  const RecordSetPtr probe = database.SQLSelect(query + QStringLiteral(" LIMIT 1"));
  return probe != nullptr && probe->FieldCount() > 0;
}

// The table holds a column of that SQL name.
bool holdsColumn(const QRXTable& table, const QString& column) {
  return table.GetField(ListNaming::modelName(column)) != nullptr;
}

// The column of a link's end, as SQL writes it; "" when the model has no
// such column any more.
QString linkEnd(const std::weak_ptr<QRXField>& end, const QRXTable& table, const QString& name) {
  if (const std::shared_ptr<QRXField> field = end.lock()) return field->SQLName();
  const std::shared_ptr<QRXField> field = table.GetField(name);
  return field ? field->SQLName() : QString();
}

// The one source record the related rows belong to, when exactly one
// record is switched from and exactly one link of one record to many ties
// the source to the destination: the destination's column and the value of
// the source column it refers to. None otherwise.
std::optional<CCQRXList::RestrictedFather> fatherOf(QRXDatabase& database, CCQRXList& source,
                                                    const QString& destination, const QRXSelectionPtr& rows,
                                                    bool selected) {
  const std::shared_ptr<QRXTable> sourceTable = database.GetTable(source.modelTableName());
  const std::shared_ptr<QRXTable> destinationTable = database.GetTable(destination);
  if (sourceTable == nullptr || destinationTable == nullptr) return std::nullopt;
  if ((selected ? rows->Count() : source.mActualRecordCount) != 1) return std::nullopt;
  const QRXLink* tie = nullptr;
  for (const std::shared_ptr<QRXLink>& link : sourceTable->Links) {
    if (link == nullptr || link->mLinkType != UnVersN) continue;
    if (!qrxschema::sameName(link->mSourceTableName, sourceTable->TableName) ||
        !qrxschema::sameName(link->mDestinationTableName, destinationTable->TableName))
      continue;
    if (tie != nullptr) return std::nullopt;  // two ways to be its father
    tie = link.get();
  }
  if (tie == nullptr) return std::nullopt;
  std::shared_ptr<QRXField> referred = tie->mSourceField.lock();
  if (!referred) referred = sourceTable->GetField(tie->mSourceFieldName);
  std::shared_ptr<QRXField> referring = tie->mDestinationField.lock();
  if (!referring) referring = destinationTable->GetField(tie->mDestinationFieldName);
  const RecordNames& names = source.mRecordNames;
  const std::shared_ptr<QRXField> key = names.idIsKeyValue() ? sourceTable->GetField(ListNaming::modelName(
                                                                   source.mPrimaryKeyFieldForTable))
                                                             : nullptr;
  const std::vector<qint64> ids = rows->ToListOfIntegers();
  if (!referred || !referring || !names.namesRows() || ids.size() != 1) return std::nullopt;
  const QString field = destinationTable->TableName + u'.' + referring->ColumnName;
  if (key != nullptr && referred == key) return CCQRXList::RestrictedFather{field, QString::number(ids.front())};
  // Another column than a key the id is the value of: its value, read once.
  const RecordSetPtr row = database.SQLSelect(
      QStringLiteral("select ") + referred->SQLName() + QStringLiteral(" from ") + sourceTable->SQLName() +
      QStringLiteral(" where ") + names.condition(ids.front(), sourceTable->SQLName()));
  if (row == nullptr || row->RecordCount() != 1 || row->IdxField(1).IsNull()) return std::nullopt;
  return CCQRXList::RestrictedFather{field, row->IdxField(1).StringValue()};
}

}  // namespace

QRXBasculerVersMenuItem::QRXBasculerVersMenuItem(const QString& destinationTable, CCQRXList* sourceList)
    : MenuItem(destinationTable) {
  setWindowTag(sourceList);
}

CCQRXList* QRXBasculerVersMenuItem::sourceList() const { return qobject_cast<CCQRXList*>(windowTag()); }

MenuItem::Ptr QRXBasculerVersMenuItem::clone() const {
  auto copy = std::make_shared<QRXBasculerVersMenuItem>();
  copyPropertiesTo(*copy);
  return copy;
}

// ------------------------------------------------------------ the queries

QString QRXBasculerVersMenuItem::relatedQuery(const JoinNames& names, const QString& joinColumn,
                                              const QString& sourceRestriction) {
  const QString& d = names.destinationTable;
  return QStringLiteral("SELECT DISTINCT ") + names.destinationIds + u',' + d + u'.' + names.destinationJoinKey +
         QStringLiteral(" FROM ") + d + QStringLiteral(" JOIN ") + names.sourceTable + QStringLiteral(" USING (") +
         joinColumn + QStringLiteral(") WHERE ") + sourceRestriction;
}

QString QRXBasculerVersMenuItem::relatedKeys(const JoinNames& names, const QString& joinColumn,
                                             const QString& sourceRestriction) {
  const QString& d = names.destinationTable;
  return QStringLiteral("SELECT ") + names.destinationKeys + QStringLiteral(" FROM ") + d + QStringLiteral(" JOIN ") +
         names.sourceTable + QStringLiteral(" USING (") + joinColumn + QStringLiteral(") WHERE ") + sourceRestriction;
}

QString QRXBasculerVersMenuItem::destinationRestriction(QRXDatabase& database, const RecordNames& names,
                                                        const QString& qualifier, const QString& query,
                                                        const QString& keysSubSelect) {
  using QRXDatabaseModule::kMaxWrittenRowIDs;
  // One row past the most ids written out tells, without reading them,
  // that the query itself restricts.
  const RecordSetPtr beyond = database.SQLSelect(query + QStringLiteral(" LIMIT 1 OFFSET ") +
                                                 QString::number(kMaxWrittenRowIDs));
  const qint64 count = beyond != nullptr && beyond->RecordCount() > 0 ? kMaxWrittenRowIDs + 1 : kMaxWrittenRowIDs;
  const auto readIds = [&database, &names, &query] {
    std::vector<qint64> ids;
    if (const RecordSetPtr rows = database.SQLSelect(query)) {
      names.nameRows(*rows, 1);
      for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) ids.push_back(rows->IdxField(1).IntegerValue());
    }
    return ids;
  };
  return QRXDatabaseModule::SQLRestrictionToRows(names, qualifier, count, readIds, keysSubSelect);
}

std::vector<QRXBasculerVersMenuItem::LinkedColumns> QRXBasculerVersMenuItem::linkedColumns(
    const QRXTable& source, const QRXTable& destination) {
  std::vector<LinkedColumns> columns;
  for (const std::shared_ptr<QRXLink>& link : source.Links) {
    if (link == nullptr || link->mLinkType == NVersN) continue;
    if (link->mSourceTableName.compare(source.TableName, Qt::CaseInsensitive) != 0 ||
        link->mDestinationTableName.compare(destination.TableName, Qt::CaseInsensitive) != 0)
      continue;
    LinkedColumns pair{linkEnd(link->mSourceField, source, link->mSourceFieldName),
                       linkEnd(link->mDestinationField, destination, link->mDestinationFieldName)};
    if (pair.source.isEmpty() || pair.destination.isEmpty()) continue;
    const bool known = std::any_of(columns.begin(), columns.end(), [&pair](const LinkedColumns& c) {
      return c.source == pair.source && c.destination == pair.destination;
    });
    if (!known) columns.push_back(pair);
  }
  return columns;
}

QString QRXBasculerVersMenuItem::linkedQuery(const JoinNames& names, const std::vector<LinkedColumns>& links,
                                             const QString& sourceRestriction, bool keysOnly) {
  const QString& d = names.destinationTable;
  const QString& s = names.sourceTable;
  QStringList tests;
  for (const LinkedColumns& link : links)
    tests << d + u'.' + link.destination + QStringLiteral(" IN (SELECT ") + s + u'.' + link.source +
                 QStringLiteral(" FROM ") + s + QStringLiteral(" WHERE ") + sourceRestriction + u')';
  return QStringLiteral("SELECT ") + (keysOnly ? names.destinationKeys : names.destinationIds) +
         QStringLiteral(" FROM ") + d + QStringLiteral(" WHERE ") + tests.join(QStringLiteral(" OR "));
}

std::optional<QRXBasculerVersMenuItem::JoinNames> QRXBasculerVersMenuItem::joinNames(QRXDatabase& database,
                                                                                     CCQRXList& source) const {
  const QString sourceName = source.modelTableName();
  const std::shared_ptr<QRXTable> sourceTable = database.GetTable(sourceName);
  const std::shared_ptr<QRXTable> destinationTable = database.GetTable(text());
  if (sourceTable == nullptr || destinationTable == nullptr || !source.mRecordNames.namesRows() ||
      !destinationTable->Names().namesRows())
    return std::nullopt;
  JoinNames names;
  names.sourceTable = sourceTable->SQLName();
  names.sourceJoinKey = joinKey(sourceTable, sourceName);
  names.destinationTable = destinationTable->SQLName();
  names.destinationIds = destinationTable->Names().idExpression(names.destinationTable);
  names.destinationKeys = destinationTable->Names().keyColumns(names.destinationTable);
  names.destinationJoinKey = joinKey(destinationTable, text());
  return names;
}

// ------------------------------------------------------------ the switch

// The links first; two tables no link ties, only on a column both hold,
// so that no join the database must refuse is sent.
std::optional<QRXBasculerVersMenuItem::RelatedRows> QRXBasculerVersMenuItem::relatedRows(
    QRXDatabase& database, CCQRXList& source, const JoinNames& names, const QString& restriction) const {
  const std::shared_ptr<QRXTable> sourceTable = database.GetTable(source.modelTableName());
  const std::shared_ptr<QRXTable> destinationTable = database.GetTable(text());
  if (sourceTable == nullptr || destinationTable == nullptr) return std::nullopt;
  const std::vector<LinkedColumns> links = linkedColumns(*sourceTable, *destinationTable);
  if (!links.empty()) {
    const QString query = linkedQuery(names, links, restriction);
    if (answers(database, query)) return RelatedRows{query, linkedQuery(names, links, restriction, true)};
    QRXDatabaseModule::QRXShowLastError(source.mListDatabaseIndex);
    return std::nullopt;
  }
  QStringList candidates;
  for (const QString& column : {names.sourceJoinKey, names.destinationJoinKey})
    if (!column.isEmpty() && holdsColumn(*sourceTable, column) && holdsColumn(*destinationTable, column) &&
        !candidates.contains(column))
      candidates << column;
  if (candidates.isEmpty()) {
    Utilitaires::Alerte(kNoRelation(), sourceTable->TableName + QStringLiteral(" → ") + destinationTable->TableName,
                        false);
    return std::nullopt;
  }
  for (const QString& column : candidates) {
    const QString query = relatedQuery(names, column, restriction);
    if (answers(database, query)) return RelatedRows{query, relatedKeys(names, column, restriction)};
  }
  QRXDatabaseModule::QRXShowLastError(source.mListDatabaseIndex);
  return std::nullopt;
}

bool QRXBasculerVersMenuItem::action() {
  QPointer<CCQRXList> source = sourceList();
  if (!source) return false;
  const qint64 index = source->mListDatabaseIndex;
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetDatabase(index);
  const QString destination = text();
  // An unknown table is alerted here, and no query is sent for it.
  const bool known = database != nullptr && database->GetTable(destination) != nullptr;
  if (!known) QRXDatabaseModule::QRXGetPrimaryKeyForTable(database, destination);

  const bool selected = source->HasSelection();
  const QRXSelectionPtr rows = selected ? source->GetSelectedSelection()->Clone() : source->GetActualSelection();
  if (source->DoSpecificSwitchTo(destination, rows) || !source) return false;
  if (database == nullptr || !known) return false;
  // The menu offers only tables the user may read; the switch asks again.
  if (!QRXDatabaseModule::QRXFieldReader(*database).canRead(destination, QStringLiteral("*"))) return false;

  const std::optional<JoinNames> names = joinNames(*database, *source);
  if (!names) return false;
  // The rows are the list's ids, whatever column the join takes.
  const QString restriction = sourceRestriction(source->mRecordNames, names->sourceTable, rows, selected);
  const std::optional<RelatedRows> related = relatedRows(*database, *source, *names, restriction);
  if (!related || !source) return false;

  const auto& newListWindow = QRXDatabaseModule::pageWindowServices().newListWindow;
  QWidget* window = newListWindow ? newListWindow(index, destination, false) : nullptr;
  if (window == nullptr) return false;
  CCQRXList* list = window->findChild<CCQRXList*>();
  if (list == nullptr) {
    Utilitaires::Alerte(kNoDestinationList(), QString(), false);
    return false;
  }
  // The records of one father are restricted by the query itself, never by
  // their ids: a record added to that father later (the list's Add Record)
  // is one of them as well.
  const std::optional<CCQRXList::RestrictedFather> father = fatherOf(*database, *source, destination, rows, selected);
  if (father && !related->keys.isEmpty()) {
    list->RestrictRowsToFather(list->mRecordNames.subSelectCondition(related->keys, list->mAliasTableName()), *father);
    return false;
  }
  const QString restricted = destinationRestriction(*database, list->mRecordNames, list->mAliasTableName(),
                                                    related->query, related->keys);
  if (father)
    list->RestrictRowsToFather(restricted, *father);
  else
    list->RestrictRows(restricted);
  return false;
}
