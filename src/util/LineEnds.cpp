// Line ends, lines and wrapping. WrapLines builds a new list instead of
// inserting and removing in place, so wrapping a long text stays linear.
#include "util/LineEnds.h"

#include "platform/Errors.h"

namespace Utilitaires {

QString DefaultEndOfLine() { return kLF; }

QString EndOfLineOf(const QString& text, const QString& defaultEnd) {
  for (qsizetype i = text.size() - 1; i >= 0; --i) {
    const QChar c = text.at(i);
    if (c == u'\n') return (i > 0 && text.at(i - 1) == u'\r') ? kCRLF : kLF;
    if (c == u'\r') return kCR;
  }
  return defaultEnd;
}

QByteArray EndOfLineOf(const EncodedText& text, const QByteArray& defaultEnd) {
  // Single-byte and UTF-8 texts are searched as bytes: CR and LF never occur
  // inside another character there. Wider encodings are decoded first.
  const bool wide = text.encoding != TextEncoding::utf8() && HasMultiByteChars(text);
  if (!wide) {
    const QByteArray& b = text.bytes;
    for (qsizetype i = b.size() - 1; i >= 0; --i) {
      if (b[i] == '\n') return (i > 0 && b[i - 1] == '\r') ? QByteArray("\r\n") : QByteArray("\n");
      if (b[i] == '\r') return QByteArray("\r");
    }
    return defaultEnd;
  }
  const QString found = EndOfLineOf(text.toString(), QString());
  if (found.isEmpty()) return defaultEnd;
  return text.encoding.encode(found);
}

QString DetectEndOfLine(const QString& text) {
  if (text.contains(kCRLF)) return kCRLF;
  if (text.contains(kCR)) return kCR;
  if (text.contains(kLF)) return kLF;
  return QString();
}

QString NormalizeEndOfLines(const QString& text) {
  QString out = text;
  // A marker that does not occur in the text stands in for every line end
  // while the three kinds are replaced, so none is replaced twice.
  QChar marker;
  for (char16_t code = 1; code <= 27; ++code) {
    if (!text.contains(QChar(code))) {
      marker = QChar(code);
      break;
    }
  }
  if (!marker.isNull()) {
    out.replace(kCRLF, QString(marker));
    out.replace(kCR, QString(marker));
    out.replace(kLF, QString(marker));
    out.replace(marker, u'\r');
  }
  qsizetype end = out.size();
  while (end > 0 && out.at(end - 1) == u'\r') --end;
  out.truncate(end);
  return out;
}

qint64 CountLines(const QString& text) {
  if (text.isEmpty()) return 0;
  const qint64 byCR = text.count(kCR) + 1;
  const qint64 byLF = text.count(kLF) + 1;
  const qint64 byCRLF = text.count(kCRLF) + 1;
  return qMax(byCR, qMax(byLF, byCRLF));
}

namespace {

QStringList cutAt(const QString& text, const QString& separator) {
  if (text.isEmpty()) return QStringList();
  return text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

}  // namespace

QStringList ReadLines(QIODevice* stream, const TextEncoding& encoding, const QString& lineEnd) {
  if (!stream) throw platform::NilObjectError(QStringLiteral("ReadLines: no stream"));
  const QString separator = lineEnd.isEmpty() ? kCR : lineEnd;
  // The whole stream is read whatever its position, so the lines always
  // cover all of it.
  if (!stream->isSequential()) stream->seek(0);
  const QByteArray bytes = stream->readAll();
  const TextEncoding used = encoding.isNull() ? GuessEncoding(bytes) : encoding;
  return cutAt(used.decode(bytes), separator);
}

QStringList ReadLines(const QString& text, const QString& lineEnd) {
  const QString separator = lineEnd.isEmpty() ? kCR : lineEnd;
  QString body = text;
  if (body.endsWith(separator, Qt::CaseInsensitive)) body.chop(separator.size());
  return cutAt(body, separator);
}

namespace {

bool isBreakCharacter(QChar c) { return c.unicode() <= 32 || c == u'-'; }

// Joins each line that continues a long line to it.
QStringList rejoined(const QStringList& lines, qint64 width) {
  QStringList out;
  out.reserve(lines.size());
  out.append(lines.first());
  bool previousShort = lines.first().size() < width - 20;
  for (qsizetype j = 1; j < lines.size(); ++j) {
    const QString& line = lines.at(j);
    const bool continues = !previousShort && !line.isEmpty() && line.at(0).unicode() > 32 && !line.startsWith(u'>') &&
                           !line.startsWith(u'|');
    if (continues)
      out.last() += u' ' + line;
    else
      out.append(line);
    previousShort = line.size() < width - 20;
  }
  return out;
}

// Cuts one line into pieces of at most width characters. The line is read
// through two indexes and each piece copied once, so a long line costs time
// in proportion to its length: the remainder is never copied.
void wrapOne(const QString& line, qint64 width, QStringList& out) {
  const QStringView text(line);
  // Trimming the remainder on the right only ever trims the line's own end.
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  qsizetype start = 0;
  while (end - start > width) {
    // p is a 1-based position in the remainder: the last break character
    // within the width; none, or one at the very first place, cuts at the width.
    qint64 p = 0;
    for (qint64 q = width; q >= 1; --q) {
      if (isBreakCharacter(text.at(start + q - 1))) {
        p = q;
        break;
      }
    }
    if (p <= 1) p = width + 1;
    const qsizetype pieceEnd = start + p - 1;
    qsizetype pieceStart = start;
    while (pieceStart < pieceEnd && text.at(pieceStart).isSpace()) ++pieceStart;
    out.append(text.mid(pieceStart, pieceEnd - pieceStart).toString());
    start = pieceEnd;
    while (start < end && text.at(start).isSpace()) ++start;
  }
  out.append(text.mid(start, end - start).toString());
}

}  // namespace

void WrapLines(QStringList& lines, qint64 width, bool rejoin) {
  if (lines.isEmpty()) return;
  width = qMax<qint64>(1, width);
  const QStringList source = rejoin ? rejoined(lines, width) : lines;
  QStringList out;
  out.reserve(source.size());
  for (const QString& line : source) wrapOne(line, width, out);
  lines = out;
}

QString WrapText(const QString& text, qint64 width, bool rejoin, const QString& lineEnd) {
  const QString end = lineEnd.isEmpty() ? EndOfLineOf(text, DefaultEndOfLine()) : lineEnd;
  QStringList lines = text.split(end, Qt::KeepEmptyParts, Qt::CaseSensitive);
  WrapLines(lines, width, rejoin);
  return lines.join(end);
}

}  // namespace Utilitaires
