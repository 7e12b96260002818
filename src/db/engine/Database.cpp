// What the three connections share: error state, transactions, quoting,
// record inserts, kept statements, the block loop of streamed reads, the
// edit-target check of record sets, and the binding of values to prepared
// statements.
#include "db/engine/Database.h"

#include "db/engine/Utf8Text.h"

#include "db/engine/ValueText.h"
#include "platform/Services.h"

#include <utility>

Database::~Database() = default;

void Database::setError(qint64 code, const QString& message) {
  mErrorCode = code;
  mErrorMessage = message;
  if (code == 0 || !IsOutageCode(code)) return;
  ++mOutageFailures;
  mLastOutageCode = code;
  mLastOutageMessage = message;
  noteOutageFailure(code);
}

QString Database::ErrorCodeText(qint64 code) const { return QString::number(code); }

bool Database::refuseNulInText(const QString& sql) {
  if (!sql.contains(QChar(u'\0'))) return true;
  setError(kBadParameter,
           QStringLiteral("The SQL text holds a NUL character, which the engine would take for its end."));
  return false;
}

void Database::setSeveralStatementsError() {
  setError(kSeveralStatements, QStringLiteral("The query holds more than one statement: a query runs exactly one."));
}

bool Database::BeginTransaction() {
  clearError();
  return SQLExecute(beginTransactionSql());
}

// A transaction whose session was lost is over: the server ended it and
// kept none of it. Its Commit fails, its Rollback is done.
bool Database::Commit() {
  clearError();
  if (mLostTransaction) {
    mLostTransaction = false;
    setError(kConnectionLost, kLostTransactionText());
    return false;
  }
  if (!IsConnected() || !InTransaction()) return true;
  return SQLExecute(QStringLiteral("COMMIT"));
}

bool Database::Rollback() {
  clearError();
  if (mLostTransaction) {
    mLostTransaction = false;
    return true;
  }
  if (!IsConnected() || !InTransaction()) return true;
  return SQLExecute(QStringLiteral("ROLLBACK"));
}

// ------------------------------------------------------- a lost session

namespace {

std::vector<Database::SessionRenewal>& renewals() {
  static std::vector<Database::SessionRenewal> list;
  return list;
}

}  // namespace

QString Database::kLostTransactionText() {
  return QStringLiteral("The connection to the server was lost during a transaction: nothing of it was written.");
}

void Database::addSessionRenewal(SessionRenewal renewal) { renewals().push_back(std::move(renewal)); }

void Database::noteSessionLost(bool inTransaction, const QString& why) {
  if (!mLost) {
    mLost = true;
    ++mOutages;
    mLostTransaction = inTransaction;
    mLastRenewalTry = platform::clock().ticks();
  }
  mLossMessage = why;
  setError(kConnectionLost, why);
}

bool Database::sessionReady() {
  if (!mLost) {
    if (!lostWhileIdle()) return true;
    mLastRenewalTry -= kRenewalDelayTicks;
  }
  if (mLostTransaction) {
    setError(kConnectionLost, kLostTransactionText());
    return false;
  }
  const qint64 now = platform::clock().ticks();
  if (now - mLastRenewalTry < kRenewalDelayTicks) {
    setError(kConnectionLost, mLossMessage);
    return false;
  }
  mLastRenewalTry = now;
  if (!renewSession()) {
    // The delay counts from the end of the try: a server that does not
    // answer costs one bounded try per action, not one per statement.
    mLastRenewalTry = platform::clock().ticks();
    mLossMessage = mErrorMessage;
    setError(kConnectionLost, mLossMessage);
    return false;
  }
  mLost = false;
  for (const SessionRenewal& renewal : renewals()) renewal(*this);
  clearError();
  return true;
}

namespace {

// The text between two quote marks, each of its own quote marks doubled:
// written once into a string of its final size (names are quoted for every
// statement a record's write makes).
QString enclosed(const QString& text, char16_t mark) {
  const QChar quote(mark);
  const qsizetype marks = text.count(quote);
  QString quoted(text.size() + 2 + marks, Qt::Uninitialized);
  QChar* out = quoted.data();
  *out++ = quote;
  for (const QChar c : text) {
    *out++ = c;
    if (c == quote) *out++ = c;
  }
  *out = quote;
  return quoted;
}

}  // namespace

QString Database::QuoteIdentifier(const QString& name) const { return enclosed(name, u'"'); }

QString Database::QuoteString(const QString& text) { return enclosed(text, u'\''); }

bool Database::InsertRecord(const QString& table, const DatabaseRecord& record) {
  clearError();
  if (!sessionReady()) return false;  // a new session compiles its statements anew
  PreparedSQLStatement* statement = keptInsert(table, record);
  if (!statement) return false;
  return statement->ExecuteRecord(record);
}

QString Database::insertText(const QString& table, const DatabaseRecord& record) const {
  const std::vector<DatabaseRecord::Entry>& columns = record.columns();
  QStringList names;
  QStringList marks;
  for (const DatabaseRecord::Entry& entry : columns) {
    names << QuoteIdentifier(entry.name);
    marks << QStringLiteral("?");
  }
  const QString values = columns.empty()
                             ? (Engine() == 2 ? QStringLiteral(" () VALUES ()") : QStringLiteral(" DEFAULT VALUES"))
                             : QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES (") +
                                   marks.join(u',') + u')';
  return QStringLiteral("INSERT INTO ") + QuoteIdentifier(table) + values;
}

PreparedSQLStatement* Database::keptInsert(const QString& table, const DatabaseRecord& record) {
  // A repeated insert is known by its names, before any SQL is written.
  // They are compared exactly, letter case included: the insert quotes
  // them, and PostgreSQL reads a quoted "Name" and "name" as two columns.
  const std::vector<DatabaseRecord::Entry>& columns = record.columns();
  for (const InsertShape& shape : mInsertShapes) {
    if (shape.columns.size() != columns.size() || shape.table != table) continue;
    size_t same = 0;
    while (same < columns.size() && shape.columns[same] == columns[same].name) ++same;
    if (same < columns.size()) continue;
    shape.kept->lastUse = ++mKeptUses;
    return shape.kept->statement.get();
  }
  // A record without columns takes every default (an import row before its
  // fields are mapped): kept as well, since it too repeats row after row.
  const QString sql = insertText(table, record);
  if (!PrepareKept(sql)) return nullptr;
  KeptStatement& kept = mKept.at(sql);
  InsertShape shape{table, {}, &kept};
  for (const DatabaseRecord::Entry& entry : columns) shape.columns.push_back(entry.name);
  if (mInsertShapes.size() >= kMaxInsertShapes) mInsertShapes.pop_back();
  mInsertShapes.insert(mInsertShapes.begin(), std::move(shape));
  return kept.statement.get();
}

// ------------------------------------------------------- kept statements

PreparedStatementPtr Database::PrepareKept(const QString& sql) {
  clearError();
  if (!sessionReady()) return nullptr;  // a new session compiles its statements anew
  const quint64 use = ++mKeptUses;
  const auto found = mKept.find(sql);
  if (found != mKept.end()) {
    clearError();
    found->second.lastUse = use;
    return found->second.statement;
  }
  PreparedStatementPtr statement = prepareToKeep(sql);
  if (!statement) return nullptr;
  if (mKept.size() >= kMaxKeptStatements) {
    // The least recently asked for gives way; a linear pass over a few
    // dozen entries, once per new text.
    auto oldest = mKept.begin();
    for (auto it = mKept.begin(); it != mKept.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    const KeptStatement* gone = &oldest->second;
    std::erase_if(mInsertShapes, [gone](const InsertShape& shape) { return shape.kept == gone; });
    oldest->second.statement->release(true);
    mKept.erase(oldest);
  }
  mKept.emplace(sql, KeptStatement{statement, use});
  return statement;
}

void Database::ForgetKeptStatements() {
  // Telling the server may run statements: the caller's error state stays.
  const qint64 code = mErrorCode;
  const QString message = mErrorMessage;
  releaseKeptStatements(IsConnected());
  forgetSchemaCaches();
  setError(code, message);
}

void Database::releaseKeptStatements(bool told) {
  mInsertShapes.clear();
  for (auto& [sql, kept] : mKept) kept.statement->release(told);
  mKept.clear();
}

// ---------------------------------------------------------- streamed reads

bool Database::connectLikeThis(Database& other) {
  other.mHost = mHost;
  other.mPort = mPort;
  other.mDatabaseName = mDatabaseName;
  other.mUserName = mUserName;
  other.mPassword = mPassword;
  if (other.Connect()) return true;
  setError(other.ErrorCode(), other.ErrorMessage());
  return false;
}

std::unique_ptr<Database::RowStream> Database::openRowStream(const QString&, const QVariantList&, int) {
  setError(kUnsupported, QStringLiteral("This connection cannot read a statement in blocks."));
  return nullptr;
}

bool Database::SQLSelectInBlocks(const QString& sql, const BlockReader& read, const QVariantList& values,
                                 int blockRows) {
  clearError();
  // The reader may drop the last other reference to this connection.
  const std::shared_ptr<Database> keep = shared_from_this();
  if (!IsConnected() && !mLost) {
    setError(kNotConnected, QStringLiteral("The database is not connected."));
    return false;
  }
  if (blockRows < 1) blockRows = kDefaultBlockRows;
  const std::unique_ptr<RowStream> stream = openRowStream(sql, values, blockRows);
  if (!stream) return false;
  auto block = std::make_shared<RecordSet>();
  block->setOwner(weak_from_this());
  bool handed = false;
  for (;;) {
    const qint64 got = stream->fill(*block, blockRows);
    if (got < 0) {
      const qint64 code = mErrorCode;
      const QString message = mErrorMessage;
      stream->end(false);
      setError(code, message);
      return false;
    }
    const bool last = got < blockRows;
    if (got > 0 || !handed) {
      block->finish();
      block->settleColumnTypes();
      handed = true;
      // A reader that declines after the last block has had every row.
      if (!read(block) && !last) {
        stream->end(false);
        setError(kReadStopped, QStringLiteral("The read was stopped before the end of its rows."));
        return false;
      }
    }
    if (last) break;
    // A block the reader kept is left to it; the next rows go to a new one.
    if (block.use_count() == 1)
      block->clearRows();
    else
      block = block->emptyCopy();
  }
  // The reader's own statements leave their error state behind them.
  clearError();
  return stream->end(true);
}

bool Database::editTargetFromKeys(RecordSet& set, const QString& table, const QString& tableSql,
                                  const QStringList& keyColumns, QString* why) {
  for (int c = 0; c < set.FieldCount(); ++c) {
    const QString& source = set.columnInfo(c).sourceTable;
    if (!source.isEmpty() && source.compare(table, Qt::CaseInsensitive) != 0) {
      *why = QStringLiteral("its columns come from more than one table");
      return false;
    }
  }
  if (keyColumns.isEmpty()) {
    *why = QStringLiteral("the table %1 has no primary key").arg(table);
    return false;
  }
  std::vector<int> keys;
  for (const QString& key : keyColumns) {
    int found = -1;
    for (int c = 0; c < set.FieldCount() && found < 0; ++c) {
      const RecordSet::ColumnInfo& info = set.columnInfo(c);
      if (!info.sourceTable.isEmpty() && info.sourceColumn.compare(key, Qt::CaseInsensitive) == 0) found = c;
    }
    if (found < 0) {
      *why = QStringLiteral("the key column %1 is not in the result").arg(key);
      return false;
    }
    keys.push_back(found);
  }
  set.setEditTarget(tableSql, keys);
  return true;
}

// ------------------------------------------------------ prepared statements

void PreparedSQLStatement::Bind(int index, const QVariant& value) { Bind(index, FieldTypes::kUnknown, value); }

void PreparedSQLStatement::Bind(int index, int type, const QVariant& value) {
  if (index < 0) return;
  const size_t at = static_cast<size_t>(index);
  // Values are mostly bound in order after ClearBindings: each goes on the end.
  if (at == mValues.size()) {
    mValues.push_back(Bound{type, value});
    return;
  }
  if (at > mValues.size()) mValues.resize(at + 1);
  mValues[at] = Bound{type, value};
}

void PreparedSQLStatement::BindAll(const QVariantList& values) {
  mValues.clear();
  for (int i = 0; i < values.size(); ++i) Bind(i, values.at(i));
}

bool PreparedSQLStatement::ExecuteUtf8(const QByteArrayView* texts, int count) {
  const std::vector<Bound> kept = mValues;
  mValues.clear();
  for (int i = 0; i < count; ++i)
    if (texts[i].data()) Bind(i, Utf8Text::kType, QByteArray::fromRawData(texts[i].data(), texts[i].size()));
  mValues.resize(size_t(std::max(mParameterCount, count)));
  const bool ran = SQLExecute();
  mValues = kept;
  return ran;
}

bool PreparedSQLStatement::ExecuteRecord(const DatabaseRecord& record) {
  std::vector<Bound> kept = std::exchange(mValues, {});
  int index = 0;
  for (const DatabaseRecord::Entry& entry : record.columns()) Bind(index++, entry.type, entry.value);
  mValues.resize(size_t(std::max(mParameterCount, index)));
  const bool ran = SQLExecute();
  mValues = std::move(kept);
  return ran;
}

QVariant PreparedSQLStatement::boundValue(size_t index) const {
  if (index >= mValues.size()) return QVariant();
  return bindable(mValues[index].type, mValues[index].value);
}

QVariant PreparedSQLStatement::bindable(int type, const QVariant& value) {
  if (type == Utf8Text::kType) return value.isNull() ? QVariant() : QVariant(ValueText::fromUtf8(value.toByteArray()));
  const QMetaType meta = value.metaType();
  // The kinds of most values first: a text binds as itself for any column,
  // a 64-bit integer or a double for any but an amount.
  if (meta == QMetaType::fromType<QString>()) return value;
  if (type != FieldTypes::kCurrency && (meta == QMetaType::fromType<qint64>() || meta == QMetaType::fromType<double>()))
    return value;
  if (value.isNull()) return QVariant();
  if (meta == QMetaType::fromType<bool>()) return QVariant::fromValue(qint64(value.toBool() ? 1 : 0));
  if (type == FieldTypes::kCurrency && (meta == QMetaType::fromType<qint64>() || meta == QMetaType::fromType<int>()))
    return QVariant(ValueText::fromCurrency(value.toLongLong()));
  if (meta == QMetaType::fromType<qint64>() || meta == QMetaType::fromType<int>() ||
      meta == QMetaType::fromType<qlonglong>() || meta == QMetaType::fromType<uint>())
    return QVariant::fromValue(value.toLongLong());
  if (meta == QMetaType::fromType<double>() || meta == QMetaType::fromType<float>()) return QVariant(value.toDouble());
  if (meta == QMetaType::fromType<QByteArray>()) return value;
  return QVariant(DatabaseRecord::textOf(type, value));
}

RecordSetPtr Database::newFieldSchemaRows() {
  auto rows = std::make_shared<RecordSet>();
  rows->addColumn(RecordSet::ColumnInfo::named(QStringLiteral("ColumnName"), FieldTypes::kText));
  rows->addColumn(RecordSet::ColumnInfo::named(QStringLiteral("FieldType"), FieldTypes::kInt64));
  rows->addColumn(RecordSet::ColumnInfo::named(QStringLiteral("IsPrimary"), FieldTypes::kBoolean));
  rows->addColumn(RecordSet::ColumnInfo::named(QStringLiteral("NotNull"), FieldTypes::kBoolean));
  rows->addColumn(RecordSet::ColumnInfo::named(QStringLiteral("Length"), FieldTypes::kInt64));
  return rows;
}

bool Database::firstSourceTable(const RecordSet& set, QString* table, QString* schema, QString* why) {
  for (int c = 0; c < set.FieldCount(); ++c) {
    if (set.columnInfo(c).sourceTable.isEmpty()) continue;
    *table = set.columnInfo(c).sourceTable;
    *schema = set.columnInfo(c).sourceSchema;
    return true;
  }
  *why = QStringLiteral("no column comes from a table");
  return false;
}

bool Database::selectFirstColumn(const QString& sql, const QVariantList& values, QStringList* texts, QString* why) {
  // Kept: an edit target is resolved for every record a caller edits.
  PreparedStatementPtr statement = PrepareKept(sql);
  if (!statement) {
    *why = ErrorMessage();
    return false;
  }
  for (int i = 0; i < values.size(); ++i) statement->Bind(i, values.at(i));
  RecordSetPtr rows = statement->SQLSelect();
  if (!rows) {
    *why = ErrorMessage();
    return false;
  }
  for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) texts->append(rows->IdxField(1).StringValue());
  return true;
}
