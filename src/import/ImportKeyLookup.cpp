// The key lookup of one table for one import run (see ImportKeyLookup.h).
#include "import/ImportKeyLookup.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXIndex.h"
#include "db/QRXTable.h"
#include "records/ValueFormats.h"

namespace {

// Whether the key itself is served by an index of its table: it names the
// records (a one-column integer key), leads the primary key, or is the
// first column of an index.
bool servedByIndex(const std::shared_ptr<QRXField>& key, const RecordNames& names) {
  if (!names.keyFields().empty() && names.keyFields().front() == key && key->IsPrimary) return true;
  for (const auto& index : key->Indexes) {
    if (!index) continue;
    const auto fields = index->fields();
    if (!fields.empty() && fields.front() == key) return true;
  }
  return false;
}

// The column's name as a record set of the table names it.
QString columnName(const QRXField& field) {
  return field.mCatalogueName.isEmpty() ? field.ColumnName : field.mCatalogueName;
}

}  // namespace

ImportKeyLookup::ImportKeyLookup(QRXDatabase& database, std::shared_ptr<QRXField> key, int slot, const QLocale& locale)
    : mDatabase(database), mKey(std::move(key)), mReader(locale) {
  mColumn = QRXDatabaseModule::QRXTypedColumn(*mKey);
  mColumn.name = mKey->TableFieldName();
  mKeyTableBase = slot == 0 ? QStringLiteral("qrx_import_keys") : QStringLiteral("qrx_import_keys_%1").arg(slot);
  const std::shared_ptr<QRXTable> table = mKey->mParent.lock();
  if (table) mNames = table->Names();
  mTableSql = table ? table->SQLName() : QString();
  mKeySql = mKey->SQLName();
  mIdSql = mNames.idExpression(QString());
  mNumeric = mKey->IsaNumber();
  mInteger = mKey->IsaInteger();
  mPostgres = database.isPostgreSql();
  mKeyTable = !(mInteger && servedByIndex(mKey, mNames));
}

ImportKeyLookup::~ImportKeyLookup() { abandon(); }

// SQLite: the records are named by the rowid (the table's own, or a
// primary key that is it: one column declared INTEGER, in a table with
// rowids), so every id is an integer and the key table can be keyed by it:
// one index to build, an entry replaced in one statement.
bool ImportKeyLookup::primaryIsRowid() {
  const std::shared_ptr<QRXTable> table = mKey->mParent.lock();
  if (!table) return false;
  if (mNames.kind() == RecordNames::Kind::RowId) return true;
  return mNames.kind() == RecordNames::Kind::Key && primaryIsRowid(*mDatabase.mDatabase, *table);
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
         db.SQLExecute(QStringLiteral("INSERT INTO ") + keyTableName() + QStringLiteral(" (id, k) SELECT ") + mIdSql +
                       QStringLiteral(", ") + keyExpression() + QStringLiteral(" FROM ") + mTableSql +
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
                     keyExpression() + QStringLiteral(" AS k, ") + mIdSql + QStringLiteral(" AS id FROM ") + mTableSql +
                     QStringLiteral(" WHERE ") + mKeySql + QStringLiteral(" IS NOT NULL")))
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
  mReady = false;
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

qint64 ImportKeyLookup::idOfCell(const DatabaseField& cell) const {
  return idsAreLiterals() ? mNames.idOfLiterals(cell.StringValue()) : cell.IntegerValue();
}

bool ImportKeyLookup::begin() {
  if (!mDatabase.mDatabase || mTableSql.isEmpty() || !primaryKeyField(mKey->mParent.lock()) || !mNames.namesRows()) {
    if (mDatabase.mDatabase)
      mDatabase.mDatabase->setError(Database::kBadParameter,
                                    mNames.whyReadOnly().isEmpty()
                                        ? QStringLiteral("No primary key for the key field ") + mKey->TableFieldName()
                                        : mNames.whyReadOnly());
    return false;
  }
  Database& db = *mDatabase.mDatabase;
  // The value side of the comparison, of the key's own kind.
  QString value = QStringLiteral("?");
  if (!mNumeric)
    value = db.FoldFunction() + QStringLiteral("(?)");
  else if (mPostgres)
    value = mInteger ? QStringLiteral("CAST(? AS BIGINT)") : QStringLiteral("CAST(? AS DOUBLE PRECISION)");
  // A record named by a number is written bound; one its key's literals
  // name, with them (RecordNames::condition), statement by statement.
  const QString byId = mNames.idColumn() + QStringLiteral(" = ?");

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
    mEntrySql = QStringLiteral(" (k, id) SELECT ") + keyExpression() + QStringLiteral(", ") + mIdSql +
                QStringLiteral(" FROM ") + mTableSql + QStringLiteral(" WHERE ");
    if (idsAreLiterals()) {
      // Written with the literals of each record (addEntry, removeEntry).
    } else if (mRowidKeys) {
      mAdd = db.Prepare(QStringLiteral("INSERT OR REPLACE INTO ") + keys + mEntrySql + byId);
      mRemove = db.Prepare(QStringLiteral("DELETE FROM ") + keys + QStringLiteral(" WHERE id = ?"));
      if (!mAdd || !mRemove) return false;
    } else if (mPostgres) {
      // One round trip: the old entry goes and the new one comes in one
      // statement (neither part sees the other's row).
      mAdd = db.Prepare(QStringLiteral("WITH gone AS (DELETE FROM ") + keys +
                        QStringLiteral(" WHERE id = ?) INSERT INTO ") + keys + mEntrySql + byId);
      if (!mAdd) return false;
    } else {
      mAdd = db.Prepare(QStringLiteral("INSERT INTO ") + keys + mEntrySql + byId);
      mRemove = db.Prepare(QStringLiteral("DELETE FROM ") + keys + QStringLiteral(" WHERE id = ?"));
      if (!mAdd || !mRemove) return false;
    }
  } else {
    mLookup = db.Prepare(QStringLiteral("SELECT ") + mIdSql + QStringLiteral(" FROM ") + mTableSql +
                         QStringLiteral(" WHERE ") + mKeySql + QStringLiteral(" = ") + value +
                         QStringLiteral(" LIMIT 2"));
  }
  mBegun = true;
  if (!mLookup) return false;
  if (!idsAreLiterals()) {
    mRead = db.Prepare(QStringLiteral("SELECT * FROM ") + mTableSql + QStringLiteral(" WHERE ") + byId);
    if (!mRead) return false;
  }
  mReady = true;
  return true;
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
  const qint64 id = idOfCell(ids->IdxField(1));
  RecordSetPtr record = read(id);
  if (!record) return {Found::Failed, nullptr};
  // Gone meanwhile (a trigger of an earlier row): nothing to modify.
  if (record->RecordCount() != 1) return {Found::Nothing, nullptr};
  return {Found::One, record, QString(), id};
}

RecordSetPtr ImportKeyLookup::read(qint64 id, bool edit) {
  RecordSetPtr record;
  if (idsAreLiterals()) {
    record = mDatabase.mDatabase->SQLSelect(QStringLiteral("SELECT * FROM ") + mTableSql + QStringLiteral(" WHERE ") +
                                            mNames.condition(id, QString()));
  } else if (mRead) {
    mRead->ClearBindings();
    mRead->Bind(0, id);
    record = mRead->SQLSelect();
  }
  if (!record) return nullptr;
  if (edit && record->RecordCount() == 1 && !record->Edit()) return nullptr;
  return record;
}

QVariantList ImportKeyLookup::keyValues(RecordSet& row) const {
  QVariantList values;
  for (const std::shared_ptr<QRXField>& field : mNames.keyFields()) values << row.Field(columnName(*field)).Value();
  return values;
}

qint64 ImportKeyLookup::idAfterWrite(qint64 id, const QVariantList& keyBefore, RecordSet& row) {
  switch (mNames.kind()) {
    case RecordNames::Kind::RowId:
    case RecordNames::Kind::None: return id;  // a rowid stays with its row
    case RecordNames::Kind::Key: {
      const DatabaseField key = row.Field(columnName(*mNames.keyFields().front()));
      return key.IsNull() ? id : key.IntegerValue();
    }
    case RecordNames::Kind::KeyValues: break;
  }
  const QVariantList values = keyValues(row);
  if (values == keyBefore) return id;
  // Another key: its literals as the engine writes them, from the table.
  QStringList equal;
  for (const std::shared_ptr<QRXField>& field : mNames.keyFields()) equal << field->SQLName() + QStringLiteral(" = ?");
  Database& db = *mDatabase.mDatabase;
  PreparedStatementPtr named = db.Prepare(QStringLiteral("SELECT ") + mIdSql + QStringLiteral(" FROM ") + mTableSql +
                                          QStringLiteral(" WHERE ") + equal.join(QStringLiteral(" AND ")));
  if (!named) return -1;
  named->BindAll(values);
  const RecordSetPtr answer = named->SQLSelect();
  if (!answer) return -1;
  if (answer->RecordCount() != 1) {
    db.setError(Database::kBadParameter,
                QStringLiteral("The record written is no longer found by its key in ") + mKey->TableName());
    return -1;
  }
  return idOfCell(answer->IdxField(1));
}

bool ImportKeyLookup::addEntry(qint64 id) {
  if (idsAreLiterals())
    return mDatabase.mDatabase->SQLExecute(QStringLiteral("INSERT INTO ") + keyTableName() + mEntrySql +
                                           mNames.condition(id, QString()));
  mAdd->ClearBindings();
  mAdd->Bind(0, id);
  if (mPostgres && !mRowidKeys) mAdd->Bind(1, id);
  return mAdd->SQLExecute();
}

bool ImportKeyLookup::removeEntry(qint64 id) {
  if (idsAreLiterals()) {
    const QString literal = mNames.idLiteral(id);
    return literal.isEmpty() || mDatabase.mDatabase->SQLExecute(QStringLiteral("DELETE FROM ") + keyTableName() +
                                                                QStringLiteral(" WHERE id = ") + literal);
  }
  mRemove->ClearBindings();
  mRemove->Bind(0, id);
  return mRemove->SQLExecute();
}

bool ImportKeyLookup::written(qint64 id) {
  if (!mKeyTable || !mReady) return true;
  if (mRowidKeys) {
    if (!addEntry(id)) return false;
    // Keyed by the rowid, an entry is replaced in place; a record no longer
    // under that id (given another key, or deleted) inserts nothing, and
    // its former entry goes.
    return mDatabase.mDatabase->RowsAffected() != 0 || removeEntry(id);
  }
  // On PostgreSQL a numbered record's statement removes the old entry too.
  if (!(mPostgres && !idsAreLiterals()) && !removeEntry(id)) return false;
  return addEntry(id);
}

bool ImportKeyLookup::end() {
  const bool made = mBegun && mKeyTable;
  abandon();
  if (!made || !mDatabase.mDatabase) return true;
  return mDatabase.mDatabase->SQLExecute(QStringLiteral("DROP TABLE ") + keyTableName());
}
