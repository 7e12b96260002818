// The quick search condition (see QuickSearchClause.h).
#include "list/QuickSearchClause.h"

#include "list/ListQueries.h"
#include "records/SQLText.h"
#include "util/Strings.h"

#include <QStringList>

namespace QuickSearchClause {
namespace {

const QString kOpening = QStringLiteral(" (");
const QString kOr = QStringLiteral(" or");
const QString kAnd = QStringLiteral(" and");

// The typed text between the pattern's "%" signs: its "%" and "_" stay
// wildcards, a backslash is a backslash.
QString patternText(const QString& text, int engine) {
  return QRXDatabaseModule::SQLFriendlyLikeString(text, QRXDatabaseModule::LikeWildcards::Kept, engine);
}

QString containsPiece(const QString& column, const QString& literal) {
  return QStringLiteral(" upper(") + column + QStringLiteral(") like upper('%") + literal + QStringLiteral("%') or");
}

QString excludesPiece(const QString& column, const QString& literal) {
  return QStringLiteral(" upper(") + column + QStringLiteral(") not like upper('%") + literal +
         QStringLiteral("%') and");
}

// Mode 0: one group, the phrase in any column.
QString wholeText(const QString& lead, const QStringList& columns, const QString& literal) {
  QString condition = lead.isEmpty() ? kOpening : lead + QStringLiteral(" and (");
  for (const QString& column : columns) condition += containsPiece(column, literal);
  return Utilitaires::RemoveFromEnd(condition, kOr) + QLatin1Char(')');
}

// Modes 1 and 2: one group per word. A "-word" group excludes the word from
// every column; a lone "-" is a neutral group (true among all words, false
// among any word).
QString byWords(const QString& lead, const QStringList& columns, const Search& search) {
  const bool all = search.mode == AllWords;
  const QString joiner = all ? QStringLiteral(" and (") : QStringLiteral(" or (");
  const QString neutral = all ? QStringLiteral(" true and") : QStringLiteral(" False and");
  QString condition = lead.isEmpty() ? kOpening : lead;
  for (const QString& word : search.text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (condition != kOpening) condition += joiner;
    const bool excluded = word.size() > 1 && word.startsWith(QLatin1Char('-'));
    const QString literal = patternText(excluded ? word.mid(1) : word, search.engine);
    for (const QString& column : columns) {
      if (excluded)
        condition += excludesPiece(column, literal);
      else if (word == QLatin1String("-"))
        condition += neutral;
      else
        condition += containsPiece(column, literal);
    }
    condition = Utilitaires::RemoveFromEnd(Utilitaires::RemoveFromEnd(condition, kOr), kAnd) + QLatin1Char(')');
  }
  // No word at all: the lead alone, or no condition.
  return condition == kOpening ? QString() : condition;
}

}  // namespace

QString ReplaceSearchColumnsCommasWithPipes(const QString& columns) {
  return ListQueries::columnFieldsWithPipes(columns);
}

QString ComposeSQLSearch(const Search& search, const HolderCondition& holder) {
  const auto asked = [&holder] { return holder ? holder() : QString(); };
  if (search.columns.isEmpty()) return asked();
  if (search.text.isEmpty()) return QString();
  if (const QString answer = asked(); !answer.isEmpty()) return answer;
  // Cut as ReplaceSearchColumnsCommasWithPipes separates them, so that a
  // "|" inside a quoted name stays in its column.
  const QStringList columns = ListQueries::columnExpressions(search.columns);
  // A template waiting for the find's value leads only while a find is active.
  const bool waiting = search.parameters.isEmpty() && ListQueries::waitsForSearchText(search.whereTemplate);
  const QString lead = waiting ? QString() : search.whereTemplate;
  switch (search.mode) {
    case WholeText: return wholeText(lead, columns, patternText(search.text, search.engine));
    case AnyWord:
    case AllWords: return byWords(lead, columns, search);
    default: return QString();
  }
}

}  // namespace QuickSearchClause
