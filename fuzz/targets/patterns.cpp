// Fuzz target: search patterns. Users type PCRE2 patterns with inline
// options into the find window and the replace command; they run through
// the framework's PCRE2 wrapper on any text a record holds.
//
// The first line of the input is the pattern, the rest the subject.
//
// Invariants:
//  - a pattern that does not compile says why and where, and finds nothing;
//  - matchAll ends: its matches go forward without overlapping (an empty
//    one may be followed by a longer one at the same place, as in PCRE2's
//    own loop, so there are at most twice as many as the subject has
//    characters, and one more), never two empty ones at the same place,
//    each inside the subject on character boundaries, its text the
//    subject's text there and its groups inside the subject;
//  - match from the start finds matchAll's first match;
//  - replacing every match by itself ($0) gives the subject back;
//  - the escaped form of any text is a valid pattern matching exactly that
//    text.
#include "support/FuzzSupport.h"

#include "platform/Regex.h"

using platform::Regex;
using platform::RegexMatch;

namespace {

bool onBoundary(const QString& text, qsizetype at) {
  return at <= 0 || at >= text.size() || !(text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate());
}

void checkMatch(const RegexMatch& m, const QString& subject, const QString& what) {
  const qsizetype start = m.capturedStart();
  const qsizetype end = m.capturedEnd();
  FUZZ_CHECK(m.hasMatch() && 0 <= start && start <= end && end <= subject.size(), what);
  FUZZ_CHECK(onBoundary(subject, start) && onBoundary(subject, end), what);
  FUZZ_CHECK(m.captured() == subject.mid(start, end - start), what);
  for (int g = 1; g <= m.groupCount(); ++g) {
    const qsizetype s = m.capturedStart(g);
    FUZZ_CHECK(s == -1 || (s >= 0 && s + m.capturedLength(g) <= subject.size()), what);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start(fuzz::Application::Core);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString input = fuzz::text(data, size);
  const qsizetype newline = input.indexOf(u'\n');
  const QString pattern = newline < 0 ? input : input.left(newline);
  const QString subject = newline < 0 ? QString() : input.mid(newline + 1);
  const QString what = QStringLiteral("%1 on %2").arg(fuzz::shown(pattern), fuzz::shown(subject));

  const Regex regex(pattern);
  if (!regex.isValid()) {
    FUZZ_CHECK(!regex.errorString().isEmpty() && regex.errorOffset() >= 0, what);
    FUZZ_CHECK(regex.matchAll(subject).empty() && !regex.match(subject).hasMatch(), what);
  } else {
    const std::vector<RegexMatch> all = regex.matchAll(subject);
    FUZZ_CHECK(qsizetype(all.size()) <= 2 * subject.size() + 1, what);
    qsizetype previousEnd = 0;
    qsizetype previousEmptyAt = -1;
    for (const RegexMatch& m : all) {
      checkMatch(m, subject, what);
      FUZZ_CHECK(m.capturedStart() >= previousEnd, what);
      if (m.capturedLength() == 0) {
        FUZZ_CHECK(m.capturedStart() != previousEmptyAt, what);
        previousEmptyAt = m.capturedStart();
      }
      previousEnd = m.capturedEnd();
    }
    const RegexMatch first = regex.match(subject);
    if (first.error().isEmpty())
      FUZZ_CHECK(
          first.hasMatch() == !all.empty() && (all.empty() || (first.capturedStart() == all.front().capturedStart() &&
                                                               first.capturedEnd() == all.front().capturedEnd())),
          what);
    FUZZ_CHECK(regex.replaceAll(subject, QStringLiteral("$0")) == subject, what);
  }

  const Regex literal(Regex::escape(subject));
  const RegexMatch whole = literal.match(subject);
  FUZZ_CHECK(
      literal.isValid() && whole.hasMatch() && whole.capturedStart() == 0 && whole.capturedLength() == subject.size(),
      QStringLiteral("escaped %1 as %2").arg(fuzz::shown(subject), fuzz::shown(Regex::escape(subject))));
  return 0;
}
