// Texts already in UTF-8 bound to a prepared statement: a file's decoded
// bytes go into a table without a round trip through QString. SQLite binds
// the bytes as they are; the other engines bind the QString they make.
// The bytes must stay alive until the statement has run. A write of many
// rows of such texts binds them in place, without a QVariant per value,
// through PreparedSQLStatement::ExecuteUtf8. Beside them, encode: a text
// made UTF-8 into memory the caller gives.
#pragma once

#include "db/engine/Database.h"

#include <cstring>

namespace Utf8Text {

// The pseudo field type code of such a value.
constexpr int kType = -2;

inline void Bind(PreparedSQLStatement& statement, int index, const QByteArray& utf8) {
  statement.Bind(index, kType, utf8);
}

// The most bytes encode writes for a text of this many UTF-16 units.
constexpr qsizetype maxBytes(qsizetype units) { return units * 3; }

// Writes the text in UTF-8 from out on, byte for byte what QString::toUtf8
// gives (a surrogate without its other half written '?'), and answers
// where the bytes end; out has room for maxBytes(text.size()). A writer
// that binds text after text encodes into memory it keeps, where toUtf8
// would allocate for each.
inline char* encode(QStringView text, char* out) {
  const char16_t* in = text.utf16();
  const char16_t* const end = in + text.size();
  while (in != end) {
    // Four ASCII units at a time, while they last.
    while (end - in >= 4) {
      quint64 four;
      std::memcpy(&four, in, sizeof four);
      if (four & 0xff80ff80ff80ff80ULL) break;
      out[0] = char(in[0]);
      out[1] = char(in[1]);
      out[2] = char(in[2]);
      out[3] = char(in[3]);
      in += 4;
      out += 4;
    }
    if (in == end) break;
    const char16_t unit = *in++;
    if (unit < 0x80) {
      *out++ = char(unit);
    } else if (unit < 0x800) {
      *out++ = char(0xc0 | (unit >> 6));
      *out++ = char(0x80 | (unit & 0x3f));
    } else if (!QChar::isSurrogate(unit)) {
      *out++ = char(0xe0 | (unit >> 12));
      *out++ = char(0x80 | ((unit >> 6) & 0x3f));
      *out++ = char(0x80 | (unit & 0x3f));
    } else if (QChar::isHighSurrogate(unit) && in != end && QChar::isLowSurrogate(*in)) {
      const char32_t code = QChar::surrogateToUcs4(unit, *in++);
      *out++ = char(0xf0 | (code >> 18));
      *out++ = char(0x80 | ((code >> 12) & 0x3f));
      *out++ = char(0x80 | ((code >> 6) & 0x3f));
      *out++ = char(0x80 | (code & 0x3f));
    } else {
      *out++ = '?';
    }
  }
  return out;
}

}  // namespace Utf8Text
