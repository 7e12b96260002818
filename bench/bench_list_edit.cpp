// Editing from a record list on SQLite, against the raw C API in the same
// run, on CPU time:
//  - an in-place edit of a cell (the end of the edit as the grid raises it:
//    the UPDATE by key, the owner's events, the redraw of the page shown)
//    in a list of a 1,000,000-row table, against the raw UPDATE by key and
//    the list's own page query stepped through sqlite3. Goal: at most 2×.
//  - adding a record after the current row of an included list of 10,000
//    rows in manual order (AddRecord: the ids query, the renumbering in one
//    transaction, the insert and the recounted redraw), against the same
//    ids query and the same renumbering text sent raw in one transaction,
//    the two timed in turn (bench/BenchAlternate.h). Goal: at most 1.5×.
// The added records are removed outside the timed part.
#include "BenchAlternate.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "ListEditingBench.h"

#include "grid/CommonListBox.h"
#include "list/ListOrder.h"

#include <QTemporaryDir>
#include <sqlite3.h>

#include <string>

namespace {

constexpr qint64 kRows = 1000000;
constexpr qint64 kIncluded = 10000;  // the rows of box 1
constexpr qint64 kCurrentRow = 5;

QString fillStatements() { return listbench::boxesOfItems(kRows, kIncluded); }

QString sqliteFile() {
  static QTemporaryDir folder;
  static QString path;
  if (path.isEmpty()) {
    path = folder.filePath(QStringLiteral("items.sqlite"));
    auto db = SQLiteDatabase::create(path);
    if (!db->CreateDatabaseFile() || !db->SQLExecute(fillStatements()))
      qFatal("cannot build the benchmark database: %s", qPrintable(db->ErrorMessage()));
  }
  return path;
}

bool sqliteExec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Steps every row of a query, reading each column as the list does.
bool stepAll(sqlite3* db, const std::string& sql, std::vector<qint64>* firstColumn = nullptr) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return false;
  const int columns = sqlite3_column_count(statement);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    if (firstColumn) firstColumn->push_back(sqlite3_column_int64(statement, 0));
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
  }
  return sqlite3_finalize(statement) == SQLITE_OK;
}

// The texts the list sends, taken from a list set up once: its page query
// and its ids query.
struct ListTexts {
  std::string pageQuery;
};
ListTexts gTexts;

// ------------------------------------------------------------ in-place edit

void BM_ListCellEdit(benchmark::State& state) {
  const QRXDatabasePtr database = listbench::openSQLite(sqliteFile());
  if (!database) {
    state.SkipWithError("cannot open the database");
    return;
  }
  listbench::ListWindow w(database, QStringLiteral("item"), QStringLiteral("item.id,item.label,item.amount"),
                          [](CCQRXList& list) { list.mEditableColumns = QStringLiteral("F,T"); });
  gTexts.pageQuery = w.list->mLastSQLSearchString.toStdString();
  CommonListBox& grid = *w.list->inListbox();
  qint64 n = 0;
  for (auto _ : state) {
    const QString text = QStringLiteral("label edited ") + QString::number(++n);
    grid.setCell(0, 1, text);
    w.list->inListbox_CellAction(grid, 0, 1);
    if (grid.Cell(0, 1) != text) {
      state.SkipWithError("the edit was not stored");
      break;
    }
  }
}

void BM_RawCellEdit(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open(sqliteFile().toUtf8().constData(), &db) != SQLITE_OK || gTexts.pageQuery.empty()) {
    state.SkipWithError("cannot open the database, or no page query");
    sqlite3_close(db);
    return;
  }
  qint64 n = 0;
  for (auto _ : state) {
    const std::string update = "update item set label='raw edited " + std::to_string(++n) + "' where id=1";
    if (!sqliteExec(db, update) || !stepAll(db, gTexts.pageQuery)) state.SkipWithError(sqlite3_errmsg(db));
  }
  sqlite3_close(db);
}

// ------------------------------------------------------------ adding after the current row

const char kRemoveAdded[] = "DELETE FROM item WHERE id > 1000000";

// The list's add after the current row and the same ids query and
// renumbering sent raw, timed in turn on CPU time: both sides renumber the
// same 10,000 rows, and meet the same moments of a busy machine.
void BM_AddAfterCurrentInTurn(benchmark::State& state) {
  const QRXDatabasePtr database = listbench::openSQLite(sqliteFile());
  if (!database) {
    state.SkipWithError("cannot open the database");
    return;
  }
  listbench::ListWindow w(database, QStringLiteral("item"), QStringLiteral("item.id,item.label"), [](CCQRXList& l) {
    l.mFatherFieldName = QStringLiteral("box.id");
    l.mSonFieldName = QStringLiteral("item.box");
    l.mSonRowtagTableAndField = QStringLiteral("item.id");
    l.SetFatherValue(QStringLiteral("1"));
  });
  if (!w.list->HasListOrders() || w.list->mActualRecordCount != kIncluded) {
    state.SkipWithError("the included list is not in manual order");
    return;
  }
  const std::string idsQuery = (QStringLiteral("select item.id as rowid from item") +
                                w.list->SQLBuildJoinAndWhereClause() + w.list->SQLBuildSortClause(false))
                                   .toStdString();
  sqlite3* db = nullptr;
  if (sqlite3_open(sqliteFile().toUtf8().constData(), &db) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    sqlite3_close(db);
    return;
  }
  const auto ours = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    database->mDatabase->SQLExecute(QString::fromLatin1(kRemoveAdded));
    w.list->RedrawListbox(true, false);
    w.list->inListbox()->setListIndex(kCurrentRow);
    clock.start();
    const qint64 id = w.list->AddRecord(true, true);
    clock.stop();
    if (id <= kRows) s.SkipWithError("no record was added");
  };
  const auto raw = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    clock.start();
    std::vector<qint64> ids;
    ids.reserve(kIncluded + 1);
    bool done = stepAll(db, idsQuery, &ids);
    if (done) {
      std::string text = "BEGIN TRANSACTION;\n";
      qint64 counter = 1;
      for (size_t i = 0; i < ids.size(); ++i) {
        text += "UPDATE item SET __list_order=" + std::to_string(counter++) + " WHERE id=" + std::to_string(ids[i]) +
                ";\n";
        if (static_cast<qint64>(i) == kCurrentRow) ++counter;
      }
      text += "END TRANSACTION;\n";
      done = sqliteExec(db, text);
    }
    clock.stop();
    if (!done) s.SkipWithError(sqlite3_errmsg(db));
  };
  benchalternate::alternate(state, ours, raw);
  sqlite3_close(db);
  database->mDatabase->SQLExecute(QString::fromLatin1(kRemoveAdded));
}

BENCHMARK(BM_ListCellEdit)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_RawCellEdit)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_AddAfterCurrentInTurn)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  listbench::PreferenceStore preferences;
  sqliteFile();  // built before any timing

  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ListCellEdit/iterations:200", "BM_RawCellEdit/iterations:200", 2.0);
  reporter.printCounterRatio("BM_AddAfterCurrentInTurn/iterations:20/manual_time", "ours", "raw", 1.5,
                             benchratio::Clock::Cpu);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
