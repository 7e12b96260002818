// The calendar's grid as a function of the shown date and today, and the
// month moves that keep the shown day inside the month reached.
#include "fields/pickers/CalendarMonth.h"

#include <gtest/gtest.h>

using CalendarMonth::Cell;
using platform::DateTime;

namespace {

std::optional<Cell> cellOf(const CalendarMonth::Month& m, int day) {
  for (int r = 0; r < CalendarMonth::kRows; ++r)
    for (int c = 0; c < CalendarMonth::kColumns; ++c)
      if (m.days[r][c] == day) return Cell{r, c};
  return std::nullopt;
}

int rowsUsed(const CalendarMonth::Month& m) {
  int rows = 0;
  for (int r = 0; r < CalendarMonth::kRows; ++r)
    for (int c = 0; c < CalendarMonth::kColumns; ++c)
      if (m.days[r][c] != 0) rows = r + 1;
  return rows;
}

}  // namespace

TEST(CalendarMonth, DaysStandInWeeksThatBeginOnMonday) {
  struct Case {
    int year, month;
    Cell first, last;
    int rows;
  };
  const Case cases[] = {
      {2024, 1, {0, 0}, {4, 2}, 5},   // begins on a Monday
      {2023, 10, {0, 6}, {5, 1}, 6},  // 31 days from a Sunday
      {2025, 3, {0, 5}, {5, 0}, 6},   // 31 days from a Saturday
      {2018, 4, {0, 6}, {5, 0}, 6},   // 30 days from a Sunday
      {2021, 2, {0, 0}, {3, 6}, 4},   // a common February from a Monday: four weeks exactly
      {2024, 2, {0, 3}, {4, 3}, 5},   // a leap February
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    const CalendarMonth::Month m = CalendarMonth::layout(DateTime(c.year, c.month, 1), DateTime(1990, 1, 1));
    EXPECT_EQ(cellOf(m, 1), c.first);
    const int lastDay = DateTime(c.year, c.month, 1).daysInMonth();
    EXPECT_EQ(cellOf(m, lastDay), c.last);
    EXPECT_FALSE(cellOf(m, lastDay + 1).has_value());  // no day of the next month
    EXPECT_EQ(rowsUsed(m), c.rows);
    EXPECT_FALSE(m.today.has_value());
  }
}

TEST(CalendarMonth, TheShownDayIsSelectedAndTodayMarkedOnlyInItsMonth) {
  const DateTime shown(2024, 3, 9, 18, 0, 0);
  for (int day : {1, 15, 31}) {
    SCOPED_TRACE(day);
    const CalendarMonth::Month m = CalendarMonth::layout(shown, DateTime(2024, 3, day, 23, 59, 0));
    EXPECT_EQ(m.today, cellOf(m, day));
    EXPECT_EQ(m.selected, cellOf(m, 9));
  }
  EXPECT_FALSE(CalendarMonth::layout(shown, DateTime(2023, 3, 9)).today.has_value());
  EXPECT_FALSE(CalendarMonth::layout(shown, DateTime(2024, 4, 9)).today.has_value());
}

TEST(CalendarMonth, MovesKeepTheDayInsideTheMonthReached) {
  struct Case {
    DateTime from;
    qint64 year, month;
    DateTime to;
  };
  const Case cases[] = {
      {DateTime(2024, 1, 31, 8, 0, 0), 2024, 2, DateTime(2024, 2, 29, 8, 0, 0)},
      {DateTime(2024, 2, 29), 2023, 2, DateTime(2023, 2, 28)},
      {DateTime(2024, 12, 15), 2024, 13, DateTime(2025, 1, 15)},
      {DateTime(2024, 1, 31), 2024, 0, DateTime(2023, 12, 31)},
      {DateTime(0, 3, 31), -1, 4, DateTime(-1, 4, 30)},
      {DateTime(2024, 5, 17), 2024, 6, DateTime(2024, 6, 17)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.sqlDateTime().toStdString());
    EXPECT_EQ(CalendarMonth::movedTo(c.from, c.year, c.month).sqlDateTime(), c.to.sqlDateTime());
  }
}
