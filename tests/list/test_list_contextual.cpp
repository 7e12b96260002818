// The contextual menu of a record list and its commands, on SQLite and
// PostgreSQL, the menus chosen through the popup double and the rows read
// back from a connection of their own: the menu's blocks by keys, order and
// flags, the owner's Set Value submenu, the clipboard copies, clearing the
// manual order, new list windows from plain, one-to-many and many-to-many
// lists, line colours and Set Value with its literals, question and guards.
#include "ListEditingSupport.h"

#include "records/PageWindowFunctions.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>

using namespace listtest;

namespace {

class ValueOwner : public RecordingListOwner {
public:
  std::optional<QStringList> entries;
  QMap<QString, QString> fieldOf;
  QMap<QString, QStringList> valuesOf;
  QString chosenValue;
  std::vector<std::vector<qint64>> askedWith;
  std::optional<QStringList> SelectionSetValue_FieldsList(CCQRXList&, const std::vector<qint64>& rowIDs) override {
    askedWith.push_back(rowIDs);
    return entries;
  }
  QString SelectionSetValue_FieldForDisplayedField(CCQRXList&, const QString& entry) override {
    return fieldOf.value(entry);
  }
  std::optional<QStringList> SelectionSetValue_ValuesForField(CCQRXList&, const QString& entry) override {
    if (!valuesOf.contains(entry)) return std::nullopt;
    return valuesOf.value(entry);
  }
  QString SelectionSetValue_HandleChooseValue(CCQRXList&, const QString& field) override {
    events << q("HandleChooseValue ") + field;
    return chosenValue;
  }
};

// "text|tag|enabled" of each item, children indented by "  ".
QStringList describe(const std::vector<platform::MenuItem>& items, const QString& indent = QString()) {
  QStringList lines;
  for (const platform::MenuItem& item : items) {
    lines << indent + item.text + u'|' + item.tag.toString() + (item.enabled ? QString() : q("|disabled"));
    lines << describe(item.children, indent + q("  "));
  }
  return lines;
}

class ListContextual : public ListFixture {
protected:
  void SetUp() override {
    ListFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    list = nullptr;
    // A Boolean column whose name needs quotes.
    ASSERT_TRUE(scratch.exec(q("ALTER TABLE album ADD COLUMN \"on sale\" BOOLEAN")));
    db->Refresh(true);
    log = scratch.otherClient<StatementLog>();
    ASSERT_TRUE(log);
    values.database = log;
    owner.database = log;  // the list queries through it from the start
    QRXDatabaseModule::pageWindowServices().newListWindow = [this](qint64 index, const QString& table, bool) {
      opened << q("%1 %2").arg(index).arg(table);
      if (table == q("ghost")) return static_cast<QWidget*>(nullptr);
      auto* window = new QWidget;
      windows.emplace_back(window);
      auto* other = new CCQRXList(window);
      other->mTableName = table;
      other->mColumnFields = table + q(".") + table + q("id");
      other->mColumnsCount = 1;
      other->mCanFind = true;  // a list window's list, whose row restriction applies
      other->Event_Open();
      other->RedrawListbox(true, false);
      return window;
    };
  }
  void TearDown() override {
    QRXDatabaseModule::pageWindowServices().newListWindow = nullptr;
    windows.clear();
    ListFixture::TearDown();
  }

  CCQRXList& drawn(const QString& table, const QString& fields, const std::function<void(CCQRXList&)>& configure) {
    CCQRXList& l = makeList(table, fields, table + q(".") + table + q("id asc"), configure);
    l.setListOwner(&values);
    l.RedrawListbox(true, false);
    return l;
  }
  // The albums of artist 1 (albums 1 and 61–90).
  CCQRXList& albums(const std::function<void(CCQRXList&)>& configure = {}) {
    return drawn(q("album"), q("album.albumid,album.title"), [&](CCQRXList& l) {
      l.mPermanentWHereClause = q("album.artistid=1");
      if (configure) configure(l);
    });
  }
  // The same as the included list of artist 1's page.
  CCQRXList& includedAlbums(const std::function<void(CCQRXList&)>& configure = {}) {
    return drawn(q("album"), q("album.albumid,album.title"), [&](CCQRXList& l) {
      l.mFatherFieldName = q("artist.artistid");
      l.mSonFieldName = q("album.artistid");
      l.mSonRowtagTableAndField = q("album.albumid");
      l.mFatherValue = q("1");
      if (configure) configure(l);
    });
  }
  std::vector<platform::MenuItem> menu() {
    std::vector<platform::MenuItem> base;
    EXPECT_FALSE(list->inListbox_ConstructContextualMenu(grid(), base, 5, 5));
    return base;
  }
  void choose(const QString& text, const QString& tag = QString()) {
    platform::MenuItem item;
    item.text = text;
    if (!tag.isEmpty()) item.tag = tag;
    EXPECT_FALSE(list->inListbox_ContextualMenuAction(grid(), item));
  }
  void select(const std::vector<qint64>& ids) {
    for (const qint64 id : ids) list->mSelectedRowIDs->AddElement(id);
  }
  CCQRXList* openedList() { return windows.empty() ? nullptr : windows.back()->findChild<CCQRXList*>(); }
  QString albumValue(const QString& column, qint64 id) {
    const RecordSetPtr rows = scratch.query(q("select %1 from album where albumid=%2").arg(column).arg(id));
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).StringValue() : q("<none>");
  }
  qrxtest::ScriptedDialogs& dialogs() { return *qrxtest::doubles().dialogs; }
  QString clipboard() { return QGuiApplication::clipboard()->text(); }

  std::shared_ptr<StatementLog> log;
  ValueOwner values;
  QStringList opened;
  std::vector<std::unique_ptr<QWidget>> windows;
};

// ------------------------------------------------------------ the menu

TEST_P(ListContextual, TheBlocksFollowTheKeysTheOrderAndTheFlags) {
  drawn(q("artist"), q("artist.artistid,artist.name"), {});
  const QStringList opens{q("Open selection in a new window|"), q("Open the list in a new window|")};
  EXPECT_EQ(describe(menu()), opens);
  // The diagnostic block only with the whole chord.
  list->mLastSearchDuration = 12500;
  keys().held = platform::Option | platform::Command;
  EXPECT_EQ(describe(menu()), opens);
  keys().held = platform::Option | platform::Control | platform::Command;
  EXPECT_EQ(describe(menu()), QStringList({q("Last Search Duration = 12.5 ms||disabled"), q("-|"),
                                           q("Copy sql search string in Clipboard|"), q("Copy column widths|"),
                                           q("Copy actual column rowIDs|"), q("-|")}) +
                                  opens);
  keys().held = platform::NoModifier;
  // The line colours need the column and the flag; artists have no column.
  list->mAllowLineColorChange = true;
  EXPECT_EQ(describe(menu()), opens);
  delete list;

  albums();
  ASSERT_TRUE(list->mHasLineColorChangeField);
  EXPECT_EQ(describe(menu()), opens);
  list->mAllowLineColorChange = true;
  EXPECT_EQ(describe(menu()), opens + QStringList({q("-|"), q("Set line color…|"), q("Delete line color|")}));
  delete list;

  // A list in manual order offers to clear it, above the two openings.
  includedAlbums();
  ASSERT_TRUE(list->HasListOrders());
  EXPECT_EQ(describe(menu()), QStringList{q("Clear the manual sort|")} + opens);
}

TEST_P(ListContextual, TheOwnerFillsSetValueTheSameOnEveryRow) {
  albums();
  // No answer, or no entry: no submenu, though the owner was asked with
  // the (empty) selection.
  EXPECT_EQ(menu().size(), 2u);
  values.entries = QStringList();
  EXPECT_EQ(menu().size(), 2u);
  ASSERT_EQ(values.askedWith.size(), 2u);
  EXPECT_TRUE(values.askedWith[0].empty());

  values.entries = QStringList{q("Sale"), q("title")};
  values.fieldOf[q("Sale")] = q("on sale");
  values.valuesOf[q("Sale")] = QStringList{q("Yes"), q("No")};
  select({62, 61});
  const QStringList expected{
      q("Open selection in a new window|"), q("Open the list in a new window|"), q("-|"),
      q("Set Value to Selection|SetValue"), q("  Sale|SetValue,on sale"),        q("    Yes|SetValue,on sale,Yes"),
      q("    No|SetValue,on sale,No"),      q("  title…|SetValue,title")};
  EXPECT_EQ(describe(menu()), expected);
  EXPECT_EQ(values.askedWith.back(), (std::vector<qint64>{62, 61}));

  // Through the grid: a secondary click anywhere shows the same menu and
  // runs the chosen leaf.
  auto& popups = *qrxtest::doubles().popupMenus;
  popups.choices = {q("No"), QString()};
  dialogs().messageAnswers = {2};
  for (const qint64 row : {0, 3}) {
    const QPoint at = grid().visualRect(grid().model()->index(int(row), 1)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid().viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid().viewport(), &click);
  }
  ASSERT_EQ(popups.shown.size(), 2u);
  EXPECT_EQ(describe(popups.shown[0]), expected);
  EXPECT_EQ(describe(popups.shown[1]), expected);
  EXPECT_EQ(albumValue(q("\"on sale\""), 61), q("0"));
}

// ------------------------------------------------------------ copies and order

TEST_P(ListContextual, TheCopiesGoToTheClipboard) {
  albums([](CCQRXList& l) { l.mColumnWidths = q("120,80"); });
  choose(q("Copy sql search string in Clipboard"));
  EXPECT_FALSE(list->mLastSQLSearchString.isEmpty());
  EXPECT_EQ(clipboard(), list->mLastSQLSearchString);
  choose(q("Copy column widths"));
  EXPECT_EQ(clipboard(), q("120,80"));
  choose(q("Copy actual column rowIDs"));
  QStringList ids{q("1")};
  for (int id = 61; id <= 90; ++id) ids << QString::number(id);
  EXPECT_EQ(clipboard(), ids.join(u','));
}

TEST_P(ListContextual, ClearingTheManualOrderIsOneStatementOverTheFilter) {
  includedAlbums();
  select({65});
  log->executed.clear();
  choose(q("Clear the manual sort"));
  ASSERT_EQ(log->executed.size(), 1) << log->executed.join(u'\n').toStdString();
  EXPECT_TRUE(log->executed[0].startsWith(q("update album set __list_order=0 where albumid IN (select ")))
      << log->executed[0].toStdString();
  EXPECT_EQ(scratch.count(q("album"), q("artistid=1 and __list_order<>0")), 0);
  EXPECT_EQ(scratch.count(q("album"), q("artistid<>1 and __list_order<>0")), 59);
  // The list falls back on its sort, the selection kept.
  EXPECT_EQ(rowTag(0), 1);
  EXPECT_EQ(held(), std::vector<qint64>{65});
}

// ------------------------------------------------------------ new windows

TEST_P(ListContextual, NewWindowsShowTheSelectionOrTheList) {
  // The lists work on the registered database, whose index the window
  // factory is given.
  owner.database = nullptr;
  values.database = nullptr;
  // One-to-many: the selected albums, or every album of the list.
  includedAlbums();
  select({61, 62});
  choose(q("Open selection in a new window"));
  ASSERT_NE(openedList(), nullptr);
  EXPECT_EQ(opened, QStringList{q("1 album")});
  EXPECT_EQ(openedList()->mActualRecordCount, 2);
  choose(q("Open the list in a new window"));
  EXPECT_EQ(openedList()->mActualRecordCount, 31);
  delete list;

  // Many-to-many: link rows stand for the albums they name.
  drawn(q("playlist_track"), q("playlist_track.id,playlist_track.albumid"), [](CCQRXList& l) {
    l.mFatherFieldName = q("playlist.playlistid");
    l.mSonFieldName = q("playlist_track.playlistid");
    l.mSonRowtagTableAndField = q("album.albumid");
    l.mFatherValue = q("1");
  });
  ASSERT_TRUE(list->isLinkedNN());
  select({1});  // the link to album 5
  choose(q("Open selection in a new window"));
  EXPECT_EQ(opened.last(), q("1 album"));
  EXPECT_EQ(openedList()->mActualRecordCount, 1);
  EXPECT_EQ(openedList()->inListbox()->RowTag(0).toLongLong(), 5);
  list->DeselectAll();
  choose(q("Open the list in a new window"));
  EXPECT_EQ(openedList()->mActualRecordCount, 3);
  // Nothing selected: the window shows every record.
  choose(q("Open selection in a new window"));
  EXPECT_EQ(openedList()->mActualRecordCount, 90);
  delete list;

  // A plain list hands over its filter, never reading its ids.
  drawn(q("artist"), q("artist.artistid,artist.name"),
        [](CCQRXList& l) { l.mPermanentWHereClause = q("artist.artistid<=10"); });
  select({3});
  choose(q("Open the list in a new window"));
  EXPECT_EQ(opened.last(), q("1 artist"));
  EXPECT_EQ(openedList()->mActualRecordCount, 10);
  EXPECT_TRUE(openedList()->mWhereRowIDClause.contains(q("IN (select artist.artistid from artist")))
      << openedList()->mWhereRowIDClause.toStdString();
  delete list;

  // A table the factory does not know: no window, nothing more.
  const size_t before = windows.size();
  drawn(q("playlist_track"), q("playlist_track.id"), [](CCQRXList& l) {
    l.mFatherFieldName = q("playlist.playlistid");
    l.mSonFieldName = q("playlist_track.playlistid");
    l.mSonRowtagTableAndField = q("ghost.ghostid");
    l.mFatherValue = q("1");
  });
  choose(q("Open the list in a new window"));
  EXPECT_EQ(opened.last(), q("1 ghost"));
  EXPECT_EQ(windows.size(), before);
}

// ------------------------------------------------------------ line colours

TEST_P(ListContextual, LineColoursAreChosenKeptOrDeleted) {
  albums([](CCQRXList& l) { l.mAllowLineColorChange = true; });
  ASSERT_EQ(rowTag(1), 61);
  list->mLastRowClic = 1;
  // Album 61 has no colour: a cancelled chooser changes nothing, redraws
  // nothing.
  list->mLastSQLSearchString.clear();
  choose(q("Set line color…"));
  EXPECT_EQ(dialogs().colorRequests, 1);
  EXPECT_EQ(albumValue(q("__list_line_color"), 61), QString());
  EXPECT_TRUE(list->mLastSQLSearchString.isEmpty());

  dialogs().colorAnswers = {QColor(0x00, 0x80, 0xFF)};
  choose(q("Set line color…"));
  EXPECT_EQ(albumValue(q("__list_line_color"), 61), q("&h000080FF"));
  EXPECT_FALSE(list->mLastSQLSearchString.isEmpty());
  // The chooser starts from the stored colour.
  choose(q("Set line color…"));
  EXPECT_EQ(dialogs().colorInitials.back(), QColor(0x00, 0x80, 0xFF));

  choose(q("Delete line color"));
  EXPECT_EQ(albumValue(q("__list_line_color"), 61), QString());
  EXPECT_EQ(albumValue(q("__list_line_color"), 2), q("&h00FF0000"));
  EXPECT_TRUE(dialogs().messages.empty());

  // Without the write right on the table nothing is asked or written.
  loginAnn(scratch, *db, {});
  QRXDatabaseModule::QRXCurrentGroupRights.push_back({q("album"), q("*"), true, true, true, false, true});
  choose(q("Set line color…"));
  EXPECT_EQ(dialogs().colorRequests, 3);
}

// ------------------------------------------------------------ Set Value

TEST_P(ListContextual, SetValueWritesALiteralOfTheFieldsKind) {
  albums();
  select({61, 62});
  struct Case {
    QString field;
    QString value;
    QString stored;  // read back from album 61; SQLite, PostgreSQL
    QString storedPg;
  };
  const std::vector<Case> cases = {
      {q("title"), q("It's \"live\""), q("It's \"live\""), q("It's \"live\"")},
      {q("on sale"), q("vrai"), q("1"), q("1")},
      {q("on sale"), q("no"), q("0"), q("0")},
      {q("price"), q("12.5"), q("12.5"), q("12.50")},
      {q("released"), q("2021-05-06"), q("2021-05-06"), q("2021-05-06")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.toStdString() + " " + c.value.toStdString());
    dialogs().messages.clear();
    dialogs().messageAnswers = {2};
    choose(c.value, q("SetValue,%1,%2").arg(c.field, c.value));
    ASSERT_EQ(dialogs().messages.size(), 1u);
    EXPECT_EQ(dialogs().messages[0].message,
              q("Set the 2 selected item(s) the value %1 for the field %2 ?").arg(c.value, c.field));
    const QString column = c.field.contains(u' ') ? u'"' + c.field + u'"' : c.field;
    EXPECT_EQ(albumValue(column, 61), isPostgres() ? c.storedPg : c.stored);
    EXPECT_EQ(albumValue(column, 62), albumValue(column, 61));
  }
  EXPECT_EQ(albumValue(q("title"), 63), q("Title 63"));

  // A field item asks the owner for the value; an empty answer writes
  // nothing and asks nothing.
  dialogs().messages.clear();
  choose(q("title…"), q("SetValue,title"));
  EXPECT_EQ(values.events.filter(q("HandleChooseValue")), QStringList{q("HandleChooseValue title")});
  EXPECT_TRUE(dialogs().messages.empty());
  values.chosenValue = q("Chosen");
  dialogs().messageAnswers = {1};  // declined: Return keeps
  choose(q("title…"), q("SetValue,title"));
  EXPECT_EQ(albumValue(q("title"), 61), q("It's \"live\""));
  // The submenu item itself does nothing.
  choose(q("Set Value to Selection"), q("SetValue"));
  EXPECT_EQ(dialogs().messages.size(), 1u);
}

TEST_P(ListContextual, SetValueRefusesUnknownFieldsBadValuesAndMissingRights) {
  albums();
  // Nothing selected: every record of the filter, counted, by the filter.
  dialogs().messageAnswers = {2};
  log->executed.clear();
  choose(q("7"), q("SetValue,price,7"));
  ASSERT_EQ(dialogs().messages.size(), 1u);
  EXPECT_EQ(dialogs().messages[0].message, q("Set the 31 selected item(s) the value 7 for the field price ?"));
  EXPECT_EQ(scratch.count(q("album"), q("price=7")), 31);
  EXPECT_EQ(scratch.count(q("album"), q("artistid=1 and price=7")), 31);
  ASSERT_EQ(log->executed.size(), 1);
  EXPECT_TRUE(log->executed[0].contains(q("where albumid IN (select album.albumid from album")))
      << log->executed[0].toStdString();

  select({61});
  dialogs().messages.clear();
  // A field the table lacks, and a value that is no number: alerts only.
  choose(q("x"), q("SetValue,ghost,x"));
  choose(q("abc"), q("SetValue,price,abc"));
  EXPECT_EQ(dialogs().shownTexts(), (QStringList{q("SelectionSetValue: unknown field\nghost"),
                                                 q("The value of \"price\" is not a number: \"abc\"")}));
  EXPECT_EQ(albumValue(q("price"), 61).toDouble(), 7);

  // Without the write right on the field: nothing asked, nothing written.
  loginAnn(scratch, *db, {});
  QRXDatabaseModule::QRXCurrentGroupRights.push_back({q("album"), q("*"), true, true, true, true, true});
  QRXDatabaseModule::QRXCurrentGroupRights.push_back({q("album"), q("price"), true, true, true, false, true});
  dialogs().messages.clear();
  choose(q("8"), q("SetValue,price,8"));
  EXPECT_TRUE(dialogs().messages.empty());
  EXPECT_EQ(albumValue(q("price"), 61).toDouble(), 7);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListContextual, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
