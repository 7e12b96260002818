// The built-in import module (see QRXImportTabuledText.h).
#include "import/QRXImportTabuledText.h"

#include "import/WindowImportTabuledText.h"
#include "list/CCQRXList.h"

void QRXImportTabuledText::Constructor(bool, bool canImportToApplication) {
  mDisplayName = kDisplayName();
  mCanImportToApplication = canImportToApplication;
}

bool QRXImportTabuledText::CanImportToTable(const QString&) { return true; }

void QRXImportTabuledText::RunImport(const QString& path, const QString& table) {
  // Only a list's Import command with a file runs this module; any other
  // call has nothing to import into.
  auto* list = qobject_cast<CCQRXList*>(mCCQRXList.data());
  if (!list || path.isEmpty()) return;
  auto* window = new WindowImportTabuledText;
  window->Constructor(mShowCreateFieldFromHeader);
  window->setWindowTitle(window->windowTitle() + table);
  window->mDatabase = list->mDatabase ? list->mDatabase : list->GetDatabase();
  window->mDestinationTable = table;
  window->mParent = list;
  window->inputFile = path;
  window->SearchInputEncodings();
  if (!window->InputFileToSourceDB()) {
    delete window;
    return;
  }
  window->show();
  window->raise();
  window->activateWindow();
}
