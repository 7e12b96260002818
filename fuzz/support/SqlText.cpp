// SQL texts read back (see SqlText.h).
#include "support/SqlText.h"

namespace fuzz {

// One pass with quote as its state: while it is set, semicolons and comment marks are passed over,
// so 'a;b'; counts one semicolon.
SqlShape shapeOf(const QString& sql) {
  SqlShape shape;
  QChar quote;  // the quote of the part being read, or none
  for (qsizetype i = 0; i < sql.size(); ++i) {
    const QChar c = sql.at(i);
    // Tested ahead of the quote branch so that a NUL inside a literal counts too.
    if (c.isNull()) shape.nul = true;
    if (!quote.isNull()) {
      if (c == quote) {
        if (i + 1 < sql.size() && sql.at(i + 1) == quote)
          ++i;
        else
          quote = QChar();
      }
      continue;
    }
    if (c == u'\'' || c == u'"' || c == u'`') {
      quote = c;
    } else if (c == u';') {
      ++shape.semicolons;
    } else if ((c == u'-' || c == u'/') && i + 1 < sql.size() && sql.at(i + 1) == (c == u'-' ? u'-' : u'*')) {
      shape.comments = true;
    } else if (c == u'#') {
      shape.comments = true;  // MariaDB's comment
    }
  }
  shape.balanced = quote.isNull();
  return shape;
}

std::optional<QString> unquoted(const QString& literal, QChar quote) {
  // A lone quote character would pass both end tests, hence the length check.
  if (literal.size() < 2 || literal.front() != quote || literal.back() != quote) return std::nullopt;
  QString body;
  for (qsizetype i = 1; i + 1 < literal.size(); ++i) {
    const QChar c = literal.at(i);
    if (c == quote) {
      // The partner must lie before the closing quote: 'a'' is refused because the quote after the
      // a could pair only with the closing one, while '''' gives one quote.
      if (i + 2 >= literal.size() || literal.at(i + 1) != quote) return std::nullopt;
      ++i;
    }
    body += c;
  }
  return body;
}

std::optional<QString> identifierName(int engine, const QString& identifier) {
  const QChar quote = engine == 2 ? u'`' : u'"';
  if (identifier.startsWith(quote)) return unquoted(identifier, quote);
  if (identifier.isEmpty()) return std::nullopt;
  for (qsizetype i = 0; i < identifier.size(); ++i) {
    const char16_t c = identifier.at(i).unicode();
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    const bool digit = c >= u'0' && c <= u'9';
    if (!letter && !(digit && i > 0)) return std::nullopt;
  }
  // Only a plain name folds: on engine 6 Price gives price, while "Price" has returned earlier
  // with its case kept.
  return engine == 6 ? identifier.toLower() : identifier;
}

}  // namespace fuzz
