// Segment texts, widths, bounds and the click test of the date field.
#include "fields/pickers/DateFieldGeometry.h"

namespace DateFieldGeometry {

namespace {

using DateFieldRules::paddedNumber;

qint64 widthOf(const QFontMetrics& metrics, const QString& text) {
  return static_cast<qint64>(metrics.horizontalAdvance(text));
}

}  // namespace

QFont segmentFont() {
  QFont font(QStringLiteral("Helvetica"));
  // A size in pixels keeps the text in step with the pixel constants of the layout. Painting and
  // measuring both take their font from here.
  font.setPixelSize(14);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// An undefined state gives zeros for all six segments. Otherwise the date segments are renewed,
// and the time segments only when shown: the hidden ones keep the text of `previous`.
SegmentTexts segmentTexts(const DateFieldState& state, const SegmentTexts& previous) {
  SegmentTexts t = previous;
  if (state.undefined || !state.date) {
    const QString zero = QStringLiteral("00");
    return {zero, zero, QStringLiteral("0000"), zero, zero, zero};
  }
  const platform::DateTime& d = *state.date;
  // A typed date that names no day shows as it was typed.
  const DateFieldRules::TypedDate shown = state.typed ? *state.typed
                                                      : DateFieldRules::TypedDate{d.year(), d.month(), d.day()};
  // A segment not typed yet into a date begun in an empty field shows zeros.
  using DateFieldRules::isMissing;
  // When only day 5 has been typed into an empty field, the day shows 05 and the month 00,
  // although the state already holds a whole date.
  t.day = paddedNumber(isMissing(state, Segment::Day) ? 0 : shown.day, 2);
  t.month = paddedNumber(isMissing(state, Segment::Month) ? 0 : shown.month, 2);
  t.year = DateFieldRules::yearText(state, isMissing(state, Segment::Year) ? 0 : shown.year);
  if (state.showHours) {
    // The time is read from the held date even while a typed date is shown, since a typed date
    // carries only year, month and day.
    t.hour = paddedNumber(d.hour(), 2);
    t.minute = paddedNumber(d.minute(), 2);
    if (state.showSeconds) t.second = paddedNumber(d.second(), 2);
  }
  return t;
}

QString lineOfText(const DateFieldState& state, const SegmentTexts& texts, const Separators& separators) {
  QString line = texts.day + separators.date + texts.month + separators.date + texts.year;
  if (state.showHours) {
    line += separators.betweenDateAndHour + texts.hour + separators.hour + texts.minute;
    if (state.showSeconds) line += separators.hour + texts.second;
  }
  return line;
}

SegmentWidths measure(const QFontMetrics& metrics, const SegmentTexts& texts, const Separators& separators) {
  SegmentWidths w;
  // The day and each separator get one extra pixel, and these add up along the line: the month
  // starts 2 pixels beyond the sum of the plain advances, the year 3, the second 6.
  w.day = widthOf(metrics, texts.day) + 1;
  w.month = widthOf(metrics, texts.month);
  w.year = widthOf(metrics, texts.year);
  w.dateSeparator = widthOf(metrics, separators.date) + 1;
  w.hourSeparator = widthOf(metrics, separators.hour) + 1;
  w.betweenDateAndHour = widthOf(metrics, separators.betweenDateAndHour) + 1;
  w.hour = widthOf(metrics, texts.hour);
  w.minute = widthOf(metrics, texts.minute);
  w.second = widthOf(metrics, texts.second);
  return w;
}

qint64 neededCanvasWidth(const QFontMetrics& metrics, const DateFieldState& state, const Separators& separators) {
  // Every digit of the field's line is the widest digit of the font.
  int widest = 0;
  // Digits may differ in width in a proportional font, so the widest is searched for instead of
  // assumed.
  QChar widestDigit = QLatin1Char('0');
  for (char16_t d = u'0'; d <= u'9'; ++d) {
    const int width = metrics.horizontalAdvance(QChar(d));
    if (width > widest) {
      widest = width;
      widestDigit = QChar(d);
    }
  }
  // Filling the line with that digit makes the result independent of the date held, so the field
  // need not grow again when its value changes.
  const QString two(2, widestDigit);
  const SegmentTexts texts{two, two, QString(4, widestDigit), two, two, two};
  // The bounds the click test uses: each segment ends where it is drawn.
  const Segment last = !state.showHours ? Segment::Year : state.showSeconds ? Segment::Second : Segment::Minute;
  return bounds(measure(metrics, texts, separators), last).right + kTextRightMargin;
}

Bounds bounds(const SegmentWidths& w, Segment segment) {
  // Each bound is the previous one plus a width, from the day's left.
  const qint64 leftOfDay = kTextLeft;
  // With 8-pixel digits and a 4-pixel separator, the day is 17 wide, the separator 5, the month 16
  // and the year 32. Counted from the day's left, the month spans 22 to 38 and the year 43 to 75.
  const qint64 leftOfMonth = leftOfDay + w.day + w.dateSeparator;
  const qint64 leftOfYear = leftOfMonth + w.month + w.dateSeparator;
  const qint64 leftOfHour = leftOfYear + w.year + w.betweenDateAndHour;
  const qint64 leftOfMinute = leftOfHour + w.hour + w.hourSeparator;
  const qint64 leftOfSecond = leftOfMinute + w.minute + w.hourSeparator;
  switch (segment) {
    case Segment::Day: return {leftOfDay, leftOfDay + w.day};
    case Segment::Month: return {leftOfMonth, leftOfMonth + w.month};
    case Segment::Year: return {leftOfYear, leftOfYear + w.year};
    case Segment::Hour: return {leftOfHour, leftOfHour + w.hour};
    case Segment::Minute: return {leftOfMinute, leftOfMinute + w.minute};
    case Segment::Second: return {leftOfSecond, leftOfSecond + w.second};
    case Segment::None: break;
  }
  // No segment has empty bounds of its own; callers get a default Bounds.
  return {};
}

Segment hitTest(const SegmentWidths& widths, qint64 x, bool showHours, bool showSeconds) {
  Segment hit = Segment::None;
  const auto test = [&](Segment s) {
    const Bounds b = bounds(widths, s);
    // Both ends count as inside. Measured separators are at least one pixel wide, so neighbouring
    // segments do not share a position. With the day at 0 to 17 and the month from 22, an x of 20
    // past the day's left hits nothing.
    if (b.left <= x && x <= b.right) hit = s;
  };
  test(Segment::Day);
  test(Segment::Month);
  test(Segment::Year);
  // bounds answers for time segments even when they are hidden, so they must be left out here, or
  // a click right of the year could select one.
  if (showHours) {
    test(Segment::Hour);
    test(Segment::Minute);
    if (showSeconds) test(Segment::Second);
  }
  return hit;
}

}  // namespace DateFieldGeometry
