// Questions about one PostgreSQL table answered from the catalogue cache,
// without asking the server: its columns, its primary key, and for one
// column its nullability, length, type code and default. The schema model
// builds every PostgreSQL field from these answers.
//
// A table's entries are reached through positions indexed once per load,
// so building a schema's fields costs a walk over each table's own columns
// rather than a search through the whole schema per column.
#include "db/QRXDatabase.h"
#include "db/structure/SQLTypes.h"
#include "db/structure/SchemaSupport.h"

namespace {

// The leading decimal digits of a text as a number; 0 when none.
qint64 leadingNumber(const QString& text) {
  qint64 value = 0;
  for (QChar c : text) {
    if (!c.isDigit()) break;
    value = value * 10 + c.digitValue();
  }
  return value;
}

}  // namespace

QStringList QRXDatabase::postgresFindFieldsFromTable(const QString& table, const QString& /*schema*/) {
  QStringList names;
  const auto& p = postgresPositions();
  for (int i : p.rows.value(table.toCaseFolded())) names << postgresField_column_name.at(i);
  return names;
}

// The key columns of the table in that schema: a table of the same name in
// another schema does not lend its key.
QString QRXDatabase::postgresFindPKFromTable(const QString& table, const QString& schema) {
  const auto& p = postgresPositions();
  const QStringList columns = p.keys.value(schema.toCaseFolded() + QLatin1Char('\n') + table.toCaseFolded());
  return columns.isEmpty() ? QString() : columns.first();
}

// Every column of a key over several columns belongs to the primary key.
bool QRXDatabase::postgresFindFieldsIsPrimaryKey(const QString& field, const QString& table, const QString& schema) {
  const auto& p = postgresPositions();
  return p.keys.value(schema.toCaseFolded() + QLatin1Char('\n') + table.toCaseFolded())
      .contains(field, Qt::CaseInsensitive);
}

bool QRXDatabase::postgresFindFieldsIsNullable(const QString& field, const QString& table, const QString&) {
  const auto& p = postgresPositions();
  for (int i : p.rows.value(table.toCaseFolded()))
    if (qrxschema::sameName(postgresField_column_name.at(i), field) &&
        qrxschema::sameName(postgresField_is_nullable.value(i), QStringLiteral("YES")))
      return true;
  return false;
}

qint64 QRXDatabase::postgresFindFieldsMaxLength(const QString& field, const QString& table, const QString&) {
  const auto& p = postgresPositions();
  for (int i : p.rows.value(table.toCaseFolded()))
    if (qrxschema::sameName(postgresField_column_name.at(i), field))
      return leadingNumber(postgresField_character_maximum_length.value(i));
  return 0;
}

qint64 QRXDatabase::postgresFindFieldsScale(const QString& field, const QString& table) {
  const auto& p = postgresPositions();
  for (int i : p.rows.value(table.toCaseFolded())) {
    if (!qrxschema::sameName(postgresField_column_name.at(i), field)) continue;
    bool ok = false;
    const qint64 scale = postgresField_numeric_scale.value(i).toLongLong(&ok);
    return ok ? scale : -1;
  }
  return -1;
}

qint64 QRXDatabase::postgresFindFieldsPrecision(const QString& field, const QString& table) {
  const auto& p = postgresPositions();
  for (int i : p.rows.value(table.toCaseFolded())) {
    if (!qrxschema::sameName(postgresField_column_name.at(i), field)) continue;
    return postgresField_numeric_precision.value(i).toLongLong();
  }
  return 0;
}

QString QRXDatabase::postgresFindFieldsDataType(const QString& field, const QString& table) {
  const auto& p = postgresPositions();
  for (int i : p.rows.value(table.toCaseFolded()))
    if (qrxschema::sameName(postgresField_column_name.at(i), field)) return postgresField_data_type.value(i);
  return QString();
}

bool QRXDatabase::postgresFindFieldsIsGenerated(const QString& field, const QString& table) {
  const auto& p = postgresPositions();
  for (int i : p.rows.value(table.toCaseFolded()))
    if (qrxschema::sameName(postgresField_column_name.at(i), field)) return postgresField_generated.value(i);
  return false;
}

qint64 QRXDatabase::postgresFindFieldsType(const QString& field, const QString& table, const QString&) {
  const auto& p = postgresPositions();
  for (int i : p.rows.value(table.toCaseFolded())) {
    if (!qrxschema::sameName(postgresField_column_name.at(i), field)) continue;
    const QString type = postgresField_data_type.value(i);
    const qint64 code = SQLTypes::postgresTypeCode(type, true);
    if (code >= 0) return code;
    qrxschema::alert(QRXSchemaTexts::with(QRXSchemaTexts::kPostgresUnknownType(), type));
  }
  return 0;
}

QString QRXDatabase::postgresFindFieldsDefaut(const QString& table, const QString& field, const QString&) {
  const auto& p = postgresPositions();
  for (int i : p.rows.value(table.toCaseFolded()))
    if (qrxschema::sameName(postgresField_column_name.at(i), field)) return postgresField_column_default.value(i);
  return QString();
}

QStringList QRXDatabase::postgresGetIndexDefinitionForTable(const QString& table) {
  postgresLoadIndexes(false);
  QStringList definitions;
  for (int k = 0; k < postgresIndexTable_from.size(); ++k)
    if (qrxschema::sameName(postgresIndexTable_from.at(k), table)) definitions << postgresIndexDefinition.value(k);
  return definitions;
}

QStringList QRXDatabase::postgresGetUsersList() {
  if (Engine() != 6) {
    qrxschema::alert(QRXSchemaTexts::kPostgresUsersOnlyPostgres());
    return {};
  }
  RecordSetPtr rs = SQLSelect(QStringLiteral(
      "SELECT u.usename AS \"User name\",u.usesysid AS \"User ID\", CASE WHEN u.usesuper AND u.usecreatedb THEN "
      "CAST('superuser, create database' AS pg_catalog.text) WHEN u.usesuper THEN CAST('superuser' AS "
      "pg_catalog.text) WHEN u.usecreatedb THEN CAST('create database' AS pg_catalog.text) ELSE CAST('' AS "
      "pg_catalog.text) END AS \"Attributes\" FROM pg_catalog.pg_user u ORDER BY 1;"));
  QStringList names;
  if (!rs) return names;
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) names << rs->IdxField(1).StringValue();
  return names;
}
