// PDF bytes from outside the program (a record, a drop, a paste) are opened
// first by the PDF probe, qrx-pdf-probe, a helper program installed beside
// the executable: a document that crashes the PDF engine ends the helper,
// never the program. Only bytes the probe opened, and whose first page it
// drew, are loaded by QtPdf in the program; ToPicture, the picture field,
// the viewer window and its printing all ask here first.
//
// Before the probe, the in-process checks of PdfChecks.h turn away what
// they can see is damaged. The probe is a run server (platform/RunServer.h)
// run through platform::processes(): started once, it forks a fresh child
// for each document, which sets the time and memory limits and refuses
// network before it reads the bytes, and answers (PdfProbeAnswer.h) with the
// page count and the size of the first page's picture. A dead or stuck probe is
// started again. A program calls startProbe() early, so that the first
// document does not wait for the probe's own start.
//
// The verdict is kept by the bytes' content hash for the life of the
// process, so a list repainting the same picture asks once; the probe is
// asked one document at a time, and a second caller asking about the same
// bytes meanwhile waits for the first one's verdict. Where there is no
// probe to run, or it cannot be started, every PDF is refused (and that is
// not kept: it says nothing of the bytes).
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

namespace pdfprobe {

enum class Outcome {
  Opened,        // the probe opened the bytes and drew their first page
  FailedChecks,  // turned away by the in-process checks
  ProbeMissing,  // there is no probe program to run
  NotStarted,    // the probe could not be started, or not confined
  Refused,       // the probe could not open the bytes or draw their first page
  Crashed,       // the probe died on them (the engine crashed, or a limit ended it)
  TimedOut,      // the probe outlasted its time and was ended
  BadAnswer,     // the probe's answer was not one
};

struct Verdict {
  Outcome outcome = Outcome::FailedChecks;
  int pageCount = 0;    // when opened
  QSize firstPageSize;  // pixels of the first page's picture (pagePicturePixels), when opened
  bool opened() const { return outcome == Outcome::Opened; }
};

// The verdict on the bytes: the one kept for these bytes, or the probe's.
// A caller that needs the first page draws it itself once they are opened.
Verdict examine(const QByteArray& pdf);

// Starts the probe now unless it is running, without waiting for it.
void startProbe();

// How the probe is run. The limits hold for one document; its child is
// ended at timeoutMs, or by the kernel after cpuSeconds of CPU time.
struct Settings {
  QString program;  // empty: kProgramName beside the running executable
  QStringList arguments;
  int timeoutMs = 8000;
  int cpuSeconds = 5;
  qint64 memoryBytes = qint64(1) << 30;  // address space (resident memory in a sanitized build)
};
inline constexpr char kProgramName[] = "qrx-pdf-probe";

Settings settings();
// Replaces the settings and forgets every verdict kept: another probe, or
// other limits, may decide otherwise.
void setSettings(const Settings& settings);
// The program examine() runs.
QString programPath();
// Forgets every verdict kept.
void forgetVerdicts();

}  // namespace pdfprobe
