// Shared helpers of the test executables: unique names, the connection data
// of the private test servers (tests/servers/start exports them), scratch
// databases on those servers, and the guard that skips a server test when
// the server is not configured (or fails it when CI=true).
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qrxtest {

// A name unique to this process and call: prefix_<pid>_<n>, lower case.
QString uniqueName(const QString& prefix);

// True when the environment variable CI is "true".
bool runningInCI();

// libpq conninfo of the PostgreSQL test server (QRX_TEST_PG), or empty.
QString postgresConninfo();

struct MySQLParams {
  QString host;
  int port = 3306;
  QString user;
  QString password;
  QString database;
  bool valid() const { return !host.isEmpty(); }
};
// The MariaDB test server (QRX_TEST_MYSQL: "host=… port=… user=… password=… dbname=…").
MySQLParams mysqlParams();

// A database of its own on the PostgreSQL test server, dropped on
// destruction. conninfo() connects to it.
class PgScratchDatabase {
public:
  PgScratchDatabase();
  ~PgScratchDatabase();
  PgScratchDatabase(const PgScratchDatabase&) = delete;
  PgScratchDatabase& operator=(const PgScratchDatabase&) = delete;
  bool ok() const { return ok_; }
  QString name() const { return name_; }
  QString conninfo() const;
  // Runs SQL through libpq directly (fixture set-up); false on error.
  bool exec(const QString& sql, QString* error = nullptr) const;

private:
  QString name_;
  bool ok_ = false;
};

// The same on the MariaDB test server.
class MySQLScratchDatabase {
public:
  MySQLScratchDatabase();
  ~MySQLScratchDatabase();
  MySQLScratchDatabase(const MySQLScratchDatabase&) = delete;
  MySQLScratchDatabase& operator=(const MySQLScratchDatabase&) = delete;
  bool ok() const { return ok_; }
  QString name() const { return name_; }
  MySQLParams params() const;
  bool exec(const QString& sql, QString* error = nullptr) const;

private:
  QString name_;
  bool ok_ = false;
};

// The process's local time zone set through TZ (and tzset) while the object
// lives, the zone before it back when it goes, also after a failed ASSERT.
class LocalZone {
public:
  explicit LocalZone(const char* zone);
  ~LocalZone();
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;
  void set(const char* zone);

private:
  QByteArray mPrevious;
};

}  // namespace qrxtest

// Skips the test (with a visible message) when the server is not configured,
// or fails it when running in CI, where every server must be there.
#define QRX_REQUIRE_SERVER_(configured, what)                                        \
  do {                                                                               \
    if (!(configured)) {                                                             \
      if (::qrxtest::runningInCI()) FAIL() << what " test server is not configured"; \
      GTEST_SKIP() << what " test server not configured (run tests/servers/start)";  \
    }                                                                                \
  } while (0)
#define QRX_REQUIRE_PG() QRX_REQUIRE_SERVER_(!::qrxtest::postgresConninfo().isEmpty(), "PostgreSQL")
#define QRX_REQUIRE_MYSQL() QRX_REQUIRE_SERVER_(::qrxtest::mysqlParams().valid(), "MariaDB")
