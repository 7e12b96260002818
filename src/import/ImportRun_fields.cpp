// The import run's field work: for every source row, each mapping row's
// text converted by the kind of each of its destinations and written into
// the row's record (ImportValues.h has the rules), a destination of another
// table handed to the linked-records work, and the primary-key guard.
#include "import/ImportRun.h"

#include "app/QRXApplication.h"
#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "grid/CommonListBox.h"
#include "import/ImportMappingRows.h"
#include "import/WindowImportTabuledText.h"
#include "util/Numbers.h"

// The options, tags and destinations are read from the grid once; the
// destinations' fields from the schema model once. A plug-in option still
// runs for every destination of every row, since it may answer differently.
void ImportRun::prepareFields() {
  WindowImportTabuledText& w = mWindow;
  const CommonListBox* grid = w.ListMappings();
  const qint64 count = grid->RowCount();
  fieldRows.clear();
  fieldRows.reserve(static_cast<size_t>(count));
  for (qint64 r = 0; r < count; ++r) {
    FieldRow row;
    row.options = qrximport::rowOptions(grid->Cell(r, 2));
    const QVariant tag = grid->CellTag(r, 2);
    if (Utilitaires::IsString(tag)) row.optionTag = tag.toString();
    if (r < w.mNumberOfSourceFields)
      row.sourceColumn = QStringLiteral("field") + QString::number(r + 1);
    else
      row.literal = grid->Cell(r, 0);
    for (const QString& piece : qrximport::destinationItems(grid->Cell(r, 1))) {
      const std::shared_ptr<QRXField> field = mDestination->GetField(piece);
      if (!field) continue;  // no field of the schema: passed over silently
      FieldDestination destination;
      destination.field = field;
      destination.target = qrximport::fieldTarget(*field);
      destination.inDestinationTable = field->TableName().compare(w.mDestinationTable, Qt::CaseInsensitive) == 0;
      destination.isPrimary = field->IsPrimary;
      row.destinations.push_back(std::move(destination));
    }
    fieldRows.push_back(std::move(row));
  }
}

QString ImportRun::rowText(FieldRow& row) {
  if (row.sourceColumn.isEmpty()) return row.literal;
  RecordSet& source = *mSourceBlock;
  if (row.sourceIndex <= 0) row.sourceIndex = source.ColumnIndex(row.sourceColumn);
  // An index of 0 (no such column) raises the record set's own error.
  return source.IdxField(row.sourceIndex).StringValue();
}

QString ImportRun::optionApplied(const FieldRow& row, const QString& text) const {
  if (row.optionTag.isEmpty()) return text;
  return qrximport::optionAnswerText(QRXApp()->ExecuteOptionImport(row.optionTag, text));
}

bool ImportRun::sourceValueRefused() {
  for (FieldRow& row : fieldRows) {
    if (!row.optionTag.isEmpty()) continue;
    for (const FieldDestination& destination : row.destinations)
      if (destination.target.kind == qrximport::ValueKind::Binary) {
        const QString text = rowText(row);
        if (!qrximport::readsAsBinary(text)) {
          mRowRefusal = qrximport::SkippedRow{rowLine(), destination.field->TableFieldName(), text, kNotHexBytes()};
          return true;
        }
        break;
      }
  }
  return false;
}

void ImportRun::fieldWork() {
  const QString& table = mWindow.mDestinationTable;
  std::optional<qrximport::SkippedRow> refusedKey;
  for (DestinationLink& link : destinationLinks) link.mapped = false;
  for (size_t r = 0; r < fieldRows.size(); ++r) {
    FieldRow& row = fieldRows[r];
    linkedRowIDValue.clear();
    if (row.destinations.empty()) continue;
    const QString text = rowText(row);
    for (const FieldDestination& destination : row.destinations) {
      if (!destination.inDestinationTable) {
        linkedField(r, row, destination);
        continue;
      }
      const QString valueText = optionApplied(row, text);
      if (valueText.isEmpty()) continue;
      // The mapping's own value for a foreign key wins over the linked record's.
      if (destination.destinationLink >= 0) destinationLinks[size_t(destination.destinationLink)].mapped = true;
      if (destination.isPrimary && qrximport::isZeroKeyText(valueText)) {
        badPrimaryKey = true;
        // A new record without it is skipped and named in the report; a
        // found record is written without it, and the user told.
        if (!createDestinationRecord)
          Utilitaires::Alerte(kBadPrimaryKey(), valueText, false);
        else if (!refusedKey)
          refusedKey = qrximport::SkippedRow{rowLine(), destination.field->TableFieldName(), valueText,
                                             kPrimaryKeyNotZero()};
        continue;
      }
      if (destination.target.kind == qrximport::ValueKind::Binary && !qrximport::readsAsBinary(valueText)) {
        refusedValue = true;
        if (!mRowRefusal)
          mRowRefusal = qrximport::SkippedRow{rowLine(), destination.field->TableFieldName(), valueText,
                                              kNotHexBytes()};
        continue;
      }
      const qrximport::ReadValue read = qrximport::readValue(destination.target, valueText, row.options, mReader);
      if (read.outcome == qrximport::ReadValue::Outcome::Refused) {
        if (!mRowRefusal)
          mRowRefusal = qrximport::SkippedRow{rowLine(), destination.field->TableFieldName(), valueText, read.reason};
        continue;
      }
      if (read.outcome == qrximport::ReadValue::Outcome::Null) continue;
      if (createDestinationRecord && destinationDR) {
        qrximport::assignNewRecord(*destinationDR, destination.target, read.text, read.value, row.options);
      } else if (modifyDestinationRecord && destinationRS) {
        qrximport::assignFoundRecord(destinationRS->Field(destination.target.column), destination.target, read.text,
                                     read.value, row.options);
      }
    }
  }
  if (createDestinationRecord && refusedKey && !mRowRefusal) mWindow.SkippedRowForReport(table, std::move(*refusedKey));
}
