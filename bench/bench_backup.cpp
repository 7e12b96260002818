// One backup of a music-store file of 1,000,000 tracks (DoesBackup: the
// checkpoint, the copy under SQLite's write lock to a temporary name, the
// rename and the date) against a plain QFile::copy of the same file, in the
// same run, on wall time (the work is the file system's).
// Goal: ours costs at most 1.5x the plain copy.
#include "BenchDatabases.h"
#include "BenchRatio.h"

#include "app/QRXApplication.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "records/QRXDatabaseModule.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kTracks = 1000000;

struct Folders {
  QTemporaryDir preferences;
  QTemporaryDir backups;
};

Folders& folders() {
  static Folders made;
  return made;
}

void emptyBackups() {
  QDir folder(folders().backups.path());
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) folder.remove(name);
}

qint64 backupBytes() {
  qint64 bytes = 0;
  for (const QFileInfo& item : QDir(folders().backups.path()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
    bytes += item.size();
  return bytes;
}

void BM_DoesBackup(benchmark::State& state) {
  const QString& file = benchdb::musicStoreFile(kTracks);
  QRXApplication& application = *QRXApp();
  Utilitaires::SetPrefValue(QStringLiteral("ChooseFileButtonBackupFolder"), QFileInfo(folders().backups.path()), false);
  QRXDatabaseModule::QRXAppendDatabase(SQLiteDatabase::create(file), QString(), false);
  for (auto _ : state) {
    state.PauseTiming();
    emptyBackups();
    state.ResumeTiming();
    application.DoesBackup();
  }
  if (backupBytes() != QFileInfo(file).size()) state.SkipWithError("the backup is not a whole copy");
  QRXDatabaseModule::QRXDisconnect();
}

void BM_QFileCopy(benchmark::State& state) {
  const QString& file = benchdb::musicStoreFile(kTracks);
  const QString copy = QDir(folders().backups.path()).filePath(QStringLiteral("plain copy"));
  for (auto _ : state) {
    state.PauseTiming();
    emptyBackups();
    state.ResumeTiming();
    if (!QFile::copy(file, copy)) {
      state.SkipWithError("the copy failed");
      break;
    }
  }
  if (backupBytes() != QFileInfo(file).size()) state.SkipWithError("the copy is not whole");
}

BENCHMARK(BM_DoesBackup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  Preference::overrideConfigFolder(folders().preferences.path());
  QRXApplication application;  // the preference store belongs to it
  Utilitaires::InitPreferences();
  benchmark::Initialize(&argc, argv);
  benchratio::RatioReporter reporter(benchratio::Clock::Wall);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_DoesBackup/real_time", "BM_QFileCopy/real_time", 1.5);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
