// The copy's constraints and indexes (see DatabaseCopy.h): what of an
// SQLite table's UNIQUE and CHECK constraints and of its indexes the
// server is given once the rows are in, written in the server's terms.
//
// SQLite keeps a CHECK only in the table's CREATE text, and an index's
// key list and WHERE only in its own, so those texts are read a token at
// a time: the names in them are written again as the copy's CREATE
// statements wrote them (a plain name folded by the server, any other
// quoted), comments left out, texts and numbers as they are. A UNIQUE
// constraint is described by the engine (its columns, their collation),
// whatever form its CREATE text gives it.
#include "prefs/DatabaseCopy.h"

#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXIndex.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"

#include <QHash>

namespace DatabaseCopy {

namespace {

struct Token {
  enum Kind { Word, Name, Text, Space, Other } kind = Other;
  QString text;  // as written; for a Name, the name between its quotes
};

// The tokens of an SQLite text; none when a quote or a comment does not
// end. Comments read as blanks.
std::optional<std::vector<Token>> tokens(const QString& sql) {
  std::vector<Token> out;
  const qsizetype n = sql.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = sql.at(i);
    if (c.isSpace() || (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') ||
        (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*')) {
      if (c == u'-') {
        const qsizetype end = sql.indexOf(u'\n', i);
        i = end < 0 ? n : end;
      } else if (c == u'/') {
        const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
        if (end < 0) return std::nullopt;
        i = end + 2;
      } else {
        ++i;
      }
      if (out.empty() || out.back().kind != Token::Space) out.push_back({Token::Space, QStringLiteral(" ")});
      continue;
    }
    if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
      const QChar close = c == u'[' ? QChar(u']') : c;
      QString inner;
      qsizetype j = i + 1;
      for (;; ++j) {
        if (j >= n) return std::nullopt;
        if (sql.at(j) == close) {
          // A doubled quote stands for itself ([…] has no escape).
          if (c != u'[' && j + 1 < n && sql.at(j + 1) == close) {
            inner += close;
            ++j;
            continue;
          }
          break;
        }
        inner += sql.at(j);
      }
      if (c == u'\'')
        out.push_back({Token::Text, sql.mid(i, j + 1 - i)});
      else
        out.push_back({Token::Name, inner});
      i = j + 1;
      continue;
    }
    if (c.isLetter() || c == u'_') {
      qsizetype j = i + 1;
      while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_' || sql.at(j) == u'$')) ++j;
      out.push_back({Token::Word, sql.mid(i, j - i)});
      i = j;
      continue;
    }
    if (c.isDigit()) {
      // A number with its fraction and exponent, or a blob's hex: one token,
      // so that "1e3" never reads as a name.
      qsizetype j = i + 1;
      while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'.' ||
                       ((sql.at(j) == u'+' || sql.at(j) == u'-') && (sql.at(j - 1) == u'e' || sql.at(j - 1) == u'E'))))
        ++j;
      out.push_back({Token::Other, sql.mid(i, j - i)});
      i = j;
      continue;
    }
    out.push_back({Token::Other, QString(c)});
    ++i;
  }
  return out;
}

bool isWord(const Token& token, const char* word) {
  return token.kind == Token::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The server's text of tokens: each name the table knows (its columns, the
// table, the index) as the copy's statements write it, any other quoted
// name quoted for the server, the rest as written. None when the text
// holds a second statement.
std::optional<QString> serverText(const std::vector<Token>& list, size_t from, size_t to,
                                  const QHash<QString, QString>& names) {
  QString out;
  for (size_t i = from; i < to; ++i) {
    const Token& token = list[i];
    switch (token.kind) {
      case Token::Word: out += names.value(token.text.toCaseFolded(), token.text); break;
      case Token::Name: out += names.value(token.text.toCaseFolded(), ServerName(token.text)); break;
      case Token::Other:
        if (token.text == QLatin1String(";")) return std::nullopt;
        out += token.text;
        break;
      default: out += token.text;
    }
  }
  return out.trimmed();
}

// The names of a table as the copy writes them, by folded source name.
QHash<QString, QString> namesOf(const QRXTable& table) {
  QHash<QString, QString> names;
  names.insert(table.TableName.toCaseFolded(), ServerName(table.TableName));
  for (const std::shared_ptr<QRXField>& field : table.Fields)
    names.insert(field->ColumnName.toCaseFolded(), ServerName(field->ColumnName));
  return names;
}

QString createText(const QRXTable& table) {
  const RecordSetPtr rows = qrxschema::selectBound(
      *table.mParent, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
      {table.mCatalogueName.isEmpty() ? table.TableName : table.mCatalogueName});
  return rows && !rows->IsEOF() ? rows->IdxField(1).StringValue() : QString();
}

// The place of the token before i that is no blank.
std::optional<size_t> previous(const std::vector<Token>& t, size_t i) {
  while (i > 0)
    if (t[--i].kind != Token::Space) return i;
  return std::nullopt;
}
// The place of the token after i that is no blank, or the end.
size_t next(const std::vector<Token>& t, size_t i) {
  ++i;
  while (i < t.size() && t[i].kind == Token::Space) ++i;
  return i;
}
bool isMark(const std::vector<Token>& t, size_t i, const char* mark) {
  return i < t.size() && t[i].kind == Token::Other && t[i].text == QLatin1String(mark);
}

// The name CONSTRAINT gives a constraint whose keyword is at i.
QString constraintName(const std::vector<Token>& t, size_t i) {
  if (const std::optional<size_t> p = previous(t, i); p && (t[*p].kind == Token::Name || t[*p].kind == Token::Word))
    if (const std::optional<size_t> pp = previous(t, *p); pp && isWord(t[*pp], "CONSTRAINT")) return t[*p].text;
  return QString();
}

// The names the CREATE text gives its table's UNIQUE constraints, by
// their columns (folded, comma separated).
QHash<QString, QString> uniqueNames(const std::vector<Token>& t) {
  QHash<QString, QString> names;
  int depth = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (isMark(t, i, "(")) ++depth;
    if (isMark(t, i, ")")) --depth;
    if (depth != 1 || !isWord(t[i], "UNIQUE") || !isMark(t, next(t, i), "(")) continue;
    const QString name = constraintName(t, i);
    QStringList columns;
    size_t k = next(t, next(t, i));
    for (;;) {
      if (k >= t.size() || (t[k].kind != Token::Name && t[k].kind != Token::Word)) break;
      columns << t[k].text.toCaseFolded();
      while (k < t.size() && !isMark(t, k, ",") && !isMark(t, k, ")")) ++k;
      if (!isMark(t, k, ",")) break;
      k = next(t, k);
    }
    if (!name.isEmpty() && isMark(t, k, ")")) names.insert(columns.join(u','), name);
  }
  return names;
}

// Each CHECK of the CREATE text, of a column or of the table: the tokens
// between its parentheses, and the name CONSTRAINT gave it.
void checks(const QRXTable& table, const std::vector<Token>& t, const QHash<QString, QString>& names,
            std::vector<ConstraintStep>* steps) {
  int depth = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (isMark(t, i, "(")) ++depth;
    if (isMark(t, i, ")")) --depth;
    if (depth != 1 || !isWord(t[i], "CHECK")) continue;
    const size_t open = next(t, i);
    if (!isMark(t, open, "(")) continue;
    size_t close = open;
    for (int inner = 0; close < t.size(); ++close) {
      if (t[close].kind != Token::Other) continue;
      if (t[close].text == QLatin1String("(")) ++inner;
      if (t[close].text == QLatin1String(")") && --inner == 0) break;
    }
    if (close >= t.size()) break;
    const QString name = constraintName(t, i);
    const std::optional<QString> expression = serverText(t, open + 1, close, names);
    QString source;
    for (size_t k = open + 1; k < close; ++k) source += t[k].kind == Token::Name ? u'"' + t[k].text + u'"' : t[k].text;
    const QString description = Fill(kCheckOf(), {source.trimmed(), table.TableName});
    if (!expression) {
      steps->push_back({QString(), description, kUnreadDefinition(), QString()});
    } else {
      steps->push_back({QStringLiteral("ALTER TABLE ") + ServerName(table.TableName) + QStringLiteral(" ADD ") +
                            (name.isEmpty() ? QString() : QStringLiteral("CONSTRAINT ") + ServerName(name) + u' ') +
                            QStringLiteral("CHECK (") + *expression + u')',
                        description, std::nullopt, QString()});
    }
    i = close;  // its parentheses pass uncounted, as a pair
  }
}

// Each UNIQUE constraint, as the engine describes it, under the name its
// CREATE text gives it.
void uniques(const QRXTable& table, const QHash<QString, QString>& named, std::vector<ConstraintStep>* steps) {
  const RecordSetPtr rows = qrxschema::selectBound(
      *table.mParent,
      QStringLiteral("SELECT il.name, ii.name, ii.coll, ii.\"desc\", ii.cid FROM pragma_index_list(?1) AS il, "
                     "pragma_index_xinfo(il.name) AS ii WHERE il.origin = 'u' AND ii.key ORDER BY il.seq DESC, "
                     "ii.seqno"),
      {table.mCatalogueName.isEmpty() ? table.TableName : table.mCatalogueName});
  QString index;
  QStringList columns, serverColumns;
  std::optional<QString> refusal;
  const auto flush = [&] {
    if (index.isEmpty()) return;
    const QString description = Fill(kUniqueOf(), {columns.join(QStringLiteral(", ")), table.TableName});
    QStringList folded;
    for (const QString& column : columns) folded << column.toCaseFolded();
    const QString name = named.value(folded.join(u','));
    steps->push_back({refusal
                          ? QString()
                          : QStringLiteral("ALTER TABLE ") + ServerName(table.TableName) + QStringLiteral(" ADD ") +
                                (name.isEmpty() ? QString() : QStringLiteral("CONSTRAINT ") + ServerName(name) + u' ') +
                                QStringLiteral("UNIQUE (") + serverColumns.join(QStringLiteral(", ")) + u')',
                      description, refusal, QString()});
    columns.clear();
    serverColumns.clear();
    refusal.reset();
  };
  for (; rows && !rows->IsEOF(); rows->MoveNext()) {
    if (rows->IdxField(1).StringValue() != index) {
      flush();
      index = rows->IdxField(1).StringValue();
    }
    const QString column = rows->IdxField(2).StringValue();
    const std::shared_ptr<QRXField> field = table.GetField(column);
    columns << column;
    serverColumns << (field ? ServerName(field->ColumnName) : ServerName(column));
    const QString collation = rows->IdxField(3).StringValue();
    if (!refusal && collation.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
      refusal = Fill(kCollationUnknown(), {collation});
    if (!refusal && (!field || rows->IdxField(5).IntegerValue() < 0)) refusal = kUnreadDefinition();
  }
  flush();
}

}  // namespace

std::vector<ConstraintStep> ConstraintSteps(const QRXTable& table) {
  std::vector<ConstraintStep> steps;
  if (!table.mParent || !table.mParent->isSQLite()) return steps;
  const QHash<QString, QString> names = namesOf(table);
  const QString text = createText(table);
  const std::optional<std::vector<Token>> list = tokens(text);
  uniques(table, list ? uniqueNames(*list) : QHash<QString, QString>(), &steps);
  if (list)
    checks(table, *list, names, &steps);
  else if (!text.isEmpty())
    steps.push_back({QString(), Fill(kChecksOf(), {table.TableName}), kUnreadDefinition(), QString()});
  for (const std::shared_ptr<QRXIndex>& index : table.Indexes) {
    if (!index || index->SQLDefinitionString.trimmed().isEmpty()) continue;
    const QString description = Fill(kIndexOf(), {index->IndexName, table.TableName});
    QHash<QString, QString> indexNames = names;
    indexNames.insert(index->IndexName.toCaseFolded(), ServerName(index->IndexName));
    const std::optional<std::vector<Token>> list = tokens(index->SQLDefinitionString);
    const std::optional<QString> statement = list && IsIndexCreation(index->SQLDefinitionString)
                                                 ? serverText(*list, 0, list->size(), indexNames)
                                                 : std::nullopt;
    steps.push_back({statement.value_or(QString()), description,
                     statement ? std::nullopt : std::optional<QString>(kUnreadDefinition()), index->IndexName});
  }
  return steps;
}

namespace {

// "CREATE [TEMP] VIEW [IF NOT EXISTS] name [(columns)] AS select": the
// server's text of what follows the name, with the names of every copied
// table and column as the copy wrote them; none for another form or a
// second statement.
std::optional<QString> viewBody(const QString& create, const QHash<QString, QString>& names) {
  const std::optional<std::vector<Token>> list = tokens(create);
  if (!list) return std::nullopt;
  const std::vector<Token>& t = *list;
  size_t i = !t.empty() && t[0].kind == Token::Space ? next(t, 0) : 0;
  if (i >= t.size() || !isWord(t[i], "CREATE")) return std::nullopt;
  i = next(t, i);
  if (i < t.size() && (isWord(t[i], "TEMP") || isWord(t[i], "TEMPORARY"))) i = next(t, i);
  if (i >= t.size() || !isWord(t[i], "VIEW")) return std::nullopt;
  i = next(t, i);
  if (i < t.size() && isWord(t[i], "IF")) i = next(t, next(t, next(t, i)));  // IF NOT EXISTS
  if (i >= t.size() || (t[i].kind != Token::Name && t[i].kind != Token::Word)) return std::nullopt;
  i = next(t, i);
  if (isMark(t, i, ".")) i = next(t, next(t, i));  // a schema's name before the view's
  size_t as = i;
  for (int depth = 0; as < t.size(); ++as) {
    if (isMark(t, as, "(")) ++depth;
    if (isMark(t, as, ")")) --depth;
    if (depth == 0 && isWord(t[as], "AS")) break;
  }
  if (as >= t.size()) return std::nullopt;
  const std::optional<QString> columns = serverText(t, i, as, names);
  const std::optional<QString> select = serverText(t, as + 1, t.size(), names);
  if (!columns || !select || select->isEmpty()) return std::nullopt;
  return (columns->isEmpty() ? QString() : *columns + u' ') + QStringLiteral("AS ") + *select;
}

}  // namespace

std::vector<ConstraintStep> ViewAndTriggerSteps(QRXDatabase& source,
                                                const std::vector<std::shared_ptr<QRXTable>>& tables) {
  std::vector<ConstraintStep> steps;
  if (!source.isSQLite()) return steps;
  QHash<QString, QString> names;
  for (const std::shared_ptr<QRXTable>& table : tables) names.insert(namesOf(*table));
  // In the order they were made: a view on a view comes after it.
  const RecordSetPtr rows = source.SQLSelect(
      QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ('view', 'trigger') "
                     "AND sql IS NOT NULL ORDER BY type = 'trigger', rowid"));
  for (; rows && !rows->IsEOF(); rows->MoveNext()) {
    const QString name = rows->IdxField(2).StringValue();
    if (rows->IdxField(1).StringValue() == QLatin1String("trigger")) {
      steps.push_back(
          {QString(), Fill(kTriggerOf(), {name, rows->IdxField(3).StringValue()}), kTriggerNotTranslated(), QString()});
      continue;
    }
    const std::optional<QString> body = viewBody(rows->IdxField(4).StringValue(), names);
    steps.push_back({body ? QStringLiteral("CREATE VIEW ") + ServerName(name) + u' ' + *body : QString(),
                     Fill(kViewOf(), {name}), body ? std::nullopt : std::optional<QString>(kUnreadDefinition()), name});
  }
  return steps;
}

}  // namespace DatabaseCopy
