// What a user may not read, no list shows and no export hands out: the
// demonstration's Albums list (its columns, join and search template) on a
// music store in SQLite and PostgreSQL, read by a user of group Readers who
// has no right on the artist table, by one whose group may read it, by an
// administrator whose group has no artist right either, and before the
// database has users at all. Every path by which the list shows or hands
// out a value, and every search and sort it offers, either lets the artist
// names through or does not.
#include "db/structure/CountingDatabase.h"
#include "demo/DesignedListWindows.h"
#include "export/QRXExportRecords.h"
#include "export/QRXExportTabuledText.h"
#include "export/QRXExportTabuledTextColonnesListe.h"
#include "fixtures/MusicStore.h"
#include "grid/CommonListBox.h"
#include "list/CCQRXList.h"
#include "list/CCQRXSearchField.h"
#include "list/ListTestSupport.h"
#include "print/ReportPage.h"
#include "print/WindowParamAutomaticReport.h"
#include "records/test_records_fixture.h"
#include "search/QRXFindWindow.h"
#include "search/QRXSortWindow.h"
#include "support/AdministrationFixture.h"
#include "support/Doubles.h"
#include "support/ForeignKeyLinks.h"
#include "users/LoginCheck.h"
#include "windows/ListConfiguration.h"
#include "windows/QRXReplaceWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

using listtest::q;
using recordstest::Engine;

// The list's owner, which names the fields Find Duplicates compares.
class ReadingOwner : public listtest::RecordingListOwner {
public:
  // Holds no value until the Find Duplicates test sets it to Email; the override below hands it to
  // whichever list asks, without looking at which one that is.
  std::optional<QStringList> duplicatesFields;
  std::optional<QStringList> FieldsForFindDuplicates(CCQRXList&) override { return duplicatesFields; }
};

// Runs each test once per engine. The lists read through db, the client registered with the
// module, while the test's own queries and updates go through scratch, so they stay apart from the
// statements db counts.
class ReadingRights : public testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), QString(), &error)) << error.toStdString();
    db = scratch.otherClient<CountingDatabase>();
    ASSERT_TRUE(db);
    ASSERT_TRUE(fixtures::createMusicStore(*db->mDatabase, fixtures::MusicStoreScale(), &error)) << error.toStdString();
    // The schema model is loaded before the links are declared, because loading it again drops
    // them; without the links the Albums list could not follow an album to its artist.
    db->Refresh(true);
    qrxtest::defineLinksFromForeignKeys(*db);
    QRXDatabaseModule::QRXAppendDatabase(db);
    holder.resize(900, 600);
    holder.show();
    // Two artists and the title of an album of each, none of them a part of
    // any title, so that a title never passes for a name.
    const RecordSetPtr rows = scratch.query(
        q("select album.Title, artist.Name from album join artist on artist.ArtistId=album.ArtistId "
          "order by album.AlbumId"));
    ASSERT_TRUE(rows);
    // Walks the albums by AlbumId and keeps the first two distinct artists, each with the title
    // that brought it in. If albums 1 and 2 share an artist, album 2 adds only its title and the
    // second artist comes from a later row. The titles of every album are gathered for the check
    // after the loop.
    QStringList titles;
    for (; !rows->IsEOF(); rows->MoveNext()) {
      titles << rows->IdxField(1).StringValue();
      if (artists.size() < 2 && !artists.contains(rows->IdxField(2).StringValue())) {
        artists << rows->IdxField(2).StringValue();
        titlesOfArtists << rows->IdxField(1).StringValue();
      }
    }
    ASSERT_EQ(artists.size(), 2);
    for (const QString& artist : artists) ASSERT_FALSE(titles.join(u'\n').contains(artist)) << artist.toStdString();
  }
  // Also runs when SetUp skipped or failed, with list still null, where delete does nothing.
  // Replace and report windows still alive were built on the list, so they go before it, and the
  // list goes before the module is reset.
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QRXReplaceWindow*>(widget) || qobject_cast<WindowParamAutomaticReport*>(widget)) delete widget;
    delete list;
    list = nullptr;
    recordstest::resetModule();
  }

  // Readers may read albums only, and customers but not their addresses;
  // Editors albums, artists and customers; Ann, an administrator, is a
  // reader.
  void installUsers() {
    qrxtest::Administration content;
    content.groups = {{q("Readers")}, {q("Editors")}};
    qrxtest::FixtureUser rita;
    rita.name = q("rita");
    rita.groups = {q("Readers")};
    qrxtest::FixtureUser wes;
    wes.name = q("wes");
    wes.groups = {q("Editors")};
    qrxtest::FixtureUser ann;
    ann.name = q("ann");
    ann.admin = true;
    ann.groups = {q("Readers")};
    content.users = {rita, wes, ann};
    // A right that names a field narrows the table's right: Readers keep the customer list but
    // lose Email. The artist table is withheld the other way, by giving Readers no entry for it at
    // all.
    qrxtest::FixtureRight noAddress{q("Readers"), q("customer"), q("Email")};
    noAddress.read = false;
    content.rights = {{q("Readers"), q("album")},    {q("Editors"), q("album")},    {q("Editors"), q("artist")},
                      {q("Readers"), q("customer")}, {q("Editors"), q("customer")}, noAddress};
    QString error;
    ASSERT_TRUE(qrxtest::installAdministration(*db, content, &error)) << error.toStdString();
    // The installation loads the schema model again, without the links the
    // application declares.
    qrxtest::defineLinksFromForeignKeys(*db);
  }

  // A designed list window's list, opened as its window opens it, and drawn.
  CCQRXList& openList(const char* windowClass) {
    // Each call destroys the list of the call before, so a reference kept from an earlier call
    // dangles. In return every path starts on a list without the search, sort or selection of the
    // previous one, opened under the rights of whoever is logged in now.
    delete list;
    list = new CCQRXList(&holder);
    // The owner and the design are set before Event_Open, so that the list opens with its columns,
    // join and search template in place.
    list->setListOwner(&owner);
    list->resize(860, 560);
    qrxwindows::applyListConfiguration(*list, musicstore::listWindowDesign(q(windowClass)).list);
    list->Event_Open();
    list->show();
    list->RedrawListbox(true, false);
    return *list;
  }
  CCQRXList& albums() { return openList("WindowListeAlbums"); }

  // How many of the two artists' names the text holds.
  int namesIn(const QString& text) const {
    // Gives 0, 1 or 2. The tests expect exactly 0 or 2, so a path that lets one name through, or
    // loses one, fails for every reader.
    return int(text.contains(artists[0], Qt::CaseInsensitive)) + int(text.contains(artists[1], Qt::CaseInsensitive));
  }
  // Joins the cells' tags as well as their texts, so a name blanked on screen but still carried as
  // the cell's value is counted. Columns count from 0: in the Albums list 1 is the title and 2 the
  // artist's name.
  QString column(qint64 c) const {
    QStringList texts;
    const CommonListBox& grid = *list->inListbox();
    for (qint64 r = 0; r < grid.RowCount(); ++r) texts << grid.Cell(r, c) << grid.CellTag(r, c).toString();
    return texts.join(u'\n');
  }
  // How many of the two artists a search by their name finds albums of.
  int foundBy(const std::function<void(const QString& artist)>& search) {
    // Success is read from the title column, not from the artist's name, because a reader without
    // the right sees no name even in a row that was found. After searching artists[i] the list
    // must hold titlesOfArtists[i]; a search that finds neither album gives 0.
    int found = 0;
    for (qsizetype i = 0; i < artists.size(); ++i) {
      search(artists[i]);
      found += column(1).contains(titlesOfArtists[i]) ? 1 : 0;
    }
    return found;
  }
  static QString exported(const std::function<bool(QIODevice&)>& write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(write(buffer));
    return QString::fromUtf8(buffer.data());
  }
  // Constructor() is a separate call that has to follow make_shared. The module keeps a bare
  // pointer to the list, so it must be gone before the next openList; each path drops it on
  // return.
  template <class Module>
  static std::shared_ptr<Module> module(CCQRXList& from) {
    auto made = std::make_shared<Module>();
    made->Constructor();
    made->mCCQRXList = &from;
    return made;
  }
  // Descends into submenus, since a field of a joined table may sit below an entry of its own.
  static bool namesField(const std::vector<platform::MenuItem>& items) {
    for (const platform::MenuItem& item : items)
      if (item.name.compare(q("artist.Name"), Qt::CaseInsensitive) == 0 || namesField(item.children)) return true;
    return false;
  }

  // A way by which names can come out, with the label its failures are traced under. The function
  // returns how many of the two artists got through; paths that can only answer yes or no return 2
  // or 0, so one expectation serves them all.
  struct Path {
    const char* name;
    std::function<int(ReadingRights&)> artistsThrough;
  };
  static std::vector<Path> paths();

  recordstest::ScratchDatabase scratch;
  std::shared_ptr<CountingDatabase> db;
  // Declared before holder and so destroyed after it: a list that is still a child of holder never
  // outlives its owner.
  ReadingOwner owner;
  QWidget holder;
  CCQRXList* list = nullptr;
  QStringList artists;
  QStringList titlesOfArtists;
  QTemporaryDir folder;
};

std::vector<ReadingRights::Path> ReadingRights::paths() {
  return {
      {"list cells and their values",
       [](ReadingRights& t) {
         t.albums();
         // Checked for every reader, also the one without the right: the column and its heading
         // stay, only the values go.
         EXPECT_EQ(t.list->inListbox()->Heading(2), q("Artist Name"));
         return t.namesIn(t.column(2));
       }},
      {"the grid's copy",
       [](ReadingRights& t) {
         CommonListBox& grid = *t.albums().inListbox();
         // Two selected rows suffice because the count needs one album of each artist; it reaches
         // 2 only if rows 0 and 1 belong to the two of them.
         grid.setSelected(0, true);
         grid.setSelected(1, true);
         grid.StandardCopyListbox();
         return t.namesIn(QGuiApplication::clipboard()->text());
       }},
      {"Copy the list",
       [](ReadingRights& t) {
         CCQRXList& l = t.albums();
         l.inListbox_DoCopyTheList(*l.inListbox());
         const QString text = QGuiApplication::clipboard()->text();
         // Proves that the copy took place. Without it an empty clipboard would count 0 names and
         // pass for a name withheld.
         EXPECT_TRUE(text.startsWith(q("ID\tTitle\tArtist Name\t\r")));
         return t.namesIn(text);
       }},
      {"export of the list's columns",
       [](ReadingRights& t) {
         CCQRXList& l = t.albums();
         const auto m = module<QRXExportTabuledTextColonnesListe>(l);
         return t.namesIn(exported([&](QIODevice& out) {
           return m->ExportOneTableInText(out, l.mTableName, l.mColumnFields, QString(), q("\t"));
         }));
       }},
      {"text export",
       [](ReadingRights& t) {
         CCQRXList& l = t.albums();
         const auto m = module<QRXExportTabuledText>(l);
         return t.namesIn(exported([&](QIODevice& out) {
           // Asks for the artist's name by field, whatever columns the list shows, so the rule
           // must hold for fields the caller names as well as for the list's own.
           return m->ExportOneTableInText(out, l.mTableName, q("Title,artist.Name"), q("\t"));
         }));
       }},
      {"record file",
       [](ReadingRights& t) {
         CCQRXList& l = t.albums();
         const auto m = module<QRXExportRecords>(l);
         return t.namesIn(exported(
             [&](QIODevice& out) { return m->ExportOneTableInText(out, l.mTableName, q("Title,artist.Name")); }));
       }},
      {"automatic report",
       [](ReadingRights& t) {
         CCQRXList& l = t.albums();
         WindowParamAutomaticReport report(1, l.mTableName, &l);
         report.AppendColumn(q("Title"));
         report.AppendColumn(q("[artist]Name"));
         // Records the texts the report draws, so the names can be counted without a printer.
         qrxprint::RecordingReportPage page(600, 800);
         report.DoPrint(page);
         QString text;
         for (const auto& mark : page.marks) text += mark.text + u'\n';
         return t.namesIn(text);
       }},
      {"the list printed",
       [](ReadingRights& t) {
         CommonListBox& grid = *t.albums().inListbox();
         const QString path = t.folder.filePath(q("albums.pdf"));
         {
           // The block ends the painter first and then the writer, in reverse order of
           // declaration; the PDF is complete on disk only after that, and it is loaded right
           // below.
           QPdfWriter pdf(path);
           QPainter painter(&pdf);
           grid.PrintListbox(&painter, false, true);
         }
         QPdfDocument document;
         EXPECT_EQ(document.load(path), QPdfDocument::Error::None);
         QString text;
         for (int p = 0; p < document.pageCount(); ++p) text += document.getAllText(p).text();
         // Shows that text can be read back from the PDF, so a count of 0 means the names are
         // missing and not that the page was blank or unreadable.
         EXPECT_TRUE(text.contains(q("Artist Name")));
         return t.namesIn(text);
       }},
      {"Replace's field and value lists",
       [](ReadingRights& t) {
         // Uses the Artists list, where the withheld field belongs to the list's own table and not
         // to a joined one.
         CCQRXList& l = t.openList("WindowListeArtists");
         QRXReplaceWindow replace(t.db, l.modelTableName(), l.GetActualSelection(), l);
         QString text;
         for (qint64 r = 0; r < replace.ListFields()->RowCount(); ++r) text += replace.ListFields()->Cell(r, 0) + u'\n';
         const bool offered = text.contains(q("Name\n"), Qt::CaseInsensitive);
         // Takes the column's name from the schema model, because PostgreSQL's catalogue spells it
         // in lower case.
         replace.PopulateListValues(t.db->GetField(q("artist"), q("Name"))->ColumnName);
         for (qint64 r = 0; r < replace.ListValues()->RowCount(); ++r) text += replace.ListValues()->Cell(r, 0) + u'\n';
         // The two lists must agree: the field is offered exactly when both artists' names appear
         // among the values.
         EXPECT_EQ(offered, t.namesIn(text) == 2);
         return t.namesIn(text);
       }},
      {"the quick search's columns",
       [](ReadingRights& t) {
         CCQRXList& l = t.albums();
         CCQRXSearchField field(&t.holder);
         // Title is searched too, but no title contains either artist's name, so an album can be
         // found only through Artist.Name.
         field.searchColumns = q("Album.Title,Artist.Name");
         field.mAssociatedCCQRXList = &l;
         l.SetAssociatedSearchField(&field);
         const int found = t.foundBy([&field](const QString& artist) { field.SetText(artist); });
         // The field is a local and the list lives on, so the list must let go of it before the
         // return destroys it.
         l.SetAssociatedSearchField(nullptr);
         return found;
       }},
      {"Find's search text in the list's template",
       [](ReadingRights& t) {
         CCQRXList& l = t.albums();
         return t.foundBy([&l](const QString& artist) { l.FindRows(artist); });
       }},
      {"the find dialog's condition",
       [](ReadingRights& t) {
         CCQRXList& l = t.albums();
         return t.foundBy([&l](const QString& artist) {
           // Put straight on the list, past any menu that might not offer the field, so hiding the
           // field in the dialog is not enough to pass. Quotes are doubled for the SQL literal,
           // O'Neil becoming 'O''Neil'; the copy is needed because replace changes the string in
           // place.
           l.mWhereClause = q("upper(artist.Name) = upper('") + QString(artist).replace(u'\'', q("''")) + q("')");
           l.mWhereClauseIsComposed = true;
           l.RedrawListbox(true, false);
         });
       }},
      {"the heading's sort",
       [](ReadingRights& t) {
         CCQRXList& l = t.albums();
         l.inListbox_HeaderPressed(*l.inListbox(), 2);
         // Looks at the clause the list would sort by, since the order of the rows alone could
         // betray the names.
         return l.SQLBuildSortClause(false).contains(q("artist.name"), Qt::CaseInsensitive) ? 2 : 0;
       }},
      {"the sort dialog's fields",
       [](ReadingRights& t) {
         CCQRXList& l = t.albums();
         QRXSortWindow sort;
         sort.attach(l);
         return namesField(sort.fieldMenu()) ? 2 : 0;
       }},
      {"the find dialog's fields",
       [](ReadingRights& t) {
         CCQRXList& l = t.albums();
         QRXFindWindow find(l.modelTableName(), false);
         find.attach(l);
         find.QDialog::show();
         find.PlusBtn()->click();
         qrxtest::ScriptedPopupMenus& menus = *qrxtest::doubles().popupMenus;
         menus.shown.clear();
         menus.choices = {QString()};
         qrxtest::doubles().clock->advanceMs(2000);
         CommonListBox& rows = *find.ListboxAdvancedSearch();
         // The click goes to the first row's second cell, in viewport coordinates, which is why
         // the window is shown and a row added beforehand.
         QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier,
                           rows.visualRect(rows.model()->index(0, 1)).center());
         EXPECT_EQ(menus.shown.size(), 1u);
         // The expectation above does not stop the path, so front() is guarded against an empty
         // list of menus.
         return !menus.shown.empty() && namesField(menus.shown.front()) ? 2 : 0;
       }},
  };
}

TEST_P(ReadingRights, EachPathHandsOutTheArtistNamesOnlyToWhoMayReadThem) {
  // Without users nothing changes.
  for (const Path& path : paths()) {
    SCOPED_TRACE(std::string("without users: ") + path.name);
    EXPECT_EQ(path.artistsThrough(*this), 2);
  }
  // Nothing takes the users away again within a test, so the paths without users have to run
  // first.
  installUsers();
  const struct {
    const char* user;
    bool mayRead;
  } readers[] = {{"rita", false}, {"wes", true}, {"ann", true}};
  for (const auto& reader : readers) {
    // The login holds until the next one, and each path opens its list after it. Expected are 0
    // for rita, 2 for wes, and 2 for ann, whose group Readers has no artist right but who is an
    // administrator.
    ASSERT_TRUE(qrxusers::CheckUserPassword(q(reader.user), q("secret")));
    for (const Path& path : paths()) {
      SCOPED_TRACE(std::string(reader.user) + ": " + path.name);
      EXPECT_EQ(path.artistsThrough(*this), reader.mayRead ? 2 : 0);
    }
  }
}

// The rule is decided for the columns, not asked per cell: a page costs
// the same statements whoever reads it, and the one that reads the rows
// selects NULL where the names were.
TEST_P(ReadingRights, APageCostsTheSameStatementsWithOrWithoutTheRight) {
  installUsers();
  QStringList pages[2];
  const char* users[] = {"rita", "wes"};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(qrxusers::CheckUserPassword(q(users[i]), q("secret")));
    CCQRXList& l = albums();
    // Forgets the statements that opened the list, so that only those of the scroll to row 3 are
    // compared.
    db->statements.clear();
    l.inVScrollBar()->setValue(3);
    pages[i] = db->statements;
    EXPECT_TRUE(recordstest::alerts().isEmpty()) << recordstest::alerts().join(u'\n').toStdString();
  }
  ASSERT_EQ(pages[0].size(), pages[1].size()) << pages[0].join(u'\n').toStdString();
  ASSERT_EQ(pages[0].size(), 1) << pages[0].join(u'\n').toStdString();
  // Page 0 is rita's, page 1 wes's. Putting NULL in place of the name in his statement must give
  // hers to the letter, so join, conditions and order are the same for both.
  EXPECT_EQ(pages[0].front(), QString(pages[1].front()).replace(q(",Artist.Name from"), q(",NULL from")));
  // Without this the comparison above would also pass if neither statement held the text to be
  // replaced.
  EXPECT_NE(pages[0].front(), pages[1].front());
}

// Find Duplicates compares the fields its window names, and the records it
// keeps tell which customers share an address: on a field the user may not
// read it is refused with one alert and the list stays as it was; with the
// right (or without users at all) the customers who share one are found.
TEST_P(ReadingRights, FindDuplicatesOnAFieldTheUserMayNotReadIsRefused) {
  const RecordSetPtr two = scratch.query(q("select CustomerId, Email from customer order by CustomerId"));
  ASSERT_TRUE(two);
  const qint64 first = two->IdxField(1).IntegerValue();
  const QString address = two->IdxField(2).StringValue();
  two->MoveNext();
  const qint64 second = two->IdxField(1).IntegerValue();
  // Gives the second customer the first one's address, so at least one pair of duplicates is
  // certain to exist whatever the sample holds.
  ASSERT_TRUE(scratch.exec(q("UPDATE customer SET Email = '%1' WHERE CustomerId = %2").arg(address).arg(second)));
  owner.duplicatesFields = QStringList({q("Email")});
  // Opens a new Customers list, notes its count before the search and runs one of the two
  // searches. The ids come back sorted because binary_search needs them so.
  const auto search = [this](bool probable) {
    CCQRXList& l = openList("WindowListeCustomers");
    const qint64 all = l.mActualRecordCount;
    probable ? l.FindDuplicateRecords() : l.FindDuplicateRecords0();
    std::vector<qint64> ids = l.GetActualListOfRowID();
    std::sort(ids.begin(), ids.end());
    return std::make_pair(all, ids);
  };
  const auto expectFound = [&](const char* who) {
    for (const bool probable : {true, false}) {
      SCOPED_TRACE(std::string(who) + (probable ? ", probable" : ", equal"));
      const auto [all, ids] = search(probable);
      // Fewer records than before shows that the search narrowed the list; the next two lines show
      // that it kept both customers of the pair.
      EXPECT_LT(qint64(ids.size()), all);
      EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), first));
      EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), second));
    }
    EXPECT_TRUE(recordstest::alerts().isEmpty()) << recordstest::alerts().join(u'\n').toStdString();
  };
  expectFound("without users");
  installUsers();
  ASSERT_TRUE(qrxusers::CheckUserPassword(q("wes"), q("secret")));
  expectFound("wes");
  ASSERT_TRUE(qrxusers::CheckUserPassword(q("rita"), q("secret")));
  for (const bool probable : {true, false}) {
    SCOPED_TRACE(probable ? "rita, probable" : "rita, equal");
    // Cleared before each search, so the single alert expected below belongs to this search and
    // not to the one before.
    qrxtest::doubles().dialogs->messages.clear();
    const auto [all, ids] = search(probable);
    // Refused means untouched: the list still holds the ids of all its records, not an empty or
    // narrowed selection, and its count agrees.
    EXPECT_EQ(qint64(ids.size()), all);
    EXPECT_EQ(list->mActualRecordCount, all);
    // PostgreSQL's catalogue names the column in lower case.
    ASSERT_EQ(recordstest::alerts().size(), 1);
    EXPECT_EQ(
        recordstest::alerts().front().compare(q("You may not read this field.\ncustomer.Email"), Qt::CaseInsensitive),
        0)
        << recordstest::alerts().front().toStdString();
  }
}

// The engine's name ends each test's name, so a failure tells which engine it came from.
INSTANTIATE_TEST_SUITE_P(Engines, ReadingRights, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
