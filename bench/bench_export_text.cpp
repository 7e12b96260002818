// Exporting the 1,000,000 records of a record list's table to a
// Tab-separated file (QRXExportTabuledText::ExportOneTableInText with the
// list's clauses, written through the block reader) against the sqlite3
// command-line tool writing the same statement's rows to a file with its
// -separator and -newline options, the two timed in turn, both on wall time
// from the start to the file closed. Goal: at most 1.5 times the tool.
//
// The same list's records are also written as the list-columns file (the
// grid's headings and the display texts of the list's FormatLine,
// QRXExportTabuledTextColonnesListe) and as the .qrxrecords record file
// (QRXExportRecords), each against the tool run in turn with it. The record file does
// the table export's work with plainer values: goal 1.5 as well. The
// list-columns file formats every cell as the grid does (format code, field
// type, the list's column texts read again for each row): goal 3.
//
// The database is watched while the exports run: no block it hands over
// may hold more than the block size (constant memory whatever the table's
// size); the largest block is printed beside the ratios.
//
// The table (an integer key, a text, a float, a time stamp) is the one
// benchdb::makeItemDatabase makes, kept in the build folder.
#include "BenchAlternate.h"
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"

#include "db/QRXDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "export/ExportLayerRegistration.h"
#include "export/ExportStatements.h"
#include "export/QRXExportRecords.h"
#include "export/QRXExportTabuledText.h"
#include "export/QRXExportTabuledTextColonnesListe.h"
#include "list/CCQRXList.h"
#include "records/QRXDatabaseModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace {

using benchdb::WatchedBlocks;

constexpr qint64 kRows = 1000000;
const QString kColumns = QStringLiteral("item.id,item.label,item.amount,item.stamp");

QString databasePath() {
  static const QString path = benchdb::buildFolderFile(QStringLiteral("bench_export_text.sqlite"));
  return path;
}

std::shared_ptr<WatchedBlocks>& database() {
  static std::shared_ptr<WatchedBlocks> db;
  if (db == nullptr) {
    db = std::make_shared<WatchedBlocks>();
    db->mDatabase = SQLiteDatabase::create(databasePath());
    db->IsLocale = true;
    if (!db->Connect()) qFatal("cannot open the benchmark database");
    QRXDatabaseModule::theQrxDatabases = {db};
  }
  return db;
}

QTemporaryDir& outputFolder() {
  static QTemporaryDir folder;
  return folder;
}

// The list window's list on the table, opened, sorted by its key.
struct ListWindow {
  QWidget window;
  CCQRXList* list = nullptr;
  ListWindow() {
    window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list = new CCQRXList(&window);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = QStringLiteral("item");
    list->mColumnFields = kColumns;
    list->mColumnsCount = 4;
    list->mSortClause = QStringLiteral("item.id asc");
    list->Event_Open();
    window.show();
    list->RedrawListbox(true, false);
  }
};

QString& exportedSQL() {
  static QString sql;
  return sql;
}

// The count of one byte in the file: line ends, or record ends.
qint64 byteCount(const QString& path, char byte) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  qint64 count = 0;
  while (!file.atEnd()) count += file.read(1 << 20).count(byte);
  return count;
}

qint64 lineCount(const QString& path) { return byteCount(path, '\r'); }

// The sqlite3 tool writing the export's statement to path; false when it
// failed.
bool toolExport(const QString& path) {
  QProcess tool;
  tool.setStandardOutputFile(path);
  tool.start(QStringLiteral("sqlite3"),
             {QStringLiteral("-batch"), QStringLiteral("-header"), QStringLiteral("-separator"), QStringLiteral("\t"),
              QStringLiteral("-newline"), QStringLiteral("\r"), databasePath(), exportedSQL()});
  return tool.waitForFinished(600000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Runs one export module from the list window's list into a fresh file and
// the tool into its own, in turn (bench/BenchAlternate.h), each timed on the
// wall clock from the start to its file closed; the path of the module's
// file. The tool's statement is the one the module's first run wrote.
template <class Module, class Write>
QString exportInTurn(benchmark::State& state, const QString& name, Write write) {
  database();
  ListWindow w;
  Module module;
  module.Constructor();
  module.mCCQRXList = w.list;
  const QString path = outputFolder().filePath(name);
  const auto ours = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    QFile file(path);
    clock.start();
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && write(module, file, *w.list);
    file.close();
    clock.stop();
    if (!written) s.SkipWithError("the export failed");
    if (exportedSQL().isEmpty())
      exportedSQL() = qrxexport::composeExportStatement(
                          database(), QStringLiteral("item"), QStringLiteral("id,label,amount,stamp"),
                          qrxexport::ListClauses{w.list->SQLBuildJoinClause(), w.list->SQLBuildWhereClause(),
                                                 w.list->SQLBuildSortClause(false)})
                          .sql;
  };
  const QString toolPath = outputFolder().filePath(QStringLiteral("tool.txt"));
  const auto raw = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    clock.start();
    const bool written = toolExport(toolPath);
    clock.stop();
    if (!written) s.SkipWithError("the sqlite3 tool failed");
  };
  benchalternate::alternate(state, ours, raw, benchalternate::wallSeconds);
  if (lineCount(toolPath) != kRows + 1) state.SkipWithError("wrong line count from the tool");
  state.counters["largest block"] = static_cast<double>(database()->largestBlock);
  return path;
}

void BM_ExportFromList(benchmark::State& state) {
  const QString path = exportInTurn<QRXExportTabuledText>(
      state, QStringLiteral("ours.txt"), [](QRXExportTabuledText& module, QFile& file, CCQRXList&) {
        return module.ExportOneTableInText(file, QStringLiteral("item"), QStringLiteral("id,label,amount,stamp"),
                                           QStringLiteral("\t"));
      });
  if (lineCount(path) != kRows + 1) state.SkipWithError("wrong line count");
}

void BM_ListColumnsFromList(benchmark::State& state) {
  const QString path = exportInTurn<QRXExportTabuledTextColonnesListe>(
      state, QStringLiteral("columns.txt"),
      [](QRXExportTabuledTextColonnesListe& module, QFile& file, CCQRXList& list) {
        return module.ExportOneTableInText(file, list.mTableName, list.mColumnFields, list.mColumnNames,
                                           QStringLiteral("\t"));
      });
  if (lineCount(path) != kRows + 1) state.SkipWithError("wrong line count");
}

void BM_RecordFileFromList(benchmark::State& state) {
  const QString path = exportInTurn<QRXExportRecords>(
      state, QStringLiteral("records.qrxrecords"), [](QRXExportRecords& module, QFile& file, CCQRXList&) {
        return module.ExportOneTableInText(file, QStringLiteral("item"), QStringLiteral("id,label,amount,stamp"));
      });
  if (byteCount(path, QRXExportRecords::kItemEnd) != kRows + 2) state.SkipWithError("wrong record count");
}

BENCHMARK(BM_ExportFromList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ListColumnsFromList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_RecordFileFromList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  auto application = benchmain::startBenchmarks(argc, argv);
  qrxexport::registerExportLayer();
  benchdb::makeItemDatabase(databasePath(), kRows);
  benchratio::RatioReporter reporter(benchratio::Clock::Wall);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printCounterRatio("BM_ExportFromList/iterations:3/manual_time", "ours", "raw", 1.5, benchratio::Clock::Wall);
  reporter.printCounterRatio("BM_ListColumnsFromList/iterations:3/manual_time", "ours", "raw", 3.0,
                             benchratio::Clock::Wall);
  reporter.printCounterRatio("BM_RecordFileFromList/iterations:3/manual_time", "ours", "raw", 1.5,
                             benchratio::Clock::Wall);
  reporter.printFigureRatio("largest block handed over / block size", static_cast<double>(database()->largestBlock),
                            Database::kDefaultBlockRows, "rows", 1.0);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
