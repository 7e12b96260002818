// qrx-pdf-probe: opens PDF bytes where a crash costs nothing. The program
// hands it a document from a record before QtPdf sees the document in the
// program itself (util/PdfProbe.h); the probe opens it with QtPdf, draws
// its first page, and answers with the page count and the size the program
// will draw that page at (util/PdfProbeAnswer.h).
//
// Starting a process that loads QtPdf costs more than opening a page, so
// the probe is a run server (platform/RunServer.h): the program starts it
// once, and it forks a fresh child for each document. The child sets the
// run's limits (time, memory, no network, no core file) before it looks at
// the bytes, answers on its standard output, and ends with 0; 2 for a
// document it could not open or draw, 1 for an answer it could not write.
// A document that crashes the engine ends the child by a signal, and the
// server goes on. The server itself never opens a document from outside:
// before it serves, it draws a small page of its own, so that what QtPdf
// sets up on its first use is done once, and every child starts with it.
//
// The probe writes no file on disk: the bytes are read from memory, and
// the answer goes to the in-memory file the server made for the child.
// A child draws into memory it has to make its own (a forked process pays
// for each page it writes), so it draws the page at a quarter of the
// program's pixels: the same document through the same drawing code.
#include "platform/RunServer.h"
#include "platform/Sanitizers.h"
#include "util/PdfChecks.h"
#include "util/PdfProbeAnswer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPdfDocument>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

#if QRX_ADDRESS_SANITIZER
// Leaks of a document the engine gave up on do not matter in a child that
// ends; an allocation past the memory the server allows a child fails
// rather than aborting. (The server bounds each child's memory itself: the
// sanitizer's own limit is kept by a thread, which a forked child lacks.)
extern "C" const char* __asan_default_options() { return "detect_leaks=0:allocator_may_return_null=1"; }
#endif

namespace {

enum Status { kAnswered = 0, kUnwritten = 1, kNotOpened = 2 };

bool writeOutput(const char* bytes, qsizetype size) {
  qsizetype done = 0;
  while (done < size) {
    const ssize_t put = ::write(STDOUT_FILENO, bytes + done, size_t(size - done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += put;
  }
  return true;
}

// A document QtPdf reads from memory.
class Opened {
public:
  explicit Opened(const QByteArray& pdf) {
    mBytes.setData(pdf);
    mBytes.open(QIODevice::ReadOnly);
    document.load(&mBytes);
  }
  QPdfDocument document;

private:
  QBuffer mBytes;
};

// The probe's decision: the bytes pass the program's own checks, QtPdf
// opens them, and their first page draws.
std::optional<pdfprobe::Answer> decide(const QByteArray& pdf) {
  if (!Utilitaires::IsLoadablePdf(pdf)) return std::nullopt;
  Opened opened(pdf);
  QPdfDocument& document = opened.document;
  if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) return std::nullopt;
  const QSizeF points = document.pagePointSize(0);
  const QSize drawn = pdfprobe::probePicturePixels(points);
  if (!drawn.isValid()) return std::nullopt;
  const QImage page = document.render(0, drawn);
  if (page.isNull() || page.size() != drawn) return std::nullopt;
  return pdfprobe::Answer{document.pageCount(), pdfprobe::pagePicturePixels(points)};
}

// One run, in its child. Nothing is left to tidy once the answer is out:
// the child ends at once, without running the engine's teardown on a
// document it may have choked on.
int answer(const QByteArray& pdf) {
  const std::optional<pdfprobe::Answer> answer = decide(pdf);
  if (!answer) {
    std::fputs("qrx-pdf-probe: the document could not be opened or drawn\n", stderr);
    return kNotOpened;
  }
  const QByteArray line = pdfprobe::writeAnswer(*answer);
  if (line.isEmpty() || !writeOutput(line.constData(), line.size())) return kUnwritten;
  return kAnswered;
}

// A page of the probe's own: a line of text in a standard font, so that
// opening it sets up the engine, its fonts and its drawing.
QByteArray warmUpDocument() {
  const QByteArray text = "BT /F1 12 Tf 10 40 Td (Warm up) Tj ET";
  const QByteArray objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
  };
  QByteArray pdf = "%PDF-1.4\n";
  QByteArray table;
  int number = 0;
  for (const QByteArray& object : objects) {
    table += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
    pdf += QByteArray::number(++number) + " 0 obj\n" + object + "\nendobj\n";
  }
  const QByteArray xref = QByteArray::number(pdf.size());
  pdf += "xref\n0 " + QByteArray::number(number + 1) + "\n0000000000 65535 f \n" + table;
  pdf += "trailer\n<< /Size " + QByteArray::number(number + 1) + " /Root 1 0 R >>\nstartxref\n" + xref + "\n%%EOF\n";
  return pdf;
}

}  // namespace

int main(int argc, char** argv) {
  // Neither the server nor a child a document crashed leaves a core file,
  // and no process of the same user may attach to them.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  QCoreApplication application(argc, argv);
  // QtPdf sets its engine up with its first open document and tears it
  // down with its last one: the probe's own page stays open while the
  // server serves, so that each child starts with the engine set up and
  // the machine's fonts already found.
  Opened warmUp(warmUpDocument());
  if (!decide(warmUpDocument())) std::fputs("qrx-pdf-probe: the engine did not draw the probe's own page\n", stderr);
  return platform::serveRuns(answer);
}
