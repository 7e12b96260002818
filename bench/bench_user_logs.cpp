// The user-log list window on a users-and-groups SQLite file holding
// 1,000,000 log rows of 200 users in 10 groups (one user in ten in no
// group): the window is built, its list counts the rows of its join and
// fills its first page, newest first, and is painted; then a text search
// ("login", looked for in the table, action, user and group names and, as
// it is no number, never through the record id) recounts and fills the
// first page again. The reference is the same statements the window's list
// sent, prepared and stepped through a raw sqlite3 connection, every column
// read as text.
//
// Goal: each costs at most 2 times the raw statements. The database is
// watched: no result may hold more than one page of rows (nothing reads
// every row).
#include "BenchMain.h"
#include "BenchRatio.h"

#include "BenchDatabases.h"
#include "appbase/Alerts.h"
#include "db/engine/SQLiteDatabase.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"
#include "users/WindowListUserLogs.h"

#include <QApplication>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

constexpr qint64 kRows = 1000000;

// The administration tables, then the rows in three statements: a log row's
// date, user, group, table, record and action all follow from its number.
const QString& databasePath() {
  static QTemporaryDir folder;
  static QString path;
  if (!path.isEmpty()) return path;
  path = folder.filePath(QStringLiteral("users.sqlite"));
  auto file = SQLiteDatabase::create(path);
  if (!file->CreateDatabaseFile()) qFatal("cannot create the benchmark database");
  file->Close();
  QRXDatabase tables;
  tables.mDatabase = SQLiteDatabase::create(path);
  tables.IsLocale = true;
  if (!tables.Connect() || tables.StructureInstallUsersAndGroups(false) != 0) qFatal("no administration tables");
  const QString rows = QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<10) "
      "INSERT INTO __groups (id_group,group_name,is_admin) SELECT i,'Group '||i,i=1 FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200) "
      "INSERT INTO __users (id_user,user_name,is_admin,trace_user) SELECT i,'user '||i,i=1,1 FROM n;"
      "INSERT INTO __users_of_groups (id_user,id_group) SELECT id_user,1+id_user%10 FROM __users WHERE id_user%10<>0;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
      "INSERT INTO __user_logs (id_user_log,log_date_time,table_involved,record_id_involved,action,id_user,id_group) "
      "SELECT i,datetime('2020-01-01',(i*37)||' seconds'),CASE i%4 WHEN 0 THEN '' ELSE 'table '||(i%50) END,"
      "CASE i%4 WHEN 0 THEN -1 ELSE i%1000 END,"
      "CASE i%5 WHEN 0 THEN 'Login' WHEN 1 THEN 'Logout' WHEN 2 THEN 'Open List Window' ELSE 'Open Page Window' END,"
      "1+i%200,CASE WHEN (1+i%200)%10=0 THEN NULL ELSE 1+(1+i%200)%10 END FROM n;");
  if (!tables.mDatabase->SQLExecute(rows.arg(kRows))) qFatal("cannot fill the benchmark database");
  tables.Close();
  return path;
}

// The statements the list sent, for the raw side.
struct Sent : benchdb::WatchedDatabase {
  QStringList statements;
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    statements << sql;
    return WatchedDatabase::SQLSelect(sql, unused);
  }
};

std::shared_ptr<Sent>& database() {
  static std::shared_ptr<Sent> db;
  if (db == nullptr) {
    db = std::make_shared<Sent>();
    db->mDatabase = SQLiteDatabase::create(databasePath());
    db->IsLocale = true;
    if (!db->Connect()) qFatal("cannot open the benchmark database");
    QRXDatabaseModule::theQrxDatabases = {db};
    // An administrator's session, whose group may read the log.
    using namespace QRXDatabaseModule;
    QRXHasUsersAndGroups(1);
    QRXCurrentUserID = 1;
    QRXCurrentUserRights.is_admin = true;
    QRXCurrentGroupID = {1};
    for (const char* table : {"__user_logs", "__users", "__groups"})
      QRXCurrentGroupRights.push_back({QLatin1String(table), QStringLiteral("*"), true, true, true, true, true, true});
  }
  return db;
}

QStringList& openingSQL() {
  static QStringList sql;
  return sql;
}
QStringList& searchSQL() {
  static QStringList sql;
  return sql;
}

// One page at most was read, and the grid holds rows.
bool onePageRead(benchmark::State& state, CCQRXList& list, qint64 expected) {
  const qint64 page = list.mNumberOfVisibleRows();
  const qint64 shown = list.inListbox()->RowCount();
  if (database()->largestResult > page || shown == 0 || shown > page || list.mActualRecordCount != expected) {
    state.SkipWithError("the list read more than one page, nothing, or counted wrong");
    return false;
  }
  return true;
}

void startWatching() {
  database()->largestResult = 0;
  database()->statements.clear();
}

void BM_UserLogsOpen(benchmark::State& state) {
  database();
  for (auto _ : state) {
    state.PauseTiming();
    startWatching();
    state.ResumeTiming();
    auto* window = QRXListWindow::make<WindowListUserLogs>();
    window->show();
    CCQRXList* list = window->CCQRXList1();
    list->inListbox()->viewport()->repaint();
    state.PauseTiming();
    // Rows of the 20 users in no group stay; none of a removed user exists.
    const bool ok = onePageRead(state, *list, kRows);
    openingSQL() = database()->statements;
    delete window;
    if (!ok) break;
    state.ResumeTiming();
  }
}

void BM_UserLogsSearch(benchmark::State& state) {
  auto* window = QRXListWindow::make<WindowListUserLogs>();
  window->show();
  CCQRXList* list = window->CCQRXList1();
  for (auto _ : state) {
    state.PauseTiming();
    list->FindRows(QString());
    startWatching();
    state.ResumeTiming();
    list->FindRows(QStringLiteral("login"));
    list->inListbox()->viewport()->repaint();
    state.PauseTiming();
    const bool ok = onePageRead(state, *list, kRows / 5);
    searchSQL() = database()->statements;
    if (!ok) break;
    state.ResumeTiming();
  }
  delete window;
}

// Prepares, steps and reads every column as text, as a grid takes it.
bool runRaw(sqlite3* db, const QString& sql) {
  sqlite3_stmt* statement = nullptr;
  const QByteArray text = sql.toUtf8();
  if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) return false;
  const int columns = sqlite3_column_count(statement);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE;
}

void runRawStatements(benchmark::State& state, const QStringList& statements) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      statements.isEmpty()) {
    state.SkipWithError("no raw connection, or the list sent nothing");
    sqlite3_close(db);
    return;
  }
  for (auto _ : state) {
    for (const QString& sql : statements)
      if (!runRaw(db, sql)) {
        state.SkipWithError("a raw statement failed");
        sqlite3_close(db);
        return;
      }
  }
  sqlite3_close(db);
}

void BM_RawOpeningStatements(benchmark::State& state) { runRawStatements(state, openingSQL()); }
void BM_RawSearchStatements(benchmark::State& state) { runRawStatements(state, searchSQL()); }

BENCHMARK(BM_UserLogsOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawOpeningStatements)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UserLogsSearch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawSearchStatements)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  database();  // built before any timing
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_UserLogsOpen/iterations:5", "BM_RawOpeningStatements/iterations:5", 2.0);
  reporter.printRatio("BM_UserLogsSearch/iterations:5", "BM_RawSearchStatements/iterations:5", 2.0);
  benchmark::Shutdown();
  QRXDatabaseModule::theQrxDatabases.clear();
  return reporter.exitStatus();
}
