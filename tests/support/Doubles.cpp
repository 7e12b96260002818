// Scripted platform doubles (see Doubles.h).
#include "support/Doubles.h"

namespace qrxtest {

// Plays the platform services from scripts that a test fills in beforehand. A dialog call first
// records its request, then takes the front answer of its queue or falls back to a default, so
// answers must be queued in the order the code will ask. The network and secrets doubles look
// their answers up in sets and maps instead, and do not use them up. One global set of shared
// objects links both sides: the test reaches through doubles() the same objects that the platform
// layer was given.
platform::MessageAnswer ScriptedDialogs::message(const platform::MessageRequest& request) {
  messages.push_back(request);
  // The hook runs after the request is recorded and before the queue is examined, so it can still
  // queue the answer to this very message.
  if (onMessage) onMessage(request);
  if (messageAnswers.empty()) return 1;
  platform::MessageAnswer answer = messageAnswers.front();
  messageAnswers.pop_front();
  return answer;
}

std::optional<QString> ScriptedDialogs::askText(const platform::AskTextRequest& request) {
  textRequests.push_back(request);
  // A cancelled dialog can be scripted in two ways: an empty queue, or a queued nullopt when later
  // dialogs should still get answers.
  if (textAnswers.empty()) return std::nullopt;
  auto answer = textAnswers.front();
  textAnswers.pop_front();
  return answer;
}

std::optional<QList<int>> ScriptedDialogs::chooseFromList(const platform::ChoiceRequest& request) {
  choiceRequests.push_back(request);
  if (choiceAnswers.empty()) return std::nullopt;
  auto answer = choiceAnswers.front();
  choiceAnswers.pop_front();
  return answer;
}

// The three kinds of dialog share one queue: with "a" and "b" queued, an open followed by a save
// gets "a" and then "b". Request and kind are appended together, so equal indexes describe the
// same dialog.
static QString nextFile(ScriptedDialogs& d, const platform::FileRequest& request, const char* kind) {
  d.fileRequests.push_back(request);
  d.fileKinds.append(QString::fromLatin1(kind));
  if (d.fileAnswers.empty()) return QString();
  QString answer = d.fileAnswers.front();
  d.fileAnswers.pop_front();
  return answer;
}

QString ScriptedDialogs::openFile(const platform::FileRequest& r) { return nextFile(*this, r, "open"); }
QString ScriptedDialogs::saveFile(const platform::FileRequest& r) { return nextFile(*this, r, "save"); }
platform::SavedFile ScriptedDialogs::saveFileOfType(const platform::FileRequest& r) {
  platform::SavedFile saved{nextFile(*this, r, "save"), QString()};
  // A filter answer is used up even when the file answer is empty, so a cancelled dialog also
  // takes its entry from this queue.
  if (!filterAnswers.empty()) {
    saved.nameFilter = filterAnswers.front();
    filterAnswers.pop_front();
  }
  return saved;
}

QString ScriptedDialogs::chooseFolder(const platform::FileRequest& r) { return nextFile(*this, r, "folder"); }

std::optional<QColor> ScriptedDialogs::chooseColor(QWidget*, const QString&, const QColor& initial) {
  ++colorRequests;
  colorInitials.push_back(initial);
  if (colorAnswers.empty()) return std::nullopt;
  auto answer = colorAnswers.front();
  colorAnswers.pop_front();
  return answer;
}

QStringList ScriptedDialogs::shownTexts() const {
  QStringList texts;
  for (const auto& m : messages) texts.append(m.explanation.isEmpty() ? m.message : m.message + "\n" + m.explanation);
  return texts;
}

// Searches depth first and returns the first match. An item with children is only a way into its
// submenu and cannot match itself, and a "-" separator is skipped. The text counts only when there
// is no name: an item named "copy" with the text "Copy" is found by "copy" alone. The pointer
// leads into the caller's items and is valid only while they are.
static const platform::MenuItem* findItem(const std::vector<platform::MenuItem>& items, const QString& key) {
  for (const auto& item : items) {
    if (!item.children.empty()) {
      if (const auto* found = findItem(item.children, key)) return found;
    } else if (item.text != "-" && (item.name.isEmpty() ? item.text : item.name) == key) {
      return &item;
    }
  }
  return nullptr;
}

std::optional<platform::MenuItem> ScriptedPopupMenus::choose(const std::vector<platform::MenuItem>& items,
                                                             const QPoint& globalPos, QWidget*) {
  shown.push_back(items);
  positions.push_back(globalPos);
  if (choices.empty()) return std::nullopt;
  QString key = choices.front();
  choices.pop_front();
  if (key.isEmpty()) return std::nullopt;
  // An unknown key and a disabled item both end as a dismissed menu, without a test failure; the
  // entry in choices is used up all the same.
  if (const auto* item = findItem(items, key)) {
    if (item->enabled) return *item;
  }
  return std::nullopt;
}

platform::ShellResult RecordingShell::run(const QString& program, const QStringList& arguments, int,
                                          const QString& workingDirectory) {
  calls.push_back({program, arguments, workingDirectory});
  // A responder takes precedence and leaves the queued results untouched, the reverse of
  // ScriptedPrivileged, where the queue comes first.
  if (responder) return responder(calls.back());
  if (results.empty()) {
    platform::ShellResult ok;
    ok.exitCode = 0;
    return ok;
  }
  platform::ShellResult r = results.front();
  results.pop_front();
  return r;
}

bool FakeNetwork::tcpProbe(const QString& host, int port, int) {
  QString key = host + ":" + QString::number(port);
  probes.append(key);
  return open.contains(key);
}

static bool nextAnswer(std::deque<bool>& answers) {
  if (answers.empty()) return false;
  bool answer = answers.front();
  answers.pop_front();
  return answer;
}

bool ScriptedPrinting::pageSetup(QPrinter& printer, QWidget*) {
  ++pageSetups;
  bool ok = nextAnswer(pageSetupAnswers);
  // Both printer dialogs share this hook, so it runs twice when page setup and print are both
  // accepted.
  if (ok && configure) configure(printer);
  return ok;
}

bool ScriptedPrinting::printDialog(QPrinter& printer, QWidget*) {
  ++printDialogs;
  bool ok = nextAnswer(printAnswers);
  if (ok && configure) configure(printer);
  return ok;
}

std::optional<QString> FakeSecrets::read(const QString& service, const QString& key) {
  const QString name = service + QLatin1Char('/') + key;
  // The attempt is noted before reachability is checked, so reads without a keyring show up too.
  reads << name;
  if (!reachable || !entries.contains(name)) return std::nullopt;
  return entries.value(name);
}

bool FakeSecrets::write(const QString& service, const QString& key, const QString& secret) {
  if (!reachable) return false;
  entries.insert(service + QLatin1Char('/') + key, secret);
  return true;
}

bool FakeSecrets::remove(const QString& service, const QString& key) {
  // False means either no keyring or no such entry; without a keyring the entries stay as they
  // are.
  return reachable && entries.remove(service + QLatin1Char('/') + key) > 0;
}

// The pointers are empty until installFreshDoubles has run.
static Doubles gDoubles;

Doubles& doubles() { return gDoubles; }

// Replaces every service at once, which also ends a real one that a test installed for itself. A
// pointer copied from the earlier set no longer reaches the installed double, so fetch it again
// through doubles(). A new service needs both its creation and its install call here.
void installFreshDoubles() {
  gDoubles.dialogs = std::make_shared<ScriptedDialogs>();
  gDoubles.popupMenus = std::make_shared<ScriptedPopupMenus>();
  gDoubles.keys = std::make_shared<FakeKeys>();
  gDoubles.clock = std::make_shared<FakeClock>();
  gDoubles.desktop = std::make_shared<FakeDesktop>();
  gDoubles.shell = std::make_shared<RecordingShell>();
  gDoubles.network = std::make_shared<FakeNetwork>();
  gDoubles.printing = std::make_shared<ScriptedPrinting>();
  gDoubles.secrets = std::make_shared<FakeSecrets>();
  gDoubles.privileged = std::make_shared<ScriptedPrivileged>();
  platform::installDialogs(gDoubles.dialogs);
  platform::installPopupMenus(gDoubles.popupMenus);
  platform::installKeys(gDoubles.keys);
  platform::installClock(gDoubles.clock);
  platform::installDesktop(gDoubles.desktop);
  platform::installShell(gDoubles.shell);
  platform::installPrivileged(gDoubles.privileged);
  platform::installNetwork(gDoubles.network);
  platform::installPrinting(gDoubles.printing);
  platform::installSecrets(gDoubles.secrets);
}

}  // namespace qrxtest
