// The import run's linked records: before the rows, the key each linked
// table is found by; in every row, that table's record found by the row's
// key value or created when the key's option allows, held in edit mode for
// the field work and the write-back (ImportRun_write.cpp).
//
// Each linked table has its own lookup (ImportKeyLookup: bound values, one
// index-served query) and its own outcome, so the fields of each table
// follow what happened to that table in this row. A created record is read
// back by the id its insert answers (RecordNames: its key, its rowid or
// its whole key's literals), never by its key value: a value the engine
// folds otherwise than we do would lose it.
#include "import/ImportRun.h"

#include "app/ForeignKeyClauses.h"
#include "appbase/Alerts.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"
#include "import/WindowImportTabuledText.h"
#include "util/Strings.h"

#include <algorithm>
#include <utility>

namespace qrximport {

QStringList renumberedFirstDestinations(const MappingRows& rows, qint64 sourceRows) {
  QStringList fields;
  const QString renumber = WindowImportTabuledText::kCreateAndRenumber();
  const qint64 count = std::min<qint64>(sourceRows, qint64(rows.size()));
  for (qint64 k = 0; k < count; ++k) {
    const MappingRow& row = rows[size_t(k)];
    if (!hasOption(row, renumber)) continue;
    const QString first = destinationItems(row.destination).value(0);
    if (!first.isEmpty()) Utilitaires::AppendUnique(fields, first);
  }
  return fields;
}

LinkedKey linkedKeyOf(const MappingRows& rows, qint64 sourceRows, const QStringList& tableFields,
                      const QStringList& renumberedFields) {
  const QString keyField = WindowImportTabuledText::kKeyField();
  const QString createIfNotExists = WindowImportTabuledText::kCreateIfNotExists();
  const QString renumber = WindowImportTabuledText::kCreateAndRenumber();
  const qint64 count = std::min<qint64>(sourceRows, qint64(rows.size()));
  for (const QString& field : tableFields) {
    for (qint64 k = 0; k < count; ++k) {
      const MappingRow& row = rows[size_t(k)];
      const bool isKey = hasOption(row, keyField);
      const bool isCreate = hasOption(row, createIfNotExists);
      const bool isRenumber = hasOption(row, renumber);
      if (!isKey && !isCreate && !isRenumber) continue;
      const QStringList items = Utilitaires::ToListOfStrings(row.destination, QStringLiteral(","));
      if (std::none_of(items.begin(), items.end(), [&](const QString& d) { return d == field; })) continue;
      if (isRenumber && !Utilitaires::IsNameInList(field, renumberedFields)) continue;
      LinkedKey key;
      key.field = field;
      key.position = k;
      key.allowCreate = isCreate || isRenumber;
      key.createRenumber = isRenumber;
      key.createIfNotExists = isCreate;
      return key;
    }
  }
  return {};
}

}  // namespace qrximport

namespace {

using qrxschema::sameName;

QString columnName(const QRXField& field) {
  return field.mCatalogueName.isEmpty() ? field.ColumnName : field.mCatalogueName;
}

}  // namespace

// ------------------------------------------------------------ before the rows

void ImportRun::recordLinkedPrimaryKey(qsizetype table) {
  WindowImportTabuledText& w = mWindow;
  if (table < 0 || table >= w.linkedPrimaryKeyFields.size()) return;
  // A name the schema model does not hold has no key: the lookups pass
  // such a table over (VerifyMappings refused it when it was linked).
  const std::shared_ptr<QRXField> primary = ImportKeyLookup::primaryKeyField(
      mDestination->GetTable(w.tablesInvolved.value(table)));
  w.linkedPrimaryKeyFields[table] = primary ? primary->ColumnName : QString();
}

void ImportRun::prepareLinkedKeys() {
  WindowImportTabuledText& w = mWindow;
  const qrximport::MappingRows rows = w.mappingRows();
  for (qsizetype i = 0; i < w.tablesInvolved.size(); ++i) {
    const qrximport::LinkedKey key = qrximport::linkedKeyOf(
        rows, w.mNumberOfSourceFields, w.InvolvedFieldsForTable(w.tablesInvolved[i]), w.FieldsToCreateAndRenumber);
    w.linkedKeyFields[i] = key.field;
    w.linkedKeyFieldsPositionOfListMapping[i] = key.position;
    w.linkedKeyFieldsAllowCreate[i] = key.allowCreate;
    w.linkedKeyFieldsCreateRenumber[i] = key.createRenumber;
    w.linkedKeyFieldsCreateIfNotExists[i] = key.createIfNotExists;
    yieldWhenDue();
  }
}

// Grouped inserts are off whenever a linked table is involved (more than
// one table), so every creation reaches the table before the next row's
// lookup. VerifyMappings made sure each linked table has a key and a
// primary key.
bool ImportRun::startLinkedLookups() {
  WindowImportTabuledText& w = mWindow;
  QRXDatabase& db = *mDestination;
  mLinkedLookups.clear();
  mLinkedKeyColumns.assign(size_t(w.tablesInvolved.size()), QString());
  mLinkedHeld.assign(size_t(w.tablesInvolved.size()), HeldLinked());
  mLinkedFound.assign(size_t(w.tablesInvolved.size()), FoundRecord());
  mLinkedLookups.resize(size_t(w.tablesInvolved.size()));
  for (qsizetype i = 0; i < w.tablesInvolved.size(); ++i) {
    const QString& table = w.tablesInvolved[i];
    if (sameName(table, w.mDestinationTable) || w.linkedKeyFields.value(i).isEmpty()) continue;
    const std::shared_ptr<QRXField> key = db.GetField(w.linkedKeyFields[i]);
    const std::shared_ptr<QRXTable> t = db.GetTable(table);
    const std::shared_ptr<QRXField> primary = ImportKeyLookup::primaryKeyField(t);
    if (!key || !t || !primary) continue;
    const bool singleKey = std::count_if(t->Fields.begin(), t->Fields.end(),
                                         [](const auto& f) { return f && f->IsPrimary; }) == 1;
    if (singleKey && primary->IsaInteger()) mLinkedKeyColumns[size_t(i)] = columnName(*primary);
    mLinkedHeld[size_t(i)].keyColumn = columnName(*key);
    auto lookup = std::make_unique<ImportKeyLookup>(db, key, int(i) + 1, mReader.locale());
    if (!lookup->begin()) return noted();
    mLinkedLookups[size_t(i)] = std::move(lookup);
  }
  return true;
}

bool ImportRun::endLinkedLookups() {
  mLinkedHeld.clear();
  for (auto& lookup : mLinkedLookups)
    if (lookup && !lookup->end()) return noted();
  mLinkedLookups.clear();
  return true;
}

// ------------------------------------------------------------ per row

// An empty key (blanks only, too) names no record: none is looked for,
// none is made (a nameless one would be), and the link stays empty.
bool ImportRun::lookupLinked() {
  WindowImportTabuledText& w = mWindow;
  const bool refused = emptyLinkRefusesRow();
  if (refused) {
    createDestinationRecord = false;
    w.SkippedRecordForTableStat(w.mDestinationTable);
  }
  for (qsizetype i = 0; i < w.tablesInvolved.size(); ++i) {
    w.linkedKeyFieldsRowIDForLink[i] = -1;
    w.linkedTablesRSDoNotStore[i] = false;
    if (refused || sameName(w.tablesInvolved[i], w.mDestinationTable)) continue;
    if (const std::optional<QString> key = linkedKeyText(i); key && key->trimmed().isEmpty()) {
      linkedOutcomes[size_t(i)] = LinkedOutcome::Empty;
      continue;
    }
    if (!lookupLinkedTable(i)) return false;
  }
  return true;
}

std::optional<QString> ImportRun::linkedKeyText(qsizetype i) const {
  if (size_t(i) >= mLinkedLookups.size() || !mLinkedLookups[size_t(i)]) return std::nullopt;
  const qint64 position = mWindow.linkedKeyFieldsPositionOfListMapping.value(i);
  return mSourceBlock->Field(QStringLiteral("field") + QString::number(position + 1)).StringValue();
}

// A column the mapping itself writes is the mapping's to fill.
bool ImportRun::emptyLinkRefusesRow() const {
  if (!createDestinationRecord) return false;
  for (const DestinationLink& link : destinationLinks) {
    if (!link.refusesNull || link.writtenByMapping) continue;
    const std::optional<QString> key = linkedKeyText(link.table);
    if (key && key->trimmed().isEmpty()) return true;
  }
  return false;
}

bool ImportRun::lookupLinkedTable(qsizetype i) {
  WindowImportTabuledText& w = mWindow;
  const QString table = w.tablesInvolved[i];
  ImportKeyLookup* lookup = size_t(i) < mLinkedLookups.size() ? mLinkedLookups[size_t(i)].get() : nullptr;
  if (!lookup) return true;
  const QString raw = linkedKeyText(i).value_or(QString());
  const ImportKeyLookup::Answer answer = lookup->find(raw);
  switch (answer.found) {
    case ImportKeyLookup::Found::One: {
      w.linkedTablesRS[size_t(i)] = answer.record;
      w.linkedKeyFieldsRowIDForLink[i] = answer.record->Field(lookup->primaryKeyColumn()).Value().toLongLong();
      holdLinked(i, answer.record, answer.id, false);
      linkedOutcomes[size_t(i)] = LinkedOutcome::Modified;
      // Counted once written back: modified, or left as it was.
      mLinkedFound[size_t(i)] = {answer.id, lookup->keyValues(*answer.record), valuesOf(*answer.record)};
      return true;
    }
    case ImportKeyLookup::Found::Nothing:
      if (w.linkedKeyFieldsAllowCreate.value(i)) return createLinked(i, raw);
      Utilitaires::Alerte(
          WindowImportTabuledText::kErrorTheTable() + table + WindowImportTabuledText::kErrorNoValue() + raw,
          WindowImportTabuledText::kErrorImpossibleUseLinkedKeyField(), false);
      break;
    case ImportKeyLookup::Found::Several:
      Utilitaires::Alerte(
          WindowImportTabuledText::kErrorTheTable() + table + WindowImportTabuledText::kErrorMultipleValues() + raw,
          WindowImportTabuledText::kErrorImpossibleKeyField(), false);
      break;
    case ImportKeyLookup::Found::BadValue:
      // The reader's sentence names the key field and the text.
      Utilitaires::Alerte(ImportKeyLookup::kErrorBadValue(), answer.reason.isEmpty() ? raw : answer.reason, false);
      break;
    case ImportKeyLookup::Found::Failed: return noted();
  }
  w.SkippedRecordForTableStat(table);
  return true;
}

// The key column takes the raw value (by its kind: a number as the number
// it reads as); InsertRecord binds it and fills the system columns.
bool ImportRun::createLinked(qsizetype i, const QString& raw) {
  WindowImportTabuledText& w = mWindow;
  QRXDatabase& db = *mDestination;
  const QString table = w.tablesInvolved[i];
  const std::shared_ptr<QRXField> key = db.GetField(w.linkedKeyFields[i]);
  const std::shared_ptr<QRXField> primary = ImportKeyLookup::primaryKeyField(db.GetTable(table));
  DatabaseRecord& record = *w.linkedTablesDR[size_t(i)];
  const qrximport::FieldTarget target = qrximport::fieldTarget(*key);
  if (target.kind == qrximport::ValueKind::Text) {
    record.Column(target.column, raw);
  } else {
    // Written as the lookup read it: by the run's reader.
    const qrximport::ReadValue read = qrximport::readValue(target, raw, {}, mReader);
    if (read.outcome == qrximport::ReadValue::Outcome::Refused) {
      Utilitaires::Alerte(read.reason, QString(), false);
      w.SkippedRecordForTableStat(table);
      return true;
    }
    qrximport::assignNewRecord(record, target, read.text, read.value, {});
  }
  if (keyLeftEmpty(table, record) || !keyBroughtOrDrawn(sequenceOf(i), record)) return false;
  qint64 rowID = -1;
  {
    QRXDatabase::SilentErrors quiet(db);  // alerted once, by noted(), or named in the report
    rowID = db.InsertRecord(table, record);
  }
  if (!rowWritten()) return false;
  ImportKeyLookup& lookup = *mLinkedLookups[size_t(i)];
  RecordSetPtr created = lookup.read(rowID);
  if (!noted()) return false;
  if (!created || created->RecordCount() != 1 || !created->Edit()) {
    // Refused by nothing, yet not there: the run cannot hold its record.
    if (!noted()) return false;
    Utilitaires::Alerte(
        WindowImportTabuledText::kErrorTheTable() + table + WindowImportTabuledText::kErrorNoValue() + raw,
        WindowImportTabuledText::kErrorImpossibleUseLinkedKeyField(), false);
    mFailed = true;
    return false;
  }
  if (!lookup.written(rowID)) return noted();
  w.linkedTablesRS[size_t(i)] = created;
  w.linkedKeyFieldsRowIDForLink[i] = created->Field(columnName(*primary)).Value().toLongLong();
  holdLinked(i, created, rowID, true);
  linkedOutcomes[size_t(i)] = LinkedOutcome::Created;
  w.NewRecordForTableStat(table);
  tallyAdded(table, rowID);
  mLinkedFound[size_t(i)] = {rowID, lookup.keyValues(*created), valuesOf(*created)};
  return true;
}

// The key table of a lookup holds each record's key as it was when the
// record was found or created; the row's write-back may have changed it
// since (a mapped key or primary-key column). The write-back has run by
// the time the next row starts, so that is where the table is told: the
// old id's entry dropped, the new one's taken from the record.
void ImportRun::holdLinked(qsizetype i, const RecordSetPtr& record, qint64 id, bool created) {
  const ImportKeyLookup* lookup = mLinkedLookups[size_t(i)].get();
  if (!lookup->usesKeyTable()) return;  // looked up in the table itself
  HeldLinked& held = mLinkedHeld[size_t(i)];
  held.record = record;
  held.id = id;
  held.primary = lookup->keyValues(*record);
  held.key = record->Field(held.keyColumn).Value();
  held.created = created;
}

bool ImportRun::followLinkedKeys() {
  for (qsizetype i = 0; i < mWindow.tablesInvolved.size(); ++i)
    if (!followLinkedKeys(i)) return false;
  return true;
}

bool ImportRun::followLinkedKeys(qsizetype i) {
  if (size_t(i) >= mLinkedHeld.size()) return true;
  HeldLinked& held = mLinkedHeld[size_t(i)];
  const RecordSetPtr record = std::exchange(held.record, nullptr);
  if (!record) return true;
  ImportKeyLookup& lookup = *mLinkedLookups[size_t(i)];
  std::vector<qint64> changed;
  if (mWindow.linkedTablesRSDoNotStore.value(i)) {
    // Nothing was written back; a record the row created was deleted.
    if (held.created) changed.push_back(held.id);
  } else {
    const qint64 id = lookup.idAfterWrite(held.id, held.primary, *record);
    if (id < 0) return noted();
    if (id != held.id)
      changed = {held.id, id};
    else if (record->Field(held.keyColumn).Value() != held.key)
      changed = {id};
  }
  for (const qint64 id : changed)
    if (!lookup.written(id)) return noted();
  return true;
}

// ------------------------------------------------------------ field values

// A destination of a linked table: written into the row's record of that
// table, when the table's lookup gave one, the value is not empty and the
// table is not marked for this row. Unlike the destination table, a zero
// is written as zero whatever the row's options.
void ImportRun::linkedField(size_t /*mappingRow*/, FieldRow& row, const FieldDestination& destination) {
  WindowImportTabuledText& w = mWindow;
  const QString table = destination.field->TableName();
  qsizetype i = 0;
  while (i < w.tablesInvolved.size() && !sameName(w.tablesInvolved[i], table)) ++i;
  if (i >= w.tablesInvolved.size()) return;
  // After the integer key rule, the row's later linked destinations take
  // the record's row id (a source row only: a calculated row keeps its text).
  const QString text = !row.sourceColumn.isEmpty() && !linkedRowIDValue.isEmpty() ? linkedRowIDValue : rowText(row);
  const QString valueText = optionApplied(row, text);
  if (valueText.isEmpty()) return;
  const RecordSetPtr record = w.linkedTablesRS[size_t(i)];
  if (linkedOutcomes[size_t(i)] == LinkedOutcome::None || !record) return;
  if (destination.isPrimary && valueText == QStringLiteral("0")) w.linkedTablesRSDoNotStore[i] = true;
  if (w.linkedTablesRSDoNotStore[i]) return;
  const qint64 rowID = w.linkedKeyFieldsRowIDForLink[i];
  // Only a single integer key is rewritten, with the record's own value.
  const QString& keyColumn = mLinkedKeyColumns[size_t(i)];
  if (!keyColumn.isEmpty() &&
      (!sameName(keyColumn, destination.target.column) || linkedOutcomes[size_t(i)] == LinkedOutcome::Modified))
    record->Field(keyColumn).IntegerValue(rowID);

  qrximport::RowOptions options = row.options;
  options.setToNull = false;
  DatabaseField field = record->Field(destination.target.column);
  if (options.appendWithTab) {
    qrximport::appendToField(field, valueText);
    return;
  }
  if (options.doNotReplace && !field.StringValue().isEmpty()) return;
  if (destination.target.kind == qrximport::ValueKind::Binary && !qrximport::readsAsBinary(valueText)) {
    refusedValue = true;
    if (!mRowRefusal)
      mRowRefusal = qrximport::SkippedRow{rowLine(), destination.field->TableFieldName(), valueText, kNotHexBytes()};
    return;
  }
  if (destination.isPrimary && destination.target.kind == qrximport::ValueKind::Integer &&
      w.linkedKeyFieldsCreateIfNotExists.value(i)) {
    linkedRowIDValue = QString::number(rowID);
    return;
  }
  const qrximport::ReadValue read = qrximport::readValue(destination.target, valueText, options, mReader);
  if (read.outcome == qrximport::ReadValue::Outcome::Refused) {
    refusedValue = true;
    if (!mRowRefusal)
      mRowRefusal = qrximport::SkippedRow{rowLine(), destination.field->TableFieldName(), valueText, read.reason};
    return;
  }
  if (read.outcome == qrximport::ReadValue::Outcome::Null) return;
  qrximport::writeFieldByKind(field, destination.target, read.text, read.value, options);
}

// ------------------------------------------------------------ the destination's links

namespace {

// A foreign key of the destination towards a linked table: its column and
// the column of the linked table it names.
struct ForeignKey {
  std::shared_ptr<QRXField> column;
  std::shared_ptr<QRXField> named;
};

// The destination's foreign keys towards the table: the many-to-one links
// the schema model holds, and the foreign-key clauses of the destination,
// each column once. The links the program declares come first; the clauses
// serve a program that declares none.
std::vector<ForeignKey> foreignKeysTowards(QRXDatabase& db, QRXTable& destination, const QString& table) {
  std::vector<ForeignKey> keys;
  const auto add = [&](const std::shared_ptr<QRXField>& column, const std::shared_ptr<QRXField>& named) {
    if (!column || !named || !sameName(named->TableName(), table)) return;
    for (const ForeignKey& key : keys)
      if (key.column == column) return;
    keys.push_back({column, named});
  };
  for (const std::shared_ptr<QRXField>& field : destination.Fields)
    if (field && field->HasNVersUnLinks())
      for (const std::shared_ptr<QRXField>& named : field->GetNVersUnDestinationFields()) add(field, named);
  for (const QString& text : std::as_const(destination.ForeignKeyDefinitionString)) {
    const qrxlinks::ForeignKeyClause clause = qrxlinks::ParseForeignKeyClause(text);
    if (!qrxlinks::LinksOneColumn(clause)) continue;
    const QString referenced = qrxlinks::CleanLinkName(clause.referencedTable);
    if (!sameName(referenced, table)) continue;
    add(destination.GetField(qrxlinks::CleanLinkName(clause.column)),
        db.GetField(referenced, qrxlinks::CleanLinkName(clause.referencedColumn)));
  }
  return keys;
}

}  // namespace

// A table the destination reaches through two foreign keys (a buyer and a
// seller) leaves the row's record no single place: neither is set for it.
void ImportRun::prepareDestinationLinks() {
  WindowImportTabuledText& w = mWindow;
  destinationLinks.clear();
  const std::shared_ptr<QRXTable> destination = mDestination->GetTable(w.mDestinationTable);
  if (!destination) return;
  for (qsizetype i = 0; i < w.tablesInvolved.size(); ++i) {
    if (sameName(w.tablesInvolved[i], w.mDestinationTable)) continue;
    const std::vector<ForeignKey> keys = foreignKeysTowards(*mDestination, *destination, w.tablesInvolved[i]);
    if (keys.size() != 1) continue;
    DestinationLink link;
    link.table = i;
    link.column = qrximport::fieldTarget(*keys.front().column);
    link.linkedColumn = columnName(*keys.front().named);
    link.refusesNull = keys.front().column->NotNull;
    for (FieldRow& row : fieldRows)
      for (FieldDestination& d : row.destinations)
        if (d.inDestinationTable && d.field == keys.front().column) {
          d.destinationLink = int(destinationLinks.size());
          link.writtenByMapping = true;
        }
    destinationLinks.push_back(std::move(link));
  }
}

// A linked record the row marked not to store (and, if it created it,
// deleted again) gives no key. An empty key gives a new record a NULL link
// (not the column's default: the file says there is none); a found record
// keeps its link, as it keeps any column the row leaves empty.
void ImportRun::linkDestination() {
  WindowImportTabuledText& w = mWindow;
  for (const DestinationLink& link : destinationLinks) {
    const size_t i = size_t(link.table);
    if (link.mapped) continue;
    if (linkedOutcomes[i] == LinkedOutcome::Empty) {
      if (createDestinationRecord && destinationDR)
        destinationDR->setColumn(link.column.column, link.column.typeCode, QVariant());
      continue;
    }
    if (linkedOutcomes[i] == LinkedOutcome::None || w.linkedTablesRSDoNotStore.value(link.table)) continue;
    const RecordSetPtr& record = w.linkedTablesRS[i];
    const DatabaseField named = record ? record->Field(link.linkedColumn) : DatabaseField();
    if (!named.isValid()) continue;
    const QVariant key = named.Value();
    if (createDestinationRecord && destinationDR)
      destinationDR->setColumn(link.column.column, link.column.typeCode, key);
    else if (modifyDestinationRecord && destinationRS)
      destinationRS->Field(link.column.column).Value(key);
  }
}
