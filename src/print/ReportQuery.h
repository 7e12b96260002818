// The statement an automatic report prints from: the row id and one column
// per report column, for a batch of the record list's working rows.
//
// A report column is keyed "[table]field". Keys come from the report grid
// and from drags, so they are resolved in the schema model before any SQL
// is written: a key the model lacks, or a field the current user may not
// read, is refused and never reaches the statement. Tables and fields are
// then written as the model writes them in SQL (plain names unchanged); a
// column of the start table is qualified by the list's alias (or by the
// table as the list writes it when it has none).
//
// The result's columns are read by position: column 1 is the row id and
// column k + 1 report column k, so two report fields of the same name in
// two tables keep their own values.
//
// Every value comes back as a plain text the report can read without the
// server's locale: a PostgreSQL money column is selected cast to numeric
// ("1234.50"), where its own text follows the server's lc_monetary
// ("$1,234.50", "1.234,50 €"). The report shows an amount as the lists do
// and sums it exactly from that plain form.
//
// The start table and the join clause are the list's own configuration
// (trusted program text) and are written as given.
#pragma once

#include "db/RecordNames.h"

#include <QString>
#include <QStringList>
#include <vector>

class QRXDatabase;

namespace qrxprint {

// Ids written into one statement at most: a list of ten million rows
// prints through statements of this many ids.
inline constexpr int kReportIdsPerStatement = 1000;

struct ReportColumns {
  QStringList sql;  // one qualified column per key, in key order
  // Whether each column holds amounts (QRXDatabaseModule::QRXHoldsAmounts),
  // which every window shows in the user's locale (QRXAmountText).
  std::vector<bool> amounts;
  QString refusedKey;  // the first key refused, empty when all resolved
  bool ok() const { return refusedKey.isNull(); }
};

// The key's table and field: "[album]Title" gives album and Title; a key
// without brackets is a field of the start table.
struct ColumnKeyParts {
  QString table;
  QString field;
};
ColumnKeyParts splitColumnKey(const QString& key, const QString& realStartTable);

// Resolves every key in the model of the report's database. startTable is
// the list's table text (table, or table and alias). A field the user may
// not read (QRXFieldReader of that database) is refused; a refusal leaves
// sql and amounts empty.
ReportColumns resolveReportColumns(QRXDatabase& model, const QString& startTable, const QStringList& keys);

// What qualifies the start table's key in the select list and the where
// clause: nothing without a join clause, the alias (or the table) with
// one, so that a joined column of the same name cannot make it ambiguous.
QString reportKeyQualifier(const QString& startTable, const QString& joinClause);

// "select <id> as rowid,<columns> from <startTable>[ <join>] where <the
// records of the ids>[<sort>]", the records named as their table names
// them (db/RecordNames.h); sort is the list's own sort clause (" order by
// …", the program's configuration and the user's sort as the list writes
// it).
QString reportQueryText(const QString& startTable, const RecordNames& names, const QStringList& columns,
                        const QString& joinClause, const std::vector<qint64>& ids, const QString& sort = QString());
// The same with the records given by a sub-select of their keys of the
// program's own (a list's key sub-select), so that a whole filter is
// printed by one statement whose ids never leave the database.
QString reportQueryText(const QString& startTable, const RecordNames& names, const QStringList& columns,
                        const QString& joinClause, const QString& idsSubSelect, const QString& sort = QString());

}  // namespace qrxprint
