// The import run's plain functions, without a window: the operations over
// the mapping grid's texts and the statistics entries with their report.
#include "import/ImportMappingRows.h"
#include "import/ImportStatistics.h"

#include <gtest/gtest.h>

namespace {

using namespace qrximport;

// The option text that marks a key field row. The functions take it as an argument and compare it
// with a row's whole options text, ignoring letter case.
const QString kKey = QStringLiteral("Key Field");

// Builds grid rows from pairs of destination and options. The third text of each row stays empty,
// so no result in these tests depends on it.
MappingRows rowsOf(const std::vector<std::pair<const char*, const char*>>& texts) {
  MappingRows rows;
  for (const auto& [destination, options] : texts)
    rows.push_back({QString::fromUtf8(destination), QString::fromUtf8(options), QString()});
  return rows;
}

// The problems are compared as a list, so their order counts as well as their presence. An empty
// list means that the mapping passes. A key field row counts towards the limit even when its
// destination is empty, as the case with both problems shows.
TEST(ImportMappingRules, VerificationGivesEachProblemInItsOrder) {
  struct Case {
    const char* name;
    MappingRows rows;
    std::vector<MappingProblem> problems;
  };
  const std::vector<Case> cases = {
      {"one destination passes", rowsOf({{"", ""}, {"sale.note", ""}}), {}},
      {"a destination only on a calculated row passes", rowsOf({{"", ""}, {"", ""}, {"sale.note", "Key Field"}}), {}},
      {"two key fields (any letter case)",
       rowsOf({{"sale.note", "Key Field"}, {"", ""}, {"sale.amount", "key field"}}),
       {MappingProblem::TooManyKeyFields}},
      {"no destination at all", rowsOf({{"", ""}, {"", "Create if not Exists"}}), {MappingProblem::NoDestination}},
      {"an empty grid", {}, {MappingProblem::NoDestination}},
      {"both, the key fields first",
       rowsOf({{"", "Key Field"}, {"", "KEY FIELD"}}),
       {MappingProblem::TooManyKeyFields, MappingProblem::NoDestination}},
      {"several options joined make no key field",
       rowsOf({{"sale.note", "Key Field,Create if not Exists"}, {"sale.amount", "Key Field"}}),
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(mappingProblems(c.rows, kKey), c.problems) << c.name;
}

// With two key field rows, at 2 and 5, the later one decides both answers. Positions start at 0
// and count the rows without a destination too: rows 1 and 4 are blank here, yet "a.z" is at 5.
TEST(ImportMappingRules, KeyFieldTextAndPositionComeFromTheLastKeyFieldRow) {
  const MappingRows rows = rowsOf(
      {{"a.x", ""}, {"", ""}, {"a.k,b.k", "Key Field"}, {"a.y", ""}, {"", ""}, {"a.z", "key FIELD"}});
  EXPECT_EQ(keyFieldOf(rows, kKey), QStringLiteral("a.z"));
  EXPECT_EQ(keyFieldPositionOf(rows, kKey), 5);
  const MappingRows one = rowsOf({{"a.x", ""}, {"a.k,b.k", "Key Field"}});
  EXPECT_EQ(keyFieldOf(one, kKey), QStringLiteral("a.k,b.k"));  // whole and unchanged
  EXPECT_EQ(keyFieldPositionOf(one, kKey), 1);
  // The trailing blank makes the options text differ from the key text, so the row is no key field
  // and the answer is empty.
  EXPECT_EQ(keyFieldOf(rowsOf({{"a.x", "Key Field "}}), kKey), QString());  // nothing trimmed
  // Without a key field row the position is -1, because 0 would name the first row.
  EXPECT_EQ(keyFieldPositionOf({}, kKey), -1);
}

// A destination may hold several items parted by commas, and the table is the text before the dot.
// ".orphan" has nothing before its dot and gives no table, while "noDot" has no dot and stands
// whole as the table.
TEST(ImportMappingRules, InvolvedTablesAndFieldsInFirstSeenOrderEachOnce) {
  const MappingRows rows = rowsOf({{"artist.name,album.title", ""},
                                   {"", ""},
                                   {"Album.Title", ""},
                                   {".orphan,noDot", ""},
                                   {"Music Genre.Name; Label", ""},
                                   {"album.year", "Create if not Exists"}});
  EXPECT_EQ(involvedTables(rows), (QStringList{"artist", "album", "noDot", "Music Genre"}));
  // Letter case ignored; the first spelling kept.
  EXPECT_EQ(involvedFields(rows, QStringLiteral("ALBUM")), (QStringList{"album.title", "album.year"}));
  // Only a comma parts items: the semicolon and the blanks stay inside this one field name.
  EXPECT_EQ(involvedFields(rows, QStringLiteral("Music Genre")), QStringList{"Music Genre.Name; Label"});
  EXPECT_EQ(involvedFields(rows, QStringLiteral("nodot")), QStringList{"noDot"});
  EXPECT_TRUE(involvedTables(rowsOf({{"", ""}, {"", ""}})).isEmpty());
  // Items are used unchanged: a blank after "," is part of the table name.
  EXPECT_EQ(involvedTables(rowsOf({{"a.x, b.y", ""}})), (QStringList{"a", " b"}));
}

// An entry holds five counts parted by commas, in the order added, modified, skipped, linked,
// unchanged. The steps below therefore end as "2,0,1,1,3", with the untouched modified count still
// 0.
TEST(ImportStatisticsEntries, CountsAreReadAndWrittenAsTheirDecimalTexts) {
  EXPECT_EQ(zeroStatistics(), QStringLiteral("0,0,0,0,0"));
  QString entry = zeroStatistics();
  entry = statisticsAdded(entry, TableCount::Added, 1);
  entry = statisticsAdded(entry, TableCount::Added, 1);
  entry = statisticsAdded(entry, TableCount::Linked, 1);
  entry = statisticsAdded(entry, TableCount::Skipped, 1);
  entry = statisticsAdded(entry, TableCount::Unchanged, 3);
  EXPECT_EQ(entry, QStringLiteral("2,0,1,1,3"));
  EXPECT_EQ(statisticsAdded(entry, TableCount::Added, -1), QStringLiteral("1,0,1,1,3"));
  // Missing, empty and decimal pieces.
  EXPECT_EQ(statisticsCount(QStringLiteral("5"), TableCount::Modified), 0);
  EXPECT_EQ(statisticsCount(QStringLiteral("5,,"), TableCount::Modified), 0);
  // The decimals are cut off, not rounded: -3.9 reads as -3, not -4.
  EXPECT_EQ(statisticsCount(QStringLiteral("-3.9,1"), TableCount::Added), -3);
  // A short entry is filled up with zeros to five counts when it is written back.
  EXPECT_EQ(statisticsAdded(QStringLiteral("7"), TableCount::Linked, 1), QStringLiteral("7,0,0,1,0"));
}

// The change made in place gives the entry the whole rewrite gives, for
// entries as a run writes them and for any other.
TEST(ImportStatisticsEntries, AChangeInPlaceWritesWhatTheWholeRewriteWrites) {
  // These entries include changes that alter a count's length or sign: 9 plus 1 gains a digit, -1
  // plus 1 loses its sign and 0 minus 1 gains one. Others have missing, surplus, empty or decimal
  // pieces, leading zeros or "-0", where changing digits in place could differ from reading and
  // rewriting the whole entry.
  const char* const entries[] = {"0,0,0,0,0",
                                 "9,9,99,9,9",
                                 "-1,0,0,0,0",
                                 "0,0,0,-1,0",
                                 "5",
                                 "5,,",
                                 "007,1,2,3,4",
                                 "1,2,3,4,5,6",
                                 "-0,1,1,1,1",
                                 "1.5,2,3,4,5",
                                 ",,,,",
                                 "0,0,0,0",
                                 "999999999999999999,0,0,0,0"};
  for (const char* text : entries)
    for (const TableCount which :
         {TableCount::Added, TableCount::Modified, TableCount::Skipped, TableCount::Linked, TableCount::Unchanged})
      for (const qint64 delta : {qint64(1), qint64(-1)}) {
        // Each combination starts from a fresh entry, so no change carries over into the next.
        QString entry = QString::fromLatin1(text);
        const QString copy = entry;  // shares the entry's text
        statisticsAdd(entry, which, delta);
        EXPECT_EQ(entry, statisticsAdded(QString::fromLatin1(text), which, delta))
            << text << " count " << int(which) << " by " << delta;
        // QString shares its text between copies until one is written to. The change in place must
        // detach first, or the copy would change as well.
        EXPECT_EQ(copy, QString::fromLatin1(text));
      }
}

// The answer is the key as the hash spells it, since a QHash lookup itself heeds letter case. An
// empty text means that no key matches.
TEST(ImportStatisticsEntries, KeysMatchWithoutRegardToLetterCase) {
  const QHash<QString, QString> stats = {{QStringLiteral("Album"), zeroStatistics()}};
  EXPECT_EQ(statisticsKey(stats, QStringLiteral("album")), QStringLiteral("Album"));
  EXPECT_EQ(statisticsKey(stats, QStringLiteral("Album")), QStringLiteral("Album"));
  EXPECT_EQ(statisticsKey(stats, QStringLiteral("artist")), QString());
}

TEST(ImportStatisticsReport, ByteForByteInTheOrderOfTheTables) {
  const ReportTexts texts = {QStringLiteral(" record(s) has been added."),
                             QStringLiteral(" record(s) has been modified."),
                             QStringLiteral(" record(s) found and left as they were."),
                             QStringLiteral(" record(s) has been skipped because of an error."),
                             QStringLiteral(" row(s) linked to one of these records.")};
  // A QHash has no fixed order, so the order of the report has to come from the list of tables.
  // The report also prints the unchanged count before the skipped one, unlike the entry: for
  // artist, "1,1,0,2,4" gives 1 added, 1 modified, 4 left as they were, 0 skipped and 2 linked.
  const QHash<QString, QString> stats = {{QStringLiteral("album"), QStringLiteral("2,0,0,0,0")},
                                         {QStringLiteral("artist"), QStringLiteral("1,1,0,2,4")}};
  const QString expected = QStringLiteral(
      "[artist]\r 1  record(s) has been added.\r 1  record(s) has been modified.\r"
      " 4  record(s) found and left as they were.\r"
      " 0  record(s) has been skipped because of an error.\r 2  row(s) linked to one of these records.\r"
      "[album]\r 2  record(s) has been added.\r 0  record(s) has been modified.\r"
      " 0  record(s) found and left as they were.\r"
      " 0  record(s) has been skipped because of an error.\r");
  // The destination table, in any letter case, has no linked line.
  EXPECT_EQ(
      statisticsReport({QStringLiteral("artist"), QStringLiteral("album")}, stats, QStringLiteral("ALBUM"), texts),
      expected);
  // The list alone decides which tables are reported: without one the text is empty, although the
  // hash holds entries.
  EXPECT_EQ(statisticsReport({}, stats, QStringLiteral("album"), texts), QString());
}

}  // namespace
