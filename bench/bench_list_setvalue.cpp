// Set Value to Selection from a list's contextual menu: one value into one
// field of 100,000 selected rows of a 1,000,000-row SQLite table (the
// question confirmed, the redraw that follows included), against one raw
// "UPDATE item SET amount=… WHERE id IN (…)" of the same ids through
// sqlite3, in the same run, on CPU time. Goal: ours costs at most 1.5
// times the raw statement. Then, unmeasured, the same command with nothing
// selected: the list's database must see no result larger than a page (the
// statement names the list's filter, it reads no id).
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "ListEditingBench.h"

#include <QApplication>
#include <sqlite3.h>

#include <string>

namespace {

constexpr qint64 kRows = 1000000;
constexpr qint64 kEvery = 10;  // 100,000 selected rows

QString sqliteFile() {
  const QString path = benchdb::buildFolderFile(QStringLiteral("bench_list_setvalue.sqlite"));
  benchdb::makeItemDatabase(path, kRows);
  return path;
}

std::vector<qint64> selectedIDs() { return listbench::everyNthID(kEvery, kRows); }

platform::MenuItem valueItem(int value) {
  platform::MenuItem item;
  item.text = QString::number(value);
  item.tag = QStringLiteral("SetValue,amount,") + item.text;
  return item;
}

void BM_ListSetValue(benchmark::State& state) {
  const QRXDatabasePtr database = listbench::openSQLite(sqliteFile());
  listbench::ListWindow w(database, QStringLiteral("item"), QStringLiteral("item.id,item.label,item.amount"));
  const std::vector<qint64> ids = selectedIDs();
  // Above every amount the fixture writes (half the id), so that the count
  // below finds only the rows this command wrote.
  int value = static_cast<int>(kRows);
  for (auto _ : state) {
    state.PauseTiming();
    w.list->DeselectAll();
    w.list->mSelectedRowIDs->AddElements(ids);
    ++value;
    state.ResumeTiming();
    w.list->inListbox_ContextualMenuAction(*w.list->inListbox(), valueItem(value));
    state.PauseTiming();
    const RecordSetPtr check = database->SQLSelect(
        QStringLiteral("select count(*) from item where amount=%1").arg(value));
    if (!check || check->IdxField(1).IntegerValue() != static_cast<qint64>(ids.size())) {
      state.SkipWithError("the value was not written to the selection");
      break;
    }
    state.ResumeTiming();
  }
}

void BM_RawSetValue(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open(sqliteFile().toUtf8().constData(), &db) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    return;
  }
  int value = 1000;
  for (auto _ : state) {
    std::string sql = "UPDATE item SET amount=" + std::to_string(++value) + " WHERE id IN (";
    bool first = true;
    for (const qint64 id : selectedIDs()) {
      if (!first) sql += ',';
      first = false;
      sql += std::to_string(id);
    }
    sql += ')';
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(db));
  }
  sqlite3_close(db);
}

BENCHMARK(BM_ListSetValue)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawSetValue)->Unit(benchmark::kMillisecond)->Iterations(5);

// With nothing selected the command writes to the list's filter by its
// own query: no result of more than a page comes back.
void checkNothingSelectedReadsNoIDs() {
  benchdb::WatchedDatabase& watched = *benchdb::watchedDatabase(sqliteFile());
  listbench::ListWindow w(benchdb::watchedDatabase(sqliteFile()), QStringLiteral("item"),
                          QStringLiteral("item.id,item.label,item.amount"),
                          [](CCQRXList& l) { l.mPermanentWHereClause = QStringLiteral("item.id>500000"); });
  watched.largestResult = 0;
  w.list->inListbox_ContextualMenuAction(*w.list->inListbox(), valueItem(-1));
  const RecordSetPtr written = watched.SQLSelect(QStringLiteral("select count(*) from item where amount=-1"));
  const qint64 count = written ? written->IdxField(1).IntegerValue() : -1;
  std::printf("bench_list_setvalue: nothing selected: %lld rows written, largest result %lld rows, page %lld: %s\n",
              static_cast<long long>(count), static_cast<long long>(watched.largestResult),
              static_cast<long long>(w.list->mNumberOfVisibleRows()),
              count == kRows / 2 && watched.largestResult <= w.list->mNumberOfVisibleRows() ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  platform::installDialogs(std::make_shared<listbench::ConfirmingDialogs>());
  sqliteFile();  // built before any timing
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ListSetValue/iterations:5", "BM_RawSetValue/iterations:5", 1.5, benchratio::Clock::Cpu);
  checkNothingSelectedReadsNoIDs();
  benchmark::Shutdown();
  return reporter.exitStatus();
}
