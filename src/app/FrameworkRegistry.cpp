// The framework's named factories, filled by the upper layers' registration
// calls from the process entry.
#include "app/FrameworkRegistry.h"

QWidget* FrameworkRegistry::newPanel(const QString& className) const {
  const auto make = panels.value(className);
  return make ? make() : nullptr;
}

QRXExportClassPtr FrameworkRegistry::newExportModule(const QString& className) const {
  const auto make = exportModules.value(className);
  return make ? make() : nullptr;
}

QRXPrintClassPtr FrameworkRegistry::newPrintModule(const QString& className) const {
  const auto make = printModules.value(className);
  return make ? make() : nullptr;
}

FrameworkRegistry& framework() {
  static FrameworkRegistry registry;
  return registry;
}
