// The import run's write of one row: the record of each linked table
// written back (or, under its do-not-store mark, a record the row created
// deleted again), then the destination record inserted or updated, each
// write counted in the window's statistics. A statement the database
// refuses is shown and ends the row and the loop there: a failed write is
// never counted.
#include "import/ImportRun.h"

#include "db/QRXDatabase.h"
#include "db/structure/SchemaSupport.h"
#include "import/WindowImportTabuledText.h"
#include "platform/DateTime.h"
#include "records/Session.h"

// The linked records go first: a destination that links to one takes its
// key as the row leaves it (a row may write a linked record's key), and a
// server that checks the link at once finds the record written.
bool ImportRun::writeRow() {
  for (size_t i = 0; i < linkedOutcomes.size(); ++i)
    if (!writeLinked(i)) return false;
  linkDestination();
  return writeDestination();
}

bool ImportRun::writeDestination() {
  QRXDatabase& db = *mDestination;
  const QString& table = mWindow.mDestinationTable;
  if (createDestinationRecord && !badPrimaryKey && destinationDR) {
    if (!keyBroughtOrDrawn(mDestinationSequence, *destinationDR)) return false;
    qint64 rowID = -1;
    {
      QRXDatabase::SilentErrors quiet(db);  // alerted once, by noted()
      rowID = db.InsertRecord(table, *destinationDR);
    }
    if (!noted() || !destinationInserted(rowID)) return false;
    mWindow.NewRecordForTableStat(table);
  }
  if (modifyDestinationRecord && destinationRS) {
    if (mDestinationSequence >= 0)
      keyWritten(mDestinationSequence, destinationRS->Field(mSequences[size_t(mDestinationSequence)].column).Value());
    stampModification(*destinationRS, table);
    destinationRS->Update();
    if (!noted() || !destinationUpdated()) return false;
    mWindow.ModifyRecordForTableStat(table);
  }
  return true;
}

// A table without a usable record in this row (no match, several, a failed
// lookup) writes nothing and counts nothing. A record found in the table
// stays as it was under the mark; one the row created goes again, and so
// does its added count.
bool ImportRun::writeLinked(size_t i) {
  WindowImportTabuledText& w = mWindow;
  const QString table = w.tablesInvolved.value(qsizetype(i));
  if (qrxschema::sameName(table, w.mDestinationTable)) return true;
  const RecordSetPtr record = i < w.linkedTablesRS.size() ? w.linkedTablesRS[i] : nullptr;
  if (linkedOutcomes[i] == LinkedOutcome::None || !record) return true;
  const bool doNotStore = w.linkedTablesRSDoNotStore.value(qsizetype(i));
  if (!doNotStore) {
    if (const qsizetype sequence = sequenceOf(qsizetype(i)); sequence >= 0)
      keyWritten(sequence, record->Field(mSequences[size_t(sequence)].column).Value());
    stampModification(*record, table);
    record->Update();
    if (!noted()) return false;
  } else if (linkedOutcomes[i] == LinkedOutcome::Created) {
    record->DeleteRecord();
    if (!noted()) return false;
    w.TakeBackNewRecordForTableStat(table);
  }
  w.LinkedRecordForTableStat(table);
  return true;
}

bool ImportRun::noted() {
  if (mDestination->ShowLastError(false) == 0) return true;  // shown when not 0
  mFailed = true;
  return false;
}

// An update says who changed the record last and when, as a page save does.
void ImportRun::stampModification(RecordSet& record, const QString& table) {
  if (!record.IsEditing()) return;
  QRXDatabase& db = *mDestination;
  const QString modified = QStringLiteral("_modificationdate");
  const QString user = QStringLiteral("__last_user_id");
  if (record.HasColumn(modified) && db.FieldExists(table, modified))
    record.Field(modified).DateValue(platform::DateTime::now());
  if (record.HasColumn(user) && db.FieldExists(table, user))
    record.Field(user).IntegerValue(QRXDatabaseModule::QRXCurrentUserID);
}
