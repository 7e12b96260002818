// The MySQL index loader: information_schema.STATISTICS gives one row per
// indexed column; the rows, ordered by table, index and position, are
// folded in one pass into one cache entry per index with a definition text
// in MySQL's own KEY form:
//
//   UNIQUE KEY `PRIMARY` (`id`)        KEY `k` (`a`,`b`)
//
// which the schema model's index parser reads back.
#include "db/QRXDatabase.h"
#include "db/structure/SchemaSupport.h"

void QRXDatabase::mySqlLoadIDX(bool force) {
  if (!mysqlIndexDefinition.isEmpty() && !force) return;
  RecordSetPtr rs = qrxschema::selectBound(
      *this,
      QStringLiteral("SELECT TABLE_NAME,COLUMN_NAME,INDEX_NAME,NON_UNIQUE,NULLABLE,SEQ_IN_INDEX,COLLATION"
                     " from information_schema.STATISTICS where TABLE_SCHEMA=?"
                     " order by TABLE_NAME asc,INDEX_NAME asc,SEQ_IN_INDEX asc"),
      {DatabaseName()});
  if (!rs) return;
  QString previousKey, definition, columns;
  bool open = false;
  auto closeIndex = [&] {
    if (!open) return;
    mysqlIndexDefinition << definition + QLatin1Char(')');
    mysqlIndexKeys << columns;
  };
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    const QString table = rs->IdxField(1).StringValue();
    const QString column = rs->IdxField(2).StringValue();
    const QString index = rs->IdxField(3).StringValue();
    const QString key = table + QLatin1Char('/') + index;
    if (open && qrxschema::sameName(key, previousKey)) {
      const QString more = QStringLiteral(",`") + column + QLatin1Char('`');
      columns += more;
      definition += more;
      continue;
    }
    closeIndex();
    previousKey = key;
    const bool unique = rs->IdxField(4).StringValue() == QLatin1String("0");
    mysqlIndexTable_from << table;
    mysqlIndexName << index;
    mysqlIndexUnique << unique;
    mysqlIndexAllowNull << qrxschema::sameName(rs->IdxField(5).StringValue(), QStringLiteral("YES"));
    mysqlIndexPrimary << qrxschema::sameName(index, QStringLiteral("PRIMARY"));
    definition = (unique ? QStringLiteral("UNIQUE KEY ") : QStringLiteral("KEY ")) + QLatin1Char('`') + index +
                 QStringLiteral("` (`") + column + QLatin1Char('`');
    columns = QLatin1Char('`') + column + QLatin1Char('`');
    open = true;
  }
  closeIndex();
}
