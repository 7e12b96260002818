// Texts and fields of the utility module. QString counts UTF-16 units while
// the framework counts characters and bytes of UTF-8: the few operations
// whose result depends on that (prefixes by byte count, cuts by character
// count) convert explicitly; the others work on UTF-16 indexes, which give
// the same pieces.
#include "util/Strings.h"

#include "platform/Errors.h"

namespace Utilitaires {

namespace {

// Position of sep in text at or after from (UTF-16 index), fields being cut
// at separators matched without regard to case; -1 when none. An empty
// separator never occurs.
qsizetype findSeparator(const QString& text, const QString& sep, qsizetype from) {
  if (sep.isEmpty()) return -1;
  return text.indexOf(sep, from, Qt::CaseInsensitive);
}

qsizetype codePointCount(const QString& text) {
  qsizetype n = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())) ++n;
  }
  return n;
}

// The first n characters (code points) of text.
QString leftCodePoints(const QString& text, qsizetype n) {
  if (n <= 0) return QString();
  qsizetype i = 0;
  for (; i < text.size() && n > 0; --n) {
    i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
  }
  return text.left(i);
}

}  // namespace

// ------------------------------------------------------------------ texts

void AppendText(QString& text, const QString& more) { text += more; }

void AppendTextEOL(QString& text, const QString& more) {
  text += more;
  text += QLatin1Char('\n');
}

bool Contains(const QString& text, const QString& sought) {
  return !text.isEmpty() && text.contains(sought, Qt::CaseInsensitive);
}

// A UTF-8 byte prefix of a whole text is a prefix in characters too, so the
// exact forms need no conversion.
bool BeginsWith(const QString& text, const QString& prefix) { return text.startsWith(prefix, Qt::CaseSensitive); }

bool EndsWith(const QString& text, const QString& suffix) { return text.endsWith(suffix, Qt::CaseSensitive); }

// Capitals can change the byte length (ß -> SS), so the comparison is made
// between the bytes of the converted texts.
bool BeginsWithNoCase(const QString& text, const QString& prefix) {
  const QByteArray p = prefix.toUpper().toUtf8();
  if (p.isEmpty()) return true;
  const QByteArray t = text.toUpper().toUtf8();
  return t.size() >= p.size() && t.startsWith(p);
}

bool EndsWithNoCase(const QString& text, const QString& suffix) {
  const QByteArray s = suffix.toUpper().toUtf8();
  if (s.isEmpty()) return true;
  const QByteArray t = text.toUpper().toUtf8();
  return t.size() >= s.size() && t.endsWith(s);
}

bool SurroundedBy(const QString& text, const QString& head, const QString& tail) {
  return text.startsWith(head, Qt::CaseInsensitive) && text.endsWith(tail, Qt::CaseInsensitive);
}

QString SurroundingRemove(const QString& text, const QString& head, const QString& tail) {
  if (!SurroundedBy(text, head, tail)) return text;
  const qsizetype inner = text.size() - head.size() - tail.size();
  if (inner <= 0) return QString();  // head and tail overlap
  return text.mid(head.size(), inner);
}

QString SurroundingRemove(const QString& text, QChar head, QChar tail) {
  if (!text.startsWith(head, Qt::CaseInsensitive) || !text.endsWith(tail, Qt::CaseInsensitive)) return text;
  return text.size() <= 2 ? QString() : text.mid(1, text.size() - 2);  // head and tail overlap
}

QString RemoveFromEnd(const QString& text, const QString& suffix) {
  if (!EndsWithNoCase(text, suffix)) return text;
  return leftCodePoints(text, codePointCount(text) - codePointCount(suffix));
}

void RemoveFromEnd(QString* text, const QString& suffix) {
  if (!text) throw platform::NilObjectError();
  *text = RemoveFromEnd(*text, suffix);
}

QString ReadBetween(const QString& text, const QString& opening, const QString& closing) {
  const qsizetype open = text.indexOf(opening, 0, Qt::CaseInsensitive);
  if (open < 0) return QString();
  const qsizetype start = open + opening.size();
  const qsizetype close = text.indexOf(closing, start, Qt::CaseInsensitive);
  if (close < 0) return QString();
  return text.mid(start, close - start);
}

QString ReplaceDiacritics(const QString& text) {
  QString result = text;
  for (QChar& c : result) {
    switch (c.unicode()) {
      case 0x00E2:
      case 0x00E4:
      case 0x00E0: c = QLatin1Char('a'); break;
      case 0x00EA:
      case 0x00EB:
      case 0x00E9:
      case 0x00E8: c = QLatin1Char('e'); break;
      case 0x00EE:
      case 0x00EF: c = QLatin1Char('i'); break;
      case 0x00F4:
      case 0x00F6: c = QLatin1Char('o'); break;
      case 0x00FB:
      case 0x00FC:
      case 0x00F9: c = QLatin1Char('u'); break;
      case 0x00E7: c = QLatin1Char('c'); break;
      case 0x00C2:
      case 0x00C4:
      case 0x00C0: c = QLatin1Char('A'); break;
      case 0x00CA:
      case 0x00CB:
      case 0x00C9:
      case 0x00C8: c = QLatin1Char('E'); break;
      case 0x00CE:
      case 0x00CF: c = QLatin1Char('I'); break;
      case 0x00D4:
      case 0x00D6: c = QLatin1Char('O'); break;
      case 0x00DB:
      case 0x00DC:
      case 0x00D9: c = QLatin1Char('U'); break;
      case 0x00C7: c = QLatin1Char('C'); break;
      default: break;
    }
  }
  return result;
}

QString RemoveNonNumericChars(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || u == u',' || u == u'.' || u == u'-') result += c;
  }
  return result;
}

bool IsAlphaNumericString(const QString& text, const QString& extra) {
  const QByteArray bytes = text.toUtf8();
  if (bytes.isEmpty()) return false;
  // Each extra character admits the first byte of its UTF-8 form only, so
  // no character outside ASCII can ever pass.
  bool admitted[256] = {};
  for (qsizetype i = 0; i < extra.size(); ++i) {
    if (extra.at(i).isLowSurrogate()) continue;
    const QByteArray one = QString(extra.at(i)).toUtf8();
    if (!one.isEmpty()) admitted[static_cast<unsigned char>(one.at(0))] = true;
  }
  for (char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    const bool alnum = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    if (!alnum && !admitted[b]) return false;
  }
  return true;
}

// ----------------------------------------------------------------- fields

QStringList ToListOfStrings(const QString& text, const QString& separator) {
  QStringList fields;
  if (text.isEmpty()) return fields;
  qsizetype start = 0;
  for (qsizetype at = findSeparator(text, separator, 0); at >= 0; at = findSeparator(text, separator, start)) {
    fields.append(text.mid(start, at - start));
    start = at + separator.size();
  }
  fields.append(text.mid(start));
  return fields;
}

QString NthWord(const QString& text, const QString& separator, qint64 n) {
  if (n < 1 || text.isEmpty()) return QString();
  qsizetype start = 0;
  for (qint64 field = 1; field < n; ++field) {
    const qsizetype at = findSeparator(text, separator, start);
    if (at < 0) return QString();
    start = at + separator.size();
  }
  const qsizetype end = findSeparator(text, separator, start);
  return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

QString MotNumero(const QString& text, qint64 n) { return NthWord(text, QStringLiteral(" "), n); }

QString LastWord(const QString& text, const QString& separator) {
  if (text.isEmpty()) return QString();
  // The last separator found scanning left to right: with a separator that
  // can overlap itself ("aa" in "aaa") a backward search would cut elsewhere.
  qsizetype start = 0;
  for (qsizetype at = findSeparator(text, separator, 0); at >= 0; at = findSeparator(text, separator, start))
    start = at + separator.size();
  return text.mid(start);
}

qint64 CountWords(const QString& text, const QString& separator) {
  if (text.isEmpty()) return 0;
  qint64 count = 1;
  qsizetype start = 0;
  for (qsizetype at = findSeparator(text, separator, 0); at >= 0; at = findSeparator(text, separator, start)) {
    ++count;
    start = at + separator.size();
  }
  return count;
}

}  // namespace Utilitaires
