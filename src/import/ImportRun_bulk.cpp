// The import run's bulk path: the new records of a run that only adds
// records to its destination table go through COPY on PostgreSQL, and on
// SQLite to a writer's thread that inserts them while the run makes the
// next ones (see ImportRun.h and records/BulkInsert.h).
#include "import/ImportRun.h"

#include "db/QRXDatabase.h"
#include "import/WindowImportTabuledText.h"
#include "records/BulkInsert.h"

#include <algorithm>

void ImportRun::startBulk() {
  mBulk.reset();
  WindowImportTabuledText& w = mWindow;
  QRXDatabase& db = *mDestination;
  if (!(db.isPostgreSql() || db.isSQLite()) || !keyField.isEmpty()) return;
  if (w.tablesInvolved.size() != 1 || w.tablesInvolved[0].compare(w.mDestinationTable, Qt::CaseInsensitive) != 0)
    return;
  for (const FieldRow& row : fieldRows)
    if (!row.optionTag.isEmpty()) return;
  mBulk = std::make_unique<BulkInsert>(db, w.mDestinationTable);
}

qint64 ImportRun::rowLine() const { return mSourceBlock ? mSourceBlock->IdxField(1).IntegerValue() : 0; }

bool ImportRun::addToBulk() {
  WindowImportTabuledText& w = mWindow;
  QString why;
  BulkInsert::Added added;
  {
    QRXDatabase::SilentErrors quiet(*mDestination);  // a refused value is named in the report
    added = mBulk->add(*destinationDR, rowLine(), &why);
  }
  switch (added) {
    case BulkInsert::Added::Yes:
      w.NewRecordForTableStat(w.mDestinationTable);
      // Held until its batch has ended: a row refused then is named by its
      // field and value as well.
      mBulkRecords.emplace_back(rowLine(), destinationDR);
      break;
    case BulkInsert::Added::Refused:
      mBulkRefusals.push_back({{rowLine(), QString(), QString(), why}, destinationDR, mDestination->ErrorCode()});
      break;
    case BulkInsert::Added::Failed: return noted();
  }
  // A full batch was flushed on the way: its refusals, told at the flush
  // (a server may be copying the next batch meanwhile).
  takeBulkRefusals();
  return true;
}

bool ImportRun::flushBulk() {
  if (!mBulk) return true;
  if (mBulk->open()) {
    if (!mBulk->flush()) return noted();
    takeBulkRefusals();
  }
  tellBulkRefusals();
  return true;
}

void ImportRun::takeBulkRefusals() {
  for (BulkInsert::Refusal& refusal : mBulk->takeRefusals()) {
    mWindow.TakeBackNewRecordForTableStat(mWindow.mDestinationTable);
    // The batches' rows come in line order.
    const auto held = std::lower_bound(
        mBulkRecords.begin(), mBulkRecords.end(), refusal.line,
        [](const std::pair<qint64, std::shared_ptr<DatabaseRecord>>& row, qint64 line) { return row.first < line; });
    std::shared_ptr<DatabaseRecord> record = held != mBulkRecords.end() && held->first == refusal.line ? held->second
                                                                                                       : nullptr;
    mBulkRefusals.push_back(
        {{refusal.line, QString(), QString(), std::move(refusal.reason)}, std::move(record), refusal.code});
  }
}

void ImportRun::tellBulkRefusals() {
  // Every batch has ended: no row held can be refused any more.
  mBulkRecords.clear();
  for (BulkRefusal& refused : mBulkRefusals) {
    if (refused.record)
      explainRefusal(refused.row, {mWindow.mDestinationTable, *refused.record, refused.code, refused.row.reason});
    mWindow.SkippedRowForReport(mWindow.mDestinationTable, std::move(refused.row));
  }
  mBulkRefusals.clear();
}
