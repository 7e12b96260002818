// The manual order of an included list's rows: the system column
// __list_order, counted from 1 in the order shown. Reordering rows by hand
// and adding a record after the current row both rewrite it for every row
// of the list, as one text of UPDATE statements by key, one a line, sent
// in one call inside one transaction of the connection: a failure leaves
// the old order whole.
//
// The table text is the list's configuration (mTableName, as configured,
// alias included); each row is found by the naming of its table's records
// (db/RecordNames.h); the numbers are written as plain decimal integers.
#pragma once

#include "db/RecordNames.h"

#include <QString>
#include <vector>

class QRXDatabase;

namespace ListOrder {

// The lines that number ids 1, 2, … in the order given, each
// "UPDATE <table> SET __list_order=<n> WHERE <the record's condition>;"
// ended by LF.
// With gapAfter the position (from 0) of one of the ids, the number after
// that id's is left out and answered as gapOrder, for a record that goes
// there; a gapAfter outside the ids leaves no gap (gapOrder 0).
struct Renumbering {
  QString lines;
  qint64 gapOrder = 0;
};
Renumbering renumberingLines(const QString& table, const RecordNames& names, const std::vector<qint64>& ids,
                             qint64 gapAfter = -1);

// The list's ids in the order a reorder leaves them. shown: every id of
// the list in the order shown; moved: the dragged ids, in the order they
// land in (the selection's); pageStart: the position of the grid's first
// row in the list; newPosition: the grid row the first moved row lands on
// once the rows left behind have closed up, as the grid counts it. The
// rows that stay above the moved ones are those left above the page plus
// the first newPosition rows left on it, and keep the order shown.
std::vector<qint64> reorderedIds(const std::vector<qint64>& shown, const std::vector<qint64>& moved, qint64 pageStart,
                                 qint64 newPosition);

// Sends the lines in one call inside a transaction of the database's
// connection. A failure shows the database error, rolls back (the old
// order stays) and answers false. Lines that hold nothing do nothing.
// The lines renumber the rows of table (the model's name), which a write
// announces.
bool runRenumbering(QRXDatabase& database, const QString& table, const QString& lines);

}  // namespace ListOrder
