// "Automatic Report…": opens the report set-up window (see
// QRXPrintAutomaticReport.h).
#include "print/QRXPrintAutomaticReport.h"

#include "list/CCQRXList.h"
#include "print/WindowParamAutomaticReport.h"

void QRXPrintAutomaticReport::DoPrint(const QString& startTable) {
  auto* window = new WindowParamAutomaticReport(mDBIndex, startTable, qobject_cast<CCQRXList*>(mCCQRXList.data()));
  // Not modal and on its own: it lives until the user closes it.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
}
