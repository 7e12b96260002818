// Imports into the demonstration's own schema (its links read from its
// foreign keys, its keys drawn by AUTOINCREMENT on SQLite and by sequences
// on PostgreSQL, the album's sequence standing at its 40 albums): albums
// linked to the artists a file names, and albums whose rows bring some of
// their keys.
#include "ImportRunSupport.h"

#include "fixtures/MusicStore.h"
#include "support/ForeignKeyLinks.h"

#include <set>

namespace {

using namespace importtest;
using qrximport::MappingRows;

class ImportMusicStore : public testing::TestWithParam<Engine> {
protected:
  void SetUp() override {
    recordstest::resetModule();
    if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
    QString error;
    ASSERT_TRUE(scratch.open(GetParam(), QString(), &error)) << error.toStdString();
    {
      std::shared_ptr<QRXDatabase> filler = scratch.otherClient();
      ASSERT_NE(filler, nullptr);
      ASSERT_TRUE(fixtures::createMusicStore(*filler->mDatabase, scale, &error)) << error.toStdString();
      filler->Close();
    }
    QRXDatabase::applicationHooks().DefineLinks = qrxtest::defineLinksFromForeignKeys;
    db = scratch.registerIn();
    ASSERT_TRUE(QRXDatabaseModule::QRXConnect());
    app = std::make_unique<apptest::ScriptedApp>();
    app->linksHook = qrxtest::defineLinksFromForeignKeys;
    qrximport::registerImportLayer();
    ASSERT_EQ(scratch.count(q("album")), 40);
  }
  void TearDown() override {
    if (window) {
      window->setImportRunning(false);
      delete window.data();
    }
    closeImportWindows();
    app.reset();
    framework() = FrameworkRegistry{};
    QRXDatabase::applicationHooks().DefineLinks = nullptr;
    recordstest::resetModule();
  }

  void import(const std::vector<QStringList>& rows, const MappingRows& mapping) {
    dialogs().messages.clear();
    window = makeImportWindow(db, q("album"), int(mapping.size()), rows, mapping);
    window->OKButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The notes shown besides the report.
  QStringList notes() const {
    QStringList texts;
    for (const platform::MessageRequest& m : dialogs().messages)
      if (m.message != q("The import went all OK.")) texts << m.message + q(" | ") + m.explanation;
    return texts;
  }
  qrxtest::ScriptedDialogs& dialogs() const { return *qrxtest::doubles().dialogs; }

  // The name of the artist an album links to.
  QString artistOf(const QString& title) {
    RecordSetPtr rows = scratch.query(
        q("SELECT artist.Name FROM album JOIN artist ON artist.ArtistId = album.ArtistId WHERE album.Title = '%1'")
            .arg(title));
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).StringValue() : q("<no linked album>");
  }
  qint64 keyOf(const QString& title) {
    RecordSetPtr rows = scratch.query(q("SELECT AlbumId FROM album WHERE Title = '%1'").arg(title));
    return rows && rows->RecordCount() == 1 ? rows->IdxField(1).IntegerValue() : -1;
  }

  const fixtures::MusicStoreScale scale;
  recordstest::ScratchDatabase scratch;
  QRXDatabasePtr db;
  std::unique_ptr<apptest::ScriptedApp> app;
  QPointer<WindowImportTabuledText> window;
};

// ------------------------------------------------------------ linked artists

// Title and artist name, the artist found or created: each new album holds
// the key of its row's artist.
TEST_P(ImportMusicStore, AlbumsAreLinkedToTheArtistsTheirRowsFindOrCreate) {
  const QString existing = fixtures::musicStoreRow(q("artist"), 2, scale).at(1).toString();
  const std::vector<QStringList> rows = {
      {q("First Light"), q("The O'Newcomers")}, {q("Old Ways"), existing}, {q("Second Light"), q("The O'Newcomers")}};
  const MappingRows mapping = {{q("album.Title"), {}, {}}, {q("artist.Name"), q("Create if not Exists"), {}}};
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "OK" : "Cancel");
    dialogs().messageAnswers = {keep ? 1 : 2};
    import(rows, mapping);
    EXPECT_TRUE(notes().isEmpty()) << notes().join(u'\n').toStdString();
    const auto counts = reportedCounts();
    ASSERT_TRUE(counts.count(q("album")) && counts.count(q("artist")));
    EXPECT_EQ(counts.at(q("album")), (std::vector<int>{3, 0, 0}));
    // The artist the run created is added, however many rows link it; the
    // existing one, written back as it was, is left as it was.
    EXPECT_EQ(counts.at(q("artist")), (std::vector<int>{1, 0, 0, 3}));
    EXPECT_EQ(reportedUnchanged()[q("artist")], 1);
    EXPECT_FALSE(db->mDatabase->InTransaction());
    if (!keep) {
      // Cancel: neither the albums nor the artist they created.
      EXPECT_EQ(scratch.count(q("album")), 40);
      EXPECT_EQ(scratch.count(q("artist")), scale.artists);
      continue;
    }
    EXPECT_EQ(scratch.count(q("album")), 43);
    EXPECT_EQ(scratch.count(q("artist")), scale.artists + 1);
    EXPECT_EQ(artistOf(q("First Light")), q("The O'Newcomers"));
    EXPECT_EQ(artistOf(q("Second Light")), q("The O'Newcomers"));
    EXPECT_EQ(artistOf(q("Old Ways")), existing);
    EXPECT_EQ(scratch.count(q("album"), q("Title = 'Old Ways' AND ArtistId = 3")), 1);
  }
}

// An album's artist is required: a row without an artist name creates no
// nameless artist, and is passed over (counted) rather than linked to one.
TEST_P(ImportMusicStore, AnAlbumWithoutAnArtistNameIsPassedOverAndCreatesNoArtist) {
  dialogs().messageAnswers = {1};
  import({{q("Nameless"), QString()},
          { q("Named"),
            q("The Newcomers") }},
         {{q("album.Title"), {}, {}},
          { q("artist.Name"),
            q("Create if not Exists"),
            {} }});
  EXPECT_TRUE(notes().isEmpty()) << notes().join(u'\n').toStdString();
  EXPECT_EQ(scratch.count(q("artist"), q("trim(Name) = '' OR Name IS NULL")), 0);
  EXPECT_EQ(scratch.count(q("artist")), scale.artists + 1);
  EXPECT_EQ(scratch.count(q("album"), q("Title = 'Nameless'")), 0);
  EXPECT_EQ(artistOf(q("Named")), q("The Newcomers"));
  const auto counts = reportedCounts();
  ASSERT_TRUE(counts.count(q("album")));
  EXPECT_EQ(counts.at(q("album")), (std::vector<int>{1, 0, 1}));
}

// ------------------------------------------------------------ keys the rows bring

// An option that reads the code "x" as a key the source does not show.
class KeyCodeOption : public QRXImportOption {
public:
  QString key;

protected:
  QString TagOfOption() override { return q("key code"); }
  QString DisplayName() override { return q("key code"); }
  QVariant ExecuteOption(const QString& source) override { return source == q("x") ? key : source; }
};

// Rows with and without a key of their own, in any order: every row is
// added, each keyed row under its key, the others under keys of their own,
// and an ordinary insert after the import draws a key past all of them.
// The keys are told from the largest album before the run ("+1" is the
// key the next insert would draw), so that each case meets the sequence
// where a key-less row would draw a key another row brings.
TEST_P(ImportMusicStore, RowsThatBringSomeOfTheirKeysImportWithoutACollision) {
  const auto option = std::make_shared<KeyCodeOption>();
  app->AddImportOption(option);
  struct Case {
    const char* name;
    std::vector<QStringList> rows;  // title, key
    QString option;                 // the key row's option tag
  };
  const std::vector<Case> cases = {
      {"a key, then none", {{q("a"), q("+1")}, {q("d"), QString()}}, {}},
      {"none first, the keys in no order",
       {{q("e"), QString()},
        {q("f"), q("+6")},
        {q("g"), QString()},
        {q("h"), q("+1")},
        {q("i"), QString()},
        {q("j"), q("+3")},
        {q("k"), QString()}},
       {}},
      // The key a plug-in option answers is known only when its row comes.
      {"a key the source does not show", {{q("m"), q("x")}, {q("n"), QString()}}, q("key code")},
  };
  qint64 albums = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordSetPtr largest = scratch.query(q("SELECT MAX(AlbumId) FROM album"));
    ASSERT_TRUE(largest && largest->RecordCount() == 1);
    const qint64 base = largest->IdxField(1).IntegerValue();
    option->key = QString::number(base + 1);
    std::vector<QStringList> rows;
    std::vector<qint64> expected;  // the key of each row; 0 for a drawn one
    for (const QStringList& row : c.rows) {
      QString key = row[1];
      if (key.startsWith(u'+')) key = QString::number(base + key.mid(1).toLongLong());
      expected.push_back(key == q("x") ? base + 1 : key.toLongLong());
      rows.push_back({row[0], key, q("1")});
    }
    import(rows, {{q("album.Title"), {}, {}}, {q("album.AlbumId"), {}, c.option}, { q("album.ArtistId"), {}, {} }});
    EXPECT_TRUE(notes().isEmpty()) << notes().join(u'\n').toStdString();
    albums += qint64(rows.size());
    ASSERT_EQ(scratch.count(q("album")), albums);
    std::set<qint64> keys;
    for (size_t r = 0; r < rows.size(); ++r) {
      const qint64 key = keyOf(rows[r][0]);
      if (expected[r] != 0) {
        EXPECT_EQ(key, expected[r]) << rows[r][0].toStdString();
      }
      keys.insert(key);
    }
    EXPECT_EQ(keys.size(), rows.size());
    const QString after = q("after ") + q(c.name);
    ASSERT_TRUE(scratch.exec(q("INSERT INTO album (Title, ArtistId) VALUES ('%1', 1)").arg(after)));
    EXPECT_GT(keyOf(after), *keys.rbegin());
    ++albums;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportMusicStore, testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
