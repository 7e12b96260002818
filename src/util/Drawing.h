// Drawing helpers on a graphics context (QPainter): texts placed inside a
// box, left-aligned, centred or right-aligned, as the grid prints its cells;
// horizontal and vertical lines; the fixed and the system selection
// backgrounds; the descent of the current font.
//
// The box layout is computed apart from the painting (LayOutStringInBox), on
// a small metrics interface, so that where each line goes can be checked
// exactly; the Draw…String functions measure with the painter's font.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QPainter;

namespace Utilitaires {

// The fixed selection background of record lists: RGB (16, 84, 209).
inline constexpr QRgb kSelectionBackground = 0x1054D1;

// What the box layout needs to know of a font.
class BoxTextMetrics {
public:
  virtual ~BoxTextMetrics() = default;
  virtual double textWidth(const QString& text) const = 0;
  // Height of the text word-wrapped at wrapWidth (line ends honoured).
  virtual double wrappedHeight(const QString& text, double wrapWidth) const = 0;
  virtual double lineHeight() const = 0;
  virtual double ascent() const = 0;
};

// The metrics of a painter's current font.
class PainterTextMetrics final : public BoxTextMetrics {
public:
  explicit PainterTextMetrics(const QPainter& painter);
  double textWidth(const QString& text) const override;
  double wrappedHeight(const QString& text, double wrapWidth) const override;
  double lineHeight() const override;
  double ascent() const override;

private:
  const QPainter& mPainter;
};

enum class BoxAlignment { Left, Center, Right };

// One line to draw: its text, its left edge, its baseline and the width it
// is condensed to (shortened at its end with an ellipsis when wider).
struct PlacedLine {
  QString text;
  qint64 x = 0;
  qint64 baseline = 0;
  qint64 wrapWidth = 0;
  bool operator==(const PlacedLine& other) const = default;
};

// Where the lines of a text go inside the box (x, y, width, height). The
// line ends are normalised; a text taller than the box is drawn condensed
// from 2 pixels below its top; a single line at least twice as wide as the
// box is cut into pieces of about the box's width; a block of lines is
// centred vertically. Nothing for an empty text or a box without width.
QList<PlacedLine> LayOutStringInBox(const BoxTextMetrics& metrics, const QString& text, qint64 x, qint64 y,
                                    qint64 width, qint64 height, BoxAlignment alignment);

void DrawLeftJustifiedString(QPainter* g, const QString& text, qint64 x, qint64 y, qint64 width, qint64 height);
void DrawCenteredString(QPainter* g, const QString& text, qint64 x, qint64 y, qint64 width, qint64 height);
void DrawRightJustifiedString(QPainter* g, const QString& text, qint64 x, qint64 y, qint64 width, qint64 height);

// Lines in the painter's current pen colour, both ends included.
void DrawHorizontalLine(QPainter* g, qint64 x1, qint64 x2, qint64 y);
void DrawVerticalLine(QPainter* g, qint64 x, qint64 y1, qint64 y2);

// The painter's font's line height minus its ascent, truncated.
qint64 TextDescent(QPainter* g);

// Fills the whole device with the fixed selection background; the pen and
// brush keep that colour afterwards.
void DrawSelectionBackground(QPainter* g);

// The desktop's colour for selected items: the strong one while active,
// the inactive one otherwise.
QColor SystemBackgroundColor(bool active);

}  // namespace Utilitaires
