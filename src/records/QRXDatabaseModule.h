// QRXDatabaseModule: the registry of the databases the program works with,
// and the global functions that reach database number i of it.
//
// Databases are numbered from 1 in the order they were registered; database
// 1 is the main one. The registry is filled at start-up (QRXAppendDatabase),
// connected once (QRXConnect) and emptied at quit (QRXDisconnect). Every
// other part of the system holds an index rather than a QRXDatabase, and
// reaches the object through QRXGetDatabase.
//
// The module is one namespace spread over several headers: this one holds
// the registry and the lookups of tables and fields by database index; the
// session globals, rights tests, locks, value formats and SQL text helpers
// live in records/Session.h and its neighbours, in the same namespace.
//
// The three lookups by index are answered by the running application
// object, so that an application can take over the numbering. The
// application layer sits above this one, so it installs itself as the
// RegistryApplication; until it does, a default one reads the registry.
#pragma once

#include "db/QRXDatabase.h"
#include "db/engine/DatabaseRecord.h"
#include "platform/Localization.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class SQLiteDatabase;
class PostgreSQLDatabase;
class MySQLCommunityServer;
class QRXTable;
class QRXField;

namespace QRXDatabaseModule {

// The progress window of QRXConnect.
QRX_MODULE_TEXT(QRXDatabaseModule, kOpeningDatabases, "Opening Database(s)…");
QRX_MODULE_TEXT(QRXDatabaseModule, kOpening, "Opening ");

// The registry: database i is theQrxDatabases[i - 1]. Appended to only by
// QRXAppendDatabase, emptied only by QRXDisconnect.
extern std::vector<QRXDatabasePtr> theQrxDatabases;

// What the registry asks of the application object. QRXApplication derives
// from this class and installs itself with SetRegistryApplication; the
// defaults below are the framework's own answers.
class RegistryApplication {
public:
  QRX_TEXT(QRXApplication, kBadDatabase, "QRXApplication.DatabaseExists: bad database");

  virtual ~RegistryApplication();
  // Database i when DatabaseIndexOK(i); none otherwise, silently.
  virtual QRXDatabasePtr GetDatabase(qint64 i);
  // 1 <= i <= the number of registered databases.
  virtual bool DatabaseIndexOK(qint64 i);
  // DatabaseIndexOK(i) and an entry is there; otherwise alerts kBadDatabase.
  virtual bool DatabaseExists(qint64 i);
  // The application's own answer to "is the current user an administrator".
  virtual bool DoesHaveQRXAdminRights() { return false; }
};

// The installed application object (never null: a default one answers
// until an application installs itself). Installing none restores it.
RegistryApplication* QRXRegistryApp();
void SetRegistryApplication(RegistryApplication* application);

// ---- registration and connection -----------------------------------------

// Registers a database at the end of the registry, not connected. A null
// database is ignored. An empty displayed name takes the database's name;
// an SQLite file not named otherwise goes by its file name without the
// extension.
void QRXAppendDatabase(const std::shared_ptr<PostgreSQLDatabase>& database, const QString& displayedName,
                       bool readOnly);
void QRXAppendDatabase(const std::shared_ptr<SQLiteDatabase>& database, const QString& displayedName, bool readOnly);
void QRXAppendDatabase(const std::shared_ptr<MySQLCommunityServer>& database, const QString& displayedName,
                       bool readOnly);
// Registers an already configured object as it is (applications that
// subclass QRXDatabase). Null is ignored.
void QRXAppendDatabase(const QRXDatabasePtr& database);

// The local preference "qrx-connect-databases" exists.
bool QRXDatabasePreferenceExists();

// Connects every database in index order, behind a progress window when
// there are two or more. A database that fails is reported and the others
// are still connected. True when all connected (and for an empty registry).
// A Stop pressed in that progress window quits the application.
bool QRXConnect();
// Every registered database is open; true for an empty registry.
bool QRXAreDatabasesOpened();
// Closes the databases from the last to the first and empties the registry.
void QRXDisconnect();

// ---- lookups by index -----------------------------------------------------

QRXDatabasePtr QRXGetDatabase(qint64 i);
bool QRXDatabaseIndexOK(qint64 i);
bool QRXDatabaseExists(qint64 i);
// The last 0-based position of the registry (n - 1), -1 when it is empty:
// loop p from 0 to QRXCountDatabases() inclusive and take database p + 1.
qint64 QRXCountDatabases();
// Error code / message of database i; -1 / "" for an index naming none.
qint64 QRXGetDatabaseErrorCode(qint64 i);
QString QRXGetDatabaseErrorMessage(qint64 i);
// Alerts "Database Error: <code>" when database i's code is not 0.
void QRXShowLastError(qint64 i);

// ---- tables and fields by index ------------------------------------------
// QRXGetTable, QRXGetField and QRXCountRecords trim the table name and are
// silent about a bad index; the others pass the name unchanged and alert a
// bad index through QRXDatabaseExists.

std::shared_ptr<QRXTable> QRXGetTable(qint64 i, const QString& table);
std::shared_ptr<QRXField> QRXGetField(qint64 i, const QString& table, const QString& field);
qint64 QRXCountRecords(qint64 i, const QString& table);
bool QRXTableExists(qint64 i, const QString& table);
QStringList QRXGetListOfFieldsNames(qint64 i, const QString& table);
QString QRXGetPrimaryKeyForTable(qint64 i, const QString& table);
// Database i's InsertRecord (system columns filled); nothing is committed.
void QRXInsertRecordinDatabase(qint64 i, const QString& table, DatabaseRecord& record);
// Database i's InsertRecordStartGrouping / InsertRecordStopGrouping (false
// for an index naming none) and Commit (nothing for such an index): the
// calls generated import methods make by index.
bool QRXInsertRecordStartGrouping(qint64 i);
bool QRXInsertRecordStopGrouping(qint64 i);
void QRXCommitDB(qint64 i);

// Table-name lists. i >= 1: database i's list. i <= 0: every database's
// list, the names of databases 2 onward prefixed by the database's
// displayed name (or its file name without extension) and ".".
QStringList QRXGetListOfTablesNames(qint64 i);
QStringList QRXGetListOfAdminTablesNames(qint64 i);
QStringList QRXGetListOfUserTablesNames(qint64 i);

}  // namespace QRXDatabaseModule
