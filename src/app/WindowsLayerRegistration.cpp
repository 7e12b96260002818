// Fills the framework registry, the Window menu hooks and the record lists'
// replace dialog from the windows layer.
#include "app/WindowsLayerRegistration.h"

#include "app/FrameworkRegistry.h"
#include "appbase/QRXWindowMenu.h"
#include "list/CCQRXList.h"
#include "windows/QRXReplaceWindow.h"
#include "windows/QRXWindowListDefaut.h"
#include "windows/WindowToolbarPreferences.h"

namespace qrxapp {

void registerWindowsLayer() {
  framework().newDefaultListWindow = [](qint64 databaseIndex, const QString& table) -> QWidget* {
    return new QRXWindowListDefaut(databaseIndex, table);
  };
  // The Window menu writes the key the record windows read at opening.
  QRXWindowMenu::setToolbarLocator([](QWidget* window) { return qrxwindows::windowToolbar(window); });
  QRXWindowMenu::setTypeNamer([](QWidget* window) { return qrxwindows::windowTypeName(window); });
  CCQRXList::setReplaceDialogFactory(
      [](const QRXDatabasePtr& database, const QString& table, const QRXSelectionPtr& selection, CCQRXList& list) {
        return std::make_unique<QRXReplaceWindow>(database, table, selection, list);
      });
}

}  // namespace qrxapp
