// Fills the framework registry's export modules from the export layer and
// points the records layer's field chooser service at the dialog.
#include "export/ExportLayerRegistration.h"

#include "app/FrameworkRegistry.h"
#include "export/FileTypesExportText.h"
#include "export/QRXChooseFieldDialog.h"
#include "export/QRXExportRecords.h"
#include "export/QRXExportTabuledText.h"
#include "export/QRXExportTabuledTextColonnesListe.h"
#include "records/LinkedFieldMenus.h"

#include <memory>

namespace qrxexport {

namespace {

// A factory of a built-in module: a new object, built by its Constructor.
template <class Module>
std::function<QRXExportClassPtr()> builtIn() {
  return [] {
    auto module = std::make_shared<Module>();
    module->Constructor();
    return module;
  };
}

}  // namespace

void registerExportLayer() {
  FileTypesExportText::_Initialize();
  framework().exportModules[QStringLiteral("QRXExportTabuledText")] = builtIn<QRXExportTabuledText>();
  framework().exportModules[QStringLiteral("QRXExportRecords")] = builtIn<QRXExportRecords>();
  framework().exportModules[QStringLiteral("QRXExportTabuledTextColonnesListe")] =
      builtIn<QRXExportTabuledTextColonnesListe>();
  registerExportControlClasses();
  QRXDatabaseModule::linkedFieldServices().chooseFields = QRXChooseFieldDialog::chooseLinkedFields;
}

}  // namespace qrxexport
