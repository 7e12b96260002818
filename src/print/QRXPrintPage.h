// QRXPrintPage: the built-in print module "Print window…", which prints
// the image of the front window of the Print command on one page. It is
// offered by the page windows of every table, never by lists or by the
// application's Print.
#pragma once

#include "platform/Localization.h"
#include "records/QRXModules.h"

class QImage;
class QPainter;
class QSizeF;

class QRXPrintPage : public QRXPrintClass {
public:
  QRX_TEXT(QRXPrintPage, kPrintPageWindow, "Print window\u2026");

  bool CanPrintFromApplication() override { return false; }
  QString DisplayName() override { return kPrintPageWindow(); }
  bool CanPrintFromTable(const QString&) override { return true; }
  // Asks for a printer on a copy of the caller's setup (its layout and
  // printer), so the caller's own setup object never changes, and prints
  // mParent's image there; a cancelled dialog or no window prints nothing.
  void DoPrint(const QString& startTable) override;
  bool CanPrintFromPageWindow(const QString&) override { return true; }

  // The window's picture: its full width and height, 32 bits deep.
  static QImage windowPicture(QWidget& window);
  // Draws the picture at (0, 0) across the page's width with its ratio
  // kept, cut at the page's bottom: g draws in the page's units, page is
  // the printable size in those units.
  static void drawPicture(QPainter& g, const QImage& picture, const QSizeF& page);
};
