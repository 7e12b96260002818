// The list-columns export: the calling list's grid headings and display
// texts, written as separated text.
#include "export/QRXExportTabuledTextColonnesListe.h"

#include "db/engine/FieldTypes.h"
#include "db/engine/ValueText.h"
#include "export/ExportFiles.h"
#include "export/FileTypesExportText.h"
#include "export/FileValueText.h"
#include "export/SeparatedTextWriter.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "list/ListNaming.h"
#include "list/ListReading.h"
#include "platform/Errors.h"
#include "platform/PrivateTemp.h"
#include "platform/Services.h"
#include "util/Dates.h"
#include "util/Numbers.h"

#include <algorithm>

namespace {

// A record's display text as the file holds it: a Boolean text in the
// framework's words (the writer then makes CR and LF blanks).
void replaceBooleanText(QString& text) {
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
    text = Utilitaires::kTrue();
  else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
    text = Utilitaires::kFalse();
}

// Bytes are written in the hex form every text export writes, not as the
// list's reading of them as text, which loses them.
void binaryInHexForm(RecordSet& block, qint64 first, QStringList& texts) {
  for (qsizetype i = 0; i < texts.size(); ++i) {
    const int column1 = int(first + i);
    if (column1 > block.FieldCount()) continue;
    const DatabaseField field = block.IdxField(column1);
    if (!FieldTypes::isBinary(field.ValueType())) continue;
    texts[i] = field.IsNull() ? QString() : QString::fromLatin1(qrxexport::fileValueText(field).value_or(QByteArray()));
  }
}

}  // namespace

void QRXExportTabuledTextColonnesListe::Constructor() {
  mDisplayName = kDisplayName();
  mCanExportFromApplication = false;
}

bool QRXExportTabuledTextColonnesListe::CanExportFromTable(const QString&) { return true; }

CCQRXList& QRXExportTabuledTextColonnesListe::callingList() const {
  auto* list = dynamic_cast<CCQRXList*>(mCCQRXList.data());
  if (list == nullptr) throw platform::NilObjectError(QStringLiteral("QRXExportTabuledTextColonnesListe: no list"));
  return *list;
}

void QRXExportTabuledTextColonnesListe::RunExport(const QString& table) {
  if (table.isEmpty()) return;
  CCQRXList& list = callingList();
  platform::FileRequest request;
  request.parent = list.window();
  const QString realTable = ListNaming::modelName(ListNaming::word(table.trimmed(), 1));
  request.suggestedName = platform::safeFileName(kExportColonnes() + realTable + QLatin1Char(' ') +
                                                 Utilitaires::DateTimeForFileName());
  const FileTypesExportText::ExportTarget target = FileTypesExportText::ChooseExportFile(request);
  if (target.path.isEmpty()) return;
  qrxexport::writeExportFile(
      target.path, [&](QIODevice& file) { return exportList(file, table, list.mColumnFields, target.separator); });
}

bool QRXExportTabuledTextColonnesListe::ExportOneTableInText(QIODevice& out, const QString& table,
                                                             const QString& columnFields, const QString&,
                                                             const QString& separator) {
  return exportList(out, table, columnFields, separator) == qrxexport::ExportOutcome::Written;
}

qrxexport::ExportOutcome QRXExportTabuledTextColonnesListe::exportList(QIODevice& out, const QString& table,
                                                                       const QString& columnFields,
                                                                       const QString& separator) {
  CCQRXList& list = callingList();
  if (table.trimmed().isEmpty()) return qrxexport::ExportOutcome::Refused;
  // The list's clauses are written for the database it queries.
  const QRXDatabasePtr database = list.mDatabase != nullptr ? list.mDatabase : GetDatabase();
  if (database == nullptr) return qrxexport::ExportOutcome::Refused;

  // A distinct list shows each record once whatever its join brings in:
  // its key keeps two records of equal texts apart, as in its own query.
  QString head = QStringLiteral("select ");
  qint64 first = 1;
  if (list.mSelectDistinct && list.mRecordNames.namesRows()) {
    head += QStringLiteral("distinct ") + list.mRecordNames.idExpression(list.mAliasTableName()) +
            QStringLiteral(" as rowid,");
    first = 2;
  }
  // A column the user may not read is written empty, as the list shows it.
  const QString sql = head + list.columnReading().selectedColumnsOf(columnFields) + QStringLiteral(" from ") + table +
                      list.SQLBuildJoinAndWhereClause() + list.SQLBuildSortClause(false);

  CommonListBox* grid = list.inListbox();
  const qint64 columns = grid->ColumnCount();
  QStringList headings;
  for (qint64 c = 0; c < columns; ++c) headings << grid->Heading(c);

  qrxexport::SeparatedTextWriter writer(out, separator, platform::desktop().locale());
  qint64 row = 0;
  QStringList texts;
  QVariantList values;
  // Each column is worked out once for the whole export, not per record.
  const CCQRXList::FormattingRun run(list);
  return qrxexport::streamRows(*database, sql, [&](RecordSet& block, bool firstBlock) {
    if (firstBlock) writer.appendLine(headings);
    // One text per grid column, as far as the statement has columns.
    const qint64 last = std::min<qint64>(first + columns - 1, block.FieldCount());
    for (block.MoveFirst(); !block.IsEOF(); block.MoveNext()) {
      texts.clear();
      values.clear();
      list.FormatLine(block, ++row, first, last, texts, values);
      for (QString& text : texts) replaceBooleanText(text);
      binaryInHexForm(block, first, texts);
      writer.appendLine(texts);
    }
    return writer.flushLines();
  });
}
