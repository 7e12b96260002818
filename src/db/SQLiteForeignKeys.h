// The foreign keys of an SQLite database as the schema model keeps them:
// one clause text per key on the table that holds it
// (QRXTable::ForeignKeyDefinitionString), which the application turns into
// links.
//
// SQLite's CREATE texts write foreign keys in many forms (a column's own
// REFERENCES, "FOREIGN KEY(" without a blank, keys over several columns,
// clauses over several lines, quoted names), so the keys themselves are
// read from the engine (pragma_foreign_key_list), all tables in one query.
// Where the clause cut out of the CREATE text by the historical pattern
// describes the same key (same columns, referenced table and column, and
// the same actions as its own words read), that text is kept as it is, so
// the links made from it do not change; every other key gets a clause
// written from the engine's description, in the form PostgreSQL's
// catalogue uses: FOREIGN KEY (a) REFERENCES t(b) ON UPDATE … ON DELETE ….
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class QRXDatabase;

namespace qrxschema {

struct SQLiteForeignKey {
  QStringList columns;            // the referencing columns, in key order
  QString referencedTable;        // as the CREATE text names it
  QStringList referencedColumns;  // explicit, or the referenced table's primary key
  QString onUpdate;               // SQL words: "NO ACTION", "CASCADE", "SET NULL" …
  QString onDelete;
};

// Every foreign key of the database's main schema, by folded table name,
// each table's keys in the order they are declared. False when the engine
// cannot answer (the caller then keeps the clauses the pattern found).
bool readSQLiteForeignKeys(QRXDatabase& db, QHash<QString, std::vector<SQLiteForeignKey>>* keys);

// The clause texts of one table: for each key, in order, the first unused
// capture that describes it exactly, else the clause written from the key.
// Captures that describe no key of the engine are left out.
QStringList sqliteForeignKeyClauses(const std::vector<SQLiteForeignKey>& keys, const QStringList& captures);

// The clause written from the engine's description of a key.
QString sqliteForeignKeyClause(const SQLiteForeignKey& key);

}  // namespace qrxschema
