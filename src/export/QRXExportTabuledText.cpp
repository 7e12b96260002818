// The table export to separated text: the single-table export from a
// record list, the all-tables export from the application's File menu, and
// the writing of one table's records into one file.
#include "export/QRXExportTabuledText.h"

#include "appbase/Alerts.h"
#include "appbase/WaitCursor.h"
#include "db/QRXTable.h"
#include "export/FileTypesExportText.h"
#include "export/SeparatedTextWriter.h"
#include "list/CCQRXList.h"
#include "list/ListNaming.h"
#include "platform/PrivateTemp.h"
#include "platform/Services.h"
#include "records/LinkedFieldMenus.h"
#include "records/QRXDatabaseModule.h"
#include "records/SQLText.h"
#include "records/Session.h"
#include "util/Dates.h"
#include "util/WindowsAndControls.h"

#include <QDir>
#include <QSaveFile>

namespace {

// Control, Command and Option all held, read in that order, each only
// while the ones before it are held.
bool widenKeysHeld() {
  return Utilitaires::ControlKeyIsDown() && Utilitaires::CommandKeyIsDown() && Utilitaires::OptionKeyIsDown();
}

}  // namespace

void QRXExportTabuledText::Constructor() {
  mDisplayName = kDisplayName();
  mCanExportFromApplication = true;
}

bool QRXExportTabuledText::CanExportFromTable(const QString&) { return true; }

void QRXExportTabuledText::RunExport(const QString& table) {
  // The keys are read once, as the command starts, before any dialog; they
  // widen the all-tables export for an administrator only.
  const bool widen = widenKeysHeld();
  if (!table.isEmpty()) {
    exportSingleTable(table);
    return;
  }
  exportAllTables(widen && QRXDatabaseModule::QRXIsCurrentUserAdmin());
}

CCQRXList* QRXExportTabuledText::callingList() const { return dynamic_cast<CCQRXList*>(mCCQRXList.data()); }

QRXDatabasePtr QRXExportTabuledText::exportDatabase() {
  CCQRXList* list = callingList();
  if (list != nullptr && list->mDatabase != nullptr) return list->mDatabase;
  return GetDatabase();
}

void QRXExportTabuledText::exportSingleTable(const QString& tableText) {
  const QString table = ListNaming::modelName(ListNaming::word(tableText.trimmed(), 1));
  // The chooser shows the fields of the database the export reads.
  qint64 index = QRXDatabaseModule::QRXGetDBIndex(exportDatabase());
  if (index < 1) index = GetDatabaseIndex();
  const QString chosen = QRXDatabaseModule::QRXChooseLinkedFields(index, kChoisissezLesColonnesAExporter(), table,
                                                                  false);
  if (chosen.isEmpty()) return;
  const QString columns = qrxexport::columnsFromChosenFields(chosen);

  platform::FileRequest request;
  request.parent = mCCQRXList ? mCCQRXList->window() : nullptr;
  request.suggestedName = QStringLiteral("Export ") + table + QLatin1Char(' ') + Utilitaires::DateTimeForFileName();
  request.nameFilters = FileTypesExportText::NameFilters();
  const QString path = platform::dialogs().saveFile(request);
  if (path.isEmpty()) return;
  exportToFile(path, tableText, columns, FileTypesExportText::SeparatorForFile(path));
}

void QRXExportTabuledText::exportAllTables(bool everyTable) {
  platform::FileRequest request;
  request.parent = mParent;
  const QString folder = platform::dialogs().chooseFolder(request);
  if (folder.isEmpty()) return;
  const qint64 index = GetDatabaseIndex();
  const QRXDatabasePtr database = exportDatabase();
  const QStringList names = everyTable ? QRXDatabaseModule::QRXGetListOfAdminTablesNames(index)
                                       : QRXDatabaseModule::QRXGetListOfUserTablesNames(index);
  WaitCursor wait;
  for (const QString& name : names) {
    // The model's name goes into SQL as SQL writes it, and into the file
    // name as one safe component of the chosen folder.
    const auto model = database != nullptr ? database->GetTable(name) : nullptr;
    const QString tableText = model != nullptr ? model->SQLName() : name;
    const QString path = QDir(folder).filePath(platform::safeFileName(name) + QStringLiteral(".txt"));
    exportToFile(path, tableText, QStringLiteral("*"), QStringLiteral("\t"));
  }
}

bool QRXExportTabuledText::exportToFile(const QString& path, const QString& tableText, const QString& columns,
                                        const QString& separator) {
  QSaveFile file(path);
  auto failed = [&path](const QString& reason) {
    Utilitaires::Alerte(qrxexport::ExportTexts::kExportFailed() + path, reason, false);
    return false;
  };
  if (!file.open(QIODevice::WriteOnly)) return failed(file.errorString());
  switch (exportTable(file, tableText, columns, separator)) {
    case Outcome::Refused: file.cancelWriting(); return false;
    case Outcome::WriteFailed: {
      const QString reason = file.errorString();
      file.cancelWriting();
      return failed(reason);
    }
    case Outcome::Written: break;
  }
  return file.commit() || failed(file.errorString());
}

bool QRXExportTabuledText::ExportOneTableInText(QIODevice& out, const QString& tableText, const QString& columns,
                                                const QString& separator) {
  return exportTable(out, tableText, columns, separator) == Outcome::Written;
}

QRXExportTabuledText::Outcome QRXExportTabuledText::exportTable(QIODevice& out, const QString& tableText,
                                                                const QString& columns, const QString& separator) {
  if (tableText.trimmed().isEmpty()) return Outcome::Refused;
  const QRXDatabasePtr database = exportDatabase();
  std::optional<qrxexport::ListClauses> clauses;
  if (CCQRXList* list = callingList())
    clauses = qrxexport::ListClauses{list->SQLBuildJoinClause(), list->SQLBuildWhereClause(),
                                     list->SQLBuildSortClause(false)};
  const qrxexport::ExportStatement statement = qrxexport::composeExportStatement(database, tableText, columns, clauses);
  if (!statement.ok()) {
    Utilitaires::Alerte(statement.refusal, statement.explanation, false);
    return Outcome::Refused;
  }

  qrxexport::SeparatedTextWriter writer(out, separator, platform::desktop().locale());
  // The header waits for the first block: a statement the database rejects
  // leaves the device as it found it.
  bool headerWritten = false;
  const bool read = database->SQLSelectInBlocks(statement.sql, [&](const RecordSetPtr& block) {
    if (!headerWritten) {
      headerWritten = true;
      if (!writer.writeHeader(statement.headers)) return false;
    }
    return writer.writeRecords(*block);
  });
  if (!writer.ok()) return Outcome::WriteFailed;
  if (!read) {
    database->ShowLastError();
    return Outcome::Refused;
  }
  return Outcome::Written;
}
