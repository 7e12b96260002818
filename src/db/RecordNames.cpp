// How the records of one table are named (RecordNames.h): the choice of a
// naming from the schema model, the conditions it writes, and the keeper of
// the ids that a key's values stand for.
#include "db/RecordNames.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/engine/FieldTypes.h"
#include "db/engine/RecordSet.h"
#include "db/structure/SchemaSupport.h"

#include <QStringList>

// ------------------------------------------------------------ the keeper

qint64 RecordKeeper::digest(const QString& literals) {
  // FNV-1a over the UTF-8 bytes: the same in every process and build.
  quint64 hash = 14695981039346656037ULL;
  for (const char byte : literals.toUtf8()) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ULL;
  }
  const qint64 id = static_cast<qint64>(hash & 0x3FFFFFFFFFFFFFFFULL);
  return id == 0 ? 1 : id;
}

qint64 RecordKeeper::idOf(const QString& literals) {
  const auto known = mIds.constFind(literals);
  if (known != mIds.constEnd()) return *known;
  // Two texts of one digest: the later one takes the next free id.
  qint64 id = digest(literals);
  while (mLiterals.contains(id)) id = id == 0x3FFFFFFFFFFFFFFFLL ? 1 : id + 1;
  mLiterals.insert(id, literals);
  mIds.insert(literals, id);
  return id;
}

// ------------------------------------------------------------ the choice

namespace {

using QRXDatabaseModule::dbMySQL;
using QRXDatabaseModule::dbPostgreSQL;
using QRXDatabaseModule::dbSQLite;

QString catalogueNameOf(const QRXTable& table) {
  return table.mCatalogueName.isEmpty() ? table.TableName : table.mCatalogueName;
}

// The CREATE text ends with the WITHOUT ROWID option (after its last
// parenthesis): the answer when the engine's own table list cannot be read.
bool declaresWithoutRowid(const QString& createText) {
  const qsizetype close = createText.lastIndexOf(QLatin1Char(')'));
  if (close < 0) return false;
  const QString options = createText.mid(close + 1).simplified().toLower();
  return options.contains(QLatin1String("without rowid"));
}

bool sqliteTableHasRowid(QRXDatabase& database, const QRXTable& table) {
  const RecordSetPtr list = qrxschema::selectBound(
      database, QStringLiteral("select wr from pragma_table_list where name=?"), {catalogueNameOf(table)});
  if (list && list->RecordCount() > 0) return list->IdxField(1).IntegerValue() == 0;
  return !declaresWithoutRowid(table.EngineDefinition());
}

// The first name of the rowid that no column of the table takes.
QString freeRowidName(const QRXTable& table) {
  for (const char* name : {"rowid", "_rowid_", "oid"})
    if (!table.FieldExists(QString::fromLatin1(name))) return QString::fromLatin1(name);
  return QString();
}

// The SQL literal of a column's value, as the engine writes it.
QString literalFunction(int engine) {
  return engine == dbPostgreSQL ? QStringLiteral("quote_literal(") : QStringLiteral("quote(");
}

}  // namespace

RecordNames RecordNames::of(const QRXTable& table) {
  RecordNames names;
  QRXDatabase* database = table.mParent;
  if (database == nullptr) return names;
  names.mEngine = database->Engine();
  for (const std::shared_ptr<QRXField>& field : table.Fields)
    if (field->IsPrimary) names.mKeyFields.push_back(field);

  if (names.mKeyFields.size() == 1 && names.mKeyFields.front()->IsaInteger()) {
    names.mKind = Kind::Key;
    names.mIdColumn = names.mKeyFields.front()->SQLName();
    return names;
  }
  if (names.mEngine == dbSQLite && sqliteTableHasRowid(*database, table)) {
    const QString rowid = freeRowidName(table);
    if (!rowid.isEmpty()) {
      names.mKind = Kind::RowId;
      names.mIdColumn = rowid;
      return names;
    }
  }
  if (names.mKeyFields.empty()) {
    // A server table without a declared key keeps the framework's old
    // reading of an integer column named id as its key.
    const std::shared_ptr<QRXField> id = names.mEngine == dbSQLite ? nullptr : table.GetField(QStringLiteral("id"));
    if (id != nullptr && id->IsaInteger()) {
      names.mKind = Kind::Key;
      names.mIdColumn = id->SQLName();
      names.mKeyFields.push_back(id);
      return names;
    }
    names.mWhyReadOnly = kNoKeyNamesOneRow();
    return names;
  }
  if (names.mEngine != dbSQLite && names.mEngine != dbPostgreSQL) {
    names.mWhyReadOnly = kKeyNotSupportedHere();
    return names;
  }
  names.mKind = Kind::KeyValues;
  names.mKeeper = database->recordKeeper(catalogueNameOf(table));
  return names;
}

RecordNames RecordNames::byColumn(int engine, const QString& columnSQL) {
  RecordNames names;
  names.mEngine = engine;
  if (columnSQL.isEmpty()) return names;
  names.mKind = Kind::Key;
  names.mIdColumn = columnSQL;
  return names;
}

// ------------------------------------------------------------ SQL

QString RecordNames::qualified(const QString& qualifier, const QString& column) const {
  return qualifier.isEmpty() ? column : qualifier + QLatin1Char('.') + column;
}

QString RecordNames::idExpression(const QString& qualifier) const {
  if (mKind != Kind::KeyValues) return mIdColumn.isEmpty() ? QString() : qualified(qualifier, mIdColumn);
  QStringList parts;
  for (const std::shared_ptr<QRXField>& field : mKeyFields)
    parts << literalFunction(mEngine) + qualified(qualifier, field->SQLName()) + QLatin1Char(')');
  return parts.join(QStringLiteral("||','||"));
}

QStringList RecordNames::keyColumnList() const {
  if (mKind != Kind::KeyValues) return mIdColumn.isEmpty() ? QStringList() : QStringList{mIdColumn};
  QStringList columns;
  for (const std::shared_ptr<QRXField>& field : mKeyFields) columns << field->SQLName();
  return columns;
}

QString RecordNames::keyColumns(const QString& qualifier) const {
  QStringList parts;
  for (const QString& column : keyColumnList()) parts << qualified(qualifier, column);
  return parts.join(QLatin1Char(','));
}

QString RecordNames::keyTuple(const QString& qualifier) const {
  const QString columns = keyColumns(qualifier);
  return mKind == Kind::KeyValues && mKeyFields.size() > 1 ? QLatin1Char('(') + columns + QLatin1Char(')') : columns;
}

QString RecordNames::condition(qint64 id, const QString& qualifier) const {
  if (mKind == Kind::None) return QStringLiteral("1=0");
  if (mKind != Kind::KeyValues) return qualified(qualifier, mIdColumn) + QLatin1Char('=') + QString::number(id);
  const QString literals = mKeeper ? mKeeper->literalsOf(id) : QString();
  if (literals.isEmpty()) return QStringLiteral("1=0");
  if (mKeyFields.size() == 1) return keyTuple(qualifier) + QLatin1Char('=') + literals;
  return keyTuple(qualifier) + QStringLiteral("=(") + literals + QLatin1Char(')');
}

QString RecordNames::condition(const std::vector<qint64>& ids, const QString& qualifier) const {
  if (mKind == Kind::None || ids.empty()) return QStringLiteral("1=0");
  QStringList values;
  values.reserve(static_cast<qsizetype>(ids.size()));
  if (mKind != Kind::KeyValues) {
    for (const qint64 id : ids) values << QString::number(id);
    return qualified(qualifier, mIdColumn) + QStringLiteral(" IN (") + values.join(QLatin1Char(',')) + QLatin1Char(')');
  }
  const bool rows = mKeyFields.size() > 1;
  for (const qint64 id : ids) {
    const QString literals = mKeeper ? mKeeper->literalsOf(id) : QString();
    if (!literals.isEmpty()) values << (rows ? QLatin1Char('(') + literals + QLatin1Char(')') : literals);
  }
  if (values.isEmpty()) return QStringLiteral("1=0");
  values.removeDuplicates();
  // SQLite compares a row of values only with a sub-select's rows.
  const QString list = rows && mEngine == dbSQLite ? QStringLiteral("VALUES ") + values.join(QLatin1Char(','))
                                                   : values.join(QLatin1Char(','));
  return keyTuple(qualifier) + QStringLiteral(" IN (") + list + QLatin1Char(')');
}

QString RecordNames::subSelectCondition(const QString& subSelect, const QString& qualifier) const {
  if (mKind == Kind::None) return QStringLiteral("1=0");
  return keyTuple(qualifier) + QStringLiteral(" IN (") + subSelect + QLatin1Char(')');
}

QString RecordNames::idLiteral(qint64 id) const {
  if (mKind == Kind::None) return QString();
  if (mKind != Kind::KeyValues) return QString::number(id);
  const QString literals = mKeeper ? mKeeper->literalsOf(id) : QString();
  return literals.isEmpty() ? QString() : qrxschema::sqlLiteral(literals);
}

// ------------------------------------------------------------ ids of rows

void RecordNames::nameRows(RecordSet& rows, int column) const {
  if (mKind != Kind::KeyValues || !mKeeper) return;
  RecordKeeper& keeper = *mKeeper;
  rows.replaceColumnTexts(column, [&keeper](const QString& literals) { return keeper.idOf(literals); });
}

qint64 RecordNames::idOfLiterals(const QString& literals) const {
  if (mKind != Kind::KeyValues || !mKeeper || literals.isEmpty()) return -1;
  return mKeeper->idOf(literals);
}

QString RecordNames::describe(qint64 id) const {
  if (mKind == Kind::None) return QString();
  if (mKind != Kind::KeyValues) return QString::number(id);
  const QString literals = mKeeper ? mKeeper->literalsOf(id) : QString();
  if (literals.isEmpty()) return QString();
  if (mKeyFields.size() == 1) return mKeyFields.front()->ColumnName + QLatin1Char('=') + literals;
  // The literals are split at the commas between them, outside quotes.
  QStringList values;
  QString current;
  bool quoted = false;
  for (const QChar c : literals) {
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (c == QLatin1Char(',') && !quoted) {
      values << current;
      current.clear();
      continue;
    }
    current += c;
  }
  values << current;
  QStringList pairs;
  for (size_t i = 0; i < mKeyFields.size(); ++i)
    pairs << mKeyFields[i]->ColumnName + QLatin1Char('=') + values.value(static_cast<qsizetype>(i));
  return pairs.join(QStringLiteral(", "));
}
