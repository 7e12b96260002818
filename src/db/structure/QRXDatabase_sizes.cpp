// The SQL type names a structure editor offers per engine, and the disk
// size of a table, of its data and of its indexes as the server reports
// them. Table and database names are bound, never pasted into the text.
#include "db/QRXDatabase.h"
#include "db/structure/SQLTypes.h"
#include "db/structure/SchemaSupport.h"

namespace {

// The integer of the single row of a bound query; 0 otherwise.
qint64 singleRowInteger(QRXDatabase& db, const QString& sql, const QVariantList& values) {
  RecordSetPtr rs = qrxschema::selectBound(db, sql, values);
  if (!rs || rs->RecordCount() != 1) return 0;
  rs->MoveFirst();
  return rs->IdxField(1).IntegerValue();
}

}  // namespace

QStringList QRXDatabase::SQLDataTypesList() {
  const int engine = Engine();
  if (engine != 5 && engine != 6 && engine != 2) {
    qrxschema::alert(QRXSchemaTexts::kSQLDataTypesListUnknownEngine());
    return {};
  }
  return SQLTypes::dataTypesList(engine);
}

qint64 QRXDatabase::CountDataSize(const QString& table) {
  switch (Engine()) {
    case 6:
      return singleRowInteger(*this,
                              QStringLiteral("Select pg_relation_size(quote_ident(schemaname)||'.'||quote_ident("
                                             "tablename)) AS size FROM pg_tables WHERE tablename=?"),
                              {table});
    case 5:
    case 4:
    case 3:
    case 2:
    case 1: qrxschema::notYet(); return 0;
    default: qrxschema::alert(QRXSchemaTexts::kCountDataSizeUnknownEngine()); return 0;
  }
}

qint64 QRXDatabase::CountTableSize(const QString& table) {
  switch (Engine()) {
    case 6:
      return singleRowInteger(*this,
                              QStringLiteral("Select pg_total_relation_size(quote_ident(schemaname)||'.'||"
                                             "quote_ident(tablename)) AS total_size FROM pg_tables WHERE tablename=?"),
                              {table});
    case 2:
      return singleRowInteger(*this,
                              QStringLiteral("SELECT (data_length + index_length) FROM information_schema.TABLES "
                                             "WHERE table_schema = ? and TABLE_NAME=?"),
                              {DatabaseName(), table});
    case 5:
    case 4:
    case 3:
    case 1: return -1;
    default: qrxschema::alert(QRXSchemaTexts::kCountTableSizeUnknownEngine()); return 0;
  }
}

qint64 QRXDatabase::CountIndexSize(const QString& table) {
  switch (Engine()) {
    case 6: {
      const qint64 total = CountTableSize(table);
      return total - CountDataSize(table);
    }
    case 5:
    case 4:
    case 3:
    case 2:
    case 1: qrxschema::notYet(); return 0;
    default: qrxschema::alert(QRXSchemaTexts::kCountIndexSizeUnknownEngine()); return 0;
  }
}
