// The calendar's grid of days and its month moves.
#include "fields/pickers/CalendarMonth.h"

#include "util/Dates.h"

#include <algorithm>

namespace CalendarMonth {

using platform::DateTime;

// Adding 5 rather than subtracting 2 keeps Sunday from going negative: 1 gives 6, Monday's 2 gives
// 0, Saturday's 7 gives 5.
int columnOfWeekday(int dayOfWeek) { return (dayOfWeek + 5) % 7; }

Month layout(const DateTime& shown, const DateTime& today) {
  Month month;
  const DateTime first = Utilitaires::BeginningOfMonth(shown);
  const DateTime last = Utilitaires::EndOfMonth(shown);
  const int offset = columnOfWeekday(first.dayOfWeek());
  const bool todaysMonth = today.year() == shown.year() && today.month() == shown.month();
  for (int day = 1; day <= last.day(); ++day) {
    // Cells are counted from 0 along the rows. In a month starting on Saturday the offset is 5, so
    // day 31 is cell 35: row 5, column 0, which is why six rows are needed.
    const int m = offset + day - 1;
    const Cell cell{m / kColumns, m % kColumns};
    month.days[cell.row][cell.column] = day;
    if (todaysMonth && day == today.day()) month.today = cell;
    if (day == shown.day()) month.selected = cell;
  }
  return month;
}

DateTime movedTo(const DateTime& shown, qint64 year, qint64 month) {
  // Built on day 1 so that only the month can roll over; 31 January moved to February 2001 then
  // becomes the 28th.
  const DateTime firstOfMonth(year, month, 1, shown.hour(), shown.minute(), shown.second());
  DateTime moved = firstOfMonth;
  moved.setDay(std::min(shown.day(), firstOfMonth.daysInMonth()));
  return moved;
}

}  // namespace CalendarMonth
