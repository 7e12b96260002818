// Record locks: the lock-row statements of QRXTable and the module
// functions that reach a table of the users-and-groups database. See
// Locks.h for the result codes.
//
// The lock row is written with the engine's "insert unless a row with the
// same key exists" form rather than a plain INSERT left to fail: a refused
// INSERT would abort a PostgreSQL transaction that the caller has open, and
// the outcome is then read from the number of rows written instead of from
// an error code. The connection is used directly, not through the database's
// grouped writes, because a lock must be taken (or refused) at once.
#include "records/Locks.h"

#include "db/QRXDatabase.h"
#include "db/QRXTable.h"
#include "platform/DateTime.h"
#include "records/SQLText.h"
#include "records/Session.h"
#include "records/ValueFormats.h"

using namespace QRXDatabaseModule;

namespace {

QString lockInsertStatement(const QRXTable& table, qint64 rowID, int engine) {
  const platform::DateTime now = platform::DateTime::now();
  const QString startTime = engine == dbPostgreSQL ? postgresTimestampText(now) : now.sqlDateTime();
  QString verb = QStringLiteral("INSERT INTO __qrxlocks (");
  if (engine == dbSQLite) verb = QStringLiteral("INSERT OR IGNORE INTO __qrxlocks (");
  if (engine == dbMySQL) verb = QStringLiteral("INSERT IGNORE INTO __qrxlocks (");
  QString sql = verb + QStringLiteral("lock_table,lock_rowid,id_user,start_datetime)") + QStringLiteral(" VALUES (") +
                SQLQuotedString(table.TableName, engine) + QLatin1Char(',') + QString::number(rowID) +
                QLatin1Char(',') + QString::number(QRXCurrentUserID) + QLatin1Char(',') +
                SQLQuotedString(startTime, engine) + QLatin1Char(')');
  if (engine == dbPostgreSQL) sql += QStringLiteral(" ON CONFLICT DO NOTHING");
  return sql;
}

// The holder of the record's lock row; -1 when there is not exactly one.
qint64 lockHolder(QRXDatabase& database, const QRXTable& table, qint64 rowID) {
  const QString sql = QStringLiteral("select id_user from __qrxlocks where lock_rowid=") + QString::number(rowID) +
                      QStringLiteral(" and lock_table=") + SQLQuotedString(table.TableName, database.Engine());
  RecordSetPtr holder = database.SQLSelect(sql);
  if (holder == nullptr || holder->RecordCount() != 1) return -1;
  return holder->Field(QStringLiteral("id_user")).IntegerValue();
}

}  // namespace

qint64 QRXTable::LockRecord(qint64 rowID) {
  if (rowID <= 0) return 0;
  if (!QRXHasUsersAndGroups(1)) return -1;
  if (mParent == nullptr || mParent->mDatabase == nullptr) return -1;
  Database& connection = *mParent->mDatabase;
  if (connection.SQLExecute(lockInsertStatement(*this, rowID, mParent->Engine())) && connection.RowsAffected() == 1) {
    return 0;
  }
  // Not written: either the record is locked already (read the holder) or
  // the statement failed (no holder is found and the answer is -1).
  const qint64 errorCode = connection.ErrorCode();
  const QString errorMessage = connection.ErrorMessage();
  const qint64 holder = lockHolder(*mParent, *this, rowID);
  if (errorCode != 0) connection.setError(errorCode, errorMessage);  // the failure stays readable
  return holder;
}

void QRXTable::UnLockRecord(qint64 rowID) {
  if (rowID <= 0 || !QRXHasUsersAndGroups(1) || mParent == nullptr) return;
  mParent->SQLExecute(QStringLiteral("delete from __qrxlocks where lock_rowid=") + QString::number(rowID) +
                      QStringLiteral(" and lock_table=") + SQLQuotedString(TableName, mParent->Engine()) +
                      QStringLiteral(" and id_user=") + QString::number(QRXCurrentUserID));
}

bool QRXTable::IsRecordLocked(qint64 rowID) { return LockRecord(rowID) > 0; }

namespace QRXDatabaseModule {

qint64 QRXLockRecordOfTable(const QString& table, qint64 rowID) {
  QRXDatabasePtr database = QRXGetUserAndGroupDatabase();
  if (database == nullptr) return -2;
  return database->LockRecordOfTable(table, rowID);
}

void QRXUnLockRecordOfTable(const QString& table, qint64 rowID) {
  QRXDatabasePtr database = QRXGetUserAndGroupDatabase();
  if (database != nullptr) database->UnLockRecordOfTable(table, rowID);
}

bool QRXIsRecordOfTableLocked(const QString& table, qint64 rowID) { return QRXLockRecordOfTable(table, rowID) > 0; }

}  // namespace QRXDatabaseModule
