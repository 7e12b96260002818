// The model files of the find and sort dialogs (.search, .sort): the rows
// of a dialog's grid saved to disk and read back. Plain functions over
// bytes, so that the layout can be tested and fuzzed without a dialog.
//
// The layout, shared by both kinds: UTF-8 text without a byte-order mark;
// line 1 the record list's table text as configured (a table, or a table,
// a blank and an alias); line 2 the number of rows in decimal; then one
// line per row, its cells joined by tabs. The writer ends every line with
// LF; the reader takes LF, CR and CR LF. The sort dialog's rows end with a
// tab (it writes a third, empty cell and reads two).
//
// A model file is outside input: what the reader gives back is only texts
// (the dialog tags a row only with a field or an extension it resolves
// from them), and a count it would have to honour is capped so that a
// file cannot make the dialog build millions of rows.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace qrxsearch {

struct ModelFile {
  QString table;                  // line 1
  std::vector<QStringList> rows;  // each with exactly the dialog's cell count
};

enum class ModelFileStatus {
  Read,         // table and rows filled
  NotText,      // the bytes are not UTF-8 text
  NotAModel,    // text, but not laid out as this dialog's model file
  TooManyRows,  // line 2 announces more rows than the reader takes
};

struct ModelFileReading {
  ModelFileStatus status = ModelFileStatus::NotText;
  ModelFile file;
  double announcedRows = 0;  // line 2 as read (for the refusal's message)
};

// The most rows a model file may announce.
inline constexpr qint64 kMaxModelFileRows = 1000;

// The file's bytes. A cell's tabs and line ends become blanks, so that
// every file written reads back as the same texts, and writing what was
// read gives the same bytes again.
QByteArray writeModelFile(const ModelFile& file);

// The row lines of the bytes, cut into cellsPerRow cells each. A file is
// this dialog's model only when it is laid out as one: line 2 a count in
// decimal digits, then exactly that many row lines, each holding the
// dialog's cells (cellsPerRow - 1 tabs, or one more ending the line), and
// nothing but blank lines after them; anything else (another dialog's
// model, an import model, any other text) is NotAModel, so that no bogus
// row is ever taken from it. A count beyond kMaxModelFileRows is refused
// as TooManyRows. A leading byte-order mark is skipped.
ModelFileReading readModelFile(const QByteArray& bytes, int cellsPerRow);

// The model file at path; NotText also when the file cannot be opened.
ModelFileReading readModelFileAt(const QString& path, int cellsPerRow);

// Puts the bytes in place of the file at path whole, or not at all: they
// are written aside and moved in, so a failed write (a full disk, a folder
// without rights) keeps the earlier file. "" when written, else the
// reason.
QString replaceFile(const QString& path, const QByteArray& bytes);

// The name a new model file is offered under: "[" + the list's table text
// + "]" + word + the clock's date and time, every ":" removed, then the
// extension (".search", ".sort"), made one safe file name.
QString defaultModelFileName(const QString& tableText, const QString& word, const QString& extension);

// One row line cut into cellsPerRow cells, as above.
QStringList cellsOfLine(const QString& line, int cellsPerRow);
// One row as a line (without its line end): the cells, tabs and line ends
// made blanks, joined by tabs. The recent searches store rows in this form.
QString rowLine(const QStringList& cells);

}  // namespace qrxsearch
