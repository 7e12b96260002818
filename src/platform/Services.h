// Platform services: everything modal or environmental that the framework
// needs from the desktop goes through one replaceable object per concern.
// The application runs on the Qt implementations (installed by default on
// first use); tests install scripted doubles (tests/support) so that no real
// modal dialog, clock, key state, shell or network call reaches them.
//
// Each accessor returns the installed service; install*() replaces it and
// returns the one in effect before (never null) so a test can restore it.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

namespace platform {

// ---------------------------------------------------------------- dialogs

enum class DialogIcon { Default, Note, Caution, Stop, Ask };

// A message dialog with up to three buttons. A caption of one character or
// less keeps the platform's default caption for the action button; an empty
// cancel or alternate caption hides that button.
struct MessageRequest {
  QWidget* parent = nullptr;
  DialogIcon icon = DialogIcon::Default;
  QString message;
  QString explanation;
  QString actionCaption;
  QString cancelCaption;
  QString alternateCaption;
  bool cancelIsDefault = false;  // the cancel button takes Return
};

// Answer of a message dialog: 1 action, 2 cancel, 3 alternate, 0 otherwise.
using MessageAnswer = int;

struct AskTextRequest {
  QWidget* parent = nullptr;
  QString title;
  QString prompt;
  QString defaultText;
  bool masked = false;  // a password: the answer is not echoed
  QString okCaption;
  QString cancelCaption;
};

struct ChoiceRequest {
  QWidget* parent = nullptr;
  QString title;
  QString prompt;
  QStringList headings;           // one per column; empty: one untitled column
  std::vector<QStringList> rows;  // one list of cells per row
  bool multiple = false;          // several rows may be chosen
  bool checkBoxes = false;        // with multiple: rows are chosen by check boxes in column 0
  QList<int> initiallySelected;
  QString okCaption;
  QString cancelCaption;
};

struct FileRequest {
  QWidget* parent = nullptr;
  QString title;
  QString directory;        // where the dialog starts
  QString suggestedName;    // save dialogs
  QStringList nameFilters;  // "Text files (*.txt)"
};

// A save dialog's answer: the file (empty when cancelled) and the name
// filter chosen in it (empty when the dialog does not tell).
struct SavedFile {
  QString path;
  QString nameFilter;
};

class Dialogs {
public:
  virtual ~Dialogs() = default;
  virtual MessageAnswer message(const MessageRequest& request) = 0;
  // nullopt when cancelled.
  virtual std::optional<QString> askText(const AskTextRequest& request) = 0;
  // The chosen row indexes in the order of the rows; nullopt when cancelled.
  virtual std::optional<QList<int>> chooseFromList(const ChoiceRequest& request) = 0;
  // Empty path when cancelled.
  virtual QString openFile(const FileRequest& request) = 0;
  virtual QString saveFile(const FileRequest& request) = 0;
  // A save dialog that also tells which of the request's name filters the
  // user left chosen; a name typed without an extension gets that filter's
  // first extension where the dialog can add it (and asks about replacing
  // the file of that name). This default tells no filter.
  virtual SavedFile saveFileOfType(const FileRequest& request) { return {saveFile(request), QString()}; }
  virtual QString chooseFolder(const FileRequest& request) = 0;
  virtual std::optional<QColor> chooseColor(QWidget* parent, const QString& prompt, const QColor& initial) = 0;
};

// ------------------------------------------------------------ popup menus

// A popup menu built as data. An item with children is a submenu; an item
// whose text is "-" is a separator.
struct MenuItem {
  QString text;
  QString name;  // identifies the item to the caller
  QVariant tag;
  bool enabled = true;
  bool checked = false;
  std::vector<MenuItem> children;
};

class PopupMenus {
public:
  virtual ~PopupMenus() = default;
  // Shows the menu at a global position; the chosen leaf item, or nullopt.
  virtual std::optional<MenuItem> choose(const std::vector<MenuItem>& items, const QPoint& globalPos,
                                         QWidget* parent = nullptr) = 0;
};

// ------------------------------------------------------------- key state

// The historical modifier names, mapped as Qt maps them on macOS:
// Command -> Ctrl, Option -> Alt, Control -> Meta, Shift -> Shift.
enum Modifier : unsigned { NoModifier = 0, Command = 1, Option = 2, Control = 4, Shift = 8, CapsLock = 16 };

class KeyState {
public:
  virtual ~KeyState() = default;
  virtual unsigned modifiers() const = 0;  // Modifier bits held right now
  // A key held right now, by Qt key code (Qt::Key_Escape, Qt::Key_A, ...).
  virtual bool isKeyDown(int qtKey) const = 0;
  bool commandDown() const { return modifiers() & Command; }
  bool optionDown() const { return modifiers() & Option; }
  bool controlDown() const { return modifiers() & Control; }
  bool shiftDown() const { return modifiers() & Shift; }
};

// ------------------------------------------------------------------ clock

class Clock {
public:
  virtual ~Clock() = default;
  virtual qint64 ticks() const = 0;         // 1/60 s since start
  virtual qint64 microseconds() const = 0;  // since start
  virtual QDateTime now() const = 0;        // local date and time
  // The same moment as now(), in seconds since 1970 UTC: the system clock
  // reads it without converting to local time.
  virtual qint64 secondsSinceEpoch() const { return now().toSecsSinceEpoch(); }
  virtual qint64 doubleClickTicks() const = 0;  // double-click interval
};

// ---------------------------------------------------------------- desktop

class Desktop {
public:
  virtual ~Desktop() = default;
  virtual bool openUrl(const QUrl& url) = 0;       // in the user's browser
  virtual bool openFile(const QString& path) = 0;  // in its default application
  virtual QLocale locale() const = 0;              // the user's locale
};

// ------------------------------------------------------------------ shell

struct ShellResult {
  int exitCode = -1;  // -1: could not start, or timed out
  QByteArray output;  // standard output
  QByteArray errorOutput;
  bool timedOut = false;
};

class Shell {
public:
  virtual ~Shell() = default;
  // Runs a program with an argument vector: nothing is interpreted by a shell.
  virtual ShellResult run(const QString& program, const QStringList& arguments, int timeoutMs = 30000,
                          const QString& workingDirectory = QString()) = 0;
};

// -------------------------------------------------------- confined runs

// A program run on data it may not survive, such as a helper given a
// document taken from a record: the data goes to its standard input, its
// answer comes from its standard output. Its limits are set in the child
// before the program starts (setrlimit for CPU time and address space, no
// core file, and without network no socket but a local one), and the run
// is ended, the child killed, when it outlasts its time or writes more
// than its output bound. The program is started with its argument vector:
// nothing is interpreted by a shell.
struct ConfinedRun {
  QString program;
  QStringList arguments;
  QByteArray input;
  int timeoutMs = 10000;                     // wall clock, from the start
  int cpuSeconds = 0;                        // RLIMIT_CPU; 0 for none
  qint64 memoryBytes = 0;                    // RLIMIT_AS; 0 for none
  qint64 maxOutputBytes = 64 * 1024 * 1024;  // standard output, and error output, each
  bool network = false;                      // true: sockets of every family allowed
  QString workingDirectory;                  // empty: the process's own
  QStringList environment;                   // "NAME=value" set over the inherited environment
};

struct ConfinedResult {
  // How the run ended. A child that could not be confined as asked exits
  // with kNotConfined before the program runs.
  enum class End { NotStarted, Exited, Crashed, TimedOut, TooMuchOutput };
  static constexpr int kNotConfined = 125;
  End end = End::NotStarted;
  int exitCode = -1;  // when it exited
  QByteArray output;
  QByteArray errorOutput;
  bool succeeded() const { return end == End::Exited && exitCode == 0; }
};

// A program that is slow to start (it loads a large library) runs as a
// run server instead (platform/RunServer.h): started once with the run's
// program, arguments, working folder and environment, it forks for each
// served run a fresh child of itself, which sets that run's limits before
// it reads the input. The run's memoryBytes is then the child's address
// space, or, in a sanitized build, its resident memory. A server that died
// is restarted; one that stops answering is killed with its children, and
// the run timed out.
class Processes {
public:
  virtual ~Processes() = default;
  virtual ConfinedResult runConfined(const ConfinedRun& run) = 0;
  virtual ConfinedResult runServed(const ConfinedRun& run) = 0;
  // Starts the server of such runs unless it is running, without waiting
  // for it to be ready: a program calls it early, so that its first served
  // run does not wait for the server's start.
  virtual void startServer(const ConfinedRun& run) = 0;
};

// ---------------------------------------------------------------- network

class Network {
public:
  virtual ~Network() = default;
  // Whether a TCP connection to host:port is made within the time-out.
  virtual bool tcpProbe(const QString& host, int port, int timeoutMs) = 0;
};

// --------------------------------------------------------------- printing

// The page-setup and printer dialogs. Each works on the printer it is given
// (page layout, printer name, copies, page range) and answers false when the
// user cancels.
class Printing {
public:
  virtual ~Printing() = default;
  virtual bool pageSetup(QPrinter& printer, QWidget* parent = nullptr) = 0;
  virtual bool printDialog(QPrinter& printer, QWidget* parent = nullptr) = 0;
};

// ---------------------------------------------------------------- secrets

// The desktop keyring (Secret Service): secrets such as server passwords
// are kept there rather than in the preference file. Entries are named by a
// service (the application's bundle identifier) and a key. A keyring that
// cannot be reached behaves as an empty one: reads find nothing and writes
// answer false, so callers fall back to their own default.
class Secrets {
public:
  virtual ~Secrets() = default;
  // The stored secret, or nullopt when there is none (or no keyring).
  virtual std::optional<QString> read(const QString& service, const QString& key) = 0;
  virtual bool write(const QString& service, const QString& key, const QString& secret) = 0;
  virtual bool remove(const QString& service, const QString& key) = 0;
};

// --------------------------------------------------------- service point

Dialogs& dialogs();
PopupMenus& popupMenus();
KeyState& keys();
Clock& clock();
Desktop& desktop();
Shell& shell();
Network& network();
Processes& processes();
Printing& printing();
Secrets& secrets();

std::shared_ptr<Dialogs> installDialogs(std::shared_ptr<Dialogs> service);
std::shared_ptr<PopupMenus> installPopupMenus(std::shared_ptr<PopupMenus> service);
std::shared_ptr<KeyState> installKeys(std::shared_ptr<KeyState> service);
std::shared_ptr<Clock> installClock(std::shared_ptr<Clock> service);
std::shared_ptr<Desktop> installDesktop(std::shared_ptr<Desktop> service);
std::shared_ptr<Shell> installShell(std::shared_ptr<Shell> service);
std::shared_ptr<Network> installNetwork(std::shared_ptr<Network> service);
std::shared_ptr<Processes> installProcesses(std::shared_ptr<Processes> service);
std::shared_ptr<Printing> installPrinting(std::shared_ptr<Printing> service);
std::shared_ptr<Secrets> installSecrets(std::shared_ptr<Secrets> service);

// Puts the Qt implementations back (tests call this between cases).
void installQtServices();

}  // namespace platform
