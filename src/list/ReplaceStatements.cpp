// The replace window's statements and texts. See ReplaceStatements.h.
#include "list/ReplaceStatements.h"

#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "records/SQLText.h"

namespace ReplaceStatements {

namespace {

QString quoted(const QString& text, int engine) { return QRXDatabaseModule::SQLQuotedString(text, engine); }

// The text as a regular expression that matches it literally: every sign
// the expression languages of PostgreSQL and MariaDB (PCRE) give a meaning
// is preceded by a backslash, which before a sign that is no letter or
// digit stands for the sign itself in both. Letters, digits and the other
// characters, those beyond ASCII included, stand for themselves.
QString literalRegularExpression(const QString& text) {
  static const QString kSigns = QStringLiteral("\\^$.|?*+()[]{}-#");
  QString expression;
  expression.reserve(text.size() * 2);
  for (const QChar c : text) {
    if (kSigns.contains(c)) expression += u'\\';
    expression += c;
  }
  return expression;
}

// The replacement text as regexp_replace and REGEXP_REPLACE insert it as
// it is: a backslash, which begins their back references ("\1", "\&"),
// doubled.
QString literalRegularReplacement(const QString& text) {
  return QString(text).replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
}

// " IN ('a','b')" over the chosen values, "IS NULL" for the NULL row,
// joined by OR inside one parenthesis when both are there.
QString chosenCondition(const QString& name, const Search& search, int engine) {
  QStringList parts;
  if (!search.chosenValues.isEmpty()) {
    QStringList literals;
    for (const QString& value : search.chosenValues) literals << quoted(value, engine);
    parts << name + QStringLiteral(" IN (") + literals.join(u',') + u')';
  }
  if (search.nullChosen) parts << name + QStringLiteral(" IS NULL");
  if (parts.size() == 1 && !search.nullChosen) return parts.first();
  return u'(' + parts.join(QStringLiteral(" OR ")) + u')';
}

// A number, an amount, a Boolean, a date or a time by the reader of typed
// values, compared as the column stores it (the literal a cell writes: a
// date column holds no time of day, and SQLite compares its text); a text
// by a LIKE pattern ignoring letter case; every other kind by the pattern
// as it is.
std::optional<QString> typedCondition(const QRXField& field, const QString& text,
                                      const ListEditing::EngineLiterals& engine, TypedValues::Refusal* refusal) {
  const QString name = field.SQLName();
  if (field.IsaNumber() || field.IsaDate() || field.IsaTime() || field.IsaBoolean()) {
    const std::optional<QString> literal = ListEditing::cellLiteral(field, text, engine, refusal);
    if (!literal) return std::nullopt;
    if (*literal == QLatin1String("NULL")) return name + QStringLiteral(" IS NULL");
    return name + u'=' + *literal;
  }
  // The typed "%" and "_" are wildcards; a backslash is a backslash.
  const QString typed = QRXDatabaseModule::SQLLikePattern(text, QRXDatabaseModule::LikeWildcards::Kept, engine.engine);
  const QString pattern = quoted(text.contains(u'%') ? typed : u'%' + typed + u'%', engine.engine);
  if (!field.IsaString()) return name + QStringLiteral(" LIKE ") + pattern;
  const QString fold = QRXDatabaseModule::SQLFoldFunction(engine.engine);
  return fold + u'(' + name + QStringLiteral(") LIKE ") + fold + u'(' + pattern + u')';
}

bool writableKind(const QRXField& field) {
  return field.IsaString() || field.IsaDate() || field.IsaTime() || field.IsaTimeStamp() || field.IsaNumber() ||
         field.IsaCurrency() || field.IsaBoolean();
}

bool isNullWord(const QString& text) { return text.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0; }

}  // namespace

bool replacesFoundText(const QRXField& field, const Search& search) {
  return search.valueTab && search.foundValueOnly && field.IsaString() && !field.IsaDate();
}

QString valueQuery(const QRXTable& table, const QRXField& field, const QString& restriction) {
  const QString name = field.SQLName();
  return QStringLiteral("select ") + name + QStringLiteral(",count(*) as cnt from ") + table.SQLName() +
         QStringLiteral(" where ") + restriction + QStringLiteral(" group by ") + name + QStringLiteral(" order by ") +
         name;
}

std::optional<QString> whereClause(const QRXField& field, const QString& restriction, const Search& search,
                                   const ListEditing::EngineLiterals& engine, TypedValues::Refusal* refusal) {
  QString clause = QStringLiteral("WHERE ") + restriction;
  if (!search.valueTab && (!search.chosenValues.isEmpty() || search.nullChosen))
    return clause + QStringLiteral(" AND ") + chosenCondition(field.SQLName(), search, engine.engine);
  if (replacesFoundText(field, search))
    return clause + QStringLiteral(" AND ") + foundTextCondition(field, search.typedText, engine.engine);
  if (search.valueTab && !search.typedText.isEmpty()) {
    const std::optional<QString> condition = typedCondition(field, search.typedText, engine, refusal);
    if (!condition) return std::nullopt;
    return clause + QStringLiteral(" AND ") + *condition;
  }
  return clause;
}

QString countQuery(const QRXTable& table, const QString& where) {
  return QStringLiteral("SELECT COUNT(*) FROM ") + table.SQLName() + u' ' + where;
}

std::optional<QString> replacementLiteral(const QRXField& field, const QString& text,
                                          const ListEditing::EngineLiterals& engine, TypedValues::Refusal* refusal) {
  if (isNullWord(text)) {
    if (!field.NotNull) return QStringLiteral("NULL");
    // Refused as the empty text of a required text is (the one empty-text
    // rule), for a field of any kind: NULL is no value either.
    if (refusal) *refusal = {TypedValues::Refusal::Reason::NoValue, field.ColumnName, text, QString()};
    return std::nullopt;
  }
  if (!writableKind(field)) return std::nullopt;
  return ListEditing::cellLiteral(field, text, engine, refusal);
}

QString foundTextCondition(const QRXField& field, const QString& found, int engine) {
  if (found.isEmpty()) return QStringLiteral("1=0");
  const QString name = field.SQLName();
  switch (engine) {
    case QRXDatabaseModule::dbPostgreSQL:
      return name + QStringLiteral(" ~* ") + quoted(literalRegularExpression(found), engine);
    case QRXDatabaseModule::dbMySQL:
      return name + QStringLiteral(" REGEXP ") +
             quoted(QStringLiteral("(?i)") + literalRegularExpression(found), engine);
    default: return QRXDatabaseModule::SQLContainsText(name, quoted(found, engine), engine);
  }
}

QString foundValueReplacement(const QRXField& field, const QString& found, const QString& replacement, int engine) {
  const QString name = field.SQLName();
  const bool null = isNullWord(replacement);
  switch (engine) {
    case QRXDatabaseModule::dbPostgreSQL:
      return QStringLiteral("regexp_replace(") + name + u',' + quoted(literalRegularExpression(found), engine) + u',' +
             (null ? QStringLiteral("NULL") : quoted(literalRegularReplacement(replacement), engine)) +
             QStringLiteral(",'gi')");
    case QRXDatabaseModule::dbMySQL:
      return QStringLiteral("REGEXP_REPLACE(") + name + u',' +
             quoted(QStringLiteral("(?i)") + literalRegularExpression(found), engine) + u',' +
             (null ? QStringLiteral("NULL") : quoted(literalRegularReplacement(replacement), engine)) + u')';
    default:
      return QStringLiteral("qrx_replace_folded(") + name + u',' + quoted(found, engine) + u',' +
             (null ? QStringLiteral("NULL") : quoted(replacement, engine)) + u')';
  }
}

QString updateStatement(const QRXTable& table, const QRXField& field, const QString& newValue, const QString& where,
                        int engine) {
  return QStringLiteral("UPDATE ") + table.SQLName() + QStringLiteral(" SET ") + field.SQLName() + u'=' + newValue +
         ListEditing::stampAssignments(table, field, engine) + u' ' + where;
}

// ------------------------------------------------------------ texts

QString fillPlaceholders(QString text, const QList<QPair<QString, QString>>& values) {
  for (const auto& [placeholder, value] : values) {
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0) text.replace(at, placeholder.size(), value);
  }
  return text;
}

QString plural(qint64 count) { return count > 1 ? QStringLiteral("s") : QString(); }

QString title(const QString& templateText, qint64 count, const QString& table) {
  return fillPlaceholders(templateText, {{QStringLiteral("[1]"), QString::number(count)},
                                         {QStringLiteral("[2]"), plural(count)},
                                         {QStringLiteral("[3]"), table}});
}

QString shownValues(const QStringList& values, bool nullChosen) {
  QStringList shown;
  for (const QString& value : values) shown << u'\'' + value + u'\'';
  if (nullChosen) shown << QStringLiteral("NULL");
  return shown.join(QStringLiteral(" or "));
}

QString confirmationMessage(const Confirmation& texts, qint64 count, const QString& search, const QString& table,
                            const QString& field, const QString& replacement) {
  const QString message = texts.warning + u'\n' + texts.withValue + u'\n' + texts.sure;
  return fillPlaceholders(message, {{QStringLiteral("[1]"), QString::number(count)},
                                    {QStringLiteral("[2]"), plural(count)},
                                    {QStringLiteral("[6]"), search},
                                    {QStringLiteral("[3]"), table},
                                    {QStringLiteral("[4]"), field},
                                    {QStringLiteral("[5]"), replacement}});
}

QString countLine(const QString& templateText, qint64 count) {
  return fillPlaceholders(templateText,
                          {{QStringLiteral("[7]"), QString::number(count)}, {QStringLiteral("[8]"), plural(count)}});
}

}  // namespace ReplaceStatements
