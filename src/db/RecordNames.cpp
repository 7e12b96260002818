// How the records of one table are named (RecordNames.h): the choice of a
// naming from the schema model, the conditions it writes, and the keeper of
// the ids that a key's values stand for.
#include "db/RecordNames.h"
#include "db/ReadOnlyTables.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXIndex.h"
#include "db/QRXTable.h"
#include "db/engine/FieldTypes.h"
#include "db/engine/RecordSet.h"
#include "db/structure/SchemaSupport.h"
#include "platform/Regex.h"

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

// A column that names one row without being the key: covered alone by a
// unique index that is neither partial nor over an expression, and never
// NULL (a unique index lets several rows hold NULL). SQLite is asked for
// its indexes, since the model leaves out those a UNIQUE constraint makes
// (they have no CREATE text); the servers' indexes are all in the model.
std::shared_ptr<QRXField> uniqueRequiredColumn(QRXDatabase& database, const QRXTable& table) {
  const auto required = [](const std::shared_ptr<QRXField>& field) { return field && field->NotNull; };
  if (database.Engine() == dbSQLite) {
    const RecordSetPtr columns = qrxschema::selectBound(
        database,
        QStringLiteral("select max(ii.name) from pragma_index_list(?) il join pragma_index_info(il.name) ii "
                       "where il.\"unique\"=1 and il.partial=0 group by il.name "
                       "having count(*)=1 and max(ii.name) is not null order by il.name"),
        {catalogueNameOf(table)});
    for (; columns && !columns->IsEOF(); columns->MoveNext()) {
      const std::shared_ptr<QRXField> field = table.GetField(columns->IdxField(1).StringValue());
      if (required(field)) return field;
    }
    return nullptr;
  }
  for (const std::shared_ptr<QRXField>& field : table.Fields) {
    if (!required(field)) continue;
    for (const std::shared_ptr<QRXIndex>& index : field->Indexes) {
      if (!index || !index->UniqueIndex || index->Fields.size() != 1) continue;
      if (index->SQLDefinitionString.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive)) continue;
      if (index->fields().size() == 1 && index->fields().front() == field) return field;
    }
  }
  return nullptr;
}

// What PostgreSQL says of a relation that may be a view: whether it lets
// rows be updated, and the view's column that passes on a column of its
// base table that names one row there (a one-column primary key or unique
// index on a NOT NULL column). A view the server can update draws each of
// its rows from one row of one table, so such a column names one row of the
// view too. The stored query of the view keeps, for every column that is a
// plain column of a table, that table and column (resorigtbl, resorigcol).
struct PostgresView {
  bool isView = false;
  bool updatable = false;
  QString namingColumn;
};

PostgresView postgresView(QRXDatabase& database, const QRXTable& table) {
  PostgresView view;
  const RecordSetPtr kind = qrxschema::selectBound(
      database,
      QStringLiteral("select c.oid::int8, v.is_updatable, r.ev_action::text from pg_class c "
                     "join pg_namespace n on n.oid=c.relnamespace "
                     "join information_schema.views v on v.table_schema=n.nspname and v.table_name=c.relname "
                     "left join pg_rewrite r on r.ev_class=c.oid and r.rulename='_RETURN' "
                     "where c.relkind='v' and n.nspname=current_schema() and c.relname=?"),
      {catalogueNameOf(table)});
  if (!kind || kind->RecordCount() == 0) return view;
  view.isView = true;
  view.updatable = kind->IdxField(2).StringValue() == QLatin1String("YES");
  if (!view.updatable) return view;
  static const platform::Regex entry(
      QStringLiteral(R"re(:resname (\S+) :ressortgroupref \d+ :resorigtbl (\d+) :resorigcol (\d+))re"));
  for (const platform::RegexMatch& m : entry.matchAll(kind->IdxField(3).StringValue())) {
    const QString origin = m.captured(2);
    const QString column = m.captured(3);
    if (origin == QLatin1String("0")) continue;
    const RecordSetPtr naming = qrxschema::selectBound(
        database,
        QStringLiteral("select 1 from pg_index i join pg_attribute a on a.attrelid=i.indrelid and a.attnum=i.indkey[0] "
                       "where i.indrelid=?::int8::oid and i.indisunique and i.indnkeyatts=1 and i.indpred is null "
                       "and i.indexprs is null and a.attnotnull and i.indkey[0]=?::int2"),
        {origin, column});
    if (naming && naming->RecordCount() > 0) {
      // The node text escapes blanks and the like with a backslash.
      view.namingColumn = m.captured(1).remove(QLatin1Char('\\'));
      return view;
    }
  }
  return view;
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
    // Without a key, only a column the engine keeps unique and filled names
    // one row: a column merely called id may hold the same value twice, and
    // a write by it would change every row that shares it.
    std::shared_ptr<QRXField> column;
    if (names.mEngine == dbPostgreSQL) {
      const PostgresView view = postgresView(*database, table);
      if (view.isView && !view.updatable) {
        names.mWhyReadOnly = ReadOnlyTables::kViewNotWritable();
        return names;
      }
      if (view.isView) {
        column = table.GetField(view.namingColumn);
        if (column == nullptr) {
          names.mWhyReadOnly = ReadOnlyTables::kViewNamesNoRow();
          return names;
        }
      }
    }
    if (column == nullptr) column = uniqueRequiredColumn(*database, table);
    if (column == nullptr) {
      names.mWhyReadOnly = kNoKeyNamesOneRow();
      return names;
    }
    names.mKeyFields.push_back(column);
    if (column->IsaInteger()) {
      names.mKind = Kind::Key;
      names.mIdColumn = column->SQLName();
      return names;
    }
  }
  if (names.mEngine != dbSQLite && names.mEngine != dbPostgreSQL) {
    names.mKeyFields.clear();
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

// PostgreSQL's quote_literal writes every value as a quoted text; a value
// of a numeric column is a number all the same, and the user reads it as
// one, as SQLite's quote writes it. Only the words change: the literals,
// and the ids made of them, stay as the engine wrote them.
QString RecordNames::shownValue(const QRXField& field, const QString& literal) const {
  const bool quoted = literal.size() >= 2 && literal.startsWith(QLatin1Char('\'')) &&
                      literal.endsWith(QLatin1Char('\'')) && !literal.mid(1, literal.size() - 2).contains(u'\'');
  return mEngine == dbPostgreSQL && field.IsaNumber() && quoted ? literal.mid(1, literal.size() - 2) : literal;
}

QString RecordNames::describe(qint64 id) const {
  if (mKind == Kind::None) return QString();
  if (mKind != Kind::KeyValues) return QString::number(id);
  const QString literals = mKeeper ? mKeeper->literalsOf(id) : QString();
  if (literals.isEmpty()) return QString();
  if (mKeyFields.size() == 1)
    return mKeyFields.front()->ColumnName + QLatin1Char('=') + shownValue(*mKeyFields.front(), literals);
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
    pairs << mKeyFields[i]->ColumnName + QLatin1Char('=') +
                 shownValue(*mKeyFields[i], values.value(static_cast<qsizetype>(i)));
  return pairs.join(QStringLiteral(", "));
}
