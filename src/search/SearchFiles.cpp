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

namespace {

// Line 2: a count written in decimal digits, nothing else.
std::optional<double> plainCount(const QString& line) {
  const QString count = line.trimmed();
  if (count.isEmpty() || count.size() > 18) return std::nullopt;
  for (const QChar c : count)
    if (c < u'0' || c > u'9') return std::nullopt;
  return count.toDouble();
}

// A row line of the dialog's cells: their tabs between them, and one more
// where the writer ended the row with an empty cell (the sort dialog's).
bool isRowLine(const QString& line, int cellsPerRow) {
  const qsizetype tabs = line.count(u'\t');
  return tabs == cellsPerRow - 1 || (tabs == cellsPerRow && line.endsWith(u'\t'));
}

}  // namespace

ModelFileReading readModelFile(const QByteArray& bytes, int cellsPerRow) {
  ModelFileReading reading;
  const std::optional<QString> text = Utilitaires::Utf8FileText(bytes);
  if (!text) return reading;
  reading.status = ModelFileStatus::NotAModel;
  const QStringList lines = linesOf(*text);
  reading.file.table = lines.value(0);
  const std::optional<double> announced = plainCount(lines.value(1));
  if (!announced) return reading;
  reading.announcedRows = *announced;
  if (reading.announcedRows > double(kMaxModelFileRows)) {
    reading.status = ModelFileStatus::TooManyRows;
    return reading;
  }
  const qsizetype count = qsizetype(reading.announcedRows);
  if (lines.size() < 2 + count) return reading;
  for (qsizetype i = 2 + count; i < lines.size(); ++i)
    if (!lines.at(i).trimmed().isEmpty()) return reading;
  for (qsizetype i = 2; i < 2 + count; ++i) {
    if (!isRowLine(lines.at(i), cellsPerRow)) {
      reading.file.rows.clear();
      return reading;
    }
    reading.file.rows.push_back(cellsOfLine(lines.at(i), cellsPerRow));
  }
  reading.status = ModelFileStatus::Read;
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
