// The application base: start-up and quit, the Window menu, menus before
// the Help menu, version and About texts, the menu timer, and the
// Quit/Continue dialog for exceptions nothing caught.
#include "appbase/SimpleApplication.h"

#include "appbase/Alerts.h"
#include "appbase/Exceptions.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "appbase/QRXWindowMenu.h"
#include "platform/Services.h"
#include "util/Dates.h"
#include "util/ShellAndNetwork.h"
#include "util/WindowsAndControls.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>
#include <QWidget>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <vector>

namespace {

// Runs the application from opening to closing and keeps its menus, version texts and preference
// panels. run calls Event_Open, the event loop and Event_Close in turn, the first and last under
// guard. Exceptions from those steps and from events delivered by GuardedApplication meet in
// handleUnhandledException, whose dialog can end the program through exitProcess. The menu
// functions change the application's menu bar and then bring its views up to date, while a timer
// started at the end of opening repeats the enabling pass.
SimpleApplication* gInstance = nullptr;
SimpleApplication::ExitFunction gExitFunction;

// Falls back on the raw name when it cannot be decoded. The readable buffer comes from malloc, so
// it is released with free, after its text has been copied; free accepts null.
QString demangled(const char* name) {
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  QString result = QString::fromLatin1(status == 0 && readable ? readable : name);
  std::free(readable);
  return result;
}

struct ErrorDescription {
  QString className;
  QString message;
  QString reason;
};

// Throws the exception again to learn its type. The handler that can supply a reason stands first,
// and typeid on the reference gives the class actually thrown, such as std::runtime_error instead
// of std::exception.
ErrorDescription describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const QRXException& e) {
    return {demangled(typeid(e).name()), e.message(), e.reason()};
  } catch (const std::exception& e) {
    return {demangled(typeid(e).name()), QString::fromUtf8(e.what()), QString()};
  } catch (...) {
    // Works only inside a handler, and may give null for an exception that did not come from C++.
    // For throw 42 the name reads "int".
    const std::type_info* type = abi::__cxa_current_exception_type();
    return {type ? demangled(type->name()) : QStringLiteral("unknown"), QString(), QString()};
  }
}

// The dialog itself, shared by the application object and the case of an
// exception with no application object to ask.
void showUnhandledErrorDialog(std::exception_ptr error) {
  const ErrorDescription d = describe(error);
  platform::MessageRequest request;
  request.icon = platform::DialogIcon::Default;
  request.message = SimpleApplication::kAnErrorOfType() + d.className + SimpleApplication::kOccured() +
                    QLatin1Char('\n') + d.message + QLatin1Char('\n') + d.reason;
  // C++ keeps no call stack with an exception; the explanation stays empty.
  request.actionCaption = SimpleApplication::kQuit();
  request.cancelCaption = SimpleApplication::kContinue();
  // Answer 1 is Quit; after any other the function returns and the program goes on.
  if (platform::dialogs().message(request) == 1)
    SimpleApplication::exitProcess(SimpleApplication::kUnhandledErrorExitCode);
}

}  // namespace

// ============================================================= life cycle

SimpleApplication::SimpleApplication(QObject* parent) : QObject(parent) {
  // The object built last is the one instance() returns.
  gInstance = this;
  MenuCommands::setApplicationObject(this);
  // The enabler captures this, so it is registered under this for the destructor to remove.
  MenuCommands::addEnabler(this, [this](MenuBar&) { EnableMenuItems(); });
  mMenuTimer.setInterval(100);
  connect(&mMenuTimer, &QTimer::timeout, this, [this] { UpdateMenus(); });
}

SimpleApplication::~SimpleApplication() {
  mMenuTimer.stop();
  MenuCommands::removeAll(this);
  // A newer object may have taken the place; its registration must then stay.
  if (gInstance == this) {
    gInstance = nullptr;
    MenuCommands::setApplicationObject(nullptr);
  }
}

SimpleApplication* SimpleApplication::instance() { return gInstance; }

void SimpleApplication::Event_Open() {
  mCurrentLocale = platform::desktop().locale();
  // Comes first, because preference calls raise an exception until the store exists.
  Utilitaires::InitPreferences();
  // The utility layer sits below the application base: it reports failures
  // and reads the appearance preferences through these two hooks.
  Utilitaires::SetPreferenceExistsFunction([](const QString& name) { return Utilitaires::PreferenceExists(name); });
  Utilitaires::SetAlertFunction([](const QString& message, const QString& explanation, bool forceDialog) {
    Utilitaires::Alerte(message, explanation, forceDialog);
  });
  DefineApplicationPreferencesModules();
  // Needs the menu bar to be set before run. Without one this throws, and Open and the timer start
  // below are skipped.
  InstallWindowMenu();
  // The desktop shows the application's icon for each of its windows.
  if (const QPixmap icon = GetApplicationIcon(); !icon.isNull()) QApplication::setWindowIcon(icon);
  Open();
  mMenuTimer.start();
}

void SimpleApplication::Event_Close() {
  // Written before Close, so an exception from Close cannot prevent it.
  Utilitaires::ExitPreferences();
  Close();
  mMenuTimer.stop();
}

bool SimpleApplication::Event_UnhandledException(std::exception_ptr error) {
  if (!error) return false;
  showUnhandledErrorDialog(error);
  return true;
}

int SimpleApplication::run() {
  guard([this] { Event_Open(); });
  // The loop is entered even when opening failed and the user chose to continue. A requestQuit(3)
  // made during Open skips the loop: Event_Close still runs and run returns 3.
  const int code = mPendingQuit ? *mPendingQuit : QApplication::exec();
  guard([this] { Event_Close(); });
  return code;
}

void SimpleApplication::requestQuit(int code) {
  // QCoreApplication::exit has no effect before a loop runs, so an early request is kept for run
  // instead.
  if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) {
    QCoreApplication::exit(code);
    return;
  }
  // The first code wins: requests for 2 and then 5 end with 2.
  if (!mPendingQuit) mPendingQuit = code;
}

// Returns false after the dialog has been dealt with, so a caller can tell that fn did not finish.
bool SimpleApplication::guard(const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (...) {
    handleUnhandledException(std::current_exception());
    return false;
  }
}

void SimpleApplication::handleUnhandledException(std::exception_ptr error) {
  if (!error) return;
  // The dialog itself must not let a second exception escape.
  try {
    if (gInstance)
      gInstance->Event_UnhandledException(error);
    else
      showUnhandledErrorDialog(error);
  } catch (...) {
    exitProcess(kUnhandledErrorExitCode);
  }
}

void SimpleApplication::setExitFunction(ExitFunction exit) { gExitFunction = std::move(exit); }

// Can return to its caller: the exit function may come back, and leaving the event loop only asks
// it to end. Code after a call must allow for that.
void SimpleApplication::exitProcess(int code) {
  if (gExitFunction) {
    gExitFunction(code);
    return;
  }
  // Leave the event loop so the quit steps still write the preferences;
  // with no loop running there is nothing to return to.
  if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) {
    QCoreApplication::exit(code);
    return;
  }
  // Ends the process here, without unwinding the stack and without Event_Close.
  std::exit(code);
}

// ======================================================= preference panels

void SimpleApplication::AddPreferencePanel(QWidget* panel) {
  // Panels are compared by address, so adding one twice keeps its first place.
  if (!panel) return;
  for (const auto& p : mPreferences)
    if (p.data() == panel) return;
  mPreferences.append(panel);
}

void SimpleApplication::AddPreferencePanelMaker(std::function<QWidget*()> make) {
  if (!make) return;
  // The place is read before the empty entry is appended, so it is that entry's index. With one
  // panel listed the maker gets place 1, and a panel added next goes to 2.
  mPanelMakers.emplace_back(mPreferences.size(), std::move(make));
  mPreferences.append(QPointer<QWidget>());
}

// Builds the waiting panels on the first call that needs them and puts each in the place held for
// it.
const QList<QPointer<QWidget>>& SimpleApplication::preferencePanels() {
  if (mPanelMakers.empty()) return mPreferences;
  // Taken first: a maker may register further panels.
  const auto makers = std::exchange(mPanelMakers, {});
  QList<qsizetype> empty;
  for (const auto& [place, make] : makers) {
    QWidget* panel = make();
    // A maker may return a panel that is already listed, for instance one it added itself; its
    // held place is then dropped instead of listing the panel twice.
    bool listed = false;
    for (const auto& p : mPreferences) listed = listed || (panel && p.data() == panel);
    if (panel && !listed)
      mPreferences[place] = panel;
    else
      empty << place;
  }
  // Goes from the highest place down so that the remaining indexes stay right: with 1 and 3 empty,
  // removing 1 first would shift 3 to 2.
  for (auto place = empty.crbegin(); place != empty.crend(); ++place) mPreferences.removeAt(*place);
  return mPreferences;
}

// Answers without building anything, so a waiting maker counts even if it later yields no panel.
// Entries whose panel has been deleted do not count.
bool SimpleApplication::hasPreferencePanels() const {
  if (!mPanelMakers.empty()) return true;
  for (const auto& panel : mPreferences)
    if (panel) return true;
  return false;
}

void SimpleApplication::DefinePreferencesModules() { DefineApplicationPreferencesModules(); }

// ================================================================ version

void SimpleApplication::setVersion(int major, int minor, int bug, int stage, int nonRelease) {
  MajorVersion = major;
  MinorVersion = minor;
  BugVersion = bug;
  StageCode = stage;
  NonReleaseVersion = nonRelease;
}

QString SimpleApplication::CompleteApplicationVersionNumber() {
  QString text = QStringLiteral("Version ") + QString::number(MajorVersion);
  // A zero minor number is left out after a major number, even before a
  // fix level: 3.0.2 reads "Version 3.2".
  if (MajorVersion == 0 || MinorVersion != 0) text += QLatin1Char('.') + QString::number(MinorVersion);
  // For major 0, minor 0 and fix level 5 the text so far is "Version 0.0.5"; a fix level of zero
  // is left out.
  if (BugVersion > 0) text += QLatin1Char('.') + QString::number(BugVersion);
  switch (StageCode) {
    case Development: text += QStringLiteral("∂ "); break;
    case Alpha: text += QStringLiteral("α "); break;
    case Beta: text += QStringLiteral("ß "); break;
    case Final: text += QStringLiteral(" "); break;
    default: break;
  }
  if (NonReleaseVersion != 0) text += QStringLiteral(" (") + QString::number(NonReleaseVersion) + QLatin1Char(')');
  return text;
}

QDateTime SimpleApplication::executableCreationDate() const {
  const QFileInfo executable(QCoreApplication::applicationFilePath());
  // Not every file system records a creation time; the last modification then stands in.
  const QDateTime born = executable.birthTime();
  return born.isValid() ? born : executable.lastModified();
}

QString SimpleApplication::GetAboutMenuVersionInfos() {
  // With Option down the text is the front window's size, such as "dimensions 800X600", or empty
  // when there is no front window.
  if (platform::keys().optionDown()) {
    QWidget* front = MenuCommands::frontWindow();
    if (!front) return QString();
    return QStringLiteral("dimensions ") + QString::number(front->width()) + QLatin1Char('X') +
           QString::number(front->height());
  }
  const QDateTime created = executableCreationDate();
  // Set in Event_Open from the desktop's locale.
  const QLocale& locale = mCurrentLocale;
  return CompleteApplicationVersionNumber() + kVersionDu() +
         locale.toString(created.date(), Utilitaires::NumericDateFormat(locale)) + QStringLiteral(" @ ") +
         locale.toString(created.time(), QLocale::ShortFormat);
}

QPixmap SimpleApplication::GetApplicationIcon() { return DefineApplicationIcon(); }

// ================================================================== menus

MenuBar::Ptr SimpleApplication::menuBar() const { return MenuBar::application(); }

void SimpleApplication::setMenuBar(const MenuBar::Ptr& bar) { MenuBar::setApplication(bar); }

// The reference does not keep the bar alive; the application's own pointer does. Don't replace the
// menu bar while still using the result.
MenuBar& SimpleApplication::requireMenuBar(const char* operation) const {
  MenuBar::Ptr bar = MenuBar::application();
  if (!bar)
    throw NilObjectException(
        QStringLiteral("SimpleApplication.%1: the application has no menu bar").arg(QLatin1String(operation)));
  return *bar;
}

void SimpleApplication::InstallWindowMenu() {
  requireMenuBar("InstallWindowMenu");
  auto menu = std::make_shared<QRXWindowMenu>(kWindowMenu());
  menu->setName(QStringLiteral("WindowMenu"));
  // The menu joins the bar while still empty; the items appended afterwards reach the views
  // through the syncAll at the end.
  AppendMenuItemBeforeHelpMenu(menu);
  const struct {
    QString text;
    const char* tag;
    const char* shortcut;
  } fixed[] = {{kWindowMinimize(), "mini", "Cmd-Shift-M"},
               {kWindowZoom(), "zoom", ""},
               {kWindowShoHideToolbar(), "showhidetoolbar", ""}};
  for (const auto& f : fixed) {
    auto item = std::make_shared<QRXWindowMenu>(f.text);
    item->setTag(QString::fromLatin1(f.tag));
    item->setShortcut(QString::fromLatin1(f.shortcut));
    // The enabling pass switches an item on once its command can apply.
    item->setEnabled(false);
    menu->append(item);
  }
  // This separator is the fourth fixed item that the shortcut numbering in AddWindowToWindowMenu
  // counts on.
  menu->append(std::make_shared<MenuItem>(QStringLiteral("-")));
  InstallComplementInWindowMenu(*menu);
  MenuBarView::syncAll();
}

MenuItem::Ptr SimpleApplication::windowMenu() const {
  MenuBar& bar = requireMenuBar("windowMenu");
  MenuItem::Ptr found;
  // The search doesn't stop at a match, so the last Window menu in the bar wins; with none the
  // result is null.
  for (int i = 0; i < bar.count(); ++i)
    if (std::dynamic_pointer_cast<QRXWindowMenu>(bar.item(i))) found = bar.item(i);
  return found;
}

void SimpleApplication::AddWindowToWindowMenu(QWidget* window) {
  MenuItem::Ptr menu = windowMenu();
  if (!menu || !window) return;
  for (int i = 0; i < menu->count(); ++i)
    if (menu->item(i)->hasWindowTag() && menu->item(i)->windowTag() == window) return;
  auto item = std::make_shared<QRXWindowMenu>(window->windowTitle());
  item->setWindowTag(window);
  // Shortcuts follow the item count at the time of adding and are never
  // renumbered: with the four fixed items the first window gets Cmd-1.
  const int n = menu->count();
  // The digit is n - 3: 4 items give 1 and 12 give 9. Beyond that a single digit no longer
  // suffices and the entry gets no shortcut.
  if (n <= 12) item->setShortcut(kCommandKeyMenu() + QLatin1Char('-') + QChar(char16_t(n - 3 + '0')));
  menu->append(item);
  MenuBarView::syncAll();
}

void SimpleApplication::RemoveWindowFromWindowMenu(QWidget* window) {
  MenuItem::Ptr menu = windowMenu();
  if (!menu) return;
  // Backwards, because removing an entry shifts those after it.
  for (int i = menu->count() - 1; i >= 0; --i) {
    MenuItem::Ptr item = menu->item(i);
    if (item->hasWindowTag() && item->windowTag() == window) menu->remove(i);
  }
  MenuBarView::syncAll();
}

// Looks for the first visible item named HelpMenu, whatever its case. A hidden one counts as
// absent, so new menus are then appended at the end of the bar.
qint64 SimpleApplication::HelpMenuPosition() {
  MenuBar& bar = requireMenuBar("HelpMenuPosition");
  for (int i = 0; i < bar.count(); ++i) {
    const MenuItem::Ptr item = bar.item(i);
    if (item->isVisible() && item->name().compare(QLatin1String("HelpMenu"), Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

bool SimpleApplication::HasHelpMenu() { return HelpMenuPosition() >= 0; }

void SimpleApplication::AppendMenuItemBeforeHelpMenu(const MenuItem::Ptr& menu) {
  MenuBar& bar = requireMenuBar("AppendMenuItemBeforeHelpMenu");
  // Inserting at Help's own index pushes Help one place to the right.
  if (HasHelpMenu())
    bar.insert(int(HelpMenuPosition()), menu);
  else
    bar.append(menu);
  MenuBarView::syncAll();
}

void SimpleApplication::RemoveLastMenuItems(qint64 count) {
  MenuBar& bar = requireMenuBar("RemoveLastMenuItems");
  const bool help = HasHelpMenu();
  for (qint64 k = 0; k < count; ++k) {
    // The position is looked up on each turn because every removal shifts Help left: with File,
    // Edit, Window, Help, index 2 goes first, then index 1. Items after Help are not touched.
    const int at = help ? int(HelpMenuPosition()) - 1 : bar.count() - 1;
    if (at < 0) break;  // nothing left before Help: never take Help itself
    bar.remove(at);
  }
  MenuBarView::syncAll();
}

void SimpleApplication::UpdateMenus() { MenuCommands::runEnablingPass(); }

// ===================================================== GuardedApplication

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // A program shows the framework's own dialog windows and knows the order
  // of its windows from the first one on.
  Utilitaires::InstallDialogWindows();
  Utilitaires::InstallWindowOrderTracking();
}

// Catches at each event delivery, so an exception doesn't pass through Qt's event loop and
// Continue can go on with the next event. The false result reports the event as not handled.
bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    SimpleApplication::handleUnhandledException(std::current_exception());
    return false;
  }
}
