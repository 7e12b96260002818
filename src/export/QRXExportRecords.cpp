// The record file export: one table's chosen columns from a record list,
// or every table into a folder, as .qrxrecords files.
#include "export/QRXExportRecords.h"

#include "appbase/Alerts.h"
#include "export/FileValueText.h"
#include "list/CCQRXList.h"
#include "list/ListNaming.h"
#include "platform/PrivateTemp.h"
#include "platform/Services.h"
#include "records/LinkedFieldMenus.h"
#include "records/QRXDatabaseModule.h"
#include "records/Session.h"
#include "util/Dates.h"

namespace {

// The record set's text of a value, added to the bytes: the stored bytes of
// a text (not copied on the way), the text of a number or date, bytes in
// their hex form as the text exports write them (raw bytes would not be
// UTF-8, and their UTF-8 reading loses them).
void appendValue(QByteArray& bytes, RecordSet& block, int column1, DatabaseField::NativeScratch& scratch) {
  const DatabaseField field = block.IdxField(column1);
  if (const std::optional<QByteArray> text = qrxexport::fileValueText(field))
    bytes += *text;
  else
    bytes += field.NativeBytes(scratch);
}

// The heading of the file: the title, then the name of every result column.
QByteArray headingBytes(const QString& title, const QStringList& names, int columns) {
  QByteArray bytes = title.toUtf8();
  bytes += QRXExportRecords::kItemEnd;
  for (int c = 0; c < columns; ++c) {
    bytes += names.value(c).toUtf8();
    bytes += QRXExportRecords::kFieldEnd;
  }
  bytes += QRXExportRecords::kItemEnd;
  return bytes;
}

}  // namespace

void QRXExportRecords::Constructor() {
  mDisplayName = kDisplayName();
  mCanExportFromApplication = false;
}

bool QRXExportRecords::CanExportFromTable(const QString&) { return true; }

CCQRXList* QRXExportRecords::callingList() const { return dynamic_cast<CCQRXList*>(mCCQRXList.data()); }

std::optional<qrxexport::ListClauses> QRXExportRecords::listClauses() const {
  CCQRXList* list = callingList();
  if (list == nullptr) return std::nullopt;
  return qrxexport::ListClauses{list->SQLBuildJoinClause(), list->SQLBuildWhereClause(),
                                list->SQLBuildSortClause(false)};
}

void QRXExportRecords::RunExport(const QString& table) {
  // The keys are read once, as the command starts, before any dialog; they
  // widen the folder export for an administrator only.
  const bool widen = qrxexport::widenKeysHeld();
  if (!table.isEmpty()) {
    exportFromList(table);
    return;
  }
  exportAllTables(widen && QRXDatabaseModule::QRXIsCurrentUserAdmin());
}

void QRXExportRecords::exportFromList(const QString& tableText) {
  const QString table = ListNaming::modelName(ListNaming::word(tableText.trimmed(), 1));
  const QString chosen = QRXDatabaseModule::QRXChooseLinkedFields(GetDatabaseIndex(), kChoisissezLesColonnesAExporter(),
                                                                  table, false);
  if (chosen.isEmpty()) return;
  const QRXDatabasePtr database = GetDatabase();
  const QString columns = qrxexport::columnsFromChosenFields(
      chosen, database != nullptr ? database->Engine() : QRXDatabaseModule::dbSQLite);

  platform::FileRequest request;
  request.parent = mCCQRXList ? mCCQRXList->window() : nullptr;
  request.suggestedName = platform::safeFileName(QStringLiteral("Export ") + tableText.trimmed() + QLatin1Char(' ') +
                                                 Utilitaires::DateTimeForFileName() + QLatin1String(kExtension));
  request.nameFilters = {kRecordsFileType() + QStringLiteral(" (*") + QLatin1String(kExtension) + QLatin1Char(')')};
  const QString path = platform::dialogs().saveFile(request);
  if (path.isEmpty()) return;
  const auto clauses = listClauses();
  qrxexport::writeExportFile(
      path, [&](QIODevice& file) { return exportTable(file, tableText, tableText, columns, clauses); });
}

void QRXExportRecords::exportAllTables(bool everyTable) {
  // Each file's first item is the table's name in the model.
  qrxexport::exportTablesToFolder(mParent, GetDatabaseIndex(), GetDatabase(), everyTable, QLatin1String(kExtension),
                                  [this](const QString& path, const QString& name, const QString& tableText) {
                                    qrxexport::writeExportFile(path, [&](QIODevice& file) {
                                      return exportTable(file, name, tableText, QStringLiteral("*"), std::nullopt);
                                    });
                                  });
}

bool QRXExportRecords::ExportOneTableInText(QIODevice& out, const QString& table, const QString& columns) {
  return exportTable(out, table, table, columns, listClauses()) == qrxexport::ExportOutcome::Written;
}

qrxexport::ExportOutcome QRXExportRecords::exportTable(QIODevice& out, const QString& title, const QString& tableText,
                                                       const QString& columns,
                                                       const std::optional<qrxexport::ListClauses>& clauses) {
  if (tableText.trimmed().isEmpty()) return qrxexport::ExportOutcome::Refused;
  const QRXDatabasePtr database = GetDatabase();
  const qrxexport::ExportStatement statement = qrxexport::composeExportStatement(database, tableText, columns, clauses);
  if (!statement.ok()) {
    Utilitaires::Alerte(statement.refusal, statement.explanation, false);
    return qrxexport::ExportOutcome::Refused;
  }
  // One buffer for every block: its room serves again.
  QByteArray bytes;
  DatabaseField::NativeScratch scratch;
  return qrxexport::streamRows(*database, statement.sql, [&](RecordSet& block, bool first) {
    const int columnCount = block.FieldCount();
    bytes.resize(0);
    if (first) bytes += headingBytes(title, statement.headers, columnCount);
    for (block.MoveFirst(); !block.IsEOF(); block.MoveNext()) {
      for (int c = 1; c <= columnCount; ++c) {
        appendValue(bytes, block, c, scratch);
        bytes += kFieldEnd;
      }
      bytes += kItemEnd;
    }
    return out.write(bytes) == bytes.size();
  });
}
