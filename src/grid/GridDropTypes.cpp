// The drops a grid takes (see GridDropTypes.h).
#include "grid/GridDropTypes.h"

#include "platform/DragItems.h"

#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

// Keeps two lists, raw data types and file types, and checks the data of a drag against them.
// acceptRawData and acceptFiles fill the lists; accepts tries the raw types first, then the local
// files among the URLs. One match is enough for the whole drag, and with nothing registered every
// drag is refused.
bool GridDropTypes::acceptRawData(const QString& type) {
  const QByteArray bytes = type.toUtf8();
  if (bytes.size() != 4) return false;
  if (!mRawTypes.contains(bytes)) mRawTypes.append(bytes);
  return true;
}

void GridDropTypes::acceptFiles(const QString& mimeType, const QString& extensions) {
  FileType type;
  type.mimeType = mimeType.trimmed();
  QString list = extensions;
  // Turning the separators into blanks lets one split handle mixed lists: "jpg; .PNG,gif" gives
  // jpg, png and gif.
  list.replace(QLatin1Char(';'), QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char(' '));
  for (const QString& extension : list.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    QString e = extension.toLower();
    if (e.startsWith(QLatin1Char('.'))) e.remove(0, 1);
    if (!e.isEmpty()) type.extensions.append(e);
  }
  mFileTypes.push_back(std::move(type));
}

bool GridDropTypes::accepts(const QMimeData& data) const {
  if (acceptsRawData(data)) return true;
  if (mFileTypes.empty() || !data.hasUrls()) return false;
  // Stops at the first accepted file, so the drag may also carry files of other types.
  for (const QUrl& url : data.urls())
    if (url.isLocalFile() && acceptsFile(url.toLocalFile())) return true;
  return false;
}

bool GridDropTypes::acceptsRawData(const QMimeData& data) const {
  if (mRawTypes.isEmpty()) return false;
  const std::optional<platform::DragItems> items = platform::readDragItems(data);
  if (!items) return false;
  for (const platform::DragItem& item : *items)
    for (const QByteArray& type : mRawTypes)
      if (item.has(type)) return true;
  return false;
}

bool GridDropTypes::acceptsFile(const QString& path) const {
  const QString suffix = QFileInfo(path).suffix().toLower();
  // The type is told by the name alone: a drag passing over the grid must
  // not wait for a file (perhaps on a network share) to be read.
  QMimeType byName;
  for (const FileType& type : mFileTypes) {
    if (!suffix.isEmpty() && type.extensions.contains(suffix)) return true;
    if (type.mimeType.isEmpty()) continue;
    if (!byName.isValid()) byName = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // inherits also matches derived types, so an entry for text/plain takes a C source file too.
    if (byName.inherits(type.mimeType)) return true;
  }
  return false;
}
