// Fills the framework registry and the designed windows' class registry
// from the fields layer.
#include "app/FieldsLayerRegistration.h"

#include "app/FrameworkRegistry.h"
#include "fields/FieldControlClasses.h"
#include "fields/QRXWindowPageDefaut.h"
#include "windows/ControlClasses.h"

namespace qrxapp {

void registerFieldsLayer() {
  framework().newDefaultPageWindow = [](const QRXDatabasePtr& database, const QString& table,
                                        qint64 rowID) -> QRXPageWindowInterface* {
    return qrxfields::newDefaultPageWindow(database, table, rowID);
  };
  qrxwindows::registerControlClasses(qrxfields::fieldControlClasses());
}

}  // namespace qrxapp
