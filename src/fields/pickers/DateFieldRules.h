// The rules of the segmented date field, kept apart from its widget: the
// value it exchanges with its page window as SQL text, the selected segment,
// stepping a segment up and down, the key table and the typing of digits.
// Each rule works on a DateFieldState and answers the DateFieldEffects the
// widget carries out (raise Change, mark the page window changed, redraw,
// move the focus on), so every rule is tested without a window.
//
// Keys reach the table as one-character codes: the arrows 28 left, 29
// right, 30 up, 31 down; 8 Backspace, 9 Tab, 127 Delete and 63289 the
// keypad Clear key; any other key as its own text (dateKeyText).
//
// Where the field's historical behaviour lost data it is mended here:
// - typed digits collect in the key buffer and write their segment only
//   when the buffer's value fits it (a leading 0 waits for the next digit
//   instead of moving the date into the month or year before); a digit
//   typed into a full buffer starts a new one;
// - a date is the date typed: day, month and year typed that name no day
//   (31 February, 29 February 2023) are kept as typed, shown, and never
//   moved to another day. The field checks them once the year is typed
//   whole, the year is left or the field loses the focus, and then shows
//   them marked; a save asks the field (typedDateText) and refuses them.
//   Typing on until they name a day writes that day;
// - a date is typed whole: once an empty field takes a digit, the day,
//   month and year not typed yet are missing (shown as zeros, never taken
//   from the empty field's 1 January of year 1), and the date is refused
//   like a day its month lacks until each is typed;
// - the year typed is read as the reader of typed dates reads a year of as
//   many digits (TypedValues::yearOfThisEra): one or two digits are a year
//   of this era ("16" is 2016, "99" is 1999), four are the year itself
//   ("0016"), and three are a year half typed, which names no day: it is
//   shown and refused as typed ("01/01/016") until the year is typed again;
// - "/", "-" and "." end a segment as the reader's separators do, and one
//   typed right after two digits moved the selection on by themselves is
//   that move, not another one ("15/03/2016" and "15.03.2016" are typed as
//   "15032016" is, as "5/3/2016" already was);
// - an empty value in a field that shows today by default shows the current
//   moment, never the date of the record shown before; a value that reads
//   as no date makes the field undefined instead of keeping the old date;
// - a date-only field reads the date part of date-time text (PostgreSQL
//   timestamps with a fraction of a second or a time zone included), and a
//   field with hours reads a date alone as midnight;
// - clearing a defined field marks the page window changed, as typing does;
// - every rule that needs the held date creates it (holding now) when the
//   field was never opened.
#pragma once

#include "platform/DateTime.h"

#include <QString>
#include <optional>

class QKeyEvent;

namespace DateFieldRules {

enum class Segment { None, Day, Month, Year, Hour, Minute, Second };

// Key codes of the table.
constexpr char16_t kKeyBackspace = 8;
constexpr char16_t kKeyTab = 9;
constexpr char16_t kKeyLeft = 28;
constexpr char16_t kKeyRight = 29;
constexpr char16_t kKeyUp = 30;
constexpr char16_t kKeyDown = 31;
constexpr char16_t kKeyDelete = 127;
constexpr char16_t kKeyClear = 63289;

// Day, month and year as the user typed them, when they name no day.
struct TypedDate {
  qint64 year = 1;
  qint64 month = 1;
  qint64 day = 1;
  friend bool operator==(const TypedDate&, const TypedDate&) = default;
};

struct DateFieldState {
  std::optional<platform::DateTime> date;  // none until the field opens
  // The date segments typed, while they name no day; the held date keeps
  // the last day they named.
  std::optional<TypedDate> typed;
  bool typedRefused = false;  // the typed date was checked: the field shows it marked
  // The year segment holds three digits typed: a year half typed, kept in
  // `typed` (never in the held date) and written with three digits.
  bool yearHalfTyped = false;
  // The date segments not typed since the field was empty (bits of
  // segmentBit); the held date's components there stand for nothing.
  unsigned missing = 0;
  // The last digit moved the selection on by itself.
  bool movedBySelf = false;
  bool undefined = true;   // shows zeros, answers ""
  bool dateduJour = true;  // an empty value shows now
  bool showHours = false;
  bool showSeconds = false;  // only together with showHours
  Segment selected = Segment::None;
  QString keyBuffer;  // digits typed into the segment
};

// What the widget does after a rule, in this order: mark the page window
// changed, raise Change `changes` times, move the focus to the next control
// or redraw.
struct DateFieldEffects {
  bool consumed = false;  // a key: it goes no further
  bool markChanged = false;
  int changes = 0;
  bool redraw = false;
  bool focusNext = false;

  DateFieldEffects& operator+=(const DateFieldEffects& later);
};

// ---- the held date

// The held date, created holding now when the field never opened.
platform::DateTime& heldDate(DateFieldState& state);
int component(const platform::DateTime& date, Segment segment);
// Writes one component; out-of-range values roll over into the next unit.
void setComponent(platform::DateTime& date, Segment segment, qint64 value);

// ---- the typed date

// Whether day, month and year name a day of the calendar.
bool namesADay(const TypedDate& date);
// The bit of a date segment in DateFieldState::missing (0 for the others).
unsigned segmentBit(Segment segment);
// Whether a date segment still waits to be typed.
bool isMissing(const DateFieldState& state, Segment segment);
// The date segments the field shows: the typed ones, else the held date's.
TypedDate shownDate(DateFieldState& state);
// Drops a typed date that names no day or misses a segment (a new date
// replaces it).
void forgetTyped(DateFieldState& state);
// Checks the typed date: when it names no day or misses a segment the
// field shows it marked. True when the field holds a date (nothing typed
// is pending).
bool checkTyped(DateFieldState& state);
// A number written with at least `digits` digits, its sign before them
// ("07", "0987", "-0005"): the segments' "00" and "0000" patterns.
QString paddedNumber(qint64 value, int digits);
// The year segment's text: four digits, or the three of a year half typed.
QString yearText(const DateFieldState& state, qint64 year);
// The typed date that names no day or misses a segment, as the field shows
// it ("31/02/2001", "15/00/0000", "01/01/016" with separator "/"); empty
// when the field holds a date.
QString typedDateText(const DateFieldState& state, const QString& separator);

// ---- value text

// The date a value text gives a field: the SQL date (date-only, replacing
// the held date's date part) or the SQL date-time (with hours; a date alone
// is midnight). A time-zone suffix and a fraction of a second are dropped.
// None when the text holds no date.
std::optional<platform::DateTime> readValue(const QString& text, bool showHours, const platform::DateTime& held);
DateFieldEffects setValue(DateFieldState& state, const QString& text);
// "" when undefined; the SQL date-time with hours, else the SQL date. A
// typed date that names no day answers its typed segments in the SQL order
// ("2001-02-31", "0000-00-15" for a missing month and year), which no
// column takes: the save refuses it before.
QString value(const DateFieldState& state);

DateFieldEffects setDate(DateFieldState& state, const platform::DateTime& date);
// The date part of `date` into the held date, its time of day kept.
DateFieldEffects setDateOnly(DateFieldState& state, const platform::DateTime& date);
// 1 January of year 1 at midnight, shown as zeros.
DateFieldEffects setUndefined(DateFieldState& state);
DateFieldEffects clearDate(DateFieldState& state);

// ---- selection

// Selects a segment and empties the key buffer.
void select(DateFieldState& state, Segment segment);
// Clears the selection; the key buffer stays.
void selectNone(DateFieldState& state);
// The segment after (before) the given one among those shown; None at the end.
Segment nextShown(const DateFieldState& state, Segment segment);
Segment previousShown(const DateFieldState& state, Segment segment);
// Day to month to year (to the time segments shown); the last shown segment
// or none selected stays. Always redraws.
DateFieldEffects selectNext(DateFieldState& state);
void selectPrevious(DateFieldState& state);

// ---- stepping, keys, digits, focus

// +1 or -1 on the selected segment, carrying into the neighbouring units.
DateFieldEffects step(DateFieldState& state, int delta);
// One key of the table; shiftDown is read for Tab only.
DateFieldEffects keyDown(DateFieldState& state, char16_t key, bool shiftDown);
DateFieldEffects typeDigit(DateFieldState& state, int digit);
// Focus gained selects the day, or with Shift (a Shift-Tab from the control
// after) the last time segment shown. Focus lost checks the typed date.
void focusGained(DateFieldState& state, bool shiftDown);
void focusLost(DateFieldState& state);

// The table's code of a Qt key event (Key_Backtab is Tab; the caller reads
// Shift from the key state or the Backtab itself); 0 for none.
char16_t dateKeyText(const QKeyEvent& event);

}  // namespace DateFieldRules
