// The test bed of the structure operations: a QRXDatabase that records the
// statements and queries its operations send (every one goes through the
// virtual SQLExecute / SQLSelect), leaving out those of the schema reloads,
// which it counts instead; and a database of its own on each engine (an
// SQLite file in a temporary folder, a scratch database on the PostgreSQL
// and MariaDB test servers), connected through that object.
#pragma once

#include "support/Doubles.h"
#include "support/TestSupport.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/MySQLCommunityServer.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace structuretest {

class TracingDatabase : public QRXDatabase {
public:
  QStringList statements;  // SQLExecute, in order
  QStringList queries;     // SQLSelect, in order
  int refreshes = 0;
  // When 0 or more, the engine code the object answers (1, 3 and 4 are
  // never detected, so they can only be met this way).
  int engineOverride = -1;

  bool SQLExecute(const QString& sql) override {
    if (mReloading == 0) statements << sql;
    return QRXDatabase::SQLExecute(sql);
  }
  qint64 SQLExecute(const QString& sql, const QString& table) override {
    if (mReloading == 0) statements << sql;
    return QRXDatabase::SQLExecute(sql, table);
  }
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    if (mReloading == 0) queries << sql;
    return QRXDatabase::SQLSelect(sql, unused);
  }
  void Refresh(bool force = true) override {
    ++refreshes;
    ++mReloading;
    QRXDatabase::Refresh(force);
    --mReloading;
  }
  int Engine() const override { return engineOverride >= 0 ? engineOverride : QRXDatabase::Engine(); }

  void clearTrace() {
    statements.clear();
    queries.clear();
    refreshes = 0;
    qrxtest::doubles().dialogs->messages.clear();
  }

private:
  int mReloading = 0;
};

inline QStringList alerts() { return qrxtest::doubles().dialogs->shownTexts(); }

enum class Kind { SQLite, PostgreSQL, MariaDB };

// A database of its own on one engine, with the traced object connected to it.
class Bed {
public:
  explicit Bed(Kind kind) : mKind(kind) {}

  // False when the engine's server is not configured (the test then skips).
  bool open() {
    db = std::make_shared<TracingDatabase>();
    switch (mKind) {
      case Kind::SQLite: {
        mFolder = std::make_unique<QTemporaryDir>();
        auto conn = SQLiteDatabase::create(mFolder->filePath(QStringLiteral("structure.sqlite")));
        db->mDatabase = conn;
        db->IsLocale = true;
        if (!conn->CreateDatabaseFile()) return false;
        conn->Close();
        break;
      }
      case Kind::PostgreSQL: {
        if (qrxtest::postgresConninfo().isEmpty()) return false;
        mPg = std::make_unique<qrxtest::PgScratchDatabase>();
        if (!mPg->ok()) return false;
        auto conn = PostgreSQLDatabase::create();
        conn->setConnectionString(mPg->conninfo());
        db->mDatabase = conn;
        break;
      }
      case Kind::MariaDB: {
        if (!qrxtest::mysqlParams().valid()) return false;
        mMy = std::make_unique<qrxtest::MySQLScratchDatabase>();
        if (!mMy->ok()) return false;
        const qrxtest::MySQLParams p = mMy->params();
        auto conn = MySQLCommunityServer::create();
        conn->setHost(p.host);
        conn->setPort(p.port);
        conn->setUserName(p.user);
        conn->setPassword(p.password);
        conn->setDatabaseName(p.database);
        db->mDatabase = conn;
        break;
      }
    }
    const bool connected = db->Connect();
    db->clearTrace();
    return connected;
  }

  // Runs set-up SQL on the connection itself (not traced) and reloads the model.
  void setUp(const QString& sql) {
    ASSERT_TRUE(db->mDatabase->SQLExecute(sql)) << db->mDatabase->ErrorMessage().toStdString();
    db->Refresh(true);
    db->clearTrace();
  }

  // The first column of the first row of a query on the connection itself,
  // as text; "<none>" when no row comes back.
  QString value(const QString& sql) const {
    RecordSetPtr rs = db->mDatabase->SQLSelect(sql);
    if (!rs || rs->RecordCount() <= 0) return QStringLiteral("<none>");
    rs->MoveFirst();
    return rs->IdxField(1).StringValue();
  }

  std::shared_ptr<TracingDatabase> db;

private:
  Kind mKind;
  std::unique_ptr<QTemporaryDir> mFolder;
  std::unique_ptr<qrxtest::PgScratchDatabase> mPg;
  std::unique_ptr<qrxtest::MySQLScratchDatabase> mMy;
};

// Texts compared and printed one per line.
inline std::string lines(const QStringList& texts) { return texts.join(QLatin1Char('\n')).toStdString(); }

// The result a step expects when the engine refuses its statement: the
// engine's code (neither 0 nor -1) after the "Database Error" alert.
constexpr qint64 kDatabaseError = std::numeric_limits<qint64>::min();

// One operation of a scenario: what it answers, the statements it sends
// (exactly, in order) and what the database or the model shows afterwards.
struct Step {
  const char* label;
  std::function<qint64(TracingDatabase&)> run;
  qint64 result;
  QStringList statements;
  std::function<void(Bed&)> check = nullptr;
};

inline void runSteps(Bed& bed, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    bed.db->clearTrace();
    const qint64 result = step.run(*bed.db);
    bool errorShown = false;
    for (const QString& text : alerts()) errorShown = errorShown || text.startsWith(QStringLiteral("Database Error: "));
    if (step.result == kDatabaseError) {
      EXPECT_NE(result, 0);
      EXPECT_NE(result, -1);
      EXPECT_TRUE(errorShown);
    } else {
      EXPECT_EQ(result, step.result);
      EXPECT_FALSE(errorShown) << lines(alerts());
    }
    EXPECT_EQ(lines(bed.db->statements), lines(step.statements));
    if (step.check) step.check(bed);
  }
}

}  // namespace structuretest

#define STRUCTURE_OPEN(bed, kind)                                      \
  do {                                                                 \
    if ((kind) == ::structuretest::Kind::PostgreSQL) QRX_REQUIRE_PG(); \
    if ((kind) == ::structuretest::Kind::MariaDB) QRX_REQUIRE_MYSQL(); \
    ASSERT_TRUE((bed).open());                                         \
  } while (0)
