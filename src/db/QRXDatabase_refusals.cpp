// How the database tells the user of its refusals: error codes written as
// the engine writes them, and a delete refused because other records still
// refer to the rows told in words, naming the tables whose records do.
//
// Every engine refuses such a delete in its own terms (SQLite's "FOREIGN
// KEY constraint failed", which names nothing; PostgreSQL's 23503;
// MariaDB's 1451). The tables are found the same way on each: the foreign
// keys that refer to the table are read from the engine's catalogue, and
// of those that refuse a delete (no CASCADE, SET NULL or SET DEFAULT) the
// ones whose tables hold records referring to the rows are named, one
// query each. This runs only after a refusal, so it costs nothing before.
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/SQLiteForeignKeys.h"
#include "db/structure/SchemaSupport.h"

#include "appbase/Alerts.h"

namespace {

// SQLite's code and message of a failed foreign-key check, PostgreSQL's
// SQLSTATE 23503 as its code is read, MariaDB's "row is referenced".
constexpr qint64 kSQLiteConstraint = 19;
constexpr qint64 kPostgresForeignKeyViolation = 23503;
constexpr qint64 kMariaRowIsReferenced = 1451;
constexpr qint64 kMariaRowIsReferencedOld = 1217;

// One foreign key of a table that refers to another: its columns and the
// referenced columns, in key order.
struct ReferringKey {
  QString table;
  QStringList columns;
  QStringList referencedColumns;
};

// A delete action that takes the referring records along or lets go of
// them rather than refusing.
bool letsGo(const QString& action) {
  const QString words = action.trimmed().toUpper();
  return words == QLatin1String("CASCADE") || words == QLatin1String("SET NULL") ||
         words == QLatin1String("SET DEFAULT");
}

// Rows of (table, column, referenced column, delete action, key name), in
// key order, become the keys that may refuse.
std::vector<ReferringKey> keysOfRows(const RecordSetPtr& rows) {
  std::vector<ReferringKey> keys;
  QString lastKey;
  for (; rows && !rows->IsEOF(); rows->MoveNext()) {
    const QString table = rows->IdxField(1).StringValue();
    const QString name = table + u'\n' + rows->IdxField(5).StringValue();
    if (letsGo(rows->IdxField(4).StringValue())) continue;
    if (keys.empty() || name != lastKey) keys.push_back({table, {}, {}});
    lastKey = name;
    keys.back().columns << rows->IdxField(2).StringValue();
    keys.back().referencedColumns << rows->IdxField(3).StringValue();
  }
  return keys;
}

std::vector<ReferringKey> sqliteKeysReferringTo(QRXDatabase& db, const QString& table) {
  QHash<QString, std::vector<qrxschema::SQLiteForeignKey>> all;
  if (!qrxschema::readSQLiteForeignKeys(db, &all)) return {};
  std::vector<ReferringKey> keys;
  for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
    const std::shared_ptr<QRXTable> child = db.GetTable(it.key());
    for (const qrxschema::SQLiteForeignKey& key : it.value())
      if (child && qrxschema::sameName(key.referencedTable, table) && !letsGo(key.onDelete))
        keys.push_back({child->TableName, key.columns, key.referencedColumns});
  }
  return keys;
}

std::vector<ReferringKey> postgresKeysReferringTo(QRXDatabase& db, const QString& table) {
  return keysOfRows(qrxschema::selectBound(
      db,
      QStringLiteral("SELECT cl.relname, a.attname, pa.attname, "
                     "CASE c.confdeltype WHEN 'c' THEN 'CASCADE' WHEN 'n' THEN 'SET NULL' "
                     "WHEN 'd' THEN 'SET DEFAULT' ELSE 'NO ACTION' END, c.conname "
                     "FROM pg_constraint c JOIN pg_class cl ON cl.oid = c.conrelid "
                     "JOIN pg_class pcl ON pcl.oid = c.confrelid "
                     "JOIN pg_namespace n ON n.oid = pcl.relnamespace "
                     "CROSS JOIN LATERAL unnest(c.conkey, c.confkey) WITH ORDINALITY AS k(child, parent, i) "
                     "JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.child "
                     "JOIN pg_attribute pa ON pa.attrelid = c.confrelid AND pa.attnum = k.parent "
                     "WHERE c.contype = 'f' AND n.nspname = current_schema() AND pcl.relname = ? "
                     "ORDER BY cl.relname, c.conname, k.i"),
      {table}));
}

std::vector<ReferringKey> mysqlKeysReferringTo(QRXDatabase& db, const QString& table) {
  return keysOfRows(qrxschema::selectBound(
      db,
      QStringLiteral("SELECT k.TABLE_NAME, k.COLUMN_NAME, k.REFERENCED_COLUMN_NAME, r.DELETE_RULE, k.CONSTRAINT_NAME "
                     "FROM information_schema.KEY_COLUMN_USAGE k "
                     "JOIN information_schema.REFERENTIAL_CONSTRAINTS r ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA "
                     "AND r.TABLE_NAME = k.TABLE_NAME AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME "
                     "WHERE k.TABLE_SCHEMA = DATABASE() AND k.REFERENCED_TABLE_SCHEMA = DATABASE() "
                     "AND k.REFERENCED_TABLE_NAME = ? "
                     "ORDER BY k.TABLE_NAME, k.CONSTRAINT_NAME, k.ORDINAL_POSITION"),
      {table}));
}

std::vector<ReferringKey> keysReferringTo(QRXDatabase& db, const QRXTable& table) {
  const QString name = table.mCatalogueName.isEmpty() ? table.TableName : table.mCatalogueName;
  if (db.isSQLite()) return sqliteKeysReferringTo(db, name);
  if (db.isPostgreSql()) return postgresKeysReferringTo(db, name);
  if (db.isMySql()) return mysqlKeysReferringTo(db, name);
  return {};
}

// Whether the key's table holds a record referring to one of the rows
// (ids of the table's primary key). Names come from the schema model; a
// key it cannot place answers no.
bool refersTo(QRXDatabase& db, const ReferringKey& key, const QRXTable& table, const QString& idList) {
  const std::shared_ptr<QRXTable> child = db.GetTable(key.table);
  const std::shared_ptr<QRXField> primary = table.GetPrimaryKey();
  if (!child || !primary || key.columns.size() != key.referencedColumns.size()) return false;
  QString sql = QStringLiteral("select 1 from ") + child->SQLName() +
                QStringLiteral(" c where exists (select 1 from ") + table.SQLName() + QStringLiteral(" p where p.") +
                primary->SQLName() + QStringLiteral(" in (") + idList + u')';
  for (qsizetype i = 0; i < key.columns.size(); ++i) {
    const std::shared_ptr<QRXField> from = child->GetField(key.columns.at(i));
    const std::shared_ptr<QRXField> to = table.GetField(key.referencedColumns.at(i));
    if (!from || !to) return false;
    sql += QStringLiteral(" and c.") + from->SQLName() + QStringLiteral(" = p.") + to->SQLName();
  }
  const RecordSetPtr rows = db.SQLSelect(sql + QStringLiteral(") limit 1"));
  return rows && !rows->IsEOF();
}

}  // namespace

QString QRXDatabase::ErrorCodeText(qint64 code) const {
  return mDatabase ? mDatabase->ErrorCodeText(code) : QString::number(code);
}

bool QRXDatabase::IsReferenceRefusal(qint64 code, const QString& message) const {
  if (isSQLite()) return code == kSQLiteConstraint && message.contains(QLatin1String("FOREIGN KEY constraint failed"));
  if (isPostgreSql()) return code == kPostgresForeignKeyViolation;
  if (isMySql()) return code == kMariaRowIsReferenced || code == kMariaRowIsReferencedOld;
  return false;
}

QStringList QRXDatabase::TablesReferringTo(const QString& table, const std::vector<qint64>& ids) {
  const std::shared_ptr<QRXTable> parent = GetTable(table);
  if (!parent || ids.empty()) return {};
  QStringList idTexts;
  for (const qint64 id : ids) idTexts << QString::number(id);
  const QString idList = idTexts.join(u',');
  QStringList tables;
  for (const ReferringKey& key : keysReferringTo(*this, *parent)) {
    const std::shared_ptr<QRXTable> child = GetTable(key.table);
    const QString name = child ? child->TableName : key.table;
    if (!tables.contains(name) && refersTo(*this, key, *parent, idList)) tables << name;
  }
  tables.sort(Qt::CaseInsensitive);
  return tables;
}

void QRXDatabase::ShowDeleteError(const QString& table, const std::vector<qint64>& ids) {
  const qint64 code = ErrorCode();
  const QString message = ErrorMessage();
  if (code == 0 || ErrorsAreSilent() || !IsReferenceRefusal(code, message)) {
    ShowLastError();
    return;
  }
  mLastErrorCode = code;
  const QStringList tables = TablesReferringTo(table, ids);
  // The look-ups leave the refusal as the last error, for the caller.
  if (mDatabase) mDatabase->setError(code, message);
  const bool one = ids.size() == 1;
  QString text;
  if (tables.isEmpty()) {
    text = one ? kDeleteRefusedRecordReferred() : kDeleteRefusedRecordsReferred();
  } else {
    QStringList quoted;
    for (const QString& name : tables) quoted << u'"' + name + u'"';
    text = (one ? kDeleteRefusedRecordReferredBy() : kDeleteRefusedRecordsReferredBy())
               .replace(QStringLiteral("[1]"), quoted.join(QStringLiteral(", ")));
  }
  Utilitaires::Alerte(text, message);
}
