// The advanced rows as one condition (see SearchComposition.h): the
// joiners, the reference of a field cell, the prefix of each kind of field
// and the template of each test caption.
#include "search/SearchComposition.h"

#include "db/QRXTable.h"
#include "grid/CommonListBox.h"
#include "list/ListQueries.h"
#include "platform/Services.h"
#include "records/SQLText.h"
#include "records/ValueFormats.h"
#include "search/QRXFindWindow.h"
#include "search/QRXSortWindow.h"

#include <algorithm>
#include <map>
#include <set>

namespace qrxsearch {
namespace {

const QString kValue = QStringLiteral("§§");

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString joiner(const QString& connector) {
  if (sameText(connector, QRXFindWindow::kOu())) return QStringLiteral(" OR ");
  if (sameText(connector, QRXFindWindow::kSauf())) return QStringLiteral(" AND NOT ");
  return QStringLiteral(" AND ");
}

enum class Kind { Text, Number, Date, Time, Boolean };

std::optional<Kind> kindOf(const QRXField& field) {
  if (field.IsaString()) return Kind::Text;
  if (field.IsaNumber()) return Kind::Number;
  if (field.IsaDate()) return Kind::Date;
  if (field.IsaTime()) return Kind::Time;
  if (field.IsaBoolean()) return Kind::Boolean;
  return std::nullopt;
}

// How a test treats its value: compared as the field's kind, matched as
// text inside a LIKE pattern, or not used.
enum class Use { Compared, Pattern, None };

struct Test {
  QString (*caption)();
  const char* text;  // the text and number template
  const char* date;  // the date template
  Use use;
};

// In the order the captions are compared.
const Test kTests[] = {
    {QRXFindWindow::kEstEgalA, "= '§§'", "= DATE('§§')", Use::Compared},
    {QRXFindWindow::kEstDifférentDe, "<> '§§'", "<> DATE('§§')", Use::Compared},
    {QRXFindWindow::kContient, " LIKE '%§§%'", " LIKE '%§§%'", Use::Pattern},
    {QRXFindWindow::kNeContientPas, " NOT LIKE '%§§%'", " NOT LIKE '%§§%'", Use::Pattern},
    {QRXFindWindow::kEstInférieurÀ, "<= '§§'", "<= DATE('§§')", Use::Compared},
    {QRXFindWindow::kEstSupérieurÀ, ">= '§§'", ">= DATE('§§')", Use::Compared},
    {QRXFindWindow::kCommencePar, " LIKE '§§%'", " LIKE '§§%'", Use::Pattern},
    {QRXFindWindow::kFinitPar, " LIKE '%§§'", " LIKE '%§§'", Use::Pattern},
    {QRXFindWindow::kEstVide, " ISNULL", " ISNULL", Use::None},
    {QRXFindWindow::kEstNonVide, " IS NOT NULL", " IS NOT NULL", Use::None},
};

const Test* testOf(const QString& caption) {
  for (const Test& test : kTests)
    if (sameText(caption, test.caption())) return &test;
  return nullptr;
}

// The boolean kind has its own four tests, without a value.
QString booleanTemplate(const QString& caption, QRXDatabase& database) {
  if (sameText(caption, QRXFindWindow::kEstVrai()))
    return QStringLiteral("= ") + database.ValueTrueForCurrentDatabase();
  if (sameText(caption, QRXFindWindow::kEstFaux()))
    return QStringLiteral("= ") + database.ValueFalseForCurrentDatabase();
  if (sameText(caption, QRXFindWindow::kEstVide())) return QStringLiteral(" ISNULL");
  if (sameText(caption, QRXFindWindow::kEstNonVide())) return QStringLiteral(" IS NOT NULL");
  return QString();
}

// How a text pattern ignores letter case on SQLite, whose LIKE matches
// ASCII letters of either case by itself and whose UPPER() changes no other
// letter: an ASCII pattern takes the column as it is (upper-casing every
// row would find the same rows, slower); a pattern with any other letter
// ("é") compares both sides folded as the program folds them (qrx_lower).
enum class SQLitePattern { None, Plain, Folded };

SQLitePattern sqlitePattern(Kind kind, Use use, int engine, const QString& typed) {
  if (kind != Kind::Text || use != Use::Pattern || engine != QRXDatabaseModule::dbSQLite) return SQLitePattern::None;
  const bool ascii = std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() < 0x80; });
  return ascii ? SQLitePattern::Plain : SQLitePattern::Folded;
}

// The column side of a row's condition. PostgreSQL has no LIKE on numbers,
// times or dates, so a pattern test compares their text; a date's text is its
// DATE() form on both engines (YYYY-MM-DD). A text is compared upper-cased
// with the upper-cased value, a pattern on SQLite as sqlitePattern says.
QString prefix(Kind kind, Use use, const QString& ref, bool postgres, SQLitePattern pattern = SQLitePattern::None) {
  const bool asText = use == Use::Pattern && postgres;
  switch (kind) {
    case Kind::Text:
      if (pattern == SQLitePattern::Plain) return u'(' + ref + u' ';
      if (pattern == SQLitePattern::Folded)
        return u'(' + QRXDatabaseModule::SQLFoldFunction(QRXDatabaseModule::dbSQLite) + u'(' + ref +
               QStringLiteral(") ");
      return QStringLiteral("(UPPER(") + ref + QStringLiteral(") ");
    case Kind::Number:
    case Kind::Time: return asText ? QStringLiteral("(CAST(") + ref + QStringLiteral(" AS TEXT) ") : u'(' + ref + u' ';
    case Kind::Date:
      return asText ? QStringLiteral("(CAST(DATE(") + ref + QStringLiteral(") AS TEXT) ")
                    : QStringLiteral("(DATE(") + ref + QStringLiteral(") ");
    case Kind::Boolean: break;
  }
  return u'(' + ref + u' ';
}

// A time stamp compared with the moment typed, or a time with the time of
// day typed (a plain literal in the column's form). The servers read the
// literal as the column's type; SQLite, which holds the column's text,
// compares both as Julian days, so that a moment written
// "2024-05-01T08:00" is the one typed as "2024-05-01 08:00:00", and "8:00"
// the time "08:00:00".
QString momentCondition(const Test& test, const QString& ref, const QString& literal, int engine) {
  QString end = QString::fromUtf8(test.text);
  if (engine != QRXDatabaseModule::dbSQLite) return u'(' + ref + u' ' + end.replace(kValue, literal) + u')';
  end.replace(QStringLiteral("'§§'"), QStringLiteral("julianday('") + literal + QStringLiteral("')"));
  return QStringLiteral("(julianday(") + ref + QStringLiteral(") ") + end + u')';
}

}  // namespace

namespace {

// How the list's query names a field: its own table by the list's alias.
QString referenceTo(const std::shared_ptr<QRXField>& field, const SearchList& list) {
  const std::shared_ptr<QRXTable> table = field ? field->mParent.lock() : nullptr;
  if (!table) return QString();
  const bool ownTable = sameText(table->TableName, list.modelTable) && !list.alias.isEmpty();
  return (ownTable ? list.alias : table->SQLName()) + u'.' + field->SQLName();
}

// One link of a path: a column of the nearer table and the key of the
// farther table it points at.
struct LinkStep {
  std::shared_ptr<QRXField> from;
  std::shared_ptr<QRXField> to;
};

// The many-to-one links from one table to another, breadth first in field
// order, so the path has the fewest links; empty when none leads there.
std::vector<LinkStep> linkPath(QRXDatabase& database, const QString& start, const QString& goal) {
  std::map<QString, LinkStep> reachedBy;  // table (lower case) -> the link that reached it
  std::vector<QString> queue{start.toLower()};
  std::set<QString> seen{start.toLower()};
  for (size_t next = 0; next < queue.size() && !seen.contains(goal.toLower()); ++next) {
    const std::shared_ptr<QRXTable> table = database.GetTable(queue[next]);
    if (table == nullptr) continue;
    for (const std::shared_ptr<QRXField>& field : table->Fields) {
      if (field == nullptr || !field->HasNVersUnLinks()) continue;
      for (const std::shared_ptr<QRXField>& key : field->GetNVersUnDestinationFields()) {
        const QString reached = key ? key->TableName().toLower() : QString();
        if (reached.isEmpty() || !seen.insert(reached).second) continue;
        reachedBy[reached] = {field, key};
        queue.push_back(reached);
      }
    }
  }
  std::vector<LinkStep> path;
  for (QString at = goal.toLower(); reachedBy.contains(at); at = path.back().from->TableName().toLower())
    path.push_back(reachedBy[at]);
  std::reverse(path.begin(), path.end());
  return path;
}

// The list's query names the table: its own, or one its join brings in
// under its own name.
bool queryNames(const QRXTable& table, const SearchList& list) {
  if (sameText(table.TableName, list.modelTable)) return true;
  for (const QString& joined : ListQueries::tablesJoinedByName(list.joinClause))
    if (sameText(table.TableName, joined)) return true;
  return false;
}

// The row holds for a record without a linked record, whose fields a LEFT
// JOIN gives as NULL: "is Empty" is the one test NULL passes.
bool holdsWithoutLinkedRecord(const SearchRow& row) { return sameText(row.test, QRXFindWindow::kEstVide()); }

// A field row's condition as the list's query can hold it: on a table the
// query names, as it is; on another, inside sub-selects along the links.
// A row that holds without a linked record also finds the records whose
// link is empty (NULL, or naming no record), as the list's LEFT JOIN
// would show them: an anti-join by the key, which every engine answers
// through the key's index.
QString reachableCondition(const SearchRow& row, const SearchList& list,
                           std::optional<TypedValues::Refusal>* unreadable) {
  const std::shared_ptr<QRXField> field = list.database ? list.database->GetField(row.field.trimmed()) : nullptr;
  const std::shared_ptr<QRXTable> table = field ? field->mParent.lock() : nullptr;
  if (table == nullptr || queryNames(*table, list)) return fieldCondition(row, list, unreadable);
  const std::vector<LinkStep> path = linkPath(*list.database, list.modelTable, table->TableName);
  if (path.empty()) return fieldCondition(row, list, unreadable);
  // Within the innermost sub-select the field's table is named by itself.
  QString condition = fieldCondition(row, {table->TableName, QString(), list.database, QString()}, unreadable);
  if (condition.isEmpty()) return condition;
  const bool orEmptyLink = holdsWithoutLinkedRecord(row);
  for (size_t i = path.size(); i-- > 0;) {
    const std::shared_ptr<QRXTable> farther = path[i].to->mParent.lock();
    if (farther == nullptr) return QString();
    const QString column = referenceTo(path[i].from, i == 0 ? list : SearchList{});
    const QString key = path[i].to->SQLName();
    condition = u'(' + column + QStringLiteral(" IN (SELECT ") + farther->SQLName() + u'.' + key +
                QStringLiteral(" FROM ") + farther->SQLName() + QStringLiteral(" WHERE ") + condition + u')';
    // The alias keeps the linked table apart from the nearer one when a
    // table links to itself.
    if (orEmptyLink)
      condition += QStringLiteral(" OR NOT EXISTS (SELECT 1 FROM ") + farther->SQLName() +
                   QStringLiteral(" qrx_linked WHERE qrx_linked.") + key + QStringLiteral(" = ") + column + u')';
    condition += u')';
  }
  return condition;
}

}  // namespace

QString columnReference(const QString& fieldCell, const SearchList& list) {
  if (!list.database) return QString();
  return referenceTo(list.database->GetField(fieldCell.trimmed()), list);
}

QString fieldCondition(const SearchRow& row, const SearchList& list, std::optional<TypedValues::Refusal>* unreadable) {
  const QString reference = columnReference(row.field, list);
  if (reference.isEmpty()) return QString();
  const QRXField& field = *list.database->GetField(row.field.trimmed());
  const std::optional<Kind> kind = kindOf(field);
  if (!kind) return QString();
  // A text is compared through the text functions, which a PostgreSQL type
  // other than a character type takes only as its text.
  const QString ref = *kind == Kind::Text ? QRXDatabaseModule::SQLTextOfColumn(field, reference) : reference;
  const bool postgres = list.database->isPostgreSql();
  const int engine = list.database->Engine();
  if (*kind == Kind::Boolean) {
    const QString end = booleanTemplate(row.test, *list.database);
    return end.isEmpty() ? QString() : prefix(*kind, Use::None, ref, postgres) + end + u')';
  }
  const Test* test = testOf(row.test);
  if (test == nullptr) return QString();
  QString value;
  bool moment = false;
  const SQLitePattern pattern = sqlitePattern(*kind, test->use, engine, row.value);
  const QString typed = *kind != Kind::Text                ? row.value
                        : pattern == SQLitePattern::Folded ? row.value.toLower()
                                                           : row.value.toUpper();
  if (test->use == Use::Pattern) {
    // The typed "%" and "_" keep their pattern meaning; a backslash is a
    // backslash on every engine.
    value = QRXDatabaseModule::SQLFriendlyLikeString(typed, QRXDatabaseModule::LikeWildcards::Kept, engine);
  } else if (*kind == Kind::Text) {
    value = QRXDatabaseModule::SQLFriendlyString(typed, engine);
  } else if (test->use == Use::Compared) {
    // A number, an amount or a date is read as the user typed it for the
    // field, in the user's locale, as a page reads it: "-1,000.00" is the
    // number the list shows. A date is compared as its day (DATE() of the
    // column), a time stamp too unless a time of day is typed: then the
    // moment typed is read for the column as the page reads it (an offset
    // typed for a column without a zone is the same moment on the user's
    // clock) and compared with the moment stored, as a time of day is. A
    // search rounds nothing: 0.125 is looked for as it is.
    TypedValues::Column column = QRXDatabaseModule::QRXTypedColumn(field);
    moment = *kind == Kind::Time || (*kind == Kind::Date && field.IsaTimeStamp() && row.value.contains(u':'));
    if (*kind == Kind::Date && !moment) column.kind = TypedValues::Kind::Date;
    column.scale = -1;
    column.precision = 0;
    const QLocale locale = platform::desktop().locale();
    const TypedValues::Reading read = TypedValues::read(row.value, column, locale);
    if (!read.isValue()) {
      if (unreadable) {
        // Nothing typed is no value to compare with either: refused as a
        // lone sign would be, the text shown as it is.
        *unreadable = read.isRefused() ? read.refusal : TypedValues::read(QStringLiteral("-"), column, locale).refusal;
        // Named as the row names it.
        (*unreadable)->field = row.field.trimmed();
        (*unreadable)->text = row.value;
      }
      return QString();
    }
    value = QRXDatabaseModule::SQLFriendlyString(
        moment && read.moment ? QRXDatabaseModule::QRXColumnDateText(field, *read.moment) : read.value, engine);
  }
  if (moment) return momentCondition(*test, ref, value, engine);
  QString condition = prefix(*kind, test->use, ref, postgres, pattern) +
                      QString::fromUtf8(*kind == Kind::Date ? test->date : test->text) + u')';
  return condition.replace(kValue, value);
}

ComposedSearch composeSearch(const std::vector<SearchRow>& rows, const SearchList& list) {
  ComposedSearch composed;
  for (size_t i = 0; i < rows.size(); ++i) {
    const SearchRow& row = rows[i];
    QString condition;
    if (row.tagExtension) {
      const QString sql = row.tagExtension->GetSearchSQLString(row.value);
      if (!sql.isEmpty()) condition = u'(' + sql + u')';
    } else if (row.tagField) {
      std::optional<TypedValues::Refusal> unreadable;
      condition = reachableCondition(row, list, &unreadable);
      if (unreadable && composed.ok()) {
        composed.unreadableRow = static_cast<qint64>(i);
        composed.unreadable = *unreadable;
      }
    }
    if (condition.isEmpty()) continue;
    if (!composed.condition.isEmpty()) composed.condition += joiner(row.connector);
    composed.condition += condition;
  }
  return composed;
}

QString ComposeSQLSort(const std::vector<SortRow>& rows, const SearchList& list) {
  QStringList items;
  for (const SortRow& row : rows) {
    if (!list.database) return QString();
    const QString cell = row.field.trimmed();
    const std::shared_ptr<QRXField> field = list.database->GetField(QRXDatabaseModule::ExtractTable(cell),
                                                                    QRXDatabaseModule::ExtractField(cell));
    // A table the list's query does not name cannot order it (a .sort file
    // made for another list, or written by hand).
    const std::shared_ptr<QRXTable> table = field ? field->mParent.lock() : nullptr;
    if (table == nullptr || !queryNames(*table, list)) continue;
    QString item = referenceTo(field, list);
    if (item.isEmpty()) continue;
    // A text of a type without an order of its own (a PostgreSQL json or
    // xml) is ordered by its text, as a heading click orders it.
    if (field->IsaString()) item = QRXDatabaseModule::SQLTextOfColumn(*field, item);
    if (sameText(row.direction, QRXSortWindow::kSortAscending()))
      item += QStringLiteral(" asc");
    else if (sameText(row.direction, QRXSortWindow::kSortDescending()))
      item += QStringLiteral(" desc");
    items << item;
  }
  return items.join(u',');
}

QVariant rowTag(const std::shared_ptr<QRXField>& field) { return QVariant::fromValue(field); }
QVariant rowTag(const QRXSearchExtensionPtr& extension) { return QVariant::fromValue(extension); }

SearchRow searchRow(const CommonListBox& grid, qint64 row) {
  SearchRow r{grid.Cell(row, 0), grid.Cell(row, 1), grid.Cell(row, 2), grid.Cell(row, 3), nullptr, nullptr};
  const QVariant tag = grid.RowTag(row);
  if (tag.metaType() == QMetaType::fromType<std::shared_ptr<QRXField>>())
    r.tagField = tag.value<std::shared_ptr<QRXField>>();
  else if (tag.metaType() == QMetaType::fromType<QRXSearchExtensionPtr>())
    r.tagExtension = tag.value<QRXSearchExtensionPtr>();
  return r;
}

std::vector<SearchRow> searchRows(const CommonListBox& grid) {
  std::vector<SearchRow> rows;
  for (qint64 r = 0; r < grid.RowCount(); ++r) rows.push_back(searchRow(grid, r));
  return rows;
}

}  // namespace qrxsearch
