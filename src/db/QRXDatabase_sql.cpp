// QRXDatabase: the common road of SQL to the engine. Each operation is safe
// without a connection (it answers its empty result); SQLExecute buffers
// statements while insert grouping is on; ShowLastError records the last
// code and shows it to the user. The catalogue of a name no table can have
// is that of no table.
#include "db/QRXDatabase.h"
#include "db/ReadOnlyTables.h"

#include "appbase/Alerts.h"
#include "db/TableChanges.h"
#include "db/structure/SchemaSupport.h"

void QRXDatabase::Commit() {
  if (mDatabase) mDatabase->Commit();
  TableChanges::transactionEnded(*this);
}

RecordSetPtr QRXDatabase::SQLSelect(const QString& sql, bool /*unused*/) {
  return mDatabase ? mDatabase->SQLSelect(sql) : nullptr;
}

qint64 QRXDatabase::ErrorCode() const { return mDatabase ? mDatabase->ErrorCode() : -1; }

QString QRXDatabase::ErrorMessage() const { return mDatabase ? mDatabase->ErrorMessage() : QString(); }

bool QRXDatabase::Error() const { return mDatabase && mDatabase->Error(); }

bool QRXDatabase::SQLExecute(const QString& sql) {
  if (!mDatabase) return false;
  if (!mGroupInsertActive) return mDatabase->SQLExecute(sql);
  // Whatever passes while grouping is on joins the batch, the keep-alive's
  // "select 1" included.
  mGroupInsertBuffer += sql;
  mGroupInsertBuffer += QStringLiteral(";\r");
  ++mGroupInsertCountLines;
  bool sent = true;
  if (mGroupInsertCountLines >= kGroupBatchSize) sent = sendInsertBuffer();
  mLastTableInsert.clear();
  return sent;
}

qint64 QRXDatabase::SQLExecute(const QString& sql, const QString& table) {
  if (!mDatabase) return -1;
  mDatabase->SQLExecute(sql);
  if (ErrorCode() != 0) {
    mLastTableInsert.clear();
    return -1;
  }
  mLastTableInsert = table;
  return LastRowID();
}

namespace {

// A name the engines would read as another table's: SQLite ends a name at
// a NUL, PostgreSQL drops the blanks around a name it parses. Such a name
// names no table, and its catalogue is that of no table: no rows.
RecordSetPtr noSuchTable() {
  auto rows = std::make_shared<RecordSet>();
  rows->finish();
  return rows;
}

}  // namespace

RecordSetPtr QRXDatabase::FieldSchema(const QString& table) {
  if (!mDatabase) return nullptr;
  if (table.isEmpty()) {
    Utilitaires::Alerte(QStringLiteral("FieldSchema: no table name"), QString());
    return nullptr;
  }
  if (!qrxschema::hasPlainCharacters(table)) return noSuchTable();
  return mDatabase->FieldSchema(table);
}

RecordSetPtr QRXDatabase::TableSchema() { return mDatabase ? mDatabase->TableSchema() : nullptr; }

void QRXDatabase::Rollback() {
  if (mDatabase) mDatabase->Rollback();
  TableChanges::transactionEnded(*this);
}

bool QRXDatabase::InTransaction() const { return mDatabase && mDatabase->InTransaction(); }

RecordSetPtr QRXDatabase::IndexSchema(const QString& table) {
  if (!mDatabase) return nullptr;
  if (table.isEmpty()) {
    Utilitaires::Alerte(QStringLiteral("IndexSchema: no table name"), QString());
    return nullptr;
  }
  if (!qrxschema::hasPlainCharacters(table)) return noSuchTable();
  return mDatabase->IndexSchema(table);
}

PreparedStatementPtr QRXDatabase::Prepare(const QString& sql) { return mDatabase ? mDatabase->Prepare(sql) : nullptr; }

PreparedStatementPtr QRXDatabase::PrepareKept(const QString& sql) {
  return mDatabase ? mDatabase->PrepareKept(sql) : nullptr;
}

void QRXDatabase::BeginTransaction() {
  if (!mDatabase) {
    Utilitaires::Alerte(QStringLiteral("BeginTransaction: mDatabase is nil!"), QString());
    return;
  }
  // Sent at once, never grouped; each engine opens it with its own words
  // (START TRANSACTION on MySQL, where BEGIN TRANSACTION is no statement).
  mDatabase->BeginTransaction();
}

void QRXDatabase::ShowLastError() { ShowLastError(false); }

qint64 QRXDatabase::ShowLastError(bool silent) {
  const qint64 code = ErrorCode();
  mLastErrorCode = code;
  if (!silent) ShowError(code, ErrorMessage());
  return code;
}

void QRXDatabase::ShowError(qint64 code, const QString& message) {
  if (code == 0 || ErrorsAreSilent()) return;
  if (IsOutage(code)) {
    if (mDatabase && mToldOutages != mDatabase->Outages()) TellOutage(code, message);
    return;
  }
  if (IsReadOnlyRefusal(code)) {
    TellReadOnly(message);
    return;
  }
  if (code == ReadOnlyTables::kNotOneRecord) {
    Utilitaires::Alerte(message, QString());
    return;
  }
  Utilitaires::Alerte(QStringLiteral("Database Error: ") + ErrorCodeText(code), message);
}

void QRXDatabase::ShowConnectionError(const DatabasePtr& connection) {
  if (!connection) return;
  // A holder for this telling only: what it knows of the engine and of
  // the connection's outages is the connection's own.
  QRXDatabase holder;
  holder.mDatabase = connection;
  holder.IsLocale = holder.isSQLite();
  holder.ShowError(connection->ErrorCode(), connection->ErrorMessage());
}

QString QRXDatabase::ValueFalseForCurrentDatabase() {
  switch (Engine()) {
    case QRXDatabaseModule::dbSQLite: return QStringLiteral("0");
    case QRXDatabaseModule::dbPostgreSQL: return QStringLiteral("false");
    case QRXDatabaseModule::dbMicrosoftSQLServer:
    case QRXDatabaseModule::dbMySQL:
    case QRXDatabaseModule::dbODBC:
    case QRXDatabaseModule::dbOracle: Utilitaires::NotYet(QString()); return QString();
    default:
      Utilitaires::Alerte(QStringLiteral("ValueFalseForCurrentDatabase: Unknown database engine !"), QString());
      return QString();
  }
}

QString QRXDatabase::ValueTrueForCurrentDatabase() {
  switch (Engine()) {
    case QRXDatabaseModule::dbSQLite: return QStringLiteral("1");
    case QRXDatabaseModule::dbPostgreSQL: return QStringLiteral("true");
    case QRXDatabaseModule::dbMicrosoftSQLServer:
    case QRXDatabaseModule::dbMySQL:
    case QRXDatabaseModule::dbODBC:
    case QRXDatabaseModule::dbOracle: Utilitaires::NotYet(QString()); return QString();
    default:
      Utilitaires::Alerte(QStringLiteral("ValueTrueForCurrentDatabase: Unknown database engine !"), QString());
      return QString();
  }
}

QString QRXDatabase::ValueBooleanForCurrentDatabase(bool value) {
  return value ? ValueTrueForCurrentDatabase() : ValueFalseForCurrentDatabase();
}

QString QRXDatabase::NameOfInteger() {
  return Engine() == QRXDatabaseModule::dbMySQL ? QStringLiteral("SIGNED") : QStringLiteral("INTEGER");
}
