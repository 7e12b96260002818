// Find… with a scripted dialog (advanced and simple searches, quotes,
// narrowing within the records shown, cancel), Show All, Show Selected,
// Invert Selection and the guard of Replace….
#include "ListDataFixture.h"

using namespace listtest;

namespace {

// Runs the list's search commands through their menu handlers, with scripted dialogs in place of
// real ones, and checks the search left on the list, the record count and the events raised. A
// find passes from the handler to the installed factory, then to the scripted dialog, whose fields
// the handler reads back. The search lives in three places: mWhereClause holds the template or a
// composed condition, mWhereParameters the typed text, and mWhereRowIDClause a restriction by
// record id. The commands differ in which of these they keep, replace or empty.
struct FindScript {
  bool ok = true;
  QString sql;
  QString text;
  bool inSelection = false;
};

class ScriptedFindDialog : public CCQRXListFindDialog {
public:
  ScriptedFindDialog(FindScript script, QStringList* asked) : mScript(std::move(script)), mAsked(asked) {}
  // Fills in the answers and returns at once, with no event loop. The entry in asked comes after
  // the factory's own, which lets a test check that the dialog was both made and shown.
  void show(CCQRXList&, QWidget*) override {
    *mAsked << q("shown");
    mResult = mScript.ok;
    mSQLSearchString = mScript.sql;
    FindFieldText = mScript.text;
    cbSearchInSelection = mScript.inSelection;
  }

private:
  FindScript mScript;
  QStringList* mAsked;
};

class InvertOwner : public RecordingListOwner {
public:
  qint64 before = -1;
  void AfterInvertSelection(CCQRXList&, const std::shared_ptr<QRXSelection>& selection) override {
    events << q("AfterInvertSelection");
    // The count is taken during the call, as it stands when the owner is told.
    before = selection->Count();
  }
};

class ListFind : public ListFixture {
protected:
  void TearDown() override {
    // The factories belong to the class and not to one list, and the one set by find() captures
    // this fixture, so it must not outlive the test.
    CCQRXList::setFindDialogFactory({});
    CCQRXList::setReplaceDialogFactory({});
    ListFixture::TearDown();
  }
  // The artists whose name holds the search text.
  CCQRXList& searchable() {
    CCQRXList& l = makeList(q("artist"), q("artist.artistid,artist.name"), q("artist.artistid asc"),
                            [](CCQRXList& list) {
                              // The typed text takes the place of §§. Both sides are put in upper
                              // case, so the search ignores case.
                              list.mWhereClause = q("upper(artist.name) like upper('%§§%')");
                              list.mCanFind = true;
                            });
    l.RedrawListbox(true, false);
    return l;
  }
  bool find(CCQRXList& l, FindScript script) {
    // Each call installs a new factory holding its own copy of the script, so finds in one test
    // can answer differently. The entries in asked add up over the calls.
    CCQRXList::setFindDialogFactory([this, script](const QString& table, bool recent) {
      asked << table + (recent ? q(" recent") : q(""));
      return std::make_unique<ScriptedFindDialog>(script, &asked);
    });
    return l._EditionChercher_Action();
  }
  QStringList asked;
};

TEST_P(ListFind, WithoutADialogFindAndReplaceSayNotYet) {
  CCQRXList& l = searchable();
  // The command counts as handled even though there is no dialog to open; the alert is the only
  // effect.
  EXPECT_TRUE(l._EditionChercher_Action());
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts()[0].startsWith(q("Find:"))) << alerts()[0].toStdString();
  EXPECT_TRUE(l._EditReplace_Action());
  ASSERT_EQ(alerts().size(), 2);
  EXPECT_TRUE(alerts()[1].startsWith(q("Replace:"))) << alerts()[1].toStdString();
  EXPECT_EQ(l.mActualRecordCount, 60);
}

TEST_P(ListFind, ASimpleFindDoublesQuotesAndNarrowsWithinTheRecordsShown) {
  CCQRXList& l = searchable();
  owner.events.clear();
  EXPECT_TRUE(find(l, {true, QString(), q("O'B"), false}));
  EXPECT_EQ(asked, QStringList({q("artist recent"), q("shown")}));
  // The quote is doubled before the text goes into the template's SQL literal, where a single one
  // would end the literal early.
  EXPECT_EQ(l.mWhereParameters, q("O''B"));
  EXPECT_EQ(l.mActualRecordCount, 1);
  EXPECT_EQ(owner.events.last(), q("changeRecords SELECTION"));

  EXPECT_TRUE(find(l, {true, QString(), q("Artist 1"), false}));
  EXPECT_EQ(l.mActualRecordCount, 10);  // 10 … 19
  EXPECT_TRUE(l.mWhereRowIDClause.isEmpty());
  // Within the records shown: the ids shown become the restriction.
  EXPECT_TRUE(find(l, {true, QString(), q("5"), true}));
  EXPECT_EQ(l.mActualRecordCount, 1);  // Artist 15 only
  EXPECT_TRUE(l.mWhereRowIDClause.startsWith(q("artist.artistid IN (")));
  // This text would match the whole table, so a count of 1 shows that the restriction by id still
  // applies.
  EXPECT_TRUE(find(l, {true, QString(), q("Artist"), true}));  // stays narrowed
  EXPECT_EQ(l.mActualRecordCount, 1);
}

// A template that takes the typed text as a number or a date reads it in
// the user's locale for the column it compares; a text the column cannot
// read is said once, naming the field and the text, and the list keeps
// its search.
TEST_P(ListFind, ASimpleFindReadsNumbersAndDatesInTheUsersLocale) {
  const auto albums = [this](const char* where) -> CCQRXList& {
    CCQRXList& l = makeList(q("album al"), q("al.albumid,al.title,al.price"), q("al.albumid asc"),
                            [where](CCQRXList& list) {
                              list.mWhereClause = q(where);
                              list.mCanFind = true;
                            });
    l.RedrawListbox(true, false);
    return l;
  };
  // The same characters mean different values by locale: "-1.000" is minus one thousand in German,
  // and "5.1.20" is 5 January 2020. The threshold 80.5 leaves the nine prices from 81.50 to 89.50.
  const struct {
    const char* locale;
    const char* where;
    const char* typed;
    qint64 found;  // -1: refused
  } cases[] = {
      {"C", "al.price >= §d§", "-1,000.00", 81},  // every price but the NULL ones
      {"C", "al.price >= §d§", "80.5", 9},        // 81.50 … 89.50
      {"de_DE", "al.price >= §d§", "80,5", 9},
      {"de_DE", "al.price >= §d§", "-1.000", 81},
      {"C", "al.released = '§dt§'", "2020-01-05", 4},  // albums 4, 32, 60, 88
      {"de_DE", "al.released = '§dt§'", "5.1.20", 4},
      {"C", "al.price >= §d§", "ten", -1},
      {"de_DE", "al.price >= §d§", "1,2,3", -1},
      {"de_DE", "al.released = '§dt§'", "31.2.2020", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.where + " " + c.typed);
    // The locale is pinned before the list is built and searched, so that the whole case runs
    // under it.
    qrxtest::doubles().desktop->pinnedLocale = QLocale(QString::fromLatin1(c.locale));
    CCQRXList& l = albums(c.where);
    ASSERT_EQ(l.mActualRecordCount, 90);
    const qsizetype alertsBefore = alerts().size();
    EXPECT_TRUE(find(l, {true, QString(), q(c.typed), false}));
    if (c.found >= 0) {
      EXPECT_EQ(l.mActualRecordCount, c.found);
      EXPECT_EQ(alerts().size(), alertsBefore) << alerts().join(q("|")).toStdString();
      continue;
    }
    ASSERT_EQ(alerts().size(), alertsBefore + 1);
    const QString field = QString::fromLatin1(c.where).contains(q("price")) ? q("price") : q("released");
    EXPECT_TRUE(alerts().last().contains(q("\"%1\"").arg(field))) << alerts().last().toStdString();
    EXPECT_TRUE(alerts().last().contains(q("\"%1\"").arg(q(c.typed)))) << alerts().last().toStdString();
    // The refused text is not kept as the search, so a later redraw cannot send it to the engine.
    EXPECT_TRUE(l.mWhereParameters.isEmpty());
    EXPECT_EQ(l.mActualRecordCount, 90);
  }
  // The desktop double is shared, so a German locale left here would change how later tests read
  // numbers and dates.
  qrxtest::doubles().desktop->pinnedLocale = QLocale(QLocale::English, QLocale::UnitedStates);
}

TEST_P(ListFind, AnAdvancedFindComposesTheConditionAndKeepsTheSearchText) {
  CCQRXList& l = searchable();
  ASSERT_TRUE(find(l, {true, QString(), q("Artist 2"), false}));
  // A script with SQL text is the advanced case: its condition replaces the template whole. The
  // earlier "Artist 2" stays in mWhereParameters but no longer filters, hence three records.
  ASSERT_TRUE(find(l, {true, q("artist.artistid <= 3"), QString(), false}));
  EXPECT_EQ(l.mWhereClause, q("artist.artistid <= 3"));
  EXPECT_TRUE(l.mWhereClauseIsComposed);
  EXPECT_EQ(l.mWhereParameters, q("Artist 2"));
  EXPECT_EQ(l.mActualRecordCount, 3);
  // Cancel changes nothing and raises nothing.
  owner.events.clear();
  // The script carries 1=0, which would empty the list if a cancelled dialog's fields were read.
  EXPECT_TRUE(find(l, {false, q("1=0"), q("x"), true}));
  EXPECT_EQ(l.mWhereClause, q("artist.artistid <= 3"));
  EXPECT_EQ(l.mActualRecordCount, 3);
  EXPECT_TRUE(owner.events.isEmpty());
  // A simple find goes back to the template.
  ASSERT_TRUE(find(l, {true, QString(), q("Artist 0"), false}));
  EXPECT_FALSE(l.mWhereClauseIsComposed);
  // The template survives an advanced find in mSavedWhereClause, from which the simple find takes
  // it back.
  EXPECT_EQ(l.mWhereClause, l.mSavedWhereClause);
}

TEST_P(ListFind, ShowSelectedKeepsTheSearchShowAllDropsEverything) {
  CCQRXList& l = searchable();
  ASSERT_TRUE(find(l, {true, QString(), q("Artist 1"), false}));
  // Names count from 0 and ids from 1, so id 11 is Artist 10. Id 30 is Artist 29, which the
  // current search does not match.
  l.mSelectedRowIDs->AddElement(11);  // Artist 10
  l.mSelectedRowIDs->AddElement(12);
  l.mSelectedRowIDs->AddElement(30);  // selected earlier, not found now
  EXPECT_TRUE(l._EditionShowSelectedMenu_Action());
  // All three ids go into the restriction, but the search still applies as well, so only 11 and 12
  // are shown.
  EXPECT_EQ(l.mWhereRowIDClause, q("artist.artistid IN (11,12,30)"));
  EXPECT_EQ(l.mActualRecordCount, 2);
  // The selection is used up by the command, which is why the next call finds nothing selected.
  EXPECT_EQ(l.mSelectedRowIDs->Count(), 0);
  // Nothing selected: a restriction that selects nothing, never "in ()".
  EXPECT_TRUE(l._EditionShowSelectedMenu_Action());
  EXPECT_EQ(l.mWhereRowIDClause, q("1=0"));
  EXPECT_EQ(l.mActualRecordCount, 0);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();

  // Selects a record again, so that the empty selection below is the work of Show All.
  l.mSelectedRowIDs->AddElement(3);
  owner.events.clear();
  EXPECT_TRUE(l._EditionShowAllMenu_Action());
  EXPECT_TRUE(l.mWhereParameters.isEmpty());
  EXPECT_TRUE(l.mWhereRowIDClause.isEmpty());
  EXPECT_EQ(l.mActualRecordCount, 60);
  EXPECT_EQ(l.mSelectedRowIDs->Count(), 0);
  EXPECT_EQ(owner.events, QStringList({q("changeRecords SELECTION")}));
}

TEST_P(ListFind, InvertShowsWhatWasNotShownAndTwiceGivesItBack) {
  InvertOwner inverting;
  CCQRXList& l = searchable();
  l.setListOwner(&inverting);
  ASSERT_TRUE(find(l, {true, QString(), q("Artist 1"), false}));
  inverting.events.clear();
  EXPECT_TRUE(l._EditInvertSelection_Action());
  EXPECT_EQ(inverting.events, QStringList({q("AfterInvertSelection"), q("changeRecords SELECTION")}));
  // The owner is given the ten records shown before the inversion, not the fifty shown after it.
  EXPECT_EQ(inverting.before, 10);
  EXPECT_EQ(l.mActualRecordCount, 50);
  // The search text has to go: kept beside the NOT restriction, it would leave no record at all.
  // Without it, 60 less 10 gives 50.
  EXPECT_TRUE(l.mWhereParameters.isEmpty());
  EXPECT_TRUE(l.mWhereRowIDClause.startsWith(q("NOT (artist.artistid IN (")));
  EXPECT_TRUE(l._EditInvertSelection_Action());
  EXPECT_EQ(l.mActualRecordCount, 10);
  // Inverting a list that shows nothing restricts nothing.
  l.mWhereRowIDClause = q("1=0");
  l.RedrawListbox(true, false);
  EXPECT_TRUE(l._EditInvertSelection_Action());
  EXPECT_TRUE(l.mWhereRowIDClause.isEmpty());
  EXPECT_EQ(l.mActualRecordCount, 60);
  // The list belongs to the fixture and outlives this local owner, so it is handed back before the
  // local is destroyed.
  l.setListOwner(&owner);
}

TEST_P(ListFind, ReplaceOpensOnlyForAnAdministratorOfASearchableList) {
  CCQRXList& l = searchable();
  int shown = 0;
  class Replace : public CCQRXListReplaceDialog {
  public:
    explicit Replace(int* shown) : mShown(shown) {}
    // Only counts the calls, so the list's records cannot change through the dialog.
    void show(QWidget*) override { ++*mShown; }
    int* mShown;
  };
  qint64 handedOver = -1;
  CCQRXList::setReplaceDialogFactory(
      [&](const QRXDatabasePtr&, const QString& table, const QRXSelectionPtr& selection, CCQRXList&) {
        EXPECT_EQ(table, q("artist"));
        // Nothing is selected in this list, so the 60 expected below are the records shown.
        handedOver = selection->Count();
        return std::make_unique<Replace>(&shown);
      });
  // A database without users tables has nobody to protect: administered.
  ASSERT_TRUE(l.mDatabase->IsCurrentUserAdmin());
  EXPECT_TRUE(l._EditReplace_Action());
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(handedOver, 60);
  l.mCanFind = false;  // the guard holds in the handler too
  // The command still reports itself handled when the guard stops it, so the unchanged count in
  // shown is what proves that no dialog opened.
  EXPECT_TRUE(l._EditReplace_Action());
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(l.mActualRecordCount, 60);  // the list is left as it was
}

// Every command writes the table as the schema model names it, whatever its
// alias in the list's table text.
TEST_P(ListFind, TheUserLogNamesTheTableOneWayForEveryCommand) {
  recordstest::logInTracingUser(*db);

  CCQRXList& l = makeList(q("artist a"), q("a.artistid,a.name"), q("a.artistid asc"), [](CCQRXList& list) {
    list.mWhereClause = q("upper(a.name) like upper('%§§%')");
    list.mCanFind = true;
  });
  l.RedrawListbox(true, false);
  ASSERT_TRUE(find(l, {true, QString(), q("O'B"), false}));
  EXPECT_TRUE(find(l, {false, QString(), q("ignored"), false}));  // cancelled: no row
  ASSERT_TRUE(find(l, {true, q("a.artistid < 3"), QString(), false}));
  l.mSelectedRowIDs->AddElement(1);
  ASSERT_TRUE(l._EditionShowSelectedMenu_Action());
  ASSERT_TRUE(l._EditInvertSelection_Action());
  ASSERT_TRUE(l._EditionShowAllMenu_Action());
  // The whole log is compared, so an extra line from the cancelled find or a change of order fails
  // the test. The search text is logged as it is put into the query, with its quote doubled.
  EXPECT_EQ(recordstest::userLogLines(scratch),
            QStringList({q("artist|-1|Search for O''B"), q("artist|-1|Search for a.artistid < 3"),
                         q("artist|-1|User select 'show selected' menu item"),
                         q("artist|-1|User select 'invert selection' menu item"),
                         q("artist|-1|User select 'show all' menu item")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ListFind, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
