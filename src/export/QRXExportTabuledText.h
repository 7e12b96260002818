// QRXExportTabuledText, the export module "Export Tabuled Text File…": the
// records of one table to a Tab- or semicolon-separated text file, or
// every table of the database to one Tab-separated file each.
//
// From a record list (mCCQRXList set, a table text given), the user picks
// the columns in the field chooser (the table's fields and those of the
// tables its links reach) and a file and its type in a save dialog (the
// type gives the separator, and the extension of a name typed without
// one); the file receives every record the list holds, in the list's
// order, not only the page it shows. From the application's File > Export (no list, no table text),
// the user picks a folder, which receives one file per user table (every
// table, administration tables included, when an administrator holds
// Control, Command and Option as the command starts), named after the
// table with ".txt", with all its columns and records.
//
// A file is written through QSaveFile and replaces the chosen one only
// once it is whole: a refused or rejected statement alerts and writes
// nothing (an earlier file of that name stays as it was); a file that
// cannot be written or put in place alerts "The records could not be
// exported to …" with the reason. The all-tables export goes on with the
// next table after either.
//
// The statement is built by ExportStatements.h, the lines by
// SeparatedTextWriter.h; the records are read a block at a time
// (QRXDatabase::SQLSelectInBlocks), so the size of a table never weighs on
// memory.
#pragma once

#include "export/ExportFiles.h"
#include "export/ExportStatements.h"
#include "platform/Localization.h"
#include "records/QRXModules.h"

#include <QIODevice>
#include <QString>

class CCQRXList;

class QRXExportTabuledText : public QRXExportClass {
public:
  QRX_TEXT(QRXExportTabuledText, kDisplayName, "Export Tabuled Text File…");
  QRX_TEXT(QRXExportTabuledText, kChoisissezLesColonnesAExporter, "Choose column(s) to be exported:");

  // Sets the display name and offers the module at application level.
  virtual void Constructor();
  // Every table can be exported.
  bool CanExportFromTable(const QString& table) override;
  // A table text exports that table (from mCCQRXList); "" every table.
  void RunExport(const QString& table) override;
  // Writes the header line and the record lines of the table text's
  // columns (entries separated by ",", see ExportStatements.h) to the open
  // device, with the calling list's clauses when mCCQRXList is set; leaves
  // the device open. True when every line was written; false after a
  // refusal or a rejected statement (alerted; nothing written then) or a
  // failed write (the caller, who knows the file, reports it).
  virtual bool ExportOneTableInText(QIODevice& out, const QString& tableText, const QString& columns,
                                    const QString& separator);

protected:
  using Outcome = qrxexport::ExportOutcome;
  Outcome exportTable(QIODevice& out, const QString& tableText, const QString& columns, const QString& separator);
  // The table text's records into the file at path, replacing it only when
  // whole; alerts a write failure. True when the file was put in place.
  bool exportToFile(const QString& path, const QString& tableText, const QString& columns, const QString& separator);
  void exportSingleTable(const QString& tableText);
  void exportAllTables(bool everyTable);

  // The calling record list, none at application level or once closed.
  CCQRXList* callingList() const;
  // The database the export reads: the one the calling list queries (its
  // clauses are written for it), else GetDatabase().
  QRXDatabasePtr exportDatabase();
};
