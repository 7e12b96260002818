// The quick search field in shown offscreen windows, on an SQLite music
// store: attaching in a list window, a page window and any other window;
// typing, Escape and the cancel picture redrawing the list; recent searches
// in the local preference file and the button's menu through the popup
// seam; the four menu commands and the list's commands while the field has
// the focus.
#include "ListDataFixture.h"

#include "appbase/MenuModel.h"
#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "list/CCQRXSearchField.h"
#include "records/DatabasePreferences.h"
#include "util/WindowsAndControls.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

using namespace listtest;

namespace {

// The list window base as the field recognises it (by its class name).
class QRXListWindow : public QWidget {
  Q_OBJECT
};

// Records the field's events.
class RecordingHolder : public QObject, public CCQRXSearchFieldOwner {
public:
  // Kept in order of arrival, so tests can compare the whole sequence or filter it by event name.
  QStringList events;
  // Reads the field's text during the event, which shows that the new text is already in place
  // when the holder hears of it.
  void TextChange(CCQRXSearchField& field) override { events << q("TextChange ") + field.GetText(); }
  void EnableMenuItems(CCQRXSearchField&) override { events << q("EnableMenuItems"); }
  void Open(CCQRXSearchField&) override { events << q("Open"); }
};

// A list that counts its redraws and records the commands it is given.
class WatchedList : public CCQRXList {
public:
  using CCQRXList::CCQRXList;
  // Counts every redraw, while recounts takes only those asked to count the records again. Equal
  // numbers mean that no redraw skipped the recount.
  int redraws = 0;
  int recounts = 0;
  QStringList calls;
  // What the list answers to a print command. False means it did not take the command, which then
  // goes on to the window.
  bool printAnswer = true;
  void RedrawListbox(bool recount, bool announceRecords) override {
    ++redraws;
    recounts += recount ? 1 : 0;
    // The real redraw still runs, so record counts and the last SQL text come from the database
    // and not from the double.
    CCQRXList::RedrawListbox(recount, announceRecords);
  }
  // This and the other command overrides only note the call and leave out the base behaviour, so a
  // dispatched command opens no window, file or printer.
  void DoAddRecord() override { calls << q("add"); }
  void DoFileImport() override { calls << q("import"); }
  void DoFileExport() override { calls << q("export"); }
  bool DoFilePrint() override {
    calls << q("print");
    return printAnswer;
  }
  void OpenSelectedRecordsPageWindow() override { calls << q("modify"); }
};

// The table name ends the key, so each table has its own searches. A field without a table uses
// the same key with nothing after it.
const QString kKey = q("_prefRecentSearchFieldBevelButtonRecentSearchesalbum");

// Each test gets a fresh database, connection and preference folder. Windows are made by the
// helpers and owned by the fixture; list and field point into the latest one and dangle after
// windows.clear() until they are set again.
class SearchFieldTest : public testing::Test {
protected:
  void SetUp() override {
    // Starts from an unconnected module, whatever an earlier test left behind. The scratch
    // database must be filled and registered before QRXConnect, which is expected to succeed on
    // it.
    recordstest::resetModule();
    QString error;
    ASSERT_TRUE(scratch.open(Engine::SQLite, listSchema(Engine::SQLite), &error)) << error.toStdString();
    for (const QString& sql : listData()) ASSERT_TRUE(scratch.exec(sql)) << sql.toStdString();
    scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    // Set before the Preference is created, so that its file lies in the temporary folder and not
    // among the user's own settings.
    Preference::overrideConfigFolder(prefsDir.path());
    Utilitaires::mLocalPreferences = std::make_shared<Preference>(q("prefs"), QString(), QString());
    // As the application opens its store.
    Utilitaires::SetPreferenceExistsFunction([](const QString& name) { return Utilitaires::PreferenceExists(name); });
  }
  void TearDown() override {
    // The windows go first, while the connection, the preference store and the holders their
    // widgets point to still exist. The rest is then undone in reverse order.
    windows.clear();
    Utilitaires::SetPreferenceExistsFunction(nullptr);
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
    recordstest::resetModule();
  }

  // The fixture owns the window, so the returned pointer is valid only until windows is cleared.
  // The type matters, because the field attaches differently in a list window, a page window and
  // any other one; the title shows up in the page window's warning.
  template <class Window>
  Window* makeWindow(const QString& title = q("Albums")) {
    auto* window = new Window;
    window->setWindowTitle(title);
    window->resize(600, 500);
    windows.emplace_back(window);
    return window;
  }
  // The albums with their artists, opened (not drawn).
  WatchedList* addList(QWidget* window, const QString& name, const QString& table = q("album")) {
    // The window is the parent and deletes the list. The same holds for the fields made by
    // addField.
    auto* list = new WatchedList(window);
    list->setListOwner(&owner);
    list->setObjectName(name);
    list->setGeometry(0, 40, CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = table;
    // Only the album list shows a column of another table, so only it needs the join.
    list->mJoinClause = table == q("album") ? q("JOIN artist USING (artistid)") : QString();
    list->mColumnFields = table == q("album") ? q("album.albumid,album.title,artist.name")
                                              : q("artist.artistid,artist.name");
    // Must agree with the number of names in mColumnFields just above: three for albums, two for
    // artists.
    list->mColumnsCount = table == q("album") ? 3 : 2;
    list->mCanFind = true;
    // Comes last, once table, join and columns are set, since opening works from them.
    list->Event_Open();
    return list;
  }
  // Builds the field without attaching it. That happens when the window is shown, so a test has to
  // add its lists and settings before calling show.
  CCQRXSearchField* addField(QWidget* window, const QString& listName,
                             const std::function<void(CCQRXSearchField&)>& configure = {}) {
    auto* field = new CCQRXSearchField(window);
    field->setFieldOwner(&holder);
    field->associatedCCQRXListName = listName;
    field->searchColumns = q("album.title,artist.name");
    field->searchMode = QuickSearchClause::AllWords;
    // Runs after the defaults, so a test can override any of them. The check is needed because
    // calling an empty std::function throws.
    if (configure) configure(*field);
    return field;
  }
  void show(QWidget* window) {
    window->show();
    window->activateWindow();
    // A failed assertion leaves only this helper, not the test that called it; the test is still
    // marked as failed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Tells the menu commands which window is active, so that a later dispatch has one to work
    // with.
    MenuCommands::noteActivated(window);
  }
  // A list window holding the albums and a field, shown.
  void albumsWindow(const std::function<void(CCQRXSearchField&)>& configure = {}) {
    QWidget* window = makeWindow<QRXListWindow>();
    list = addList(window, q("ListAlbums"));
    field = addField(window, q("ListAlbums"), configure);
    show(window);
  }

  // Sends one key at a time, so a text of three characters makes three changes and three redraws.
  void type(const QString& text) { QTest::keyClicks(field->TFSearchText(), text); }
  // Setting the text already redraws the list; the Return key is what makes it a recent search, if
  // the field keeps them.
  void confirm(const QString& text) {
    field->SetText(text);
    QTest::keyClick(field->TFSearchText(), Qt::Key_Return);
  }
  // Reads the preference store, oldest search first, and not the field's own copy. The two can
  // differ after a search is picked from the menu.
  QStringList stored() { return QRXDatabaseModule::QRXGetPreferenceStringArrayValue(kKey, true); }
  QStringList alerts() { return qrxtest::doubles().dialogs->shownTexts(); }
  qrxtest::ScriptedPopupMenus& popups() { return *qrxtest::doubles().popupMenus; }
  // isVisible is true only when the window itself is shown, so this has a meaning only after show.
  bool cancelShown() { return field->CanvasCancelSearch()->isVisible(); }

  QTemporaryDir prefsDir;
  recordstest::ScratchDatabase scratch;
  RecordingListOwner owner;
  RecordingHolder holder;
  // Declared after owner and holder, so the widgets would be destroyed before the objects they
  // point to even without the clearing in TearDown.
  std::vector<std::unique_ptr<QWidget>> windows;
  WatchedList* list = nullptr;
  CCQRXSearchField* field = nullptr;
};

// ------------------------------------------------------------ attaching

TEST_F(SearchFieldTest, InAListWindowAnyNameAttachesTheFirstListAndFocusesItsGrid) {
  QWidget* window = makeWindow<QRXListWindow>();
  list = addList(window, q("ListAlbums"));
  WatchedList* second = addList(window, q("ListArtists"), q("artist"));
  // No list bears this name. In a list window a name only has to be present, and the first list is
  // taken.
  field = addField(window, q("whatever"));
  show(window);
  EXPECT_EQ(field->mAssociatedCCQRXList, list);
  EXPECT_TRUE(field->hasAssociatedCCQRXList());
  // The link goes both ways: the list must know its field to use its condition, and the field must
  // know its list to redraw it.
  EXPECT_EQ(list->mAssociatedSearchField, field);
  EXPECT_FALSE(second->hasAssociatedSearchField());
  EXPECT_EQ(field->mRealTable, q("album"));
  // The grid has the focus after opening, not the text, so tests of the focused field must move it
  // there themselves.
  EXPECT_EQ(QApplication::focusWidget(), list->inListbox());
  EXPECT_EQ(alerts(), QStringList());
  EXPECT_EQ(holder.events, QStringList{q("Open")});
  EXPECT_EQ(field->TFSearchText()->placeholderText(), q("Search…"));
}

TEST_F(SearchFieldTest, AnEmptyNameNeverAttachesNorAlerts) {
  QWidget* window = makeWindow<QRXListWindow>();
  list = addList(window, q("ListAlbums"));
  field = addField(window, QString(), [](CCQRXSearchField& f) {
    f.hasRecentSearches = true;
    f.cueText = q("Find albums");
  });
  show(window);
  // Confirming has to work without a list too, and the search is still stored.
  confirm(q("queen"));
  EXPECT_FALSE(field->hasAssociatedCCQRXList());
  EXPECT_FALSE(list->hasAssociatedSearchField());
  EXPECT_EQ(alerts(), QStringList());
  EXPECT_EQ(field->TFSearchText()->placeholderText(), q("Find albums"));
  // Without a table the searches are kept under the bare key.
  EXPECT_EQ(
      QRXDatabaseModule::QRXGetPreferenceStringArrayValue(q("_prefRecentSearchFieldBevelButtonRecentSearches"), true),
      QStringList{q("queen")});
}

TEST_F(SearchFieldTest, InAPageWindowTheNameChoosesTheListIgnoringCase) {
  auto* page = makeWindow<FakePageWindow>();
  // The list of artists is added first, so taking the first list, as a list window does, would
  // fail here.
  WatchedList* artists = addList(page, q("ListArtists"), q("artist"));
  list = addList(page, q("ListAlbums"));
  field = addField(page, q("listalbums"));
  show(page);
  EXPECT_EQ(field->mAssociatedCCQRXList, list);
  EXPECT_FALSE(artists->hasAssociatedSearchField());
  EXPECT_EQ(alerts(), QStringList());
}

TEST_F(SearchFieldTest, AMissingListAlertsTwiceInAPageWindowAndAgainAtEachConfirmedSearch) {
  auto* page = makeWindow<FakePageWindow>(q("Artist"));
  list = addList(page, q("ListAlbums"));
  field = addField(page, q("NoList"), [](CCQRXSearchField& f) { f.hasRecentSearches = true; });
  show(page);
  // The first text comes from the page window's own lookup and names the window; the second is the
  // general error, which any other window gives alone.
  const QStringList pair = {q("Warning: 'NoList' is not a CCQRXList of the 'Artist' window."),
                            q("Error on associatedCCQRXListName\nNoList")};
  EXPECT_EQ(alerts(), pair);
  // The field stays usable without a list: typing only shows the picture.
  const int redraws = list->redraws;
  type(q("x"));
  EXPECT_TRUE(cancelShown());
  EXPECT_EQ(list->redraws, redraws);
  // Confirming looks for the list again, hence the same two alerts a second time.
  QTest::keyClick(field->TFSearchText(), Qt::Key_Return);
  EXPECT_EQ(alerts(), pair + pair);
}

TEST_F(SearchFieldTest, InAnyOtherWindowOnlyTheErrorAlerts) {
  QWidget* window = makeWindow<QWidget>();
  // The name matches a list of this window, yet a plain window is not searched, so the field stays
  // unattached.
  list = addList(window, q("ListAlbums"));
  field = addField(window, q("ListAlbums"));
  show(window);
  EXPECT_FALSE(field->hasAssociatedCCQRXList());
  EXPECT_EQ(alerts(), QStringList{q("Error on associatedCCQRXListName\nListAlbums")});
}

TEST_F(SearchFieldTest, TheFrameAndTextWidenWhileTheButtonAndPictureKeepTheirEdges) {
  CCQRXSearchField alone;
  alone.show();
  // At 379 wide the text runs from 33 to 353 and the picture from 359 to 375, leaving 4 at the
  // right edge. Only the frame and the text take up the extra width; the button stays 30 wide on
  // the left.
  alone.resize(379, CCQRXSearchField::kDesignHeight);
  EXPECT_EQ(alone.RoundRectangle1()->geometry(), QRect(0, 0, 379, 26));
  EXPECT_EQ(alone.TFSearchText()->geometry(), QRect(33, 4, 320, 22));
  EXPECT_EQ(alone.CanvasCancelSearch()->geometry(), QRect(359, 5, 16, 15));
  EXPECT_EQ(alone.BevelButtonRecentSearches()->geometry(), QRect(0, 0, 30, 26));
  EXPECT_EQ(alone.BevelButtonRecentSearches()->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(alone.CanvasCancelSearch()->isVisible());
}

// ------------------------------------------------------------ typing and keys

TEST_F(SearchFieldTest, EachChangeOfTheTextRedrawsWithARecountAndShowsOrHidesTheCancelPicture) {
  albumsWindow();
  EXPECT_FALSE(cancelShown());
  // Drops the redraws made while the window opened, so the numbers below count typing alone.
  list->redraws = list->recounts = 0;
  type(q("o'b"));
  EXPECT_EQ(list->redraws, 3);
  EXPECT_EQ(list->recounts, 3);
  EXPECT_EQ(list->mActualRecordCount, 1);
  EXPECT_TRUE(cancelShown());
  EXPECT_EQ(holder.events.filter(q("TextChange")),
            (QStringList{q("TextChange o"), q("TextChange o'"), q("TextChange o'b")}));
  // Set from code: the same handling; an unchanged text runs nothing.
  // "Title 05", and the album of "Artist 05".
  field->SetText(q("artist 05"));
  // All words must match, each in either column. Thus "Title 05" counts through its title and the
  // word artist in its artist's name, and the album of "Artist 05" through the name alone.
  EXPECT_EQ(list->mActualRecordCount, 2);
  field->SetText(q("artist 05"));
  // Three typed characters and one new text make four; setting the same text again added none.
  EXPECT_EQ(list->redraws, 4);
  // The cancel picture empties the text, and the list shows every record.
  QTest::mouseClick(field->CanvasCancelSearch(), Qt::LeftButton);
  EXPECT_EQ(field->GetText(), QString());
  EXPECT_FALSE(cancelShown());
  EXPECT_EQ(list->mActualRecordCount, 90);
}

TEST_F(SearchFieldTest, EscapeClearsTheTextOnlyWhenAskedTo) {
  for (const bool clears : {true, false}) {
    SCOPED_TRACE(clears);
    // Destroys the window of the first turn, so that only one field and one list are alive at a
    // time.
    windows.clear();
    albumsWindow([clears](CCQRXSearchField& f) { f.escapeKeyClearsTest = clears; });
    type(q("title 1"));
    const qint64 found = list->mActualRecordCount;
    // The search must narrow the list first, or finding 90 records after Escape would prove
    // nothing.
    ASSERT_LT(found, 90);
    // The handler returns true when it has dealt with the key, so here its answer equals the
    // setting.
    EXPECT_EQ(field->TFSearchText_KeyDown(q("\x1b")), clears);
    // With the setting off, a real key press follows, to show that nothing else on the way to the
    // text clears it either.
    if (!clears) QTest::keyClick(field->TFSearchText(), Qt::Key_Escape);
    EXPECT_EQ(field->GetText(), clears ? QString() : q("title 1"));
    EXPECT_EQ(cancelShown(), !clears);
    EXPECT_EQ(list->mActualRecordCount, clears ? 90 : found);
    // Can fail only when Escape clears: the last SQL must then hold no trace of the search
    // condition. With the setting off it holds in any case.
    EXPECT_FALSE(list->mLastSQLSearchString.contains(q("upper(")) && clears);
  }
}

// ------------------------------------------------------------ recent searches

TEST_F(SearchFieldTest, AtMostFifteenSearchesAreKeptTheOldestDropped) {
  albumsWindow([](CCQRXSearchField& f) { f.hasRecentSearches = true; });
  QStringList searches;
  // One more than the limit, so exactly "search 1" has to fall out.
  for (int i = 1; i <= 16; ++i) {
    searches << q("search %1").arg(i);
    confirm(searches.back());
  }
  searches.removeFirst();
  EXPECT_EQ(stored(), searches);
  EXPECT_EQ(field->mRecentSearchesTitles, searches);
  QStringList menu;
  // The menu shows the newest search first, while store and memory keep the newest last, hence the
  // reversed walk.
  for (auto it = searches.crbegin(); it != searches.crend(); ++it) menu << *it;
  EXPECT_EQ(field->RecentSearchesMenuRows(), menu + (QStringList{q("-"), q("Clear List")}));
}

TEST_F(SearchFieldTest, AKnownSearchIsNeitherAddedNorMovedAndAnEmptyOneIsStored) {
  albumsWindow([](CCQRXSearchField& f) { f.hasRecentSearches = true; });
  confirm(q("Queen"));
  confirm(q("Abba"));
  // Differs from the stored "Queen" only in case, so it counts as known: the old spelling and its
  // place both stay.
  confirm(q("queen"));
  EXPECT_EQ(stored(), (QStringList{q("Queen"), q("Abba")}));
  confirm(QString());
  EXPECT_EQ(stored(), (QStringList{q("Queen"), q("Abba"), QString()}));
  // Picking the empty search empties the field.
  field->SetText(q("x"));
  // The scripted choice is a row number. Row 0 is the newest search, here the empty one.
  popups().choices = {q("0")};
  field->BevelButtonRecentSearches()->click();
  EXPECT_EQ(field->GetText(), QString());
}

TEST_F(SearchFieldTest, APickedSearchFillsAndSelectsTheTextAndMovesUpInMemoryOnly) {
  albumsWindow([](CCQRXSearchField& f) { f.hasRecentSearches = true; });
  for (const QString& search : {q("title 1"), q("o'brien"), q("artist 0")}) confirm(search);
  field->ClearText();
  // The rows are artist 0, o'brien, title 1, so row 1 is o'brien, in the middle of the stored
  // order too. A move in either direction would therefore show.
  popups().choices = {q("1")};
  field->BevelButtonRecentSearches()->click();
  ASSERT_EQ(popups().shown.size(), 1u);
  QStringList shown;
  for (const platform::MenuItem& item : popups().shown.front()) shown << item.text;
  EXPECT_EQ(shown, (QStringList{q("artist 0"), q("o'brien"), q("title 1"), q("-"), q("Clear List")}));
  EXPECT_EQ(field->GetText(), q("o'brien"));
  EXPECT_EQ(field->TFSearchText()->selectedText(), q("o'brien"));
  EXPECT_EQ(list->mActualRecordCount, 1);
  // The picked search goes to the end, which is the newest place and so the first menu row.
  EXPECT_EQ(field->mRecentSearchesTitles, (QStringList{q("title 1"), q("artist 0"), q("o'brien")}));
  EXPECT_EQ(field->RecentSearchesMenuRows().first(), q("o'brien"));
  // Picking does not write: the store still has o'brien in the middle until the next confirmed
  // search.
  EXPECT_EQ(stored(), (QStringList{q("title 1"), q("o'brien"), q("artist 0")}));
  // The next confirmed search writes the new order.
  confirm(q("abba"));
  EXPECT_EQ(stored(), (QStringList{q("title 1"), q("artist 0"), q("o'brien"), q("abba")}));
}

TEST_F(SearchFieldTest, ClearListEmptiesTheMenuAndRemovesOnlyThisTablesStore) {
  // This key begins with the whole key of the album table, so a removal that matched by prefix
  // would take it as well.
  QRXDatabaseModule::QRXSetPreferenceValue(kKey + q("s"), QStringList{q("kept")}, true, false, false);
  albumsWindow([](CCQRXSearchField& f) { f.hasRecentSearches = true; });
  confirm(q("queen"));
  confirm(q("abba"));
  popups().choices = {q("3")};  // rows: abba, queen, separator, Clear List
  field->BevelButtonRecentSearches()->click();
  EXPECT_EQ(field->RecentSearchesMenuRows(), QStringList());
  EXPECT_EQ(field->mRecentSearchesTitles, QStringList());
  EXPECT_EQ(field->GetText(), q("abba"));  // the text stays
  // The file was written: a fresh reader sees the removal and the other list.
  Preference reread(q("prefs"), QString(), QString());
  EXPECT_EQ(reread.GetPrefStringArrayValue(kKey), QStringList());
  EXPECT_EQ(reread.GetPrefStringArrayValue(kKey + q("s")), QStringList{q("kept")});
  // An empty menu is not shown.
  field->BevelButtonRecentSearches()->click();
  // Still the one menu from before: the second click, with no rows left, showed nothing.
  EXPECT_EQ(popups().shown.size(), 1u);
}

TEST_F(SearchFieldTest, TwoFieldsOfOneTableShareTheirSearches) {
  albumsWindow([](CCQRXSearchField& f) { f.hasRecentSearches = true; });
  confirm(q("queen"));
  auto* page = makeWindow<FakePageWindow>();
  addList(page, q("ListAlbums"));
  // This field is not stored in the member, so field still means the one in the first window and
  // the two can be compared.
  CCQRXSearchField* other = addField(page, q("ListAlbums"), [](CCQRXSearchField& f) { f.hasRecentSearches = true; });
  show(page);
  // Nothing was confirmed in the second window, so the search can only have been loaded from the
  // shared store when it opened.
  EXPECT_EQ(other->mRecentSearchesTitles, QStringList{q("queen")});
  EXPECT_EQ(other->RecentSearchesKey(), field->RecentSearchesKey());
}

TEST_F(SearchFieldTest, TheNewestSearchOpensTheFieldOnlyWithDefaultToLastSearch) {
  // Stored before any window exists, because a field loads its searches while it opens.
  QRXDatabaseModule::QRXSetPreferenceValue(kKey, QStringList{q("title 1"), q("o'brien")}, true, false, false);
  for (const bool last : {true, false}) {
    SCOPED_TRACE(last);
    windows.clear();
    albumsWindow([last](CCQRXSearchField& f) {
      f.hasRecentSearches = true;
      f.defaultToLastSearch = last;
    });
    EXPECT_EQ(field->GetText(), last ? q("o'brien") : QString());
    // Row 0 is the newest search in menu order, although it stands last in the stored list. The
    // value -1 means that no row is chosen.
    EXPECT_EQ(field->RecentSearchesMenuListIndex(), last ? 0 : -1);
    // Redrawn by hand so that the count reflects the text the field opened with: 1 album for
    // o'brien, all 90 for none.
    list->RedrawListbox(false, false);
    EXPECT_EQ(list->mActualRecordCount, last ? 1 : 90);
    // Opening with the last search neither adds it again nor changes the order.
    EXPECT_EQ(field->mRecentSearchesTitles, (QStringList{q("title 1"), q("o'brien")}));
  }
}

TEST_F(SearchFieldTest, WithoutRecentSearchesReturnIsConsumedAndTheMenuIsOff) {
  // A search is already stored, so the empty list below shows that the field did not load it, and
  // the later check that confirming did not overwrite it.
  QRXDatabaseModule::QRXSetPreferenceValue(kKey, QStringList{q("stored")}, true, false, false);
  albumsWindow();
  EXPECT_FALSE(field->RecentSearchesMenuEnabled());
  EXPECT_EQ(field->mRecentSearchesTitles, QStringList());
  field->SetText(q("queen"));
  // Both confirming characters are reported as handled although nothing is saved.
  EXPECT_TRUE(field->TFSearchText_KeyDown(q("\r")));
  EXPECT_TRUE(field->TFSearchText_KeyDown(q("\x03")));
  EXPECT_EQ(stored(), QStringList{q("stored")});
  field->BevelButtonRecentSearches()->click();
  EXPECT_TRUE(popups().shown.empty());
}

// ------------------------------------------------------------ menu commands

class SearchFieldMenus : public SearchFieldTest {
protected:
  // Binds the four commands the field also takes, with handlers that note the name and report it
  // handled. What ends up in windowCalls is thus what neither field nor list kept. Capturing the
  // bare pointer works because the names are string literals.
  void bindWindowHandlers(QWidget* window) {
    for (const char* name : {"FichierExporter", "FichierImporter", "FichierImprimer", "EditionAddRecord"})
      MenuCommands::bind(window, q(name), [this, name] {
        windowCalls << q(name);
        return true;
      });
  }
  void focusField() {
    field->TFSearchText()->setFocus();
    // Lets Qt deliver the pending focus events before the check, since the commands depend on
    // which widget has the focus.
    QApplication::processEvents();
    ASSERT_TRUE(field->TFSearchText()->hasFocus());
  }
  QStringList windowCalls;
};

TEST_F(SearchFieldMenus, WithAListTheFourCommandsReachIt) {
  albumsWindow();
  bindWindowHandlers(field->window());
  focusField();
  for (const char* name : {"FichierExporter", "FichierImporter", "FichierImprimer", "EditionAddRecord"})
    EXPECT_TRUE(MenuCommands::dispatch(q(name))) << name;
  // The order follows the dispatch order. For these four calls windowCalls stays empty, as the
  // single entry checked at the end shows.
  EXPECT_EQ(list->calls, (QStringList{q("export"), q("import"), q("print"), q("add")}));
  // A print the list does not take goes on to the window.
  list->printAnswer = false;
  EXPECT_TRUE(MenuCommands::dispatch(q("FichierImprimer")));
  EXPECT_EQ(windowCalls, QStringList{q("FichierImprimer")});
}

TEST_F(SearchFieldMenus, WithoutAListPrintPassesOnAndTheOthersAreSwallowed) {
  QWidget* window = makeWindow<QRXListWindow>();
  field = addField(window, QString());
  show(window);
  bindWindowHandlers(window);
  focusField();
  for (const char* name : {"FichierExporter", "FichierImporter", "FichierImprimer", "EditionAddRecord"})
    EXPECT_TRUE(MenuCommands::dispatch(q(name))) << name;
  // Every dispatch returned true, yet only print reached the window: the field ended the other
  // three itself, having no list to pass them to.
  EXPECT_EQ(windowCalls, QStringList{q("FichierImprimer")});
}

TEST_F(SearchFieldMenus, WhileTheFieldHasTheFocusTheListsCommandsAreEnabledAndReachTheList) {
  albumsWindow();
  QWidget* window = field->window();
  bindWindowHandlers(window);
  MenuBar bar;
  const MenuItem::Ptr menu = MenuItem::create(q("Edit"), q("Edit"));
  bar.append(menu);
  const QStringList names = {q("EditionModifyRecord"), q("EditionTrier"), q("EditionChercher"), q("FichierImprimer"),
                             q("FichierExporter")};
  for (const QString& name : names) menu->append(MenuItem::create(name, name));
  // Gives the list its records, and the selected row on the next line gives the modify command
  // something to act on.
  list->RedrawListbox(true, false);
  list->mSelectedRowIDs->AddElement(3);
  focusField();
  // Forgets the events of opening, so that only the enabling pass is seen.
  holder.events.clear();
  MenuCommands::runEnablingPass(&bar);
  QStringList enabled;
  for (const QString& name : names)
    if (bar.child(name)->isEnabled()) enabled << name;
  // Export has no module to offer: the list leaves it off, and the field's
  // binding does not enable it.
  EXPECT_EQ(enabled,
            (QStringList{q("EditionModifyRecord"), q("EditionTrier"), q("EditionChercher"), q("FichierImprimer")}));
  EXPECT_EQ(holder.events, QStringList{q("EnableMenuItems")});
  EXPECT_TRUE(MenuCommands::dispatch(q("EditionModifyRecord")));
  EXPECT_EQ(list->calls, QStringList{q("modify")});
  // The modify command is not one of the field's four; it reached the list and did not go on to
  // the window.
  EXPECT_EQ(windowCalls, QStringList());
  // The focus elsewhere in the window: the field no longer takes its four.
  list->inListbox()->setFocus();
  QApplication::processEvents();
  list->printAnswer = false;
  EXPECT_TRUE(MenuCommands::dispatch(q("FichierImprimer")));
  // Print stands here once: with the focus in the grid the list was asked through its own binding
  // alone. It declined, so the window got the command.
  EXPECT_EQ(list->calls, (QStringList{q("modify"), q("print")}));
  EXPECT_EQ(windowCalls, QStringList{q("FichierImprimer")});
}

}  // namespace

#include "test_list_quick_search_field.moc"
