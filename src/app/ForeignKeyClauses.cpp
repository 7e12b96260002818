// Foreign-key clauses read with the framework's three patterns (PCRE2, the
// options written inline in each pattern). The patterns are compiled once;
// a clause is converted to UTF-8 once, and its tail once for both actions.
//
// A clause written in ASCII alone (nearly every one: the schema loaders
// write them) is read by a scanner that finds what the patterns find, at a
// fraction of their cost: a large schema declares thousands of links each
// time it is loaded. Outside ASCII, caseless matching knows more letters
// than the scanner does (the Kelvin sign is a "k"), so the patterns read it.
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

// `word` (lower case ASCII) stands at `at`, in any letter case.
bool wordAt(QStringView text, qsizetype at, QLatin1StringView word) {
  if (at < 0 || at + word.size() > text.size()) return false;
  for (qsizetype i = 0; i < word.size(); ++i) {
    char16_t c = text[at + i].unicode();
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
    if (c != static_cast<char16_t>(word[i].unicode())) return false;
  }
  return true;
}

bool oneOf(QStringView text, qsizetype at, char16_t a, char16_t b, char16_t c) {
  if (at >= text.size()) return false;
  const char16_t x = text[at].unicode();
  return x == a || x == b || x == c;
}

// What an action pattern captures in `rest`: at the first place where
// "on update " (or "on delete ") is followed by one of the actions, the
// action as written.
QString scannedAction(QStringView rest, QLatin1StringView lead) {
  static constexpr QLatin1StringView kActions[] = {QLatin1StringView("cascade"), QLatin1StringView("restrict"),
                                                   QLatin1StringView("set null"), QLatin1StringView("set default"),
                                                   QLatin1StringView("no action")};
  for (qsizetype at = 0; at + lead.size() <= rest.size(); ++at) {
    if (!wordAt(rest, at, lead)) continue;
    for (const QLatin1StringView action : kActions)
      if (wordAt(rest, at + lead.size(), action)) return rest.mid(at + lead.size(), action.size()).toString();
  }
  return QStringLiteral("NO ACTION");
}

// The clause pattern's reading of an ASCII clause. The pattern's lazy parts
// each stop at the first place the rest can follow, and whether the rest
// can follow only gets harder further on, so the first candidate at each
// step is the match or there is none: the first "foreign key " followed by
// "(", "|" or "`"; the first ")", "|" or "`" after it followed by
// " references "; the first "(" after that; the first ")" after that; the
// line's end (a line feed: a CR is part of the line).
ForeignKeyClause scannedClause(const QString& clause) {
  ForeignKeyClause parts;
  const QStringView text(clause);
  static constexpr QLatin1StringView kForeignKey("foreign key ");
  static constexpr QLatin1StringView kReferences(" references ");
  qsizetype start = 0;
  while (start < text.size() &&
         !(wordAt(text, start, kForeignKey) && oneOf(text, start + kForeignKey.size(), u'(', u'|', u'`')))
    ++start;
  if (start >= text.size()) return parts;
  const qsizetype columnBegin = start + kForeignKey.size() + 1;
  qsizetype columnEnd = columnBegin;
  while (columnEnd < text.size() &&
         !(oneOf(text, columnEnd, u')', u'|', u'`') && wordAt(text, columnEnd + 1, kReferences)))
    ++columnEnd;
  if (columnEnd >= text.size()) return parts;
  const qsizetype tableBegin = columnEnd + 1 + kReferences.size();
  const qsizetype open = text.indexOf(u'(', tableBegin);
  if (open < 0) return parts;
  const qsizetype close = text.indexOf(u')', open + 1);
  if (close < 0) return parts;
  qsizetype lineEnd = text.indexOf(u'\n', close + 1);
  if (lineEnd < 0) lineEnd = text.size();

  parts.matched = true;
  parts.column = UnwrapClauseName(clause.mid(columnBegin, columnEnd - columnBegin));
  parts.referencedTable = withoutTrailingBlanks(UnwrapClauseName(clause.mid(tableBegin, open - tableBegin)));
  parts.referencedColumn = UnwrapClauseName(clause.mid(open + 1, close - open - 1));
  const QStringView rest = text.mid(close + 1, lineEnd - close - 1);
  parts.updateAction = scannedAction(rest, QLatin1StringView("on update "));
  parts.deleteAction = scannedAction(rest, QLatin1StringView("on delete "));
  return parts;
}

}  // namespace

QString UnwrapClauseName(const QString& name) {
  using Utilitaires::SurroundingRemove;
  return SurroundingRemove(SurroundingRemove(name, u'[', u']'), u'`', u'`');
}

QString CleanLinkName(const QString& name) {
  using Utilitaires::SurroundingRemove;
  return SurroundingRemove(SurroundingRemove(name, u'"', u'"'), u'[', u']');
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
  return QtPrivate::isAscii(clause) ? scannedClause(clause) : ParseForeignKeyClauseByPattern(clause);
}

ForeignKeyClause ParseForeignKeyClauseByPattern(const QString& clause) {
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
