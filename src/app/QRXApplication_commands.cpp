// The application's menu commands: open a table chosen from a list, import,
// export and print through the registered modules, page setup, the
// preferences window and the versions history. Windows bind some of the
// same item names for their own version of a command; the menu dispatch
// offers a command to the focused control, its window and the front window
// before it reaches these handlers.
#include "app/FrameworkRegistry.h"
#include "app/QRXApplication.h"
#include "db/structure/SchemaSupport.h"

#include "appbase/Alerts.h"
#include "db/QRXTable.h"
#include "platform/Services.h"
#include "records/PrintDispatch.h"
#include "records/SQLText.h"
#include "records/Session.h"
#include "util/PrinterSetup.h"
#include "util/WindowsAndControls.h"

#include <QPrinter>
#include <QWidget>
#include <algorithm>

namespace {

using qrxschema::sameName;

QString chooseOne(const QString& message, const QStringList& names) {
  return Utilitaires::SelectFromList(message, QString(), names, false, false);
}

// "display name.table" names a table of that database; a bare name one of
// database 1.
std::pair<qint64, QString> tableReference(const QString& entry) {
  if (!entry.contains(QLatin1Char('.'))) return {1, entry};
  return {QRXDatabaseModule::QRXGetDBIndexByDisplayedName(QRXDatabaseModule::ExtractTable(entry)),
          QRXDatabaseModule::ExtractField(entry)};
}

QString withCount(const QString& entry) {
  const auto [index, table] = tableReference(entry);
  const QRXDatabasePtr database = QRXDatabaseModule::QRXGetDatabase(index);
  const auto model = database ? database->GetTable(table) : nullptr;
  return entry + QLatin1Char('\t') + (model ? QString::number(model->CountRecords(false)) : QStringLiteral("---"));
}

}  // namespace

void QRXApplication::BindApplicationMenuHandlers() {
  const std::pair<const char*, bool (QRXApplication::*)()> handlers[] = {
      {"FichierOpen", &QRXApplication::_FichierOpen_Action},
      {"FichierImporter", &QRXApplication::_FichierImporter_Action},
      {"FichierExporter", &QRXApplication::_FichierExporter_Action},
      {"ApplePreferences", &QRXApplication::_ApplePreferences_Action},
      {"AdminPreferences", &QRXApplication::_AdminPreferences_Action},
      {"endusersession", &QRXApplication::_endusersession_Action},
      {"changeuserpassword", &QRXApplication::_changeuserpassword_Action},
      {"showuserslogs", &QRXApplication::_showuserslogs_Action},
      {"showrecordlocks", &QRXApplication::_showrecordlocks_Action},
      {"FichierShowWindowVersions", &QRXApplication::_FichierShowWindowVersions_Action},
      {"FichierImprimer", &QRXApplication::_FichierImprimer_Action},
      {"FichierMiseEnPage", &QRXApplication::_FichierMiseEnPage_Action},
  };
  // Through the member pointer, so a subclass's override is the command.
  for (const auto& [name, handler] : handlers)
    MenuCommands::bind(this, QString::fromLatin1(name), [this, handler = handler] { return (this->*handler)(); });
}

// ------------------------------------------------------------------ open

QStringList QRXApplication::tableChoices(bool administrationView, bool withCounts) {
  QStringList names = administrationView ? QRXDatabaseModule::QRXGetListOfAdminTablesNames(0)
                                         : QRXDatabaseModule::QRXGetListOfTablesNames(0);
  if (withCounts)
    for (QString& entry : names) entry = withCount(entry);
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return names;
}

bool QRXApplication::_FichierOpen_Action() {
  if (!QRXDatabaseModule::QRXAreDatabasesOpened()) return true;
  const platform::KeyState& keys = platform::keys();
  // The administration tables are listed to administrators only.
  const bool administrationView = keys.optionDown() && keys.commandDown() && QRXDatabaseModule::QRXIsCurrentUserAdmin();
  const QString choice = chooseOne(kChooseTableToOpen(),
                                   tableChoices(administrationView, administrationView && keys.controlDown()));
  if (choice.isEmpty()) return true;
  const auto [index, table] = tableReference(choice);
  GetWindowListForTableName(index, table, false);
  return true;
}

// ---------------------------------------------------------------- import

bool QRXApplication::_FichierImporter_Action() {
  QStringList names;
  for (const auto& module : mImportModules)
    if (module && module->mCanImportToApplication) names << module->mDisplayName;
  const QString choice = chooseOne(kChooseModelToImport(), names);
  if (choice.isEmpty()) return true;
  // A copy: a module may change the registry while it runs.
  const auto modules = mImportModules;
  for (const auto& module : modules)
    if (module && sameName(module->mDisplayName, choice)) runImportModule(*module);
  return true;
}

void QRXApplication::runImportModule(QRXImportClass& module) {
  platform::FileRequest request;
  if (module.mOpenFileAtImport) {
    const QString types = module.GetAllowedFileTypes();
    if (!types.isEmpty()) request.nameFilters = types.split(QStringLiteral(";;"));
    const QString file = platform::dialogs().openFile(request);
    if (!file.isEmpty()) module.RunImport(file, QString());
  } else if (module.mOpenFolderAtImport) {
    const QString folder = platform::dialogs().chooseFolder(request);
    if (!folder.isEmpty()) module.RunImport(folder, QString());
  } else {
    module.RunImport(QString(), QString());
  }
}

// ---------------------------------------------------------------- export

bool QRXApplication::_FichierExporter_Action() {
  QWidget* front = Utilitaires::FrontWindow(0);
  QStringList names;
  for (const auto& module : mExportModules)
    if (module && module->mCanExportFromApplication) names << module->mDisplayName;
  const QString choice = names.size() == 1 ? names.first() : chooseOne(kChooseModelToExport(), names);
  if (choice.isEmpty()) return true;
  const auto modules = mExportModules;
  for (const auto& module : modules) {
    if (!module || !sameName(module->mDisplayName, choice)) continue;
    module->mParent = front;
    // An application-level export works on no list: a list kept from an
    // earlier export from a list must not lend it its database or clauses.
    module->mCCQRXList = nullptr;
    module->RunExport(QString());
  }
  return true;
}

// ----------------------------------------------------------------- print

bool QRXApplication::_FichierImprimer_Action() {
  qrxprinting::PrintRequest request;
  request.command = qrxprinting::PrintCommand::Application;
  request.chooserMessage = kChooseModelToPrint();
  request.front = Utilitaires::FrontWindow(0);
  request.printerSetup = mPrinterSetup;
  request.printerSetupString = mPrinterSetupString;
  qrxprinting::runPrintModules(mPrintModules, request);
  return true;
}

bool QRXApplication::_FichierMiseEnPage_Action() {
  if (!mPrinterSetup) mPrinterSetup = std::make_shared<QPrinter>();
  if (platform::printing().pageSetup(*mPrinterSetup, nullptr))
    mPrinterSetupString = Utilitaires::pageSetupString(*mPrinterSetup);
  return true;
}

// ----------------------------------------------------------- preferences

// The administrator panels follow the logged-in user's flag wherever users
// are kept; where nobody logs in, "Preferences for Administrators…" lists
// them (and so does Preferences with Control, Option and Command held, a
// chord a window manager may take for itself).
bool QRXApplication::_ApplePreferences_Action() {
  using namespace QRXDatabaseModule;
  // Asked first: the question finds the users-and-groups database.
  const bool hasUsers = QRXHasUsersAndGroups(1);
  const qint64 usersIndex = QRXGetDatabaseUserAndGroupIndex();
  const bool usersInUse = hasUsers && QRXCountRecords(usersIndex, QStringLiteral("__users")) > 0;
  bool administrator = false;
  if (usersInUse) {
    administrator = QRXGetDatabase(usersIndex) && QRXCurrentUserRights.is_admin;
  } else {
    const platform::KeyState& keys = platform::keys();
    administrator = keys.controlDown() && keys.optionDown() && keys.commandDown();
  }
  showPreferences(administrator);
  return true;
}

bool QRXApplication::_AdminPreferences_Action() {
  // Where users log in, the logged-in user's flag decides (Preferences).
  if (QRXDatabaseModule::QRXHasUsersAndGroups(1)) return _ApplePreferences_Action();
  showPreferences(true);
  return true;
}

void QRXApplication::showPreferences(bool administrator) {
  const auto& prepare = framework().preferencesWindow;
  QWidget* window = prepare ? prepare(administrator) : nullptr;
  if (!window) {
    Utilitaires::NotYet(QStringLiteral("QRXPreferencesWindow"));
    return;
  }
  mPreferencesWindow = window;
  AddWindowToWindowMenu(window);
  window->show();
}

// The versions history offers updates to install: administrators only, as
// the enabling pass says.
bool QRXApplication::_FichierShowWindowVersions_Action() {
  if (!HasOnlineUpdate() || !QRXDatabaseModule::QRXIsCurrentUserAdmin()) return true;
  const auto& make = framework().newVersionsWindow;
  if (!make) {
    Utilitaires::NotYet(QStringLiteral("WindowVersions"));
    return true;
  }
  if (QWidget* window = make()) window->show();
  return true;
}
