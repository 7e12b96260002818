// Fills the framework registry and the designed windows' class registry
// from the import layer.
#include "import/ImportLayerRegistration.h"

#include "app/FrameworkRegistry.h"
#include "import/ImportControlClasses.h"
#include "import/QRXImportTabuledText.h"

namespace qrximport {

void registerImportLayer() {
  framework().newTabuledTextImport = [](bool createFieldsFromHeader, bool toApplication) -> QRXImportClassPtr {
    auto module = std::make_shared<QRXImportTabuledText>();
    module->Constructor(createFieldsFromHeader, toApplication);
    return module;
  };
  registerImportControlClasses();
}

}  // namespace qrximport
