// What the tests of the PDF probe share: the document that crashes the PDF
// engine, a process service that runs for real and keeps every run it was
// asked for, and probe settings that hold for one test.
#pragma once

#include "platform/ConfinedRunner.h"
#include "platform/Services.h"
#include "util/PdfProbe.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <functional>
#include <memory>
#include <vector>

namespace probetest {

// 301 bytes that pass the in-process checks and crash QtPdf's engine.
inline QByteArray crashingPdf() {
  return QByteArray::fromBase64(
      "JVBERi0xLQEAAAAAAABiajw8L1R5cGUvQ2F0YWxvZy9QYXdlcyAyIDAgUmQ+PmVub2JqCjIgMCBvYmo8PC9UeXBlL1BhZ2VzL0tpZHNb"
      "MyAwIFJdL0NvdW50IDE+PmVub0FBQUFOU1VoRVVnQUFBQUVBQUFBQlJ3MEtHZ29BU1VoRVVnQUFBQUVBUj4+CnN0YXJ0eHJlZgoxQUFB"
      "QkNBSWoKeHJlZgowIDQKMDAwMDAwMDAwMSA2NTUzNSBmIAotMDAwMDAwMDA5IDAwMDAwIG4gCjAwMDAwMDAwNTIgMDAwMDAgbiAKMDAw"
      "MDAwMDEwMSAwMDAwMCBuIAp0cmFpbGVyPDwvU2l6ZSA0L1Jvb3QgMSAwIFI+PgpzdGFydHhyZWYKMTYyCiUlRU9GCg==");
}

// Runs every process for real and keeps the requests, confined or served,
// so that a test can count the probe's runs and see how it was started.
class KeptRuns : public platform::Processes {
public:
  std::vector<platform::ConfinedRun> runs;
  platform::ConfinedResult runConfined(const platform::ConfinedRun& run) override {
    keep(run);
    return mReal.runConfined(run);
  }
  platform::ConfinedResult runServed(const platform::ConfinedRun& run) override {
    keep(run);
    return mReal.runServed(run);
  }
  void startServer(const platform::ConfinedRun& run) override { mReal.startServer(run); }

private:
  void keep(const platform::ConfinedRun& run) {
    QMutexLocker lock(&mMutex);
    runs.push_back(run);
  }
  QMutex mMutex;
  platform::ConfinedRunner mReal;
};

// Installs KeptRuns for the test (the runner puts the real service back
// after it) and starts with no verdict kept.
inline std::shared_ptr<KeptRuns> keepRuns() {
  auto kept = std::make_shared<KeptRuns>();
  platform::installProcesses(kept);
  pdfprobe::forgetVerdicts();
  return kept;
}

// Probe settings for the length of a test; the earlier ones come back
// (and the verdicts taken meanwhile are forgotten) when it ends.
class ProbeSettings {
public:
  explicit ProbeSettings(const std::function<void(pdfprobe::Settings&)>& change) : mSaved(pdfprobe::settings()) {
    pdfprobe::Settings changed = mSaved;
    change(changed);
    pdfprobe::setSettings(changed);
  }
  ~ProbeSettings() { pdfprobe::setSettings(mSaved); }
  ProbeSettings(const ProbeSettings&) = delete;
  ProbeSettings& operator=(const ProbeSettings&) = delete;

private:
  pdfprobe::Settings mSaved;
};

}  // namespace probetest
