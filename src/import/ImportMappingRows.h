// The mapping grid of the import window as the run reads it, and the
// operations the run makes over the whole grid before its first row, as
// plain functions over the grid's texts, so they are tested without a
// window.
//
// A row's position is its identity: row i below the number of source
// fields stands for source column i + 1, later rows are calculated rows.
// Column 1 holds table.field references joined by ","; column 2 one option
// text (several joined by "," match no option, the whole text being
// compared); the column-2 cell tag the registered option's tag as text.
// Every comparison ignores letter case; nothing is trimmed.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qrximport {

struct MappingRow {
  QString destination;  // column 1
  QString options;      // column 2
  QString optionTag;    // the column-2 cell tag, as text
};
using MappingRows = std::vector<MappingRow>;

// The items of a destination text, cut at every ",", empty ones kept.
QStringList destinationItems(const QString& destination);
// An item's text before its first "." (the whole item without one).
QString tablePart(const QString& item);
// The whole options text equals the option text, letter case ignored.
bool hasOption(const MappingRow& row, const QString& option);

// What the verification refuses, in the order its alerts come.
enum class MappingProblem { TooManyKeyFields, NoDestination };
std::vector<MappingProblem> mappingProblems(const MappingRows& rows, const QString& keyFieldOption);

// The destination text of the (last) row whose option is the key field;
// empty when none.
QString keyFieldOf(const MappingRows& rows, const QString& keyFieldOption);
// The index of that row; -1 when none.
qint64 keyFieldPositionOf(const MappingRows& rows, const QString& keyFieldOption);
// Every table the destinations name, in first-seen order (rows top to
// bottom, items left to right), each once, spelled as first seen.
QStringList involvedTables(const MappingRows& rows);
// The references whose table part is the table, in first-seen order, each
// once, whole and unchanged.
QStringList involvedFields(const MappingRows& rows, const QString& table);

}  // namespace qrximport
