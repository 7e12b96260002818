// The import run's key field and renumbering: before BEGIN, the Key Field
// row is read and every "Create and Renumber" column of "source" shifted
// past its destination's largest value; inside the transaction, each row's
// destination record is looked up by its key value (ImportKeyLookup), and
// before the report the server's sequences are moved past the keys the run
// wrote.
#include "import/ImportRun.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/SQLiteDatabase.h"
#include "import/WindowImportTabuledText.h"
#include "records/SQLText.h"
#include "util/Strings.h"

#include <QCheckBox>
#include <algorithm>

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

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
  if (const qint64 code = w.mSourceDB->ErrorCode(); code != 0) {
    Utilitaires::Alerte(QStringLiteral("Database Error: ") + QString::number(code), w.mSourceDB->ErrorMessage(), false);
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
  mKeyLookup = std::make_unique<ImportKeyLookup>(*mDestination, keyFieldObject);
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
      if (mKeyLookup->usesKeyTable()) mFoundPrimary = destinationRS->Field(mKeyLookup->primaryKeyColumn()).Value();
      modifyDestinationRecord = true;
      return true;
    case ImportKeyLookup::Found::Several:
      Utilitaires::Alerte(WindowImportTabuledText::kErrorTheTable() + QRXDatabaseModule::ExtractTable(keyField) +
                              WindowImportTabuledText::kErrorMultipleValues() + ImportKeyLookup::cleanedValue(raw),
                          WindowImportTabuledText::kErrorImpossibleKeyField(), false);
      w.SkippedRecordForTableStat(w.mDestinationTable);
      return true;
    case ImportKeyLookup::Found::BadValue:
      Utilitaires::Alerte(ImportKeyLookup::kErrorBadValue(), raw, false);
      w.SkippedRecordForTableStat(w.mDestinationTable);
      return true;
    case ImportKeyLookup::Found::Failed: break;
  }
  return noted();
}

bool ImportRun::destinationInserted(qint64 rowID) {
  if (!mKeyLookup || !mKeyLookup->usesKeyTable()) return true;
  const std::shared_ptr<QRXField> primary = primaryKeyOf(*mDestination, mWindow.mDestinationTable);
  if (!primary) return true;
  // A key the record was given is its own; one the table drew is the one
  // the insert answers (on SQLite its rowid, which is that key then).
  QVariant key = rowID;
  for (const DatabaseRecord::Entry& entry : destinationDR->columns())
    if (sameName(entry.name, columnName(*primary)) && !entry.value.isNull()) key = entry.value;
  mKeyLookup->written(key);
  return noted();
}

// A found record whose key or primary key the row wrote: the key table
// forgets the entry under its former primary key and takes it under the
// one it holds now, so that later rows find it.
bool ImportRun::destinationUpdated() {
  if (!mKeyLookup || !mKeyLookup->usesKeyTable() || !destinationRS) return true;
  const QVariant primary = destinationRS->Field(mKeyLookup->primaryKeyColumn()).Value();
  const bool keyKept = destinationRS->Field(columnName(*keyFieldObject)).Value() == mFoundKey;
  if (keyKept && primary == mFoundPrimary) return true;
  if (primary != mFoundPrimary && !mKeyLookup->written(mFoundPrimary)) return noted();
  mKeyLookup->written(primary);
  return noted();
}

// ------------------------------------------------------------ before the report

bool ImportRun::finishKeys() { return moveSequences(); }

bool ImportRun::endKeyLookups(bool keep) {
  if (!keep) {
    // The rollback takes the key tables with it: dropping them first would
    // only read them back.
    if (mKeyLookup) mKeyLookup->abandon();
    mLinkedReads.clear();
    for (auto& lookup : mLinkedLookups)
      if (lookup) lookup->abandon();
    return true;
  }
  if (mKeyLookup && !mKeyLookup->end()) return noted();
  return endLinkedLookups();
}

// A server table whose key a sequence draws: when the run wrote keys of its
// own (a renumbered column, a mapped primary key), the sequence is moved
// past the largest key, never backwards, so the next ordinary insert does
// not collide. Inside the transaction: a Cancel takes it back as well.
bool ImportRun::moveSequences() {
  QRXDatabase& db = *mDestination;
  if (!db.isPostgreSql()) return true;
  WindowImportTabuledText& w = mWindow;
  for (const QString& table : std::as_const(w.tablesInvolved)) {
    const std::shared_ptr<QRXField> primary = primaryKeyOf(db, table);
    if (!primary || !primary->IsaInteger()) continue;
    const std::shared_ptr<QRXTable> t = db.GetTable(table);
    bool wroteKeys = Utilitaires::IsNameInList(table, w.TablesToCreateAndRenumber);
    for (const QString& reference : w.InvolvedFieldsForTable(table))
      wroteKeys = wroteKeys || sameName(QRXDatabaseModule::ExtractField(reference).trimmed(), primary->ColumnName) ||
                  sameName(QRXDatabaseModule::ExtractField(reference).trimmed(), columnName(*primary));
    if (!wroteKeys) continue;
    PreparedStatementPtr statement = db.Prepare(
        QStringLiteral("SELECT setval(x.s, x.m) FROM (SELECT CAST(pg_get_serial_sequence(?, ?) AS regclass) AS s, "
                       "(SELECT MAX(") +
        primary->SQLName() + QStringLiteral(") FROM ") + t->SQLName() +
        QStringLiteral(") AS m) AS x JOIN pg_sequences q ON CAST(format('%I.%I', q.schemaname, q.sequencename) AS "
                       "regclass) = x.s WHERE x.m IS NOT NULL AND q.increment_by > 0 AND x.m > "
                       "COALESCE(q.last_value, q.start_value - 1)"));
    if (!statement) return noted();
    statement->Bind(0, t->SQLName());
    statement->Bind(1, columnName(*primary));
    if (!statement->SQLSelect()) return noted();
  }
  return true;
}
