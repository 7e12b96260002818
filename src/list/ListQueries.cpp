// The SQL pieces of a record list (see ListQueries.h).
#include "list/ListQueries.h"

#include "db/structure/SchemaSupport.h"
#include "list/ListNaming.h"
#include "records/SQLText.h"
#include "util/Numbers.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ListQueries {
namespace {

const QString kText = QStringLiteral("§§");
const QString kInteger = QStringLiteral("§i§");
const QString kNumber = QStringLiteral("§d§");
const QString kDate = QStringLiteral("§dt§");
const QString kNotANumber = QStringLiteral("-10");

bool holds(const QString& text, const QString& part) { return text.contains(part, Qt::CaseInsensitive); }

// The search text as a whole number: optional sign and ASCII digits only,
// within 64 bits. Only such a text is written into the key test.
std::optional<qint64> wholeNumber(const QString& text) {
  qsizetype i = (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  for (; i < text.size(); ++i)
    if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9')) return std::nullopt;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

// With the other readers of SQL text, below.
bool insideLikePattern(const QString& text, qsizetype at);

// The template with the search text in place of "§§": inside a LIKE
// pattern as a pattern of the engine (its "%" and "_" wildcards, a
// backslash a backslash), anywhere else as the find stored it.
QString filledText(const QString& base, const Filter& filter) {
  const QString& text = filter.whereParameters;
  const QString pattern = QRXDatabaseModule::SQLLikePattern(text, QRXDatabaseModule::LikeWildcards::Kept,
                                                            filter.engine);
  QString r;
  qsizetype from = 0;
  for (qsizetype at = base.indexOf(kText, 0, Qt::CaseInsensitive); at >= 0;
       at = base.indexOf(kText, from, Qt::CaseInsensitive)) {
    r += QStringView(base).mid(from, at - from);
    r += pattern == text || !insideLikePattern(base, at) ? text : pattern;
    from = at + kText.size();
  }
  r += QStringView(base).mid(from);
  return r;
}

// The template filled with the search text, and the key test for a search
// text that is a whole number. An empty template gives the key test alone.
QString filledTemplate(const QString& base, const Filter& filter) {
  const QString r = filledText(base, filter);
  const std::optional<qint64> key = wholeNumber(filter.whereParameters);
  if (!key || filter.primaryKey.isEmpty()) return r;
  const QString test = ListNaming::aliasTableName(filter.tableText) + QLatin1Char('.') + filter.primaryKey +
                       QLatin1Char('=') + QString::number(*key);
  return r.isEmpty() ? test : r + QStringLiteral(" or ") + test;
}

// The placeholders of numbers and dates, with the kind of value each takes.
struct TypedPlaceholder {
  const QString& mark;
  TypedValues::Kind kind;
};
const TypedPlaceholder kTypedPlaceholders[] = {
    {kInteger, TypedValues::Kind::Integer}, {kNumber, TypedValues::Kind::Decimal}, {kDate, TypedValues::Kind::Date}};

// The operand of the comparison a placeholder at `at` stands in: before
// it ("invoice.Total >= §d§", "d = '§dt§'") or after it ("§i§=id"); "" for
// none.
QString comparedOperand(const QString& text, qsizetype at, qsizetype size);

// The column the search text is read for at a placeholder: the hook's
// column of the operand with the placeholder's kind (an amount stays one),
// else a column of that kind named by the operand.
TypedValues::Column placeholderColumn(const TypedPlaceholder& placeholder, const QString& operand, const Hooks& hooks) {
  TypedValues::Column column;
  if (const std::optional<TypedValues::Column> known = hooks.typedColumn ? hooks.typedColumn(operand) : std::nullopt)
    column = *known;
  else
    column.name = operand.isEmpty() ? placeholder.mark : ListNaming::modelName(ListNaming::fieldPart(operand));
  const bool amount = column.kind == TypedValues::Kind::Amount && placeholder.kind == TypedValues::Kind::Decimal;
  column.kind = amount ? TypedValues::Kind::Amount : placeholder.kind;
  return column;
}

// Every typed placeholder of the filled template r (those the template W
// holds): the reading of the search text for its column.
template <class Each>
void forEachTypedPlaceholder(const QString& r, const Filter& filter, const Hooks& hooks, Each each) {
  for (const TypedPlaceholder& placeholder : kTypedPlaceholders) {
    if (!holds(filter.whereClause, placeholder.mark)) continue;
    for (qsizetype at = r.indexOf(placeholder.mark, 0, Qt::CaseInsensitive); at >= 0;
         at = r.indexOf(placeholder.mark, at + placeholder.mark.size(), Qt::CaseInsensitive)) {
      const TypedValues::Column column = placeholderColumn(placeholder, comparedOperand(r, at, placeholder.mark.size()),
                                                           hooks);
      if (!each(at, placeholder.mark.size(), TypedValues::read(filter.whereParameters, column, filter.locale))) return;
    }
  }
}

// "§i§", "§d§" and "§dt§" take the search text in the plain form it reads
// as, or "-10" when it does not read as one.
void fillTypedPlaceholders(QString& r, const Filter& filter, const Hooks& hooks) {
  struct Fill {
    qsizetype at;
    qsizetype size;
    QString text;
  };
  std::vector<Fill> fills;
  forEachTypedPlaceholder(r, filter, hooks, [&fills](qsizetype at, qsizetype size, const TypedValues::Reading& read) {
    fills.push_back({at, size, read.isValue() ? read.value : kNotANumber});
    return true;
  });
  std::sort(fills.begin(), fills.end(), [](const Fill& a, const Fill& b) { return a.at > b.at; });
  for (const Fill& fill : fills) r.replace(fill.at, fill.size, fill.text);
}

// The conditions of the search field and of the owner, joined.
QString composedCondition(const Filter& filter, const Hooks& hooks) {
  const QString s = hooks.searchField ? hooks.searchField(filter.whereClause, filter.whereParameters) : QString();
  const QString e = hooks.ownerCondition ? hooks.ownerCondition(filter.whereClause, filter.whereParameters) : QString();
  if (s.isEmpty()) return e;
  return e.isEmpty() ? s : QStringLiteral("(") + s + QStringLiteral(") and (") + e + QLatin1Char(')');
}

// Appends an included list's term: " AND (t)" after a condition, else
// " WHERE (t)".
void appendIncludedTerm(QString& w, const QString& term) {
  w += (w.isEmpty() ? QStringLiteral(" WHERE (") : QStringLiteral(" AND (")) + term + QLatin1Char(')');
}

QString includedWhere(Filter& filter, const Hooks& hooks) {
  QString w;
  if (filter.fatherValue.isEmpty()) filter.fatherValue = QStringLiteral("0");
  if (!filter.sonField.isEmpty())
    w = QStringLiteral(" where ") + ListNaming::aliasFieldName(filter.sonField) + QStringLiteral("='") +
        QRXDatabaseModule::SQLFriendlyString(filter.fatherValue, filter.engine) + QLatin1Char('\'');
  const QString& W = filter.whereClause;
  if (!W.isEmpty() && filter.canFind) {
    const QString c = searchCondition(filter, hooks);
    const QString t = !c.isEmpty() ? c : (waitsForSearchText(W) ? QString() : W);
    if (!t.isEmpty()) appendIncludedTerm(w, t);
  } else if (!W.isEmpty()) {
    w += w.isEmpty() ? QStringLiteral(" WHERE (") + W + QLatin1Char(')')
                     : QStringLiteral(" and (") + W + QLatin1Char(')');
  } else if (filter.canFind) {
    const QString c = searchCondition(filter, hooks);
    if (!c.isEmpty()) appendIncludedTerm(w, c);
  }
  if (!filter.whereRowIDClause.isEmpty()) appendIncludedTerm(w, filter.whereRowIDClause);
  return w;
}

QString searchingWhere(const Filter& filter, const Hooks& hooks, bool andTermFollows) {
  const QString& W = filter.whereClause;
  const QString& R = filter.whereRowIDClause;
  const QString c = searchCondition(filter, hooks);
  // A condition of the list's own is put in parentheses when another term
  // is joined to it with AND, so that an " or " inside it stays inside.
  const bool termFollows = andTermFollows || !filter.permanentWhereClause.isEmpty();
  const auto alone = [&](const QString& condition) {
    return QStringLiteral(" where ") + (termFollows ? QLatin1Char('(') + condition + QLatin1Char(')') : condition);
  };
  const auto withRowIDs = [&](const QString& condition) {
    return QStringLiteral(" where (") + condition + QStringLiteral(") and ") + R;
  };
  if (W.isEmpty()) {
    if (!R.isEmpty()) return QStringLiteral(" where ") + R;
    return c.isEmpty() ? QString() : alone(c);
  }
  if (!filter.whereParameters.isEmpty() || !c.isEmpty()) return R.isEmpty() ? alone(c) : withRowIDs(c);
  if (waitsForSearchText(W)) return R.isEmpty() ? QString() : QStringLiteral(" where ") + R;
  return R.isEmpty() ? alone(W) : withRowIDs(W);
}

// ------------------------------------------------------------ reading SQL text

bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('\''); }

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Where the quoted text opened at start ends (one past its closing quote,
// or the end of the text); a doubled quote inside it stands for itself.
qsizetype quotedEnd(const QString& text, qsizetype start) {
  const QChar quote = text.at(start);
  for (qsizetype i = start + 1; i < text.size(); ++i) {
    if (text.at(i) != quote) continue;
    if (i + 1 < text.size() && text.at(i + 1) == quote) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return text.size();
}

qsizetype blanksBefore(const QString& text, qsizetype at) {
  while (at > 0 && text.at(at - 1).isSpace()) --at;
  return at;
}

bool isComparison(QChar c) {
  return c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!');
}

bool isNameQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('`'); }

// Where the operand that ends just before `end` begins: words, dots and
// quoted names ("artist.\"Year Born\"").
qsizetype operandStart(const QString& text, qsizetype end) {
  qsizetype i = end;
  while (i > 0) {
    const QChar c = text.at(i - 1);
    if (isNameQuote(c)) {
      const qsizetype open = text.lastIndexOf(c, i - 2);
      if (open < 0) break;
      i = open;
    } else if (isWordCharacter(c) || c == QLatin1Char('.')) {
      --i;
    } else {
      break;
    }
  }
  return i;
}

// Where the operand that begins at `start` ends.
qsizetype operandEnd(const QString& text, qsizetype start) {
  qsizetype j = start;
  while (j < text.size()) {
    const QChar c = text.at(j);
    if (isNameQuote(c)) {
      const qsizetype close = text.indexOf(c, j + 1);
      if (close < 0) break;
      j = close + 1;
    } else if (isWordCharacter(c) || c == QLatin1Char('.')) {
      ++j;
    } else {
      break;
    }
  }
  return j;
}

QString comparedOperand(const QString& text, qsizetype at, qsizetype size) {
  const QChar quote = QLatin1Char('\'');
  qsizetype i = at > 0 && text.at(at - 1) == quote ? at - 1 : at;
  i = blanksBefore(text, i);
  const qsizetype operatorEnd = i;
  while (i > 0 && isComparison(text.at(i - 1))) --i;
  if (i < operatorEnd) {
    const qsizetype end = blanksBefore(text, i);
    const qsizetype start = operandStart(text, end);
    if (start < end) return text.mid(start, end - start);
  }
  qsizetype j = at + size;
  if (j < text.size() && text.at(j) == quote) ++j;
  while (j < text.size() && text.at(j).isSpace()) ++j;
  const qsizetype operatorStart = j;
  while (j < text.size() && isComparison(text.at(j))) ++j;
  if (j == operatorStart) return QString();
  while (j < text.size() && text.at(j).isSpace()) ++j;
  return text.mid(j, operandEnd(text, j) - j);
}

// LIKE or ILIKE ends just before at.
bool likeWordBefore(const QString& text, qsizetype at) {
  qsizetype start = at;
  while (start > 0 && isWordCharacter(text.at(start - 1))) --start;
  const QStringView word = QStringView(text).mid(start, at - start);
  return word.compare(u"like", Qt::CaseInsensitive) == 0 || word.compare(u"ilike", Qt::CaseInsensitive) == 0;
}

// Whether the character at `at` stands inside a literal that is a LIKE
// pattern: the word before the literal is LIKE or ILIKE, past the
// parentheses of groups and functions that hold it ("like upper('%§§%')").
bool insideLikePattern(const QString& text, qsizetype at) {
  qsizetype open = -1;
  for (qsizetype i = 0; i <= at && i < text.size();) {
    if (!isQuote(text.at(i))) {
      ++i;
      continue;
    }
    const qsizetype end = quotedEnd(text, i);
    if (at < end) open = text.at(i) == QLatin1Char('\'') ? i : -1;
    i = end;
  }
  if (open < 0) return false;
  qsizetype i = blanksBefore(text, open);
  while (i > 0 && text.at(i - 1) == QLatin1Char('(')) {
    i = blanksBefore(text, i - 1);
    if (likeWordBefore(text, i)) return true;
    while (i > 0 && isWordCharacter(text.at(i - 1))) --i;  // a function's name
    i = blanksBefore(text, i);
  }
  return likeWordBefore(text, i);
}

// For every character of an SQL text, whether it stands inside a quoted
// name or a literal, its quotes included.
std::vector<bool> quotedCharacters(const QString& text) {
  std::vector<bool> quoted(static_cast<size_t>(text.size()), false);
  for (qsizetype i = 0; i < text.size();) {
    if (!isQuote(text.at(i))) {
      ++i;
      continue;
    }
    const qsizetype end = quotedEnd(text, i);
    std::fill(quoted.begin() + i, quoted.begin() + end, true);
    i = end;
  }
  return quoted;
}

using Piece = SqlPiece;

// Two names as SQL writes them, quoted or not, name the same object.
bool sameSqlName(const QString& a, const QString& b) {
  return qrxschema::sameName(ListNaming::modelName(a), ListNaming::modelName(b));
}

bool isBlank(const Piece& p) { return !p.name && p.text.at(0).isSpace(); }

// The item names the alias alone, with or without a direction.
bool isAliasAlone(const std::vector<Piece>& item, const QString& alias) {
  std::vector<const Piece*> words;
  for (const Piece& p : item)
    if (!isBlank(p)) words.push_back(&p);
  if (words.size() == 2 && words[1]->name &&
      (words[1]->text.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0 ||
       words[1]->text.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0))
    words.pop_back();
  return words.size() == 1 && words[0]->name && sameSqlName(words[0]->text, alias);
}

// The expression as it may stand for a name: in parentheses, unless it is
// one parenthesised whole already ("(select count(*) …)").
QString parenthesised(const QString& expression) {
  const std::vector<Piece> parts = sqlPieces(expression);
  int depth = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].text == QLatin1String("(")) ++depth;
    if (parts[i].text == QLatin1String(")") && --depth == 0 && i + 1 < parts.size()) break;
    if (depth == 0 && i + 1 == parts.size() && parts.front().text == QLatin1String("(")) return expression;
  }
  return QLatin1Char('(') + expression + QLatin1Char(')');
}

// One sort item with the aliases it names inside an expression written as
// their expressions. A name qualified by a table, or qualifying a column,
// is no alias.
QString itemWithAliasExpressions(const QString& item, const std::vector<OutputColumn>& aliased) {
  const std::vector<Piece> parts = sqlPieces(item);
  for (const OutputColumn& column : aliased)
    if (isAliasAlone(parts, column.alias)) return item;
  QString out;
  for (size_t i = 0; i < parts.size(); ++i) {
    const Piece& p = parts[i];
    const bool qualified = (i > 0 && parts[i - 1].text == QLatin1String(".")) ||
                           (i + 1 < parts.size() && parts[i + 1].text == QLatin1String("."));
    const OutputColumn* named = nullptr;
    if (p.name && !qualified)
      for (const OutputColumn& column : aliased)
        if (sameSqlName(p.text, column.alias)) named = &column;
    out += named ? parenthesised(named->expression) : p.text;
  }
  return out;
}

QString withAliasExpressions(const QString& items, const QString& columnFields) {
  std::vector<OutputColumn> aliased;
  for (const QString& column : columnExpressions(columnFields)) {
    OutputColumn output = outputColumn(column);
    if (!output.alias.isEmpty()) aliased.push_back(std::move(output));
  }
  if (aliased.empty()) return items;
  QStringList out;
  for (const QString& item : topLevelItems(items)) out << itemWithAliasExpressions(item, aliased);
  return out.join(QLatin1Char(','));
}

// The permanent condition, or the owner's replacement of it: a clause
// holding "[" and "]" (not a REGEX) stands for a condition the owner
// writes. An owner that gives nothing leaves the clause as written.
QString permanentCondition(const Filter& filter, const Hooks& hooks) {
  const QString& K = filter.permanentWhereClause;
  if (!K.contains(QLatin1Char('[')) || !K.contains(QLatin1Char(']')) || holds(K, QStringLiteral("REGEX"))) return K;
  const QString replaced = hooks.replacePermanent ? hooks.replacePermanent(K) : QString();
  return replaced.isEmpty() ? K : replaced;
}

}  // namespace

QString joinClause(const QString& join) { return join.isEmpty() ? QString() : QLatin1Char(' ') + join; }

QString searchCondition(const Filter& filter, const Hooks& hooks) {
  const auto readable = [&hooks](const QString& condition) {
    return hooks.readableCondition ? hooks.readableCondition(condition) : condition;
  };
  const QString c = composedCondition(filter, hooks);
  // The find dialog's own condition is complete: nothing is filled in.
  if (filter.whereClauseIsComposed) return readable(c.isEmpty() ? filter.whereClause : c);
  if (filter.whereParameters.isEmpty() && c.isEmpty()) return QString();
  QString r = (c.isEmpty() || holds(c, kText)) ? filledTemplate(c.isEmpty() ? filter.whereClause : c, filter) : c;
  fillTypedPlaceholders(r, filter, hooks);
  return readable(r);
}

bool waitsForSearchText(const QString& whereClause) {
  return holds(whereClause, kText) || holds(whereClause, kInteger) || holds(whereClause, kNumber) ||
         holds(whereClause, kDate);
}

std::optional<TypedValues::Refusal> unreadableSearchText(const Filter& filter, const Hooks& hooks,
                                                         const QString& typed) {
  if (filter.whereClauseIsComposed || filter.whereParameters.isEmpty() || holds(filter.whereClause, kText))
    return std::nullopt;
  std::optional<TypedValues::Refusal> refusal;
  forEachTypedPlaceholder(filter.whereClause, filter, hooks,
                          [&](qsizetype, qsizetype, const TypedValues::Reading& read) {
                            if (read.isValue()) return true;
                            refusal = read.refusal;
                            // No value (blanks alone) reads as none: it is no number either.
                            if (!read.isRefused()) refusal->reason = TypedValues::Refusal::Reason::NotANumber;
                            refusal->text = typed;
                            return false;
                          });
  return refusal;
}

QString whereClause(Filter& filter, const Hooks& hooks, bool andTermFollows) {
  QString w;
  if (ListNaming::isIncluded({filter.tableText, filter.fatherField, filter.sonField, QString()}))
    w = includedWhere(filter, hooks);
  else if (filter.canFind)
    w = searchingWhere(filter, hooks, andTermFollows);
  else if (!filter.whereRowIDClause.isEmpty())
    // A list the user cannot search still shows only the rows it was
    // restricted to: a switch from a related table, a loaded set.
    w = QStringLiteral(" where ") + filter.whereRowIDClause;
  if (filter.permanentWhereClause.isEmpty()) return w;
  const QString p = permanentCondition(filter, hooks);
  if (!w.isEmpty()) return w + QStringLiteral(" and (") + p + QLatin1Char(')');
  return QStringLiteral(" where ") + (andTermFollows ? QLatin1Char('(') + p + QLatin1Char(')') : p);
}

QString sortClause(const Sort& sort, bool useRealTableName) {
  const QString alias = ListNaming::aliasTableName(sort.tableText);
  const QString real = ListNaming::realTableName(sort.tableText);
  // Without a key there is no tie-break: "T." alone would be no column.
  QStringList keys;
  for (const QString& column : sort.keyColumns) keys << (useRealTableName ? real : alias) + QLatin1Char('.') + column;
  const QString key = keys.join(QLatin1Char(','));
  const QString order = QStringLiteral(" order by ");
  const QString manual = QStringLiteral("__list_order asc");
  if (sort.sortClause.isEmpty()) {
    if (sort.hasListOrders)
      return order + manual + (key.isEmpty() ? QString() : QLatin1Char(',') + key + QStringLiteral(" asc"));
    return key.isEmpty() ? QString() : order + key;
  }
  QString items = withAliasExpressions(sort.sortClause, sort.columnFields);
  if (useRealTableName) {
    QStringList parts = items.split(QLatin1Char(','));
    for (QString& item : parts) {
      if (QRXDatabaseModule::ExtractTable(item).compare(alias, Qt::CaseInsensitive) != 0) continue;
      item = real + QLatin1Char('.') + QRXDatabaseModule::ExtractField(ListNaming::word(item, 1)) + QLatin1Char(' ') +
             ListNaming::word(item, 2);
    }
    items = parts.join(QLatin1Char(','));
  }
  return order + (sort.hasListOrders ? manual + QLatin1Char(',') : QString()) + items +
         (key.isEmpty() ? QString() : QLatin1Char(',') + key);
}

QString limitClause(qint64 rows, qint64 offset) {
  return QStringLiteral(" limit ") + QString::number(rows) + QStringLiteral(" offset ") + QString::number(offset);
}

std::vector<SqlPiece> sqlPieces(const QString& text) {
  std::vector<SqlPiece> out;
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text.at(i);
    qsizetype end = i + 1;
    if (isQuote(c)) {
      end = quotedEnd(text, i);
      out.push_back({text.mid(i, end - i), c != QLatin1Char('\'')});
    } else if (isWordCharacter(c)) {
      while (end < text.size() && isWordCharacter(text.at(end))) ++end;
      out.push_back({text.mid(i, end - i), true});
    } else {
      out.push_back({QString(c), false});
    }
    i = end;
  }
  return out;
}

QStringList topLevelItems(const QString& text) {
  const std::vector<bool> quoted = quotedCharacters(text);
  QStringList items;
  qsizetype start = 0;
  int depth = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (quoted[static_cast<size_t>(i)]) continue;
    const QChar c = text.at(i);
    if (c == QLatin1Char('(')) ++depth;
    if (c == QLatin1Char(')')) --depth;
    if (c == QLatin1Char(',') && depth == 0) {
      items << text.mid(start, i - start);
      start = i + 1;
    }
  }
  items << text.mid(start);
  return items;
}

namespace {

bool isWord(const SqlPiece& piece, QLatin1String word) {
  return piece.name && piece.text.compare(word, Qt::CaseInsensitive) == 0;
}

// The words that come before JOIN in a join's opening.
bool isJoinModifier(const SqlPiece& piece) {
  for (const char* word : {"left", "right", "inner", "outer", "full", "cross", "natural"})
    if (isWord(piece, QLatin1String(word))) return true;
  return false;
}

// A name after a joined table that is no alias but the next part of the text.
bool endsJoinedTable(const SqlPiece& piece) {
  if (isJoinModifier(piece)) return true;
  for (const char* word : {"on", "using", "join", "where"})
    if (isWord(piece, QLatin1String(word))) return true;
  return false;
}

// The solid pieces of a text (blanks left out), each with its offset.
struct Solid {
  std::vector<SqlPiece> pieces;
  std::vector<qsizetype> offsets;
  size_t size() const { return pieces.size(); }
  const SqlPiece& operator[](size_t i) const { return pieces[i]; }
  bool is(size_t i, QLatin1String text) const { return i < pieces.size() && pieces[i].text == text; }
};

Solid solidPieces(const QString& text) {
  Solid solid;
  qsizetype offset = 0;
  for (SqlPiece& piece : sqlPieces(text)) {
    const qsizetype length = piece.text.size();
    if (piece.name || !piece.text.at(0).isSpace()) {
      solid.pieces.push_back(std::move(piece));
      solid.offsets.push_back(offset);
    }
    offset += length;
  }
  return solid;
}

// "name(.name)*" from words[at]: its names as the model knows them; at
// moves past it. None when words[at] is no name.
std::optional<QStringList> nameChain(const Solid& words, size_t& at) {
  if (at >= words.size() || !words[at].name) return std::nullopt;
  QStringList names{ListNaming::modelName(words[at].text)};
  ++at;
  while (words.is(at, QLatin1String(".")) && at + 1 < words.size() && words[at + 1].name) {
    names << ListNaming::modelName(words[at + 1].text);
    at += 2;
  }
  return names;
}

// "[table.]column" spanning words[from, to) exactly.
std::optional<JoinColumn> joinColumn(const Solid& words, size_t from, size_t to) {
  size_t at = from;
  const std::optional<QStringList> names = nameChain(words, at);
  if (!names || at != to || names->size() > 2) return std::nullopt;
  JoinColumn column{names->size() == 2 ? names->first() : QString(), names->last(), QString()};
  for (size_t i = from; i < to; ++i) column.written += words[i].text;
  return column;
}

// The condition of a join spanning words[from, to).
void readCondition(const Solid& words, size_t from, size_t to, Join& join) {
  if (from >= to) return;
  if (isWord(words[from], QLatin1String("using"))) {
    if (to == from + 4 && words.is(from + 1, QLatin1String("(")) && words.is(from + 3, QLatin1String(")")))
      join.usingColumn = joinColumn(words, from + 2, from + 3);
    return;
  }
  if (!isWord(words[from], QLatin1String("on"))) return;
  size_t equals = from + 1;
  while (equals < to && !words.is(equals, QLatin1String("="))) ++equals;
  if (equals >= to) return;
  const std::optional<JoinColumn> left = joinColumn(words, from + 1, equals);
  const std::optional<JoinColumn> right = joinColumn(words, equals + 1, to);
  if (left && right) join.equality = std::make_pair(*left, *right);
}

}  // namespace

Joins joins(const QString& joinClause) {
  const Solid words = solidPieces(joinClause);
  // The JOIN words outside parentheses, and where each join's opening starts.
  std::vector<size_t> joinWords;
  std::vector<size_t> starts;
  int depth = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words.is(i, QLatin1String("("))) ++depth;
    if (words.is(i, QLatin1String(")"))) --depth;
    if (depth != 0 || !isWord(words[i], QLatin1String("join"))) continue;
    size_t start = i;
    while (start > 0 && isJoinModifier(words[start - 1])) --start;
    joinWords.push_back(i);
    starts.push_back(start);
  }
  Joins read;
  read.begins = !starts.empty() && starts.front() == 0;
  for (size_t j = 0; j < joinWords.size(); ++j) {
    const size_t end = j + 1 < starts.size() ? starts[j + 1] : words.size();
    Join join;
    join.start = words.offsets[starts[j]];
    size_t at = joinWords[j] + 1;
    const size_t tableStart = at;
    if (const std::optional<QStringList> table = nameChain(words, at)) {
      join.table = table->last();
      for (size_t i = tableStart; i < at; ++i) join.qualifier += words[i].text;
    } else if (words.is(at, QLatin1String("("))) {
      // A sub-select: its parentheses are skipped whole.
      for (int open = 0; at < end; ++at) {
        if (words.is(at, QLatin1String("("))) ++open;
        if (words.is(at, QLatin1String(")")) && --open == 0) break;
      }
      ++at;
    }
    if (at < end && isWord(words[at], QLatin1String("as"))) ++at;
    if (at < end && words[at].name && !endsJoinedTable(words[at])) {
      join.qualifier = words[at].text;
      join.alias = ListNaming::modelName(words[at++].text);
    }
    readCondition(words, at, end, join);
    read.joins.push_back(std::move(join));
  }
  return read;
}

QStringList tablesJoinedByName(const QString& joinClause) {
  QStringList tables;
  for (const Join& join : joins(joinClause).joins)
    if (!join.table.isEmpty() && join.alias.isEmpty()) tables << join.table;
  return tables;
}

QStringList tablesNamed(const QString& text) {
  const Solid words = solidPieces(text);
  QStringList tables;
  // A FROM or JOIN names a table, and after a FROM's table (and its
  // alias) a comma names the next one.
  const auto readTables = [&](size_t& at) {
    for (;;) {
      const std::optional<QStringList> table = nameChain(words, at);
      if (!table) return;
      tables << table->last();
      if (at < words.size() && isWord(words[at], QLatin1String("as"))) ++at;
      if (at < words.size() && words[at].name && !endsJoinedTable(words[at])) ++at;
      if (!words.is(at, QLatin1String(","))) return;
      ++at;
    }
  };
  for (size_t at = 0; at < words.size();) {
    if (isWord(words[at], QLatin1String("from")) || isWord(words[at], QLatin1String("join"))) {
      ++at;
      readTables(at);
      continue;
    }
    const std::optional<QStringList> names = nameChain(words, at);
    if (!names) {
      ++at;
      continue;
    }
    if (names->size() >= 2 && !words.is(at, QLatin1String("("))) tables << names->at(names->size() - 2);
  }
  tables.removeDuplicates();
  return tables;
}

QString columnFieldsWithPipes(const QString& columnFields) { return columnExpressions(columnFields).join(u'|'); }

QStringList columnExpressions(const QString& columnFields) {
  const std::vector<bool> quoted = quotedCharacters(columnFields);
  // A comma separates columns unless the next parenthesis after it (outside
  // quotes) is a closing one.
  std::vector<QChar> nextParenthesis(static_cast<size_t>(columnFields.size()) + 1);
  for (qsizetype i = columnFields.size() - 1; i >= 0; --i) {
    const QChar c = columnFields.at(i);
    const bool parenthesis = !quoted[size_t(i)] && (c == QLatin1Char('(') || c == QLatin1Char(')'));
    nextParenthesis[size_t(i)] = parenthesis ? c : nextParenthesis[size_t(i) + 1];
  }
  QStringList columns;
  qsizetype start = 0;
  for (qsizetype i = 0; i < columnFields.size(); ++i) {
    if (quoted[size_t(i)] || columnFields.at(i) != QLatin1Char(',')) continue;
    if (nextParenthesis[size_t(i) + 1] == QLatin1Char(')')) continue;
    columns << columnFields.mid(start, i - start);
    start = i + 1;
  }
  columns << columnFields.mid(start);
  return columns;
}

OutputColumn outputColumn(const QString& column) {
  const std::vector<Piece> parts = sqlPieces(column);
  // The last "as" outside parentheses, followed by one name and nothing else.
  int depth = 0;
  qsizetype as = -1;
  qsizetype at = 0;
  std::vector<qsizetype> starts;
  for (size_t i = 0; i < parts.size(); ++i) {
    starts.push_back(at);
    at += parts[i].text.size();
    if (parts[i].text == QLatin1String("(")) ++depth;
    if (parts[i].text == QLatin1String(")")) --depth;
    if (depth == 0 && parts[i].name && parts[i].text.compare(QLatin1String("as"), Qt::CaseInsensitive) == 0 && i > 0 &&
        isBlank(parts[i - 1]))
      as = static_cast<qsizetype>(i);
  }
  OutputColumn out{column.trimmed(), QString()};
  if (as < 0) return out;
  QString alias;
  for (size_t i = size_t(as) + 1; i < parts.size(); ++i) {
    if (isBlank(parts[i])) continue;
    if (!parts[i].name || !alias.isEmpty()) return out;
    alias = parts[i].text;
  }
  if (alias.isEmpty()) return out;
  return {column.left(starts[size_t(as)]).trimmed(), alias};
}

}  // namespace ListQueries

namespace ListQueries {

namespace {

bool isPostgreSQL(const DuplicateSearch& search) { return search.engine == QRXDatabaseModule::dbPostgreSQL; }

// The terms of each field joined by the separator; fields for which term
// answers nothing are left out.
QString joinedTerms(const DuplicateSearch& search, const QString& separator,
                    const std::function<QString(const DuplicateField&)>& term) {
  QStringList terms;
  for (const DuplicateField& field : search.fields) {
    const QString text = term(field);
    if (!text.isEmpty()) terms << text;
  }
  return terms.join(separator);
}

}  // namespace

QString probableDuplicatesQuery(const DuplicateSearch& search, bool keyOnly) {
  const bool lite = search.engine == QRXDatabaseModule::dbSQLite;
  if (search.fields.empty() || (!lite && !isPostgreSQL(search))) return QString();
  // "%1" stands for the field's name.
  const auto each = [](const QString& pattern) {
    return [pattern](const DuplicateField& field) { return pattern.arg(field.name); };
  };
  const auto known = [](const QString& textPattern, const QString& otherPattern) {
    return [textPattern, otherPattern](const DuplicateField& field) {
      return field.known ? (field.isText ? textPattern : otherPattern).arg(field.name) : QString();
    };
  };
  // R's value is L's pattern: its "%" and "_" are wildcards, a backslash
  // is a backslash.
  const QString rText = QRXDatabaseModule::SQLLikePatternExpression(
      lite ? QStringLiteral("R.%1") : QStringLiteral("upper(R.%1)"), search.engine);
  const QString join =
      lite ? joinedTerms(search, QStringLiteral(" AND "),
                         each(QStringLiteral("L.%1 LIKE '%'||") + rText + QStringLiteral("||'%' collate nocase")))
           : joinedTerms(search, QStringLiteral(" AND "),
                         known(QStringLiteral("upper(L.%1) LIKE '%'||") + rText + QStringLiteral("||'%'"),
                               QStringLiteral("(L.%1=R.%1)")));
  // PostgreSQL compares only the fields its model knows: none, no query.
  if (join.isEmpty()) return QString();
  // The keys alone are a set: their order would be a sort for nothing.
  const QString sort = lite ? joinedTerms(search, QStringLiteral(","), each(QStringLiteral("L.%1 collate nocase")))
                            : joinedTerms(search, QStringLiteral(","),
                                          known(QStringLiteral("upper(L.%1)"), QStringLiteral("(L.%1)")));
  const QString groups = joinedTerms(search, QStringLiteral(","),
                                     each(lite ? QStringLiteral("%1 collate nocase") : QStringLiteral("%1")));
  const QString columns = keyOnly ? QString() : joinedTerms(search, QString(), each(QStringLiteral(",L.%1")));
  const QString key = keyOnly ? search.names.keyColumns(QStringLiteral("L"))
                              : search.names.idExpression(QStringLiteral("L"));
  return QStringLiteral("select ") + key + columns + QStringLiteral(" from ") + search.table +
         QStringLiteral(" L INNER JOIN ( SELECT ") + joinedTerms(search, QString(), each(QStringLiteral("%1,"))) +
         QStringLiteral("count(*) from ") + search.table + QStringLiteral(" group by ") + groups +
         QStringLiteral(" having count(*)>1) R ON ") + join +
         (keyOnly ? QString() : QStringLiteral(" order by ") + sort);
}

QString equalDuplicatesQuery(const DuplicateSearch& search, bool keyOnly) {
  if (search.fields.empty()) return QString();
  const bool pg = isPostgreSQL(search);
  const QString equal = joinedTerms(search, QStringLiteral(" AND "), [pg](const DuplicateField& field) {
    if (!pg) return QStringLiteral("L1.%1=L2.%1 COLLATE NOCASE").arg(field.name);
    return (field.isText ? QStringLiteral("upper(L1.%1)=upper(L2.%1)") : QStringLiteral("L1.%1=L2.%1")).arg(field.name);
  });
  const QString columns = keyOnly ? QString() : joinedTerms(search, QString(), [](const DuplicateField& field) {
    return QStringLiteral(",L1.%1").arg(field.name);
  });
  const QString different = QStringLiteral(" AND ") + search.names.keyTuple(QStringLiteral("L1")) +
                            QStringLiteral("!=") + search.names.keyTuple(QStringLiteral("L2"));
  const QString key = keyOnly ? search.names.keyColumns(QStringLiteral("L1"))
                              : search.names.idExpression(QStringLiteral("L1"));
  // PostgreSQL asks whether another record exists (a semi-join): each
  // record comes once, and the planner does not face the n(n-1) pairs of
  // the join, which it estimates by the billion.
  if (pg)
    return QStringLiteral("select ") + key + columns + QStringLiteral(" from ") + search.table +
           QStringLiteral(" L1 WHERE EXISTS (select 1 from ") + search.table + QStringLiteral(" L2 WHERE ") + equal +
           different + u')';
  return QStringLiteral("select ") + key + columns + QStringLiteral(" from ") + search.table +
         QStringLiteral(" L1 JOIN ") + search.table + QStringLiteral(" L2 ON ") + equal + different;
}

bool equalDuplicatesComeOnce(const DuplicateSearch& search) { return isPostgreSQL(search); }

}  // namespace ListQueries
