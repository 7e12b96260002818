// The probe's answer and the page picture's size (see PdfProbeAnswer.h).
#include "util/PdfProbeAnswer.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pdfprobe {

namespace {

// writeAnswer and readAnswer share both constants, so a line that carries another version is
// refused even when the rest of it fits.
const QByteArray kMagic("QRX-PDF-PROBE");
const QByteArray kVersion("3");
// The line is short; a longer one is no answer.
constexpr qsizetype kMaxLine = 64;

bool isSide(qint64 side) { return side >= 1 && side <= kMaxPictureSide; }

// A count written as the answer writes it: 1 to 9 digits, no sign, no
// leading zero.
std::optional<qint64> strictCount(const QByteArray& text) {
  // Nine digits cannot overflow the value. "0" passes here and "007" does not; the callers refuse
  // zero themselves.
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
  // The comparisons are written negated so that a NaN side is refused too.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return QSize();
  // The smallest factor wins: 595 x 842 points double to 1190 x 1684, while 3000 x 1000 points are
  // scaled by about 1.365 to 4096 x 1365.
  const double scale = std::min({2.0, kMaxPictureSide / width, kMaxPictureSide / height});
  // A very thin page could round to zero pixels: 10000 x 1 points give 4096 x 0.41, and the clamp
  // makes that 4096 x 1.
  const auto side = [](double pixels) { return std::clamp(int(std::lround(pixels)), 1, kMaxPictureSide); };
  return QSize(side(width * scale), side(height * scale));
}

QSize probePicturePixels(QSizeF points) {
  const QSize pixels = pagePicturePixels(points);
  if (!pixels.isValid()) return QSize();
  // Odd sides round up: 1191 pixels become 596.
  return QSize(std::max(1, (pixels.width() + 1) / 2), std::max(1, (pixels.height() + 1) / 2));
}

QByteArray writeAnswer(const Answer& answer) {
  const QSize size = answer.firstPageSize;
  // The sides pass the same test as in readAnswer. The empty result has no line end, so a reader
  // refuses it as well.
  if (answer.pageCount < 1 || !isSide(size.width()) || !isSide(size.height())) return QByteArray();
  return kMagic + ' ' + kVersion + " pages " + QByteArray::number(answer.pageCount) + " page " +
         QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height()) + '\n';
}

std::optional<Answer> readAnswer(const QByteArray& bytes) {
  // One line, ended by its line end, and nothing after it.
  const qsizetype lineEnd = bytes.indexOf('\n');
  if (lineEnd < 0 || lineEnd > kMaxLine || lineEnd != bytes.size() - 1) return std::nullopt;
  const QList<QByteArray> words = bytes.left(lineEnd).split(' ');
  // split keeps empty parts, so a doubled space makes an eighth word and the line is refused.
  if (words.size() != 7 || words[0] != kMagic || words[1] != kVersion || words[2] != "pages" || words[4] != "page")
    return std::nullopt;
  const std::optional<qint64> pages = strictCount(words[3]);
  const std::optional<qint64> width = strictCount(words[5]);
  const std::optional<qint64> height = strictCount(words[6]);
  if (!pages || *pages < 1 || *pages > std::numeric_limits<int>::max()) return std::nullopt;
  if (!width || !height || !isSide(*width) || !isSide(*height)) return std::nullopt;
  return Answer{int(*pages), QSize(int(*width), int(*height))};
}

}  // namespace pdfprobe
