// Filling a grid from a 100,000-row, 10-column query: CommonListBox::
// PopulateListbox (one text per cell by column type, the rows appended in
// one model batch) against the bare walk of the same record set that reads
// every value as text. A second fill adds group breaks and aggregates, a
// third sizes the columns: none may add a step that grows faster than the
// rows.
//
// Goals: the plain fill costs at most 4 times the bare walk; breaks and
// aggregates at most 1.5 times the plain fill. Both are work inside the
// process, compared on CPU time, the two sides of each in turn so that both
// meet the same load of a busy machine.
#include "BenchAlternate.h"
#include "BenchRatio.h"

#include "appbase/Alerts.h"
#include "db/engine/RecordSet.h"
#include "db/engine/SQLiteDatabase.h"
#include "grid/CommonListBox.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

constexpr qint64 kRows = 100000;
const char* const kQuery =
    "SELECT id, genre, title, qty, price, amount, day, stamp, note, flag FROM sale ORDER BY genre, id";

std::shared_ptr<SQLiteDatabase>& database() {
  static QTemporaryDir folder;
  static std::shared_ptr<SQLiteDatabase> db;
  if (!db) {
    db = SQLiteDatabase::create(folder.filePath(QStringLiteral("grid.sqlite")));
    const bool ok =
        db->CreateDatabaseFile() &&
        db->SQLExecute(QStringLiteral(
            "CREATE TABLE sale (id INTEGER PRIMARY KEY, genre TEXT, title TEXT, qty INTEGER, price REAL, "
            "amount CURRENCY, day DATE, stamp TIMESTAMP, note TEXT, flag BOOLEAN)")) &&
        db->SQLExecute(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO sale SELECT i, 'Genre ' || (i % 25), 'Title number ' || i, i % 7, (i % 1000) / 10.0, "
                "((i % 500) / 4.0), date('2024-01-01', '+' || (i % 365) || ' days'), "
                "datetime('2024-01-01 08:00:00', '+' || i || ' minutes'), 'note ' || (i % 13), i % 2 FROM n")
                .arg(kRows));
    if (!ok) qFatal("cannot build the benchmark database");
  }
  return db;
}

using benchalternate::SideClock;

// The bare walk: every value of the record set read as text.
void walk(benchmark::State&, SideClock& clock) {
  clock.start();
  RecordSetPtr rs = database()->SQLSelect(QString::fromLatin1(kQuery));
  qint64 characters = 0;
  for (; !rs->IsEOF(); rs->MoveNext())
    for (int c = 1; c <= rs->FieldCount(); ++c) characters += rs->IdxField(c).StringValue().size();
  clock.stop();
  benchmark::DoNotOptimize(characters);
}

std::unique_ptr<CommonListBox> newGrid(bool breaks) {
  auto grid = std::make_unique<CommonListBox>();
  grid->setColumnCount(10);
  if (breaks) {
    grid->rupturesColumns = QStringLiteral("-,CHG");
    grid->aggregateColumns = QStringLiteral("CNT,,,SUM,AVG,SUM");
    grid->showGrandTotal = true;
  }
  return grid;
}

// A side that fills the grid given from the query.
auto filling(CommonListBox& grid, bool autoSize = false) {
  return [&grid, autoSize](benchmark::State& state, SideClock& clock) {
    clock.start();
    RecordSetPtr rs = database()->SQLSelect(QString::fromLatin1(kQuery));
    grid.PopulateListbox(rs.get(), autoSize, false, 1);
    clock.stop();
    if (grid.RowCount() < kRows) state.SkipWithError("rows missing");
  };
}

// The plain fill against the bare walk, in turn.
void BM_GridFill(benchmark::State& state) {
  const auto grid = newGrid(false);
  benchalternate::alternate(state, filling(*grid), walk);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Breaks and aggregates against the plain fill, in turn.
void BM_GridFillBreaks(benchmark::State& state) {
  const auto plain = newGrid(false);
  const auto breaks = newGrid(true);
  benchalternate::alternate(state, filling(*breaks), filling(*plain));
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Column sizing, alone: shows whether it grows faster than the rows.
void BM_PopulateListboxAutoSize(benchmark::State& state) {
  const auto grid = newGrid(false);
  const auto fill = filling(*grid, true);
  for (auto _ : state) {
    SideClock clock;
    fill(state, clock);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_GridFill)->Unit(benchmark::kMillisecond)->Iterations(8)->UseManualTime();
BENCHMARK(BM_GridFillBreaks)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();
BENCHMARK(BM_PopulateListboxAutoSize)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Utilitaires::globalSilentAlerte = true;
  benchmark::Initialize(&argc, argv);
  database();  // built before any timing
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printCounterRatio("BM_GridFill/iterations:8/manual_time", "ours", "raw", 4.0, benchratio::Clock::Cpu);
  reporter.printCounterRatio("BM_GridFillBreaks/iterations:6/manual_time", "ours", "raw", 1.5, benchratio::Clock::Cpu);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
