// Selections of row ids at the sizes of whole tables.
//
// Set operations: union, intersection, difference and membership of two
// selections of 1,000,000 ids each (half of them shared), keeping the order
// of the ids, against the same work done with std::unordered_set and
// vectors. Goals: every operation well under a second, and at most 3 times
// the plain standard-library version.
//
// Lazy paging: a selection of a 10,000,000-row SQLite table answers Count
// and Current(i) at random positions, fetching one page of 100 ids per read,
// against the raw sqlite3 queries a hand-written pager would send (the same
// count and LIMIT/OFFSET page). Goal: at most 1.5 times the raw queries.
#include "BenchRatio.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "records/QRXDatabaseModule.h"
#include "records/QRXSelection.h"

#include <QTemporaryDir>
#include <random>
#include <sqlite3.h>
#include <unordered_set>

namespace {

constexpr qint64 kIds = 1000000;
constexpr qint64 kTableRows = 10000000;

// Two lists of a million distinct ids, in shuffled orders, sharing half.
const std::vector<qint64>& leftIds() {
  static std::vector<qint64> ids = [] {
    std::vector<qint64> v(kIds);
    for (qint64 i = 0; i < kIds; ++i) v[i] = i * 3 + 1;
    std::shuffle(v.begin(), v.end(), std::mt19937_64(1));
    return v;
  }();
  return ids;
}

const std::vector<qint64>& rightIds() {
  static std::vector<qint64> ids = [] {
    std::vector<qint64> v(kIds);
    for (qint64 i = 0; i < kIds; ++i) v[i] = (i + kIds / 2) * 3 + 1;
    std::shuffle(v.begin(), v.end(), std::mt19937_64(2));
    return v;
  }();
  return ids;
}

enum Operation { kUnion, kIntersection, kDifference, kMembership };

void BM_QRXSelection(benchmark::State& state) {
  const auto operation = static_cast<Operation>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    QRXSelection left(QStringLiteral("track"), 1);
    left.mRowIDList = leftIds();
    QRXSelection right(QStringLiteral("track"), 1);
    right.mRowIDList = rightIds();
    state.ResumeTiming();
    qint64 found = 0;
    switch (operation) {
      case kUnion: left.UnionWith(right); break;
      case kIntersection: left.IntersectWith(right); break;
      case kDifference: left.DifferenceWith(right); break;
      case kMembership:
        for (qint64 id : rightIds()) found += left.MemberOf(id) ? 1 : 0;
        break;
    }
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(left.mRowIDList.data());
    const qint64 expected = operation == kUnion ? kIds * 3 / 2 : operation == kMembership ? kIds : kIds / 2;
    const qint64 got = operation == kMembership ? found * 2 : left.Count();
    if (got != expected) {
      state.SkipWithError("wrong result size");
      break;
    }
  }
}

// The same results with the standard library: a hash set of the other list
// and one order-keeping pass.
void BM_StdUnorderedSet(benchmark::State& state) {
  const auto operation = static_cast<Operation>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<qint64> left = leftIds();
    const std::vector<qint64>& right = rightIds();
    state.ResumeTiming();
    qint64 found = 0;
    if (operation == kUnion) {
      std::unordered_set<qint64> held(left.begin(), left.end());
      for (qint64 id : right)
        if (held.insert(id).second) left.push_back(id);
    } else if (operation == kMembership) {
      std::unordered_set<qint64> held(left.begin(), left.end());
      for (qint64 id : right) found += held.count(id);
    } else {
      std::unordered_set<qint64> other(right.begin(), right.end());
      const bool keepMembers = operation == kIntersection;
      std::erase_if(left, [&](qint64 id) { return (other.count(id) != 0) != keepMembers; });
    }
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(left.data());
  }
}

// ---- lazy paging over a big table

QString& bigDatabasePath() {
  static QTemporaryDir folder;
  static QString path;
  if (path.isEmpty()) {
    path = folder.filePath(QStringLiteral("big.sqlite"));
    auto db = SQLiteDatabase::create(path);
    if (!db->CreateDatabaseFile() ||
        !db->SQLExecute(QStringLiteral("CREATE TABLE big (id INTEGER PRIMARY KEY, label TEXT);"
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO big SELECT i * 2, 'row' FROM n;")
                            .arg(kTableRows)))
      qFatal("cannot build the benchmark database: %s", qPrintable(db->ErrorMessage()));
    db->Close();
  }
  return path;
}

std::vector<qint64> randomPositions() {
  std::mt19937_64 random(3);
  std::vector<qint64> positions(20);
  for (qint64& p : positions) p = static_cast<qint64>(random() % kTableRows);
  return positions;
}

void BM_QRXSelectionLazy(benchmark::State& state) {
  auto database = std::make_shared<QRXDatabase>();
  auto connection = SQLiteDatabase::create(bigDatabasePath());
  database->mDatabase = connection;
  database->IsLocale = true;
  database->Connect();
  QRXDatabaseModule::theQrxDatabases = {database};
  const std::vector<qint64> positions = randomPositions();
  for (auto _ : state) {
    QRXSelection selection(QStringLiteral("id"), QStringLiteral("big"), QString(), QString(), QString(), 1);
    if (selection.Count() != kTableRows) {
      state.SkipWithError("wrong count");
      break;
    }
    for (qint64 position : positions) {
      if (selection.Current(position, false) != (position + 1) * 2) {
        state.SkipWithError("wrong id");
        break;
      }
    }
    if (state.error_occurred()) break;
    state.PauseTiming();
    // One page per read and nothing more.
    const qint64 fetched = std::count_if(selection.mRowIDList.begin(), selection.mRowIDList.end(),
                                         [](qint64 id) { return id >= 0; });
    if (fetched > 100 * static_cast<qint64>(positions.size() + 1)) {
      state.SkipWithError("fetched more than a page per read");
      break;
    }
    state.ResumeTiming();
  }
  QRXDatabaseModule::theQrxDatabases.clear();
}

void BM_RawSqlitePaging(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(bigDatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const std::vector<qint64> positions = randomPositions();
  for (auto _ : state) {
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from big", -1, &count, nullptr);
    sqlite3_step(count);
    std::vector<qint64> ids(static_cast<size_t>(sqlite3_column_int64(count, 0)), -1);
    sqlite3_finalize(count);
    for (qint64 position : positions) {
      const qint64 start = std::max<qint64>(position - 50, 0);
      const QByteArray sql =
          QStringLiteral("select big.id,big.id as rowid from big LIMIT 100 OFFSET %1").arg(start).toUtf8();
      sqlite3_stmt* page = nullptr;
      sqlite3_prepare_v2(db, sql.constData(), -1, &page, nullptr);
      for (qint64 at = start; sqlite3_step(page) == SQLITE_ROW && at < static_cast<qint64>(ids.size()); ++at)
        ids[static_cast<size_t>(at)] = sqlite3_column_int64(page, 1);
      sqlite3_finalize(page);
    }
    benchmark::DoNotOptimize(ids.data());
  }
  sqlite3_close(db);
}

BENCHMARK(BM_QRXSelection)
    ->Arg(kUnion)
    ->Arg(kIntersection)
    ->Arg(kDifference)
    ->Arg(kMembership)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_StdUnorderedSet)
    ->Arg(kUnion)
    ->Arg(kIntersection)
    ->Arg(kDifference)
    ->Arg(kMembership)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_QRXSelectionLazy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawSqlitePaging)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  Utilitaires::globalSilentAlerte = true;  // no dialog can show without an application
  benchmark::Initialize(&argc, argv);
  leftIds();
  rightIds();
  bigDatabasePath();  // built before any timing
  benchratio::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* arg : {"0", "1", "2", "3"}) {
    const std::string suffix = std::string("/") + arg + "/iterations:5";
    reporter.printRatio("BM_QRXSelection" + suffix, "BM_StdUnorderedSet" + suffix, 3.0);
  }
  reporter.printRatio("BM_QRXSelectionLazy/iterations:3", "BM_RawSqlitePaging/iterations:3", 1.5);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
