// QRXDatabase: grouped writes of server databases and the row id of the
// last insert.
//
// While grouping is on, SQLExecute (sql) keeps statements in a buffer that
// goes to the server as one text every 1000 statements and when grouping
// stops. A batch runs whole or not at all: PostgreSQL runs a multi-statement
// text as one implicit transaction, and on MySQL, which commits statement by
// statement, the flush wraps it in a transaction of its own when the caller
// has none open. A failed batch is shown to the user and answered false, so
// a caller never counts its rows as written; so is a group one of whose
// records was refused before it was queued.
#include "db/QRXDatabase.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"

#include <utility>

bool QRXDatabase::InsertRecordStartGrouping() {
  if (IsLocale) return true;
  bool sent = true;
  if (mGroupInsertActive) sent = InsertRecordGroupFlushBuffer();
  mGroupInsertActive = true;
  mGroupInsertBuffer.clear();
  mGroupInsertCountLines = 0;
  mGroupInsertFailed = false;
  return sent;
}

bool QRXDatabase::InsertRecordStopGrouping() {
  if (IsLocale || !mGroupInsertActive) return true;
  mGroupInsertActive = false;
  return InsertRecordGroupFlushBuffer();
}

bool QRXDatabase::InsertRecordGroupFlushBuffer() {
  sendInsertBuffer();
  return !std::exchange(mGroupInsertFailed, false);
}

bool QRXDatabase::sendInsertBuffer() {
  if (IsLocale || mGroupInsertBuffer.isEmpty() || !mDatabase) return true;
  // Whole or not at all, and under a savepoint inside the caller's
  // transaction; shown, and kept in mLastFailedBatch when it fails
  // (records/QRXDatabase_records.cpp).
  const bool sent = sendGroupedBatch(mGroupInsertBuffer);
  mGroupInsertBuffer.clear();
  mGroupInsertCountLines = 0;
  mGroupInsertFailed = mGroupInsertFailed || !sent;
  return sent;
}

qint64 QRXDatabase::LastRowID() {
  if (!mDatabase) return -1;
  switch (Engine()) {
    case QRXDatabaseModule::dbSQLite: return mDatabase->LastRowID();
    case QRXDatabaseModule::dbPostgreSQL: {
      if (mLastTableInsert.isEmpty()) return -1;
      // The table and key names are bound, never pasted into the SQL text.
      // The server parses the table argument as SQL would read a name,
      // folding it to lower case unless quoted, and takes the column
      // argument as it stands: the table goes as the model writes it in
      // SQL, the key under its catalogue name.
      const QString keyName = GetPrimaryKeyForTable(mLastTableInsert);
      QString tableArgument = qrxschema::quoteIdentifier(QRXDatabaseModule::dbPostgreSQL, mLastTableInsert);
      QString keyArgument = keyName;
      if (std::shared_ptr<QRXTable> table = GetTable(mLastTableInsert)) {
        tableArgument = table->SQLName();
        if (std::shared_ptr<QRXField> key = table->GetPrimaryKey())
          keyArgument = key->mCatalogueName.isEmpty() ? key->ColumnName : key->mCatalogueName;
      }
      PreparedStatementPtr statement = mDatabase->Prepare(
          QStringLiteral("select CURRVAL(pg_get_serial_sequence(?, ?))"));
      RecordSetPtr rows;
      if (statement) {
        statement->Bind(0, tableArgument);
        statement->Bind(1, keyArgument);
        rows = statement->SQLSelect();
      }
      if (!rows) {
        ShowLastError();
        return -1;
      }
      return rows->RecordCount() > 0 && !rows->IdxField(1).IsNull() ? rows->IdxField(1).IntegerValue() : -1;
    }
    case QRXDatabaseModule::dbMySQL:
    case QRXDatabaseModule::dbMicrosoftSQLServer:
    case QRXDatabaseModule::dbODBC:
    case QRXDatabaseModule::dbOracle: Utilitaires::NotYet(QString()); return -1;
    default: Utilitaires::Alerte(QStringLiteral("LastRowID: unknown database engine !"), QString()); return -1;
  }
}
