// The PostgreSQL test server as the benchmarks reach it: its connection
// string (QRX_TEST_PG, set by tests/servers/with-servers) and a database of
// a benchmark's own on it, made through raw libpq and dropped at exit.
#pragma once

#include <QString>
#include <libpq-fe.h>
#include <unistd.h>

namespace benchserver {

inline QString serverConninfo() { return QString::fromLocal8Bit(qgetenv("QRX_TEST_PG")); }

struct ScratchDatabase {
  QString name;
  bool ok = false;
  explicit ScratchDatabase(const QString& prefix) : name(QStringLiteral("%1_%2").arg(prefix).arg(getpid())) {
    ok = !serverConninfo().isEmpty() && run(serverConninfo(), QStringLiteral("CREATE DATABASE ") + name);
  }
  ~ScratchDatabase() {
    if (ok) run(serverConninfo(), QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
  }
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;
  QString conninfo() const { return serverConninfo() + QStringLiteral(" dbname=") + name; }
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

}  // namespace benchserver
