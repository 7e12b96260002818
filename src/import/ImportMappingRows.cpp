// The mapping grid's operations before the run's first row (see
// ImportMapping.h).
#include "import/ImportMappingRows.h"

#include "util/Strings.h"

namespace qrximport {

using Utilitaires::AppendUnique;

// Answers what a run asks of the whole mapping grid, walking its rows from top to bottom without
// changing them. A destination text is cut into items by destinationItems and each item into its
// table by tablePart, so the walks over tables and over fields cut alike. The key field is sought
// by comparing whole option texts through hasOption.
QStringList destinationItems(const QString& destination) {
  // Split with empty parts kept, an empty text would give one empty item, so it is answered here
  // as no item.
  if (destination.isEmpty()) return {};
  return destination.split(u',', Qt::KeepEmptyParts);
}

QString tablePart(const QString& item) {
  const qsizetype dot = item.indexOf(u'.');
  return dot < 0 ? item : item.left(dot);
}

bool hasOption(const MappingRow& row, const QString& option) {
  return row.options.compare(option, Qt::CaseInsensitive) == 0;
}

std::vector<MappingProblem> mappingProblems(const MappingRows& rows, const QString& keyFieldOption) {
  qint64 keyFields = 0;
  qint64 destinations = 0;
  for (const MappingRow& row : rows) {
    if (hasOption(row, keyFieldOption)) ++keyFields;
    if (!row.destination.isEmpty()) ++destinations;
  }
  std::vector<MappingProblem> problems;
  if (keyFields > 1) problems.push_back(MappingProblem::TooManyKeyFields);
  if (destinations == 0) problems.push_back(MappingProblem::NoDestination);
  return problems;
}

QString keyFieldOf(const MappingRows& rows, const QString& keyFieldOption) {
  const qint64 position = keyFieldPositionOf(rows, keyFieldOption);
  return position < 0 ? QString() : rows[static_cast<size_t>(position)].destination;
}

qint64 keyFieldPositionOf(const MappingRows& rows, const QString& keyFieldOption) {
  // The walk does not stop at a match, so a later row replaces an earlier one: matches at 1 and 3
  // give 3.
  qint64 position = -1;
  for (size_t r = 0; r < rows.size(); ++r)
    if (hasOption(rows[r], keyFieldOption)) position = static_cast<qint64>(r);
  return position;
}

QStringList involvedTables(const MappingRows& rows) {
  QStringList tables;
  for (const MappingRow& row : rows)
    for (const QString& item : destinationItems(row.destination)) {
      // An empty item, as between the commas of "a.x,,b.y", names no table and is passed over.
      const QString table = tablePart(item);
      if (!table.isEmpty()) AppendUnique(tables, table);
    }
  return tables;
}

QStringList involvedFields(const MappingRows& rows, const QString& table) {
  QStringList fields;
  for (const MappingRow& row : rows)
    for (const QString& item : destinationItems(row.destination))
      if (tablePart(item).compare(table, Qt::CaseInsensitive) == 0) AppendUnique(fields, item);
  return fields;
}

}  // namespace qrximport
