// The key lookup of one table for one import run (see ImportKeyLookup.h).
#include "import/ImportKeyLookup.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXIndex.h"
#include "db/QRXTable.h"
#include "records/ValueFormats.h"

namespace {

// Whether the key itself is served by an index of its table: it is the
// primary key, or the first column of an index.
bool servedByIndex(const std::shared_ptr<QRXField>& key) {
  if (key->IsPrimary) return true;
  for (const auto& index : key->Indexes) {
    if (!index) continue;
    const auto fields = index->fields();
    if (!fields.empty() && fields.front() == key) return true;
  }
  return false;
}

}  // namespace

ImportKeyLookup::ImportKeyLookup(QRXDatabase& database, std::shared_ptr<QRXField> key, int slot, const QLocale& locale)
    : mDatabase(database), mKey(std::move(key)), mReader(locale) {
  mColumn = QRXDatabaseModule::QRXTypedColumn(*mKey);
  mColumn.name = mKey->TableFieldName();
  mKeyTableBase = slot == 0 ? QStringLiteral("qrx_import_keys") : QStringLiteral("qrx_import_keys_%1").arg(slot);
  const std::shared_ptr<QRXTable> table = mKey->mParent.lock();
  const std::shared_ptr<QRXField> primary = primaryKeyField(mKey->mParent.lock());
  mTableSql = table ? table->SQLName() : QString();
  mKeySql = mKey->SQLName();
  mPrimarySql = primary ? primary->SQLName() : QString();
  mNumeric = mKey->IsaNumber();
  mInteger = mKey->IsaInteger();
  mPostgres = database.isPostgreSql();
  mKeyTable = !(mInteger && servedByIndex(mKey));
}

ImportKeyLookup::~ImportKeyLookup() { abandon(); }

// SQLite: the primary key is the table's rowid (one column declared
// INTEGER, in a table with rowids), so every value is an integer and the
// key table can be keyed by it: one index to build, an entry replaced in
// one statement.
bool ImportKeyLookup::primaryIsRowid() {
  const std::shared_ptr<QRXTable> table = mKey->mParent.lock();
  return table && primaryIsRowid(*mDatabase.mDatabase, *table);
}

bool ImportKeyLookup::primaryIsRowid(Database& db, const QRXTable& table) {
  const QString name = table.mCatalogueName.isEmpty() ? table.TableName : table.mCatalogueName;
  PreparedStatementPtr statement = db.Prepare(
      QStringLiteral("SELECT (SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0) = 1 AND "
                     "(SELECT upper(type) FROM pragma_table_info(?1) WHERE pk = 1) = 'INTEGER' AND NOT "
                     "EXISTS (SELECT 1 FROM pragma_index_list(?1) WHERE origin = 'pk')"));
  if (!statement) return false;
  statement->Bind(0, name);
  const RecordSetPtr answer = statement->SQLSelect();
  return answer && answer->RecordCount() == 1 && answer->IdxField(1).IntegerValue() == 1;
}

bool ImportKeyLookup::buildRowidKeyTable() {
  Database& db = *mDatabase.mDatabase;
  return db.SQLExecute(QStringLiteral("CREATE TEMP TABLE ") + mKeyTableBase +
                       QStringLiteral(" (id INTEGER PRIMARY KEY, k)")) &&
         db.SQLExecute(QStringLiteral("INSERT INTO ") + keyTableName() + QStringLiteral(" (id, k) SELECT ") +
                       mPrimarySql + QStringLiteral(", ") + keyExpression() + QStringLiteral(" FROM ") + mTableSql +
                       QStringLiteral(" WHERE ") + mKeySql + QStringLiteral(" IS NOT NULL")) &&
         db.SQLExecute(QStringLiteral("CREATE INDEX ") + keyTableName() + QStringLiteral("_k ON ") + mKeyTableBase +
                       QStringLiteral(" (k)"));
}

// Any engine: the key table made by one statement, one index serving the
// lookups and one the removal of a record's entry when its key is written.
bool ImportKeyLookup::buildKeyTable() {
  Database& db = *mDatabase.mDatabase;
  const QString keys = keyTableName();
  if (!db.SQLExecute(QStringLiteral("CREATE TEMP TABLE ") + mKeyTableBase + QStringLiteral(" AS SELECT ") +
                     keyExpression() + QStringLiteral(" AS k, ") + mPrimarySql + QStringLiteral(" AS id FROM ") +
                     mTableSql + QStringLiteral(" WHERE ") + mKeySql + QStringLiteral(" IS NOT NULL")))
    return false;
  for (const QString& columns : {QStringLiteral("k, id"), QStringLiteral("id")}) {
    const QString index = mPostgres
                              ? QStringLiteral("CREATE INDEX ON ") + keys + QStringLiteral(" (") + columns + u')'
                              : QStringLiteral("CREATE INDEX ") + keys + u'_' + columns.left(1) +
                                    QStringLiteral(" ON ") + mKeyTableBase + QStringLiteral(" (") + columns + u')';
    if (!db.SQLExecute(index)) return false;
  }
  return true;
}

void ImportKeyLookup::abandon() {
  mLookup.reset();
  mRead.reset();
  mAdd.reset();
  mRemove.reset();
  mBegun = false;
}

std::shared_ptr<QRXField> ImportKeyLookup::primaryKeyField(const std::shared_ptr<QRXTable>& table) {
  if (!table) return nullptr;
  for (const auto& field : table->Fields)
    if (field && field->IsPrimary) return field;
  return nullptr;
}

QString ImportKeyLookup::primaryKeyColumn() const {
  const std::shared_ptr<QRXField> primary = primaryKeyField(mKey->mParent.lock());
  return primary ? primary->ColumnName : QString();
}

QString ImportKeyLookup::cleanedValue(const QString& raw) {
  QString value = raw;
  return value.replace(u'\'', QLatin1String("''")).toLower();
}

QVariant ImportKeyLookup::boundNumber(const QString& text, QString* refusal) const {
  const TypedValues::Reading reading = mReader.read(text, mColumn);
  if (!reading.isValue()) {
    if (reading.isRefused()) *refusal = reading.refusal.message();
    return {};
  }
  if (mInteger) return reading.value.toLongLong();
  const std::optional<double> value = TypedValues::plainDouble(reading.value);
  return value ? QVariant(*value) : QVariant();
}

// What the key table holds, and what a direct lookup compares.
QString ImportKeyLookup::keyExpression() const {
  if (mInteger) return mKeySql;
  if (mNumeric)
    return QStringLiteral("CAST(") + mKeySql +
           (mPostgres ? QStringLiteral(" AS DOUBLE PRECISION)") : QStringLiteral(" AS REAL)"));
  const QString fold = mDatabase.mDatabase->FoldFunction();
  if (mKey->IsaString()) return fold + u'(' + mKeySql + u')';
  return fold + QStringLiteral("(CAST(") + mKeySql + QStringLiteral(" AS TEXT))");
}

QString ImportKeyLookup::keyTableName() const {
  return (mPostgres ? QStringLiteral("pg_temp.") : QStringLiteral("temp.")) + mKeyTableBase;
}

bool ImportKeyLookup::begin() {
  if (!mDatabase.mDatabase || mTableSql.isEmpty() || mPrimarySql.isEmpty()) {
    if (mDatabase.mDatabase)
      mDatabase.mDatabase->setError(Database::kBadParameter,
                                    QStringLiteral("No primary key for the key field ") + mKey->TableFieldName());
    return false;
  }
  Database& db = *mDatabase.mDatabase;
  // The value side of the comparison, of the key's own kind.
  QString value = QStringLiteral("?");
  if (!mNumeric)
    value = db.FoldFunction() + QStringLiteral("(?)");
  else if (mPostgres)
    value = mInteger ? QStringLiteral("CAST(? AS BIGINT)") : QStringLiteral("CAST(? AS DOUBLE PRECISION)");

  if (mKeyTable) {
    const QString keys = keyTableName();
    mBegun = true;
    mRowidKeys = !mPostgres && primaryIsRowid();
    if (!mPostgres && !mWideCache)
      mWideCache = std::make_unique<SQLiteDatabase::WideTemporaryCache>(mDatabase.mDatabase);
    if (mRowidKeys && !buildRowidKeyTable()) {
      // A value the rowid cannot hold after all: the general form.
      if (!db.SQLExecute(QStringLiteral("DROP TABLE IF EXISTS ") + keys)) return false;
      mRowidKeys = false;
    }
    if (!mRowidKeys && !buildKeyTable()) return false;
    if (mPostgres && !db.SQLExecute(QStringLiteral("ANALYZE ") + keys)) return false;
    mLookup = db.Prepare(QStringLiteral("SELECT id FROM ") + keys + QStringLiteral(" WHERE k = ") + value +
                         QStringLiteral(" LIMIT 2"));
    // A record's entry follows its key, NULL included (a NULL key is never
    // found); a record gone meanwhile leaves an entry that reads nothing.
    const QString entry = QStringLiteral(" (k, id) SELECT ") + keyExpression() + QStringLiteral(", ") + mPrimarySql +
                          QStringLiteral(" FROM ") + mTableSql + QStringLiteral(" WHERE ") + mPrimarySql +
                          QStringLiteral(" = ?");
    if (mRowidKeys) {
      mAdd = db.Prepare(QStringLiteral("INSERT OR REPLACE INTO ") + keys + entry);
      mRemove = db.Prepare(QStringLiteral("DELETE FROM ") + keys + QStringLiteral(" WHERE id = ?"));
      if (!mAdd || !mRemove) return false;
    } else if (mPostgres) {
      // One round trip: the old entry goes and the new one comes in one
      // statement (neither part sees the other's row).
      mAdd = db.Prepare(QStringLiteral("WITH gone AS (DELETE FROM ") + keys +
                        QStringLiteral(" WHERE id = ?) INSERT INTO ") + keys + entry);
      if (!mAdd) return false;
    } else {
      mAdd = db.Prepare(QStringLiteral("INSERT INTO ") + keys + entry);
      mRemove = db.Prepare(QStringLiteral("DELETE FROM ") + keys + QStringLiteral(" WHERE id = ?"));
      if (!mAdd || !mRemove) return false;
    }
  } else {
    mLookup = db.Prepare(QStringLiteral("SELECT ") + mPrimarySql + QStringLiteral(" FROM ") + mTableSql +
                         QStringLiteral(" WHERE ") + mKeySql + QStringLiteral(" = ") + value +
                         QStringLiteral(" LIMIT 2"));
  }
  mBegun = true;
  if (!mLookup) return false;
  mRead = db.Prepare(QStringLiteral("SELECT * FROM ") + mTableSql + QStringLiteral(" WHERE ") + mPrimarySql +
                     QStringLiteral(" = ?"));
  return mRead != nullptr;
}

ImportKeyLookup::Answer ImportKeyLookup::find(const QString& value) {
  QVariant bound = value;
  if (mNumeric) {
    QString refusal;
    bound = boundNumber(value, &refusal);
    if (bound.isNull()) return {Found::BadValue, nullptr, refusal};
  }
  mLookup->ClearBindings();
  mLookup->Bind(0, bound);
  const RecordSetPtr ids = mLookup->SQLSelect();
  if (!ids) return {Found::Failed, nullptr};
  if (ids->RecordCount() == 0) return {Found::Nothing, nullptr};
  if (ids->RecordCount() > 1) return {Found::Several, nullptr};
  mRead->ClearBindings();
  mRead->Bind(0, ids->IdxField(1).Value());
  RecordSetPtr record = mRead->SQLSelect();
  if (!record) return {Found::Failed, nullptr};
  // Gone meanwhile (a trigger of an earlier row): nothing to modify.
  if (record->RecordCount() != 1) return {Found::Nothing, nullptr};
  if (!record->Edit()) return {Found::Failed, nullptr};
  return {Found::One, record};
}

bool ImportKeyLookup::written(const QVariant& primaryKey) {
  if (!mKeyTable || !mAdd) return true;
  const auto remove = [this, &primaryKey] {
    mRemove->ClearBindings();
    mRemove->Bind(0, primaryKey);
    return mRemove->SQLExecute();
  };
  if (mRemove && !mRowidKeys && !remove()) return false;
  mAdd->ClearBindings();
  mAdd->Bind(0, primaryKey);
  if (mPostgres && !mRowidKeys) mAdd->Bind(1, primaryKey);
  if (!mAdd->SQLExecute()) return false;
  // Keyed by the rowid, an entry is replaced in place; a record no longer
  // under that key (given another one, or deleted) inserts nothing, and its
  // former entry goes.
  if (mRowidKeys && mDatabase.mDatabase->RowsAffected() == 0) return remove();
  return true;
}

bool ImportKeyLookup::end() {
  const bool made = mBegun && mKeyTable;
  abandon();
  if (!made || !mDatabase.mDatabase) return true;
  return mDatabase.mDatabase->SQLExecute(QStringLiteral("DROP TABLE ") + keyTableName());
}
