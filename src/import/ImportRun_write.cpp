// The import run's write of one row: the record of each linked table
// written back (or, under its do-not-store mark, a record the row created
// deleted again), then the destination record inserted or updated, each
// write counted in the window's statistics. A statement the database
// refuses is shown and ends the row and the loop there: a failed write is
// never counted.
#include "import/ImportRun.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/RecordNames.h"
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

bool ImportRun::keyLeftEmpty(const QString& table, const DatabaseRecord& record) {
  const std::shared_ptr<QRXTable> model = mDestination->GetTable(table);
  if (!model) return false;
  const RecordNames& names = model->Names();
  if (names.kind() != RecordNames::Kind::RowId && names.kind() != RecordNames::Kind::KeyValues) return false;
  for (const std::shared_ptr<QRXField>& field : names.keyFields()) {
    if (!field->IsPrimary || field->Generated || !field->DefaultValue.isEmpty()) continue;
    const QString column = qrximport::fieldTarget(*field).column;
    if (record.Contains(column) && !record.IsNull(column)) continue;
    WriteRefusals::Refusal why;
    why.missingValue = field->ColumnName;
    mRowRefusal = qrximport::SkippedRow{rowLine(), field->TableFieldName(), QString(), WriteRefusals::sentence(why)};
    return true;
  }
  return false;
}

bool ImportRun::writeDestination() {
  QRXDatabase& db = *mDestination;
  const QString& table = mWindow.mDestinationTable;
  if (createDestinationRecord && !badPrimaryKey && destinationDR) {
    if (keyLeftEmpty(table, *destinationDR)) return false;
    if (!keyBroughtOrDrawn(mDestinationSequence, *destinationDR)) return false;
    if (mBulk) return addToBulk();
    qint64 rowID = -1;
    {
      QRXDatabase::SilentErrors quiet(db);  // alerted once, by noted(), or named in the report
      rowID = db.InsertRecord(table, *destinationDR);
    }
    if (!rowWritten(table, destinationDR.get()) || !destinationInserted(rowID)) return false;
    mWindow.NewRecordForTableStat(table);
    // Only a record the key finds again can be written by a later row.
    if (mKeyLookup) tallyAdded(table, rowID);
  }
  if (modifyDestinationRecord && destinationRS) {
    if (mDestinationSequence >= 0)
      keyWritten(mDestinationSequence, destinationRS->Field(mSequences[size_t(mDestinationSequence)].column).Value());
    stampModification(*destinationRS, table);
    destinationRS->Update();
    if (!rowWritten(table, *destinationRS)) return false;
    // A record given without a lookup (a caller's own) is counted as written.
    if (!mKeyLookup) {
      mWindow.ModifyRecordForTableStat(table);
      return true;
    }
    const qint64 id = mKeyLookup->idAfterWrite(mFound.id, mFound.key, *destinationRS);
    if (id < 0) return noted();
    if (!destinationUpdated(id) || !tallyWritten(table, *mKeyLookup, mFound, id)) return false;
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
  ImportKeyLookup* lookup = i < mLinkedLookups.size() ? mLinkedLookups[i].get() : nullptr;
  const FoundRecord found = i < mLinkedFound.size() ? mLinkedFound[i] : FoundRecord();
  if (!doNotStore) {
    if (const qsizetype sequence = sequenceOf(qsizetype(i)); sequence >= 0)
      keyWritten(sequence, record->Field(mSequences[size_t(sequence)].column).Value());
    stampModification(*record, table);
    record->Update();
    if (!rowWritten(table, *record)) return false;
    if (lookup) {
      const qint64 id = lookup->idAfterWrite(found.id, found.key, *record);
      if (id < 0) return noted();
      if (!tallyWritten(table, *lookup, found, id)) return false;
    }
  } else if (linkedOutcomes[i] == LinkedOutcome::Modified) {
    // Found and left as it was under the mark.
    if (lookup && !tallyWritten(table, *lookup, found, found.id)) return false;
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

// ------------------------------------------------------------ the counts

// The stamps of the last change are the run's own, not the file's.
QStringList ImportRun::valuesOf(RecordSet& row) {
  QStringList values;
  for (int c = 1; c <= row.FieldCount(); ++c) {
    const DatabaseField field = row.IdxField(c);
    const QString name = field.Name();
    if (name.compare(QLatin1String("_modificationdate"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("__last_user_id"), Qt::CaseInsensitive) == 0)
      continue;
    // NULL apart from the empty text.
    values << (field.IsNull() ? QString() : u'=' + field.StringValue());
  }
  return values;
}

void ImportRun::tallyStep(const QString& table, int set, qint64 id, bool insert) {
  RecordTally& tally = mTallies[table.toLower()];
  std::unordered_set<qint64>& ids = set == 0 ? tally.added : set == 1 ? tally.modified : tally.unchanged;
  const bool done = insert ? ids.insert(id).second : ids.erase(id) > 0;
  if (done && mRowSavepoints) mRowTallySteps.push_back({table, set, id, insert});
}

void ImportRun::undoRowTallies() {
  for (auto step = mRowTallySteps.rbegin(); step != mRowTallySteps.rend(); ++step) {
    RecordTally& tally = mTallies[step->table.toLower()];
    std::unordered_set<qint64>& ids = step->set == 0 ? tally.added : step->set == 1 ? tally.modified : tally.unchanged;
    if (step->inserted)
      ids.erase(step->id);
    else
      ids.insert(step->id);
  }
  mRowTallySteps.clear();
}

void ImportRun::tallyAdded(const QString& table, qint64 id) {
  if (id >= 0) tallyStep(table, 0, id, true);
}

bool ImportRun::tallyWritten(const QString& table, ImportKeyLookup& lookup, const FoundRecord& found, qint64 idNow) {
  RecordTally& tally = mTallies[table.toLower()];
  // A record given another key by the row is followed to its new id.
  if (idNow != found.id) {
    for (int set = 0; set < 3; ++set) {
      const std::unordered_set<qint64>& ids = set == 0 ? tally.added : set == 1 ? tally.modified : tally.unchanged;
      if (!ids.count(found.id)) continue;
      tallyStep(table, set, found.id, false);
      tallyStep(table, set, idNow, true);
    }
  }
  // Counted already for good: nothing to read back.
  if (tally.added.count(idNow) || tally.modified.count(idNow)) return true;
  const RecordSetPtr now = lookup.read(idNow, false);
  if (!now) return noted();
  const bool changed = now->RecordCount() != 1 || valuesOf(*now) != found.values;
  if (changed) {
    if (tally.unchanged.count(idNow)) {
      tallyStep(table, 2, idNow, false);
      mWindow.UnchangedRecordForTableStat(table, -1);
    }
    tallyStep(table, 1, idNow, true);
    mWindow.ModifyRecordForTableStat(table);
  } else if (!tally.unchanged.count(idNow)) {
    tallyStep(table, 2, idNow, true);
    mWindow.UnchangedRecordForTableStat(table, 1);
  }
  return true;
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
