// The demonstration's tables: the menu bar's items, the factory's maps, the
// binding convention of the designed pages, the three list handlers and the
// palette's restacking.
#include "DemoTestSupport.h"

#include "db/engine/RecordSet.h"
#include "db/engine/SQLiteDatabase.h"
#include "demo/DesignedListWindows.h"
#include "demo/DesignedPageWindows.h"
#include "demo/WindowFilePalette.h"
#include "list/CCQRXList.h"
#include "records/QRXDatabaseModule.h"
#include "windows/DesignLayout.h"
#include "windows/QRXBevelTableBtn.h"
#include "windows/QRXPageWindow.h"
#include "windows/QRXToolbarNavigation.h"

#include <QFontMetrics>
#include <QHash>
#include <QKeySequence>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

using demotest::DemoTest;
using demotest::q;

// ------------------------------------------------------------ menu bar

QStringList childNames(const MenuItem& menu) {
  // Only direct children are listed, in menu order. A submenu counts as one name and its own items
  // are not descended into.
  QStringList names;
  for (int i = 0; i < menu.count(); ++i) names << menu.item(i)->name();
  return names;
}

// The bar and the File menu are compared as whole ordered lists, so an added, missing or moved
// item fails. The Edit menu and its Sets submenu are checked by count alone, which a mere reorder
// does not change.
TEST(MenuBar1Test, BuildsFileThenEditInTheDesignedOrder) {
  auto bar = MenuBar1::build();
  EXPECT_EQ(childNames(*bar), (QStringList{q("FileMenu"), q("EditMenu")}));
  EXPECT_EQ(childNames(*bar->child(q("FileMenu"))),
            (QStringList{q("FichierOpen"), q("FichierClose"), q("UntitledSeparator2"), q("FichierImporter"),
                         q("FichierExporter"), q("UntitledSeparator6"), q("FichierMiseEnPage"), q("FichierImprimer"),
                         q("UntitledSeparator"), q("FileQuit"), q("AppleVersion"), q("FichierShowWindowVersions"),
                         q("UntitledSeparator4"), q("ShowBrenlowStructure"), q("UntitledSeparator7"),
                         q("ApplePreferences")}));
  // The lookup starts at the bar, yet the item's parent is EditMenu, so child() finds items below
  // the first level too.
  const auto sets = bar->child(q("EditionSets"));
  ASSERT_TRUE(sets);
  EXPECT_EQ(sets->parent()->name(), q("EditMenu"));
  EXPECT_EQ(sets->count(), 12);
  // The Sets submenu is one of these 25; its own 12 items are not added in.
  EXPECT_EQ(bar->child(q("EditMenu"))->count(), 25);
}

// Each row is looked up by name in a freshly built bar, then checked for exact class, caption and
// shortcut, and for being visible and enabled automatically.
TEST(MenuBar1Test, ItemsCarryTheirClassCaptionAndShortcut) {
  struct Case {
    const char* name;
    const char* itemClass;
    const char* caption;
    QKeySequence keys;  // empty: no shortcut
  };
  const Case cases[] = {
      {"FichierOpen", "MenuItem", "Open…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
      {"EditLoadOneSet", "MenuItem", "Load", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"EditSaveOneSet", "MenuItem", "Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {"EditSaveSet", "MenuItem", "Save Set As…", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)},
      {"EditionShowAllMenu", "MenuItem", "Show All", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
      {"EditionShowSelectedMenu", "MenuItem", "Show Selected", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
      {"EditInvertSelection", "MenuItem", "Invert Selection", QKeySequence(Qt::CTRL | Qt::Key_Slash)},
      {"EditionDeleteRecord", "MenuItem", "Delete Record…", QKeySequence(Qt::CTRL | Qt::Key_Backspace)},
      {"EditionMergeRecords", "MenuItem", "Merge Records…", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)},
      {"ApplePreferences", "PrefsMenuItem", "Preferences…", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
      {"FileQuit", "QuitMenuItem", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"AppleVersion", "AppleMenuItem", "Version", QKeySequence()},
      {"ShowBrenlowStructure", "ApplicationMenuItem", "Brenlow Structure", QKeySequence()},
      {"UntitledSeparator4", "AppleMenuItem", "-", QKeySequence()},
      {"UntitledSeparator7", "ApplicationMenuItem", "-", QKeySequence()},
      {"FichierMiseEnPage", "MenuItem", "Page Setup…", QKeySequence()},
      {"EditFindDuplicates", "MenuItem", "Find Duplicates…", QKeySequence()},
      {"EditClear", "MenuItem", "Clear", QKeySequence()},
      {"EditDifferenceSet", "MenuItem", "Difference with Set…", QKeySequence()},
      {"EditionSets", "MenuItem", "Sets", QKeySequence()},
  };
  auto bar = MenuBar1::build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MenuItem::Ptr item = bar->child(q(c.name));
    ASSERT_TRUE(item);
    // typeid gives the dynamic class only for an expression naming the object itself; applied to
    // the shared pointer it would give the pointer's type.
    const MenuItem& it = *item;
    // The match is on the exact class, because a dynamic_cast to a base class would also accept
    // its subclasses. A class not listed here ends up as MenuItem, so a new kind of item needs its
    // own branch before it can appear in the table.
    const QString kind = typeid(it) == typeid(AppleMenuItem)         ? q("AppleMenuItem")
                         : typeid(it) == typeid(ApplicationMenuItem) ? q("ApplicationMenuItem")
                         : typeid(it) == typeid(PrefsMenuItem)       ? q("PrefsMenuItem")
                         : typeid(it) == typeid(QuitMenuItem)        ? q("QuitMenuItem")
                                                                     : q("MenuItem");
    EXPECT_EQ(kind, q(c.itemClass));
    EXPECT_EQ(item->text(), q(c.caption));
    // For the rows with an empty sequence this also proves that the item has no shortcut at all.
    EXPECT_EQ(item->keySequence(), c.keys);
    EXPECT_TRUE(item->autoEnable());
    EXPECT_TRUE(item->isVisible());
  }
}

// A typed lookup has three outcomes: the item, a null pointer for an unknown name, and an
// exception when the name exists but its class is not the one asked for.
TEST(MenuBar1Test, TypedLookupsFollowTheApplicationsBarAndKeepTheClassThroughCopies) {
  auto bar = MenuBar1::build();
  // The static lookups below take no bar as argument; they search the one registered here, so this
  // has to come first.
  MenuBar::setApplication(bar);
  EXPECT_TRUE(MenuBar1::AppleVersion());
  EXPECT_TRUE(MenuBar1::ApplePreferences());
  EXPECT_EQ(MenuBar1::Item(q("NoSuchItem")), nullptr);
  // AppleVersion exists but is an AppleMenuItem, so asking for it as a QuitMenuItem throws instead
  // of answering null.
  EXPECT_THROW(MenuBar1::Item<QuitMenuItem>(q("AppleVersion")), IllegalCastException);
  // A window's copy of the bar keeps the item kinds.
  const MenuItem::Ptr copy = bar->clone();
  EXPECT_TRUE(std::dynamic_pointer_cast<PrefsMenuItem>(copy->child(q("ApplePreferences"))));
  EXPECT_EQ(copy->child(q("ApplePreferences"))->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
  // The registered bar outlives this test unless it is taken back, and later tests would then look
  // items up in it. With no bar registered the lookup answers null and does not throw.
  MenuBar::setApplication(nullptr);
  EXPECT_EQ(MenuBar1::AppleVersion(), nullptr);
}

// ----------------------------------------------------------- factory maps

TEST_F(DemoTest, TheHooksAnswerTheirTablesWindowsWhateverTheCase) {
  // The application has to be started first: the hooks are called on it, and database 1 is fetched
  // right after.
  startApp();
  struct Case {
    const char* table;  // as the factory hands it: lower case
    const char* listClass;
    const char* pageClass;
  };
  // An empty class name stands for a null answer. The mediatype, genre and playlisttrack tables
  // have a list window but no page; invoiceline and __users have neither.
  const Case cases[] = {
      {"artist", "WindowListeArtists", "WindowPageArtist"},
      {"album", "WindowListeAlbums", "WindowPageAlbum"},
      {"track", "WindowListeTracks", "WindowPageTrack"},
      {"customer", "WindowListeCustomers", "WindowPageCustomer"},
      {"employee", "WindowListeEmployees", "WindowPageEmployee"},
      {"invoice", "WindowListeInvoices", "WindowPageInvoice"},
      {"playlist", "WindowListePlaylists", "WindowPagePlaylist"},
      {"mediatype", "WindowListeMedias", ""},
      {"genre", "WindowListeGenres", ""},
      {"playlisttrack", "WindowListePlaylistTracks", ""},
      {"invoiceline", "", ""},
      {"__users", "", ""},
  };
  const QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    QWidget* list = app->Hook_DefineWindowListForTableName(db, q(c.table), 1);
    // A null window is turned into a null QString, which compares equal to the empty name in the
    // table, so both kinds of row pass through the same check.
    EXPECT_EQ(list ? list->objectName() : QString(), q(c.listClass));
    QRXPageWindowInterface* page = app->Hook_DefineWindowPageForTableName(db, q(c.table), 2, QString());
    // The hook answers an interface, so the widget behind it is reached by a cast. A null page
    // stays null through dynamic_cast and is then expected to match an empty class name.
    auto* pageWidget = dynamic_cast<QWidget*>(page);
    EXPECT_EQ(pageWidget ? pageWidget->objectName() : QString(), q(c.pageClass));
    if (page) {
      EXPECT_EQ(page->pageRowID(), 2);  // the row id handed to the hook
      // The hook only builds the page; showing it is left to the caller.
      EXPECT_FALSE(pageWidget->isVisible());
    }
    // Closing after each row keeps one table's windows from being open while the next table is
    // tried.
    DemoTest::closeAllWindows();
  }
}

// ------------------------------------------------------- binding convention

TEST(BindingConventionTest, ANameBindsTheTableAndFieldItSpells) {
  struct Case {
    const char* name;
    const char* table;
    const char* field;
  };
  // The name must be the prefix QRXTF, a table, an underscore and a field. Digits at the end of
  // the field are dropped, so QRXTFEmployee_FirstName12 gives Employee and FirstName. A missing
  // table, field or underscore, another prefix, or a digit inside the table part gives two empty
  // strings.
  const Case cases[] = {
      {"QRXTFArtist_Name", "Artist", "Name"},
      {"QRXTFEmployee_LastName1", "Employee", "LastName"},
      {"QRXTFEmployee_FirstName12", "Employee", "FirstName"},
      {"QRXTFInvoice_BillingPostalCode", "Invoice", "BillingPostalCode"},
      {"QRXTF_Name", "", ""},
      {"QRXTFArtist_", "", ""},
      {"QRXTFArtist", "", ""},
      {"CCQRXList1", "", ""},
      {"Label0", "", ""},
      {"QRXTFArt1st_Name", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto binding = musicstore::conventionalBinding(q(c.name));
    EXPECT_EQ(binding.first, q(c.table));
    EXPECT_EQ(binding.second, q(c.field));
  }
}

// The check runs one way: a name that fits the convention must have the matching binding, while a
// control whose name does not fit is skipped and may be bound in any way.
TEST(BindingConventionTest, EveryDesignedFieldIsBoundAsItsNameSays) {
  int checked = 0;
  for (const musicstore::PageWindowDesign& design : musicstore::pageWindowDesigns()) {
    // The list starts anew for each design, so two pages may use the same control name but one
    // page may not use it twice.
    QStringList names;
    for (const musicstore::ControlRecord& record : design.controls) {
      SCOPED_TRACE((design.windowClass + u'.' + record.name).toStdString());
      EXPECT_FALSE(names.contains(record.name));  // one control per name
      names << record.name;
      const auto binding = musicstore::conventionalBinding(record.name);
      if (binding.first.isEmpty()) continue;
      EXPECT_EQ(record.binding.table, binding.first);
      EXPECT_EQ(record.binding.field, binding.second);
      EXPECT_EQ(record.binding.databaseIndex, 1);
      ++checked;
    }
  }
  // If the convention stopped recognising names, every record would be skipped above and the loop
  // would pass without comparing anything. This floor makes that case fail.
  EXPECT_GT(checked, 50);
}

// ------------------------------------------------------------ handlers

TEST(ListHandlersTest, TrackLengthsReadAsMinutesAndSeconds) {
  struct Case {
    const char* value;
    const char* code;
    const char* shown;
  };
  // The value is in milliseconds and the seconds are not cut off: 343719 is 343.719 seconds, shown
  // as 5:44 where truncation would give 5:43, and 59999 becomes 1:00. There is no hours part, so
  // an hour reads 60:00. Empty or non-numeric text counts as zero, and a code other than 1 gives
  // an empty cell.
  const Case cases[] = {
      {"343719", "1", "5:44"}, {"90000", "1", "1:30"},    {"59999", "1", "1:00"}, {"0", "1", "0:00"}, {"", "1", "0:00"},
      {"abc", "1", "0:00"},    {"3600000", "1", "60:00"}, {"343719", "2", ""},    {"343719", "", ""},
  };
  for (const Case& c : cases) {
    // The code is part of the trace because 343719 appears in three rows that differ only by it.
    SCOPED_TRACE(std::string(c.value) + " [" + c.code + "]");
    EXPECT_EQ(musicstore::trackLengthText(q(c.value), q(c.code)), q(c.shown));
  }
}

TEST(ListHandlersTest, InvoiceCellsShowTheDateAndTheCompanyOrTheLastName) {
  // Declared before the database, so it is destroyed after it; its destructor removes the folder
  // and the file in it.
  QTemporaryDir dir;
  auto db = SQLiteDatabase::create(dir.filePath(QStringLiteral("cells.sqlite")));
  ASSERT_TRUE(db->CreateDatabaseFile());
  // Both statements go through one call. The quoted table name holds a semicolon and a value holds
  // a doubled apostrophe, so neither may be taken for the end of a statement or of a string.
  ASSERT_TRUE(db->SQLExecute(q("CREATE TABLE \"buyer; list\" (\n"
                               "  \"Company\" VARCHAR(80),\n"
                               "  LastName VARCHAR(20)\n"
                               ");\n"
                               "INSERT INTO \"buyer; list\" VALUES ('O''Brien Ltd', 'Kamiro'), ('', 'Salo'),"
                               " (NULL, 'Vire'), (NULL, NULL);")));
  // Ordering by rowid returns the rows as they were inserted, which is the order the expected
  // names rely on.
  RecordSetPtr rows = db->SQLSelect(q("select Company, LastName from \"buyer; list\" order by rowid"));
  ASSERT_TRUE(rows);
  // The company wins when it has text. An empty or NULL company falls back to the last name,
  // giving Salo and Vire, and two NULLs give an empty cell.
  const char* expected[] = {"O'Brien Ltd", "Salo", "Vire", ""};
  for (const char* shown : expected) {
    ASSERT_FALSE(rows->IsEOF());
    // With code 2 the text comes from the current row of the record set; the value passed in is
    // left empty to show that it is not needed.
    EXPECT_EQ(musicstore::invoiceCellText(*rows, QString(), q("2")), q(shown));
    rows->MoveNext();
  }
  // The loop above has moved past the last row, so the set is put back on a row before it is
  // handed over again.
  rows->MoveFirst();
  struct Case {
    const char* value;
    const char* code;
    const char* shown;
  };
  // With code 1 the text comes from the value, reduced to its date. Text that is no date gives an
  // empty cell here, whereas the customer page's formatter further down returns it unchanged.
  const Case cases[] = {
      {"2009-01-01 00:00:00", "1", "2009-01-01"},
      {"2013-12-22", "1", "2013-12-22"},
      {"", "1", ""},
      {"not a date", "1", ""},
      {"2009-01-01", "3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(musicstore::invoiceCellText(*rows, q(c.value), q(c.code)), q(c.shown));
  }
  db->Close();
}

TEST(ListHandlersTest, OnlyTheCountColumnOfPlaylistsSortsAsANumber) {
  // Compared as text, 10 would sort before 9; the cast makes the count sort by its numeric value.
  // Other columns answer an empty string.
  EXPECT_EQ(musicstore::playlistHeaderSort(2), q("cast(nbtracks as integer)"));
  for (qint64 column : {0, 1, 3, -1}) EXPECT_EQ(musicstore::playlistHeaderSort(column), QString()) << column;
}

TEST_F(DemoTest, TheCustomerPageShowsInvoiceDatesWithoutTheirTime) {
  startApp();
  auto* page = dynamic_cast<WindowPageCustomer*>(
      QRXDatabaseModule::QRXOpenPageWindow(QRXDatabaseModule::QRXGetDatabase(1), q("customer"), 1, false, QString()));
  ASSERT_TRUE(page);
  auto* list = page->Control<CCQRXList>(q("CCQRXList1"));
  // An empty record set is enough, because the expected texts follow from the value and the code
  // alone.
  RecordSet none;
  struct Case {
    const char* value;
    const char* code;
    const char* shown;
  };
  // Text that cannot be read as a date is shown as it is, so the user still sees what the record
  // holds. A code other than 1 gives an empty cell.
  const Case cases[] = {{"2009-01-01 00:00:00", "1", "2009-01-01"},
                        {"not a date", "1", "not a date"},
                        {"", "1", ""},
                        {"2009-01-01 00:00:00", "2", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(page->CCQRXList1_FormatRawCell(*list, none, 0, 1, q(c.value), q(c.code)), q(c.shown)) << c.value;
}

// ------------------------------------------------------------- palette

QList<int> tops(WindowFilePalette& palette) {
  // A hidden button's top is negated, so one number carries both place and state: -30 means
  // hidden, last placed at 30. isHidden() is asked because isVisible() would also be false for
  // every button while the palette itself is not shown.
  QList<int> result;
  for (QRXBevelTableBtn* button :
       {palette.QRXBevelTableBtnProjects(), palette.QRXBevelTableBtnContacts(), palette.QRXBevelTableBtnVersions(),
        palette.QRXBevelTableBtnEvents(), palette.QRXBevelTableBtnLogs(), palette.QRXBevelTableBtnLogs1()})
    result << (button->isHidden() ? -button->y() : button->y());
  return result;
}

// The palette asks the window manager for a title bar without buttons, so
// that its narrow title bar is the title's.
TEST_F(DemoTest, ThePalettesTitleBarHasItsTitleAndNoButton) {
  WindowFilePalette* palette = WindowFilePalette::instance();
  const Qt::WindowFlags flags = palette->windowFlags();
  EXPECT_EQ(palette->windowType(), Qt::Tool);
  // With this hint Qt drops its default title bar decorations, so the title has to be requested
  // explicitly and the buttons stay away unless they are named.
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                Qt::WindowSystemMenuHint})
    EXPECT_FALSE(flags & button) << button;
  EXPECT_EQ(palette->windowTitle(), q("Tables"));
  // Whatever buttons the window manager keeps, the title has room beside them.
  QFont bold = QApplication::font();
  bold.setBold(true);
  // The minimum width must leave 96 pixels beyond the title, measured in bold in case the title
  // bar draws it so.
  EXPECT_GE(palette->minimumWidth(), QFontMetrics(bold).horizontalAdvance(q("Tables")) + 4 * 24);
}

// Menus the bar shows only later (as after a login) widen the palette: each
// stands in the bar, none behind its overflow button.
TEST_F(DemoTest, ThePaletteWidensToMenusShownLater) {
  startApp();
  WindowFilePalette* palette = WindowFilePalette::instance();
  // Pending layout work is finished first, so that the width noted next is a settled one and
  // growth can be blamed on the new menu alone.
  QCoreApplication::processEvents();
  const int before = palette->width();
  auto later = std::make_shared<MenuItem>();
  later->setName(q("LaterMenu"));
  // The caption is deliberately long, so that the bar cannot take it in without growing.
  later->setText(q("Administration of Everything Shown Later"));
  auto item = std::make_shared<MenuItem>();
  item->setName(q("LaterItem"));
  item->setText(q("Later"));
  later->append(item);
  bar->append(later);
  // The new menu was added to the application's bar, not to the palette's; this carries it over to
  // the bars on show, and the events processed next let the palette resize.
  MenuBarView::syncAll();
  QCoreApplication::processEvents();
  QMenuBar* shown = palette->menuBar();
  EXPECT_GT(palette->width(), before);
  int visible = 0;
  for (QAction* menu : shown->actions()) {
    if (!menu->isVisible()) continue;
    ++visible;
    const QRect place = shown->actionGeometry(menu);
    // An action without a place in the bar has an empty rectangle, which isValid() rejects; one
    // that is cut off at the edge fails the contains() test.
    EXPECT_TRUE(place.isValid() && shown->rect().contains(place)) << menu->text().toStdString();
  }
  // At least the new menu and one other must have been measured, or the loop would have proved
  // little.
  EXPECT_GE(visible, 2);
}

TEST_F(DemoTest, ThePaletteRestacksItsVisibleButtons) {
  WindowFilePalette* palette = WindowFilePalette::instance();
  // Artists, Albums, Playlists, Customers, Invoices, Employees (hidden: minus its top).
  EXPECT_EQ(tops(*palette), (QList<int>{4, 30, 56, 90, 116, 152}));
  EXPECT_TRUE(palette->QRXBevelTableBtnFinSession()->isHidden());
  palette->ShowTableButton(q("ALBUM"), false);
  // A restack puts the first visible button at 5 and each following one 28 lower, so Playlists
  // moves up to 33. The hidden Albums button is passed over and keeps its designed top of 30. The
  // upper-case table name works like the lower-case one.
  EXPECT_EQ(tops(*palette), (QList<int>{5, -30, 33, 61, 89, 117}));
  palette->ShowTableButton(q("album"), true);
  EXPECT_EQ(tops(*palette), (QList<int>{5, 33, 61, 89, 117, 145}));
  palette->ShowTableButton(q("album"), false);
  // Albums was at 33 when it was hidden and stays there, while Playlists takes the same 33. The
  // overlap does no harm because only one of the two shows.
  EXPECT_EQ(tops(*palette), (QList<int>{5, -33, 33, 61, 89, 117}));
  palette->ShowTableButton(q("track"), true);  // no button: only the restack
  EXPECT_EQ(tops(*palette), (QList<int>{5, -33, 33, 61, 89, 117}));
  // Without a database 1 the rights change nothing.
  palette->UpdateVisibilityOfButtons();
  EXPECT_EQ(tops(*palette), (QList<int>{5, -33, 33, 61, 89, 117}));
  // A repeated call answers the same palette and does not build a second one.
  EXPECT_EQ(WindowFilePalette::instance(), palette);
}

// ------------------------------------------------------------ pages

// Every designed page, and the generated page of a table without one,
// opened as the user opens it, with its toolbar: each of its fields lies
// whole inside the window's content area, below the menu bar and the
// toolbar (the generated page's host scrolls its fields itself).
TEST_F(DemoTest, EveryFieldOfEveryPageLiesInsideTheWindow) {
  startApp();
  const QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(1);
  ASSERT_NE(db, nullptr);
  QStringList tables;
  for (const musicstore::PageWindowDesign& design : musicstore::pageWindowDesigns()) tables << design.factoryTable;
  // The factory hook answers no page for genre, so this table opens the generated one.
  tables << q("genre");
  for (const QString& table : tables) {
    SCOPED_TRACE(table.toStdString());
    auto* page = dynamic_cast<QRXPageWindow*>(QRXDatabaseModule::QRXOpenPageWindow(db, table, 1, false, QString()));
    ASSERT_NE(page, nullptr);
    // Geometry is only meaningful once the window is really on screen and laid out, hence the wait
    // and the event pass before measuring.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    QCoreApplication::processEvents();
    ASSERT_NE(page->navigationToolbar(), nullptr);
    EXPECT_TRUE(page->navigationToolbar()->isVisible());
    const QWidget* content = page->centralWidget();
    // Both rectangles are in the page's coordinates. Their intersection leaves out any part of the
    // content that reaches past the window's edge.
    const QRect visible = content->geometry() & page->rect();
    int fields = 0;
    for (const QRXPageControlRef& ref : page->qrxcontrols) {
      QWidget* control = ref.widget();
      if (control == nullptr || !control->isVisible()) continue;
      // A control's own geometry is relative to its parent, which may be nested, so its corner is
      // mapped to the page before it is compared.
      const QRect place(control->mapTo(page, QPoint(0, 0)), control->size());
      EXPECT_TRUE(visible.contains(place))
          << control->objectName().toStdString() << " at (" << place.x() << ", " << place.y() << ") " << place.width()
          << "x" << place.height() << " outside " << visible.height() << " pixels high";
      ++fields;
    }
    // Hidden and missing controls are skipped above, so a page showing no field at all has to fail
    // here.
    EXPECT_GT(fields, 0);
    page->close();
  }
}

// Every designed page made smaller than its design (400 x 300, a small
// screen's window): its content keeps the design's size and places, so no
// control comes over another, and it scrolls, so that the last control
// (the invoice's total, the lines list) can be brought into view.
TEST_F(DemoTest, APageSmallerThanItsDesignScrollsItsContentWhole) {
  startApp();
  const QRXDatabasePtr db = QRXDatabaseModule::QRXGetDatabase(1);
  ASSERT_NE(db, nullptr);
  for (const musicstore::PageWindowDesign& design : musicstore::pageWindowDesigns()) {
    SCOPED_TRACE(design.factoryTable.toStdString());
    auto* page = dynamic_cast<QRXPageWindow*>(
        QRXDatabaseModule::QRXOpenPageWindow(db, design.factoryTable, 1, false, QString()));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    // This is the inner widget that carries the controls; the page's central widget is the scroll
    // area around it.
    QWidget* area = qrxwindows::scrolledContentOf(*page);
    ASSERT_NE(area, nullptr);
    auto* scroller = qobject_cast<QScrollArea*>(page->centralWidget());
    ASSERT_NE(scroller, nullptr);
    // The places are recorded before the resize and relative to the content, so scrolling does not
    // alter them and only a real change of layout does.
    QHash<QWidget*, QRect> designed;
    for (QWidget* child : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      designed.insert(child, child->geometry());
    page->resize(400, 300);
    QCoreApplication::processEvents();
    EXPECT_GE(area->width(), design.width);
    EXPECT_GE(area->height(), design.height);
    for (auto it = designed.cbegin(); it != designed.cend(); ++it)
      EXPECT_EQ(it.key()->geometry(), it.value()) << it.key()->objectName().toStdString();
    // The control furthest down and right shows once scrolled to.
    QWidget* last = nullptr;
    // The bottom edge alone decides. Between controls with the same bottom the first one met is
    // kept, and QHash gives no fixed order.
    for (QWidget* child : designed.keys())
      if (child->isVisible() && (last == nullptr || child->geometry().bottom() > last->geometry().bottom()))
        last = child;
    ASSERT_NE(last, nullptr);
    scroller->ensureWidgetVisible(last, 0, 0);
    QCoreApplication::processEvents();
    const QRect shown(last->mapTo(scroller->viewport(), QPoint(0, 0)), last->size());
    // Overlap is enough, since a control such as a list may be larger than the small viewport and
    // could never fit in it whole.
    EXPECT_TRUE(scroller->viewport()->rect().intersects(shown)) << last->objectName().toStdString();
    // A value above zero shows that the page really had to scroll down to reach the control.
    EXPECT_GT(scroller->verticalScrollBar()->value(), 0) << last->objectName().toStdString();
    page->close();
  }
}

}  // namespace
