// The .import-export model file of the field chooser: the start table and
// the chooser's three lists of entries, so that a choice of fields and the
// state of its tree of linked tables can be brought back for the same
// table. Plain functions between the file's text and a model value; the
// dialog (QRXChooseFieldDialog) asks for the file, alerts and applies.
//
// The file is UTF-8 without byte-order mark, one item a line, each line
// ended by LF:
//
//     album                 the start table
//     14                    the rows the list showed (informative)
//     checked               then each section: its word, its count and
//     2                     that many entries, "[" table "]" column
//     [album]title
//     [artist]name
//     expandable
//     …
//     expanded
//     …
//
// The reader takes LF, CR and CR LF alike. Section words compare without
// regard to case; a count that is no number reads as 0; lines missing at
// the end read as empty. The whole text is read and checked before anything
// is applied: a wrong section word refuses the whole model.
#pragma once

#include "db/QRXDatabase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace qrxexport {

struct ChooserModel {
  QString table;
  qint64 shownRows = 0;
  QStringList checked;
  QStringList expandable;
  QStringList expanded;

  bool operator==(const ChooserModel& other) const = default;
};

struct ChooserModelReading {
  bool wellFormed = false;  // false: a section word is missing or wrong
  ChooserModel model;       // line 1 is always read
};

// The section words, as written.
inline constexpr char kCheckedSection[] = "checked";
inline constexpr char kExpandableSection[] = "expandable";
inline constexpr char kExpandedSection[] = "expanded";
inline constexpr char kChooserModelExtension[] = ".import-export";

// The file's bytes. A line end inside a text becomes a blank, so that what
// is written always reads back as the same model.
QByteArray writeChooserModel(const ChooserModel& model);
// The model a file's text holds (see above).
ChooserModelReading readChooserModel(const QString& text);
// The text of a file's bytes; none when they are no UTF-8. A leading
// byte-order mark is kept, so that a model reads back as it was written.
std::optional<QString> chooserModelText(const QByteArray& bytes);

// The name a new model is offered under: "[" + table + "]" + word + the
// clock's date and time without ":", then the extension, as one safe file
// name.
QString defaultChooserModelName(const QString& table, const QString& word);

// Whether the entry names a table of the database and a column of it (a
// "]" inside a name is tried at each place it occurs).
bool entryNamesField(const QRXDatabasePtr& database, const QString& entry);
// The model less the entries that name no field of the database, each of
// those named once in *missing, in the order met.
ChooserModel withoutMissingFields(const ChooserModel& model, const QRXDatabasePtr& database, const QString& startTable,
                                  QStringList* missing);

}  // namespace qrxexport
