// Column definitions as the server writes them (see ServerColumns.h).
//
// A MariaDB definition is read as a list of tokens (words, `names`, quoted
// texts, parentheses, commas, /*! versioned comments */), each with the
// depth of parentheses around it: the attributes an operation changes (NOT
// NULL, NULL, DEFAULT NULL, AUTO_INCREMENT) are words at depth 0, and
// anything inside a text or a parenthesis (an ENUM's values, a CHECK, a
// generation expression, a default expression) is never taken for one.
#include "db/structure/ServerColumns.h"

#include "db/QRXDatabase.h"
#include "db/structure/SchemaSupport.h"

#include <QSet>

namespace {

struct Token {
  enum Kind { Word, Name, Text, Open, Close, Comma, Comment, Other } kind;
  qsizetype start, end;  // in the text read
  int depth;             // parentheses around it
};

// The end (one past the closing quote) of the quoted text or name that
// starts at start; backslashes escape the next character in texts only,
// and a doubled quote stands for one in both.
qsizetype endOfQuoted(const QString& text, qsizetype start, bool backslashes) {
  const QChar quote = text.at(start);
  for (qsizetype i = start + 1; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (backslashes && c == QLatin1Char('\\')) {
      ++i;
    } else if (c == quote) {
      if (i + 1 < text.size() && text.at(i + 1) == quote)
        ++i;
      else
        return i + 1;
    }
  }
  return text.size();
}

bool endsWord(const QString& text, qsizetype i) {
  const QChar c = text.at(i);
  return c.isSpace() || c == QLatin1Char('`') || c == QLatin1Char('\'') || c == QLatin1Char('"') ||
         c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',') ||
         (c == QLatin1Char('/') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('*'));
}

std::vector<Token> tokenize(const QString& text) {
  std::vector<Token> tokens;
  int depth = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text.at(i);
    if (c.isSpace()) {
      ++i;
      continue;
    }
    Token t{Token::Other, i, i + 1, depth};
    if (c == QLatin1Char('`')) {
      t.kind = Token::Name;
      t.end = endOfQuoted(text, i, false);
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      t.kind = Token::Text;
      t.end = endOfQuoted(text, i, true);
    } else if (c == QLatin1Char('/') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('*')) {
      t.kind = Token::Comment;
      const qsizetype close = text.indexOf(QLatin1String("*/"), i + 2);
      t.end = close < 0 ? text.size() : close + 2;
    } else if (c == QLatin1Char('(')) {
      t.kind = Token::Open;
      ++depth;
    } else if (c == QLatin1Char(')')) {
      t.kind = Token::Close;
      depth = std::max(0, depth - 1);
      t.depth = depth;
    } else if (c == QLatin1Char(',')) {
      t.kind = Token::Comma;
    } else {
      t.kind = Token::Word;
      while (t.end < text.size() && !endsWord(text, t.end)) ++t.end;
    }
    tokens.push_back(t);
    i = t.end;
  }
  return tokens;
}

QString unquotedName(const QString& text, const Token& t) {
  QString name = text.mid(t.start + 1, t.end - t.start - 2);
  return name.replace(QLatin1String("``"), QLatin1String("`"));
}

QString quotedName(QString name) {
  return QLatin1Char('`') + name.replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
}

// A quoted text as the server writes it (backslash escapes, doubled
// quotes) written again for a session without backslash escapes: quotes
// doubled, everything else as it is. False for a NUL character, which the
// statement text cannot carry.
bool rewriteText(const QString& quoted, QString* out) {
  const QChar quote = quoted.at(0);
  const qsizetype last = quoted.size() > 1 && quoted.endsWith(quote) ? quoted.size() - 1 : quoted.size();
  QString value;
  for (qsizetype i = 1; i < last; ++i) {
    QChar c = quoted.at(i);
    if (c == QLatin1Char('\\') && i + 1 < last) {
      const QChar e = quoted.at(++i);
      switch (e.unicode()) {
        case '0': return false;
        case 'b': c = QChar(8); break;
        case 'n': c = QLatin1Char('\n'); break;
        case 'r': c = QLatin1Char('\r'); break;
        case 't': c = QLatin1Char('\t'); break;
        case 'Z': c = QChar(26); break;
        // Kept with their backslash, for LIKE patterns.
        case '%':
        case '_':
          value += QLatin1Char('\\');
          c = e;
          break;
        default: c = e;
      }
    } else if (c == quote && i + 1 < last && quoted.at(i + 1) == quote) {
      ++i;
    } else if (c.isNull()) {
      return false;
    }
    value += c;
  }
  *out = qrxschema::sqlLiteral(value);
  return true;
}

// The words after which a column's attributes begin: NOT NULL goes before
// the first of them, after the type and its character set.
const QSet<QString>& attributeWords() {
  static const QSet<QString> words = {QStringLiteral("DEFAULT"),    QStringLiteral("AUTO_INCREMENT"),
                                      QStringLiteral("ON"),         QStringLiteral("COMMENT"),
                                      QStringLiteral("CHECK"),      QStringLiteral("INVISIBLE"),
                                      QStringLiteral("GENERATED"),  QStringLiteral("AS"),
                                      QStringLiteral("PERSISTENT"), QStringLiteral("VIRTUAL"),
                                      QStringLiteral("STORED"),     QStringLiteral("COLUMN_FORMAT"),
                                      QStringLiteral("STORAGE"),    QStringLiteral("REFERENCES"),
                                      QStringLiteral("WITH"),       QStringLiteral("WITHOUT"),
                                      QStringLiteral("UNIQUE"),     QStringLiteral("PRIMARY"),
                                      QStringLiteral("KEY"),        QStringLiteral("SERIAL")};
  return words;
}

// The words of depth 0 of a definition, upper case; empty for other tokens.
class Words {
public:
  explicit Words(const QString& text) : mText(text), mTokens(tokenize(text)) {}
  qsizetype size() const { return static_cast<qsizetype>(mTokens.size()); }
  QString at(qsizetype i) const {
    if (i < 0 || i >= size()) return QString();
    const Token& t = mTokens[static_cast<size_t>(i)];
    return t.kind == Token::Word && t.depth == 0 ? mText.mid(t.start, t.end - t.start).toUpper() : QString();
  }
  // The first index of the pair a b (b empty: of a alone); -1 when none.
  qsizetype find(const QString& a, const QString& b = QString()) const {
    for (qsizetype i = 0; i < size(); ++i)
      if (at(i) == a && (b.isEmpty() || at(i + 1) == b)) return i;
    return -1;
  }
  const Token& token(qsizetype i) const { return mTokens[static_cast<size_t>(i)]; }

private:
  QString mText;
  std::vector<Token> mTokens;
};

}  // namespace

namespace qrxcolumns {

MysqlColumnDefinition::MysqlColumnDefinition(const QString& serverText) : mText(serverText.trimmed()) {}

void MysqlColumnDefinition::setNullAllowed(bool allowed) {
  Words words(mText);
  const qsizetype notNull = words.find(QStringLiteral("NOT"), QStringLiteral("NULL"));
  if (allowed) {
    if (notNull >= 0)
      mText.replace(words.token(notNull).start, words.token(notNull + 1).end - words.token(notNull).start,
                    QStringLiteral("NULL"));
    return;
  }
  if (notNull >= 0) return;
  // A bare NULL (timestamps write it) becomes NOT NULL; otherwise NOT NULL
  // goes before the attributes.
  qsizetype bare = -1;
  qsizetype attributes = -1;
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (bare < 0 && words.at(i) == QLatin1String("NULL") && words.at(i - 1) != QLatin1String("DEFAULT")) bare = i;
    if (attributes < 0 && attributeWords().contains(words.at(i))) attributes = i;
  }
  if (bare >= 0)
    mText.insert(words.token(bare).start, QStringLiteral("NOT "));
  else if (attributes >= 0)
    mText.insert(words.token(attributes).start, QStringLiteral("NOT NULL "));
  else
    mText += QStringLiteral(" NOT NULL");
  Words after(mText);
  const qsizetype nullDefault = after.find(QStringLiteral("DEFAULT"), QStringLiteral("NULL"));
  if (nullDefault >= 0) {
    qsizetype start = after.token(nullDefault).start;
    while (start > 0 && mText.at(start - 1).isSpace()) --start;
    mText.remove(start, after.token(nullDefault + 1).end - start);
  }
}

void MysqlColumnDefinition::removeAutoIncrement() {
  Words words(mText);
  const qsizetype i = words.find(QStringLiteral("AUTO_INCREMENT"));
  if (i < 0) return;
  qsizetype start = words.token(i).start;
  while (start > 0 && mText.at(start - 1).isSpace()) --start;
  mText.remove(start, words.token(i).end - start);
}

void MysqlColumnDefinition::renameColumn(const QString& from, const QString& to) {
  const std::vector<Token> tokens = tokenize(mText);
  for (auto t = tokens.rbegin(); t != tokens.rend(); ++t)
    if (t->kind == Token::Name && qrxschema::sameName(unquotedName(mText, *t), from))
      mText.replace(t->start, t->end - t->start, quotedName(to));
}

QString MysqlColumnDefinition::sql() const {
  QString out;
  qsizetype done = 0;
  for (const Token& t : tokenize(mText)) {
    if (t.kind != Token::Text) continue;
    QString text;
    if (!rewriteText(mText.mid(t.start, t.end - t.start), &text)) return QString();
    out += mText.mid(done, t.start - done) + text;
    done = t.end;
  }
  return out + mText.mid(done);
}

std::vector<MysqlColumn> mysqlColumnsOfCreateText(const QString& createText) {
  std::vector<MysqlColumn> columns;
  const std::vector<Token> tokens = tokenize(createText);
  size_t i = 0;
  while (i < tokens.size() && tokens[i].kind != Token::Open) ++i;
  // The elements of the table's parentheses, split at their commas.
  for (size_t first = i + 1; first < tokens.size();) {
    size_t last = first;
    while (last < tokens.size() && !(tokens[last].depth == 1 && tokens[last].kind == Token::Comma) &&
           !(tokens[last].depth == 0 && tokens[last].kind == Token::Close))
      ++last;
    if (last > first + 1 && tokens[first].kind == Token::Name) {
      const qsizetype start = tokens[first + 1].start;
      columns.push_back({unquotedName(createText, tokens[first]),
                         MysqlColumnDefinition(createText.mid(start, tokens[last - 1].end - start))});
    }
    if (last >= tokens.size() || tokens[last].kind == Token::Close) break;
    first = last + 1;
  }
  return columns;
}

std::optional<std::vector<MysqlColumn>> mysqlColumns(QRXDatabase& db, const QString& table) {
  RecordSetPtr rs = db.SQLSelect(QStringLiteral("SHOW CREATE TABLE ") + quotedName(table), false);
  if (!rs || rs->RecordCount() != 1) return std::nullopt;
  rs->MoveFirst();
  return mysqlColumnsOfCreateText(rs->IdxField(2).StringValue());
}

std::optional<MysqlColumnDefinition> mysqlColumn(QRXDatabase& db, const QString& table, const QString& column) {
  const std::optional<std::vector<MysqlColumn>> columns = mysqlColumns(db, table);
  if (!columns) {
    db.ShowLastError(false);
    return std::nullopt;
  }
  for (const MysqlColumn& c : *columns)
    if (qrxschema::sameName(c.name, column)) return c.definition;
  return std::nullopt;
}

std::optional<std::vector<PostgresColumn>> postgresColumns(QRXDatabase& db, const QString& table) {
  // The collation is written only where it is not the type's own.
  RecordSetPtr rs = qrxschema::selectBound(
      db,
      QStringLiteral(
          "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), "
          "CASE WHEN a.attcollation <> 0 AND a.attcollation <> t.typcollation THEN "
          "pg_catalog.quote_ident(cn.nspname) || '.' || pg_catalog.quote_ident(co.collname) END, "
          "a.attnotnull, pg_catalog.pg_get_expr(d.adbin, d.adrelid), a.attidentity::text, a.attgenerated::text, "
          "pg_catalog.col_description(a.attrelid, a.attnum) "
          "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
          "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
          "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
          "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
          "LEFT JOIN pg_catalog.pg_collation co ON co.oid = a.attcollation "
          "LEFT JOIN pg_catalog.pg_namespace cn ON cn.oid = co.collnamespace "
          "WHERE n.nspname = 'public' AND c.relname = ? AND a.attnum > 0 AND NOT a.attisdropped "
          "ORDER BY a.attnum"),
      {table});
  if (!rs) return std::nullopt;
  std::vector<PostgresColumn> columns;
  for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
    QString definition = rs->IdxField(2).StringValue();
    if (!rs->IdxField(3).IsNull()) definition += QStringLiteral(" COLLATE ") + rs->IdxField(3).StringValue();
    const QString expression = rs->IdxField(5).StringValue();
    const QString identity = rs->IdxField(6).StringValue();
    if (rs->IdxField(7).StringValue() == QLatin1String("s"))
      definition += QStringLiteral(" GENERATED ALWAYS AS (") + expression + QStringLiteral(") STORED");
    else if (identity == QLatin1String("a"))
      definition += QStringLiteral(" GENERATED ALWAYS AS IDENTITY");
    else if (identity == QLatin1String("d"))
      definition += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
    else if (!rs->IdxField(5).IsNull())
      definition += QStringLiteral(" DEFAULT ") + expression;
    if (rs->IdxField(4).BooleanValue()) definition += QStringLiteral(" NOT NULL");
    std::optional<QString> comment;
    if (!rs->IdxField(8).IsNull()) comment = rs->IdxField(8).StringValue();
    columns.push_back({rs->IdxField(1).StringValue(), definition, comment});
  }
  return columns;
}

}  // namespace qrxcolumns
