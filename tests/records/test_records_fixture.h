// Shared set-up of the record, registry, user, lock and administration
// tests: a small schema on a scratch SQLite file or PostgreSQL database,
// registered in the module's registry, and a clean registry and session
// after every test.
#pragma once

#include "support/AdministrationFixture.h"
#include "support/Doubles.h"
#include "support/PrivatePostgres.h"
#include "support/TestSupport.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"

#include <QTemporaryDir>
#include <memory>

namespace recordstest {

enum class Engine { SQLite, PostgreSQL };

inline const char* engineName(const testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

// artist carries the system columns, album refers to artist and has a list
// order, plain has neither.
inline QString schemaFor(Engine engine) {
  if (engine == Engine::SQLite)
    return QStringLiteral(
        "CREATE TABLE artist (id_artist INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, rating INTEGER, "
        "price CURRENCY, active BOOLEAN, born DATE, seen DATETIME, picture BLOB, _creationdate DATETIME, "
        "_modificationdate DATETIME, _uuid TEXT, __last_user_id INTEGER);"
        "CREATE TABLE album (id_album INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, id_artist INTEGER, "
        "__list_order INTEGER, _uuid TEXT, FOREIGN KEY (id_artist) REFERENCES artist(id_artist));"
        "CREATE TABLE plain (id_plain INTEGER PRIMARY KEY AUTOINCREMENT, label TEXT, code TEXT UNIQUE);");
  return QStringLiteral(
      "CREATE TABLE artist (id_artist serial primary key, name varchar, rating int4, price money, active bool, "
      "born date, seen timestamptz, picture bytea, _creationdate timestamptz, _modificationdate timestamptz, "
      "_uuid varchar, __last_user_id int4);"
      "CREATE TABLE album (id_album serial primary key, title varchar, id_artist int4 references artist(id_artist), "
      "__list_order int4, _uuid varchar);"
      "CREATE TABLE plain (id_plain serial primary key, label varchar, code varchar UNIQUE);");
}

// One scratch database of either engine, with its own QRXDatabase object
// (not registered unless asked).
class ScratchDatabase {
public:
  // False (with the reason in error) when the database cannot be made.
  bool open(Engine engine, const QString& schema, QString* error) {
    engine_ = engine;
    if (engine == Engine::SQLite) {
      if (!dir_.isValid()) return fail(error, QStringLiteral("no temporary folder"));
      path_ = dir_.filePath(qrxtest::uniqueName(QStringLiteral("records")) + QStringLiteral(".sqlite"));
      auto file = SQLiteDatabase::create(path_);
      if (!file->CreateDatabaseFile() || !file->SQLExecute(schema)) return fail(error, file->ErrorMessage());
      file->Close();
      sqlite_ = SQLiteDatabase::create(path_);
    } else {
      pg_ = std::make_unique<qrxtest::PgScratchDatabase>();
      if (!pg_->ok()) return fail(error, QStringLiteral("no PostgreSQL scratch database"));
      QString why;
      if (!schema.isEmpty() && !pg_->exec(schema, &why)) return fail(error, why);
      openPostgres(pg_->conninfo(), pg_->name());
    }
    return true;
  }

  // The same on the private PostgreSQL server of the test executable
  // (support/PrivatePostgres.h), for tests that stop and start it.
  bool openOnPrivateServer(const QString& schema, QString* error) {
    engine_ = Engine::PostgreSQL;
    const QString name = qrxtest::privatePostgres().createDatabase(schema, error);
    if (name.isEmpty()) return false;
    openPostgres(qrxtest::privatePostgres().conninfo(name), name);
    return true;
  }

  // Registers the connection in the module's registry and answers the new
  // QRXDatabase (not connected yet).
  QRXDatabasePtr registerIn(const QString& displayedName = QString(), bool readOnly = false) {
    if (engine_ == Engine::SQLite)
      QRXDatabaseModule::QRXAppendDatabase(sqlite_, displayedName, readOnly);
    else
      QRXDatabaseModule::QRXAppendDatabase(postgres_, displayedName, readOnly);
    return QRXDatabaseModule::theQrxDatabases.back();
  }

  // A second connection to the same database, as another program would
  // have, registered nowhere.
  template <class T = QRXDatabase>
  std::shared_ptr<T> otherClient() {
    auto database = std::make_shared<T>();
    if (engine_ == Engine::SQLite) {
      database->mDatabase = SQLiteDatabase::create(path_);
      database->IsLocale = true;
    } else {
      auto connection = PostgreSQLDatabase::create();
      connection->setConnectionString(conninfo_);
      connection->setDatabaseName(name_);
      database->mDatabase = connection;
    }
    return database->Connect() ? database : nullptr;
  }

  // Runs SQL on a connection of its own (checks made behind the framework's back).
  // A probe whose server went away and came back connects again.
  RecordSetPtr query(const QString& sql) {
    ensureProbe();
    RecordSetPtr rows = probe_->SQLSelect(sql);
    if (rows == nullptr && probe_->ConnectionLost()) {
      ensureProbe();
      rows = probe_->SQLSelect(sql);
    }
    return rows;
  }
  bool exec(const QString& sql) {
    ensureProbe();
    if (probe_->SQLExecute(sql)) return true;
    if (!probe_->ConnectionLost()) return false;
    ensureProbe();
    return probe_->SQLExecute(sql);
  }
  qint64 count(const QString& table, const QString& where = QString()) {
    RecordSetPtr rows = query(QStringLiteral("select count(*) from ") + table +
                              (where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).IntegerValue() : -1;
  }

  Engine engine() const { return engine_; }
  QString path() const { return path_; }

private:
  bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
  }
  void openPostgres(const QString& conninfo, const QString& name) {
    conninfo_ = conninfo;
    name_ = name;
    postgres_ = PostgreSQLDatabase::create();
    postgres_->setConnectionString(conninfo);
    postgres_->setDatabaseName(name);
  }
  void ensureProbe() {
    if (probe_ && !probe_->ConnectionLost()) return;
    if (engine_ == Engine::SQLite) {
      probe_ = SQLiteDatabase::create(path_);
    } else {
      auto connection = PostgreSQLDatabase::create();
      connection->setConnectionString(conninfo_);
      probe_ = connection;
    }
    probe_->Connect();
  }

  Engine engine_ = Engine::SQLite;
  QTemporaryDir dir_;
  QString path_;
  std::shared_ptr<SQLiteDatabase> sqlite_;
  std::shared_ptr<PostgreSQLDatabase> postgres_;
  std::unique_ptr<qrxtest::PgScratchDatabase> pg_;
  QString conninfo_;  // PostgreSQL: the scratch database's
  QString name_;
  DatabasePtr probe_;
};

// Leaves the registry and the session as the program starts them.
inline void resetModule() {
  for (const QRXDatabasePtr& database : QRXDatabaseModule::theQrxDatabases)
    if (database) database->Close();
  QRXDatabaseModule::theQrxDatabases.clear();
  QRXDatabaseModule::SetRegistryApplication(nullptr);
  QRXDatabaseModule::QRXForgetUsersAndGroupsDatabase();
  QRXDatabaseModule::QRXCurrentUserID = -1;
  QRXDatabaseModule::QRXCurrentGroupID.clear();
  QRXDatabaseModule::QRXCurrentGroupRights.clear();
  QRXDatabaseModule::QRXCurrentUserRights = {};
  Utilitaires::gUserCanceled = false;
}

// The alerts shown so far ("message" or "message\nexplanation").
inline QStringList alerts() { return qrxtest::doubles().dialogs->shownTexts(); }

// Makes the administration tables with one user whose actions are traced,
// and logs that user in, so that the user log receives the actions.
inline void logInTracingUser(QRXDatabase& database) {
  qrxtest::Administration content;
  qrxtest::FixtureUser user;
  user.name = QStringLiteral("ann");
  user.admin = true;
  user.trace = true;
  content.users.push_back(user);
  QString error;
  ASSERT_TRUE(qrxtest::installAdministration(database, content, &error)) << error.toStdString();
  QRXDatabaseModule::QRXCurrentUserID = qrxtest::fixtureUserID(database, user.name);
  ASSERT_GT(QRXDatabaseModule::QRXCurrentUserID, 0);
  QRXDatabaseModule::QRXCurrentUserRights.trace_user = true;
}

// The user log's rows as "table|row id|action", oldest first.
inline QStringList userLogLines(ScratchDatabase& scratch) {
  QStringList lines;
  const RecordSetPtr rows = scratch.query(
      QStringLiteral("select table_involved, record_id_involved, action from __user_logs order by id_user_log"));
  if (rows == nullptr) return {QStringLiteral("no user log")};
  for (; !rows->IsEOF(); rows->MoveNext())
    lines << rows->IdxField(1).StringValue() + u'|' + rows->IdxField(2).StringValue() + u'|' +
                 rows->IdxField(3).StringValue();
  return lines;
}

// A parameterised test over both engines, with one registered database
// holding the schema above (or a test's own, through databaseSchema()), connected.
class BothEngines : public testing::TestWithParam<Engine> {
protected:
  virtual QString databaseSchema(Engine engine) const { return schemaFor(engine); }

  void SetUp() override {
    resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), databaseSchema(GetParam()), &error)) << error.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
  }
  void TearDown() override { resetModule(); }

  bool isPostgres() const { return GetParam() == Engine::PostgreSQL; }

  // Installs the administration tables and the given users (name, admin,
  // trace), each with the plain password "secret" and no group, then
  // reloads the schema model so that the user count is known.
  void installUsers(const std::vector<std::tuple<QString, bool, bool>>& users) {
    qrxtest::Administration content;
    for (const auto& [name, admin, trace] : users) {
      qrxtest::FixtureUser user;
      user.name = name;
      user.admin = admin;
      user.trace = trace;
      content.users.push_back(user);
    }
    QString error;
    ASSERT_TRUE(qrxtest::installAdministration(*db, content, &error)) << error.toStdString();
  }

  qint64 userID(const QString& name) {
    RecordSetPtr rows = scratch.query(QStringLiteral("select id_user from __users where user_name=") +
                                      Database::QuoteString(name));
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).IntegerValue() : -1;
  }

  ScratchDatabase scratch;
  QRXDatabasePtr db;
};

}  // namespace recordstest
