// QRXPageWindow: the File menu's Print and Page Setup. Print offers the
// application's print modules that print from this page and starts the
// chosen one (every module of that name, letter case ignored) with the
// page's values, through the registry walk every Print shares
// (records/PrintDispatch.h); Page Setup keeps a page setup of the window's
// own, lost when it closes. See QRXPageWindow.h.
#include "windows/QRXPageWindow.h"

#include "platform/Services.h"
#include "records/PrintDispatch.h"
#include "util/PrinterSetup.h"
#include "util/WindowsAndControls.h"

#include <QPrinter>

bool QRXPageWindow::_FichierImprimer_Action() {
  qrxprinting::PrintRequest request;
  request.command = qrxprinting::PrintCommand::PageWindow;
  request.chooserMessage = kChooseModelToPrint();
  request.front = Utilitaires::FrontWindow(0);
  request.tableName = mTableName;
  request.offeringTable = mTableName;
  request.databaseIndex = mDBIndex;
  request.database = mDatabase;
  request.printerSetup = mPrinterSetup;
  request.printerSetupString = mPrinterSetupString;
  request.selection = mSelection;
  request.recordSet = mRecordSet;
  request.rowID = mRowID;
  qrxprinting::runPrintModules(qrxprinting::registeredPrintModules(), request);
  // Not taken: the application's Print runs next.
  return false;
}

bool QRXPageWindow::_FichierMiseEnPage_Action() {
  if (mPrinterSetup == nullptr) mPrinterSetup = std::make_shared<QPrinter>(QPrinter::HighResolution);
  if (platform::printing().pageSetup(*mPrinterSetup, this))
    mPrinterSetupString = Utilitaires::pageSetupString(*mPrinterSetup);
  return true;
}
