// The login among 10,000 users: qrxusers::CheckUserPassword with the right
// password, a wrong one and an unknown name, on SQLite and on the
// PostgreSQL test server, each against one crypto_pwhash_str_verify of the
// same hash timed in turn with it; and the login dialog's list of the 10,000
// names against reading those names through sqlite3.
//
// Goals: a check costs at most 1.2 times the one hash check (the names are
// read once, in one statement; no statement and no hash per user row); the
// list fills in at most 2 times the raw read. SQLite and the hash are
// compared on CPU time, the server's side on wall time. Every user has a
// stored argon2id hash (one hash copied into every row: only the one user's
// is checked), and one name in ten has a letter beyond ASCII.
//
// Needs the PostgreSQL test server (QRX_TEST_PG, set by
// tests/servers/with-servers) for its half.
#include "BenchAlternate.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "BenchServer.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "records/Passwords.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"
#include "users/LoginCheck.h"
#include "users/WindowLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <memory>
#include <sodium.h>
#include <sqlite3.h>

namespace {

constexpr int kUsers = 10000;
const QString kPassword = QStringLiteral("correct horse battery staple");
const QString kTypedName = QStringLiteral("USER 05001");  // user 5001, typed in capitals

QString& passwordHash() {
  static QString hash = Passwords::HashPassword(kPassword);
  return hash;
}

// The administration tables, then 10,000 users, one group and its rights.
// usersSQL fills __users from a row generator of the engine, its "HASH"
// standing for the stored password.
bool fillAdministration(QRXDatabase& db, QString usersSQL) {
  if (db.StructureInstallUsersAndGroups(false) != 0) return false;
  usersSQL.replace(QStringLiteral("HASH"), Database::QuoteString(passwordHash()));
  const QString yes = db.isPostgreSql() ? QStringLiteral("true") : QStringLiteral("1");
  const QString no = db.isPostgreSql() ? QStringLiteral("false") : QStringLiteral("0");
  const bool filled =
      db.SQLExecute(usersSQL) && db.SQLExecute(QStringLiteral("insert into __groups (group_name) values ('staff')")) &&
      db.SQLExecute(QStringLiteral("insert into __users_of_groups (id_user,id_group) values (5001,1)")) &&
      db.SQLExecute(QStringLiteral("insert into __rights_of_groups (id_group,table_name,field_name,allow_read,"
                                   "allow_write) values (1,'artist','*',%1,%1),(1,'album','*',%1,%2),"
                                   "(1,'track','name',%1,%2)")
                        .arg(yes, no));
  db.Refresh(true);
  return filled && db.HasUsersAndGroups();
}

// ---------------------------------------------------------------- SQLite

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}
QString sqlitePath() { return folder().filePath(QStringLiteral("users.sqlite")); }

std::shared_ptr<QRXDatabase>& sqliteDatabase() {
  static std::shared_ptr<QRXDatabase> db;
  if (db) return db;
  auto file = SQLiteDatabase::create(sqlitePath());
  if (!file->CreateDatabaseFile()) qFatal("cannot create the SQLite users file");
  db = std::make_shared<QRXDatabase>();
  db->mDatabase = file;
  db->IsLocale = true;
  if (!db->Connect() ||
      !fillAdministration(*db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                              "WHERE i < 10000)\n"
                                              "INSERT INTO __users (user_name,user_password,is_admin,trace_user,"
                                              "user_oid)\n"
                                              "SELECT CASE WHEN i % 10 = 0 THEN 'Zoë ' ELSE 'user ' END ||\n"
                                              "  printf('%05d', i), HASH, 0, 0, i FROM n")))
    qFatal("cannot fill the SQLite users file");
  return db;
}

// -------------------------------------------------------------- PostgreSQL

using benchserver::ScratchDatabase;
using benchserver::serverConninfo;

ScratchDatabase* gScratch = nullptr;

std::shared_ptr<QRXDatabase>& postgresDatabase() {
  static std::shared_ptr<QRXDatabase> db;
  if (db || !gScratch || !gScratch->ok) return db;
  auto connection = PostgreSQLDatabase::create();
  connection->setConnectionString(gScratch->conninfo());
  connection->setDatabaseName(gScratch->name);
  auto made = std::make_shared<QRXDatabase>();
  made->mDatabase = connection;
  if (made->Connect() &&
      fillAdministration(*made, QStringLiteral("INSERT INTO __users (user_name,user_password,is_admin,trace_user,"
                                               "user_oid)\n"
                                               "SELECT CASE WHEN i % 10 = 0 THEN 'Zoë ' ELSE 'user ' END ||\n"
                                               "  lpad(i::text, 5, '0'), HASH, false, false, i\n"
                                               "FROM generate_series(1, 10000) AS i")))
    db = made;
  return db;
}

// ------------------------------------------------------------- the checks

enum Attempt { kRight, kWrong, kUnknown };

// One hash check of the stored hash, as the raw side of every ratio.
bool verifyHash() {
  static const QByteArray hash = passwordHash().toLatin1();
  static const QByteArray password = kPassword.toUtf8();
  return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                  static_cast<unsigned long long>(password.size())) == 0;
}

// The check and the one hash check timed in turn (bench/BenchAlternate.h):
// the hash's time moves by a fifth with the machine's memory traffic, and
// both sides meet the same moments of it.
void login(benchmark::State& state, const std::shared_ptr<QRXDatabase>& db, benchalternate::TimeSource now) {
  if (!db) {
    state.SkipWithError("no database (is QRX_TEST_PG set?)");
    return;
  }
  QRXDatabaseModule::theQrxDatabases = {db};
  QRXDatabaseModule::QRXForgetUsersAndGroupsDatabase();
  const auto attempt = static_cast<Attempt>(state.range(0));
  const QString name = attempt == kUnknown ? QStringLiteral("nobody 99999") : kTypedName;
  const QString password = attempt == kWrong ? QStringLiteral("correct horse battery stable") : kPassword;
  qrxusers::CheckUserPassword(name, password);  // the refusal's hash is made once, before timing
  const auto ours = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    clock.start();
    const bool accepted = qrxusers::CheckUserPassword(name, password);
    clock.stop();
    if (accepted != (attempt == kRight)) s.SkipWithError("the check gave the wrong answer");
  };
  const auto raw = [](benchmark::State& s, benchalternate::SideClock& clock) {
    clock.start();
    const bool verified = verifyHash();
    clock.stop();
    if (!verified) s.SkipWithError("the hash did not verify");
  };
  benchalternate::alternate(state, ours, raw, now);
  if (attempt == kRight && QRXDatabaseModule::QRXCurrentGroupRights.size() != 3)
    state.SkipWithError("the session was not opened");
  QRXDatabaseModule::QRXEndSession();
}

void BM_LoginSQLite(benchmark::State& state) { login(state, sqliteDatabase(), benchalternate::processCpuSeconds); }
void BM_LoginPostgres(benchmark::State& state) { login(state, postgresDatabase(), benchalternate::wallSeconds); }

// ------------------------------------------------------ the list of names

void BM_LoginDialogNames(benchmark::State& state) {
  const std::shared_ptr<QRXDatabase>& db = sqliteDatabase();
  for (auto _ : state) {
    state.PauseTiming();
    auto dialog = std::make_unique<WindowLogin>();
    state.ResumeTiming();
    dialog->Constructor(db);
    state.PauseTiming();
    const bool whole = dialog->CBName()->count() == kUsers;
    dialog.reset();
    if (!whole) {
      state.SkipWithError("the list does not hold every name");
      break;
    }
    state.ResumeTiming();
  }
}

void BM_RawSQLiteNames(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(sqlitePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const char* sql = "select user_name from __users order by user_name asc";
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    QStringList names;
    while (sqlite3_step(statement) == SQLITE_ROW)
      names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                 sqlite3_column_bytes(statement, 0));
    sqlite3_finalize(statement);
    if (names.size() != kUsers) state.SkipWithError("the names were not all read");
  }
  sqlite3_close(db);
}

// A hash check takes a sizeable part of a second and a busy machine slows
// some runs far more than others: each side counts by its fastest of five.
BENCHMARK(BM_LoginSQLite)->Arg(kRight)->Arg(kWrong)->Arg(kUnknown)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_LoginPostgres)
    ->Arg(kRight)
    ->Arg(kWrong)
    ->Arg(kUnknown)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5);
BENCHMARK(BM_LoginDialogNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSQLiteNames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  if (sodium_init() < 0) return 1;
  ScratchDatabase scratch(QStringLiteral("qrx_bench_login"));
  gScratch = &scratch;
  if (!scratch.ok) std::printf("bench_login: no PostgreSQL test server (QRX_TEST_PG); its half is not measured\n");
  sqliteDatabase();
  postgresDatabase();  // both made before any timing

  benchratio::RatioReporter reporter(benchratio::Clock::Cpu, true);
  benchmark::RunSpecifiedBenchmarks(&reporter, "BM_LoginSQLite|BM_LoginPostgres|Names");
  for (const char* attempt : {"0", "1", "2"}) {
    reporter.printCounterRatio(std::string("BM_LoginSQLite/") + attempt + "/repeats:5", "ours", "raw", 1.2,
                               benchratio::Clock::Cpu);
    reporter.printCounterRatio(std::string("BM_LoginPostgres/") + attempt + "/repeats:5/manual_time", "ours", "raw",
                               1.2, benchratio::Clock::Wall);
  }
  reporter.printRatio("BM_LoginDialogNames", "BM_RawSQLiteNames", 2.0);
  benchmark::Shutdown();
  QRXDatabaseModule::theQrxDatabases.clear();
  return reporter.exitStatus();
}
