// The replace window's field and value lists and its WHERE clause (see
// QRXReplaceWindow.h).
#include "windows/QRXReplaceWindow.h"

#include "appbase/WaitCursor.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "grid/CommonListBox.h"
#include "list/ReplaceStatements.h"
#include "records/SQLText.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// The row tag that marks the value list's row of NULL.
const QString kNullRowTag = QStringLiteral("NULL");

}  // namespace

QString QRXReplaceWindow::chosenField() const {
  const CommonListBox* fields = ListFields();
  const qint64 row = fields->ListIndex();
  return row >= 0 ? fields->Cell(row, 0) : QString();
}

bool QRXReplaceWindow::isNullRow(qint64 row) const { return ListValues()->RowTag(row).toString() == kNullRowTag; }

// An emptied selection leaves the value list as it was.
void QRXReplaceWindow::ListFields_Change() {
  const QString name = chosenField();
  if (!name.isEmpty()) PopulateListValues(name);
}

ListEditing::EngineLiterals QRXReplaceWindow::engineLiterals() const {
  return {mDatabase->Engine(), mDatabase->ValueTrueForCurrentDatabase(), mDatabase->ValueFalseForCurrentDatabase()};
}

QString QRXReplaceWindow::rowRestriction() {
  if (!mRestriction) {
    const std::shared_ptr<QRXTable> table = mDatabase ? mDatabase->GetTable(mTableName) : nullptr;
    const std::shared_ptr<QRXField> key = table ? table->GetPrimaryKey() : nullptr;
    if (!key || !mSelection) return QString();
    mRestriction = QRXDatabaseModule::SQLRestrictionToRows(key->SQLName(), *mSelection);
  }
  return *mRestriction;
}

void QRXReplaceWindow::PopulateListValues(const QString& fieldName) {
  if (fieldName.isEmpty() || !mDatabase) return;
  const std::shared_ptr<QRXTable> table = mDatabase->GetTable(mTableName);
  const std::shared_ptr<QRXField> field = table ? table->GetField(fieldName) : nullptr;
  if (!field || !table->GetPrimaryKey()) return;
  const WaitCursor wait;

  const RecordSetPtr rows = mDatabase->SQLSelect(ReplaceStatements::valueQuery(*table, *field, rowRestriction()));
  mDatabase->ShowLastError();
  if (!rows) return;
  CommonListBox* values = ListValues();
  values->DeleteAllRows();
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
    const DatabaseField value = rows->IdxField(1);
    values->AddRow({value.IsNull() ? QString() : value.StringValue(), rows->IdxField(2).StringValue()});
    if (value.IsNull()) values->setRowTag(values->LastIndex(), kNullRowTag);
  }
}

void QRXReplaceWindow::ListValues_DoubleClick() {
  const CommonListBox* values = ListValues();
  const qint64 row = values->ListIndex();
  if (row < 0) return;
  const QString value = values->Cell(row, 0);
  if (!value.isEmpty()) TextAreaReplacementValue()->setPlainText(value);
}

std::optional<QString> QRXReplaceWindow::PopulateWhereClause() {
  const std::shared_ptr<QRXField> field = mDatabase ? mDatabase->GetField(mTableName, chosenField()) : nullptr;
  if (!field) return std::nullopt;
  ReplaceStatements::Search search;
  search.valueTab = TabPanelValues()->currentIndex() == 1;
  if (search.valueTab) {
    search.typedText = possibleValues;
  } else {
    search.chosenValues = origValues;
    search.nullChosen = mNullChosen;
  }
  return ReplaceStatements::whereClause(*field, rowRestriction(), search, engineLiterals());
}
