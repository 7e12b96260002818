// The service point and the Qt implementations of the platform services.
// Each service is created lazily on first use, so programs and tests that
// never touch a concern never build its Qt object.
#include "platform/Services.h"

#include "platform/ConfinedRunner.h"
#include "platform/KeyringSecrets.h"
#include "platform/PrivilegedExecution.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStyleHints>
#include <QTableWidget>
#include <QTcpSocket>
#include <QVBoxLayout>
#include <atomic>
#include <mutex>

namespace platform {
namespace {

QMessageBox::Icon toQtIcon(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::Note: return QMessageBox::Information;
    case DialogIcon::Caution: return QMessageBox::Warning;
    case DialogIcon::Stop: return QMessageBox::Critical;
    case DialogIcon::Ask: return QMessageBox::Question;
    // An icon without a Qt counterpart leaves the switch and shows none.
    case DialogIcon::Default: break;
  }
  return QMessageBox::NoIcon;
}

// Where a save dialog starts: the folder and the suggested name.
QString saveStart(const FileRequest& r) {
  QString start = r.directory;
  // A folder "/tmp" and a name "a.txt" give "/tmp/a.txt". The name alone is used when there is no
  // folder, and the folder alone when there is no name.
  if (!r.suggestedName.isEmpty()) start = start.isEmpty() ? r.suggestedName : start + "/" + r.suggestedName;
  return start;
}

// The first extension of a name filter, "Text (*.txt *.text)" giving
// "txt"; empty when it has none.
QString firstExtension(const QString& filter) {
  // The search starts at the last parenthesis, so a "*." in the description before it is not taken
  // for a pattern.
  const qsizetype star = filter.indexOf(QLatin1String("*."), filter.lastIndexOf(u'('));
  if (star < 0) return QString();
  qsizetype end = star + 2;
  while (end < filter.size() && filter.at(end) != u' ' && filter.at(end) != u')') ++end;
  // In "Text (*.txt *.text)" star is 6 and end stops at the space, 11, so 3 characters are taken
  // from position 8: "txt". "All files (*)" has no "*." and gives an empty text.
  return filter.mid(star + 2, end - star - 2);
}

// A save dialog that gives a name typed without an extension the first
// extension of the filter chosen, however it was chosen, before it looks
// for a file of that name to replace.
class TypedSaveDialog final : public QFileDialog {
public:
  using QFileDialog::QFileDialog;
  void accept() override {
    // The suffix is set again at each attempt to accept, because the filter may have changed since
    // the dialog opened. It must come before the base class's accept(), which completes the name.
    // An empty suffix adds nothing.
    setDefaultSuffix(firstExtension(selectedNameFilter()));
    QFileDialog::accept();
  }
};

// The dialogs of the application, as Qt shows them. Each method blocks in a nested event loop
// until the user has answered, so other events of the program are handled meanwhile, and it must
// be called on the GUI thread.
class QtDialogs final : public Dialogs {
public:
  MessageAnswer message(const MessageRequest& r) override {
    QMessageBox box(r.parent);
    box.setIcon(toQtIcon(r.icon));
    box.setText(r.message);
    box.setInformativeText(r.explanation);
    // A caption of one character or none stands for the default text. The action button is there
    // in any case; for the two others an empty caption means no button. So a cancelCaption of "x"
    // shows "Cancel", "Keep" shows itself, and "" leaves the button out.
    QPushButton* action = box.addButton(r.actionCaption.size() > 1 ? r.actionCaption : QObject::tr("OK"),
                                        QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    QPushButton* alternate = nullptr;
    if (!r.cancelCaption.isEmpty())
      cancel = box.addButton(r.cancelCaption.size() > 1 ? r.cancelCaption : QObject::tr("Cancel"),
                             QMessageBox::RejectRole);
    if (!r.alternateCaption.isEmpty())
      alternate = box.addButton(r.alternateCaption.size() > 1 ? r.alternateCaption : QObject::tr("No"),
                                QMessageBox::DestructiveRole);
    // A request that makes cancel the default but gives it no caption falls back to the action
    // button.
    box.setDefaultButton(r.cancelIsDefault && cancel ? cancel : action);
    // Escape and closing the window then count as a click on this button, and the answer is 2.
    if (cancel) box.setEscapeButton(cancel);
    // Window modality blocks the parent's window, so it needs a parent; without one the whole
    // application is blocked.
    box.setWindowModality(r.parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == action) return 1;
    // The pointer is tested first because clickedButton() may be null: a missing button would
    // otherwise compare equal to it. An answer of 0 means that none of the three was clicked.
    if (cancel && clicked == cancel) return 2;
    if (alternate && clicked == alternate) return 3;
    return 0;
  }

  std::optional<QString> askText(const AskTextRequest& r) override {
    QInputDialog dialog(r.parent);
    dialog.setWindowTitle(r.title);
    dialog.setLabelText(r.prompt);
    dialog.setTextValue(r.defaultText);
    dialog.setTextEchoMode(r.masked ? QLineEdit::Password : QLineEdit::Normal);
    if (!r.okCaption.isEmpty()) dialog.setOkButtonText(r.okCaption);
    if (!r.cancelCaption.isEmpty()) dialog.setCancelButtonText(r.cancelCaption);
    // A cancelled dialog gives nullopt, which a caller can tell from an empty text that was
    // accepted.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QString answer = dialog.textValue();
    // The answer has been copied out, so the field is emptied: a password typed there does not
    // stay in the widget while the dialog is taken down.
    dialog.setTextValue(QString());
    return answer;
  }

  std::optional<QList<int>> chooseFromList(const ChoiceRequest& r) override {
    QDialog dialog(r.parent);
    dialog.setWindowTitle(r.title);
    auto* layout = new QVBoxLayout(&dialog);
    if (!r.prompt.isEmpty()) layout->addWidget(new QLabel(r.prompt, &dialog));
    int columns = r.headings.size();
    // Rows may be longer than the headings: two headings and a row of three texts make three
    // columns. With neither there is still one column.
    for (const QStringList& row : r.rows) columns = std::max(columns, int(row.size()));
    auto* table = new QTableWidget(int(r.rows.size()), std::max(columns, 1), &dialog);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(r.multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    if (r.headings.isEmpty())
      table->horizontalHeader()->hide();
    else
      table->setHorizontalHeaderLabels(r.headings);
    // Cells past the end of a short row get no item, which is why the reading loop below tests
    // item() for null.
    for (int i = 0; i < int(r.rows.size()); ++i)
      for (int c = 0; c < r.rows[i].size(); ++c) table->setItem(i, c, new QTableWidgetItem(r.rows[i][c]));
    for (int i : r.initiallySelected)
      if (i >= 0 && i < table->rowCount()) table->selectRow(i);
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    if (!r.okCaption.isEmpty()) buttons->button(QDialogButtonBox::Ok)->setText(r.okCaption);
    if (!r.cancelCaption.isEmpty()) buttons->button(QDialogButtonBox::Cancel)->setText(r.cancelCaption);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double click is accepted like OK: its first press has already selected the row.
    QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QList<int> chosen;
    // Selection goes by whole rows, so the first cell speaks for its row. The indexes come out in
    // ascending order, whatever the order of the clicks. OK with nothing selected gives an empty
    // list, while cancelling gives nullopt.
    for (int i = 0; i < table->rowCount(); ++i)
      if (table->item(i, 0) && table->item(i, 0)->isSelected()) chosen.append(i);
    return chosen;
  }

  QString openFile(const FileRequest& r) override {
    // Qt separates name filters with ";;". Cancelling gives an empty path, here and in saveFile()
    // and chooseFolder().
    return QFileDialog::getOpenFileName(r.parent, r.title, r.directory, r.nameFilters.join(";;"));
  }
  QString saveFile(const FileRequest& r) override {
    // Nothing is added to the typed name from the chosen filter here, and the filter is not
    // reported; saveFileOfType() does both.
    return QFileDialog::getSaveFileName(r.parent, r.title, saveStart(r), r.nameFilters.join(";;"));
  }
  SavedFile saveFileOfType(const FileRequest& r) override {
    TypedSaveDialog dialog(r.parent, r.title, saveStart(r), r.nameFilters.join(";;"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds the extension itself, so that it asks about replacing
    // the file really written.
    dialog.setDefaultSuffix(firstExtension(dialog.selectedNameFilter()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // The filter is handed back with the path, because the name alone need not tell which type was
    // chosen: a typed extension is left as it is.
    return {dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
  }
  QString chooseFolder(const FileRequest& r) override {
    return QFileDialog::getExistingDirectory(r.parent, r.title, r.directory);
  }
  std::optional<QColor> chooseColor(QWidget* parent, const QString& prompt, const QColor& initial) override {
    QColor c = QColorDialog::getColor(initial, parent, prompt);
    // Qt reports a cancelled colour dialog as an invalid colour.
    if (!c.isValid()) return std::nullopt;
    return c;
  }
};

// Fills a menu from a tree of items, calling itself for submenus. The map pairs each action that
// can be chosen with its item; separators and submenu titles are not entered. It keeps pointers
// into the caller's items, so these must neither move nor change until the choice has been looked
// up.
void addItems(QMenu* menu, const std::vector<MenuItem>& items, std::vector<std::pair<QAction*, const MenuItem*>>& map) {
  for (const MenuItem& item : items) {
    // The text "-" is tested first, so such an item is a separator even if it has children.
    if (item.text == "-") {
      menu->addSeparator();
    } else if (!item.children.empty()) {
      QMenu* sub = menu->addMenu(item.text);
      sub->setEnabled(item.enabled);
      addItems(sub, item.children, map);
    } else {
      QAction* action = menu->addAction(item.text);
      action->setEnabled(item.enabled);
      // An action is checkable only while its item is checked; the others appear as plain entries
      // without an empty check mark.
      action->setCheckable(item.checked);
      action->setChecked(item.checked);
      map.emplace_back(action, &item);
    }
  }
}

class QtPopupMenus final : public PopupMenus {
public:
  std::optional<MenuItem> choose(const std::vector<MenuItem>& items, const QPoint& globalPos,
                                 QWidget* parent) override {
    QMenu menu(parent);
    std::vector<std::pair<QAction*, const MenuItem*>> map;
    addItems(&menu, items, map);
    QAction* chosen = menu.exec(globalPos);
    // Dismissing the menu gives a null action, which matches no entry. The chosen item is returned
    // as a copy, so it does not depend on the caller's list.
    for (const auto& [action, item] : map)
      if (action == chosen) return *item;
    return std::nullopt;
  }
};

class QtKeyState final : public KeyState {
public:
  unsigned modifiers() const override {
    // This asks the window system for the keys held now, where keyboardModifiers() would give the
    // state at the last event handled.
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    unsigned bits = NoModifier;
    // The names follow the Mac keyboard. Qt by default reports the Command key there as
    // ControlModifier and the Control key as MetaModifier, so the pairs match its physical keys;
    // elsewhere Ctrl acts as Command.
    if (m & Qt::ControlModifier) bits |= Command;
    if (m & Qt::AltModifier) bits |= Option;
    if (m & Qt::MetaModifier) bits |= Control;
    if (m & Qt::ShiftModifier) bits |= Shift;
    return bits;
  }
  bool isKeyDown(int) const override {
    // Qt offers no portable query of a non-modifier key; the key events of
    // the focused widget are the only source, so nothing is held here.
    return false;
  }
};

class QtClock final : public Clock {
public:
  // Both ticks() and microseconds() count from this moment, the making of the clock, so their
  // values can be compared only with others from the same clock. They do not follow changes to the
  // system time, as now() and secondsSinceEpoch() do.
  QtClock() { timer_.start(); }
  // A tick is a sixtieth of a second: 500 ms are 30 ticks. The multiplication comes first, since
  // dividing first would drop whole seconds' fractions and turn 999 ms into 0 instead of 59.
  qint64 ticks() const override { return timer_.elapsed() * 60 / 1000; }
  qint64 microseconds() const override { return timer_.nsecsElapsed() / 1000; }
  QDateTime now() const override { return QDateTime::currentDateTime(); }
  qint64 secondsSinceEpoch() const override { return QDateTime::currentSecsSinceEpoch(); }
  qint64 doubleClickTicks() const override {
    // Without style hints 400 ms are assumed, which makes 24 ticks.
    int ms = QGuiApplication::styleHints() ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 400;
    return ms * 60 / 1000;
  }

private:
  QElapsedTimer timer_;
};

class QtDesktop final : public Desktop {
public:
  bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
  bool openFile(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
  QLocale locale() const override { return QLocale::system(); }
};

class QtShell final : public Shell {
public:
  // Runs a program to its end and blocks the caller meanwhile. The arguments go to the program as
  // a list and pass through no command shell, so spaces and quotes in them need no escaping.
  ShellResult run(const QString& program, const QStringList& arguments, int timeoutMs,
                  const QString& workingDirectory) override {
    ShellResult result;
    QProcess process;
    if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    // A program that cannot be started, or is not up within 5 seconds, leaves the result as it was
    // constructed, with timedOut not set here.
    if (!process.waitForStarted(5000)) return result;
    // The program sees the end of its input at once. One that reads standard input would otherwise
    // wait until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
      process.kill();
      // The kill is only a request: this short wait lets the process end and its last output come
      // in before it is read. What was written before the limit is returned with timedOut set.
      process.waitForFinished(1000);
      result.timedOut = true;
      result.output = process.readAllStandardOutput();
      result.errorOutput = process.readAllStandardError();
      return result;
    }
    result.output = process.readAllStandardOutput();
    result.errorOutput = process.readAllStandardError();
    // Qt's exit code means something only after a normal exit, so a crash is reported as -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
  }
};

class QtNetwork final : public Network {
public:
  bool tcpProbe(const QString& host, int port, int timeoutMs) override {
    // The range is checked before the cast to 16 bits, in which 65536 would become 0.
    if (port <= 0 || port > 65535) return false;
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    bool connected = socket.waitForConnected(timeoutMs);
    // abort() drops the connection, or an attempt still under way, without waiting for a closing
    // handshake. The result was saved before it.
    socket.abort();
    return connected;
  }
};

class QtPrinting final : public Printing {
public:
  // The dialog works on the caller's printer: accepted settings are stored in it, and the return
  // value only tells whether there were any.
  bool pageSetup(QPrinter& printer, QWidget* parent) override {
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }
  bool printDialog(QPrinter& printer, QWidget* parent) override {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }
};

// One replaceable service. Until something is installed the Qt
// implementation is made on first use; install() hands back the service that
// was in effect, so a caller can always put it back or use it directly.
// Services are asked for from worker threads too (served runs, the clock of
// a long write), so the first use is made once however many threads come at
// it; a service in effect is read without taking the lock.
template <typename T, typename QtImpl>
struct Slot {
  // Guards the making and the replacing of the service, but not its use: a service called from
  // several threads has to cope with that itself.
  std::mutex mutex;
  std::shared_ptr<T> current;  // under mutex
  // The same object as current, without ownership, for reading without the lock. Null sends get()
  // to the locked path. Whoever changes current must store here too, or readers would keep the old
  // service.
  std::atomic<T*> inEffect{nullptr};
  T& get() {
    // The acquire pairs with the release stores below: a thread that sees the pointer also sees
    // the finished object behind it.
    if (T* service = inEffect.load(std::memory_order_acquire)) return *service;
    const std::lock_guard lock(mutex);
    // Another thread may have made the service while this one waited for the lock; made() tests
    // current again and then returns that one.
    return made();
  }
  std::shared_ptr<T> swap(std::shared_ptr<T> next) {
    const std::lock_guard lock(mutex);
    // Making the default first means that the caller gets a real service back even when none was
    // used before.
    made();
    std::shared_ptr<T> previous = std::move(current);
    // A null next is allowed: both pointers become null, and the next get() makes the Qt
    // implementation anew.
    current = std::move(next);
    inEffect.store(current.get(), std::memory_order_release);
    return previous;
  }
  // Drops the slot's share of the service. If nobody else owns it, it is destroyed here, and
  // references obtained earlier from get() end with it. After swap() the returned pointer keeps
  // the old service alive instead.
  void reset() {
    const std::lock_guard lock(mutex);
    current.reset();
    inEffect.store(nullptr, std::memory_order_release);
  }

private:
  // To be called with the mutex held. It does not lock by itself, because std::mutex must not be
  // locked twice by one thread.
  T& made() {
    if (!current) {
      current = std::make_shared<QtImpl>();
      inEffect.store(current.get(), std::memory_order_release);
    }
    return *current;
  }
};

// At program start a slot holds no service, so no Qt object is built before there is a
// QApplication. The second type names the implementation made on first use.
Slot<Dialogs, QtDialogs> gDialogs;
Slot<PopupMenus, QtPopupMenus> gPopupMenus;
Slot<KeyState, QtKeyState> gKeys;
Slot<Clock, QtClock> gClock;
Slot<Desktop, QtDesktop> gDesktop;
Slot<Shell, QtShell> gShell;
Slot<Network, QtNetwork> gNetwork;
Slot<Processes, ConfinedRunner> gProcesses;
Slot<Printing, QtPrinting> gPrinting;
Slot<Secrets, KeyringSecrets> gSecrets;

}  // namespace

// The accessors hand out plain references that own nothing. One kept across an install call or
// installQtServices() may refer to a service that is gone, so it is better asked for again at each
// use.
Dialogs& dialogs() { return gDialogs.get(); }
PopupMenus& popupMenus() { return gPopupMenus.get(); }
KeyState& keys() { return gKeys.get(); }
Clock& clock() { return gClock.get(); }
Desktop& desktop() { return gDesktop.get(); }
Shell& shell() { return gShell.get(); }
Network& network() { return gNetwork.get(); }
Processes& processes() { return gProcesses.get(); }
Printing& printing() { return gPrinting.get(); }
Secrets& secrets() { return gSecrets.get(); }

// The install functions return the service that was in effect. A test can put in its own, keep the
// returned pointer, and install that again when it is done; dropping the pointer gives up the old
// service.
std::shared_ptr<Dialogs> installDialogs(std::shared_ptr<Dialogs> s) { return gDialogs.swap(std::move(s)); }
std::shared_ptr<PopupMenus> installPopupMenus(std::shared_ptr<PopupMenus> s) { return gPopupMenus.swap(std::move(s)); }
std::shared_ptr<KeyState> installKeys(std::shared_ptr<KeyState> s) { return gKeys.swap(std::move(s)); }
std::shared_ptr<Clock> installClock(std::shared_ptr<Clock> s) { return gClock.swap(std::move(s)); }
std::shared_ptr<Desktop> installDesktop(std::shared_ptr<Desktop> s) { return gDesktop.swap(std::move(s)); }
std::shared_ptr<Shell> installShell(std::shared_ptr<Shell> s) { return gShell.swap(std::move(s)); }
std::shared_ptr<Network> installNetwork(std::shared_ptr<Network> s) { return gNetwork.swap(std::move(s)); }
std::shared_ptr<Processes> installProcesses(std::shared_ptr<Processes> s) { return gProcesses.swap(std::move(s)); }
std::shared_ptr<Printing> installPrinting(std::shared_ptr<Printing> s) { return gPrinting.swap(std::move(s)); }
std::shared_ptr<Secrets> installSecrets(std::shared_ptr<Secrets> s) { return gSecrets.swap(std::move(s)); }

// Forgets whatever was installed; nothing is built here, as each slot makes its Qt service at the
// next use. The slots are reset one after another, so another thread may see some replaced and
// others not yet.
void installQtServices() {
  gDialogs.reset();
  gPopupMenus.reset();
  gKeys.reset();
  gClock.reset();
  gDesktop.reset();
  gShell.reset();
  gNetwork.reset();
  gProcesses.reset();
  gPrinting.reset();
  gSecrets.reset();
  // The privileged service is not held in a slot of this kind, so it is handled by its own install
  // function.
  installPrivileged(nullptr);
}

}  // namespace platform
