// The writable tables and the one-record write guard (ReadOnlyTables.h).
// The guard costs two short statements per user action, never per row of
// a bulk write: grouped updates and imports go their own way, and the
// engine's editable record sets write by the primary key the server itself
// reports, which cannot name two rows.
#include "db/ReadOnlyTables.h"

#include "db/QRXDatabase.h"
#include "db/QRXTable.h"
#include "db/RecordNames.h"

namespace {

const QString kSavepoint = QStringLiteral("qrx_one_record");

}  // namespace

bool ReadOnlyTables::isWritable(QRXDatabase* database, const QString& table) {
  // A table the model does not know is no read-only table: whoever
  // writes to it meets the unknown table where it writes.
  const std::shared_ptr<QRXTable> model = database ? database->GetTable(table) : nullptr;
  return model == nullptr || model->Names().namesRows();
}

bool ReadOnlyTables::writeOneRecord(QRXDatabase& database, const QString& sql, const QVariantList& values) {
  if (!database.mDatabase) return false;
  Database& connection = *database.mDatabase;
  const bool nested = connection.InTransaction();
  const bool opened = nested ? connection.SQLExecute(QStringLiteral("SAVEPOINT ") + kSavepoint)
                             : connection.BeginTransaction();
  if (!opened) return false;

  qint64 touched = -1;
  if (const PreparedStatementPtr statement = connection.Prepare(sql)) {
    statement->BindAll(values);
    if (statement->SQLExecute()) touched = connection.RowsAffected();
  }
  if (touched == 1)
    return nested ? connection.SQLExecute(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint) : connection.Commit();

  // The engine's own error, or the count in words, outlives the undoing.
  const qint64 code = touched < 0 ? connection.ErrorCode() : kNotOneRecord;
  const QString message = touched < 0 ? connection.ErrorMessage()
                          : touched == 0
                              ? kRecordToWriteIsGone()
                              : kWriteReachesSeveralRecords().replace(QLatin1String("[1]"), QString::number(touched));
  if (nested) {
    connection.SQLExecute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
    connection.SQLExecute(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
  } else {
    connection.Rollback();
  }
  connection.setError(code, message);
  return false;
}
