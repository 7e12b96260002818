// The application object itself: construction, the accessor, and what it
// installs in the layers below it so that they can reach it (the registry's
// look-ups by index, the database's application hooks, the window factory
// and the module registries of the page-window services).
#include "app/QRXApplication.h"

#include "records/LinkedFieldMenus.h"
#include "records/PageWindowFunctions.h"
#include "records/Rights.h"

#include <QGuiApplication>

QRXApplication::QRXApplication(QObject* parent) : SimpleApplication(parent) {
  // The program lives on its palette and ends through Quit, not when its
  // last window closes.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::setQuitOnLastWindowClosed(false);
  installInLowerLayers();
  MenuCommands::bind(this, QStringLiteral("FileQuit"), [this] { return QuitApplication(); });
}

// What was installed goes with the object, unless a newer application
// object has installed itself since.
QRXApplication::~QRXApplication() {
  if (QRXDatabaseModule::QRXRegistryApp() != this) return;
  QRXDatabaseModule::SetRegistryApplication(nullptr);
  QRXDatabase::applicationHooks() = QRXDatabaseApplicationHooks{};
  auto& services = QRXDatabaseModule::pageWindowServices();
  services.newPageWindow = nullptr;
  services.newListWindow = nullptr;
  services.importModules = nullptr;
  services.exportModules = nullptr;
  services.printModules = nullptr;
  services.appQuitting = nullptr;
  services.alternatePrimaryKey = nullptr;
  QRXDatabaseModule::linkedFieldServices().findWindowMaxLinkLevel = nullptr;
}

QString QRXApplication::keyringService() { return QStringLiteral(QRX_BUNDLE_IDENTIFIER); }

void QRXApplication::installInLowerLayers() {
  QRXDatabaseModule::SetRegistryApplication(this);

  QRXDatabaseApplicationHooks& hooks = QRXDatabase::applicationHooks();
  hooks.HasCogilogDB = [this] { return HasCogilogDB(); };
  hooks.ForceReadCogilogTableDefinition = [this] { return ForceReadCogilogTableDefinition(); };
  hooks.DefineLinks = [this](QRXDatabase& database) { DefineLinks(database); };
  hooks.CanUserSeeTableField = [](const QString& table, const QString& field) {
    return QRXDatabaseModule::QRXcanUserSeeTableField(table, field);
  };

  auto& services = QRXDatabaseModule::pageWindowServices();
  services.newPageWindow = [this](const QRXDatabasePtr& database, const QString& table, qint64 rowID, bool useDefault,
                                  const QString& text) {
    return GetWindowPageForTableName(database, table, rowID, useDefault, text);
  };
  services.newListWindow = [this](qint64 databaseIndex, const QString& table, bool useDefault) {
    return GetWindowListForTableName(databaseIndex, table, useDefault);
  };
  services.importModules = [this] { return mImportModules; };
  services.exportModules = [this] { return mExportModules; };
  services.printModules = [this] { return mPrintModules; };
  services.appQuitting = [this] { return mQuitting; };
  services.alternatePrimaryKey = [this](const QString& table, const QString& defaultKey) {
    return GetAlternatePrimaryKeyForTable(table, defaultKey);
  };
  // The depth of the linked-field menus (find rows, import mapping).
  QRXDatabaseModule::linkedFieldServices().findWindowMaxLinkLevel = [this] { return GetFindWindowMaxLinkLevel(); };
}

QRXApplication* QRXApp() { return QRXAppAs<QRXApplication>(); }
