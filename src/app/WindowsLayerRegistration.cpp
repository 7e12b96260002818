// Fills the framework registry and the Window menu hooks from the windows layer.
#include "app/WindowsLayerRegistration.h"

#include "app/FrameworkRegistry.h"
#include "appbase/QRXWindowMenu.h"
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
}

}  // namespace qrxapp
