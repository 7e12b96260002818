// Test connections to each engine (see EngineTestConnection.h).
#include "EngineTestConnection.h"

#include "db/engine/MySQLCommunityServer.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"

namespace enginetest {

// Test suites use this as the name suffix of each engine's instantiation, so the names must stay
// distinct and purely alphanumeric, as GoogleTest requires.
QString engineName(Engine engine) {
  switch (engine) {
    case Engine::SQLite: return QStringLiteral("SQLite");
    case Engine::PostgreSQL: return QStringLiteral("PostgreSQL");
    case Engine::MariaDB: return QStringLiteral("MariaDB");
  }
  return QString();
}

// An early return for an unconfigured server leaves mAvailable false and the scratch pointer null,
// so check available() before connect(), which dereferences that pointer.
TestDatabase::TestDatabase(Engine engine) : mEngine(engine) {
  switch (engine) {
    case Engine::SQLite: {
      mFolder = std::make_unique<QTemporaryDir>();
      // This connection only creates the file; connect() reopens it by the same name, so both must
      // change together.
      auto db = SQLiteDatabase::create(mFolder->filePath(QStringLiteral("engine.sqlite")));
      mAvailable = db->CreateDatabaseFile();
      break;
    }
    case Engine::PostgreSQL:
      if (qrxtest::postgresConninfo().isEmpty()) return;
      mPg = std::make_unique<qrxtest::PgScratchDatabase>();
      mAvailable = mPg->ok();
      break;
    case Engine::MariaDB:
      if (!qrxtest::mysqlParams().valid()) return;
      mMy = std::make_unique<qrxtest::MySQLScratchDatabase>();
      mAvailable = mMy->ok();
      break;
  }
}

// The members' destructors do the cleanup, QTemporaryDir deleting the SQLite folder. EngineTest
// declares db after mTest, so its connection goes first.
TestDatabase::~TestDatabase() = default;

// Each call builds a separate session, and a failed one comes back as null.
DatabasePtr TestDatabase::connect() const {
  switch (mEngine) {
    case Engine::SQLite: {
      auto db = SQLiteDatabase::create(mFolder->filePath(QStringLiteral("engine.sqlite")));
      return db->Connect() ? db : nullptr;
    }
    case Engine::PostgreSQL: {
      auto db = PostgreSQLDatabase::create();
      db->setConnectionString(mPg->conninfo());
      return db->Connect() ? db : nullptr;
    }
    case Engine::MariaDB: {
      const qrxtest::MySQLParams p = mMy->params();
      auto db = MySQLCommunityServer::create();
      db->setHost(p.host);
      db->setPort(p.port);
      db->setUserName(p.user);
      db->setPassword(p.password);
      db->setDatabaseName(p.database);
      return db->Connect() ? db : nullptr;
    }
  }
  return nullptr;
}

QString TestDatabase::autoKey() const {
  switch (mEngine) {
    // SQLite accepts AUTOINCREMENT only on a column typed exactly INTEGER PRIMARY KEY.
    case Engine::SQLite: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case Engine::PostgreSQL: return QStringLiteral("BIGSERIAL PRIMARY KEY");
    case Engine::MariaDB: return QStringLiteral("BIGINT AUTO_INCREMENT PRIMARY KEY");
  }
  return QString();
}

// Kinds match in lower case only: "blob" gives BYTEA on PostgreSQL, but "Blob" falls through to
// BLOB.
QString TestDatabase::type(const QString& kind) const {
  if (kind == QLatin1String("blob"))
    return mEngine == Engine::PostgreSQL ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
  if (kind == QLatin1String("timestamp"))
    return mEngine == Engine::MariaDB ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP");
  // MEDIUMINT still has integer affinity in SQLite, because the name contains INT.
  if (kind == QLatin1String("integer"))
    return mEngine == Engine::SQLite ? QStringLiteral("MEDIUMINT") : QStringLiteral("INTEGER");
  // Any other kind passes through in capitals, "varchar(20)" as VARCHAR(20).
  return kind.toUpper();
}

}  // namespace enginetest
