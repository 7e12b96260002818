// The bulk insert of new records through PostgreSQL's COPY (see
// BulkInsert.h).
#include "records/BulkInsert.h"

#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"

#include <algorithm>

namespace {

// The batch's savepoint, and each row's when a refused batch is sent again.
const QString kBatchSavepoint = QStringLiteral("qrx_bulk_batch");
const QString kRowSavepoint = QStringLiteral("qrx_bulk_row");

// The text sent to the server whenever this much has gathered, so that it
// reads the batch while the caller makes the rest.
constexpr qsizetype kSendAt = 64 * 1024;

}  // namespace

BulkInsert::BulkInsert(QRXDatabase& database, QString table, qsizetype batchRows)
    : mDatabase(database),
      mServer(dynamic_cast<PostgreSQLDatabase*>(database.mDatabase.get())),
      mTable(std::move(table)),
      mBatchRows(std::clamp<qsizetype>(batchRows, 1, kBatchRows)) {
  if (const std::shared_ptr<QRXTable> t = mDatabase.GetTable(mTable)) mTableSql = t->SQLName();
  if (auto sqlite = std::dynamic_pointer_cast<SQLiteDatabase>(database.mDatabase)) {
    mWriter = std::make_unique<SQLiteRowWriter>(std::move(sqlite));
    mBatchRows = std::min(mBatchRows, kThreadBatchRows);
  }
}

// The writer waits for the batch it is writing; the caller rolls back.
BulkInsert::~BulkInsert() {
  if (open() && mServer) mServer->EndCopy(false);
}

BulkInsert::Added BulkInsert::add(DatabaseRecord& record, qint64 line, QString* why) {
  if (mWriter) return addToWriter(record, line, why);
  if (!mServer || mTableSql.isEmpty()) {
    if (mDatabase.mDatabase)
      mDatabase.mDatabase->setError(Database::kUnsupported, QStringLiteral("No PostgreSQL table ") + mTable);
    return Added::Failed;
  }
  if (!mDatabase.CopyRowForInsert(mTable, record, &mRow)) {
    if (why) *why = mDatabase.ErrorMessage();
    return Added::Refused;
  }
  if (open() && !appendInBatchOrder(mRow) && !flush()) return Added::Failed;
  if (!open()) {
    if (!begin(mRow)) return Added::Failed;
    appendInBatchOrder(mRow);
  }
  mRowLines.push_back(line);
  if (qsizetype(mRowEnds.size()) >= mBatchRows || mText.size() >= kBatchBytes)
    return flush() ? Added::Yes : Added::Failed;
  if (mText.size() - mSent >= kSendAt && !sendPending()) return Added::Failed;
  return Added::Yes;
}

bool BulkInsert::begin(const QRXDatabase::CopyRow& row) {
  clearBatch();
  QStringList names;
  for (const QRXField* field : row.fields) names << field->SQLName();
  if (!mServer->BeginCopy(mTableSql, names, mLeading + QStringLiteral("SAVEPOINT ") + kBatchSavepoint)) return false;
  mLeading.clear();
  mColumns = row.fields;
  mColumnNames = names;
  return true;
}

bool BulkInsert::appendInBatchOrder(const QRXDatabase::CopyRow& row) {
  if (row.fields == mColumns) {
    mText.append(row.text);
  } else {
    // Each of the record's columns must be one of the batch's, and a batch
    // column the record leaves out must have no default: it is then NULL,
    // as an insert without it would leave it.
    for (const QRXField* field : row.fields)
      if (std::find(mColumns.begin(), mColumns.end(), field) == mColumns.end()) return false;
    for (const QRXField* column : mColumns)
      if (std::find(row.fields.begin(), row.fields.end(), column) == row.fields.end() &&
          !column->DefaultValue.isEmpty())
        return false;
    for (size_t c = 0; c < mColumns.size(); ++c) {
      if (c > 0) mText.append('\t');
      const auto at = std::find(row.fields.begin(), row.fields.end(), mColumns[c]);
      if (at == row.fields.end()) {
        PostgreSQLDatabase::appendCopyNull(mText);
        continue;
      }
      const size_t i = size_t(at - row.fields.begin());
      const qsizetype from = i == 0 ? 0 : row.ends[i - 1] + 1;  // past the tab
      mText.append(row.text.constData() + from, row.ends[i] - from);
    }
  }
  mText.append('\n');
  mRowEnds.push_back(mText.size());
  return true;
}

bool BulkInsert::sendPending() {
  if (!mServer->CopyText(mText.constData() + mSent, mText.size() - mSent)) return false;
  mSent = mText.size();
  return true;
}

BulkInsert::Added BulkInsert::addToWriter(DatabaseRecord& record, qint64 line, QString* why) {
  if (mTableSql.isEmpty()) {
    mDatabase.mDatabase->setError(Database::kUnsupported, QStringLiteral("No table ") + mTable);
    return Added::Failed;
  }
  if (!mDatabase.BoundRowForInsert(mTable, record, &mBound)) {
    if (why) *why = mDatabase.ErrorMessage();
    return Added::Refused;
  }
  // A batch is one statement whose parameters keep their types.
  if (mBatch.rows() > 0 && (mBound.sql != mBatch.sql || mBound.types != mBatch.types) && !handOver())
    return Added::Failed;
  if (mBatch.rows() == 0) {
    mBatch.sql = mBound.sql;
    mBatch.types = mBound.types;
    // Room for the whole batch at once, not grown and moved row by row.
    mBatch.lines.reserve(size_t(mBatchRows));
    mBatch.values.reserve(size_t(mBatchRows) * mBound.values.size());
  }
  mBatch.lines.push_back(line);
  for (QVariant& value : mBound.values) mBatch.values.push_back(std::move(value));
  if (mBatch.rows() >= mBatchRows && !handOver()) return Added::Failed;
  return Added::Yes;
}

// False when the writer failed earlier: its error is then set.
bool BulkInsert::handOver() {
  const bool handed = mWriter->write(std::exchange(mBatch, {}));
  mHandedOver = true;
  return handed || mWriter->wait();
}

bool BulkInsert::flushWriter() {
  const bool handed = mBatch.rows() == 0 || mWriter->write(std::exchange(mBatch, {}));
  const bool written = mWriter->wait() && handed;
  mHandedOver = false;
  for (SQLiteRowWriter::Refusal& refusal : mWriter->takeRefusals())
    mRefusals.push_back({refusal.line, std::move(refusal.message), refusal.code});
  mWritten = mWriter->written();
  return written;
}

bool BulkInsert::flush() {
  if (mWriter) return flushWriter();
  if (!open()) return true;
  const bool sent = sendPending();
  if (mServer->EndCopy(sent)) {
    mWritten += qint64(mRowEnds.size());
    mLeading = QStringLiteral("RELEASE SAVEPOINT ") + kBatchSavepoint + QStringLiteral("; ");
    clearBatch();
    return true;
  }
  // A connection that failed answers no statement: the rollback to the
  // savepoint fails too, and so does the run.
  if (!sent || !execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kBatchSavepoint)) {
    clearBatch();
    return false;
  }
  const bool retried = retryRowByRow();
  clearBatch();
  return retried;
}

// Each row of the refused batch alone, under its own savepoint: a refused
// row is rolled back to it and told, the others stay.
bool BulkInsert::retryRowByRow() {
  QString leading;
  for (size_t r = 0; r < mRowEnds.size(); ++r) {
    const qsizetype from = r == 0 ? 0 : mRowEnds[r - 1];
    if (!mServer->BeginCopy(mTableSql, mColumnNames, leading + QStringLiteral("SAVEPOINT ") + kRowSavepoint))
      return false;
    leading = QStringLiteral("RELEASE SAVEPOINT ") + kRowSavepoint + QStringLiteral("; ");
    const bool sent = mServer->CopyText(mText.constData() + from, mRowEnds[r] - from);
    if (mServer->EndCopy(sent)) {
      ++mWritten;
      continue;
    }
    if (!sent) return false;
    mRefusals.push_back({mRowLines[r], mServer->ErrorMessage(), mServer->ErrorCode()});
    if (!execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kRowSavepoint)) return false;
  }
  mLeading = leading + QStringLiteral("RELEASE SAVEPOINT ") + kBatchSavepoint + QStringLiteral("; ");
  return true;
}

bool BulkInsert::execute(const QString& sql) { return mServer->SQLExecute(sql); }

void BulkInsert::clearBatch() {
  mColumns.clear();
  mColumnNames.clear();
  mText.resize(0);  // its room stays for the next batch
  mRowEnds.clear();
  mRowLines.clear();
  mSent = 0;
}
