// The older schema operations of QRXDatabase, with their own contract:
// CreateTable, CreateIndex and CreateForeignKey answer a QRXDatabaseError
// code that reports missing arguments only (a refused statement is shown
// and still answers 0), never refresh the schema model, and three SQLite
// switches (foreign keys, writable schema). SQLite's foreign key is the
// exception: the table is rebuilt by our own steps rather than by one
// statement, so a key it could not add answers -1 after its alert.
//
// Column types of CreateTable come from the schema model's own fields
// (FieldStringType), so they are written as the model gives them.
#include "appbase/Alerts.h"
#include "appbase/Exceptions.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/structure/StructureSQLiteRebuild.h"
#include "db/structure/StructureSupport.h"
#include "util/Strings.h"

using namespace qrxstructure;
using namespace QRXDatabaseModule;

qint64 QRXDatabase::CreateTable(const QString& table, const std::vector<std::shared_ptr<QRXField>>& fields) {
  if (table.isEmpty()) return MissingTableName;
  QString name = table;
  name.remove(QLatin1Char(' '));
  StatementNames n(Engine());
  const QString t = n.id(name);

  QString columns, key;
  for (const auto& field : fields) {
    if (!field) throw NilObjectException(QStringLiteral("CreateTable: missing field"));
    field->ColumnName.remove(QLatin1Char(' '));
    const QString column = n.id(field->ColumnName);
    if (!columns.isEmpty()) columns += QLatin1Char(',');
    columns += column + QLatin1Char(' ') + field->FieldStringType(0);
    if (field->NotNull) columns += QStringLiteral(" NOT NULL");
    if (field->IsPrimary) key = column;
  }
  if (!n.ok()) return -1;

  QString sql = QStringLiteral("CREATE TABLE ") + t;
  if (!columns.isEmpty()) {
    sql += QStringLiteral(" ( ") + columns;
    if (!key.isEmpty()) sql += QStringLiteral(", PRIMARY KEY( ") + key + QLatin1Char(')');
    sql += QLatin1Char(')');
  }
  SQLExecute(sql);
  ShowLastError();
  return NoError;
}

qint64 QRXDatabase::CreateIndex(const QString& table, const QString& fields, bool unique, const QString& indexName) {
  if (table.isEmpty()) return MissingTableName;
  if (fields.isEmpty()) return MissingFieldName;
  StatementNames n(Engine());
  // Each column of the list is a name of its own; a list of plain names is
  // written exactly as given.
  QStringList columns;
  bool asGiven = true;
  for (const QString& part : fields.split(QLatin1Char(','))) {
    const QString column = n.id(part.trimmed());
    asGiven = asGiven && column == part.trimmed();
    columns << column;
  }
  const QString name = n.id(indexName.isEmpty() ? table + fields : indexName);
  const QString sql = QStringLiteral("CREATE ") + (unique ? QStringLiteral("UNIQUE ") : QString()) +
                      QStringLiteral("INDEX ") + name + QStringLiteral(" ON ") + n.id(table) + QLatin1Char('(') +
                      (asGiven ? fields : columns.join(QLatin1Char(','))) + QLatin1Char(')');
  if (!n.ok()) return -1;
  SQLExecute(sql);
  ShowLastError();
  return NoError;
}

qint64 QRXDatabase::CreateForeignKey(const QString& table, const QString& field, const QString& destinationTable,
                                     const QString& destinationField) {
  if (table.isEmpty() || destinationTable.isEmpty()) return MissingTableName;
  if (field.isEmpty() || destinationField.isEmpty()) return MissingFieldName;
  const int engine = Engine();
  StatementNames n(engine);
  const QString clause = QStringLiteral("FOREIGN KEY (") + n.id(field) + QStringLiteral(") REFERENCES ") +
                         n.id(destinationTable) + QStringLiteral(" (") + n.id(destinationField) + QLatin1Char(')');
  const QString t = n.id(table);
  if (!n.ok()) return -1;

  switch (engine) {
    case 5: {
      // SQLite takes a table name in any letter case (ASCII only, as
      // NOCASE compares), so the stored name is looked up the same way and
      // used from then on: the rebuild reads the table's indexes, triggers
      // and counter under it.
      RecordSetPtr rs = SQLSelect(QStringLiteral("select * from sqlite_master where tbl_name=") +
                                      StatementNames::literal(table) +
                                      QStringLiteral(" collate nocase and type='table'"),
                                  false);
      if (!rs || ErrorCode() != 0) {
        ShowLastError(false);
        return -1;
      }
      if (rs->RecordCount() <= 0) {
        qrxschema::alert(QRXSchemaTexts::with(QRXSchemaTexts::kTableDoesNotExist(), table));
        return -1;
      }
      rs->MoveFirst();
      const QString stored = rs->Field(QStringLiteral("tbl_name")).StringValue();
      const QString create = rs->Field(QStringLiteral("sql")).StringValue();
      if (Utilitaires::Contains(create, clause)) break;
      const QString extended = withTableConstraint(create, clause);
      if (extended.isEmpty()) {
        Utilitaires::Alerte(kTableDefinitionNotUnderstood(), QString(), false);
        return -1;
      }
      return rebuildSQLiteTable(*this, stored, create, extended);
    }
    case 6: {
      const QString constraint = n.id(QStringLiteral("fk_") + table + field);
      if (!n.ok()) return -1;
      SQLExecute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD CONSTRAINT ") + constraint +
                 QLatin1Char(' ') + clause);
      break;
    }
    default: notYet();
  }
  ShowLastError();
  return NoError;
}

namespace {

void sqliteSwitch(QRXDatabase& db, const QString& sql) {
  if (db.Engine() == QRXDatabaseModule::dbSQLite)
    db.SQLExecute(sql);
  else
    Utilitaires::Alerte(QRXDatabase::kThisWorksOnlyForSQLITE(), QString(), false);
}

}  // namespace

void QRXDatabase::DisableForeignKeys() { sqliteSwitch(*this, QStringLiteral("PRAGMA foreign_keys=OFF")); }

void QRXDatabase::EnableForeignKeys() { sqliteSwitch(*this, QStringLiteral("PRAGMA foreign_keys=ON")); }

void QRXDatabase::EditSQLiteMaster(bool allow) {
  sqliteSwitch(*this, allow ? QStringLiteral("PRAGMA writable_schema=1") : QStringLiteral("PRAGMA writable_schema=0"));
}
