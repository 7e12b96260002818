// The replace window's field and value lists and its WHERE clause (see
// QRXReplaceWindow.h).
#include "windows/QRXReplaceWindow.h"

#include "appbase/WaitCursor.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "grid/CommonListBox.h"
#include "grid/GridModel.h"
#include "list/ReplaceStatements.h"
#include "records/SQLText.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>
#include <vector>

namespace {

// The row tag that marks the value list's row of NULL.
const QString kNullRowTag = QStringLiteral("NULL");

// The value list's rows as the read hands them over, kept apart until the
// read ends, so that a read that fails leaves the list as it was.
class ValueRows {
public:
  // Takes the rows of one block, from the row it stands on.
  void take(RecordSet& block) {
    mRows.reserve(mRows.size() + static_cast<size_t>(std::max<qint64>(block.RecordCount(), 0)));
    const DatabaseField value = block.IdxField(1);
    const DatabaseField count = block.IdxField(2);
    for (; !block.IsEOF(); block.MoveNext()) {
      if (value.IsNull()) {
        mNullRow = static_cast<qint64>(mRows.size());
        mRows.push_back({QString(), countText(count.IntegerValue())});
      } else {
        mRows.push_back({value.StringValue(), countText(count.IntegerValue())});
      }
    }
  }

  // Replaces the list's rows by these, with one reset of its views.
  void fill(GridModel& list) {
    const GridModel::BatchScope batch(list);
    list.removeAllRows();
    list.reserveRows(static_cast<qint64>(mRows.size()));
    for (QStringList& texts : mRows) list.appendRow(std::move(texts));
    if (mNullRow >= 0) list.setRowTag(mNullRow, kNullRowTag);
  }

private:
  // Most values are found a few times only: the texts of small counts are
  // written once and shared by every row that shows them.
  QString countText(qint64 count) {
    if (count < 0 || count >= kSharedCounts) return QString::number(count);
    const auto at = static_cast<size_t>(count);
    if (mCountTexts.size() <= at) mCountTexts.resize(at + 1);
    if (mCountTexts[at].isNull()) mCountTexts[at] = QString::number(count);
    return mCountTexts[at];
  }

  static constexpr qint64 kSharedCounts = 1024;
  std::vector<QStringList> mRows;
  std::vector<QString> mCountTexts;
  qint64 mNullRow = -1;
};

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

  // A field may hold as many values as the records: they are read a block
  // at a time straight into the list's rows.
  ValueRows rows;
  const bool read = mDatabase->SQLSelectInBlocks(ReplaceStatements::valueQuery(*table, *field, rowRestriction()),
                                                 [&rows](const RecordSetPtr& block) {
                                                   rows.take(*block);
                                                   return true;
                                                 });
  mDatabase->ShowLastError();
  if (read) rows.fill(ListValues()->gridModel());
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
