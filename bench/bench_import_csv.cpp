// What reading and writing quotes costs the separated-text import and
// export, each against its Tab form of the same values in the same run,
// the two sides timed in turn (BenchAlternate.h):
//  - exploring a 1,000,000-line semicolon-separated file whose every text
//    value stands in quotes (as spreadsheets write "quote all text cells";
//    a value holding ";" or a quote has its quotes doubled), against
//    exploring the Tab-separated file of the same tracks, both as the import
//    window does when it opens (guess, labels, the table "source", the
//    navigator on its first row). Goal: at most 1.3 times the Tab file, on
//    CPU time;
//  - the table export of 1,000,000 records with ";" (every value looked at
//    for what would need quotes, a label in ten holding ";" and quoted)
//    against the same export with Tab. Goal: at most 1.2 times, on CPU time.
#include "BenchAlternate.h"
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"

#include "db/QRXDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "export/ExportLayerRegistration.h"
#include "export/QRXExportTabuledText.h"
#include "fixtures/MusicStore.h"
#include "import/WindowImportTabuledText.h"
#include "records/QRXDatabaseModule.h"
#include "util/SeparatedValues.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using benchalternate::SideClock;

constexpr qint64 kLines = 1000000;
constexpr qint64 kRows = 1000000;

QString tabFile() {
  static const QString path = benchdb::buildFolderFile(QStringLiteral("bench_import_csv.txt"));
  return path;
}
QString quotedFile() {
  static const QString path = benchdb::buildFolderFile(QStringLiteral("bench_import_csv.csv"));
  return path;
}

// The tracks of the music-store generator, one line each, CR line ends:
// Tab-separated as they are, and semicolon-separated with every text that
// is not a number in quotes.
void makeImportFiles() {
  if (QFile::exists(tabFile()) && QFile::exists(quotedFile())) return;
  QFile tab(tabFile() + QStringLiteral(".partial")), quoted(quotedFile() + QStringLiteral(".partial"));
  if (!tab.open(QIODevice::WriteOnly | QIODevice::Truncate) || !quoted.open(QIODevice::WriteOnly | QIODevice::Truncate))
    qFatal("cannot write the import files");
  fixtures::MusicStoreScale scale;
  scale.tracks = kLines;
  QByteArray tabBlock;
  std::string quotedBlock;
  for (qint64 n = 1; n <= kLines; ++n) {
    const QVariantList row = fixtures::musicStoreRow(QStringLiteral("track"), n, scale);
    for (qsizetype i = 0; i < row.size(); ++i) {
      QString value = row.at(i).toString();
      value.replace(u'\t', u' ').replace(u'\r', u' ');
      const QByteArray utf8 = value.toUtf8();
      if (i > 0) {
        tabBlock += '\t';
        quotedBlock += ';';
      }
      tabBlock += utf8;
      bool number = false;
      value.toDouble(&number);
      if (number || value.isEmpty())
        quotedBlock.append(utf8.constData(), size_t(utf8.size()));
      else
        SeparatedValues::appendQuoted(quotedBlock, utf8);
    }
    tabBlock += '\r';
    quotedBlock += '\r';
    if (tabBlock.size() > (1 << 20)) {
      tab.write(tabBlock);
      quoted.write(quotedBlock.data(), qint64(quotedBlock.size()));
      tabBlock.clear();
      quotedBlock.clear();
    }
  }
  tab.write(tabBlock);
  quoted.write(quotedBlock.data(), qint64(quotedBlock.size()));
  tab.close();
  quoted.close();
  QFile::rename(tab.fileName(), tabFile());
  QFile::rename(quoted.fileName(), quotedFile());
}

// A side exploring a file as the import window does when it opens.
auto exploring(const QString& path, qint64 field) {
  return [path, field](benchmark::State& state, SideClock& clock) {
    clock.start();
    {
      WindowImportTabuledText window;
      window.inputFile = path;
      window.SearchInputEncodings();
      if (window.separators().field != field || !window.InputFileToSourceDB() || !window.mSourceDB) {
        state.SkipWithError("the exploration failed");
        return;
      }
      clock.stop();
      const RecordSetPtr count = window.mSourceDB->SQLSelect(QStringLiteral("select count(*) from source"));
      if (!count || count->IdxField(1).IntegerValue() != kLines) state.SkipWithError("wrong row count");
    }
  };
}

void BM_ExploreQuotedAgainstTab(benchmark::State& state) {
  benchalternate::alternate(state, exploring(quotedFile(), ';'), exploring(tabFile(), '\t'));
}

// ----------------------------------------------------------------- export

QString databasePath() {
  static const QString path = benchdb::buildFolderFile(QStringLiteral("bench_import_csv.sqlite"));
  return path;
}

QTemporaryDir& outputFolder() {
  static QTemporaryDir folder;
  return folder;
}

auto exporting(QRXExportTabuledText& module, const QString& separator) {
  return [&module, separator](benchmark::State& state, SideClock& clock) {
    QFile file(outputFolder().filePath(QStringLiteral("export.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      state.SkipWithError("cannot write the file");
      return;
    }
    clock.start();
    const bool written = module.ExportOneTableInText(file, QStringLiteral("item"),
                                                     QStringLiteral("id,label,amount,stamp"), separator);
    file.close();
    clock.stop();
    if (!written) state.SkipWithError("the export failed");
  };
}

void BM_SemicolonExportAgainstTab(benchmark::State& state) {
  auto db = std::make_shared<QRXDatabase>();
  db->mDatabase = SQLiteDatabase::create(databasePath());
  db->IsLocale = true;
  if (!db->Connect()) {
    state.SkipWithError("cannot open the benchmark database");
    return;
  }
  QRXDatabaseModule::theQrxDatabases = {db};
  QRXExportTabuledText module;
  module.Constructor();
  benchalternate::alternate(state, exporting(module, QStringLiteral(";")), exporting(module, QStringLiteral("\t")));
  QRXDatabaseModule::theQrxDatabases.clear();
}

BENCHMARK(BM_ExploreQuotedAgainstTab)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();
BENCHMARK(BM_SemicolonExportAgainstTab)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  auto application = benchmain::startBenchmarks(argc, argv);
  qrxexport::registerExportLayer();
  makeImportFiles();
  // One label in ten holds a semicolon, which the ";" export quotes.
  benchdb::makeItemDatabase(databasePath(), kRows,
                            QStringLiteral("UPDATE item SET label = label || '; more' WHERE id % 10 = 0"));
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printCounterRatio("BM_ExploreQuotedAgainstTab/iterations:4/manual_time", "ours", "raw", 1.3,
                             benchratio::Clock::Cpu);
  reporter.printCounterRatio("BM_SemicolonExportAgainstTab/iterations:4/manual_time", "ours", "raw", 1.2,
                             benchratio::Clock::Cpu);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
