// Fills the framework registry from the fields layer.
#include "app/FieldsLayerRegistration.h"

#include "app/FrameworkRegistry.h"
#include "fields/QRXWindowPageDefaut.h"

namespace qrxapp {

void registerFieldsLayer() {
  framework().newDefaultPageWindow = [](const QRXDatabasePtr& database, const QString& table,
                                        qint64 rowID) -> QRXPageWindowInterface* {
    return qrxfields::newDefaultPageWindow(database, table, rowID);
  };
}

}  // namespace qrxapp
