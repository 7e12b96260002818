// Texts, fields and arrays of the utility module: case rules, byte versus
// character counts, empty fields and the in-place forms.
#include "platform/Errors.h"
#include "util/Strings.h"

#include <gtest/gtest.h>

using namespace Utilitaires;

namespace {

// The exact and the NoCase outcomes are held apart, so that one row can pin a pair on which the
// two comparisons disagree.
struct PrefixCase {
  QString text, affix;
  bool begins, ends, beginsNoCase, endsNoCase;
};

// An empty affix begins and ends every text here, the empty one included. "straße" against "SSE"
// shows why the case-blind suffix cannot be checked by cutting off as many characters as the affix
// has: the last three are "aße", yet the capitals STRASSE do end with SSE.
TEST(Strings, PrefixesAndSuffixesByBytesAndByCase) {
  const PrefixCase cases[] = {
      {"abc", "", true, true, true, true},
      {"", "", true, true, true, true},
      {"abc", "ABC", false, false, true, true},
      {"abc", "abcd", false, false, false, false},
      {"Élève", "élè", false, false, true, false},
      {"straße", "SSE", false, false, false, true},  // ß becomes SS in capitals
      {"report.TXT", ".txt", false, false, false, true},
  };
  for (const PrefixCase& c : cases) {
    // The expectations below do not stop at a failure, so the trace tells which row each one came
    // from.
    SCOPED_TRACE(c.text.toStdString() + " / " + c.affix.toStdString());
    EXPECT_EQ(BeginsWith(c.text, c.affix), c.begins);
    EXPECT_EQ(EndsWith(c.text, c.affix), c.ends);
    EXPECT_EQ(BeginsWithNoCase(c.text, c.affix), c.beginsNoCase);
    EXPECT_EQ(EndsWithNoCase(c.text, c.affix), c.endsNoCase);
  }
}

TEST(Strings, ContainsIgnoresCaseButNotAccents) {
  EXPECT_TRUE(Contains("Hello World", "world"));
  EXPECT_FALSE(Contains("", "x"));
  // An empty text contains nothing, not even the empty text, although "abc" does contain it and
  // BeginsWith("", "") holds.
  EXPECT_FALSE(Contains("", ""));
  EXPECT_TRUE(Contains("abc", ""));
  EXPECT_FALSE(Contains("cafe", "café"));
}

TEST(Strings, AppendingChangesTheVariable) {
  QString sql = "SELECT";
  AppendText(sql, " *");
  // The line end goes after the appended text, not before it, so WHERE opens the second line.
  AppendTextEOL(sql, " FROM t");
  AppendText(sql, "WHERE");
  EXPECT_EQ(sql, "SELECT * FROM t\nWHERE");
}

TEST(Strings, SurroundingAndRemovingFromTheEnd) {
  EXPECT_TRUE(SurroundedBy("'abc'", "'", "'"));
  // One character may serve as both markers at once. SurroundingRemove must then give the empty
  // text below, where plain arithmetic would ask for 1 - 1 - 1 = -1 characters.
  EXPECT_TRUE(SurroundedBy("'", "'", "'"));
  EXPECT_TRUE(SurroundedBy("[x]", "[", "]"));
  EXPECT_FALSE(SurroundedBy("'abc", "'", "'"));
  EXPECT_EQ(SurroundingRemove("'abc'", "'", "'"), "abc");
  EXPECT_EQ(SurroundingRemove("abc", "'", "'"), "abc");
  EXPECT_EQ(SurroundingRemove("'", "'", "'"), "");
  EXPECT_EQ(SurroundingRemove("''", "'", "'"), "");
  // Lengths are counted in characters: 5 - 2 - 2 leaves the one é, which takes two bytes in UTF-8.
  EXPECT_EQ(SurroundingRemove("<<é>>", "<<", ">>"), "é");

  EXPECT_EQ(RemoveFromEnd("table_ID", "_id"), "table");
  EXPECT_EQ(RemoveFromEnd("table", "_id"), "table");
  EXPECT_EQ(RemoveFromEnd("éèê", "Ê"), "éè");  // counted in characters, not bytes
  QString name = "report.TXT";
  // The pointer form edits the variable itself and matches without regard to case. The second call
  // finds no suffix left and changes nothing, whereas a null pointer throws.
  RemoveFromEnd(&name, ".txt");
  EXPECT_EQ(name, "report");
  RemoveFromEnd(&name, ".txt");
  EXPECT_EQ(name, "report");
  EXPECT_THROW(RemoveFromEnd(static_cast<QString*>(nullptr), "x"), platform::NilObjectError);
}

TEST(Strings, ReadBetweenMarkers) {
  const struct {
    QString text, open, close, expected;
  } cases[] = {
      {"x[abc]y", "[", "]", "abc"},
      {"x[]y", "[", "]", ""},
      {"xabc]y", "[", "]", ""},
      {"x[abc", "[", "]", ""},
      {"a]b[c", "[", "]", ""},  // the closing marker only occurs before the opening one
      {"<B>bold</b>", "<b>", "</B>", "bold"},
      {"[[a]]", "[", "]", "[a"},
  };
  // An empty result does not tell an empty pair of markers from a missing one. The closing marker
  // is the first one found after the first opening marker, so "[[a]]" gives "[a", and both are
  // matched without regard to case.
  for (const auto& c : cases) EXPECT_EQ(ReadBetween(c.text, c.open, c.close), c.expected) << c.text.toStdString();
}

TEST(Strings, ReplaceDiacriticsTouchesOnlyFrenchAccents) {
  EXPECT_EQ(ReplaceDiacritics("Élève à Noël"), "Eleve a Noel");
  EXPECT_EQ(ReplaceDiacritics("ÂÄÀÊËÉÈÎÏÔÖÛÜÙÇâäàêëéèîïôöûüùç"), "AAAEEEEIIOOUUUCaaaeeeeiioouuuc");
  EXPECT_EQ(ReplaceDiacritics("ñœáÿæ"), "ñœáÿæ");
  // Only the single-character accented letters are replaced. An e followed by a separate accent
  // stays two characters, so the text is not composed first.
  EXPECT_EQ(ReplaceDiacritics(QString("e") + QChar(0x0301)), QString("e") + QChar(0x0301));  // combining accent
  EXPECT_EQ(ReplaceDiacritics(""), "");
}

TEST(Strings, RemoveNonNumericChars) {
  EXPECT_EQ(RemoveNonNumericChars("1 234,50 €"), "1234,50");
  // Characters are filtered and the number is not interpreted: the e goes but its 3 stays, so
  // -12500 turns into "-12.53". A minus is kept, a plus is dropped.
  EXPECT_EQ(RemoveNonNumericChars("-12.5e3"), "-12.53");
  EXPECT_EQ(RemoveNonNumericChars("+abc"), "");
}

TEST(Strings, IsAlphaNumericString) {
  const struct {
    QString text, extra;
    bool expected;
  } cases[] = {
      {"", "", false},     {"", "+", false},       {"abc123", "", true}, {"a b", "", false},
      {"a+b", "", false},  {"a+b", "+-*/", true},  {"é", "", false},     {"é", "é", false},
      {"é", "èéà", false}, {"ABCxyz09", "", true}, {"a_b", "_", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsAlphaNumericString(c.text, c.extra), c.expected)
        << c.text.toStdString() << " " << c.extra.toStdString();
}

TEST(Strings, FieldsCountEmptyOnes) {
  // The empty text has no field at all, while any other text has one more field than it has
  // separators: "," alone gives two empty ones.
  EXPECT_EQ(ToListOfStrings("", ","), QStringList());
  EXPECT_EQ(ToListOfStrings("a,,b", ","), (QStringList{"a", "", "b"}));
  EXPECT_EQ(ToListOfStrings("a,", ","), (QStringList{"a", ""}));
  EXPECT_EQ(ToListOfStrings(",", ","), (QStringList{"", ""}));
  EXPECT_EQ(ToListOfStrings("abc", ","), (QStringList{"abc"}));
  // The separator is found whatever its case, so AND splits as well as and.
  EXPECT_EQ(ToListOfStrings("a AND b and c", " and "), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(ToListOfStrings("a::b", "::"), (QStringList{"a", "b"}));
  EXPECT_EQ(ToListOfStrings("abc", ""), (QStringList{"abc"}));

  const struct {
    QString text, sep;
    qint64 count;
    QString last;
  } counts[] = {
      {"", ",", 0, ""},   {"abc", ",", 1, "abc"}, {"10.0.1.1", ".", 4, "1"},
      {"a,", ",", 2, ""}, {"aaa", "aa", 2, "a"},  {"x", "", 1, "x"},
  };
  // Counting, taking the last field and splitting must agree on every row. In "aaa" the separator
  // "aa" matches once, from the left and without overlap, leaving an empty field and "a".
  for (const auto& c : counts) {
    EXPECT_EQ(CountWords(c.text, c.sep), c.count) << c.text.toStdString();
    EXPECT_EQ(LastWord(c.text, c.sep), c.last) << c.text.toStdString();
    EXPECT_EQ(ToListOfStrings(c.text, c.sep).size(), c.count) << c.text.toStdString();
  }
}

TEST(Strings, NthWordAndMotNumero) {
  EXPECT_EQ(NthWord("a,b,c", ",", 1), "a");
  EXPECT_EQ(NthWord("a,b,c", ",", 3), "c");
  // Positions start at 1. One outside the list gives the empty text and no error, just as a field
  // that is really empty does.
  EXPECT_EQ(NthWord("a,b,c", ",", 0), "");
  EXPECT_EQ(NthWord("a,b,c", ",", -1), "");
  EXPECT_EQ(NthWord("a,b,c", ",", 4), "");
  EXPECT_EQ(NthWord("", ",", 1), "");
  EXPECT_EQ(NthWord("a,,c", ",", 2), "");
  EXPECT_EQ(MotNumero("alpha beta  gamma", 2), "beta");
  // Two blanks in a row enclose an empty word, which takes number 3 and moves gamma to 4.
  EXPECT_EQ(MotNumero("alpha beta  gamma", 3), "");
  EXPECT_EQ(MotNumero("alpha beta  gamma", 4), "gamma");
}

TEST(StringArrays, MembershipIgnoresCase) {
  QStringList cities{"Paris", "Lyon"};
  EXPECT_TRUE(IsNameInList("PARIS", cities));
  EXPECT_TRUE(IsNameInList(cities, "lyon"));
  EXPECT_FALSE(IsNameInList("Nice", cities));
  EXPECT_FALSE(IsNameInList("", QStringList()));

  // The result says whether the name was added. A name already there in another case keeps its
  // first spelling.
  EXPECT_FALSE(AppendUnique(cities, "PARIS"));
  EXPECT_TRUE(AppendUnique(cities, "Nice"));
  EXPECT_EQ(cities, (QStringList{"Paris", "Lyon", "Nice"}));

  QStringList letters{"a", "A", "b", "a"};
  // Every match goes, in either case, not just the first: three of the four letters here.
  RemoveElements(letters, "a");
  EXPECT_EQ(letters, QStringList{"b"});
  RemoveElements(letters, "z");
  EXPECT_EQ(letters, QStringList{"b"});
}

TEST(StringArrays, AppendUniqueIntegersAndColours) {
  QList<qint64> ids{1, 2};
  AppendUnique(ids, 2);
  AppendUnique(ids, -2);
  EXPECT_EQ(ids, (QList<qint64>{1, 2, -2}));

  QList<QColor> colours{QColor(255, 0, 0)};
  // QColor's own == holds an RGB and an HSV colour to be different, so the comparison has to be
  // made on the colour they show, alpha included. Only the half-transparent red is added, which
  // makes two.
  AppendUnique(colours, QColor::fromHsv(0, 255, 255));  // the same red in another model
  AppendUnique(colours, QColor(255, 0, 0, 128));        // differs by alpha
  EXPECT_EQ(colours.size(), 2);
}

TEST(StringArrays, AppendCloneAndDelete) {
  QStringList a{"x"};
  const QStringList b{"y", "z"};
  Append(a, b);
  Append(a, QStringList());
  EXPECT_EQ(a, (QStringList{"x", "y", "z"}));
  EXPECT_EQ(b, (QStringList{"y", "z"}));

  QStringList copy = Clone(a);
  // Writing to the clone must leave the source as it was.
  copy[0] = "changed";
  EXPECT_EQ(a.at(0), "x");
  EXPECT_TRUE(Clone(QStringList()).isEmpty());

  QList<qint64> n{1, 2};
  QList<qint64> nCopy = Clone(n);
  nCopy.append(3);
  EXPECT_EQ(n.size(), 2);

  DeleteAllElements(a);
  EXPECT_TRUE(a.isEmpty());
}

TEST(StringArrays, MinimumAndMaximum) {
  const QList<qint64> values{5, -3, 7};
  EXPECT_EQ(Minimum(values), -3);
  EXPECT_EQ(Maximum(values), 7);
  // The lowest 64-bit value has no positive counterpart, so a search that negates its values would
  // fail here.
  EXPECT_EQ(Minimum(QList<qint64>{std::numeric_limits<qint64>::min(), 0}), std::numeric_limits<qint64>::min());
  // The error is caught by hand because its number and words are checked too. FAIL reports the
  // case where nothing is thrown.
  try {
    Minimum(QList<qint64>());
    FAIL() << "no error on an empty array";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.errorNumber(), -1);
    EXPECT_EQ(e.message(), "a List must have elements to get a minimum value exception");
  }
  try {
    Maximum(QList<qint64>());
    FAIL() << "no error on an empty array";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.errorNumber(), -1);
    EXPECT_EQ(e.message(), "a List must have elements to get a maximum value exception");
  }
}

TEST(StringArrays, DistinctValues) {
  // The values come back sorted, not in the order of their first appearance.
  EXPECT_EQ(DistinctValues({"b", "a", "b", "a"}), (QStringList{"a", "b"}));
  EXPECT_EQ(DistinctValues({}), QStringList());
  // Case variants all stay, and a value repeated among them is kept once.
  const QStringList mixed = DistinctValues({"a", "A", "b", "a", "A"});
  // The order of "a" and "A" between themselves is left open; only "b" has a fixed place, the
  // last.
  EXPECT_EQ(mixed.size(), 3);
  EXPECT_EQ(mixed.count("a"), 1);
  EXPECT_EQ(mixed.count("A"), 1);
  EXPECT_EQ(mixed.last(), "b");
}

TEST(StringArrays, ToString) {
  EXPECT_EQ(ToString(QList<qint64>{1, -2, 30}, ", "), "1, -2, 30");
  EXPECT_EQ(ToString(QList<qint64>{}, ", "), "");
  // The second argument goes at both ends and the third between elements, which quotes each one.
  // An empty list still gets both ends, hence the two quotes below.
  EXPECT_EQ(ToString(QStringList{"a", "b", "c"}, "'", "','"), "'a','b','c'");
  EXPECT_EQ(ToString(QStringList{}, "'", "','"), "''");
}

}  // namespace
