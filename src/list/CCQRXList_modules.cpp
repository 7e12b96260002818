// CCQRXList: File > Print, Import and Export from a list. Each walks the
// application's registry of its kind (pageWindowServices()), offers the
// modules that accept the list's bare table, runs a lone one at once and
// otherwise lets the user choose (the chooser opens even when nothing is
// offered), then prepares and runs every module of the chosen name, letter
// case ignored, in registry order.
//
// The modules are shared by every caller, so the list sets only the fields
// its command gives and leaves the others as the last caller left them.
// The modules hold the list through a QPointer: once it closes they read
// none. Print goes through the walk every Print command shares
// (records/PrintDispatch.h).
#include "db/ReadOnlyTables.h"
#include "list/CCQRXList.h"

#include "appbase/Alerts.h"
#include "db/structure/SchemaSupport.h"
#include "records/PageWindowFunctions.h"
#include "records/PrintDispatch.h"
#include "util/WindowsAndControls.h"

using namespace QRXDatabaseModule;

namespace {

// The chosen name: the only one offered, else the user's choice ("" on
// Cancel, and with nothing to choose from).
QString chooseModule(const QStringList& names, const QString& message) {
  if (names.size() == 1) return names.first();
  return Utilitaires::SelectFromList(message, QString(), names, false, false);
}

using qrxschema::sameName;

template <typename Module>
std::vector<std::shared_ptr<Module>> modulesOf(const std::function<std::vector<std::shared_ptr<Module>>()>& registry) {
  return registry ? registry() : std::vector<std::shared_ptr<Module>>();
}

// Offers the modules the test accepts (by mDisplayName) and runs every
// module of the chosen name; false when nothing was chosen. The walk keeps
// its own copy of the registry, since a module may change it while it
// runs, and stops once the list is gone.
template <typename Module, typename Accepts, typename Run>
bool offerAndRun(const QPointer<CCQRXList>& list, const std::vector<std::shared_ptr<Module>>& modules,
                 const QString& message, Accepts accepts, Run run) {
  QStringList names;
  for (const auto& module : modules)
    if (module && accepts(*module)) names << module->mDisplayName;
  const QString choice = chooseModule(names, message);
  if (choice.isEmpty()) return false;
  for (const auto& module : modules) {
    if (!list) break;
    if (module && sameName(module->mDisplayName, choice)) run(*module);
  }
  return true;
}

}  // namespace

bool CCQRXList::DoFilePrint() {
  // Its page window prints instead.
  if (IsIncludedList()) return false;
  qrxprinting::PrintRequest request;
  request.command = qrxprinting::PrintCommand::List;
  request.chooserMessage = kChooseModelToPrint();
  request.front = Utilitaires::FrontWindow(0);
  request.tableName = mTableName;
  request.offeringTable = mRealTableName();
  request.list = this;
  request.databaseIndex = mListDatabaseIndex;
  request.database = mDatabase;
  qrxprinting::runPrintModules(qrxprinting::registeredPrintModules(), request);
  return true;
}

void CCQRXList::DoFileImport() {
  if (IsIncludedList()) return;
  const QPointer<CCQRXList> self(this);
  const QString table = mRealTableName();
  if (!ReadOnlyTables::isWritable(mDatabase.get(), table)) return;
  offerAndRun(
      self, modulesOf(pageWindowServices().importModules), kChooseModelToImport(),
      [&table](QRXImportClass& module) { return module.CanImportToTable(table); },
      [&self, &table](QRXImportClass& module) {
        if (module.mOpenFileAtImport) {
          const QString file = platform::dialogs().openFile(platform::FileRequest{});
          if (file.isEmpty() || !self) return;
          module.mCCQRXList = self.data();
          module.RunImport(file, table);
        } else if (module.mOpenFolderAtImport) {
          // A folder import chooses its tables itself: no table, and the
          // list is not handed over.
          const QString folder = platform::dialogs().chooseFolder(platform::FileRequest{});
          if (!folder.isEmpty()) module.RunImport(folder, QString());
        } else {
          module.RunImport(QString(), QString());
        }
      });
  // Also after a cancel: the list shows what any import wrote.
  if (self) RedrawListbox(true, false);
}

// Included lists export too.
void CCQRXList::DoFileExport() {
  const QPointer<CCQRXList> self(this);
  const QString table = mRealTableName();
  offerAndRun(
      self, modulesOf(pageWindowServices().exportModules), kChooseModelToExport(),
      [&table](QRXExportClass& module) { return module.CanExportFromTable(table); },
      [this](QRXExportClass& module) {
        module.mCCQRXList = this;
        module.RunExport(mTableName);
      });
}
