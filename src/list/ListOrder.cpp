// The manual order's renumbering text and its transaction. See ListOrder.h.
#include "list/ListOrder.h"

#include "db/QRXDatabase.h"
#include "db/TableChanges.h"

#include <QSet>
#include <algorithm>
#include <charconv>

namespace ListOrder {

namespace {

// The decimal digits of a number appended in place: a list of ten thousand
// rows writes twenty thousand numbers, none of which needs a string of its own.
void appendNumber(QString& text, qint64 number) {
  // A 64-bit number takes at most 20 characters, sign included, so to_chars always has room and
  // its error code needs no test.
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  text += QLatin1StringView(digits, written.ptr - digits);
}

}  // namespace

Renumbering renumberingLines(const QString& table, const RecordNames& names, const std::vector<qint64>& ids,
                             qint64 gapAfter) {
  Renumbering result;
  const QString head = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET __list_order=");
  const QString where = QStringLiteral(" WHERE ");
  // The 32 is an allowance per line for the number and the condition; longer lines only make the
  // text grow again.
  result.lines.reserve(static_cast<qsizetype>(ids.size()) * (head.size() + where.size() + 32));
  qint64 counter = 1;
  for (size_t i = 0; i < ids.size(); ++i) {
    result.lines += head;
    appendNumber(result.lines, counter);
    result.lines += where;
    result.lines += names.condition(ids[i], QString());
    result.lines += QLatin1StringView(";\n");
    ++counter;
    // The counter already stands at the next number, so taking it here skips it. Ids 7, 8, 9 with
    // gapAfter 1 get 1, 2 and 4, and gapOrder is 3. The default -1 matches no position.
    if (static_cast<qint64>(i) == gapAfter) result.gapOrder = counter++;
  }
  return result;
}

std::vector<qint64> reorderedIds(const std::vector<qint64>& shown, const std::vector<qint64>& moved, qint64 pageStart,
                                 qint64 newPosition) {
  // The set only answers membership; the landing order is taken from moved itself.
  QSet<qint64> movedSet;
  movedSet.reserve(static_cast<qsizetype>(moved.size()));
  for (const qint64 id : moved) movedSet.insert(id);
  std::vector<qint64> staying;
  staying.reserve(shown.size());
  qint64 aboveThePage = 0;
  for (size_t position = 0; position < shown.size(); ++position) {
    if (movedSet.contains(shown[position])) continue;
    staying.push_back(shown[position]);
    // The position is the one in shown, moved rows included, because pageStart counts rows as they
    // stood before the move.
    if (static_cast<qint64>(position) < pageStart) ++aboveThePage;
  }
  // Shown 1 to 6, moved 2 and 5, pageStart 2, newPosition 1: rows 1, 3, 4, 6 stay, one of them
  // above the page, so two go first and the order is 1, 3, 2, 5, 4, 6. A position past the end
  // appends the moved rows.
  const qint64 above = std::clamp<qint64>(aboveThePage + std::max<qint64>(newPosition, 0), 0,
                                          static_cast<qint64>(staying.size()));
  std::vector<qint64> order(staying.begin(), staying.begin() + above);
  order.insert(order.end(), moved.begin(), moved.end());
  order.insert(order.end(), staying.begin() + above, staying.end());
  return order;
}

bool runRenumbering(QRXDatabase& database, const QString& table, const QString& lines) {
  // Counts as success, yet opens no transaction and announces nothing.
  if (lines.trimmed().isEmpty()) return true;
  database.BeginTransaction();
  // Skipped when the transaction did not begin, so that no line is written outside one.
  if (database.ErrorCode() == 0) database.SQLExecute(lines);
  if (database.ErrorCode() == 0) {
    database.Commit();
    if (database.ErrorCode() == 0) {
      // Announced only once the commit has succeeded, so no one is told of an order that a
      // rollback takes back.
      TableChanges::announce(database, table);
      return true;
    }
  }
  // The failure is shown before the rollback clears the error state.
  database.ShowLastError();
  database.Rollback();
  return false;
}

}  // namespace ListOrder
