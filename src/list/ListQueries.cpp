// The SQL pieces of a record list (see ListQueries.h).
#include "list/ListQueries.h"

#include "list/ListNaming.h"
#include "platform/Regex.h"
#include "records/SQLText.h"
#include "util/Numbers.h"

#include <optional>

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

// The template filled with the search text, and the key test for a search
// text that is a whole number. An empty template gives the key test alone.
QString filledTemplate(const QString& base, const Filter& filter) {
  QString r = base;
  r.replace(kText, filter.whereParameters, Qt::CaseInsensitive);
  const std::optional<qint64> key = wholeNumber(filter.whereParameters);
  if (!key || filter.primaryKey.isEmpty()) return r;
  const QString test = ListNaming::aliasTableName(filter.tableText) + QLatin1Char('.') + filter.primaryKey +
                       QLatin1Char('=') + QString::number(*key);
  return r.isEmpty() ? test : r + QStringLiteral(" or ") + test;
}

// "§i§" and "§d§" take the search text only when it is written exactly as
// the number it reads as.
void fillNumbers(QString& r, const Filter& filter) {
  const QString& W = filter.whereClause;
  const QString& P = filter.whereParameters;
  if (holds(W, kInteger)) {
    const QString text = QString::number(Utilitaires::ToInteger(P));
    r.replace(kInteger, text == P ? text : kNotANumber, Qt::CaseInsensitive);
  }
  if (holds(W, kNumber)) {
    const QString text = Utilitaires::numberText(Utilitaires::ToDouble(P));
    r.replace(kNumber, text == P ? text : kNotANumber, Qt::CaseInsensitive);
  }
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
    const QString t = !c.isEmpty() ? c : (holds(W, kText) ? QString() : W);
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
  if (holds(W, kText)) return R.isEmpty() ? QString() : QStringLiteral(" where ") + R;
  return R.isEmpty() ? alone(W) : withRowIDs(W);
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
  const QString c = composedCondition(filter, hooks);
  // The find dialog's own condition is complete: nothing is filled in.
  if (filter.whereClauseIsComposed) return c.isEmpty() ? filter.whereClause : c;
  if (filter.whereParameters.isEmpty() && c.isEmpty()) return QString();
  QString r = (c.isEmpty() || holds(c, kText)) ? filledTemplate(c.isEmpty() ? filter.whereClause : c, filter) : c;
  fillNumbers(r, filter);
  if (holds(filter.whereClause, kDate) && hooks.notYet) hooks.notYet(QStringLiteral("Date search in mWhereClause"));
  return r;
}

QString whereClause(Filter& filter, const Hooks& hooks, bool andTermFollows) {
  QString w;
  if (ListNaming::isIncluded({filter.tableText, filter.fatherField, filter.sonField, QString()}))
    w = includedWhere(filter, hooks);
  else if (filter.canFind)
    w = searchingWhere(filter, hooks, andTermFollows);
  if (filter.permanentWhereClause.isEmpty()) return w;
  const QString p = permanentCondition(filter, hooks);
  if (!w.isEmpty()) return w + QStringLiteral(" and (") + p + QLatin1Char(')');
  return QStringLiteral(" where ") + (andTermFollows ? QLatin1Char('(') + p + QLatin1Char(')') : p);
}

QString sortClause(const Sort& sort, bool useRealTableName) {
  const QString alias = ListNaming::aliasTableName(sort.tableText);
  const QString real = ListNaming::realTableName(sort.tableText);
  // Without a key there is no tie-break: "T." alone would be no column.
  const QString key = sort.primaryKey.isEmpty()
                          ? QString()
                          : (useRealTableName ? real : alias) + QLatin1Char('.') + sort.primaryKey;
  const QString order = QStringLiteral(" order by ");
  const QString manual = QStringLiteral("__list_order asc");
  if (sort.sortClause.isEmpty()) {
    if (sort.hasListOrders)
      return order + manual + (key.isEmpty() ? QString() : QLatin1Char(',') + key + QStringLiteral(" asc"));
    return key.isEmpty() ? QString() : order + key;
  }
  QString items = sort.sortClause;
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

QString columnFieldsWithPipes(const QString& columnFields) {
  static const platform::Regex separators(QStringLiteral("(?mi-Us),(?![^\\(\\)]*\\))"));
  return separators.replaceAll(columnFields, QStringLiteral("|"));
}

}  // namespace ListQueries
