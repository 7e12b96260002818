// The month the calendar window shows, as a pure function of the shown date
// and of today: six weeks of seven days with Monday first, the cell of the
// shown date's day (selected whenever the grid is redrawn) and the cell of
// today when today's month is shown. Also the moves of the shown date from
// month to month, which keep its day inside the month reached.
#pragma once

#include "platform/DateTime.h"

#include <array>
#include <optional>

namespace CalendarMonth {

constexpr int kRows = 6;
constexpr int kColumns = 7;

struct Cell {
  int row = 0;
  int column = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Month {
  std::array<std::array<int, kColumns>, kRows> days{};  // 0: no day of this month
  std::optional<Cell> selected;                         // the shown date's day
  std::optional<Cell> today;                            // only in today's month
};

// The column of a weekday numbered 1 (Sunday) to 7 (Saturday): Monday 0 ... Sunday 6.
int columnOfWeekday(int dayOfWeek);
Month layout(const platform::DateTime& shown, const platform::DateTime& today);

// The shown date moved to another month (rolling over like the date fields:
// month 0 is December of the year before), its day kept or, past the end of
// that month, its last day. The time of day stays.
platform::DateTime movedTo(const platform::DateTime& shown, qint64 year, qint64 month);

}  // namespace CalendarMonth
