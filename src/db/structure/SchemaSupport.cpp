// Helpers of the schema model and the catalogue caches.
#include "db/structure/SchemaSupport.h"

#include "appbase/Alerts.h"
#include "appbase/Exceptions.h"
#include "db/QRXDatabase.h"

namespace qrxschema {

void alert(const QString& message) { Utilitaires::Alerte(message, QString()); }

void notYet(const QString& name) { Utilitaires::NotYet(name); }

void throwNilObject(const char* what) { throw NilObjectException(QString::fromUtf8(what)); }

QString modelName(const QString& catalogueName) {
  QString name = catalogueName;
  name.remove(QLatin1Char(' '));
  if (!name.isEmpty() && name.at(0) >= QLatin1Char('0') && name.at(0) <= QLatin1Char('9'))
    name.prepend(QLatin1Char('_'));
  return name;
}

bool isUserName(const QString& name) {
  return !name.contains(QLatin1Char('_')) && !name.startsWith(QLatin1String("sql"), Qt::CaseInsensitive);
}

namespace {

bool isPlainIdentifier(const QString& name, bool lowerCaseOnly) {
  if (name.isEmpty())
    return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t c = name.at(i).unicode();
    const bool letter = (c >= u'a' && c <= u'z') || (!lowerCaseOnly && c >= u'A' && c <= u'Z');
    const bool digit = c >= u'0' && c <= u'9';
    if (!(letter || c == u'_' || (digit && i > 0)))
      return false;
  }
  return true;
}

// Where the column definitions end and the table constraints begin.
bool isTableConstraint(const QString& item) {
  static const char* const kWords[] = {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"};
  const QString first = item.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
  for (const char* w : kWords)
    if (first.compare(QLatin1String(w), Qt::CaseInsensitive) == 0 ||
        first.startsWith(QLatin1String(w) + QLatin1Char('('), Qt::CaseInsensitive))
      return true;
  return false;
}

bool isQuote(QChar c) {
  return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[') || c == QLatin1Char('\'');
}
QChar closerOf(QChar c) { return c == QLatin1Char('[') ? QLatin1Char(']') : c; }

// The first name of a definition, unquoted.
QString leadingName(const QString& item) {
  const QString text = item.trimmed();
  if (text.isEmpty())
    return QString();
  if (isQuote(text.at(0))) {
    const qsizetype close = text.indexOf(closerOf(text.at(0)), 1);
    return close < 0 ? text.mid(1) : text.mid(1, close - 1);
  }
  qsizetype end = 0;
  while (end < text.size() && !text.at(end).isSpace() && text.at(end) != QLatin1Char('('))
    ++end;
  return text.left(end);
}

}  // namespace

QString quoteIdentifier(int engine, const QString& name) {
  // PostgreSQL folds unquoted names to lower case, so a name with capitals
  // is written quoted there.
  if (isPlainIdentifier(name, engine == 6))
    return name;
  const QChar q = engine == 2 ? QLatin1Char('`') : QLatin1Char('"');
  QString body = name;
  body.replace(q, QString(q) + q);
  return q + body + q;
}

QString sqlLiteral(const QString& text) {
  QString body = text;
  body.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + body + QLatin1Char('\'');
}

RecordSetPtr selectBound(QRXDatabase& db, const QString& sql, const QVariantList& values) {
  PreparedStatementPtr statement = db.Prepare(sql);
  if (!statement)
    return nullptr;
  statement->BindAll(values);
  return statement->SQLSelect();
}

qint64 selectInteger(QRXDatabase& db, const QString& sql, qint64 fallback) {
  RecordSetPtr rs = db.SQLSelect(sql, false);
  if (!rs || rs->RecordCount() <= 0)
    return fallback;
  rs->MoveFirst();
  return rs->IdxField(1).IntegerValue();
}

QHash<QString, QString> sqliteColumnDefinitions(const QString& createText) {
  QHash<QString, QString> definitions;
  const qsizetype open = createText.indexOf(QLatin1Char('('));
  if (open < 0)
    return definitions;
  int depth = 0;
  qsizetype start = open + 1;
  for (qsizetype i = open; i < createText.size(); ++i) {
    const QChar c = createText.at(i);
    if (isQuote(c)) {
      const qsizetype close = createText.indexOf(closerOf(c), i + 1);
      if (close < 0)
        break;
      i = close;
      continue;
    }
    if (c == QLatin1Char('(')) {
      ++depth;
      continue;
    }
    const bool end = c == QLatin1Char(')') && --depth == 0;
    if (end || (c == QLatin1Char(',') && depth == 1)) {
      const QString item = createText.mid(start, i - start).trimmed();
      if (isTableConstraint(item))
        break;  // the column definitions come first
      const QString name = leadingName(item);
      if (!name.isEmpty() && !definitions.contains(name.toCaseFolded()))
        definitions.insert(name.toCaseFolded(), item);
      start = i + 1;
      if (end)
        break;
    }
  }
  return definitions;
}

bool hasAutoIncrement(const QString& columnDefinition) {
  // Skip the name and any quoted text so that a default such as
  // 'autoincrement' does not count.
  QString words;
  for (qsizetype i = 0; i < columnDefinition.size(); ++i) {
    const QChar c = columnDefinition.at(i);
    if (isQuote(c)) {
      const qsizetype close = columnDefinition.indexOf(closerOf(c), i + 1);
      if (close < 0)
        break;
      i = close;
      words += QLatin1Char(' ');
      continue;
    }
    words += c.isLetterOrNumber() || c == QLatin1Char('_') ? c.toUpper() : QLatin1Char(' ');
  }
  return words.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QLatin1String("AUTOINCREMENT"));
}

}  // namespace qrxschema
