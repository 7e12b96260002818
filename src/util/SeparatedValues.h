// Comma- and semicolon-separated values as spreadsheets and databases write
// them (RFC 4180): the one rule the exports write by and the import reads
// by, so that what one writes the other reads back whole.
//
// A field that begins with a double quote runs to its closing quote; two
// quotes inside it stand for one, and separators and line ends inside it
// are part of the value; "" alone is an empty value. A quote anywhere else
// is an ordinary character. Readers in the wild are lenient, and so is
// this one: what follows a closing quote up to the next separator is kept
// as it stands, and a quote never closed runs to the end of the record.
//
// Tab-separated files are not quoted: a Tab file written by the framework
// holds no Tab, CR or LF inside a value, and quotes stay part of values.
// Only "," and ";" quote.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstring>
#include <string>

namespace SeparatedValues {

// Whether fields parted by this separator are quoted: "," and ";".
constexpr bool quotes(qint64 separator) { return separator == ',' || separator == ';'; }

// --------------------------------------------------------------- writing

// Whether a value must stand in quotes between these separators: it holds
// the separator, a double quote, a CR or an LF.
bool needsQuotes(QByteArrayView value, char separator);
bool needsQuotes(QStringView value, QChar separator);
// The value in quotes, its quotes doubled, its line ends kept.
void appendQuoted(std::string& out, QByteArrayView value);
QString quoted(QStringView value);

// --------------------------------------------------------------- reading

// Where the reading of a record stands: at the start of a field, inside
// an unquoted one, inside quotes, or just after a quote met inside quotes
// (the closing one, or the first of two).
enum class FieldState : quint8 { Start, Plain, Quoted, QuoteInQuoted };

// The state after one more character.
constexpr FieldState step(FieldState state, char c, char separator) {
  switch (state) {
    case FieldState::Start:
      return c == '"' ? FieldState::Quoted : c == separator ? FieldState::Start : FieldState::Plain;
    case FieldState::Plain: return c == separator ? FieldState::Start : FieldState::Plain;
    case FieldState::Quoted: return c == '"' ? FieldState::QuoteInQuoted : FieldState::Quoted;
    // A second quote is one quote of the value; anything else closed it.
    case FieldState::QuoteInQuoted:
      return c == '"' ? FieldState::Quoted : c == separator ? FieldState::Start : FieldState::Plain;
  }
  return state;
}
// The state after the bytes [from, end), read from `state`.
FieldState stateAfter(FieldState state, const char* from, const char* end, char separator);

// Reads one record's fields. The values of unquoted fields are views into
// the record; those of quoted fields are views into the reader's own
// buffer, valid until its next read.
class FieldReader {
public:
  explicit FieldReader(char separator) : mSeparator(separator) {}

  // Hands each field's value to take(QByteArrayView), in order; answers
  // how many there were (1 for an empty record).
  template <class Take>
  qint64 read(const char* record, qsizetype size, Take&& take) {
    return walk<true>(record, size, take);
  }
  // How many fields the record has.
  qint64 count(const char* record, qsizetype size) {
    const auto none = [](QByteArrayView) {};
    return walk<false>(record, size, none);
  }

private:
  template <bool kValues, class Take>
  qint64 walk(const char* record, qsizetype size, const Take& take);
  const char* nextSeparator(const char* from, const char* end) const {
    const void* hit = std::memchr(from, mSeparator, size_t(end - from));
    return hit != nullptr ? static_cast<const char*>(hit) : end;
  }

  char mSeparator;
  QByteArray mValues;  // the values of quoted fields, one after the other
};

template <bool kValues, class Take>
qint64 FieldReader::walk(const char* record, qsizetype size, const Take& take) {
  const char* end = record + size;
  qint64 fields = 0;
  bool buffered = false;
  for (const char* from = record;;) {
    ++fields;
    const char* hit;
    if (from < end && *from == '"') {
      if (kValues && !buffered) {
        // A value is never longer than its field: the buffer never moves
        // during the record, so the views handed out stay good.
        mValues.resize(0);
        mValues.reserve(size);
        buffered = true;
      }
      const qsizetype start = mValues.size();
      const char* at = from + 1;
      while (true) {
        const void* found = std::memchr(at, '"', size_t(end - at));
        const char* quote = found != nullptr ? static_cast<const char*>(found) : end;
        if constexpr (kValues) mValues.append(at, quote - at);
        if (quote == end) {  // never closed: the rest of the record
          at = end;
          break;
        }
        if (quote + 1 < end && quote[1] == '"') {
          if constexpr (kValues) mValues.append('"');
          at = quote + 2;
          continue;
        }
        at = quote + 1;
        break;
      }
      hit = nextSeparator(at, end);
      if constexpr (kValues) {
        mValues.append(at, hit - at);
        take(QByteArrayView(mValues.constData() + start, mValues.size() - start));
      }
    } else {
      hit = nextSeparator(from, end);
      if constexpr (kValues) take(QByteArrayView(from, hit - from));
    }
    if (hit == end) return fields;
    from = hit + 1;
  }
}

}  // namespace SeparatedValues
