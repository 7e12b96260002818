// The import window's mapping grid as plain functions: the menus of its
// destination and options cells, what a chosen entry does to a cell, the
// automatic fill of a row's destination and the copied source texts. The
// window (WindowImportTabuledText_mapping.cpp) only reads the grid, shows
// the menus through the platform's popup menus and writes the answers
// back, so every rule here is tested without a widget.
//
// What the grid holds is read by the import run and the mapping models:
// a row's position is its identity (row i below the number of source
// fields is source column i + 1, the later rows are calculated rows),
// column 1 holds table.field references joined by ",", column 2 one option
// text or several joined by ",", the column-2 cell tag is the tag text of a
// registered option (or none), and the row tag is the chosen field, which
// nothing reads. The grid enforces no rule between options: the run
// refuses what it cannot do when the import starts.
#pragma once

#include "db/QRXDatabase.h"
#include "platform/Services.h"
#include "records/QRXModules.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QRXField;

namespace qrximport {

// A column an import may write: none the engine gives its values (a
// generated column, an identity column generated always) and no password
// column of the users and groups tables, which an import would store in
// clear.
bool importsInto(const QRXField& field);

// A field as a menu entry's or a row's tag, and back (none for any other
// tag).
QVariant fieldTag(const std::shared_ptr<QRXField>& field);
std::shared_ptr<QRXField> taggedField(const QVariant& tag);

// The destination menu: the fields of the table with their type texts,
// each followed by the menus of the tables its many-to-one links reach (as
// deep as the application's link level, or 5), then "-" and "Ignore". A
// field entry is named by its table.field and tagged with its field. A
// column no import writes (importsInto) is left out. An unknown table gives
// "-" and "Ignore" only.
std::vector<platform::MenuItem> destinationMenu(const QRXDatabasePtr& database, const QString& table);

// The registered options that may be attached to the field, in
// registration order; each is asked with the database (which it keeps).
std::vector<QRXImportOptionPtr> availableImportOptions(const std::vector<QRXImportOptionPtr>& registered,
                                                       const QRXDatabasePtr& database, const QString& tableFieldName,
                                                       const std::shared_ptr<QRXField>& field);

// The options menu of a row whose destination cell holds destination: the
// date-part entries for a date-and-time field, the built-in options, "-",
// "Ignore", and, when some are available for the field, "-" and the
// registered options (their display names, their tags as text tags). A
// destination that names no field (empty, several, misspelt) gets the
// built-in options and "Ignore" only.
std::vector<platform::MenuItem> optionsMenu(const QRXDatabasePtr& database, const QString& destination,
                                            const std::vector<QRXImportOptionPtr>& registered);

// An entry's text as a cell takes it: cut before " (" when it holds both
// parentheses ("track.AlbumId (INTEGER)" gives "track.AlbumId").
QString chosenText(const QString& entryText);

// The state of the clicked cell and of its row that a chosen entry changes.
struct MappingCell {
  QString text;      // the clicked cell's text
  QVariant cellTag;  // the clicked cell's tag
  QVariant rowTag;   // the row's tag
  QString helpTag;   // the clicked cell's help text
};

// The cell after the entry was chosen in column 1 or 2: its text replaced,
// or appended after a "," when Option is held; a text tag becomes the cell
// tag, no tag in column 2 removes it (kept with Option); a field tag
// becomes the row tag and, in column 1, its type text the help text; a
// cell whose text is then "Ignore" is emptied.
MappingCell applyMenuChoice(MappingCell cell, const platform::MenuItem& chosen, qint64 column, bool optionDown);

// The destination the automatic fill gives a row whose source cell shows
// shown, for the destination table: the field the shown text names
// (table.field), else the field of the table it names, accents replaced
// when the text itself names none, written table.field as the schema model
// spells both names; current when neither matches or the field takes no
// import (importsInto).
QString autoFillDestination(QRXDatabase& database, const QString& table, const QString& shown, const QString& current);

// Whether the last click was on a calculated row while a row is selected.
bool isLastClickEditableField(qint64 lastRowClick, qint64 numberOfSourceFields, qint64 selectedRow);

}  // namespace qrximport
