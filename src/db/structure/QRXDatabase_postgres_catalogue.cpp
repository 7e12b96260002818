// The PostgreSQL catalogue cache: five queries, one per kind of catalogue
// data (columns, primary keys, foreign keys, indexes, triggers), whose rows
// are kept in parallel arrays on the database object. A schema load empties
// the cache and runs the five loaders once; the schema model is then built
// from the arrays, whatever the number of tables.
//
// A loader queries only when its deciding array is empty or force is set;
// it only appends, the reset empties. Names placed into the queries are
// bound as parameters.
#include "db/QRXDatabase.h"
#include "db/structure/SchemaSupport.h"
#include "platform/Regex.h"

namespace {

// The part of a reference after its schema prefix: "public.album" gives
// album; double quotes the server put around a name are removed.
QString withoutSchema(const QString& reference) {
  QString name = reference;
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    const qsizetype next = name.indexOf(QLatin1Char('.'), dot + 1);
    name = next < 0 ? name.mid(dot + 1) : name.mid(dot + 1, next - dot - 1);
  }
  if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
    name = name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
  return name;
}

}  // namespace

void QRXDatabase::ResetPostgresProperties() {
  for (QStringList* list : {&postgresField_table_name,
                            &postgresField_column_name,
                            &postgresField_ordinal_position,
                            &postgresField_data_type,
                            &postgresField_is_nullable,
                            &postgresField_character_maximum_length,
                            &postgresField_column_default,
                            &postgresField_numeric_scale,
                            &postgresField_numeric_precision,
                            &postgresPKschema,
                            &postgresPKtable,
                            &postgresPKcolumn,
                            &postgresFKtable_from,
                            &postgresFKconstraint_name,
                            &postgresFKconstraint_definition,
                            &postgresIndexName,
                            &postgresIndexTable_from,
                            &postgresIndexDefinition,
                            &postgresIndexKeys,
                            &postgresTriggerTable,
                            &postgresTriggerDefinition,
                            &mPostgresTriggerTables})
    list->clear();
  postgresIndexUnique.clear();
  postgresIndexPrimary.clear();
  postgresField_generated.clear();
  mPostgresPositions = CataloguePositions();
}

void QRXDatabase::postgresLoadFieldSchema(bool force, const QString& schema) {
  if (!postgresField_table_name.isEmpty() && !force) return;
  RecordSetPtr rs = qrxschema::selectBound(
      *this,
      QStringLiteral("SELECT table_name,column_name,ordinal_position,data_type,is_nullable,"
                     "character_maximum_length,udt_name,column_default,numeric_scale,numeric_precision,"
                     "is_generated,identity_generation "
                     "FROM information_schema.columns "
                     "WHERE table_schema = ? ORDER BY table_name,ordinal_position ASC"),
      {schema});
  if (!rs) {
    qrxschema::alert(QRXSchemaTexts::kPostgresFieldSchemaNil());
    return;
  }
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    postgresField_table_name << rs->IdxField(1).StringValue();
    postgresField_column_name << rs->IdxField(2).StringValue();
    postgresField_ordinal_position << rs->IdxField(3).StringValue();
    postgresField_data_type << rs->IdxField(7).StringValue();
    postgresField_is_nullable << rs->IdxField(5).StringValue();
    postgresField_character_maximum_length << rs->IdxField(6).StringValue();
    postgresField_column_default << rs->IdxField(8).StringValue();
    postgresField_numeric_scale << (rs->IdxField(9).IsNull() ? QString() : rs->IdxField(9).StringValue());
    postgresField_numeric_precision << (rs->IdxField(10).IsNull() ? QString() : rs->IdxField(10).StringValue());
    postgresField_generated << (rs->IdxField(11).StringValue() == QLatin1String("ALWAYS") ||
                                rs->IdxField(12).StringValue() == QLatin1String("ALWAYS"));
  }
  mPostgresPositions.valid = false;
}

void QRXDatabase::postgresLoadPK(bool force) {
  if (!postgresPKtable.isEmpty() && !force) return;
  // The rows of information_schema's table_constraints joined to
  // key_column_usage, read from pg_catalog joined by oid: the views join on
  // names, which the planner misjudges (seconds at a thousand tables). The
  // views' filters are kept (tables and partitioned tables, no other
  // session's temporary schema, no dropped column, the table privilege of
  // the one view and the column privilege of the other), and so are their
  // sql_identifier columns and the key's column order.
  RecordSetPtr rs = SQLSelect(QStringLiteral(
      "SELECT nr.nspname::information_schema.sql_identifier AS table_schema,"
      "r.relname::information_schema.sql_identifier AS table_name,"
      "a.attname::information_schema.sql_identifier AS column_name "
      "FROM pg_catalog.pg_constraint c JOIN pg_catalog.pg_class r ON r.oid = c.conrelid "
      "JOIN pg_catalog.pg_namespace nr ON nr.oid = r.relnamespace "
      "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = ANY (c.conkey) "
      "WHERE c.contype = 'p' AND r.relkind IN ('r', 'p') AND NOT a.attisdropped "
      "AND NOT pg_catalog.pg_is_other_temp_schema(nr.oid) "
      "AND (pg_catalog.pg_has_role(r.relowner, 'USAGE') "
      "OR pg_catalog.has_table_privilege(r.oid, 'INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER') "
      "OR pg_catalog.has_any_column_privilege(r.oid, 'INSERT, UPDATE, REFERENCES')) "
      "AND (pg_catalog.pg_has_role(r.relowner, 'USAGE') "
      "OR pg_catalog.has_column_privilege(r.oid, a.attnum, 'SELECT, INSERT, UPDATE, REFERENCES')) "
      "ORDER BY 1, 2, pg_catalog.array_position(c.conkey, a.attnum)"));
  if (!rs) return;
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    postgresPKtable << rs->IdxField(2).StringValue();
    postgresPKcolumn << rs->IdxField(3).StringValue();
    postgresPKschema << rs->IdxField(1).StringValue();
  }
  mPostgresPositions.valid = false;
}

void QRXDatabase::postgresLoadFK(bool force) {
  if (!postgresFKtable_from.isEmpty() && !force) return;
  RecordSetPtr rs = SQLSelect(QStringLiteral(
      "SELECT conrelid::regclass AS table_from,conname,pg_get_constraintdef(c.oid) FROM pg_constraint c JOIN "
      "pg_namespace n ON n.oid = c.connamespace WHERE contype IN ('f') AND n.nspname = 'public' ORDER BY "
      "conrelid::regclass::text, contype DESC"));
  if (!rs) return;
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    postgresFKtable_from << rs->IdxField(1).StringValue();
    postgresFKconstraint_name << rs->IdxField(2).StringValue();
    postgresFKconstraint_definition << rs->IdxField(3).StringValue();
  }
}

void QRXDatabase::postgresLoadIndexes(bool force) {
  static const platform::Regex definition(
      QStringLiteral("(?mi-Us)(CREATE INDEX|CREATE UNIQUE INDEX) (.*) ON (.*) USING .* \\((.*)\\)"));
  if (!postgresIndexDefinition.isEmpty() && !force) return;
  RecordSetPtr rs = SQLSelect(QStringLiteral(
      "SELECT i.relname as indname,i.relowner as indowner,idx.indrelid::regclass,am.amname as indam, "
      "idx.indkey,ARRAY(SELECT pg_get_indexdef(idx.indexrelid, k + 1, true)FROM generate_subscripts(idx.indkey, "
      "1) as k ORDER BY k) as indkey_names,idx.indexprs IS NOT NULL as indexprs,idx.indpred IS NOT NULL as "
      "indpred,idx.indisunique,idx.indisprimary,pg_get_indexdef(indexrelid) FROM pg_index as idx JOIN "
      "pg_class as i ON i.oid = idx.indexrelid JOIN pg_am as am ON i.relam = am.oid JOIN pg_namespace as ns "
      "ON ns.oid = i.relnamespace AND ns.nspname = ANY(current_schemas(false))"));
  if (!rs) return;
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    const QString text = rs->IdxField(11).StringValue();
    postgresIndexDefinition << text;
    postgresIndexName << rs->IdxField(1).StringValue();
    postgresIndexKeys << rs->IdxField(6).StringValue();
    postgresIndexUnique << rs->IdxField(9).BooleanValue();
    postgresIndexPrimary << rs->IdxField(10).BooleanValue();
    // The table named after ON; the indexed relation itself when the text
    // has another form, so that the six arrays stay aligned.
    const platform::RegexMatch m = definition.match(text);
    postgresIndexTable_from << withoutSchema(m.hasMatch() ? m.captured(3) : rs->IdxField(3).StringValue());
  }
}

void QRXDatabase::postgresLoadTriggers(bool force) {
  if (!postgresTriggerTable.isEmpty() && !force) return;
  // The user's triggers on the tables of the current schemas, with their
  // tables and definitions; the server's internal ones are left out.
  RecordSetPtr rs = SQLSelect(QStringLiteral(
      "select t.tgname, c.relname, pg_get_triggerdef(t.oid) from pg_trigger t join pg_class c on c.oid = "
      "t.tgrelid join pg_namespace n on n.oid = c.relnamespace where not t.tgisinternal and n.nspname = "
      "ANY(current_schemas(false)) order by c.relname, t.tgname"));
  if (!rs) return;
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    postgresTriggerTable << rs->IdxField(1).StringValue();
    mPostgresTriggerTables << rs->IdxField(2).StringValue();
    postgresTriggerDefinition << rs->IdxField(3).StringValue();
  }
}

const QRXDatabase::CataloguePositions& QRXDatabase::postgresPositions() {
  CataloguePositions& p = mPostgresPositions;
  if (p.valid) return p;
  p = CataloguePositions();
  for (int i = 0; i < postgresField_table_name.size(); ++i) {
    const QString table = postgresField_table_name.at(i).toCaseFolded();
    p.rows[table].push_back(i);
    const QString column = table + QLatin1Char('\n') + postgresField_column_name.value(i).toCaseFolded();
    if (!p.columns.contains(column)) p.columns.insert(column, i);
  }
  for (int i = 0; i < postgresPKtable.size(); ++i) {
    const QString key = postgresPKschema.value(i).toCaseFolded() + QLatin1Char('\n') +
                        postgresPKtable.at(i).toCaseFolded();
    p.keys[key] << postgresPKcolumn.value(i);
  }
  p.valid = true;
  return p;
}
