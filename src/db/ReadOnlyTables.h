// Which tables the program may write records to, and the guard every write
// meant for one record passes through.
//
// A table is written only where something names each of its records
// (db/RecordNames.h): its primary key; on SQLite its rowid; without a key,
// a column the engine keeps unique and filled (a one-column unique index,
// neither partial nor over an expression, on a NOT NULL column); for a
// PostgreSQL view, only where the server says the view can be updated and
// one of its columns passes such a column of its base table on. A column
// merely called id is no key: its values may repeat, and a write by it
// would change every row that shares one. Any other table opens read only,
// with one notice saying why, and every command that writes asks isWritable
// both to be offered and where it runs.
//
// And whatever the model believes, a write meant for one record (a page's
// save or delete, a cell edited or pasted in a list, the delete of one
// record) runs through writeOneRecord: inside a savepoint (or a transaction
// of its own when the caller has none open), kept only when the engine
// reports exactly one row touched. A key dropped since the model was read,
// or a view whose triggers reach several rows, is undone there and said in
// words (kNotOneRecord), never reported as done.
#pragma once

#include "platform/Localization.h"

#include <QString>
#include <QVariantList>

class QRXDatabase;

class ReadOnlyTables {
public:
  QRX_TEXT(RecordNames, kViewNotWritable, "The database does not let this view be changed: it opens read only.");
  QRX_TEXT(RecordNames, kViewNamesNoRow,
           "No column of this view names one record of the table under it, so no record of it can be told from "
           "another: it opens read only.");
  QRX_TEXT(QRXDatabase, kRecordToWriteIsGone,
           "The record is no longer in the table: another user may have deleted it or changed its key. Nothing "
           "was written.");
  QRX_TEXT(QRXDatabase, kWriteReachesSeveralRecords,
           "This change was meant for one record, but the database would have made it to [1] records: nothing "
           "names one record of this table. Nothing was written.");
  // The error a refused write for one record leaves, its message in words.
  static constexpr qint64 kNotOneRecord = -1201;

  // Records of the table (by its model name) may be written: false only
  // where the model knows the table and nothing names its records.
  static bool isWritable(QRXDatabase* database, const QString& table);

  // Runs the statement (exactly one, values bound to its ?) meant for one
  // row; true when it touched exactly one. A failure leaves the engine's
  // error, or kNotOneRecord; nothing is shown here.
  static bool writeOneRecord(QRXDatabase& database, const QString& sql, const QVariantList& values = {});
};
