// The manual order's renumbering text and its transaction. See ListOrder.h.
#include "list/ListOrder.h"

#include "db/QRXDatabase.h"

namespace ListOrder {

Renumbering renumberingLines(const QString& table, const QString& key, const std::vector<qint64>& ids,
                             qint64 gapAfter) {
  Renumbering result;
  const QString head = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET __list_order=");
  const QString where = QStringLiteral(" WHERE ") + key + u'=';
  result.lines.reserve(static_cast<qsizetype>(ids.size()) * (head.size() + where.size() + 16));
  qint64 counter = 1;
  for (size_t i = 0; i < ids.size(); ++i) {
    result.lines += head + QString::number(counter) + where + QString::number(ids[i]) + QStringLiteral(";\n");
    ++counter;
    if (static_cast<qint64>(i) == gapAfter) result.gapOrder = counter++;
  }
  return result;
}

bool runRenumbering(QRXDatabase& database, const QString& lines) {
  if (lines.trimmed().isEmpty()) return true;
  database.BeginTransaction();
  if (database.ErrorCode() == 0) database.SQLExecute(lines);
  if (database.ErrorCode() == 0) {
    database.Commit();
    if (database.ErrorCode() == 0) return true;
  }
  // The failure is shown before the rollback clears the error state.
  database.ShowLastError();
  database.Rollback();
  return false;
}

}  // namespace ListOrder
