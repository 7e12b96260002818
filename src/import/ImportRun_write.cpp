// The import run's write of one row: the record of each linked table
// written back (or, under its do-not-store mark, a record the row created
// deleted again), then the destination record inserted or updated, each
// write counted in the window's statistics. A statement the database
// refuses is shown and ends the row and the loop there: a failed write is
// never counted.
#include "import/ImportRun.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/WriteRefusals.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"
#include "db/structure/SchemaSupport.h"
#include "import/WindowImportTabuledText.h"
#include "platform/DateTime.h"
#include "records/Session.h"

namespace {

// The columns of the record set's row as a record, as the refusal of its
// write is explained.
DatabaseRecord recordOfRow(RecordSet& rows) {
  DatabaseRecord record;
  for (int c = 1; c <= rows.FieldCount(); ++c) {
    const DatabaseField field = rows.IdxField(c);
    record.setColumn(field.Name(), field.ValueType(), field.IsNull() ? QVariant() : field.Value());
  }
  return record;
}

}  // namespace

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
    if (mBulk) return addToBulk();
    qint64 rowID = -1;
    {
      QRXDatabase::SilentErrors quiet(db);  // alerted once, by noted(), or named in the report
      rowID = db.InsertRecord(table, *destinationDR);
    }
    if (!rowWritten(table, destinationDR.get()) || !destinationInserted(rowID)) return false;
    mWindow.NewRecordForTableStat(table);
  }
  if (modifyDestinationRecord && destinationRS) {
    if (mDestinationSequence >= 0)
      keyWritten(mDestinationSequence, destinationRS->Field(mSequences[size_t(mDestinationSequence)].column).Value());
    stampModification(*destinationRS, table);
    destinationRS->Update();
    if (!rowWritten(table, *destinationRS) || !destinationUpdated()) return false;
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
    if (!rowWritten(table, *record)) return false;
  } else if (linkedOutcomes[i] == LinkedOutcome::Created) {
    record->DeleteRecord();
    if (!rowWritten()) return false;
    w.TakeBackNewRecordForTableStat(table);
  }
  w.LinkedRecordForTableStat(table);
  return true;
}

namespace {

// A write refused for what the row holds: a constraint, or a value its
// column cannot take (the records layer's own refusals among them), as
// opposed to a failure of the connection or of the database itself.
bool refusesTheRow(const QRXDatabase& db) {
  const qint64 code = db.ErrorCode();
  static const qint64 invalidText = QByteArrayLiteral("22P02").toLongLong(nullptr, 36);
  if (code == Database::kBadParameter || code == invalidText) return true;
  if (db.isPostgreSql()) {
    // SQLSTATE classes 22 (data exception) and 23 (integrity constraint).
    const QString state = PostgreSQLDatabase::stateOfCode(code);
    return state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23"));
  }
  if (db.isSQLite()) return SQLiteDatabase::refusesTheRow(int(code));
  return false;
}

}  // namespace

bool ImportRun::rowWritten(const QString& table, const DatabaseRecord* record) {
  QRXDatabase& db = *mDestination;
  if (db.ErrorCode() == 0) return true;
  if (db.InsertRecordGroupingActive() || !refusesTheRow(db)) return noted();
  mRowRefusal = qrximport::SkippedRow{rowLine(), QString(), QString(), db.ErrorMessage()};
  if (record != nullptr && !table.isEmpty())
    mRefusedWrite = RefusedWrite{table, *record, db.ErrorCode(), db.ErrorMessage()};
  return false;
}

bool ImportRun::rowWritten(const QString& table, RecordSet& rows) {
  if (mDestination->ErrorCode() == 0) return true;
  const DatabaseRecord record = recordOfRow(rows);
  return rowWritten(table, &record);
}

void ImportRun::explainRefusal(qrximport::SkippedRow& row, const RefusedWrite& refused) {
  QRXDatabase& db = *mDestination;
  // The error state as the rollback left it, for the rest of the run.
  const qint64 code = db.ErrorCode();
  const QString message = db.ErrorMessage();
  const WriteRefusals::Refusal why = WriteRefusals::explain(db, refused.table, refused.record, refused.code,
                                                            refused.message);
  if (db.mDatabase) {
    if (code == 0)
      db.mDatabase->clearError();
    else
      db.mDatabase->setError(code, message);
  }
  const QString inWords = WriteRefusals::sentence(why);
  const QString column = !why.missingValue.isEmpty() ? why.missingValue : why.column;
  if (inWords.isEmpty() || column.isEmpty()) return;
  const std::shared_ptr<QRXField> field = db.GetField(refused.table, column);
  row.field = field ? field->TableFieldName() : refused.table + u'.' + column;
  row.text = why.key;
  row.reason = inWords;
}

bool ImportRun::noted() {
  const qint64 code = mDestination->ErrorCode();
  // The database out of reach or its disk full: not the row's fault, and
  // told once as the run's end, in words.
  const bool outage = mDestination->IsOutage(code) || mDestination->IsDiskFull(code);
  if (outage) {
    mOutageCode = code;
    mOutageMessage = mDestination->ErrorMessage();
  }
  if (mDestination->ShowLastError(outage) == 0) return true;  // shown when not 0, but an outage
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
