// Fills the framework registry and the designed windows' class registry
// from the preferences layer (see PrefsLayerRegistration.h).
#include "prefs/PrefsLayerRegistration.h"

#include "app/FrameworkRegistry.h"
#include "appbase/SimpleApplication.h"
#include "appbase/WindowPlacement.h"
#include "prefs/CCPREFAdministration.h"
#include "prefs/CCPREFAutoSave.h"
#include "prefs/CCPREFBackup.h"
#include "prefs/CCPREFDatabaseLocation.h"
#include "prefs/CCPREFNumberingSystem.h"
#include "prefs/CCPREFUsersAndGroups.h"
#include "prefs/PrefsControlClasses.h"
#include "prefs/QRXPreferencesWindow.h"
#include "prefs/QRXPrefsDatabaseLocationWindow.h"

#include <QPointer>

namespace qrxprefs {
namespace {

// Deletes the widget when the application object goes (or at once when
// there is none to wait for).
void endWithApplication(QWidget* widget) {
  if (SimpleApplication* app = SimpleApplication::instance())
    QObject::connect(app, &QObject::destroyed, widget, [widget] { delete widget; });
}

// The hidden widget that owns the panels of the running application until
// its preferences window embeds them.
QWidget* panelKeeper() {
  static QPointer<QWidget> keeper;
  static QPointer<SimpleApplication> keeperApp;
  if (!keeper || keeperApp != SimpleApplication::instance()) {
    keeper = new QWidget;
    keeper->setObjectName(QStringLiteral("qrxPreferencePanelKeeper"));
    keeperApp = SimpleApplication::instance();
    endWithApplication(keeper);
  }
  return keeper;
}

template <class Panel>
QWidget* newPanel() {
  // Without an application object nobody registers it: the caller owns it.
  return SimpleApplication::instance() ? new Panel(panelKeeper()) : new Panel;
}

QPointer<QRXPreferencesWindow>& sharedWindow() {
  static QPointer<QRXPreferencesWindow> window;
  return window;
}

QPointer<SimpleApplication>& sharedWindowApp() {
  static QPointer<SimpleApplication> app;
  return app;
}

// The one window of the running application: made (and its panels
// embedded) on first use; then listed and read for this showing.
QWidget* preferencesWindow(bool showAdministratorPanels) {
  QPointer<QRXPreferencesWindow>& window = sharedWindow();
  if (!window || sharedWindowApp() != SimpleApplication::instance()) {
    window = new QRXPreferencesWindow;
    sharedWindowApp() = SimpleApplication::instance();
    endWithApplication(window);
    // Wholly on the palette's screen, beside the palette where there is room.
    WindowPlacement::placeAtOpening(*window, false);
  }
  window->mShowAdminPreferences = showAdministratorPanels;
  window->InstallPrefsInWindow(showAdministratorPanels);
  return window;
}

}  // namespace

void registerPrefsLayer() {
  FrameworkRegistry& registry = framework();
  registry.preferencesWindow = preferencesWindow;
  registry.panels[QStringLiteral("CCPREFBackup")] = newPanel<CCPREFBackup>;
  registry.panels[QStringLiteral("CCPREFAutoSave")] = newPanel<CCPREFAutoSave>;
  registry.panels[QStringLiteral("CCPREFDatabaseLocation")] = newPanel<CCPREFDatabaseLocation>;
  registry.panels[QStringLiteral("CCPREFUsersAndGroups")] = newPanel<CCPREFUsersAndGroups>;
  registry.panels[QStringLiteral("CCPREFNumberingSystem")] = newPanel<CCPREFNumberingSystem>;
  registry.panels[QStringLiteral("CCPREFAdministration")] = newPanel<CCPREFAdministration>;
  registry.showDatabaseLocationWindow = QRXPrefsDatabaseLocationWindow::showModal;
  registerPrefsControlClasses();
}

}  // namespace qrxprefs
