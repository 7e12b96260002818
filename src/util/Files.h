// Identifiers, file names and folders, pictures from stored bytes, and the
// clipboard read by type name.
//
// Clipboard type names are the historical uniform type identifiers
// ("public.jpeg", "public.tiff", "com.adobe.pdf", ...), which stored
// preferences and callers use; they are mapped to and from MIME types here.
#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QClipboard;

namespace Utilitaires {

// ------------------------------------------------------------ identifiers

// 36 raw bytes, little-endian: a hardware address as 12 hex characters (or
// random bytes when there is none), the date as seconds since 1904 (double),
// the microsecond counter (double) and a random double.
QByteArray NewUUID();
// NewUUID in Base64: 48 characters, no "=", no line end.
QString NewBase64UUID();
// A random (version 4) UUID as 36 upper-case characters, 8-4-4-4-12.
QString NewDatabaseUUID();

// ------------------------------------------------------------- file names

// The name up to its last "."; a name without "." or starting with "."
// (such as .profile) is returned whole.
QString NameWithoutExtension(const QString& name);
QString NameWithoutExtension(const QFileInfo& item);
// The text after the last "." (letter case kept); empty without a ".".
QString ExtensionName(const QString& name);
QString ExtensionName(const QFileInfo& item);

// ---------------------------------------------------------------- folders

// Deletes the folder and everything in it, never following a symbolic link
// (a link is removed as such; an item that is a link is removed itself).
// Returns 0, or the first error (an errno value) met. With continueOnError
// false it stops at the first failure; with true it deletes everything it
// can and keeps only the folders on the way to what it could not delete.
// A missing item gives 0.
qint64 DeleteEntireFolder(const QFileInfo& item, bool continueOnError);
// The same with the removal of one entry given (tests make it fail); it
// answers 0 or an errno value.
using RemoveEntryFunction = std::function<int(const QString& path, bool isFolder)>;
qint64 DeleteEntireFolder(const QFileInfo& item, bool continueOnError, const RemoveEntryFunction& remove);

// --------------------------------------------------------------- pictures

// The picture held by the bytes: raw picture data recognised by its magic
// number (PNG, JPEG, GIF, TIFF, BMP; a PDF gives its first page once the PDF
// probe opened it, see PdfProbe.h), else strict Base64 of such data
// (unwrapped as often as it is wrapped), else whatever image format Qt
// reads. A null image when there is no picture.
QImage ToPicture(const QByteArray& bytes);
QImage ToPicture(const QString& text);

// -------------------------------------------------------------- clipboard

// The MIME type of a clipboard type name (a MIME type stays as it is), and
// the type name of a MIME type.
QString MimeTypeForClipboardType(const QString& typeName);
QString ClipboardTypeForMimeType(const QString& mimeType);

// The type names the clipboard holds, in its order; none without a
// clipboard. A null clipboard means the application's.
std::optional<QStringList> ItemTypes(const QClipboard* clipboard = nullptr);
// The raw bytes of that type; empty when there are none.
QByteArray ItemData(const QString& typeName, const QClipboard* clipboard = nullptr);
// Whether the clipboard holds that type, letter case ignored.
bool ItemDataAvailable(const QString& typeName, const QClipboard* clipboard = nullptr);

}  // namespace Utilitaires
