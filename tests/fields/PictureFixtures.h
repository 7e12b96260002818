// Pictures and PDF documents the picture-field and viewer tests are given,
// made on the spot: a two-colour picture in any format Qt writes, and PDF
// documents of a few small pages, each page showing its own text.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

namespace picturetest {

// Left half in one colour, right half in the other.
inline QImage twoColours(QSize size, QColor left = Qt::red, QColor right = Qt::blue) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(right);
  QPainter g(&image);
  g.fillRect(QRect(0, 0, size.width() / 2, size.height()), left);
  return image;
}

inline QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return bytes;
}

// The colour of the square in the top left corner of page i (from 0).
inline QColor pageColour(qsizetype i) {
  static const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta, Qt::cyan};
  return colours[i % 6];
}

// One page of 200 x 100 points for each text, the text written large
// beside a square of the page's colour.
inline QByteArray pdfPages(const QStringList& texts) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(72);
  writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter g(&writer);
  QFont font = g.font();
  font.setPointSize(24);
  g.setFont(font);
  for (qsizetype i = 0; i < texts.size(); ++i) {
    if (i > 0) writer.newPage();
    g.fillRect(QRect(0, 0, 40, 40), pageColour(i));
    g.drawText(QPointF(50, 60), texts[i]);
  }
  g.end();
  return bytes;
}

// The same document without its comment of high bytes on the second line
// (replaced by as many plain letters, so every offset stays right): its
// first 21 bytes then all look like Base64.
inline QByteArray withoutBinaryComment(QByteArray pdf) {
  const qsizetype lineEnd = pdf.indexOf('\n');
  const qsizetype commentEnd = pdf.indexOf('\n', lineEnd + 1);
  for (qsizetype i = lineEnd + 2; i < commentEnd; ++i) pdf[i] = 'a';
  return pdf;
}

}  // namespace picturetest
