// Whether a named trigger or index exists on the engine, optionally on a
// given table, and whether a table has any trigger or index. SQLite asks
// sqlite_master (names are bound, never pasted into the text); PostgreSQL
// answers from the catalogue caches of the last schema load, except the
// trigger test, which asks pg_trigger.
#include "db/QRXDatabase.h"
#include "db/structure/SchemaSupport.h"

using namespace QRXDatabaseModule;

namespace {

// -1: the query failed; else the number of rows.
qint64 countRows(QRXDatabase& db, const QString& sql, const QVariantList& values) {
  RecordSetPtr rs = qrxschema::selectBound(db, sql, values);
  return rs ? rs->RecordCount() : -1;
}

bool containsName(const QStringList& list, const QString& name) { return list.contains(name, Qt::CaseInsensitive); }

}  // namespace

qint64 QRXDatabase::TriggerExists(const QString& trigger, const QString& table) {
  QString withTable, nameOnly;
  QVariantList withTableValues;
  switch (Engine()) {
    case 5:
      nameOnly = QStringLiteral("select name from sqlite_master where type='trigger' and name=?");
      withTable = nameOnly + QStringLiteral(" and tbl_name=?");
      withTableValues = {trigger, table};
      break;
    case 6:
      nameOnly = QStringLiteral("select tgname from pg_trigger where tgname=?");
      withTable = QStringLiteral(
          "SELECT tgname FROM pg_trigger, pg_class WHERE tgrelid=pg_class.oid AND relname=? AND tgname=?");
      withTableValues = {table, trigger};
      break;
    default: qrxschema::alert(QRXSchemaTexts::kTriggerExistsUnknownEngine()); return UnknownEngine;
  }
  if (table.isEmpty()) {
    const qint64 rows = countRows(*this, nameOnly, {trigger});
    return rows > 0 ? NoError : TriggerNotFound;
  }
  const qint64 rows = countRows(*this, withTable, withTableValues);
  if (rows < 0) return TriggerNotFound;
  if (rows > 0) return NoError;
  return countRows(*this, nameOnly, {trigger}) > 0 ? TriggerOnOtherTable : TriggerNotFound;
}

qint64 QRXDatabase::IndexExists(const QString& index, const QString& table) {
  if (!mDatabase) return IndexNotFound;
  switch (Engine()) {
    case 5: {
      const QString nameOnly = QStringLiteral("select name from sqlite_master where type='index' and name=?");
      if (table.isEmpty()) return countRows(*this, nameOnly, {index}) > 0 ? NoError : IndexNotFound;
      const qint64 rows = countRows(*this, nameOnly + QStringLiteral(" and tbl_name=?"), {index, table});
      if (rows < 0) return IndexNotFound;
      if (rows > 0) return NoError;
      const qint64 anywhere = countRows(*this, nameOnly, {index});
      if (anywhere < 0) return IndexNotFound;
      return anywhere > 0 ? NoError : IndexNotFoundAnywhere;
    }
    case 6: return containsName(postgresIndexName, index) ? NoError : IndexNotFound;
    default: qrxschema::alert(QRXSchemaTexts::kIndexExistsUnknownEngine()); return UnknownEngine;
  }
}

bool QRXDatabase::HasTriggers(const QString& table) {
  switch (Engine()) {
    case 5:
      return countRows(*this, QStringLiteral("select name from sqlite_master where type='trigger' and tbl_name=?"),
                       {table}) > 0;
    case 6:
      // The cache keeps each trigger's table, so a table without triggers
      // is not answered true because another table has one.
      return containsName(mPostgresTriggerTables, table);
    case 2: return false;
    case 1:
    case 3:
    case 4: qrxschema::notYet(); return false;
    default: qrxschema::alert(QRXSchemaTexts::kHasTriggersUnknownEngine()); return false;
  }
}

bool QRXDatabase::HasIndexes(const QString& table) {
  switch (Engine()) {
    case 5:
      return countRows(*this, QStringLiteral("select name from sqlite_master where type='index' and tbl_name=?"),
                       {table}) > 0;
    case 6: return containsName(postgresIndexTable_from, table);
    default: qrxschema::alert(QRXSchemaTexts::kHasIndexesUnknownEngine()); return false;
  }
}
