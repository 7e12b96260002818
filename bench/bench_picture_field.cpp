// Loading a picture field from its stored text: QRXPicture::SetValue of the
// Base64 of a 12-megapixel JPEG, against decoding the same text with Qt
// alone (QByteArray::fromBase64, then QImage); and SetValue of the Base64
// of a 50-page PDF whose verdict the PDF probe gave before, against
// decoding it, loading it into QPdfDocument and rendering page 0 at the
// size the field draws it (144 dpi). Goal: each at most 1.2 times the raw
// decode, on CPU time, the two timed in turn.
//
// The field's extra work is what makes it safe and general: recognising the
// stored form from its first bytes, and finding the probe's verdict by the
// bytes' content hash. Both are single passes, small next to the decoding.
//
// Beside them, the first load of a one-page PDF, probe included (its
// verdict forgotten before each load: the probe, a server started once and
// kept as the program keeps it, forks a child that opens the document and
// draws its first page; the field then draws the page it shows), on wall
// time since part of the work is the probe's process. Goal: under 150 ms, printed as its share of that budget.
// The CPU time of the probe (the server and the children it ended) is shown
// beside it. For information, the same first load with the probe's own
// start included (a probe that was not started early, or had died).
#include "BenchAlternate.h"
#include "BenchRatio.h"

#include "fields/QRXPicture.h"
#include "platform/ConfinedRunner.h"
#include "platform/PrivateTemp.h"
#include "util/PdfProbe.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// A photograph-like picture: gradients and shapes, so the JPEG is of a
// realistic size rather than a flat colour's few kilobytes.
QString jpegText() {
  static const QString text = [] {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter g(&image);
    QLinearGradient sky(0, 0, 4000, 3000);
    sky.setColorAt(0, QColor(30, 60, 140));
    sky.setColorAt(1, QColor(240, 200, 120));
    g.fillRect(image.rect(), sky);
    quint32 seed = 7;
    for (int i = 0; i < 3000; ++i) {
      seed = seed * 1664525u + 1013904223u;
      g.setBrush(QColor::fromRgb(seed & 0xFFFFFF));
      g.setPen(Qt::NoPen);
      g.drawEllipse(QPoint(int(seed >> 4) % 4000, int(seed >> 12) % 3000), 10 + int(seed % 90), 10 + int(seed % 70));
    }
    g.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return QString::fromLatin1(jpeg.toBase64());
  }();
  return text;
}

// An invoice of that many A4 pages of 60 lines each.
QString invoicePdfText(int pages) {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter g(&writer);
  QFont font = g.font();
  font.setPointSize(11);
  g.setFont(font);
  for (int page = 0; page < pages; ++page) {
    if (page > 0) writer.newPage();
    for (int line = 0; line < 60; ++line)
      g.drawText(
          400, 400 + line * 200,
          QStringLiteral("Invoice %1, line %2: Album \u00AB%3\u00BB, 1 \u00D7 0.99").arg(page).arg(line).arg(line * 7));
    g.fillRect(QRect(400, 13000, 3000, 800), QColor(200, 220, 255));
  }
  g.end();
  return QString::fromLatin1(pdf.toBase64());
}

QString pdfText() {
  static const QString text = invoicePdfText(50);
  return text;
}

QString onePagePdfText() {
  static const QString text = invoicePdfText(1);
  return text;
}

// Reports as the ratio reporter does, and keeps the wall time of each run
// too, for the figure measured against a fixed budget.
class Reporter : public benchratio::RatioReporter {
public:
  Reporter() : RatioReporter(benchratio::Clock::Cpu) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.iterations > 0 && !run.error_occurred)
        mWall[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    RatioReporter::ReportRuns(runs);
  }
  // "ratio <name> / <budget> ms" on wall time, goal 1: met within the budget.
  void printWithinBudget(const std::string& name, double budgetMs) {
    const auto found = mWall.find(name);
    if (found == mWall.end()) {
      std::printf("ratio %s / %.0f ms: not measured\n", name.c_str(), budgetMs);
      mBudgetUnmeasured = true;
      return;
    }
    const double ms = found->second * 1000.0;
    std::printf("ratio %s / %.0f ms = %.2f (%.1f ms) on wall time (goal <= 1.00): %s\n", name.c_str(), budgetMs,
                ms / budgetMs, ms, ms <= budgetMs ? "met" : "NOT MET");
  }
  int exitStatus() const { return mBudgetUnmeasured ? 1 : RatioReporter::exitStatus(); }

private:
  std::map<std::string, double> mWall;
  bool mBudgetUnmeasured = false;
};

// The field's load and the raw decode timed in turn (bench/BenchAlternate.h),
// on CPU time: both meet the same moments of the machine's load.
// rawDecode answers whether it decoded.
template <class RawDecode>
void loadInTurn(benchmark::State& state, const QString& text, bool pdf, RawDecode rawDecode) {
  QRXPicture field;
  const auto ours = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    clock.start();
    field.SetValue(text);
    clock.stop();
    if (!field.ContainsPicture() || (pdf && !field.ContainsPDF())) s.SkipWithError("the field shows nothing");
    benchmark::DoNotOptimize(field.mPicture.constBits());
    field.SetValue(QString());
  };
  const auto raw = [&](benchmark::State& s, benchalternate::SideClock& clock) {
    clock.start();
    const bool decoded = rawDecode();
    clock.stop();
    if (!decoded) s.SkipWithError("the raw decode failed");
  };
  benchalternate::alternate(state, ours, raw);
}

void BM_FieldJpeg(benchmark::State& state) {
  loadInTurn(state, jpegText(), false, [] {
    const QImage image = QImage::fromData(QByteArray::fromBase64(jpegText().toLatin1()));
    benchmark::DoNotOptimize(image.constBits());
    return !image.isNull();
  });
}

// QtPdf reads a document synchronously only from a file, as the field does.
void BM_FieldPdf(benchmark::State& state) {
  loadInTurn(state, pdfText(), true, [] {
    const QByteArray pdf = QByteArray::fromBase64(pdfText().toLatin1());
    QTemporaryFile file(platform::privateTempFileTemplate(QStringLiteral("bench-XXXXXX.pdf")));
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) return false;
    QPdfDocument document;
    if (document.load(file.fileName()) != QPdfDocument::Error::None) return false;
    const QImage page = document.render(0, (document.pagePointSize(0) * 2.0).toSize());
    benchmark::DoNotOptimize(page.constBits());
    return !page.isNull();
  });
}

// CPU time of the probe's servers running now, with that of the children
// they waited for, in milliseconds: the server's "stat" fields 14 to 17.
double probeCpuMs() {
  const QString probe = QFileInfo(QStringLiteral(QRX_PDF_PROBE_PROGRAM)).canonicalFilePath();
  double ticks = 0;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).canonicalFilePath() != probe) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 14 && fields[1].toLongLong() == ::getpid())
      for (int field = 11; field <= 14; ++field) ticks += fields[field].toDouble();
  }
  return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

// The probe's CPU time is shown beside the wall time, as "probe_cpu_ms":
// the process's CPU time counts only the field's part.
void BM_FieldPdfFirstLoad(benchmark::State& state) {
  QRXPicture field;
  const double before = probeCpuMs();
  for (auto _ : state) {
    state.PauseTiming();
    field.SetValue(QString());
    pdfprobe::forgetVerdicts();
    state.ResumeTiming();
    field.SetValue(onePagePdfText());
    if (!field.ContainsPicture() || !field.ContainsPDF()) {
      state.SkipWithError("no PDF");
      break;
    }
    benchmark::DoNotOptimize(field.mPicture.constBits());
  }
  state.counters["probe_cpu_ms"] = (probeCpuMs() - before) / double(state.iterations());
}

// The same with a probe that is not running yet: each load starts one (the
// one before is ended with the process service that kept it).
void BM_FieldPdfFirstLoadStartingTheProbe(benchmark::State& state) {
  QRXPicture field;
  for (auto _ : state) {
    state.PauseTiming();
    field.SetValue(QString());
    pdfprobe::forgetVerdicts();
    platform::installProcesses(std::make_shared<platform::ConfinedRunner>());
    state.ResumeTiming();
    field.SetValue(onePagePdfText());
    if (!field.ContainsPicture() || !field.ContainsPDF()) {
      state.SkipWithError("no PDF");
      break;
    }
    benchmark::DoNotOptimize(field.mPicture.constBits());
  }
}

BENCHMARK(BM_FieldJpeg)->Unit(benchmark::kMillisecond)->Iterations(8)->UseManualTime();
BENCHMARK(BM_FieldPdf)->Unit(benchmark::kMillisecond)->Iterations(8)->UseManualTime();
BENCHMARK(BM_FieldPdfFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(BM_FieldPdfFirstLoadStartingTheProbe)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  pdfprobe::Settings probe = pdfprobe::settings();
  probe.program = QStringLiteral(QRX_PDF_PROBE_PROGRAM);
  pdfprobe::setSettings(probe);
  // Built before any timing, and decoded once so that neither side pays for
  // loading the JPEG plugin or starting the PDF library, and the 50-page
  // PDF's verdict is kept.
  QRXPicture warmUp;
  warmUp.SetValue(jpegText());
  warmUp.SetValue(pdfText());
  warmUp.SetValue(onePagePdfText());
  if (!warmUp.ContainsPicture()) std::printf("the PDF probe did not open the warm-up document\n");
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printCounterRatio("BM_FieldJpeg/iterations:8/manual_time", "ours", "raw", 1.2, benchratio::Clock::Cpu);
  reporter.printCounterRatio("BM_FieldPdf/iterations:8/manual_time", "ours", "raw", 1.2, benchratio::Clock::Cpu);
  reporter.printWithinBudget("BM_FieldPdfFirstLoad/iterations:8/real_time", 150);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
