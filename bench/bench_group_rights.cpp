// The group page's "Insert All Tables" on the PostgreSQL test server, for a
// main database of 1,000 tables and a group that has none of them yet: one
// transaction, an existence query per table and the inserts grouped, 1000
// to a text. The reference sends the same statements (recorded from our
// run) through raw libpq: the existence queries one by one, the inserts in
// the same batches of 1000 joined by ";" and a carriage return, between
// BEGIN and COMMIT.
//
// Goal: ours costs at most 1.5 times raw libpq. An "All" button is checked
// to send one statement for the 1,000 rows, and the menu to hold a row per
// table of the main database and one per users-and-groups table (those are
// granted one at a time, never by "Insert All Tables"), built once. Needs
// the PostgreSQL test server (QRX_TEST_PG, set by tests/servers/with-servers).
#include "BenchMain.h"
#include "BenchRatio.h"
#include "BenchServer.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"
#include "users/WindowPageGroup.h"

#include <QApplication>
#include <QPushButton>
#include <QSet>
#include <libpq-fe.h>

namespace {

constexpr int kTables = 1000;
constexpr int kBatch = 1000;

using benchserver::ScratchDatabase;
using benchserver::serverConninfo;

// Notes what the page sends: the queries, and the statements that go
// through SQLExecute (grouped inserts, "All" updates).
class Recording : public QRXDatabase {
public:
  QStringList selects;
  QStringList executes;
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    selects << sql;
    return QRXDatabase::SQLSelect(sql, unused);
  }
  bool SQLExecute(const QString& sql) override {
    executes << sql;
    return QRXDatabase::SQLExecute(sql);
  }
  using QRXDatabase::SQLExecute;
};

ScratchDatabase* gScratch = nullptr;
std::shared_ptr<Recording> gDatabase;
qint64 gGroup = 0;
QStringList gExistenceQueries;
QStringList gInserts;

bool exec(PGconn* conn, const QByteArray& sql) {
  PGresult* result = PQexec(conn, sql.constData());
  const ExecStatusType status = PQresultStatus(result);
  PQclear(result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

void emptyRights() {
  if (!gDatabase->mDatabase->SQLExecute(QStringLiteral("DELETE FROM __rights_of_groups")))
    qFatal("cannot empty the rights");
}

bool setUp() {
  QString tables;
  for (int i = 1; i <= kTables; ++i)
    tables += QStringLiteral("CREATE TABLE stock_%1 (id_stock_%1 serial primary key, label varchar(40));").arg(i);
  if (!ScratchDatabase::run(gScratch->conninfo(), tables)) return false;
  auto connection = PostgreSQLDatabase::create();
  connection->setConnectionString(gScratch->conninfo());
  gDatabase = std::make_shared<Recording>();
  gDatabase->mDatabase = connection;
  QRXDatabaseModule::theQrxDatabases = {gDatabase};
  if (!gDatabase->Connect() || gDatabase->StructureInstallUsersAndGroups(true) != 0) return false;
  if (!gDatabase->mDatabase->SQLExecute(
          QStringLiteral("INSERT INTO __groups (group_name,is_admin) VALUES ('Stock keepers',false);"
                         "INSERT INTO __users (user_name,is_admin) VALUES ('keeper',true);")))
    return false;
  RecordSetPtr group = gDatabase->SQLSelect(QStringLiteral("SELECT max(id_group) FROM __groups"));
  gGroup = group && !group->IsEOF() ? group->IdxField(1).IntegerValue() : 0;
  using namespace QRXDatabaseModule;
  QRXForgetUsersAndGroupsDatabase();
  QRXHasUsersAndGroups(1);
  QRXCurrentUserID = 1;
  QRXCurrentUserRights.is_admin = true;
  return gGroup > 0 && QRXGetUserAndGroupDatabase() == gDatabase;
}

// Every table of the main database has its row in the "Create Tables…"
// menu, and so has every users-and-groups table.
bool menuOffersEveryTable(const WindowPageGroup& page) {
  QSet<QString> offered;
  for (const platform::MenuItem& row : page.CreateTablesMenu()) offered.insert(row.text);
  const auto offers = [&offered](const QString& table) {
    return offered.contains(WindowPageGroup::kInsertTable() + table + QLatin1Char('\''));
  };
  for (int i = 1; i <= kTables; ++i)
    if (!offers(QStringLiteral("stock_%1").arg(i))) return false;
  for (const QString& table : QRXDatabaseModule::QRXUsersAndGroupsTables())
    if (!offers(table)) return false;
  return true;
}

void BM_InsertAllTables(benchmark::State& state) {
  WindowPageGroup* page = QRXPageWindow::make<WindowPageGroup>(gDatabase, QStringLiteral("__groups"), gGroup);
  if (!menuOffersEveryTable(*page)) state.SkipWithError("the menu lacks tables");
  for (auto _ : state) {
    state.PauseTiming();
    emptyRights();
    gDatabase->selects.clear();
    gDatabase->executes.clear();
    state.ResumeTiming();
    page->BtnCreateTables_Action(WindowPageGroup::kInsertAllTables());
    state.PauseTiming();
    RecordSetPtr rows = gDatabase->SQLSelect(QStringLiteral("SELECT count(*) FROM __rights_of_groups"));
    if (!rows || rows->IdxField(1).IntegerValue() != kTables) {
      state.SkipWithError("not every table was inserted");
      break;
    }
    gExistenceQueries = gDatabase->selects.filter(QStringLiteral("select count(*) from __rights_of_groups"));
    gInserts = gDatabase->executes;
    state.ResumeTiming();
  }
  // One statement for every row of the group.
  gDatabase->executes.clear();
  page->BtnAllRead()->click();
  if (gDatabase->executes.size() != 1) state.SkipWithError("an All button sent more than one statement");
  page->ReleaseRecordLock();
  delete page;
}

void BM_RawLibpq(benchmark::State& state) {
  PGconn* conn = PQconnectdb(gScratch->conninfo().toUtf8().constData());
  if (gExistenceQueries.size() != kTables || gInserts.size() != kTables) state.SkipWithError("nothing recorded");
  for (auto _ : state) {
    state.PauseTiming();
    emptyRights();
    state.ResumeTiming();
    bool ok = exec(conn, "BEGIN");
    for (const QString& query : gExistenceQueries) ok = exec(conn, query.toUtf8()) && ok;
    QByteArray batch;
    for (int i = 0; i < gInserts.size(); ++i) {
      batch += gInserts[i].toUtf8();
      batch += ";\r";
      if ((i + 1) % kBatch == 0 || i + 1 == gInserts.size()) {
        ok = exec(conn, batch) && ok;
        batch.clear();
      }
    }
    ok = exec(conn, "COMMIT") && ok;
    if (!ok) {
      state.SkipWithError(PQerrorMessage(conn));
      break;
    }
  }
  PQfinish(conn);
}

BENCHMARK(BM_InsertAllTables)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RawLibpq)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  if (serverConninfo().isEmpty()) {
    std::printf("bench_group_rights: QRX_TEST_PG is not set (run through tests/servers/with-servers)\n");
    return 1;
  }
  ScratchDatabase scratch(QStringLiteral("qrx_bench_rights"));
  gScratch = &scratch;
  if (!scratch.ok || !setUp()) {
    std::printf("bench_group_rights: cannot create the benchmark database\n");
    return 1;
  }
  benchratio::RatioReporter reporter(benchratio::Clock::Wall);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_InsertAllTables/iterations:10", "BM_RawLibpq/iterations:10", 1.5);
  benchmark::Shutdown();
  QRXDatabaseModule::theQrxDatabases.clear();
  gDatabase.reset();
  return reporter.exitStatus();
}
