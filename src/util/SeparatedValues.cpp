// Quoted separated values (see SeparatedValues.h).
#include "util/SeparatedValues.h"

namespace SeparatedValues {

bool needsQuotes(QByteArrayView value, char separator) {
  for (const char c : value)
    if (c == separator || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

bool needsQuotes(QStringView value, QChar separator) {
  for (const QChar c : value)
    if (c == separator || c == u'"' || c == u'\r' || c == u'\n') return true;
  return false;
}

// Appends to what out already holds: a"b adds "a""b", outer quotes included.
void appendQuoted(std::string& out, QByteArrayView value) {
  out += '"';
  for (const char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

QString quoted(QStringView value) {
  QString text;
  // Room for the value and its outer quotes; each quote inside needs one more character, for which
  // the string grows.
  text.reserve(value.size() + 2);
  text += u'"';
  for (const QChar c : value) {
    if (c == u'"') text += u'"';
    text += c;
  }
  text += u'"';
  return text;
}

// The result can be passed in as the state for the next bytes, so a record may be split anywhere.
// If a piece ends between two doubled quotes, it returns QuoteInQuoted, and the next quote leads
// back to Quoted.
FieldState stateAfter(FieldState state, const char* from, const char* end, char separator) {
  const auto find = [end](const char* at, char c) {
    // A miss gives end, which stops the loop with the state unchanged.
    const void* hit = std::memchr(at, c, size_t(end - at));
    return hit != nullptr ? static_cast<const char*>(hit) : end;
  };
  for (const char* at = from; at < end;) {
    switch (state) {
      case FieldState::Start:
      // In these states the very next character decides, so they go through step() singly; the
      // other two can skip ahead to the one character that ends them.
      case FieldState::QuoteInQuoted: state = step(state, *at++, separator); break;
      case FieldState::Plain:
        // A quote here is an ordinary character: only the separator counts.
        at = find(at, separator);
        if (at < end) {
          state = FieldState::Start;
          ++at;
        }
        break;
      case FieldState::Quoted:
        at = find(at, '"');
        if (at < end) {
          state = FieldState::QuoteInQuoted;
          ++at;
        }
        break;
    }
  }
  return state;
}

}  // namespace SeparatedValues
