// One connection of the engine layer to a database of its own, on SQLite
// (a file in a temporary folder), the PostgreSQL test server or the MariaDB
// test server, so that one test body runs unchanged against all three.
#pragma once

#include "db/engine/Database.h"
#include "support/TestSupport.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace enginetest {

enum class Engine { SQLite, PostgreSQL, MariaDB };

QString engineName(Engine engine);

// The database, kept for the life of the test; connect() opens one more
// connection to it (a second session sees only committed work).
class TestDatabase {
public:
  explicit TestDatabase(Engine engine);
  ~TestDatabase();
  // False when the engine's server is not configured.
  bool available() const { return mAvailable; }
  DatabasePtr connect() const;
  Engine engine() const { return mEngine; }

  // Column types by kind, written the way each engine spells them.
  QString autoKey() const;  // an auto-increment integer primary key
  QString type(const QString& kind) const;

private:
  Engine mEngine;
  bool mAvailable = false;
  std::unique_ptr<QTemporaryDir> mFolder;
  std::unique_ptr<qrxtest::PgScratchDatabase> mPg;
  std::unique_ptr<qrxtest::MySQLScratchDatabase> mMy;
};

// A test run once per engine, on a database of its own and connected to
// it; skipped (or failed under CI) when the engine's server is missing.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    if (GetParam() == Engine::MariaDB) QRX_REQUIRE_MYSQL();
    mTest = std::make_unique<TestDatabase>(GetParam());
    ASSERT_TRUE(mTest->available()) << "cannot create the test database";
    db = mTest->connect();
    ASSERT_TRUE(db) << "cannot connect";
  }

  void exec(const QString& sql) {
    ASSERT_TRUE(db->SQLExecute(sql)) << sql.toStdString() << ": " << db->ErrorMessage().toStdString();
  }

  std::unique_ptr<TestDatabase> mTest;
  DatabasePtr db;
};

}  // namespace enginetest
