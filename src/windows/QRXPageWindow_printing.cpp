// QRXPageWindow: the File menu's Print and Page Setup. Print offers the
// application's print modules that print from this page and starts the
// chosen one (every module of that name) with the page's values; Page Setup
// keeps a page setup of the window's own, lost when it closes. See
// QRXPageWindow.h.
#include "windows/QRXPageWindow.h"

#include "appbase/Alerts.h"
#include "grid/CommonListBox.h"
#include "platform/Services.h"
#include "util/WindowsAndControls.h"

#include <QPrinter>

namespace {

std::vector<QRXPrintClassPtr> printModules() {
  const auto& modules = QRXDatabaseModule::pageWindowServices().printModules;
  return modules ? modules() : std::vector<QRXPrintClassPtr>();
}

bool offeredOnPage(QRXPrintClass& module, const QString& table) {
  if (module.CanPrintFromApplication()) return true;
  return module.CanPrintFromTable(table) && module.CanPrintFromPageWindow(table);
}

}  // namespace

bool QRXPageWindow::_FichierImprimer_Action() {
  QWidget* front = Utilitaires::FrontWindow(0);
  const std::vector<QRXPrintClassPtr> modules = printModules();
  QStringList offered;
  for (const QRXPrintClassPtr& module : modules)
    if (module && offeredOnPage(*module, mTableName)) offered << module->DisplayName();
  if (offered.isEmpty()) return false;
  const QString choice = offered.size() == 1
                             ? offered.first()
                             : Utilitaires::SelectFromList(kChooseModelToPrint(), QString(), offered, false, false);
  if (choice.isEmpty()) return false;
  // Every module of that name prints, as the choice cannot tell them apart.
  for (const QRXPrintClassPtr& module : modules) {
    if (!module || module->DisplayName() != choice) continue;
    module->mCCQRXList = nullptr;
    module->mStartTable = mTableName;
    module->mRecordSet = mRecordSet;
    module->mRowID = mRowID;
    module->mSelection = mSelection;
    module->mParent = front;
    module->mDBIndex = mDBIndex;
    module->mDatabase = mDatabase;
    module->mPrinterSetup = mPrinterSetup;
    module->mPrinterSetupString = mPrinterSetupString;
    module->DoPrint(mTableName);
  }
  // Not taken: the application's Print runs next.
  return false;
}

bool QRXPageWindow::_FichierMiseEnPage_Action() {
  if (mPrinterSetup == nullptr) mPrinterSetup = std::make_shared<QPrinter>(QPrinter::HighResolution);
  if (platform::printing().pageSetup(*mPrinterSetup, this))
    mPrinterSetupString = CommonListBox::pageSetupString(*mPrinterSetup);
  return true;
}
