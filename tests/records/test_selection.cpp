// Selections of row ids: cursor, membership, set operations and lazy
// paging against a real SQLite file, record access and joins.
#include "records/QRXSelection.h"

#include "records/SQLText.h"
#include "test_selection_support.h"

#include <random>

using namespace QRXDatabaseModule;
using selectionstest::ModuleTest;

namespace {

// Checks ordered lists of row ids that carry a cursor, first built by hand and then filled from
// SQLite. The early tests go through plain() and ids() and need no registered database. The
// SelectionOnSQLite tests register a file of 250 albums as database 1 and watch paging through
// mLastFetchQuery, or through a database subclass that records the queries it is asked. A database
// index is the place in the registry, so the registry has to be empty before a test registers its
// first file. The last test reads from an in-memory database that is handed to the selection
// directly.
std::vector<qint64> ids(const QRXSelection& selection) { return selection.ToListOfIntegers(); }

// The default table matters to the set operations, which refuse to combine lists of different
// tables.
QRXSelectionPtr plain(const std::vector<qint64>& values, const QString& table = QStringLiteral("album")) {
  return std::make_shared<QRXSelection>(table, values, 1);
}

}  // namespace

// A move returns false when it reached the place asked for and true when it ran into an edge or
// found nothing, so reading the result as success turns these checks around.
TEST(SelectionCursor, MovesClampAndReportTheirEdges) {
  auto s = plain({10, 20, 30});
  EXPECT_TRUE(s->IsBOF());
  EXPECT_FALSE(s->MoveNext());
  // This step goes from 1 to 2. Landing on the last id still returns false, although IsEOF is
  // already true there.
  EXPECT_FALSE(s->MoveNext());
  EXPECT_TRUE(s->IsEOF());
  EXPECT_TRUE(s->MoveNext());  // no next id: the cursor stays on the last
  EXPECT_EQ(s->Position(), 2);
  EXPECT_EQ(s->Current(), 30);
  s->MoveFirst();
  EXPECT_TRUE(s->MovePrevious());
  EXPECT_EQ(s->Position(), 0);

  EXPECT_FALSE(s->MoveTo(1));
  // Position 7 of a list of three is clamped to 2, and the true result says that the request was
  // out of range.
  EXPECT_TRUE(s->MoveTo(7));
  EXPECT_EQ(s->Position(), 2);
  s->setPosition(-4);
  EXPECT_EQ(s->Position(), 0);

  // Reading a position away from the cursor, with and without moving.
  EXPECT_EQ(s->Current(2, false), 30);
  EXPECT_EQ(s->Position(), 0);
  EXPECT_EQ(s->Current(1, true), 20);
  EXPECT_EQ(s->Position(), 1);
  // A read does not clamp as a move does: position 3 gives -1 and the cursor stays at 1, even
  // though the call asked to move it.
  EXPECT_EQ(s->Current(3, true), -1);
  EXPECT_EQ(s->Position(), 1);

  EXPECT_FALSE(s->MoveToRowID(30));
  EXPECT_EQ(s->Position(), 2);
  // An id that is not in the list sends the cursor back to the first id, so a caller that wants to
  // keep its place must save the position beforehand.
  EXPECT_TRUE(s->MoveToRowID(99));
  EXPECT_EQ(s->Position(), 0);
}

TEST(SelectionCursor, EmptySelectionEdges) {
  QRXSelection s(QStringLiteral("album"), 1);
  EXPECT_FALSE(s.HasSelection());
  EXPECT_TRUE(s.IsEOF());
  EXPECT_EQ(s.Position(), -1);
  EXPECT_EQ(s.Current(), -1);
  // With no ids the move reports the edge, yet the cursor goes from -1 to 0. A position of 0
  // therefore does not prove that there is an id to read.
  EXPECT_TRUE(s.MoveNext());
  EXPECT_EQ(s.Position(), 0);
  // The last position is the count minus one, which is -1 for an empty list.
  s.MoveLast();
  EXPECT_EQ(s.Position(), -1);
  EXPECT_EQ(s.ToString(), QString());
}

TEST(SelectionMembership, AddsOnceAndReadsTexts) {
  QRXSelection s(QStringLiteral("album"), 1);
  s.AddElement(5);
  s.AddElement(5);
  s.AddElement(-3);
  EXPECT_EQ(ids(s), (std::vector<qint64>{5, -3}));
  // FromString replaces the ids already held. The second 3 is dropped as a repeat, and x, which is
  // no number, is read as the id 0.
  s.FromString(QStringLiteral("3,1,3,x"));
  EXPECT_EQ(ids(s), (std::vector<qint64>{3, 1, 0}));
  EXPECT_EQ(s.ToString(), QStringLiteral("3,1,0"));
  s.FromString(QString());
  EXPECT_EQ(s.Count(), 0);  // an empty text holds no id (not the id 0)
  // The first id is 2 to the power 53 plus 1. Read through a double it would become
  // 9007199254740992, so the text has to be parsed as an integer.
  s.AddElements(QStringLiteral("9007199254740993,7"));
  EXPECT_EQ(ids(s), (std::vector<qint64>{9007199254740993LL, 7}));  // beyond a double's precision
  EXPECT_TRUE(s.MemberOf(7));
  EXPECT_FALSE(s.MemberOf(8));
  EXPECT_EQ(s.IndexOf(7), 1);
  EXPECT_EQ(s.IndexOf(8), -1);
}

TEST(SelectionMembership, RemoveElementMovesTheCursorAsDocumented) {
  auto s = plain({1, 2, 3, 4});
  // The argument is an id and not a position: no row has the id 0, so nothing is removed.
  s->RemoveElement(0);
  EXPECT_EQ(s->Count(), 4);
  s->setPosition(2);
  s->RemoveElement(1);  // cursor still inside: back to the first id
  EXPECT_EQ(ids(*s), (std::vector<qint64>{2, 3, 4}));
  EXPECT_EQ(s->Position(), 0);
  s->setPosition(2);
  // The list shrinks to {2, 3} while the cursor stands at 2, so it has to come back to 1.
  s->RemoveElement(4);  // the last id under the cursor: the new last
  EXPECT_EQ(s->Position(), 1);
  s->setPosition(1);
  // With the cursor kept, position 1 now lies past the single id left, {3}. A caller that passes
  // true must correct the position itself.
  s->RemoveElement(2, true);  // kept cursor
  EXPECT_EQ(s->Position(), 1);
  s->RemoveAllElements();
  EXPECT_EQ(s->Count(), 0);
  // An emptied list has its cursor at 0, whereas a selection built empty starts at -1.
  EXPECT_EQ(s->Position(), 0);
}

TEST(SelectionSets, UnionDifferenceIntersectionKeepOrder) {
  struct Case {
    const char* name;
    // A pointer to the member function lets one loop run the same checks on the three operations.
    bool (QRXSelection::*operation)(QRXSelection&);
    std::vector<qint64> expected;
  };
  const Case cases[] = {
      {"union", &QRXSelection::UnionWith, {1, 2, 3, 4, 5}},
      {"difference", &QRXSelection::DifferenceWith, {2}},
      {"intersection", &QRXSelection::IntersectWith, {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = plain({1, 2, 3});
    // The table names differ in case only and still count as the same table. The order 3, 4, 1, 5
    // shows whose order wins: the intersection comes out as {1, 3}, following the left list.
    auto b = plain({3, 4, 1, 5}, QStringLiteral("ALBUM"));
    EXPECT_TRUE(((*a).*c.operation)(*b));
    EXPECT_EQ(ids(*a), c.expected);
    if (c.operation != &QRXSelection::IntersectWith) {
      // The operation walks the right-hand list with that list's own cursor, so the argument is
      // changed too and a caller cannot rely on its position afterwards.
      EXPECT_EQ(b->Position(), 3);  // left on its last id
    }

    auto other = plain({3, 4}, QStringLiteral("artist"));
    auto unchanged = plain({1, 2, 3});
    // Row ids of two tables are not comparable, so the operation returns false and leaves the left
    // list as it was.
    EXPECT_FALSE(((*unchanged).*c.operation)(*other));
    EXPECT_EQ(ids(*unchanged), (std::vector<qint64>{1, 2, 3}));
  }
  auto a = plain({1, 2, 3});
  QRXSelection empty(QStringLiteral("album"), 1);
  EXPECT_TRUE(a->UnionWith(empty));
  EXPECT_TRUE(a->DifferenceWith(empty));
  EXPECT_EQ(ids(*a), (std::vector<qint64>{1, 2, 3}));
  // The sum is made in place: the result is the same object as the left operand, which is why 9
  // shows up in a below.
  EXPECT_EQ(a->Operator_Add(*plain({9})), a);
  // A table mismatch gives a null pointer here, where DifferenceWith returns false.
  EXPECT_EQ(a->Operator_Subtract(*plain({9}, QStringLiteral("artist"))), nullptr);
  EXPECT_EQ(ids(*a), (std::vector<qint64>{1, 2, 3, 9}));
}

// The one-pass difference must end exactly where removing the ids one by
// one would: same ids, same order, same cursor.
TEST(SelectionSets, DifferenceMatchesRemovingOneByOne) {
  // The fixed seed gives the same 200 rounds on each run, so the round number in a failure message
  // is enough to reproduce it.
  std::mt19937 random(42);
  for (int round = 0; round < 200; ++round) {
    std::vector<qint64> left, right;
    // Twelve draws from 20 values make repeats and overlaps with the right-hand list common.
    for (int i = 0; i < 12; ++i) left.push_back(random() % 20);
    for (int i = 0; i < 8; ++i) right.push_back(random() % 20);
    QRXSelection batch(QStringLiteral("t"), 1);
    // Writing the member directly keeps the repeats, which AddElement would drop.
    batch.mRowIDList = left;  // repeats allowed, as a query result gives them
    // The values 12 and 13 lie past the twelve ids, so the clamped cursor is covered as well.
    batch.setPosition(static_cast<qint64>(random() % 14));
    QRXSelection single(QStringLiteral("t"), 1);
    single.mRowIDList = left;
    single.setPosition(batch.Position());
    QRXSelection other(QStringLiteral("t"), right, 1);

    batch.DifferenceWith(other);
    // Each removal may reset the cursor or pull it back, so the final position depends on the
    // whole sequence. The batch version has to arrive at that same position in one pass.
    for (qint64 id : other.ToListOfIntegers()) single.RemoveElement(id, false);
    ASSERT_EQ(ids(batch), ids(single)) << "round " << round;
    ASSERT_EQ(batch.Position(), single.Position()) << "round " << round;
  }
}

TEST(SelectionSets, CloneKeepsIdsCursorAndDatabase) {
  QRXSelection s(QStringLiteral("album a"), {5, 6, 7, 8, 9, 10}, 2);
  s.setPosition(4);
  QRXSelectionPtr clone = s.Clone();
  EXPECT_EQ(ids(*clone), ids(s));
  EXPECT_EQ(clone->Position(), 4);
  EXPECT_EQ(clone->mDbIndex, 2);
  EXPECT_EQ(clone->GetTable(), QStringLiteral("album a"));
  EXPECT_FALSE(clone->isSQLBasedSelection);
  // Adding to the clone would make the count of s seven if the two shared their list.
  clone->AddElement(11);
  EXPECT_EQ(s.Count(), 6);  // a snapshot, not the same list
}

class SelectionOnSQLite : public ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    QString sql = QStringLiteral("CREATE TABLE album (k INTEGER PRIMARY KEY, title TEXT, artist_id INTEGER);"
                                 "CREATE TABLE artist (artist_id INTEGER PRIMARY KEY, name TEXT);"
                                 "INSERT INTO artist VALUES (1,'One'),(2,'Two'),(3,'Three');");
    // 250 albums whose ids (2, 4, ... 500) are not their positions.
    for (int i = 1; i <= 250; ++i) {
      // Both %1 marks take the row id, so a title is the letter t and the id: album 6 is 't6'. The
      // artist is i % 3 + 1, which gives artists 2, 3, 1, 2 to albums 2, 4, 6, 8.
      sql += QStringLiteral("INSERT INTO album VALUES (%1,'t%1',%2);").arg(2 * i).arg(i % 3 + 1);
    }
    // The base SetUp has just emptied the registry, so this file becomes database 1, the index the
    // tests below pass.
    database = registerSQLite(QStringLiteral("music.sqlite"), sql);
    ASSERT_NE(database, nullptr);
  }
  QRXDatabasePtr database;
};

TEST_F(SelectionOnSQLite, CountsAtOnceAndFetchesPagesAroundThePositionRead) {
  QRXSelection s(QStringLiteral("k"), QStringLiteral("album"), QString(), QStringLiteral(" order by k"), QString(), 1);
  ASSERT_TRUE(s.isSQLBasedSelection);
  // The count is known from the start, although the page query shown next brings just the first
  // 100 ids.
  EXPECT_EQ(s.Count(), 250);
  EXPECT_EQ(s.mLastFetchQuery,
            QStringLiteral("select album.k,album.k as rowid from album order by k LIMIT 100 OFFSET 0"));
  // The reference stays bound to the selection's own list, so pages fetched further down appear in
  // it without another call.
  const std::vector<qint64>& list = s.ToListOfIntegers();
  EXPECT_EQ(list[99], 200);
  // A position not fetched yet holds -1. Code that reads the list directly must not take that for
  // a row id.
  EXPECT_EQ(list[100], -1);
  EXPECT_EQ(list[249], -1);
  EXPECT_TRUE(s.ToString(false).contains(QStringLiteral("198,200,-1,")));

  EXPECT_EQ(s.Current(180, true), 362);
  // The page starts 50 before the position read: 180 - 50 = 130. It covers positions 130 to 229,
  // which hold the ids 262 to 460.
  EXPECT_TRUE(s.mLastFetchQuery.endsWith(QStringLiteral(" LIMIT 100 OFFSET 130"))) << s.mLastFetchQuery.toStdString();
  EXPECT_EQ(list[130], 262);
  EXPECT_EQ(list[229], 460);
  EXPECT_EQ(list[230], -1);

  // A read away from the cursor fetches the page around what it reads.
  EXPECT_EQ(s.Current(245, false), 492);
  EXPECT_EQ(s.Position(), 180);
  // The offset is 245 - 50 = 195, taken from the position read and not from the cursor at 180.
  EXPECT_TRUE(s.mLastFetchQuery.endsWith(QStringLiteral(" LIMIT 100 OFFSET 195"))) << s.mLastFetchQuery.toStdString();

  // Every id at once, then only the page around the cursor.
  s.setPosition(200);
  QStringList all = s.ToString(true).split(QLatin1Char(','));
  EXPECT_EQ(all.size(), 250);
  EXPECT_EQ(all.first(), QStringLiteral("2"));
  EXPECT_EQ(all.last(), QStringLiteral("500"));
  EXPECT_FALSE(s.mLastFetchQuery.contains(QStringLiteral("LIMIT")));
  EXPECT_TRUE(s.mAllRowIDsHaveBeenFetched);
  s.ToString(true);
  // The cursor stands at 200, so the second call asks for the page from 150 instead of repeating
  // the query for the whole list.
  EXPECT_TRUE(s.mLastFetchQuery.endsWith(QStringLiteral("LIMIT 100 OFFSET 150")));
}

TEST_F(SelectionOnSQLite, AliasJoinWhereAndCalculatedColumns) {
  QRXSelection s(QStringLiteral("k"), QStringLiteral("album a"), QStringLiteral(" where a.k > 10"), QString(),
                 QString(), 1);
  // The condition drops the ids 2, 4, 6, 8 and 10, leaving 245 of 250.
  EXPECT_EQ(s.Count(), 245);
  EXPECT_EQ(s.mLastFetchQuery,
            QStringLiteral("select a.k,a.k as rowid from album a where a.k > 10 LIMIT 100 OFFSET 0"));
  EXPECT_EQ(s.Current(), 12);

  QRXSelection calculated(QStringLiteral("k"), QStringLiteral("album as a"), QStringLiteral(" where a.k <= 6"),
                          QStringLiteral(" order by a.k desc"), QStringLiteral("upper(a.title) as shout"), 1);
  EXPECT_EQ(calculated.ToString(false), QStringLiteral("6,4,2"));
  EXPECT_TRUE(
      calculated.mLastFetchQuery.startsWith(QStringLiteral("select a.k,a.k as rowid,upper(a.title) as shout from")));

  QRXSelection nothing(QStringLiteral("k"), QStringLiteral("album"), QStringLiteral(" where k < 0"), QString(),
                       QString(), 1);
  EXPECT_EQ(nothing.Count(), 0);
  // No matching row is a valid result and raises no alert, unlike the bad SQL in the next test.
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(SelectionOnSQLite, BadSQLIsAlertedAndLeavesTheSelectionEmpty) {
  QRXSelection s(QStringLiteral("k"), QStringLiteral("album"), QStringLiteral(" where nonsense("), QString(), QString(),
                 1);
  EXPECT_EQ(s.Count(), 0);
  // Comparing the whole list also proves that the failure is reported once and not again for the
  // page query.
  EXPECT_EQ(alerts(), QStringList{QStringLiteral("QRXSelection Constructor: bad SQL request")});
}

TEST_F(SelectionOnSQLite, FromAQueryResultAndRecordAccess) {
  RecordSetPtr rows = database->SQLSelect(QStringLiteral("select * from album where k <= 10 order by k desc"));
  ASSERT_NE(rows, nullptr);
  // The query gives 10, 8, 6, 4, 2. Stepping past the first row makes the selection start at 8.
  rows->MoveNext();  // read from the current row on
  QRXSelection s(rows, QStringLiteral("album x"), QString(), 1);
  EXPECT_EQ(ids(s), (std::vector<qint64>{8, 6, 4, 2}));
  // No key name was passed, so it had to be found from the table, with the alias x set aside.
  EXPECT_EQ(s.mPrimaryKeyFieldName, QStringLiteral("k"));
  s.setPosition(1);
  EXPECT_EQ(s.GetRecordValue(QStringLiteral("title")).toString(), QStringLiteral("t6"));
  EXPECT_FALSE(s.GetRecordValue(QStringLiteral("no_such_column")).isValid());

  RecordSetPtr again = database->SQLSelect(QStringLiteral("select * from album"));
  QRXSelection unknown(again, QStringLiteral("nowhere"), QString(), 1);
  EXPECT_EQ(unknown.Count(), 0);
  QRXSelection noTable(again, QString(), QString(), 1);
  EXPECT_EQ(noTable.GetTable(), QString());
}

TEST_F(SelectionOnSQLite, SetOperationsFetchLazySelectionsWhole) {
  QRXSelection lazy(QStringLiteral("k"), QStringLiteral("album"), QString(), QStringLiteral(" order by k"), QString(),
                    1);
  QRXSelection mine(QStringLiteral("album"), {500, 1000}, 1);
  ASSERT_TRUE(mine.UnionWith(lazy));
  // The two ids already held plus 250 fetched ones, less the shared 500, make 251.
  EXPECT_EQ(mine.Count(), 251);
  // Had the lazy list been read without fetching it whole, its -1 placeholders would have come
  // along as ids.
  EXPECT_FALSE(mine.MemberOf(-1));
  EXPECT_EQ(mine.ToListOfIntegers()[2], 2);
  QRXSelection some(QStringLiteral("album"), {498, 7, 300}, 1);
  ASSERT_TRUE(some.IntersectWith(lazy));
  // The id 498 sits at position 248, far outside the first page, so it is found only if the whole
  // list was fetched. No album has the odd id 7.
  EXPECT_EQ(ids(some), (std::vector<qint64>{498, 300}));
}

TEST_F(SelectionOnSQLite, JoinsToARelatedTable) {
  QRXSelection artists(QStringLiteral("artist"), {1, 3}, 1);
  QRXSelectionPtr albums = artists.JoinToTable(QStringLiteral("album"), QStringLiteral("artist.artist_id"),
                                               QStringLiteral("album.artist_id"));
  ASSERT_NE(albums, nullptr);
  EXPECT_EQ(artists.mPrimaryKeyFieldName, QStringLiteral("artist_id"));
  qint64 expected = 0;
  // This repeats the artist formula of SetUp and leaves out artist 2: 250 albums less 84 gives
  // 166.
  for (int i = 1; i <= 250; ++i) expected += (i % 3 + 1 != 2) ? 1 : 0;
  EXPECT_EQ(albums->Count(), expected);
  EXPECT_EQ(albums->mDbIndex, 1);

  QRXSelection someAlbums(QStringLiteral("album"), {2, 4, 6, 8}, 1);
  // With one field name, the same column name is used on both sides of the join.
  QRXSelectionPtr theirArtists = someAlbums.JoinToTable(QStringLiteral("artist"), QStringLiteral("artist_id"));
  ASSERT_NE(theirArtists, nullptr);
  EXPECT_EQ(theirArtists->GetTable(), QStringLiteral("artist"));
  std::vector<qint64> found = ids(*theirArtists);
  // The join promises no order, so the ids are sorted before they are compared.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<qint64>{1, 2, 2, 3}));  // one per joined album, repeats kept

  QRXSelection none(QStringLiteral("album"), 1);
  QRXSelectionPtr empty = none.JoinToTable(QStringLiteral("artist"), QStringLiteral("artist_id"));
  // Joining from no ids gives an empty selection, while a field that does not exist gives null, as
  // the last check shows. Callers can tell the two apart.
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Count(), 0);

  EXPECT_EQ(someAlbums.JoinToTable(QStringLiteral("artist"), QStringLiteral("no_such_field")), nullptr);
}

// Everything a selection does goes to its own database, not database 1.
TEST_F(SelectionOnSQLite, SelectionsOfASecondDatabaseStayThere) {
  // SetUp has already registered the albums, so this file is database 2. Its tables do not exist
  // in database 1, and a query sent there would fail.
  QRXDatabasePtr second = registerSQLite(
      QStringLiteral("other.sqlite"),
      QStringLiteral("CREATE TABLE thing (thing_id INTEGER PRIMARY KEY, label TEXT, kind_id INTEGER);"
                     "CREATE TABLE kind (kind_id INTEGER PRIMARY KEY, label TEXT);"
                     "INSERT INTO kind VALUES (1,'k1'),(2,'k2');"
                     "INSERT INTO thing VALUES (10,'a',1),(20,'b',2),(30,'c',2);"));
  ASSERT_NE(second, nullptr);
  QRXSelection things(QStringLiteral("thing_id"), QStringLiteral("thing"), QString(),
                      QStringLiteral(" order by thing_id"), QString(), 2);
  EXPECT_EQ(things.ToString(), QStringLiteral("10,20,30"));
  things.setPosition(1);
  EXPECT_EQ(things.GetRecordValue(QStringLiteral("label")).toString(), QStringLiteral("b"));

  QRXSelectionPtr clone = things.Clone();
  EXPECT_EQ(clone->mDbIndex, 2);
  EXPECT_EQ(clone->GetRecordValue(QStringLiteral("label")).toString(), QStringLiteral("b"));

  QRXSelectionPtr kinds = things.JoinToTable(QStringLiteral("kind"), QStringLiteral("kind_id"));
  ASSERT_NE(kinds, nullptr);
  EXPECT_EQ(kinds->mDbIndex, 2);
  // Things 10, 20 and 30 point to kinds 1, 2 and 2, so kind 2 is counted twice.
  EXPECT_EQ(kinds->Count(), 3);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QLatin1Char('|')).toStdString();
}

namespace {

// A database that keeps every query it is asked.
class RecordingDatabase : public QRXDatabase {
public:
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    queries.append(sql);
    // The base class still runs the query, so the selection under test gets real rows.
    return QRXDatabase::SQLSelect(sql, unused);
  }
  QStringList queries;
};

}  // namespace

TEST_F(SelectionOnSQLite, ExactCountAndPageQueries) {
  auto recording = std::make_shared<RecordingDatabase>();
  // This is a second connection to the file that SetUp filled, so the 250 albums are already
  // there.
  recording->mDatabase = SQLiteDatabase::create(path(QStringLiteral("music.sqlite")));
  ASSERT_TRUE(recording->Connect());
  QRXAppendDatabase(recording);  // database 2
  recording->queries.clear();    // the schema load's own queries

  QRXSelection s(QStringLiteral("k"), QStringLiteral("album a"), QStringLiteral(" where a.k > 10"),
                 QStringLiteral(" order by a.k"), QString(), 2);
  // The count query leaves out the order by, which cannot change a count, and the page query keeps
  // it.
  EXPECT_EQ(recording->queries,
            (QStringList{QStringLiteral("select count(*) from album a where a.k > 10"),
                         QStringLiteral(
                             "select a.k,a.k as rowid from album a where a.k > 10 order by a.k LIMIT 100 OFFSET 0")}));
  recording->queries.clear();
  for (qint64 i = 0; i < 100; ++i) s.Current(i, false);  // already fetched: no query
  EXPECT_TRUE(recording->queries.isEmpty());
  EXPECT_TRUE(s.MoveTo(500));  // past the end: clamped, and no page fetched out there
  EXPECT_EQ(s.Position(), 244);
  EXPECT_TRUE(recording->queries.isEmpty());
  // The fetch put off by the clamped move happens at this read: 244 - 50 = 194, and the id is 12 +
  // 2 * 244 = 500.
  EXPECT_EQ(s.Current(), 500);
  EXPECT_EQ(recording->queries,
            QStringList{QStringLiteral(
                "select a.k,a.k as rowid from album a where a.k > 10 order by a.k LIMIT 100 OFFSET 194")});
  recording->queries.clear();
  // Position 120 is in range but in neither page held, 0 to 99 and 194 to 244, so here the move
  // itself fetches.
  EXPECT_FALSE(s.MoveTo(120));
  EXPECT_EQ(recording->queries,
            QStringList{QStringLiteral(
                "select a.k,a.k as rowid from album a where a.k > 10 order by a.k LIMIT 100 OFFSET 70")});
}

TEST(SelectionInMemory, KeysAndRecordsComeFromTheInMemoryDatabase) {
  auto memory = SQLiteDatabase::create(QStringLiteral(":memory:"));
  ASSERT_TRUE(memory->Connect());
  ASSERT_TRUE(memory->SQLExecute(QStringLiteral("CREATE TABLE source (line INTEGER, text TEXT);"
                                                "INSERT INTO source VALUES (3,'c'),(1,'a'),(3,'c');")));
  RecordSetPtr rows = memory->SQLSelect(QStringLiteral("select * from source"));
  // The index 4 is stored without a registered database behind it. The record read below has to be
  // answered by the in-memory database.
  QRXSelection s(memory, rows.get(), QStringLiteral("source"), QStringLiteral("line"), 4);
  EXPECT_TRUE(s.HasInMemoryDatabase());
  EXPECT_EQ(s.GetInMemoryDatabase(), memory);
  EXPECT_EQ(ids(s), (std::vector<qint64>{3, 1, 3}));  // a query result keeps its repeats
  EXPECT_EQ(s.mDbIndex, 4);
  s.setPosition(1);
  EXPECT_EQ(s.GetRecordValue(QStringLiteral("text")).toString(), QStringLiteral("a"));

  // Each missing input stops the constructor where it stands.
  QRXSelection noKey(memory, rows.get(), QStringLiteral("source"), QString(), 4);
  EXPECT_EQ(noKey.GetTable(), QStringLiteral("source"));
  // The table is stored before the key is checked and the index after it, so this object is left
  // half filled.
  EXPECT_EQ(noKey.mDbIndex, 0);
  EXPECT_EQ(noKey.Count(), 0);
  QRXSelection noRows(memory, nullptr, QStringLiteral("source"), QStringLiteral("line"), 4);
  EXPECT_TRUE(noRows.HasInMemoryDatabase());
  // Null rows stop the constructor earlier still: it has the in-memory database but no table yet.
  EXPECT_EQ(noRows.GetTable(), QString());
  QRXSelection nothing(nullptr, rows.get(), QStringLiteral("source"), QStringLiteral("line"), 4);
  EXPECT_FALSE(nothing.HasInMemoryDatabase());
}
