// Copy from a record list: a list of a 1,000,000-row SQLite table with
// nothing selected (every record of its filter is copied), and with
// 100,000 selected rows, against the same SELECT stepped through sqlite3
// into the same Tab/CR text, in the same run, on CPU time. Goal: ours costs
// at most 3 times the raw read (the list formats every cell as it shows it).
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "ListEditingBench.h"

#include "grid/CommonListBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace {

constexpr qint64 kRows = 1000000;
constexpr qint64 kEvery = 10;  // 100,000 selected rows
const QString kColumns = QStringLiteral("item.id,item.label,item.amount,item.stamp");

QString sqliteFile() {
  const QString path = benchdb::buildFolderFile(QStringLiteral("bench_list_copy.sqlite"));
  benchdb::makeItemDatabase(path, kRows);
  return path;
}

std::vector<qint64> selectedIDs() { return listbench::everyNthID(kEvery, kRows); }

// Made once main has the application, gone before it.
std::unique_ptr<listbench::ListWindow> gWindow;

listbench::ListWindow& listWindow() {
  if (!gWindow)
    gWindow = std::make_unique<listbench::ListWindow>(
        listbench::openSQLite(sqliteFile()), QStringLiteral("item"), kColumns,
        [](CCQRXList& l) { l.mColumnNames = QStringLiteral("ID\tLabel\tAmount\tStamp"); });
  return *gWindow;
}

// The statement the list's copy sends, for the raw side.
std::string copyStatement(bool selected) {
  CCQRXList& list = *listWindow().list;
  if (selected) list.mSelectedRowIDs->AddElements(selectedIDs());
  const QString sql = list.copyStatement();
  list.DeselectAll();
  return sql.toStdString();
}

void copyWithList(benchmark::State& state, bool selected) {
  CCQRXList& list = *listWindow().list;
  list.DeselectAll();
  if (selected) list.mSelectedRowIDs->AddElements(selectedIDs());
  const qint64 expected = selected ? kRows / kEvery : kRows;
  for (auto _ : state) {
    list.inListbox_DoCopyTheList(*list.inListbox());
    state.PauseTiming();
    const qsizetype lines = QGuiApplication::clipboard()->text().count(u'\r');
    if (lines != expected + 1) {
      state.SkipWithError("the copy does not hold every record");
      break;
    }
    state.ResumeTiming();
  }
  list.DeselectAll();
}

void copyRaw(benchmark::State& state, bool selected) {
  sqlite3* db = nullptr;
  if (sqlite3_open(sqliteFile().toUtf8().constData(), &db) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    return;
  }
  const std::string sql = copyStatement(selected);
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    std::string text = "ID\tLabel\tAmount\tStamp\t\r";
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int c = 0; c < columns; ++c) {
        const unsigned char* cell = sqlite3_column_text(statement, c);
        if (cell) text += reinterpret_cast<const char*>(cell);
        text += '\t';
      }
      text += '\r';
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(text);
  }
  sqlite3_close(db);
}

void BM_ListCopyAll(benchmark::State& state) { copyWithList(state, false); }
void BM_RawCopyAll(benchmark::State& state) { copyRaw(state, false); }
void BM_ListCopySelected(benchmark::State& state) { copyWithList(state, true); }
void BM_RawCopySelected(benchmark::State& state) { copyRaw(state, true); }

BENCHMARK(BM_ListCopyAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawCopyAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListCopySelected)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawCopySelected)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  sqliteFile();  // built before any timing
  listWindow();
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ListCopyAll/iterations:3", "BM_RawCopyAll/iterations:3", 3.0, benchratio::Clock::Cpu);
  reporter.printRatio("BM_ListCopySelected/iterations:3", "BM_RawCopySelected/iterations:3", 3.0,
                      benchratio::Clock::Cpu);
  gWindow.reset();
  benchmark::Shutdown();
  return reporter.exitStatus();
}
