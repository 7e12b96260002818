// QRXPrintAutomaticReport: the built-in print module "Automatic Report…".
// A record list's Print offers it (no page window, not the application);
// running it opens a new automatic report set-up window over the list and
// returns at once. The report itself is printed from that window.
#pragma once

#include "platform/Localization.h"
#include "records/QRXModules.h"

class QRXPrintAutomaticReport : public QRXPrintClass {
public:
  QRX_TEXT(QRXPrintAutomaticReport, kAutomaticReportDisplayName, "Automatic Report\u2026");

  bool CanPrintFromApplication() override { return false; }
  QString DisplayName() override { return kAutomaticReportDisplayName(); }
  bool CanPrintFromTable(const QString&) override { return true; }
  // Opens a further WindowParamAutomaticReport for the start table, over
  // mCCQRXList (when it is a record list) and mDBIndex; windows opened
  // earlier stay open. Nothing is printed here.
  void DoPrint(const QString& startTable) override;
};
