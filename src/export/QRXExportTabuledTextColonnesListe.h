// QRXExportTabuledTextColonnesListe, the export module "Export List's
// Columns to Tabuled Text File…": what a record list shows, as Tab- or
// semicolon-separated text. The heading line holds the headings of the
// list's grid as it shows them; then one line per record of the list's
// query (every record it holds, in its order, not only the page on screen;
// an included list's father's records only), each field the text the list
// displays in that column (its FormatLine), with "true" and "false" in any
// case written as the framework's Yes and No texts; SeparatedTextWriter
// quotes a text that needs it in a semicolon file and blanks line ends in
// a Tab file.
//
// It is offered from a record list only: the list's Export command sets
// mCCQRXList and passes its table text. A table text without a list is a
// programming error (NilObjectError); an empty one does nothing.
//
// The file is written through QSaveFile (ExportFiles.h): a statement the
// database rejects shows its error and writes nothing, a failed write
// alerts with the path and the reason, and an earlier file of the name
// stays whole either way. Records are read a block at a time, so the row
// number FormatLine receives goes on from block to block.
#pragma once

#include "export/ExportFiles.h"
#include "platform/Localization.h"
#include "records/QRXModules.h"

#include <QIODevice>
#include <QString>

class CCQRXList;

class QRXExportTabuledTextColonnesListe : public QRXExportClass {
public:
  QRX_TEXT(QRXExportTabuledTextColonnesListe, kDisplayName, "Export List's Columns to Tabuled Text File…");
  QRX_TEXT(QRXExportTabuledTextColonnesListe, kExportColonnes, "Export Columns ");

  // Sets the display name; never offered at application level.
  virtual void Constructor();
  // Every table can be exported.
  bool CanExportFromTable(const QString& table) override;
  // Asks for the file (the three text types; the default name from the
  // table text's first word and the clock) and writes it with the list's
  // mColumnFields; the type chosen gives the separator, and the extension
  // of a name typed without one.
  void RunExport(const QString& table) override;
  // Writes the heading line and the record lines of "select " + the column
  // fields + " from " + the table text with the list's join, where and sort
  // clauses to the open device; the column names play no part (the grid's
  // headings are written). True when every line was written; false after a
  // rejected statement (alerted, nothing written) or a failed write.
  virtual bool ExportOneTableInText(QIODevice& out, const QString& table, const QString& columnFields,
                                    const QString& columnNames, const QString& separator);

protected:
  // The calling list; NilObjectError when there is none (or it closed).
  CCQRXList& callingList() const;
  qrxexport::ExportOutcome exportList(QIODevice& out, const QString& table, const QString& columnFields,
                                      const QString& separator);
};
