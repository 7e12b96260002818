// The MySQL catalogue cache: one statement per kind of information
// (columns with their tables' statistics, row counts, primary and foreign
// keys, indexes, triggers), kept on the database object as parallel arrays,
// a dictionary of row counts and one record per column. The schema of the
// database is the wrapped connection's DatabaseName, always bound as a
// parameter.
//
// The statements work the same on MySQL 8 (ONLY_FULL_GROUP_BY) and on
// MariaDB: catalogue joins match schema and name, and column defaults are
// brought to one form (MariaDB quotes text defaults and writes NULL for
// none).
//
// The server reads a catalogue table for one schema only where that schema
// is a constant of the table's own condition; joined to another catalogue
// table, the other one reads every database of the server, every table
// opened. So each catalogue table of a join is read for the one schema in a
// derived table, which its LIMIT keeps the optimiser from merging back into
// the join. The catalogue compares names without letter case, but on a
// case-sensitive server tables whose names differ only in case are distinct:
// joins match names exactly, and the order keeps each table's rows together.
#include "db/QRXDatabase.h"
#include "db/structure/SchemaSupport.h"

namespace {

// The default as MySQL 8 reports it: the text of a literal without quotes,
// CURRENT_TIMESTAMP without parentheses; a null text when there is none,
// and an empty but not null one for a default of the empty text, which is
// a default all the same.
QString normalisedDefault(const DatabaseField& field) {
  if (field.IsNull()) return QString();
  static const QString kEmptyText = QString(QLatin1String(""));
  QString text = field.StringValue();
  if (text == QLatin1String("NULL")) return QString();
  if (text.isEmpty()) return kEmptyText;
  if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\''))) {
    const QString literal = text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    return literal.isEmpty() ? kEmptyText : literal;
  }
  if (text.compare(QLatin1String("current_timestamp()"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("CURRENT_TIMESTAMP");
  return text;
}

}  // namespace

void QRXDatabase::ResetMysqlProperties() {
  for (QStringList* list :
       {&mysqlField_table_name, &mysqlField_column_name, &mysqlField_ordinal_position, &mysqlField_data_type,
        &mysqlField_is_nullable, &mysqlField_character_maximum_length, &mysqlField_column_default, &mysqlPKtable,
        &mysqlPKcolumn, &mysqlPKschema, &mysqlFKtable_from, &mysqlFKconstraint_name, &mysqlFKconstraint_definition,
        &mysqlIndexTable_from, &mysqlIndexName, &mysqlIndexDefinition, &mysqlIndexKeys, &mysqlTriggerTable,
        &mysqlTriggerDefinition})
    list->clear();
  mysqlField_tableinfos.clear();
  mysqlIndexUnique.clear();
  mysqlIndexPrimary.clear();
  mysqlIndexAllowNull.clear();
  mMysqlPositions = CataloguePositions();
}

void QRXDatabase::mySqlLoadFieldSchema(bool force) {
  if (!mysqlField_table_name.isEmpty() && !force) return;
  RecordSetPtr rs = qrxschema::selectBound(
      *this,
      QStringLiteral("SELECT c.TABLE_NAME,c.COLUMN_NAME,c.ORDINAL_POSITION,c.DATA_TYPE,c.IS_NULLABLE,"
                     "c.CHARACTER_MAXIMUM_LENGTH,c.COLUMN_DEFAULT,t.TABLE_ROWS,t.DATA_LENGTH,t.INDEX_LENGTH,"
                     "t.AUTO_INCREMENT,t.TABLE_COLLATION,c.COLUMN_KEY "
                     "FROM (SELECT TABLE_NAME,COLUMN_NAME,ORDINAL_POSITION,DATA_TYPE,IS_NULLABLE,"
                     "CHARACTER_MAXIMUM_LENGTH,COLUMN_DEFAULT,COLUMN_KEY FROM information_schema.COLUMNS "
                     "WHERE TABLE_SCHEMA = ? LIMIT 18446744073709551615) c "
                     "JOIN (SELECT TABLE_NAME,TABLE_ROWS,DATA_LENGTH,INDEX_LENGTH,AUTO_INCREMENT,TABLE_COLLATION "
                     "FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? LIMIT 18446744073709551615) t "
                     "ON t.TABLE_NAME = c.TABLE_NAME AND CAST(t.TABLE_NAME AS BINARY) = CAST(c.TABLE_NAME AS BINARY) "
                     "ORDER BY c.TABLE_NAME,CAST(c.TABLE_NAME AS BINARY),c.ORDINAL_POSITION ASC"),
      {DatabaseName(), DatabaseName()});
  if (!rs) {
    qrxschema::alert(QRXSchemaTexts::kMysqlFieldSchemaNil());
    return;
  }
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    mysqlField_table_name << rs->IdxField(1).StringValue();
    mysqlField_column_name << rs->IdxField(2).StringValue();
    mysqlField_column_default << normalisedDefault(rs->IdxField(7));
    mysqlField_ordinal_position << rs->IdxField(3).StringValue();
    mysqlField_data_type << rs->IdxField(4).StringValue();
    mysqlField_is_nullable << rs->IdxField(5).StringValue();
    mysqlField_character_maximum_length << rs->IdxField(6).StringValue();

    mysqlTableInfosStructure info;
    info.isNullable = qrxschema::sameName(rs->IdxField(5).StringValue(), QStringLiteral("YES"));
    info.isPrimaryKey = qrxschema::sameName(rs->IdxField(13).StringValue(), QStringLiteral("PRI"));
    info.autoIncrement = rs->IdxField(11).IntegerValue();
    info.dataLength = rs->IdxField(9).IntegerValue();
    info.indexLength = rs->IdxField(10).IntegerValue();
    info.ordinalPosition = rs->IdxField(3).IntegerValue();
    info.tableRows = rs->IdxField(8).IntegerValue();
    info.setTableName(rs->IdxField(1).StringValue());
    info.setColumnName(rs->IdxField(2).StringValue());
    info.setTable_collation(rs->IdxField(12).StringValue());
    info.characterMaximumLength = rs->IdxField(6).IntegerValue();
    info.setFieldDataType(rs->IdxField(4).StringValue());
    mysqlField_tableinfos.push_back(info);
  }
  mMysqlPositions.valid = false;
}

void QRXDatabase::mySqlLoadTableRowCounts(bool force) {
  if (mysqlTableRowCounts && !force) return;
  RecordSetPtr rs = qrxschema::selectBound(
      *this,
      QStringLiteral("SELECT TABLE_NAME,TABLE_ROWS FROM information_schema.TABLES where TABLE_TYPE='BASE TABLE' "
                     "and ENGINE='InnoDB' and TABLE_SCHEMA=?;"),
      {DatabaseName()});
  ShowLastError();
  if (!rs) {
    qrxschema::alert(QRXSchemaTexts::kMysqlRowCountsNil());
    return;
  }
  if (mysqlTableRowCounts)
    mysqlTableRowCounts->clear();
  else
    mysqlTableRowCounts.emplace();
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
    mysqlTableRowCounts->insert(rs->IdxField(1).StringValue(), static_cast<quint64>(rs->IdxField(2).IntegerValue()));
}

void QRXDatabase::mySqlLoadPKFK(bool force) {
  if (!mysqlPKtable.isEmpty() && !force) return;
  // The referential constraints are joined on schema, table and name, so
  // that a constraint of the same name elsewhere lends no rules.
  RecordSetPtr rs = qrxschema::selectBound(
      *this,
      QStringLiteral("SELECT k.CONSTRAINT_NAME,k.TABLE_NAME,k.COLUMN_NAME,k.TABLE_SCHEMA,k.REFERENCED_TABLE_NAME,"
                     "k.REFERENCED_COLUMN_NAME,r.DELETE_RULE,r.UPDATE_RULE "
                     "FROM (SELECT CONSTRAINT_SCHEMA,CONSTRAINT_NAME,TABLE_NAME,COLUMN_NAME,TABLE_SCHEMA,"
                     "ORDINAL_POSITION,REFERENCED_TABLE_NAME,REFERENCED_COLUMN_NAME "
                     "FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = ? LIMIT 18446744073709551615) k "
                     "LEFT JOIN (SELECT CONSTRAINT_SCHEMA,CONSTRAINT_NAME,TABLE_NAME,DELETE_RULE,UPDATE_RULE "
                     "FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = ? "
                     "LIMIT 18446744073709551615) r "
                     "ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME "
                     "AND r.TABLE_NAME = k.TABLE_NAME "
                     "AND CAST(r.CONSTRAINT_NAME AS BINARY) = CAST(k.CONSTRAINT_NAME AS BINARY) "
                     "AND CAST(r.TABLE_NAME AS BINARY) = CAST(k.TABLE_NAME AS BINARY) "
                     "ORDER BY k.TABLE_NAME ASC,CAST(k.TABLE_NAME AS BINARY),k.CONSTRAINT_NAME ASC,"
                     "CAST(k.CONSTRAINT_NAME AS BINARY),k.ORDINAL_POSITION ASC"),
      {DatabaseName(), DatabaseName()});
  if (!rs) return;
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    const QString constraint = rs->Field(QStringLiteral("CONSTRAINT_NAME")).StringValue();
    const QString referenced = rs->IdxField(5).StringValue();
    if (qrxschema::sameName(constraint, QStringLiteral("PRIMARY"))) {
      mysqlPKtable << rs->IdxField(2).StringValue();
      mysqlPKcolumn << rs->IdxField(3).StringValue();
      mysqlPKschema << rs->IdxField(4).StringValue();
    } else if (!referenced.isEmpty()) {
      // A foreign key names the table it references; a UNIQUE key does not.
      QString text = QStringLiteral("CONSTRAINT `") + constraint + QStringLiteral("` FOREIGN KEY `") +
                     rs->IdxField(3).StringValue() + QStringLiteral("` REFERENCES `") + referenced +
                     QStringLiteral("` (`") + rs->IdxField(6).StringValue() + QStringLiteral("`)");
      const QString onDelete = rs->IdxField(7).StringValue();
      const QString onUpdate = rs->IdxField(8).StringValue();
      if (!onDelete.isEmpty()) text += QStringLiteral(" ON DELETE ") + onDelete;
      if (!onUpdate.isEmpty()) text += QStringLiteral(" ON UPDATE ") + onUpdate;
      mysqlFKtable_from << rs->IdxField(2).StringValue();
      mysqlFKconstraint_name << constraint;
      mysqlFKconstraint_definition << text;
    }
  }
  mMysqlPositions.valid = false;
}

void QRXDatabase::mySqlLoadTriggers(bool force) {
  if (!mysqlTriggerTable.isEmpty() && !force) return;
  // The triggers of this schema, each with a creation text composed from
  // the catalogue, so the load stays one statement whatever their number.
  // The server looks triggers up by their table's schema: without it every
  // database would be read.
  RecordSetPtr rs = qrxschema::selectBound(
      *this,
      QStringLiteral("SELECT TRIGGER_NAME,ACTION_TIMING,EVENT_MANIPULATION,EVENT_OBJECT_TABLE,ACTION_STATEMENT "
                     "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ? AND EVENT_OBJECT_SCHEMA = ? "
                     "ORDER BY EVENT_OBJECT_TABLE,CAST(EVENT_OBJECT_TABLE AS BINARY),TRIGGER_NAME,"
                     "CAST(TRIGGER_NAME AS BINARY)"),
      {DatabaseName(), DatabaseName()});
  if (!rs) return;
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    const QString name = rs->IdxField(1).StringValue();
    mysqlTriggerTable << name;
    mysqlTriggerDefinition << QStringLiteral("CREATE TRIGGER `") + name + QStringLiteral("` ") +
                                  rs->IdxField(2).StringValue() + QLatin1Char(' ') + rs->IdxField(3).StringValue() +
                                  QStringLiteral(" ON `") + rs->IdxField(4).StringValue() +
                                  QStringLiteral("` FOR EACH ROW ") + rs->IdxField(5).StringValue();
  }
}

const QRXDatabase::CataloguePositions& QRXDatabase::mysqlPositions() {
  CataloguePositions& p = mMysqlPositions;
  if (p.valid) return p;
  p = CataloguePositions();
  for (int i = 0; i < mysqlField_table_name.size(); ++i) {
    const QString table = mysqlField_table_name.at(i).toCaseFolded();
    p.rows[table].push_back(i);
    const QString column = table + QLatin1Char('\n') + mysqlField_column_name.value(i).toCaseFolded();
    if (!p.columns.contains(column)) p.columns.insert(column, i);
  }
  for (int i = 0; i < mysqlPKtable.size(); ++i) {
    const QString key = mysqlPKschema.value(i).toCaseFolded() + QLatin1Char('\n') + mysqlPKtable.at(i).toCaseFolded();
    p.keys[key] << mysqlPKcolumn.value(i);
  }
  p.valid = true;
  return p;
}
