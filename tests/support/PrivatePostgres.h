// A PostgreSQL server of one test executable's own, for the tests that stop
// and start a server under the program (a server that goes away and comes
// back). Stopping the shared test server would break every other test
// running at the time, so these tests make an instance in a temporary
// folder, on a free loopback port that it keeps across restarts, with the
// same "qrx" user and password as the shared one.
//
// The instance is made once per process (privatePostgres()) and removed
// when the process ends, also when it crashes or is killed (a detached
// watcher waits for it); each test asks for it running (ensureRunning) and
// stops it when it needs to. Without the PostgreSQL binaries, or when the
// shared test server is not configured either, available() is false and
// the tests skip (or fail under CI) through QRX_REQUIRE_PRIVATE_PG().
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qrxtest {

class PrivatePostgres {
public:
  PrivatePostgres();
  ~PrivatePostgres();
  PrivatePostgres(const PrivatePostgres&) = delete;
  PrivatePostgres& operator=(const PrivatePostgres&) = delete;

  // The instance was made and started once.
  bool available() const { return mAvailable; }
  // Why not, when it is not.
  QString problem() const { return mProblem; }
  int port() const { return mPort; }
  // A libpq conninfo of the given database on this instance.
  QString conninfo(const QString& database = QStringLiteral("postgres")) const;

  // Fast shutdown: the server ends every session (they learn it at their
  // next statement) and stops listening. True once it is down.
  bool stop();
  // Starts it again on the same port; true once it answers.
  bool start();
  bool ensureRunning();
  bool running() const { return mRunning; }

  // A fresh database on the instance (dropped by the instance's removal);
  // runs the schema in it when one is given. Empty on failure, with the
  // reason in error.
  QString createDatabase(const QString& schema, QString* error);
  // SQL on a connection of its own to that database; false on error.
  bool exec(const QString& database, const QString& sql, QString* error = nullptr) const;

private:
  bool run(const QStringList& command, QString* output);
  bool initialise();
  bool startOnPort();
  void watchOverThisProcess();

  QTemporaryDir mFolder;
  QString mData;
  int mPort = 0;
  bool mAvailable = false;
  bool mRunning = false;
  QString mProblem;
};

// The process's instance, made at the first call.
PrivatePostgres& privatePostgres();

}  // namespace qrxtest

// Skips the test when no private instance can be made (no PostgreSQL
// binaries, or no test server configured at all); fails it under CI.
#define QRX_REQUIRE_PRIVATE_PG()                                                                             \
  do {                                                                                                       \
    QRX_REQUIRE_PG();                                                                                        \
    if (!::qrxtest::privatePostgres().ensureRunning()) {                                                     \
      if (::qrxtest::runningInCI())                                                                          \
        FAIL() << "private PostgreSQL server: " << ::qrxtest::privatePostgres().problem().toStdString();     \
      GTEST_SKIP() << "private PostgreSQL server: " << ::qrxtest::privatePostgres().problem().toStdString(); \
    }                                                                                                        \
  } while (0)
