// QRXDatabaseModule: the registry of databases, their connection at
// start-up and their closing at quit, and the lookups of tables and fields
// by database index.
//
// Nothing here sends SQL of its own: each function resolves the index and
// asks the QRXDatabase object or its schema model.
#include "records/QRXDatabaseModule.h"

#include "appbase/Alerts.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/SimpleApplication.h"
#include "appbase/Thermo.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/MySQLCommunityServer.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "util/Files.h"

#include <QFileInfo>
#include <QPointer>

namespace QRXDatabaseModule {

std::vector<QRXDatabasePtr> theQrxDatabases;

// ------------------------------------------------------ application object

RegistryApplication::~RegistryApplication() = default;

QRXDatabasePtr RegistryApplication::GetDatabase(qint64 i) {
  return DatabaseIndexOK(i) ? theQrxDatabases[static_cast<size_t>(i - 1)] : nullptr;
}

bool RegistryApplication::DatabaseIndexOK(qint64 i) {
  return i >= 1 && i <= static_cast<qint64>(theQrxDatabases.size());
}

bool RegistryApplication::DatabaseExists(qint64 i) {
  if (DatabaseIndexOK(i) && theQrxDatabases[static_cast<size_t>(i - 1)]) return true;
  Utilitaires::Alerte(kBadDatabase(), QString());
  return false;
}

namespace {

RegistryApplication* installedApplication = nullptr;

RegistryApplication& defaultApplication() {
  static RegistryApplication application;
  return application;
}

void append(const DatabasePtr& connection, const QString& displayedName, const QString& ownName, bool readOnly,
            bool local, const QString& file) {
  auto database = std::make_shared<QRXDatabase>();
  database->mDatabase = connection;
  database->IsOpened = false;
  database->IsLocale = local;
  database->mFolderItem = file;
  database->mDatabaseIsReadOnly = readOnly;
  database->mDisplayedName = displayedName.isEmpty() ? ownName : displayedName;
  theQrxDatabases.push_back(database);
}

// The name of a file database: the one its connection was given, else the
// file name without its extension ("store" for .../store.sqlite). The
// connection itself goes by the whole path, which suits its error messages
// but not a name that stands before the table names in the combined lists
// and that the open-table command looks up again after the first point.
QString sqliteName(const SQLiteDatabase& database) {
  const QString given = database.DatabaseName();
  if (!given.isEmpty() && given != database.DatabaseFile()) return given;
  return Utilitaires::NameWithoutExtension(QFileInfo(database.DatabaseFile()));
}

// The name that stands before the table names of database k (k >= 2) in
// the combined lists.
QString listPrefix(const QRXDatabasePtr& database) {
  if (!database->mDisplayedName.isEmpty()) return database->mDisplayedName;
  if (auto sqlite = std::dynamic_pointer_cast<SQLiteDatabase>(database->mDatabase))
    return Utilitaires::NameWithoutExtension(QFileInfo(sqlite->DatabaseFile()));
  return QString();
}

QStringList combinedList(qint64 i, QStringList (QRXDatabase::*list)()) {
  if (i >= 1) {
    if (!QRXDatabaseExists(i)) return {};
    return (QRXGetDatabase(i).get()->*list)();
  }
  QStringList result;
  for (size_t k = 0; k < theQrxDatabases.size(); ++k) {
    const QRXDatabasePtr& database = theQrxDatabases[k];
    if (!database) continue;
    QStringList names = (database.get()->*list)();
    if (k >= 1) {
      const QString prefix = listPrefix(database) + u'.';
      for (QString& name : names) name.prepend(prefix);
    }
    result += names;
  }
  return result;
}

}  // namespace

RegistryApplication* QRXRegistryApp() { return installedApplication ? installedApplication : &defaultApplication(); }

void SetRegistryApplication(RegistryApplication* application) { installedApplication = application; }

// ----------------------------------------------------------- registration

void QRXAppendDatabase(const std::shared_ptr<PostgreSQLDatabase>& database, const QString& displayedName,
                       bool readOnly) {
  if (database) append(database, displayedName, database->DatabaseName(), readOnly, false, QString());
}

void QRXAppendDatabase(const std::shared_ptr<SQLiteDatabase>& database, const QString& displayedName, bool readOnly) {
  if (database) append(database, displayedName, sqliteName(*database), readOnly, true, database->DatabaseFile());
}

void QRXAppendDatabase(const std::shared_ptr<MySQLCommunityServer>& database, const QString& displayedName,
                       bool readOnly) {
  if (database) append(database, displayedName, database->DatabaseName(), readOnly, false, QString());
}

void QRXAppendDatabase(const QRXDatabasePtr& database) {
  if (database) theQrxDatabases.push_back(database);
}

bool QRXDatabasePreferenceExists() { return Utilitaires::PreferenceExists(QStringLiteral("qrx-connect-databases")); }

// ------------------------------------------------------------- connection

bool QRXConnect() {
  const qint64 n = static_cast<qint64>(theQrxDatabases.size());
  // The Stop button counts only while this window is up: creating it clears
  // the shared flag, so a Stop pressed in an earlier progress window cannot
  // end the application here.
  QPointer<Thermo> thermo;
  if (n >= 2) {
    thermo = new Thermo(kOpeningDatabases(), static_cast<double>(n), false);
    Utilitaires::gUserCanceled = false;
  }
  bool result = true;
  for (qint64 i = 1; i <= n; ++i) {
    if (thermo && Utilitaires::gUserCanceled) {
      delete thermo.data();
      SimpleApplication::exitProcess(0);
      return false;
    }
    if (!QRXDatabaseExists(i)) continue;
    QRXDatabasePtr database = QRXGetDatabase(i);
    if (thermo) {
      thermo->SetMessage(kOpening() + database->mDisplayedName + QStringLiteral("…"));
      thermo->SetValue(static_cast<double>(i));
    }
    const bool connected = database->Connect();
    if (!connected)
      Utilitaires::Alerte(QStringLiteral("Connexion Error DB") + QString::number(i) + QStringLiteral(": ") +
                              database->ErrorCodeText(QRXGetDatabaseErrorCode(i)),
                          QRXGetDatabaseErrorMessage(i));
    result = result && connected;
  }
  if (thermo) {
    thermo->close();
    delete thermo.data();
  }
  return result;
}

bool QRXAreDatabasesOpened() {
  for (const QRXDatabasePtr& database : theQrxDatabases)
    if (database && !database->IsOpened) return false;
  return true;
}

void QRXDisconnect() {
  for (qint64 i = static_cast<qint64>(theQrxDatabases.size()); i >= 1; --i) {
    if (!QRXDatabaseExists(i)) continue;
    const QRXDatabasePtr database = QRXGetDatabase(i);
    // Only what goes wrong while closing is said here: the last statement's
    // error (a print stopped by the quit, say) was the business of its caller.
    if (database->mDatabase) database->mDatabase->clearError();
    database->Close();
    const qint64 code = QRXGetDatabaseErrorCode(i);
    if (code != 0)
      Utilitaires::Alerte(QStringLiteral("Disconnect Error DB") + QString::number(i) + QStringLiteral(": ") +
                              database->ErrorCodeText(code),
                          QRXGetDatabaseErrorMessage(i));
    theQrxDatabases.erase(theQrxDatabases.begin() + (i - 1));
  }
}

// ---------------------------------------------------------- lookups by index

QRXDatabasePtr QRXGetDatabase(qint64 i) { return QRXRegistryApp()->GetDatabase(i); }

bool QRXDatabaseIndexOK(qint64 i) { return QRXRegistryApp()->DatabaseIndexOK(i); }

bool QRXDatabaseExists(qint64 i) { return QRXRegistryApp()->DatabaseExists(i); }

qint64 QRXCountDatabases() { return static_cast<qint64>(theQrxDatabases.size()) - 1; }

qint64 QRXGetDatabaseErrorCode(qint64 i) {
  if (!QRXDatabaseIndexOK(i)) return -1;
  QRXDatabasePtr database = QRXGetDatabase(i);
  return database ? database->ErrorCode() : -1;
}

QString QRXGetDatabaseErrorMessage(qint64 i) {
  if (!QRXDatabaseIndexOK(i)) return QString();
  QRXDatabasePtr database = QRXGetDatabase(i);
  return database ? database->ErrorMessage() : QString();
}

void QRXShowLastError(qint64 i) {
  const qint64 code = QRXGetDatabaseErrorCode(i);
  if (code == 0) return;
  // Told as the database tells its errors: an outage or a file that cannot
  // be written in words, any other by its code.
  if (const QRXDatabasePtr database = QRXGetDatabase(i))
    database->ShowError(code, database->ErrorMessage());
  else
    Utilitaires::Alerte(QStringLiteral("Database Error: ") + QString::number(code), QString());
}

// ----------------------------------------------------- tables and fields

std::shared_ptr<QRXTable> QRXGetTable(qint64 i, const QString& table) {
  QRXDatabasePtr database = QRXGetDatabase(i);
  return database ? database->GetTable(table.trimmed()) : nullptr;
}

std::shared_ptr<QRXField> QRXGetField(qint64 i, const QString& table, const QString& field) {
  std::shared_ptr<QRXTable> t = QRXGetTable(i, table);
  return t ? t->GetField(field.trimmed()) : nullptr;
}

qint64 QRXCountRecords(qint64 i, const QString& table) {
  std::shared_ptr<QRXTable> t = QRXGetTable(i, table);
  return t ? t->CountRecords(false) : -1;
}

bool QRXTableExists(qint64 i, const QString& table) {
  if (!QRXDatabaseExists(i)) return false;
  return QRXGetDatabase(i)->GetTable(table) != nullptr;
}

QStringList QRXGetListOfFieldsNames(qint64 i, const QString& table) {
  if (!QRXDatabaseExists(i)) return {};
  return QRXGetDatabase(i)->GetListOfFieldsNames(table);
}

QString QRXGetPrimaryKeyForTable(qint64 i, const QString& table) {
  if (!QRXDatabaseExists(i)) return QString();
  return QRXGetDatabase(i)->GetPrimaryKeyForTable(table);
}

void QRXInsertRecordinDatabase(qint64 i, const QString& table, DatabaseRecord& record) {
  if (QRXDatabaseExists(i)) QRXGetDatabase(i)->InsertRecord(table, record);
}

bool QRXInsertRecordStartGrouping(qint64 i) {
  return QRXDatabaseExists(i) && QRXGetDatabase(i)->InsertRecordStartGrouping();
}

bool QRXInsertRecordStopGrouping(qint64 i) {
  return QRXDatabaseExists(i) && QRXGetDatabase(i)->InsertRecordStopGrouping();
}

void QRXCommitDB(qint64 i) {
  if (QRXDatabaseExists(i)) QRXGetDatabase(i)->Commit();
}

QStringList QRXGetListOfTablesNames(qint64 i) { return combinedList(i, &QRXDatabase::GetListOfTablesNames); }

QStringList QRXGetListOfAdminTablesNames(qint64 i) { return combinedList(i, &QRXDatabase::GetListOfAdminTablesNames); }

QStringList QRXGetListOfUserTablesNames(qint64 i) { return combinedList(i, &QRXDatabase::GetListOfUserTablesNames); }

}  // namespace QRXDatabaseModule
