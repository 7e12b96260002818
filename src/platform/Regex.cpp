// PCRE2 wrapper: compiles in UTF mode with any-CRLF newlines, matches on a
// UTF-8 copy of the subject and maps byte offsets back to QString offsets.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/Regex.h"

#include <pcre2.h>

namespace platform {

// ------------------------------------------------------------ RegexSubject

RegexSubject::RegexSubject(const QString& text) : mText(text) {
  const qsizetype n = text.size();
  const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
  char16_t seen = 0;
  for (qsizetype i = 0; i < n; ++i) seen |= units[i];
  if (seen < 0x80) {
    // ASCII: one byte per character, and no offset maps to keep.
    mUtf8.resize(n);
    char* out = mUtf8.data();
    for (qsizetype i = 0; i < n; ++i) out[i] = char(units[i]);
    return;
  }
  // At most three bytes per UTF-16 unit (a pair of two gives four).
  mUtf8.resize(3 * n);
  char* const begin = mUtf8.data();
  char* out = begin;
  mCharToByte.resize(n + 1);
  mByteToChar.resize(3 * n + 1);
  auto put = [&](char byte, qsizetype charIndex) {
    mByteToChar[out - begin] = charIndex;
    *out++ = byte;
  };
  for (qsizetype i = 0; i < n;) {
    const char16_t u = units[i];
    mCharToByte[i] = out - begin;
    char32_t cp = u;
    qsizetype step = 1;
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
      cp = QChar::surrogateToUcs4(u, units[i + 1]);
      step = 2;
    } else if (QChar::isSurrogate(u)) {
      cp = 0xFFFD;  // a lone surrogate cannot be written in UTF-8
    }
    if (cp < 0x80) {
      put(char(cp), i);
    } else if (cp < 0x800) {
      put(char(0xC0 | (cp >> 6)), i);
      put(char(0x80 | (cp & 0x3F)), i);
    } else if (cp < 0x10000) {
      put(char(0xE0 | (cp >> 12)), i);
      put(char(0x80 | ((cp >> 6) & 0x3F)), i);
      put(char(0x80 | (cp & 0x3F)), i);
    } else {
      put(char(0xF0 | (cp >> 18)), i);
      put(char(0x80 | ((cp >> 12) & 0x3F)), i);
      put(char(0x80 | ((cp >> 6) & 0x3F)), i);
      put(char(0x80 | (cp & 0x3F)), i);
    }
    if (step == 2) mCharToByte[i + 1] = mCharToByte[i];  // inside a pair: the pair's start
    i += step;
  }
  const qsizetype bytes = out - begin;
  mUtf8.truncate(bytes);
  mCharToByte[n] = bytes;
  mByteToChar[bytes] = n;
  mByteToChar.resize(bytes + 1);
}

qsizetype RegexSubject::byteOffset(qsizetype charOffset) const {
  if (charOffset <= 0) return 0;
  if (charOffset >= mText.size()) return mUtf8.size();
  return mCharToByte.empty() ? charOffset : mCharToByte[charOffset];
}

qsizetype RegexSubject::charOffset(qsizetype byteOffset) const {
  if (byteOffset <= 0) return 0;
  if (byteOffset >= mUtf8.size()) return mText.size();
  return mByteToChar.empty() ? byteOffset : mByteToChar[byteOffset];
}

// -------------------------------------------------------------- RegexMatch

QString RegexMatch::captured(int group) const {
  if (!mHasMatch || group < 0 || group >= int(mSpans.size()) || mSpans[group].start < 0) return QString();
  return mSubject.mid(mSpans[group].start, mSpans[group].length);
}

qsizetype RegexMatch::capturedStart(int group) const {
  if (!mHasMatch || group < 0 || group >= int(mSpans.size())) return -1;
  return mSpans[group].start;
}

qsizetype RegexMatch::capturedLength(int group) const {
  if (!mHasMatch || group < 0 || group >= int(mSpans.size()) || mSpans[group].start < 0) return 0;
  return mSpans[group].length;
}

qsizetype RegexMatch::capturedEnd(int group) const {
  const qsizetype start = capturedStart(group);
  return start < 0 ? -1 : start + mSpans[group].length;
}

// ------------------------------------------------------------------- Regex

struct Regex::Compiled {
  pcre2_code* code = nullptr;
  int captureCount = 0;
  ~Compiled() { pcre2_code_free(code); }
};

namespace {

// The match context of the calling thread, made once: only the limit,
// set before every match, differs from one regex to another.
pcre2_match_context* threadMatchContext() {
  struct Holder {
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    ~Holder() { pcre2_match_context_free(context); }
  };
  thread_local Holder holder;
  return holder.context;
}

QString pcreErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  return n < 0 ? QStringLiteral("PCRE2 error %1").arg(code)
               : QString::fromUtf8(reinterpret_cast<const char*>(buffer), n);
}

// The number of bytes a failed empty match steps over: one whole UTF-8
// character, or a CR LF pair when the pattern's newline convention reads
// that pair as one newline (it is never split), as pcre2demo's loop does.
qsizetype advanceAfterEmpty(const QByteArray& utf8, qsizetype at, bool crlfIsNewline) {
  if (at >= utf8.size()) return 1;
  if (crlfIsNewline && utf8[at] == '\r' && at + 1 < utf8.size() && utf8[at + 1] == '\n') return 2;
  qsizetype step = 1;
  while (at + step < utf8.size() && (uchar(utf8[at + step]) & 0xC0) == 0x80) ++step;
  return step;
}

bool crlfIsNewline(const pcre2_code* code) {
  uint32_t newline = 0;
  pcre2_pattern_info(code, PCRE2_INFO_NEWLINE, &newline);
  return newline == PCRE2_NEWLINE_ANY || newline == PCRE2_NEWLINE_CRLF || newline == PCRE2_NEWLINE_ANYCRLF;
}

}  // namespace

Regex::Regex() { compile(NoOptions); }

Regex::Regex(const QString& pattern, unsigned options) : mPattern(pattern) { compile(options); }

Regex::~Regex() = default;
Regex::Regex(const Regex& other) = default;
Regex& Regex::operator=(const Regex& other) = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

void Regex::compile(unsigned options) {
  // \C matches one byte of a character, so a match could end inside one and
  // no longer map onto the text: such patterns are refused.
  uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C;
  if (options & CaseInsensitive) flags |= PCRE2_CASELESS;
  if (options & Multiline) flags |= PCRE2_MULTILINE;
  if (options & DotAll) flags |= PCRE2_DOTALL;
  if (options & Ungreedy) flags |= PCRE2_UNGREEDY;
  if (options & Extended) flags |= PCRE2_EXTENDED;

  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
  const RegexSubject pattern(mPattern);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf8().constData()),
                                   PCRE2_SIZE(pattern.utf8().size()), flags, &errorCode, &errorOffset, context);
  pcre2_compile_context_free(context);
  if (!code) {
    mErrorString = pcreErrorText(errorCode);
    mErrorOffset = pattern.charOffset(qsizetype(errorOffset));
    return;
  }
  // JIT is an optimisation only; a failure to JIT-compile is not an error.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  mCompiled = std::make_shared<Compiled>();
  mCompiled->code = code;
  uint32_t count = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &count);
  mCompiled->captureCount = int(count);
}

bool Regex::isValid() const { return mCompiled != nullptr; }

int Regex::captureCount() const { return mCompiled ? mCompiled->captureCount : 0; }

int Regex::groupNumber(const QString& name) const {
  if (!mCompiled) return -1;
  const QByteArray utf8 = name.toUtf8();
  const int n = pcre2_substring_number_from_name(mCompiled->code, reinterpret_cast<PCRE2_SPTR>(utf8.constData()));
  return n < 0 ? -1 : n;
}

RegexMatch Regex::match(const QString& subject, qsizetype offset) const { return match(RegexSubject(subject), offset); }

RegexMatch Regex::match(const RegexSubject& subject, qsizetype offset) const {
  if (offset < 0 || offset > subject.text().size()) {
    RegexMatch none;
    none.mError = QStringLiteral("offset out of range");
    return none;
  }
  return matchAt(subject, subject.byteOffset(offset), 0, nullptr);
}

RegexMatch Regex::matchAt(const RegexSubject& subject, qsizetype byteOffset, quint32 extraFlags, ByteSpan* span) const {
  RegexMatch result;
  result.mSubject = subject.text();
  if (!mCompiled) {
    result.mError = mErrorString;
    return result;
  }
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(mCompiled->code, nullptr);
  pcre2_match_context* context = threadMatchContext();
  pcre2_set_match_limit(context, mMatchLimit);
  // The subject comes from RegexSubject, which writes valid UTF-8 only.
  const int rc = pcre2_match(mCompiled->code, reinterpret_cast<PCRE2_SPTR>(subject.utf8().constData()),
                             PCRE2_SIZE(subject.utf8().size()), PCRE2_SIZE(byteOffset), extraFlags | PCRE2_NO_UTF_CHECK,
                             data, context);
  result.mGroupCount = captureCount();
  if (rc >= 0) {
    result.mHasMatch = true;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    const int groups = result.mGroupCount + 1;
    result.mSpans.resize(groups);
    const int pairs = int(pcre2_get_ovector_count(data));
    if (span) *span = {qsizetype(ovector[0]), qsizetype(ovector[1])};
    for (int g = 0; g < groups && g < pairs; ++g) {
      if (ovector[2 * g] == PCRE2_UNSET) continue;
      const qsizetype start = subject.charOffset(qsizetype(ovector[2 * g]));
      const qsizetype end = subject.charOffset(qsizetype(ovector[2 * g + 1]));
      result.mSpans[g] = {start, end - start};
    }
  } else if (rc != PCRE2_ERROR_NOMATCH) {
    result.mError = pcreErrorText(rc);
  }
  pcre2_match_data_free(data);
  return result;
}

std::vector<RegexMatch> Regex::matchAll(const QString& subject, qsizetype offset) const {
  return matchAll(RegexSubject(subject), offset);
}

std::vector<RegexMatch> Regex::matchAll(const RegexSubject& subject, qsizetype offset) const {
  std::vector<RegexMatch> matches;
  if (!mCompiled || offset < 0 || offset > subject.text().size()) return matches;
  const QByteArray& utf8 = subject.utf8();
  const bool crlf = crlfIsNewline(mCompiled->code);
  // The loop works on PCRE2's own byte offsets: every step either ends a
  // match further on or, after an empty match, moves on by one character,
  // so it always ends.
  qsizetype at = subject.byteOffset(offset);
  bool lastWasEmpty = false;
  while (at <= utf8.size()) {
    // After an empty match, first try a non-empty match at the same place;
    // only when there is none does the search move on by one character.
    const quint32 flags = lastWasEmpty ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
    ByteSpan span;
    RegexMatch m = matchAt(subject, at, flags, &span);
    if (!m.hasMatch()) {
      if (!lastWasEmpty) break;
      at += advanceAfterEmpty(utf8, at, crlf);
      lastWasEmpty = false;
      continue;
    }
    // A match never starts before where it was looked for (\K is not
    // allowed in lookarounds), so its end is never behind either.
    if (span.end < at) break;
    lastWasEmpty = span.end == span.start;
    at = span.end;
    matches.push_back(std::move(m));
  }
  return matches;
}

namespace {

// A replacement text cut into literal pieces and group references.
struct ReplacementPiece {
  QString literal;
  int group = -1;  // -1: literal piece
};

std::vector<ReplacementPiece> parseReplacement(const QString& replacement, const Regex& regex) {
  std::vector<ReplacementPiece> pieces;
  QString literal;
  auto flush = [&] {
    if (!literal.isEmpty()) pieces.push_back({literal, -1});
    literal.clear();
  };
  const qsizetype n = replacement.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = replacement.at(i);
    if (c != u'$' || i + 1 >= n) {
      literal += c;
      continue;
    }
    const QChar next = replacement.at(i + 1);
    if (next == u'$') {
      literal += u'$';
      ++i;
    } else if (next.isDigit()) {
      qsizetype j = i + 1;
      int group = 0;
      while (j < n && replacement.at(j).isDigit() && group < 100000)
        group = group * 10 + replacement.at(j++).digitValue();
      flush();
      pieces.push_back({QString(), group});
      i = j - 1;
    } else if (next == u'{') {
      const qsizetype close = replacement.indexOf(u'}', i + 2);
      if (close < 0) {
        literal += c;
        continue;
      }
      const QString name = replacement.mid(i + 2, close - i - 2);
      bool numeric = false;
      int group = name.toInt(&numeric);
      if (!numeric || group < 0) group = regex.groupNumber(name);
      flush();
      pieces.push_back({QString(), group < 0 ? 1 << 30 : group});
      i = close;
    } else {
      literal += c;
    }
  }
  flush();
  return pieces;
}

}  // namespace

QString Regex::replaceAll(const QString& subject, const QString& replacement) const {
  if (!mCompiled) return subject;
  const RegexSubject prepared(subject);
  const std::vector<RegexMatch> matches = matchAll(prepared, 0);
  if (matches.empty()) return subject;
  const std::vector<ReplacementPiece> pieces = parseReplacement(replacement, *this);
  QString out;
  out.reserve(subject.size());
  qsizetype copied = 0;
  for (const RegexMatch& m : matches) {
    out += QStringView(subject).mid(copied, m.capturedStart() - copied);
    for (const ReplacementPiece& piece : pieces) out += piece.group < 0 ? piece.literal : m.captured(piece.group);
    copied = m.capturedEnd();
  }
  out += QStringView(subject).mid(copied);
  return out;
}

QString Regex::escape(const QString& text) {
  static const QString special = QStringLiteral("\\^$.|?*+()[]{}/-#");
  QString out;
  out.reserve(text.size() * 2);
  for (const QChar c : text) {
    if (special.contains(c)) out += u'\\';
    if (c == QChar::Null) {
      out += QStringLiteral("\\x{0}");
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace platform
