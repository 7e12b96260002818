// Questions about one MySQL table answered from the catalogue cache: its
// columns, its primary key, and for one column its nullability, length,
// type code, default and whole catalogue record; and the mapping of an
// engine type name to the framework's column-type code.
#include "db/QRXDatabase.h"
#include "db/structure/SQLTypes.h"
#include "db/structure/SchemaSupport.h"

namespace {

// Reads the digits up to the first other character: "255" gives 255, while an empty text or one
// starting with a sign gives 0. MySQL's longest length, 4294967295 for LONGTEXT, needs the 64-bit
// result.
qint64 leadingNumber(const QString& text) {
  qint64 value = 0;
  for (QChar c : text) {
    if (!c.isDigit()) break;
    value = value * 10 + c.digitValue();
  }
  return value;
}

}  // namespace

QStringList QRXDatabase::mysqlFindFieldsFromTable(const QString& table) {
  QStringList names;
  // Row numbers were collected in load order, so the names come out by ordinal position. Nothing
  // is loaded here: before mySqlLoadFieldSchema has run, the list is empty.
  for (int i : mysqlPositions().rows.value(table.toCaseFolded())) names << mysqlField_column_name.at(i);
  return names;
}

QString QRXDatabase::mysqlFindPKFromTable(const QString& table) {
  // The key must be composed exactly as mysqlPositions does it: folded schema, line feed, folded
  // table.
  const QStringList columns = mysqlPositions().keys.value(DatabaseName().toCaseFolded() + QLatin1Char('\n') +
                                                          table.toCaseFolded());
  // Of a composite key only the first column is returned: for (`a`,`b`) that is a.
  // mysqlFindFieldsIsPrimaryKey tests against all of them.
  return columns.isEmpty() ? QString() : columns.first();
}

bool QRXDatabase::mysqlFindFieldsIsPrimaryKey(const QString& field, const QString& table) {
  return mysqlPositions()
      .keys.value(DatabaseName().toCaseFolded() + QLatin1Char('\n') + table.toCaseFolded())
      .contains(field, Qt::CaseInsensitive);
}

bool QRXDatabase::mysqlFindFieldsIsNullable(const QString& field, const QString& table) {
  // The explicit -1 is needed because a missing key would otherwise read 0, which is the valid
  // position of the first column.
  const int i = mysqlPositions().columns.value(table.toCaseFolded() + QLatin1Char('\n') + field.toCaseFolded(), -1);
  return i >= 0 && qrxschema::sameName(mysqlField_is_nullable.value(i), QStringLiteral("YES"));
}

qint64 QRXDatabase::mysqlFindFieldsMaxLength(const QString& field, const QString& table) {
  const int i = mysqlPositions().columns.value(table.toCaseFolded() + QLatin1Char('\n') + field.toCaseFolded(), -1);
  return i < 0 ? 0 : leadingNumber(mysqlField_character_maximum_length.value(i));
}

qint64 QRXDatabase::mysqlFindFieldsType(const QString& field, const QString& table) {
  const int i = mysqlPositions().columns.value(table.toCaseFolded() + QLatin1Char('\n') + field.toCaseFolded(), -1);
  // An unknown column gives 0 silently; an unknown type also gives 0, but after an alert.
  if (i < 0) return 0;
  const QString type = mysqlField_data_type.value(i);
  const qint64 code = SQLTypes::mysqlTypeCode(type);
  if (code >= 0) return code;
  qrxschema::alert(QRXSchemaTexts::with(QRXSchemaTexts::kMysqlUnknownType(), type));
  return 0;
}

// The table comes first here, unlike in the lookups above; both are QString, so the compiler
// accepts swapped arguments. A null result means no default or no such column, an empty but not
// null one a default of the empty text.
QString QRXDatabase::mysqlFindFieldsDefaut(const QString& table, const QString& field) {
  const int i = mysqlPositions().columns.value(table.toCaseFolded() + QLatin1Char('\n') + field.toCaseFolded(), -1);
  return i < 0 ? QString() : mysqlField_column_default.value(i);
}

mysqlTableInfosStructure QRXDatabase::mysqlFindTableInfo(const QString& table, const QString& field) {
  const auto& p = mysqlPositions();
  int i = -1;
  // Each column record repeats its table's statistics, so for "*" the table's first column serves.
  if (field == QLatin1String("*")) {
    const auto rows = p.rows.value(table.toCaseFolded());
    i = rows.empty() ? -1 : rows.front();
  } else {
    i = p.columns.value(table.toCaseFolded() + QLatin1Char('\n') + field.toCaseFolded(), -1);
  }
  if (i < 0 || i >= static_cast<int>(mysqlField_tableinfos.size())) return mysqlTableInfosStructure();
  return mysqlField_tableinfos[static_cast<size_t>(i)];
}

QStringList QRXDatabase::mysqlGetIndexDefinitionForTable(const QString& table) {
  // Loads on first use; a schema without indexes leaves the array empty and is queried again at
  // each call.
  mySqlLoadIDX(false);
  QStringList definitions;
  for (int k = 0; k < mysqlIndexTable_from.size(); ++k)
    if (qrxschema::sameName(mysqlIndexTable_from.at(k), table)) definitions << mysqlIndexDefinition.value(k);
  return definitions;
}

// Unlike mysqlFindFieldsType, an unknown type stays negative here, so callers can tell it from
// code 0.
qint64 QRXDatabase::DatabaseFieldTypeToDrelm(const QString& typeName) {
  switch (Engine()) {
    case 2: {
      const qint64 code = SQLTypes::mysqlTypeCode(typeName);
      if (code < 0) qrxschema::alert(QRXSchemaTexts::with(QRXSchemaTexts::kMysqlUnknownType(), typeName));
      return code;
    }
    case 6: {
      const qint64 code = SQLTypes::postgresTypeCode(typeName, false);
      if (code < 0) qrxschema::alert(QRXSchemaTexts::with(QRXSchemaTexts::kPostgresUnknownType(), typeName));
      return code;
    }
    case 5:
    case 4:
    case 3:
    case 1: qrxschema::notYet(); return -1;
    default: qrxschema::alert(QRXSchemaTexts::kTypeToDrelmUnknownEngine()); return -1;
  }
}
