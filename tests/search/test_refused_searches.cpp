// Searches and sorts through the real find and sort dialogs on a small
// music store, on SQLite and PostgreSQL, whose tracks list joins only the
// albums, as the demo's lists join some linked tables and not others:
// - a row on a linked table the list's query does not join finds its
//   records through the link, one link away or two;
// - a row the database refuses (a table no link reaches, as a recent search
//   or a .search file may still name) shows one alert however often the
//   window is activated afterwards, the list comes back as it was, nothing
//   joins the recent searches and the next search works;
// - a .search file made for another table is refused as it is opened;
// - a sort the database refuses comes back the same way.
#include "SearchTestSupport.h"

#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "records/DatabasePreferences.h"
#include "search/QRXSortWindow.h"
#include "support/ForeignKeyLinks.h"
#include "util/WindowsAndControls.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace searchtest;

namespace {

using W = QRXFindWindow;

const char* kStore = R"(
CREATE TABLE artist (
  artistid INTEGER PRIMARY KEY,
  name VARCHAR(120)
);
CREATE TABLE album (
  albumid INTEGER PRIMARY KEY,
  title VARCHAR(160) NOT NULL,
  artistid INTEGER REFERENCES artist (artistid)
);
CREATE TABLE "Media Type" (
  mediatypeid INTEGER PRIMARY KEY,
  "Name; Kind" VARCHAR(120)
);
CREATE TABLE track (
  trackid INTEGER PRIMARY KEY,
  name VARCHAR(200) NOT NULL,
  albumid INTEGER REFERENCES album (albumid),
  mediatypeid INTEGER REFERENCES "Media Type" (mediatypeid),
  milliseconds INTEGER,
  unitprice NUMERIC(10,2)
);
CREATE TABLE playlist (
  playlistid INTEGER PRIMARY KEY,
  name VARCHAR(120)
);
)";

// Three artists, six albums (album n of artist n % 3 + 1), three media
// types and 90 tracks: track i on album i % 6 + 1, a video when i is a
// multiple of 10, otherwise MPEG or AAC audio in turn.
const char* kData[] = {
    "INSERT INTO artist (artistid, name) VALUES (1,'AC/DC'),(2,'Miles O''Day'),(3,'Queen')",
    "INSERT INTO album (albumid, title, artistid) VALUES (1,'Album 1',2),(2,'Album 2',3),(3,'Album 3',1),"
    "(4,'Album 4',2),(5,'Album 5',3),(6,'Album 6',1)",
    "INSERT INTO \"Media Type\" (mediatypeid, \"Name; Kind\") VALUES (1,'MPEG audio file'),"
    "(2,'Protected MPEG-4 video file'),(3,'AAC audio file')",
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 90) "
    "INSERT INTO track (trackid, name, albumid, mediatypeid, milliseconds, unitprice) "
    "SELECT i, 'Track ' || CAST(i AS VARCHAR(10)), i % 6 + 1, CASE WHEN i % 10 = 0 THEN 2 ELSE i % 2 * 2 + 1 END, "
    "i * 1000, 0.99 FROM n",
    "INSERT INTO playlist (playlistid, name) VALUES (1,'Music'),(2,'Movies')",
};

class RefusedSearches : public testing::TestWithParam<recordstest::Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == recordstest::Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), q(kStore), &error)) << error.toStdString();
    for (const char* sql : kData) ASSERT_TRUE(scratch.exec(q(sql))) << sql;
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    qrxtest::defineLinksFromForeignKeys(*db);
    ASSERT_TRUE(prefsFolder.isValid() && files.isValid());
    Preference::overrideConfigFolder(prefsFolder.path());
    Utilitaires::mLocalPreferences = std::make_shared<Preference>(q("search.prefs"), QString(), QString());
    Utilitaires::SetPreferenceExistsFunction([](const QString& key) { return Utilitaires::PreferenceExists(key); });
    qrxsearch::registerSearchLayer();
    reactivation.watch(dialogs());
    window.resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
  }
  void TearDown() override {
    CCQRXList::setFindDialogFactory({});
    CCQRXList::setSortDialogFactory({});
    delete list;
    Utilitaires::SetPreferenceExistsFunction(nullptr);
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
    recordstest::resetModule();
  }

  // The tracks by id with their album's title, searchable by name, drawn.
  CCQRXList& tracks() {
    list = new CCQRXList(&window);
    list->resize(CCQRXList::kDesignWidth, CCQRXList::kDesignHeight);
    list->mTableName = q("track");
    list->mColumnFields = q("track.trackid,track.name,album.title");
    list->mColumnsCount = 3;
    list->mJoinClause = q("LEFT JOIN album USING (albumid)");
    list->mWhereClause = q("upper(track.name) like upper('%§§%')");
    list->mSortClause = q("track.trackid asc");
    list->mCanFind = true;
    list->Event_Open();
    window.show();
    list->RedrawListbox(true, false);
    return *list;
  }

  // Runs Find… on the list; inside the dialog's loop, step works on the
  // dialog shown (what it leaves open ends with Cancel).
  void find(const std::function<void(QRXFindWindow&)>& step) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QRXFindWindow*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      seen = true;
      step(*dialog);
      if (dialog->isVisible()) dialog->CancelButton()->click();
    });
    ASSERT_TRUE(list->_EditionChercher_Action());
    ASSERT_TRUE(seen) << "no find dialog was shown";
  }
  // An advanced search of field rows in place of the rows the dialog
  // opened with (the newest recent search), confirmed with Return.
  void findRows(const std::vector<SearchRow>& rows) {
    find([&](QRXFindWindow& dialog) {
      dialog.Expand();
      CommonListBox& grid = *dialog.ListboxAdvancedSearch();
      grid.DeleteAllRows();
      for (const SearchRow& row : rows) {
        grid.AddRow({row.connector, row.field, row.test, row.value});
        grid.setRowTag(grid.LastIndex(), qrxsearch::rowTag(db->GetField(row.field)));
      }
      QTest::keyClick(&dialog, Qt::Key_Return);
    });
  }
  static SearchRow row(const char* field, const QString& test, const char* value, const QString& connector = {}) {
    return {connector, q(field), test, q(value), nullptr, nullptr};
  }

  void activate() { listtest::WindowReactivation::activate(*list); }
  void activateAfterAlerts() { reactivation.replay(*list); }

  // The tracks the query selects, counted by the database itself over
  // every linked table, each joined as the list joins its own: a track
  // whose link is empty is a track with empty linked fields.
  qint64 countOf(const QString& where) {
    return scratch.count(q("track LEFT JOIN album USING (albumid) LEFT JOIN artist USING (artistid) LEFT JOIN "
                           "\"Media Type\" USING (mediatypeid)"),
                         where);
  }
  QStringList column(qint64 c) const {
    QStringList texts;
    const CommonListBox* grid = list->inListbox();
    for (qint64 r = 0; r < grid->RowCount(); ++r) texts << grid->Cell(r, c);
    return texts;
  }
  // What the user sees of the list.
  QStringList shown() const {
    return {list->InfosText()->text(), QString::number(list->inVScrollBar()->value()), column(0).join(u','),
            list->mSelectedRowIDs->ToString()};
  }
  QStringList storedTitles() const {
    return QRXDatabaseModule::QRXGetPreferenceStringArrayValue(q("_prefRecentSearchesTitles") + q("track"), true);
  }

  QStringList alerts() const { return qrxtest::doubles().dialogs->shownTexts(); }
  qrxtest::ScriptedDialogs& dialogs() const { return *qrxtest::doubles().dialogs; }

  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  QTemporaryDir prefsFolder;
  QTemporaryDir files;
  QWidget window;
  CCQRXList* list = nullptr;
  listtest::WindowReactivation reactivation;
};

}  // namespace

TEST_P(RefusedSearches, ARowOnALinkedTableTheListDoesNotJoinFindsItsRecordsThroughTheLink) {
  tracks();
  const struct {
    const char* name;
    std::vector<SearchRow> rows;
    const char* where;               // the same tracks, selected over every join
    const char* condition;           // how the first row reaches its table
    const char* onSQLite = nullptr;  // where SQLite's differs: its LIKE ignores ASCII case itself
  } cases[] = {
      {"one link: the media type",
       {row("Media Type.Name; Kind", W::kContient(), "video")},
       "UPPER(\"Media Type\".\"Name; Kind\") LIKE '%VIDEO%'",
       "(track.mediatypeid IN (SELECT \"Media Type\".mediatypeid FROM \"Media Type\" WHERE "},
      {"two links: the album's artist",
       {row("artist.name", W::kCommencePar(), "q"), row("track.milliseconds", W::kEstInférieurÀ(), "45000", W::kEt())},
       "artist.name LIKE 'Q%' AND track.milliseconds <= 45000",
       "(track.albumid IN (SELECT album.albumid FROM album WHERE (album.artistid IN (SELECT artist.artistid FROM "
       "artist WHERE "},
      {"except, and a quote in the value",
       {row("track.name", W::kContient(), "1"), row("artist.name", W::kEstEgalA(), "miles o'day", W::kSauf())},
       "track.name LIKE '%1%' AND NOT artist.name = 'Miles O''Day'",
       "(UPPER(track.name) ",
       "(track.name  LIKE"},
      {"a table the query joins is named as it is",
       {row("album.title", W::kEstEgalA(), "album 2")},
       "album.title = 'Album 2'",
       "(UPPER(album.title) = 'ALBUM 2')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    findRows(c.rows);
    const char* condition = c.onSQLite && GetParam() == recordstest::Engine::SQLite ? c.onSQLite : c.condition;
    EXPECT_TRUE(list->mWhereClause.startsWith(q(condition))) << list->mWhereClause.toStdString();
    EXPECT_EQ(list->mActualRecordCount, countOf(q(c.where)));
    EXPECT_GT(list->mActualRecordCount, 0);
  }
  EXPECT_EQ(list->mActualRecordCount, 15);  // album 2's tracks
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

// A track without album, a track of an album without artist, neither of
// them with a media type: the list shows them with empty linked
// cells, and "is Empty" on a linked field finds them, whether the list
// joins the field's table or reaches it through the links, one link away
// or two; no other test takes an empty link for a value.
TEST_P(RefusedSearches, IsEmptyOnALinkedFieldFindsTheRecordsWhoseLinkIsEmpty) {
  ASSERT_TRUE(scratch.exec(q("INSERT INTO album (albumid, title, artistid) VALUES (7,'Album 7',NULL)")));
  ASSERT_TRUE(scratch.exec(q("INSERT INTO track (trackid, name, albumid, mediatypeid, milliseconds, unitprice) VALUES "
                             "(91,'Lost',NULL,NULL,1000,0.99),(92,'Anonymous',7,NULL,1000,0.99)")));
  tracks();
  EXPECT_EQ(list->mActualRecordCount, 92);
  const struct {
    const char* name;
    std::vector<SearchRow> rows;
    const char* where;  // the same tracks, selected over every join
    qint64 count;
  } cases[] = {
      {"the joined album", {row("album.title", W::kEstVide(), "")}, "album.title IS NULL", 1},
      {"the media type, one link away",
       {row("Media Type.Name; Kind", W::kEstVide(), "")},
       "\"Media Type\".\"Name; Kind\" IS NULL",
       2},
      {"the artist, two links away", {row("artist.name", W::kEstVide(), "")}, "artist.name IS NULL", 2},
      {"not empty", {row("artist.name", W::kEstNonVide(), "")}, "artist.name IS NOT NULL", 90},
      {"a value", {row("artist.name", W::kNeContientPas(), "zzz")}, "artist.name NOT LIKE '%zzz%'", 90},
      {"except empty",
       {row("track.name", W::kContient(), "a"), row("artist.name", W::kEstVide(), "", W::kSauf())},
       "UPPER(track.name) LIKE '%A%' AND NOT (artist.name IS NULL)",
       90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    findRows(c.rows);
    EXPECT_EQ(list->mActualRecordCount, countOf(q(c.where)));
    EXPECT_EQ(list->mActualRecordCount, c.count);
  }
  // The tracks found show, their linked cells empty.
  findRows({row("artist.name", W::kEstVide(), "")});
  EXPECT_EQ(column(0), QStringList({q("91"), q("92")}));
  EXPECT_EQ(column(2), QStringList({QString(), q("Album 7")}));
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
}

TEST_P(RefusedSearches, ARefusedSearchAlertsOnceAndTheListComesBackAsItWas) {
  tracks();
  find([](QRXFindWindow& dialog) {
    dialog.FindField()->setText(q("track 1"));
    dialog.OKButton()->click();
  });
  ASSERT_EQ(list->mActualRecordCount, 11);  // 1, 10-19
  list->mSelectedRowIDs->AddElement(13);
  list->RedrawSelection();
  const QStringList before = shown();
  const QString whereBefore = list->mWhereClause + u'|' + list->mWhereParameters;
  ASSERT_EQ(storedTitles(), QStringList({q("track 1")}));

  // No link reaches the playlists from a track: the database refuses the row.
  findRows({row("playlist.name", W::kContient(), "movies")});
  activateAfterAlerts();
  ASSERT_EQ(alerts().size(), 1) << alerts().join(q(" | ")).toStdString();
  EXPECT_TRUE(alerts().at(0).startsWith(q("Database Error: "))) << alerts().at(0).toStdString();
  EXPECT_TRUE(alerts().at(0).contains(q("playlist"))) << alerts().at(0).toStdString();
  EXPECT_EQ(shown(), before);
  EXPECT_EQ(list->mWhereClause + u'|' + list->mWhereParameters, whereBefore);
  EXPECT_EQ(storedTitles(), QStringList({q("track 1")}));
  activate();
  activate();
  EXPECT_EQ(alerts().size(), 1);

  // Find opens on the search that held, and Return applies it again.
  QString restored;
  find([&restored](QRXFindWindow& dialog) {
    restored = dialog.FindField()->text();
    QTest::keyClick(&dialog, Qt::Key_Return);
  });
  EXPECT_EQ(restored, q("track 1"));
  EXPECT_EQ(list->mActualRecordCount, 11);

  // The next search works and is kept.
  findRows({row("Media Type.Name; Kind", W::kContient(), "video")});
  EXPECT_EQ(list->mActualRecordCount, 9);
  EXPECT_EQ(storedTitles().size(), 2);
  EXPECT_EQ(alerts().size(), 1);
}

TEST_P(RefusedSearches, AFileMadeForAnotherTableIsRefusedAsItIsOpened) {
  tracks();
  const QString albumFile = files.filePath(q("albums.search"));
  {
    QFile file(albumFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("album\n1\n\talbum.title\tcontains\tAlbum\n");
  }
  const QStringList before = shown();
  find([&](QRXFindWindow& dialog) {
    dialog.Expand();
    dialogs().fileAnswers = {albumFile};
    dialog.OpenBtn()->click();
    EXPECT_EQ(dialog.ListboxAdvancedSearch()->RowCount(), 0);
  });
  activateAfterAlerts();
  EXPECT_EQ(alerts(), QStringList({q("The table does not exist\nThis search has been made for the table album")}));
  EXPECT_EQ(shown(), before);
  EXPECT_EQ(list->mActualRecordCount, 90);

  // The list's own file is read, and its search works.
  const QString trackFile = files.filePath(q("tracks.search"));
  {
    QFile file(trackFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("track\n1\n\tMedia Type.Name; Kind\tcontains\taac\n");
  }
  find([&](QRXFindWindow& dialog) {
    dialog.Expand();
    dialogs().fileAnswers = {trackFile};
    dialog.OpenBtn()->click();
    EXPECT_EQ(dialog.ListboxAdvancedSearch()->RowCount(), 1);
    QTest::keyClick(&dialog, Qt::Key_Return);
  });
  EXPECT_EQ(list->mActualRecordCount, countOf(q("\"Media Type\".\"Name; Kind\" LIKE 'AAC%'")));
  EXPECT_EQ(alerts().size(), 1);
}

TEST_P(RefusedSearches, ARefusedSortAlertsOnceAndKeepsTheOrder) {
  tracks();
  const auto sort = [this](const QStringList& row) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QRXSortWindow*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      seen = true;
      EXPECT_EQ(dialog->windowTitle(), q("Sort"));
      dialog->ListboxAdvancedSort()->AddRow(row);
      dialog->OKButton()->click();
    });
    ASSERT_TRUE(list->_EditionTrier_Action());
    ASSERT_TRUE(seen);
  };
  // A table the list's query does not name orders nothing (the dialog does
  // not offer it; a .sort file may hold it): nothing is sent to be refused.
  sort({q("playlist.name"), q("Descending")});
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join(q(" | ")).toStdString();
  EXPECT_EQ(list->mSortClause, q("track.trackid asc"));

  // A column the server lost after the model was read: refused once, and
  // the list stays as it was.
  list->inVScrollBar()->setValue(4);
  const QStringList before = shown();
  ASSERT_TRUE(scratch.exec(q("ALTER TABLE album RENAME COLUMN artistid TO artist_before")));
  sort({q("album.artistid"), q("Descending")});
  activateAfterAlerts();
  ASSERT_EQ(alerts().size(), 1) << alerts().join(q(" | ")).toStdString();
  EXPECT_TRUE(alerts().at(0).startsWith(q("Database Error: "))) << alerts().at(0).toStdString();
  EXPECT_EQ(shown(), before);
  EXPECT_EQ(list->mSortClause, q("track.trackid asc"));

  sort({q("album.title"), q("Descending")});
  EXPECT_EQ(list->mSortClause, q("album.title desc"));
  EXPECT_EQ(column(2).first(), q("Album 6"));
  EXPECT_EQ(alerts().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, RefusedSearches,
                         testing::Values(recordstest::Engine::SQLite, recordstest::Engine::PostgreSQL), engineName);
