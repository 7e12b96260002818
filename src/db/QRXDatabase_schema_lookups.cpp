// Questions the rest of the framework asks a database about its tables and
// columns. They answer from the schema model as the last load (or AddTable)
// left it, never from the engine's catalogue.
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"

namespace {

// The table part of a field reference: before the first "]" without "[",
// else before the first ".", else empty.
QString extractTable(const QString& reference) {
  // A closing bracket is looked for before any dot, so a dot inside brackets does not split the
  // name: "[a.b].c" gives "a.b".
  const qsizetype bracket = reference.indexOf(QLatin1Char(']'));
  if (bracket >= 0) return reference.left(bracket).remove(QLatin1Char('['));
  const qsizetype dot = reference.indexOf(QLatin1Char('.'));
  return dot >= 0 ? reference.left(dot) : QString();
}

// The field part: after the first "]" (and the "." that follows it) up to
// the next "]", else between the first and the next ".".
QString extractField(const QString& reference) {
  // The bracket test comes first, as in extractTable, so both cut a reference at the same place.
  // In "[Orders].Id" the bracket is at 7, the dot after it moves the mark to 8, and the rest is
  // "Id".
  qsizetype bracket = reference.indexOf(QLatin1Char(']'));
  if (bracket >= 0) {
    if (reference.mid(bracket + 1, 1) == QLatin1String(".")) ++bracket;
    const qsizetype next = reference.indexOf(QLatin1Char(']'), bracket + 1);
    return next < 0 ? reference.mid(bracket + 1) : reference.mid(bracket + 1, next - bracket - 1);
  }
  const qsizetype dot = reference.indexOf(QLatin1Char('.'));
  if (dot < 0) return QString();
  // A third part is dropped: in "Orders.Id.x" the dots are at 6 and 9, so two characters from 7
  // are taken, "Id".
  const qsizetype next = reference.indexOf(QLatin1Char('.'), dot + 1);
  return next < 0 ? reference.mid(dot + 1) : reference.mid(dot + 1, next - dot - 1);
}

// An application that sets no hook hides nothing. The table lists pass "*" as the field to ask
// about the table as a whole.
bool canSee(const QString& table, const QString& field) {
  const auto& hook = QRXDatabase::applicationHooks().CanUserSeeTableField;
  return !hook || hook(table, field);
}

}  // namespace

bool QRXDatabase::TableExists(const QString& table) { return TablesDictionnary.HasKey(table); }

qint64 QRXDatabase::CountTables() { return TablesDictionnary.Count(); }

std::shared_ptr<QRXTable> QRXDatabase::GetTable(const QString& table) { return TablesDictionnary.Value(table); }

std::vector<std::shared_ptr<QRXTable>> QRXDatabase::GetListOfQRXTables() { return TablesDictionnary.Values(); }

// Neither the name filters nor the visibility hook apply here, unlike in the two lists below.
QStringList QRXDatabase::GetListOfAdminTablesNames() { return TablesDictionnary.Keys(); }

QStringList QRXDatabase::GetListOfTablesNames() {
  QStringList names;
  for (const QString& name : TablesDictionnary.Keys()) {
    // Names dropped here never reach the hook. The "sqlite" prefix is matched in any case.
    if (name.startsWith(QLatin1String("__")) || name.startsWith(QLatin1String("sqlite"), Qt::CaseInsensitive)) continue;
    if (canSee(name, QStringLiteral("*"))) names << name;
  }
  return names;
}

QStringList QRXDatabase::GetListOfUserTablesNames() {
  QStringList names;
  for (const QString& name : TablesDictionnary.Keys()) {
    if (!qrxschema::isUserName(name)) continue;
    if (canSee(name, QStringLiteral("*"))) names << name;
  }
  return names;
}

std::shared_ptr<QRXField> QRXDatabase::GetField(const QString& table, const QString& field) {
  // Only the table name is trimmed; the field name is looked up as given.
  auto t = GetTable(table.trimmed());
  return t ? t->GetField(field) : nullptr;
}

std::shared_ptr<QRXField> QRXDatabase::GetField(const QString& reference) {
  // A reference without a dot names no field, even if it has brackets: "Id" and "[Orders]" both
  // give null.
  if (!reference.contains(QLatin1Char('.'))) return nullptr;
  return GetField(extractTable(reference), extractField(reference));
}

bool QRXDatabase::FieldExists(const QString& table, const QString& field) {
  auto t = GetTable(table);
  return t && t->FieldExists(field);
}

bool QRXDatabase::FieldExists(const QString& reference) {
  if (reference.isEmpty()) return false;
  // This form splits on dots alone, without the bracket handling of GetField, so it expects plain
  // "table.field" text. Without a dot the field part is empty.
  const QString table = reference.section(QLatin1Char('.'), 0, 0);
  const QString field = reference.section(QLatin1Char('.'), 1, 1);
  return FieldExists(table, field);
}

// An empty answer has two meanings: the table is unknown, which alerts the user, or it has no
// primary key, which stays silent.
QString QRXDatabase::GetPrimaryKeyForTable(const QString& table) {
  auto t = GetTable(table);
  if (!t) {
    qrxschema::alert(QRXSchemaTexts::with(QRXSchemaTexts::kTableDoesNotExist(), table));
    return QString();
  }
  auto key = t->GetPrimaryKey();
  return key ? key->ColumnName : QString();
}

RecordNames QRXDatabase::RecordNamesOf(const QString& table) {
  const std::shared_ptr<QRXTable> t = GetTable(table);
  return t ? t->Names() : RecordNames();
}

std::shared_ptr<RecordKeeper> QRXDatabase::recordKeeper(const QString& catalogueName) {
  // The subscript creates an empty entry for a new name, and the reference lets the next line fill
  // it in place. Later calls with the same name share that one keeper.
  std::shared_ptr<RecordKeeper>& keeper = mRecordKeepers[catalogueName];
  if (!keeper) keeper = std::make_shared<RecordKeeper>();
  return keeper;
}

QString QRXDatabase::DescribeRecord(const QString& table, qint64 id) {
  const std::shared_ptr<QRXTable> t = GetTable(table);
  if (!t) return QString();
  const RecordNames& names = t->Names();
  const QString known = names.describe(id);
  // Only ids made from key values can be searched for in the rows. For the other kinds the answer
  // is final here, even when it is empty.
  if (!known.isEmpty() || names.kind() != RecordNames::Kind::KeyValues) return known;
  // The id cannot be turned back into key values, so each row's key text is read and compared
  // until one fits. The cost grows with the table.
  RecordSetPtr rows = SQLSelect(QStringLiteral("select ") + names.idExpression(QString()) + QStringLiteral(" from ") +
                                t->SQLName());
  // A null record set, as without a connection, skips the loop and ends in the empty answer.
  for (; rows != nullptr && !rows->IsEOF(); rows->MoveNext()) {
    const QString literals = rows->IdxField(1).StringValue();
    if (RecordKeeper::digest(literals) != id) continue;
    // The digest match only picks a candidate; idOfLiterals decides. A row that gets another id is
    // passed over and the scan goes on.
    if (names.idOfLiterals(literals) == id) return names.describe(id);
  }
  return QString();
}

QStringList QRXDatabase::GetListOfFieldsNames(const QString& table) {
  auto t = GetTable(table);
  return t ? t->GetListOfFieldsNames() : QStringList();
}

QStringList QRXDatabase::GetListOfAdminFieldsNames(const QString& table) {
  auto t = GetTable(table);
  if (!t) return {};
  QStringList names;
  for (const QString& name : t->GetListOfFieldsNames())
    if (qrxschema::isUserName(name) && canSee(table, name)) names << name;
  // The default sort compares by character code, so capitals come first: "Zone" stands before
  // "area".
  names.sort();
  return names;
}
