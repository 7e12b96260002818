// QRXDatabase: one configured database of the framework (an SQLite file, a
// PostgreSQL server or a MySQL/MariaDB server) and everything the framework
// does with it: connection, SQL pass-through, grouped writes, errors shown
// to the user, keep-alive of server connections, the schema model, its
// lookups and structure editing, records, users and rights.
//
// The class is large by nature, so this header is organised by concern and
// each concern's code lives in its own QRXDatabase_<concern>.cpp:
//
//   connection and identity        QRXDatabase_connect.cpp
//   SQL pass-through and errors    QRXDatabase_sql.cpp
//   write grouping, last row id    QRXDatabase_grouping.cpp
//   schema model and lookups       QRXDatabase_schema*.cpp
//
// The wrapped connection (mDatabase, see db/engine/Database.h) does the
// talking to the engine; while it is absent every operation does nothing
// and answers its empty result (-1, "", false, none), so an object whose
// connection was dropped can still be asked anything safely.
//
// Objects are shared (std::shared_ptr); tables of the schema model point
// back to their database with a plain pointer, the database owning them.
#pragma once

#include "db/QRXLink.h"
#include "db/RecordNames.h"
#include "db/engine/Database.h"
#include "db/engine/DatabaseRecord.h"
#include "db/engine/RecordSet.h"
#include "db/engine/SQLiteFileCheck.h"
#include "db/structure/DatabaseError.h"
#include "db/structure/MysqlTableInfos.h"
#include "db/structure/TableDictionary.h"
#include "platform/Localization.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class QRXDatabase;
class QRXTable;
class QRXField;
class QRXLink;

namespace QRXDatabaseModule {
// Engine codes. Only 2, 5 and 6 are ever connected; the others answer with
// the "not yet" note wherever an operation switches on the engine.
enum DatabaseEngine : int {
  dbNone = 0,
  dbMicrosoftSQLServer = 1,
  dbMySQL = 2,
  dbODBC = 3,
  dbOracle = 4,
  dbSQLite = 5,
  dbPostgreSQL = 6,
};
}  // namespace QRXDatabaseModule

// What the database asks of the application above it. The application
// layer fills these at start-up; unset hooks answer false / do nothing.
struct QRXDatabaseApplicationHooks {
  // The application's server configuration includes a database of the
  // outside accounting package (a PostgreSQL database on port 64998).
  std::function<bool()> HasCogilogDB;
  // That database's schema is to be read when it connects.
  std::function<bool()> ForceReadCogilogTableDefinition;
  // The application declares the database's links (schema load).
  std::function<void(QRXDatabase&)> DefineLinks;
  // The current user may see the table (field "*") or the field; unset:
  // everyone sees everything (no users and groups in use).
  std::function<bool(const QString& table, const QString& field)> CanUserSeeTableField;
};

class QRXDatabase : public std::enable_shared_from_this<QRXDatabase> {
public:
  QRX_TEXT(QRXDatabase, kCannotConnectToDatabase, "Cannot connect to this database");

  QRXDatabase();
  virtual ~QRXDatabase();
  QRXDatabase(const QRXDatabase&) = delete;
  QRXDatabase& operator=(const QRXDatabase&) = delete;

  static QRXDatabaseApplicationHooks& applicationHooks();

  // ======================================================================
  // Connection and identity                       (QRXDatabase_connect.cpp)
  // ======================================================================

  bool IsLocale = false;  // a local file (SQLite)
  QString mFolderItem;    // the file of a local database, for the backup
  bool IsOpened = false;  // the last Connect succeeded
  DatabasePtr mDatabase;  // the wrapped connection; none after Disconnect
  bool connectWithPostgresApp = false;
  QString databaseEncoding = QStringLiteral("Nil");  // EngineEncoding at the last Connect
  QString mDisplayedName;
  // Writes are not made here: registered so, an SQLite file opened for
  // reading only because it cannot be written, or a server session that
  // may only read (set at Connect).
  bool mDatabaseIsReadOnly = false;

  // Settings of the wrapped connection; "" and no effect without one.
  QString UserName() const;
  void setUserName(const QString& value);
  QString Host() const;
  void setHost(const QString& value);
  QString Password() const;
  void setPassword(const QString& value);
  QString DatabaseName() const;
  void setDatabaseName(const QString& value);

  // Connects, attaches the recorded SQLite files and loads the schema model.
  // True without a wrapped connection (nothing happens, IsOpened stays false).
  virtual bool Connect();
  // Closes and drops the wrapped connection.
  virtual void Disconnect();
  // Stops the keep-alive and closes the connection; the object can connect again.
  virtual void Close();
  virtual int Engine() const;
  virtual bool isSQLite() const { return Engine() == QRXDatabaseModule::dbSQLite; }
  virtual bool isPostgreSql() const { return Engine() == QRXDatabaseModule::dbPostgreSQL; }
  virtual bool isMySql() const { return Engine() == QRXDatabaseModule::dbMySQL; }
  // The live connection is encrypted (asked at Connect).
  virtual bool isSSL() const { return mIsSSL; }
  // Records an extra SQLite file to attach under a schema name at each
  // Connect. Not SQLite: unsupported-operation error; no file or no name:
  // nil-object error. A password is refused with an alert (plain SQLite has
  // no encryption) and nothing is recorded.
  virtual void AttachDatabase(const QString& filePath, const QString& name, const QString& password);
  // The engine's version text; short keeps the version number only.
  virtual QString EngineVersion(bool shortForm = false);
  // The database's character set as the engine names it.
  virtual QString EngineEncoding();

  // ======================================================================
  // SQL pass-through, transactions and errors         (QRXDatabase_sql.cpp)
  // ======================================================================

  virtual void Commit();
  virtual RecordSetPtr SQLSelect(const QString& sql, bool unused = false);
  virtual qint64 ErrorCode() const;
  virtual QString ErrorMessage() const;
  virtual bool Error() const;
  // Runs the text, or appends it to the group buffer while insert grouping
  // is on. False when what this call sent failed (the statement, or the
  // grouped batch it completed) or there is no connection; a buffered
  // statement answers true until its batch is sent. Errors are not shown:
  // the caller reads them (ShowLastError, ErrorCode), except a grouped
  // batch's, which the flush shows.
  virtual bool SQLExecute(const QString& sql);
  // Runs an INSERT at once (never grouped) and answers the new row id of
  // table, or -1 when it fails (no alert).
  virtual qint64 SQLExecute(const QString& sql, const QString& table);
  virtual RecordSetPtr FieldSchema(const QString& table);
  virtual RecordSetPtr TableSchema();
  virtual void Rollback();
  virtual RecordSetPtr IndexSchema(const QString& table);
  virtual PreparedStatementPtr Prepare(const QString& sql);
  // The connection's kept statement of that text (Database::PrepareKept):
  // compiled once, for statements asked again and again with new values.
  PreparedStatementPtr PrepareKept(const QString& sql);
  virtual void BeginTransaction();
  // A transaction is open on the connection (however it was begun).
  bool InTransaction() const;
  // Records the last error code and shows "Database Error: <code>" (the
  // code as the engine writes it) with the engine's message when it is
  // not 0. The second form shows nothing when
  // silent and answers the code.
  virtual void ShowLastError();
  virtual qint64 ShowLastError(bool silent);
  // Shows an error read earlier (ErrorCode, ErrorMessage) as ShowLastError
  // shows the current one, for a caller that put things back before telling
  // the user.
  void ShowError(qint64 code, const QString& message);
  // Shows the last error of a connection that no QRXDatabase holds (an
  // import's own source file) as ShowError shows a database's: in words
  // where they apply, by its code otherwise.
  static void ShowConnectionError(const DatabasePtr& connection);
  // A code as the engine writes it: PostgreSQL's SQLSTATE ("42P01"), any
  // other engine's number (QRXDatabase_refusals.cpp).
  QString ErrorCodeText(qint64 code) const;
  // Whether an error is the engine refusing to delete rows (or change
  // their key) because records of a table still refer to them: SQLite's
  // failed foreign-key check, PostgreSQL's 23503, MariaDB's 1451.
  bool IsReferenceRefusal(qint64 code, const QString& message) const;
  // The tables holding records that refer to these rows of the table (ids
  // of its primary key) through a foreign key that refuses their delete,
  // as the engine's catalogue declares them, by name; one query per key.
  QStringList TablesReferringTo(const QString& table, const std::vector<qint64>& ids);
  // Shows the last error of a delete of these rows: a refusal because other
  // records refer to them in words naming those records' tables, the
  // engine's message as the detail; any other error as ShowLastError. The
  // error stays the last error.
  void ShowDeleteError(const QString& table, const std::vector<qint64>& ids);
  // While one of these lives, the database shows none of its errors:
  // ShowLastError and the refusals of the record writes leave them in the
  // error state (ErrorCode, ErrorMessage) for a caller that shows one alert
  // of its own, as a page window's save does.
  class SilentErrors {
  public:
    explicit SilentErrors(QRXDatabase& database) : mQuiet(database) { ++mQuiet.mSilentErrors; }
    ~SilentErrors() { --mQuiet.mSilentErrors; }
    SilentErrors(const SilentErrors&) = delete;
    SilentErrors& operator=(const SilentErrors&) = delete;

  private:
    QRXDatabase& mQuiet;
  };
  bool ErrorsAreSilent() const { return mSilentErrors > 0; }

  // ---- the database out of reach                  (QRXDatabase_outages.cpp)
  // A server gone away (its session lost; the next statement after a
  // moment connects again) or an SQLite file another program keeps busy:
  // not the user's doing, and nothing the user typed is wrong. Said in
  // words, once each time it happens (Database::Outages), by whoever meets
  // it first: ShowError tells it once, and stays silent for the failures
  // that follow from it; a caller answering the user's own action (a page
  // save, an import) tells it itself with TellOutage.
  QRX_TEXT(QRXDatabase, kServerCannotBeReached,
           "The server [1] cannot be reached. Nothing was lost: try again once it answers.");
  QRX_TEXT(QRXDatabase, kDatabaseIsBusy,
           "The database is busy: another program is writing to it. Try again when it has finished.");
  QRX_TEXT(QRXDatabase, kStatementStopped,
           "The server stopped the statement after its time limit. Nothing was lost: try again when the server is "
           "less busy, or ask its administrator for a longer limit.");
  bool IsOutage(qint64 code) const;
  // The disk holding the database is full: no fault of what was written
  // either. Said in words wherever it is shown, and by OutageText, so that
  // an action cut short by it tells it as it tells an outage.
  QRX_TEXT(QRXDatabase, kDiskIsFull, "The disk holding the database is full. Make room on it, then try again.");
  bool IsDiskFull(qint64 code) const;
  QString OutageText(qint64 code) const;
  // One alert in those words (after what it meant for the work cut short,
  // when given), the engine's message as the detail; the outage counts as
  // told.
  void TellOutage(qint64 code, const QString& message, const QString& consequence = QString());
  // Whether a statement failed for such a reason since OutageFailures()
  // answered failures: a caller running several statements for one action
  // (a page reading its record, lists and names) knows it met one.
  quint64 OutageFailures() const;
  bool MetOutageSince(quint64 failures) const;
  // TellOutage of the last statement that failed so, whatever ran after it.
  void TellLastOutage(const QString& consequence);
  // While one of these lives, ShowError says nothing of an outage: the
  // caller answering the user's action tells it once itself, in words of
  // what the action could not do. Other errors are shown as usual.
  class OutagesToldByCaller {
  public:
    explicit OutagesToldByCaller(QRXDatabase& database) : mCaller(database) { ++mCaller.mOutagesToldByCaller; }
    ~OutagesToldByCaller() { --mCaller.mOutagesToldByCaller; }
    OutagesToldByCaller(const OutagesToldByCaller&) = delete;
    OutagesToldByCaller& operator=(const OutagesToldByCaller&) = delete;

  private:
    QRXDatabase& mCaller;
  };
  // ---- a database that cannot be written         (QRXDatabase_refusals.cpp)
  // An SQLite file the program may not change (the file, its folder or
  // its medium read-only) is opened for reading (SQLiteDatabase), and
  // mDatabaseIsReadOnly is set at Connect. The start-up says so before it
  // opens the file, and every write the engine refuses for it is told in
  // the same words, once for each refused action, instead of the engine's
  // code: the file named, what keeps it from being written, the engine's
  // text as the detail. A PostgreSQL server that lets the session only
  // read (SQLSTATE 25006: a database or role whose transactions are
  // read-only, a standby) is told in the same way, naming the database.
  QRX_TEXT(QRXDatabase, kFileCannotBeWritten,
           "The database file \u201c[1]\u201d cannot be written (read-only): you can look at its records, but no "
           "change can be saved.");
  QRX_TEXT(QRXDatabase, kFileIsReadOnly,
           "The file itself may not be changed: its permissions or attributes forbid it.");
  QRX_TEXT(QRXDatabase, kFolderIsReadOnly,
           "Its folder may not be written to, so the journal that keeps a change safe cannot be made there.");
  QRX_TEXT(QRXDatabase, kMediumIsReadOnly, "It lies on a disk or medium that is read-only.");
  QRX_TEXT(QRXDatabase, kOpenedForReading, "The database engine could open it only for reading.");
  QRX_TEXT(QRXDatabase, kServerDatabaseCannotBeWritten,
           "The database \u201c[1]\u201d cannot be written (read-only): you can look at its records, but no change "
           "can be saved.");
  QRX_TEXT(QRXDatabase, kServerRefusesWrites,
           "Its server lets this connection only read: the database, the user or the server itself is set to "
           "read-only.");
  // The words for the file at path, and what keeps it from being written.
  static QString ReadOnlyFileText(const QString& path);
  static QString ReadOnlyReasonText(SQLiteFileCheck::Writing writing);
  // Whether an error is the engine refusing a write to a database it reads
  // only: SQLite's SQLITE_READONLY and its extended codes, PostgreSQL's
  // 25006.
  bool IsReadOnlyRefusal(qint64 code) const;
  // Makes a write the program does not make, because the database is not
  // to be written (mDatabaseIsReadOnly), the last error as the engine
  // would refuse it (its read-only code, which IsReadOnlyRefusal knows),
  // the operation named in the message. Shows nothing: the caller tells it
  // (ShowLastError) as it tells the engine's refusals.
  void RefuseReadOnlyWrite(const QString& operation);
  // One alert in those words for this database's file, or for the
  // database on its server, the engine's message (when given) after the
  // reason.
  void TellReadOnly(const QString& message = QString());

  virtual QString ValueFalseForCurrentDatabase();
  virtual QString ValueTrueForCurrentDatabase();
  virtual QString ValueBooleanForCurrentDatabase(bool value);
  virtual QString NameOfInteger();

  qint64 mLastErrorCode = 0;

  // ======================================================================
  // Write grouping and last row id                (QRXDatabase_grouping.cpp)
  // ======================================================================

  // Server databases only: statements passed to SQLExecute (sql) are kept
  // and sent 1000 at a time, each followed by ";" and a carriage return.
  // Each batch is all or nothing. Start and Stop answer false when the
  // batch they sent failed, and when a record of the group was refused
  // before it was queued (the other records are still sent).
  virtual bool InsertRecordStartGrouping();
  virtual bool InsertRecordStopGrouping();
  bool InsertRecordGroupingActive() const { return mGroupInsertActive; }
  // The row id of the last insert into the table of the last successful
  // SQLExecute (sql, table); -1 when unknown.
  virtual qint64 LastRowID();

  qint64 mGroupInsertCountLines = 0;
  qint64 mGroupUpdateCountLines = 0;
  QHash<QString, qint64> tLastRowID;  // table name -> last row id inserted there

  // ======================================================================
  // Schema model                                  (QRXDatabase_schema*.cpp)
  // and server catalogue caches     (structure/QRXDatabase_postgres*.cpp,
  //                                      structure/QRXDatabase_mysql*.cpp)
  // ======================================================================

  // ---- loading
  // Rebuilds the model (PopulateTables with that force, then the links).
  virtual void Refresh(bool force = true);
  // Adds one table to the model under its TableName, without a reload.
  virtual void AddTable(const std::shared_ptr<QRXTable>& table);
  // Every table, those with more links first.
  virtual std::vector<std::shared_ptr<QRXTable>> ForeignKeySort();

  // ---- lookups (names compare without regard to case)
  virtual bool TableExists(const QString& table);
  virtual qint64 CountTables();
  virtual std::shared_ptr<QRXTable> GetTable(const QString& table);
  virtual std::vector<std::shared_ptr<QRXTable>> GetListOfQRXTables();
  virtual QStringList GetListOfAdminTablesNames();
  virtual QStringList GetListOfTablesNames();
  virtual QStringList GetListOfUserTablesNames();
  virtual std::shared_ptr<QRXField> GetField(const QString& table, const QString& field);
  virtual std::shared_ptr<QRXField> GetField(const QString& reference);  // table.field or [table].field
  virtual bool FieldExists(const QString& table, const QString& field);
  virtual bool FieldExists(const QString& reference);
  virtual QString GetPrimaryKeyForTable(const QString& table);
  // How the records of the table are named by one id (db/RecordNames.h);
  // None for a table the model does not know.
  RecordNames RecordNamesOf(const QString& table);
  // The keeper of the ids that the key values of the table's records stand
  // for, made at the first asking and kept across reloads of the model, so
  // that the ids held by selections and windows go on naming their records.
  std::shared_ptr<RecordKeeper> recordKeeper(const QString& catalogueName);
  // The record of the id in words for the user (RecordNames::describe):
  // its number, or its key's values. Another program's record that this
  // one never read (a lock another user holds) is found by reading the
  // table's keys until one is named by the id; empty when no record of
  // the table is named by it (any more).
  QString DescribeRecord(const QString& table, qint64 id);
  virtual QStringList GetListOfFieldsNames(const QString& table);
  virtual QStringList GetListOfAdminFieldsNames(const QString& table);

  // ---- links
  virtual void DefineQRXLink(const std::shared_ptr<QRXField>& source, const std::shared_ptr<QRXField>& destination,
                             QRXLinkTypes kind, const QString& name);
  virtual void DefineQRXLink(const std::shared_ptr<QRXField>& source, const std::shared_ptr<QRXField>& destination,
                             QRXLinkTypes kind, QRXLinkActions updateAction, QRXLinkActions deleteAction,
                             const QString& name);
  // The number of link pairs (a declared link and its reverse).
  virtual qint64 CountLinks();
  std::vector<std::shared_ptr<QRXLink>> Links;

  // ---- indexes and triggers on the engine (QRXDatabaseError codes)
  virtual qint64 TriggerExists(const QString& trigger, const QString& table);
  virtual qint64 IndexExists(const QString& index, const QString& table);
  virtual bool HasTriggers(const QString& table);
  virtual bool HasIndexes(const QString& table);

  // ---- PostgreSQL catalogue lookups (answer from the caches, no query)
  virtual QString postgresFindPKFromTable(const QString& table, const QString& schema);
  virtual QStringList postgresFindFieldsFromTable(const QString& table, const QString& schema);
  virtual bool postgresFindFieldsIsPrimaryKey(const QString& field, const QString& table, const QString& schema);
  virtual bool postgresFindFieldsIsNullable(const QString& field, const QString& table, const QString& schema);
  virtual qint64 postgresFindFieldsMaxLength(const QString& field, const QString& table, const QString& schema);
  // The declared scale of a numeric column; -1 for none (an unconstrained
  // numeric, a float).
  qint64 postgresFindFieldsScale(const QString& field, const QString& table);
  // The declared precision of a numeric column (numeric(10,2): 10); 0 for
  // none.
  qint64 postgresFindFieldsPrecision(const QString& field, const QString& table);
  // The column's type as the catalogue names it ("int4", "timestamptz").
  QString postgresFindFieldsDataType(const QString& field, const QString& table);
  // The server gives the column its values: a generated column, or an
  // identity column GENERATED ALWAYS.
  bool postgresFindFieldsIsGenerated(const QString& field, const QString& table);
  virtual qint64 postgresFindFieldsType(const QString& field, const QString& table, const QString& schema);
  virtual QString postgresFindFieldsDefaut(const QString& table, const QString& field, const QString& schema);
  virtual QStringList postgresGetIndexDefinitionForTable(const QString& table);
  virtual QStringList postgresGetUsersList();

  // ---- MySQL catalogue lookups
  virtual QStringList mysqlFindFieldsFromTable(const QString& table);
  virtual bool mysqlFindFieldsIsPrimaryKey(const QString& field, const QString& table);
  virtual QString mysqlFindPKFromTable(const QString& table);
  virtual bool mysqlFindFieldsIsNullable(const QString& field, const QString& table);
  virtual qint64 mysqlFindFieldsMaxLength(const QString& field, const QString& table);
  virtual qint64 mysqlFindFieldsType(const QString& field, const QString& table);
  virtual QString mysqlFindFieldsDefaut(const QString& table, const QString& field);
  virtual mysqlTableInfosStructure mysqlFindTableInfo(const QString& table, const QString& field);
  virtual QStringList mysqlGetIndexDefinitionForTable(const QString& table);
  // The column-type code of an engine type name; -1 when unknown.
  virtual qint64 DatabaseFieldTypeToDrelm(const QString& typeName);

  // ---- type names and sizes
  virtual QStringList SQLDataTypesList();
  virtual qint64 CountDataSize(const QString& table);
  virtual qint64 CountIndexSize(const QString& table);
  virtual qint64 CountTableSize(const QString& table);

  // ---- the catalogue caches: parallel arrays, one group per query, filled
  // at every schema load of a server database (see the loaders)
  QStringList postgresFKtable_from, postgresFKconstraint_name, postgresFKconstraint_definition;
  QStringList postgresIndexDefinition, postgresIndexTable_from, postgresIndexName, postgresIndexKeys;
  QList<bool> postgresIndexUnique, postgresIndexPrimary;
  QStringList postgresPKtable, postgresPKcolumn, postgresPKschema;
  QStringList postgresField_table_name, postgresField_column_name, postgresField_ordinal_position,
      postgresField_data_type, postgresField_is_nullable, postgresField_character_maximum_length,
      postgresField_column_default, postgresField_numeric_scale, postgresField_numeric_precision;
  QList<bool> postgresField_generated;
  QStringList postgresTriggerTable, postgresTriggerDefinition;

  QStringList mysqlField_table_name, mysqlField_column_name, mysqlField_ordinal_position, mysqlField_data_type,
      mysqlField_is_nullable, mysqlField_character_maximum_length, mysqlField_column_default;
  std::vector<mysqlTableInfosStructure> mysqlField_tableinfos;
  QStringList mysqlPKtable, mysqlPKcolumn, mysqlPKschema;
  QStringList mysqlFKtable_from, mysqlFKconstraint_name, mysqlFKconstraint_definition;
  QStringList mysqlIndexTable_from, mysqlIndexName, mysqlIndexDefinition, mysqlIndexKeys;
  QList<bool> mysqlIndexUnique, mysqlIndexPrimary, mysqlIndexAllowNull;
  QStringList mysqlTriggerTable, mysqlTriggerDefinition;
  // Table name -> row count; absent until the first load.
  std::optional<QHash<QString, quint64>> mysqlTableRowCounts;

  // ======================================================================
  // Structure editing                 (structure/QRXDatabase_structure*.cpp)
  // ======================================================================
  //
  // DDL per engine. The Structure… operations answer 0 (done, or nothing to
  // do), the engine's error code after the "Database Error" alert, or -1
  // when nothing was sent: a missing name, a name or type text that cannot
  // be written safely, an engine without the operation ("not yet" note) or
  // an unknown engine (alert). Plain names are written as given, others
  // quoted for the engine. With refresh the schema model is reloaded at the
  // end, whatever happened, except after a refused argument.

  QRX_TEXT(QRXDatabase, kUnknownDatabaseEngine, "Unknown database engine !");
  QRX_TEXT(QRXDatabase, kThisWorksOnlyForSQLITE, "This command works only for SQLite databases");
  QRX_TEXT(QRXDatabase, kLinkMustHaveAName, "Not possible, the link must have a name.");
  QRX_TEXT(QRXDatabase, kLinkAndSourceTableMustHaveAName,
           "Not possible, the link and the source table must have a name.");
  // [1] the tables, each in double quotes, joined by ", ".
  QRX_TEXT(QRXDatabase, kDeleteRefusedRecordReferredBy, "The record was not deleted: records of [1] refer to it.");
  QRX_TEXT(QRXDatabase, kDeleteRefusedRecordsReferredBy, "The records were not deleted: records of [1] refer to them.");
  QRX_TEXT(QRXDatabase, kDeleteRefusedRecordReferred, "The record was not deleted: other records refer to it.");
  QRX_TEXT(QRXDatabase, kDeleteRefusedRecordsReferred, "The records were not deleted: other records refer to them.");
  QRX_TEXT(QRXDatabase, kForeignKeyNotSatisfied,
           "The table was left as it was: some of its rows do not satisfy the new foreign key.");
  QRX_TEXT(QRXDatabase, kTableDefinitionNotUnderstood,
           "The table was left as it was: its definition could not be read.");
  QRX_TEXT(QRXDatabase, kTableRebuildInTransaction,
           "The table was left as it was: foreign keys cannot be switched off inside the open transaction.");

  // ---- tables. A new table holds its auto-numbered key only; an empty key
  // name becomes "id_" and the table name without one final "s".
  virtual qint64 StructureCreateTable(const QString& table, bool refresh, const QString& primaryKey = QString());
  virtual qint64 StructureRenameTable(const QString& table, const QString& newName);  // never refreshes
  virtual qint64 StructureDropTable(const QString& table, bool refresh);              // model's tables only
  // A new table with a key of its own and the source's other columns
  // (types only, no rows); -1 and nothing created when the source is not
  // in the schema model.
  virtual qint64 StructureDuplicateTable(const QString& source, const QString& newName, bool refresh);

  // ---- columns. Types are the engine's type names with an optional length.
  virtual qint64 StructureCreateField(const QString& table, const QString& field, const QString& type, bool refresh);
  virtual qint64 StructureRenameField(const QString& table, const QString& field, const QString& newName);
  virtual qint64 StructureDropField(const QString& table, const QString& field, bool refresh);
  virtual qint64 StructureAllowNULL(const QString& table, const QString& field, bool refresh);
  virtual qint64 StructureDontAllowNULL(const QString& table, const QString& field, bool refresh);
  // PostgreSQL takes the value as an SQL expression (literals, numbers and
  // a few known expressions only); MySQL as a text.
  virtual qint64 StructureSetDefault(const QString& table, const QString& field, const QString& value, bool refresh);
  virtual qint64 StructureDropDefault(const QString& table, const QString& field, bool refresh);
  virtual QString StructureGetDefault(const QString& table, const QString& field);

  // ---- the system columns, each added when the schema model lacks it
  virtual qint64 StructureInstallCreationModificationDate(const QString& table, bool refresh);
  virtual qint64 StructureInstallUUIDField(const QString& table);  // never refreshes
  virtual qint64 StructureInstallLastUserID(const QString& table, bool refresh);
  virtual qint64 StructureInstallListOrder(const QString& table, bool refresh);
  virtual qint64 StructureInstallListLineColor(const QString& table, bool refresh);

  // ---- primary keys and single-column indexes (named table_field_idx)
  virtual qint64 StructureSetPrimaryKey(const QString& table, const QString& field, bool refresh);
  virtual qint64 StructureDropPrimaryKey(const QString& table, bool refresh);
  virtual qint64 StructureCreateIndex(const QString& table, const QString& field, bool unique, bool refresh);
  virtual qint64 StructureDropIndex(const QString& table, const QString& field, bool refresh);
  virtual QString indexNameForTableField(const QString& table, const QString& field);

  // ---- sequences (PostgreSQL text whatever the engine) and auto-increment
  virtual QString sequenceNameForTableField(const QString& table, const QString& field);  // table_field_seq
  virtual QString postgresGetSerialSequence(const QString& table, const QString& field);
  virtual bool postgresSequenceExists(const QString& sequence);
  // An empty sequence means "schema"."table_field_seq". The existence test
  // looks for the sequence the statement names.
  virtual qint64 postgresCreateSequence(const QString& table, const QString& field, const QString& sequence,
                                        const QString& schema);
  virtual qint64 postgresDropSequence(const QString& table, const QString& field, const QString& sequence,
                                      const QString& schema);
  // Nil-object error for an empty name or without a connection.
  virtual void postgresSequenceRestart(const QString& sequence, qint64 value);
  // A negative start leaves the counter where it is.
  virtual qint64 StructureSetAutoIncrement(const QString& table, const QString& field, qint64 start, bool refresh);
  virtual qint64 StructureDropAutoincrement(const QString& table, const QString& field, bool refresh);

  // ---- foreign keys (PostgreSQL). References are "table.field"; the
  // actions are SQL words, bare or with their ON UPDATE / ON DELETE.
  virtual qint64 StructureCreateForeignKey(const QString& source, const QString& destination,
                                           const QString& deleteAction, const QString& updateAction, bool refresh);
  virtual qint64 StructureDropLink(const std::shared_ptr<QRXLink>& link, bool refresh);
  virtual qint64 StructureDropLink(const QString& table, const QString& linkName, bool refresh, bool ifExists);

  // ---- the older schema operations (QRXDatabaseModule::QRXDatabaseError:
  // 0 sent, 8 no table name, 9 no field name; -1 for a name that cannot be
  // written safely). They never refresh; a refused statement is shown and
  // still answers 0.
  // Writes the fields' blank-free names back into them.
  virtual qint64 CreateTable(const QString& table, const std::vector<std::shared_ptr<QRXField>>& fields);
  // fields: one column or several separated by ",".
  virtual qint64 CreateIndex(const QString& table, const QString& fields, bool unique, const QString& indexName);
  // On SQLite the table is rebuilt with the constraint in one transaction
  // (rows, row ids, indexes and triggers kept); -1 when that cannot be done.
  virtual qint64 CreateForeignKey(const QString& table, const QString& field, const QString& destinationTable,
                                  const QString& destinationField);
  virtual void DisableForeignKeys();
  virtual void EnableForeignKeys();
  virtual void EditSQLiteMaster(bool allow);

  // ======================================================================
  // Records: insert, update, delete, duplicate          (records/QRXDatabase_records*.cpp)
  // Users, user log, record locks                       (records/QRXDatabase_users*.cpp)
  // Administration tables                               (records/QRXDatabase_admin*.cpp)
  // ======================================================================

  QRX_TEXT(QRXDatabase, kDuplicaterecordNoLinkDefinedToTable, "DuplicateRecord: no link defined to table ");

  // ---- streamed reads (records/QRXDatabase_blocks.cpp). The rows of one
  // statement handed to the reader a block at a time (Database's
  // SQLSelectInBlocks: constant memory whatever the result's size); false
  // without a connection, when the reader stopped or the statement failed,
  // the error then kept on the connection as SQLSelect keeps it, for
  // ShowLastError. Use it for whole tables (exports, copies); SQLSelect for
  // a page or a few rows.
  virtual bool SQLSelectInBlocks(const QString& sql, const Database::BlockReader& read, const QVariantList& values = {},
                                 int blockRows = Database::kDefaultBlockRows);

  // ---- insert. Values are bound, never pasted into the SQL text. Fills the
  // system columns of the table's model into the record; answers the new
  // row id, or -1 when it failed or was only queued. Never commits.
  virtual qint64 InsertRecord(const QString& table, DatabaseRecord& record);
  // The primary key's value a server answered for the last insert
  // (PostgreSQL's RETURNING), as it came: what names a new record whose
  // key is not a number. Null after an SQLite, failed or queued insert.
  QVariant LastInsertedKey() const { return mLastInsertedKey; }
  // ---- bulk insert on PostgreSQL (records/QRXDatabase_records.cpp; the
  // batches and their savepoints are records/BulkInsert.h's). The record
  // made ready as InsertRecord makes it (the system columns filled, each
  // value read by the same writer) and written for COPY … FROM STDIN: its
  // fields, in the record's order, and their values in COPY's text form,
  // separated by tabs, without a line end. False, with the refusal in the
  // error state (alerted unless errors are silent), when a value cannot be
  // written, the table or a field is unknown, or the engine is not
  // PostgreSQL.
  struct CopyRow {
    std::vector<const QRXField*> fields;
    QByteArray text;
    std::vector<qsizetype> ends;  // where each field's value ends in text
  };
  bool CopyRowForInsert(const QString& table, DatabaseRecord& record, CopyRow* row);
  // The same for SQLite: the record made ready as InsertRecord makes it,
  // and the statement InsertRecord would run with the values it would bind
  // (field types and values, in the statement's order), for a writer that
  // binds them elsewhere (records/BulkInsert.h). False as above, or when the
  // engine is not SQLite.
  struct BoundRow {
    QString sql;
    std::vector<int> types;
    std::vector<QVariant> values;
  };
  bool BoundRowForInsert(const QString& table, DatabaseRecord& record, BoundRow* row);
  struct createRecordFieldsStructure {
    QString aFieldName;
    qint64 aFieldValue = 0;
  };
  virtual qint64 CreateNewRecord(const QString& table, const std::vector<createRecordFieldsStructure>& pairs);
  // MAX of a column given as table.field; the first argument has no effect.
  virtual qint64 MaximumForTableField(qint64 unused, const QString& reference);

  // ---- update and delete; the caller reads ErrorCode and commits.
  // Empty table or no field with a row id below 1: NilObjectError /
  // OutOfBoundsError.
  virtual void UpdateRecord(const QString& table, const DatabaseRecord& record, qint64 rowID);
  // The clauses are the program's own SQL text (trusted), never user input;
  // the table is one of the schema model (an unknown one is refused).
  virtual void UpdateRecord(const QString& table, const QString& setClause, const QString& fromClause,
                            const QString& whereClause);
  // Row id -1 deletes every row of the table (callers must never hand on
  // the -1 of a failed insert). Also removes the record's lock rows. A
  // delete the engine refuses is shown as ShowDeleteError shows it; on a
  // database not to be written (mDatabaseIsReadOnly) nothing is sent and
  // the refusal is made and shown as the engine's read-only refusal
  // (RefuseReadOnlyWrite). Either stays the last error for the caller.
  virtual void DeleteRecord(const QString& table, qint64 rowID);
  // Update grouping (server databases only): statements of UpdateRecord
  // are sent 1000 at a time. False when the batch they sent failed or a
  // record of the group was refused, as for the insert group.
  virtual bool UpdateRecordStartGrouping();
  virtual bool UpdateRecordStopGrouping();
  virtual bool UpdateRecordGroupFlushBuffer();
  bool UpdateRecordGroupingActive() const { return mGroupUpdateActive; }
  // The rows of the last grouped batch that failed (insert or update
  // group), as statements; empty after a batch that went through.
  QStringList mLastFailedBatch;

  // ---- duplication (new primary key, new _uuid and dates)
  virtual qint64 DuplicateOneRecord(const QString& table, qint64 rowID);
  virtual qint64 DuplicateOneRecordOnOneTable(const QString& table, qint64 rowID);
  virtual qint64 DuplicateRecord(const QString& table, qint64 rowID, const QString& linkedTables);
  // Raised after each copied row has been committed; nothing by default.
  virtual void AfterDuplicateRecord(const QString& table, qint64 sourceRowID, qint64 newRowID);

  // ---- record locks (rows of __qrxlocks; codes: >0 holder, 0 taken or not
  // needed, -1 not in use or failed, -2 table not in this schema model)
  virtual bool HasQRXLocks();
  virtual qint64 LockRecordOfTable(const QString& table, qint64 rowID);
  virtual void UnLockRecordOfTable(const QString& table, qint64 rowID);
  virtual bool IsRecordOfTableLocked(const QString& table, qint64 rowID);
  // The lock table records its holders (records/Locks.cpp); unknown until
  // the first lock asks.
  std::optional<bool> mLocksKnowHolders;

  // ---- users and groups
  virtual QString GetUserName(qint64 userID);
  // Argon2id hashes, checked case-sensitively; a legacy plain-text password
  // is accepted once and replaced by its hash.
  virtual bool CheckUserPassword(const QString& userName, const QString& password);
  virtual bool CheckUserPassword(qint64 userID, const QString& password);
  // The login's form: the id of the one user whose name (under the login's
  // Unicode folding) and password match; 0 when refused. An empty name is
  // refused before any statement; an empty password is refused unchecked,
  // after the name is looked up for namedUser. A NULL or empty stored
  // password never matches, and every refusal costs one hash check.
  // namedUser (when given) receives the id of the user the name names,
  // whatever the password: 0 for a name of nobody.
  virtual qint64 CheckUserLogin(const QString& userName, const QString& password, qint64* namedUser = nullptr);
  // A user name as logins compare it: canonically decomposed, upper-cased
  // with the special expansions ("ß" gives "SS") and then case-folded, so
  // that "José", "JOSÉ" and "jose\u0301" are one name, as are "Straße" and
  // "STRASSE".
  static QString LoginKey(const QString& userName);
  virtual bool mustTraceCurrentUser();
  // Appends a row to __user_logs of database 1.
  virtual void TraceCurrentUser(const QString& table, qint64 rowID, const QString& action, bool force);
  virtual bool IsCurrentUserAdmin();
  virtual qint64 CountUsers(bool all);
  virtual QStringList ListOfUsersNames(bool all);
  virtual QString GetUserInitials(qint64 userID);
  virtual QString GetGroupName(qint64 groupID);
  virtual bool BelongsToGroup(qint64 groupID);
  virtual QString GetUserFonction(qint64 userID);
  virtual QImage GetUserSignature(qint64 userID);  // null image: none
  // A stored user_signature value as a picture: image bytes, Base64 text or
  // PostgreSQL's hex form of bytea; a null image for none.
  static QImage UserSignatureFromStoredValue(QByteArray stored);

  // ---- administration tables
  virtual qint64 StructureInstallUsersAndGroups(bool refresh);
  virtual bool HasUsersAndGroups();

  // ======================================================================

protected:
  // ---- connection
  void ActivateKeepaliveTimer();
  void DoKeepAliveTimer();
  std::unique_ptr<QTimer> keepaliveTimer;
  bool mIsSSL = false;
  std::vector<QString> sqliteAttachedDatabases;  // file paths
  std::vector<QString> sqliteAttachedDatabasesNames;
  std::vector<QString> sqliteAttachedDatabasesPasswords;

  // ---- records (records/QRXDatabase_records*.cpp)
  // The table of an insert, its plan held and the record's system columns
  // filled; none for an unknown table.
  std::shared_ptr<QRXTable> prepareInsert(const QString& table, DatabaseRecord& record);
  qint64 insertPostgres(const QString& table, const DatabaseRecord& record);
  void queueUpdate(const QString& sql);
  bool sendGroupedBatch(const QString& batch);

  // ---- SQL and grouping
  int mSilentErrors = 0;  // SilentErrors objects alive
  quint64 mToldOutages = 0;
  int mOutagesToldByCaller = 0;  // the engine's Outages() when one was last told
  bool InsertRecordGroupFlushBuffer();
  QString mLastTableInsert;
  QVariant mLastInsertedKey;
  bool mGroupInsertActive = false;
  QString mGroupInsertBuffer;
  bool mGroupUpdateActive = false;
  QString mGroupUpdateBuffer;
  // Since the group last answered (Start, Stop, Flush), a record of it was
  // refused before it could join the buffer, or a batch sent on the way
  // failed: the group's next answer is false.
  bool mGroupInsertFailed = false;
  bool mGroupUpdateFailed = false;
  // Send what the group holds; false when that batch failed.
  bool sendInsertBuffer();
  bool sendUpdateBuffer();
  static constexpr int kGroupBatchSize = 1000;

  // ---- schema model
  void PopulateTables(bool force);
  void PopulateLinks();
  void populateSQLiteTables();
  void populateServerTables(const QStringList& tableNames, const QStringList& fkTables, const QStringList& fkNames,
                            const QStringList& fkDefinitions, const QStringList& indexTables,
                            const QStringList& indexNames, const QStringList& indexDefinitions, bool withRowCounts);
  void defineLink(const std::shared_ptr<QRXLink>& link, const std::shared_ptr<QRXLink>& reverse);
  QRXTableDictionary TablesDictionnary;
  QHash<QString, std::shared_ptr<RecordKeeper>> mRecordKeepers;  // by catalogue name

  // ---- catalogue loaders (force: query even when the group holds entries)
  void ResetPostgresProperties();
  void postgresLoadFieldSchema(bool force, const QString& schema);
  void postgresLoadPK(bool force);
  void postgresLoadFK(bool force);
  void postgresLoadIndexes(bool force);
  void postgresLoadTriggers(bool force);
  void ResetMysqlProperties();
  void mySqlLoadFieldSchema(bool force);
  void mySqlLoadTableRowCounts(bool force);
  void mySqlLoadPKFK(bool force);
  void mySqlLoadIDX(bool force);
  void mySqlLoadTriggers(bool force);

  // Positions of the caches by folded table name, rebuilt after each load,
  // so that the per-column lookups walk one table's entries instead of the
  // whole schema.
  struct CataloguePositions {
    bool valid = false;
    QHash<QString, std::vector<int>> rows;  // folded table -> its column entries
    QHash<QString, int> columns;            // folded "table\ncolumn" -> first entry
    QHash<QString, QStringList> keys;       // folded "schema\ntable" -> key columns
  };
  const CataloguePositions& postgresPositions();
  const CataloguePositions& mysqlPositions();
  CataloguePositions mPostgresPositions;
  CataloguePositions mMysqlPositions;
  // The table of each trigger of postgresTriggerTable (same position).
  QStringList mPostgresTriggerTables;
};

using QRXDatabasePtr = std::shared_ptr<QRXDatabase>;
