// The text form of a printer set-up (see PrinterSetup.h).
#include "util/PrinterSetup.h"

#include <QPageLayout>
#include <QPrinter>

namespace Utilitaires {

QString pageSetupString(const QPrinter& printer) {
  const QPageLayout layout = printer.pageLayout();
  const QMarginsF m = layout.margins(QPageLayout::Point);
  // The first arg call fills %1 to %3 together; each later one fills the lowest marker left, so
  // the margins must stay in the order left, top, right, bottom.
  return QStringLiteral("printer=%1;paper=%2;orientation=%3;margins=%4,%5,%6,%7")
      .arg(printer.printerName(), layout.pageSize().key(),
           layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"))
      .arg(m.left())
      .arg(m.top())
      .arg(m.right())
      .arg(m.bottom());
}

}  // namespace Utilitaires
