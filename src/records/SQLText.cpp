// Column references, table texts, join clauses and SQL literals. See
// SQLText.h.
#include "records/SQLText.h"

#include "appbase/Alerts.h"
#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "records/QRXDatabaseModule.h"
#include "records/QRXSelection.h"
#include "util/ShellAndNetwork.h"
#include "util/Strings.h"

#include <algorithm>
#include <utility>

namespace QRXDatabaseModule {
namespace {

struct Texts {
  QRX_TEXT(QRXDatabaseModule, kUnknownLinkAction, "ToQRXLinkAction: unknown action");
};

const QChar kBracket = QLatin1Char(']');
const QChar kPoint = QLatin1Char('.');

// What stands after the first separator up to the next one (or the end).
QString secondPart(const QString& text, QChar separator) {
  // For "Album.Title.x" the points stand at 5 and 11, so mid(6, 5) gives "Title". Both callers
  // test for the separator first; without one, first would be -1 and the whole text would come
  // back.
  const qsizetype first = text.indexOf(separator);
  const qsizetype next = text.indexOf(separator, first + 1);
  return next < 0 ? text.mid(first + 1) : text.mid(first + 1, next - first - 1);
}

}  // namespace

// Brackets are tested before the point, so a point inside them stays part of the table name:
// "[a.b]c" gives "a.b", while "a.b.c" gives "a".
QString ExtractTable(const QString& reference) {
  if (reference.contains(kBracket)) {
    QString text = reference;
    // The bracket is removed before the position of "]" is taken, so that position already fits
    // the shortened text: "Album]Title" is cut at 5.
    text.remove(QLatin1Char('['));
    return text.left(text.indexOf(kBracket));
  }
  if (reference.contains(kPoint)) return reference.left(reference.indexOf(kPoint));
  return QString();
}

// Tests the separators in the same order as ExtractTable, so that both halves of a reference are
// cut by the same rule.
QString ExtractField(const QString& reference) {
  if (reference.contains(kBracket)) return secondPart(reference, kBracket);
  if (reference.contains(kPoint)) return secondPart(reference, kPoint);
  return QString();
}

QStringList ExtractTablesFromColumnNames(const QStringList& references) {
  QStringList tables;
  for (const QString& reference : references) Utilitaires::AppendUnique(tables, ExtractTable(reference));
  return tables;
}

// The cut is at the very first blank, so a text that begins with a blank gives an empty name.
QString ExtractRealTableName(const QString& tableText) { return tableText.section(QLatin1Char(' '), 0, 0); }

// "album as a" splits into three parts; the second is the word "as", so the third is taken.
// value() gives an empty text past the end of the list, which lets "album" and even "album as"
// fall back to the first part.
QString ExtractAliasTableName(const QString& tableText) {
  const QStringList fields = tableText.split(QLatin1Char(' '));
  QString alias = fields.value(1);
  if (alias.compare(QLatin1String("as"), Qt::CaseInsensitive) == 0) alias = fields.value(2);
  return alias.isEmpty() ? fields.value(0) : alias;
}

QString QRXComposeJoinClauseIntoTables(const QRXDatabasePtr& database, const QString& table, const QString& linkedTable,
                                       qint64 linkType) {
  if (database == nullptr) return QString();
  const std::shared_ptr<QRXTable> model = database->GetTable(table.trimmed());
  if (model == nullptr) return QString();
  for (const std::shared_ptr<QRXLink>& link : model->Links) {
    // A link must fit both the type and the destination, since two tables may be joined by links
    // of several types. The first that fits ends the search, so the order of Links decides between
    // duplicates.
    if (link == nullptr || link->mLinkType != linkType) continue;
    if (link->mDestinationTableName.compare(linkedTable, Qt::CaseInsensitive) != 0) continue;
    // The joined table is written as the caller spelled it, while the two columns of the ON part
    // come from the link as the model holds them.
    return QStringLiteral("LEFT JOIN ") + linkedTable + QStringLiteral(" ON ") + link->mSourceTableField +
           QLatin1Char('=') + link->mDestinationTableField;
  }
  return QString();
}

QString QRXComposeJoinClauseIntoTables(qint64 databaseIndex, const QString& table, const QString& linkedTable,
                                       qint64 linkType) {
  return QRXComposeJoinClauseIntoTables(QRXGetDatabase(databaseIndex), table, linkedTable, linkType);
}

QRXLinkActions ToQRXLinkAction(const QString& word) {
  // Both passes below read this one table, so a new action word needs only one entry here, written
  // in capitals because the second pass compares with capitals.
  static const std::pair<QLatin1StringView, QRXLinkActions> kWords[] = {{QLatin1StringView("NO ACTION"), NoAction},
                                                                        {QLatin1StringView("CASCADE"), Cascade},
                                                                        {QLatin1StringView("RESTRICT"), Restrict},
                                                                        {QLatin1StringView("SET NULL"), SetNull},
                                                                        {QLatin1StringView("SET DEFAULT"), SetDefault}};
  // The words as the catalogues and clause readers give them are known at
  // once; any other spelling is read in capitals without its blanks.
  for (const auto& [written, action] : kWords)
    if (word == written) return action;
  // " cascade " becomes "CASCADE" and is found. Only the outer blanks go, so "SET  NULL" with two
  // inner blanks stays unknown.
  const QString upper = word.toUpper().trimmed();
  for (const auto& [written, action] : kWords)
    if (upper == written) return action;
  Utilitaires::Alerte(Texts::kUnknownLinkAction(), word, false);
  return NoAction;
}

// Must be applied exactly once to a text: "O'Brien" becomes "O''Brien", and a second pass would
// double the quotes again and change the stored value.
QString SQLFriendlyString(const QString& text, int) {
  // Every engine we connect to takes the same literal rules (see SQLText.h);
  // the engine stays an argument so that a caller never has to know that.
  QString safe = text;
  safe.remove(QChar(0));
  safe.replace(QLatin1Char('\''), QLatin1String("''"));
  return safe;
}

QString SQLQuotedString(const QString& text, int engine) {
  return QLatin1Char('\'') + SQLFriendlyString(text, engine) + QLatin1Char('\'');
}

namespace {

const QChar kBackslash = QLatin1Char('\\');

// Whether a LIKE that names no ESCAPE escapes with a backslash.
bool likeEscapesWithBackslash(int engine) { return engine == dbPostgreSQL || engine == dbMySQL; }

}  // namespace

// With Literal, a_b\c becomes a\_b\\c. With Kept it becomes a_b\\c on PostgreSQL and MySQL, and
// stays unchanged elsewhere, where a doubled backslash would match two of them.
QString SQLLikePattern(const QString& text, LikeWildcards wildcards, int engine) {
  const bool literal = wildcards == LikeWildcards::Literal;
  if (!literal && !likeEscapesWithBackslash(engine)) return text;
  QString pattern;
  pattern.reserve(text.size() + 8);
  for (const QChar c : text) {
    // The text is read once, character by character, so an escape just added is never escaped
    // itself. Separate replacements would have to treat the backslash first.
    if (c == kBackslash || (literal && (c == QLatin1Char('%') || c == QLatin1Char('_')))) pattern += kBackslash;
    pattern += c;
  }
  return pattern;
}

// The pattern escapes and the quote doubling serve two different readers, the LIKE and the SQL
// parser, so both are needed: Literal turns O'x_ into O''x\_.
QString SQLFriendlyLikeString(const QString& text, LikeWildcards wildcards, int engine) {
  return SQLFriendlyString(SQLLikePattern(text, wildcards, engine), engine);
}

QString SQLFoldFunction(int engine) {
  return engine == dbSQLite ? QStringLiteral("qrx_lower") : QStringLiteral("lower");
}

// Both sides go through the same fold, otherwise capitals on one side would never match. instr and
// strpos count from 1 and give 0 for no match, hence the ">0". A NULL column gives NULL, which
// selects no row.
QString SQLContainsText(const QString& expression, const QString& text, int engine) {
  const QString fold = SQLFoldFunction(engine);
  return (engine == dbPostgreSQL ? QStringLiteral("strpos(") : QStringLiteral("instr(")) + fold + u'(' + expression +
         QStringLiteral("),") + fold + u'(' + text + QStringLiteral("))>0");
}

QString SQLTextOfColumn(const QRXField& field, const QString& reference) {
  // The catalogue's type names of the character types (domains read as
  // the type they are made of).
  static const QStringList kCharacterTypes = {QStringLiteral("text"),   QStringLiteral("varchar"),
                                              QStringLiteral("bpchar"), QStringLiteral("char"),
                                              QStringLiteral("name"),   QStringLiteral("citext")};
  // The field holds its table weakly, so the table may be gone. The field then counts as not
  // PostgreSQL and its reference is returned untouched, as it is when the declared type is
  // unknown.
  const std::shared_ptr<QRXTable> table = field.mParent.lock();
  const bool postgres = table != nullptr && table->mParent != nullptr && table->mParent->isPostgreSql();
  if (!postgres || field.DeclaredType.isEmpty() || kCharacterTypes.contains(field.DeclaredType, Qt::CaseInsensitive))
    return reference;
  // An inet's cast to text always writes its netmask ("10.0.0.1/32");
  // abbrev() writes it as the server shows it.
  if (field.DeclaredType.compare(QLatin1String("inet"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("abbrev(") + reference + u')';
  return QStringLiteral("CAST(") + reference + QStringLiteral(" AS TEXT)");
}

// An explicit ESCAPE clause: SQLite has no default escape character, and
// the others' default is no concern of a pattern that names its own.
QString SQLLikeEscapeClause() { return QStringLiteral(" ESCAPE '\\'"); }

// This does in SQL, for a value known only to the server, what SQLLikePattern does here for Kept.
// The written literals are '\' and '\\', which relies on the connection treating a backslash in a
// literal as an ordinary character.
QString SQLLikePatternExpression(const QString& expression, int engine) {
  if (!likeEscapesWithBackslash(engine)) return expression;
  return QStringLiteral("replace(") + expression + QStringLiteral(",'\\','\\\\')");
}

// The suffix is added after the escaping, so its wildcards keep their meaning while those of the
// text lose theirs: "5%" with suffix "%" gives '5\%%' ESCAPE '\'.
QString SQLLikeLiteral(const QString& literalText, const QString& wildcardSuffix, int engine) {
  return SQLQuotedString(SQLLikePattern(literalText, LikeWildcards::Literal, engine) + wildcardSuffix, engine) +
         SQLLikeEscapeClause();
}

QString SQLIdListCondition(const QString& column, const std::vector<qint64>& ids) {
  if (ids.empty()) return QStringLiteral("1=0");
  QString text = column + QStringLiteral(" IN (");
  // Eight characters per id is only an estimate that spares reallocations; longer ids still fit.
  text.reserve(text.size() + static_cast<qsizetype>(ids.size()) * 8);
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) text += QLatin1Char(',');
    text += QString::number(ids[i]);
  }
  text += QLatin1Char(')');
  return text;
}

namespace {

// A negative id marks a row whose id has not been fetched yet.
bool hasMissingIds(const std::vector<qint64>& ids) {
  return std::any_of(ids.begin(), ids.end(), [](qint64 id) { return id < 0; });
}

}  // namespace

// The limit is inclusive: 1000 ids are written out, 1001 go to the sub-select. Without a
// sub-select a longer list is still written in full, since dropping ids would change which rows
// are meant.
QString SQLRestrictionToRows(const RecordNames& names, const QString& qualifier, const std::vector<qint64>& ids,
                             const QString& subSelect) {
  if (static_cast<qint64>(ids.size()) <= kMaxWrittenRowIDs || subSelect.isEmpty())
    return names.condition(ids, qualifier);
  return names.subSelectCondition(subSelect, qualifier);
}

QString SQLRestrictionToRows(const RecordNames& names, const QString& qualifier, QRXSelection& selection) {
  // The second test for missing ids counts on this reference seeing what the fill stored; a copy
  // would still hold the negative ids.
  const std::vector<qint64>& ids = selection.ToListOfIntegers();
  if (!selection.isSQLBasedSelection || ids.empty()) return names.condition(ids, qualifier);
  if (selection.Count() <= kMaxWrittenRowIDs) {
    if (hasMissingIds(ids)) selection.FillRowIDListWithValues(true);
    // An id a failed fetch left missing is never written as a row.
    if (!hasMissingIds(ids)) return names.condition(ids, qualifier);
  }
  // Reached by a selection above the limit, and by a short one whose ids could not all be fetched.
  // Without a query the answer is no row, so that a statement built on it cannot reach rows
  // outside the list.
  const QString subSelect = selection.keySubSelect();
  return subSelect.isEmpty() ? QStringLiteral("1=0") : names.subSelectCondition(subSelect, qualifier);
}

// The overload called last tests the number of ids really read, so an outdated count does no harm:
// with a rowCount of 900 but 1200 ids read, the sub-select is still used.
QString SQLRestrictionToRows(const RecordNames& names, const QString& qualifier, qint64 rowCount,
                             const std::function<std::vector<qint64>()>& readIds, const QString& subSelect) {
  if (rowCount > kMaxWrittenRowIDs && !subSelect.isEmpty()) return names.subSelectCondition(subSelect, qualifier);
  return SQLRestrictionToRows(names, qualifier, readIds(), subSelect);
}

qint64 RowIDValue(RecordSet& recordSet, const QString& column) {
  // A named column that is absent does not fall back to "rowid" or "id", whose value could point
  // to a different row than the caller meant.
  if (!column.isEmpty()) {
    return recordSet.HasColumn(column) ? recordSet.Field(column).IntegerValue() : -1;
  }
  if (recordSet.HasColumn(QStringLiteral("rowid"))) return recordSet.Field(QStringLiteral("rowid")).IntegerValue();
  if (recordSet.HasColumn(QStringLiteral("id"))) return recordSet.Field(QStringLiteral("id")).IntegerValue();
  return -1;
}

qint64 RowIDValue(const RecordSetPtr& recordSet, const QString& column) {
  return recordSet != nullptr ? RowIDValue(*recordSet, column) : -1;
}

qint64 QRXGetDBIndex(const QRXDatabase* database) {
  // Without this test a null pointer would match an empty slot of the registry and be given a
  // position.
  if (database == nullptr) return -1;
  for (size_t i = 0; i < theQrxDatabases.size(); ++i) {
    if (theQrxDatabases[i].get() == database) return static_cast<qint64>(i) + 1;
  }
  return -1;
}

qint64 QRXGetDBIndex(const QRXDatabasePtr& database) { return QRXGetDBIndex(database.get()); }

// Empty slots are skipped but still counted, so the result remains a valid registry index: a match
// in slot 2 gives 3.
qint64 QRXGetDBIndexByDisplayedName(const QString& displayedName) {
  for (size_t i = 0; i < theQrxDatabases.size(); ++i) {
    const QRXDatabasePtr& database = theQrxDatabases[i];
    if (database != nullptr && database->mDisplayedName.compare(displayedName, Qt::CaseInsensitive) == 0) {
      return static_cast<qint64>(i) + 1;
    }
  }
  return -1;
}

// Either spelling counts; the second ends in a carriage return.
bool isPostgresAppRunning() {
  return Utilitaires::isAppRunning(QStringLiteral("Postgres")) ||
         Utilitaires::isAppRunning(QStringLiteral("Postgres\r"));
}

}  // namespace QRXDatabaseModule
