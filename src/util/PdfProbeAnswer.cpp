// The probe's answer and the page picture's size (see PdfProbeAnswer.h).
#include "util/PdfProbeAnswer.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pdfprobe {

namespace {

const QByteArray kMagic("QRX-PDF-PROBE");
const QByteArray kVersion("1");
// The header line is short; a longer one is no answer.
constexpr qsizetype kMaxHeader = 64;

// A count written as the answer writes it: 1 to 9 digits, no sign, no
// leading zero.
std::optional<qint64> strictCount(const QByteArray& text) {
  if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  qint64 value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

QSize pagePicturePixels(QSizeF points) {
  const double width = points.width();
  const double height = points.height();
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return QSize();
  const double scale = std::min({2.0, kMaxPictureSide / width, kMaxPictureSide / height});
  const auto side = [](double pixels) { return std::clamp(int(std::lround(pixels)), 1, kMaxPictureSide); };
  return QSize(side(width * scale), side(height * scale));
}

QByteArray writeAnswer(const Answer& answer) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  // zlib's fastest level (Qt maps 0-100 onto 0-9): a page is mostly one
  // colour, and the answer goes through a pipe, not to a disk.
  writer.setCompression(11);
  if (!writer.write(answer.firstPage)) return QByteArray();
  return kMagic + ' ' + kVersion + " pages " + QByteArray::number(answer.pageCount) + " png " +
         QByteArray::number(png.size()) + '\n' + png;
}

std::optional<Answer> readAnswer(const QByteArray& bytes) {
  const qsizetype lineEnd = bytes.indexOf('\n');
  if (lineEnd < 0 || lineEnd > kMaxHeader) return std::nullopt;
  const QList<QByteArray> words = bytes.left(lineEnd).split(' ');
  if (words.size() != 6 || words[0] != kMagic || words[1] != kVersion || words[2] != "pages" || words[4] != "png")
    return std::nullopt;
  const std::optional<qint64> pages = strictCount(words[3]);
  const std::optional<qint64> length = strictCount(words[5]);
  if (!pages || *pages < 1 || *pages > std::numeric_limits<int>::max() || !length ||
      *length != bytes.size() - lineEnd - 1)
    return std::nullopt;

  QBuffer buffer;
  buffer.setData(bytes.mid(lineEnd + 1));
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  reader.setDecideFormatFromContent(false);
  // The size the PNG claims is checked before anything is decoded.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) return std::nullopt;
  QImage picture = reader.read();
  if (picture.isNull() || picture.size() != size) return std::nullopt;
  return Answer{int(*pages), picture.convertToFormat(QImage::Format_ARGB32)};
}

}  // namespace pdfprobe
