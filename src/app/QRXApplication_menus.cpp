// The application's part of the menu-enabling pass, the registration of the
// framework's preference panels, and the Window menu, whose items carry
// titles no two open windows share.
//
// The pass runs every 100 ms: it disables every item first (MenuCommands),
// then this code switches on what the application offers. Setting a text
// re-renders the menu bars, so the About text is set only when it changed.
// A menu bar without one of the items (a program that left it out) simply
// has nothing to enable there.
#include "app/FrameworkRegistry.h"
#include "app/QRXApplication.h"

#include "appbase/Captions.h"
#include "platform/Services.h"
#include "records/Session.h"

#include <QWidget>
#include <QtGlobal>

namespace {

void enable(MenuBar& bar, const char* name, bool on = true) {
  if (MenuItem::Ptr item = bar.child(QString::fromLatin1(name))) item->setEnabled(on);
}

void setTextWhenChanged(MenuBar& bar, const char* name, const QString& text) {
  MenuItem::Ptr item = bar.child(QString::fromLatin1(name));
  if (item && item->text() != text) item->setText(text);
}

}  // namespace

QString QRXApplication::BuildIdentification() {
  QString compiler;
#if defined(__clang__)
  compiler = QStringLiteral("Clang %1.%2").arg(__clang_major__).arg(__clang_minor__);
#elif defined(__GNUC__)
  compiler = QStringLiteral("GCC %1.%2").arg(__GNUC__).arg(__GNUC_MINOR__);
#endif
  return QStringLiteral("Qt %1, %2 ").arg(QStringLiteral(QT_VERSION_STR), compiler) + QStringLiteral("64 bits");
}

void QRXApplication::EnableMenuItems() {
  MenuBar::Ptr bar = menuBar();
  if (bar) {
    const platform::KeyState& keys = platform::keys();
    const bool build = keys.optionDown() && keys.commandDown();
    setTextWhenChanged(*bar, "AppleVersion", build ? BuildIdentification() : GetAboutMenuVersionInfos());
    enable(*bar, "ApplePreferences", hasPreferencePanels());
    if (MenuItem::Ptr admin = bar->child(QStringLiteral("AdminPreferences"))) {
      // Shown while nobody logs in (every user administers then).
      const bool nobodyLogsIn = !QRXDatabaseModule::QRXHasUsersAndGroups(1);
      admin->setVisible(nobodyLogsIn);
      if (nobodyLogsIn && hasPreferencePanels()) admin->setEnabled(true);
    }
    enable(*bar, "FichierShowWindowVersions", HasOnlineUpdate() && QRXDatabaseModule::QRXIsCurrentUserAdmin());
    if (CanImportToApplication()) enable(*bar, "FichierImporter");
    if (CanExportFromApplication()) enable(*bar, "FichierExporter");
    if (CanPrintFromApplication()) {
      enable(*bar, "FichierMiseEnPage");
      enable(*bar, "FichierImprimer");
    }
  }
  Hook_EnableMenuItems();
}

// The panels come from the preferences layer (FrameworkRegistry::panels);
// one it has not registered is left out.
void QRXApplication::DefineApplicationPreferencesModules() {
  // Each panel is made when the preferences are first shown.
  const auto add = [this](const char* panel) { addFrameworkPanel(QString::fromLatin1(panel)); };
  if (OpenDatabasesAtStartup()) add("CCPREFBackup");
  add("CCPREFAutoSave");
  if (OpenDatabasesAtStartup()) add("CCPREFDatabaseLocation");
  if (OpenDatabasesAtStartup()) add("CCPREFNumberingSystem");
  add("CCPREFAdministration");
  Hook_DefineApplicationPreferencesModules();
}

// The title is made unique on every call, also for a window already listed
// (its item keeps the text it was given) and when there is no Window menu.
void QRXApplication::AddWindowToWindowMenu(QWidget* window) {
  if (!window) return;
  Utilitaires::UniqueWindowTitle(window);
  if (!menuBar() || !windowMenu()) return;
  SimpleApplication::AddWindowToWindowMenu(window);
}

void QRXApplication::RemoveWindowFromWindowMenu(QWidget* window) {
  if (!menuBar()) return;
  SimpleApplication::RemoveWindowFromWindowMenu(window);
}

void QRXApplication::AddPreferencePanel(QWidget* panel) { SimpleApplication::AddPreferencePanel(panel); }

void QRXApplication::addFrameworkPanel(const QString& name) {
  AddPreferencePanelMaker([name] { return framework().newPanel(name); });
}
