// Asking the PDF probe, and the verdicts kept (see PdfProbe.h).
#include "util/PdfProbe.h"

#include "platform/PrivateTemp.h"
#include "platform/Services.h"
#include "util/PdfChecks.h"
#include "util/PdfProbeAnswer.h"

#include <QCache>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace pdfprobe {

namespace {

// A verdict is a few dozen bytes with its key: this many stay within a few
// megabytes, far more than a session shows documents.
constexpr int kKeptVerdicts = 100000;

// The bound of each output: the answer is a line of a few dozen bytes, but
// the error output also holds whatever the engine and Qt warn of.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;

// More than a stored document is ever expected to be: larger bytes are
// refused without asking the probe, which would hold a copy of them.
constexpr qsizetype kMaxDocumentBytes = qsizetype(512) * 1024 * 1024;

struct State {
  QMutex mutex;
  Settings settings;
  QCache<QByteArray, Verdict> verdicts{kKeptVerdicts};
  // Held while the probe is asked: one document at a time, and a caller
  // that waited finds the verdict a caller before it took on the same bytes.
  QMutex asking;
};

State& state() {
  static State s;
  return s;
}

QByteArray contentHash(const QByteArray& pdf) { return QCryptographicHash::hash(pdf, QCryptographicHash::Blake2b_256); }

QString programOf(const Settings& settings) {
  if (!settings.program.isEmpty()) return settings.program;
  if (QCoreApplication::instance() == nullptr) return QString();
  return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kProgramName));
}

platform::ConfinedRun probeRun(const Settings& settings, const QString& program, const QByteArray& pdf) {
  platform::ConfinedRun run;
  run.program = program;
  run.arguments = settings.arguments;
  run.input = pdf;
  run.timeoutMs = settings.timeoutMs;
  run.cpuSeconds = settings.cpuSeconds;
  run.memoryBytes = settings.memoryBytes;
  run.maxOutputBytes = kMaxAnswerBytes;
  run.network = false;
  // Whatever the probe or the engine might write goes to the process's
  // private folder, which goes with the process.
  const QString folder = platform::privateTempFolder();
  if (!folder.isEmpty()) {
    run.workingDirectory = folder;
    run.environment << QStringLiteral("TMPDIR=") + folder;
  }
  return run;
}

Outcome outcomeOf(const platform::ConfinedResult& result) {
  using End = platform::ConfinedResult::End;
  switch (result.end) {
    case End::NotStarted: return Outcome::NotStarted;
    case End::Crashed: return Outcome::Crashed;
    case End::TimedOut: return Outcome::TimedOut;
    case End::TooMuchOutput: return Outcome::BadAnswer;
    case End::Exited: break;
  }
  if (result.exitCode == platform::ConfinedResult::kNotConfined) return Outcome::NotStarted;
  return result.exitCode == 0 ? Outcome::Opened : Outcome::Refused;
}

Verdict verdictOf(Outcome outcome) {
  Verdict verdict;
  verdict.outcome = outcome;
  return verdict;
}

std::optional<Verdict> keptVerdict(const QByteArray& key, Settings* settings = nullptr) {
  QMutexLocker lock(&state().mutex);
  if (settings != nullptr) *settings = state().settings;
  if (const Verdict* kept = state().verdicts.object(key)) return *kept;
  return std::nullopt;
}

// The probe's verdict on bytes that passed the checks.
Verdict asked(const Settings& settings, const QString& program, const QByteArray& pdf) {
  if (pdf.size() > kMaxDocumentBytes) return verdictOf(Outcome::Refused);
  const platform::ConfinedResult result = platform::processes().runServed(probeRun(settings, program, pdf));
  Verdict verdict = verdictOf(outcomeOf(result));
  if (!verdict.opened()) return verdict;
  const std::optional<Answer> answer = readAnswer(result.output);
  if (!answer) return verdictOf(Outcome::BadAnswer);
  verdict.pageCount = answer->pageCount;
  verdict.firstPageSize = answer->firstPageSize;
  return verdict;
}

}  // namespace

Verdict examine(const QByteArray& pdf) {
  const QByteArray key = contentHash(pdf);
  if (const std::optional<Verdict> kept = keptVerdict(key)) return *kept;
  if (!Utilitaires::IsLoadablePdf(pdf)) return verdictOf(Outcome::FailedChecks);

  QMutexLocker asking(&state().asking);
  Settings settings;
  if (const std::optional<Verdict> kept = keptVerdict(key, &settings)) return *kept;
  const QString program = programOf(settings);
  if (program.isEmpty() || !QFileInfo(program).isExecutable()) return verdictOf(Outcome::ProbeMissing);
  const Verdict verdict = asked(settings, program, pdf);
  if (verdict.outcome == Outcome::NotStarted) return verdict;
  QMutexLocker lock(&state().mutex);
  state().verdicts.insert(key, new Verdict(verdict));
  return verdict;
}

void startProbe() {
  const Settings current = settings();
  const QString program = programOf(current);
  if (program.isEmpty() || !QFileInfo(program).isExecutable()) return;
  platform::processes().startServer(probeRun(current, program, QByteArray()));
}

Settings settings() {
  QMutexLocker lock(&state().mutex);
  return state().settings;
}

void setSettings(const Settings& settings) {
  QMutexLocker lock(&state().mutex);
  state().settings = settings;
  state().verdicts.clear();
}

QString programPath() { return programOf(settings()); }

void forgetVerdicts() {
  QMutexLocker lock(&state().mutex);
  state().verdicts.clear();
}

}  // namespace pdfprobe
