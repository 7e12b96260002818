// The statement of a separated-text export: which columns, under which
// header names, from which joins, in which order. Plain functions of the
// schema model and of a record list's clauses, so that every export module
// that writes a table's records (the table export, the record file) builds
// its SELECT the same way, and tests read the statements without a file.
//
// The columns come as entries separated by ",": a bare column of the
// exported table ("Title"), a full reference ("artist.Name", or SQL-quoted
// names), "*" for every column of the exported table, or "table.*". Every
// entry is resolved through the schema model, so the select list and the
// header list hold exactly one entry per result column, and every name
// reaches SQL through SQLName() (the same text for a plain name; quoted for
// one with blanks, quotes or semicolons). An entry that names no field of
// the model refuses the export.
//
// Columns the current user may not read are left out here, where the
// export runs (the database's QRXFieldReader of records/Rights.h, the rule
// of the page's controls and of the record lists), and so are the
// password columns of the users and groups tables, which no export writes.
//
// Linked tables are joined from the exported table through many-to-one
// links, pass after pass (a table joined in one pass can lead to the next);
// a table no many-to-one link reaches is joined through a one-to-one link;
// a table neither reaches refuses the export, named in the refusal. From a
// record list, the list's own join clause comes first and its tables are
// not joined again (a table it joins under an alias is read through that
// alias); the list's where and sort clauses follow, so the statement gives
// every record the list holds, in its order.
//
// Trust: the list's clauses are the program's own SQL (see CCQRXList) and
// are appended as they stand; the entries are outside input (a chooser's
// result, a model file) and reach SQL only as names of the schema model.
#pragma once

#include "db/QRXDatabase.h"
#include "platform/Localization.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QRXTable;

namespace qrxexport {

class ExportTexts {
public:
  QRX_TEXT(QRXExportClass, kUnknownTable, "The table to export does not exist: ");
  QRX_TEXT(QRXExportClass, kUnknownColumn, "This column to export does not exist: ");
  QRX_TEXT(QRXExportClass, kNoReadableColumn, "There is no column you may export in the table ");
  QRX_TEXT(QRXExportClass, kUnjoinableTable, "This table cannot be joined to the exported table: ");
  QRX_TEXT(QRXExportClass, kNothingExported, "Nothing was exported.");
  QRX_TEXT(QRXExportClass, kExportFailed, "The records could not be exported to ");
};

// The field chooser's result turned into column entries, each name as SQL
// writes it on the engine (Title|[artist]Name -> Title,artist.Name; a
// column a"b -> "a""b"), so that the entries cut and resolve as chosen.
QString columnsFromChosenFields(const QString& chosen, int engine);

// The entries of a columns text, cut at the commas outside quoted names.
QStringList columnEntries(const QString& columns);

// The exported table of a table text ("album", "Playlist tPL", "Playlist
// as tPL", "\"Order Details\" od", or a model name holding blanks).
struct ExportTable {
  std::shared_ptr<QRXTable> table;
  QString qualifier;  // what its columns are qualified with: the alias, else the table's SQL name
  QString fromText;   // the FROM text: SQL name, and the alias when there is one
};
std::optional<ExportTable> resolveExportTable(const QRXDatabasePtr& database, const QString& tableText);

// The tables a join clause brings in, by lower-case model name, each with
// the qualifier its columns take there (its alias, else its name as written).
QHash<QString, QString> tablesOfJoinClause(const QString& joinClause);

// What a record list adds to the statement (CCQRXList's clauses).
struct ListClauses {
  QString join;   // SQLBuildJoinClause: a blank and the join clause, or ""
  QString where;  // SQLBuildWhereClause: a blank and the where clause, or ""
  QString sort;   // SQLBuildSortClause(false)
};

struct ExportStatement {
  QString sql;
  QStringList headers;  // one per result column: table.column
  QString refusal;      // the alert's message when the export is refused
  QString explanation;  // and its explanation

  bool ok() const { return refusal.isEmpty(); }
};

// The statement exporting the columns of the table text from the database,
// with a list's clauses when given; a refusal when an entry names no field,
// no column is left to export, or a linked table cannot be joined.
ExportStatement composeExportStatement(const QRXDatabasePtr& database, const QString& tableText, const QString& columns,
                                       const std::optional<ListClauses>& list = std::nullopt);

}  // namespace qrxexport
