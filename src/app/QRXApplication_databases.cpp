// Which databases the program works with, decided once at start-up, and the
// look-ups of the registry by index.
//
// Server mode (the program names its server through the hooks): the local
// SQLite file, or the PostgreSQL server at the best of its two addresses,
// with the accounting package's database as database 2 when asked for.
// Preference mode (the database-location panel wrote the preferences): the
// chosen SQLite file, or the PostgreSQL server the panel names.
//
// Server passwords are read from the desktop keyring (platform::secrets())
// before any preference, and never written to a log. Server connections use
// the SSL mode of ServerSSLMode().
//
// Every SQLite file is registered as the preferences or hooks name it,
// there or not; before anything connects, usableDatabaseFiles looks at each
// (app/DatabaseFiles.h) and lets the user choose another for one that
// cannot serve.
#include "app/DatabaseFiles.h"
#include "app/QRXApplication.h"
#include "app/ServerAddress.h"

#include "appbase/Alerts.h"
#include "appbase/PreferenceFunctions.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "platform/Services.h"
#include "util/ShellAndNetwork.h"

#include <QFileInfo>
#include <QHostAddress>

namespace {

constexpr int kDefaultPort = 5432;

bool preferencesOpen() { return Utilitaires::mLocalPreferences != nullptr; }

// The keyring's entry, else the fallback.
QString secretOr(const char* key, const QString& fallback) {
  const std::optional<QString> stored = platform::secrets().read(QRXApplication::keyringService(),
                                                                 QString::fromLatin1(key));
  return stored && !stored->isEmpty() ? *stored : fallback;
}

std::shared_ptr<PostgreSQLDatabase> newServerDatabase(const QString& host, qint64 port, const QString& user,
                                                      const QString& name, const QString& password) {
  auto database = PostgreSQLDatabase::create();
  database->setHost(host);
  database->setPort(static_cast<int>(port));
  database->setSSLMode(QRXApplication::ServerSSLMode(host));
  database->setUserName(user);
  database->setDatabaseName(name);
  database->setPassword(password);
  return database;
}

void registerDatabase(const std::shared_ptr<PostgreSQLDatabase>& database) {
  QRXDatabaseModule::QRXAppendDatabase(database, QString(), false);
}

void registerDatabase(const std::shared_ptr<SQLiteDatabase>& database) {
  QRXDatabaseModule::QRXAppendDatabase(database, QString(), false);
}

}  // namespace

int QRXApplication::ServerSSLMode(const QString& host) {
  const QString key = QStringLiteral("ipsslmode");
  if (preferencesOpen() && Utilitaires::PreferenceExists(key)) {
    bool ok = false;
    const int mode = Utilitaires::GetPrefValue(key).trimmed().toInt(&ok);
    if (ok && mode >= 0 && mode <= 5) return mode;
  }
  // On loopback nothing travels over a network and the test and local
  // servers have no certificate; anywhere else the server must prove itself.
  const QHostAddress address(host);
  const bool loopback = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
                        (!address.isNull() && address.isLoopback());
  return loopback ? 2 : 5;
}

// ------------------------------------------------------------- definition

void QRXApplication::DefineDatabases() {
  if (Hook_HandleOpenDefineDatabases()) return;
  const bool serverMode = !Hook_QRXServerSchema().isEmpty() || !Hook_QRXServerLocalDatabaseName().isEmpty();
  if (serverMode)
    defineServerDatabases();
  else
    definePreferenceDatabases();
}

void QRXApplication::defineServerDatabases() {
  const QString useLocal = QStringLiteral("baselocalechoice0");
  if (Hook_QRXServerIsLocal() || Utilitaires::GetPrefBoolValue(useLocal)) {
    const QString path = Utilitaires::GetPrefBoolValue(useLocal)
                             ? Utilitaires::GetPrefFolderItemValue(QStringLiteral("baselocalepath")).filePath()
                             : Hook_QRXServerLocalDatabaseName();
    if (path.isEmpty()) return;
    // Registered whether or not it is there: the start-up looks at it
    // before connecting, and says what keeps it from serving.
    auto database = SQLiteDatabase::create();
    database->setDatabaseFile(QFileInfo(path).absoluteFilePath());
    registerDatabase(database);
    return;
  }

  const QString address = ChooseBestIPforQRXServer();
  if (address.isEmpty()) return;
  const qint64 port = Hook_QRXServerIPPort() != 0 ? Hook_QRXServerIPPort() : kDefaultPort;
  const QString user = Hook_QRXServerUserName();
  const QString schema = Hook_QRXServerSchema();
  registerDatabase(newServerDatabase(address, port, user, schema, Hook_QRXServerPassword()));

  if (Hook_QRXServerHasCogilogDB()) {
    const QString login = QString::fromLatin1(kCogilogLogin);
    QString password = Hook_QRXServerCogilogDBPassword();
    if (password.isEmpty()) password = secretOr(kCogilogPasswordKey, login);
    registerDatabase(newServerDatabase(address, kCogilogPort, login, QStringLiteral("serveur"), password));
  }
}

void QRXApplication::definePreferenceDatabases() {
  using namespace Utilitaires;
  if (!QRXDatabaseModule::QRXDatabasePreferenceExists()) return;
  if (!GetPrefBoolValue(QStringLiteral("baselocalechoice0"))) {
    const QString host = GetPrefValue(QStringLiteral("ipserveur"));
    const qint64 port = GetPrefIntegerValue(QStringLiteral("ipport"));
    const QString password = secretOr(kServerPasswordKey, GetPrefValue(QStringLiteral("remotepassword")));
    registerDatabase(newServerDatabase(host, port > 0 && port <= 65535 ? port : kDefaultPort,
                                       GetPrefValue(QStringLiteral("remoteuser")),
                                       GetPrefValue(QStringLiteral("ipschema")), password));
    return;
  }

  // The stored file, there or not: the start-up looks at it before
  // connecting (usableDatabaseFiles).
  auto database = SQLiteDatabase::create();
  const QFileInfo stored = GetPrefFolderItemValue(QStringLiteral("baselocalepath"));
  if (!stored.filePath().isEmpty()) database->setDatabaseFile(stored.absoluteFilePath());
  registerDatabase(database);
}

// ------------------------------------------------------ the files' check

namespace {

// The first registered database file that cannot serve, or serves for
// reading only and was not yet accepted so (its path then in *file):
// database 1 must also hold the program's tables. Server databases are
// not files.
std::optional<DatabaseFiles::Problem> firstFileProblem(const QStringList& applicationTables,
                                                       const QStringList& acceptedReadOnly, QString* file) {
  for (qint64 i = 1; i <= QRXDatabaseModule::QRXCountDatabases() + 1; ++i) {
    const QRXDatabasePtr database = QRXDatabaseModule::QRXGetDatabase(i);
    const auto sqlite = database ? std::dynamic_pointer_cast<SQLiteDatabase>(database->mDatabase) : nullptr;
    if (!sqlite || sqlite->DatabaseFile() == QLatin1String(":memory:")) continue;
    auto problem = DatabaseFiles::problemOf(sqlite->DatabaseFile(), i == 1 ? applicationTables : QStringList());
    if (!problem || (problem->readOnly && acceptedReadOnly.contains(sqlite->DatabaseFile()))) continue;
    *file = sqlite->DatabaseFile();
    return problem;
  }
  return std::nullopt;
}

}  // namespace

// Every file is looked at before anything opens it, and never changed.
// One that cannot serve is said in words, once, and the user chooses:
// another location (the location window, after which the databases are
// defined again and looked at again), a new database where the program
// offers one, or Quit. One that can be read but not written is said the
// same way, and the user may open it read-only (the connection then reads
// only, and every write is refused in the same words), choose another or
// quit. Nothing here stays for the next start: it looks again and offers
// again.
bool QRXApplication::usableDatabaseFiles() {
  QStringList acceptedReadOnly;
  for (;;) {
    QString file;
    const std::optional<DatabaseFiles::Problem> problem = firstFileProblem(Hook_ApplicationTables(), acceptedReadOnly,
                                                                           &file);
    if (!problem) return true;
    if (problem->readOnly) {
      const qint64 answer = Utilitaires::ShowMessageDialog(nullptr, QStringLiteral("caution"), kOpenReadOnly(), kQuit(),
                                                           kChooseAnotherDatabase(), problem->message,
                                                           problem->explanation);
      if (answer == 1) {
        acceptedReadOnly << file;
        continue;
      }
      if (answer != 3 || !showDatabaseLocationWindow()) return false;
      QRXDatabaseModule::theQrxDatabases.clear();
      DefineDatabases();
      continue;
    }
    const qint64 answer = Utilitaires::ShowMessageDialog(nullptr, QStringLiteral("stop"), kChooseAnotherDatabase(),
                                                         kQuit(), Hook_NewDatabaseOffer(), problem->message,
                                                         problem->explanation);
    if (answer == 1) {
      if (!showDatabaseLocationWindow()) return false;
    } else if (answer == 3) {
      if (!Hook_MakeNewDatabase()) continue;  // said by the program; asked again
    } else {
      return false;
    }
    QRXDatabaseModule::theQrxDatabases.clear();
    DefineDatabases();
  }
}

// ---------------------------------------------------------- the address

QString QRXApplication::ChooseBestIPforQRXServer() {
  qint64 port = Hook_QRXServerIPPort();
  if (port == 0 && preferencesOpen()) port = Utilitaires::GetPrefIntegerValue(QStringLiteral("ipport"));
  if (port == 0) port = kDefaultPort;
  ServerAddressProbes probes;
  probes.ownAddress = [this] { return ownPrivateIPAddress(); };
  probes.pingTime = [this](const QString& host) { return pingTime(host); };
  probes.portOpen = [this](const QString& host, qint64 p) { return portOpen(host, p); };
  return ChooseServerAddress(Hook_QRXServerPrivateIPAddress(), Hook_QRXServerPublicIPAddress(), port, probes);
}

QString QRXApplication::ownPrivateIPAddress() { return Utilitaires::NetworkGetMyPrivateIPAddress(); }
qint64 QRXApplication::pingTime(const QString& host) { return Utilitaires::PingTimeToHost(host, 1); }
bool QRXApplication::portOpen(const QString& host, qint64 port) { return Utilitaires::isPortOpenOnHost(host, port); }
