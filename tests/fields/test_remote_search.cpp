// The text field's search in its foreign table on an SQLite file: query
// order and captions, typed SQL matched literally, the choice at focus loss
// (one row, several rows offered, dismissal), results dropped when the text
// empties, and SetForeignRowID; then typed backslashes, wildcards and
// quotes on SQLite, PostgreSQL and MariaDB.
#include "fields/QRXTextField.h"
#include "support/Doubles.h"
#include "support/EngineScratch.h"
#include "windows/WindowsTestSupport.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <memory>

using namespace windowstest;
using recordstest::Engine;

namespace {

// The album page's field of its artist's name, searching the artists.
QRXTextField* artistNameField(TestPage& page, const QRXDatabasePtr& db) {
  // The page's area is the parent, so Qt deletes the field together with the page and callers hold
  // a plain pointer.
  auto* name = new QRXTextField(page.area);
  name->setObjectName(q("QRXTFArtist_Name"));
  name->mTableName = q("artist");
  name->mFieldName = q("name");
  // The join runs from the page's album to the artist over artistid, so the artistid of a found
  // row is what mForeignRowID takes.
  name->mJoinClause = q("JOIN artist USING (artistid)");
  name->mAllowRemoteSearch = true;
  name->SetDatabase(db);
  return name;
}

// Setting the field's text runs the search at once, so a test reads the results on the next line
// without an event loop.
class RemoteSearch : public testing::Test {
protected:
  void SetUp() override {
    recordstest::resetModule();
    calls().clear();
    QString error;
    // The names are picked for the searches: "smi" begins two of them, "jo" begins Jones alone,
    // and the third holds a quote and a semicolon. The album has no artist, so an ID seen later
    // comes from the field.
    ASSERT_TRUE(scratch.open(Engine::SQLite, q(R"(CREATE TABLE artist (
  artistid INTEGER PRIMARY KEY,
  name VARCHAR(120),
  first TEXT
);
CREATE TABLE album (
  albumid INTEGER PRIMARY KEY,
  title TEXT NOT NULL,
  artistid INTEGER REFERENCES artist (artistid)
);
INSERT INTO artist VALUES (1, 'Smith', 'John');
INSERT INTO artist VALUES (2, 'Smithers', 'Ann');
INSERT INTO artist VALUES (3, 'O''Brien; x', 'Pat');
INSERT INTO artist VALUES (4, 'Jones', 'Ann');
INSERT INTO album VALUES (1, 'First', NULL);)"),
                             &error))
        << error.toStdString();
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    page.reset(new TestPage(db, q("album"), 1));
    name = artistNameField(*page, db);
  }
  void TearDown() override {
    // The page and its field go before the module is reset and before the scratch database, a
    // member, is destroyed. If SetUp stopped early the pointer is still null and the reset does
    // nothing.
    page.reset();
    recordstest::resetModule();
  }
  QStringList captions() const {
    QStringList texts;
    // The captions hold the create entry and the separator too, not the found names alone.
    for (const auto& item : name->SearchResults()) texts << item.text;
    return texts;
  }
  void loseFocus() {
    // sendEvent delivers directly, so the field has handled the focus loss on return and need not
    // have had the focus before.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(name, &out);
  }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  std::unique_ptr<TestPage> page;
  QRXTextField* name = nullptr;
};

}  // namespace

TEST_F(RemoteSearch, StartsWithAndContainsInColumnOrderWithDisplayColumns) {
  name->setText(q("smi"));
  EXPECT_EQ(captions(), (QStringList{q("Create new\u2026"), q("-"), q("Smith"), q("Smithers")}));
  name->mStartOrContainsRemoteSearch = 1;
  name->mRemoteSearchDisplay = q("first");
  // "th" begins no name but lies inside Smith and Smithers, so these rows come from the contains
  // mode. The display column follows the name after " -".
  name->setText(q("th"));
  EXPECT_EQ(captions(), (QStringList{q("Create new\u2026"), q("-"), q("Smith -John"), q("Smithers -Ann")}));
  // Rows 0 and 1 are the create entry and the separator, so row 3 is Smithers, whose tag carries
  // artistid 2.
  EXPECT_EQ(name->SearchResults().at(3).tag.toLongLong(), 2);
  name->mRemoteSearchFields = q("first");
  // No name holds "ann": both rows are found through the column first, and they are still sorted
  // by name.
  name->setText(q("ann"));
  EXPECT_EQ(captions(), (QStringList{q("Create new\u2026"), q("-"), q("Jones -Ann"), q("Smithers -Ann")}));
}

TEST_F(RemoteSearch, TypedSqlIsMatchedLiterally) {
  name->setText(q("o'b"));
  // A single match is listed without the create entry and the separator that lead a longer list.
  EXPECT_EQ(captions(), QStringList{q("O'Brien; x")});
  // If the typed quote ended the SQL literal, the OR would let all four artists through. No rows
  // and no dialog mean the text was compared as typed and the query did not fail.
  name->setText(q("x' OR '1'='1"));
  EXPECT_TRUE(captions().isEmpty());
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty());
  name->setText(q("%s"));  // "%" stays a wildcard
  // Starting with "%s" means holding an s anywhere, which is true of three names and not of
  // "O'Brien; x".
  EXPECT_EQ(captions(), (QStringList{q("Create new\u2026"), q("-"), q("Jones"), q("Smith"), q("Smithers")}));
}

TEST_F(RemoteSearch, OneResultIsTakenAtFocusLossAndOnlyOnce) {
  struct Holder : QObject, QRXTextFieldHolder {
    QStringList chosen;
    void ChooseRemoteValue(QRXTextField*, const QString& t, qint64 id) override {
      chosen << t + q(" ") + QString::number(id);
    }
  } holder;
  name->SetHolder(&holder, &holder);
  // Jones is the one match, so focus loss completes the text and sets the ID 4 without a menu.
  name->setText(q("jo"));
  loseFocus();
  EXPECT_EQ(name->text(), q("Jones"));
  EXPECT_EQ(name->mForeignRowID, 4);
  EXPECT_EQ(holder.chosen, QStringList{q("artist 4")});
  EXPECT_TRUE(name->SearchResults().empty());
  EXPECT_TRUE(page->ContentsChanged());
  // The first focus loss emptied the results, so the second has nothing to take and the holder is
  // not told again.
  loseFocus();
  EXPECT_EQ(holder.chosen.size(), 1);
}

TEST_F(RemoteSearch, SeveralResultsAreOfferedAndADismissalLinksNothing) {
  auto& menus = *qrxtest::doubles().popupMenus;
  // The fake menu uses these answers in turn: the first menu picks Smithers, the second is
  // dismissed by the null string.
  menus.choices = {q("Smithers"), QString()};
  name->setText(q("smi"));
  loseFocus();
  ASSERT_EQ(menus.shown.size(), 1u);
  EXPECT_EQ(name->mForeignRowID, 2);
  EXPECT_EQ(name->text(), q("Smithers"));
  // The link 2 from the first choice is cleared by hand, so that it cannot be mistaken for one
  // made after the dismissal.
  name->mForeignRowID = 0;
  name->setText(q("smi"));
  loseFocus();
  EXPECT_EQ(name->mForeignRowID, 0);
  EXPECT_EQ(name->text(), q("smi"));
}

TEST_F(RemoteSearch, EmptiedOrFruitlessTextDropsTheResults) {
  name->setText(q("jo"));
  EXPECT_FALSE(name->SearchResults().empty());
  name->setText(QString());
  EXPECT_TRUE(name->SearchResults().empty());
  name->setText(q("jo"));
  // "jo" left Jones waiting. If the fruitless "jozz" kept that result, the focus loss would link
  // artist 4 to a text that does not match it.
  name->setText(q("jozz"));
  loseFocus();
  EXPECT_EQ(name->mForeignRowID, 0);
}

TEST_F(RemoteSearch, SetForeignRowIDShowsTheLinkedValue) {
  name->SetForeignRowID(3);
  EXPECT_EQ(name->text(), q("O'Brien; x"));
  EXPECT_EQ(name->mForeignRowID, 3);
}

namespace {

// The same field over artists whose names hold backslashes, wildcards and
// a quote, on every engine.
class RemoteSearchOnEngines : public testing::TestWithParam<qrxtest::AnyEngine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    QRX_REQUIRE_ENGINE(GetParam());
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(),
                             {q("CREATE TABLE artist (\n  artistid INTEGER PRIMARY KEY,\n  name VARCHAR(120)\n)"),
                              q("CREATE TABLE album (\n  albumid INTEGER PRIMARY KEY,\n  title VARCHAR(160) NOT NULL,\n"
                                "  artistid INTEGER REFERENCES artist (artistid)\n)"),
                              q("INSERT INTO artist (artistid, name) VALUES (1, 'AC\\DC'), (2, 'ACDC'), "
                                "(3, 'C:\\temp'), (4, 'a_b'), (5, 'axb'), (6, 'O''Neil\\'), (7, 'Stone')"),
                              q("INSERT INTO album (albumid, title, artistid) VALUES (1, 'First', NULL)")},
                             &error))
        << error.toStdString();
    db = scratch.database();
    page.reset(new TestPage(db, q("album"), 1));
    name = artistNameField(*page, db);
    // Without remote creation the list holds found names alone, so found() needs no filter for the
    // create entry and the separator.
    name->mAllowRemoteCreation = false;
  }
  void TearDown() override {
    page.reset();
    recordstest::resetModule();
  }
  // The names found, sorted: the engines' collations order "_" apart.
  QStringList found() const {
    QStringList texts;
    for (const auto& item : name->SearchResults()) texts << item.text;
    texts.sort();
    return texts;
  }

  qrxtest::EngineScratch scratch;
  QRXDatabasePtr db;
  std::unique_ptr<TestPage> page;
  QRXTextField* name = nullptr;
};

}  // namespace

TEST_P(RemoteSearchOnEngines, ABackslashIsABackslashAndWildcardsStayWildcards) {
  struct Case {
    const char* typed;
    qint64 mode;  // mStartOrContainsRemoteSearch: 0 starts with, 1 contains
    QStringList found;
  };
  // The expected names stand in the order of QStringList::sort, by character code: "ACDC" precedes
  // "AC\DC" because D is 0x44 and the backslash 0x5C. In "a_b" the underscore stands for any one
  // character, so "axb" matches too.
  const Case cases[] = {
      {"ac\\dc", 1, {q("AC\\DC")}},
      {"c:\\", 0, {q("C:\\temp")}},
      // Unescaped, PostgreSQL and MariaDB would read "\t" as "t", which
      // "Stone" holds too.
      {"\\t", 1, {q("C:\\temp")}},
      {"\\", 0, {}},
      {"\\", 1, {q("AC\\DC"), q("C:\\temp"), q("O'Neil\\")}},
      {"o'neil\\", 0, {q("O'Neil\\")}},
      {"a_b", 0, {q("a_b"), q("axb")}},
      {"%c", 0, {q("ACDC"), q("AC\\DC"), q("C:\\temp")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " mode " + std::to_string(c.mode));
    name->mStartOrContainsRemoteSearch = c.mode;
    // Emptying the text drops the results of the case before, so a search that does not run cannot
    // pass with old rows.
    name->setText(QString());
    name->setText(q(c.typed));
    EXPECT_EQ(found(), c.found);
  }
  // Checked once after the loop: a failed query in one of the cases would leave its message here.
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join(q(" | ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, RemoteSearchOnEngines,
                         testing::Values(qrxtest::AnyEngine::SQLite, qrxtest::AnyEngine::PostgreSQL,
                                         qrxtest::AnyEngine::MariaDB),
                         qrxtest::anyEngineName);
