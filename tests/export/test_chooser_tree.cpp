// The field chooser's tree without widgets, on SQLite and PostgreSQL
// schemas: the first level and its folders (a key with links stays plain),
// what opening adds (the far field left out) through many-to-one,
// one-to-one and self links, a folder that opens on nothing, closing and
// reopening, checks and select all over the shown rows, AddOrRemoveCell,
// the result, typed keys, a move, restoring (a table linked to itself
// restored once per entry), unknown tables and the current user's rights.
#include "ChooserTestSupport.h"

#include "fixtures/MusicStore.h"
#include "support/AdministrationFixture.h"

namespace {

using choosertest::q;
using qrxexport::LinkedFieldTree;

class ChooserTree : public choosertest::ChooserFixture {
protected:
  LinkedFieldTree built(const QString& table) {
    LinkedFieldTree tree;
    EXPECT_TRUE(tree.Build(db, table)) << table.toStdString();
    return tree;
  }
  static int open(LinkedFieldTree& tree, const QString& text) { return tree.OpenRow(rowOf(tree, text)); }
};

TEST_P(ChooserTree, TheFirstLevelListsEveryFieldAndFoldsOnlyOwnLinksToOneRow) {
  LinkedFieldTree tree = built(q("album"));
  EXPECT_EQ(texts(tree), choosertest::albumColumns());
  QStringList folders;
  for (const auto& row : tree.rows()) {
    EXPECT_EQ(row.depth, 0);
    EXPECT_EQ(row.entry, q("[album]") + row.text);
    if (row.folder) folders << row.text;
  }
  // albumid is the key of a one-to-one link and of the links from other
  // tables: a plain row.
  EXPECT_EQ(folders, QStringList({q("artistid"), q("genreid")}));
  EXPECT_EQ(tree.ExpandableRows, QStringList({q("[album]artistid"), q("[album]genreid")}));
  EXPECT_TRUE(tree.CheckedTablesFieldsList.isEmpty());
  EXPECT_TRUE(tree.ExpandedRows.isEmpty());

  // A key pointed to by others; a non-key field whose only own link is
  // one-to-many; the far side of a one-to-one link.
  LinkedFieldTree artist = built(q("ARTIST"));
  EXPECT_EQ(texts(artist), QStringList({q("artistid"), q("name")}));
  EXPECT_FALSE(artist.row(0).folder);
  EXPECT_FALSE(artist.row(1).folder);
  EXPECT_TRUE(artist.ExpandableRows.isEmpty());
  EXPECT_EQ(artist.startTable(), q("artist"));
  LinkedFieldTree sleeve = built(q("sleeve"));
  EXPECT_EQ(sleeve.ExpandableRows, QStringList{q("[sleeve]albumid")});
}

TEST_P(ChooserTree, OpeningAddsTheLinkedTablesFieldsBeneathLessTheFarField) {
  LinkedFieldTree tree = built(q("album"));
  std::vector<std::pair<int, int>> opened;
  tree.setListener({[&](int row, int count) { opened.emplace_back(row, count); }, nullptr, nullptr});

  EXPECT_EQ(open(tree, q("artistid")), 1);
  EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{2, 1}}));
  ASSERT_EQ(tree.rowCount(), 12);
  const auto& name = tree.row(3);
  EXPECT_EQ(name.text, q("[artist]name"));
  EXPECT_EQ(name.depth, 1);
  // Any link makes a deeper row a folder, but its one-to-many link opens
  // on nothing.
  EXPECT_TRUE(name.folder);
  EXPECT_EQ(tree.ExpandedRows, QStringList{q("[album]artistid")});
  EXPECT_EQ(tree.ExpandableRows, QStringList({q("[album]artistid"), q("[album]genreid"), q("[artist]name")}));
  EXPECT_EQ(tree.OpenRow(3), 0);
  EXPECT_EQ(tree.ExpandedRows, QStringList({q("[album]artistid"), q("[artist]name")}));
  EXPECT_EQ(open(tree, q("artistid")), 0) << "an open row opens once";

  // A name with a blank and a semicolon, through a quoted table.
  EXPECT_EQ(open(tree, q("genreid")), 1);
  EXPECT_EQ(tree.row(rowOf(tree, q("genreid")) + 1).text, q("[Music Genre]Name; Label"));

  // One-to-one: the sleeve's album lists the album's fields less its key.
  LinkedFieldTree sleeve = built(q("sleeve"));
  EXPECT_EQ(open(sleeve, q("albumid")), 10);
  QStringList expected;
  for (const QString& column : choosertest::albumColumns().mid(1)) expected << q("[album]") + column;
  EXPECT_EQ(texts(sleeve).mid(2, 10), expected);
  EXPECT_EQ(texts(sleeve).last(), q("material"));
}

TEST_P(ChooserTree, ATableLinkedToItselfOpensLevelAfterLevel) {
  LinkedFieldTree tree = built(q("employee"));
  ASSERT_EQ(open(tree, q("reportsto")), 2);
  EXPECT_EQ(texts(tree), QStringList({q("employeeid"), q("lastname"), q("reportsto"), q("[employee]lastname"),
                                      q("[employee]reportsto")}));
  EXPECT_EQ(tree.OpenRow(4), 2);
  EXPECT_EQ(tree.row(6).text, q("[employee]reportsto"));
  EXPECT_EQ(tree.row(6).depth, 2);
  // The two open rows carry the same entry: the list holds it once.
  EXPECT_EQ(tree.ExpandedRows, QStringList{q("[employee]reportsto")});
}

TEST_P(ChooserTree, ClosingKeepsTheListsAndReopeningShowsTheChecksAgain) {
  LinkedFieldTree tree = built(q("album"));
  open(tree, q("artistid"));
  tree.OpenRow(3);
  tree.UserCheck(3, Qt::Checked);
  tree.UserCheck(rowOf(tree, q("title")), Qt::Checked);
  EXPECT_EQ(tree.CheckedResult(), q("title|[artist]name"));

  EXPECT_EQ(tree.CloseRow(rowOf(tree, q("artistid"))), 1);
  EXPECT_EQ(texts(tree), choosertest::albumColumns());
  EXPECT_EQ(tree.CheckedTablesFieldsList, QStringList({q("[artist]name"), q("[album]title")}));
  // The folder's entry leaves; the entry of the open folder beneath stays.
  EXPECT_EQ(tree.ExpandedRows, QStringList{q("[artist]name")});
  // Checked beneath a closed folder: not part of the result.
  EXPECT_EQ(tree.CheckedResult(), q("title"));
  EXPECT_EQ(tree.numberOfCheckedRows(), 1);

  open(tree, q("artistid"));
  EXPECT_EQ(tree.row(3).check, Qt::Checked);
  EXPECT_EQ(tree.CheckedResult(), q("title|[artist]name"));
}

TEST_P(ChooserTree, SelectAllTouchesTheShownRowsOnly) {
  LinkedFieldTree tree = built(q("album"));
  open(tree, q("artistid"));
  tree.UserCheck(3, Qt::Checked);
  tree.CloseRow(2);
  open(tree, q("genreid"));
  tree.SelectAll(true);
  EXPECT_EQ(tree.numberOfCheckedRows(), tree.rowCount());
  EXPECT_EQ(tree.CheckedTablesFieldsList.size(), 13);  // 11 fields, the genre's name, the artist's name
  tree.SelectAll(false);
  EXPECT_EQ(tree.numberOfCheckedRows(), 0);
  EXPECT_EQ(tree.CheckedTablesFieldsList, QStringList{q("[artist]name")});
}

TEST_P(ChooserTree, AddOrRemoveCellFollowsOneRow) {
  LinkedFieldTree tree = built(q("Album"));
  struct Case {
    const char* text;
    Qt::CheckState state;
    QStringList after;
  };
  const Case cases[] = {
      {"title", Qt::Checked, {q("[album]title")}},
      {"TITLE", Qt::Checked, {q("[album]title")}},  // no second copy
      {"[artist]name", Qt::Checked, {q("[album]title"), q("[artist]name")}},
      {"[artist]name", Qt::PartiallyChecked, {q("[album]title"), q("[artist]name")}},
      {"Title", Qt::Unchecked, {q("[artist]name")}},
      {"[ARTIST]NAME", Qt::Unchecked, {}},
  };
  for (const Case& c : cases) {
    tree.AddOrRemoveCell(q(c.text), c.state);
    EXPECT_EQ(tree.CheckedTablesFieldsList, c.after) << c.text;
  }
  // Code's checks leave the list alone.
  tree.SetCheck(1, Qt::Checked);
  EXPECT_TRUE(tree.CheckedTablesFieldsList.isEmpty());
  EXPECT_EQ(tree.CheckedResult(), q("title"));
}

TEST_P(ChooserTree, ATypedKeySelectsTheFirstRowNotSortingBeforeIt) {
  LinkedFieldTree tree = built(q("album"));
  struct Case {
    const char* key;
    bool handled;
    int row;
  };
  // albumid, title, artistid, genreid, price, rating, tracks, released,
  // explicit, Liner "Notes", cover
  const Case cases[] = {{"a", true, 0},  {"0", true, 0},   {"b", true, 1},   {"T", true, 1},  {"u", true, -1},
                        {"z", true, -1}, {"{", false, -1}, {" ", false, -1}, {"/", false, -1}};
  for (const Case& c : cases) {
    const LinkedFieldTree::KeyAnswer answer = tree.keyRow(q(c.key));
    EXPECT_EQ(answer.handled, c.handled) << c.key;
    if (c.handled) EXPECT_EQ(answer.row, c.row) << c.key;
  }
}

TEST_P(ChooserTree, AMoveTakesOneRowAndItArrivesClosed) {
  LinkedFieldTree tree = built(q("album"));
  open(tree, q("artistid"));
  tree.UserCheck(2, Qt::Checked);
  tree.MoveRow(2, 0);
  EXPECT_EQ(texts(tree).mid(0, 5),
            QStringList({q("artistid"), q("albumid"), q("title"), q("[artist]name"), q("genreid")}));
  EXPECT_FALSE(tree.row(0).open);
  EXPECT_TRUE(tree.row(0).folder);
  EXPECT_EQ(tree.row(0).check, Qt::Checked);
  EXPECT_EQ(tree.row(3).depth, 1) << "the row that was beneath stays";
  EXPECT_EQ(tree.ExpandedRows, QStringList{q("[album]artistid")});
  tree.UserCheck(rowOf(tree, q("cover")), Qt::Checked);
  tree.MoveRow(rowOf(tree, q("cover")), 1);
  EXPECT_EQ(tree.CheckedResult(), q("artistid|cover"));
}

TEST_P(ChooserTree, RestoringOpensEveryMatchingRowOncePerEntry) {
  LinkedFieldTree tree = built(q("employee"));
  tree.ExpandTableField(q("reportsto"));
  // The row the opening added carries the same entry and stays closed.
  EXPECT_EQ(tree.rowCount(), 5);
  EXPECT_FALSE(tree.row(4).open);
  // A second restore opens the rows present before it, not those it adds.
  tree.ExpandTableField(q("[employee]reportsto"));
  EXPECT_EQ(tree.rowCount(), 7);
  EXPECT_TRUE(tree.row(4).open);
  EXPECT_FALSE(tree.row(6).open);

  LinkedFieldTree albums = built(q("album"));
  albums.ExpandTableField(q("[album]artistid"));
  albums.ExpandTableField(q("[artist]name"));  // reachable once its folder is open
  EXPECT_EQ(albums.ExpandedRows, QStringList({q("[album]artistid"), q("[artist]name")}));
  albums.CheckTableField(q("[ARTIST]name"));
  albums.CheckTableField(q("cover"));
  EXPECT_EQ(albums.CheckedResult(), q("[artist]name|cover"));
  EXPECT_TRUE(albums.CheckedTablesFieldsList.isEmpty());
}

TEST_P(ChooserTree, AnUnknownTableOrDatabaseGivesNoRows) {
  LinkedFieldTree tree;
  EXPECT_FALSE(tree.Build(db, q("nosuchtable")));
  EXPECT_EQ(tree.rowCount(), 0);
  EXPECT_FALSE(tree.Build(nullptr, q("album")));
  EXPECT_EQ(tree.rowCount(), 0);
  EXPECT_EQ(tree.CheckedResult(), QString());
  EXPECT_EQ(tree.OpenRow(0), 0);
  EXPECT_TRUE(tree.Build(db, q("  album ")));
  EXPECT_EQ(tree.rowCount(), 11);
}

TEST_P(ChooserTree, OnlyWhatTheUserMayReadIsListed) {
  qrxtest::Administration content;
  content.groups.push_back({q("staff")});
  qrxtest::FixtureUser bob;
  bob.name = q("bob");
  bob.groups = {q("staff")};
  content.users.push_back(bob);
  content.rights = {{q("staff"), q("album")}, {q("staff"), q("__users")}};
  QString error;
  ASSERT_TRUE(qrxtest::installAdministration(*db, content, &error)) << error.toStdString();
  QRXDatabaseModule::QRXCurrentUserID = qrxtest::fixtureUserID(*db, q("bob"));
  // album readable less its price; the artists' table not to be seen.
  QRXDatabaseModule::QRXCurrentGroupRights = {{q("album"), q("*"), true, true, true, true, true, false},
                                              {q("album"), q("price"), true, true, false, true, true, false},
                                              {q("Music Genre"), q("*"), true, true, true, true, true, false},
                                              {q("__users"), q("*"), true, true, true, true, true, false}};
  ASSERT_TRUE(QRXDatabaseModule::QRXHasUsersAndGroups(1));

  LinkedFieldTree tree = built(q("album"));
  EXPECT_FALSE(texts(tree).contains(q("price")));
  EXPECT_EQ(open(tree, q("artistid")), 0);
  EXPECT_EQ(open(tree, q("genreid")), 1);
  LinkedFieldTree users = built(q("__users"));
  EXPECT_GT(users.rowCount(), 0);
  for (const auto& row : users.rows()) EXPECT_NE(row.text.toLower(), q("user_password"));
  LinkedFieldTree hidden;
  EXPECT_FALSE(hidden.Build(db, q("artist")));
}

// The music store's schema, its links read from its foreign keys: an
// invoice line leads to its invoice, its customer, the customer's support
// employee and, through the employees' own link, their managers.
class MusicStoreTree : public testing::TestWithParam<exporttest::Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == exporttest::Engine::PostgreSQL) QRX_REQUIRE_PG();
    const int engine = GetParam() == exporttest::Engine::SQLite ? 5 : 6;
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), fixtures::musicStoreSchema(engine).join(q(";\n")), &error))
        << error.toStdString();
    QRXDatabase::applicationHooks().DefineLinks = qrxtest::defineLinksFromForeignKeys;
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
  }
  void TearDown() override {
    QRXDatabase::applicationHooks().DefineLinks = nullptr;
    recordstest::resetModule();
  }
  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
};

TEST_P(MusicStoreTree, AnInvoiceLineReachesTheManagersOfTheSupportEmployee) {
  LinkedFieldTree tree;
  ASSERT_TRUE(tree.Build(db, q("invoiceline")));
  const auto lower = [](QStringList texts) {
    for (QString& text : texts) text = text.toLower();
    return texts;
  };
  QStringList first;
  for (const auto& row : tree.rows()) first << row.text + (row.folder ? q("/") : QString());
  EXPECT_EQ(lower(first),
            QStringList({q("invoicelineid"), q("invoiceid/"), q("trackid/"), q("unitprice"), q("quantity")}));
  const auto openEntry = [&](const QString& entry) {
    for (int i = 0; i < tree.rowCount(); ++i)
      if (tree.row(i).entry.compare(entry, Qt::CaseInsensitive) == 0 && !tree.row(i).open) return tree.OpenRow(i);
    return -1;
  };
  EXPECT_EQ(openEntry(q("[invoiceline]invoiceid")), 8);
  EXPECT_EQ(openEntry(q("[invoice]customerid")), 12);
  EXPECT_EQ(openEntry(q("[customer]supportrepid")), 14);
  EXPECT_EQ(openEntry(q("[employee]reportsto")), 14);
  int deepest = 0;
  for (const auto& row : tree.rows()) deepest = std::max(deepest, row.depth);
  EXPECT_EQ(deepest, 4);
  EXPECT_EQ(lower(tree.ExpandedRows), QStringList({q("[invoiceline]invoiceid"), q("[invoice]customerid"),
                                                   q("[customer]supportrepid"), q("[employee]reportsto")}));
  // Every row stands for a field of its table.
  for (const auto& row : tree.rows()) EXPECT_TRUE(qrxexport::entryNamesField(db, row.entry)) << row.entry.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, MusicStoreTree,
                         testing::Values(exporttest::Engine::SQLite, exporttest::Engine::PostgreSQL),
                         exporttest::engineName);

INSTANTIATE_TEST_SUITE_P(Engines, ChooserTree,
                         testing::Values(exporttest::Engine::SQLite, exporttest::Engine::PostgreSQL),
                         exporttest::engineName);

}  // namespace
