// The date field's rules: value text, selection, stepping, keys and digits.
#include "fields/pickers/DateFieldRules.h"

#include "db/engine/ValueText.h"
#include "grid/CommonListBox.h"
#include "util/TypedValues.h"

#include <QKeyEvent>
#include <algorithm>
#include <utility>

namespace DateFieldRules {

using platform::DateTime;

DateFieldEffects& DateFieldEffects::operator+=(const DateFieldEffects& later) {
  consumed = consumed || later.consumed;
  markChanged = markChanged || later.markChanged;
  changes += later.changes;
  redraw = redraw || later.redraw;
  focusNext = focusNext || later.focusNext;
  return *this;
}

namespace {

int daysIn(qint64 year, qint64 month) { return DateTime(year, month, 1).daysInMonth(); }

// Whether a typed value may be written into its segment as it stands.
bool fits(Segment segment, qint64 value) {
  switch (segment) {
    case Segment::Day: return value >= 1 && value <= 31;
    case Segment::Month: return value >= 1 && value <= 12;
    case Segment::Year: return true;
    case Segment::Hour: return value >= 0 && value <= 23;
    case Segment::Minute:
    case Segment::Second: return value >= 0 && value <= 59;
    case Segment::None: return false;
  }
  return false;
}

bool isDateSegment(Segment segment) {
  return segment == Segment::Day || segment == Segment::Month || segment == Segment::Year;
}

constexpr unsigned kWholeDate = 7;  // day, month and year

// Drops the typed segments that named no day; the segments still missing stay.
void dropTyped(DateFieldState& state) {
  state.typed.reset();
  state.typedRefused = false;
  state.yearHalfTyped = false;
}

qint64& part(TypedDate& date, Segment segment) {
  switch (segment) {
    case Segment::Day: return date.day;
    case Segment::Month: return date.month;
    default: return date.year;
  }
}

// Date segments the user gave: the day they name goes into the held date,
// its time of day kept; segments that name no day wait as they are, so
// that typing never moves the date to a day nobody typed. A year half
// typed (three digits) names no day whatever it holds.
void writeDateSegments(DateFieldState& state, const TypedDate& date) {
  if (namesADay(date) && !state.yearHalfTyped) {
    heldDate(state).setDate(date.year, date.month, date.day);
    dropTyped(state);
  } else {
    state.typed = date;
  }
}

qsizetype fullBuffer(Segment segment) { return segment == Segment::Year ? 4 : 2; }

// The keys that end a segment, as the reader takes them between day, month
// and year.
bool isSeparator(char16_t key) { return key == u'/' || key == u'-' || key == u'.'; }

DateFieldEffects moveForward(DateFieldState& state) {
  DateFieldEffects e;
  state.keyBuffer.clear();
  e.redraw = true;
  // Leaving the year completes the date: it is checked.
  if (state.selected == Segment::Year) checkTyped(state);
  const Segment next = state.selected == Segment::None ? Segment::Day : nextShown(state, state.selected);
  if (next == Segment::None) {
    selectNone(state);
    return e;  // not consumed: a Tab then leaves the field
  }
  select(state, next);
  e.consumed = true;
  return e;
}

DateFieldEffects moveBackward(DateFieldState& state) {
  DateFieldEffects e;
  state.keyBuffer.clear();
  e.redraw = true;
  Segment previous = previousShown(state, state.selected);
  if (state.selected == Segment::None)
    previous = !state.showHours ? Segment::Year : state.showSeconds ? Segment::Second : Segment::Minute;
  if (previous == Segment::None) {
    selectNone(state);
    return e;
  }
  select(state, previous);
  e.consumed = true;
  return e;
}

DateFieldEffects swallow(DateFieldState& state) {
  state.keyBuffer.clear();
  DateFieldEffects e;
  e.consumed = true;
  return e;
}

// The date segments shown, a missing one as 0.
TypedDate shownWithZeros(const DateFieldState& state) {
  TypedDate t;
  if (state.typed) {
    t = *state.typed;
  } else if (state.date) {
    t = {state.date->year(), state.date->month(), state.date->day()};
  }
  if (isMissing(state, Segment::Day)) t.day = 0;
  if (isMissing(state, Segment::Month)) t.month = 0;
  if (isMissing(state, Segment::Year)) t.year = 0;
  return t;
}

}  // namespace

// ------------------------------------------------------------ the held date

DateTime& heldDate(DateFieldState& state) {
  if (!state.date) state.date = DateTime::now();
  return *state.date;
}

int component(const DateTime& date, Segment segment) {
  switch (segment) {
    case Segment::Day: return date.day();
    case Segment::Month: return date.month();
    case Segment::Year: return date.year();
    case Segment::Hour: return date.hour();
    case Segment::Minute: return date.minute();
    case Segment::Second: return date.second();
    case Segment::None: return 0;
  }
  return 0;
}

void setComponent(DateTime& date, Segment segment, qint64 value) {
  switch (segment) {
    case Segment::Day: date.setDay(value); break;
    case Segment::Month: date.setMonth(value); break;
    case Segment::Year: date.setYear(value); break;
    case Segment::Hour: date.setHour(value); break;
    case Segment::Minute: date.setMinute(value); break;
    case Segment::Second: date.setSecond(value); break;
    case Segment::None: break;
  }
}

// ---------------------------------------------------------- the typed date

bool namesADay(const TypedDate& date) {
  return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= daysIn(date.year, date.month);
}

unsigned segmentBit(Segment segment) {
  switch (segment) {
    case Segment::Day: return 1;
    case Segment::Month: return 2;
    case Segment::Year: return 4;
    default: return 0;
  }
}

bool isMissing(const DateFieldState& state, Segment segment) { return (state.missing & segmentBit(segment)) != 0; }

TypedDate shownDate(DateFieldState& state) {
  if (state.typed) return *state.typed;
  const DateTime& held = heldDate(state);
  return {held.year(), held.month(), held.day()};
}

void forgetTyped(DateFieldState& state) {
  dropTyped(state);
  state.missing = 0;
}

bool checkTyped(DateFieldState& state) {
  if (!state.typed && state.missing == 0) return true;
  state.typedRefused = true;
  return false;
}

QString paddedNumber(qint64 value, int digits) {
  const QString text = QString::number(value < 0 ? -value : value).rightJustified(digits, QLatin1Char('0'));
  return value < 0 ? QLatin1Char('-') + text : text;
}

QString yearText(const DateFieldState& state, qint64 year) { return paddedNumber(year, state.yearHalfTyped ? 3 : 4); }

QString typedDateText(const DateFieldState& state, const QString& separator) {
  if ((!state.typed && state.missing == 0) || state.undefined) return QString();
  const TypedDate t = shownWithZeros(state);
  return paddedNumber(t.day, 2) + separator + paddedNumber(t.month, 2) + separator + yearText(state, t.year);
}

// ------------------------------------------------------------- value text

std::optional<DateTime> readValue(const QString& text, bool showHours, const DateTime& held) {
  // The wall-clock fields as written: an offset set aside, PostgreSQL's
  // " BC" a year before 1.
  const std::optional<DateTime> read = ValueText::toDate(text);
  if (!read || showHours) return read;
  DateTime date = held;
  date.setDate(read->year(), read->month(), read->day());
  return date;
}

DateFieldEffects setValue(DateFieldState& state, const QString& text) {
  forgetTyped(state);
  DateFieldEffects e;
  e.redraw = true;
  if (text.isEmpty()) {
    if (state.dateduJour) state.date = DateTime::now();
    state.undefined = !state.dateduJour;
    return e;
  }
  const std::optional<DateTime> read = readValue(text, state.showHours, heldDate(state));
  if (read) state.date = *read;
  state.undefined = !read.has_value();
  e.changes = 1;
  return e;
}

QString value(const DateFieldState& state) {
  if (!state.date || state.undefined) return QString();
  if (state.typed || state.missing != 0) {
    const TypedDate t = shownWithZeros(state);
    const QString date = yearText(state, t.year) + u'-' + paddedNumber(t.month, 2) + u'-' + paddedNumber(t.day, 2);
    return state.showHours ? date + u' ' + state.date->sqlTime() : date;
  }
  return state.showHours ? state.date->sqlDateTime() : state.date->sqlDate();
}

DateFieldEffects setDate(DateFieldState& state, const DateTime& date) {
  forgetTyped(state);
  state.date = date;
  state.undefined = false;
  DateFieldEffects e;
  e.markChanged = true;
  e.changes = 1;
  e.redraw = true;
  return e;
}

DateFieldEffects setDateOnly(DateFieldState& state, const DateTime& date) {
  forgetTyped(state);
  heldDate(state).setDate(date.year(), date.month(), date.day());
  state.undefined = false;
  DateFieldEffects e;
  e.markChanged = true;
  e.redraw = true;
  return e;
}

DateFieldEffects setUndefined(DateFieldState& state) {
  forgetTyped(state);
  DateFieldEffects e;
  if (!state.undefined) e.changes = 1;
  state.date = DateTime(1, 1, 1, 0, 0, 0);
  state.undefined = true;
  e.redraw = true;
  return e;
}

DateFieldEffects clearDate(DateFieldState& state) {
  const bool wasDefined = !state.undefined;
  DateFieldEffects e = setUndefined(state);
  select(state, Segment::Day);
  e.markChanged = wasDefined;
  return e;
}

// --------------------------------------------------------------- selection

void select(DateFieldState& state, Segment segment) {
  state.selected = segment;
  state.keyBuffer.clear();
  state.movedBySelf = false;
}

void selectNone(DateFieldState& state) { state.selected = Segment::None; }

Segment nextShown(const DateFieldState& state, Segment segment) {
  switch (segment) {
    case Segment::Day: return Segment::Month;
    case Segment::Month: return Segment::Year;
    case Segment::Year: return state.showHours ? Segment::Hour : Segment::None;
    case Segment::Hour: return Segment::Minute;
    case Segment::Minute: return state.showSeconds ? Segment::Second : Segment::None;
    case Segment::Second:
    case Segment::None: return Segment::None;
  }
  return Segment::None;
}

Segment previousShown(const DateFieldState&, Segment segment) {
  switch (segment) {
    case Segment::Second: return Segment::Minute;
    case Segment::Minute: return Segment::Hour;
    case Segment::Hour: return Segment::Year;
    case Segment::Year: return Segment::Month;
    case Segment::Month: return Segment::Day;
    case Segment::Day:
    case Segment::None: return Segment::None;
  }
  return Segment::None;
}

DateFieldEffects selectNext(DateFieldState& state) {
  const Segment next = nextShown(state, state.selected);
  if (next != Segment::None) select(state, next);
  DateFieldEffects e;
  e.redraw = true;
  return e;
}

void selectPrevious(DateFieldState& state) {
  const Segment previous = previousShown(state, state.selected);
  if (previous != Segment::None) select(state, previous);
}

// ------------------------------------------------- stepping, keys, digits

DateFieldEffects step(DateFieldState& state, int delta) {
  DateFieldEffects e;
  e.redraw = true;
  if (state.selected == Segment::None) return e;
  DateTime& date = heldDate(state);
  // Stepping an empty field starts a date, as typing does.
  if (state.undefined) state.missing = kWholeDate;
  state.missing &= ~segmentBit(state.selected);
  if (state.typed && isDateSegment(state.selected)) {
    // A typed date steps from what it shows; past the segment's range it
    // carries like any other date.
    TypedDate t = *state.typed;
    part(t, state.selected) += delta;
    // The arrows step a half-typed year as the year it shows.
    if (state.selected == Segment::Year) state.yearHalfTyped = false;
    if (fits(state.selected, part(t, state.selected))) {
      writeDateSegments(state, t);
    } else if (state.yearHalfTyped) {
      return e;  // no carry into a year not typed whole
    } else {
      const DateTime carried(t.year, t.month, t.day);
      date.setDate(carried.year(), carried.month(), carried.day());
      dropTyped(state);
    }
  } else {
    setComponent(date, state.selected, qint64(component(date, state.selected)) + delta);
  }
  state.undefined = false;
  e.markChanged = true;
  e.changes = 1;
  return e;
}

DateFieldEffects typeDigit(DateFieldState& state, int digit) {
  const Segment segment = state.selected;
  if (state.keyBuffer.size() >= fullBuffer(segment)) state.keyBuffer.clear();
  state.keyBuffer += QChar(u'0' + digit);
  // The first digit typed into an empty field starts a date to type whole.
  if (state.undefined) state.missing = kWholeDate;
  state.undefined = false;
  DateFieldEffects e;
  e.markChanged = true;
  e.changes = 1;
  DateTime& date = heldDate(state);
  const qint64 typed = state.keyBuffer.toLongLong();
  if (fits(segment, typed)) {
    if (isDateSegment(segment)) {
      TypedDate t = shownDate(state);
      part(t, segment) = typed;
      if (segment == Segment::Year) {
        // The year typed so far is read as the reader of typed dates reads
        // a year of as many digits: one or two of this era, three refused.
        const std::optional<qint64> year = TypedValues::yearOfThisEra(typed, int(state.keyBuffer.size()));
        state.yearHalfTyped = !year.has_value();
        if (year) t.year = *year;
      }
      state.missing &= ~segmentBit(segment);
      writeDateSegments(state, t);
    } else {
      setComponent(date, segment, typed);
    }
  }

  const qsizetype n = state.keyBuffer.size();
  // Four year digits complete the date: it is checked.
  if (segment == Segment::Year && n >= 4) checkTyped(state);
  if (n >= 2 && segment != Segment::Year && segment != Segment::None) {
    e += selectNext(state);
    state.movedBySelf = state.selected != segment;
  } else if (!state.showHours && n >= 4 && segment == Segment::Year) {
    e.focusNext = true;
  } else {
    e.redraw = true;
  }
  return e;
}

DateFieldEffects keyDown(DateFieldState& state, char16_t key, bool shiftDown) {
  const bool movedBySelf = std::exchange(state.movedBySelf, false);
  if (isSeparator(key) && movedBySelf) {
    // The separator of the segment the digits completed: the move is made.
    DateFieldEffects e;
    e.consumed = true;
    return e;
  }
  if ((key == kKeyTab && !shiftDown) || key == kKeyRight || isSeparator(key)) return moveForward(state);
  if (key == kKeyTab || key == kKeyLeft) return moveBackward(state);
  if (key == kKeyUp || key == kKeyDown) {
    DateFieldEffects e = step(state, key == kKeyUp ? 1 : -1);
    state.keyBuffer.clear();
    e.consumed = true;
    return e;
  }
  if (key >= 32 && key <= 47) return swallow(state);
  if (key >= u'0' && key <= u'9') {
    DateFieldEffects e = typeDigit(state, key - u'0');
    e.consumed = true;
    return e;
  }
  if (key >= 58 && key <= 126) return swallow(state);
  if (key == kKeyClear || key == kKeyDelete || key == kKeyBackspace) {
    DateFieldEffects e = clearDate(state);
    e.consumed = true;
    return e;
  }
  return DateFieldEffects();
}

void focusGained(DateFieldState& state, bool shiftDown) {
  if (shiftDown && state.showHours)
    select(state, state.showSeconds ? Segment::Second : Segment::Minute);
  else
    select(state, Segment::Day);
}

void focusLost(DateFieldState& state) {
  selectNone(state);
  checkTyped(state);
}

char16_t dateKeyText(const QKeyEvent& event) {
  if (event.key() == Qt::Key_Clear) return kKeyClear;
  const QString text = CommonListBox::keyText(event);
  return text.isEmpty() ? char16_t(0) : text.at(0).unicode();
}

}  // namespace DateFieldRules
