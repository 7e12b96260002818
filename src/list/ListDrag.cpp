// ListDrag: the widget-free rules of a record list's drags and drops (see
// ListDrag.h).
#include "list/ListDrag.h"

#include "db/structure/SchemaSupport.h"
#include "records/SQLText.h"
#include "util/Files.h"
#include "util/Numbers.h"
#include "util/PdfProbe.h"
#include "util/Strings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cmath>
#include <limits>

namespace ListDrag {
namespace {

// recordItems writes these tags and the readers of a drop look items up by them, so a change here
// changes both sides of a drag.
const QByteArray kTable = QByteArrayLiteral("TABL");
const QByteArray kCount = QByteArrayLiteral("NBDR");
const QByteArray kRowID = QByteArrayLiteral("ROID");

constexpr int kPictureWidth = 52;
constexpr int kPictureHeight = 64;

platform::DragItem itemWith(const QByteArray& type, const QByteArray& value) {
  platform::DragItem item;
  item.set(type, value);
  return item;
}

QString textOf(const QByteArray& utf8) { return QString::fromUtf8(utf8); }

using qrxschema::sameName;

// "NBDR" read as a number and truncated; a count too large for 64 bits can
// match no list of row ids anyway.
qint64 readCount(const QByteArray& text) {
  // Truncation goes toward zero: 2.7 counts as 2, -2.7 as -2.
  const double value = std::trunc(Utilitaires::readNumber(textOf(text)));
  // The bound lies just under the largest qint64 (about 9.22e18), because casting a double out of
  // range is undefined; NaN and infinities leave here too.
  if (!std::isfinite(value) || std::fabs(value) >= 9.0e18) return -1;
  return static_cast<qint64>(value);
}

QImage readPicture(const QString& path) {
  QImageReader reader(path);
  return reader.read();
}

QByteArray written(const QImage& picture, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // A failed write may leave part of a picture in the buffer; the empty array makes stored()
  // refuse it.
  if (!writer.write(picture)) return QByteArray();
  return bytes;
}

QByteArray fileBytes(const QString& path, bool* ok) {
  QFile file(path);
  *ok = file.open(QIODevice::ReadOnly);
  if (!*ok) return QByteArray();
  // readAll reports no error itself, so a read that breaks off shows only in the file's error
  // state: callers must look at ok before they use the bytes.
  QByteArray bytes = file.readAll();
  *ok = file.error() == QFileDevice::NoError;
  return bytes;
}

StoredFile stored(QByteArray bytes) {
  if (bytes.isEmpty()) return StoredFile{};
  return StoredFile{FileOutcome::Stored, std::move(bytes)};
}

// The format Qt writes for an extension that names a picture format.
const char* writtenFormat(const QString& extension) {
  if (extension == QLatin1String("png")) return "png";
  if (extension == QLatin1String("tiff")) return "tiff";
  if (extension == QLatin1String("bmp")) return "bmp";
  if (extension == QLatin1String("jpeg") || extension == QLatin1String("jpg")) return "jpeg";
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------ dragging out

platform::DragItems recordItems(const QString& table, qint64 selectedRows, const std::vector<qint64>& rowIDs) {
  // Ids 4 and 9 give five items: an empty one, the table, the count, then one for each id. The
  // readers pass over the empty one, as it has no tag.
  platform::DragItems items;
  items.reserve(rowIDs.size() + 3);
  items.emplace_back();
  items.push_back(itemWith(kTable, table.toUtf8()));
  items.push_back(itemWith(kCount, QByteArray::number(selectedRows)));
  for (const qint64 id : rowIDs) items.push_back(itemWith(kRowID, QByteArray::number(id)));
  return items;
}

int countOvalWidth(qint64 rows) {
  // One digit more widens the oval by 8 pixels: 7 gives 20, 42 gives 28, 1500 gives 44. Zero keeps
  // the width of one digit.
  int extraDigits = 0;
  for (qint64 n = rows; n >= 10; n /= 10) ++extraDigits;
  return 20 + 8 * extraDigits;
}

QImage countPicture(qint64 rows, const QImage* icon) {
  QImage picture(kPictureWidth, kPictureHeight, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter g(&picture);
  // The icon goes in first, so that the oval and its number lie over it; without an icon the
  // background stays transparent.
  if (icon != nullptr && !icon->isNull()) g.drawImage(QPoint(0, 0), *icon);
  g.setPen(Qt::NoPen);
  g.setBrush(QColor(255, 0, 0));
  g.drawEllipse(QRect(5, 5, countOvalWidth(rows), 20));
  QFont font = g.font();
  font.setBold(true);
  font.setPixelSize(12);
  g.setFont(font);
  g.setPen(QColor(255, 255, 255));
  // The point is the left end of the text's baseline, not its top corner.
  g.drawText(QPoint(11, 19), QString::number(rows));
  return picture;
}

QImage rowFrame(int width, int height) {
  // A QImage without width or height is null and cannot be painted on, hence at least one pixel
  // each way.
  QImage frame(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
  frame.fill(Qt::transparent);
  QPainter g(&frame);
  g.setPen(QColor(96, 96, 96));
  g.setBrush(Qt::NoBrush);
  // A one-pixel outline reaches one pixel past the rectangle's size: in a frame 100 wide, a width
  // of 99 puts the right line on the last column.
  g.drawRect(QRect(0, 0, frame.width() - 1, frame.height() - 1));
  return frame;
}

DragPicture dragPicture(qint64 rows, const QPoint& mouse, int gridWidth, int rowHeight, const QImage* icon) {
  if (rows == 1) return DragPicture{rowFrame(gridWidth, rowHeight), QPoint(mouse.x(), 0)};
  return DragPicture{countPicture(rows, icon), QPoint(0, 0)};
}

// ------------------------------------------------------------ reading a drop

qint64 readRowID(const QByteArray& text) {
  // Twenty characters hold the longest qint64, "-9223372036854775808". Zero stands for every text
  // that is no row id.
  if (text.isEmpty() || text.size() > 20) return 0;
  const bool negative = text.front() == '-';
  const qsizetype first = negative ? 1 : 0;
  if (first == text.size()) return 0;
  // toLongLong alone would also take blanks around the number or a leading plus sign.
  for (qsizetype i = first; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return 0;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok, 10);
  // "9223372036854775808" passes the digit test but overflows, and gives 0.
  return ok ? value : 0;
}

DroppedRecords readRecords(const platform::DragItems& items) {
  DroppedRecords dropped;
  for (const platform::DragItem& item : items) {
    // The tags are tested independently, so one item may carry several. A later table or count
    // replaces an earlier one, while ids add up in order, an unreadable one as 0.
    if (item.has(kTable)) dropped.table = textOf(item.value(kTable));
    if (item.has(kCount)) dropped.count = readCount(item.value(kCount));
    if (item.has(kRowID)) dropped.rowIDs.push_back(readRowID(item.value(kRowID)));
  }
  return dropped;
}

bool carriesTable(const platform::DragItems& items, const QString& table) {
  for (const platform::DragItem& item : items)
    if (item.has(kTable) && sameName(textOf(item.value(kTable)), table)) return true;
  return false;
}

bool carriesOneOfTables(const platform::DragItems& items, const QString& tableList) {
  const QStringList names = tableList.split(QLatin1Char(','));
  for (const platform::DragItem& item : items)
    if (item.has(kTable) && Utilitaires::IsNameInList(textOf(item.value(kTable)), names)) return true;
  return false;
}

// ------------------------------------------------------------ the drop's kind

DropKind dropKind(const DropSetup& setup, bool firstItemIsFile) {
  // The order decides: files win over accepted tables, and these over the link fields. Files
  // dropped where no pictures field is set go on to the later tests.
  if (!setup.picturesField.isEmpty() && firstItemIsFile) return DropKind::Files;
  if (!setup.acceptedTables.isEmpty()) return DropKind::AcceptedTables;
  if (setup.sonRowtag.isEmpty()) return DropKind::Nothing;
  return sameName(QRXDatabaseModule::ExtractTable(setup.sonField), QRXDatabaseModule::ExtractTable(setup.sonRowtag))
             ? DropKind::Relink
             : DropKind::Link;
}

// ------------------------------------------------------------ dropped files

StoredFile storedFileBytes(const QString& path) {
  const QString extension = Utilitaires::ExtensionName(QFileInfo(path).fileName()).toLower();
  if (extension == QLatin1String("pdf")) {
    bool ok = false;
    QByteArray bytes = fileBytes(path, &ok);
    // Stored PDFs are shown later by QtPdf: only a document the confined
    // probe opened is worth a record.
    if (!ok || !pdfprobe::examine(bytes).opened()) return StoredFile{};
    return stored(std::move(bytes));
  }
  if (extension == QLatin1String("gif")) {
    // The picture is decoded only to prove it readable; the file's own bytes are stored, since Qt
    // reads GIF but does not write it.
    if (readPicture(path).isNull()) return StoredFile{};
    bool ok = false;
    QByteArray bytes = fileBytes(path, &ok);
    return ok ? stored(std::move(bytes)) : StoredFile{};
  }
  // An extension outside the known ones is answered before the file is opened, with an outcome of
  // its own.
  const char* format = writtenFormat(extension);
  if (format == nullptr) return StoredFile{FileOutcome::UnknownFormat, QByteArray()};
  const QImage picture = readPicture(path);
  if (picture.isNull()) return StoredFile{};
  // The picture is encoded anew in the format its extension names, so the stored bytes agree with
  // the extension even when the file's content was of another format.
  return stored(written(picture, format));
}

}  // namespace ListDrag
