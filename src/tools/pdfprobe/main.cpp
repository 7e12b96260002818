// qrx-pdf-probe: opens PDF bytes where a crash costs nothing. The program
// hands it a document from a record on standard input before QtPdf sees
// the document in the program itself (util/PdfProbe.h); the probe opens it
// with QtPdf, draws its first page at the size the program draws it, and
// answers on standard output with the page count and that picture as PNG
// (util/PdfProbeAnswer.h). Anything else ends it with a non-zero status:
// 1 for input it could not read, 2 for a document it could not open or
// draw. A document that crashes the engine ends the probe by a signal.
//
// The program starts it confined (time and memory limits, no network, no
// core file). The probe itself writes no file: the bytes are read from
// memory, and the answer goes to the pipe.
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
// An address-space limit cannot hold a sanitized program (see
// platform/Sanitizers.h): its heap is bounded here instead. Leaks of a
// document the engine gave up on do not matter in a process that ends.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0:hard_rss_limit_mb=1024:allocator_may_return_null=1";
}
#endif

namespace {

// More than a stored document is ever expected to be.
constexpr qsizetype kMaxInputBytes = qsizetype(512) * 1024 * 1024;

enum Status { kAnswered = 0, kUnreadable = 1, kNotOpened = 2 };

std::optional<QByteArray> readInput() {
  QByteArray bytes;
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (bytes.size() + got > kMaxInputBytes) return std::nullopt;
    bytes.append(block, got);
  }
}

bool writeOutput(const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += put;
  }
  return true;
}

// The probe's decision: the bytes pass the program's own checks, QtPdf
// opens them, and their first page draws at the size the program draws it.
std::optional<pdfprobe::Answer> decide(const QByteArray& pdf) {
  if (!Utilitaires::IsLoadablePdf(pdf)) return std::nullopt;
  QBuffer buffer;
  buffer.setData(pdf);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) return std::nullopt;
  const QSize pixels = pdfprobe::pagePicturePixels(document.pagePointSize(0));
  if (!pixels.isValid()) return std::nullopt;
  QImage page = document.render(0, pixels);
  if (page.isNull() || page.size() != pixels) return std::nullopt;
  return pdfprobe::Answer{document.pageCount(), std::move(page)};
}

// Nothing is left to tidy once the answer is out: the process ends at once,
// without running the engine's teardown on a document it may have choked on.
[[noreturn]] void finish(Status status, const char* why) {
  if (why != nullptr) std::fprintf(stderr, "qrx-pdf-probe: %s\n", why);
  std::fflush(stderr);
  ::_exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  // A document that crashes the engine leaves no core file of itself.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  QCoreApplication application(argc, argv);
  const std::optional<QByteArray> pdf = readInput();
  if (!pdf) finish(kUnreadable, "the document could not be read");
  const std::optional<pdfprobe::Answer> answer = decide(*pdf);
  if (!answer) finish(kNotOpened, "the document could not be opened or drawn");
  const QByteArray written = pdfprobe::writeAnswer(*answer);
  if (written.isEmpty() || !writeOutput(written)) finish(kUnreadable, "the answer could not be written");
  finish(kAnswered, nullptr);
}
