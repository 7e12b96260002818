// The choice controls' rules as tables: code mode, designed codes, the
// filling queries and the row id a code names.
#include "db/QRXDatabase.h"
#include "fields/ChoiceRows.h"

#include <gtest/gtest.h>

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// A code list or a table name is enough for code mode, but the last argument overrides both, as
// the fourth case shows.
TEST(ChoiceRows, CodeModeNeedsAKnownCodeAndNoTextStorage) {
  EXPECT_FALSE(ChoiceRows::isCodeMode({}, QString(), false));
  EXPECT_TRUE(ChoiceRows::isCodeMode({q("R")}, QString(), false));
  EXPECT_TRUE(ChoiceRows::isCodeMode({}, q("genre"), false));
  EXPECT_FALSE(ChoiceRows::isCodeMode({q("R")}, q("genre"), true));
}

TEST(ChoiceRows, DesignedCodesKeepEveryPieceInAscii) {
  // The pieces pair with rows by position, so the doubled separator and the trailing one each
  // leave an empty code. Dropping the first would move B from row 2 to row 1.
  EXPECT_EQ(ChoiceRows::designedCodes(q("R\r\rB\r")), (QStringList{q("R"), QString(), q("B"), QString()}));
  // The é turns into a question mark, and a line feed separates nothing, so one code comes back.
  EXPECT_EQ(ChoiceRows::designedCodes(q("caf\u00e9\nx")), QStringList{q("caf?\nx")});
}

TEST(ChoiceRows, FillingQueries) {
  EXPECT_EQ(ChoiceRows::foreignQuery(q("MediaType"), q("MediaTypeId"), q("Name")),
            q("select MediaType.MediaTypeId,MediaType.Name from MediaType order by MediaType.Name asc"));
  // PostgreSQL wants the order expression of a select distinct in its select list, hence the
  // second column lower(Name).
  EXPECT_EQ(ChoiceRows::storedValuesQuery(QRXDatabaseModule::dbPostgreSQL, true, q("label"), q("Name")),
            q("select distinct Name,lower(Name) from label order by lower(Name) asc"));
  EXPECT_EQ(ChoiceRows::storedValuesQuery(QRXDatabaseModule::dbPostgreSQL, false, q("label"), q("Founded")),
            q("select distinct Founded from label order by Founded asc"));
  EXPECT_EQ(ChoiceRows::storedValuesQuery(QRXDatabaseModule::dbSQLite, false, q("label"), q("Founded")),
            q("select distinct Founded from label order by Founded collate nocase asc"));
}

TEST(ChoiceRows, LeadingIntegerOfACode) {
  const struct {
    const char* code;
    // Reading skips a leading blank and stops at the first character that is no digit, so " 12.9x"
    // gives 12. No digits give 0, too many stop at the largest qint64, and a digit outside ASCII
    // does not count.
    qint64 id;
  } cases[] = {{"12", 12},   {" 12.9x", 12}, {"-3", -3}, {"+7", 7},
               {"abc", 0},   {"", 0},        {"0", 0},   {"99999999999999999999", std::numeric_limits<qint64>::max()},
               {"\u0663", 0}};
  for (const auto& c : cases) EXPECT_EQ(ChoiceRows::leadingInteger(q(c.code)), c.id) << c.code;
}
