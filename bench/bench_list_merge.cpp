// Merging 1,000 selected records of a list into the first one (the question
// confirmed, the chooser's first row taken, the owner consenting; the
// chooser's query and the redraw included) on a SQLite file with users,
// groups and locks, a logged-in user whose actions are traced, against the
// same per-record statements sent raw through sqlite3 in the same run
// (lock, DELETE, unlock, user-log row), on CPU time. Goal: ours costs at
// most 2 times the raw statements. The merged rows are put back outside
// the timed part.
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "ListEditingBench.h"

#include "records/QRXDatabaseModule.h"
#include "records/Session.h"

#include <QApplication>
#include <sqlite3.h>

#include <string>

namespace {

constexpr qint64 kRows = 100000;
constexpr qint64 kMerged = 1000;

const char kRestore[] = "INSERT OR IGNORE INTO item SELECT * FROM item_kept";

class Consenting : public listbench::GivenDatabase {
public:
  using GivenDatabase::GivenDatabase;
  bool MergeRecordsPossible(CCQRXList&, const std::vector<qint64>&) override { return true; }
};

QString sqliteFile() {
  const QString path = benchdb::buildFolderFile(QStringLiteral("bench_list_merge.sqlite"));
  benchdb::makeItemDatabase(
      path, kRows, QStringLiteral("CREATE TABLE item_kept AS SELECT * FROM item WHERE id <= %1;").arg(kMerged));
  return path;
}

std::vector<qint64> mergedIDs() {
  std::vector<qint64> ids;
  for (qint64 id = 1; id <= kMerged; ++id) ids.push_back(id);
  return ids;
}

// The database registered as the application's, with its users-and-groups
// tables and one traced administrator logged in.
QRXDatabasePtr loggedInDatabase() {
  const QRXDatabasePtr database = listbench::openSQLite(sqliteFile());
  if (!database) return nullptr;
  QRXDatabaseModule::theQrxDatabases = {database};
  if (!database->TableExists(QStringLiteral("__users"))) {
    database->StructureInstallUsersAndGroups(false);
    database->SQLExecute(QStringLiteral("insert into __users (user_name,user_password,is_admin,trace_user) values "
                                        "('ann','secret',1,1)"));
    database->Refresh(true);
  }
  const RecordSetPtr ann = database->SQLSelect(QStringLiteral("select id_user from __users where user_name='ann'"));
  QRXDatabaseModule::QRXCurrentUserID = ann ? ann->IdxField(1).IntegerValue() : 1;
  QRXDatabaseModule::QRXCurrentUserRights = {};
  QRXDatabaseModule::QRXCurrentUserRights.is_admin = true;
  QRXDatabaseModule::QRXCurrentUserRights.trace_user = true;
  return database;
}

void BM_ListMerge(benchmark::State& state) {
  const QRXDatabasePtr database = loggedInDatabase();
  if (!database) {
    state.SkipWithError("cannot open the database");
    return;
  }
  listbench::ListWindow w(database, QStringLiteral("item"), QStringLiteral("item.id,item.label"), [](CCQRXList& l) {
    l.mCanMerge = true;
    l.mFieldsForMergeSelection = QStringLiteral("label,amount");
  });
  Consenting owner(database);
  w.list->setListOwner(&owner);
  for (auto _ : state) {
    state.PauseTiming();
    database->SQLExecute(QString::fromLatin1(kRestore));
    w.list->DeselectAll();
    w.list->mSelectedRowIDs->AddElements(mergedIDs());
    state.ResumeTiming();
    w.list->_EditionMergeRecords_Action();
    state.PauseTiming();
    const RecordSetPtr left = database->SQLSelect(
        QStringLiteral("select count(*) from item where id<=%1").arg(kMerged));
    if (!left || left->IdxField(1).IntegerValue() != 1) {
      state.SkipWithError("the records were not merged");
      break;
    }
    state.ResumeTiming();
  }
}

void BM_RawMerge(benchmark::State& state) {
  loggedInDatabase();  // the tables exist
  sqlite3* db = nullptr;
  if (sqlite3_open(sqliteFile().toUtf8().constData(), &db) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    return;
  }
  const std::string user = std::to_string(QRXDatabaseModule::QRXCurrentUserID);
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3_exec(db, kRestore, nullptr, nullptr, nullptr);
    state.ResumeTiming();
    for (qint64 id = 2; id <= kMerged; ++id) {
      const std::string row = std::to_string(id);
      const std::string sql =
          "INSERT OR IGNORE INTO __qrxlocks (lock_table,lock_rowid,id_user,start_datetime) VALUES ('item'," + row +
          "," + user + ",'2026-01-01 10:00:00');DELETE FROM item WHERE id=" + row +
          ";DELETE FROM __qrxlocks WHERE lock_rowid=" + row + " AND lock_table='item' AND id_user=" + user +
          ";INSERT INTO __user_logs (id_user,table_involved,record_id_involved,action) VALUES (" + user + ",'item'," +
          row + ",'Delete record')";
      if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        break;
      }
    }
    if (state.error_occurred()) break;
  }
  sqlite3_close(db);
}

BENCHMARK(BM_ListMerge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawMerge)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  platform::installDialogs(std::make_shared<listbench::ConfirmingDialogs>());
  sqliteFile();  // built before any timing
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ListMerge/iterations:3", "BM_RawMerge/iterations:3", 2.0, benchratio::Clock::Cpu);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
