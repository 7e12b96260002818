// Exploring a 1,000,000-line Tab-separated import file, as the import window
// does when it opens (the guess of encoding and separators, the labels,
// the table "source" of a new in-memory database, the progress window
// shown, the navigator on the first row), against a raw read-and-split of
// the same file in the same run: its bytes read, decoded with iconv, cut at
// both separators and stepped into an in-memory table through a raw sqlite3
// prepared insert. Goal: at most 1.5 times the raw form, on CPU time.
//
// The file holds the tracks of the music-store fixture generator, one line
// each, CR line ends. Beside the ratio the program prints how much the
// process's peak memory grew during the first exploration against the size
// of the table it built: the exploration holds no copy of the file.
#include "BenchDatabases.h"
#include "BenchMain.h"
#include "BenchRatio.h"

#include "db/engine/SQLiteDatabase.h"
#include "fixtures/MusicStore.h"
#include "import/SourceExploration.h"
#include "import/WindowImportTabuledText.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <iconv.h>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr qint64 kLines = 1000000;

QString filePath() {
  static const QString path = benchdb::buildFolderFile(QStringLiteral("bench_import_explore.txt"));
  return path;
}

// One line per generated track, its values as text, Tab-separated.
void makeImportFile(const QString& path) {
  if (QFile::exists(path)) return;
  const QString partial = path + QStringLiteral(".partial");
  QFile file(partial);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write the import file");
  fixtures::MusicStoreScale scale;
  scale.tracks = kLines;
  QByteArray block;
  for (qint64 n = 1; n <= kLines; ++n) {
    const QVariantList row = fixtures::musicStoreRow(QStringLiteral("track"), n, scale);
    for (qsizetype i = 0; i < row.size(); ++i) {
      if (i > 0) block += '\t';
      QString value = row.at(i).toString();
      value.replace(u'\t', u' ').replace(u'\r', u' ');
      block += value.toUtf8();
    }
    block += '\r';
    if (block.size() > (1 << 20)) {
      file.write(block);
      block.clear();
    }
  }
  file.write(block);
  file.close();
  QFile::rename(partial, path);
}

qint64 peakResidentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  return 0;
}

struct Figures {
  qint64 rows = 0;
  qint64 fields = 0;
  QByteArray encoding;
  double peakGrowthKb = 0;
  double tableKb = 0;
};
Figures& figures() {
  static Figures f;
  return f;
}

qint64 tableKb(SQLiteDatabase& db) {
  const RecordSetPtr pages = db.SQLSelect(QStringLiteral("select page_count * page_size from pragma_page_count, "
                                                         "pragma_page_size"));
  return pages && !pages->IsEOF() ? pages->IdxField(1).StringValue().toLongLong() / 1024 : 0;
}

void BM_ExploreInWindow(benchmark::State& state) {
  for (auto _ : state) {
    const qint64 before = peakResidentKb();
    WindowImportTabuledText window;
    window.inputFile = filePath();
    window.SearchInputEncodings();
    if (!window.InputFileToSourceDB() || !window.mSourceDB) {
      state.SkipWithError("the exploration failed");
      break;
    }
    Figures& f = figures();
    if (f.peakGrowthKb == 0) {
      // A peak that did not move grew by less than the unit read.
      f.peakGrowthKb = double(std::max<qint64>(peakResidentKb() - before, 1));
      f.tableKb = double(tableKb(*window.mSourceDB));
    }
    f.fields = window.mNumberOfSourceFields;
    f.encoding = window.inputFileEncodings.iconvName();
    const RecordSetPtr count = window.mSourceDB->SQLSelect(QStringLiteral("select count(*) from source"));
    f.rows = count ? count->IdxField(1).StringValue().toLongLong() : 0;
  }
  if (figures().rows != kLines) state.SkipWithError("wrong row count");
}

// The raw form: read, iconv, cut, bind and step, nothing else.
void BM_RawReadSplitInsert(benchmark::State& state) {
  const Figures& f = figures();
  if (f.fields <= 0) {
    state.SkipWithError("the exploration did not run first");
    return;
  }
  qint64 rows = 0;
  for (auto _ : state) {
    // The connection as the exploration opens its own: one thread, no
    // journal for a scratch table.
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db, "pragma journal_mode=off", nullptr, nullptr, nullptr);
    QByteArray create = "create table source ( id integer not null";
    QByteArray insert = "insert into source (";
    QByteArray marks;
    for (qint64 j = 1; j <= f.fields; ++j) {
      create += ", field" + QByteArray::number(j) + " text ";
      insert += (j > 1 ? ", field" : "field") + QByteArray::number(j);
      marks += j > 1 ? ", ?" : "?";
    }
    create += ", primary key(id));";
    insert += ") values (" + marks + ")";
    sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, insert.constData(), -1, &statement, nullptr);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    iconv_t codec = iconv_open("UTF-8", f.encoding.constData());
    QFile file(filePath());
    file.open(QIODevice::ReadOnly);
    QByteArray in(1 << 20, Qt::Uninitialized), out(4 << 20, Qt::Uninitialized);
    QByteArray pending;
    rows = 0;
    const auto step = [&](const char* record, qsizetype size) {
      if (size == 0) return;
      int k = 0;
      const char* end = record + size;
      const char* from = record;
      while (k < f.fields) {
        const char* tab = static_cast<const char*>(std::memchr(from, '\t', size_t(end - from)));
        const char* to = tab ? tab : end;
        sqlite3_bind_text(statement, ++k, from, int(to - from), SQLITE_STATIC);
        if (!tab) break;
        from = tab + 1;
      }
      while (k < f.fields) sqlite3_bind_null(statement, ++k);
      sqlite3_step(statement);
      sqlite3_reset(statement);
      ++rows;
    };
    qint64 got;
    while ((got = file.read(in.data(), in.size())) > 0) {
      char* inPtr = in.data();
      size_t inLeft = size_t(got);
      char* outPtr = out.data();
      size_t outLeft = size_t(out.size());
      iconv(codec, &inPtr, &inLeft, &outPtr, &outLeft);
      const char* text = out.constData();
      const char* end = outPtr;
      const char* from = text;
      while (const char* cr = static_cast<const char*>(std::memchr(from, '\r', size_t(end - from)))) {
        if (!pending.isEmpty()) {
          pending.append(from, cr - from);
          step(pending.constData(), pending.size());
          pending.clear();
        } else {
          step(from, cr - from);
        }
        from = cr + 1;
      }
      pending.append(from, end - from);
    }
    step(pending.constData(), pending.size());
    iconv_close(codec);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  if (rows != kLines) state.SkipWithError("wrong row count in the raw form");
}

BENCHMARK(BM_ExploreInWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawReadSplitInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  auto application = benchmain::startBenchmarks(argc, argv);
  makeImportFile(filePath());
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ExploreInWindow/iterations:3", "BM_RawReadSplitInsert/iterations:3", 1.5);
  reporter.printFigureRatio("peak memory growth of the first exploration / size of its table", figures().peakGrowthKb,
                            figures().tableKb, "KiB", 1.5);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
