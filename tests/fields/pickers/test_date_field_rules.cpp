// The date field's rules without a widget: value texts read and written,
// the selection moves of the key table, stepping with carry, digit entry
// and the segment geometry on real font metrics. The fake clock stands at
// 2024-03-15 10:30:00.
#include "fields/pickers/DateFieldGeometry.h"
#include "fields/pickers/DateFieldRules.h"
#include "support/Doubles.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace DateFieldRules;
using platform::DateTime;

namespace {

DateFieldState field(const QString& sqlDateTime, bool showHours = false, bool showSeconds = false) {
  DateFieldState s;
  s.date = DateTime::fromSql(sqlDateTime);
  s.undefined = false;
  s.showHours = showHours;
  s.showSeconds = showSeconds;
  return s;
}

QString held(const DateFieldState& s) { return s.date ? s.date->sqlDateTime() : QStringLiteral("none"); }

// What the field shows as a date and time: the typed date while it names
// no day, else the held date.
QString shown(const DateFieldState& s) {
  DateFieldState withHours = s;
  withHours.showHours = true;
  return value(withHours);
}

// Types every character of keys into the field, adding up the effects.
DateFieldEffects type(DateFieldState& s, const QString& keys, bool shift = false) {
  DateFieldEffects all;
  for (QChar c : keys) all += keyDown(s, c.unicode(), shift);
  return all;
}

const char* name(Segment s) {
  static const char* names[] = {"none", "day", "month", "year", "hour", "minute", "second"};
  return names[int(s)];
}

}  // namespace

// ------------------------------------------------------------- value text

TEST(DateFieldValue, TextsReadIntoTheFieldAsItsFormAllows) {
  struct Case {
    const char* text;
    bool showHours;
    const char* value;     // GetValue afterwards
    const char* heldDate;  // the held date afterwards
  };
  const Case cases[] = {
      {"2024-03-07", false, "2024-03-07", "2024-03-07 09:15:00"},  // the time of day kept
      {"2024-03-07 14:05:09", false, "2024-03-07", "2024-03-07 09:15:00"},
      {"2024-03-07 14:05:09.123456+01", false, "2024-03-07", "2024-03-07 09:15:00"},
      {"2024-03-07T14:05:09Z", false, "2024-03-07", "2024-03-07 09:15:00"},
      {"2024-03-07 14:05:09", true, "2024-03-07 14:05:09", "2024-03-07 14:05:09"},
      {"2024-03-07 14:05:09.5-05:30", true, "2024-03-07 14:05:09", "2024-03-07 14:05:09"},
      {"2024-03-07", true, "2024-03-07 00:00:00", "2024-03-07 00:00:00"},
      {"  1999-12-31  ", false, "1999-12-31", "1999-12-31 09:15:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DateFieldState s = field("2020-01-01 09:15:00", c.showHours);
    const DateFieldEffects e = setValue(s, QString::fromLatin1(c.text));
    EXPECT_EQ(value(s), QString::fromLatin1(c.value));
    EXPECT_EQ(held(s), QString::fromLatin1(c.heldDate));
    EXPECT_FALSE(s.undefined);
    EXPECT_EQ(e.changes, 1);
    EXPECT_FALSE(e.markChanged);  // loading a record changes nothing
  }
}

TEST(DateFieldValue, PostgreSQLDatesBeforeChristReadAsAstronomicalYears) {
  DateFieldState s = field("2020-01-01 00:00:00");
  setValue(s, QStringLiteral("0044-03-15 BC"));
  ASSERT_FALSE(s.undefined);
  EXPECT_EQ(s.date->year(), -43);
  EXPECT_EQ(s.date->month(), 3);
}

TEST(DateFieldValue, ATextThatIsNoDateMakesTheFieldUndefined) {
  for (const char* text : {"not a date", "0000-00-00", "2024-02-30", "2024-03-07 25:00:00"}) {
    SCOPED_TRACE(text);
    DateFieldState s = field("2020-01-01 09:15:00", true);
    const DateFieldEffects e = setValue(s, QString::fromLatin1(text));
    EXPECT_TRUE(s.undefined);
    EXPECT_EQ(value(s), QString());
    EXPECT_EQ(e.changes, 1);
  }
}

TEST(DateFieldValue, AnEmptyValueShowsNowOrNothing) {
  // The previous record's date never survives into an empty record.
  DateFieldState today = field("1980-06-01 08:00:00");
  EXPECT_EQ(setValue(today, QString()).changes, 0);
  EXPECT_FALSE(today.undefined);
  EXPECT_EQ(value(today), QStringLiteral("2024-03-15"));

  DateFieldState none = field("1980-06-01 08:00:00");
  none.dateduJour = false;
  setValue(none, QString());
  EXPECT_TRUE(none.undefined);
  EXPECT_EQ(value(none), QString());
}

TEST(DateFieldValue, AFieldNeverOpenedCreatesItsDateHoldingNow) {
  DateFieldState s;  // no date yet
  EXPECT_EQ(value(s), QString());
  select(s, Segment::Day);
  const DateFieldEffects e = step(s, 1);
  EXPECT_EQ(held(s), QStringLiteral("2024-03-16 10:30:00"));
  EXPECT_EQ(e.changes, 1);

  DateFieldState t;
  setDateOnly(t, DateTime(2001, 2, 3, 4, 5, 6));
  EXPECT_EQ(held(t), QStringLiteral("2001-02-03 10:30:00"));
}

TEST(DateFieldValue, SetDateSetDateOnlyAndUndefined) {
  DateFieldState s = field("2020-01-01 09:15:00", true);
  DateFieldEffects e = setDate(s, DateTime(2022, 5, 6, 7, 8, 9));
  EXPECT_EQ(value(s), QStringLiteral("2022-05-06 07:08:09"));
  EXPECT_TRUE(e.markChanged);
  EXPECT_EQ(e.changes, 1);

  e = setDateOnly(s, DateTime(1999, 12, 31, 23, 0, 0));
  EXPECT_EQ(value(s), QStringLiteral("1999-12-31 07:08:09"));
  EXPECT_TRUE(e.markChanged);
  EXPECT_EQ(e.changes, 0);

  e = setUndefined(s);
  EXPECT_EQ(e.changes, 1);
  EXPECT_TRUE(s.undefined);
  EXPECT_EQ(held(s), QStringLiteral("0001-01-01 00:00:00"));
  EXPECT_EQ(setUndefined(s).changes, 0);  // already undefined: no Change
}

// ----------------------------------------------------- selection and keys

TEST(DateFieldKeys, TheKeyTableMovesTheSelection) {
  struct Case {
    bool hours, seconds;
    Segment from;
    char16_t key;
    bool shift;
    Segment to;
    bool consumed;
  };
  const Segment N = Segment::None, D = Segment::Day, M = Segment::Month, Y = Segment::Year, H = Segment::Hour,
                Mi = Segment::Minute, S = Segment::Second;
  const Case cases[] = {
      {false, false, D, kKeyTab, false, M, true},
      {false, false, M, kKeyRight, false, Y, true},
      {false, false, Y, kKeyTab, false, N, false},  // the Tab leaves the field
      {false, false, Y, u'/', false, N, false},
      {false, false, N, u'/', false, D, true},  // the next "/" comes back to the day
      {true, false, Y, u'-', false, H, true},
      {true, false, H, kKeyTab, false, Mi, true},
      {true, false, Mi, kKeyTab, false, N, false},
      {true, true, Mi, kKeyTab, false, S, true},
      {true, true, S, kKeyRight, false, N, false},
      {false, false, D, kKeyTab, true, N, false},  // Shift-Tab on the day leaves backwards
      {false, false, Y, kKeyLeft, false, M, true},
      {true, true, S, kKeyLeft, false, Mi, true},
      {true, false, H, kKeyTab, true, Y, true},
      {false, false, N, kKeyLeft, false, Y, true},
      {true, false, N, kKeyTab, true, Mi, true},
      {true, true, N, kKeyLeft, false, S, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(name(c.from)) + " key " + std::to_string(int(c.key)) + (c.shift ? " shift" : ""));
    DateFieldState s = field("2024-03-07 14:05:09", c.hours, c.seconds);
    s.selected = c.from;
    s.keyBuffer = QStringLiteral("1");
    const DateFieldEffects e = keyDown(s, c.key, c.shift);
    EXPECT_STREQ(name(s.selected), name(c.to));
    EXPECT_EQ(e.consumed, c.consumed);
    EXPECT_TRUE(s.keyBuffer.isEmpty());
    EXPECT_EQ(held(s), QStringLiteral("2024-03-07 14:05:09"));
  }
}

TEST(DateFieldKeys, OtherKeysAreSwallowedClearOrPassOn) {
  struct Case {
    char16_t key;
    bool consumed;
    bool clears;  // ClearDate
  };
  const Case cases[] = {{u' ', true, false},      {u'.', true, false},    {u'a', true, false},
                        {u'~', true, false},      {13, false, false},     {27, false, false},
                        {3, false, false},        {0x00E9, false, false}, {kKeyBackspace, true, true},
                        {kKeyDelete, true, true}, {kKeyClear, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key));
    DateFieldState s = field("2024-03-07 14:05:09");
    s.selected = Segment::Month;
    s.keyBuffer = QStringLiteral("1");
    const DateFieldEffects e = keyDown(s, c.key, false);
    EXPECT_EQ(e.consumed, c.consumed);
    EXPECT_EQ(s.undefined, c.clears);
    if (c.consumed) {
      EXPECT_TRUE(s.keyBuffer.isEmpty());
    }
    if (c.clears) {
      EXPECT_EQ(s.selected, Segment::Day);
      EXPECT_EQ(e.changes, 1);
      EXPECT_TRUE(e.markChanged);  // clearing a date is an edit, like typing
    } else {
      EXPECT_EQ(held(s), QStringLiteral("2024-03-07 14:05:09"));
    }
  }
  // Clearing a field already empty changes nothing on the page.
  DateFieldState empty = field("2024-03-07 14:05:09");
  setUndefined(empty);
  const DateFieldEffects e = keyDown(empty, kKeyBackspace, false);
  EXPECT_EQ(e.changes, 0);
  EXPECT_FALSE(e.markChanged);
}

TEST(DateFieldKeys, QtKeysBecomeTheTableCodes) {
  struct Case {
    int qtKey;
    QString text;
    char16_t code;
  };
  const Case cases[] = {{Qt::Key_Left, {}, kKeyLeft},
                        {Qt::Key_Right, {}, kKeyRight},
                        {Qt::Key_Up, {}, kKeyUp},
                        {Qt::Key_Down, {}, kKeyDown},
                        {Qt::Key_Backspace, {}, kKeyBackspace},
                        {Qt::Key_Tab, {}, kKeyTab},
                        {Qt::Key_Backtab, {}, kKeyTab},
                        {Qt::Key_Delete, {}, kKeyDelete},
                        {Qt::Key_Clear, {}, kKeyClear},
                        {Qt::Key_7, QStringLiteral("7"), u'7'},
                        {Qt::Key_Slash, QStringLiteral("/"), u'/'},
                        {Qt::Key_Shift, {}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qtKey);
    const QKeyEvent event(QEvent::KeyPress, c.qtKey, Qt::NoModifier, c.text);
    EXPECT_EQ(int(dateKeyText(event)), int(c.code));
  }
}

TEST(DateFieldKeys, FocusSelectsTheFirstOrTheLastShownSegment) {
  struct Case {
    bool hours, seconds, shift;
    Segment selected;
  };
  const Case cases[] = {{false, false, false, Segment::Day},
                        {false, false, true, Segment::Day},
                        {true, false, true, Segment::Minute},
                        {true, true, true, Segment::Second},
                        {true, true, false, Segment::Day}};
  for (const Case& c : cases) {
    DateFieldState s = field("2024-03-07 14:05:09", c.hours, c.seconds);
    s.keyBuffer = QStringLiteral("12");
    focusGained(s, c.shift);
    EXPECT_EQ(s.selected, c.selected);
    EXPECT_TRUE(s.keyBuffer.isEmpty());
    s.keyBuffer = QStringLiteral("4");
    focusLost(s);
    EXPECT_EQ(s.selected, Segment::None);
    EXPECT_EQ(s.keyBuffer, QStringLiteral("4"));  // focus loss keeps the buffer
  }
}

TEST(DateFieldKeys, SelectNextAndPreviousStopAtTheEnds) {
  DateFieldState s = field("2024-03-07 14:05:09", true, false);
  s.selected = Segment::Minute;
  s.keyBuffer = QStringLiteral("59");
  EXPECT_TRUE(selectNext(s).redraw);
  EXPECT_EQ(s.selected, Segment::Minute);  // the last shown segment stays
  EXPECT_EQ(s.keyBuffer, QStringLiteral("59"));
  selectPrevious(s);
  EXPECT_EQ(s.selected, Segment::Hour);
  s.selected = Segment::Day;
  selectPrevious(s);
  EXPECT_EQ(s.selected, Segment::Day);
}

// --------------------------------------------------------------- stepping

TEST(DateFieldStepping, ArrowsCarryIntoTheNextUnit) {
  struct Case {
    const char* from;
    Segment segment;
    char16_t key;
    const char* to;
  };
  const Case cases[] = {
      {"2024-01-31 10:00:00", Segment::Day, kKeyUp, "2024-02-01 10:00:00"},
      {"2024-03-01 10:00:00", Segment::Day, kKeyDown, "2024-02-29 10:00:00"},
      {"2024-12-10 10:00:00", Segment::Month, kKeyUp, "2025-01-10 10:00:00"},
      {"2024-01-31 10:00:00", Segment::Month, kKeyUp, "2024-03-02 10:00:00"},
      {"2024-03-15 00:00:00", Segment::Hour, kKeyDown, "2024-03-14 23:00:00"},
      {"2024-03-15 10:59:00", Segment::Minute, kKeyUp, "2024-03-15 11:00:00"},
      {"2024-03-15 23:59:59", Segment::Second, kKeyUp, "2024-03-16 00:00:00"},
      {"0001-06-01 00:00:00", Segment::Year, kKeyDown, "0000-06-01 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    DateFieldState s = field(QString::fromLatin1(c.from), true, true);
    s.selected = c.segment;
    s.keyBuffer = QStringLiteral("1");
    const DateFieldEffects e = keyDown(s, c.key, false);
    EXPECT_EQ(held(s), QString::fromLatin1(c.to));
    EXPECT_TRUE(e.consumed);
    EXPECT_TRUE(e.markChanged);
    EXPECT_EQ(e.changes, 1);
    EXPECT_TRUE(s.keyBuffer.isEmpty());
  }
}

TEST(DateFieldStepping, NoSelectionStepsNothingAndAnUndefinedFieldBecomesDefined) {
  DateFieldState s = field("2024-03-15 10:00:00");
  const DateFieldEffects none = step(s, 1);
  EXPECT_EQ(none.changes, 0);
  EXPECT_FALSE(none.markChanged);
  EXPECT_TRUE(none.redraw);

  setUndefined(s);
  select(s, Segment::Day);
  keyDown(s, kKeyUp, false);
  EXPECT_FALSE(s.undefined);
  // The day stepped is given; the month and year wait to be typed.
  EXPECT_EQ(value(s), QStringLiteral("0000-00-02"));
  EXPECT_EQ(typedDateText(s, QStringLiteral("/")), QStringLiteral("02/00/0000"));
}

// ------------------------------------------------------------ digit entry

TEST(DateFieldDigits, DigitsWriteTheSegmentOnlyWhenTheyFit) {
  struct Case {
    const char* from;
    bool hours, seconds;
    Segment start;
    const char* keys;
    const char* to;
    Segment selected;
    const char* buffer;
    bool focusNext;
  };
  const Segment D = Segment::Day, M = Segment::Month, Y = Segment::Year, H = Segment::Hour, Mi = Segment::Minute;
  const Case cases[] = {
      // the day: 31 in a 30-day month stays as typed, never another day
      {"2024-04-15 10:00:00", false, false, D, "31", "2024-04-31 10:00:00", M, "", false},
      {"2024-04-15 10:00:00", false, false, D, "3", "2024-04-03 10:00:00", D, "3", false},
      // a leading 0 waits; the month typed keeps the day typed
      {"2024-03-31 10:00:00", false, false, M, "0", "2024-03-31 10:00:00", M, "0", false},
      {"2024-03-31 10:00:00", false, false, M, "02", "2024-02-31 10:00:00", Y, "", false},
      // 45 is no day: the 4 stays and the selection moves on
      {"2024-03-10 10:00:00", false, false, D, "45", "2024-03-04 10:00:00", M, "", false},
      {"2024-03-10 10:00:00", false, false, M, "13", "2024-01-10 10:00:00", Y, "", false},
      // the year, digit by digit: 29 February stays as typed
      // the year, digit by digit, read as a year of as many digits is:
      // one or two of this era, three half typed, four the year itself;
      // 29 February stays as typed
      {"2024-02-29 10:00:00", false, false, Y, "2", "2002-02-29 10:00:00", Y, "2", false},
      {"2024-02-29 10:00:00", false, false, Y, "0", "2000-02-29 10:00:00", Y, "0", false},
      {"2024-02-29 10:00:00", false, false, Y, "20", "2020-02-29 10:00:00", Y, "20", false},
      {"2024-02-29 10:00:00", false, false, Y, "202", "202-02-29 10:00:00", Y, "202", false},
      {"2024-02-29 10:00:00", false, false, Y, "2023", "2023-02-29 10:00:00", Y, "2023", true},
      {"2024-02-29 10:00:00", false, false, Y, "2028", "2028-02-29 10:00:00", Y, "2028", true},
      {"2024-02-29 10:00:00", false, false, Y, "0016", "0016-02-29 10:00:00", Y, "0016", true},
      // a whole date typed from the day
      {"2024-03-15 10:00:00", false, false, D, "05111999", "1999-11-05 10:00:00", Y, "1999", true},
      // with hours the year never moves on by itself; a fifth digit starts anew
      {"2024-03-15 10:00:00", true, false, Y, "20241", "2001-03-15 10:00:00", Y, "1", false},
      {"2024-03-15 10:00:00", true, false, H, "07", "2024-03-15 07:00:00", Mi, "", false},
      {"2024-03-15 10:00:00", true, false, H, "24", "2024-03-15 02:00:00", Mi, "", false},
      // the last shown segment: a full buffer starts a new one
      {"2024-03-15 10:00:00", true, false, Mi, "593", "2024-03-15 10:03:00", Mi, "3", false},
      {"2024-03-15 10:00:00", true, true, Mi, "59", "2024-03-15 10:59:00", Segment::Second, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + name(c.start) + " " + c.keys);
    DateFieldState s = field(QString::fromLatin1(c.from), c.hours, c.seconds);
    select(s, c.start);
    const DateFieldEffects e = type(s, QString::fromLatin1(c.keys));
    EXPECT_EQ(shown(s), QString::fromLatin1(c.to));
    EXPECT_STREQ(name(s.selected), name(c.selected));
    EXPECT_EQ(s.keyBuffer, QString::fromLatin1(c.buffer));
    EXPECT_EQ(e.focusNext, c.focusNext);
    EXPECT_EQ(e.changes, int(qstrlen(c.keys)));  // one Change per digit
    EXPECT_TRUE(e.markChanged);
    EXPECT_TRUE(e.consumed);
  }
}

// A date typed is the date typed: stored as typed when it names a day,
// refused (never moved to another day) when it does not. The check comes
// once the year is typed whole.
TEST(DateFieldDigits, ATypedDateIsKeptAsTypedOrRefused) {
  struct Case {
    const char* from;
    const char* keys;  // from the day on
    const char* value;
    const char* refused;  // the text a save refuses; "" when the field holds a date
  };
  const Case cases[] = {
      {"2016-02-26 09:00:00", "31032016", "2016-03-31", ""},
      {"2024-03-15 09:00:00", "31022001", "2001-02-31", "31/02/2001"},
      {"2024-03-15 09:00:00", "29022023", "2023-02-29", "29/02/2023"},
      {"2024-03-15 09:00:00", "31042024", "2024-04-31", "31/04/2024"},
      {"2023-01-10 09:00:00", "29021900", "1900-02-29", "29/02/1900"},
      // leap days of leap years are kept
      {"2023-01-10 09:00:00", "29022024", "2024-02-29", ""},
      {"2023-01-10 09:00:00", "29022000", "2000-02-29", ""},
      {"2024-03-15 09:00:00", "28022023", "2023-02-28", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " keys " + c.keys);
    DateFieldState s = field(QString::fromLatin1(c.from));
    select(s, Segment::Day);
    const QString keys = QString::fromLatin1(c.keys);
    type(s, keys.left(4));
    EXPECT_FALSE(s.typedRefused);  // not checked before the year is typed
    const DateFieldEffects e = type(s, keys.mid(4));
    EXPECT_TRUE(e.focusNext);
    EXPECT_EQ(value(s), QString::fromLatin1(c.value));
    EXPECT_EQ(typedDateText(s, QStringLiteral("/")), QString::fromLatin1(c.refused));
    EXPECT_EQ(s.typedRefused, qstrlen(c.refused) > 0);
    // The held date is never a day nobody typed.
    if (qstrlen(c.refused) == 0) {
      EXPECT_EQ(held(s), QString::fromLatin1(c.value) + QStringLiteral(" 09:00:00"));
    }
  }
}

TEST(DateFieldDigits, ARefusedDateIsMendedByTypingOrSteppingAndReplacedByAnyNewDate) {
  DateFieldState s = field("2024-03-15 09:00:00");
  select(s, Segment::Day);
  type(s, QStringLiteral("31022001"));
  ASSERT_TRUE(s.typedRefused);
  const DateFieldGeometry::SegmentTexts texts = DateFieldGeometry::segmentTexts(s);
  EXPECT_EQ(texts.day + texts.month + texts.year, QStringLiteral("31022001"));  // shown as typed

  // Typing the day again names a day: that day, and the mark goes.
  select(s, Segment::Day);
  type(s, QStringLiteral("28"));
  EXPECT_FALSE(s.typed.has_value());
  EXPECT_FALSE(s.typedRefused);
  EXPECT_EQ(held(s), QStringLiteral("2001-02-28 09:00:00"));

  // Stepping a typed day steps what is shown.
  select(s, Segment::Day);
  type(s, QStringLiteral("30"));
  select(s, Segment::Day);
  step(s, -1);
  EXPECT_EQ(value(s), QStringLiteral("2001-02-29"));
  step(s, -1);
  EXPECT_EQ(value(s), QStringLiteral("2001-02-28"));
  EXPECT_FALSE(s.typed.has_value());

  // Leaving the field checks what is typed, even without the year.
  select(s, Segment::Day);
  type(s, QStringLiteral("3104"));
  EXPECT_FALSE(s.typedRefused);
  focusLost(s);
  EXPECT_TRUE(s.typedRefused);
  EXPECT_EQ(typedDateText(s, QStringLiteral("-")), QStringLiteral("31-04-2001"));

  // A loaded value, a chosen day and clearing replace the typed date.
  setValue(s, QStringLiteral("1999-12-31"));
  EXPECT_FALSE(s.typed.has_value());
  EXPECT_FALSE(s.typedRefused);
  select(s, Segment::Month);
  type(s, QStringLiteral("02"));
  EXPECT_EQ(value(s), QStringLiteral("1999-02-31"));
  setDateOnly(s, DateTime(2000, 1, 5));
  EXPECT_EQ(value(s), QStringLiteral("2000-01-05"));
  select(s, Segment::Day);
  type(s, QStringLiteral("31"));
  type(s, QStringLiteral("02"));
  clearDate(s);
  EXPECT_EQ(value(s), QString());
  EXPECT_EQ(typedDateText(s, QStringLiteral("/")), QString());
}

TEST(DateFieldDigits, ATypedDateWithHoursKeepsItsTimeAndIsCheckedWhenTheYearIsLeft) {
  DateFieldState s = field("2024-03-15 14:05:00", true);
  select(s, Segment::Day);
  type(s, QStringLiteral("3002"));
  EXPECT_EQ(value(s), QStringLiteral("2024-02-30 14:05:00"));
  EXPECT_FALSE(s.typedRefused);
  keyDown(s, kKeyTab, false);  // year to hour
  EXPECT_TRUE(s.typedRefused);
  EXPECT_EQ(s.selected, Segment::Hour);
}

TEST(DateFieldDigits, ADigitWithNoSelectionDefinesTheFieldWithoutChangingIt) {
  DateFieldState s = field("2024-03-15 10:00:00");
  setUndefined(s);
  const DateFieldEffects e = keyDown(s, u'7', false);
  EXPECT_FALSE(s.undefined);
  EXPECT_TRUE(e.markChanged);
  EXPECT_EQ(e.changes, 1);
  EXPECT_EQ(held(s), QStringLiteral("0001-01-01 00:00:00"));
}

// --------------------------------------------------------------- geometry

TEST(DateFieldGeometry, TextsWidthsAndBoundsComeFromOneFontMetrics) {
  using namespace DateFieldGeometry;
  const QFontMetrics metrics(segmentFont());
  const Separators separators;

  DateFieldState undefined;
  EXPECT_EQ(lineOfText(undefined, segmentTexts(undefined), separators), QStringLiteral("00/00/0000"));
  undefined.showHours = true;
  EXPECT_EQ(lineOfText(undefined, segmentTexts(undefined), separators), QStringLiteral("00/00/0000 00:00"));

  DateFieldState s = field("0987-03-07 14:05:09", true, true);
  const SegmentTexts texts = segmentTexts(s);
  EXPECT_EQ(lineOfText(s, texts, separators), QStringLiteral("07/03/0987 14:05:09"));
  const SegmentWidths w = measure(metrics, texts, separators);
  EXPECT_EQ(w.day, metrics.horizontalAdvance(QStringLiteral("07")) + 1);
  EXPECT_EQ(w.month, metrics.horizontalAdvance(QStringLiteral("03")));
  EXPECT_EQ(w.dateSeparator, metrics.horizontalAdvance(QStringLiteral("/")) + 1);
  EXPECT_GT(w.year, w.month);

  const Bounds day = bounds(w, Segment::Day);
  const Bounds month = bounds(w, Segment::Month);
  const Bounds second = bounds(w, Segment::Second);
  EXPECT_EQ(day.left, 10);
  EXPECT_EQ(day.right, 10 + w.day);
  EXPECT_EQ(month.left, day.right + w.dateSeparator);
  EXPECT_EQ(second.right, 10 + w.day + 2 * w.dateSeparator + w.month + w.year + w.betweenDateAndHour + w.hour +
                              2 * w.hourSeparator + w.minute + w.second);

  EXPECT_EQ(hitTest(w, day.right, true, true), Segment::Day);       // the right bound belongs to the segment
  EXPECT_EQ(hitTest(w, day.right + 1, true, true), Segment::None);  // on the "/"
  EXPECT_EQ(hitTest(w, 9, true, true), Segment::None);
  EXPECT_EQ(hitTest(w, month.left, true, true), Segment::Month);
  EXPECT_EQ(hitTest(w, second.left, true, true), Segment::Second);
  EXPECT_EQ(hitTest(w, second.left, true, false), Segment::None);  // seconds not shown
  EXPECT_EQ(hitTest(w, bounds(w, Segment::Hour).left, false, false), Segment::None);

  // Where bounds meet, the last segment tested wins.
  const SegmentWidths zero;
  EXPECT_EQ(hitTest(zero, 10, false, false), Segment::Year);
  EXPECT_EQ(hitTest(zero, 10, true, true), Segment::Second);
}

TEST(DateFieldGeometry, TimeTextsNotShownKeepTheirLastValues) {
  using namespace DateFieldGeometry;
  DateFieldState s = field("2024-03-07 14:05:09", true, false);
  SegmentTexts before;
  before.second = QStringLiteral("42");
  const SegmentTexts texts = segmentTexts(s, before);
  EXPECT_EQ(texts.hour, QStringLiteral("14"));
  EXPECT_EQ(texts.second, QStringLiteral("42"));
  s.date = DateTime(-5, 1, 2);
  EXPECT_EQ(segmentTexts(s).year, QStringLiteral("-0005"));
}

// A cleared field takes a date typed whole: the segments not typed yet are
// missing (zeros, refused), never the empty field's 1 January of year 1; a
// "/" right after two digits moved the selection on is that move.
TEST(DateFieldDigits, ADateTypedIntoAClearedFieldIsWholeOrRefused) {
  struct Case {
    const char* keys;     // after Backspace, from the day on
    const char* value;    // GetValue
    const char* refused;  // the text a save refuses; "" when the field holds a date
  };
  const Case cases[] = {
      {"15", "0000-00-15", "15/00/0000"},
      {"15/03", "0000-03-15", "15/03/0000"},
      {"15/03/", "0000-03-15", "15/03/0000"},
      {"15\t\t", "0000-00-15", "15/00/0000"},  // Tab moves on without typing
      {"15/03/2016", "2016-03-15", ""},
      {"15-03-2016", "2016-03-15", ""},
      {"15032016", "2016-03-15", ""},
      {"5/3/2016", "2016-03-05", ""},
      {"05/3/2016", "2016-03-05", ""},
      // a year of one or two digits is a year of this era, as the reader
      // of typed dates reads it; three digits are a year half typed
      {"15/03/16", "2016-03-15", ""},
      {"1/1/99", "1999-01-01", ""},
      {"1/1/50", "2050-01-01", ""},
      {"1/1/51", "1951-01-01", ""},
      {"29/02/00", "2000-02-29", ""},
      {"7/8/5", "2005-08-07", ""},
      {"1/1/016", "016-01-01", "01/01/016"},
      {"1/1/0016", "0016-01-01", ""},
      // "." separates as "/" and "-" do
      {"5.3.2016", "2016-03-05", ""},
      {"15.03.16", "2016-03-15", ""},
      {"15.03.2016", "2016-03-15", ""},
      // a day the month lacks stays refused however it is typed
      {"31/02/2016", "2016-02-31", "31/02/2016"},
      // a second "/" is a move of its own: the month is left missing
      {"15//2016", "2016-00-15", "15/00/2016"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    DateFieldState s = field("2010-06-20 00:00:00");
    focusGained(s, false);
    keyDown(s, kKeyBackspace, false);
    ASSERT_TRUE(s.undefined);
    type(s, QString::fromLatin1(c.keys));
    focusLost(s);
    EXPECT_FALSE(s.undefined);
    EXPECT_EQ(value(s), QString::fromLatin1(c.value));
    EXPECT_EQ(typedDateText(s, QStringLiteral("/")), QString::fromLatin1(c.refused));
    EXPECT_EQ(s.typedRefused, qstrlen(c.refused) > 0);  // shown marked
    const DateFieldGeometry::SegmentTexts texts = DateFieldGeometry::segmentTexts(s);
    const QString refused = QString::fromLatin1(c.refused);
    if (!refused.isEmpty()) EXPECT_EQ(texts.day + u'/' + texts.month + u'/' + texts.year, refused);
  }

  // Completing the date takes the refusal away; a date loaded, chosen or
  // cleared again replaces what was typed.
  DateFieldState s = field("2010-06-20 00:00:00");
  focusGained(s, false);
  keyDown(s, kKeyBackspace, false);
  type(s, QStringLiteral("15"));
  focusLost(s);
  ASSERT_TRUE(s.typedRefused);
  focusGained(s, false);
  select(s, Segment::Month);
  type(s, QStringLiteral("032016"));
  EXPECT_EQ(value(s), QStringLiteral("2016-03-15"));
  EXPECT_EQ(typedDateText(s, QStringLiteral("/")), QString());
  EXPECT_FALSE(s.typedRefused);
  clearDate(s);
  type(s, QStringLiteral("07"));
  setDateOnly(s, DateTime(2001, 2, 3));
  EXPECT_EQ(value(s), QStringLiteral("2001-02-03"));
  clearDate(s);
  type(s, QStringLiteral("07"));
  clearDate(s);
  EXPECT_EQ(value(s), QString());
  EXPECT_EQ(typedDateText(s, QStringLiteral("/")), QString());
  // Stepping an empty field starts a date too: the segment stepped is given.
  select(s, Segment::Month);
  step(s, 1);
  EXPECT_EQ(typedDateText(s, QStringLiteral("/")), QStringLiteral("00/02/0000"));

  // A field that was never empty keeps its other segments.
  DateFieldState kept = field("2010-06-20 00:00:00");
  focusGained(kept, false);
  type(kept, QStringLiteral("15"));
  focusLost(kept);
  EXPECT_EQ(value(kept), QStringLiteral("2010-06-15"));
  EXPECT_FALSE(kept.typedRefused);
}

// Typed over a date the field holds: the date typed and no other, the dotted
// form included; a year half typed is refused as typed and the held date
// stays until the year is typed whole.
TEST(DateFieldDigits, ADateTypedOverAHeldDateIsTheDateTyped) {
  struct Case {
    const char* keys;     // from the day on
    const char* value;    // GetValue
    const char* refused;  // the text a save refuses; "" when the field holds a date
  };
  const Case cases[] = {
      {"5.3.2016", "2016-03-05", ""}, {"05.03.16", "2016-03-05", ""},        {"5-3-99", "1999-03-05", ""},
      {"15/03/16", "2016-03-15", ""}, {"1/1/016", "016-01-01", "01/01/016"}, {"29.02.23", "2023-02-29", "29/02/2023"},
      {"29.02.24", "2024-02-29", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    DateFieldState s = field("2010-06-20 08:30:00");
    focusGained(s, false);
    type(s, QString::fromLatin1(c.keys));
    focusLost(s);
    EXPECT_EQ(value(s), QString::fromLatin1(c.value));
    EXPECT_EQ(typedDateText(s, QStringLiteral("/")), QString::fromLatin1(c.refused));
    EXPECT_EQ(s.typedRefused, qstrlen(c.refused) > 0);
    // The held date is the day typed, its time of day kept.
    if (qstrlen(c.refused) == 0) EXPECT_EQ(held(s), QString::fromLatin1(c.value) + QStringLiteral(" 08:30:00"));
  }

  // A year half typed is mended by typing the year again.
  DateFieldState s = field("2010-06-20 08:30:00");
  focusGained(s, false);
  type(s, QStringLiteral("1/1/016"));
  ASSERT_TRUE(s.yearHalfTyped);
  EXPECT_EQ(DateFieldGeometry::segmentTexts(s).year, QStringLiteral("016"));
  select(s, Segment::Year);
  type(s, QStringLiteral("16"));
  EXPECT_FALSE(s.yearHalfTyped);
  EXPECT_EQ(typedDateText(s, QStringLiteral("/")), QString());
  EXPECT_EQ(value(s), QStringLiteral("2016-01-01"));
  // Or stepped with the arrows, as the year it shows.
  select(s, Segment::Year);
  type(s, QStringLiteral("201"));
  ASSERT_TRUE(s.yearHalfTyped);
  step(s, 1);
  EXPECT_FALSE(s.yearHalfTyped);
  EXPECT_EQ(value(s), QStringLiteral("0202-01-01"));
}
