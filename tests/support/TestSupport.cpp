// Test helpers (see TestSupport.h). The scratch databases talk to the
// servers through their C clients directly: they prepare the ground the
// framework is then tested on.
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <ctime>
#include <libpq-fe.h>
#include <mysql.h>

namespace qrxtest {

// In process 4711 the prefix "qrxt" gives qrxt_4711_1, then qrxt_4711_2. The process id keeps test
// executables running side by side apart, the counter the names within one. Lower case matters
// because PostgreSQL folds unquoted names in SQL but not the dbname of a conninfo.
QString uniqueName(const QString& prefix) {
  static int counter = 0;
  return QStringLiteral("%1_%2_%3").arg(prefix.toLower()).arg(QCoreApplication::applicationPid()).arg(++counter);
}

bool runningInCI() { return qgetenv("CI") == "true"; }

QString postgresConninfo() { return QString::fromLocal8Bit(qgetenv("QRX_TEST_PG")); }

// Reads blank-separated key=value parts. Only the first equals sign splits, so a=b=c gives a the
// value b=c; a value cannot hold blanks, and a part without a key is dropped.
static QHash<QString, QString> parseKeyValues(const QString& text) {
  QHash<QString, QString> values;
  for (const QString& part : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
    int eq = part.indexOf('=');
    if (eq > 0) values.insert(part.left(eq), part.mid(eq + 1));
  }
  return values;
}

MySQLParams mysqlParams() {
  MySQLParams p;
  QHash<QString, QString> v = parseKeyValues(QString::fromLocal8Bit(qgetenv("QRX_TEST_MYSQL")));
  if (v.isEmpty()) return p;
  p.host = v.value("host");
  // A missing port means 3306, while one that is no number becomes 0.
  p.port = v.value("port", "3306").toInt();
  p.user = v.value("user");
  p.password = v.value("password");
  p.database = v.value("dbname");
  return p;
}

// ------------------------------------------------------------ PostgreSQL

static bool pgExec(const QString& conninfo, const QString& sql, QString* error) {
  PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    PGresult* res = PQexec(conn, sql.toUtf8().constData());
    ExecStatusType st = PQresultStatus(res);
    ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    // The text belongs to the connection, so it is copied before PQfinish frees it.
    if (!ok && error) *error = QString::fromUtf8(PQerrorMessage(conn));
    PQclear(res);
  } else if (error) {
    *error = QString::fromUtf8(PQerrorMessage(conn));
  }
  PQfinish(conn);
  return ok;
}

// ok_ stays false without a configured server or when the creation fails, and the destructor then
// drops nothing.
PgScratchDatabase::PgScratchDatabase() {
  if (postgresConninfo().isEmpty()) return;
  name_ = uniqueName("qrxt");
  ok_ = pgExec(postgresConninfo(), "CREATE DATABASE " + name_, nullptr);
}

PgScratchDatabase::~PgScratchDatabase() {
  // FORCE ends sessions a test left open, which would otherwise make the server refuse the drop.
  // The statement runs from the configured database, since none can be dropped from within itself.
  if (ok_) pgExec(postgresConninfo(), "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)", nullptr);
}

// libpq lets the last of repeated keys win, so this dbname replaces a configured one. It needs the
// key=value form of conninfo, not the URI form.
QString PgScratchDatabase::conninfo() const { return postgresConninfo() + " dbname=" + name_; }

bool PgScratchDatabase::exec(const QString& sql, QString* error) const { return pgExec(conninfo(), sql, error); }

// --------------------------------------------------------------- MariaDB

static bool myExec(const MySQLParams& p, const QString& database, const QString& sql, QString* error) {
  MYSQL* conn = mysql_init(nullptr);
  // An empty database name connects without choosing one, as needed to create or drop the scratch
  // database. The multi-statement flag lets a whole schema go in one text.
  bool ok = mysql_real_connect(conn, p.host.toUtf8().constData(), p.user.toUtf8().constData(),
                               p.password.toUtf8().constData(),
                               database.isEmpty() ? nullptr : database.toUtf8().constData(), unsigned(p.port), nullptr,
                               CLIENT_MULTI_STATEMENTS) != nullptr;
  if (ok) {
    ok = mysql_query(conn, sql.toUtf8().constData()) == 0;
    if (!ok && error) *error = QString::fromUtf8(mysql_error(conn));
    // Drain every result of a multi-statement text.
    do {
      // Null for a statement that returns no rows, such as CREATE TABLE.
      MYSQL_RES* res = mysql_store_result(conn);
      if (res) mysql_free_result(res);
    } while (ok && mysql_next_result(conn) == 0);
  } else if (error) {
    *error = QString::fromUtf8(mysql_error(conn));
  }
  mysql_close(conn);
  return ok;
}

MySQLScratchDatabase::MySQLScratchDatabase() {
  MySQLParams p = mysqlParams();
  if (!p.valid()) return;
  name_ = uniqueName("qrxt");
  ok_ = myExec(p, QString(), "CREATE DATABASE " + name_ + " CHARACTER SET utf8mb4", nullptr);
}

MySQLScratchDatabase::~MySQLScratchDatabase() {
  if (ok_) myExec(mysqlParams(), QString(), "DROP DATABASE IF EXISTS " + name_, nullptr);
}

MySQLParams MySQLScratchDatabase::params() const {
  MySQLParams p = mysqlParams();
  // The server's login data stay as configured; only the database is swapped for the scratch one.
  p.database = name_;
  return p;
}

bool MySQLScratchDatabase::exec(const QString& sql, QString* error) const {
  return myExec(mysqlParams(), name_, sql, error);
}

// The old value is saved in the initialiser, before set() overwrites the variable.
LocalZone::LocalZone(const char* zone) : mPrevious(qgetenv("TZ")) { set(zone); }

LocalZone::~LocalZone() {
  // qgetenv gives a null array for an unset variable and an empty one for a variable set to
  // nothing. They are told apart because an unset TZ means the system's zone and an empty one UTC.
  if (mPrevious.isNull())
    qunsetenv("TZ");
  else
    qputenv("TZ", mPrevious);
  tzset();
}

void LocalZone::set(const char* zone) {
  qputenv("TZ", zone);
  // The C library keeps the zone it has read; tzset makes it read the changed variable.
  tzset();
}

}  // namespace qrxtest
