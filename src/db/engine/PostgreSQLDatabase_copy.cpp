// The bulk load of a PostgreSQL table: COPY ... FROM STDIN in text form.
// One statement carries a whole table, so a table of millions of rows
// costs the server one parse and the network a stream of rows, not a round
// trip per row. The rows go a block at a time, as the streamed reads hand
// them over, and only one block's text is ever held.
//
// COPY's text form: columns separated by a tab, a row ended by a newline,
// NULL written \N, and a backslash, tab, newline or carriage return inside
// a value written as its backslash escape. The server reads each value as
// it would a literal of the column's type, so values are written here as
// ValueText writes them for the field type code the caller gives.
#include "db/engine/PostgreSQLDatabase.h"

#include "db/engine/ValueText.h"

#include <algorithm>
#include <charconv>
#include <libpq-fe.h>

namespace {

// The block's text is sent whenever it grows past this, so a block of
// large values never doubles its memory.
constexpr qsizetype kSendAt = 1 << 20;

void appendEscaped(QByteArray& out, const char* data, qsizetype size) {
  qsizetype plain = 0;
  for (qsizetype i = 0; i < size; ++i) {
    const char c = data[i];
    const char* escape = c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : nullptr;
    if (!escape) continue;
    out.append(data + plain, i - plain);
    out.append(escape, 2);
    plain = i + 1;
  }
  out.append(data + plain, size - plain);
}

void appendEscaped(QByteArray& out, QStringView text) {
  // ASCII, as most values are, is written straight; any other text goes
  // through its UTF-8 bytes.
  const qsizetype at = out.size();
  out.resize(at + text.size());
  char* to = out.data() + at;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 0x80 || u == u'\\' || u == u'\t' || u == u'\n' || u == u'\r') {
      out.resize(at);
      const QByteArray utf8 = text.toUtf8();
      appendEscaped(out, utf8.constData(), utf8.size());
      return;
    }
    *to++ = char(u);
  }
}

// bytea's hex input ("\x" and two digits a byte), its backslash escaped.
void appendHex(QByteArray& out, const QByteArray& bytes) {
  static const char digits[] = "0123456789abcdef";
  out.append("\\\\x", 3);
  const qsizetype at = out.size();
  out.resize(at + 2 * bytes.size());
  char* to = out.data() + at;
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    *to++ = digits[b >> 4];
    *to++ = digits[b & 15];
  }
}

void appendInteger(QByteArray& out, qint64 value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end - digits);
}

enum class CopyKind { Integer, Boolean, Bytes, Currency, Real, Text };

CopyKind copyKindOf(int type) {
  switch (type) {
    case FieldTypes::kByte:
    case FieldTypes::kSmallInteger:
    case FieldTypes::kInteger:
    case FieldTypes::kInt64: return CopyKind::Integer;
    case FieldTypes::kBoolean: return CopyKind::Boolean;
    case FieldTypes::kBinary:
    case FieldTypes::kLongText:
    case FieldTypes::kLongBinary:
    case FieldTypes::kOtherBinary: return CopyKind::Bytes;
    case FieldTypes::kCurrency: return CopyKind::Currency;
    case FieldTypes::kFloat:
    case FieldTypes::kDouble:
    case FieldTypes::kDecimal: return CopyKind::Real;
    default: return CopyKind::Text;  // texts, dates and times: the stored text, which the server reads
  }
}

// False when a text holds the NUL character.
bool appendValue(QByteArray& out, const DatabaseField& field, CopyKind kind) {
  if (field.IsNull()) {
    out.append("\\N", 2);
    return true;
  }
  switch (kind) {
    case CopyKind::Integer: appendInteger(out, field.IntegerValue()); return true;
    case CopyKind::Boolean: out.append(field.BooleanValue() ? 't' : 'f'); return true;
    case CopyKind::Bytes: appendHex(out, field.NativeValue()); return true;
    case CopyKind::Currency: appendEscaped(out, ValueText::fromCurrency(field.CurrencyValue())); return true;
    case CopyKind::Real: appendEscaped(out, ValueText::fromDouble(field.DoubleValue())); return true;
    case CopyKind::Text: {
      const QByteArray text = field.NativeValue();
      if (text.contains('\0')) return false;
      appendEscaped(out, text.constData(), text.size());
      return true;
    }
  }
  return true;
}

}  // namespace

void PostgreSQLDatabase::appendCopyText(QByteArray& out, QStringView text) { appendEscaped(out, text); }

void PostgreSQLDatabase::appendCopyBytes(QByteArray& out, const QByteArray& bytes) { appendHex(out, bytes); }

bool PostgreSQLDatabase::BeginCopy(const QString& tableSql, const QStringList& columnsSql, const QString& leading) {
  clearError();
  if (!sessionReady()) return false;
  if (!mConn) {
    setError(kNotConnected, QStringLiteral("The database is not connected."));
    return false;
  }
  QString sql = QStringLiteral("COPY ") + tableSql + QStringLiteral(" (") + columnsSql.join(QStringLiteral(", ")) +
                QStringLiteral(") FROM STDIN");
  // PQexec runs the statements in turn and stops at the copy, or at the
  // first refused one, whose result it answers.
  if (!leading.isEmpty()) sql = leading + QStringLiteral("; ") + sql;
  if (!refuseNulInText(sql)) return false;
  PGresult* result = PQexec(mConn, sql.toUtf8().constData());
  const bool started = result && PQresultStatus(result) == PGRES_COPY_IN;
  if (!started) checkResult(result);
  PQclear(result);
  mInCopy = started;
  return started;
}

bool PostgreSQLDatabase::CopyRows(RecordSet& block, const std::vector<int>& types) {
  clearError();
  if (!mInCopy) {
    setError(kUnsupported, QStringLiteral("No copy is open on the connection."));
    return false;
  }
  const int columns = block.FieldCount();
  std::vector<CopyKind> kinds;
  for (int c = 0; c < columns; ++c)
    kinds.push_back(
        copyKindOf(static_cast<size_t>(c) < types.size() ? types[static_cast<size_t>(c)] : FieldTypes::kText));
  auto send = [this] {
    const bool sent = mCopyBuffer.isEmpty() ||
                      PQputCopyData(mConn, mCopyBuffer.constData(), static_cast<int>(mCopyBuffer.size())) == 1;
    mCopyBuffer.resize(0);
    if (!sent) setConnectionError();
    return sent;
  };
  mCopyBuffer.resize(0);
  for (; !block.IsEOF(); block.MoveNext()) {
    for (int c = 0; c < columns; ++c) {
      if (c > 0) mCopyBuffer.append('\t');
      if (!appendValue(mCopyBuffer, block.IdxField(c + 1), kinds[static_cast<size_t>(c)])) {
        mCopyBuffer.resize(0);
        setError(kBadParameter,
                 QStringLiteral("Column %1: PostgreSQL text cannot hold the NUL character.").arg(block.ColumnName(c)));
        return false;
      }
    }
    mCopyBuffer.append('\n');
    if (mCopyBuffer.size() >= kSendAt && !send()) return false;
  }
  return send();
}

bool PostgreSQLDatabase::CopyText(const char* rows, qsizetype size) {
  clearError();
  if (!mInCopy) {
    setError(kUnsupported, QStringLiteral("No copy is open on the connection."));
    return false;
  }
  // libpq takes an int's worth at a time.
  constexpr qsizetype kPiece = 1 << 30;
  for (qsizetype from = 0; from < size; from += kPiece) {
    if (PQputCopyData(mConn, rows + from, static_cast<int>(std::min(kPiece, size - from))) != 1) {
      setConnectionError();
      return false;
    }
  }
  return true;
}

bool PostgreSQLDatabase::EndCopy(bool complete) {
  clearError();
  if (!mInCopy) return true;
  mInCopy = false;
  mCopyBuffer.clear();
  mCopyBuffer.squeeze();
  // The server ends a copy by itself when a row fails: the end is then
  // refused, and the results hold the server's reason, which stands
  // whether the copy was to be complete or not.
  const bool open = PQputCopyEnd(mConn, complete ? nullptr : "the copy was stopped") == 1;
  bool ok = true;
  while (PGresult* result = PQgetResult(mConn)) {
    if (ok && (complete || !open)) ok = checkResult(result);
    PQclear(result);
  }
  if (ok && !open && PQstatus(mConn) != CONNECTION_OK) {
    setConnectionError();
    ok = false;
  }
  return ok;
}
