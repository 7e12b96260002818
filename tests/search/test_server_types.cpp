// Find and sort on the columns a PostgreSQL server shows whose types have
// no text functions of their own (inet, text[], jsonb, json, uuid, xml):
// the quick search, Find's search of the text columns, the advanced rows,
// every heading click and the Sort window each read such a column as its
// text as the list shows it (an inet without the netmask of a single
// host), and all of them run in the list's own query without an alert.
// Then a time stamp found by the moment typed, as the page reads it, on
// SQLite and PostgreSQL.
#include "SearchTestSupport.h"

#include "list/CCQRXSearchField.h"
#include "list/HeadingSorts.h"
#include "records/ValueFormats.h"
#include "search/QRXSortWindow.h"
#include "support/TestSupport.h"

using namespace searchtest;

namespace {

using W = QRXFindWindow;

// A list of one table on a scratch database of the fixture's schema.
class OwnTableFixture : public testing::TestWithParam<Engine> {
protected:
  void open(Engine engine, const QString& schema, const QStringList& data) {
    recordstest::resetModule();
    QString error;
    ASSERT_TRUE(scratch.open(engine, schema, &error)) << error.toStdString();
    for (const QString& sql : data) ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
  }
  void TearDown() override {
    delete list;
    recordstest::resetModule();
  }

  CCQRXList& makeList(const QString& table, const QString& columns, const QString& sort) {
    list = new CCQRXList(&window);
    list->setListOwner(&owner);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = table;
    list->mColumnFields = columns;
    list->mColumnsCount = ListQueries::columnExpressions(columns).size();
    list->mSortClause = sort;
    list->mCanFind = true;
    list->Event_Open();
    window.show();
    list->RedrawListbox(true, false);
    return *list;
  }

  // The count the list's own query gives with the condition as its search.
  qint64 countWith(const QString& condition) {
    list->mWhereClause = condition;
    list->mWhereClauseIsComposed = true;
    list->mWhereParameters.clear();
    list->RedrawListbox(true, false);
    return list->mActualRecordCount;
  }

  SearchRow row(const char* field, const QString& test, const QString& value) {
    return {QString(), q(field), test, value, db->GetField(q(field)), nullptr};
  }

  QStringList alerts() { return qrxtest::doubles().dialogs->shownTexts(); }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  listtest::RecordingListOwner owner;
  QWidget window;
  CCQRXList* list = nullptr;
};

// ------------------------------------------------------------ PostgreSQL's own types

class ServerTypes : public OwnTableFixture {
protected:
  void SetUp() override {
    QRX_REQUIRE_PG();
    open(Engine::PostgreSQL, q(R"(
CREATE TABLE "Host List" (
  "Host Id" serial PRIMARY KEY,
  "Host Name" varchar(40) NOT NULL UNIQUE,
  addr inet,
  tags text[],
  doc jsonb,
  note json,
  token uuid,
  info xml
);)"),
         {q("INSERT INTO \"Host List\" (\"Host Name\",addr,tags,doc,note,token,info) VALUES "
            "('ns1','10.0.0.1','{dns,web}','{\"role\": \"primary\"}','{\"seen\": \"ns2\"}',"
            "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11','<host name=\"ns1\"/>'),"
            "('Ns2','10.0.0.20','{dns}','{\"role\": \"NS2 backup\"}',NULL,"
            "'b1eebc99-9c0b-4ef8-bb6d-6bb9bd380a12','<host/>'),"
            "('mail','192.168.1.5/24','{mail,o''brien}','{\"role\": \"mx\"}','[1,2]',NULL,NULL),"
            "('gw',NULL,NULL,NULL,NULL,NULL,NULL)")});
  }
  CCQRXList& hosts() {
    return makeList(q("\"Host List\" h"), q("h.\"Host Id\",h.\"Host Name\",h.addr,h.tags,h.doc,h.note,h.token,h.info"),
                    q("h.\"Host Id\" asc"));
  }
};

// The Find of a list without a template searches every text column it
// shows, each through its text: "ns2" is a name, in a jsonb and in a json.
TEST_P(ServerTypes, FindSearchesEveryTextColumnThroughItsText) {
  hosts();
  const QString search = list->textColumnsTemplate();
  EXPECT_TRUE(search.contains(q("strpos(lower(abbrev(h.addr)),lower('§§'))>0"))) << search.toStdString();
  EXPECT_TRUE(search.contains(q("strpos(lower(h.\"Host Name\"),lower('§§'))>0"))) << search.toStdString();
  EXPECT_TRUE(search.contains(q("strpos(lower(CAST(h.doc AS TEXT)),lower('§§'))>0"))) << search.toStdString();
  const struct {
    const char* text;
    qint64 count;
  } cases[] = {{"ns2", 2}, {"10.0.0.2", 1}, {"DNS", 2}, {"o'brien", 1}, {"B1EEBC", 1}, {"host name", 1}, {"zz", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    list->mWhereClause = search;
    list->mWhereClauseIsComposed = false;
    list->mWhereParameters = QRXDatabaseModule::SQLFriendlyString(q(c.text));
    list->RedrawListbox(true, false);
    EXPECT_EQ(list->mActualRecordCount, c.count) << list->mLastSQLSearchString.toStdString();
  }
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

// The quick search field searches each column as its text.
TEST_P(ServerTypes, TheQuickSearchReadsEachColumnAsItsText) {
  hosts();
  CCQRXSearchField field;
  field.mAssociatedCCQRXList = list;
  list->SetAssociatedSearchField(&field);
  list->mWhereClause.clear();
  const struct {
    const char* columns;
    const char* text;
    qint64 count;
  } cases[] = {
      {"h.addr", "10.0.0", 2},
      {"h.tags", "DNS", 2},
      {"h.doc", "ns2", 1},
      {"h.note", "NS2", 1},
      {"h.token", "A0EEBC", 1},
      {"h.info", "NS1", 1},
      {"h.\"Host Name\",h.doc", "ns", 2},
      {"h.addr,h.tags", "mail", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.columns) + " " + c.text);
    field.searchColumns = q(c.columns);
    field.SetText(q(c.text));
    list->RedrawListbox(true, false);
    EXPECT_EQ(list->mActualRecordCount, c.count) << list->mLastSQLSearchString.toStdString();
  }
  // A character column stays as it is, so that an index on it still serves.
  field.searchColumns = q("h.\"Host Name\",h.addr");
  field.SetText(q("ns"));
  EXPECT_EQ(field.ComposeSQLSearch(QString(), QString()),
            q(" ( upper(h.\"Host Name\") like upper('%ns%') or upper(abbrev(h.addr)) like upper('%ns%'))"));
  list->SetAssociatedSearchField(nullptr);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

// Every test of the find dialog on such a column composes a condition the
// list's query runs.
TEST_P(ServerTypes, EachAdvancedRowOnSuchAColumnRuns) {
  hosts();
  const qrxsearch::SearchList search{q("Host List"), q("h"), db};
  const struct {
    const char* field;
    QString test;
    const char* value;
    qint64 count;
  } cases[] = {
      {"Host List.addr", W::kEstEgalA(), "10.0.0.1", 1},
      {"Host List.addr", W::kContient(), "168", 1},
      {"Host List.addr", W::kCommencePar(), "10.", 2},
      {"Host List.addr", W::kEstInférieurÀ(), "10.0.0.20", 2},
      {"Host List.addr", W::kEstVide(), "", 1},
      {"Host List.addr", W::kFinitPar(), "/24", 1},  // shown with its netmask where it has one
      {"Host List.tags", W::kContient(), "o'brien", 1},
      {"Host List.tags", W::kEstEgalA(), "{DNS}", 1},
      {"Host List.doc", W::kContient(), "backup", 1},
      {"Host List.doc", W::kFinitPar(), "}", 3},
      {"Host List.note", W::kEstDifférentDe(), "[1,2]", 1},
      {"Host List.token", W::kCommencePar(), "b1", 1},
      {"Host List.info", W::kNeContientPas(), "ns1", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.test.toStdString() + " " + c.value);
    const qrxsearch::ComposedSearch composed = qrxsearch::composeSearch({row(c.field, c.test, q(c.value))}, search);
    ASSERT_TRUE(composed.ok());
    EXPECT_FALSE(composed.condition.contains(q("UPPER(h."))) << composed.condition.toStdString();
    EXPECT_EQ(countWith(composed.condition), c.count) << composed.condition.toStdString();
  }
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

// Every heading sorts the list, both ways, by the column's text where its
// type has no text functions; json and xml, which have no order of their
// own, too.
TEST_P(ServerTypes, EveryHeadingSortsAndTheSortWindowOrdersEveryColumn) {
  hosts();
  listtest::expectEveryHeadingSorts(*list);
  EXPECT_EQ(list->mSortClause, q("UPPER(CAST(h.info AS TEXT)) desc"));
  const qrxsearch::SearchList search{q("Host List"), q("h"), db};
  for (const char* field : {"addr", "tags", "doc", "note", "token", "info", "Host Name"}) {
    SCOPED_TRACE(field);
    const QString sort = qrxsearch::ComposeSQLSort({{q("Host List.") + q(field), QRXSortWindow::kSortDescending()}},
                                                   search);
    ASSERT_FALSE(sort.isEmpty());
    list->mSortClause = sort;
    list->RedrawListbox(true, false);
    EXPECT_EQ(list->inListbox()->RowCount(), 4) << list->mLastSQLSearchString.toStdString();
  }
  EXPECT_EQ(
      qrxsearch::ComposeSQLSort(
          {{q("Host List.note"), QRXSortWindow::kSortAscending()}, {q("Host List.Host Name"), QString()}}, search),
      q("CAST(h.note AS TEXT) asc,h.\"Host Name\""));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerTypes, testing::Values(Engine::PostgreSQL), engineName);

// ------------------------------------------------------------ time stamps found by their moment

// Three records a day apart or two hours apart, in a column without a zone
// and one holding moments, written as other programs write them too (a
// "T", no seconds, an offset with or without a blank).
class MomentFind : public OwnTableFixture {
protected:
  void SetUp() override {
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    const bool lite = GetParam() == Engine::SQLite;
    open(
        GetParam(),
        lite ? q("CREATE TABLE \"Time Log\" (id INTEGER PRIMARY KEY, tn TIMESTAMP, tz TIMESTAMP WITH TIME ZONE, "
                 "day DATE);")
             : q("CREATE TABLE \"Time Log\" (id integer PRIMARY KEY, tn timestamp, tz timestamptz, day date);"),
        {lite ? q("INSERT INTO \"Time Log\" VALUES (1,'2024-05-01 10:00:00','2024-05-01 10:00:00 +02:00','2024-05-01'),"
                  "(2,'2024-05-01T08:00','2024-05-01T08:00:00+02:00','2024-05-01'),"
                  "(3,'2024-05-02 10:00:00.000','2024-05-02 08:00:00Z','2024-05-02'),(4,NULL,NULL,NULL)")
              : q("INSERT INTO \"Time Log\" VALUES (1,'2024-05-01 10:00:00','2024-05-01 10:00:00+02','2024-05-01'),"
                  "(2,'2024-05-01 08:00','2024-05-01 08:00:00+02','2024-05-01'),"
                  "(3,'2024-05-02 10:00:00','2024-05-02 08:00:00Z','2024-05-02'),(4,NULL,NULL,NULL)")});
    makeList(q("\"Time Log\" tl"), q("tl.id,tl.tn,tl.tz"), q("tl.id asc"));
  }
  qrxtest::LocalZone zone{"Europe/Berlin"};
};

// A time of day typed finds the moment as the page would store it: an
// offset typed for the column without a zone is the same moment on the
// user's clock (Berlin: +02:00 in May); a moment without an offset for
// the column of moments is on the user's clock. A date alone finds the day.
TEST_P(MomentFind, ATimeStampIsFoundByTheMomentTypedOrByItsDay) {
  const qrxsearch::SearchList search{q("Time Log"), q("tl"), db};
  const struct {
    const char* field;
    QString test;
    const char* value;
    std::vector<qint64> ids;
  } cases[] = {
      {"Time Log.tn", W::kEstEgalA(), "2024-05-01 10:00:00+02", {1}},
      {"Time Log.tn", W::kEstEgalA(), "2024-05-01 08:00:00", {2}},
      {"Time Log.tn", W::kEstEgalA(), "2024-05-01 08:00:00Z", {1}},
      {"Time Log.tn", W::kEstEgalA(), "5/1/2024 8:00", {2}},
      {"Time Log.tn", W::kEstEgalA(), "2024-05-02T10:00", {3}},
      {"Time Log.tn", W::kEstEgalA(), "2024-05-01", {1, 2}},
      {"Time Log.tn", W::kEstEgalA(), "5/1/2024", {1, 2}},
      {"Time Log.tn", W::kEstDifférentDe(), "2024-05-01 08:00:00", {1, 3}},
      {"Time Log.tn", W::kEstInférieurÀ(), "2024-05-01 08:00", {2}},
      {"Time Log.tn", W::kEstSupérieurÀ(), "2024-05-01 10:00:00+02:00", {1, 3}},
      {"Time Log.tz", W::kEstEgalA(), "2024-05-01 10:00:00+02", {1}},
      {"Time Log.tz", W::kEstEgalA(), "2024-05-01 08:00:00Z", {1}},
      {"Time Log.tz", W::kEstEgalA(), "2024-05-01 08:00:00", {2}},
      {"Time Log.tz", W::kEstInférieurÀ(), "2024-05-01 09:00:00+02", {2}},
      {"Time Log.tz", W::kEstSupérieurÀ(), "2024-05-02 10:00", {3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.test.toStdString() + " " + c.value);
    const qrxsearch::ComposedSearch composed = qrxsearch::composeSearch({row(c.field, c.test, q(c.value))}, search);
    ASSERT_TRUE(composed.ok()) << composed.unreadable.message().toStdString();
    countWith(composed.condition);
    EXPECT_EQ(list->GetActualListOfRowID(), c.ids) << composed.condition.toStdString();
  }
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

// What the page refuses, Find refuses in the same words; a date column
// takes no time of day but midnight.
TEST_P(MomentFind, ATimeStampFindRefusesWhatThePageRefuses) {
  const qrxsearch::SearchList search{q("Time Log"), q("tl"), db};
  const struct {
    const char* field;
    const char* value;
  } cases[] = {{"Time Log.tn", "2024-05-01 25:00"},
               {"Time Log.tn", "2024-02-30 10:00"},
               {"Time Log.tz", "10:00"},
               {"Time Log.day", "2024-05-01 10:00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    const qrxsearch::ComposedSearch composed = qrxsearch::composeSearch({row(c.field, W::kEstEgalA(), q(c.value))},
                                                                        search);
    ASSERT_FALSE(composed.ok());
    EXPECT_EQ(composed.unreadable.reason, TypedValues::Refusal::Reason::NotADate);
    EXPECT_EQ(composed.unreadable.text, q(c.value));
    EXPECT_TRUE(composed.unreadable.message().contains(q(c.value))) << composed.unreadable.message().toStdString();
    // The page refuses it too.
    EXPECT_TRUE(QRXDatabaseModule::QRXReadTypedValue(*db->GetField(q(c.field)), q(c.value)).isRefused());
  }
  const qrxsearch::ComposedSearch midnight = qrxsearch::composeSearch(
      {row("Time Log.day", W::kEstEgalA(), q("2024-05-01 00:00"))}, search);
  ASSERT_TRUE(midnight.ok());
  countWith(midnight.condition);
  EXPECT_EQ(list->GetActualListOfRowID(), (std::vector<qint64>{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Engines, MomentFind, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
