// Fills the framework registry with the online update layer's pieces (see
// UpdateLayerRegistration.h).
#include "update/UpdateLayerRegistration.h"

#include "app/FrameworkRegistry.h"
#include "print/PrintControlClasses.h"
#include "update/UpdateCheck.h"
#include "update/WindowListeRevisions.h"
#include "users/UsersControlClasses.h"

namespace qrxupdate {

void registerUpdateLayer() {
  // The update dialog's icon is a "Canvas"; the versions window's bar a
  // "QRXWindowSplitter".
  qrxusers::registerUsersControlClasses();
  qrxprint::registerPrintControlClasses();
  FrameworkRegistry& registry = framework();
  registry.checkForUpdate = [] {
    auto* app = dynamic_cast<QRXApplication*>(SimpleApplication::instance());
    return app ? checkForUpdateAtStartup(*app) : false;
  };
  registry.newVersionsWindow = []() -> QWidget* { return new WindowListeRevisions; };
}

}  // namespace qrxupdate
