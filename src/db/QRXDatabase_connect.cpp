// QRXDatabase: the object itself, its connection, the engine it speaks to,
// the SQLite files it attaches, the keep-alive of server connections and
// the engine's version and encoding.
#include "db/QRXDatabase.h"

#include "appbase/Alerts.h"
#include "db/TableChanges.h"
#include "db/engine/SQLiteDatabase.h"
#include "platform/Errors.h"
#include "util/Strings.h"

#include <QTimer>

namespace {

// The port of the outside accounting package's PostgreSQL server, whose
// schema is read only when the application asks for it.
constexpr int kCogilogPort = 64998;
constexpr int kKeepAliveIntervalMs = 300000;

class QRXDatabaseTexts {
public:
  QRX_TEXT(QRXDatabase, kAttachPasswordRefused,
           "An SQLite file cannot be attached with a password: this database engine does not encrypt its files.");
};

}  // namespace

QRXDatabase::QRXDatabase() = default;

QRXDatabase::~QRXDatabase() { TableChanges::forget(*this); }

QRXDatabaseApplicationHooks& QRXDatabase::applicationHooks() {
  static QRXDatabaseApplicationHooks hooks;
  return hooks;
}

// ---------------------------------------------------------------- settings

QString QRXDatabase::UserName() const { return mDatabase ? mDatabase->UserName() : QString(); }
void QRXDatabase::setUserName(const QString& value) {
  if (mDatabase) mDatabase->setUserName(value);
}
QString QRXDatabase::Host() const { return mDatabase ? mDatabase->Host() : QString(); }
void QRXDatabase::setHost(const QString& value) {
  if (mDatabase) mDatabase->setHost(value);
}
QString QRXDatabase::Password() const { return mDatabase ? mDatabase->Password() : QString(); }
void QRXDatabase::setPassword(const QString& value) {
  if (mDatabase) mDatabase->setPassword(value);
}
QString QRXDatabase::DatabaseName() const { return mDatabase ? mDatabase->DatabaseName() : QString(); }
void QRXDatabase::setDatabaseName(const QString& value) {
  if (mDatabase) mDatabase->setDatabaseName(value);
}

// -------------------------------------------------------------- connection

int QRXDatabase::Engine() const { return mDatabase ? mDatabase->Engine() : QRXDatabaseModule::dbNone; }

bool QRXDatabase::Connect() {
  IsOpened = false;
  if (!mDatabase) return true;
  // The connection's own SSL mode decides; isSSL reports what the live
  // connection negotiated rather than what a separate probe could get.
  if (!mDatabase->Connect()) {
    Utilitaires::Alerte(kCannotConnectToDatabase() + QStringLiteral(" \"") + mDatabase->DatabaseName() + u'"',
                        mDatabase->ErrorMessage());
    return false;
  }
  mIsSSL = mDatabase->IsSSL();
  IsOpened = true;
  // A file that cannot be written, or a server session that may only
  // read, stays so for this connection: locks and the user log, which
  // would write, are then not kept, and no write is sent only to be
  // refused (on a server, inside a transaction the refusal would end).
  if (mDatabase->IsReadOnly()) mDatabaseIsReadOnly = true;
  tLastRowID.clear();
  databaseEncoding = EngineEncoding();
  if (Engine() == QRXDatabaseModule::dbSQLite) {
    auto sqlite = std::static_pointer_cast<SQLiteDatabase>(mDatabase);
    for (size_t i = 0; i < sqliteAttachedDatabases.size(); ++i)
      if (!sqlite->AttachDatabase(sqliteAttachedDatabases[i], sqliteAttachedDatabasesNames[i])) ShowLastError();
  }
  const QRXDatabaseApplicationHooks& hooks = applicationHooks();
  const bool accountingDatabase = isPostgreSql() && hooks.HasCogilogDB && hooks.HasCogilogDB() &&
                                  mDatabase->Port() == kCogilogPort;
  const bool readSchema = !accountingDatabase ||
                          (hooks.ForceReadCogilogTableDefinition && hooks.ForceReadCogilogTableDefinition());
  if (readSchema) {
    PopulateTables(false);
    PopulateLinks();
  }
  return true;
}

void QRXDatabase::Disconnect() {
  if (mDatabase) mDatabase->Close();
  IsOpened = false;
  mDatabase.reset();
}

void QRXDatabase::Close() {
  if (keepaliveTimer) {
    keepaliveTimer->stop();
    QObject::disconnect(keepaliveTimer.get(), nullptr, nullptr, nullptr);
  }
  if (mDatabase) mDatabase->Close();
}

void QRXDatabase::AttachDatabase(const QString& filePath, const QString& name, const QString& password) {
  if (Engine() != QRXDatabaseModule::dbSQLite)
    throw platform::UnsupportedOperationError(QStringLiteral("AttachDatabase: only an SQLite database attaches files"));
  if (filePath.isEmpty() || name.isEmpty())
    throw platform::NilObjectError(QStringLiteral("AttachDatabase: no file or no schema name"));
  // A plain SQLite library has no encrypted files: a password could only be
  // ignored or pasted into SQL, and both would mislead the user.
  if (!password.isEmpty()) {
    Utilitaires::Alerte(QRXDatabaseTexts::kAttachPasswordRefused(), filePath);
    return;
  }
  sqliteAttachedDatabases.push_back(filePath);
  sqliteAttachedDatabasesNames.push_back(name);
  sqliteAttachedDatabasesPasswords.push_back(password);
}

// -------------------------------------------------------------- keep-alive

void QRXDatabase::ActivateKeepaliveTimer() {
  keepaliveTimer = std::make_unique<QTimer>();
  keepaliveTimer->setInterval(kKeepAliveIntervalMs);
  keepaliveTimer->setSingleShot(false);
  QObject::connect(keepaliveTimer.get(), &QTimer::timeout, keepaliveTimer.get(), [this] { DoKeepAliveTimer(); });
  keepaliveTimer->start();
}

void QRXDatabase::DoKeepAliveTimer() { SQLExecute(QStringLiteral("select 1")); }

// ------------------------------------------------------ version, encoding

namespace {

// The first column of a one-row answer, else "".
QString singleValue(const RecordSetPtr& rows, int column = 1) {
  return rows && rows->RecordCount() == 1 ? rows->IdxField(column).StringValue() : QString();
}

}  // namespace

QString QRXDatabase::EngineVersion(bool shortForm) {
  switch (Engine()) {
    case QRXDatabaseModule::dbSQLite:
      return singleValue(mDatabase->SQLSelect(QStringLiteral("Select sqlite_version();")));
    case QRXDatabaseModule::dbPostgreSQL: {
      const QString version = singleValue(mDatabase->SQLSelect(QStringLiteral("Select version();")));
      return shortForm ? Utilitaires::MotNumero(version, 2) : version;
    }
    case QRXDatabaseModule::dbMySQL: {
      const QString version = singleValue(mDatabase->SQLSelect(QStringLiteral("Select version();")));
      return shortForm ? version.section(u'-', 0, 0) : version;
    }
    case QRXDatabaseModule::dbMicrosoftSQLServer:
    case QRXDatabaseModule::dbODBC:
    case QRXDatabaseModule::dbOracle: Utilitaires::NotYet(QString()); return QString();
    default: Utilitaires::Alerte(QStringLiteral("Unknown database engine !"), QString()); return QString();
  }
}

QString QRXDatabase::EngineEncoding() {
  switch (Engine()) {
    case QRXDatabaseModule::dbSQLite: return singleValue(mDatabase->SQLSelect(QStringLiteral("PRAGMA encoding;")));
    case QRXDatabaseModule::dbPostgreSQL:
      // The connected database's own name, not the configured one pasted in.
      return singleValue(mDatabase->SQLSelect(
          QStringLiteral("Select pg_encoding_to_char(encoding) FROM pg_database WHERE datname = current_database();")));
    case QRXDatabaseModule::dbMySQL:
      return singleValue(mDatabase->SQLSelect(QStringLiteral("show variables like \"character_set_database\";")), 2);
    case QRXDatabaseModule::dbMicrosoftSQLServer:
    case QRXDatabaseModule::dbODBC:
    case QRXDatabaseModule::dbOracle: Utilitaires::NotYet(QString()); return QString();
    default: Utilitaires::Alerte(QStringLiteral("Unknown database engine !"), QString()); return QString();
  }
}
