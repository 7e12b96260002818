// The replace window over a music store of 1,000,000 tracks whose list is
// filtered to about 100,000 of them (Milliseconds under 130000), on SQLite,
// compared in the same run with the raw sqlite3 C API on CPU time:
// - Replace… of Composer as a whole (the count, the confirmation answered
//   by a stand-in, the UPDATE and the list's redraw) against one raw UPDATE
//   of the same text with the same WHERE; goal at most 1.5 times;
// - filling the value list of Composer against the same GROUP BY stepped
//   raw; goal at most 1.3 times;
// - a check, not a ratio: opening the window, filling the value list and
//   counting read no result larger than the value list (no id is read:
//   the records are restricted by the list's own query).
// The PostgreSQL half of the replacement is not measured here yet.
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "ListEditingBench.h"

#include "db/QRXTable.h"
#include "grid/CommonListBox.h"
#include "list/QRXReplaceWindow.h"
#include "list/ReplaceStatements.h"
#include "platform/Services.h"

#include <QApplication>
#include <QTextEdit>
#include <sqlite3.h>

namespace {

constexpr qint64 kTracks = 1000000;
const QString kFilter = QStringLiteral("track.Milliseconds < 130000");

const QString& databasePath() {
  return benchdb::indexedMusicStoreFile(
      kTracks, QStringLiteral("CREATE INDEX IF NOT EXISTS track_milliseconds ON track (Milliseconds)"));
}

std::shared_ptr<benchdb::WatchedDatabase>& database() { return benchdb::watchedDatabase(databasePath()); }

// Every confirmation is answered with its confirming button.
class Confirming : public platform::Dialogs {
public:
  platform::MessageAnswer message(const platform::MessageRequest&) override { return 2; }
  std::optional<QString> askText(const platform::AskTextRequest&) override { return std::nullopt; }
  std::optional<QList<int>> chooseFromList(const platform::ChoiceRequest&) override { return std::nullopt; }
  QString openFile(const platform::FileRequest&) override { return QString(); }
  QString saveFile(const platform::FileRequest&) override { return QString(); }
  QString chooseFolder(const platform::FileRequest&) override { return QString(); }
  std::optional<QColor> chooseColor(QWidget*, const QString&, const QColor&) override { return std::nullopt; }
};

// The list's window goes before the application object does (main).
std::unique_ptr<listbench::ListWindow> gTracks;

listbench::ListWindow& tracks() {
  if (!gTracks)
    gTracks = std::make_unique<listbench::ListWindow>(database(), QStringLiteral("track"),
                                                      QStringLiteral("track.TrackId,track.Name"), [](CCQRXList& list) {
                                                        list.mPermanentWHereClause = kFilter;
                                                        list.mCanFind = true;
                                                      });
  return *gTracks;
}

std::unique_ptr<QRXReplaceWindow> replaceWindow() {
  CCQRXList& list = *tracks().list;
  return std::make_unique<QRXReplaceWindow>(database(), QStringLiteral("track"), list.GetActualSelection(), list);
}

void choose(QRXReplaceWindow& w, const QString& field) {
  CommonListBox& fields = *w.ListFields();
  for (qint64 row = 0; row < fields.RowCount(); ++row)
    if (fields.Cell(row, 0) == field) fields.setListIndex(row);
}

// The statements Replace… sends, taken from a window as it builds them.
struct Statements {
  QString values;
  QString update;
};
const Statements& statements() {
  static const Statements s = [] {
    auto w = replaceWindow();
    const std::shared_ptr<QRXTable> table = database()->GetTable(QStringLiteral("track"));
    const std::shared_ptr<QRXField> composer = table->GetField(QStringLiteral("Composer"));
    choose(*w, QStringLiteral("Composer"));
    const QString where = w->PopulateWhereClause().value_or(QString());
    const QString restriction = where.mid(QStringLiteral("WHERE ").size());
    return Statements{ReplaceStatements::valueQuery(*table, *composer, restriction),
                      ReplaceStatements::updateStatement(*table, *composer, QStringLiteral("'Bench composer'"), where,
                                                         database()->Engine())};
  }();
  return s;
}

sqlite3* raw() {
  static sqlite3* handle = [] {
    sqlite3* h = nullptr;
    if (sqlite3_open(databasePath().toUtf8().constData(), &h) != SQLITE_OK)
      qFatal("cannot open the benchmark database raw");
    return h;
  }();
  return handle;
}

void BM_OpenAndCountReadNoIds(benchmark::State& state) {
  for (auto _ : state) {
    database()->largestResult = 0;
    auto w = replaceWindow();
    choose(*w, QStringLiteral("Composer"));
    const qint64 values = w->ListValues()->RowCount();
    const std::optional<QString> where = w->PopulateWhereClause();
    if (!where ||
        !database()->SQLSelect(ReplaceStatements::countQuery(*database()->GetTable(QStringLiteral("track")), *where)))
      state.SkipWithError("no where clause or no count");
    if (values == 0 || database()->largestResult > values) state.SkipWithError("a result larger than the value list");
  }
}

void BM_ValueListOurs(benchmark::State& state) {
  auto w = replaceWindow();
  for (auto _ : state) w->PopulateListValues(QStringLiteral("Composer"));
  if (w->ListValues()->RowCount() == 0) state.SkipWithError("no values");
}

void BM_ValueListRaw(benchmark::State& state) {
  const QByteArray sql = statements().values.toUtf8();
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw(), sql.constData(), -1, &statement, nullptr);
    qint64 rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
      benchmark::DoNotOptimize(sqlite3_column_int64(statement, 1));
      ++rows;
    }
    sqlite3_finalize(statement);
    if (rows == 0) state.SkipWithError("no values");
  }
}

void BM_ReplaceOurs(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto w = replaceWindow();
    choose(*w, QStringLiteral("Composer"));
    w->TextAreaReplacementValue()->setPlainText(QStringLiteral("Bench composer"));
    state.ResumeTiming();
    w->OKButton_Action();
    state.PauseTiming();
    if (database()->ErrorCode() != 0) state.SkipWithError("the update failed");
    w.reset();
    state.ResumeTiming();
  }
}

void BM_ReplaceRaw(benchmark::State& state) {
  const QByteArray sql = statements().update.toUtf8();
  for (auto _ : state)
    if (sqlite3_exec(raw(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
      state.SkipWithError("the raw update failed");
}

}  // namespace

BENCHMARK(BM_OpenAndCountReadNoIds)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ValueListOurs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ValueListRaw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReplaceOurs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReplaceRaw)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  platform::installDialogs(std::make_shared<Confirming>());
  tracks();  // built and drawn before any timing
  statements();
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ValueListOurs/iterations:5", "BM_ValueListRaw/iterations:5", 1.3, benchratio::Clock::Cpu);
  reporter.printRatio("BM_ReplaceOurs/iterations:5", "BM_ReplaceRaw/iterations:5", 1.5, benchratio::Clock::Cpu);
  benchmark::Shutdown();
  gTracks.reset();
  return reporter.exitStatus();
}
