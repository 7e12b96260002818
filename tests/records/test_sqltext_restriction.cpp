// The restriction of a list to its rows: ids written out up to 1,000, else
// the list's own query as a sub-select, checked as text and against SQLite
// and PostgreSQL on a table whose names need quoting: the condition selects
// exactly the selection's rows, and a long lazily filled selection is never
// read whole to build it.
#include "records/QRXSelection.h"
#include "records/SQLText.h"
#include "test_records_fixture.h"

#include <algorithm>

using namespace recordstest;
using namespace QRXDatabaseModule;

TEST(SQLRestrictionToRows, IdsUpToTheLimitThenTheSubSelect) {
  const RecordNames names = RecordNames::byColumn(5, QStringLiteral("\"Track Id\""));
  const QString t = QStringLiteral("t");
  const QString key = QStringLiteral("t.\"Track Id\"");
  const QString sub = QStringLiteral("select t.\"Track Id\" from \"Track;List\" t where genre = 'rock'");
  std::vector<qint64> many(static_cast<size_t>(kMaxWrittenRowIDs));
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<qint64>(i) + 1;

  EXPECT_EQ(SQLRestrictionToRows(names, t, {}, sub), QStringLiteral("1=0"));
  EXPECT_EQ(SQLRestrictionToRows(names, t, {4, 9, 12}, sub), key + QStringLiteral(" IN (4,9,12)"));
  const QString atLimit = SQLRestrictionToRows(names, t, many, sub);
  EXPECT_TRUE(atLimit.startsWith(key + QStringLiteral(" IN (1,2,3,")));
  EXPECT_TRUE(atLimit.endsWith(QStringLiteral(",1000)")));
  many.push_back(1001);
  EXPECT_EQ(SQLRestrictionToRows(names, t, many, sub), key + QStringLiteral(" IN (") + sub + QStringLiteral(")"));
  // Without a query standing for them, the ids are all there is.
  EXPECT_TRUE(SQLRestrictionToRows(names, t, many, QString()).endsWith(QStringLiteral(",1000,1001)")));
}

TEST(SQLRestrictionToRows, AKnownLongCountWritesTheSubSelectWithoutReadingIds) {
  const RecordNames names = RecordNames::byColumn(5, QStringLiteral("id"));
  const QString t = QStringLiteral("t");
  const QString key = QStringLiteral("t.id");
  const QString sub = QStringLiteral("select t.id from t where x = 1");
  int reads = 0;
  const auto ids = [&reads] {
    ++reads;
    return std::vector<qint64>{3, 5};
  };
  EXPECT_EQ(SQLRestrictionToRows(names, t, kMaxWrittenRowIDs + 1, ids, sub),
            key + QStringLiteral(" IN (") + sub + u')');
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(SQLRestrictionToRows(names, t, 2, ids, sub), key + QStringLiteral(" IN (3,5)"));
  // A count that grew stale still writes what the ids are.
  EXPECT_EQ(SQLRestrictionToRows(names, t, kMaxWrittenRowIDs + 1, ids, QString()), key + QStringLiteral(" IN (3,5)"));
  EXPECT_EQ(reads, 2);
}

namespace {

// 1,500 tracks: every fifth one jazz (300), the others rock (1,200).
QString trackSchema(Engine engine) {
  const bool pg = engine == Engine::PostgreSQL;
  const QString key = pg ? QStringLiteral("serial PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY");
  const QString rows = pg ? QStringLiteral("INSERT INTO \"Track;List\" (genre, \"Album Id\")\n"
                                           "  SELECT CASE WHEN i % 5 = 0 THEN 'jazz' ELSE 'rock' END, 1\n"
                                           "  FROM generate_series(1, 1500) AS i;\n")
                          : QStringLiteral(
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)\n"
                                "INSERT INTO \"Track;List\" (genre, \"Album Id\")\n"
                                "  SELECT CASE WHEN i % 5 = 0 THEN 'jazz' ELSE 'rock' END, 1 FROM n;\n");
  return QStringLiteral("CREATE TABLE \"Album; Shelf\" (\n"
                        "  \"Album Id\" %1,\n"
                        "  title VARCHAR(40)\n"
                        ");\n"
                        "INSERT INTO \"Album; Shelf\" (title) VALUES ('It''s Blue');\n"
                        "CREATE TABLE \"Track;List\" (\n"
                        "  \"Track Id\" %1,\n"
                        "  genre VARCHAR(10),\n"
                        "  \"Album Id\" INTEGER REFERENCES \"Album; Shelf\" (\"Album Id\")\n"
                        ");\n")
             .arg(key) +
         rows;
}

class Restriction : public BothEngines {
protected:
  QString databaseSchema(Engine engine) const override { return trackSchema(engine); }
  void SetUp() override {
    BothEngines::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(scratch.count(QStringLiteral("\"Track;List\"")), 1500);
  }

  RecordNames names() { return db->RecordNamesOf(QStringLiteral("Track;List")); }
  // The rows of the table that the condition keeps.
  qint64 kept(const QString& condition) { return scratch.count(QStringLiteral("\"Track;List\""), condition); }

  // A list's filter as the record lists hold it: counted, then paged.
  std::shared_ptr<QRXSelection> filter(const QString& genre) {
    return std::make_shared<QRXSelection>(QStringLiteral("Track Id"), QStringLiteral("Track;List t"),
                                          QStringLiteral(" where t.genre = '") + genre + QStringLiteral("'"),
                                          QStringLiteral(" order by t.\"Track Id\" desc"), QString(), 1);
  }
};

}  // namespace

TEST_P(Restriction, ALongFilterBecomesItsOwnQueryUnread) {
  const std::shared_ptr<QRXSelection> rock = filter(QStringLiteral("rock"));
  ASSERT_EQ(rock->Count(), 1200);
  const QString condition = SQLRestrictionToRows(names(), QString(), *rock);
  EXPECT_TRUE(condition.startsWith(QStringLiteral("\"Track Id\" IN (select ")));
  EXPECT_FALSE(condition.contains(QStringLiteral("order by")));
  EXPECT_EQ(kept(condition), 1200);
  // Only the first page was ever read.
  EXPECT_TRUE(rock->mLastFetchQuery.contains(QStringLiteral("LIMIT 100")));
  EXPECT_EQ(std::count(rock->ToListOfIntegers().begin(), rock->ToListOfIntegers().end(), -1), 1200 - 100);
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_P(Restriction, AShortFilterAndHeldIdsAreWrittenOut) {
  const std::shared_ptr<QRXSelection> jazz = filter(QStringLiteral("jazz"));
  ASSERT_EQ(jazz->Count(), 300);
  const QString condition = SQLRestrictionToRows(names(), QString(), *jazz);
  EXPECT_TRUE(condition.startsWith(QStringLiteral("\"Track Id\" IN (1500,1495,")));  // fetched, in the list's order
  EXPECT_FALSE(condition.contains(QStringLiteral("select")));
  EXPECT_EQ(kept(condition), 300);
  EXPECT_EQ(kept(condition + QStringLiteral(" and genre = 'jazz'")), 300);

  // Ids the user selected are the rows, however many: no query stands for them.
  std::vector<qint64> picked;
  for (qint64 id = 2; id <= 2400; id += 2) picked.push_back(id);  // 1,200 ids, 450 of no row
  QRXSelection held(QStringLiteral("Track;List"), picked, 1);
  const QString heldCondition = SQLRestrictionToRows(names(), QString(), held);
  EXPECT_FALSE(heldCondition.contains(QStringLiteral("select")));
  EXPECT_EQ(kept(heldCondition), 750);

  QRXSelection none(QStringLiteral("Track;List"), 1);
  EXPECT_EQ(kept(SQLRestrictionToRows(names(), QString(), none)), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Restriction, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
