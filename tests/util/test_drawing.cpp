// Tests of the box layout (exact positions with known metrics), of drawing
// texts and lines on a QImage, and of the selection backgrounds.
#include "util/Drawing.h"

#include "platform/Errors.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <cmath>
#include <gtest/gtest.h>

using namespace Utilitaires;

namespace {

// Every character 10 pixels wide, lines 15 high with an ascent of 12;
// wrapping counts whole box widths per line.
class FixedMetrics final : public BoxTextMetrics {
public:
  double textWidth(const QString& text) const override { return 10.0 * text.size(); }
  double wrappedHeight(const QString& text, double wrapWidth) const override {
    QString t = text;
    t.replace(u'\n', u'\r');
    qint64 lines = 0;
    for (const QString& line : t.split(u'\r'))
      lines += qMax<qint64>(1, qint64(std::ceil(10.0 * line.size() / wrapWidth)));
    return 15.0 * lines;
  }
  double lineHeight() const override { return 15; }
  double ascent() const override { return 12; }
};

const FixedMetrics kMetrics;

QList<PlacedLine> layout(const QString& text, qint64 x, qint64 y, qint64 w, qint64 h, BoxAlignment a) {
  return LayOutStringInBox(kMetrics, text, x, y, w, h, a);
}

}  // namespace

TEST(BoxLayout, SingleLines) {
  // A 20-pixel text centred in a box 100 wide: at x + 40, on y + line height.
  EXPECT_EQ(layout("ab", 10, 5, 100, 40, BoxAlignment::Center), (QList<PlacedLine>{{"ab", 50, 20, 100}}));
  EXPECT_EQ(layout("ab", 10, 5, 100, 40, BoxAlignment::Left), (QList<PlacedLine>{{"ab", 13, 20, 100}}));
  // The right-aligned form measures one pixel more.
  EXPECT_EQ(layout("ab", 10, 5, 100, 40, BoxAlignment::Right), (QList<PlacedLine>{{"ab", 89, 20, 100}}));
  // Between one and two box widths: one line, starting left of the box.
  EXPECT_EQ(layout(QString(15, u'x'), 0, 0, 100, 40, BoxAlignment::Center),
            (QList<PlacedLine>{{QString(15, u'x'), -25, 15, 100}}));
  // Halves round away from zero: (100 - 30) / 2 = 35, (100 - 10 - 1) ... odd widths.
  EXPECT_EQ(layout("abc", 0, 0, 101, 40, BoxAlignment::Center).first().x, 36);
}

TEST(BoxLayout, LongSingleLineIsCutIntoPieces) {
  const QString text = QStringLiteral("abcdefghijKLMNOPQRSTuvwxy");  // 25 characters, 250 pixels
  const QList<PlacedLine> lines = layout(text, 0, 0, 100, 60, BoxAlignment::Center);
  // th = 45, so top = (60 - 45) / 2 = 7; step 15; descent 3.
  EXPECT_EQ(lines, (QList<PlacedLine>{{"abcdefghij", 0, 19, 100}, {"KLMNOPQRST", 0, 34, 100}, {"uvwxy", 25, 49, 100}}));
  // One character wider than the box: pieces of one character, and it ends.
  const QList<PlacedLine> narrow = layout("abc", 0, 0, 5, 100, BoxAlignment::Left);
  ASSERT_EQ(narrow.size(), 3);
  EXPECT_EQ(narrow[2].text, "c");
}

TEST(BoxLayout, BlocksAndTooTallTexts) {
  // Three lines in a box that holds them: centred vertically, each aligned.
  EXPECT_EQ(layout("a\r\nbb\nccc", 0, 0, 100, 75, BoxAlignment::Right),
            (QList<PlacedLine>{{"a", 90, 27, 100}, {"bb", 80, 42, 100}, {"ccc", 70, 57, 100}}));
  // Too tall: starts 2 pixels below the top, condensed to w - m.
  EXPECT_EQ(layout("a\rb\rc", 0, 0, 100, 20, BoxAlignment::Left),
            (QList<PlacedLine>{{"a", 3, 14, 95}, {"b", 3, 29, 95}, {"c", 3, 44, 95}}));
  // A too-tall single line sits on the single-line baseline, 2 pixels in.
  EXPECT_EQ(layout("abc", 0, 0, 100, 10, BoxAlignment::Center), (QList<PlacedLine>{{"abc", 2, 15, 96}}));
  EXPECT_EQ(layout("abc", 0, 0, 100, 10, BoxAlignment::Right), (QList<PlacedLine>{{"abc", 2, 15, 98}}));
  // Too tall texts are never split, however wide.
  EXPECT_EQ(layout(QString(40, u'x'), 0, 0, 100, 10, BoxAlignment::Left).size(), 1);
}

TEST(BoxLayout, NothingToDraw) {
  EXPECT_TRUE(layout("", 0, 0, 100, 40, BoxAlignment::Left).isEmpty());
  EXPECT_TRUE(layout("abc", 0, 0, 0, 40, BoxAlignment::Left).isEmpty());
  EXPECT_TRUE(layout("\r\n\n\r", 0, 0, 100, 40, BoxAlignment::Center).isEmpty());
  // No painter is needed when there is nothing to draw; otherwise it is.
  EXPECT_NO_THROW(DrawCenteredString(nullptr, QString(), 0, 0, 10, 10));
  EXPECT_NO_THROW(DrawCenteredString(nullptr, "x", 0, 0, 0, 10));
  EXPECT_THROW(DrawCenteredString(nullptr, "x", 0, 0, 10, 10), platform::NilObjectError);
  EXPECT_THROW(DrawHorizontalLine(nullptr, 0, 1, 1), platform::NilObjectError);
  EXPECT_THROW(TextDescent(nullptr), platform::NilObjectError);
}

namespace {

// The horizontal extent of the non-white pixels of an image, or (-1, -1).
std::pair<int, int> inkSpan(const QImage& image) {
  int left = -1, right = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < 128) {
        if (left < 0) left = x;
        right = x;
        break;
      }
  return {left, right};
}

QImage blank() {
  QImage image(200, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

QFont testFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(14);
  return font;
}

}  // namespace

TEST(Drawing, TextsLandWhereTheLayoutSays) {
  QImage left = blank(), centred = blank(), right = blank();
  const QString text = QStringLiteral("MMMM");
  double width = 0;
  for (auto [image, draw] : {std::pair{&left, &DrawLeftJustifiedString}, std::pair{&centred, &DrawCenteredString},
                             std::pair{&right, &DrawRightJustifiedString}}) {
    QPainter g(image);
    g.setFont(testFont());
    g.setPen(Qt::black);
    width = QFontMetricsF(g.font()).horizontalAdvance(text);
    draw(&g, text, 0, 0, 200, 40);
  }
  const auto [l0, l1] = inkSpan(left);
  EXPECT_GE(l0, 3);
  EXPECT_LE(l0, 6);
  const auto [c0, c1] = inkSpan(centred);
  EXPECT_NEAR((c0 + c1) / 2.0, 100.0, 3.0);
  const auto [r0, r1] = inkSpan(right);
  EXPECT_LE(r1, 199);
  EXPECT_GE(r1, 199 - 4);
  EXPECT_NEAR(r1 - r0, width, 4.0);
}

TEST(Drawing, LinesSelectionAndDescent) {
  QImage image = blank();
  {
    QPainter g(&image);
    g.setPen(Qt::black);
    DrawHorizontalLine(&g, 10, 20, 5);
    DrawVerticalLine(&g, 50, 2, 8);
  }
  EXPECT_EQ(image.pixel(10, 5), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(20, 5), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(9, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(21, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(50, 2), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(50, 8), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(50, 9), qRgb(255, 255, 255));

  QImage selected = blank();
  QPainter g(&selected);
  g.setFont(testFont());
  DrawSelectionBackground(&g);
  EXPECT_EQ(g.pen().color(), QColor(16, 84, 209));
  const QFontMetricsF fm(g.font());
  EXPECT_EQ(TextDescent(&g), qint64(fm.lineSpacing() - fm.ascent()));
  g.end();
  EXPECT_EQ(selected.pixel(0, 0), qRgb(16, 84, 209));
  EXPECT_EQ(selected.pixel(199, 39), qRgb(16, 84, 209));
}

TEST(Drawing, SystemSelectionColours) {
  QPalette palette = QApplication::palette();
  const QPalette saved = palette;
  palette.setColor(QPalette::Active, QPalette::Highlight, QColor(1, 2, 3));
  palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 200, 200, 128));
  QApplication::setPalette(palette);
  EXPECT_EQ(SystemBackgroundColor(true), QColor(1, 2, 3));
  EXPECT_EQ(SystemBackgroundColor(false), QColor(200, 200, 200));  // always opaque
  QApplication::setPalette(saved);
}
