// The import method generator as a plain function: from what the import
// window holds (destination table, separators, encoding, first-line
// choice, the mapping grid's texts) it writes the C++ body of a method
// that imports a file of the same layout without the window, against the
// framework's own API: it reads the file with ReadLines, makes one
// DatabaseRecord per non-empty line, reads each field's text into it as
// the window's run does (qrximport::readIntoNewRecord: the one reader of
// typed values, in the user's locale; an empty value stores none, a value
// the reader refuses refuses the line, said in words), inserts through the
// by-index QRXDatabaseModule calls in a group, shows a Thermo and commits.
//
// The method body expects a QString inputFile in its surroundings and the
// headers of those calls. Only plain column assignments and the options
// that change a value (the date parts among them) leave a trace; keys,
// links, creations and registered options do not. Every text that comes from the grid or the window stays
// where it belongs: comments lose their line ends, literals are escaped
// C++ string literals, and column names come from the schema model.
//
// Layout: two spaces per level, LF after the fixed lines, CR after each
// field statement (which has no indentation of its own), the innermost
// level opened by fourteen spaces. The fixed parts and their order are
// the historical generator's, so that methods made by either read alike.
#pragma once

#include "db/QRXDatabase.h"
#include "util/Encodings.h"

#include <QString>
#include <array>
#include <vector>

namespace qrximport {

struct GeneratorSnapshot {
  QString table;
  qint64 fieldSeparator = 9;
  qint64 recordSeparator = 13;
  QString recordSeparatorText;  // two characters when the record separator is a pair; else empty
  Utilitaires::TextEncoding encoding;
  bool ignoreFirstLine = false;
  // Per grid row: the source text, the destinations, the options text.
  std::vector<std::array<QString, 3>> rows;
};

// The method body; dateTime is the SQL date-time put in its second comment.
QString generateImportMethod(const GeneratorSnapshot& snapshot, QRXDatabase* database, const QString& dateTime);

// A C++ string literal (QString::fromUtf8("…")) holding the text, with
// quotes, backslashes and control characters escaped.
QString cppTextLiteral(const QString& text);

}  // namespace qrximport
