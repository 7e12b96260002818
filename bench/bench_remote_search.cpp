// One keystroke in a text field that searches its foreign table while the
// user types: the field's bound "contains" query on the 1,000,000 tracks of
// the music store (upper(Name) LIKE '%TEXT%', ordered by name, 100 rows at
// most) and the choice menu built from its rows, against the same bound
// statement prepared, stepped and read with the raw sqlite3 C API, the two
// in turn in every iteration, on CPU time. Goal: ours costs at most 1.3x the
// raw statement.
#include "BenchAlternate.h"
#include "BenchDatabases.h"
#include "BenchRatio.h"

#include "db/QRXDatabase.h"
#include "fields/QRXTextField.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

constexpr qint64 kTracks = 1000000;
// Typed in turn, so that every round is a change of the text; both search
// for the same rows.
const char* const kTyped[] = {"ra", "RA"};
const char kSql[] =
    "select track.TrackId,track.Name from track where upper(track.Name) LIKE ? order by track.Name limit 100";

std::shared_ptr<QRXDatabase> model() {
  static std::shared_ptr<QRXDatabase> made;
  if (!made) {
    made = std::make_shared<QRXDatabase>();
    made->mDatabase = SQLiteDatabase::create(benchdb::musicStoreFile(kTracks));
    made->IsLocale = true;
    if (!made->Connect()) qFatal("cannot open the benchmark database");
  }
  return made;
}

using benchalternate::SideClock;

void BM_KeystrokeSearch(benchmark::State& state) {
  QRXTextField field;
  field.mTableName = QStringLiteral("track");
  field.mFieldName = QStringLiteral("Name");
  field.mAllowRemoteSearch = true;
  field.mStartOrContainsRemoteSearch = 1;
  field.SetDatabase(model());
  const QByteArray path = benchdb::musicStoreFile(kTracks).toUtf8();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    state.SkipWithError("cannot open the file");
    return;
  }
  // Each side types the texts in turn, so that every keystroke changes the
  // text.
  size_t fieldRound = 0;
  size_t rawRound = 0;
  const auto keystroke = [&](benchmark::State& s, SideClock& clock) {
    clock.start();
    field.setText(QString::fromLatin1(kTyped[fieldRound++ % 2]));
    const size_t items = field.SearchResults().size();
    clock.stop();
    // "Create new…", the separator and the 100 rows.
    if (items != 102) s.SkipWithError("the search did not find 100 rows");
  };
  const auto rawStatement = [&](benchmark::State& s, SideClock& clock) {
    clock.start();
    const QByteArray pattern = "%" + QByteArray(kTyped[rawRound++ % 2]).toUpper() + "%";
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, kSql, -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, pattern.constData(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
      benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
      ++rows;
    }
    sqlite3_finalize(statement);
    clock.stop();
    if (rows != 100) s.SkipWithError("the statement did not find 100 rows");
  };
  benchalternate::alternate(state, keystroke, rawStatement);
  sqlite3_close(db);
}

BENCHMARK(BM_KeystrokeSearch)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  // The file read into the page cache before any timing, so that neither
  // side pays for it (the first to run did).
  const RecordSetPtr warm = model()->SQLSelect(
      QStringLiteral("select count(*) from track where upper(Name) LIKE '%RA%'"));
  if (!warm) qFatal("cannot read the benchmark database");
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printCounterRatio("BM_KeystrokeSearch/iterations:6/manual_time", "ours", "raw", 1.3, benchratio::Clock::Cpu);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
