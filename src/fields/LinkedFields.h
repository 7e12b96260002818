// The link between a page's own key column and the linked fields that show
// the record it names. A linked field is a QRXTextField bound to a column of
// another table (Artist.Name on the album page) through a join clause that
// names a column of the page's own table (Album.ArtistId); that column is
// what the page stores, the linked field only shows its record and lets the
// user pick another.
//
// A link is one number: the linked record's id, the value of the column
// its table's records are named by (QRXTable::RecordNumberField). A table
// whose records no one number names (a key of several columns, a text key)
// is shown by its linked fields, but no link to another record of it is
// offered: a number would find the wrong record.
//
// Both ways go through here: a record the user links in a linked field (a
// search result, a dropped record, a record created from the field) becomes
// the key column's value, as if typed into its field, so that the page is
// changed and its save writes it; and a key typed into the key column's
// field, once the field is left, makes every linked field of that column
// show the record it names. The linked record itself is never written from
// the page.
#pragma once

#include "db/QRXDatabase.h"

#include <QString>
#include <QtGlobal>
#include <vector>

class QRXPageControlInterface;
class QRXPageWindow;
class QRXTextField;
class QWidget;

namespace LinkedFields {

// The column of the linked table a link's number is the value of, as the
// fields name columns; empty where no one number names a record of the
// table, with the words for the user in *why.
QString recordNumberColumn(const QRXDatabasePtr& database, const QString& table, QString* why = nullptr);

// The page's control of the column the linked field's join names (a
// control of the page's own table without join clause); none when the
// field is no linked field or the page has no such control.
QRXPageControlInterface* keyControl(const QRXTextField& field);
// Whether the user may link the field to another record: true unless the
// page's key control is disabled (a column the user may not write, a page
// shown read-only).
bool mayRelink(const QRXTextField& field);
// The control takes the value as if the user had typed it: it shows it,
// and the page is marked changed when it differs from what it held.
void takeAsTyped(QRXPageWindow& page, QRXPageControlInterface& control, const QString& value);
// The user linked the field to the record of that row id: the key control
// takes the key, and the other linked fields of the same column show that
// record.
void storeLink(QRXTextField& field, qint64 rowID);
// The user left a field of the page's own table: the linked fields whose
// key control it is show the record its key names (none for an empty key).
void followKey(QRXTextField& keyField);
// The page preset a column of its own table (table.column) that no control
// shows: a linked field that links through that column, and has no key
// control, shows the record the value names.
void followPresetColumn(QRXTextField& linked, const QString& table, const QString& column, const QString& value);

}  // namespace LinkedFields
