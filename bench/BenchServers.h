// The PostgreSQL test server as the benchmarks reach it: its connection
// data from QRX_TEST_PG (set by tests/servers/with-servers) and a database
// of the benchmark's own on it, dropped when the program ends.
#pragma once

#include <QByteArray>
#include <QString>
#include <libpq-fe.h>
#include <unistd.h>

namespace benchdb {

inline QString serverConninfo() { return QString::fromLocal8Bit(qgetenv("QRX_TEST_PG")); }

struct PgScratchDatabase {
  QString name = QStringLiteral("qrx_bench_%1").arg(getpid());
  bool ok = false;
  PgScratchDatabase() { ok = run(serverConninfo(), QStringLiteral("CREATE DATABASE ") + name); }
  ~PgScratchDatabase() {
    if (ok) run(serverConninfo(), QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
  }
  PgScratchDatabase(const PgScratchDatabase&) = delete;
  PgScratchDatabase& operator=(const PgScratchDatabase&) = delete;
  QString conninfo() const { return serverConninfo() + QStringLiteral(" dbname=") + name; }
  // Runs one statement (or script) on a connection of its own.
  static bool run(const QString& conninfo, const QString& sql) {
    PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
    bool done = false;
    if (PQstatus(conn) == CONNECTION_OK) {
      PGresult* result = PQexec(conn, sql.toUtf8().constData());
      done = PQresultStatus(result) == PGRES_COMMAND_OK;
      PQclear(result);
    }
    PQfinish(conn);
    return done;
  }
};

}  // namespace benchdb
