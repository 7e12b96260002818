// Tests of the PCRE2 wrapper: inline options, offsets in QString terms over
// multi-byte text, groups, replacement references, errors as values, CRLF
// newlines and the match limit.
#include "platform/Regex.h"

#include <gtest/gtest.h>

using platform::Regex;
using platform::RegexMatch;
using platform::RegexSubject;

TEST(Regex, InlineOptionsChangeMatching) {
  EXPECT_FALSE(Regex("abc").match("xABC").hasMatch());
  EXPECT_TRUE(Regex("(?i)abc").match("xABC").hasMatch());
  // (?m) lets ^ match after every newline, (?s) lets . cross them.
  EXPECT_EQ(Regex("(?m)^b").match("a\nb").capturedStart(), 2);
  EXPECT_FALSE(Regex("^b").match("a\nb").hasMatch());
  EXPECT_TRUE(Regex("(?s)a.b").match("a\nb").hasMatch());
  EXPECT_FALSE(Regex("a.b").match("a\nb").hasMatch());
  // (?U) makes quantifiers lazy; (?-U) inside a group turns it back.
  EXPECT_EQ(Regex("(?U)a+").match("aaa").captured(), "a");
  EXPECT_EQ(Regex("(?mi-Us)A+").match("xaaa").captured(), "aaa");
  EXPECT_EQ(Regex("(?U)<.+>").match("<a><b>").captured(), "<a>");
}

TEST(Regex, OptionFlagsMatchInlineForms) {
  EXPECT_TRUE(Regex("abc", Regex::CaseInsensitive).match("ABC").hasMatch());
  EXPECT_EQ(Regex("a+", Regex::Ungreedy).match("aaa").captured(), "a");
  EXPECT_TRUE(Regex("a b", Regex::Extended).match("ab").hasMatch());
}

TEST(Regex, OffsetsAreCharacterOffsetsOverMultiByteText) {
  // é is 2 UTF-8 bytes, the emoji 4 bytes and 2 UTF-16 units.
  const QString subject = QString::fromUtf8("é\xF0\x9F\x98\x80 café x");
  const RegexMatch m = Regex("caf(é)").match(subject);
  ASSERT_TRUE(m.hasMatch());
  EXPECT_EQ(m.capturedStart(), 4);
  EXPECT_EQ(m.capturedLength(), 4);
  EXPECT_EQ(m.capturedStart(1), 7);
  EXPECT_EQ(m.captured(1), QString::fromUtf8("é"));
  // Searching from an offset skips what lies before it.
  EXPECT_EQ(Regex("x|é").match(subject, 0).capturedStart(), 0);
  EXPECT_EQ(Regex("x|é").match(subject, 1).capturedStart(), 7);
  EXPECT_EQ(Regex("x|é").match(subject, 8).capturedStart(), 9);
  EXPECT_FALSE(Regex("x").match(subject, 10).hasMatch());
  EXPECT_FALSE(Regex("x").match(subject, 99).hasMatch());
  EXPECT_FALSE(Regex("x").match(subject, -1).hasMatch());
  // Classes are Unicode-aware.
  EXPECT_EQ(Regex("\\w+").match(QString::fromUtf8("  Ärger")).captured(), QString::fromUtf8("Ärger"));
}

// The widest UTF-8 forms of a text: characters of three bytes only, and
// lone surrogates, searched as U+FFFD (three bytes for one UTF-16 unit).
// Every match still maps back onto the characters of the text.
TEST(Regex, OffsetsMapBackOverEveryCharacterWidth) {
  const QChar high(0xD83D), low(0xDE00);
  struct Case {
    QString subject;
    QList<qsizetype> starts;
  };
  const Case cases[] = {
      {QString::fromUtf8("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"), {0, 1, 2}},
      {QString(high), {0}},
      {QString(low) + high, {0, 1}},
      {QString(high) + low + u'a', {0, 2}},  // a pair is one character
      {QString::fromUtf8("a\xE2\x82\xAC") + low + QString::fromUtf8("\xC3\xA9"), {0, 1, 2, 3}},
      {QStringLiteral("abc"), {0, 1, 2}},
  };
  for (const Case& c : cases) {
    QList<qsizetype> starts;
    QString pieces;
    for (const RegexMatch& m : Regex(QStringLiteral("(?s).")).matchAll(c.subject)) {
      starts << m.capturedStart();
      pieces += m.captured();
    }
    EXPECT_EQ(starts, c.starts) << c.subject.toStdString();
    EXPECT_EQ(pieces, c.subject) << c.subject.toStdString();
  }
  const RegexMatch replaced = Regex(QStringLiteral("\\x{FFFD}b")).match(QStringLiteral("ab") + low + u'b');
  EXPECT_EQ(replaced.capturedStart(), 2);
  EXPECT_EQ(replaced.captured(), QString(low) + u'b');
}

TEST(Regex, GroupsCountAndUnsetGroups) {
  const Regex re("(a)(x)?(b)(?<last>c)");
  EXPECT_EQ(re.captureCount(), 4);
  EXPECT_EQ(re.groupNumber("last"), 4);
  EXPECT_EQ(re.groupNumber("none"), -1);
  const RegexMatch m = re.match("zabc");
  ASSERT_TRUE(m.hasMatch());
  EXPECT_EQ(m.groupCount(), 4);
  EXPECT_EQ(m.captured(0), "abc");
  EXPECT_EQ(m.captured(1), "a");
  EXPECT_EQ(m.capturedStart(2), -1);
  EXPECT_EQ(m.captured(2), QString());
  EXPECT_EQ(m.captured(3), "b");
  EXPECT_EQ(m.capturedStart(3), 2);
  EXPECT_EQ(m.capturedLength(3), 1);
  EXPECT_EQ(m.capturedEnd(4), 4);
  EXPECT_EQ(m.capturedStart(9), -1);
}

TEST(Regex, ReplaceAllWithGroupReferences) {
  struct Case {
    const char* pattern;
    const char* subject;
    const char* replacement;
    const char* expected;
  };
  const Case cases[] = {
      {"(\\w+)@(\\w+)", "ann@home bob@work", "$2:$1", "home:ann work:bob"},
      {"(\\d)", "a1b22", "<${1}0>", "a<10>b<20><20>"},
      {"b", "abcb", "$$", "a$c$"},
      {"(a)(x)?", "aa", "[$2]", "[][]"},  // unset group: nothing
      {"(a)", "a", "$7", ""},             // unknown group: nothing
      {"(?<w>o)", "foo", "${w}${w}", "foooo"},
      {"x*", "abc", "-", "-a-b-c-"},   // empty matches between characters
      {"$", "a\r\n", "!", "a!\r\n!"},  // before the final CR LF, never inside it
      {"(?m)$", "a\r\nb", "!", "a!\r\nb!"},
      {"é", "éé", "e", "ee"},
      {"q", "abc", "z", "abc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Regex(QString::fromUtf8(c.pattern)).replaceAll(QString::fromUtf8(c.subject), c.replacement),
              QString::fromUtf8(c.expected))
        << c.pattern << " on " << c.subject;
}

TEST(Regex, MatchAllFindsEveryMatchOnce) {
  const std::vector<RegexMatch> all = Regex("\\d+").matchAll("a1 b22 c333");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].captured(), "1");
  EXPECT_EQ(all[1].captured(), "22");
  EXPECT_EQ(all[2].capturedStart(), 8);
}

TEST(Regex, CompileErrorsAreValues) {
  const Regex bad("ab(c");
  EXPECT_FALSE(bad.isValid());
  EXPECT_FALSE(bad.errorString().isEmpty());
  EXPECT_GE(bad.errorOffset(), 0);
  EXPECT_FALSE(bad.match("abc").hasMatch());
  EXPECT_EQ(bad.replaceAll("abc", "x"), "abc");
  EXPECT_EQ(bad.captureCount(), 0);
  EXPECT_FALSE(Regex("(?Z)").isValid());
  const Regex good("a");
  EXPECT_TRUE(good.isValid());
  EXPECT_EQ(good.errorOffset(), -1);
  // The offset of an error is in characters even after multi-byte text.
  const Regex late(QString::fromUtf8("ééé("));
  EXPECT_FALSE(late.isValid());
  EXPECT_EQ(late.errorOffset(), 4);
}

TEST(Regex, AnyCrlfNewlines) {
  // $ before CR LF, CR alone or LF alone; . never eats a CR.
  EXPECT_EQ(Regex("(?m)^b$").match("a\r\nb\r\nc").capturedStart(), 3);
  EXPECT_EQ(Regex("(?m)^b$").match("a\rb\rc").capturedStart(), 2);
  EXPECT_EQ(Regex("a.*").match("abc\rdef").captured(), "abc");
  EXPECT_EQ(Regex("(?m)^").matchAll("x\r\ny\rz\nw").size(), 4u);
}

TEST(Regex, MatchLimitStopsRunawayPatterns) {
  Regex re("(a+)+$");
  re.setMatchLimit(1000);
  const RegexMatch m = re.match(QString(40, u'a') + u'b');
  EXPECT_FALSE(m.hasMatch());
  EXPECT_FALSE(m.error().isEmpty());
  // The same pattern on an easy subject still works under the limit.
  EXPECT_TRUE(re.match("aaa").hasMatch());
}

TEST(Regex, PreparedSubjectAndEscape) {
  const RegexSubject subject(QString::fromUtf8("ü.ü.ü"));
  const Regex dot(Regex::escape("."));
  qsizetype at = 0;
  QList<qsizetype> found;
  for (RegexMatch m = dot.match(subject, at); m.hasMatch(); m = dot.match(subject, at)) {
    found << m.capturedStart();
    at = m.capturedEnd();
  }
  EXPECT_EQ(found, (QList<qsizetype>{1, 3}));
  EXPECT_TRUE(Regex("^" + Regex::escape("a+b(c)*[d]$") + "$").match("a+b(c)*[d]$").hasMatch());
}

TEST(Regex, CopiesShareTheCompiledPattern) {
  Regex a("(b)");
  Regex b = a;
  a = Regex("z");
  EXPECT_EQ(b.match("abc").captured(1), "b");
  EXPECT_EQ(a.match("xyz").capturedStart(), 2);
}

TEST(Regex, EveryMatchLoopMovesOn) {
  // \C matches one byte, which can end inside a character: it is refused.
  const Regex byte("\\C");
  EXPECT_FALSE(byte.isValid());
  EXPECT_FALSE(byte.errorString().isEmpty());
  EXPECT_TRUE(byte.matchAll(QString::fromUtf8("é")).empty());
  EXPECT_EQ(byte.replaceAll(QString::fromUtf8("é"), "x"), QString::fromUtf8("é"));
  EXPECT_FALSE(Regex("(?i)a\\Cb").isValid());

  // Empty matches step over one whole character: a multi-byte one, a
  // surrogate pair, and a CR LF pair only when the newline convention
  // reads it as one newline.
  struct Case {
    const char* pattern;
    const char* subject;
    QList<qsizetype> starts;
  };
  const Case cases[] = {
      {"", "", {0}},
      {"", "\xC3\xA9\xC3\xA9", {0, 1, 2}},
      {"", "x\xF0\x9F\x98\x80y", {0, 1, 3, 4}},
      {"", "a\r\nb", {0, 1, 3, 4}},
      {"(*LF)", "a\r\nb", {0, 1, 2, 3, 4}},
      {"(*CRLF)", "a\r\nb", {0, 1, 3, 4}},
      {"x*", "\xC3\xA9xx\xC3\xA9", {0, 1, 3, 4}},
      {"\\b", "\xC3\xA9t\xC3\xA9 \xC3\xA9", {0, 3, 4, 5}},
      {"(?=\\X)", "e\xCC\x81\xF0\x9F\x98\x80", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    QList<qsizetype> starts;
    for (const RegexMatch& m : Regex(QString::fromUtf8(c.pattern)).matchAll(QString::fromUtf8(c.subject)))
      starts << m.capturedStart();
    EXPECT_EQ(starts, c.starts) << c.pattern << " on " << c.subject;
  }
  // Replacing empty matches keeps every character whole.
  EXPECT_EQ(Regex("").replaceAll(QString::fromUtf8("é\xF0\x9F\x98\x80"), "|"),
            QString::fromUtf8("|é|\xF0\x9F\x98\x80|"));
}
