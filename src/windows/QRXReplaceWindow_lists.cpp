// The replace window's field and value lists and its WHERE clause (see
// QRXReplaceWindow.h).
#include "windows/QRXReplaceWindow.h"

#include "appbase/WaitCursor.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "grid/CommonListBox.h"
#include "grid/GridModel.h"
#include "list/ListColumnFormats.h"
#include "list/ListReading.h"
#include "list/ReplaceStatements.h"
#include "records/Rights.h"
#include "records/SQLText.h"
#include "records/ValueFormats.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <optional>
#include <vector>

namespace {

// The row tag that marks the value list's row of NULL. A row whose value
// is shown otherwise than stored (an amount in the user's locale, a date
// as the list shows it) holds the stored text as its tag, as a list of one
// text.
const QString kNullRowTag = QStringLiteral("NULL");

// Fills the value list as the read hands its rows over, in one batch of
// the list's model, so that its views are reset once. The rows are written
// over the former ones, whose memory serves again.
class ValueRows {
public:
  // shownAs: how the record list shows the field's values
  // (ListColumnFormats::fieldShownAs); the value list shows them so.
  ValueRows(GridModel& list, ListColumnFormats::Column shownAs) : mList(list), mShownAs(std::move(shownAs)) {
    mTexts.resize(2);
  }

  // Takes the rows of one block, from the row it stands on. The list's
  // former rows give way when the first block comes: a read that fails
  // before it leaves the list as it was.
  void take(RecordSet& block) {
    if (!mBatch) mBatch.emplace(mList);
    const DatabaseField value = block.IdxField(1);
    const DatabaseField count = block.IdxField(2);
    for (; !block.IsEOF(); block.MoveNext()) {
      const bool null = value.IsNull();
      const QString stored = null ? QString() : value.StringValue();
      mTexts[0] = null ? stored : ListColumnFormats::displayText(mShownAs, stored);
      const bool shownOtherwise = mTexts[0] != stored;
      mTexts[1] = countText(count.IntegerValue());
      mList.refillRow(mRows, mTexts);
      if (null) mList.setRowTag(mRows, kNullRowTag);
      if (shownOtherwise) mList.setRowTag(mRows, QStringList{stored});
      ++mRows;
    }
  }

  // Ends the batch, before anything is shown to the user. A read that
  // failed part way leaves no values rather than some of them.
  void end(bool complete) {
    if (mBatch) mList.truncateRows(complete ? mRows : 0);
    mBatch.reset();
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
  GridModel& mList;
  ListColumnFormats::Column mShownAs;
  std::optional<GridModel::BatchScope> mBatch;
  QStringList mTexts;  // one row's texts, handed over to the list
  qint64 mRows = 0;
  std::vector<QString> mCountTexts;
};

}  // namespace

QString QRXReplaceWindow::chosenField() const {
  const CommonListBox* fields = ListFields();
  const qint64 row = fields->ListIndex();
  return row >= 0 ? fields->Cell(row, 0) : QString();
}

bool QRXReplaceWindow::mayRead(const QString& fieldName) const {
  if (mCCQRXList) return mCCQRXList->columnReading().canReadField(mTableName, fieldName);
  return mDatabase != nullptr && QRXDatabaseModule::QRXFieldReader(*mDatabase).canRead(mTableName, fieldName);
}

bool QRXReplaceWindow::isNullRow(qint64 row) const {
  const QVariant tag = ListValues()->RowTag(row);
  return tag.typeId() == QMetaType::QString && tag.toString() == kNullRowTag;
}

QString QRXReplaceWindow::storedValue(qint64 row) const {
  const QVariant tag = ListValues()->RowTag(row);
  return tag.typeId() == QMetaType::QStringList ? tag.toStringList().value(0) : ListValues()->Cell(row, 0);
}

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
    if (!table || !table->Names().namesRows() || !mSelection) return QString();
    mRestriction = QRXDatabaseModule::SQLRestrictionToRows(table->Names(), QString(), *mSelection);
  }
  return *mRestriction;
}

void QRXReplaceWindow::PopulateListValues(const QString& fieldName) {
  if (fieldName.isEmpty() || !mDatabase) return;
  const std::shared_ptr<QRXTable> table = mDatabase->GetTable(mTableName);
  const std::shared_ptr<QRXField> field = table ? table->GetField(fieldName) : nullptr;
  if (!field || !table->Names().namesRows()) return;
  if (!mayRead(field->ColumnName)) {
    ListValues()->DeleteAllRows();
    return;
  }
  const WaitCursor wait;

  // A field may hold as many values as the records: they are read a block
  // at a time straight into the list's rows.
  ValueRows rows(ListValues()->gridModel(),
                 mCCQRXList ? ListColumnFormats::fieldShownAs(*field, mCCQRXList->mColumnFields,
                                                              mCCQRXList->mColumnFormat, mCCQRXList->mTableName)
                            : ListColumnFormats::fieldShownAs(*field, QString(), QString(), QString()));
  const bool read = mDatabase->SQLSelectInBlocks(ReplaceStatements::valueQuery(*table, *field, rowRestriction()),
                                                 [&rows](const RecordSetPtr& block) {
                                                   rows.take(*block);
                                                   return true;
                                                 });
  rows.end(read);
  mDatabase->ShowLastError();
}

// The value as shown where the reader of typed values reads it back as the
// value stored (an amount in the user's locale), else as stored (a date
// shown by its month's abbreviated name).
void QRXReplaceWindow::ListValues_DoubleClick() {
  const CommonListBox* values = ListValues();
  const qint64 row = values->ListIndex();
  if (row < 0) return;
  QString value = values->Cell(row, 0);
  const QString stored = storedValue(row);
  const std::shared_ptr<QRXField> field = mDatabase ? mDatabase->GetField(mTableName, chosenField()) : nullptr;
  if (field && value != stored) {
    const TypedValues::Reading shown = QRXDatabaseModule::QRXReadTypedValue(*field, value);
    const TypedValues::Reading kept = QRXDatabaseModule::QRXReadStoredValue(*field, stored);
    if (!shown.isValue() || !kept.isValue() || shown.value != kept.value) value = stored;
  }
  if (!value.isEmpty()) TextAreaReplacementValue()->setPlainText(value);
}

ReplaceStatements::Search QRXReplaceWindow::search() const {
  ReplaceStatements::Search search;
  search.valueTab = TabPanelValues()->currentIndex() == 1;
  if (search.valueTab) {
    search.typedText = possibleValues;
    search.foundValueOnly = RBReplaceOnlyValue(0)->isChecked();
  } else {
    search.chosenValues = origValues;
    search.nullChosen = mNullChosen;
  }
  return search;
}

std::optional<QString> QRXReplaceWindow::PopulateWhereClause(TypedValues::Refusal* refusal) {
  const std::shared_ptr<QRXField> field = mDatabase ? mDatabase->GetField(mTableName, chosenField()) : nullptr;
  if (!field) return std::nullopt;
  return ReplaceStatements::whereClause(*field, rowRestriction(), search(), engineLiterals(), refusal);
}
