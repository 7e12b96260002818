// Why the database refused a write of a record, in terms a user knows: a
// column left without a value that must have one, or a link whose key no
// record of the linked table has. Every engine says so in its own terms
// (SQLite's failed NOT NULL or foreign-key check, PostgreSQL's 23502 and
// 23503, MariaDB's 1048, 1364 and 1452); the column is read from the
// engine's message or the record, the link from the catalogue's foreign
// keys of the table. Implemented with the delete refusals, in
// QRXDatabase_refusals.cpp.
#pragma once

#include "db/QRXDatabase.h"
#include "db/engine/DatabaseRecord.h"

#include <QString>

namespace WriteRefusals {

struct Refusal {
  QString missingValue;   // the column that must have a value
  QString column;         // the link's column, as the record names it
  QString linkedTable;    // the table no record of which has the key
  QString key;            // the key written
  QString tooLong;        // the column whose text is longer than it holds
  qint64 maxLength = 0;   // and the characters it holds
  QStringList sameKey;    // the columns of a key another record has the same values in
  QString sameKeyValues;  // those values, as the engine or the record gives them
};

bool isMissingValue(const QRXDatabase& db, qint64 code, const QString& message);
bool isMissingLink(const QRXDatabase& db, qint64 code, const QString& message);
// A text longer than its column holds (PostgreSQL's 22001 "value too long
// for type character varying(10)", MariaDB's 1406 in strict mode); SQLite
// keeps any length.
bool isValueTooLong(const QRXDatabase& db, qint64 code);
// A key (primary or unique) whose values another record has already
// (SQLite's "UNIQUE constraint failed: t.a, t.b", PostgreSQL's 23505 with
// its "Key (a, b)=(1, 1) already exists", MariaDB's 1062).
bool isDuplicateKey(const QRXDatabase& db, qint64 code, const QString& message);

// Why the write of the record into the table was refused, as the refusal
// (code and message, read when it came) and the catalogue tell; empty for
// any other refusal. Asked once the write's transaction has ended, since
// PostgreSQL runs nothing more in a failed one: one query per foreign key
// of the table, silent. The refusal stays the last error.
Refusal explain(QRXDatabase& db, const QString& table, const DatabaseRecord& record, qint64 code,
                const QString& message);

// The refusal in words, as every writer tells it: "Title must have a
// value" (the field named by `label` where the caller shows it under
// another name than its column's), "No record of "artist" has the key
// 9999"; empty for a refusal explain could not place.
QString sentence(const Refusal& why, const QString& label = QString());

// Tells the refusal of the write just made of the record into the table,
// the last error: in words where explain places it (the engine's text as
// the detail), else as ShowLastError tells any error; nothing when there
// is none, or while errors are silent. The refusal stays the last error.
// Asked once the write's transaction has ended, as explain is. The
// writers of one column (a list's cell, Set Value, Replace, a paste) give
// the column and the value they wrote as the record.
void tell(QRXDatabase& db, const QString& table, const DatabaseRecord& record);

// Leaves in the connection's error state the refusal the engine gives a
// write that leaves the field without a value, in the engine's own code
// and words ("NOT NULL constraint failed: album.Title"), for a value the
// record writes refuse before the engine sees it (the empty text of a text
// column that must have a value): it is then explained, told and logged
// as the engine's own refusal is. The message, for the caller's detail.
QString refuseMissingValue(QRXDatabase& db, const QRXField& field);

// The table a column of the table links to through one of the table's own
// foreign keys, as the schema model names it (the table explain names);
// empty for a column in no foreign key. Asked only for a value refused
// before it is written: one query of the catalogue, silent.
QString linkedTableOf(QRXDatabase& db, const QString& table, const QString& column);

}  // namespace WriteRefusals
