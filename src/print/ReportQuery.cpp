// The automatic report's statement (see ReportQuery.h).
#include "print/ReportQuery.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "list/ListNaming.h"
#include "records/Rights.h"

namespace qrxprint {

ColumnKeyParts splitColumnKey(const QString& key, const QString& realStartTable) {
  const qsizetype close = key.indexOf(u']');
  if (!key.startsWith(u'[') || close < 0) return {realStartTable, key};
  return {key.mid(1, close - 1), key.mid(close + 1)};
}

ReportColumns resolveReportColumns(QRXDatabase& model, const QString& startTable, const QStringList& keys) {
  const QString realTable = ListNaming::modelName(ListNaming::word(startTable, 1));
  const QString alias = ListNaming::aliasTableName(startTable);
  const QRXDatabaseModule::QRXFieldReader reader(model);
  ReportColumns columns;
  for (const QString& key : keys) {
    const ColumnKeyParts parts = splitColumnKey(key, realTable);
    const auto field = model.GetField(parts.table, parts.field);
    const auto table = field ? field->mParent.lock() : nullptr;
    if (!table || !reader.canRead(table->TableName, field->ColumnName)) {
      columns.refusedKey = key;
      columns.sql.clear();
      return columns;
    }
    const bool ofStartTable = table->TableName.compare(realTable, Qt::CaseInsensitive) == 0;
    columns.sql << (ofStartTable ? alias : table->SQLName()) + u'.' + field->SQLName();
  }
  return columns;
}

QString reportKeyColumn(const QString& startTable, const QString& keySql, const QString& joinClause) {
  if (joinClause.isEmpty()) return keySql;
  return ListNaming::aliasTableName(startTable) + u'.' + keySql;
}

namespace {

QString queryOver(const QString& startTable, const QString& keySql, const QStringList& columns,
                  const QString& joinClause, const QString& inList, const QString& sort) {
  const QString key = reportKeyColumn(startTable, keySql, joinClause);
  QString sql = QStringLiteral("select ") + key + QStringLiteral(" as rowid");
  for (const QString& column : columns) sql += u',' + column;
  sql += QStringLiteral(" from ") + startTable;
  if (!joinClause.isEmpty()) sql += u' ' + joinClause;
  return sql + QStringLiteral(" where ") + key + QStringLiteral(" in (") + inList + u')' + sort;
}

}  // namespace

QString reportQueryText(const QString& startTable, const QString& keySql, const QStringList& columns,
                        const QString& joinClause, const std::vector<qint64>& ids, const QString& sort) {
  QString list;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) list += u',';
    list += QString::number(ids[i]);
  }
  return queryOver(startTable, keySql, columns, joinClause, list, sort);
}

QString reportQueryText(const QString& startTable, const QString& keySql, const QStringList& columns,
                        const QString& joinClause, const QString& idsSubSelect, const QString& sort) {
  return queryOver(startTable, keySql, columns, joinClause, idsSubSelect, sort);
}

}  // namespace qrxprint
