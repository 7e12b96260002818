// The import run's key field and renumbering: before BEGIN, the Key Field
// row is read and every "Create and Renumber" column of "source" shifted
// past its destination's largest value; inside the transaction, each row's
// destination record is looked up by its key value (ImportKeyLookup), and
// on a server the sequences of the keys the mapping writes are kept past
// every key the run writes, from before the first row to the report.
#include "import/ImportRun.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/SQLiteDatabase.h"
#include "db/structure/SchemaSupport.h"
#include "import/WindowImportTabuledText.h"
#include "records/SQLText.h"
#include "util/Strings.h"

#include <QCheckBox>
#include <algorithm>

namespace {

using qrxschema::sameName;

// The column's name as a record set of the table names it.
QString columnName(const QRXField& field) {
  return field.mCatalogueName.isEmpty() ? field.ColumnName : field.mCatalogueName;
}

std::shared_ptr<QRXField> primaryKeyOf(QRXDatabase& db, const QString& table) {
  return ImportKeyLookup::primaryKeyField(db.GetTable(table));
}

}  // namespace

// ------------------------------------------------------------ before BEGIN

bool ImportRun::prepareKeys() {
  WindowImportTabuledText& w = mWindow;
  QRXDatabase& db = *mDestination;
  keyField.clear();
  keyFieldObject.reset();
  keyFieldPosition = -1;
  // A Key Field row on a linked table is that table's linked key: it never
  // looks the destination up.
  const QString named = w.KeyFieldOfListMapping();
  if (!named.isEmpty()) {
    w.cbGroupInsert()->setChecked(false);
    if (sameName(QRXDatabaseModule::ExtractTable(named).trimmed(), w.mDestinationTable)) {
      keyField = named;
      keyFieldObject = db.GetField(named);
      keyFieldPosition = w.KeyFieldPositionOfListMapping();
    }
  }

  w.FieldsToCreateAndRenumber.clear();
  renumberedColumns.assign(static_cast<size_t>(std::max<qint64>(w.mNumberOfSourceFields, 0) + 2), false);
  const qrximport::MappingRows rows = w.mappingRows();
  const qint64 sourceRows = std::min<qint64>(w.mNumberOfSourceFields, qint64(rows.size()));
  const QString renumber = WindowImportTabuledText::kCreateAndRenumber();
  for (qsizetype t = 0; t < w.tablesInvolved.size(); ++t) {
    const QString table = w.tablesInvolved[t];
    recordLinkedPrimaryKey(t);
    for (const QString& field : w.InvolvedFieldsForTable(table)) {
      for (qint64 k = 0; k < sourceRows; ++k) {
        const qrximport::MappingRow& row = rows[size_t(k)];
        if (renumberedColumns[size_t(k + 1)] || !qrximport::hasOption(row, renumber)) continue;
        const QStringList items = Utilitaires::ToListOfStrings(row.destination, QStringLiteral(","));
        const bool named = std::any_of(items.begin(), items.end(),
                                       [&](const QString& d) { return sameName(d, field); });
        if (named && !renumberColumn(k + 1, row.destination)) return false;
        yieldWhenDue();
      }
    }
  }
  return true;
}

// One column shifted against the largest value of its first destination.
// A failed maximum or minimum, or an offset past 64 bits, ends the run
// here: a column shifted by a wrong offset would write wrong keys.
bool ImportRun::renumberColumn(qint64 column, const QString& destination) {
  WindowImportTabuledText& w = mWindow;
  QRXDatabase& db = *mDestination;
  const QString first = qrximport::destinationItems(destination).value(0);
  Utilitaires::AppendUnique(w.FieldsToCreateAndRenumber, first);
  Utilitaires::AppendUnique(w.TablesToCreateAndRenumber, QRXDatabaseModule::ExtractTable(first));

  const qint64 maximum = db.MaximumForTableField(1, first);
  if (db.ShowLastError(false) != 0) return false;
  const qint64 minimum = w.MinimumForImportField(column);
  if (w.mSourceDB->ErrorCode() != 0) {
    QRXDatabase::ShowConnectionError(w.mSourceDB);
    return false;
  }
  qint64 difference = 0;
  qint64 offset = 0;
  if (__builtin_sub_overflow(maximum, minimum, &difference) || __builtin_add_overflow(difference, 1, &offset)) {
    Utilitaires::Alerte(kErrorRenumberingOutOfRange() + first, QString(), false);
    return false;
  }
  w.OffsetSourceFieldWIthInteger(column, offset);
  renumberedColumns[size_t(column)] = true;
  return true;
}

// ------------------------------------------------------------ the rows

bool ImportRun::startKeyLookup() {
  if (keyField.isEmpty() || !keyFieldObject) return true;
  mKeyLookup = std::make_unique<ImportKeyLookup>(*mDestination, keyFieldObject, 0, mReader.locale());
  if (mKeyLookup->begin()) return true;
  mDestination->ShowLastError(false);
  return false;
}

bool ImportRun::lookupDestination() {
  createDestinationRecord = false;
  modifyDestinationRecord = false;
  destinationRS.reset();
  if (keyField.isEmpty() || !mKeyLookup) {
    destinationDR = std::make_shared<DatabaseRecord>();
    createDestinationRecord = true;
    return true;
  }
  WindowImportTabuledText& w = mWindow;
  const QString raw =
      mSourceBlock->Field(QStringLiteral("field") + QString::number(keyFieldPosition + 1)).StringValue();
  const ImportKeyLookup::Answer answer = mKeyLookup->find(raw);
  switch (answer.found) {
    case ImportKeyLookup::Found::Nothing:
      destinationDR = std::make_shared<DatabaseRecord>();
      createDestinationRecord = true;
      return true;
    case ImportKeyLookup::Found::One:
      destinationRS = answer.record;
      mFoundKey = destinationRS->Field(columnName(*keyFieldObject)).Value();
      mFound = {answer.id, mKeyLookup->keyValues(*destinationRS), valuesOf(*destinationRS)};
      modifyDestinationRecord = true;
      return true;
    // The row is skipped and named in the report.
    case ImportKeyLookup::Found::Several:
      w.SkippedRowForReport(w.mDestinationTable,
                            {rowLine(), keyField, raw,
                             WindowImportTabuledText::kErrorTheTable() + QRXDatabaseModule::ExtractTable(keyField) +
                                 WindowImportTabuledText::kErrorMultipleValues() + ImportKeyLookup::cleanedValue(raw)});
      return true;
    case ImportKeyLookup::Found::BadValue:
      w.SkippedRowForReport(
          w.mDestinationTable,
          {rowLine(), keyField, raw, answer.reason.isEmpty() ? ImportKeyLookup::kErrorBadValue() : answer.reason});
      return true;
    case ImportKeyLookup::Found::Failed: break;
  }
  return noted();
}

// The insert answers the new record's id as its table names records
// (the key the record was given or the table drew, its rowid, or its whole
// key's literals): the key table takes the record under it.
bool ImportRun::destinationInserted(qint64 rowID) {
  if (!mKeyLookup || !mKeyLookup->usesKeyTable()) return true;
  mKeyLookup->written(rowID);
  return noted();
}

// A found record whose key or primary key the row wrote: the key table
// forgets the entry under its former id and takes it under the one it
// holds now, so that later rows find it.
bool ImportRun::destinationUpdated(qint64 id) {
  if (!mKeyLookup || !mKeyLookup->usesKeyTable() || !destinationRS) return true;
  const bool keyKept = destinationRS->Field(columnName(*keyFieldObject)).Value() == mFoundKey;
  if (keyKept && id == mFound.id) return true;
  if (id != mFound.id && !mKeyLookup->written(mFound.id)) return noted();
  mKeyLookup->written(id);
  return noted();
}

// ------------------------------------------------------------ before the report

bool ImportRun::endKeyLookups(bool keep) {
  if (!keep) {
    // The rollback takes the key tables with it: dropping them first would
    // only read them back.
    if (mKeyLookup) mKeyLookup->abandon();
    for (auto& lookup : mLinkedLookups)
      if (lookup) lookup->abandon();
    return true;
  }
  if (mKeyLookup && !mKeyLookup->end()) return noted();
  return endLinkedLookups();
}

// ------------------------------------------------------------ drawn keys

// A table whose integer primary key the mapping writes (a mapped or
// renumbered key) may get rows that bring their key and rows that draw one
// from the database. A drawn key must be none that a row of the file
// brings, before or after it: so every drawn key lies past the largest key
// of the source (one reading of "source" per mapped column, before the
// first row), and past any key a row brought beyond that (a plug-in
// option's answer, known only when its row comes).
//   PostgreSQL: the sequence is moved there after BEGIN, again before a
//   drawing row when a row brought a key past it, and before the report
//   past every key the table holds; never backwards. A sequence is not
//   transactional: a Cancel leaves it moved, which only leaves numbers
//   unused.
//   SQLite, a rowid key: the engine would draw the next key past the
//   table's largest (or its AUTOINCREMENT counter), which a later row may
//   bring, so the run draws it itself, past both.
bool ImportRun::prepareSequences() {
  WindowImportTabuledText& w = mWindow;
  QRXDatabase& db = *mDestination;
  mSequences.clear();
  mSequenceOfTable.assign(size_t(w.tablesInvolved.size()), -1);
  mDestinationSequence = -1;
  const bool server = db.isPostgreSql();
  if (!server && !db.isSQLite()) return true;
  for (qsizetype i = 0; i < w.tablesInvolved.size(); ++i) {
    const QString& table = w.tablesInvolved[i];
    const std::shared_ptr<QRXTable> t = db.GetTable(table);
    const std::shared_ptr<QRXField> primary = primaryKeyOf(db, table);
    if (!t || !primary || !primary->IsaInteger()) continue;
    // A linked table's integer key under "Create if not Exists" is never
    // written: the row's value stands for the record's own key.
    const bool destination = sameName(table, w.mDestinationTable);
    if (!destination && w.linkedKeyFieldsCreateIfNotExists.value(i)) continue;
    bool writes = false;
    const std::optional<qint64> largest = largestKeyToWrite(primary, &writes);
    if (!largest) return false;
    if (!writes) continue;
    SequenceKeys sequence;
    sequence.column = qrximport::fieldTarget(*primary).column;
    sequence.typeCode = qrximport::fieldTarget(*primary).typeCode;
    sequence.written = *largest;
    if (server) {
      sequence.table = t->SQLName();
      sequence.keyColumn = columnName(*primary);
      sequence.move = db.Prepare(
          QStringLiteral("SELECT setval(x.s, x.m) FROM (SELECT CAST(pg_get_serial_sequence(?, ?) AS regclass) AS s, "
                         "GREATEST(CAST(? AS bigint), (SELECT MAX(") +
          primary->SQLName() + QStringLiteral(") FROM ") + t->SQLName() +
          QStringLiteral(")) AS m) AS x JOIN pg_sequences q ON CAST(format('%I.%I', q.schemaname, q.sequencename) "
                         "AS regclass) = x.s WHERE x.m IS NOT NULL AND q.increment_by > 0 AND x.m > "
                         "COALESCE(q.last_value, q.start_value - 1)"));
      if (!sequence.move) return noted();
    } else {
      if (!ImportKeyLookup::primaryIsRowid(*db.mDatabase, *t)) continue;
      const std::optional<qint64> taken = largestKeyTaken(*t, *primary);
      if (!taken) return false;
      sequence.covered = *taken;
    }
    mSequenceOfTable[size_t(i)] = qsizetype(mSequences.size());
    if (destination) mDestinationSequence = qsizetype(mSequences.size());
    mSequences.push_back(std::move(sequence));
    if (server && !moveSequence(mSequences.back())) return false;
  }
  return true;
}

// The largest key the mapping's rows give the field (*writes: some row
// does): a calculated row's text, each source column's largest value read
// as SQLite reads a number's text (a text that is none gives 0); kNoKey
// without any; none when a read failed (shown).
std::optional<qint64> ImportRun::largestKeyToWrite(const std::shared_ptr<QRXField>& field, bool* writes) {
  qint64 largest = kNoKey;
  QStringList columns;
  *writes = false;
  for (const FieldRow& row : fieldRows) {
    for (const FieldDestination& d : row.destinations) {
      if (d.field != field) continue;
      *writes = true;
      if (row.sourceColumn.isEmpty())
        largest = std::max(largest, qrximport::convertValue(row.literal, qrximport::ValueKind::Integer).integer);
      else
        Utilitaires::AppendUnique(columns, row.sourceColumn);
    }
  }
  SQLiteDatabase& source = *mWindow.mSourceDB;
  for (const QString& column : std::as_const(columns)) {
    // "field" and a number: a name the run made itself.
    QString sql = QStringLiteral("select max(cast(") + column + QStringLiteral(" as integer)) from source");
    if (mIgnoreFirstLine) sql += QStringLiteral(" where id > (select min(id) from source)");
    const RecordSetPtr rows = source.SQLSelect(sql);
    if (!rows || source.ErrorCode() != 0) {
      QRXDatabase::ShowConnectionError(mWindow.mSourceDB);
      return std::nullopt;
    }
    if (!rows->IsEOF() && !rows->IdxField(1).IsNull()) largest = std::max(largest, rows->IdxField(1).IntegerValue());
  }
  return largest;
}

// SQLite: the largest key the table holds or, with AUTOINCREMENT, ever
// held; none when the read failed (shown).
std::optional<qint64> ImportRun::largestKeyTaken(const QRXTable& table, const QRXField& primary) {
  Database& db = *mDestination->mDatabase;
  const QString largest = QStringLiteral("SELECT MAX(") + primary.SQLName() + QStringLiteral(") AS x FROM ") +
                          table.SQLName();
  // The counter's table exists once some table of the file has AUTOINCREMENT.
  const RecordSetPtr counter = db.SQLSelect(
      QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'"));
  const bool counted = counter && counter->RecordCount() == 1;
  PreparedStatementPtr read = db.Prepare(
      counted ? QStringLiteral("SELECT MAX(x) FROM (") + largest +
                    QStringLiteral(" UNION ALL SELECT seq FROM sqlite_sequence WHERE name = ?)")
              : largest);
  RecordSetPtr rows;
  if (read) {
    if (counted) read->Bind(0, table.mCatalogueName.isEmpty() ? table.TableName : table.mCatalogueName);
    rows = read->SQLSelect();
  }
  if (!rows) {
    noted();
    return std::nullopt;
  }
  return rows->IsEOF() || rows->IdxField(1).IsNull() ? kNoKey : rows->IdxField(1).IntegerValue();
}

bool ImportRun::moveSequence(SequenceKeys& sequence) {
  PreparedSQLStatement& move = *sequence.move;
  move.ClearBindings();
  move.Bind(0, sequence.table);
  move.Bind(1, sequence.keyColumn);
  move.Bind(2, sequence.written);
  if (!move.SQLSelect()) return noted();
  sequence.covered = sequence.written;
  return true;
}

void ImportRun::keyWritten(qsizetype sequence, const QVariant& key) {
  if (sequence < 0 || key.isNull()) return;
  bool number = false;
  const qint64 value = key.toLongLong(&number);
  SequenceKeys& keys = mSequences[size_t(sequence)];
  if (number) keys.written = std::max(keys.written, value);
}

bool ImportRun::keyBroughtOrDrawn(qsizetype sequence, DatabaseRecord& record) {
  if (sequence < 0) return true;
  SequenceKeys& keys = mSequences[size_t(sequence)];
  if (!record.IsNull(keys.column)) {
    keys.written = std::max(keys.written, record.Int64Column(keys.column));
    return true;
  }
  // The sequence is moved by a statement: the bulk path's batch ends first.
  if (keys.move) return keys.written <= keys.covered || (flushBulk() && moveSequence(keys));
  // An empty table starts at 1, as SQLite's own draw would.
  const qint64 last = std::max({keys.written, keys.covered, qint64(0)});
  if (last == std::numeric_limits<qint64>::max()) return true;  // no key past it: the engine's own answer
  keys.covered = last + 1;
  record.setColumn(keys.column, keys.typeCode, keys.covered);
  return true;
}

bool ImportRun::finishKeys() {
  for (SequenceKeys& sequence : mSequences)
    if (sequence.move && !moveSequence(sequence)) return false;
  return true;
}
