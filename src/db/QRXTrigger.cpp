// Construction of a trigger of the schema model.
#include "db/QRXTrigger.h"

#include "db/structure/SchemaSupport.h"

QRXTrigger::QRXTrigger(const std::shared_ptr<QRXTable>& table, const QString& name, const QString& definition) {
  if (!table) {
    qrxschema::alert(kParentIsNil());
    return;
  }
  Parent = table;
  triggerName = name;
  SQLDefinitionString = definition;
}
