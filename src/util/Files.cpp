// Identifiers, file names, folder deletion, pictures from bytes and the
// clipboard by type name.
#include "util/Files.h"

#include "platform/PrivateTemp.h"
#include "platform/Services.h"
#include "util/Encodings.h"
#include "util/PdfProbe.h"
#include "util/PdfProbeAnswer.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QNetworkInterface>
#include <QPdfDocument>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QtEndian>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Utilitaires {

// ------------------------------------------------------------ identifiers

namespace {

// Copies the bit pattern with memcpy rather than a pointer cast, then writes it little-endian, so
// the block reads the same whatever the machine's byte order. The eight bytes from offset on must
// already lie within the block; nothing here grows it.
void putDouble(QByteArray& block, qsizetype offset, double value) {
  quint64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  qToLittleEndian(bits, block.data() + offset);
}

// The first hardware address that is a real one (loopback has none worth
// the name), as 12 hex characters without ":"; empty when there is none.
QByteArray hardwareAddressText() {
  // Interfaces are tried in the order Qt lists them. A six-byte address leaves exactly 12 hex
  // characters once the colons are gone; longer or empty addresses and the all-zero one are passed
  // over. NewUUID copies 12 bytes without looking at the size again, so that test has to stay.
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    QByteArray text = interface.hardwareAddress().toLatin1();
    text.replace(":", "");
    if (text.size() == 12 && text != "000000000000") return text;
  }
  return QByteArray();
}

}  // namespace

QByteArray NewUUID() {
  // The four parts fill the block without gaps: 12 bytes of hardware text, then three doubles at
  // offsets 12, 20 and 28, the last ending at 36. As 36 is a multiple of 3, its Base64 needs no
  // padding.
  QByteArray block(36, '\0');
  QRandomGenerator* random = QRandomGenerator::global();
  const QByteArray hardware = hardwareAddressText();
  if (!hardware.isEmpty()) {
    std::memcpy(block.data(), hardware.constData(), 12);
  } else {
    putDouble(block, 0, random->generateDouble());
    // Only four bytes are left before the date at offset 12, so the second random double is laid
    // out in a scratch block and just its first four bytes are taken.
    QByteArray second(8, '\0');
    putDouble(second, 0, random->generateDouble());
    std::memcpy(block.data() + 8, second.constData(), 4);
  }
  const QDateTime now = platform::clock().now();
  // The epoch takes the time spec of the current time, so both ends of the subtraction are
  // expressed alike. Dividing by 1000.0 keeps the milliseconds as a fraction: 1500 ms becomes 1.5.
  const QDateTime epoch1904(QDate(1904, 1, 1), QTime(0, 0), now.timeSpec());
  putDouble(block, 12, double(epoch1904.msecsTo(now)) / 1000.0);
  putDouble(block, 20, double(platform::clock().microseconds()));
  putDouble(block, 28, random->generateDouble());
  return block;
}

QString NewBase64UUID() { return QString::fromLatin1(NewUUID().toBase64()); }

QString NewDatabaseUUID() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
  // The version goes into the high half of byte 6 and the variant into the top two bits of byte 8;
  // the other bits stay random. With 0xC7 in both places, byte 6 becomes 0x47 and byte 8 becomes
  // 0x87, so the third group starts with 4 and the fourth with 8, 9, A or B.
  bytes[6] = char((uchar(bytes[6]) & 0x0F) | 0x40);
  bytes[8] = char((uchar(bytes[8]) & 0x3F) | 0x80);
  const QString h = QString::fromLatin1(bytes.toHex()).toUpper();
  return h.mid(0, 8) + u'-' + h.mid(8, 4) + u'-' + h.mid(12, 4) + u'-' + h.mid(16, 4) + u'-' + h.mid(20, 12);
}

// ------------------------------------------------------------- file names

QString NameWithoutExtension(const QString& name) {
  const qsizetype lastDot = name.lastIndexOf(u'.');
  // Only the last suffix goes: "a.tar.gz" gives "a.tar". The test for a leading dot looks at the
  // whole name, so ".config.bak" also comes back whole.
  if (name.isEmpty() || lastDot < 0 || name.startsWith(u'.')) return name;
  return name.left(lastDot);
}

QString NameWithoutExtension(const QFileInfo& item) { return NameWithoutExtension(item.fileName()); }

// Unlike NameWithoutExtension, a leading dot is not special here: ".profile" gives "profile". A
// name ending in a dot gives an empty text, just as one without a dot does.
QString ExtensionName(const QString& name) {
  const qsizetype lastDot = name.lastIndexOf(u'.');
  return lastDot < 0 ? QString() : name.mid(lastDot + 1);
}

QString ExtensionName(const QFileInfo& item) { return ExtensionName(item.fileName()); }

// ---------------------------------------------------------------- folders

namespace {

// The system calls are used directly because the caller needs the errno value. It is read straight
// after the failed call, before anything else can overwrite it.
int removeEntry(const QString& path, bool isFolder) {
  const QByteArray native = QFile::encodeName(path);
  const int rc = isFolder ? ::rmdir(native.constData()) : ::unlink(native.constData());
  return rc == 0 ? 0 : errno;
}

}  // namespace

qint64 DeleteEntireFolder(const QFileInfo& item, bool continueOnError) {
  return DeleteEntireFolder(item, continueOnError, removeEntry);
}

qint64 DeleteEntireFolder(const QFileInfo& item, bool continueOnError, const RemoveEntryFunction& remove) {
  // exists() follows links, so a dangling link is asked for separately.
  if (!item.exists() && !item.isSymLink()) return 0;
  const QString path = item.absoluteFilePath();
  // The link test comes first because isDir() follows links: a link to a folder would otherwise be
  // walked and the contents of its target deleted.
  if (item.isSymLink() || !item.isDir()) return remove(path, false);

  QStringList files;
  QStringList folders;
  // Hidden and System bring in dot files, dangling links and special files; any entry left out
  // would make the final rmdir fail. NoDotAndDotDot keeps the recursion from climbing into the
  // parent folder. The list is complete before the first removal, so deleting does not disturb the
  // walk.
  const QFileInfoList entries = QDir(path).entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& entry : entries) {
    // A link to a folder is sorted among the files, so it is unlinked and never entered.
    if (entry.isDir() && !entry.isSymLink())
      folders << entry.absoluteFilePath();
    else
      files << entry.absoluteFilePath();
  }

  // With continueOnError the walk goes on but remembers only the first failure. If the first of
  // three files fails with 13, the other two are still removed and 13 is returned at the end.
  qint64 firstError = 0;
  for (const QString& file : files) {
    const int error = remove(file, false);
    if (error != 0) {
      if (!continueOnError) return error;
      if (firstError == 0) firstError = error;
    }
  }
  for (const QString& folder : folders) {
    // The same removal function is handed down, so a replaced one sees the entries at every depth.
    // The result is already the first error met inside that subfolder.
    const qint64 error = DeleteEntireFolder(QFileInfo(folder), continueOnError, remove);
    if (error != 0) {
      if (!continueOnError) return error;
      if (firstError == 0) firstError = error;
    }
  }
  // After a failure something is still inside, and a folder that is not empty cannot be removed,
  // so its own removal is not tried. Each parent gets the error in turn and stays as well.
  if (firstError != 0) return firstError;
  return remove(path, true);
}

// --------------------------------------------------------------- pictures

namespace {

enum class RawKind { None, Image, Pdf };

RawKind rawPictureKind(const QByteArray& b) {
  // The lengths are given where a signature holds a zero byte, since a QByteArray built from a
  // plain C string ends at the first zero.
  static const QByteArray magics[] = {QByteArray("\x89PNG\r\n\x1A\n", 8),
                                      QByteArray("\xFF\xD8\xFF", 3),
                                      QByteArray("GIF87a"),
                                      QByteArray("GIF89a"),
                                      QByteArray("II*\0", 4),
                                      QByteArray("MM\0*", 4)};
  for (const QByteArray& magic : magics)
    if (b.startsWith(magic)) return RawKind::Image;
  // "BM" and the file size in the next four bytes.
  if (b.size() >= 26 && b.startsWith("BM") && qFromLittleEndian<quint32>(b.constData() + 2) <= quint32(b.size()))
    return RawKind::Image;
  // The leading bytes alone decide here; whether the document can be opened is left to
  // firstPageOfPdf.
  if (b.startsWith("%PDF-")) return RawKind::Pdf;
  return RawKind::None;
}

QImage imageFromBytes(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Applies the orientation stored in the picture's metadata, so a photograph taken sideways comes
  // out upright. No format is named, so the reader works it out from the content; a failed read
  // gives a null image.
  reader.setAutoTransform(true);
  return reader.read();
}

// Only bytes the PDF probe opened and drew are loaded here (PdfProbe.h).
QImage firstPageOfPdf(const QByteArray& bytes) {
  const pdfprobe::Verdict verdict = pdfprobe::examine(bytes);
  if (!verdict.opened()) return QImage();
  // Loading from a file is synchronous; loading from a device goes through
  // QtPdf's asynchronous loader, which leaks on a damaged document. The
  // bytes may be anyone's document: they go to the process's own folder.
  const QString pattern = platform::privateTempFileTemplate(QStringLiteral("picture-XXXXXX.pdf"));
  if (pattern.isEmpty()) return QImage();
  // Declared before the document, so it is destroyed after it: the temporary file exists for as
  // long as the document may read from it.
  QTemporaryFile file(pattern);
  // The document opens the file by name and not through this object, so buffered bytes must be
  // flushed first. A short write counts as a failure too.
  if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) return QImage();
  QPdfDocument document;
  if (document.load(file.fileName()) != QPdfDocument::Error::None) return QImage();
  if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) return QImage();
  // The page the probe saw, or none: bytes that read otherwise here than
  // in the probe are not the document it opened.
  const QSize pixels = pdfprobe::pagePicturePixels(document.pagePointSize(0));
  if (pixels != verdict.firstPageSize || document.pageCount() != verdict.pageCount) return QImage();
  return document.render(0, pixels);
}

// Base64 as it is written: the alphabet, "=" padding and line breaks only.
std::optional<QByteArray> strictBase64(const QByteArray& text) {
  QByteArray compact;
  compact.reserve(text.size());
  for (char c : text) {
    // Whitespace is dropped before the length is tested, so wrapped text passes: "QUJD", a line
    // break and "RA==" make 8 characters and decode to "ABCD".
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
    compact.append(c);
  }
  if (compact.isEmpty() || compact.size() % 4 != 0) return std::nullopt;
  // Without the abort option the decoder skips characters outside the alphabet and returns bytes
  // for almost any text.
  const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
  return decoded.decoded;
}

}  // namespace

QImage ToPicture(const QByteArray& bytes) {
  if (bytes.isEmpty()) return QImage();
  // A recognised signature settles the matter: if the decoder then fails, the null image is
  // returned and Base64 is not tried.
  switch (rawPictureKind(bytes)) {
    case RawKind::Image: return imageFromBytes(bytes);
    case RawKind::Pdf: return firstPageOfPdf(bytes);
    case RawKind::None: break;
  }
  if (canBeBase64(bytes))
    if (const auto decoded = strictBase64(bytes)) return ToPicture(*decoded);
  return imageFromBytes(bytes);
}

// Characters up to U+00FF become one byte each, which keeps Base64 text intact.
QImage ToPicture(const QString& text) { return ToPicture(text.toLatin1()); }

// -------------------------------------------------------------- clipboard

namespace {

// The table is searched in both directions and the first match wins, so a second row with the same
// name or MIME type would be unreachable from that side.
struct TypePair {
  const char* typeName;
  const char* mimeType;
};

// Type names first as the clipboard of the historical platform named them.
constexpr TypePair kTypePairs[] = {
    {"public.utf8-plain-text", "text/plain"},
    {"public.html", "text/html"},
    {"public.rtf", "text/rtf"},
    {"public.file-url", "text/uri-list"},
    {"public.url", "text/x-moz-url"},
    {"public.jpeg", "image/jpeg"},
    {"public.png", "image/png"},
    {"public.tiff", "image/tiff"},
    {"com.compuserve.gif", "image/gif"},
    {"com.microsoft.bmp", "image/bmp"},
    {"com.adobe.pdf", "application/pdf"},
    // Dates copied from a date field: a private type, so no other program's
    // text reads as one.
    {"CCQRXDateControl", "application/x-qrx-date-control"},
};

const QClipboard* clipboardOf(const QClipboard* clipboard) {
  if (clipboard) return clipboard;
  // QGuiApplication::clipboard() needs a GUI application, so a program with only a core
  // application, or none yet, gets a null pointer.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

}  // namespace

QString MimeTypeForClipboardType(const QString& typeName) {
  for (const TypePair& pair : kTypePairs)
    if (typeName.compare(QLatin1String(pair.typeName), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(pair.mimeType);
  return typeName;
}

QString ClipboardTypeForMimeType(const QString& mimeType) {
  // Parameters are cut off for the lookup only: "text/plain;charset=utf-8" is found as
  // "text/plain", while an unknown type is returned with its parameters.
  const QString bare = mimeType.section(u';', 0, 0).trimmed();
  for (const TypePair& pair : kTypePairs)
    if (bare.compare(QLatin1String(pair.mimeType), Qt::CaseInsensitive) == 0) return QString::fromLatin1(pair.typeName);
  return mimeType;
}

std::optional<QStringList> ItemTypes(const QClipboard* clipboard) {
  const QClipboard* board = clipboardOf(clipboard);
  if (!board) return std::nullopt;
  QStringList types;
  const QMimeData* data = board->mimeData();
  // No clipboard at all gives nullopt, but a clipboard without data gives an empty list; callers
  // can tell the two apart.
  if (!data) return types;
  for (const QString& format : data->formats()) {
    const QString type = ClipboardTypeForMimeType(format);
    // Several formats can map to one name, such as plain text with and without a charset, and the
    // name is listed once.
    if (!types.contains(type)) types << type;
  }
  // A picture put on the clipboard by Qt can be had as PNG and TIFF.
  if (data->hasImage())
    for (const QString& type : {QStringLiteral("public.png"), QStringLiteral("public.tiff")})
      if (!types.contains(type)) types << type;
  return types;
}

QByteArray ItemData(const QString& typeName, const QClipboard* clipboard) {
  const QClipboard* board = clipboardOf(clipboard);
  const QMimeData* data = board ? board->mimeData() : nullptr;
  if (!data) return QByteArray();
  const QString mime = MimeTypeForClipboardType(typeName);
  QByteArray bytes = data->data(mime);
  if (bytes.isEmpty() && mime == QLatin1String("text/plain") && data->hasText()) bytes = data->text().toUtf8();
  // Reached when the clipboard has no bytes under this MIME type but does offer an image. The part
  // after "image/" names the encoder, "image/png" giving "png". The buffer writes straight into
  // bytes, which is cleared on failure so that no half-written picture gets out.
  if (bytes.isEmpty() && mime.startsWith(QLatin1String("image/")) && data->hasImage()) {
    const QImage image = qvariant_cast<QImage>(data->imageData());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, mime.mid(6).toLatin1());
    if (!writer.write(image)) bytes.clear();
  }
  return bytes;
}

bool ItemDataAvailable(const QString& typeName, const QClipboard* clipboard) {
  // The comparison is with the names ItemTypes reports, so the PNG and TIFF it adds for any image
  // count as available.
  const std::optional<QStringList> types = ItemTypes(clipboard);
  if (!types) return false;
  for (const QString& type : *types)
    if (type.compare(typeName, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace Utilitaires
