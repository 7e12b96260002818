// Fills the framework registry's export modules from the export layer.
#include "export/ExportLayerRegistration.h"

#include "app/FrameworkRegistry.h"
#include "export/FileTypesExportText.h"
#include "export/QRXExportTabuledText.h"

#include <memory>

namespace qrxexport {

void registerExportLayer() {
  FileTypesExportText::_Initialize();
  framework().exportModules[QStringLiteral("QRXExportTabuledText")] = [] {
    auto module = std::make_shared<QRXExportTabuledText>();
    module->Constructor();
    return module;
  };
}

}  // namespace qrxexport
