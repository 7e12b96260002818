// Foreign-key clauses read with the framework's three patterns (PCRE2, the
// options written inline in each pattern). The patterns are compiled once;
// a clause is converted to UTF-8 once, and its tail once for both actions.
#include "app/ForeignKeyClauses.h"

#include "platform/Regex.h"
#include "util/Strings.h"

namespace qrxlinks {
namespace {

const platform::Regex& clausePattern() {
  static const platform::Regex pattern(QStringLiteral(
      R"re((?mi-Us)foreign key [\(|`]([\w\W]*?)[\)|`] references ([\w\W]*?)\(([\w\W]*?)\)([\w\W]*?)$)re"));
  return pattern;
}

const platform::Regex& updatePattern() {
  static const platform::Regex pattern(
      QStringLiteral("(?mi-Us)on update (CASCADE|RESTRICT|SET NULL|SET DEFAULT|NO ACTION)"));
  return pattern;
}

const platform::Regex& deletePattern() {
  static const platform::Regex pattern(
      QStringLiteral("(?mi-Us)on delete (CASCADE|RESTRICT|SET NULL|SET DEFAULT|NO ACTION)"));
  return pattern;
}

QString actionIn(const platform::Regex& pattern, const platform::RegexSubject& rest) {
  const platform::RegexMatch m = pattern.match(rest);
  return m.hasMatch() ? m.captured(1) : QStringLiteral("NO ACTION");
}

QString withoutTrailingBlanks(QString text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == u' ') --end;
  text.truncate(end);
  return text;
}

}  // namespace

QString UnwrapClauseName(const QString& name) {
  return Utilitaires::SurroundingRemove(Utilitaires::SurroundingRemove(name, QStringLiteral("["), QStringLiteral("]")),
                                        QStringLiteral("`"), QStringLiteral("`"));
}

QString CleanLinkName(const QString& name) {
  return Utilitaires::SurroundingRemove(
      Utilitaires::SurroundingRemove(name, QStringLiteral("\""), QStringLiteral("\"")), QStringLiteral("["),
      QStringLiteral("]"));
}

bool NamesSeveralColumns(const QString& columns) {
  QChar closing;
  for (const QChar c : columns) {
    if (!closing.isNull()) {
      if (c == closing) closing = QChar();
    } else if (c == u'"' || c == u'`') {
      closing = c;
    } else if (c == u'[') {
      closing = u']';
    } else if (c == u',') {
      return true;
    }
  }
  return false;
}

bool LinksOneColumn(const ForeignKeyClause& clause) {
  return clause.matched && !NamesSeveralColumns(clause.column) && !NamesSeveralColumns(clause.referencedColumn);
}

ForeignKeyClause ParseForeignKeyClause(const QString& clause) {
  ForeignKeyClause parts;
  // The line feed is the only line end of these patterns: a CR stays part
  // of the line it ends.
  QString subject = clause;
  subject.replace(QLatin1Char('\r'), QChar(0x2028));
  const platform::RegexMatch m = clausePattern().match(subject);
  if (!m.hasMatch()) return parts;
  parts.matched = true;
  auto restore = [](QString text) { return text.replace(QChar(0x2028), QLatin1Char('\r')); };
  parts.column = restore(UnwrapClauseName(m.captured(1)));
  parts.referencedTable = restore(withoutTrailingBlanks(UnwrapClauseName(m.captured(2))));
  parts.referencedColumn = restore(UnwrapClauseName(m.captured(3)));
  const platform::RegexSubject rest(restore(m.captured(4)));
  parts.updateAction = actionIn(updatePattern(), rest);
  parts.deleteAction = actionIn(deletePattern(), rest);
  return parts;
}

}  // namespace qrxlinks
