// Benchmark: WebToolModule::GetFileAtUrl of a 200 MB file from the loopback
// test server, against a bare QNetworkAccessManager get streamed to a file
// in the same run (same server, same thread, same event loop), the two
// downloads in turn within one benchmark (BenchAlternate.h). Goal: our
// download within 1.2 times the bare one on wall time, and a peak memory
// that does not grow with the file: the process's high-water mark may rise
// by at most 64 MB while the 200 MB arrive (the body is written as it
// comes, never held whole).
#include "BenchAlternate.h"
#include "BenchMain.h"
#include "BenchRatio.h"
#include "update/LoopbackServer.h"

#include "update/WebToolModule.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

namespace {

using benchalternate::SideClock;

constexpr qint64 kFileBytes = 200LL * 1024 * 1024;

struct Setting {
  updatetest::LoopbackServer server;
  QTemporaryDir downloads;
  Setting() {
    server.addFolder(QStringLiteral("Demo/2.1.0"));
    QFile file(server.root() + QStringLiteral("/Demo/2.1.0/App.zip"));
    if (!file.open(QIODevice::WriteOnly)) return;
    QByteArray piece(1024 * 1024, Qt::Uninitialized);
    for (qint64 written = 0; written < kFileBytes; written += piece.size()) {
      for (qsizetype i = 0; i < piece.size(); ++i) piece[i] = char((written / piece.size() + i) & 0xFF);
      file.write(piece);
    }
  }
  QString address() const { return server.url(QStringLiteral("Demo/2.1.0/App.zip")); }
  QString target(const char* name) const { return downloads.filePath(QLatin1String(name)); }
};

Setting& setting() {
  static Setting made;
  return made;
}

// The process's peak resident memory so far, in bytes.
qint64 peakResident() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}

qint64 gPeakBefore = 0;  // taken once the server's file is made
qint64 gPeakGrowth = -1;
qint64 gDownloads = 0;  // both sides', for the memory figure

// One download through ours, one through the bare manager, in turn: the
// writing back of one side's 200 MB to the disk falls on both sides alike.
void BM_Download(benchmark::State& state) {
  Setting& s = setting();
  const QString ours = s.target("ours.zip");
  const QString bare = s.target("bare.zip");
  const auto oursSide = [&](benchmark::State& st, SideClock& clock) {
    clock.start();
    const QString got = WebToolModule::GetFileAtUrl(s.address(), ours, QString(), 0);
    clock.stop();
    ++gDownloads;
    if (got != ours || QFileInfo(ours).size() != kFileBytes) st.SkipWithError("the download failed");
  };
  const auto bareSide = [&](benchmark::State& st, SideClock& clock) {
    clock.start();
    QNetworkAccessManager manager;
    QFile file(bare);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(s.address())));
    reply->setReadBufferSize(1 << 20);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { file.write(reply->readAll()); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    file.write(reply->readAll());
    file.close();
    clock.stop();
    ++gDownloads;
    if (reply->error() != QNetworkReply::NoError || QFileInfo(bare).size() != kFileBytes)
      st.SkipWithError("the bare download failed");
    reply->deleteLater();
  };
  benchalternate::alternate(state, oursSide, bareSide, benchalternate::wallSeconds);
  gPeakGrowth = peakResident() - gPeakBefore;
  state.counters["peak_growth_MB"] = double(gPeakGrowth) / (1024 * 1024);
}

BENCHMARK(BM_Download)->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  setting();
  gPeakBefore = peakResident();
  benchratio::RatioReporter reporter(benchratio::Clock::Wall, true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printCounterRatio("BM_Download/iterations:4/repeats:3/manual_time", "ours", "raw", 1.2,
                             benchratio::Clock::Wall);
  if (gPeakGrowth >= 0)
    std::printf("peak memory growth during %lld MB of downloads: %.1f MB (goal <= 64 MB): %s\n",
                static_cast<long long>(gDownloads * kFileBytes / (1024 * 1024)), double(gPeakGrowth) / (1024 * 1024),
                gPeakGrowth <= 64LL * 1024 * 1024 ? "met" : "NOT MET");
  benchmark::Shutdown();
  return reporter.exitStatus();
}
