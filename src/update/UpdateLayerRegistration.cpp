// Fills the framework registry with the online update layer's pieces (see
// UpdateLayerRegistration.h).
#include "update/UpdateLayerRegistration.h"

#include "users/UsersControlClasses.h"

namespace qrxupdate {

void registerUpdateLayer() {
  // The update dialog's icon is a "Canvas".
  qrxusers::registerUsersControlClasses();
}

}  // namespace qrxupdate
