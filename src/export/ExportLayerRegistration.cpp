// Fills the framework registry's export modules from the export layer and
// points the records layer's field chooser service at the dialog.
#include "export/ExportLayerRegistration.h"

#include "app/FrameworkRegistry.h"
#include "export/FileTypesExportText.h"
#include "export/QRXChooseFieldDialog.h"
#include "export/QRXExportTabuledText.h"
#include "records/LinkedFieldMenus.h"

#include <memory>

namespace qrxexport {

void registerExportLayer() {
  FileTypesExportText::_Initialize();
  framework().exportModules[QStringLiteral("QRXExportTabuledText")] = [] {
    auto module = std::make_shared<QRXExportTabuledText>();
    module->Constructor();
    return module;
  };
  registerExportControlClasses();
  QRXDatabaseModule::linkedFieldServices().chooseFields = QRXChooseFieldDialog::chooseLinkedFields;
}

}  // namespace qrxexport
