// Benchmark: checking the signature of a 100 MB update archive
// (qrxupdate::verifyFileSignature, Ed25519ph over the file read in pieces)
// against libsodium's crypto_hash_sha512 streamed over the same file in the
// same run, which is the work the check cannot avoid. Goal: at most 1.2
// times its CPU time, and a peak memory that does not grow with the
// archive (the high-water mark may rise by at most 16 MB while 100 MB are
// checked over and over).
#include "BenchMain.h"
#include "BenchRatio.h"

#include "update/UpdateSignature.h"

#include <QFile>
#include <QTemporaryDir>

#include <sodium.h>

namespace {

constexpr qint64 kFileBytes = 100LL * 1024 * 1024;
constexpr qint64 kPiece = 1 << 20;

// Makes the archive, a fresh key pair and the signature once, in the constructor. An early return
// leaves the key and signature empty, and the folder's removal at destruction takes the archive
// with it.
struct Setting {
  QTemporaryDir folder;
  QByteArray publicKey;
  QByteArray signature;
  Setting() {
    if (sodium_init() < 0) return;
    QFile file(path());
    if (!file.open(QIODevice::WriteOnly)) return;
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (qint64 written = 0; written < kFileBytes; written += piece.size()) {
      // The piece number shifts the byte pattern, so no two of the 100 pieces are alike: piece 0
      // starts 0, 7, 14 and piece 1 starts 31, 38, 45.
      for (qsizetype i = 0; i < piece.size(); ++i) piece[i] = char((written / piece.size() * 31 + i * 7) & 0xFF);
      file.write(piece);
    }
    // Closing flushes the buffered writes; signFile then opens the archive by its path and must
    // find all of it.
    file.close();
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    QByteArray secret(crypto_sign_SECRETKEYBYTES, Qt::Uninitialized);
    crypto_sign_keypair(pk, reinterpret_cast<unsigned char*>(secret.data()));
    publicKey = QByteArray(reinterpret_cast<const char*>(pk), sizeof pk);
    signature = qrxupdate::signFile(path(), secret).value_or(QByteArray());
  }
  QString path() const { return folder.filePath(QStringLiteral("App.zip")); }
};

Setting& setting() {
  static Setting made;
  return made;
}

// Takes the kernel's high-water mark, given in kB: a line "VmHWM: 20480 kB" gives 20480 * 1024 =
// 20971520 bytes. Returns 0 where the file or the line is absent.
qint64 peakResident() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}

qint64 gPeakBefore = 0;
// Stays -1 until the verification benchmark has run, so main prints no memory figure when a filter
// leaves it out.
qint64 gPeakGrowth = -1;

void BM_VerifyFileSignature(benchmark::State& state) {
  Setting& s = setting();
  for (auto _ : state)
    if (qrxupdate::verifyFileSignature(s.path(), s.signature, s.publicKey) != qrxupdate::Verification::Valid)
      state.SkipWithError("the signature did not verify");
  // The mark never falls, so each repetition may overwrite the last one's figure without losing a
  // higher peak.
  gPeakGrowth = peakResident() - gPeakBefore;
  state.counters["peak_growth_MB"] = double(gPeakGrowth) / (1024 * 1024);
}

void BM_StreamedSha512(benchmark::State& state) {
  Setting& s = setting();
  unsigned char digest[crypto_hash_sha512_BYTES];
  // One buffer serves every pass, while the file is opened and the hash state begun anew in each.
  QByteArray piece(kPiece, Qt::Uninitialized);
  for (auto _ : state) {
    QFile file(s.path());
    if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("the archive cannot be read");
    crypto_hash_sha512_state hash;
    crypto_hash_sha512_init(&hash);
    qint64 read = 0;
    while ((read = file.read(piece.data(), kPiece)) > 0)
      crypto_hash_sha512_update(&hash, reinterpret_cast<const unsigned char*>(piece.constData()),
                                static_cast<unsigned long long>(read));
    crypto_hash_sha512_final(&hash, digest);
    benchmark::DoNotOptimize(digest);
  }
}

// The iteration and repetition counts become part of the reported names, which printRatio in main
// spells out; change both together.
BENCHMARK(BM_VerifyFileSignature)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_StreamedSha512)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  const auto application = benchmain::startBenchmarks(argc, argv);
  // Must come before the baseline is read, so that memory used to write and sign the archive is
  // not counted as growth.
  setting();
  gPeakBefore = peakResident();
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu, true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_VerifyFileSignature/iterations:3/repeats:3", "BM_StreamedSha512/iterations:3/repeats:3", 1.2);
  if (gPeakGrowth >= 0)
    std::printf("peak memory growth while checking %lld MB archives: %.1f MB (goal <= 16 MB): %s\n",
                static_cast<long long>(kFileBytes / (1024 * 1024)), double(gPeakGrowth) / (1024 * 1024),
                gPeakGrowth <= 16LL * 1024 * 1024 ? "met" : "NOT MET");
  benchmark::Shutdown();
  return reporter.exitStatus();
}
