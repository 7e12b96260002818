// The import run's bulk path: the new records of a run that only adds
// records to its destination table go through COPY on PostgreSQL, and on
// SQLite to a writer's thread that inserts them while the run makes the
// next ones (see ImportRun.h and records/BulkInsert.h).
#include "import/ImportRun.h"

#include "db/QRXDatabase.h"
#include "import/WindowImportTabuledText.h"
#include "records/BulkInsert.h"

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
    case BulkInsert::Added::Yes: w.NewRecordForTableStat(w.mDestinationTable); break;
    case BulkInsert::Added::Refused:
      w.SkippedRowForReport(w.mDestinationTable, {rowLine(), QString(), QString(), why});
      break;
    case BulkInsert::Added::Failed: return noted();
  }
  // A full batch was flushed on the way: its refusals.
  for (BulkInsert::Refusal& refusal : mBulk->takeRefusals()) {
    w.TakeBackNewRecordForTableStat(w.mDestinationTable);
    w.SkippedRowForReport(w.mDestinationTable, {refusal.line, QString(), QString(), refusal.reason});
  }
  return true;
}

bool ImportRun::flushBulk() {
  if (!mBulk || !mBulk->open()) return true;
  WindowImportTabuledText& w = mWindow;
  if (!mBulk->flush()) return noted();
  for (BulkInsert::Refusal& refusal : mBulk->takeRefusals()) {
    w.TakeBackNewRecordForTableStat(w.mDestinationTable);
    w.SkippedRowForReport(w.mDestinationTable, {refusal.line, QString(), QString(), refusal.reason});
  }
  return true;
}
