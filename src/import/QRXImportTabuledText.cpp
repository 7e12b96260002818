// The built-in import module (see QRXImportTabuledText.h).
#include "import/QRXImportTabuledText.h"

#include "db/QRXDatabase.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"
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
  window->mDatabase = list->mDatabase ? list->mDatabase : list->GetDatabase();
  // A list names its table as SQL writes it ("\"Order Lines\""): the window
  // shows, and the run compares, the name as the schema model spells it.
  QString destination = qrxschema::unquoteIdentifier(table);
  if (window->mDatabase)
    if (const std::shared_ptr<QRXTable> known = window->mDatabase->GetTable(destination))
      destination = known->TableName;
  window->setWindowTitle(window->windowTitle() + destination);
  window->mDestinationTable = destination;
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
