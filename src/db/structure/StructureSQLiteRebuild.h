// Adding a table constraint to an SQLite table. SQLite cannot add a
// constraint with ALTER TABLE, and editing sqlite_master in place can leave
// a file the library no longer opens, so the table is rebuilt instead, in
// one savepoint: its rows (with their row ids) are set aside, the table is
// dropped and created again from its stored CREATE text with the
// constraint added, the rows come back, its indexes and triggers are made
// again and the AUTOINCREMENT counter is kept. Any failure rolls the whole
// rebuild back and leaves the table as it was.
#pragma once

#include <QString>

class QRXDatabase;

namespace qrxstructure {

// The stored CREATE text with a table constraint added at the end of its
// definition list; empty when the text's definition list cannot be found
// or something other than table options follows it.
QString withTableConstraint(const QString& createText, const QString& constraint);

// Rebuilds the table with its stored CREATE text replaced by newText.
// Answers 0 when rebuilt, -1 after an alert when not (a database error,
// rows that break the new constraint, foreign keys that cannot be switched
// off inside a caller's transaction).
qint64 rebuildSQLiteTable(QRXDatabase& db, const QString& table, const QString& createText, const QString& newText);

}  // namespace qrxstructure
