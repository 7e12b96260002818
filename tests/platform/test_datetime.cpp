// The platform's date object: roll-over of fields, years at and below 1,
// SQL text in and out, seconds since 1904 and the user's texts.
#include "platform/DateTime.h"
#include "support/Doubles.h"
#include "support/TestSupport.h"

#include <ctime>
#include <gtest/gtest.h>

using platform::DateTime;

namespace {

// Dates are built from fields, SQL text, Qt dates, a count of seconds or the clock, then changed
// and read back, mostly as SQL text so that one comparison covers several fields at once. Several
// tests run a table of cases and print the failing one beside the mismatch. Some results also
// depend on shared state: the clock and desktop doubles and the local time zone have to be set
// before the call that reads them. In the two zone tests the expected values come from Qt's own
// conversion, not from fixed numbers.
TEST(DateTime, FieldsRollOverIntoTheirNeighbours) {
  const struct {
    const char* what;
    void (*change)(DateTime&);
    const char* expected;
  } cases[] = {
      {"day 0", [](DateTime& d) { d.setDay(0); }, "2024-02-29 10:20:30"},
      {"day 32", [](DateTime& d) { d.setDay(32); }, "2024-04-01 10:20:30"},
      {"day 40000", [](DateTime& d) { d.setDay(40000); }, "2133-09-05 10:20:30"},
      {"day -1", [](DateTime& d) { d.setDay(-1); }, "2024-02-28 10:20:30"},
      {"month 13", [](DateTime& d) { d.setMonth(13); }, "2025-01-15 10:20:30"},
      {"month 0", [](DateTime& d) { d.setMonth(0); }, "2023-12-15 10:20:30"},
      {"month -13", [](DateTime& d) { d.setMonth(-13); }, "2022-11-15 10:20:30"},
      {"hour 24", [](DateTime& d) { d.setHour(24); }, "2024-03-16 00:20:30"},
      {"hour -1", [](DateTime& d) { d.setHour(-1); }, "2024-03-14 23:20:30"},
      {"minute 60", [](DateTime& d) { d.setMinute(60); }, "2024-03-15 11:00:30"},
      {"second 86400", [](DateTime& d) { d.setSecond(86400); }, "2024-03-16 10:20:00"},
      {"year 2023 keeps 15 March", [](DateTime& d) { d.setYear(2023); }, "2023-03-15 10:20:30"},
  };
  for (const auto& c : cases) {
    // A fresh start value keeps one case's change out of the next. Out-of-range fields count on
    // from it: day 0 is the day before 1 March, so 29 February, and month -13 lies thirteen months
    // before month 0 (December 2023), so November 2022. Second 86400 replaces the 30, which gives
    // 10:20:00 one day later.
    DateTime d(2024, 3, 15, 10, 20, 30);
    c.change(d);
    EXPECT_EQ(d.sqlDateTime(), c.expected) << c.what;
  }
  DateTime leap(2024, 2, 29);
  // February 2023 has 28 days, so day 29 runs over to 1 March instead of being cut back to the
  // 28th.
  leap.setYear(2023);
  EXPECT_EQ(leap.sqlDate(), "2023-03-01");
  // Month 14 of 2024 is February 2025, whose day 0 is the last of January: the constructor rolls
  // over as the setters do.
  EXPECT_EQ(DateTime(2024, 14, 0).sqlDate(), "2025-01-31");
}

TEST(DateTime, YearsAtAndBelowOne) {
  DateTime d(1, 1, 1);
  EXPECT_EQ(d.year(), 1);
  d.setDay(0);
  EXPECT_EQ(d.sqlDate(), "0000-12-31");
  EXPECT_EQ(d.year(), 0);
  EXPECT_EQ(DateTime(0, 2, 29).sqlDate(), "0000-02-29");  // year 0 is a leap year
  DateTime before(-5, 6, 1, 12, 0, 0);
  EXPECT_EQ(before.year(), -5);
  EXPECT_EQ(before.month(), 6);
  EXPECT_EQ(before.sqlDateTime(), "-0005-06-01 12:00:00");  // a sign ahead of four digits
  EXPECT_EQ(DateTime(12345, 1, 2).sqlDate(), "12345-01-02");
  before.addDays(5 * 365 + 2);  // the leap days of years -4 and 0
  EXPECT_EQ(before.sqlDate(), "0000-06-01");
  // QDate has no year 0 and calls the year before 1 year -1, so the conversion shifts by one, here
  // and on the way back.
  EXPECT_EQ(DateTime(0, 1, 1).toQDate(), QDate(-1, 1, 1));
  EXPECT_EQ(DateTime::fromQDate(QDate(-1, 1, 1)).year(), 0);
}

TEST(DateTime, TotalSecondsCountFrom1904) {
  EXPECT_EQ(DateTime(1904, 1, 1).totalSeconds(), 0);
  EXPECT_EQ(DateTime().sqlDateTime(), "1904-01-01 00:00:00");
  EXPECT_EQ(DateTime(1904, 1, 2, 0, 0, 1).totalSeconds(), 86401);
  EXPECT_EQ(DateTime(1903, 12, 31, 23, 59, 59).totalSeconds(), -1);
  // 97 years of 365 days and the 25 leap days from 1904 to 2000 make 35430 days of 86400 seconds.
  EXPECT_EQ(DateTime(2001, 1, 1).totalSeconds(), 3061152000LL);
  const DateTime d = DateTime::fromTotalSeconds(3061152000LL + 3600);
  EXPECT_EQ(d.sqlDateTime(), "2001-01-01 01:00:00");
  // A moment far out of range saturates instead of overflowing.
  DateTime far(2024, 1, 1);
  // This many days, counted in seconds, does not fit 64 bits, so the result stops at the largest
  // value.
  far.setDay(std::numeric_limits<qint64>::max());
  EXPECT_EQ(far.totalSeconds(), std::numeric_limits<qint64>::max());
}

// Moments are read into fields and fields into moments with short
// arithmetic where it cannot overflow and with wide arithmetic beyond:
// either side of each change a moment reads back to itself.
TEST(DateTime, AMomentReadsBackToItselfAcrossTheWholeRange) {
  constexpr qint64 max = std::numeric_limits<qint64>::max();
  constexpr qint64 min = std::numeric_limits<qint64>::min();
  constexpr qint64 half = max / 2;
  // Years around 2^31 no longer fit a 32-bit int, hence the shift on a qint64. The last second of
  // one year and the first of the next must still be 1 apart there.
  const qint64 year2p31 = DateTime(qint64(1) << 31, 1, 1).totalSeconds();
  const qint64 beforeYear2p31 = DateTime((qint64(1) << 31) - 1, 12, 31, 23, 59, 59).totalSeconds();
  EXPECT_EQ(year2p31 - beforeYear2p31, 1);
  const qint64 minusYear2p31 = DateTime(-(qint64(1) << 31), 1, 1).totalSeconds();
  EXPECT_EQ(minusYear2p31 - DateTime(-(qint64(1) << 31) - 1, 12, 31, 23, 59, 59).totalSeconds(), 1);
  for (const qint64 s :
       {min, min + 86399, -half - 1, -half, -half + 1, minusYear2p31 - 1, minusYear2p31, qint64(-86401), qint64(-1),
        qint64(0), qint64(86399), beforeYear2p31, year2p31, year2p31 + 1, half - 1, half, half + 1, max - 86399, max}) {
    DateTime d = DateTime::fromTotalSeconds(s);
    // Without this step the test could pass by handing back the number it was given.
    d.setSecond(d.second());  // the fields read, then written back
    EXPECT_EQ(d.totalSeconds(), s) << s;
    // The smallest value has no predecessor: s - 1 would overflow. Adding 60 before the remainder
    // covers the turn of a minute: at s = 0 the seconds are 0 and 59, and (0 - 59 + 60) % 60 is 1.
    if (s > min)
      EXPECT_EQ((DateTime::fromTotalSeconds(s).second() - DateTime::fromTotalSeconds(s - 1).second() + 60) % 60, 1)
          << s;
  }
}

// Days of the week run from 1 for Sunday to 7 for Saturday. Dates before 1904 are included because
// a negative count of days must land in that range too.
TEST(DateTime, DayOfWeekAndDaysInMonth) {
  const struct {
    DateTime date;
    int dayOfWeek;
  } cases[] = {
      {DateTime(2024, 3, 7), 5},                               // a Thursday
      {DateTime(2024, 3, 10), 1},                              // a Sunday
      {DateTime(2024, 3, 9), 7},                               // a Saturday
      {DateTime(2024, 12, 31), 3}, {DateTime(1904, 1, 1), 6},  // a Friday
      {DateTime(1903, 12, 31), 5}, {DateTime(0, 3, 1), 4},
  };
  for (const auto& c : cases) EXPECT_EQ(c.date.dayOfWeek(), c.dayOfWeek) << c.date.sqlDate().toStdString();
  EXPECT_EQ(DateTime(2023, 2, 1).daysInMonth(), 28);
  EXPECT_EQ(DateTime(2000, 2, 1).daysInMonth(), 29);
  // A century year is a leap year only if 400 divides it: 2000 has a 29 February, 1900 has not.
  EXPECT_EQ(DateTime(1900, 2, 1).daysInMonth(), 28);
}

TEST(DateTime, SqlTextInAndOut) {
  EXPECT_EQ(DateTime(999, 3, 7, 4, 5, 6).sqlDateTime(), "0999-03-07 04:05:06");
  EXPECT_EQ(DateTime(2024, 3, 7, 14, 5, 9).sqlTime(), "14:05:09");

  const struct {
    const char* text;
    const char* expected;  // empty: refused
  } cases[] = {
      {"2024-03-07", "2024-03-07 00:00:00"},
      {"2024-03-07 14:05:09", "2024-03-07 14:05:09"},
      {" 2024-3-7 ", "2024-03-07 00:00:00"},
      {"2024-03-07T14:05", "2024-03-07 14:05:00"},
      {"2024-03-07 14:05:09.250", "2024-03-07 14:05:09"},
      {"0024-03-07", "0024-03-07 00:00:00"},
      {"2024-02-30", ""},
      {"0000-00-00 00:00:00", ""},
      {"2024-03-07 24:00:00", ""},
      {"2024-03-07 14:05:09+01", ""},
      {"07/03/2024", ""},
      {"2024-03", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The start value has a time of its own, which shows two things: a text with only a date sets
    // the time to midnight, and a refused text leaves the object as it was.
    DateTime d(2000, 1, 1, 9, 9, 9);
    const bool ok = d.setSqlDateTime(c.text);
    EXPECT_EQ(ok, *c.expected != 0) << c.text;
    EXPECT_EQ(d.sqlDateTime(), ok ? QString(c.expected) : QString("2000-01-01 09:09:09")) << c.text;
  }

  // Unlike setSqlDateTime(), setSqlDate() replaces the date alone and leaves 09:15:00 standing.
  DateTime keepsTime(2000, 1, 1, 9, 15, 0);
  EXPECT_TRUE(keepsTime.setSqlDate("2024-03-07"));
  EXPECT_EQ(keepsTime.sqlDateTime(), "2024-03-07 09:15:00");
  EXPECT_FALSE(keepsTime.setSqlDate("nonsense"));
  EXPECT_EQ(keepsTime.sqlDateTime(), "2024-03-07 09:15:00");
  EXPECT_FALSE(DateTime::fromSql("nonsense").has_value());
}

TEST(DateTime, NowComesFromTheClock) {
  // A QDateTime built without a zone is in local time, so now() must give back the same clock
  // fields.
  qrxtest::doubles().clock->current = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5));
  EXPECT_EQ(DateTime::now().sqlDateTime(), "2024-03-05 14:30:05");
}

TEST(DateTime, GmtOffsetKeepsTheInstant) {
  const DateTime summer(2024, 7, 1, 12, 0, 0);
  EXPECT_DOUBLE_EQ(summer.gmtOffset(), summer.toQDateTime().offsetFromUtc() / 3600.0);
  DateTime d = summer;
  // The second call starts from the fields and offset the first one left: going from 1 to 3 moves
  // the fields by two hours, not three.
  d.setGmtOffset(1);
  d.setGmtOffset(3);
  EXPECT_DOUBLE_EQ(d.gmtOffset(), 3);
  DateTime atOne = summer;
  atOne.setGmtOffset(1);
  // totalSeconds() counts the clock fields without their offset, so the same instant at two
  // offsets differs by the gap between them.
  EXPECT_EQ(d.totalSeconds() - atOne.totalSeconds(), 2 * 3600);
  d.setGmtOffset(-4.5);
  // From 1 down to -4.5 is 5.5 hours, or 19800 seconds, and the lower offset shows the earlier
  // clock time.
  EXPECT_EQ(atOne.totalSeconds() - d.totalSeconds(), qint64(5.5 * 3600));
}

// Zones of whole-hour, half-hour and changing offsets.
const char* const kZones[] = {"Europe/Paris", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata", "UTC"};

// The local offset of a wall time is the zone's at that moment: summer and
// winter, half-hour zones and old rules, as Qt's local time gives them (at
// noon, which no change of offset skips or repeats).
TEST(DateTime, TheLocalOffsetFollowsTheZonesRulesAtEachDate) {
  qrxtest::LocalZone local("UTC");
  for (const char* zone : kZones) {
    // The zone is set before the dates are made, so that gmtOffset() and Qt's answer follow the
    // same rules.
    local.set(zone);
    for (int year : {1905, 1942, 1969, 1970, 1996, 2024, 2037, 2040, 2100})
      for (int month : {1, 4, 7, 10}) {
        const DateTime noon(year, month, 15, 12, 0, 0);
        // Dividing by 3600.0 keeps half hours: 19800 seconds give 5.5, where integer division
        // would give 5.
        EXPECT_DOUBLE_EQ(noon.gmtOffset(), noon.toQDateTime().offsetFromUtc() / 3600.0)
            << zone << ' ' << noon.sqlDateTime().toStdString();
      }
  }
}

// The clock's moment is made local in each zone as Qt makes it, on both
// sides of a change of offset and on a half-hour zone.
TEST(DateTime, NowIsTheClocksMomentInTheLocalZone) {
  qrxtest::LocalZone local("UTC");
  for (const char* zone : kZones) {
    local.set(zone);
    for (const qint64 utc :
         {Q_INT64_C(0), Q_INT64_C(1711846799), Q_INT64_C(1711846800), Q_INT64_C(1730595600), Q_INT64_C(1730599200),
          Q_INT64_C(1720000000), Q_INT64_C(-1000000000), Q_INT64_C(4102444800)}) {
      // The clock holds a UTC moment here, so now() has to convert it; the expected side puts the
      // same moment through fromQDateTime().
      qrxtest::doubles().clock->current = QDateTime::fromSecsSinceEpoch(utc, Qt::UTC);
      EXPECT_EQ(DateTime::now().sqlDateTime(),
                DateTime::fromQDateTime(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC)).sqlDateTime())
          << zone << ' ' << utc;
    }
  }
}

TEST(DateTime, UserTextsFollowTheLocale) {
  const DateTime d(2024, 3, 7, 14, 5, 9);
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  const QLocale fr(QLocale::French, QLocale::France);
  EXPECT_EQ(d.shortDate(us), "3/7/24");
  EXPECT_EQ(d.shortDate(fr), "07/03/2024");
  EXPECT_EQ(d.longDate(us), "Thursday, March 7, 2024");
  EXPECT_EQ(d.abbreviatedDate(us), "Mar 7, 2024");
  EXPECT_EQ(d.abbreviatedDate(fr), "7 mars 2024");
  EXPECT_EQ(d.longTime(fr), "14:05:09");
  EXPECT_EQ(d.shortTime(fr), "14:05");
  EXPECT_EQ(d.longTime(QLocale(QLocale::Spanish, QLocale::Spain)), "14:05:09");
  // Without an argument shortDate() takes the desktop's locale, so the double's must be pinned
  // before the call.
  qrxtest::doubles().desktop->pinnedLocale = fr;
  EXPECT_EQ(d.shortDate(), "07/03/2024");
}

// The locale decides the order of day and month: 07/03/2024 is 7 March in the French one, while
// 7/3/2024 is 3 July in the American one. With AM or PM the hour is read on a twelve-hour clock,
// so 12:30 AM is 00:30 and 13:30 PM is refused.
TEST(DateTime, ParseReadsTheUsersDatesOnly) {
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  const QLocale fr(QLocale::French, QLocale::France);
  const struct {
    const char* text;
    // Points at one of the locales above, which must outlive the table.
    const QLocale* locale;
    const char* expected;  // empty: refused
  } cases[] = {
      {"3/7/24", &us, "0024-03-07 00:00:00"},  // two-digit years stay as written
      {"07/03/2024", &fr, "2024-03-07 00:00:00"},
      {"7-3-2024", &fr, "2024-03-07 00:00:00"},
      {"7/3/2024 12:30 AM", &us, "2024-07-03 00:30:00"},
      {"7/3/2024 12:30 PM", &us, "2024-07-03 12:30:00"},
      {"7/3/2024 13:30 PM", &us, ""},
      {"7/3/2024 25:00", &fr, ""},
      {"Thursday, March 7, 2024 14:05:09", &us, "2024-03-07 14:05:09"},
      {"2024-03-07", &fr, ""},  // four digits where the day goes
      {"7/3", &fr, ""},
      {"7/3/2024/1", &fr, ""},
      {"7 foo 2024", &fr, ""},
      {"March 2024", &us, ""},
      {"", &us, ""},
  };
  for (const auto& c : cases) {
    const std::optional<DateTime> d = DateTime::parse(c.text, *c.locale);
    // A refused text becomes a null QString, which Qt treats as equal to an empty one, so one
    // comparison serves both outcomes.
    EXPECT_EQ(d ? d->sqlDateTime() : QString(), QString(c.expected)) << c.text;
  }
}

}  // namespace
