// Links of the schema model: declaration with the reverse link, the lists
// on the database, tables and fields, the kind tests and destination
// fields, linked tables, actions, and what a schema load does to them.
#include "support/Doubles.h"
#include "support/TestSupport.h"

#include "appbase/Preference.h"
#include "appbase/PreferenceFunctions.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXLink.h"
#include "db/QRXTable.h"
#include "db/engine/SQLiteDatabase.h"

#include <gtest/gtest.h>

namespace {

// Fixture over a fresh SQLite file with three tables: artist, album whose ArtistId refers to
// artist, and node, which has a parent column for links inside one table. The tests declare links
// themselves through DefineQRXLink; the FOREIGN KEY clause of album adds none to the lists, so the
// expected lists hold only what a test declared.
class Links : public ::testing::Test {
protected:
  void SetUp() override {
    auto conn = SQLiteDatabase::create(dir.filePath(QStringLiteral("links.sqlite")));
    ASSERT_TRUE(conn->CreateDatabaseFile());
    ASSERT_TRUE(
        conn->SQLExecute(QStringLiteral("CREATE TABLE artist (ArtistId INTEGER PRIMARY KEY, Name TEXT);"
                                        "CREATE TABLE album (AlbumId INTEGER PRIMARY KEY, Title TEXT, ArtistId INTEGER,"
                                        " FOREIGN KEY (ArtistId) REFERENCES artist (ArtistId));"
                                        "CREATE TABLE node (id INTEGER PRIMARY KEY, parent INTEGER)")));
    // The tables are created on the bare connection, which is closed before db takes it over.
    // Connect then opens it again and loads the model, so the tables have to exist by then: the
    // tests look up fields straight after SetUp.
    conn->Close();
    db->mDatabase = conn;
    db->IsLocale = true;
    ASSERT_TRUE(db->Connect());
  }
  // The hooks outlive a test. A DefineLinks left in place would run at the next test's load with a
  // reference to a local variable that is gone.
  void TearDown() override { QRXDatabase::applicationHooks().DefineLinks = nullptr; }

  // Takes "table.column" and looks the field up anew at each call, so after a refresh it gives the
  // field of the current model, not one kept from the old.
  std::shared_ptr<QRXField> field(const char* reference) { return db->GetField(QString::fromUtf8(reference)); }
  std::shared_ptr<QRXTable> table(const char* name) { return db->GetTable(QString::fromUtf8(name)); }

  // Declared before db and so destroyed after it: the folder with the database file is removed
  // only once the fixture has let go of the database.
  QTemporaryDir dir;
  std::shared_ptr<QRXDatabase> db = std::make_shared<QRXDatabase>();
};

// Writes each link as source->destination/kind in list order, so one comparison checks ends,
// direction, kind and order. NVersUn shows as 2 and UnVersN as 1.
QStringList ends(const std::vector<std::shared_ptr<QRXLink>>& links) {
  QStringList texts;
  for (const auto& l : links)
    texts << l->mSourceTableField + QStringLiteral("->") + l->mDestinationTableField + QLatin1Char('/') +
                 QString::number(l->mLinkType);
  return texts;
}

QStringList names(const std::vector<std::shared_ptr<QRXField>>& fields) {
  QStringList texts;
  for (const auto& f : fields) texts << f->TableFieldName();
  return texts;
}

}  // namespace

// One declaration makes two entries, the link and then its reverse, and the database, both tables
// and both fields list both in that order. CountLinks counts the pair as one.
TEST_F(Links, DeclaredLinkAndItsReverseAreRegisteredEverywhere) {
  db->DefineQRXLink(field("album.ArtistId"), field("artist.ArtistId"), NVersUn, QStringLiteral("fk_artist"));
  const QStringList expected = {"album.ArtistId->artist.ArtistId/2", "artist.ArtistId->album.ArtistId/1"};
  EXPECT_EQ(ends(db->Links), expected);
  EXPECT_EQ(ends(table("album")->Links), expected);
  EXPECT_EQ(ends(table("artist")->Links), expected);
  EXPECT_EQ(ends(field("album.ArtistId")->Links), expected);
  EXPECT_EQ(ends(field("artist.ArtistId")->Links), expected);
  EXPECT_EQ(db->CountLinks(), 1);
  EXPECT_EQ(db->Links[1]->mLinkName, QStringLiteral("fk_artist"));

  auto albumArtist = field("album.ArtistId");
  auto artistId = field("artist.ArtistId");
  // Both kind tests hold because the field's list carries the link and its reverse. The
  // destination lists are narrower and follow only links that start at the field: artist.ArtistId
  // lists the NVersUn link too, yet has no NVersUn destination.
  EXPECT_TRUE(albumArtist->HasNVersUnLinks());
  EXPECT_TRUE(albumArtist->HasUnVersNLinks());
  EXPECT_FALSE(albumArtist->HasNVersNLinks());
  EXPECT_EQ(names(albumArtist->GetNVersUnDestinationFields()), QStringList({"artist.ArtistId"}));
  EXPECT_TRUE(artistId->GetNVersUnDestinationFields().empty());
  EXPECT_EQ(names(artistId->GetUnVersNDestinationFields()), QStringList({"album.ArtistId"}));

  QStringList linked;
  for (const auto& t : table("album")->GetLinkedTables()) linked << t->TableName;
  // The tables are the destinations of the listed links: the link leads to artist and its reverse
  // to album, so album appears among its own linked tables.
  EXPECT_EQ(linked, QStringList({"artist", "album"}));
  EXPECT_EQ(table("album")->GetLinkedTablesNames(), linked);

  // Of the two links in the list the one leading to the named table is given, whatever the case of
  // the name. From album that is the declared link, from artist the reverse.
  auto toArtist = table("album")->GetLinkedTableLink(QStringLiteral("ARTIST"));
  ASSERT_TRUE(toArtist);
  EXPECT_EQ(toArtist->mLinkType, NVersUn);
  EXPECT_EQ(table("album")->GetLinkedTableDestField(QStringLiteral("artist")), QStringLiteral("ArtistId"));
  auto toAlbum = table("artist")->GetLinkedTableLink(QStringLiteral("album"));
  ASSERT_TRUE(toAlbum);
  EXPECT_EQ(toAlbum->mLinkType, UnVersN);
  EXPECT_EQ(table("artist")->GetLinkedTableDestField(QStringLiteral("album")), QStringLiteral("ArtistId"));
  EXPECT_FALSE(table("artist")->GetLinkedTableLink(QStringLiteral("node")));
  EXPECT_EQ(table("artist")->GetLinkedTableDestField(QStringLiteral("node")), QString());
}

TEST_F(Links, ReverseKindsAndSelfLinks) {
  struct Case {
    qint64 kind, reverse;
  };
  // The reverse is appended after its link, so back() is the reverse just made. The kind passed as
  // the bare number 7 gets UnVersUn as its reverse.
  for (Case c : {Case{UnVersUn, UnVersUn}, Case{NVersN, NVersN}, Case{UnVersN, NVersUn}, Case{7, UnVersUn}}) {
    db->DefineQRXLink(field("album.Title"), field("artist.Name"), static_cast<QRXLinkTypes>(c.kind), QString());
    EXPECT_EQ(db->Links.back()->mLinkType, c.reverse) << "kind " << c.kind;
  }
  // A link inside one table stands once in its list; a field linked to
  // itself holds the link and its reverse once each.
  db->DefineQRXLink(field("node.parent"), field("node.id"), NVersUn, QStringLiteral("tree"));
  // Source and destination table are the same here. Adding the pair once for each end would give 4
  // entries instead of 2.
  EXPECT_EQ(table("node")->Links.size(), 2u);
  db->DefineQRXLink(field("node.id"), field("node.id"), UnVersUn, QStringLiteral("self"));
  // Two entries come from the tree link, which ends at node.id, and two from the self link with
  // its reverse.
  EXPECT_EQ(field("node.id")->Links.size(), 4u);
  // The last link defined towards a table wins.
  db->DefineQRXLink(field("album.AlbumId"), field("artist.ArtistId"), NVersN, QStringLiteral("second"));
  // The loop above has already put four unnamed links from album to artist in the list, so taking
  // the first match would give an empty name.
  EXPECT_EQ(table("album")->GetLinkedTableLink(QStringLiteral("artist"))->mLinkName, QStringLiteral("second"));
  // A missing field defines nothing.
  const size_t count = db->Links.size();
  db->DefineQRXLink(nullptr, field("node.id"), NVersUn, QString());
  EXPECT_EQ(db->Links.size(), count);
}

// The reverse registered with a link is the link declared the other way
// round: every name, the actions and the link's name, the kind reversed.
TEST_F(Links, TheReverseIsTheLinkDeclaredTheOtherWayRound) {
  struct Case {
    const char* source;
    const char* destination;
    QRXLinkTypes kind, reverse;
  };
  for (Case c : {Case{"album.ArtistId", "artist.ArtistId", NVersUn, UnVersN},
                 Case{"node.parent", "node.id", UnVersN, NVersUn}, Case{"node.id", "node.id", UnVersUn, UnVersUn}}) {
    // Only the database's list is emptied, which makes Links[1] the reverse of this case. The
    // lists of the tables and fields keep the earlier links.
    db->Links.clear();
    db->DefineQRXLink(field(c.source), field(c.destination), c.kind, Cascade, SetDefault, QStringLiteral("both"));
    ASSERT_EQ(db->Links.size(), 2u) << c.source;
    const QRXLink& reverse = *db->Links[1];
    // Built directly with the ends swapped and the kind reversed, as the model for the registered
    // reverse. The actions keep their places, update first and delete second.
    const QRXLink expected(field(c.destination), field(c.source), c.reverse, Cascade, SetDefault,
                           QStringLiteral("both"));
    EXPECT_EQ(reverse.mSourceField.lock(), expected.mSourceField.lock()) << c.source;
    EXPECT_EQ(reverse.mDestinationField.lock(), expected.mDestinationField.lock()) << c.source;
    EXPECT_EQ(reverse.mLinkType, expected.mLinkType) << c.source;
    EXPECT_EQ(reverse.mSourceTableField, expected.mSourceTableField) << c.source;
    EXPECT_EQ(reverse.mDestinationTableField, expected.mDestinationTableField) << c.source;
    EXPECT_EQ(reverse.mSourceTableName, expected.mSourceTableName) << c.source;
    EXPECT_EQ(reverse.mSourceFieldName, expected.mSourceFieldName) << c.source;
    EXPECT_EQ(reverse.mDestinationTableName, expected.mDestinationTableName) << c.source;
    EXPECT_EQ(reverse.mDestinationFieldName, expected.mDestinationFieldName) << c.source;
    EXPECT_EQ(reverse.GetUpdateAction(), Cascade) << c.source;
    EXPECT_EQ(reverse.GetDeleteAction(), SetDefault) << c.source;
    EXPECT_EQ(reverse.mLinkName, QStringLiteral("both")) << c.source;
  }
}

TEST_F(Links, ActionsAsValuesWordsIntegersAndStrings) {
  auto src = field("album.ArtistId");
  auto dst = field("artist.ArtistId");
  // The words are read without regard to case, and the doubled blank before CASCADE does no harm.
  QRXLink words(src, dst, NVersUn, QStringLiteral("on update Set Default"), QStringLiteral("ON DELETE  CASCADE"), "n");
  EXPECT_EQ(words.GetUpdateAction(), SetDefault);
  EXPECT_EQ(words.GetDeleteAction(), Cascade);
  EXPECT_EQ(words.GetUpdateActionAsInteger(), 3);
  EXPECT_EQ(words.GetUpdateActionAsString(), QStringLiteral("set default"));
  EXPECT_EQ(words.GetDeleteActionAsInteger(), 0);
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty());

  // Both texts fall back to NoAction with an alert each: an empty text is reported just like an
  // unknown word.
  QRXLink bad(src, dst, NVersUn, QStringLiteral("on update sometimes"), QString(), "n");
  EXPECT_EQ(bad.GetUpdateAction(), NoAction);
  EXPECT_EQ(bad.GetDeleteAction(), NoAction);
  EXPECT_EQ(qrxtest::doubles().dialogs->shownTexts(),
            QStringList({"QRXLink constructor: bad update action", "QRXLink constructor: bad delete action"}));

  QRXLink values(src, dst, NVersUn, SetNull, Restrict, "n");
  EXPECT_EQ(values.GetUpdateActionAsInteger(), 4);
  EXPECT_EQ(values.GetDeleteActionAsString(), QStringLiteral("restrict"));
  // Set on the member directly to get a value outside the known actions: it reads as -1 and as an
  // empty string.
  values.mOnDeleteAction = static_cast<QRXLinkActions>(9);
  EXPECT_EQ(values.GetDeleteActionAsInteger(), -1);
  EXPECT_EQ(values.GetDeleteActionAsString(), QString());

  // Swaps the fields and their names but leaves the kind alone, unlike the reverse DefineQRXLink
  // registers. A second call restores the first state.
  values.ExchangeSourceAndDestination();
  EXPECT_EQ(values.mSourceTableField, QStringLiteral("artist.ArtistId"));
  EXPECT_EQ(values.mLinkType, NVersUn);
  EXPECT_EQ(values.mSourceField.lock(), dst);
  values.ExchangeSourceAndDestination();
  EXPECT_EQ(values.mSourceTableField, QStringLiteral("album.ArtistId"));
  EXPECT_EQ(values.mDestinationFieldName, QStringLiteral("ArtistId"));
  EXPECT_EQ(values.mSourceField.lock(), src);
}

TEST_F(Links, EveryLoadDeclaresTheLinksAfreshOnTheNewModel) {
  int calls = 0;
  // Set after SetUp has connected, so only the two refreshes below are counted. The fields are
  // looked up in the database handed in, because each load builds new ones.
  QRXDatabase::applicationHooks().DefineLinks = [&calls](QRXDatabase& database) {
    ++calls;
    database.DefineQRXLink(database.GetField(QStringLiteral("album.ArtistId")),
                           database.GetField(QStringLiteral("artist.ArtistId")), NVersUn, QStringLiteral("fk"));
  };
  db->Refresh(true);
  db->Refresh(false);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(db->CountLinks(), 1);  // no pile-up across loads
  // The link's end is the field of the newest model, not one left from an earlier load.
  EXPECT_EQ(db->Links.front()->mSourceField.lock(), field("album.ArtistId"));
  EXPECT_EQ(table("album")->Links.size(), 2u);
}

TEST_F(Links, SQLiteForeignKeyEnforcementFollowsThePreference) {
  // Gives the engine's own setting, 0 or 1, and -1 when the query gives no single row, so a failed
  // query cannot pass for enforcement switched off.
  auto enforcement = [this] {
    RecordSetPtr rs = db->SQLSelect(QStringLiteral("PRAGMA foreign_keys"));
    return rs && rs->RecordCount() == 1 ? rs->IdxField(1).IntegerValue() : -1;
  };
  // Without the preference (and without any preference store) it is on.
  db->Refresh(false);
  EXPECT_EQ(enforcement(), 1);

  QTemporaryDir prefs;
  // Preferences go to a temporary folder, so the test neither reads nor changes those of the user
  // running it.
  Preference::overrideConfigFolder(prefs.path());
  auto saved = Utilitaires::mLocalPreferences;
  Utilitaires::mLocalPreferences = std::make_shared<Preference>(QStringLiteral("links test"), "QRXT", "pref");
  Utilitaires::SetPrefValue(QStringLiteral("SQLiteForeignKeys"), false);
  // A changed preference reaches the connection through a load, so each change is followed by a
  // refresh before the setting is read.
  db->Refresh(false);
  EXPECT_EQ(enforcement(), 0);
  Utilitaires::SetPrefValue(QStringLiteral("SQLiteForeignKeys"), true);
  db->Refresh(false);
  EXPECT_EQ(enforcement(), 1);
  // The preference store is shared by the whole program and must be put back. The checks above are
  // all EXPECTs, so this is reached even when one of them fails.
  Utilitaires::mLocalPreferences = saved;
  Preference::overrideConfigFolder(QString());
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty());
}
