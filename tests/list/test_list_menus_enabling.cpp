// The enabling of the record list's Edit and File items, run as the
// application runs it (runEnablingPass, the list's grid focused in its front
// window): one table of cases over the list's flags, counts, selection,
// inclusion and the user's rights; the add and delete captions; the focus
// gate; the switch-to submenu; and the statements a pass sends.
#include "ListEditingSupport.h"

#include "appbase/MenuModel.h"
#include "db/QRXTable.h"
#include "list/QRXBasculerVersMenuItem.h"
#include "records/ModuleTexts.h"
#include "records/PageWindowFunctions.h"
#include "support/ForeignKeyLinks.h"

#include <QLineEdit>
#include <QTest>
#include <algorithm>

using namespace listtest;

namespace {

// Each test hangs one menu item per name below, plus a switch-to submenu, on a menu bar, opens a
// list with its grid focused, runs the enabling pass and reads back which items are enabled. The
// fixture's focused() does the opening and pass() the reading, so a test mostly sets flags,
// selection or rights between the two. The import and export services and the user's rights are
// global state that the tests write and TearDown resets. Two tests also leave the plain path: one
// calls the list's enabling directly, the other swaps in a database that records what it is sent.
const QStringList kItems = {q("EditionChercher"),
                            q("EditReplace"),
                            q("EditFindDuplicates"),
                            q("EditionShowAllMenu"),
                            q("EditionShowSelectedMenu"),
                            q("EditionTrier"),
                            q("EditSelectAll"),
                            q("EditInvertSelection"),
                            q("EditionAddRecord"),
                            q("EditionModifyRecord"),
                            q("EditionDeleteRecord"),
                            q("EditionMergeRecords"),
                            q("EditionDuplicateRecords"),
                            q("FichierImporter"),
                            q("FichierExporter"),
                            q("FichierImprimer"),
                            q("EditLoadSet"),
                            q("EditSaveSet"),
                            q("EditUnionSet"),
                            q("EditIntersectSet"),
                            q("EditDifferenceSet"),
                            q("EditLoadOneSet"),
                            q("EditSaveOneSet"),
                            q("EditViewOneSet"),
                            q("EditUnionOneSet"),
                            q("EditIntersectOneSet"),
                            q("EditDifferenceOneSet")};

// Modules that accept the album table only.
class AlbumImport : public QRXImportClass {
public:
  // The comparison is exact, so "album al" would be refused: the alias case keeps Import enabled
  // only if the list asks about "album" alone. The export module below works the same way.
  bool CanImportToTable(const QString& table) override { return table == q("album"); }
};
class AlbumExport : public QRXExportClass {
public:
  bool CanExportFromTable(const QString& table) override { return table == q("album"); }
};

// Counts the statements the list sends, and the administrator tests.
class RecordingDatabase : public QRXDatabase {
public:
  // Holds queries and executed statements together, in the order sent, so a single isEmpty()
  // covers both kinds.
  QStringList statements;
  int administratorTests = 0;
  // Recorded first and then forwarded, so the list still gets real rows and behaves as it does
  // with a plain database.
  RecordSetPtr SQLSelect(const QString& sql, bool unused = false) override {
    statements << sql;
    return QRXDatabase::SQLSelect(sql, unused);
  }
  bool SQLExecute(const QString& sql) override {
    statements << sql;
    return QRXDatabase::SQLExecute(sql);
  }
  bool IsCurrentUserAdmin() override {
    ++administratorTests;
    return QRXDatabase::IsCurrentUserAdmin();
  }
};

class ListMenuEnabling : public ListFixture {
protected:
  // The base fixture comes first. The menu items are made anew for each test, so no enabled state
  // or caption is carried from one test to the next.
  void SetUp() override {
    ListFixture::SetUp();
    auto& services = QRXDatabaseModule::pageWindowServices();
    services.importModules = [] { return std::vector<QRXImportClassPtr>{std::make_shared<AlbumImport>()}; };
    services.exportModules = [] { return std::vector<QRXExportClassPtr>{std::make_shared<AlbumExport>()}; };
    edit = MenuItem::create(q("Edit"), q("Edit"));
    bar.append(edit);
    // The name serves as caption too. A test can therefore tell a caption set by the pass from one
    // nobody touched.
    for (const QString& name : kItems) edit->append(MenuItem::create(name, name));
    // Not one of kItems, so pass() does not report it; the submenu's own test looks at it
    // directly.
    switchTo = MenuItem::create(q("EditMenuBasculerVers"), q("Switch to Table"));
    edit->append(switchTo);
  }
  // Services and rights outlive the fixture, so they are put back to empty here; otherwise the
  // modules and rights of one test would decide the items of the next.
  void TearDown() override {
    QRXDatabaseModule::pageWindowServices() = {};
    QRXDatabaseModule::QRXCurrentUserRights = {};
    QRXDatabaseModule::QRXCurrentGroupRights.clear();
    ListFixture::TearDown();
  }

  // The albums by id, configured, drawn, the grid focused in the front window.
  CCQRXList& albums(const std::function<void(CCQRXList&)>& configure = {}) {
    return focused(q("album"), q("album.albumid,album.title"), q("album.albumid asc"), configure);
  }
  // Opens a list and gives its grid the focus, in an order that matters: the rows are drawn, the
  // window becomes active, MenuCommands is told it is in front, and only then is the focus set,
  // since a widget gets the keyboard focus only in an active window.
  CCQRXList& focused(const QString& table, const QString& fields, const QString& sort,
                     const std::function<void(CCQRXList&)>& configure = {}) {
    CCQRXList& l = makeList(table, fields, sort, [&](CCQRXList& c) {
      // Set before the caller's configure runs, so that a case can still turn it off, as "nothing
      // may be changed" does.
      c.mCanFind = true;
      if (configure) configure(c);
    });
    l.show();
    l.RedrawListbox(true, false);
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    MenuCommands::noteActivated(&window);
    l.inListbox()->setFocus();
    // Lets pending focus events arrive before hasFocus is read on the next line.
    QCoreApplication::processEvents();
    EXPECT_TRUE(l.hasFocus);
    return l;
  }
  // Returns the names of the enabled items in sorted order, not menu order; an expected list must
  // be sorted the same way before the two are compared.
  QStringList pass() {
    MenuCommands::runEnablingPass(&bar);
    QStringList enabled;
    for (const QString& name : kItems)
      if (bar.child(name)->isEnabled()) enabled << name;
    enabled.sort();
    return enabled;
  }
  // Captions in menu order, unsorted, so the submenu's test checks the order of the entries as
  // well.
  QStringList switchNames() {
    QStringList names;
    for (int i = 0; i < switchTo->count(); ++i) names << switchTo->item(i)->text();
    return names;
  }

  MenuBar bar;
  MenuItem::Ptr edit;
  MenuItem::Ptr switchTo;
};

TEST_P(ListMenuEnabling, TheItemsFollowFlagsCountsSelectionInclusionAndRights) {
  using Configure = std::function<void(CCQRXList&)>;
  // In the cases below these six are enabled as long as a record is shown; with none shown, only
  // EditLoadSet remains. The other five "OneSet" items appear in no expected list and so must stay
  // grey throughout.
  const QStringList sets = {q("EditLoadSet"),      q("EditSaveSet"),       q("EditUnionSet"),
                            q("EditIntersectSet"), q("EditDifferenceSet"), q("EditSaveOneSet")};
  const QStringList always = QStringList{q("EditInvertSelection"), q("FichierImprimer")} + sets;
  // Selects rows by record id. The ids are captured by value because the returned function runs
  // long after this call has ended.
  const auto select = [](std::vector<qint64> ids) {
    return [ids](CCQRXList& l) {
      for (const qint64 id : ids) l.mSelectedRowIDs->AddElement(id);
    };
  };
  // The enabled list is complete: pass() is compared with it as a whole, so an item left out of it
  // must be grey.
  struct Case {
    const char* name;
    Configure configure;  // before the list opens
    Configure after;      // once it is drawn
    QStringList enabled;
  };
  const QStringList common = QStringList{q("EditionChercher"), q("EditReplace"),      q("EditionTrier"),
                                         q("EditSelectAll"),   q("EditionAddRecord"), q("FichierImporter"),
                                         q("FichierExporter")} +
                             always;
  const Case cases[] = {
      {"the whole table, nothing selected", {}, {}, common},
      {"duplicates may be searched",
       [](CCQRXList& l) { l.mCanFindDuplicates = true; },
       {},
       common + QStringList{q("EditFindDuplicates")}},
      {"a selection on a restricted list",
       {},
       [&](CCQRXList& l) {
         // Two different things: SetSelection narrows the records shown to three, which enables
         // Show All, while mSelectedRowIDs marks one of those three rows, which enables Show
         // Selected, Modify and Delete.
         l.SetSelection(std::vector<qint64>{3, 5, 7});
         select({5})(l);
       },
       common + QStringList{q("EditionShowAllMenu"), q("EditionShowSelectedMenu"), q("EditionModifyRecord"),
                            q("EditionDeleteRecord")}},
      {"merge and duplicate allowed, one selected",
       [](CCQRXList& l) {
         // One selected record is enough for Merge here. Without a selection the number of records
         // shown decides, as the next two cases test with the whole table and with a single
         // record.
         l.mCanMerge = true;
         l.mCanDuplicate = true;
       },
       select({4}),
       common + QStringList{q("EditionShowSelectedMenu"), q("EditionModifyRecord"), q("EditionDeleteRecord"),
                            q("EditionMergeRecords"), q("EditionDuplicateRecords")}},
      {"merge without a selection: more than one record shown",
       [](CCQRXList& l) { l.mCanMerge = true; },
       {},
       common + QStringList{q("EditionMergeRecords")}},
      {"one record shown: no sort, no merge", [](CCQRXList& l) { l.mCanMerge = true; },
       [](CCQRXList& l) { l.SetSelection(std::vector<qint64>{8}); },
       QStringList{q("EditionChercher"), q("EditReplace"), q("EditSelectAll"), q("EditionAddRecord"),
                   q("FichierImporter"), q("FichierExporter"), q("EditionShowAllMenu")} +
           always},
      {"none shown",
       {},
       [](CCQRXList& l) { l.RestrictRows(q("1=0")); },
       QStringList{q("EditionChercher"), q("EditReplace"), q("EditionAddRecord"), q("FichierImporter"),
                   q("FichierExporter"), q("EditionShowAllMenu"), q("EditInvertSelection"), q("FichierImprimer"),
                   q("EditLoadSet")}},
      {"nothing may be changed",
       [](CCQRXList& l) {
         // mCanMerge stays on, yet Merge is expected grey once add, edit and delete are withdrawn.
         // Import stays enabled, as it does not follow these flags.
         l.mCanFind = false;
         l.mCanAddRecord = false;
         l.mCanEditRecord = false;
         l.mCanDeleteRecord = false;
         l.mCanMerge = true;
       },
       select({4}),
       QStringList{q("EditionTrier"), q("EditSelectAll"), q("FichierImporter"), q("FichierExporter"),
                   q("EditionShowSelectedMenu")} +
           always},
      {"an included list: no show all, show selected, merge or import",
       [](CCQRXList& l) {
         // The son field and the row tag are both in album and the father's key is in artist,
         // which makes this a 1-N included list. Album 61, selected below, is one of artist 1's.
         l.mFatherFieldName = q("artist.artistid");
         l.mSonFieldName = q("album.artistid");
         l.mSonRowtagTableAndField = q("album.albumid");
         l.mFatherValue = q("1");
         l.mCanMerge = true;
       },
       select({61}),
       QStringList{q("EditionChercher"), q("EditReplace"), q("EditionTrier"), q("EditSelectAll"), q("EditionAddRecord"),
                   q("EditionModifyRecord"), q("EditionDeleteRecord"), q("FichierExporter")} +
           always},
      {"an alias: the modules are asked about the bare table",
       [](CCQRXList& l) { l.mTableName = q("album al"); },
       {},
       common},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a list of its own, so flags and selection do not carry over. The pointer is
    // cleared so that the fixture never holds a deleted list.
    delete list;
    list = nullptr;
    CCQRXList& l = albums(c.configure);
    // An empty std::function throws when called, so a case given {} has to be skipped here;
    // focused() tests configure for the same reason.
    if (c.after) c.after(l);
    QStringList expected = c.enabled;
    expected.sort();
    EXPECT_EQ(pass(), expected);
  }
}

// A table nothing names a record of is read only: every command that
// writes is grey, whatever the list's flags and the user's rights, and
// refused where it runs; the same table with a column kept unique and
// filled offers them. On SQLite every name of the rowid is a column.
TEST_P(ListMenuEnabling, AReadOnlyTableOffersNothingThatWrites) {
  // Accepts every table, so a grey Import can come only from the table being read only and not
  // from a module that declines it.
  class AnyImport : public QRXImportClass {
  public:
    int runs = 0;
    bool CanImportToTable(const QString&) override { return true; }
    void RunImport(const QString&, const QString&) override { ++runs; }
  };
  const auto importer = std::make_shared<AnyImport>();
  // Replaces the factory of SetUp and hands out the same object at each call, so that a run is
  // counted in the importer the test holds.
  QRXDatabaseModule::pageWindowServices().importModules = [importer] {
    return std::vector<QRXImportClassPtr>{importer};
  };
  int replaceDialogs = 0;
  // Counts the attempts to open the Replace dialog and returns none, so no window appears even if
  // the list gets that far.
  CCQRXList::setReplaceDialogFactory(
      [&replaceDialogs](const QRXDatabasePtr&, const QString&, const std::shared_ptr<QRXSelection>&, CCQRXList&) {
        ++replaceDialogs;
        return std::unique_ptr<CCQRXListReplaceDialog>();
      });
  const auto shadows = q("rowid INTEGER, _rowid_ INTEGER, oid INTEGER, id INTEGER, label VARCHAR(20)");
  ASSERT_TRUE(scratch.exec(q("CREATE TABLE shelf (%1)").arg(shadows)));
  ASSERT_TRUE(scratch.exec(q("CREATE TABLE rack (%1, code VARCHAR(8) NOT NULL UNIQUE)").arg(shadows)));
  // Id 1 occurs twice, so id cannot tell the rows apart, and the rowid, _rowid_ and oid columns
  // are left null. In rack only code identifies a row.
  ASSERT_TRUE(scratch.exec(q("INSERT INTO shelf (id, label) VALUES (1, 'a'), (1, 'b'), (2, 'c')")));
  ASSERT_TRUE(scratch.exec(q("INSERT INTO rack (id, label, code) VALUES (1, 'a', 'r1'), (1, 'b', 'r2')")));
  // The tables were created through scratch, so db is refreshed before a list names them.
  db->Refresh(true);
  const QStringList writers = {q("EditReplace"),         q("EditionAddRecord"),    q("EditionModifyRecord"),
                               q("EditionDeleteRecord"), q("EditionMergeRecords"), q("EditionDuplicateRecords"),
                               q("FichierImporter")};
  for (const char* table : {"shelf", "rack"}) {
    SCOPED_TRACE(table);
    const bool writable = q(table) == q("rack");
    delete list;
    list = nullptr;
    CCQRXList& l = focused(q(table), q("%1.id,%1.label").arg(q(table)), q("%1.label asc").arg(q(table)),
                           [](CCQRXList& c) {
                             c.mCanMerge = true;
                             c.mCanDuplicate = true;
                           });
    // Modify, Delete and Duplicate need a selection. Without one they would be grey on both tables
    // and the comparison would say nothing about writing.
    l.mSelectedRowIDs->AddElement(l.inListbox()->RowTag(0).toLongLong());
    const QStringList enabled = pass();
    // Searching writes nothing, so this item must be enabled on both tables; it also shows that
    // the pass reached the list, which grey items alone would not.
    EXPECT_TRUE(enabled.contains(q("EditionChercher")));
    for (const QString& name : writers) EXPECT_EQ(enabled.contains(name), writable) << name.toStdString();
    if (writable) continue;
    // Dispatched without the menu (a shortcut, a script): refused all the same.
    EXPECT_TRUE(l._EditReplace_Action());
    l.DoFileImport();
    l.DoAddRecord();
    l.DeleteSelectedRecords();
    EXPECT_EQ(replaceDialogs, 0);
    EXPECT_EQ(importer->runs, 0);
    EXPECT_EQ(scratch.count(q("shelf")), 3);
  }
  // The factory refers to a local counter of this test and must not stay registered once the test
  // returns.
  CCQRXList::setReplaceDialogFactory({});
}

TEST_P(ListMenuEnabling, RightsGuardAddDeleteMergeAndDuplicate) {
  loginAnn(scratch, *db, {});
  // Ann may read albums but neither write nor delete them.
  QRXDatabaseModule::QRXCurrentGroupRights = {{q("album"), q("*"), true, true, true, false, false}};
  albums([](CCQRXList& l) {
    l.mCanMerge = true;
    l.mCanDuplicate = true;
  });
  // With a record selected, the items checked below depend on the rights alone and not on a
  // missing selection.
  list->mSelectedRowIDs->AddElement(4);
  QStringList enabled = pass();
  for (const char* name :
       {"EditionAddRecord", "EditionDeleteRecord", "EditionMergeRecords", "EditionDuplicateRecords", "EditReplace"})
    EXPECT_FALSE(enabled.contains(q(name))) << name;

  // The user's administrator flag opens what the commands' own guards
  // open to an administrator (delete, merge, duplicate, replace); add
  // still asks for the write right.
  QRXDatabaseModule::QRXCurrentUserRights.is_admin = true;
  enabled = pass();
  for (const char* name : {"EditionDeleteRecord", "EditionMergeRecords", "EditReplace"})
    EXPECT_TRUE(enabled.contains(q(name))) << name;
  // Duplicate stays grey beside Add: the administrator flag does not open it while the write right
  // is missing.
  for (const char* name : {"EditionAddRecord", "EditionDuplicateRecords"})
    EXPECT_FALSE(enabled.contains(q(name))) << name;
  // Only the write flag differs from the rights set at the start. The delete flag is still false,
  // so Add and Duplicate open through the write right.
  QRXDatabaseModule::QRXCurrentGroupRights = {{q("album"), q("*"), true, true, true, true, false}};
  enabled = pass();
  for (const char* name : {"EditionAddRecord", "EditionDuplicateRecords"})
    EXPECT_TRUE(enabled.contains(q(name))) << name;
}

TEST_P(ListMenuEnabling, CaptionsAndTheFocusGate) {
  CCQRXList& l = albums();
  const MenuItem::Ptr add = bar.child(q("EditionAddRecord"));
  const MenuItem::Ptr remove = bar.child(q("EditionDeleteRecord"));
  // Until now the captions are the items' names, so the texts expected below can come only from
  // this pass.
  pass();
  EXPECT_EQ(add->text(), QRXDatabaseModule::kEditAdd());
  EXPECT_EQ(remove->text(), QRXDatabaseModule::kEditDelete());  // the grid's own caption came first

  // The chord of Option, Command and Control, for an administrator only
  // (without users and groups everyone is).
  keys().held = platform::Option | platform::Command | platform::Control;
  pass();
  EXPECT_EQ(add->text(), QRXDatabaseModule::kEditAddMultiple());
  // Control is released and the single-record caption returns: each pass sets the caption afresh
  // from the keys held at that moment.
  keys().held = platform::Option | platform::Command;
  pass();
  EXPECT_EQ(add->text(), QRXDatabaseModule::kEditAdd());
  keys().held = 0;

  // Without the focus (another control of the window has it) and without a
  // search field only the delete caption changes; the current set is made
  // at the first pass through the gate.
  remove->setText(q("Delete Line"));
  // A child of the window but a local of the test: it is destroyed before the fixture's window and
  // takes itself off it, so it is not deleted twice.
  QLineEdit otherControl(&window);
  otherControl.show();
  otherControl.setFocus();
  QCoreApplication::processEvents();
  ASSERT_FALSE(l.hasFocus);
  // The passes above have already made a set. It is dropped so that the checks can tell whether a
  // call got through the gate.
  l.pCurrentSet.reset();
  add->setText(q("untouched"));
  // Called directly and not through pass(), to try the list's own gate while another control has
  // the focus.
  l.DoEnableMenuItems(bar);
  EXPECT_EQ(remove->text(), QRXDatabaseModule::kEditDelete());
  EXPECT_EQ(add->text(), q("untouched"));
  EXPECT_FALSE(l.pCurrentSet);
  // Never shown and never focused: being associated with the list is enough to open the gate.
  QLineEdit searchField;
  l.SetAssociatedSearchField(&searchField);
  l.DoEnableMenuItems(bar);
  EXPECT_EQ(add->text(), QRXDatabaseModule::kEditAdd());
  ASSERT_TRUE(l.pCurrentSet);
  EXPECT_EQ(l.pCurrentSet->Count(), 0);
  EXPECT_EQ(l.pCurrentSet->GetTable(), q("album"));
  // The field is a local that dies before the list does, so the list must let go of it first.
  l.SetAssociatedSearchField(nullptr);
}

TEST_P(ListMenuEnabling, TheSwitchToSubmenu) {
  // album's links lead to artist (and back from playlist_track); playlist
  // twice, an empty name, " artist" and album itself are named besides.
  qrxtest::defineLinksFromForeignKeys(*db);
  // Splits into "playlist", "album", "", " artist" and "playlist". Nothing is trimmed or merged,
  // so " artist" stands beside the linked "artist" as an entry of its own.
  const QString specific = q("playlist,album,, artist,playlist");
  albums([&specific](CCQRXList& l) { l.specificSwitchToTables = specific; });
  const QStringList linked = db->GetTable(q("album"))->GetLinkedTablesNames();
  ASSERT_TRUE(linked.contains(q("artist"))) << linked.join(q(",")).toStdString();
  QStringList expected = linked + specific.split(u',');
  expected.sort();
  // Removed after the two sources are joined, so the list's own table is gone whether a link or
  // the specific names brought it in.
  expected.removeAll(q("album"));
  pass();
  EXPECT_EQ(switchNames(), expected);
  // Sorting puts the empty name first and then the one with a leading blank, since a blank sorts
  // before letters.
  EXPECT_EQ(switchNames().mid(0, 2), (QStringList{q(""), q(" artist")}));
  EXPECT_EQ(switchNames().count(q("playlist")), 2);
  EXPECT_TRUE(switchTo->isEnabled());
  for (int i = 0; i < switchTo->count(); ++i) {
    auto* entry = dynamic_cast<QRXBasculerVersMenuItem*>(switchTo->item(i).get());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->sourceList(), list);
    EXPECT_TRUE(entry->isEnabled());
  }

  // Unchanged: the same items stay, and the menus are not restructured.
  const MenuItem* first = switchTo->item(0).get();
  // Equal captions would not reveal a rebuilt submenu, so the test compares the first item's
  // address and the structure revision instead.
  const quint64 structure = MenuItem::structureRevision();
  pass();
  EXPECT_EQ(switchTo->item(0).get(), first);
  EXPECT_EQ(MenuItem::structureRevision(), structure);

  // Another list of the same names rebuilds it for itself.
  CCQRXList* before = list;
  // The first list stays alive until the check is done, so the two lists cannot share an address
  // and sourceList() tells them apart. As the fixture no longer points to it, the test deletes it
  // by hand.
  list = nullptr;
  CCQRXList& other = albums([&specific](CCQRXList& l) { l.specificSwitchToTables = specific; });
  pass();
  EXPECT_EQ(dynamic_cast<QRXBasculerVersMenuItem*>(switchTo->item(0).get())->sourceList(), &other);
  delete before;

  // A list that may not switch, or of a table the model lacks, leaves the
  // submenu as it was.
  const QStringList kept = switchNames();
  other.mCanBasculeVers = false;
  // With this value a rebuilt submenu would lose entries such as the empty name, so unchanged
  // captions show that the flag was respected. It stays in force below, where the flag is back on
  // and only the unknown table stands in the way.
  other.specificSwitchToTables = q("playlist");
  pass();
  EXPECT_EQ(switchNames(), kept);
  other.mCanBasculeVers = true;
  other.mTableName = q("nosuchtable");
  pass();
  EXPECT_EQ(switchNames(), kept);
}

TEST_P(ListMenuEnabling, APassSendsNoQueryOfTheListAndOneAdministratorTest) {
  CCQRXList& l = albums();
  auto recording = scratch.otherClient<RecordingDatabase>();
  ASSERT_TRUE(recording);
  // Swapped in after the list is drawn, so the statements that opened it went to the other
  // connection and are not counted.
  l.mDatabase = recording;
  keys().held = platform::Option | platform::Command | platform::Control;
  // The focus in the list's quick-search field, whose enabler calls the
  // list's enabling too: the list's own runs once all the same.
  auto* searchField = new QLineEdit(&window);
  searchField->show();
  l.SetAssociatedSearchField(searchField);
  MenuCommands::addEnabler(searchField, [&l](MenuBar& b) { l.DoEnableMenuItems(b); });
  searchField->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(searchField->hasFocus());
  l.mSelectedRowIDs->AddElement(3);
  recording->statements.clear();
  // Two passes, with exactly one more administrator test after each: the answer is shared within a
  // pass but asked again in the next. Modify being enabled shows that the list's enabling really
  // ran, although it sent nothing.
  for (int i = 1; i <= 2; ++i) {
    EXPECT_TRUE(pass().contains(q("EditionModifyRecord")));
    EXPECT_TRUE(recording->statements.isEmpty()) << recording->statements.join(q(" | ")).toStdString();
    EXPECT_EQ(recording->administratorTests, i);
  }
  EXPECT_EQ(bar.child(q("EditionAddRecord"))->text(), QRXDatabaseModule::kEditAddMultiple());
  keys().held = 0;
  // The list lets go of the field before it is deleted, or it would keep a dangling pointer.
  l.SetAssociatedSearchField(nullptr);
  delete searchField;
}

// Runs each test above once per engine, with engineName supplying the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, ListMenuEnabling, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
