// Draws the framework's named pictures (the icons of the record lists,
// toolbars, dialogs and the demonstration palette) with QPainter and writes
// them, under their fixed file names, into a folder:
//
//   qrx_draw_pictures <repository>/resources
//
// The pictures are ours: simple flat drawings, 16 × 16 for the list
// buttons, 20 × 20 or 24 × 24 for toolbars and edit buttons, 32 × 32 for
// the palette and dialog icons. Run it again after changing a drawing and
// commit the files; the program is not part of the build.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

// The pale colours and kDisabled serve the disabled variants of the list buttons; kDisabled also
// colours the search cross's disc and the NULL frame.
const QColor kInk(60, 60, 60);
const QColor kDisabled(175, 175, 175);
const QColor kGreen(40, 150, 60);
const QColor kPaleGreen(160, 205, 165);
const QColor kRed(200, 45, 40);
const QColor kPaleRed(225, 165, 160);
const QColor kBlue(45, 105, 190);

using Drawing = std::function<void(QPainter&, int size)>;

// Runs a drawing on a fresh image, white if opaque and transparent otherwise. Only the width is
// handed on as the size, so a drawing that is not square must know its own height.
QImage draw(int width, int height, const Drawing& drawing, bool opaque = false) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(opaque ? Qt::white : Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  drawing(p, width);
  return image;
}

// A minus bar, crossed by the same bar upright for a plus. At size 16 the margin is 2.88 and the
// thickness 2.56, so the bar is 10.24 long and starts 6.72 from the top, which centres it.
void sign(QPainter& p, int s, const QColor& colour, bool plus) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  const double m = s * 0.18, t = s * 0.16;
  p.drawRoundedRect(QRectF(m, (s - t) / 2.0, s - 2 * m, t), 1, 1);
  if (plus) p.drawRoundedRect(QRectF((s - t) / 2.0, m, t, s - 2 * m), 1, 1);
}

void circledSign(QPainter& p, int s, const QColor& colour, bool plus) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QRectF(0.5, 0.5, s - 1.0, s - 1.0));
  // Drawn after the disc, which would otherwise cover it; sign() sets its own brush.
  sign(p, s, Qt::white, plus);
}

// Fills the box x, y, w, h with a triangle whose tip is at half height on the right or left side.
// Pen and brush are the caller's, so they must be set before the call.
void triangle(QPainter& p, double x, double y, double w, double h, bool right) {
  QPainterPath path;
  if (right) {
    path.moveTo(x, y);
    path.lineTo(x + w, y + h / 2);
    path.lineTo(x, y + h);
  } else {
    path.moveTo(x + w, y);
    path.lineTo(x, y + h / 2);
    path.lineTo(x + w, y + h);
  }
  path.closeSubpath();
  p.drawPath(path);
}

// First, previous, next, last: a triangle with a bar on the outer side for
// first and last.
void navigation(QPainter& p, int s, bool right, bool bar) {
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  const double m = s * 0.2;
  const double barWidth = bar ? s * 0.12 : 0;
  if (bar) p.drawRect(QRectF(right ? s - m - barWidth : m, m, barWidth, s - 2 * m));
  const double x = right ? m : m + barWidth + 1;
  // One pixel is kept free between triangle and bar. At size 24 with a bar on the right, the
  // triangle runs from 4.8 to 15.32 and the bar from 16.32 to 19.2. Without a bar that pixel is
  // still taken off the triangle's width.
  triangle(p, x, m, s - 2 * m - barWidth - 1, s - 2 * m, right);
}

void check(QPainter& p, int s, const QColor& colour) {
  p.setPen(QPen(colour, s * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // drawPath() fills even an open path, so a brush left by an earlier drawing would turn the tick
  // into a solid shape.
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  path.moveTo(s * 0.2, s * 0.55);
  path.lineTo(s * 0.42, s * 0.76);
  path.lineTo(s * 0.82, s * 0.26);
  p.drawPath(path);
}

void pencil(QPainter& p, int s, const QColor& colour) {
  p.save();
  // With the origin in the centre and a turn of 45 degrees, the pencil can be laid out along the x
  // axis; its tip ends up at the lower right. save() and restore() keep the turn from later
  // drawings.
  p.translate(s / 2.0, s / 2.0);
  p.rotate(45);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  const double len = s * 0.8, w = s * 0.22;
  // The body takes three quarters of the length and the tip the rest. At size 16 the length is
  // 12.8: body from -6.4 to 3.2, tip from there to 6.4.
  p.drawRect(QRectF(-len / 2, -w / 2, len * 0.75, w));
  triangle(p, len / 4, -w / 2, len / 4, w, true);
  p.restore();
}

void page(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(Qt::white);
  p.drawRect(r);
  // Text lines start a quarter of the way down and stop short of the lower edge. For a sheet 22
  // high with its top at 3.5 they fall at 9, 12.96, 16.92 and 20.88; the next, 24.84, is past the
  // limit of 23.5.
  for (double y = r.top() + r.height() * 0.25; y < r.bottom() - 2; y += r.height() * 0.18)
    p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

void text(QPainter& p, const QRectF& r, const QString& t, const QColor& colour, int pixelSize, bool bold = true) {
  QFont font = p.font();
  // A size in pixels keeps the lettering independent of the image's resolution. The font and pen
  // stay changed on the painter afterwards.
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(r, Qt::AlignCenter, t);
}

void box(QPainter& p, const QRectF& r, const QString& title) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(QColor(235, 242, 252));
  p.drawRoundedRect(r, 4, 4);
  text(p, r, title, kInk, 12);
}

// The tables of the sample database and their links, as a diagram.
void structure(QPainter& p, int) {
  // The boxes are placed for the 610 × 350 image asked for in pictures(): the rightmost ends at
  // 590 and the lowest at 330, a margin of 20. A box moved further out needs a larger image there.
  const QRectF artist(20, 20, 110, 40), album(180, 20, 110, 40), track(340, 20, 110, 40);
  const QRectF genre(340, 110, 110, 40), media(480, 110, 110, 40), playlistTrack(180, 110, 110, 40);
  const QRectF playlist(20, 110, 110, 40), invoiceLine(480, 200, 110, 40), invoice(250, 200, 110, 40);
  const QRectF customer(20, 200, 110, 40), employee(20, 290, 110, 40);
  p.setPen(QPen(kBlue, 1.5));
  const auto link = [&p](const QRectF& a, const QRectF& b) { p.drawLine(a.center(), b.center()); };
  // Links run from centre to centre and are drawn before the boxes, whose filling then hides the
  // inner ends. In the other order the lines would cross the titles.
  link(artist, album);
  link(album, track);
  link(track, genre);
  link(track, media);
  link(track, playlistTrack);
  link(playlistTrack, playlist);
  link(track, invoiceLine);
  link(invoiceLine, invoice);
  link(invoice, customer);
  link(customer, employee);
  box(p, artist, QStringLiteral("Artist"));
  box(p, album, QStringLiteral("Album"));
  box(p, track, QStringLiteral("Track"));
  box(p, genre, QStringLiteral("Genre"));
  box(p, media, QStringLiteral("MediaType"));
  box(p, playlistTrack, QStringLiteral("PlaylistTrack"));
  box(p, playlist, QStringLiteral("Playlist"));
  box(p, invoiceLine, QStringLiteral("InvoiceLine"));
  box(p, invoice, QStringLiteral("Invoice"));
  box(p, customer, QStringLiteral("Customer"));
  box(p, employee, QStringLiteral("Employee"));
}

// A finished picture with the name and format to save it under. The format is given apart because
// names such as crayonvert20x20 and NULLlogo have no extension to derive it from.
struct Picture {
  const char* file;
  const char* format;   // the file's format (the name alone may not tell)
  QImage image;
};

// Draws the whole set in memory before anything is written. Some drawings use text, so a
// QGuiApplication must exist before this is called. A picture saved as JPEG passes true to draw(),
// which gives it a white ground.
QList<Picture> pictures() {
  return {
      {"plus.png", "PNG", draw(16, 16, [](QPainter& p, int s) { sign(p, s, kInk, true); })},
      {"plusdisabled.png", "PNG", draw(16, 16, [](QPainter& p, int s) { sign(p, s, kDisabled, true); })},
      {"plusvert.png", "PNG", draw(16, 16, [](QPainter& p, int s) { circledSign(p, s, kGreen, true); })},
      {"plusvertdisabled.png", "PNG", draw(16, 16, [](QPainter& p, int s) { circledSign(p, s, kPaleGreen, true); })},
      {"moins.png", "PNG", draw(16, 16, [](QPainter& p, int s) { sign(p, s, kInk, false); })},
      {"moinsdisabled.png", "PNG", draw(16, 16, [](QPainter& p, int s) { sign(p, s, kDisabled, false); })},
      {"moinsrouge.png", "PNG", draw(16, 16, [](QPainter& p, int s) { circledSign(p, s, kRed, false); })},
      {"moinsrougedisabled.png", "PNG", draw(16, 16, [](QPainter& p, int s) { circledSign(p, s, kPaleRed, false); })},
      {"cancel search.jpeg", "JPEG", draw(16, 16, [](QPainter& p, int s) {
         p.setPen(Qt::NoPen);
         p.setBrush(kDisabled);
         p.drawEllipse(QRectF(1, 1, s - 2, s - 2));
         p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(5, 5), QPointF(s - 5, s - 5));
         p.drawLine(QPointF(s - 5, 5), QPointF(5, s - 5));
       }, true)},
      {"cd.png", "PNG", draw(32, 32, [](QPainter& p, int s) {
         p.setPen(QPen(kInk, 1));
         p.setBrush(QColor(200, 210, 225));
         p.drawEllipse(QRectF(2, 2, s - 4, s - 4));
         p.setBrush(Qt::white);
         // The hole is painted white, not cut out, so it stays white on a coloured background.
         p.drawEllipse(QRectF(s / 2.0 - 4, s / 2.0 - 4, 8, 8));
       })},
      {"client.png", "PNG", draw(32, 32, [](QPainter& p, int s) {
         p.setPen(Qt::NoPen);
         p.setBrush(kBlue);
         p.drawEllipse(QRectF(s * 0.33, s * 0.1, s * 0.34, s * 0.34));
         // Angles are in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse: the
         // shoulders. The ellipse's box reaches 41.6, below the picture's edge, but the visible
         // half ends at 28.8.
         p.drawChord(QRectF(s * 0.15, s * 0.5, s * 0.7, s * 0.8), 0, 180 * 16);
       })},
      {"documents.png", "PNG", draw(32, 32, [](QPainter& p, int) {
         // The rear sheet comes first, since the front one's white filling has to cover it. The
         // half coordinates centre a one-pixel pen on a pixel; on whole numbers antialiasing would
         // spread the line over two.
         page(p, QRectF(9.5, 3.5, 18, 22));
         page(p, QRectF(4.5, 7.5, 18, 22));
       })},
      {"entreprise.png", "PNG", draw(32, 32, [](QPainter& p, int) {
         p.setPen(QPen(kInk, 1));
         p.setBrush(QColor(210, 200, 180));
         p.drawRect(QRectF(6.5, 4.5, 19, 25));
         p.setBrush(kBlue);
         for (int row = 0; row < 4; ++row)
           for (int col = 0; col < 3; ++col) p.drawRect(QRectF(9.5 + col * 5, 7.5 + row * 5, 3, 3));
       })},
      {"magnifying glass.png", "PNG", draw(16, 16, [](QPainter& p, int) {
         p.setPen(QPen(kInk, 1.6));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QRectF(2, 2, 8, 8));
         p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
         // The handle starts on the rim of the lens, so its thicker round end joins the circle
         // without a gap.
         p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
       })},
      {"noteicon.jpg", "JPEG", draw(32, 32, [](QPainter& p, int s) {
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(250, 225, 110));
         p.drawRoundedRect(QRectF(3, 3, s - 6, s - 6), 3, 3);
         text(p, QRectF(0, 0, s, s), QStringLiteral("i"), kInk, 20);
       }, true)},
      {"notes.png", "PNG", draw(32, 32, [](QPainter& p, int) { page(p, QRectF(6.5, 3.5, 19, 25)); })},
      {"playlist.png", "PNG", draw(32, 32, [](QPainter& p, int) {
         p.setPen(QPen(kInk, 2));
         for (int i = 0; i < 3; ++i) p.drawLine(QPointF(3, 8 + i * 7), QPointF(16, 8 + i * 7));
         p.setPen(Qt::NoPen);
         p.setBrush(kBlue);
         p.drawEllipse(QRectF(18, 21, 7, 6));
         // The stem ends at x = 25, the right edge of the note's head, so the two join flush.
         p.drawRect(QRectF(23, 6, 2, 18));
         p.drawRect(QRectF(23, 6, 6, 3));
       })},
      {"CancelButtonPicture.png", "PNG", draw(24, 24, [](QPainter& p, int s) {
         p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(6, 6), QPointF(s - 6, s - 6));
         p.drawLine(QPointF(s - 6, 6), QPointF(6, s - 6));
       })},
      {"OKButtonPicture.png", "PNG", draw(24, 24, [](QPainter& p, int s) { check(p, s, kGreen); })},
      {"OKNextButtonPicture.png", "PNG", draw(24, 24, [](QPainter& p, int s) {
         // The tick is drawn as if the picture were 18 wide, which leaves the lower right corner
         // to the arrow at 16 to 22. check() leaves a green pen and no brush, hence the new
         // settings before the triangle.
         check(p, s - 6, kGreen);
         p.setPen(Qt::NoPen);
         p.setBrush(kBlue);
         triangle(p, s - 8, s - 10, 6, 8, true);
       })},
      {"DataIcon.png", "PNG", draw(32, 32, [](QPainter& p, int) {
         p.setPen(QPen(kInk, 1));
         p.setBrush(Qt::white);
         p.drawRect(QRectF(3.5, 6.5, 25, 19));
         // The header band lies just inside the frame and is painted after it, over the white
         // filling. The row lines below follow at 17.5 and 22.5.
         p.fillRect(QRectF(4, 7, 24, 5), kBlue);
         for (int y = 17; y < 26; y += 5) p.drawLine(QPointF(4, y + 0.5), QPointF(28, y + 0.5));
         p.drawLine(QPointF(12.5, 12), QPointF(12.5, 25));
       })},
      {"first-record-active.png", "PNG", draw(24, 24, [](QPainter& p, int s) { navigation(p, s, false, true); })},
      {"previous-record-active.png", "PNG", draw(24, 24, [](QPainter& p, int s) { navigation(p, s, false, false); })},
      {"next-record-active.png", "PNG", draw(24, 24, [](QPainter& p, int s) { navigation(p, s, true, false); })},
      {"last-record-active.png", "PNG", draw(24, 24, [](QPainter& p, int s) { navigation(p, s, true, true); })},
      {"Open.png", "PNG", draw(16, 16, [](QPainter& p, int) {
         p.setPen(QPen(kInk, 1));
         p.setBrush(QColor(235, 200, 100));
         p.drawRect(QRectF(1.5, 4.5, 13, 9));
         p.drawRect(QRectF(1.5, 2.5, 5, 2));
       })},
      {"pencilIcon.png", "PNG", draw(16, 16, [](QPainter& p, int s) { pencil(p, s, kInk); })},
      {"crayonvert20x20", "PNG", draw(20, 20, [](QPainter& p, int s) { pencil(p, s, kGreen); })},
      {"recent.png", "PNG", draw(16, 16, [](QPainter& p, int) {
         p.setPen(QPen(kInk, 1.4));
         p.setBrush(Qt::white);
         p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
         // Both hands start at (8, 8), the centre of the circle; a change to the circle's box has
         // to move them too.
         p.drawLine(QPointF(8, 8), QPointF(8, 4));
         p.drawLine(QPointF(8, 8), QPointF(11, 9));
       })},
      {"saveas.png", "PNG", draw(16, 16, [](QPainter& p, int) {
         p.setPen(QPen(kInk, 1));
         p.setBrush(kBlue);
         p.drawRect(QRectF(1.5, 1.5, 13, 13));
         p.setBrush(Qt::white);
         p.drawRect(QRectF(4.5, 1.5, 7, 5));
         p.drawRect(QRectF(3.5, 9.5, 9, 5));
       })},
      {"txticon.png", "PNG", draw(32, 32, [](QPainter& p, int s) {
         page(p, QRectF(6.5, 2.5, 19, 27));
         text(p, QRectF(0, s * 0.55, s, s * 0.4), QStringLiteral("TXT"), kBlue, 7);
       })},
      {"NULLlogo", "PNG", draw(32, 12, [](QPainter& p, int s) {
         p.setPen(QPen(kDisabled, 1));
         p.setBrush(Qt::NoBrush);
         // The size given is the width, 32. The height of 12 is written out here and in the text
         // box, and must be changed together with the call to draw().
         p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, 11), 3, 3);
         text(p, QRectF(0, 0, s, 12), QStringLiteral("NULL"), kDisabled, 8);
       })},
      {"exitIcon.png", "PNG", draw(32, 32, [](QPainter& p, int) {
         p.setPen(QPen(kInk, 1.5));
         p.setBrush(QColor(210, 200, 180));
         p.drawRect(QRectF(5, 4, 14, 24));
         p.setPen(Qt::NoPen);
         p.setBrush(kRed);
         p.drawRect(QRectF(14, 14, 10, 4));
         // The arrowhead begins one pixel inside the shaft, which ends at 24, so no seam shows;
         // both are centred on y = 16.
         triangle(p, 23, 10, 7, 12, true);
       })},
      {"Brenlow structure.png", "PNG", draw(610, 350, structure, true)},
  };
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while the application object is built, so this must come first.
  // With offscreen the program needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Checked after the application object is built, because Qt takes the options it recognises out
  // of argc and argv.
  if (argc != 2) {
    std::fprintf(stderr, "usage: qrx_draw_pictures <folder>\n");
    return 2;
  }
  // The folder is not created: if it is missing, each save fails and is reported.
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  int failures = 0;
  for (const Picture& picture : pictures()) {
    const QString path = folder.filePath(QString::fromUtf8(picture.file));
    QImage image = picture.image;
    // JPEG has no transparency: those are drawn on white.
    if (qstrcmp(picture.format, "JPEG") == 0) image = image.convertToFormat(QImage::Format_RGB32);
    // JPEG is saved at quality 95; -1 leaves the format's default. A failed file is reported and
    // counted, and the loop goes on to the others.
    if (!image.save(path, picture.format, qstrcmp(picture.format, "JPEG") == 0 ? 95 : -1)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      ++failures;
    }
  }
  // One or more failed files give 1, apart from the 2 for wrong usage.
  return failures == 0 ? 0 : 1;
}
