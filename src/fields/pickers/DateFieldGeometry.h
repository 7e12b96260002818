// Where the date field's segments stand on its drawing canvas: the texts
// each segment shows, their widths measured with the font the field paints
// with, the left and right bound of every segment and the segment under a
// click. Painting and the click test use the same QFontMetrics, so a click
// lands on what is drawn whichever font stands in for "Helvetica" 14.
#pragma once

#include "fields/pickers/DateFieldRules.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace DateFieldGeometry {

using DateFieldRules::DateFieldState;
using DateFieldRules::Segment;

// The font the segments are drawn in; fontconfig substitutes a font of the
// same kind where Helvetica is not installed. Its size, 14, is in pixels,
// the unit of the designed layouts the field is placed by.
QFont segmentFont();

// Where the line of text starts on the canvas, and the room kept after it.
constexpr qint64 kTextLeft = 10;
constexpr qint64 kTextRightMargin = 4;

struct Separators {
  QString date = QStringLiteral("/");
  QString hour = QStringLiteral(":");
  QString betweenDateAndHour = QStringLiteral(" ");
};

struct SegmentTexts {
  QString day, month, year, hour, minute, second;
};

// "00"-padded components ("0000" for the year), zeros when undefined; a
// typed date that names no day as typed. Time texts not shown keep the
// previous ones.
SegmentTexts segmentTexts(const DateFieldState& state, const SegmentTexts& previous = SegmentTexts());
// The line drawn: day/month/year, then the time segments shown.
QString lineOfText(const DateFieldState& state, const SegmentTexts& texts, const Separators& separators);

struct SegmentWidths {
  qint64 day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  qint64 dateSeparator = 0, hourSeparator = 0, betweenDateAndHour = 0;
};

// Every width in whole pixels; the day and the separators one pixel wider
// than their text.
SegmentWidths measure(const QFontMetrics& metrics, const SegmentTexts& texts, const Separators& separators);

struct Bounds {
  qint64 left = 0, right = 0;
};

// The canvas width the field's line needs whatever date it shows: the
// widest line of its segments (the date, and the time segments shown)
// between the margins.
qint64 neededCanvasWidth(const QFontMetrics& metrics, const DateFieldState& state, const Separators& separators);

// The left and right bound of a segment, from kTextLeft on.
Bounds bounds(const SegmentWidths& widths, Segment segment);

// The segment under x, both bounds included, tested in segment order with
// the last match winning; only the time segments shown count.
Segment hitTest(const SegmentWidths& widths, qint64 x, bool showHours, bool showSeconds);

}  // namespace DateFieldGeometry
