// Start-up and shutdown. SimpleApplication opens the preference store,
// registers the panels and builds the Window menu, then hands Open to the
// start-up sequence here: the database-location checks, the version check,
// the module registries, the databases and the login, the program's Open,
// the session menu items, the backups and the menu timer. Close runs the
// shutdown: backup, timers stopped, "Quit Application" in the user log,
// databases closed, the program's Close.
//
// A quit asked for during the start-up goes through requestQuit(): before
// the event loop runs, Qt's exit() would be lost, so the request is recorded
// and run() does not enter the loop (Close still runs).
#include "app/DatabaseFiles.h"
#include "app/FrameworkRegistry.h"
#include "app/QRXApplication.h"
#include "app/QRXBackupTimer.h"
#include "app/QRXWindowFilePalette.h"

#include "appbase/Alerts.h"
#include "appbase/PreferenceFunctions.h"
#include "platform/Services.h"
#include "print/PrintProgress.h"
#include "records/Session.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// The leading decimal number of a text (point as separator), 0 when none.
double leadingNumber(const QString& text) {
  const QString t = text.trimmed();
  qsizetype end = 0;
  bool point = false;
  while (end < t.size() && (t.at(end).isDigit() || (t.at(end) == u'.' && !point))) {
    point = point || t.at(end) == u'.';
    ++end;
  }
  return t.left(end).toDouble();
}

}  // namespace

// ----------------------------------------------------------------- open

void QRXApplication::Open() {
  theSavedMenuBar = menuBar();
  runLocationChecks();
  IsOnlineUpdateAvailable();
  if (confirmDatabaseAtStartup() && serverHooksEmpty()) {
    const QString version = CompleteApplicationVersionNumber();
    const QString key = QStringLiteral("LastAppLaunchVersionNumber");
    // Written only when it changes: an unchanged file is not rewritten and
    // flushed to the disk on every start.
    if (!Utilitaires::PreferenceExists(key) || Utilitaires::GetPrefValue(key) != version) {
      showDatabaseLocationWindow();
      Utilitaires::SetPrefValue(key, version, false);
    }
  }
  DefineImportModules();
  DefineImportOptions();
  DefineExportModules();
  DefinePrintModules();
  DefineSearchExtensionModules();

  if (OpenDatabasesAtStartup())
    openDatabasesAndSession();
  else {
    Hook_Open();
    RefreshPalettes();
  }

  insertAdministratorPreferencesItem();
  hideVersionsWithoutUpdate();
  if (OpenDatabasesAtStartup()) startBackups();
  // What a print killed with its program left beside its file.
  qrxprint::PrintFile::removeLeftovers();

  theMenuTimer = std::make_unique<QTimer>();
  theMenuTimer->setInterval(100);
  connect(theMenuTimer.get(), &QTimer::timeout, this, [this] { guard([this] { MenuTimerAction(); }); });
  theMenuTimer->start();
}

// Steps 2 and 3: the location window when nothing says where the data is,
// and when the user asks for it (Option+Control+Command held, or the
// preference to show it at every start-up).
void QRXApplication::runLocationChecks() {
  if (serverHooksEmpty() && !QRXDatabaseModule::QRXDatabasePreferenceExists()) showDatabaseLocationWindow();
  const platform::KeyState& keys = platform::keys();
  if (keys.optionDown() && keys.controlDown() && keys.commandDown())
    showDatabaseLocationWindow();
  else if (Utilitaires::GetPrefBoolValue(QStringLiteral("alwaysshowsonstartup")))
    showDatabaseLocationWindow();
}

bool QRXApplication::serverHooksEmpty() {
  return Hook_QRXServerUserName().isEmpty() && Hook_QRXServerPassword().isEmpty();
}

bool QRXApplication::showDatabaseLocationWindow() {
  const auto& show = framework().showDatabaseLocationWindow;
  return show && show();
}

// Step 7: a database file that cannot be used, and that the user chose no
// other for, a failed connection or a refused login ask to quit and leave
// the rest of this step (no Open, no session items).
void QRXApplication::openDatabasesAndSession() {
  using namespace QRXDatabaseModule;
  DefineDatabases();
  if (!usableDatabaseFiles()) {
    requestQuit(0);
    return;
  }
  if (!QRXConnect()) {
    Utilitaires::Alerte(kBasesDeDonneesIntrouvables(), kJeDoisQuitter(), false);
    requestQuit(0);
    return;
  }
  // Also without users and groups: the panel then offers to install them.
  addFrameworkPanel(QStringLiteral("CCPREFUsersAndGroups"));
  if (!AskForUserLogin()) {
    requestQuit(0);
    return;
  }
  Hook_Open();
  RefreshPalettes();
  if (QRXHasUsersAndGroups(1)) appendSessionMenuItems();
}

void QRXApplication::removeSessionMenuItems() {
  MenuItem::Ptr file = menuBar() ? menuBar()->child(QStringLiteral("FileMenu")) : nullptr;
  if (!file) return;
  for (const char* name : {"showuserslogs", "showrecordlocks", "changeuserpassword", "endusersession"})
    while (MenuItem::Ptr item = file->child(QString::fromLatin1(name)))
      if (!item->parent() || !item->parent()->remove(item)) break;
}

void QRXApplication::appendSessionMenuItems() {
  MenuItem::Ptr file = menuBar() ? menuBar()->child(QStringLiteral("FileMenu")) : nullptr;
  if (!file) return;
  auto add = [&file](const QString& name, const QString& caption, const QString& shortcut) {
    MenuItem::Ptr item = MenuItem::create(name, caption, shortcut);
    item->setTag(name);
    item->setEnabled(false);
    // Enabled by the enabling pass once its application handler is bound.
    item->setAutoEnable(true);
    file->append(item);
  };
  if (QRXDatabaseModule::QRXIsCurrentUserAdmin()) {
    add(QStringLiteral("showuserslogs"), kShowUsersLogs(), QString());
    add(QStringLiteral("showrecordlocks"), kShowRecordLocks(), QString());
  }
  add(QStringLiteral("changeuserpassword"), kChangePassword(), QString());
  add(QStringLiteral("endusersession"), kEndUserSession(), QStringLiteral("Cmd-opt-Q"));
}

// "Preferences for Administrators…" right after Preferences, in the same
// menu; a bar without Preferences gets none, and a program that placed the
// item itself keeps its own.
void QRXApplication::insertAdministratorPreferencesItem() {
  MenuBar::Ptr bar = menuBar();
  MenuItem::Ptr preferences = bar ? bar->child(QStringLiteral("ApplePreferences")) : nullptr;
  if (!preferences || !preferences->parent() || bar->child(QStringLiteral("AdminPreferences"))) return;
  MenuItem::Ptr item = MenuItem::create(QStringLiteral("AdminPreferences"), kPreferencesForAdministrators());
  item->setEnabled(false);
  MenuItem* menu = preferences->parent();
  menu->insert(menu->indexOf(preferences.get()) + 1, item);
}

// Without an update server nothing can be listed: the item goes.
void QRXApplication::hideVersionsWithoutUpdate() {
  MenuBar::Ptr bar = menuBar();
  if (MenuItem::Ptr versions = bar ? bar->child(QStringLiteral("FichierShowWindowVersions")) : nullptr)
    versions->setVisible(HasOnlineUpdate());
}

// Step 9. A period of 0 (no number typed) would back up without pause, and
// one under a minute would copy the databases over and over while the user
// works: the timer then stays off.
void QRXApplication::startBackups() {
  if (Utilitaires::GetPrefBoolValue(QStringLiteral("CheckBoxBackupOnStart"))) DoesBackup();
  if (!Utilitaires::GetPrefBoolValue(QStringLiteral("CheckBoxBackupXMins"))) return;
  const double minutes = leadingNumber(Utilitaires::GetPrefValue(QStringLiteral("TextFieldBackupNbMinutes")));
  const qint64 period = static_cast<qint64>(std::trunc(minutes * 60000.0));
  if (period < 60000 || period > std::numeric_limits<int>::max()) return;
  theBackupTimer = std::make_unique<QRXBackupTimer>(static_cast<int>(period));
  theBackupTimer->start();
}

void QRXApplication::MenuTimerAction() {
  // A palette its close box hid comes back with the last other window gone,
  // so that a menu to quit from is always shown.
  for (const QPointer<QRXWindowFilePalette>& palette : mPaletteWindow)
    if (palette) palette->comeBackWhenAlone();
  Hook_EnableMenuItems();
}

bool QRXApplication::IsOnlineUpdateAvailable() {
  const auto& check = framework().checkForUpdate;
  return check ? check() : false;
}

bool QRXApplication::HasOnlineUpdate() { return !Hook_GetOnlineUpdateProjectFolder().isEmpty(); }

// ------------------------------------------------- online update settings

QString QRXApplication::GetOnlineUpdateBaseFolder() {
  const QString base = Hook_GetOnlineUpdateBaseFolder();
  return base.isEmpty() ? QString::fromLatin1(kDefaultOnlineUpdateBaseFolder) : base;
}

QString QRXApplication::GetOnlineUpdateProjectFolder() { return Hook_GetOnlineUpdateProjectFolder(); }

QString QRXApplication::GetOnlineUpdatePath() {
  const QString base = GetOnlineUpdateBaseFolder();
  const QString project = GetOnlineUpdateProjectFolder();
  return project.isEmpty() ? QString() : base + project;
}

QRXApplication::UpdateProxy QRXApplication::GetOnlineUpdateProxy() {
  UpdateProxy proxy{GetQRXServerProxyIPAddress(), GetQRXServerProxyIPPort()};
  if (!proxy.address.isEmpty()) return proxy;
  proxy.port = 0;
  if (Utilitaires::PreferenceExists(QStringLiteral("ipproxy"))) {
    proxy.address = Utilitaires::GetPrefValue(QStringLiteral("ipproxy"));
    const double port = leadingNumber(Utilitaires::GetPrefValue(QStringLiteral("ipportproxy")));
    proxy.port = static_cast<qint64>(std::min(port, 1e9));
  }
  return proxy;
}

// ---------------------------------------------------------------- close

void QRXApplication::Close() {
  mQuitting = true;
  if (Utilitaires::GetPrefBoolValue(QStringLiteral("CheckBoxBackupOnQuit"))) DoesBackup();
  if (theBackupTimer) {
    theBackupTimer->stop();
    theBackupTimer.reset();
  }
  if (theMenuTimer) {
    theMenuTimer->stop();
    theMenuTimer->disconnect(this);
    theMenuTimer.reset();
  }
  QRXDatabaseModule::QRXTraceCurrentUser(QString(), -1, QStringLiteral("Quit Application"), true);
  QRXDatabaseModule::QRXDisconnect();
  // Closed cleanly: what was found sound is known so until anything else
  // touches it.
  DatabaseFiles::rememberSoundFiles();
  Hook_Close();
}

// ----------------------------------------------------------------- quit

bool QRXApplication::QuitApplication() {
  mQuitting = true;
  // Front to back, as the user sees them.
  QList<QWidget*> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowType() != Qt::Tool && w->windowType() != Qt::Popup) windows << w;
  if (QWidget* front = QApplication::activeWindow(); front && windows.removeOne(front)) windows.prepend(front);
  // Every window is asked before any closes: a Cancel leaves them all open.
  for (QWidget* w : windows) {
    auto* window = qobject_cast<PositionSavingWindow*>(w);
    if (window != nullptr && !window->MayQuit()) {
      mQuitting = false;
      return false;
    }
  }
  // A window that still refuses to close (its close not asked for above)
  // stops the quit.
  for (const QPointer<QWidget>& w : QList<QPointer<QWidget>>(windows.begin(), windows.end())) {
    if (w && w->isVisible() && !w->close()) {
      mQuitting = false;
      return false;
    }
  }
  // The palettes close last, once nothing stops the quit: closing keeps
  // their places for the next start, as every other window's.
  for (const QPointer<QRXWindowFilePalette>& palette : mPaletteWindow)
    if (palette && (palette->isVisible() || palette->hiddenByItsClose())) palette->close();
  requestQuit(0);
  return true;
}
