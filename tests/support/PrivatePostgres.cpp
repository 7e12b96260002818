// The private PostgreSQL instance of a test executable (PrivatePostgres.h).
// It is made like the shared test servers (tests/servers/start): initdb
// with the "qrx" user, then pg_ctl on loopback, run as the postgres system
// user when the tests run as root.
#include "support/PrivatePostgres.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qrxtest {

namespace {

const char* const kPassword = "qrx";

// The newest installed server's programs.
QString serverPrograms() {
  // The variable overrides the search and is taken unchecked; a wrong folder shows only when the
  // first program in it fails to run.
  const QByteArray given = qgetenv("QRX_PG_BIN");
  if (!given.isEmpty()) return QString::fromLocal8Bit(given);
  QDir versions(QStringLiteral("/usr/lib/postgresql"));
  QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  // Compared as numbers, 16 comes before 9, which a text comparison would reverse. A name that is
  // no number counts as 0 and goes last.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
  for (const QString& name : names) {
    const QString bin = versions.filePath(name + QStringLiteral("/bin"));
    // A version folder without initdb is passed over in favour of the next older one.
    if (QFile::exists(bin + QStringLiteral("/initdb"))) return bin;
  }
  return QString();
}

// A port nothing listens on now: the system's choice for a socket bound
// to port 0.
int freePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int port = 0;
  // bind has the kernel pick the port, and getsockname writes it back into address, in network
  // byte order. If either fails, port stays 0, which start() takes as no port found.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  // From here until the server binds it, the port is free for other processes too, which is why
  // start() makes several attempts.
  close(fd);
  return port;
}

// Makes a full login with the password, so it proves more than an open port. PQfinish is due after
// a failed connection too, since libpq still hands out an object for it.
bool answers(const QString& conninfo) {
  PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
  const bool ok = PQstatus(conn) == CONNECTION_OK;
  PQfinish(conn);
  return ok;
}

}  // namespace

// Each early return leaves mAvailable false and the reason in mProblem. mAvailable records only
// that the set-up worked once; a later stop() does not clear it.
PrivatePostgres::PrivatePostgres() {
  if (postgresConninfo().isEmpty()) {
    mProblem = QStringLiteral("no test server configured (run tests/servers/start)");
    return;
  }
  if (!mFolder.isValid()) {
    mProblem = QStringLiteral("no temporary folder");
    return;
  }
  mAvailable = initialise() && start();
}

// An immediate stop skips the shutdown checkpoint, which is no loss for data about to be deleted.
// Waiting with -w matters: mFolder is destroyed after this body and removes the directory the
// server was using.
PrivatePostgres::~PrivatePostgres() {
  if (!mData.isEmpty() && mRunning) {
    QString output;
    run({serverPrograms() + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), mData, QStringLiteral("-m"),
         QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
        &output);
  }
}

// Runs a server program, as the postgres user when we are root.
bool PrivatePostgres::run(const QStringList& command, QString* output) {
  QStringList arguments = command;
  QString program = arguments.takeFirst();
  // The PostgreSQL server programs refuse to run as root. The "--" ends runuser's own options, so
  // that -D and the like reach the program.
  if (geteuid() == 0) {
    arguments = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} +
                arguments;
    program = QStringLiteral("runuser");
  }
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  // Two minutes is longer than the 60 seconds pg_ctl is given to start the server, so pg_ctl
  // reports its own timeout first. A program that could not be started also ends up as false here.
  const bool finished = process.waitForFinished(120000);
  *output = QString::fromLocal8Bit(process.readAll());
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The order matters: the folder changes owner before initdb has to write in it, and the password
// file must be complete before initdb reads it.
bool PrivatePostgres::initialise() {
  const QString bin = serverPrograms();
  if (bin.isEmpty()) {
    mProblem = QStringLiteral("no PostgreSQL server programs under /usr/lib/postgresql");
    return false;
  }
  const QString folder = mFolder.path();
  // A QTemporaryDir is open to its owner only, so the postgres user could not even enter it
  // without this change of owner.
  if (geteuid() == 0) {
    const passwd* user = getpwnam("postgres");
    if (user == nullptr || chown(folder.toLocal8Bit().constData(), user->pw_uid, user->pw_gid) != 0) {
      mProblem = QStringLiteral("the postgres system user cannot own ") + folder;
      return false;
    }
  }
  const QString passwordFile = folder + QStringLiteral("/pwfile");
  QFile file(passwordFile);
  if (!file.open(QIODevice::WriteOnly) || file.write(kPassword) < 0) {
    mProblem = QStringLiteral("cannot write ") + passwordFile;
    return false;
  }
  // Closing flushes the password to disk before another process reads it.
  file.close();
  // Under root the file belongs to root while initdb reads it as postgres, hence the read right
  // for others.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
  mData = folder + QStringLiteral("/data");
  QString output;
  if (!run({bin + QStringLiteral("/initdb"), QStringLiteral("-D"), mData, QStringLiteral("-U"), QStringLiteral("qrx"),
            QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("-A"), QStringLiteral("scram-sha-256"),
            QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
            QStringLiteral("--no-sync")},
           &output)) {
    mProblem = QStringLiteral("initdb failed: ") + output;
    // An empty mData means there is no cluster: start() then refuses at once and the destructor
    // has nothing to stop.
    mData.clear();
    return false;
  }
  // Begun before the first start, so that a process dying while the server comes up is covered as
  // well.
  watchOverThisProcess();
  return true;
}

// A test process that crashes or is killed runs no destructor: a detached
// watcher stops the instance and removes its folder once this process is
// gone, so that no server outlives its tests.
void PrivatePostgres::watchOverThisProcess() {
  // Quotes a text for the shell: it's becomes 'it'\''s', the quote closed, an escaped one added,
  // and the quote opened again.
  const auto quoted = [](const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
  };
  QString stop = quoted(serverPrograms() + QStringLiteral("/pg_ctl")) + QStringLiteral(" -D ") + quoted(mData) +
                 QStringLiteral(" -m immediate -w stop");
  if (geteuid() == 0) stop = QStringLiteral("runuser -u postgres -- ") + stop;
  // kill -0 sends no signal and only tests whether the process id exists, once a second. The
  // semicolons let the removal run even when the stop fails, as it does after a normal end, when
  // the destructor has already done the work.
  const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; %2; rm -rf %3")
                             .arg(QString::number(getpid()), stop, quoted(mFolder.path()));
  QProcess watcher;
  watcher.setProgram(QStringLiteral("/bin/sh"));
  watcher.setArguments({QStringLiteral("-c"), script});
  // Not the test's own output: a runner reading it would wait for the watcher.
  watcher.setStandardInputFile(QProcess::nullDevice());
  watcher.setStandardOutputFile(QProcess::nullDevice());
  watcher.setStandardErrorFile(QProcess::nullDevice());
  // A detached process outlives both this QProcess object and the test process.
  watcher.startDetached();
}

QString PrivatePostgres::conninfo(const QString& database) const {
  return QStringLiteral("host=127.0.0.1 port=%1 user=qrx password=%2 dbname=%3 connect_timeout=5")
      .arg(mPort)
      .arg(QLatin1String(kPassword), database);
}

// Safe to repeat: a running instance answers true without launching anything. mRunning is what
// every caller relies on, and only startOnPort() sets it.
bool PrivatePostgres::start() {
  if (mData.isEmpty()) return false;
  if (mRunning) return true;
  // The first start chooses the port, and another when the one found free
  // was taken meanwhile; later starts keep it, for the connections made.
  if (mPort == 0) {
    // Each round asks for a new port, and a round in which none was found counts as an attempt
    // too.
    for (int attempt = 0; attempt < 5 && !mRunning; ++attempt) {
      mPort = freePort();
      if (mPort > 0) startOnPort();
    }
    // Back to 0, so that a later call chooses afresh instead of holding on to a port that never
    // worked.
    if (!mRunning) mPort = 0;
    return mRunning;
  }
  return startOnPort();
}

bool PrivatePostgres::startOnPort() {
  // The socket file goes into the instance's own folder, away from the system's socket directory.
  // The settings that trade crash safety for speed suit data that is thrown away with the
  // instance.
  const QString options = QStringLiteral(
                              "-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off "
                              "-c full_page_writes=off -c max_connections=60")
                              .arg(mPort)
                              .arg(mFolder.path());
  QString output;
  // With -l the server logs to a file rather than into the pipe from which run() reads pg_ctl's
  // output. The options travel as one argument after -o, which pg_ctl passes on to the server.
  if (!run({serverPrograms() + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), mData, QStringLiteral("-l"),
            mFolder.path() + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("-t"),
            QStringLiteral("60"), QStringLiteral("-o"), options, QStringLiteral("start")},
           &output)) {
    mProblem = QStringLiteral("the server did not start: ") + output;
    return false;
  }
  // pg_ctl's success says the server is up; this login also shows that the user, password and port
  // of conninfo() work.
  mRunning = answers(conninfo());
  if (!mRunning) mProblem = QStringLiteral("the server started but does not answer");
  return mRunning;
}

// A fast stop shuts the cluster down in order, so its databases are there again after the next
// start(). On failure mRunning stays true, and the destructor will still try to stop the server.
bool PrivatePostgres::stop() {
  if (!mRunning) return true;
  QString output;
  if (!run({serverPrograms() + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), mData, QStringLiteral("-m"),
            QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
           &output)) {
    mProblem = QStringLiteral("the server did not stop: ") + output;
    return false;
  }
  mRunning = false;
  return true;
}

// With a failed set-up start() is not tried again, so problem() keeps the original reason.
bool PrivatePostgres::ensureRunning() { return mAvailable && start(); }

// The new name goes unquoted into the statement, which works because uniqueName() lower-cases it.
// When the schema fails the database stays behind, but the caller gets an empty name.
QString PrivatePostgres::createDatabase(const QString& schema, QString* error) {
  const QString name = uniqueName(QStringLiteral("qrxp"));
  if (!exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + name, error)) return QString();
  if (!schema.isEmpty() && !exec(name, schema, error)) return QString();
  return name;
}

// PQexec takes several statements in one text and runs them as one transaction unless the text
// says otherwise. CREATE DATABASE cannot run inside a transaction, so createDatabase() sends it on
// its own.
bool PrivatePostgres::exec(const QString& database, const QString& sql, QString* error) const {
  PGconn* conn = PQconnectdb(conninfo(database).toUtf8().constData());
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    PGresult* result = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    PQclear(result);
  }
  // The message belongs to the connection and must be copied before PQfinish. This one line serves
  // both a failed login and a failed statement.
  if (!ok && error) *error = QString::fromUtf8(PQerrorMessage(conn));
  PQfinish(conn);
  return ok;
}

PrivatePostgres& privatePostgres() {
  // A function's static is made once, at the first call, and destroyed at normal process exit,
  // which is when the server is stopped.
  static const std::unique_ptr<PrivatePostgres> instance = std::make_unique<PrivatePostgres>();
  return *instance;
}

}  // namespace qrxtest
