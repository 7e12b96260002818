// Scripted doubles of the platform services. Before every test the runner
// (main.cpp) installs a fresh set, so no test can open a real modal dialog,
// read the real clock or keys, run a real program or touch the network by
// accident. A test reaches them through qrxtest::doubles(); a test that
// needs a real service (a loopback listener, a real dialog driven by QTest)
// installs it itself with platform::install…().
#pragma once

#include "platform/PrivilegedExecution.h"
#include "platform/Services.h"

#include <QMap>
#include <QSet>
#include <deque>
#include <functional>

namespace qrxtest {

class ScriptedDialogs : public platform::Dialogs {
public:
  // Answers are consumed in order. Without a scripted answer a message
  // dialog answers 1 (its action button, as a user pressing Return on a
  // note would), and every other dialog answers "cancelled".
  std::deque<platform::MessageAnswer> messageAnswers;
  std::deque<std::optional<QString>> textAnswers;
  std::deque<std::optional<QList<int>>> choiceAnswers;
  std::deque<QString> fileAnswers;  // open, save and folder dialogs share it
  // The name filter a save dialog that tells its type answers with its
  // file, one per such dialog; without one it tells none.
  std::deque<QString> filterAnswers;
  std::deque<std::optional<QColor>> colorAnswers;

  // What was asked, in order.
  std::vector<platform::MessageRequest> messages;
  std::vector<platform::AskTextRequest> textRequests;
  std::vector<platform::ChoiceRequest> choiceRequests;
  std::vector<platform::FileRequest> fileRequests;
  QStringList fileKinds;  // "open", "save", "folder"
  int colorRequests = 0;
  std::vector<QColor> colorInitials;  // the colour each chooser started from

  // Optional hook run for every message before it is answered.
  std::function<void(const platform::MessageRequest&)> onMessage;

  platform::MessageAnswer message(const platform::MessageRequest& request) override;
  std::optional<QString> askText(const platform::AskTextRequest& request) override;
  std::optional<QList<int>> chooseFromList(const platform::ChoiceRequest& request) override;
  QString openFile(const platform::FileRequest& request) override;
  QString saveFile(const platform::FileRequest& request) override;
  platform::SavedFile saveFileOfType(const platform::FileRequest& request) override;
  QString chooseFolder(const platform::FileRequest& request) override;
  std::optional<QColor> chooseColor(QWidget* parent, const QString& prompt, const QColor& initial) override;

  // The message texts shown so far ("message" or "message\nexplanation").
  QStringList shownTexts() const;
};

class ScriptedPopupMenus : public platform::PopupMenus {
public:
  // The name (or, when the item has no name, the text) of the item to
  // choose for each menu shown, in order; an empty entry dismisses.
  std::deque<QString> choices;
  std::vector<std::vector<platform::MenuItem>> shown;
  std::vector<QPoint> positions;

  std::optional<platform::MenuItem> choose(const std::vector<platform::MenuItem>& items, const QPoint& globalPos,
                                           QWidget* parent) override;
};

class FakeKeys : public platform::KeyState {
public:
  unsigned held = platform::NoModifier;
  QSet<int> keysDown;
  unsigned modifiers() const override { return held; }
  bool isKeyDown(int qtKey) const override { return keysDown.contains(qtKey); }
};

class FakeClock : public platform::Clock {
public:
  qint64 micros = 0;
  QDateTime current = QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0));
  qint64 doubleClick = 30;  // ticks (half a second)

  void advanceMs(qint64 ms) {
    micros += ms * 1000;
    current = current.addMSecs(ms);
  }
  qint64 ticks() const override { return micros * 60 / 1000000; }
  qint64 microseconds() const override { return micros; }
  QDateTime now() const override { return current; }
  qint64 doubleClickTicks() const override { return doubleClick; }
};

class FakeDesktop : public platform::Desktop {
public:
  QLocale pinnedLocale = QLocale(QLocale::English, QLocale::UnitedStates);
  QList<QUrl> openedUrls;
  QStringList openedFiles;
  bool answer = true;
  bool openUrl(const QUrl& url) override {
    openedUrls.append(url);
    return answer;
  }
  bool openFile(const QString& path) override {
    openedFiles.append(path);
    return answer;
  }
  QLocale locale() const override { return pinnedLocale; }
};

class RecordingShell : public platform::Shell {
public:
  struct Call {
    QString program;
    QStringList arguments;
    QString workingDirectory;
  };
  std::vector<Call> calls;
  // Scripted results in order; without one a call succeeds with no output.
  std::deque<platform::ShellResult> results;
  // Or a function computing the result from the call.
  std::function<platform::ShellResult(const Call&)> responder;

  platform::ShellResult run(const QString& program, const QStringList& arguments, int timeoutMs,
                            const QString& workingDirectory) override;
};

// Scripted privileged starts: each call is recorded; an answer left in
// answers is used in order, else the responder's, else the tool is really
// started as this user (never elevated), so a test can talk to it.
class ScriptedPrivileged : public platform::PrivilegedExecution {
public:
  struct Call {
    QString program;
    QStringList arguments;
    platform::Elevation elevation;
    bool freshAuthorization;
  };
  std::vector<Call> calls;
  std::deque<platform::PrivilegedStart> answers;
  std::function<platform::PrivilegedStart(const Call&)> responder;
  platform::PrivilegedStart start(const QString& program, const QStringList& arguments, platform::Elevation elevation,
                                  bool freshAuthorization) override {
    calls.push_back({program, arguments, elevation, freshAuthorization});
    if (answers.empty()) return responder ? responder(calls.back()) : platform::startDetached(program, arguments);
    platform::PrivilegedStart answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class FakeNetwork : public platform::Network {
public:
  QSet<QString> open;  // "host:port" that accept connections
  QStringList probes;  // "host:port" in the order probed
  bool tcpProbe(const QString& host, int port, int timeoutMs) override;
};

// Printer dialogs: each answer is consumed in order (none scripted: the
// dialog is cancelled). `configure` runs on the printer of every accepted
// dialog, e.g. to send the output to a PDF file.
class ScriptedPrinting : public platform::Printing {
public:
  std::deque<bool> pageSetupAnswers;
  std::deque<bool> printAnswers;
  std::function<void(QPrinter&)> configure;
  int pageSetups = 0;
  int printDialogs = 0;
  bool pageSetup(QPrinter& printer, QWidget* parent) override;
  bool printDialog(QPrinter& printer, QWidget* parent) override;
};

// A keyring held in memory: entries by "service/key". `reachable` false
// plays a desktop without a keyring (reads find nothing, writes fail).
class FakeSecrets : public platform::Secrets {
public:
  QMap<QString, QString> entries;
  bool reachable = true;
  QStringList reads;  // "service/key" in the order asked
  std::optional<QString> read(const QString& service, const QString& key) override;
  bool write(const QString& service, const QString& key, const QString& secret) override;
  bool remove(const QString& service, const QString& key) override;
};

struct Doubles {
  std::shared_ptr<ScriptedDialogs> dialogs;
  std::shared_ptr<ScriptedPopupMenus> popupMenus;
  std::shared_ptr<FakeKeys> keys;
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<FakeDesktop> desktop;
  std::shared_ptr<RecordingShell> shell;
  std::shared_ptr<FakeNetwork> network;
  std::shared_ptr<ScriptedPrinting> printing;
  std::shared_ptr<FakeSecrets> secrets;
  std::shared_ptr<ScriptedPrivileged> privileged;
};

// The doubles installed for the running test.
Doubles& doubles();
// Installs a fresh set (the runner does this before every test).
void installFreshDoubles();

}  // namespace qrxtest
