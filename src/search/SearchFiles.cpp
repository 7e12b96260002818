// The .search and .sort layout (see SearchFiles.h).
#include "search/SearchFiles.h"

#include "platform/PrivateTemp.h"
#include "util/Dates.h"
#include "util/Encodings.h"
#include "util/Numbers.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>

namespace qrxsearch {
namespace {

// A cell is written on one line, between tabs.
QString flattened(QString cell) {
  for (QChar& c : cell)
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  return cell;
}

QStringList linesOf(const QString& text) {
  QString normal = text;
  normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normal.replace(u'\r', u'\n');
  QStringList lines = normal.split(u'\n');
  // The line end after the last line starts no line of its own.
  if (normal.endsWith(u'\n')) lines.removeLast();
  return lines;
}

}  // namespace

QByteArray writeModelFile(const ModelFile& file) {
  QString text = flattened(file.table) + u'\n' + QString::number(file.rows.size()) + u'\n';
  for (const QStringList& row : file.rows) text += rowLine(row) + u'\n';
  return text.toUtf8();
}

QString rowLine(const QStringList& cells) {
  QStringList flat;
  for (const QString& cell : cells) flat << flattened(cell);
  return flat.join(u'\t');
}

QStringList cellsOfLine(const QString& line, int cellsPerRow) {
  QStringList cells = line.split(u'\t');
  while (cells.size() < cellsPerRow) cells << QString();
  return cells.mid(0, cellsPerRow);
}

ModelFileReading readModelFile(const QByteArray& bytes, int cellsPerRow) {
  ModelFileReading reading;
  const std::optional<QString> text = Utilitaires::Utf8FileText(bytes);
  if (!text) return reading;
  const QStringList lines = linesOf(*text);
  reading.file.table = lines.value(0);
  reading.announcedRows = std::trunc(Utilitaires::readNumber(lines.value(1)));
  if (reading.announcedRows > double(kMaxModelFileRows)) {
    reading.status = ModelFileStatus::TooManyRows;
    return reading;
  }
  reading.status = ModelFileStatus::Read;
  const qint64 count = reading.announcedRows > 0 ? qint64(reading.announcedRows) : 0;
  for (qint64 i = 0; i < count; ++i) reading.file.rows.push_back(cellsOfLine(lines.value(2 + i), cellsPerRow));
  return reading;
}

QString defaultModelFileName(const QString& tableText, const QString& word, const QString& extension) {
  QString name = u'[' + tableText + u']' + word + Utilitaires::DateTimeForFileName();
  name.remove(u':');
  return platform::safeFileName(name + extension);
}

ModelFileReading readModelFileAt(const QString& path, int cellsPerRow) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? readModelFile(file.readAll(), cellsPerRow) : ModelFileReading{};
}

QString replaceFile(const QString& path, const QByteArray& bytes) {
  // Unbuffered, so that a short write (a full disk) is seen here and not
  // lost in a flush.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
    return file.errorString().isEmpty() ? QStringLiteral("not written") : file.errorString();
  return QString();
}

}  // namespace qrxsearch
