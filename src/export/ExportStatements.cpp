// The SELECT of a separated-text export, built from the schema model and a
// record list's clauses (see ExportStatements.h for the rules).
#include "export/ExportStatements.h"

#include "db/QRXField.h"
#include "db/QRXLink.h"
#include "db/QRXTable.h"
#include "db/structure/SchemaSupport.h"
#include "fields/TextFieldRules.h"
#include "list/ListNaming.h"
#include "list/ListQueries.h"
#include "records/Rights.h"

#include <algorithm>
#include <vector>

using qrxschema::sameName;

namespace qrxexport {

namespace {

bool isQuote(QChar c) { return c == u'"' || c == u'`'; }

// The text cut at each separator that stands outside a quoted name; a
// separator of QChar() cuts at any run of white space and drops empty parts.
QStringList splitOutsideQuotes(const QString& text, QChar separator) {
  QStringList parts;
  QString part;
  QChar quote;
  const bool atBlanks = separator.isNull();
  for (QChar c : text) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (isQuote(c)) {
      quote = c;
    } else if (atBlanks ? c.isSpace() : c == separator) {
      if (!atBlanks || !part.isEmpty()) parts << part;
      part.clear();
      continue;
    }
    part += c;
  }
  if (!atBlanks || !part.isEmpty()) parts << part;
  return parts;
}

// A column of the statement: the field and the qualifier its table takes.
struct Column {
  std::shared_ptr<QRXField> field;
  std::shared_ptr<QRXTable> table;
};

// A table of the statement and the qualifier its columns take.
struct Joined {
  std::shared_ptr<QRXTable> table;
  QString qualifier;
};

// The columns of the entries, in order; the refusal names an entry that is
// no field of the model.
struct Resolution {
  std::vector<Column> columns;
  QString unknownEntry;
};

Resolution resolveEntries(QRXDatabase& database, const ExportTable& exported, const QStringList& entries) {
  Resolution result;
  auto addAll = [&](const std::shared_ptr<QRXTable>& table) {
    for (const auto& field : table->Fields)
      if (field) result.columns.push_back({field, table});
  };
  for (const QString& raw : entries) {
    const QString entry = raw.trimmed();
    const QString tablePart = ListNaming::tablePart(entry);
    std::shared_ptr<QRXTable> table = exported.table;
    QString fieldName = ListNaming::modelName(entry);
    if (!tablePart.isEmpty()) {
      const QString tableName = ListNaming::modelName(tablePart);
      // A field of the exported table named through the table or its alias
      // (a self-linked field the chooser offers) is the table's own column.
      if (!sameName(tableName, exported.table->TableName) && !sameName(tablePart, exported.qualifier))
        table = database.GetTable(tableName);
      fieldName = ListNaming::modelName(ListNaming::fieldPart(entry));
    }
    if (table != nullptr && fieldName == QLatin1String("*")) {
      addAll(table);
      continue;
    }
    std::shared_ptr<QRXField> field = table != nullptr ? table->GetField(fieldName) : nullptr;
    if (field == nullptr) {
      result.unknownEntry = entry;
      return result;
    }
    result.columns.push_back({field, table});
  }
  return result;
}

// The columns the current user may export: readable, and no password.
std::vector<Column> exportableColumns(QRXDatabase& database, const std::vector<Column>& columns) {
  const QRXDatabaseModule::QRXFieldReader reader(database);
  std::vector<Column> kept;
  for (const Column& column : columns) {
    const QString& table = column.table->TableName;
    const QString& field = column.field->ColumnName;
    if (TextFieldRules::isPasswordColumn(table, field)) continue;
    if (!reader.canRead(table, field)) continue;
    kept.push_back(column);
  }
  return kept;
}

// "LEFT JOIN <to> ON <from>.<field>=<to>.<field>" through the first link of
// that kind from the joined table to the pending one; "" when none.
QString linkJoin(const Joined& from, const std::shared_ptr<QRXTable>& to, QRXLinkTypes kind) {
  for (const auto& link : from.table->Links) {
    if (link == nullptr || link->mLinkType != kind) continue;
    if (!sameName(link->mSourceTableName, from.table->TableName) ||
        !sameName(link->mDestinationTableName, to->TableName))
      continue;
    const auto source = link->mSourceField.lock();
    const auto destination = link->mDestinationField.lock();
    if (source == nullptr || destination == nullptr) continue;
    return QStringLiteral("LEFT JOIN ") + to->SQLName() + QStringLiteral(" ON ") + from.qualifier + QLatin1Char('.') +
           source->SQLName() + QLatin1Char('=') + to->SQLName() + QLatin1Char('.') + destination->SQLName();
  }
  return QString();
}

// Joins every pending table to the joined ones, appending the clauses;
// answers the first table that cannot be joined, or none.
std::shared_ptr<QRXTable> joinPending(std::vector<Joined>& joined, std::vector<std::shared_ptr<QRXTable>> pending,
                                      QStringList& clauses) {
  // One pass joins what many-to-one links reach from the tables joined so
  // far; a pass that joins nothing tries one-to-one links once, and a pass
  // that still joins nothing ends the search.
  auto pass = [&](QRXLinkTypes kind) {
    bool progress = false;
    for (auto it = pending.begin(); it != pending.end();) {
      QString clause;
      for (size_t j = 0; j < joined.size() && clause.isEmpty(); ++j) clause = linkJoin(joined[j], *it, kind);
      if (clause.isEmpty()) {
        ++it;
        continue;
      }
      clauses << clause;
      joined.push_back({*it, (*it)->SQLName()});
      it = pending.erase(it);
      progress = true;
    }
    return progress;
  };
  while (!pending.empty()) {
    if (!pass(NVersUn) && !pass(UnVersUn)) return pending.front();
  }
  return nullptr;
}

const Joined* joinedTable(const std::vector<Joined>& joined, const std::shared_ptr<QRXTable>& table) {
  for (const Joined& j : joined)
    if (j.table == table) return &j;
  return nullptr;
}

ExportStatement refused(const QString& message, const QString& explanation) {
  ExportStatement statement;
  statement.refusal = message;
  statement.explanation = explanation;
  return statement;
}

}  // namespace

QString columnsFromChosenFields(const QString& chosen, int engine) {
  QStringList entries;
  for (const QString& item : chosen.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
    // "[table]field" for a linked table's field, "field" for the table's own.
    const qsizetype close = item.startsWith(QLatin1Char('[')) ? item.indexOf(QLatin1Char(']')) : -1;
    const QString field = qrxschema::quoteIdentifier(engine, close > 0 ? item.mid(close + 1) : item);
    entries << (close > 0 ? qrxschema::quoteIdentifier(engine, item.mid(1, close - 1)) + QLatin1Char('.') + field
                          : field);
  }
  return entries.join(QLatin1Char(','));
}

QStringList columnEntries(const QString& columns) {
  QStringList entries;
  for (const QString& entry : splitOutsideQuotes(columns, QLatin1Char(',')))
    if (!entry.trimmed().isEmpty()) entries << entry.trimmed();
  return entries;
}

std::optional<ExportTable> resolveExportTable(const QRXDatabasePtr& database, const QString& tableText) {
  const QString text = tableText.trimmed();
  if (database == nullptr || text.isEmpty()) return std::nullopt;
  ExportTable exported;
  // The table text of a list is the program's SQL and is kept as written,
  // so that the list's clauses find their table and alias in the FROM.
  const QString first = ListNaming::word(text, 1);
  exported.table = database->GetTable(ListNaming::modelName(first));
  if (exported.table != nullptr) {
    const QString alias = ListNaming::aliasTableName(text);  // the first word when there is none
    exported.qualifier = alias.isEmpty() ? first : alias;
    exported.fromText = exported.qualifier == first ? first : first + QLatin1Char(' ') + alias;
    return exported;
  }
  // A model name holding blanks, as the model spells it (the all-tables
  // export names its tables so): written as SQL must write it.
  exported.table = database->GetTable(text);
  if (exported.table == nullptr) return std::nullopt;
  exported.qualifier = exported.fromText = exported.table->SQLName();
  return exported;
}

QHash<QString, QString> tablesOfJoinClause(const QString& joinClause) {
  QHash<QString, QString> tables;
  for (const ListQueries::Join& join : ListQueries::joins(joinClause).joins)
    if (!join.table.isEmpty()) tables.insert(join.table.toLower(), join.qualifier);
  return tables;
}

ExportStatement composeExportStatement(const QRXDatabasePtr& database, const QString& tableText, const QString& columns,
                                       const std::optional<ListClauses>& list) {
  const std::optional<ExportTable> exported = resolveExportTable(database, tableText);
  if (!exported) return refused(ExportTexts::kUnknownTable() + tableText.trimmed(), ExportTexts::kNothingExported());

  const Resolution resolution = resolveEntries(*database, *exported, columnEntries(columns));
  if (!resolution.unknownEntry.isEmpty())
    return refused(ExportTexts::kUnknownColumn() + resolution.unknownEntry, ExportTexts::kNothingExported());
  const std::vector<Column> kept = exportableColumns(*database, resolution.columns);
  if (kept.empty())
    return refused(ExportTexts::kNoReadableColumn() + exported->table->TableName, ExportTexts::kNothingExported());

  // The tables to join: those of the columns, first seen first; a list's
  // join clause brings some in already, under the qualifier it gives them.
  std::vector<Joined> joined = {{exported->table, exported->qualifier}};
  const QHash<QString, QString> listTables = list ? tablesOfJoinClause(list->join) : QHash<QString, QString>();
  std::vector<std::shared_ptr<QRXTable>> pending;
  for (const Column& column : kept) {
    if (joinedTable(joined, column.table) != nullptr) continue;
    if (std::find(pending.begin(), pending.end(), column.table) != pending.end()) continue;
    const QString key = column.table->TableName.toLower();
    if (listTables.contains(key))
      joined.push_back({column.table, listTables.value(key)});
    else
      pending.push_back(column.table);
  }
  QStringList joins;
  if (const auto unjoinable = joinPending(joined, pending, joins))
    return refused(ExportTexts::kUnjoinableTable() + unjoinable->TableName, ExportTexts::kNothingExported());

  ExportStatement statement;
  QStringList selects;
  for (const Column& column : kept) {
    selects << joinedTable(joined, column.table)->qualifier + QLatin1Char('.') + column.field->SQLName();
    statement.headers << column.table->TableName + QLatin1Char('.') + column.field->ColumnName;
  }
  statement.sql = QStringLiteral("select ") + selects.join(QLatin1Char(',')) + QStringLiteral(" from ") +
                  exported->fromText;
  if (list) {
    statement.sql += list->join;
    if (!joins.isEmpty()) statement.sql += QLatin1Char(' ') + joins.join(QLatin1Char(' '));
    statement.sql += list->where + list->sort;
  } else {
    statement.sql += QLatin1Char(' ') + joins.join(QLatin1Char(' '));
  }
  return statement;
}

}  // namespace qrxexport
