// The find dialog's recent searches on a preference store of the test's
// own: titles and contents of simple and advanced searches, the cap of 15,
// duplicates ignoring case, the menu's order through the popup seam, a
// pick kept by OK once the list applied the search and forgotten by
// Cancel, "Clear List" for one table only, the newest search shown again
// at opening (rows tagged in the list's database) and a damaged store.
#include "FindRowsSupport.h"

#include "records/DatabasePreferences.h"
#include "search/SearchLayerRegistration.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace findrows;

namespace {

const QString kTitles = q("_prefRecentSearchesTitles");
const QString kContents = q("_prefRecentSearchesContents");

QStringList stored(const QString& key, const QString& table) {
  return QRXDatabaseModule::QRXGetPreferenceStringArrayValue(key + table, true);
}

void store(const QString& table, const QStringList& titles, const QStringList& contents) {
  QRXDatabaseModule::QRXSetPreferenceValue(kTitles + table, titles, true, false, false);
  QRXDatabaseModule::QRXSetPreferenceValue(kContents + table, contents, true, false, false);
}

}  // namespace

class RecentSearches : public FindRows {
protected:
  // A new dialog confirmed with the simple search text, which the list
  // then applied.
  void confirmSimple(const QString& text) {
    openDialog();
    w->Shrink();
    w->FindField()->setText(text);
    confirm();
  }
  // OK, and the list's word that its database took the search.
  void confirm() {
    w->OKButton_Action();
    w->searchApplied();
  }
  // A row tagged with the field its cell names, if any.
  void addRow(const QStringList& texts) {
    grid().AddRow(texts);
    if (const std::shared_ptr<QRXField> field = db->GetField(texts.at(1)))
      grid().setRowTag(grid().RowCount() - 1, qrxsearch::rowTag(field));
  }
  // Find… on the list; step works on the dialog inside its modal loop
  // (what it leaves open ends with Cancel).
  void find(const std::function<void(QRXFindWindow&)>& step) {
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QRXFindWindow*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      shown = true;
      step(*dialog);
      if (dialog->isVisible()) dialog->CancelButton()->click();
    });
    EXPECT_TRUE(list->_EditionChercher_Action());
    EXPECT_TRUE(shown);
  }
  QStringList menuTexts() {
    QStringList texts;
    for (const platform::MenuItem& item : w->recentSearchesMenu()) texts << item.text;
    return texts;
  }
  // The stored lists as a new store reads them from the file.
  QStringList onDisk(const QString& key, const QString& table) {
    Preference fresh(q("search.prefs"), QString(), QString());
    return fresh.GetPrefStringArrayValue(key + table);
  }
};

TEST_F(RecentSearches, TitlesAndContentsOfSimpleAndAdvancedSearches) {
  makeList(q("album"), q("title"));
  openDialog();
  const QStringList best = {"", "album.title", "contains", "Best"};
  const QStringList more = {"Or", "album.albumid", "is more than", "10"};
  const struct {
    const char* name;
    bool advanced;
    QString text;
    std::vector<QStringList> rows;
    QString title, content;
  } cases[] = {
      {"simple", false, q("Best of"), {}, q("Best of"), q("SIMPLE\rBest of")},
      {"simple empty", false, QString(), {}, QString(), q("SIMPLE\r")},
      {"simple with rows left", false, q("x"), {best}, q("x"), q("SIMPLE\rx")},
      // The list searches the typed text while the rows give no condition.
      {"no row", true, q("typed"), {}, q("typed"), q("SIMPLE\rtyped")},
      {"a row of no field", true, q("typed"), {{"", "nothing.here", "contains", "x"}}, q("typed"), q("SIMPLE\rtyped")},
      {"one row",
       true,
       q("ignored"),
       {best},
       q("album.title contains Best"),
       q("ADVANCED\r1\n\talbum.title\tcontains\tBest")},
      {"two rows",
       true,
       QString(),
       {best, more},
       q("(album.title contains Best) Or (album.albumid is more than 10)"),
       q("ADVANCED\r2\n\talbum.title\tcontains\tBest\nOr\talbum.albumid\tis more than\t10")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.advanced)
      w->Expand();
    else
      w->Shrink();
    w->FindField()->setText(c.text);
    grid().DeleteAllRows();
    for (const QStringList& row : c.rows) addRow(row);
    EXPECT_EQ(w->ComposeSearchTitle(), c.title);
    EXPECT_EQ(w->ComposeSearchContent(), c.content);
  }
}

// A search typed in the search field while the advanced grid is open,
// confirmed with Return, is the typed search: its recent entry has the
// text as title and applies it again, from the menu or as the newest
// search the dialog opens on.
TEST_F(RecentSearches, ATypedSearchWithTheGridOpenIsKeptAndAppliedAsTyped) {
  qrxsearch::registerSearchLayer();
  ASSERT_TRUE(scratch.exec(q("INSERT INTO track (trackid, name) VALUES (1,'Todan Road'),(2,'Rock'),(3,'todan'),"
                             "(4,'Rocks')")));
  makeList(q("track"), q("name"));
  list->mWhereClause = list->mSavedWhereClause = q("upper(track.name) like upper('%§§%')");
  list->mCanFind = true;
  window.show();
  list->RedrawListbox(true, false);
  const auto typeAndReturn = [](const char* text, bool advanced) {
    return [text, advanced](QRXFindWindow& dialog) {
      advanced ? dialog.Expand() : dialog.Shrink();
      dialog.ListboxAdvancedSearch()->DeleteAllRows();
      dialog.FindField()->setText(q(text));
      QTest::keyClick(dialog.FindField(), Qt::Key_Return);
    };
  };
  const auto shownIds = [this] {
    std::vector<qint64> ids = list->GetActualListOfRowID();
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  find(typeAndReturn("Todan", true));
  ASSERT_EQ(list->mActualRecordCount, 2);
  EXPECT_EQ(stored(kTitles, q("track")), QStringList({q("Todan")}));
  EXPECT_EQ(stored(kContents, q("track")), QStringList({q("SIMPLE\rTodan")}));
  // Opened again, the dialog shows the typed search, and Return applies it.
  bool shownAsTyped = false;
  find([&shownAsTyped](QRXFindWindow& dialog) {
    shownAsTyped = !dialog.advancedMode() && dialog.FindField()->text() == q("Todan");
    QTest::keyClick(dialog.FindField(), Qt::Key_Return);
  });
  EXPECT_TRUE(shownAsTyped);
  EXPECT_EQ(shownIds(), std::vector<qint64>({1, 3}));

  find(typeAndReturn("rock", false));
  ASSERT_EQ(list->mActualRecordCount, 2);
  // The menu's second row is the typed search; chosen, it shows as typed
  // and Return applies it.
  bool simple = false;
  find([&simple](QRXFindWindow& dialog) {
    dialog.BevelButtonRecentSearches_Action(1);
    simple = !dialog.advancedMode() && dialog.FindField()->text() == q("Todan");
    QTest::keyClick(dialog.FindField(), Qt::Key_Return);
  });
  EXPECT_TRUE(simple);
  EXPECT_EQ(shownIds(), std::vector<qint64>({1, 3}));
  EXPECT_EQ(stored(kTitles, q("track")), QStringList({q("rock"), q("Todan")}));
  CCQRXList::setFindDialogFactory({});
}

TEST_F(RecentSearches, FifteenAreKeptWithoutDuplicatesNewestFirstInTheMenu) {
  makeList(q("track"), q("name"));
  for (int i = 1; i <= 16; ++i) confirmSimple(QStringLiteral("s%1").arg(i));
  QStringList expected;
  for (int i = 2; i <= 16; ++i) expected << QStringLiteral("s%1").arg(i);
  EXPECT_EQ(stored(kTitles, q("track")), expected);
  EXPECT_EQ(stored(kContents, q("track")).first(), q("SIMPLE\rs2"));
  EXPECT_EQ(onDisk(kTitles, q("track")), expected);

  // The same title in other letters adds nothing and moves nothing.
  confirmSimple(q("S5"));
  EXPECT_EQ(stored(kTitles, q("track")), expected);
  EXPECT_EQ(stored(kContents, q("track")).at(3), q("SIMPLE\rs5"));

  // A new dialog shows the newest search, its text selected; the menu
  // lists the titles newest first, then a separator and "Clear List".
  openDialog();
  EXPECT_FALSE(w->advancedMode());
  EXPECT_EQ(w->FindField()->text(), q("s16"));
  EXPECT_EQ(w->FindField()->selectedText(), q("s16"));
  QStringList menu;
  for (int i = 16; i >= 2; --i) menu << QStringLiteral("s%1").arg(i);
  EXPECT_EQ(menuTexts(), menu + QStringList({"-", "Clear List"}));
  EXPECT_EQ(w->recentSearchesMenu().back().name, q("16"));

  // Through the button and the popup seam.
  menus().choices = {q("3")};
  w->BevelButtonRecentSearches()->click();
  ASSERT_EQ(menus().shown.size(), 1u);
  EXPECT_EQ(w->FindField()->text(), q("s13"));
  EXPECT_EQ(menuTexts().first(), q("s13"));
  EXPECT_FALSE(w->BevelButtonRecentSearches()->icon().isNull());
}

TEST_F(RecentSearches, APickReachesTheStoreOnlyThroughOK) {
  makeList(q("track"), q("name"));
  store(q("track"), {"a", "b", "c"}, {"SIMPLE\ra", "SIMPLE\rb", "SIMPLE\rc"});
  openDialog();
  w->BevelButtonRecentSearches_Action(2);  // "a", the oldest
  EXPECT_EQ(w->FindField()->text(), q("a"));
  EXPECT_EQ(w->mRecentSearchesTitles, QStringList({"b", "c", "a"}));
  w->CancelButton_Action();
  EXPECT_EQ(stored(kTitles, q("track")), QStringList({"a", "b", "c"}));

  openDialog();
  EXPECT_EQ(w->FindField()->text(), q("c"));
  w->BevelButtonRecentSearches_Action(2);
  // OK alone stores nothing: the list has not applied the search yet.
  w->OKButton_Action();
  EXPECT_EQ(stored(kTitles, q("track")), QStringList({"a", "b", "c"}));
  w->searchApplied();
  EXPECT_EQ(stored(kTitles, q("track")), QStringList({"b", "c", "a"}));
  EXPECT_EQ(stored(kContents, q("track")), QStringList({"SIMPLE\rb", "SIMPLE\rc", "SIMPLE\ra"}));
  EXPECT_EQ(onDisk(kContents, q("track")), QStringList({"SIMPLE\rb", "SIMPLE\rc", "SIMPLE\ra"}));
}

TEST_F(RecentSearches, ClearListRemovesThisTablesListsOnlyEvenBeforeCancel) {
  makeList(q("track"), q("name"));
  store(q("track"), {"a", "b"}, {"SIMPLE\ra", "SIMPLE\rb"});
  store(q("trackplus"), {"kept"}, {"SIMPLE\rkept"});
  openDialog();
  // "Clear List" is named by its row, n + 1.
  menus().choices = {q("3")};
  w->BevelButtonRecentSearches()->click();
  EXPECT_TRUE(w->mRecentSearchesTitles.isEmpty());
  EXPECT_TRUE(w->mRecentSearchesContents.isEmpty());
  EXPECT_TRUE(w->recentSearchesMenu().empty());
  w->CancelButton_Action();
  EXPECT_TRUE(onDisk(kTitles, q("track")).isEmpty());
  EXPECT_TRUE(onDisk(kContents, q("track")).isEmpty());
  EXPECT_EQ(onDisk(kTitles, q("trackplus")), QStringList({"kept"}));
  EXPECT_EQ(stored(kContents, q("trackplus")), QStringList({"SIMPLE\rkept"}));

  // The next confirmed search is the only one.
  confirmSimple(q("new"));
  EXPECT_EQ(stored(kTitles, q("track")), QStringList({"new"}));
}

TEST_F(RecentSearches, TheNewestAdvancedSearchIsShownTaggedInTheListsDatabase) {
  auto first = addExtension(*app, q("Sold in"), q("track"), QStringList({q("is")}));
  auto last = addExtension(*app, q("SOLD IN"), q("track"), QStringList({q("is")}));
  makeList(q("track t"), q("name"));
  store(q("track"), {"old", "rows"},
        {"SIMPLE\rold", "ADVANCED\r4\n\ttrack.name\tcontains\tro\nOr\talbum.title\tbegins with\tB\n"
                        "And\tsold in\tis\t3\nAnd\ttrack.name) OR (1=1\tcontains\tx\textra\n"});
  openDialog();
  EXPECT_TRUE(w->advancedMode());
  EXPECT_TRUE(w->FindField()->text().isEmpty());
  ASSERT_EQ(grid().RowCount(), 4);
  EXPECT_EQ(cells(1), QStringList({"Or", "album.title", "begins with", "B"}));
  EXPECT_EQ(tagField(0), db->GetField(q("track.name")));
  EXPECT_EQ(tagField(1), db->GetField(q("album.title")));
  EXPECT_EQ(tagExtension(2), last);
  EXPECT_NE(tagExtension(2), first);
  // A field cell that names no field keeps its texts and no tag; what is
  // composed comes from the tagged rows only.
  EXPECT_EQ(cells(3), QStringList({"And", "track.name) OR (1=1", "contains", "x"}));
  EXPECT_FALSE(grid().RowTag(3).isValid());
  // The list's query does not join album: its row goes through the link.
  EXPECT_EQ(w->ComposeSQLSearch(), q("(t.name  LIKE '%RO%') OR (t.albumid IN (SELECT album.albumid FROM album "
                                     "WHERE (album.title  LIKE 'B%')))"));
  EXPECT_EQ(grid().CellBorderBottom(0, 0), GridCodes::BorderDefault);
  EXPECT_EQ(grid().ListIndex(), -1);
  EXPECT_FALSE(w->MoinsBtn()->isEnabled());

  // The simple one, picked: simple mode, the text selected, the rows kept.
  w->BevelButtonRecentSearches_Action(1);
  EXPECT_FALSE(w->advancedMode());
  EXPECT_EQ(w->FindField()->selectedText(), q("old"));
  EXPECT_EQ(grid().RowCount(), 4);
}

TEST_F(RecentSearches, RowsOfAListOfAnotherDatabaseAreTaggedThere) {
  makeList(q("invoice i"), q("total"), 2);
  store(q("invoice"), {"t"}, {"ADVANCED\r1\n\tinvoice.total\tis more than\t100"});
  openDialog();
  ASSERT_EQ(grid().RowCount(), 1);
  ASSERT_NE(tagField(0), nullptr);
  EXPECT_EQ(tagField(0), db2->GetField(q("invoice.total")));
  EXPECT_EQ(db->GetField(q("invoice.total")), nullptr);
}

TEST_F(RecentSearches, ADamagedStoreIsReadAsFarAsBothListsGo) {
  makeList(q("track"), q("name"));
  store(q("track"), {"a", "b", "c"}, {"neither", "ADVANCED\rnot a count"});
  openDialog();
  EXPECT_EQ(w->mRecentSearchesTitles, QStringList({"a", "b"}));
  EXPECT_EQ(menuTexts(), QStringList({"b", "a", "-", "Clear List"}));
  // The newest restores an empty grid in advanced mode.
  EXPECT_TRUE(w->advancedMode());
  EXPECT_EQ(grid().RowCount(), 0);
  // A content of no known form changes nothing, but its entry moves up.
  w->FindField()->setText(q("typed"));
  w->BevelButtonRecentSearches_Action(1);
  EXPECT_EQ(w->FindField()->text(), q("typed"));
  EXPECT_EQ(w->mRecentSearchesTitles, QStringList({"b", "a"}));
}

TEST_F(RecentSearches, ADialogWithoutRecentSearchesKeepsAndOffersNothing) {
  makeList(q("track"), q("name"));
  store(q("track"), {"a"}, {"SIMPLE\ra"});
  openDialog(false);
  EXPECT_TRUE(w->FindField()->text().isEmpty());
  w->BevelButtonRecentSearches()->click();
  EXPECT_TRUE(menus().shown.empty());
  w->FindField()->setText(q("b"));
  confirm();
  EXPECT_EQ(stored(kTitles, q("track")), QStringList({"a"}));
}

TEST_F(RecentSearches, TheListsFindCommandRecordsAtOKAndShowsTheSearchNextTime) {
  qrxsearch::registerSearchLayer();
  makeList(q("track"), q("name"));
  list->mWhereClause = q("upper(track.name) like upper('%§§%')");
  list->mCanFind = true;
  window.show();
  find([](QRXFindWindow& dialog) {
    dialog.FindField()->setText(q("rock"));
    dialog.OKButton()->click();
  });
  EXPECT_EQ(onDisk(kTitles, q("track")), QStringList({"rock"}));
  QString restored;
  find([&restored](QRXFindWindow& dialog) { restored = dialog.FindField()->selectedText(); });
  EXPECT_EQ(restored, q("rock"));
  CCQRXList::setFindDialogFactory({});
}
