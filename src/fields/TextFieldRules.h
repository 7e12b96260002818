// The rules of the bound text field kept apart from its widget, so that
// each is tested as a table: the text shown for a column's value, the value
// read back from the shown text, the write of a value into the record being
// saved, the foreign-table search query and the test of a dragged record.
//
// The search query binds the typed text instead of pasting it into the SQL:
// what the user types is matched as a LIKE pattern ("%" and "_" stay
// wildcards, a backslash is a backslash) and can never change the
// statement.
#pragma once

#include "db/QRXField.h"
#include "db/engine/DatabaseRecord.h"
#include "util/TypedValues.h"

#include <QMimeData>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace TextFieldRules {

struct Display {
  QString text;
  bool rightAligned = false;  // currency columns
};

// The text shown for a value of the column (none: the column is unknown
// and the value is shown as given). An empty format means none. Amounts
// (currency and decimal columns) without a format show as the lists show
// them: in the user's locale, grouped, two decimals or up to four
// ("1,234.50", "0.995"); a value with more decimals than that, or that is
// no amount, shows as given, so that no stored digit is hidden. valueType
// is the type the database gave the value (a FieldTypes code, kNone when
// unknown): a decimal value is an amount whatever the schema model calls
// its column (PostgreSQL's catalogue reads numeric as a double).
Display displayText(const QRXField* field, const QString& value, const QString& format, int valueType = 0);

// Writes the text of a text or binary column (or of one the schema does
// not know) into the record under fieldName, as it is: the typed kinds go
// through typedToSave and saveTyped. pageRowID is the page window's row id
// (0 for a record not stored yet, -1 without a page), and an empty value
// of a new record leaves the column out.
void saveValue(DatabaseRecord& record, const QRXField* field, const QString& fieldName, const QString& value,
               qint64 pageRowID);

// Writes the text of a field bound to a column of no declared type, where
// each value keeps a kind of its own: the value loaded, in its kind, while
// the text is still the one shown for it; else the typed text in the kind
// its form shows (ValueText::fromUntypedText: "42" an integer, "2.5" a
// real, "007" a text). An empty text follows saveValue's rule.
void saveUntyped(DatabaseRecord& record, const QString& fieldName, const QString& text, const QString& shown,
                 const QVariant& loaded, qint64 pageRowID);

// What a save does with the text of a field bound to a column of a typed
// kind (a number, amount, Boolean, date, date-time or time:
// takesTypedValue). A
// text the user did not touch (it is still what the field displayed for
// the value it was given) stands for that value, read as the database
// wrote it whatever the locale reads in the display ("2,50", "1.125"); a
// stored value no rule reads is kept as it is. A typed text is read by the
// one reader of typed values (QRXDatabaseModule::QRXReadTypedValue): the
// empty text is none (NULL), a value is written in its column's one form
// ("2024-12-31", "2024-12-31 10:00:00", "07:05:00", "-1234.5"), an amount
// rounded to the decimals its column keeps (so that the value written is
// the one stored on every engine and the field can show it), and any other
// text is refused with the reader's reason.
struct NumberToSave {
  enum class Outcome {
    Write,   // value is the value to write, or "" for none
    Keep,    // untouched and unread (a stored value no rule reads): the column is left as it is
    Refuse,  // typed and unread: the save must not go on
  };
  Outcome outcome = Outcome::Write;
  QString value;
  bool rounded = false;          // value is the typed amount rounded to its column's decimals
  TypedValues::Refusal refusal;  // for Refuse
};
bool takesTypedValue(const QRXField& field);
NumberToSave typedToSave(const QRXField& field, const QString& shown, const QString& displayed, const QString& given);
// Writes what typedToSave decided into the record (nothing for Keep and
// Refuse), typed by the column's kind; pageRowID as saveValue takes it.
void saveTyped(DatabaseRecord& record, const QRXField& field, const QString& fieldName, const NumberToSave& typed,
               qint64 pageRowID);

// The columns of the administration tables that hold a stored password
// (__users.user_password, __groups.group_password; any letter case). A
// page never shows what they hold: a field bound to one is a password
// column (QRXTextField::SetPasswordColumn).
bool isPasswordColumn(const QString& table, const QString& field);

// What a password column writes when its page saves: nothing while the
// user has not typed in it since it was loaded, nor when what was typed is
// empty (the stored password stays); otherwise the argon2id hash of the
// typed text, never the text. A hash that could not be made (out of
// memory) writes nothing either.
void savePassword(DatabaseRecord& record, const QString& fieldName, const QString& typed, bool typedSinceLoad);

struct SearchQuery {
  QString sql;
  QStringList parameters;  // one per "?", in order
};

// The foreign-table search: row id, shown column and display columns of
// the rows of table whose column (or one of the extra columns) matches the
// typed text, upper-cased, at the start (contains false) or anywhere, as a
// pattern of the engine (QRXDatabaseModule::SQLLikePattern).
SearchQuery searchQuery(const QString& table, const QString& field, const QString& primaryKey,
                        const QString& displayColumns, const QString& searchColumns, bool contains,
                        const QString& typed, int engine);

// The column of the page's own table that holds a linked field's link, as
// the field's join clause names it: "JOIN album USING (artistid)" gives
// artistid; "JOIN customer ON Employee.EmployeeId=Customer.SupportRepId"
// gives SupportRepId, the side of the condition that is not the linked
// table's key (so a table joined to itself, "JOIN Employee ON
// Employee.ReportsTo=Employee.EmployeeId", gives ReportsTo). Quoted names
// come back as the schema model names them. A clause that joins more than
// once, or whose condition is not one equality with the linked key (or
// one USING column), names no column: the empty text.
QString linkColumn(const QString& joinClause, const QString& linkedTable, const QString& linkedKey);

// A linked field that reaches its record through other tables, as the
// track page's artist name does through the album: "JOIN Album USING
// (ArtistId)\rJOIN Track USING (AlbumId)". The joins before the last one
// (which joins the page's table), the page's column the last one joins on
// (AlbumId), and the column it meets there, as written ("AlbumId", or
// "Album.AlbumId" of an ON condition). None for a clause of one JOIN (see
// linkColumn) or one whose last JOIN is not the page's table on one
// equality or one USING column.
struct LinkChain {
  QString joins;
  QString pageColumn;
  QString otherColumn;
};
std::optional<LinkChain> linkChain(const QString& joinClause, const QString& pageTable);

// The caption of a search result row: the shown column, then " -" and each
// display column's text.
QString resultCaption(const QStringList& columns);

// One item of a drag as the record list writes it: "TABL", "NBDR", "ROID"
// (absent ones are null texts).
struct DragItem {
  QString table;
  QString count;
  QString rowID;
};

// The records of a drag as the fields read them; none when the data holds
// no item list of this program.
std::vector<DragItem> readDragItems(const QMimeData& data);

// Whether a bound field takes a dragged record: it has a join clause,
// allows drops and is editable, some item is a single record and some item
// comes from the field's table.
bool acceptsDrag(const std::vector<DragItem>& items, const QString& fieldTable, const QString& joinClause,
                 bool noDataDrop, bool readOnly);
// The row id dropped: the last item's that has one, -1 when none has.
qint64 droppedRowID(const std::vector<DragItem>& items);

}  // namespace TextFieldRules
