// What the application does with the foreign-key texts of a loaded schema
// model: one N-1 link per clause, from the column to the referenced column,
// with the clause's update and delete actions and the constraint name of
// the same position. Tests install it as the DefineLinks hook to see the
// links a real database gets, and linkLines() prints them comparably.
#pragma once

#include <QStringList>

class QRXDatabase;

namespace qrxtest {

void defineLinksFromForeignKeys(QRXDatabase& db);

// "source.table.field->destination.table.field kind=2 upd=… del=…", one
// line per link of the database (reverse links included), sorted, names in
// lower case.
QStringList linkLines(const QRXDatabase& db);

}  // namespace qrxtest
