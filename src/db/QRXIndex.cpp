// Parsing of an index definition into the index's fields, orders and flags.
//
// The key list is the first parenthesised group after the index and table
// names, read with its parentheses balanced, so that a partial index's
// WHERE clause or an expression key such as lower(a) is not taken for a
// column. Items that are expressions are kept out of Fields silently: a
// valid schema never raises an alert at start-up. An item that is a plain
// name the table does not have is reported.
#include "db/QRXIndex.h"

#include "db/QRXField.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"
#include "platform/Regex.h"

namespace {

const platform::Regex& definitionPattern() {
  // The keyword that starts the definition; what follows is read by hand.
  // Definitions are often written over several lines, so any blanks, line
  // ends included, may stand between the words.
  static const platform::Regex re(QStringLiteral("(?mi-Us)\\b(UNIQUE\\s+INDEX|INDEX|KEY|UNIQUE\\s+KEY)\\s"));
  return re;
}

bool isQuoteOpener(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('['); }
QChar quoteCloser(QChar c) { return c == QLatin1Char('[') ? QLatin1Char(']') : c; }

// Where the quoted name opened at open ends: a closer written twice stands
// for itself inside the name ("k""ey" names k"ey). -1 when it never ends.
qsizetype closingQuote(const QString& text, qsizetype open) {
  const QChar closer = quoteCloser(text.at(open));
  for (qsizetype i = open + 1; i < text.size(); ++i) {
    if (text.at(i) != closer) continue;
    if (i + 1 < text.size() && text.at(i + 1) == closer) {
      ++i;
      continue;
    }
    return i;
  }
  return -1;
}

// The balanced parenthesised text that starts at or after from (outside
// quoted names); empty and false when there is none.
bool keyList(const QString& text, qsizetype from, QString& list) {
  qsizetype i = from;
  const qsizetype n = text.size();
  while (i < n && text.at(i) != QLatin1Char('(')) {
    if (isQuoteOpener(text.at(i))) {
      const qsizetype close = closingQuote(text, i);
      if (close < 0) return false;
      i = close;
    }
    ++i;
  }
  if (i >= n) return false;
  int depth = 0;
  const qsizetype start = i + 1;
  for (; i < n; ++i) {
    const QChar c = text.at(i);
    if (isQuoteOpener(c) && depth > 0) {
      const qsizetype close = closingQuote(text, i);
      if (close < 0) return false;
      i = close;
      continue;
    }
    if (c == QLatin1Char('('))
      ++depth;
    else if (c == QLatin1Char(')') && --depth == 0) {
      list = text.mid(start, i - start);
      return true;
    }
  }
  return false;
}

// Splits at the commas that stand outside parentheses and quotes.
QStringList splitItems(const QString& list) {
  QStringList items;
  int depth = 0;
  qsizetype start = 0;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QChar c = list.at(i);
    if (isQuoteOpener(c)) {
      const qsizetype close = closingQuote(list, i);
      if (close < 0) break;
      i = close;
    } else if (c == QLatin1Char('(')) {
      ++depth;
    } else if (c == QLatin1Char(')')) {
      --depth;
    } else if (c == QLatin1Char(',') && depth == 0) {
      items << list.mid(start, i - start);
      start = i + 1;
    }
  }
  items << list.mid(start);
  return items;
}

struct KeyItem {
  QString name;   // the column named by the item, unquoted
  QString order;  // the word that follows it (ASC, DESC, or empty)
  bool expression = false;
};

qsizetype firstBlank(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text.at(i).isSpace()) return i;
  return -1;
}

KeyItem readItem(QString item) {
  KeyItem k;
  item = item.trimmed();
  if (item.isEmpty()) return k;
  qsizetype rest = 0;
  if (isQuoteOpener(item.at(0))) {
    const qsizetype close = closingQuote(item, 0);
    if (close < 0) return k;
    const QString closer(quoteCloser(item.at(0)));
    k.name = item.mid(1, close - 1).replace(closer + closer, closer);
    rest = close + 1;
  } else {
    rest = firstBlank(item);
    if (rest < 0) rest = item.size();
    k.name = item.left(rest);
    static const platform::Regex plainName(QStringLiteral("^[\\w$]+$"));
    k.expression = !plainName.match(k.name).hasMatch();
  }
  // Blanks of any kind (tabs, line ends) separate the words that follow.
  const QString tail = item.mid(rest).simplified();
  k.order = tail.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
  if (k.expression) {
    const QString last = tail.isEmpty() ? item.simplified().section(QLatin1Char(' '), -1)
                                        : tail.section(QLatin1Char(' '), -1);
    k.order = (qrxschema::sameName(last, QStringLiteral("ASC")) || qrxschema::sameName(last, QStringLiteral("DESC")))
                  ? last
                  : QString();
  }
  return k;
}

}  // namespace

std::shared_ptr<QRXIndex> QRXIndex::Create(const std::shared_ptr<QRXTable>& table, const QString& name,
                                           const QString& definition) {
  auto index = std::make_shared<QRXIndex>();
  if (!table) {
    qrxschema::alert(kParentIsNil());
    return index;
  }
  index->parent = table;
  index->IndexName = name;
  index->SQLDefinitionString = definition;
  index->parseDefinition(table);
  return index;
}

void QRXIndex::parseDefinition(const std::shared_ptr<QRXTable>& table) {
  if (SQLDefinitionString.isEmpty()) return;
  const platform::RegexMatch m = definitionPattern().match(SQLDefinitionString);
  if (!m.hasMatch()) return;
  const QString kind = m.captured(1);
  UniqueIndex = kind.startsWith(QLatin1String("UNIQUE"), Qt::CaseInsensitive);
  QString list;
  if (!keyList(SQLDefinitionString, m.capturedEnd(1), list) || list.trimmed().isEmpty()) return;
  auto self = shared_from_this();
  for (const QString& raw : splitItems(list)) {
    const KeyItem item = readItem(raw);
    Orders << item.order;
    auto field = item.expression ? nullptr : table->GetField(item.name);
    if (field) {
      Fields.push_back(field);
      field->AddIndex(self);
      table->AddIndex(self);
      if (field->IsPrimary) PrimaryIndex = true;
    } else if (!item.expression && !item.name.isEmpty()) {
      qrxschema::alert(kFieldUnknown().replace(QStringLiteral("[1]"), item.name));
    }
  }
}

std::vector<std::shared_ptr<QRXField>> QRXIndex::fields() const {
  std::vector<std::shared_ptr<QRXField>> result;
  for (const auto& f : Fields)
    if (auto field = f.lock()) result.push_back(field);
  return result;
}
