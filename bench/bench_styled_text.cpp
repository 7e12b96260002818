// Styled text of about 2 MB: loading RTF into a QTextDocument (reading the
// RTF and filling the document through the bridge) against
// QTextDocument::setHtml of the same content, and writing the document back
// as RTF against QTextDocument::toHtml. Goal: each at most 1.5 times Qt's
// own HTML path, on CPU time in the same run. The same goal holds for the
// styled text area's own path: SetValue of the RTF (load, change test) and
// GetValue (the run count and the RTF written back).
//
// The text is a deterministic mix of what a styled text area holds: short
// paragraphs of several runs in three fonts, a range of sizes, bold, italic,
// underline and colours, the four alignments, accented letters, some CJK and
// an emoji now and then.
#include "BenchRatio.h"

#include "fields/QRXTextArea.h"

#include "util/RTFTextDocument.h"
#include "util/RTFWriter.h"

#include <QApplication>
#include <QTextDocument>

namespace {

using namespace Utilitaires;

constexpr qsizetype kTargetBytes = 2 * 1024 * 1024;

RTFDocument generatedDocument(qsizetype textSize) {
  const QString words[] = {
      QStringLiteral("record"),     QStringLiteral("album"),          QStringLiteral("caf\u00E9"),
      QStringLiteral("na\u00EFve"), QStringLiteral("track"),          QStringLiteral("\u65E5\u672C\u8A9E"),
      QStringLiteral("\u00FCber"),  QString::fromUcs4(U"\U0001F3B5"), QStringLiteral("price"),
      QStringLiteral("{braced}"),   QStringLiteral("back\\slash"),    QStringLiteral("artist")};
  const QString fonts[] = {QString(), QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans Mono")};
  const double sizes[] = {9, 10, 12, 12, 14, 18};
  const QColor colours[] = {QColor(), QColor(200, 0, 0), QColor(0, 90, 160), QColor()};
  const RTFAlignment alignments[] = {RTFAlignment::Left, RTFAlignment::Left, RTFAlignment::Center, RTFAlignment::Right,
                                     RTFAlignment::Justify};
  RTFDocument doc;
  quint32 seed = 12345;
  auto next = [&seed](quint32 n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  qsizetype bytes = 0;
  qsizetype paragraph = 0;
  while (bytes < textSize) {
    doc.alignments.push_back(alignments[paragraph++ % 5]);
    const quint32 runs = 3 + next(5);
    for (quint32 r = 0; r < runs; ++r) {
      RTFCharacterStyle style;
      style.fontName = fonts[next(3)];
      style.fontSize = sizes[next(6)];
      style.bold = next(3) == 0;
      style.italic = next(4) == 0;
      style.underline = next(6) == 0;
      style.color = colours[next(4)];
      QString text;
      const quint32 count = 4 + next(20);
      for (quint32 w = 0; w < count; ++w)
        text += words[next(12)] + (next(8) == 0 ? QStringLiteral("\t") : QStringLiteral(" "));
      if (r + 1 == runs) text += u'\n';
      bytes += text.size();
      doc.append(text, style);
    }
  }
  doc.alignments.push_back(RTFAlignment::Left);
  return doc;
}

struct Content {
  QByteArray rtf;
  QString html;
};

const Content& content() {
  static const Content c = [] {
    Content made;
    // A small sample tells how much markup the text gets, and so how much
    // text makes 2 MB of RTF.
    const qsizetype sample = 100000;
    const double markup = double(RTFWriter::write(generatedDocument(sample)).size()) / double(sample);
    const RTFDocument doc = generatedDocument(qsizetype(double(kTargetBytes) / markup));
    made.rtf = RTFWriter::write(doc);
    QTextDocument text;
    RTFTextDocument::load(doc, text);
    made.html = text.toHtml();
    std::printf("content: %lld bytes of RTF, %lld characters of HTML, %d paragraphs\n",
                static_cast<long long>(made.rtf.size()), static_cast<long long>(made.html.size()), text.blockCount());
    return made;
  }();
  return c;
}

void BM_LoadRTF(benchmark::State& state) {
  QTextDocument text;
  for (auto _ : state) {
    RTFTextDocument::loadRTF(content().rtf, text);
    benchmark::DoNotOptimize(text.characterCount());
  }
}

void BM_SetHtml(benchmark::State& state) {
  QTextDocument text;
  for (auto _ : state) {
    text.setHtml(content().html);
    benchmark::DoNotOptimize(text.characterCount());
  }
}

void BM_WriteRTF(benchmark::State& state) {
  QTextDocument text;
  RTFTextDocument::loadRTF(content().rtf, text);
  for (auto _ : state) {
    const QByteArray rtf = RTFTextDocument::toRTF(text);
    benchmark::DoNotOptimize(rtf.size());
  }
}

void BM_ToHtml(benchmark::State& state) {
  QTextDocument text;
  text.setHtml(content().html);
  for (auto _ : state) {
    const QString html = text.toHtml();
    benchmark::DoNotOptimize(html.size());
  }
}

void BM_AreaSetValue(benchmark::State& state) {
  const QString value = QString::fromLatin1(content().rtf);
  QRXTextArea area;
  area.resize(600, 400);
  for (auto _ : state) {
    area.SetValue(value);
    benchmark::DoNotOptimize(area.document()->characterCount());
  }
}

void BM_AreaGetValue(benchmark::State& state) {
  QRXTextArea area;
  area.resize(600, 400);
  area.SetValue(QString::fromLatin1(content().rtf));
  for (auto _ : state) {
    const QString value = area.GetValue();
    benchmark::DoNotOptimize(value.size());
  }
}

BENCHMARK(BM_LoadRTF)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SetHtml)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteRTF)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ToHtml)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AreaSetValue)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AreaGetValue)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  content();  // built before any timing
  benchratio::RatioReporter reporter(benchratio::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_LoadRTF/iterations:5", "BM_SetHtml/iterations:5", 1.5);
  reporter.printRatio("BM_WriteRTF/iterations:5", "BM_ToHtml/iterations:5", 1.5);
  reporter.printRatio("BM_AreaSetValue/iterations:5", "BM_SetHtml/iterations:5", 1.5);
  reporter.printRatio("BM_AreaGetValue/iterations:5", "BM_ToHtml/iterations:5", 1.5);
  benchmark::Shutdown();
  return reporter.exitStatus();
}
