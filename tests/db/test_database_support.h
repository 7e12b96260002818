// Helpers of the QRXDatabase tests: a QRXDatabase over each engine's test
// database, a subclass that shows the protected state the tests check, and
// a recording connection that answers every query with no rows.
#pragma once

#include "db/QRXDatabase.h"
#include "db/engine/MySQLCommunityServer.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "support/Doubles.h"
#include "support/TestSupport.h"

#include <QTimer>

namespace dbtest {

// QRXDatabase with its protected state in view.
class OpenDatabase : public QRXDatabase {
public:
  using QRXDatabase::ActivateKeepaliveTimer;
  using QRXDatabase::keepaliveTimer;
  using QRXDatabase::mGroupInsertBuffer;
  using QRXDatabase::mLastTableInsert;
  using QRXDatabase::sqliteAttachedDatabases;
  QString lastTableInsert() const { return mLastTableInsert; }
};

inline std::shared_ptr<OpenDatabase> sqliteDatabase(const QString& path) {
  auto db = std::make_shared<OpenDatabase>();
  auto connection = SQLiteDatabase::create(path);
  db->mDatabase = connection;
  db->IsLocale = true;
  db->mFolderItem = path;
  return db;
}

inline std::shared_ptr<OpenDatabase> postgresDatabase(const qrxtest::PgScratchDatabase& scratch, int sslMode = 2) {
  auto db = std::make_shared<OpenDatabase>();
  auto connection = PostgreSQLDatabase::create();
  connection->setConnectionString(scratch.conninfo());
  connection->setSSLMode(sslMode);
  db->mDatabase = connection;
  return db;
}

inline std::shared_ptr<OpenDatabase> mysqlDatabase(const qrxtest::MySQLScratchDatabase& scratch) {
  auto db = std::make_shared<OpenDatabase>();
  auto connection = MySQLCommunityServer::create();
  const qrxtest::MySQLParams p = scratch.params();
  connection->setHost(p.host);
  connection->setPort(p.port);
  connection->setUserName(p.user);
  connection->setPassword(p.password);
  connection->setDatabaseName(p.database);
  db->mDatabase = connection;
  return db;
}

// A connection that records what it is sent and answers every query with an
// empty result, for the paths no real server can take (a given port, a
// given engine code).
class RecordingDatabase : public Database {
public:
  explicit RecordingDatabase(int engine) : mEngine(engine) {}
  QStringList sent;
  bool connectAnswer = true;

  int Engine() const override { return mEngine; }
  bool Connect() override { return connected = connectAnswer; }
  void Close() override { connected = false; }
  bool IsConnected() const override { return connected; }
  bool SQLExecute(const QString& sql) override {
    sent << sql;
    return true;
  }
  RecordSetPtr SQLSelect(const QString& sql) override {
    sent << sql;
    auto rows = std::make_shared<RecordSet>();
    rows->finish();
    return rows;
  }
  PreparedStatementPtr Prepare(const QString& sql) override {
    sent << sql;
    return nullptr;
  }
  qint64 LastRowID() override { return -1; }
  qint64 RowsAffected() const override { return 0; }
  bool InTransaction() const override { return false; }
  RecordSetPtr TableSchema() override { return SQLSelect(QStringLiteral("-- tables")); }
  RecordSetPtr FieldSchema(const QString& table) override { return SQLSelect(QStringLiteral("-- fields ") + table); }
  RecordSetPtr IndexSchema(const QString& table) override { return SQLSelect(QStringLiteral("-- indexes ") + table); }
  QString EngineVersion() override { return QString(); }
  QString EngineEncoding() override { return QString(); }

protected:
  bool resolveEditTarget(RecordSet&, QString* why) override {
    *why = QStringLiteral("recording");
    return false;
  }

private:
  int mEngine;
  bool connected = false;
};

// A database over a new SQLite file made by the given statements, connected
// (its schema model loaded).
struct LoadedSQLite {
  QTemporaryDir dir;
  std::shared_ptr<QRXDatabase> db = std::make_shared<QRXDatabase>();

  explicit LoadedSQLite(const QString& ddl) {
    auto conn = SQLiteDatabase::create(dir.filePath(QStringLiteral("schema.sqlite")));
    EXPECT_TRUE(conn->CreateDatabaseFile());
    if (!ddl.isEmpty()) {
      EXPECT_TRUE(conn->SQLExecute(ddl)) << conn->ErrorMessage().toStdString();
    }
    conn->Close();
    db->mDatabase = conn;
    db->IsLocale = true;
    EXPECT_TRUE(db->Connect());
  }
  QStringList alerts() const { return qrxtest::doubles().dialogs->shownTexts(); }
};

// Fires a timer's action as its period elapsing would.
inline void fire(QTimer* timer) { QMetaObject::invokeMethod(timer, "timeout"); }

inline QStringList shownMessages() { return qrxtest::doubles().dialogs->shownTexts(); }

}  // namespace dbtest
