// The table export to separated text: the single-table export from a
// record list, the all-tables export from the application's File menu, and
// the writing of one table's records into one file.
#include "export/QRXExportTabuledText.h"

#include "appbase/Alerts.h"
#include "export/ExportFiles.h"
#include "export/FileTypesExportText.h"
#include "export/SeparatedTextWriter.h"
#include "list/CCQRXList.h"
#include "list/ListNaming.h"
#include "platform/Services.h"
#include "records/LinkedFieldMenus.h"
#include "records/QRXDatabaseModule.h"
#include "records/SQLText.h"
#include "records/Session.h"
#include "util/Dates.h"

// Both ways in, RunExport and ExportOneTableInText, end in exportTable, which composes one
// statement and streams its rows through a SeparatedTextWriter to an open device. RunExport gets
// there through exportToFile, which supplies the file, while ExportOneTableInText takes the
// caller's device. The calling list is looked up anew at each use and decides which database is
// read and whether clauses are added.
void QRXExportTabuledText::Constructor() {
  mDisplayName = kDisplayName();
  mCanExportFromApplication = true;
}

bool QRXExportTabuledText::CanExportFromTable(const QString&) { return true; }

void QRXExportTabuledText::RunExport(const QString& table) {
  // The keys are read once, as the command starts, before any dialog; they
  // widen the all-tables export for an administrator only.
  const bool widen = qrxexport::widenKeysHeld();
  if (!table.isEmpty()) {
    exportSingleTable(table);
    return;
  }
  exportAllTables(widen && QRXDatabaseModule::QRXIsCurrentUserAdmin());
}

// The cast gives null for an absent list and for an object of another class alike, so callers have
// one case to test.
CCQRXList* QRXExportTabuledText::callingList() const { return dynamic_cast<CCQRXList*>(mCCQRXList.data()); }

QRXDatabasePtr QRXExportTabuledText::exportDatabase() {
  CCQRXList* list = callingList();
  if (list != nullptr && list->mDatabase != nullptr) return list->mDatabase;
  return GetDatabase();
}

void QRXExportTabuledText::exportSingleTable(const QString& tableText) {
  // Only the first word names the table: "Orders o" gives Orders for the chooser and the file
  // name. The full text still goes to the statement, where the list's clauses may use the alias.
  const QString table = ListNaming::modelName(ListNaming::word(tableText.trimmed(), 1));
  // The chooser shows the fields of the database the export reads.
  qint64 index = QRXDatabaseModule::QRXGetDBIndex(exportDatabase());
  if (index < 1) index = GetDatabaseIndex();
  const QString chosen = QRXDatabaseModule::QRXChooseLinkedFields(index, kChoisissezLesColonnesAExporter(), table,
                                                                  false);
  if (chosen.isEmpty()) return;
  // Looked up again after the chooser rather than kept from before it, so a list closed meanwhile
  // no longer counts.
  const QRXDatabasePtr database = exportDatabase();
  const QString columns = qrxexport::columnsFromChosenFields(
      chosen, database != nullptr ? database->Engine() : QRXDatabaseModule::dbSQLite);

  platform::FileRequest request;
  request.parent = mCCQRXList ? mCCQRXList->window() : nullptr;
  request.suggestedName = QStringLiteral("Export ") + table + QLatin1Char(' ') + Utilitaires::DateTimeForFileName();
  const FileTypesExportText::ExportTarget target = FileTypesExportText::ChooseExportFile(request);
  if (target.path.isEmpty()) return;
  exportToFile(target.path, tableText, columns, target.separator);
}

void QRXExportTabuledText::exportAllTables(bool everyTable) {
  qrxexport::exportTablesToFolder(mParent, GetDatabaseIndex(), exportDatabase(), everyTable, QStringLiteral(".txt"),
                                  [this](const QString& path, const QString&, const QString& tableText) {
                                    // No dialog asks for columns or a file type here, so both are
                                    // fixed.
                                    exportToFile(path, tableText, QStringLiteral("*"), QStringLiteral("\t"));
                                  });
}

bool QRXExportTabuledText::exportToFile(const QString& path, const QString& tableText, const QString& columns,
                                        const QString& separator) {
  // The callback returns the Outcome, not a bool, so that a refusal can be told from a failed
  // write.
  return qrxexport::writeExportFile(path,
                                    [&](QIODevice& file) { return exportTable(file, tableText, columns, separator); });
}

bool QRXExportTabuledText::ExportOneTableInText(QIODevice& out, const QString& tableText, const QString& columns,
                                                const QString& separator) {
  return exportTable(out, tableText, columns, separator) == Outcome::Written;
}

QRXExportTabuledText::Outcome QRXExportTabuledText::exportTable(QIODevice& out, const QString& tableText,
                                                                const QString& columns, const QString& separator) {
  // A blank table text is refused without an alert, unlike a refused statement below.
  if (tableText.trimmed().isEmpty()) return Outcome::Refused;
  const QRXDatabasePtr database = exportDatabase();
  // Stays unset without a list, which differs from a list whose three clauses are empty.
  std::optional<qrxexport::ListClauses> clauses;
  if (CCQRXList* list = callingList())
    clauses = qrxexport::ListClauses{list->SQLBuildJoinClause(), list->SQLBuildWhereClause(),
                                     list->SQLBuildSortClause(false)};
  const qrxexport::ExportStatement statement = qrxexport::composeExportStatement(database, tableText, columns, clauses);
  if (!statement.ok()) {
    Utilitaires::Alerte(statement.refusal, statement.explanation, false);
    return Outcome::Refused;
  }

  // One writer serves all blocks, because its buffer and its record of a failed write must outlast
  // each callback.
  qrxexport::SeparatedTextWriter writer(out, separator, platform::desktop().locale());
  // The header waits for the first block: a statement the database rejects
  // leaves the device as it found it.
  return qrxexport::streamRows(*database, statement.sql, [&](RecordSet& block, bool first) {
    // Headers Name and City with ";" give "Name;City;" and a CR. If that write fails, no record is
    // attempted.
    if (first && !writer.writeHeader(statement.headers)) return false;
    return writer.writeRecords(block);
  });
}
