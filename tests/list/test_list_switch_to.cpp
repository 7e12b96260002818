// The switch-to item, on SQLite and PostgreSQL: its queries run for what
// they select, from employees to their
// customers and back through foreign keys named apart (two of them), from
// artists to their albums (query A) and back (query B), with and without a
// selection, two tables nothing relates, a window that takes the switch
// over, the application's alternate key, the source list's own database,
// no related rows, a closed list and a cloned item. The destination windows come from
// a factory of the test's own, installed where the application installs its
// own.
#include "ListDataFixture.h"

#include "list/QRXBasculerVersMenuItem.h"
#include "records/PageWindowFunctions.h"
#include "records/SQLText.h"
#include "support/ForeignKeyLinks.h"

using namespace listtest;

namespace {

// Records the switch the window is offered and answers as set.
class SwitchOwner : public RecordingListOwner {
public:
  bool takeOver = false;
  QString table;
  QRXSelectionPtr rows;
  bool specificSwitchTo(CCQRXList&, const QString& t, const QRXSelectionPtr& r) override {
    table = t;
    rows = r;
    return takeOver;
  }
};

class SwitchTo : public ListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    auto& services = QRXDatabaseModule::pageWindowServices();
    previousFactory = services.newListWindow;
    services.newListWindow = [this](qint64 index, const QString& table, bool) -> QWidget* {
      opened << q("%1 %2").arg(index).arg(table);
      auto* window = new QWidget;
      windows.emplace_back(window);
      window->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
      if (withoutList) return window;
      auto* destination = new CCQRXList(window);
      destination->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
      destination->mTableName = table;
      destination->mListDatabaseIndex = index;
      destination->mCanFind = true;  // as the default list window: its restriction applies
      destination->Event_Open();
      window->show();
      destination->RedrawListbox(true, false);
      return window;
    };
  }
  void TearDown() override {
    auto& services = QRXDatabaseModule::pageWindowServices();
    services.newListWindow = previousFactory;
    services.alternatePrimaryKey = nullptr;
    windows.clear();
    ListFixture::TearDown();
  }

  CCQRXList& source(const QString& table, const std::function<void(CCQRXList&)>& configure = {}) {
    CCQRXList& l = makeList(table, QString(), QString(), configure);
    l.setListOwner(&switchOwner);
    l.RedrawListbox(true, false);
    return l;
  }
  void select(const std::vector<qint64>& ids) {
    list->mSelectedRowIDs->RemoveAllElements();
    list->mSelectedRowIDs->AddElements(ids);
  }
  // Chooses the item of that table made on the list.
  bool choose(const QString& table) {
    QRXBasculerVersMenuItem item(table, list);
    return item.action();
  }
  // The last destination list opened and its ids.
  CCQRXList* destination() { return windows.empty() ? nullptr : windows.back()->findChild<CCQRXList*>(); }
  std::vector<qint64> destinationIDs() {
    CCQRXList* d = destination();
    return d ? d->GetActualListOfRowID() : std::vector<qint64>{};
  }

  // The rows a query selects, columns joined by "/", sorted.
  QStringList rowsOf(const QString& sql) {
    QStringList rows;
    RecordSetPtr rs = scratch.query(sql);
    EXPECT_TRUE(rs) << sql.toStdString();
    for (; rs && !rs->IsEOF(); rs->MoveNext()) {
      QStringList values;
      for (int c = 1; c <= rs->FieldCount(); ++c) values << rs->IdxField(c).StringValue();
      rows << values.join(u'/');
    }
    rows.sort();
    return rows;
  }

  SwitchOwner switchOwner;
  QStringList opened;  // "index table" of each window asked for
  bool withoutList = false;
  std::vector<std::unique_ptr<QWidget>> windows;
  std::function<QWidget*(qint64, const QString&, bool)> previousFactory;
};

std::vector<qint64> sorted(std::vector<qint64> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<qint64> range(qint64 first, qint64 last) {
  std::vector<qint64> ids;
  for (qint64 id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

}  // namespace

// The queries, run: a join on a column both tables hold selects the
// destination's ids and join keys of the rows tied to the source's, and
// its keys alone make a sub-select of the same rows.
TEST_P(SwitchTo, TheJoinQueriesSelectTheRowsTiedToTheSource) {
  ASSERT_TRUE(scratch.exec(q(R"(
CREATE TABLE "Big Artist" (
  artistid INTEGER PRIMARY KEY,
  code VARCHAR(8)
);
INSERT INTO "Big Artist" (artistid, code) SELECT artistid, 'A' || CAST(artistid AS VARCHAR(8)) FROM artist;
)")));
  const QRXBasculerVersMenuItem::JoinNames names{
      q("album"), q("albumid"), q("\"Big Artist\""), q("\"Big Artist\".artistid"), q("\"Big Artist\".artistid"),
      q("code")};
  const QString restriction = q("album.albumid IN (5,61)");
  const QStringList expected = rowsOf(
      q("SELECT DISTINCT artist.artistid, 'A' || CAST(artist.artistid AS VARCHAR(8)) FROM artist JOIN album "
        "ON album.artistid = artist.artistid WHERE album.albumid IN (5,61)"));
  ASSERT_EQ(expected.size(), 2);
  EXPECT_EQ(rowsOf(QRXBasculerVersMenuItem::relatedQuery(names, q("artistid"), restriction)), expected);
  QStringList ids;
  for (const QString& row : expected) ids << row.section(u'/', 0, 0);
  EXPECT_EQ(rowsOf(q("SELECT artistid FROM \"Big Artist\" WHERE artistid IN (") +
                   QRXBasculerVersMenuItem::relatedKeys(names, q("artistid"), restriction) + u')'),
            ids);
  EXPECT_TRUE(rowsOf(QRXBasculerVersMenuItem::relatedQuery(names, q("artistid"), q("1=0"))).isEmpty());
}

// Each link is one sub-select over the source table, in a scope of its
// own: a table linked to itself (an employee's manager) reads right, both
// ways at once.
TEST_P(SwitchTo, TheLinkedQueryTakesEveryLinkInASubSelectOfItsOwn) {
  const QString key = isPostgres() ? q("serial PRIMARY KEY") : q("INTEGER PRIMARY KEY AUTOINCREMENT");
  ASSERT_TRUE(scratch.exec(q(R"(
CREATE TABLE employee (
  EmployeeId %1,
  LastName VARCHAR(20) NOT NULL,
  ReportsTo INTEGER
    REFERENCES employee (EmployeeId)
);
INSERT INTO employee (LastName, ReportsTo) VALUES
  ('Adams', NULL), ('Edwards', 1), ('Peacock', 2), ('Park', 2), ('Johnson', 3);
)")
                               .arg(key)));
  const QRXBasculerVersMenuItem::JoinNames names{
      q("employee"),  q("EmployeeId"), q("employee"), q("employee.EmployeeId"), q("employee.EmployeeId"),
      q("EmployeeId")};
  const std::vector<QRXBasculerVersMenuItem::LinkedColumns> links{{q("ReportsTo"), q("EmployeeId")},
                                                                  {q("EmployeeId"), q("ReportsTo")}};
  // Edwards's manager and the two who report to him.
  const QStringList expected{q("1"), q("3"), q("4")};
  EXPECT_EQ(rowsOf(QRXBasculerVersMenuItem::linkedQuery(names, links, q("employee.EmployeeId IN (2)"))), expected);
  EXPECT_EQ(rowsOf(QRXBasculerVersMenuItem::linkedQuery(names, links, q("employee.EmployeeId IN (2)"), true)),
            expected);
  // One link alone: those who report to Edwards or to Peacock, each once.
  EXPECT_EQ(rowsOf(QRXBasculerVersMenuItem::linkedQuery(names, {links[1]}, q("employee.EmployeeId IN (2,3)"))),
            (QStringList{q("3"), q("4"), q("5")}));
}

// Foreign keys whose columns are named apart from the keys they point at
// (no column both tables share): a customer's support representative and
// account manager are both employees.
TEST_P(SwitchTo, ForeignKeysLeadFromEmployeesToTheirCustomersAndBack) {
  const QString key = isPostgres() ? q("serial PRIMARY KEY") : q("INTEGER PRIMARY KEY AUTOINCREMENT");
  ASSERT_TRUE(scratch.exec(q(R"(
CREATE TABLE employee (
  EmployeeId %1,
  LastName VARCHAR(20) NOT NULL
);
CREATE TABLE customer (
  CustomerId %1,
  FirstName VARCHAR(40) NOT NULL,
  SupportRepId INTEGER
    REFERENCES employee (EmployeeId),
  "Account; Manager" INTEGER REFERENCES employee (EmployeeId)
);
INSERT INTO employee (LastName) VALUES ('Adams'), ('Edwards'), ('Peacock');
INSERT INTO customer (FirstName, SupportRepId, "Account; Manager") VALUES
  ('Luis', 2, NULL), ('Leonie', 1, 2), ('Fran', 2, 3), ('Bjorn', NULL, NULL), ('Astrid', 3, 3);
)")
                               .arg(key)));
  db->Refresh(true);
  qrxtest::defineLinksFromForeignKeys(*db);
  const auto joined = [this](const QString& sql) {
    std::vector<qint64> ids;
    for (RecordSetPtr rows = scratch.query(sql); rows && !rows->IsEOF(); rows->MoveNext())
      ids.push_back(rows->IdxField(1).IntegerValue());
    return sorted(ids);
  };

  source(q("employee"));
  select({2});
  choose(q("customer"));
  EXPECT_EQ(opened, QStringList{q("1 customer")});
  const std::vector<qint64> customersOf2 = joined(
      q("SELECT DISTINCT c.CustomerId FROM customer c JOIN employee e ON e.EmployeeId=c.SupportRepId OR "
        "e.EmployeeId=c.\"Account; Manager\" WHERE e.EmployeeId=2"));
  EXPECT_EQ(customersOf2, (std::vector<qint64>{1, 2, 3}));
  EXPECT_EQ(sorted(destinationIDs()), customersOf2);
  EXPECT_EQ(destination()->mActualRecordCount, 3);

  // Nothing selected: every employee of the filter, each customer once.
  delete list;
  source(q("employee"), [](CCQRXList& l) { l.mPermanentWHereClause = q("employee.EmployeeId<>1"); });
  choose(q("customer"));
  EXPECT_EQ(sorted(destinationIDs()), (std::vector<qint64>{1, 2, 3, 5}));

  // Back: the employees the customers name, by either key.
  delete list;
  source(q("customer"));
  select({2, 4});
  choose(q("employee"));
  EXPECT_EQ(sorted(destinationIDs()), joined(q("SELECT e.EmployeeId FROM employee e JOIN customer c ON "
                                               "e.EmployeeId IN (c.SupportRepId, c.\"Account; Manager\") "
                                               "WHERE c.CustomerId IN (2,4)")));
  EXPECT_EQ(sorted(destinationIDs()), (std::vector<qint64>{1, 2}));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(SwitchTo, FromArtistsToTheirAlbumsAndBack) {
  qrxtest::defineLinksFromForeignKeys(*db);
  // One side to many: query A, the selected ids in selection order.
  source(q("artist a"));
  select({3, 2, 4});
  EXPECT_FALSE(choose(q("album")));
  EXPECT_EQ(opened, QStringList{q("1 album")});
  EXPECT_EQ(switchOwner.table, q("album"));
  ASSERT_TRUE(switchOwner.rows);
  EXPECT_EQ(switchOwner.rows->ToString(), q("3,2,4"));
  EXPECT_EQ(sorted(destinationIDs()), (std::vector<qint64>{2, 3, 4}));
  EXPECT_EQ(destination()->mActualRecordCount, 3);

  // Many to one: query A fails (no album key in artist), query B answers.
  delete list;
  source(q("album"));
  select({61, 5, 62});
  choose(q("artist"));
  EXPECT_EQ(opened.last(), q("1 artist"));
  EXPECT_EQ(sorted(destinationIDs()), (std::vector<qint64>{1, 5}));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

// One artist switched to: the albums list is restricted to that father
// by the query itself, so that an album added to the artist afterwards
// (as the list's Add Record makes it) is one of its rows too; another
// artist's is not.
TEST_P(SwitchTo, ARestrictedListFollowsTheRecordsAddedToItsFather) {
  qrxtest::defineLinksFromForeignKeys(*db);
  source(q("artist"));
  select({2});
  choose(q("album"));
  ASSERT_NE(destination(), nullptr);
  const auto albumsOf = [this](int artist) {
    return rowsOf(q("SELECT albumid FROM album WHERE artistid=%1").arg(artist));
  };
  const auto shown = [this] {
    QStringList ids;
    for (qint64 id : destinationIDs()) ids << QString::number(id);
    ids.sort();
    return ids;
  };
  const QStringList before = albumsOf(2);
  EXPECT_EQ(shown(), before);
  ASSERT_TRUE(scratch.exec(q("INSERT INTO album (title,artistid) VALUES ('Added Later',2),('Someone Else''s',3)")));
  destination()->RedrawListbox(true, false);
  ASSERT_EQ(albumsOf(2).size(), before.size() + 1);
  EXPECT_EQ(shown(), albumsOf(2));
  EXPECT_EQ(destination()->mActualRecordCount, albumsOf(2).size());
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

// Nothing selected: the list's filter goes in as a sub-select, and the
// window is handed that filter as a lazily filled selection.
TEST_P(SwitchTo, WithoutASelectionTheCurrentFilterIsSwitched) {
  source(q("artist"), [](CCQRXList& l) { l.mPermanentWHereClause = q("artist.artistid<=3"); });
  ASSERT_EQ(list->mActualRecordCount, 3);
  choose(q("album"));
  ASSERT_TRUE(switchOwner.rows);
  EXPECT_TRUE(switchOwner.rows->isSQLBasedSelection);
  EXPECT_EQ(switchOwner.rows->Count(), 3);
  std::vector<qint64> expected = range(61, 90);
  expected.insert(expected.end(), {1, 2, 3});
  EXPECT_EQ(sorted(destinationIDs()), sorted(expected));

  // No related rows: the destination shows none, never everything.
  delete list;
  ASSERT_TRUE(scratch.exec(q("INSERT INTO artist (name) VALUES ('Nobody')")));
  source(q("artist"), [](CCQRXList& l) { l.mPermanentWHereClause = q("artist.name='Nobody'"); });
  choose(q("album"));
  ASSERT_NE(destination(), nullptr);
  EXPECT_EQ(destination()->mWhereRowIDClause, q("1=0"));
  EXPECT_EQ(destination()->mActualRecordCount, 0);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

// More related rows than are ever written out: the destination is
// restricted by the query itself.
TEST_P(SwitchTo, ManyRelatedRowsRestrictByTheQuery) {
  const QString many = q("INSERT INTO album (title,artistid) SELECT title,2 FROM album");
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(scratch.exec(many));  // 90 × 16 albums, most of artist 2
  source(q("artist"));
  select({2});
  choose(q("album"));
  ASSERT_NE(destination(), nullptr);
  // A sub-select, not the ids written out, and it selects the albums of
  // artist 2.
  const QString clause = destination()->mWhereRowIDClause;
  EXPECT_TRUE(clause.contains(q("SELECT"), Qt::CaseInsensitive)) << clause.toStdString();
  EXPECT_EQ(rowsOf(q("SELECT album.albumid FROM album WHERE ") + clause),
            rowsOf(q("SELECT albumid FROM album WHERE artistid=2")));
  EXPECT_EQ(destination()->mActualRecordCount, scratch.count(q("album"), q("artistid=2")));
  EXPECT_GT(destination()->mActualRecordCount, QRXDatabaseModule::kMaxWrittenRowIDs);
}

// Two tables that no link ties and that share no column are refused in
// words, before any query: the database would only refuse the join.
TEST_P(SwitchTo, TablesNothingRelatesAreRefusedInWordsAndOpenNothing) {
  qrxtest::defineLinksFromForeignKeys(*db);
  source(q("album"));
  select({5});
  choose(q("playlist"));
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_EQ(alerts().at(0), QRXBasculerVersMenuItem::kNoRelation() + u'\n' + q("album → playlist"));

  // An unknown table: the key lookup's alert, and no query at all.
  choose(q("nowhere"));
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_EQ(alerts().size(), 2);
  EXPECT_FALSE(alerts().at(1).startsWith(q("Database Error: "))) << alerts().at(1).toStdString();
  EXPECT_TRUE(alerts().at(1).contains(q("nowhere")));

  // A window without a list.
  withoutList = true;
  choose(q("artist"));
  EXPECT_EQ(opened, QStringList{q("1 artist")});
  ASSERT_EQ(alerts().size(), 3);
  EXPECT_EQ(alerts().at(2), q("QRXBasculerVersMenuItem: CCQRXList arrivée introuvable !"));
}

// A window that takes the switch over: the item neither queries (the
// relation album → playlist would fail with an alert) nor opens anything.
TEST_P(SwitchTo, AWindowThatTakesTheSwitchOverStopsIt) {
  source(q("album"));
  select({5, 6});
  switchOwner.takeOver = true;
  choose(q("playlist"));
  EXPECT_EQ(switchOwner.table, q("playlist"));
  EXPECT_EQ(switchOwner.rows->ToString(), q("5,6"));
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

// The application names the artists' code as their key: album → artist
// joins on it (query B's USING) and artist ids still restrict the window.
TEST_P(SwitchTo, TheApplicationsAlternateKeyJoins) {
  ASSERT_TRUE(scratch.exec(q("ALTER TABLE artist ADD COLUMN code VARCHAR(8)")));
  ASSERT_TRUE(scratch.exec(q("ALTER TABLE album ADD COLUMN code VARCHAR(8)")));
  ASSERT_TRUE(scratch.exec(q("UPDATE artist SET code='A' || CAST(artistid AS VARCHAR(8))")));
  ASSERT_TRUE(scratch.exec(q("UPDATE album SET code='A9' WHERE albumid=5")));
  db->Refresh(true);
  QStringList asked;
  QRXDatabaseModule::pageWindowServices().alternatePrimaryKey = [&asked](const QString& table,
                                                                         const QString& defaultKey) {
    asked << table + u'/' + defaultKey;
    return table == q("artist") ? q("code") : defaultKey;
  };
  source(q("album"));
  select({5});
  choose(q("artist"));
  EXPECT_EQ(asked, (QStringList{q("album/albumid"), q("artist/artistid")}));
  EXPECT_EQ(destinationIDs(), std::vector<qint64>{9});  // not artist 5, the album's own artistid
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

// A list of database 2 switches within database 2: its queries and its
// window. Database 2's artist 2 has one album, whose id is 1 there.
TEST_P(SwitchTo, TheSourceListsDatabaseHoldsTheDestination) {
  recordstest::ScratchDatabase second;
  QString error;
  ASSERT_TRUE(second.open(GetParam(), listSchema(GetParam()), &error)) << error.toStdString();
  ASSERT_TRUE(second.exec(q("INSERT INTO artist (name) VALUES ('Second A'),('Second B')")));
  ASSERT_TRUE(second.exec(q("INSERT INTO album (title,artistid) VALUES ('Only',2)")));
  QRXDatabasePtr db2 = second.registerIn();
  ASSERT_TRUE(db2->Connect());
  source(q("artist"), [](CCQRXList& l) { l.mListDatabaseIndex = 2; });
  select({2});
  choose(q("album"));
  EXPECT_EQ(opened, QStringList{q("2 album")});
  ASSERT_NE(destination(), nullptr);
  EXPECT_EQ(destination()->mDatabase, db2);
  EXPECT_EQ(destinationIDs(), std::vector<qint64>{1});
  windows.clear();
  delete list;
  list = nullptr;
}

TEST_P(SwitchTo, AClosedListDoesNothingAndAClonedItemKeepsItsClassAndList) {
  source(q("artist"));
  select({2});
  QRXBasculerVersMenuItem item(q("album"), list);
  const MenuItem::Ptr copy = item.clone();
  auto* cloned = dynamic_cast<QRXBasculerVersMenuItem*>(copy.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->text(), q("album"));
  EXPECT_EQ(cloned->sourceList(), list);
  cloned->action();
  EXPECT_EQ(opened, QStringList{q("1 album")});

  delete list;
  list = nullptr;
  EXPECT_EQ(item.sourceList(), nullptr);
  EXPECT_FALSE(item.action());
  EXPECT_FALSE(cloned->action());
  EXPECT_EQ(opened.size(), 1);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, SwitchTo, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
