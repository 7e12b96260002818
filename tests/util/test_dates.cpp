// Dates, times and versions: the order in which ToDate tries its readings,
// the two-digit-year rule, spreadsheet serial days, typed
// times and month bounds.
#include "support/Doubles.h"
#include "support/TestSupport.h"
#include "util/Dates.h"

#include <gtest/gtest.h>

using namespace Utilitaires;

namespace {

// The locale stays in the desktop double until the next call replaces it, so a test that changes
// language must pin the new locale before its next expectDates.
void pinLocale(QLocale::Language language, QLocale::Country country) {
  qrxtest::doubles().desktop->pinnedLocale = QLocale(language, country);
}

// A missing date becomes text too, so one expected column can hold both outcomes and a failure
// prints readable values.
QString sqlOf(const std::optional<DateTime>& date) { return date ? date->sqlDateTime() : QStringLiteral("no date"); }

struct DateCase {
  const char* text;
  bool serial1904;
  const char* expected;  // SQL date-time, or "no date"
};

// The rows use EXPECT, not ASSERT, so one failing row does not hide those after it, and the
// message names the text and flag that failed.
void expectDates(std::initializer_list<DateCase> cases) {
  for (const DateCase& c : cases)
    EXPECT_EQ(sqlOf(ToDate(c.text, c.serial1904)), c.expected) << c.text << " serial1904=" << c.serial1904;
}

TEST(ToDate, SqlFormsWhenTheUserFormatDoesNotTakeThem) {
  // The row with an offset is turned into local time: 14:05:09+01 is 13:05:09 in UTC, so the
  // expected text holds only while this zone is pinned.
  qrxtest::LocalZone zone("UTC");
  // The locales differ in field order and separator, and Dutch dates use dashes as SQL does. The
  // SQL forms must still read year, month, day under each of them.
  for (auto [language, country] :
       {std::pair{QLocale::English, QLocale::UnitedStates}, std::pair{QLocale::French, QLocale::France},
        std::pair{QLocale::German, QLocale::Germany}, std::pair{QLocale::Dutch, QLocale::Netherlands}}) {
    pinLocale(language, country);
    SCOPED_TRACE(QLocale(language, country).name().toStdString());
    expectDates({
        {"2024-03-07", true, "2024-03-07 00:00:00"},
        {"2024-03-07 14:05:09", true, "2024-03-07 14:05:09"},
        // A year written with four digits is that year.
        {"0024-03-07", true, "0024-03-07 00:00:00"},
        {"0051-03-07", true, "0051-03-07 00:00:00"},
        // A moment with its offset is the user's wall-clock time of it
        // (the zone pinned is UTC).
        {"2024-03-07 14:05:09+01", true, "2024-03-07 13:05:09"},
        {"0000-00-00", true, "no date"},
    });
  }
}

TEST(ToDate, UserFormatDecidesTheOrderOfDayAndMonth) {
  pinLocale(QLocale::French, QLocale::France);
  // Day comes first here, so 7/3/24 is 7 March; the American rows below write the same date as
  // 3/7/24. 31/02/2024 fits the pattern but names no real day, and no later reading may turn it
  // into a neighbouring date.
  expectDates({
      {"07/03/2024", true, "2024-03-07 00:00:00"},
      {"7/3/24", true, "2024-03-07 00:00:00"},
      {"7/3/24 10:30", true, "2024-03-07 10:30:00"},
      {"07/03/2024 14:05:09", true, "2024-03-07 14:05:09"},
      {"7 mars 2024", true, "2024-03-07 00:00:00"},
      {"jeudi 7 mars 2024", true, "2024-03-07 00:00:00"},
      {"1/2/50", true, "2050-02-01 00:00:00"},  // a parsed year 50 is 2050
      {"31/02/2024", true, "no date"},
  });
  pinLocale(QLocale::English, QLocale::UnitedStates);
  expectDates({
      {"3/7/24", true, "2024-03-07 00:00:00"},
      {"3/7/2024 2:05 PM", true, "2024-03-07 14:05:00"},
      {"March 7, 2024", true, "2024-03-07 00:00:00"},
      {"Mar 7, 2024", true, "2024-03-07 00:00:00"},
  });
  pinLocale(QLocale::German, QLocale::Germany);
  expectDates({
      {"07.03.24", true, "2024-03-07 00:00:00"},
      {"7. März 2024", true, "2024-03-07 00:00:00"},
  });
  pinLocale(QLocale::Hungarian, QLocale::Hungary);
  expectDates({{"2024. 03. 07.", true, "2024-03-07 00:00:00"}});
}

TEST(ToDate, SerialDays) {
  pinLocale(QLocale::English, QLocale::UnitedStates);
  // The flag chooses day zero. With true, 0 is 1904-01-01, and 366 reaches 1905-01-01 because 1904
  // is a leap year. With false, counting starts from 1899-12-30, so 1 is 1899-12-31 and 60 is
  // 1900-02-28. A fraction is dropped: 367.75 gives midnight, not 18:00.
  expectDates({
      {"367", false, "1901-01-01 00:00:00"},
      {"367", true, "1905-01-02 00:00:00"},
      {"0", true, "1904-01-01 00:00:00"},
      {"366", true, "1905-01-01 00:00:00"},
      {"367.75", false, "1901-01-01 00:00:00"},
      {"1", false, "1899-12-31 00:00:00"},
      {"60", false, "1900-02-28 00:00:00"},
      {"61", false, "1900-03-01 00:00:00"},
      {"-1", true, "1903-12-31 00:00:00"},
      {"45000", true, "2027-03-16 00:00:00"},
      {"0367", true, "no date"},  // the number written back differs
      {"+367", true, "no date"},
      {"1000000000000", true, "no date"},
  });
}

TEST(ToDate, ThreeSlashFieldsAreWidenedAndReadAgain) {
  pinLocale(QLocale::French, QLocale::France);
  // The trailing word keeps a text from being a plain short date, so it reaches the reading by
  // slashes. There 24 becomes 2024, 50 becomes 2050 and 51 becomes 1951. A fraction in a field is
  // cut off, so 7.9 is day 7, and day 40 is refused.
  expectDates({
      {"7/3/24 garbage", true, "2024-03-07 00:00:00"},
      {"1/2/50 x", true, "2050-02-01 00:00:00"},  // the one two-digit-year rule
      {"1/2/51 x", true, "1951-02-01 00:00:00"},
      {"1/2/051 x", true, "no date"},  // a year of three digits is half typed
      {"7.9/3/2024 x", true, "2024-03-07 00:00:00"},
      {"40/3/24 x", true, "no date"},
      {"a/b/c", true, "no date"},
  });
  // The user's order decides which field is the day.
  pinLocale(QLocale::English, QLocale::UnitedStates);
  // Read in the French order, the same fields would be 3 July.
  expectDates({{"3/7/24 garbage", true, "2024-03-07 00:00:00"}});
}

TEST(ToDate, TextsHoldingNoDate) {
  pinLocale(QLocale::English, QLocale::UnitedStates);
  // Two fields are no date, a time alone does not borrow today's date, and month 13 does not roll
  // over into the next year.
  expectDates({{"hello", true, "no date"},
               {"", true, "no date"},
               {"1/2", true, "no date"},
               {"12:30", true, "no date"},
               {"2024-13-01", true, "no date"}});
}

TEST(ToTime, NormalisesTypedTimes) {
  // Fields are rounded before their range is checked, and one out of range becomes 0: 23.7 rounds
  // to 24 and so gives 00, and 59.7 minutes gives 00 without carrying into the hour. A negative
  // hour keeps its sign. Text without a colon or without an hour gives 00:00:00, a fourth field is
  // ignored, and an empty third one leaves hh:mm.
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"14:05:09", "14:05:09"}, {" 8:5 ", "08:05"},   {"8:", "08:00"},         {"8:30:", "08:30"},
      {"25:70:99", "00:00:00"}, {"24:00", "00:00"},   {":30", "00:00:00"},     {"0830", "00:00:00"},
      {"abc:def", "00:00"},     {"-5:3", "-05:03"},   {"1:2:3:4", "01:02:03"}, {"", "00:00:00"},
      {"8.6:30", "09:30"},      {"23:59.7", "23:00"}, {"23.7:10", "00:10"},    {"1:2:59.5", "01:02:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToTime(c.text), c.expected) << c.text;
  // A field too long for any number is no number, whatever its sign.
  const QString endless(400, u'6');
  // Four hundred digits exceed the range of a double. The minus sign matters because negative
  // fields are accepted, as -5:3 shows, so a check against the upper limit alone would let this
  // one through.
  EXPECT_EQ(ToTime(QStringLiteral("1:-") + endless), QStringLiteral("01:00"));
  EXPECT_EQ(ToTime(QStringLiteral("1:2:-") + endless), QStringLiteral("01:02:00"));
}

TEST(DatesAsText, ShortDateWithLongYear) {
  // Only the year is widened; separators, field order and missing leading zeros stay as the locale
  // has them.
  const DateTime date(2024, 3, 7);
  pinLocale(QLocale::Italian, QLocale::Italy);  // 07/03/24
  EXPECT_EQ(ShortDateWithLongYear(date), "07/03/2024");
  pinLocale(QLocale::German, QLocale::Germany);  // 07.03.24
  EXPECT_EQ(ShortDateWithLongYear(date), "07.03.2024");
  pinLocale(QLocale::English, QLocale::UnitedStates);  // 3/7/24
  EXPECT_EQ(ShortDateWithLongYear(date), "3/7/2024");
  // The C locale (LANG=C.UTF-8) names the month in its short date.
  qrxtest::doubles().desktop->pinnedLocale = QLocale::c();
  EXPECT_EQ(ShortDateWithLongYear(date), "07/03/2024");
  // The text must lead back to the same date under the same locale, which would fail if day and
  // month changed places.
  EXPECT_EQ(ToDate(ShortDateWithLongYear(date), false), date);
}

TEST(DatesAsText, SQLDateTimeShrinked) {
  // The result has a fixed width of 14 digits, so the year 999 is padded to 0999 and such texts
  // sort in order of time.
  EXPECT_EQ(SQLDateTimeShrinked(DateTime(2024, 3, 7, 14, 5, 9)), "20240307140509");
  EXPECT_EQ(SQLDateTimeShrinked(DateTime(999, 12, 31)), "09991231000000");
}

TEST(DatesAsText, DateTimeForFileNameReadsTheClockAndDropsColons) {
  qrxtest::doubles().clock->current = QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9));
  EXPECT_EQ(DateTimeForFileName(), "2024-03-07 140509");
}

TEST(MonthBounds, KeepTheTimeOfDay) {
  // Each day of a leap February must lead to the 29th, including the 29th itself, with the time
  // untouched.
  for (int day = 1; day <= 29; ++day) {
    const DateTime last = EndOfMonth(DateTime(2024, 2, day, 9, 15, 0));
    EXPECT_EQ(last.sqlDateTime(), "2024-02-29 09:15:00") << day;
  }
  EXPECT_EQ(EndOfMonth(DateTime(2023, 2, 10)).sqlDate(), "2023-02-28");
  // The month after December lies in the next year, but the result must stay in 2023.
  EXPECT_EQ(EndOfMonth(DateTime(2023, 12, 15)).sqlDate(), "2023-12-31");
  // Starting on the 31st is the delicate case, since the following month has no such day.
  EXPECT_EQ(EndOfMonth(DateTime(2024, 1, 31)).sqlDate(), "2024-01-31");
  EXPECT_EQ(EndOfMonth(DateTime(2024, 4, 30)).sqlDate(), "2024-04-30");
  EXPECT_EQ(BeginningOfMonth(DateTime(2024, 1, 31, 18, 30, 0)).sqlDateTime(), "2024-01-01 18:30:00");
  // The result is thrown away on purpose: the argument itself must not have moved.
  const DateTime given(2024, 5, 20, 7, 0, 0);
  (void)EndOfMonth(given);
  EXPECT_EQ(given.sqlDateTime(), "2024-05-20 07:00:00");
}

TEST(DateDuJour, DateDuJourIsTheClocksMoment) {
  qrxtest::doubles().clock->current = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5));
  EXPECT_EQ(DateDuJour().sqlDateTime(), "2024-03-05 14:30:05");
  EXPECT_EQ("ExportList " + SQLDateTimeShrinked(DateDuJour()) + ".csv", "ExportList 20240305143005.csv");
}

TEST(Versions, IsGreaterVersion) {
  const struct {
    const char* current;
    const char* candidate;
    bool greater;
  } cases[] = {
      {"1.2.3", "1.2.4", true},    {"1.2.3", "1.3.0", true},  {"1.2.3", "2.0", true},   {"1.2.3", "1.2.3", false},
      {"1.3.0", "1.2.9", false},   {"2.0.0", "1.9.9", false}, {"1.2", "1.2.0", false},  {"2.9.9", "2.10.0", true},
      {"1.2.3", "1.2.3.9", false}, {"", "0.0.1", true},       {"1.x.3", "1.0.4", true}, {"1.2.3", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isGreaterVersion(c.current, c.candidate), c.greater) << c.current << " < " << c.candidate;
}

}  // namespace
