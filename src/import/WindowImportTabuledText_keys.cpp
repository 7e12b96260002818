// The import window's side of the key field and of the renumbering: the
// key fields the run refuses before it starts, and the two statements on
// the in-memory "source" table that shift a "Create and Renumber" column.
// Both statements are the program's own text: the column is a number, the
// offset an integer.
#include "import/WindowImportTabuledText.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/SQLiteDatabase.h"
#include "import/ImportKeyLookup.h"

#include <QCheckBox>

// Guards the key field and "Create and Renumber" mappings, and shifts the numbers of an imported
// column. VerifyKeyMappings reads the grid through mappingRows and is the last test VerifyMappings
// makes before it looks at the destination fields. The two statements work on the same mSourceDB
// table, where column n is named "field" plus n, and both pass over values that are '0' or null,
// so the minimum is taken from the kind of values that the shift changes.
bool WindowImportTabuledText::VerifyKeyMappings() {
  const qrximport::MappingRows rows = mappingRows();
  for (size_t r = 0; r < rows.size(); ++r) {
    const qrximport::MappingRow& row = rows[r];
    // Rows below mNumberOfSourceFields are the file's columns and later ones are calculated: with
    // 3 source fields, row 2 is a source row and row 3 is not.
    const bool sourceRow = qint64(r) < mNumberOfSourceFields;
    bool refused = false;
    if (qrximport::hasOption(row, kKeyField())) {
      const QStringList items = qrximport::destinationItems(row.destination);
      // A key row must name exactly one destination. With two items, or without a database, field
      // stays null and the row is refused below.
      const std::shared_ptr<QRXField> field = items.size() == 1 && mDatabase ? mDatabase->GetField(items.front())
                                                                             : nullptr;
      refused = !sourceRow || !field || !ImportKeyLookup::primaryKeyField(field->mParent.lock());
    } else if (sourceRow && qrximport::hasOption(row, kCreateAndRenumber()) && !row.destination.isEmpty()) {
      // Only the first destination of a renumbered row is looked up here; the others are not
      // tested by this method.
      const QString first = qrximport::destinationItems(row.destination).front();
      refused = !mDatabase || !mDatabase->GetField(first);
    }
    if (refused) {
      // The first refused row ends the check, so the user sees one alert at a time.
      Utilitaires::Alerte(kErrorImpossibleKeyField(), row.destination, false);
      return false;
    }
  }
  return true;
}

qint64 WindowImportTabuledText::MinimumForImportField(qint64 column) {
  if (column < 0 || !mSourceDB) return -1;
  const QString name = QStringLiteral("field") + QString::number(column);
  // The cast makes the comparison numeric: as text, '10' would come before '9'. For column 2 with
  // the box unchecked, the condition reads WHERE (field2<>'0' AND field2 NOT NULL); when checked,
  // the line with the smallest id is left out too.
  const QString sql = QStringLiteral("select MIN(CAST(") + name + QStringLiteral(" AS INTEGER)) from source") +
                      (cbIgnoreFirstLine()->isChecked()
                           ? QStringLiteral(" WHERE ( id<>(select min(id) from source) AND ")
                           : QStringLiteral(" WHERE (")) +
                      name + QStringLiteral("<>'0' AND ") + name + QStringLiteral(" NOT NULL)");
  const RecordSetPtr rows = mSourceDB->SQLSelect(sql);
  if (!rows || rows->RecordCount() != 1) return -1;
  return rows->IdxField(1).IntegerValue();
}

void WindowImportTabuledText::OffsetSourceFieldWIthInteger(qint64 column, qint64 offset) {
  if (offset == 0 || column <= 0 || !mSourceDB) return;
  const QString name = QStringLiteral("field") + QString::number(column);
  // QString::number writes a minus sign but no plus, so the plus is added by hand: 5 gives
  // "field2+5" and -5 gives "field2-5".
  const QString shift = offset > 0 ? QStringLiteral("+") + QString::number(offset) : QString::number(offset);
  mSourceDB->SQLExecute(QStringLiteral("UPDATE source SET ") + name + QStringLiteral(" = ") + name + shift +
                        QStringLiteral(" WHERE (") + name + QStringLiteral("<>'0' AND ") + name +
                        QStringLiteral(" NOT NULL)"));
  if (mSourceDB->ErrorCode() != 0)
    Utilitaires::Alerte(
        QStringLiteral("OffsetSourceFieldWIthInteger: error ") + QString::number(mSourceDB->ErrorCode()),
        mSourceDB->ErrorMessage(), false);
}

// Calculated rows count here as well as source rows, and the grid is read afresh at each call.
bool WindowImportTabuledText::hasCreateAndRenumber() const {
  for (const qrximport::MappingRow& row : mappingRows())
    if (qrximport::hasOption(row, kCreateAndRenumber())) return true;
  return false;
}
