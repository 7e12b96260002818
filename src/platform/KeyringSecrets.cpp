// Keyring access through QtKeychain. Its jobs are asynchronous (D-Bus calls
// to the Secret Service), while the framework asks for a password in the
// middle of its start-up, so each request runs in a local event loop that
// ends when the job finishes or when the time-out passes. A job that times
// out is left to delete itself when it finally finishes; its answer is then
// ignored.
#include "platform/KeyringSecrets.h"

#ifdef QRX_HAVE_QTKEYCHAIN
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>
#endif

namespace platform {

#ifdef QRX_HAVE_QTKEYCHAIN
namespace {

struct JobOutcome {
  bool finished = false;
  bool ok = false;
  QString text;
};

// Starts the job (which deletes itself when it finishes) and waits for it.
std::shared_ptr<JobOutcome> runJob(QKeychain::Job* job) {
  auto outcome = std::make_shared<JobOutcome>();
  QEventLoop loop;
  QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop](QKeychain::Job* done) {
    outcome->finished = true;
    outcome->ok = done->error() == QKeychain::NoError;
    if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done)) outcome->text = reader->textData();
    loop.quit();
  });
  QTimer::singleShot(KeyringSecrets::kTimeoutMs, &loop, &QEventLoop::quit);
  job->setAutoDelete(true);
  job->start();
  if (!outcome->finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The loop's connection dies with the loop; a late answer changes nothing.
  return outcome;
}

}  // namespace

std::optional<QString> KeyringSecrets::read(const QString& service, const QString& key) {
  auto* job = new QKeychain::ReadPasswordJob(service);
  job->setKey(key);
  auto outcome = runJob(job);
  if (!outcome->finished || !outcome->ok) return std::nullopt;
  return outcome->text;
}

bool KeyringSecrets::write(const QString& service, const QString& key, const QString& secret) {
  auto* job = new QKeychain::WritePasswordJob(service);
  job->setKey(key);
  job->setTextData(secret);
  auto outcome = runJob(job);
  return outcome->finished && outcome->ok;
}

bool KeyringSecrets::remove(const QString& service, const QString& key) {
  auto* job = new QKeychain::DeletePasswordJob(service);
  job->setKey(key);
  auto outcome = runJob(job);
  return outcome->finished && outcome->ok;
}

#else

std::optional<QString> KeyringSecrets::read(const QString&, const QString&) { return std::nullopt; }
bool KeyringSecrets::write(const QString&, const QString&, const QString&) { return false; }
bool KeyringSecrets::remove(const QString&, const QString&) { return false; }

#endif

}  // namespace platform
