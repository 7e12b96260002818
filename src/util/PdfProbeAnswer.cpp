// The probe's answer and the page picture's size (see PdfProbeAnswer.h).
#include "util/PdfProbeAnswer.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace pdfprobe {

namespace {

const QByteArray kMagic("QRX-PDF-PROBE");
const QByteArray kVersion("2");
const QByteArray kPixelFormat("argb32");
constexpr qsizetype kBytesPerPixel = 4;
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

AnswerParts answerParts(const Answer& answer) {
  AnswerParts parts;
  parts.pixels = answer.firstPage.convertToFormat(QImage::Format_ARGB32);
  const QImage& page = parts.pixels;
  if (page.isNull() || page.width() > kMaxPictureSide || page.height() > kMaxPictureSide) return AnswerParts();
  parts.header = kMagic + ' ' + kVersion + " pages " + QByteArray::number(answer.pageCount) + ' ' + kPixelFormat + ' ' +
                 QByteArray::number(page.width()) + ' ' + QByteArray::number(page.height()) + '\n';
  return parts;
}

QByteArray writeAnswer(const Answer& answer) {
  const AnswerParts parts = answerParts(answer);
  if (parts.header.isEmpty()) return QByteArray();
  // Rows of 32-bit pixels have no padding: the picture is one block.
  return parts.header +
         QByteArray::fromRawData(reinterpret_cast<const char*>(parts.pixels.constBits()), parts.pixels.sizeInBytes());
}

std::optional<Answer> readAnswer(const QByteArray& bytes) {
  const qsizetype lineEnd = bytes.indexOf('\n');
  if (lineEnd < 0 || lineEnd > kMaxHeader) return std::nullopt;
  const QList<QByteArray> words = bytes.left(lineEnd).split(' ');
  if (words.size() != 7 || words[0] != kMagic || words[1] != kVersion || words[2] != "pages" ||
      words[4] != kPixelFormat)
    return std::nullopt;
  const std::optional<qint64> pages = strictCount(words[3]);
  const std::optional<qint64> width = strictCount(words[5]);
  const std::optional<qint64> height = strictCount(words[6]);
  if (!pages || *pages < 1 || *pages > std::numeric_limits<int>::max()) return std::nullopt;
  const auto isSide = [](const std::optional<qint64>& side) { return side && *side >= 1 && *side <= kMaxPictureSide; };
  if (!isSide(width) || !isSide(height)) return std::nullopt;
  const qsizetype rowBytes = qsizetype(*width) * kBytesPerPixel;
  if (bytes.size() - lineEnd - 1 != rowBytes * *height) return std::nullopt;

  QImage picture(int(*width), int(*height), QImage::Format_ARGB32);
  if (picture.isNull()) return std::nullopt;
  const char* pixels = bytes.constData() + lineEnd + 1;
  for (int y = 0; y < picture.height(); ++y) std::memcpy(picture.scanLine(y), pixels + rowBytes * y, size_t(rowBytes));
  return Answer{int(*pages), std::move(picture)};
}

}  // namespace pdfprobe
