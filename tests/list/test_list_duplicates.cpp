// The duplicate searches of a record list: their SQL texts per engine as a
// table of cases, then both searches on SQLite and PostgreSQL restricting a
// list of artists: case, containment, NULL groups, equal triples, no
// duplicate at all, no primary key, no field and a refused query.
#include "ListDataFixture.h"

#include "db/engine/SQLiteDatabase.h"
#include "db/engine/SQLiteIdSet.h"
#include "list/ListQueries.h"

#include <sqlite3.h>

using namespace listtest;
using QRXDatabaseModule::dbMySQL;
using QRXDatabaseModule::dbPostgreSQL;
using QRXDatabaseModule::dbSQLite;

namespace {

ListQueries::DuplicateSearch track(int engine, std::vector<ListQueries::DuplicateField> fields) {
  return {q("Track"), RecordNames::byColumn(engine, q("TrackId")), std::move(fields), engine};
}

const ListQueries::DuplicateField kName{q("Name"), true, true};
const ListQueries::DuplicateField kComposer{q("Composer"), true, true};
const ListQueries::DuplicateField kMilliseconds{q("Milliseconds"), true, false};
const ListQueries::DuplicateField kUnknown{q("Nothing"), false, false};

TEST(DuplicateQueries, TextsPerEngine) {
  struct Case {
    const char* what;
    ListQueries::DuplicateSearch search;
    QString probable;
    QString equal;
  };
  const std::vector<Case> cases = {
      {"SQLite, two text fields", track(dbSQLite, {kName, kComposer}),
       q("select L.TrackId,L.Name,L.Composer from Track L INNER JOIN ( SELECT Name,Composer,count(*) from Track group "
         "by Name collate nocase,Composer collate nocase having count(*)>1) R ON L.Name LIKE '%'||R.Name||'%' collate "
         "nocase AND L.Composer LIKE '%'||R.Composer||'%' collate nocase order by L.Name collate nocase,L.Composer "
         "collate nocase"),
       q("select L1.TrackId,L1.Name,L1.Composer from Track L1 JOIN Track L2 ON L1.Name=L2.Name COLLATE NOCASE AND "
         "L1.Composer=L2.Composer COLLATE NOCASE AND L1.TrackId!=L2.TrackId")},
      {"PostgreSQL, a text and a number", track(dbPostgreSQL, {kName, kMilliseconds}),
       q("select L.TrackId,L.Name,L.Milliseconds from Track L INNER JOIN ( SELECT Name,Milliseconds,count(*) from "
         "Track group by Name,Milliseconds having count(*)>1) R ON upper(L.Name) LIKE '%'||replace(upper(R.Name),'\\','\\\\')||'%' AND "
         "(L.Milliseconds=R.Milliseconds) order by upper(L.Name),(L.Milliseconds)"),
       q("select L1.TrackId,L1.Name,L1.Milliseconds from Track L1 WHERE EXISTS (select 1 from Track L2 WHERE "
         "upper(L1.Name)=upper(L2.Name) AND L1.Milliseconds=L2.Milliseconds AND L1.TrackId!=L2.TrackId)")},
      // A field the model does not know gets no term on PostgreSQL but is
      // still selected and grouped.
      {"PostgreSQL, an unknown field", track(dbPostgreSQL, {kUnknown, kName}),
       q("select L.TrackId,L.Nothing,L.Name from Track L INNER JOIN ( SELECT Nothing,Name,count(*) from Track group by "
         "Nothing,Name having count(*)>1) R ON upper(L.Name) LIKE '%'||replace(upper(R.Name),'\\','\\\\')||'%' order by upper(L.Name)"),
       q("select L1.TrackId,L1.Nothing,L1.Name from Track L1 WHERE EXISTS (select 1 from Track L2 WHERE "
         "L1.Nothing=L2.Nothing AND upper(L1.Name)=upper(L2.Name) AND L1.TrackId!=L2.TrackId)")},
      // Nothing the database could take: nothing is to be sent.
      {"PostgreSQL, only unknown fields", track(dbPostgreSQL, {kUnknown}), QString(),
       q("select L1.TrackId,L1.Nothing from Track L1 WHERE EXISTS (select 1 from Track L2 WHERE "
         "L1.Nothing=L2.Nothing AND L1.TrackId!=L2.TrackId)")},
      {"no field", track(dbSQLite, {}), QString(), QString()},
      {"MySQL", track(dbMySQL, {kName}), QString(),
       q("select L1.TrackId,L1.Name from Track L1 JOIN Track L2 ON L1.Name=L2.Name COLLATE NOCASE AND "
         "L1.TrackId!=L2.TrackId")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ListQueries::probableDuplicatesQuery(c.search), c.probable);
    EXPECT_EQ(ListQueries::equalDuplicatesQuery(c.search), c.equal);
  }
  // As a sub-select the key comes alone.
  EXPECT_EQ(ListQueries::equalDuplicatesQuery(
                {q("Artist"), RecordNames::byColumn(dbSQLite, q("ArtistId")), {kName}, dbSQLite}, true),
            q("select L1.ArtistId from Artist L1 JOIN Artist L2 ON L1.Name=L2.Name COLLATE NOCASE AND "
              "L1.ArtistId!=L2.ArtistId"));
  EXPECT_EQ(ListQueries::probableDuplicatesQuery(track(dbSQLite, {kName}), true),
            q("select L.TrackId from Track L INNER JOIN ( SELECT Name,count(*) from Track group by Name collate "
              "nocase having count(*)>1) R ON L.Name LIKE '%'||R.Name||'%' collate nocase"));
}

// Notes the statements the list sends; it may refuse temporary tables, as
// a read-only server session does.
class SearchLog : public QRXDatabase {
public:
  QStringList sent;
  bool refuseTemporaryTables = false;
  using QRXDatabase::SQLExecute;
  bool SQLExecute(const QString& sql) override {
    sent << sql;
    if (refuseTemporaryTables && sql.startsWith(q("CREATE TEMP"))) return false;
    return QRXDatabase::SQLExecute(sql);
  }
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    sent << sql;
    return QRXDatabase::SQLSelect(sql, unused);
  }
  bool SQLSelectInBlocks(const QString& sql, const Database::BlockReader& read, const QVariantList& values = {},
                         int blockRows = Database::kDefaultBlockRows) override {
    sent << sql;
    return QRXDatabase::SQLSelectInBlocks(sql, read, values, blockRows);
  }
};

class DuplicateOwner : public RecordingListOwner {
public:
  std::optional<QStringList> fields;
  std::optional<QStringList> FieldsForFindDuplicates(CCQRXList&) override {
    events << q("FieldsForFindDuplicates");
    return fields;
  }
};

class ListDuplicates : public ListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    log = scratch.otherClient<SearchLog>();
    ASSERT_TRUE(log);
    searching.database = log;
    owner.database = log;  // the list queries through it from the start
    // SQLite steps a search inside the engine: its statements are noted as
    // the connection runs them.
    if (!isPostgres())
      sqlite3_trace_v2(
          lite()->handle(), SQLITE_TRACE_STMT,
          [](unsigned, void* stepped, void*, void* text) {
            static_cast<QStringList*>(stepped)->append(QString::fromUtf8(static_cast<const char*>(text)));
            return 0;
          },
          &stepped);
  }
  SQLiteDatabase* lite() { return dynamic_cast<SQLiteDatabase*>(log->mDatabase.get()); }
  // The artists by name with the given further names, drawn. The list's
  // row restriction applies to a list that may search.
  CCQRXList& artistsWith(const QStringList& names) {
    for (const QString& name : names) EXPECT_TRUE(scratch.exec(q("insert into artist (name) values ('%1')").arg(name)));
    CCQRXList& l = makeList(q("artist"), q("artist.artistid,artist.name"), q("artist.name asc"),
                            [](CCQRXList& c) { c.mCanFind = true; });
    l.setListOwner(&searching);
    l.RedrawListbox(true, false);
    return l;
  }
  // Every name the list shows now, page after page.
  QStringList shownNames() {
    QStringList names;
    const RecordSetPtr rows = log->SQLSelect(q("select artist.name from artist") + list->SQLBuildJoinAndWhereClause() +
                                             q(" order by artist.name, artist.artistid"));
    for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext()) names << rows->IdxField(1).StringValue();
    names.sort();  // by code points: capitals first, the same on both engines
    return names;
  }
  // The searches sent, without the list's own queries.
  QStringList searches() {
    QStringList found;
    for (const QString& sql : isPostgres() ? log->sent : stepped)
      if (sql.contains(q(" L INNER JOIN ")) || sql.contains(q(" L1 JOIN ")) || sql.contains(q(" L1 WHERE EXISTS ")))
        found << sql;
    return found;
  }

  // The search tables the list's connection holds now.
  qint64 foundTables() {
    const RecordSetPtr rows = log->SQLSelect(
        isPostgres() ? q("select count(*) from pg_tables where schemaname like 'pg_temp%' and tablename like "
                         "'qrx_found_%'")
                     : q("select count(*) from sqlite_temp_master where type='table' and name like 'qrx_found_%'"));
    return rows ? rows->IdxField(1).IntegerValue() : -1;
  }
  // The id sets it holds in memory (SQLite).
  qint64 foundSets() { return isPostgres() ? 0 : static_cast<qint64>(SQLiteIdSet::names(*lite()).size()); }
  // What restricts the list to the ids of a long result.
  QString heldIdsCondition() {
    return isPostgres() ? q("artist.artistid IN (select id from qrx_found_") : q("qrx_found_has('qrx_found_");
  }
  // Pairs of equal artists, 2 * pairs records in all.
  void twins(int pairs) {
    QStringList values;
    for (int i = 0; i < pairs; ++i) values << q("('Twin %1'),('twin %1')").arg(i);
    ASSERT_TRUE(scratch.exec(q("insert into artist (name) values ") + values.join(u',')));
  }

  std::shared_ptr<SearchLog> log;
  QStringList stepped;
  DuplicateOwner searching;
};

TEST_P(ListDuplicates, ProbableDuplicatesContainAGroupsValue) {
  searching.fields = QStringList{q("name")};
  artistsWith({q("Intro"), q("intro"), q("Intro (Live)"), q("Rock"), q("Rock"), q("Hard Rock")});
  list->FindDuplicateRecords();
  // SQLite groups Intro and intro; PostgreSQL only the two Rock.
  if (isPostgres())
    EXPECT_EQ(shownNames(), (QStringList{q("Hard Rock"), q("Rock"), q("Rock")}));
  else
    EXPECT_EQ(shownNames(),
              (QStringList{q("Hard Rock"), q("Intro"), q("Intro (Live)"), q("Rock"), q("Rock"), q("intro")}));
  EXPECT_EQ(list->mActualRecordCount, shownNames().size());
  EXPECT_FALSE(list->HasSelection());
  ASSERT_EQ(searches().size(), 1);
  EXPECT_TRUE(searches()[0].contains(q("select L.artistid from artist L INNER JOIN"))) << searches()[0].toStdString();

  // A second Intro makes a group on PostgreSQL too, and its containment
  // test ignores case.
  if (isPostgres()) {
    ASSERT_TRUE(scratch.exec(q("insert into artist (name) values ('Intro')")));
    list->FindDuplicateRecords();
    EXPECT_EQ(shownNames(), (QStringList{q("Hard Rock"), q("Intro"), q("Intro"), q("Intro (Live)"), q("Rock"),
                                         q("Rock"), q("intro")}));
  }
}

// A value's backslash is a backslash in the containment test; its "_"
// stays a wildcard, as the search is written.
TEST_P(ListDuplicates, ProbableDuplicatesHoldingBackslashes) {
  searching.fields = QStringList{q("name")};
  artistsWith({q("AC\\DC"), q("AC\\DC"), q("AC\\DC Live"), q("ACDC"), q("C:\\"), q("C:\\"), q("C:\\temp"), q("A_B"),
               q("A_B"), q("AxB")});
  list->FindDuplicateRecords();
  EXPECT_EQ(shownNames(), (QStringList{q("AC\\DC"), q("AC\\DC"), q("AC\\DC Live"), q("A_B"), q("A_B"), q("AxB"),
                                       q("C:\\"), q("C:\\"), q("C:\\temp")}));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(ListDuplicates, EqualRecordsAreShownOnceEach) {
  searching.fields = QStringList{q("name")};
  artistsWith({q("Echo"), q("Echo"), q("ECHO"), q("Alone")});
  list->FindDuplicateRecords0();
  EXPECT_EQ(shownNames(), (QStringList{q("ECHO"), q("Echo"), q("Echo")}));
  EXPECT_EQ(list->mActualRecordCount, 3);
  // The restriction names each of the three once, though each came twice
  // from SQLite's join.
  EXPECT_EQ(list->mWhereRowIDClause.count(u','), 2) << list->mWhereRowIDClause.toStdString();
  ASSERT_EQ(searches().size(), 1);
  const QString search = isPostgres() ? q("select L1.artistid from artist L1 WHERE EXISTS (select 1 from artist L2 "
                                          "WHERE upper(L1.name)=upper(L2.name) AND L1.artistid!=L2.artistid)")
                                      : q("select L1.artistid from artist L1 JOIN artist L2 ON "
                                          "L1.name=L2.name COLLATE NOCASE AND L1.artistid!=L2.artistid");
  EXPECT_TRUE(searches()[0].contains(search)) << searches()[0].toStdString();
  // A short result is written out: its table is gone at once.
  EXPECT_EQ(foundTables(), 0);
}

// Beyond 1,000 records the list reads the search's ids from where its
// connection holds them (an id set on SQLite, as these are most of the
// table's records; a temporary table on PostgreSQL): its count and pages
// never run the search again. Each search replaces the ids of the one
// before, and the list lets its ids go when it goes.
TEST_P(ListDuplicates, ALongResultIsHeldByTheConnection) {
  searching.fields = QStringList{q("name")};
  twins(501);
  CCQRXList& l = artistsWith({});
  l.FindDuplicateRecords0();
  EXPECT_EQ(l.mActualRecordCount, 1002);
  EXPECT_TRUE(l.mWhereRowIDClause.startsWith(heldIdsCondition())) << l.mWhereRowIDClause.toStdString();
  ASSERT_GT(grid().RowCount(), 0);
  for (const QString& name : column(1)) EXPECT_TRUE(name.contains(q("win "))) << name.toStdString();
  EXPECT_EQ(searches().size(), 1) << searches().join(u'\n').toStdString();
  const auto holders = [&] { return foundTables() + foundSets(); };
  EXPECT_EQ(holders(), 1);
  if (isPostgres()) {
    // Keyed, so that a page reads its rows through the key instead of
    // hashing every held id; unique, so that the planner knows each id
    // comes once.
    const RecordSetPtr keyed = log->SQLSelect(
        q("select count(*) from pg_indexes where schemaname like 'pg_temp%' and tablename like "
          "'qrx_found_%' and indexdef like 'CREATE UNIQUE INDEX%'"));
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->IdxField(1).IntegerValue(), 1);
  }

  // Sorted another way, scrolled and drawn again, the list still shows the
  // same records without searching again.
  l.mSortClause = q("artist.artistid desc");
  l.RedrawListbox(true, false);
  bar().setValue(500);
  l.RedrawListbox(false, false);
  EXPECT_EQ(l.mActualRecordCount, 1002);
  ASSERT_GT(grid().RowCount(), 0);
  for (const QString& name : column(1)) EXPECT_TRUE(name.contains(q("win "))) << name.toStdString();
  EXPECT_EQ(searches().size(), 1);

  const QString first = l.mWhereRowIDClause;
  ASSERT_TRUE(scratch.exec(q("insert into artist (name) values ('Twin x'),('TWIN X')")));
  l.FindDuplicateRecords0();
  EXPECT_EQ(l.mActualRecordCount, 1004);
  EXPECT_NE(l.mWhereRowIDClause, first);
  EXPECT_EQ(holders(), 1);

  // A result of 1,000 records is written out, and nothing is held.
  ASSERT_TRUE(scratch.exec(q("delete from artist where name in ('Twin 0','Twin 1')")));
  l.FindDuplicateRecords0();
  EXPECT_EQ(l.mActualRecordCount, 1000);
  EXPECT_FALSE(l.mWhereRowIDClause.contains(q("qrx_found_"))) << l.mWhereRowIDClause.left(80).toStdString();
  EXPECT_EQ(holders(), 0);

  l._EditionShowAllMenu_Action();
  EXPECT_EQ(l.mActualRecordCount, 60 + 1002);
  ASSERT_TRUE(scratch.exec(q("insert into artist (name) values ('Twin y'),('twin Y')")));
  l.FindDuplicateRecords0();
  EXPECT_EQ(l.mActualRecordCount, 1002);
  EXPECT_EQ(holders(), 1);
  delete list;
  list = nullptr;
  EXPECT_EQ(holders(), 0);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

// A list in its key's order shows the first page of a long result before
// PostgreSQL keys the held ids: their lowest ones, through one bounded sort
// of them. The key is built at the event loop's next turn, or before any
// other reading of them; a record found that has gone since leaves that
// page short, and it is read again through the key.
TEST_P(ListDuplicates, AFirstPageInKeyOrderBeforeTheHeldIdsAreKeyed) {
  searching.fields = QStringList{q("name")};
  twins(501);
  CCQRXList& l = makeList(q("artist"), q("artist.artistid,artist.name"), QString(),
                          [](CCQRXList& c) { c.mCanFind = true; });
  l.setListOwner(&searching);
  l.RedrawListbox(true, false);
  const auto lowestTwins = [&](qint64 rows) {
    std::vector<qint64> ids;
    const RecordSetPtr found = log->SQLSelect(
        q("select artistid from artist where lower(name) like 'twin %' order by artistid limit %1").arg(rows));
    for (found->MoveFirst(); !found->IsEOF(); found->MoveNext()) ids.push_back(found->IdxField(1).IntegerValue());
    return ids;
  };
  const auto shown = [&] {
    std::vector<qint64> ids;
    for (qint64 r = 0; r < grid().RowCount(); ++r) ids.push_back(rowTag(r));
    return ids;
  };
  // The held tables keyed by a unique index.
  const auto keyed = [&] {
    const RecordSetPtr rows = log->SQLSelect(
        q("select count(*) from pg_indexes where schemaname like 'pg_temp%' and "
          "tablename like 'qrx_found_%' and indexdef like 'CREATE UNIQUE INDEX%'"));
    return rows ? rows->IdxField(1).IntegerValue() : -1;
  };

  l.FindDuplicateRecords0();
  ASSERT_EQ(l.mActualRecordCount, 1002);
  const qint64 pageRows = grid().RowCount();
  ASSERT_GT(pageRows, 2);
  EXPECT_EQ(shown(), lowestTwins(pageRows));
  if (isPostgres()) {
    EXPECT_EQ(keyed(), 0);
    EXPECT_TRUE(l.mLastSQLSearchString.contains(q(" order by id limit "))) << l.mLastSQLSearchString.toStdString();
  }

  // The two lowest records found go: the page is as long as before, the
  // records after them shown.
  const std::vector<qint64> gone = lowestTwins(2);
  ASSERT_TRUE(scratch.exec(q("delete from artist where artistid in (%1,%2)").arg(gone[0]).arg(gone[1])));
  l.RedrawListbox(false, false);
  EXPECT_EQ(grid().RowCount(), pageRows);
  EXPECT_EQ(shown(), lowestTwins(pageRows));
  if (isPostgres()) EXPECT_EQ(keyed(), 1);

  // A new search: keyed at the event loop's next turn; scrolled and sorted
  // another way, the list shows the same records without searching again.
  ASSERT_TRUE(scratch.exec(q("insert into artist (name) values ('Twin x'),('TWIN X')")));
  l.FindDuplicateRecords0();
  EXPECT_EQ(l.mActualRecordCount, 1002);
  EXPECT_EQ(shown(), lowestTwins(pageRows));
  if (isPostgres()) EXPECT_EQ(keyed(), 0);
  QCoreApplication::processEvents();
  if (isPostgres()) EXPECT_EQ(keyed(), 1);
  bar().setValue(990);
  l.RedrawListbox(false, false);
  ASSERT_GT(grid().RowCount(), 0);
  for (const QString& name : column(1))
    EXPECT_TRUE(name.contains(q("win "), Qt::CaseInsensitive)) << name.toStdString();
  l.mSortClause = q("artist.name desc");
  l.RedrawListbox(true, false);
  EXPECT_EQ(l.mActualRecordCount, 1002);
  EXPECT_EQ(searches().size(), 2) << searches().join(u'\n').toStdString();
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

// A long result that is a small part of a large table goes into a
// temporary table on both engines, which the page queries walk by key. A
// connection that refuses the table gets the search as a sub-select on
// PostgreSQL; SQLite keeps the ids in memory, the same records shown.
TEST_P(ListDuplicates, FewIdsOfALargeTableAndARefusedTable) {
  searching.fields = QStringList{q("name")};
  twins(501);
  ASSERT_TRUE(scratch.exec(q("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8100) "
                             "INSERT INTO artist (name) SELECT 'Solo ' || i FROM n")));
  CCQRXList& l = artistsWith({});
  ASSERT_EQ(l.mActualRecordCount, 60 + 1002 + 8100);
  l.FindDuplicateRecords0();
  EXPECT_EQ(l.mActualRecordCount, 1002);
  EXPECT_TRUE(l.mWhereRowIDClause.startsWith(q("artist.artistid IN (select id from qrx_found_")))
      << l.mWhereRowIDClause.toStdString();
  EXPECT_EQ(foundTables(), 1);
  EXPECT_EQ(foundSets(), 0);
  EXPECT_EQ(shownNames().size(), 1002);
  // After deletions a recount counts what is left.
  ASSERT_TRUE(scratch.exec(q("delete from artist where name in ('Twin 7','twin 8')")));
  l.RedrawListbox(true, false);
  EXPECT_EQ(l.mActualRecordCount, 1000);
  EXPECT_EQ(searches().size(), 1) << searches().join(u'\n').toStdString();
  delete list;
  list = nullptr;

  log->refuseTemporaryTables = true;
  CCQRXList& refused = artistsWith({q("Twin 7"), q("twin 8")});
  refused.FindDuplicateRecords0();
  EXPECT_EQ(refused.mActualRecordCount, 1002);
  EXPECT_EQ(shownNames().size(), 1002);
  EXPECT_EQ(foundTables(), 0);
  if (isPostgres()) {
    EXPECT_TRUE(refused.mWhereRowIDClause.contains(q(" L1 WHERE EXISTS "))) << refused.mWhereRowIDClause.toStdString();
  } else {
    EXPECT_TRUE(refused.mWhereRowIDClause.startsWith(heldIdsCondition())) << refused.mWhereRowIDClause.toStdString();
    EXPECT_EQ(foundSets(), 1);
  }
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

// The found table's row count stands for the list's count only in the
// redraw the search starts, and only while nothing else filters the list:
// a later recount counts what the list shows, as does a list with a
// permanent condition of its own.
TEST_P(ListDuplicates, TheSearchsCountIsTakenOnlyWhileItAloneFilters) {
  searching.fields = QStringList{q("name")};
  twins(501);
  CCQRXList& l = artistsWith({});
  l.FindDuplicateRecords0();
  ASSERT_EQ(l.mActualRecordCount, 1002);
  ASSERT_TRUE(scratch.exec(q("delete from artist where name in ('Twin 7','twin 8')")));
  l.RedrawListbox(true, false);
  EXPECT_EQ(l.mActualRecordCount, 1000);
  delete list;
  list = nullptr;
  ASSERT_TRUE(scratch.exec(q("insert into artist (name) values ('Twin 7'),('twin 8')")));

  const QString evenKeys = q("artist.artistid % 2 = 0");
  CCQRXList& even = makeList(q("artist"), q("artist.artistid,artist.name"), q("artist.name asc"), [&](CCQRXList& c) {
    c.mCanFind = true;
    c.mPermanentWHereClause = evenKeys;
  });
  even.setListOwner(&searching);
  even.RedrawListbox(true, false);
  even.FindDuplicateRecords0();
  ASSERT_TRUE(even.mWhereRowIDClause.contains(q("qrx_found_"))) << even.mWhereRowIDClause.toStdString();
  const RecordSetPtr shown = log->SQLSelect(q("select count(*) from artist where ") + evenKeys +
                                            q(" and lower(name) like 'twin %'"));
  ASSERT_TRUE(shown);
  EXPECT_EQ(even.mActualRecordCount, shown->IdxField(1).IntegerValue());
  EXPECT_LT(even.mActualRecordCount, 1000);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

// NULL prices form a group but match nothing, and no other price repeats:
// both searches then show no record, never every record.
TEST_P(ListDuplicates, NoDuplicateShowsNoRecord) {
  searching.fields = QStringList{q("price")};
  makeList(q("album"), q("album.albumid,album.title"), q("album.albumid asc"), [](CCQRXList& c) { c.mCanFind = true; });
  list->setListOwner(&searching);
  list->RedrawListbox(true, false);
  ASSERT_EQ(list->mActualRecordCount, 90);
  list->FindDuplicateRecords();
  EXPECT_EQ(list->mActualRecordCount, 0);
  EXPECT_EQ(list->mWhereRowIDClause, q("1=0"));
  list->_EditionShowAllMenu_Action();
  ASSERT_EQ(list->mActualRecordCount, 90);
  list->FindDuplicateRecords0();
  EXPECT_EQ(list->mActualRecordCount, 0);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'|').toStdString();
}

TEST_P(ListDuplicates, NoKeyNoFieldOrARefusedQuery) {
  // Nothing names a row (a server table without a key; on SQLite the rowid
  // names them): the alert names the table, nothing is asked or sent.
  if (isPostgres()) {
    makeList(q("nokey"), q("nokey.code,nokey.label"));
    list->setListOwner(&searching);
    list->RedrawListbox(true, false);
    searching.events.clear();
    qrxtest::doubles().dialogs->messages.clear();  // the list's own notice when it opened
    list->FindDuplicateRecords();
    list->FindDuplicateRecords0();
    EXPECT_EQ(alerts(), (QStringList{q("No rowid for table nokey"), q("No rowid for table nokey")}));
    EXPECT_TRUE(searching.events.filter(q("FieldsForFindDuplicates")).isEmpty());
    EXPECT_TRUE(searches().isEmpty());
    delete list;
    list = nullptr;
  }

  // No field, from no handler or an empty array: nothing sent, the list as
  // it was.
  CCQRXList& l = artistsWith({});
  for (const std::optional<QStringList>& fields : {std::optional<QStringList>(), std::optional<QStringList>({})}) {
    searching.fields = fields;
    l.FindDuplicateRecords();
    l.FindDuplicateRecords0();
  }
  EXPECT_TRUE(searches().isEmpty());
  EXPECT_EQ(l.mActualRecordCount, 60);
  EXPECT_TRUE(l.mWhereRowIDClause.isEmpty());

  // A field the table lacks: the probable search stays silent, the exact
  // one shows the database's error; the list keeps its records.
  searching.fields = QStringList{q("missing")};
  const qsizetype earlier = alerts().size();
  l.FindDuplicateRecords();
  EXPECT_EQ(alerts().size(), earlier);
  l.FindDuplicateRecords0();
  ASSERT_EQ(alerts().size(), earlier + 1);
  EXPECT_TRUE(alerts().last().startsWith(q("Database Error: "))) << alerts().last().toStdString();
  EXPECT_EQ(l.mActualRecordCount, 60);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListDuplicates, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
