// The one walk of the print-module registry behind every Print command: the
// application's File > Print, a record list's Print and a record page
// window's File > Print. Each command describes itself (PrintCommand) and
// what it hands over; runPrintModules asks every module in registry order
// whether the command offers it, lets the user choose among the offered
// display names, then fills and runs every module whose DisplayName equals
// the choice, letter case ignored (two modules of one name both run).
//
//   offered when          application   CanPrintFromApplication
//                         list          … or CanPrintFromTable(t) and not CanPrintFromPageWindow(t)
//                         page window   … or CanPrintFromTable(t) and CanPrintFromPageWindow(t)
//   choice                application   always asks, even for one name; none offered: nothing
//                         list          one name runs at once; otherwise asks (also with none)
//                         page window   one name runs at once; several ask; none: nothing
//
// A command fills only its own properties (PrintRequest says which); the
// others keep what an earlier run left in the module. mPrinterGraphics is
// never filled.
#pragma once

#include "records/QRXModules.h"

#include <QPointer>
#include <QString>
#include <vector>

namespace qrxprinting {

enum class PrintCommand { Application, List, PageWindow };

struct PrintRequest {
  PrintCommand command = PrintCommand::Application;
  QString chooserMessage;    // the caller's "Choose Print Model…"
  QWidget* front = nullptr;  // the front window: every module's mParent
  // List and page window: the table as the caller names it (mStartTable
  // and DoPrint's argument) and the table the modules are asked about (a
  // list's real table; a page window's own table).
  QString tableName;
  QString offeringTable;
  // List: the list itself. List and page window: the database.
  QPointer<QWidget> list;
  qint64 databaseIndex = 1;
  QRXDatabasePtr database;
  // Application and page window: the caller's printer setup.
  std::shared_ptr<QPrinter> printerSetup;
  QString printerSetupString;
  // Page window only.
  std::shared_ptr<QRXSelection> selection;
  RecordSetPtr recordSet;
  qint64 rowID = 0;
};

// The registry the lists and page windows see (pageWindowServices()); empty
// when no application installed it.
std::vector<QRXPrintClassPtr> registeredPrintModules();

// Whether the command offers the module for the request's offering table.
bool isOffered(QRXPrintClass& module, PrintCommand command, const QString& offeringTable);
// The display names the command offers, in registry order.
QStringList offeredNames(const std::vector<QRXPrintClassPtr>& registry, PrintCommand command,
                         const QString& offeringTable);

// Offers, chooses, fills and runs (see above). Answers how many modules ran:
// 0 when none was offered or the choice was cancelled.
int runPrintModules(const std::vector<QRXPrintClassPtr>& registry, const PrintRequest& request);

}  // namespace qrxprinting
