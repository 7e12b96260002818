// QRXSelection: construction, cursor, lazy paging, membership and the set
// operations. The .set files and the joins are in SetFiles.cpp.
#include "records/QRXSelection.h"

#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/SQLiteDatabase.h"
#include "db/structure/SchemaSupport.h"
#include "records/QRXDatabaseModule.h"
#include "records/SQLText.h"
#include "util/Numbers.h"
#include "util/Strings.h"

#include <algorithm>
#include <cmath>

using namespace QRXDatabaseModule;

namespace {

// A table text split into its table and alias: "album", "album a" or
// "album as a". The table is the model's name, or a name as SQL writes it
// (a record list's table text: "\"Order Details\" od"), whose blanks are
// then part of it. The alias is the text's own SQL, written as it stands
// wherever the selection names the table, so that the clauses the text
// came with (joins, conditions, sorts) name the same table; it must be a
// plain word or a quoted name. Any other shape is no table text. A text
// that is the model's name of a table as a whole ("Order Details") names
// that table, blanks and all (tableTextIn).
struct TableText {
  QString table;
  QString alias;
  bool withAs = false;
  bool valid = false;
};

bool isAliasWord(const QString& alias) {
  if (qrxschema::unquoteIdentifier(alias) != alias) return true;
  for (const QChar c : alias)
    if (!c.isLetterOrNumber() && c != QLatin1Char('_')) return false;
  return !alias.isEmpty();
}

TableText splitTableText(const QString& text) {
  QStringList words = qrxschema::splitOutsideQuotedNames(text, QLatin1Char(' '));
  words.removeAll(QString());
  TableText out;
  out.table = qrxschema::unquoteIdentifier(words.value(0));
  out.valid = words.size() == 1 || words.size() == 2 ||
              (words.size() == 3 && words.at(1).compare(QLatin1String("as"), Qt::CaseInsensitive) == 0);
  out.withAs = words.size() == 3;
  if (words.size() > 1) out.alias = words.last();
  if (!out.alias.isEmpty() && !isAliasWord(out.alias)) out.valid = false;
  return out;
}

TableText tableTextIn(const QString& text, qint64 dbIndex) {
  const QRXDatabasePtr database = QRXGetDatabase(dbIndex);
  if (database != nullptr && database->GetTable(text) != nullptr) return {text, QString(), false, true};
  return splitTableText(text);
}

// A read of the selection's rows failed: the database out of reach is
// said in its words, once (QRXDatabase::ShowError), and is no fault of the
// selection's SQL; any other failure is.
void tellReadFailed(const QRXDatabasePtr& database, const QString& text) {
  if (database != nullptr && database->IsOutage(database->ErrorCode())) {
    database->ShowLastError();
    return;
  }
  Utilitaires::Alerte(text, QString(), false);
}

}  // namespace

// ---------------------------------------------------------------- construction

QRXSelection::QRXSelection(RecordSet* recordSet, const QString& table, const QString& calculatedColumns,
                           qint64 dbIndex) {
  if (recordSet == nullptr || recordSet->FieldCount() == 0) {
    mTableName = table;
    mDbIndex = dbIndex;
    mCalculatedColumns = calculatedColumns;
    return;
  }
  if (table.isEmpty()) return;
  mCalculatedColumns = calculatedColumns;
  mTableName = table;
  mDbIndex = dbIndex;
  const QString realTable = tableTextIn(table, dbIndex).table;
  if (!QRXTableExists(dbIndex, realTable)) return;
  const RecordNames names = QRXGetDatabase(dbIndex)->RecordNamesOf(realTable);
  if (!names.namesRows()) return;
  if (names.kind() == RecordNames::Kind::Key) mPrimaryKeyFieldName = names.keyFields().front()->ColumnName;
  // The key by its name, else the ids a query selected as rowid.
  const bool byKey = !mPrimaryKeyFieldName.isEmpty() && recordSet->HasColumn(mPrimaryKeyFieldName);
  if (!byKey && !recordSet->HasColumn(QStringLiteral("rowid"))) return;
  appendKeysOf(*recordSet, byKey ? mPrimaryKeyFieldName : QStringLiteral("rowid"));
  mCurrentPosition = 0;
}

QRXSelection::QRXSelection(const RecordSetPtr& recordSet, const QString& table, const QString& calculatedColumns,
                           qint64 dbIndex)
    : QRXSelection(recordSet.get(), table, calculatedColumns, dbIndex) {}

QRXSelection::QRXSelection(const QString& table, qint64 dbIndex) : mTableName(table), mDbIndex(dbIndex) {}

QRXSelection::QRXSelection(const std::shared_ptr<SQLiteDatabase>& database, RecordSet* recordSet, const QString& table,
                           const QString& keyColumn, qint64 dbIndex) {
  if (database == nullptr) return;
  inMemoryDatabase = database;
  if (recordSet == nullptr || table.isEmpty()) return;
  mTableName = table;
  if (keyColumn.isEmpty()) return;
  mPrimaryKeyFieldName = keyColumn;
  mDbIndex = dbIndex;
  appendKeysOf(*recordSet, keyColumn);
  mCurrentPosition = 0;
}

QRXSelection::QRXSelection(const QString& table, const std::vector<qint64>& ids, qint64 dbIndex)
    : mTableName(table), mDbIndex(dbIndex) {
  AddElements(ids);
}

QRXSelection::QRXSelection(const QString& keyColumn, const QString& table, const QString& joinWhere,
                           const QString& sort, const QString& calculatedColumns, qint64 dbIndex)
    : mTableName(table),
      mPrimaryKeyFieldName(keyColumn),
      mSQLJoinWhere(joinWhere),
      mSQLSort(sort),
      isSQLBasedSelection(true),
      mCalculatedColumns(calculatedColumns),
      mDbIndex(dbIndex) {
  const QRXDatabasePtr database = QRXGetDatabase(mDbIndex);
  QueryNames names;
  RecordSetPtr count;
  if (database != nullptr && queryNames(&names))
    count = database->SQLSelect(QStringLiteral("select count(*) from ") + names.from + mSQLJoinWhere);
  if (count == nullptr) {
    tellReadFailed(database, kBadSQLRequest());
    return;
  }
  if (count->RecordCount() != 1) return;
  const qint64 n = count->IdxField(1).IntegerValue();
  if (n <= 0) return;
  mRowIDList.assign(static_cast<size_t>(n), -1);
  invalidateCounts();
  FillRowIDListWithValues(false);
}

void QRXSelection::appendKeysOf(RecordSet& recordSet, const QString& keyColumn) {
  const qint64 rows = std::max<qint64>(recordSet.RecordCount(), 0);
  mRowIDList.reserve(mRowIDList.size() + static_cast<size_t>(rows));
  DatabaseField key = recordSet.Field(keyColumn);
  while (!recordSet.IsEOF()) {
    mRowIDList.push_back(key.IntegerValue());
    recordSet.MoveNext();
  }
  invalidateCounts();
}

// ---------------------------------------------------------------- lazy paging

void QRXSelection::FillRowIDListWithValues(bool fetchAll) { FillRowIDListWithValuesAround(mCurrentPosition, fetchAll); }

void QRXSelection::FillRowIDListWithValuesAround(qint64 position, bool fetchAll) {
  if (!isSQLBasedSelection) return;
  qint64 start = std::max<qint64>(position - kPageSize / 2, 0);
  QueryNames names;
  if (!queryNames(&names)) {
    Utilitaires::Alerte(kFetchFailed(), QString(), false);
    return;
  }
  const QString key = names.names.idExpression(names.qualifier);
  QString sql = QStringLiteral("select ") + key + QLatin1Char(',') + key + QStringLiteral(" as rowid");
  if (!mCalculatedColumns.isEmpty()) sql += QLatin1Char(',') + mCalculatedColumns;
  sql += QStringLiteral(" from ") + names.from + mSQLJoinWhere + mSQLSort;
  if (!fetchAll || mAllRowIDsHaveBeenFetched) {
    sql += QStringLiteral(" LIMIT ") + QString::number(kPageSize) + QStringLiteral(" OFFSET ") + QString::number(start);
  } else {
    start = 0;
    mAllRowIDsHaveBeenFetched = true;
  }
  mLastFetchQuery = sql;
  const QRXDatabasePtr database = QRXGetDatabase(mDbIndex);
  RecordSetPtr rows = database != nullptr ? database->SQLSelect(sql) : nullptr;
  if (rows == nullptr) {
    tellReadFailed(database, kFetchFailed());
    return;
  }
  // The fetch never changes the length of the list: rows beyond it are
  // ignored and positions the result does not reach keep their placeholder.
  names.names.nameRows(*rows, 2);
  const qint64 size = Count();
  qint64 at = start;
  DatabaseField rowid = rows->IdxField(2);
  for (; !rows->IsEOF() && at < size; rows->MoveNext(), ++at)
    mRowIDList[static_cast<size_t>(at)] = rowid.IntegerValue();
  invalidateCounts();
}

QString QRXSelection::keySubSelect() {
  QueryNames names;
  if (!isSQLBasedSelection || !queryNames(&names)) return QString();
  return QStringLiteral("select ") + names.names.keyColumns(names.qualifier) + QStringLiteral(" from ") + names.from +
         mSQLJoinWhere;
}

bool QRXSelection::hasPlaceholders() const {
  return isSQLBasedSelection && std::any_of(mRowIDList.begin(), mRowIDList.end(), [](qint64 id) { return id < 0; });
}

void QRXSelection::fetchEverythingUnfetched() {
  if (!hasPlaceholders()) return;
  // One query for every id rather than a page per hundred positions.
  const bool wasAll = mAllRowIDsHaveBeenFetched;
  mAllRowIDsHaveBeenFetched = false;
  FillRowIDListWithValuesAround(0, true);
  mAllRowIDsHaveBeenFetched = mAllRowIDsHaveBeenFetched || wasAll;
}

// ---------------------------------------------------------------- cursor

qint64 QRXSelection::Current(qint64 index, bool move) {
  qint64 position = mCurrentPosition;
  if (index >= 0) {
    if (index >= Count()) return -1;
    if (move) mCurrentPosition = index;
    position = index;
  }
  if (position < 0 || position >= Count()) return -1;
  qint64 id = mRowIDList[static_cast<size_t>(position)];
  if (id < 0 && isSQLBasedSelection) {
    // The page around the position read: a read away from the cursor must
    // not fetch the cursor's page and answer the placeholder.
    FillRowIDListWithValuesAround(position, false);
    id = mRowIDList[static_cast<size_t>(position)];
  }
  return id;
}

bool QRXSelection::CheckCurrentPosition() {
  bool changed = false;
  if (mCurrentPosition > Count() - 1) {
    mCurrentPosition = Count() - 1;
    changed = true;
  }
  if (mCurrentPosition < 0) {
    mCurrentPosition = 0;
    changed = true;
  }
  return changed;
}

bool QRXSelection::MoveNext() {
  ++mCurrentPosition;
  return CheckCurrentPosition();
}

bool QRXSelection::MovePrevious() {
  --mCurrentPosition;
  return CheckCurrentPosition();
}

void QRXSelection::MoveFirst() { mCurrentPosition = 0; }

void QRXSelection::MoveLast() { mCurrentPosition = Count() - 1; }

bool QRXSelection::MoveTo(qint64 position) {
  mCurrentPosition = position;
  if (position >= 0 && position < Count() && mRowIDList[static_cast<size_t>(position)] < 0) {
    FillRowIDListWithValues(false);
  }
  return CheckCurrentPosition();
}

bool QRXSelection::MoveToRowID(qint64 rowID) {
  if (mCurrentPosition >= 0 && mCurrentPosition < Count() && mRowIDList[static_cast<size_t>(mCurrentPosition)] < 0) {
    FillRowIDListWithValues(false);
  }
  mCurrentPosition = IndexOf(rowID);
  return CheckCurrentPosition();
}

bool QRXSelection::IsBOF() {
  if (mCurrentPosition <= 0) {
    mCurrentPosition = 0;
    return true;
  }
  return false;
}

bool QRXSelection::IsEOF() {
  if (mCurrentPosition >= Count() - 1) {
    mCurrentPosition = Count() - 1;
    return true;
  }
  return false;
}

void QRXSelection::setPosition(qint64 position) {
  mCurrentPosition = position;
  CheckCurrentPosition();
}

qint64 QRXSelection::IndexOf(qint64 rowID) const {
  if (!MemberOf(rowID)) return -1;
  const auto found = std::find(mRowIDList.begin(), mRowIDList.end(), rowID);
  return found == mRowIDList.end() ? -1 : static_cast<qint64>(found - mRowIDList.begin());
}

// ---------------------------------------------------------------- membership

const QHash<qint64, qint64>& QRXSelection::counts() const {
  if (!mCountsValid || mCountsListSize != mRowIDList.size()) {
    mCounts.clear();
    mCounts.reserve(static_cast<qsizetype>(mRowIDList.size()));
    for (qint64 id : mRowIDList) ++mCounts[id];
    mCountsValid = true;
    mCountsListSize = mRowIDList.size();
  }
  return mCounts;
}

bool QRXSelection::MemberOf(qint64 rowID) const { return counts().value(rowID, 0) > 0; }

void QRXSelection::AddElement(qint64 rowID) {
  if (MemberOf(rowID)) return;
  mRowIDList.push_back(rowID);
  mCounts.insert(rowID, 1);  // counts() is valid here: MemberOf built it
  mCountsListSize = mRowIDList.size();
}

void QRXSelection::AddElements(const QString& commaSeparatedIds) {
  // An empty text holds no id (reading it as one empty field would add 0).
  if (commaSeparatedIds.isEmpty()) return;
  for (const QString& field : commaSeparatedIds.split(QLatin1Char(','))) {
    bool ok = false;
    qint64 id = field.trimmed().toLongLong(&ok);
    if (!ok) id = static_cast<qint64>(std::trunc(Utilitaires::readNumber(field)));
    AddElement(id);
  }
}

void QRXSelection::AddElements(const std::vector<qint64>& ids) {
  for (qint64 id : ids) AddElement(id);
}

void QRXSelection::FromString(const QString& commaSeparatedIds) {
  mRowIDList.clear();
  mCounts.clear();
  mCountsValid = true;
  mCountsListSize = 0;
  AddElements(commaSeparatedIds);
}

void QRXSelection::applyRemovalToCursor(qint64 newCount) {
  bool changed = false;
  if (mCurrentPosition > newCount - 1) {
    mCurrentPosition = newCount - 1;
    changed = true;
  }
  if (mCurrentPosition < 0) {
    mCurrentPosition = 0;
    changed = true;
  }
  if (!changed) mCurrentPosition = 0;
}

void QRXSelection::RemoveElement(qint64 rowID, bool keepCursor) {
  if (rowID == 0 || !MemberOf(rowID)) return;
  mRowIDList.erase(std::find(mRowIDList.begin(), mRowIDList.end(), rowID));
  if (--mCounts[rowID] == 0) mCounts.remove(rowID);
  mCountsListSize = mRowIDList.size();
  if (!keepCursor) applyRemovalToCursor(Count());
}

void QRXSelection::RemoveAllElements() {
  mRowIDList.clear();
  mCounts.clear();
  mCountsValid = true;
  mCountsListSize = 0;
  mCurrentPosition = 0;
}

void QRXSelection::removeOccurrences(const QHash<qint64, qint64>& toRemove) {
  if (toRemove.isEmpty()) return;
  QHash<qint64, qint64> left = toRemove;
  auto keep = mRowIDList.begin();
  for (auto it = mRowIDList.begin(); it != mRowIDList.end(); ++it) {
    auto pending = left.find(*it);
    if (pending != left.end() && pending.value() > 0) {
      --pending.value();
      continue;
    }
    *keep++ = *it;
  }
  mRowIDList.erase(keep, mRowIDList.end());
  invalidateCounts();
}

// ---------------------------------------------------------------- set operations

bool QRXSelection::sameTable(const QRXSelection& other) const {
  return mTableName.compare(other.GetTable(), Qt::CaseInsensitive) == 0;
}

const std::vector<qint64>& QRXSelection::idsOf(QRXSelection& other) {
  other.fetchEverythingUnfetched();
  return other.mRowIDList;
}

void QRXSelection::leaveCursorOnLast(QRXSelection& other) {
  if (other.Count() > 0) other.mCurrentPosition = other.Count() - 1;
}

bool QRXSelection::UnionWith(QRXSelection& other) {
  if (!sameTable(other)) return false;
  if (&other != this) {
    fetchEverythingUnfetched();
    const std::vector<qint64>& ids = idsOf(other);
    counts();
    mRowIDList.reserve(mRowIDList.size() + ids.size());
    for (qint64 id : ids) AddElement(id);
  }
  leaveCursorOnLast(other);
  return true;
}

bool QRXSelection::DifferenceWith(QRXSelection& other) {
  if (!sameTable(other)) return false;
  fetchEverythingUnfetched();
  const std::vector<qint64> ids = &other == this ? mRowIDList : idsOf(other);
  // The removals are decided id by id in the other selection's order, as
  // RemoveElement would make them, and then made in one pass over the list.
  QHash<qint64, qint64> held = counts();
  QHash<qint64, qint64> toRemove;
  qint64 remaining = Count();
  for (qint64 id : ids) {
    if (id == 0) continue;
    auto it = held.find(id);
    if (it == held.end() || it.value() == 0) continue;
    --it.value();
    ++toRemove[id];
    applyRemovalToCursor(--remaining);
  }
  removeOccurrences(toRemove);
  leaveCursorOnLast(other);
  return true;
}

bool QRXSelection::IntersectWith(QRXSelection& other) {
  if (!sameTable(other)) return false;
  if (&other != this) {
    fetchEverythingUnfetched();
    idsOf(other);
    const QHash<qint64, qint64>& kept = other.counts();
    // 0 is never removed, as RemoveElement leaves it alone.
    std::erase_if(mRowIDList, [&kept](qint64 id) { return id != 0 && !kept.contains(id); });
    invalidateCounts();
  }
  mCurrentPosition = 0;
  return true;
}

QRXSelectionPtr QRXSelection::Operator_Add(QRXSelection& other) {
  return UnionWith(other) ? shared_from_this() : nullptr;
}

QRXSelectionPtr QRXSelection::Operator_Subtract(QRXSelection& other) {
  return DifferenceWith(other) ? shared_from_this() : nullptr;
}

QRXSelectionPtr QRXSelection::Clone() {
  fetchEverythingUnfetched();
  auto clone = std::make_shared<QRXSelection>(static_cast<RecordSet*>(nullptr), mTableName, QString(), mDbIndex);
  clone->mPrimaryKeyFieldName = mPrimaryKeyFieldName;
  clone->AddElements(mRowIDList);
  clone->setPosition(mCurrentPosition);
  return clone;
}

// ---------------------------------------------------------------- texts and records

QString QRXSelection::ToString(bool fetchAll) {
  if (fetchAll) FillRowIDListWithValues(true);
  QString text;
  text.reserve(static_cast<qsizetype>(mRowIDList.size()) * 6);
  for (size_t i = 0; i < mRowIDList.size(); ++i) {
    if (i > 0) text += QLatin1Char(',');
    text += QString::number(mRowIDList[i]);
  }
  return text;
}

bool QRXSelection::queryNames(QueryNames* names) {
  const TableText text = inMemoryDatabase != nullptr ? splitTableText(mTableName) : tableTextIn(mTableName, mDbIndex);
  if (!text.valid) return false;
  QString tableSQL;
  if (inMemoryDatabase != nullptr) {
    // A scratch database of the program's own, outside every schema model:
    // its names are written as SQLite writes them.
    if (mPrimaryKeyFieldName.isEmpty()) return false;
    names->engine = dbSQLite;
    tableSQL = qrxschema::quoteIdentifier(dbSQLite, text.table);
    names->names = RecordNames::byColumn(dbSQLite, qrxschema::quoteIdentifier(dbSQLite, mPrimaryKeyFieldName));
  } else {
    const QRXDatabasePtr database = QRXGetDatabase(mDbIndex);
    const std::shared_ptr<QRXTable> table = database != nullptr ? database->GetTable(text.table) : nullptr;
    if (table == nullptr) return false;
    names->engine = database->Engine();
    tableSQL = table->SQLName();
    names->names = recordNamesIn(*table);
    if (!names->names.namesRows()) return false;
    // The key column a selection of the table's own naming reads, by name.
    if (mPrimaryKeyFieldName.isEmpty() && names->names.idIsKeyValue() && !names->names.keyFields().empty())
      mPrimaryKeyFieldName = names->names.keyFields().front()->ColumnName;
  }
  names->table = text.table;
  names->alias = text.alias;
  const QString& alias = text.alias;
  names->from = alias.isEmpty() ? tableSQL
                                : tableSQL + (text.withAs ? QStringLiteral(" as ") : QStringLiteral(" ")) + alias;
  names->qualifier = alias.isEmpty() ? tableSQL : alias;
  return true;
}

// The table's own naming, or the column a caller named the ids by: a
// column of the table other than its key stands for its values; the
// table's key, its rowid or no column at all for the table's naming.
RecordNames QRXSelection::recordNamesIn(const QRXTable& table) const {
  const RecordNames& own = table.Names();
  if (mPrimaryKeyFieldName.isEmpty() || qrxschema::sameName(mPrimaryKeyFieldName, own.idColumn())) return own;
  const std::shared_ptr<QRXField> key = table.GetField(mPrimaryKeyFieldName);
  if (key == nullptr) return RecordNames();
  if (own.kind() == RecordNames::Kind::Key && own.keyFields().front() == key) return own;
  return RecordNames::byColumn(table.mParent ? table.mParent->Engine() : 0, key->SQLName());
}

RecordSetPtr QRXSelection::GetRecordSet(const QString& selectList) {
  const qint64 id = Current(-1, false);
  QueryNames names;
  if (!queryNames(&names)) return nullptr;
  const QString sql = QStringLiteral("select ") + selectList + QStringLiteral(" from ") + names.from +
                      QStringLiteral(" where ") + names.names.condition(id, names.qualifier);
  if (inMemoryDatabase != nullptr) return inMemoryDatabase->SQLSelect(sql);
  const QRXDatabasePtr database = QRXGetDatabase(mDbIndex);
  return database != nullptr ? database->SQLSelect(sql) : nullptr;
}

QVariant QRXSelection::GetRecordValue(const QString& column) {
  // A column name, unlike a select list, is written as the model writes it.
  QueryNames names;
  if (!queryNames(&names)) return QVariant();
  QString columnText;
  if (inMemoryDatabase != nullptr) {
    columnText = qrxschema::quoteIdentifier(dbSQLite, column);
  } else {
    const std::shared_ptr<QRXField> field = QRXGetDatabase(mDbIndex)->GetField(names.table, column);
    if (field == nullptr) return QVariant();
    columnText = field->SQLName();
  }
  RecordSetPtr row = GetRecordSet(columnText);
  if (row == nullptr || row->IsEOF() || row->FieldCount() == 0) return QVariant();
  return row->IdxField(1).Value();
}
