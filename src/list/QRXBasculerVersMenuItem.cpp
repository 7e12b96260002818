// The switch-to item: the related records of a list's rows in another
// table's list window. See QRXBasculerVersMenuItem.h.
#include "list/QRXBasculerVersMenuItem.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "list/CCQRXList.h"
#include "list/ListNaming.h"
#include "records/PageWindowFunctions.h"
#include "records/QRXDatabaseModule.h"
#include "records/Rights.h"
#include "records/SQLText.h"

#include <QPointer>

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
QString sourceRestriction(const QString& keyColumn, const QRXSelectionPtr& rows, bool selected) {
  if (selected) return QRXDatabaseModule::SQLRestrictionToRows(keyColumn, *rows);
  const QString subSelect = rows->keySubSelect();
  return subSelect.isEmpty() ? QStringLiteral("1=0") : keyColumn + QStringLiteral(" IN (") + subSelect + u')';
}

// The query answers on this database: its first row, at most, is read.
bool answers(QRXDatabase& database, const QString& query) {
  const RecordSetPtr probe = database.SQLSelect(query + QStringLiteral(" LIMIT 1"));
  return probe != nullptr && probe->FieldCount() > 0;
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
  return QStringLiteral("SELECT DISTINCT ") + d + u'.' + names.destinationKey + u',' + d + u'.' +
         names.destinationJoinKey + QStringLiteral(" FROM ") + d + QStringLiteral(" JOIN ") + names.sourceTable +
         QStringLiteral(" USING (") + joinColumn + QStringLiteral(") WHERE ") + sourceRestriction;
}

QString QRXBasculerVersMenuItem::relatedKeys(const JoinNames& names, const QString& joinColumn,
                                             const QString& sourceRestriction) {
  const QString& d = names.destinationTable;
  return QStringLiteral("SELECT ") + d + u'.' + names.destinationKey + QStringLiteral(" FROM ") + d +
         QStringLiteral(" JOIN ") + names.sourceTable + QStringLiteral(" USING (") + joinColumn +
         QStringLiteral(") WHERE ") + sourceRestriction;
}

QString QRXBasculerVersMenuItem::destinationRestriction(QRXDatabase& database, const QString& keyColumn,
                                                        const QString& query, const QString& keysSubSelect) {
  using QRXDatabaseModule::kMaxWrittenRowIDs;
  // One row past the most ids written out tells, without reading them,
  // that the query itself restricts.
  const RecordSetPtr beyond = database.SQLSelect(query + QStringLiteral(" LIMIT 1 OFFSET ") +
                                                 QString::number(kMaxWrittenRowIDs));
  const qint64 count = beyond != nullptr && beyond->RecordCount() > 0 ? kMaxWrittenRowIDs + 1 : kMaxWrittenRowIDs;
  const auto readIds = [&database, &query] {
    std::vector<qint64> ids;
    if (const RecordSetPtr rows = database.SQLSelect(query))
      for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) ids.push_back(rows->IdxField(1).IntegerValue());
    return ids;
  };
  return QRXDatabaseModule::SQLRestrictionToRows(keyColumn, count, readIds, keysSubSelect);
}

std::optional<QRXBasculerVersMenuItem::JoinNames> QRXBasculerVersMenuItem::joinNames(
    QRXDatabase& database, CCQRXList& source, const QString& destinationKey) const {
  const QString sourceName = source.modelTableName();
  const std::shared_ptr<QRXTable> sourceTable = database.GetTable(sourceName);
  const std::shared_ptr<QRXTable> destinationTable = database.GetTable(text());
  if (sourceTable == nullptr || destinationTable == nullptr) return std::nullopt;
  const QString sourceKey = ListNaming::modelName(source.mPrimaryKeyFieldForTable);
  JoinNames names;
  names.sourceTable = sourceTable->SQLName();
  names.sourceKey = fieldSQLName(sourceTable, sourceKey);
  names.sourceJoinKey = fieldSQLName(sourceTable, alternateKey(sourceName, sourceKey));
  names.destinationTable = destinationTable->SQLName();
  names.destinationKey = fieldSQLName(destinationTable, destinationKey);
  names.destinationJoinKey = fieldSQLName(destinationTable, alternateKey(text(), destinationKey));
  if (names.sourceKey.isEmpty() || names.sourceJoinKey.isEmpty() || names.destinationKey.isEmpty() ||
      names.destinationJoinKey.isEmpty())
    return std::nullopt;
  return names;
}

// ------------------------------------------------------------ the switch

bool QRXBasculerVersMenuItem::action() {
  QPointer<CCQRXList> source = sourceList();
  if (!source) return false;
  const qint64 index = source->mListDatabaseIndex;
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetDatabase(index);
  const QString destination = text();
  // An unknown table is alerted here, and no query is sent for it.
  const QString destinationKey = QRXDatabaseModule::QRXGetPrimaryKeyForTable(database, destination);

  const bool selected = source->HasSelection();
  const QRXSelectionPtr rows = selected ? source->GetSelectedSelection()->Clone() : source->GetActualSelection();
  if (source->DoSpecificSwitchTo(destination, rows) || !source) return false;
  if (database == nullptr || destinationKey.isEmpty()) return false;
  // The menu offers only tables the user may read; the switch asks again.
  if (!QRXDatabaseModule::QRXFieldReader(*database).canRead(destination, QStringLiteral("*"))) return false;

  const std::optional<JoinNames> names = joinNames(*database, *source, destinationKey);
  if (!names) return false;
  // The rows are the list's ids, whatever column the join takes.
  const QString restriction = sourceRestriction(names->sourceTable + u'.' + names->sourceKey, rows, selected);
  QString joinColumn = names->sourceJoinKey;
  if (!answers(*database, relatedQuery(*names, joinColumn, restriction))) {
    joinColumn = names->destinationJoinKey;
    if (!answers(*database, relatedQuery(*names, joinColumn, restriction))) {
      QRXDatabaseModule::QRXShowLastError(index);
      return false;
    }
  }

  const auto& newListWindow = QRXDatabaseModule::pageWindowServices().newListWindow;
  QWidget* window = newListWindow ? newListWindow(index, destination, false) : nullptr;
  if (window == nullptr) return false;
  CCQRXList* list = window->findChild<CCQRXList*>();
  if (list == nullptr) {
    Utilitaires::Alerte(kNoDestinationList(), QString(), false);
    return false;
  }
  const QString keyColumn = list->mAliasTableName() + u'.' + list->mPrimaryKeyFieldForTable;
  list->RestrictRows(destinationRestriction(*database, keyColumn, relatedQuery(*names, joinColumn, restriction),
                                            relatedKeys(*names, joinColumn, restriction)));
  return false;
}
