// Copying records inside one database: RecordCopy (records/RecordCopy.h),
// the routine every duplication goes through, and QRXDatabase's own
// Duplicate… functions built on it.
//
// The rows are read in one SELECT per table (the record's row, then all the
// rows of each linked table with every column) and inserted through
// InsertRecord, which binds the values and fills the system columns. Names
// come from the schema model.
#include "records/RecordCopy.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXLink.h"
#include "db/QRXTable.h"
#include "db/WriteRefusals.h"
#include "db/engine/DatabaseRecord.h"

namespace {

const QString kSavepoint = QStringLiteral("qrx_record_copy");

// Columns a copy takes fresh values for, unless the rules give one.
bool isRenewedColumn(const QString& name) {
  return name.compare(QLatin1String("_uuid"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("_creationdate"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("_modificationdate"), Qt::CaseInsensitive) == 0;
}

bool readsNULL(const QVariant& value) {
  return value.typeId() == QMetaType::QString &&
         value.toString().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

// The code a value given by the rules is written with: its own kind.
int typeOfGivenValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QByteArray: return FieldTypes::kBinary;
    case QMetaType::Bool: return FieldTypes::kBoolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return FieldTypes::kInt64;
    case QMetaType::Double:
    case QMetaType::Float: return FieldTypes::kDouble;
    default: return FieldTypes::kText;
  }
}

}  // namespace

// ------------------------------------------------------------ linked tables

RecordCopy::LinkedTables RecordCopy::linkedTablesOf(const QRXTable& table, const QString& names,
                                                    const QString& noLinkText) {
  LinkedTables linked;
  if (names.isEmpty()) return linked;
  for (const QString& name : names.split(u',')) {
    std::shared_ptr<QRXLink> link = table.GetLinkedTableLink(name);
    if (!link)
      linked.alerts.emplace_back(noLinkText + name, QString());
    else if (link->mLinkType == NVersUn)
      linked.alerts.emplace_back(QStringLiteral("DuplicateRecord: N->1 Link no action required for"), name);
    else if (link->mLinkType == UnVersN)
      linked.oneToMany.push_back(link);
  }
  return linked;
}

void RecordCopy::LinkedTables::showAlerts() const {
  for (const auto& [message, explanation] : alerts) Utilitaires::Alerte(message, explanation);
}

// ------------------------------------------------------------ the copy

RecordCopy::RecordCopy(QRXDatabase& database, Rules rules) : mDatabase(database), mRules(std::move(rules)) {}

RecordCopy::~RecordCopy() {
  if (mBegun) rollBack();
}

qint64 RecordCopy::copyWithLinkedRows(const QString& table, qint64 rowID,
                                      const std::vector<std::shared_ptr<QRXLink>>& links) {
  if (!begin()) {
    finish();
    return -1;
  }
  const qint64 newID = copyRow(table, rowID);
  if (newID > 0)
    for (const std::shared_ptr<QRXLink>& link : links)
      if (!copyLinkedRows(table, *link, rowID, newID)) break;
  return finish() ? newID : -1;
}

bool RecordCopy::begin() {
  Database* connection = mDatabase.mDatabase.get();
  if (connection == nullptr) {
    fail(true);
    return false;
  }
  // A grouped insert is only queued: it could be neither counted as a copy
  // nor taken back.
  if (mDatabase.InsertRecordGroupingActive()) {
    connection->setError(Database::kBadParameter, QStringLiteral("Records are not copied while inserts are grouped."));
    fail(false);
    return false;
  }
  mNested = connection->InTransaction();
  const bool opened = mNested ? connection->SQLExecute(QStringLiteral("SAVEPOINT ") + kSavepoint)
                              : connection->BeginTransaction();
  if (!opened) {
    fail(false);
    return false;
  }
  mBegun = true;
  return true;
}

// Commits, or rolls back and shows the failure once.
bool RecordCopy::finish() {
  Database* connection = mDatabase.mDatabase.get();
  if (mBegun && !mFailed) {
    const bool committed = mNested ? connection->SQLExecute(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint)
                                   : connection->Commit();
    if (committed) {
      mBegun = false;
      return true;
    }
    fail(false);
  }
  if (mBegun) rollBack();
  mCopies.clear();
  // The rollback cleared the connection's error: the failure is put back
  // for the alert and for the caller.
  if (connection != nullptr && mFailureCode != 0) connection->setError(mFailureCode, mFailureMessage);
  if (!mFailureShown && mFailureCode != 0) tellFailure();
  mFailureShown = true;
  return false;
}

void RecordCopy::tellFailure() {
  if (!mRefusedTable.isEmpty() && WriteRefusals::isDuplicateKey(mDatabase, mFailureCode, mFailureMessage)) {
    const WriteRefusals::Refusal why = WriteRefusals::explain(mDatabase, mRefusedTable, mRefusedRecord, mFailureCode,
                                                              mFailureMessage);
    if (!why.sameKey.isEmpty()) {
      mDatabase.mLastErrorCode = mFailureCode;
      Utilitaires::Alerte(kSameKey()
                              .replace(QLatin1String("[1]"), mRefusedTable)
                              .replace(QLatin1String("[2]"), why.sameKey.join(QStringLiteral(", ")))
                              .replace(QLatin1String("[3]"), why.sameKeyValues),
                          mFailureMessage);
      return;
    }
  }
  mDatabase.ShowLastError();
}

void RecordCopy::rollBack() {
  Database* connection = mDatabase.mDatabase.get();
  mBegun = false;
  if (connection == nullptr) return;
  if (mNested)
    connection->SQLExecute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint +
                           QStringLiteral(";RELEASE SAVEPOINT ") + kSavepoint);
  else
    connection->Rollback();
}

void RecordCopy::fail(bool alreadyShown) {
  if (mFailed) return;
  mFailed = true;
  mFailureShown = alreadyShown;
  mFailureCode = mDatabase.ErrorCode();
  mFailureMessage = mDatabase.ErrorMessage();
  if (mFailureCode == -1 && mDatabase.mDatabase == nullptr) mFailureCode = 0;
}

// A query that gave nothing failed only when the database says so.
bool RecordCopy::selectFailed() {
  if (mDatabase.ErrorCode() == 0) return false;
  fail(false);
  return true;
}

std::optional<RecordCopy::Columns> RecordCopy::columnsOf(const QString& table) {
  Columns columns;
  columns.table = mDatabase.GetTable(table);
  if (!columns.table) {
    mDatabase.GetPrimaryKeyForTable(table);  // alerts the unknown table
    return std::nullopt;
  }
  columns.names = columns.table->Names();
  if (!columns.names.namesRows()) return std::nullopt;
  // Only a key of one integer column is the engine's to give.
  const std::shared_ptr<QRXField> given = columns.names.idIsKeyValue() ? columns.names.keyFields().front() : nullptr;
  for (const std::shared_ptr<QRXField>& field : columns.table->Fields)
    if (field != given) columns.fields.push_back(field);
  return columns;
}

QString RecordCopy::Columns::selectList() const {
  QStringList names;
  for (const std::shared_ptr<QRXField>& field : fields) names << field->SQLName();
  return names.join(u',');
}

qint64 RecordCopy::copyRow(const QString& table, qint64 rowID) {
  if (mRules.refuseRow && mRules.refuseRow(rowID)) return -1;
  const std::optional<Columns> columns = columnsOf(table);
  if (!columns) return -1;
  const QString selected = columns->fields.empty() ? columns->names.idExpression(QString()) : columns->selectList();
  RecordSetPtr rows = mDatabase.SQLSelect(QStringLiteral("select ") + selected + QStringLiteral(" from ") +
                                          columns->table->SQLName() + QStringLiteral(" where ") +
                                          columns->names.condition(rowID, QString()));
  if (!rows) {
    selectFailed();
    return -1;
  }
  if (rows->RecordCount() != 1) return -1;
  DatabaseRecord record = recordOf(*columns, *rows, 1, rowID);
  return insert(columns->table->TableName, record, rowID);
}

std::optional<QVariant> RecordCopy::linkValue(const QString& table, const QString& column, qint64 rowID) {
  const std::shared_ptr<QRXTable> model = mDatabase.GetTable(table);
  const std::shared_ptr<QRXField> field = model ? model->GetField(column) : nullptr;
  if (!field) return std::nullopt;
  const RecordNames& names = model->Names();
  if (names.idIsKeyValue() && names.keyFields().front() == field) return QVariant(rowID);
  const RecordSetPtr row = mDatabase.SQLSelect(QStringLiteral("select ") + field->SQLName() + QStringLiteral(" from ") +
                                               model->SQLName() + QStringLiteral(" where ") +
                                               names.condition(rowID, QString()));
  if (!row || row->RecordCount() != 1) {
    selectFailed();
    return std::nullopt;
  }
  return row->IdxField(1).Value();
}

bool RecordCopy::copyLinkedRows(const QString& table, const QRXLink& link, qint64 sourceID, qint64 newID) {
  if (link.mDestinationFieldName.isEmpty() || link.mSourceFieldName.isEmpty()) return true;
  const std::optional<Columns> columns = columnsOf(link.mDestinationTableName);
  if (!columns) return true;
  const std::shared_ptr<QRXField> linkField = columns->table->GetField(link.mDestinationFieldName);
  if (!linkField) return true;
  // The rows point at the column the link names: the key's value, which is
  // the id where the key is one integer column.
  const std::optional<QVariant> sourceValue = linkValue(table, link.mSourceFieldName, sourceID);
  const std::optional<QVariant> newValue = linkValue(table, link.mSourceFieldName, newID);
  if (!sourceValue || !newValue) return !mFailed;

  // Every column of every linked row in one query, the id first.
  const QString child = columns->table->SQLName();
  const RecordNames& names = columns->names;
  const QString order = names.keyColumns(QString()) + QStringLiteral(" asc");
  QString sql = QStringLiteral("SELECT ") + names.idExpression(QString());
  if (!columns->fields.empty()) sql += u',' + columns->selectList();
  sql += QStringLiteral(" FROM ") + child + QStringLiteral(" WHERE ") + child + u'.' + linkField->SQLName() +
         QStringLiteral("=?");
  sql += columns->table->HasListOrder() ? QStringLiteral(" ORDER BY __list_order asc,") + order
                                        : QStringLiteral(" ORDER BY ") + order;
  RecordSetPtr rows;
  if (const PreparedStatementPtr read = mDatabase.mDatabase ? mDatabase.mDatabase->Prepare(sql) : nullptr) {
    read->Bind(0, *sourceValue);
    rows = read->SQLSelect();
  }
  if (!rows) return !selectFailed();
  names.nameRows(*rows, 1);

  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) {
    const qint64 childID = rows->IdxField(1).IntegerValue();
    if (mRules.refuseRow && mRules.refuseRow(childID)) continue;
    DatabaseRecord record = recordOf(*columns, *rows, 2, childID);
    record.setColumn(linkField->ColumnName, typeOfGivenValue(*newValue), *newValue);
    if (insert(columns->table->TableName, record, childID) <= 0) return false;
  }
  return true;
}

DatabaseRecord RecordCopy::recordOf(const Columns& columns, RecordSet& rows, int firstColumn, qint64 rowID) {
  DatabaseRecord record;
  int column = firstColumn;
  for (const std::shared_ptr<QRXField>& field : columns.fields) {
    const DatabaseField cell = rows.IdxField(column++);
    QVariant value = cell.Value();
    int type = cell.Type();
    const std::optional<QVariant> given = mRules.newValue ? mRules.newValue(columns.table->TableName, field->ColumnName,
                                                                            value, rowID)
                                                          : std::nullopt;
    if (given) {
      if (readsNULL(*given)) continue;
      value = *given;
      type = typeOfGivenValue(value);
    } else if (isRenewedColumn(field->ColumnName)) {
      continue;  // InsertRecord fills it anew
    }
    if (FieldTypes::isBinary(field->FieldType) && !mRules.copyBinaries) continue;
    if (field->Generated) continue;  // the engine gives the copy its own
    // A time column read back as a date and time keeps its time.
    if (field->IsaTime() && !value.isNull()) {
      const QString text = value.toString();
      if (text.contains(u' ')) value = text.section(u' ', 1, 1);
    }
    record.setColumn(field->ColumnName, type, value);
  }
  return record;
}

qint64 RecordCopy::insert(const QString& table, DatabaseRecord& record, qint64 sourceID) {
  // InsertRecord alerts some failures itself: on PostgreSQL through
  // ShowLastError, which records the code it showed, and a value or column
  // it refuses (kBadParameter). Those are not shown a second time.
  mDatabase.mLastErrorCode = 0;
  qint64 id = -1;
  {
    // The refusal is told once, by finish, when the copy has ended.
    const QRXDatabase::SilentErrors quiet(mDatabase);
    id = mDatabase.InsertRecord(table, record);
  }
  if (mDatabase.ErrorCode() != 0 || id <= 0) {
    mRefusedTable = table;
    mRefusedRecord = record;
    fail(mDatabase.ErrorCode() == Database::kBadParameter);
    return -1;
  }
  mCopies.push_back({table, sourceID, id});
  return id;
}

// ------------------------------------------------------------ QRXDatabase

qint64 QRXDatabase::DuplicateOneRecordOnOneTable(const QString& table, qint64 rowID) {
  if (rowID == 0) {
    Utilitaires::Alerte(QStringLiteral("aRowID is null for DuplicateOneRecordOnOneTable"),
                        QStringLiteral("table ") + table);
    return -1;
  }
  RecordCopy copy(*this, {});
  const qint64 newID = copy.copyWithLinkedRows(table, rowID);
  for (const RecordCopy::CopiedRow& row : copy.copies()) AfterDuplicateRecord(row.table, row.sourceID, row.newID);
  return newID;
}

qint64 QRXDatabase::DuplicateOneRecord(const QString& table, qint64 rowID) {
  if (rowID == 0) {
    Utilitaires::Alerte(QStringLiteral("aRowID is null for DuplicateOneRecord"), QStringLiteral("table ") + table);
    return -1;
  }
  RecordCopy copy(*this, {});
  const qint64 newID = copy.copyWithLinkedRows(table, rowID);
  if (copy.failed() && copy.failureCode() != 0) return -copy.failureCode();
  return newID;
}

void QRXDatabase::AfterDuplicateRecord(const QString& /*table*/, qint64 /*sourceRowID*/, qint64 /*newRowID*/) {}

qint64 QRXDatabase::DuplicateRecord(const QString& table, qint64 rowID, const QString& linkedTables) {
  if (rowID == 0) {
    Utilitaires::Alerte(QStringLiteral("aRowID is null for DuplicateRecord"), QStringLiteral("table ") + table);
    return -1;
  }
  RecordCopy::LinkedTables linked;
  if (std::shared_ptr<QRXTable> t = GetTable(table))
    linked = RecordCopy::linkedTablesOf(*t, linkedTables, kDuplicaterecordNoLinkDefinedToTable());
  RecordCopy copy(*this, {});
  const qint64 newID = copy.copyWithLinkedRows(table, rowID, linked.oneToMany);
  if (newID <= 0) return -1;
  for (const RecordCopy::CopiedRow& row : copy.copies()) AfterDuplicateRecord(row.table, row.sourceID, row.newID);
  linked.showAlerts();
  return newID;
}
