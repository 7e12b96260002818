// Regular expressions for the framework: PCRE2 (8-bit, UTF mode, \C
// refused) called directly. Patterns carry their own inline options, such as "(?mi-Us)", and
// run with any-CRLF newlines and a match limit, so that a pathological
// pattern typed by a user fails instead of hanging the interface.
//
// Positions are character offsets in QString terms (UTF-16 code units); the
// subject is converted to UTF-8 underneath. A subject searched many times
// (a loop over matches) should be prepared once as a RegexSubject so the
// conversion is not repeated on every call.
//
// Errors are values: a pattern that does not compile gives an invalid Regex
// whose errorString() says why; a match that runs out of its limit gives a
// RegexMatch without a match whose error() says so. Nothing throws.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace platform {

// A subject converted once to UTF-8, with the map from byte offsets back to
// UTF-16 offsets.
class RegexSubject {
public:
  RegexSubject() = default;
  explicit RegexSubject(const QString& text);

  const QString& text() const { return mText; }
  const QByteArray& utf8() const { return mUtf8; }
  qsizetype byteOffset(qsizetype charOffset) const;  // clamped to the text
  qsizetype charOffset(qsizetype byteOffset) const;

private:
  QString mText;
  QByteArray mUtf8;
  // Empty for an ASCII text, whose offsets are the same in both forms.
  std::vector<qsizetype> mCharToByte;  // size text.size() + 1
  std::vector<qsizetype> mByteToChar;  // size utf8.size() + 1
};

// One match: group 0 is the whole match, groups 1..groupCount() the
// capturing groups. A group that did not take part has start -1.
class RegexMatch {
public:
  bool hasMatch() const { return mHasMatch; }
  // Number of capturing groups of the pattern (group 0 not counted).
  int groupCount() const { return mGroupCount; }
  QString captured(int group = 0) const;
  qsizetype capturedStart(int group = 0) const;
  qsizetype capturedLength(int group = 0) const;
  qsizetype capturedEnd(int group = 0) const;
  // Empty unless the match failed for a reason other than "no match"
  // (match limit reached, bad offset).
  QString error() const { return mError; }

private:
  friend class Regex;
  bool mHasMatch = false;
  int mGroupCount = 0;
  struct Span {
    qsizetype start = -1;  // -1 when the group is unset
    qsizetype length = 0;
  };
  QString mSubject;
  std::vector<Span> mSpans;  // per group
  QString mError;
};

class Regex {
public:
  enum Option : unsigned {
    NoOptions = 0,
    CaseInsensitive = 1,  // (?i)
    Multiline = 2,        // (?m): ^ and $ at every line
    DotAll = 4,           // (?s)
    Ungreedy = 8,         // (?U)
    Extended = 16,        // (?x)
  };

  static constexpr quint32 kDefaultMatchLimit = 10'000'000;

  Regex();  // an empty pattern, which matches everywhere
  explicit Regex(const QString& pattern, unsigned options = NoOptions);
  ~Regex();
  Regex(const Regex& other);
  Regex& operator=(const Regex& other);
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;

  const QString& pattern() const { return mPattern; }
  bool isValid() const;
  QString errorString() const { return mErrorString; }
  qsizetype errorOffset() const { return mErrorOffset; }  // in the pattern, -1 when valid
  int captureCount() const;
  // The number of the group named name, or -1.
  int groupNumber(const QString& name) const;

  void setMatchLimit(quint32 limit) { mMatchLimit = limit; }
  quint32 matchLimit() const { return mMatchLimit; }

  // First match at or after offset; an offset beyond the end gives no match.
  RegexMatch match(const QString& subject, qsizetype offset = 0) const;
  RegexMatch match(const RegexSubject& subject, qsizetype offset = 0) const;
  // Every non-overlapping match from offset on; an empty match is never
  // followed by another at the same place: the search then moves on by one
  // character (a CR LF pair when the pattern's newlines include it).
  std::vector<RegexMatch> matchAll(const QString& subject, qsizetype offset = 0) const;

  // Every match replaced by the replacement, in which $n and ${n} stand for
  // group n ($0 the whole match), ${name} for a named group and $$ for "$".
  // A reference to a group that does not exist or did not take part is
  // replaced by nothing. An invalid pattern returns the subject unchanged.
  QString replaceAll(const QString& subject, const QString& replacement) const;

  // The pattern with every character that PCRE2 treats specially escaped.
  static QString escape(const QString& text);

private:
  struct Compiled;
  struct ByteSpan {
    qsizetype start = 0;
    qsizetype end = 0;
  };
  void compile(unsigned options);
  // The match at or after byteOffset; span, when given, gets the match's
  // byte offsets in the subject's UTF-8 form.
  RegexMatch matchAt(const RegexSubject& subject, qsizetype byteOffset, quint32 extraFlags, ByteSpan* span) const;
  std::vector<RegexMatch> matchAll(const RegexSubject& subject, qsizetype offset) const;

  QString mPattern;
  std::shared_ptr<Compiled> mCompiled;  // immutable once built: shared by copies
  QString mErrorString;
  qsizetype mErrorOffset = -1;
  quint32 mMatchLimit = kDefaultMatchLimit;
};

}  // namespace platform
