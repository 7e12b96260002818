// Reading an SQLite database's foreign keys from the engine, and the clause
// texts the schema model keeps for them (see SQLiteForeignKeys.h).
#include "db/SQLiteForeignKeys.h"

#include "db/QRXDatabase.h"
#include "db/structure/SchemaSupport.h"
#include "platform/Regex.h"

namespace qrxschema {
namespace {

// One row per column of every key. SQLite numbers a table's keys from the
// last declared to the first, so descending ids give the order of the
// CREATE text. A key written without its referenced columns points at the
// referenced table's primary key, whose columns are looked up by position.
const char* const kForeignKeysQuery =
    "SELECT m.name, p.id, p.\"from\", p.\"table\","
    " coalesce(p.\"to\", (SELECT t.name FROM pragma_table_info(p.\"table\") AS t WHERE t.pk = p.seq + 1)),"
    " p.on_update, p.on_delete"
    " FROM sqlite_master AS m, pragma_foreign_key_list(m.name) AS p"
    " WHERE m.type = 'table'"
    " ORDER BY m.name, p.id DESC, p.seq";

QString quoted(const QString& name) { return quoteIdentifier(5, name); }

QString quotedList(const QStringList& names) {
  QStringList parts;
  for (const QString& n : names) parts << quoted(n);
  return parts.join(QLatin1String(", "));
}

// The action a clause's own words give, read as the application reads them:
// the first "on update …" (or "on delete …") in the text after the
// referenced column; NO ACTION without one.
QString actionWords(const QString& rest, bool update) {
  static const platform::Regex onUpdate(
      QStringLiteral("(?mi-Us)on update (CASCADE|RESTRICT|SET NULL|SET DEFAULT|NO ACTION)"));
  static const platform::Regex onDelete(
      QStringLiteral("(?mi-Us)on delete (CASCADE|RESTRICT|SET NULL|SET DEFAULT|NO ACTION)"));
  const platform::RegexMatch m = (update ? onUpdate : onDelete).match(rest);
  return m.hasMatch() ? m.captured(1).toUpper() : QStringLiteral("NO ACTION");
}

// Whether a clause cut out by the historical pattern (one column, one
// referenced column, names as plain words) describes the key exactly.
bool describes(const QString& capture, const SQLiteForeignKey& key) {
  if (key.columns.size() != 1 || key.referencedColumns.size() != 1) return false;
  static const platform::Regex clause(
      QStringLiteral(R"re((?is)^foreign key \("*\s*(\w+)\s*"*\)\s+references\s+(\w+)\s*\("*\s*(\w+)"*\s*\)(.*)$)re"));
  const platform::RegexMatch m = clause.match(capture);
  if (!m.hasMatch()) return false;
  return sameName(m.captured(1), key.columns.first()) && sameName(m.captured(2), key.referencedTable) &&
         sameName(m.captured(3), key.referencedColumns.first()) &&
         actionWords(m.captured(4), true) == key.onUpdate.toUpper() &&
         actionWords(m.captured(4), false) == key.onDelete.toUpper();
}

}  // namespace

bool readSQLiteForeignKeys(QRXDatabase& db, QHash<QString, std::vector<SQLiteForeignKey>>* keys) {
  RecordSetPtr rs = db.SQLSelect(QString::fromLatin1(kForeignKeysQuery));
  if (!rs) return false;
  QString lastTable;
  qint64 lastId = -1;
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    const QString table = rs->IdxField(1).StringValue().toCaseFolded();
    const qint64 id = rs->IdxField(2).IntegerValue();
    std::vector<SQLiteForeignKey>& list = (*keys)[table];
    if (table != lastTable || id != lastId || list.empty()) {
      SQLiteForeignKey key;
      key.referencedTable = rs->IdxField(4).StringValue();
      key.onUpdate = rs->IdxField(6).StringValue();
      key.onDelete = rs->IdxField(7).StringValue();
      list.push_back(key);
      lastTable = table;
      lastId = id;
    }
    list.back().columns << rs->IdxField(3).StringValue();
    list.back().referencedColumns << rs->IdxField(5).StringValue();
  }
  return true;
}

QStringList sqliteForeignKeyClauses(const std::vector<SQLiteForeignKey>& keys, const QStringList& captures) {
  QStringList clauses;
  std::vector<bool> used(static_cast<size_t>(captures.size()), false);
  for (const SQLiteForeignKey& key : keys) {
    QString clause;
    for (qsizetype i = 0; i < captures.size() && clause.isEmpty(); ++i) {
      if (!used[static_cast<size_t>(i)] && describes(captures.at(i), key)) {
        used[static_cast<size_t>(i)] = true;
        clause = captures.at(i);
      }
    }
    clauses << (clause.isEmpty() ? sqliteForeignKeyClause(key) : clause);
  }
  return clauses;
}

QString sqliteForeignKeyClause(const SQLiteForeignKey& key) {
  QString clause =
      QStringLiteral("FOREIGN KEY (%1) REFERENCES %2").arg(quotedList(key.columns), quoted(key.referencedTable));
  // A key towards a table without a primary key (or a missing table) names
  // no referenced column: the clause then says only what is known.
  if (!key.referencedColumns.contains(QString()))
    clause += QLatin1Char('(') + quotedList(key.referencedColumns) + QLatin1Char(')');
  if (!sameName(key.onUpdate, QStringLiteral("NO ACTION")))
    clause += QStringLiteral(" ON UPDATE ") + key.onUpdate.toUpper();
  if (!sameName(key.onDelete, QStringLiteral("NO ACTION")))
    clause += QStringLiteral(" ON DELETE ") + key.onDelete.toUpper();
  return clause;
}

}  // namespace qrxschema
