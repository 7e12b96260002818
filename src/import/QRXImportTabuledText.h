// QRXImportTabuledText: the framework's built-in import module. It imports
// a separated-text file into the table of the record list whose Import
// command ran it, by opening an import window (WindowImportTabuledText) on
// the file; the rest of the import happens in that window.
//
// It is offered for every table and never by the application's
// File > Import: it needs the calling list (mCCQRXList), which only a
// list's Import command with a file sets. The application object makes it
// at start-up through framework().newTabuledTextImport, which
// qrximport::registerImportLayer() fills.
#pragma once

#include "platform/Localization.h"
#include "records/QRXModules.h"

class QRXImportTabuledText : public QRXImportClass {
public:
  QRX_TEXT(QRXImportTabuledText, kDisplayName, "Import Tabuled Text File\u2026");

  // The display name, and whether File > Import offers the module (the
  // second argument). The first, the application's wish for the window's
  // "Create Dest. from First Line" button, is not read: that button's
  // action is not built, so the button stays hidden.
  virtual void Constructor(bool showCreateFieldsFromHeader, bool canImportToApplication);

  bool CanImportToTable(const QString& table) override;
  // Opens an import window on the file for the table, with the calling
  // list's database, and shows it once the file is explored. Without a
  // file or a calling list it opens nothing.
  void RunImport(const QString& path, const QString& table) override;

private:
  bool mShowCreateFieldFromHeader = false;
};
