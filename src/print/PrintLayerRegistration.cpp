// Fills the framework registry's print modules and the designed windows'
// class registry from the print layer.
#include "print/PrintLayerRegistration.h"

#include "app/FrameworkRegistry.h"
#include "print/PrintControlClasses.h"
#include "print/QRXPrintAutomaticReport.h"
#include "print/QRXPrintPage.h"

namespace qrxprint {

void registerPrintLayer() {
  framework().printModules.insert(QStringLiteral("QRXPrintAutomaticReport"),
                                  [] { return std::make_shared<QRXPrintAutomaticReport>(); });
  framework().printModules.insert(QStringLiteral("QRXPrintPage"), [] { return std::make_shared<QRXPrintPage>(); });
  registerPrintControlClasses();
}

}  // namespace qrxprint
