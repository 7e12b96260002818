// Loading the schema model of a database: PopulateTables per engine,
// Refresh, AddTable and ForeignKeySort.
//
// SQLite is read table by table from the engine's table list, less the
// engine's own tables (sqlite_sequence, sqlite_stat1 …); the CREATE
// texts come from one query on sqlite_master, the foreign keys from one
// query on the engine's foreign-key lists (SQLiteForeignKeys.h), and each
// table then reads its own columns, indexes and triggers. PostgreSQL and MySQL are read in bulk:
// five catalogue queries fill the caches (structure/QRXDatabase_postgres*,
// structure/QRXDatabase_mysql*), and the tables, their foreign-key texts
// and their indexes are built from the caches without any further query,
// whatever the number of tables.
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXIndex.h"
#include "db/QRXLink.h"
#include "db/QRXTable.h"
#include "db/SQLiteForeignKeys.h"
#include "db/structure/SchemaSupport.h"
#include "platform/Regex.h"

#include <QScopeGuard>
#include <algorithm>

namespace {

// The distinct values of a list, in ascending order (exact comparison: two
// names that differ in case are both kept, and the dictionary then keeps
// the one built second).
QStringList distinctSorted(const QStringList& values) {
  QStringList sorted = values;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

// A server's table reference as the model names it: without schema prefix
// and without the double quotes the server adds where a name needs them.
QString bareTableName(const QString& reference) {
  QString name = reference;
  if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
    name = name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
  return name;
}

}  // namespace

void QRXDatabase::PopulateTables(bool force) {
  // The model is read again because the structure may have changed: the
  // statements kept for the old one go with it.
  if (mDatabase) mDatabase->ForgetKeptStatements();
  TablesDictionnary.Clear();
  ResetPostgresProperties();
  ResetMysqlProperties();
  switch (Engine()) {
    case 5: populateSQLiteTables(); return;
    case 6:
      postgresLoadFieldSchema(force, QStringLiteral("public"));
      postgresLoadPK(force);
      postgresLoadFK(force);
      postgresLoadIndexes(force);
      postgresLoadTriggers(force);
      populateServerTables(postgresField_table_name, postgresFKtable_from, postgresFKconstraint_name,
                           postgresFKconstraint_definition, postgresIndexTable_from, postgresIndexName,
                           postgresIndexDefinition, false);
      ActivateKeepaliveTimer();
      return;
    case 2:
      mySqlLoadFieldSchema(force);
      mySqlLoadTableRowCounts(force);
      mySqlLoadPKFK(force);
      mySqlLoadIDX(force);
      mySqlLoadTriggers(force);
      populateServerTables(mysqlField_table_name, mysqlFKtable_from, mysqlFKconstraint_name,
                           mysqlFKconstraint_definition, mysqlIndexTable_from, mysqlIndexName, mysqlIndexDefinition,
                           true);
      ActivateKeepaliveTimer();
      return;
    case 1:
    case 3:
    case 4: qrxschema::notYet(); return;
    default: qrxschema::alert(QRXSchemaTexts::kPopulateTablesUnknownEngine());
  }
}

void QRXDatabase::populateSQLiteTables() {
  // One read transaction: a file another program holds is read whole once
  // the read has it, or not at all (the first read then fails, the model
  // stays empty, and the busy file is said), never a table listed without
  // its columns, which a list would show under the wrong headings.
  const bool reading = mDatabase && mDatabase->SQLExecute(QStringLiteral("SAVEPOINT qrx_schema_read"));
  const auto release = qScopeGuard([&] {
    if (!reading) return;
    const qint64 code = mDatabase->ErrorCode();
    const QString message = mDatabase->ErrorMessage();
    mDatabase->SQLExecute(QStringLiteral("RELEASE qrx_schema_read"));
    mDatabase->setError(code, message);
  });
  RecordSetPtr list = TableSchema();
  if (!list) {
    if (IsOutage(ErrorCode())) ShowLastError();
    return;
  }
  if (list->RecordCount() <= 0) return;

  // Every CREATE text in one query, by folded table name.
  QHash<QString, QString> createTexts;
  if (RecordSetPtr rs = SQLSelect(QStringLiteral("select tbl_name, sql from sqlite_master where type='table'"))) {
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
      createTexts.insert(rs->IdxField(1).StringValue().toCaseFolded(), rs->IdxField(2).StringValue());
  }

  // The engine's own description of every foreign key, in one query.
  QHash<QString, std::vector<qrxschema::SQLiteForeignKey>> engineKeys;
  const bool fromEngine = qrxschema::readSQLiteForeignKeys(*this, &engineKeys);

  static const platform::Regex foreignKey(QStringLiteral(
      R"re((?mi-Us)(foreign key \(\"*\[*\s*\w+\s*\"*\]*\)\s+references\s+\w+\s*\(\"*\[*\s*\w+\"*\]*\s*\).*?)[,|\)|\n|\r])re"));

  for (list->MoveFirst(); !list->IsEOF(); list->MoveNext()) {
    const QString name = list->IdxField(1).StringValue();
    // The engine's own tables are no tables of the database's: nothing
    // offers them, nothing copies, exports or grants rights on them.
    if (qrxschema::isSQLiteInternalTable(name)) continue;
    const QString create = createTexts.value(name.toCaseFolded());
    auto table = QRXTable::Create(this, name, -1, create);
    if (table->TableName.isEmpty()) continue;
    TablesDictionnary.Set(table->TableName, table);

    QString text = create;
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (!foreignKey.isValid()) {
      qrxschema::alert(foreignKey.errorString());
      continue;
    }
    QStringList captures;
    for (const platform::RegexMatch& m : foreignKey.matchAll(text)) {
      if (!m.error().isEmpty()) {
        qrxschema::alert(m.error());
        break;
      }
      captures << m.captured(1);
    }
    table->ForeignKeyDefinitionString = fromEngine ? qrxschema::sqliteForeignKeyClauses(
                                                         engineKeys.value(name.toCaseFolded()), captures)
                                                   : captures;
  }
}

void QRXDatabase::populateServerTables(const QStringList& tableNames, const QStringList& fkTables,
                                       const QStringList& fkNames, const QStringList& fkDefinitions,
                                       const QStringList& indexTables, const QStringList& indexNames,
                                       const QStringList& indexDefinitions, bool withRowCounts) {
  // Positions of the foreign keys and indexes by folded table name, so that
  // each table reaches its own rows directly.
  QHash<QString, std::vector<int>> fkRows, indexRows;
  for (int j = 0; j < fkTables.size(); ++j) fkRows[bareTableName(fkTables.at(j)).toCaseFolded()].push_back(j);
  for (int k = 0; k < indexTables.size(); ++k) indexRows[indexTables.at(k).toCaseFolded()].push_back(k);

  QHash<QString, quint64> rowCounts;
  if (withRowCounts && mysqlTableRowCounts) {
    for (auto it = mysqlTableRowCounts->constBegin(); it != mysqlTableRowCounts->constEnd(); ++it)
      rowCounts.insert(it.key().toCaseFolded(), it.value());
  }

  for (const QString& name : distinctSorted(tableNames)) {
    if (name.isEmpty()) continue;
    qint64 count = -1;
    if (withRowCounts) {
      auto it = rowCounts.constFind(name.toCaseFolded());
      if (it != rowCounts.constEnd()) count = static_cast<qint64>(*it);
    }
    auto table = QRXTable::Create(this, name, count);
    TablesDictionnary.Set(table->TableName, table);

    for (int j : fkRows.value(name.toCaseFolded())) {
      table->ForeignKeyDefinitionString << fkDefinitions.value(j);
      table->ForeignKeyNames << fkNames.value(j);
    }
    // Every index of a server table is listed on it, also one whose keys
    // are expressions only (it then covers no field).
    for (int k : indexRows.value(name.toCaseFolded()))
      table->AddIndex(QRXIndex::Create(table, indexNames.value(k), indexDefinitions.value(k)));
  }
}

void QRXDatabase::Refresh(bool force) {
  PopulateTables(force);
  PopulateLinks();
}

void QRXDatabase::AddTable(const std::shared_ptr<QRXTable>& table) {
  if (!table) return;
  TablesDictionnary.Set(table->TableName, table);
}

std::vector<std::shared_ptr<QRXTable>> QRXDatabase::ForeignKeySort() {
  std::vector<std::shared_ptr<QRXTable>> tables;
  for (const QString& key : TablesDictionnary.Keys())
    if (auto t = GetTable(key)) tables.push_back(t);
  // Tables with more links first; tables with as many keep their order.
  std::stable_sort(tables.begin(), tables.end(),
                   [](const auto& a, const auto& b) { return a->Links.size() > b->Links.size(); });
  return tables;
}
