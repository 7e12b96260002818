// The table of the schema model: construction and naming, Refresh, the
// field lookups, the cached record count, the name predicates, links and
// the lists of indexes and triggers. Loading the fields per engine is in
// QRXTable_fields.cpp; the definition text in QRXTable_definition.cpp.
#include "db/QRXTable.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXIndex.h"
#include "db/QRXLink.h"
#include "db/QRXTrigger.h"
#include "db/structure/SchemaSupport.h"

// Filling happens after make_shared because Refresh reaches shared_from_this, which needs a
// shared_ptr already owning the table.
std::shared_ptr<QRXTable> QRXTable::Create(QRXDatabase* database, const QString& name, qint64 knownCount,
                                           const QString& engineDefinition) {
  auto table = std::make_shared<QRXTable>();
  if (!database || name.isEmpty()) return table;
  table->mParent = database;
  table->TableName = name;
  table->mCatalogueName = name;
  // A negative known count leaves the held count at -1, so the first CountRecords asks the
  // database; 0 is kept as a real count.
  if (knownCount >= 0) table->recordCount = knownCount;
  table->mEngineDefinition = engineDefinition;
  // Comes last: the loading reads the parent, the catalogue name and the engine definition set
  // above.
  table->Refresh();
  return table;
}

QString QRXTable::SQLName() const {
  // A table filled without Create may have no catalogue name, so TableName stands in; without a
  // database the engine number passed is 0.
  return mQuotedName.of(mParent ? mParent->Engine() : 0, mCatalogueName.isEmpty() ? TableName : mCatalogueName);
}

// ------------------------------------------------------------ refresh

void QRXTable::Refresh() {
  // The cached record naming was worked out from the fields and indexes about to be dropped.
  mNames.reset();
  Fields.clear();
  Indexes.clear();
  Links.clear();
  Triggers.clear();
  // Fields must be loaded before indexes: parsing an index looks up each key column with GetField,
  // and on an empty field list every plain column name would raise the unknown-field alert.
  PopulateFields();
  PopulateIndexes();
  PopulateTriggers();
  SQLDefinitionString = GetSQLDefinitionString();
}

// ------------------------------------------------------------ field lookups

bool QRXTable::FieldExists(const QString& name) const { return GetField(name) != nullptr; }

std::shared_ptr<QRXField> QRXTable::GetField(const QString& name) const {
  // The name as the model spells it is the common case (every write of an
  // import asks for each of its columns), and where two columns differ only
  // in letter case (PostgreSQL allows it) it is the one meant.
  for (const auto& f : Fields)
    if (f->ColumnName == name) return f;
  // Reached only when no spelling matches exactly. With columns "Id" and "ID", asking for "ID"
  // gives the second, while "id" gives "Id", the first in field order.
  for (const auto& f : Fields)
    if (qrxschema::sameName(f->ColumnName, name)) return f;
  return nullptr;
}

// With a key of several flagged columns this answers just the first of them in field order.
std::shared_ptr<QRXField> QRXTable::GetPrimaryKey() const {
  for (const auto& f : Fields)
    if (f->IsPrimary) return f;
  // No field is flagged, so the record naming decides, and its field is answered only when it is
  // the sole one.
  const RecordNames& names = Names();
  return names.keyFields().size() == 1 ? names.keyFields().front() : nullptr;
}

QString QRXTable::GetPrimaryKeyAsString() const {
  auto key = GetPrimaryKey();
  return key ? key->ColumnName : QString();
}

std::shared_ptr<QRXField> QRXTable::RecordNumberField() const {
  // IsPrimary plays no part here, so this can answer none for a table where GetPrimaryKey does
  // find a field.
  const RecordNames& names = Names();
  return names.kind() == RecordNames::Kind::Key && names.keyFields().size() == 1 ? names.keyFields().front() : nullptr;
}

// Worked out on first use and held until Refresh or AddIndex resets it; the reference answered
// dies with that reset, so it must not be kept across either call.
const RecordNames& QRXTable::Names() const {
  if (!mNames) mNames = RecordNames::of(*this);
  return *mNames;
}

// The cast comes before the subtraction: size() is unsigned, and an empty list would otherwise
// wrap round instead of giving -1.
qint64 QRXTable::CountFields() const { return static_cast<qint64>(Fields.size()) - 1; }

QStringList QRXTable::GetListOfFieldsNames() const {
  QStringList names;
  names.reserve(static_cast<qsizetype>(Fields.size()));
  for (const auto& f : Fields) names << f->ColumnName;
  return names;
}

QStringList QRXTable::GetListOfUserFieldsNames() const {
  QStringList names;
  for (const auto& f : Fields)
    if (qrxschema::isUserName(f->ColumnName)) names << f->ColumnName;
  return names;
}

bool QRXTable::IsAdminTable() const { return TableName.startsWith(QLatin1String("__")); }

// One underscore is enough, so an admin table ("__x") passes this test too, while "_x" passes only
// this one.
bool QRXTable::IsNotUserTable() const { return TableName.startsWith(QLatin1Char('_')); }

bool QRXTable::HasListOrder() const { return FieldExists(QStringLiteral("__list_order")); }

// ------------------------------------------------------------ records

qint64 QRXTable::CountRecords(bool force) {
  if (!mParent) return -1;
  // A held 0 is a valid answer; only a negative value means that nothing is held.
  if (recordCount >= 0 && !force) return recordCount;
  RecordSetPtr rs = mParent->SQLSelect(QStringLiteral("select count(*) from ") + SQLName(), false);
  // A count query gives one row even for an empty table, so no row means that the select failed.
  if (!rs || rs->RecordCount() <= 0) return -1;
  recordCount = rs->IdxField(1).IntegerValue();
  return recordCount;
}

qint64 QRXTable::InsertRecord(const DatabaseRecord& record) {
  if (!mParent || !mParent->mDatabase) return -1;
  // The insert is given the plain catalogue name, not the SQL form from SQLName.
  mParent->mDatabase->InsertRecord(mCatalogueName.isEmpty() ? TableName : mCatalogueName, record);
  return mParent->ErrorCode();
}

// ------------------------------------------------------------ links

void QRXTable::AddLink(const std::shared_ptr<QRXLink>& link) {
  // Duplicates are found by object, not by content: two separate link objects between the same
  // fields are both kept.
  if (!link) return;
  for (const auto& l : Links)
    if (l == link) return;
  Links.push_back(link);
}

// Follows destination names only, looking each up in the database and skipping those it does not
// find. Links to A, B and A again give A, B.
std::vector<std::shared_ptr<QRXTable>> QRXTable::GetLinkedTables() const {
  std::vector<std::shared_ptr<QRXTable>> tables;
  if (!mParent) return tables;
  for (const auto& l : Links) {
    auto t = mParent->GetTable(l->mDestinationTableName);
    if (t && std::find(tables.begin(), tables.end(), t) == tables.end()) tables.push_back(t);
  }
  return tables;
}

QStringList QRXTable::GetLinkedTablesNames() const {
  QStringList names;
  for (const auto& t : GetLinkedTables())
    if (!names.contains(t->TableName)) names << t->TableName;
  return names;
}

std::shared_ptr<QRXLink> QRXTable::GetLinkedTableLink(const QString& tableName) const {
  std::shared_ptr<QRXLink> found;
  if (!mParent) return found;
  // The scan runs to the end: the last matching link wins.
  for (const auto& l : Links) {
    auto t = mParent->GetTable(l->mDestinationTableName);
    if (t && qrxschema::sameName(t->TableName, tableName)) found = l;
  }
  return found;
}

QString QRXTable::GetLinkedTableDestField(const QString& tableName) const {
  auto link = GetLinkedTableLink(tableName);
  return link ? link->mDestinationFieldName : QString();
}

// ------------------------------------------------------------ indexes and triggers

bool QRXTable::HasTriggers() const { return mParent ? mParent->HasTriggers(TableName) : false; }

// Asks the database rather than the Indexes list, as HasTriggers does for triggers, so the answer
// need not agree with what this table holds.
bool QRXTable::HasIndexes() const { return mParent ? mParent->HasIndexes(TableName) : false; }

bool QRXTable::IndexExists(const QString& name) const {
  for (const auto& i : Indexes)
    if (qrxschema::sameName(i->IndexName, name)) return true;
  return false;
}

// Called repeatedly for one index: parseDefinition registers it for each field it resolves, and
// PopulateIndexes adds it again. The name check makes the later calls do nothing, and the first
// index of a name stays.
void QRXTable::AddIndex(const std::shared_ptr<QRXIndex>& index) {
  if (!index || IndexExists(index->IndexName)) return;
  Indexes.push_back(index);
  // A unique index may name the records of a table without a key.
  mNames.reset();
}

void QRXTable::RemoveIndex(const QString& name) {
  for (auto it = Indexes.rbegin(); it != Indexes.rend(); ++it) {
    if (qrxschema::sameName((*it)->IndexName, name)) {
      // The base of a reverse iterator lies one past its element, hence the step: for a match at
      // position 1, it.base() is position 2 and std::next(it).base() is 1. Only the last match
      // goes, and the loop ends at once because erase invalidates the iterators.
      Indexes.erase(std::next(it).base());
      return;
    }
  }
}

bool QRXTable::TriggerExists(const QString& name) const {
  for (const auto& t : Triggers)
    if (qrxschema::sameName(t->triggerName, name)) return true;
  return false;
}

void QRXTable::AddTrigger(const std::shared_ptr<QRXTrigger>& trigger) {
  if (!trigger || TriggerExists(trigger->triggerName)) return;
  Triggers.push_back(trigger);
}

// Dereferences mParent unchecked, so callers test it first. SQLite compares tbl_name
// case-sensitively by default, which is why the catalogue's own spelling is bound.
RecordSetPtr QRXTable::sqliteMasterEntries(const QString& type) const {
  return qrxschema::selectBound(*mParent,
                                QStringLiteral("select name, sql from sqlite_master where type=? and tbl_name=?"),
                                {type, mCatalogueName.isEmpty() ? TableName : mCatalogueName});
}

void QRXTable::PopulateIndexes() {
  if (!mParent) {
    qrxschema::alert(kPopulateIndexesNoParent());
    return;
  }
  switch (mParent->Engine()) {
    case 5: {
      // Every SQLite index is listed on its table, also one whose definition
      // names no field (the automatic indexes have no text at all).
      RecordSetPtr rs = sqliteMasterEntries(QStringLiteral("index"));
      if (!rs) return;
      // Each index is handed an owning pointer to this table, so the table must itself be held by
      // a shared_ptr.
      auto self = shared_from_this();
      for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
        AddIndex(QRXIndex::Create(self, rs->IdxField(1).StringValue(), rs->IdxField(2).StringValue()));
      return;
    }
    case 6:
    case 2: return;  // server indexes come from the catalogue caches (schema load)
    default: qrxschema::notYet();
  }
}

void QRXTable::PopulateTriggers() {
  if (!mParent) {
    qrxschema::alert(kPopulateTriggersNoParent());
    return;
  }
  switch (mParent->Engine()) {
    case 5: {
      RecordSetPtr rs = sqliteMasterEntries(QStringLiteral("trigger"));
      if (!rs) return;
      auto self = shared_from_this();
      for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
        AddTrigger(std::make_shared<QRXTrigger>(self, rs->IdxField(1).StringValue(), rs->IdxField(2).StringValue()));
      return;
    }
    case 6:
    // No triggers are read here for these two engines; the list holds only what AddTrigger is
    // given elsewhere.
    case 2: return;
    default: qrxschema::notYet();
  }
}
