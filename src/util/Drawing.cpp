// Drawing helpers. The box layout follows the grid print's historical
// placement exactly (truncations, margins, the splitting of a long single
// line), because printed reports are compared with it.
#include "util/Drawing.h"

#include "platform/Errors.h"
#include "util/LineEnds.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <cmath>

namespace Utilitaires {

namespace {

// Hands the painter back so that a call can be chained on it. A null pointer throws NilObjectError
// with the name of the public function, so the message points to the caller's entry point.
QPainter* required(QPainter* g, const char* function) {
  if (!g) throw platform::NilObjectError(QStringLiteral("%1: no graphics context").arg(QLatin1String(function)));
  return g;
}

// Pixel positions drop their fraction here rather than round: 7.5 gives 7 and -2.7 gives -2.
qint64 trunc(double v) { return qint64(v); }  // toward zero

// (w - tw) / 2 to the nearest integer, halves away from zero.
qint64 halfRounded(qint64 v) { return qint64(std::lround(double(v) / 2.0)); }

}  // namespace

// --------------------------------------------------- PainterTextMetrics

PainterTextMetrics::PainterTextMetrics(const QPainter& painter) : mPainter(painter) {}

// The font is looked up again at each call, so a font set on the painter in between is followed.
// The painter must outlive this object, which only refers to it.
double PainterTextMetrics::textWidth(const QString& text) const {
  return QFontMetricsF(mPainter.font()).horizontalAdvance(text);
}

double PainterTextMetrics::wrappedHeight(const QString& text, double wrapWidth) const {
  // Each carriage return becomes a line feed, which Qt breaks lines at. A CR LF pair would count
  // as two breaks, so the layout normalises line ends before it measures.
  QString plain = text;
  plain.replace(u'\r', u'\n');
  // A condensed box of a few pixels can pass a zero or negative wrap width, hence the minimum of
  // 1. The huge height leaves room for the wrapped lines.
  const QRectF bounds =
      QFontMetricsF(mPainter.font()).boundingRect(QRectF(0, 0, qMax(1.0, wrapWidth), 1e6), Qt::TextWordWrap, plain);
  return bounds.height();
}

double PainterTextMetrics::lineHeight() const { return QFontMetricsF(mPainter.font()).lineSpacing(); }
double PainterTextMetrics::ascent() const { return QFontMetricsF(mPainter.font()).ascent(); }

// ------------------------------------------------------------ box layout

namespace {

// The pixels taken off the box width when the text is too tall; the result serves both as text
// width and as wrap width.
struct FormConstants {
  qint64 tooTallMargin;
};

FormConstants constantsFor(BoxAlignment alignment) {
  switch (alignment) {
    case BoxAlignment::Left: return {5};
    case BoxAlignment::Center: return {4};
    case BoxAlignment::Right: return {2};
  }
  return {5};
}

// Left alignment ignores the line's width. Centred, a line of 41 in a box of 100 starts at x + 30,
// since 59 / 2 rounds up; a line wider than the box gets a negative offset and starts left of x.
qint64 lineLeft(BoxAlignment alignment, qint64 x, qint64 width, qint64 lineWidth) {
  switch (alignment) {
    case BoxAlignment::Left: return x + 3;
    case BoxAlignment::Center: return x + halfRounded(width - lineWidth);
    case BoxAlignment::Right: return x + width - lineWidth;
  }
  return x;
}

// A single line at least twice as wide as the box is cut into pieces of the
// number of average characters the box holds. The guards keep the cut
// finite when one character is wider than the box.
QString splitLongLine(const QString& text, qint64 textWidth, qint64 boxWidth, qint64* pieces) {
  // For 20 characters measuring 200 in a box of 60, the average is 10 and a piece holds 6, so the
  // pieces have 6, 6, 6 and 2 characters and the count is 4.
  const qint64 length = qMax<qint64>(1, text.size());
  const qint64 averageWidth = qMax<qint64>(1, textWidth / length);
  const qint64 pieceLength = qMax<qint64>(1, boxWidth / averageWidth);
  QStringList parts;
  for (qint64 at = 0; at < text.size(); at += pieceLength) parts << text.mid(at, pieceLength);
  *pieces = parts.size();
  // The pieces are joined by line ends so that the caller can treat them like any text of several
  // lines.
  return parts.join(kCR);
}

}  // namespace

QList<PlacedLine> LayOutStringInBox(const BoxTextMetrics& metrics, const QString& source, qint64 x, qint64 y,
                                    qint64 width, qint64 height, BoxAlignment alignment) {
  QList<PlacedLine> placed;
  if (source.isEmpty() || width <= 0) return placed;
  QString text = NormalizeEndOfLines(source);
  const qint64 margin = constantsFor(alignment).tooTallMargin;

  // Right alignment adds one before truncating, so 40.3 counts as 41. This width serves the
  // single-line case and the test for splitting; the lines of a block are measured again one by
  // one.
  qint64 textWidth = alignment == BoxAlignment::Right ? trunc(metrics.textWidth(text) + 1)
                                                      : trunc(metrics.textWidth(text));
  const qint64 textHeight = trunc(metrics.wrappedHeight(text, double(width)));
  qint64 wrapWidth = width;
  qint64 blockHeight = textHeight;
  // With blockHeight at height - 4, the difference halved further down is always 4, which puts the
  // top at y + 2. As textWidth is now below the box width, a condensed single line is not split
  // either.
  if (height < textHeight) {  // too tall: condensed, from just below the top
    textWidth = width - margin;
    wrapWidth = width - margin;
    blockHeight = height - 4;
  }
  const qint64 singleLeft = lineLeft(alignment, x, width, textWidth);
  const qint64 singleBaseline = y + trunc(metrics.lineHeight());

  qint64 lines = CountLines(text);
  // The integer division sets the limit at twice the width: 199 in a box of 100 gives 1 and stays
  // whole, 200 gives 2 and is split. The split also updates lines, which chooses the branch below.
  if (lines == 1 && width < textWidth && textWidth / width > 1) text = splitLongLine(text, textWidth, width, &lines);

  if (lines == 1) {
    placed.append(PlacedLine{text, singleLeft, singleBaseline, wrapWidth});
    return placed;
  }
  // This also keeps the division by lines below from meeting a zero.
  if (lines == 0) return placed;

  // With y 18, height 60 and a block of 45, the top is 18 + 7 = 25. After a split, blockHeight is
  // still the height measured on the unsplit text.
  const qint64 top = y + trunc(double(height - blockHeight) / 2.0);
  // The height is measured again because a split or condensing changes the text or the wrap width.
  // Three lines in 45 give a step of 15; with a top of 25 and a descent of 3 the baselines are 37,
  // 52 and 67.
  const qint64 step = trunc(metrics.wrappedHeight(text, double(wrapWidth)) / double(lines));
  const qint64 descent = trunc(metrics.lineHeight() - metrics.ascent());
  const QString separator = DetectEndOfLine(text);
  const QStringList parts = separator.isEmpty() ? QStringList{text} : text.split(separator);
  for (qint64 i = 1; i <= lines; ++i) {
    // The count of lines rules, not the split: a line without a matching part is placed empty.
    const QString line = i - 1 < parts.size() ? parts.at(i - 1) : QString();
    const qint64 lineWidth = trunc(metrics.textWidth(line));
    placed.append(PlacedLine{line, lineLeft(alignment, x, width, lineWidth), top + i * step - descent, wrapWidth});
  }
  return placed;
}

namespace {

void drawInBox(QPainter* g, const QString& text, qint64 x, qint64 y, qint64 width, qint64 height,
               BoxAlignment alignment, const char* function) {
  // This test comes before the painter check, so an empty text or a box without width returns
  // quietly even when g is null.
  if (text.isEmpty() || width <= 0) return;
  required(g, function);
  const PainterTextMetrics metrics(*g);
  const QFontMetricsF fm(g->font());
  for (const PlacedLine& line : LayOutStringInBox(metrics, text, x, y, width, height, alignment)) {
    // Condensed: one line, shortened with an ellipsis to the wrap width.
    const QString shown = fm.elidedText(line.text, Qt::ElideRight, qreal(qMax<qint64>(0, line.wrapWidth)));
    g->drawText(QPointF(qreal(line.x), qreal(line.baseline)), shown);
  }
}

}  // namespace

void DrawLeftJustifiedString(QPainter* g, const QString& text, qint64 x, qint64 y, qint64 width, qint64 height) {
  drawInBox(g, text, x, y, width, height, BoxAlignment::Left, "DrawLeftJustifiedString");
}

void DrawCenteredString(QPainter* g, const QString& text, qint64 x, qint64 y, qint64 width, qint64 height) {
  drawInBox(g, text, x, y, width, height, BoxAlignment::Center, "DrawCenteredString");
}

void DrawRightJustifiedString(QPainter* g, const QString& text, qint64 x, qint64 y, qint64 width, qint64 height) {
  drawInBox(g, text, x, y, width, height, BoxAlignment::Right, "DrawRightJustifiedString");
}

// ------------------------------------------------------------- lines etc.

void DrawHorizontalLine(QPainter* g, qint64 x1, qint64 x2, qint64 y) {
  required(g, "DrawHorizontalLine")->drawLine(QPoint(int(x1), int(y)), QPoint(int(x2), int(y)));
}

void DrawVerticalLine(QPainter* g, qint64 x, qint64 y1, qint64 y2) {
  required(g, "DrawVerticalLine")->drawLine(QPoint(int(x), int(y1)), QPoint(int(x), int(y2)));
}

// The line spacing includes the font's leading, so the result can exceed the font's own descent.
// The box layout derives its descent in the same way.
qint64 TextDescent(QPainter* g) {
  const QFontMetricsF fm(required(g, "TextDescent")->font());
  return trunc(fm.lineSpacing() - fm.ascent());
}

void DrawSelectionBackground(QPainter* g) {
  required(g, "DrawSelectionBackground");
  // The constant has no alpha bits; fromRgb ignores alpha and yields an opaque colour.
  const QColor colour = QColor::fromRgb(kSelectionBackground);
  g->setPen(colour);
  g->setBrush(colour);
  const QPaintDevice* device = g->device();
  // The rectangle is in the painter's coordinates, so a translation or scale set on the painter
  // also moves or resizes the filled area.
  if (device) g->fillRect(QRect(0, 0, device->width(), device->height()), colour);
}

QColor SystemBackgroundColor(bool active) {
  const QPalette palette = QApplication::palette();
  QColor colour = palette.color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
  // An invalid colour for the requested group falls back to the palette's current group, and the
  // alpha is then forced to opaque.
  if (!colour.isValid()) colour = palette.color(QPalette::Highlight);
  colour.setAlpha(255);
  return colour;
}

}  // namespace Utilitaires
