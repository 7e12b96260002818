// QRXExportRecords, the export module "Export Selected Records…": chosen
// columns of a table's records, and of the tables its links reach, to a
// .qrxrecords record file. Nothing in the system reads these files back;
// their form is kept byte for byte for the programs that do:
//
//     the table text            as given (a list's alias included)
//     0x02
//     table.column 0x01 …       one name per result column, the real table's
//     0x02
//     value 0x01 … 0x02         per record, in the statement's order
//
// No line break, signature or count; no byte-order mark; nothing quoted or
// escaped (a value holding 0x01, 0x02, CR or LF is written as it is). A
// value is the record set's text of it (NULL the empty text; bytes their
// text, so the file stays UTF-8).
//
// From a record list (mCCQRXList set, its table text given) the user picks
// the columns in the field chooser, opened on the real table of the list's
// database, and a file; the statement (ExportStatements.h) joins what the
// columns need to the list's own join and keeps its where and sort clauses,
// so the file holds every record the list holds, in its order. With an
// empty table text (a direct call only: the module is not offered at
// application level), the user picks a folder, which receives one file per
// user table of the database (every table, administration tables included,
// for an administrator holding Control, Command and Option), named
// safeFileName(table) + ".qrxrecords", with all its columns and records and
// no list's clauses.
//
// Files are written whole through QSaveFile (ExportFiles.h): a refused or
// rejected statement alerts and writes nothing, a failed write alerts with
// the path and the reason, and an earlier file stays whole either way; the
// folder export goes on with the next table.
#pragma once

#include "export/ExportFiles.h"
#include "export/ExportStatements.h"
#include "platform/Localization.h"
#include "records/QRXModules.h"

#include <QIODevice>
#include <QString>
#include <optional>

class CCQRXList;

class QRXExportRecords : public QRXExportClass {
public:
  QRX_TEXT(QRXExportRecords, kDisplayName, "Export Selected Records…");
  QRX_TEXT(QRXExportRecords, kChoisissezLesColonnesAExporter, "Choose column(s) to be exported:");
  // The save dialog's one file type.
  QRX_TEXT(QRXExportRecords, kRecordsFileType, "QRX records");

  static constexpr char kFieldEnd = '\x01';
  static constexpr char kItemEnd = '\x02';
  static constexpr char kExtension[] = ".qrxrecords";

  // Sets the display name; never offered at application level.
  virtual void Constructor();
  // Every table can be exported.
  bool CanExportFromTable(const QString& table) override;
  // A table text exports that table from mCCQRXList; "" every table into a
  // folder.
  void RunExport(const QString& table) override;
  // Writes the record file of the table text's columns (entries separated
  // by ",", see ExportStatements.h) to the open device, with the calling
  // list's clauses when mCCQRXList is set. True when it was written whole;
  // false after a refusal or a rejected statement (alerted; nothing
  // written) or a failed write.
  virtual bool ExportOneTableInText(QIODevice& out, const QString& table, const QString& columns);

protected:
  // The record file of the statement, under the title as its first item.
  qrxexport::ExportOutcome exportTable(QIODevice& out, const QString& title, const QString& tableText,
                                       const QString& columns, const std::optional<qrxexport::ListClauses>& clauses);
  void exportFromList(const QString& tableText);
  void exportAllTables(bool everyTable);

  // The calling record list, none at application level or once closed.
  CCQRXList* callingList() const;
  // The calling list's join, where and sort clauses; none without a list.
  std::optional<qrxexport::ListClauses> listClauses() const;
};
