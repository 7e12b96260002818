// The automatic report's statement (see ReportQuery.h).
#include "print/ReportQuery.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "list/ListNaming.h"
#include "records/Rights.h"
#include "records/ValueFormats.h"

namespace qrxprint {

namespace {

// The column as the report selects it: a PostgreSQL money value in the
// plain decimal form, whatever the server's lc_monetary.
QString selectedColumn(const QRXDatabase& model, const QRXField& field, const QString& column) {
  if (model.isPostgreSql() && field.IsaCurrency())
    return QStringLiteral("CAST(") + column + QStringLiteral(" AS numeric)");
  return column;
}

}  // namespace

ColumnKeyParts splitColumnKey(const QString& key, const QString& realStartTable) {
  // For "[album]Title" the bracket is at 6, so mid(1, 5) gives "album" and mid(7) gives "Title". A
  // key that does not open with a bracket, or never closes it, is taken whole as a field of the
  // start table.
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
    // The field holds its table weakly, so the lock can come back empty even for a field that was
    // found; the key is then refused like an unknown one.
    const auto table = field ? field->mParent.lock() : nullptr;
    if (!table || !reader.canRead(table->TableName, field->ColumnName)) {
      // One refused key drops the columns already resolved. The caller gets either the full list,
      // in key order, or none at all with the key that stopped it.
      columns.refusedKey = key;
      columns.sql.clear();
      columns.amounts.clear();
      return columns;
    }
    // The start table is known to the statement by its alias, so its columns must use that;
    // columns of other tables use their table's SQL name. The comparison ignores case because the
    // model's spelling may differ from the list's.
    const bool ofStartTable = table->TableName.compare(realTable, Qt::CaseInsensitive) == 0;
    columns.sql << selectedColumn(model, *field, (ofStartTable ? alias : table->SQLName()) + u'.' + field->SQLName());
    columns.amounts.push_back(QRXDatabaseModule::QRXHoldsAmounts(*field));
  }
  return columns;
}

QString reportKeyQualifier(const QString& startTable, const QString& joinClause) {
  return joinClause.isEmpty() ? QString() : ListNaming::aliasTableName(startTable);
}

namespace {

QString queryOver(const QString& startTable, const RecordNames& names, const QStringList& columns,
                  const QString& joinClause, const QString& condition, const QString& sort) {
  // The row id is selected first, which fixes the positions by which the result is read. Each
  // report column then brings its own leading comma, so an empty column list still gives a
  // well-formed select.
  QString sql = QStringLiteral("select ") + names.idExpression(reportKeyQualifier(startTable, joinClause)) +
                QStringLiteral(" as rowid");
  for (const QString& column : columns) sql += u',' + column;
  sql += QStringLiteral(" from ") + startTable;
  if (!joinClause.isEmpty()) sql += u' ' + joinClause;
  return sql + QStringLiteral(" where ") + condition + sort;
}

}  // namespace

QString reportQueryText(const QString& startTable, const RecordNames& names, const QStringList& columns,
                        const QString& joinClause, const std::vector<qint64>& ids, const QString& sort) {
  // The condition takes the same qualifier as the row id in queryOver(), so both name the key of
  // the same table when a join is present.
  const QString condition = names.condition(ids, reportKeyQualifier(startTable, joinClause));
  return queryOver(startTable, names, columns, joinClause, condition, sort);
}

QString reportQueryText(const QString& startTable, const RecordNames& names, const QStringList& columns,
                        const QString& joinClause, const QString& idsSubSelect, const QString& sort) {
  const QString condition = names.subSelectCondition(idsSubSelect, reportKeyQualifier(startTable, joinClause));
  return queryOver(startTable, names, columns, joinClause, condition, sort);
}

}  // namespace qrxprint
