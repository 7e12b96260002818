// The walk of the print-module registry behind every Print command (see
// PrintDispatch.h).
#include "records/PrintDispatch.h"

#include "appbase/Alerts.h"
#include "records/PageWindowFunctions.h"
#include "records/QRXDatabaseModule.h"

namespace qrxprinting {

namespace {

// Whether the command asks the user when the names are these.
bool asks(PrintCommand command, const QStringList& names) {
  switch (command) {
    case PrintCommand::Application: return !names.isEmpty();
    case PrintCommand::List: return names.size() != 1;
    case PrintCommand::PageWindow: return names.size() > 1;
  }
  return false;
}

// The rows of the filling table: each command overwrites its own
// properties only.
void fill(QRXPrintClass& module, const PrintRequest& request) {
  module.mParent = request.front;
  switch (request.command) {
    case PrintCommand::Application:
      module.mCCQRXList = nullptr;
      module.mStartTable.clear();
      module.mDBIndex = 0;
      module.mPrinterSetup = request.printerSetup;
      module.mPrinterSetupString = request.printerSetupString;
      module.mSelection.reset();
      module.mRecordSet.reset();
      module.mRowID = -1;
      module.mDatabase = QRXDatabaseModule::QRXGetDatabase(1);
      break;
    case PrintCommand::List:
      module.mCCQRXList = request.list;
      module.mStartTable = request.tableName;
      module.mDBIndex = request.databaseIndex;
      module.mDatabase = request.database;
      break;
    case PrintCommand::PageWindow:
      module.mCCQRXList = nullptr;
      module.mStartTable = request.tableName;
      module.mDBIndex = request.databaseIndex;
      module.mPrinterSetup = request.printerSetup;
      module.mPrinterSetupString = request.printerSetupString;
      module.mSelection = request.selection;
      module.mRecordSet = request.recordSet;
      module.mRowID = request.rowID;
      module.mDatabase = request.database;
      break;
  }
}

}  // namespace

std::vector<QRXPrintClassPtr> registeredPrintModules() {
  const auto& modules = QRXDatabaseModule::pageWindowServices().printModules;
  return modules ? modules() : std::vector<QRXPrintClassPtr>();
}

bool isOffered(QRXPrintClass& module, PrintCommand command, const QString& offeringTable) {
  if (module.CanPrintFromApplication()) return true;
  if (command == PrintCommand::Application) return false;
  // The page-window question is asked only of a module that prints the table.
  if (!module.CanPrintFromTable(offeringTable)) return false;
  return module.CanPrintFromPageWindow(offeringTable) == (command == PrintCommand::PageWindow);
}

QStringList offeredNames(const std::vector<QRXPrintClassPtr>& registry, PrintCommand command,
                         const QString& offeringTable) {
  QStringList names;
  for (const QRXPrintClassPtr& module : registry)
    if (module && isOffered(*module, command, offeringTable)) names << module->DisplayName();
  return names;
}

int runPrintModules(const std::vector<QRXPrintClassPtr>& registry, const PrintRequest& request) {
  // A module may change the registry while it runs: the walk keeps its own copy.
  const std::vector<QRXPrintClassPtr> modules = registry;
  const QStringList names = offeredNames(modules, request.command, request.offeringTable);
  QString choice;
  if (asks(request.command, names))
    choice = Utilitaires::SelectFromList(request.chooserMessage, QString(), names, false, false);
  else if (names.size() == 1)
    choice = names.first();
  if (choice.isEmpty()) return 0;
  int ran = 0;
  for (const QRXPrintClassPtr& module : modules) {
    if (!module || module->DisplayName().compare(choice, Qt::CaseInsensitive) != 0) continue;
    fill(*module, request);
    module->DoPrint(request.tableName);
    ++ran;
  }
  return ran;
}

}  // namespace qrxprinting
