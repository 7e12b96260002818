// The PDF probe: the size a page is drawn at, the probe's answer and how
// strictly it is read, a good document opened through the probe once and
// drawn by the program at the size the probe answered, and the
// refusals: the document that crashes the PDF engine (the probe goes on), a
// probe whose child hangs, fails, dies or answers something else (a
// stand-in run server), and a probe that is missing. The probe is a server:
// one killed is started again, and callers asking at once are answered one
// after the other, the same document being probed once.
#include "util/PdfProbeSupport.h"

#include "fields/PictureFixtures.h"
#include "support/RunServers.h"

#include "platform/PrivateTemp.h"
#include "util/Files.h"
#include "util/PdfChecks.h"
#include "util/PdfProbeAnswer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <latch>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

using namespace probetest;
using pdfprobe::Outcome;

namespace {

// A document of that many pages of 200 x 100 points, a red square in the
// top left corner of the first.
QByteArray document(int pages) {
  QStringList texts;
  for (int page = 0; page < pages; ++page) texts << QString::number(page + 1);
  return picturetest::pdfPages(texts);
}

QImage picture(QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(QColor(10, 20, 30, 128));
  QPainter(&image).fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
  return image;
}

QByteArray png(const QImage& image, const char* format = "PNG") {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QByteArray answerLine(const QByteArray& pages, const QByteArray& width, const QByteArray& height) {
  return "QRX-PDF-PROBE 3 pages " + pages + " page " + width + " " + height + "\n";
}

QString perl() { return QStandardPaths::findExecutable(QStringLiteral("perl")); }

// The probe servers running now (the probe of the test build).
QList<qint64> probeServers() { return qrxtest::childProcesses(pdfprobe::programPath()); }

// Every entry made in the folder while the watch is on.
class FolderWatch {
public:
  explicit FolderWatch(const QString& folder) : mFd(inotify_init1(IN_NONBLOCK)) {
    if (mFd >= 0) inotify_add_watch(mFd, QFile::encodeName(folder).constData(), IN_CREATE);
  }
  ~FolderWatch() {
    if (mFd >= 0) close(mFd);
  }
  bool valid() const { return mFd >= 0; }
  QStringList made() {
    QStringList names;
    alignas(inotify_event) char events[8192];
    for (ssize_t n; (n = read(mFd, events, sizeof events)) > 0;) {
      for (char* at = events; at < events + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        names << (event->len ? QFile::decodeName(event->name) : QString());
        at += sizeof(inotify_event) + event->len;
      }
    }
    return names;
  }

private:
  int mFd;
};

}  // namespace

// ------------------------------------------------------------ the answer

TEST(PdfProbeAnswer, PagePictureSizes) {
  struct Case {
    QSizeF points;
    QSize pixels;
  };
  const double nan = std::nan("");
  for (const Case& c : std::vector<Case>{
           {{595, 842}, {1190, 1684}},      // A4: two pixels a point
           {{100.25, 50}, {201, 100}},      // rounded
           {{14400, 14400}, {4096, 4096}},  // the largest page there is: scaled to the bound
           {{14400, 7200}, {4096, 2048}},   // its shape kept
           {{3000, 1}, {4096, 1}},          // never less than a pixel
           {{0.1, 0.1}, {1, 1}},
           {{0, 10}, {}},  // no page size: nothing to draw
           {{-5, 10}, {}},
           {{nan, 10}, {}},
           {{INFINITY, 10}, {}},
       }) {
    EXPECT_EQ(pdfprobe::pagePicturePixels(c.points), c.pixels) << c.points.width() << " x " << c.points.height();
  }
}

TEST(PdfProbeAnswer, AWrittenAnswerReadsBack) {
  const QByteArray written = pdfprobe::writeAnswer({3, QSize(30, 20)});
  EXPECT_EQ(written, answerLine("3", "30", "20"));
  const std::optional<pdfprobe::Answer> read = pdfprobe::readAnswer(written);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pageCount, 3);
  EXPECT_EQ(read->firstPageSize, QSize(30, 20));
  EXPECT_TRUE(pdfprobe::writeAnswer({1, QSize(pdfprobe::kMaxPictureSide + 1, 1)}).isEmpty());
  EXPECT_TRUE(pdfprobe::writeAnswer({0, QSize(30, 20)}).isEmpty());
  // The probe draws a quarter of the program's pixels.
  EXPECT_EQ(pdfprobe::probePicturePixels({595, 842}), QSize(595, 842));
  EXPECT_EQ(pdfprobe::probePicturePixels({0.1, 0.1}), QSize(1, 1));
  EXPECT_EQ(pdfprobe::probePicturePixels({0, 10}), QSize());
}

TEST(PdfProbeAnswer, NothingButAnAnswerIsAccepted) {
  const QByteArray image = png(picture(QSize(8, 4)));
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const QByteArray max = QByteArray::number(pdfprobe::kMaxPictureSide);
  const QByteArray over = QByteArray::number(pdfprobe::kMaxPictureSide + 1);
  for (const Case& c : std::vector<Case>{
           {"nothing", QByteArray()},
           {"no line end", answerLine("1", "8", "4").chopped(1)},
           {"a byte after the line", answerLine("1", "8", "4") + 'x'},
           {"two lines", answerLine("1", "8", "4") + answerLine("1", "8", "4")},
           {"a CR LF line end", answerLine("1", "8", "4").chopped(1) + "\r\n"},
           {"another version", "QRX-PDF-PROBE 2 pages 1 page 8 4\n"},
           {"another word", "QRX-PDF-PROBE 3 page 1 page 8 4\n"},
           {"a word too many", "QRX-PDF-PROBE 3 pages 1 page 8 4 1\n"},
           {"no pages", answerLine("0", "8", "4")},
           {"a leading zero", answerLine("01", "8", "4")},
           {"a sign", answerLine("+1", "8", "4")},
           {"a space too many", answerLine(" 1", "8", "4")},
           {"ten digits", answerLine("1000000000", "8", "4")},
           {"no width", answerLine("1", "0", "4")},
           {"a picture wider than a page's", answerLine("1", over, "1")},
           {"a picture taller than a page's", answerLine("1", "1", over)},
           {"a long line", answerLine("1", "8", QByteArray(60, '1'))},
           {"the earlier answer with pixels", "QRX-PDF-PROBE 2 pages 1 argb32 1 1\n" + QByteArray(4, '\xff')},
           {"the earlier PNG answer", "QRX-PDF-PROBE 1 pages 1 png " + QByteArray::number(image.size()) + "\n" + image},
       }) {
    EXPECT_FALSE(pdfprobe::readAnswer(c.bytes)) << c.name;
  }
  const std::optional<pdfprobe::Answer> read = pdfprobe::readAnswer(answerLine("1", max, max));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->firstPageSize, QSize(pdfprobe::kMaxPictureSide, pdfprobe::kMaxPictureSide));
}

// ----------------------------------------------------------- the program

TEST(PdfProbe, AGoodDocumentIsProbedOnceThenDrawnFromTheKeptVerdict) {
  const std::shared_ptr<KeptRuns> kept = keepRuns();
  const QByteArray pdf = document(2);

  const pdfprobe::Verdict verdict = pdfprobe::examine(pdf);
  EXPECT_EQ(verdict.outcome, Outcome::Opened);
  EXPECT_EQ(verdict.pageCount, 2);
  EXPECT_EQ(verdict.firstPageSize, QSize(400, 200));

  // The probe was started as the program starts it.
  ASSERT_EQ(kept->runs.size(), 1u);
  const platform::ConfinedRun& run = kept->runs.front();
  EXPECT_EQ(run.program, pdfprobe::programPath());
  EXPECT_TRUE(run.arguments.isEmpty());
  EXPECT_EQ(run.input, pdf);
  EXPECT_FALSE(run.network);
  EXPECT_EQ(run.cpuSeconds, 5);
  EXPECT_EQ(run.timeoutMs, 8000);
  EXPECT_EQ(run.memoryBytes, qint64(1) << 30);
  EXPECT_EQ(run.workingDirectory, platform::privateTempFolder());
  EXPECT_TRUE(run.environment.contains(QStringLiteral("TMPDIR=") + platform::privateTempFolder()));

  // With the kept verdict the page is drawn in the program, whatever form
  // the bytes come in, and the probe is not asked again.
  const QImage drawn = Utilitaires::ToPicture(pdf);
  ASSERT_EQ(drawn.size(), QSize(400, 200));
  EXPECT_EQ(drawn.pixelColor(20, 20), QColor(Qt::red));
  EXPECT_EQ(Utilitaires::ToPicture(pdf.toBase64()), drawn);
  EXPECT_TRUE(pdfprobe::examine(pdf).opened());
  EXPECT_EQ(kept->runs.size(), 1u);

  // Asked afresh, the probe runs again and the picture is the same.
  pdfprobe::forgetVerdicts();
  EXPECT_EQ(Utilitaires::ToPicture(pdf), drawn);
  EXPECT_EQ(kept->runs.size(), 2u);
}

TEST(PdfProbe, TheDocumentThatCrashesTheEngineIsRefusedAndLeavesNoFile) {
  const std::shared_ptr<KeptRuns> kept = keepRuns();
  const QByteArray pdf = crashingPdf();
  ASSERT_EQ(pdf.size(), 301);
  ASSERT_TRUE(Utilitaires::IsLoadablePdf(pdf)) << "the in-process checks let it through: the probe must stop it";
  // The probe works, and its engine writes temporary files, in the private
  // folder: whatever a crash left would be there.
  const QDir folder(platform::privateTempFolder());
  const QStringList before = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  FolderWatch watch(folder.path());
  ASSERT_TRUE(watch.valid());

  EXPECT_EQ(pdfprobe::examine(pdf).outcome, Outcome::Crashed);
  EXPECT_TRUE(Utilitaires::ToPicture(pdf).isNull());
  EXPECT_TRUE(Utilitaires::ToPicture(pdf.toBase64()).isNull());
  EXPECT_EQ(kept->runs.size(), 1u) << "the verdict is kept";
  EXPECT_TRUE(watch.made().isEmpty());
  EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);

  // The crash ended the child that opened the document; the probe goes on.
  const QList<qint64> servers = probeServers();
  ASSERT_EQ(servers.size(), 1);
  EXPECT_TRUE(pdfprobe::examine(document(1)).opened());
  EXPECT_EQ(probeServers(), servers);
}

// The probes of these tests are the stand-in run server, whose child runs
// the command given to it in place of the probe's own work.
TEST(PdfProbe, AProbeThatHangsIsEndedAtItsTimeLimitAndRefuses) {
  ASSERT_FALSE(perl().isEmpty());
  const ProbeSettings hanging([](pdfprobe::Settings& s) {
    s.program = qrxtest::servedStandIn();
    s.arguments = {perl(), QStringLiteral("-e"), QStringLiteral("sleep 60")};
    s.timeoutMs = 300;
  });
  const std::shared_ptr<KeptRuns> kept = keepRuns();
  const QByteArray pdf = document(1);
  EXPECT_EQ(pdfprobe::examine(pdf).outcome, Outcome::TimedOut);
  EXPECT_TRUE(Utilitaires::ToPicture(pdf).isNull());
  EXPECT_EQ(kept->runs.size(), 1u);
}

TEST(PdfProbe, ProbesThatFailOrAnswerSomethingElseRefuse) {
  ASSERT_FALSE(perl().isEmpty());
  const QByteArray pdf = document(1);
  struct Case {
    const char* name;
    QString program;
    const char* script;
    Outcome outcome;
  };
  const QString cat = QStandardPaths::findExecutable(QStringLiteral("cat"));
  for (const Case& c : std::vector<Case>{
           {"echoes the document", cat, nullptr, Outcome::BadAnswer},
           {"answers more than its line", perl(), "print qq(QRX-PDF-PROBE 3 pages 1 page 2 2\\nhello)",
            Outcome::BadAnswer},
           // A page the program does not find in the bytes is not shown.
           {"answers another page", perl(), "print qq(QRX-PDF-PROBE 3 pages 1 page 7 7\\n)", Outcome::Opened},
           {"fails", perl(), "exit 2", Outcome::Refused},
           {"dies by a signal", perl(), "kill 'KILL', $$", Outcome::Crashed},
       }) {
    const ProbeSettings settings([&c](pdfprobe::Settings& s) {
      s.program = qrxtest::servedStandIn();
      s.arguments = {c.program};
      if (c.script) s.arguments << QStringLiteral("-e") << QString::fromUtf8(c.script);
    });
    EXPECT_EQ(pdfprobe::examine(pdf).outcome, c.outcome) << c.name;
    EXPECT_TRUE(Utilitaires::ToPicture(pdf).isNull()) << c.name;
  }
  // The real probe refuses a whole document it cannot draw a page of.
  pdfprobe::forgetVerdicts();
  QByteArray noPages = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  const QByteArray xref = QByteArray::number(noPages.size());
  noPages += "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Size 2 /Root 1 0 R >>\nstartxref\n" +
             xref + "\n%%EOF\n";
  ASSERT_TRUE(Utilitaires::IsLoadablePdf(noPages));
  EXPECT_EQ(pdfprobe::examine(noPages).outcome, Outcome::Refused);
}

TEST(PdfProbe, WithoutTheProbeEveryPdfIsRefusedUntilItIsThere) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString real = pdfprobe::programPath();
  const QString placed = folder.filePath(QString::fromLatin1(pdfprobe::kProgramName));
  const ProbeSettings missing([&](pdfprobe::Settings& s) { s.program = placed; });
  const std::shared_ptr<KeptRuns> kept = keepRuns();
  const QByteArray pdf = document(1);

  EXPECT_EQ(pdfprobe::examine(pdf).outcome, Outcome::ProbeMissing);
  EXPECT_TRUE(Utilitaires::ToPicture(pdf).isNull());
  EXPECT_TRUE(kept->runs.empty()) << "nothing is run, and the document is not opened in the program";
  EXPECT_FALSE(Utilitaires::ToPicture(png(picture(QSize(4, 4)))).isNull()) << "other pictures need no probe";

  // That refusal said nothing of the document: once the probe is there,
  // the same bytes open.
  ASSERT_TRUE(QFile::link(real, placed));
  EXPECT_TRUE(pdfprobe::examine(pdf).opened());
  EXPECT_EQ(kept->runs.size(), 1u);
}

TEST(PdfProbe, AProbeThatDiedIsStartedAgain) {
  const std::shared_ptr<KeptRuns> kept = keepRuns();
  ASSERT_TRUE(pdfprobe::examine(document(1)).opened());
  const QList<qint64> first = probeServers();
  ASSERT_EQ(first.size(), 1);
  ASSERT_EQ(::kill(pid_t(first.front()), SIGKILL), 0);

  EXPECT_EQ(pdfprobe::examine(document(2)).firstPageSize, QSize(400, 200));
  const QList<qint64> second = probeServers();
  ASSERT_EQ(second.size(), 1);
  EXPECT_NE(second.front(), first.front());
  EXPECT_EQ(kept->runs.size(), 2u);
}

TEST(PdfProbe, AProbeStartedEarlyServesTheFirstDocument) {
  const std::shared_ptr<KeptRuns> kept = keepRuns();
  pdfprobe::startProbe();
  const QList<qint64> started = probeServers();
  ASSERT_EQ(started.size(), 1);
  EXPECT_TRUE(kept->runs.empty()) << "starting the probe asks nothing of it";
  pdfprobe::startProbe();
  EXPECT_EQ(probeServers(), started) << "a running probe is not started twice";
  EXPECT_TRUE(pdfprobe::examine(document(1)).opened());
  EXPECT_EQ(probeServers(), started);
}

// Two fields showing the same new document at once (as threads here: a
// window's fields paint one after the other) probe it once.
TEST(PdfProbe, CallersAskingAtOnceProbeEachDocumentOnce) {
  const std::shared_ptr<KeptRuns> kept = keepRuns();
  const QByteArray first = document(3);
  const QByteArray second = document(4);
  const std::array<const QByteArray*, 4> asked = {&first, &first, &second, &second};
  std::array<pdfprobe::Verdict, 4> verdicts;
  std::latch together(asked.size());
  std::vector<std::thread> callers;
  for (size_t i = 0; i < asked.size(); ++i)
    callers.emplace_back([&, i] {
      together.arrive_and_wait();
      verdicts[i] = pdfprobe::examine(*asked[i]);
    });
  for (std::thread& caller : callers) caller.join();

  for (size_t i = 0; i < asked.size(); ++i) {
    EXPECT_TRUE(verdicts[i].opened()) << i;
    EXPECT_EQ(verdicts[i].pageCount, i < 2 ? 3 : 4) << i;
    EXPECT_EQ(verdicts[i].firstPageSize, QSize(400, 200)) << i;
  }
  EXPECT_EQ(kept->runs.size(), 2u) << "each document was probed once";
  EXPECT_EQ(probeServers().size(), 1);
}

TEST(PdfProbe, TheProbeIsLookedForBesideTheRunningProgram) {
  const ProbeSettings beside([](pdfprobe::Settings& s) { s.program.clear(); });
  EXPECT_EQ(pdfprobe::programPath(),
            QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(pdfprobe::kProgramName)));
}
