// The import run's window side: DoImport, which hands one press of Import
// to an ImportRun (ImportRun.h), and the five operations that read the
// whole mapping grid before the first row, over the plain functions of
// ImportMapping.h.
#include "import/WindowImportTabuledText.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "fields/TextFieldRules.h"
#include "grid/CommonListBox.h"
#include "import/ImportRun.h"
#include "records/Rights.h"

#include <algorithm>

void WindowImportTabuledText::DoImport() {
  // The progress window is application-modal, so a second press can only
  // come from code; it changes nothing of the run under way.
  if (mImportRunning) return;
  ImportRun run(*this);
  run.run();
}

qrximport::MappingRows WindowImportTabuledText::mappingRows() const {
  qrximport::MappingRows rows;
  const CommonListBox* grid = ListMappings();
  const qint64 count = grid->RowCount();
  rows.reserve(static_cast<size_t>(count));
  for (qint64 r = 0; r < count; ++r) {
    const QVariant tag = grid->CellTag(r, 2);
    rows.push_back({grid->Cell(r, 1), grid->Cell(r, 2), tag.isNull() ? QString() : tag.toString()});
  }
  return rows;
}

bool WindowImportTabuledText::VerifyMappings() {
  const qrximport::MappingRows rows = mappingRows();
  const auto problems = qrximport::mappingProblems(rows, kKeyField());
  for (qrximport::MappingProblem problem : problems)
    Utilitaires::Alerte(
        problem == qrximport::MappingProblem::TooManyKeyFields ? kErrorTooManyKeyField() : kErrorNoMapping(), QString(),
        false);
  if (!problems.empty() || !VerifyKeyMappings()) return false;
  // The run writes as the page window's save does: an administrator writes
  // every field, others what their rights let them; no one writes a
  // password column, which an import would store in clear.
  const bool admin = mDatabase && mDatabase->IsCurrentUserAdmin();
  for (const qrximport::MappingRow& row : rows) {
    for (const QString& piece : qrximport::destinationItems(row.destination)) {
      const std::shared_ptr<QRXField> field = mDatabase ? mDatabase->GetField(piece) : nullptr;
      if (!field) continue;
      const QString table = field->TableName();
      if (field->Generated) {
        Utilitaires::Alerte(kErrorGeneratedColumn() + field->TableFieldName(), QString(), false);
        return false;
      }
      if (TextFieldRules::isPasswordColumn(table, field->ColumnName) ||
          (!admin && !QRXDatabaseModule::QRXcanUserWriteTableField(table, field->ColumnName))) {
        Utilitaires::Alerte(kErrorNoWriteRight() + field->TableFieldName(), QString(), false);
        return false;
      }
    }
  }
  return VerifyLinkedKeys(rows);
}

// A linked table is found row by row by its key and read back by its
// primary key: without either the run could only write wrong records.
bool WindowImportTabuledText::VerifyLinkedKeys(const qrximport::MappingRows& rows) {
  if (!mDatabase) return true;
  const QStringList renumbered = qrximport::renumberedFirstDestinations(rows, mNumberOfSourceFields);
  for (const QString& table : qrximport::involvedTables(rows)) {
    if (table.compare(mDestinationTable, Qt::CaseInsensitive) == 0) continue;
    const QStringList fields = qrximport::involvedFields(rows, table);
    // A name the schema model reads as the destination's is not linked.
    std::shared_ptr<QRXField> received;
    for (const QString& f : fields) {
      const std::shared_ptr<QRXField> field = mDatabase->GetField(f);
      if (field && field->TableName().compare(mDestinationTable, Qt::CaseInsensitive) != 0) received = field;
    }
    if (!received) continue;
    if (qrximport::linkedKeyOf(rows, mNumberOfSourceFields, fields, renumbered).field.isEmpty() ||
        !ImportKeyLookup::primaryKeyField(mDatabase->GetTable(received->TableName()))) {
      Utilitaires::Alerte(kErrorTheTable() + table + kErrorNoLinkedKey(), kErrorImpossibleUseLinkedKeyField(), false);
      return false;
    }
  }
  return true;
}

QString WindowImportTabuledText::KeyFieldOfListMapping() const {
  return qrximport::keyFieldOf(mappingRows(), kKeyField());
}

qint64 WindowImportTabuledText::KeyFieldPositionOfListMapping() const {
  return qrximport::keyFieldPositionOf(mappingRows(), kKeyField());
}

QStringList WindowImportTabuledText::InvolvedTablesToImport() const { return qrximport::involvedTables(mappingRows()); }

QStringList WindowImportTabuledText::InvolvedFieldsForTable(const QString& table) const {
  return qrximport::involvedFields(mappingRows(), table);
}
