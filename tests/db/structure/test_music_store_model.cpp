// The music-store fixture loads into the same schema model on SQLite,
// PostgreSQL and MariaDB: the same tables and columns, keys, NOT NULL
// flags, lengths, auto-increment, indexes, and foreign-key texts that the
// application's reading of foreign keys turns into the same links.
#include "support/Doubles.h"
#include "support/ForeignKeyLinks.h"
#include "support/TestSupport.h"

#include "fixtures/MusicStore.h"

#include "CountingDatabase.h"
#include "db/QRXDatabase.h"
#include "db/QRXField.h"
#include "db/QRXIndex.h"
#include "db/QRXLink.h"
#include "db/QRXTable.h"
#include "db/engine/MySQLCommunityServer.h"
#include "db/engine/PostgreSQLDatabase.h"
#include "db/engine/SQLiteDatabase.h"

#include <gtest/gtest.h>

namespace {

// One line per table and column: the facts every engine must agree on. The
// engine's own tables (SQLite's sqlite_sequence) are no part of the model.
QStringList describe(QRXDatabase& db) {
  // The result is compared as plain text between engines, so whatever may rightly differ has to be
  // evened out here, and whatever is left out is not tested.
  QStringList lines;
  QStringList tables = db.GetListOfTablesNames();
  // Sorting without regard to case cancels the order and spelling in which an engine lists its
  // tables. Fields are not sorted, so their order within a table is part of the comparison.
  tables.sort(Qt::CaseInsensitive);
  for (const QString& name : tables) {
    auto table = db.GetTable(name);
    for (const auto& f : table->Fields) {
      // The first test that matches decides. Engines may therefore use different type codes within
      // one kind; the raw code shows only when no kind fits.
      QString kind = f->IsaInteger()  ? QStringLiteral("int")
                     : f->IsaString() ? QStringLiteral("text")
                     : f->IsaDate()   ? QStringLiteral("date")
                     : f->IsaNumber() ? QStringLiteral("number")
                                      : QStringLiteral("other:") + QString::number(f->FieldType);
      // The three texts go in with one call, then each single arg fills the lowest marker left, so
      // the four calls must stay in the order %4 to %7. A key column gives nn=1 even if its
      // NotNull is off, which hides differences in how engines report keys. The links number
      // depends on the hook set in SetUp.
      lines << QStringLiteral("%1.%2 %3 len=%4 pk=%5 nn=%6 links=%7")
                   .arg(table->TableName.toLower(), f->ColumnName.toLower(), kind)
                   .arg(f->Length)
                   .arg(f->IsPrimary)
                   .arg(f->NotNull || f->IsPrimary)
                   .arg(f->Links.size());
    }
  }
  return lines;
}

QStringList linkLines(QRXDatabase& db) {
  QStringList lines = qrxtest::linkLines(db);
  // MariaDB reports the rule of a clause written without one as RESTRICT,
  // which InnoDB enforces exactly as NO ACTION.
  if (db.isMySql()) lines.replaceInStrings(QStringLiteral("=restrict"), QStringLiteral("=no action"));
  // Sorting must follow the replacement: changing "=restrict" to "=no action" can move a line to
  // another place in the order.
  lines.sort();
  return lines;
}

// Holds what the three engine tests share: the hook that turns foreign keys into links, a way to
// connect a model to a prepared database, and a SQLite copy of the fixture that serves as the
// reference for the other two engines.
class MusicStoreModel : public ::testing::Test {
protected:
  // The hook belongs to the class, not to one database object, so it must be in place before a
  // model connects, and TearDown must take it away again or later tests in the same program would
  // run with it.
  void SetUp() override { QRXDatabase::applicationHooks().DefineLinks = qrxtest::defineLinksFromForeignKeys; }
  void TearDown() override { QRXDatabase::applicationHooks().DefineLinks = nullptr; }

  // The connection and the local flag are set before Connect is called. A failure is recorded with
  // EXPECT because ASSERT cannot be used in a function that returns a value; the object is
  // returned either way.
  std::shared_ptr<CountingDatabase> connect(const DatabasePtr& conn, bool local) {
    auto db = std::make_shared<CountingDatabase>();
    db->mDatabase = conn;
    db->IsLocale = local;
    EXPECT_TRUE(db->Connect());
    return db;
  }

  // Call it once per test: the file name is fixed, so a second call would meet the first database.
  // The tables are created before connect(), so the model finds them complete.
  std::shared_ptr<CountingDatabase> sqlite() {
    auto conn = SQLiteDatabase::create(dir.filePath(QStringLiteral("music.sqlite")));
    EXPECT_TRUE(conn->CreateDatabaseFile());
    QString error;
    EXPECT_TRUE(fixtures::createMusicStore(*conn, fixtures::MusicStoreScale(), &error)) << error.toStdString();
    return connect(conn, true);
  }

  // GoogleTest builds a new fixture object for each test, so each gets its own directory. It is
  // removed with the fixture, after the databases local to the test body are gone.
  QTemporaryDir dir;
};

}  // namespace

TEST_F(MusicStoreModel, SQLiteModel) {
  auto db = sqlite();
  EXPECT_EQ(db->GetListOfTablesNames().size(), fixtures::musicStoreTables().size());
  // sqlite_sequence is the engine's, not the database's.
  ASSERT_TRUE(db->SQLSelect(QStringLiteral("select 1 from sqlite_sequence")));
  // The select above proves that sqlite_sequence exists, so equal counts mean it was filtered out
  // and not merely absent.
  EXPECT_EQ(db->CountTables(), fixtures::musicStoreTables().size());
  auto album = db->GetTable(QStringLiteral("album"));
  ASSERT_TRUE(album);
  auto albumId = album->GetField(QStringLiteral("AlbumId"));
  EXPECT_TRUE(albumId->IsPrimary);
  EXPECT_TRUE(albumId->AutoIncrement);
  EXPECT_EQ(album->ForeignKeyDefinitionString.size(), 1);
  auto title = album->GetField(QStringLiteral("Title"));
  EXPECT_TRUE(title->IsaString());
  EXPECT_GT(title->Length, 0);
  auto playlisttrack = db->GetTable(QStringLiteral("playlisttrack"));
  // A link row is addressed by its own key; its pair of references is unique, not the key.
  EXPECT_TRUE(playlisttrack->GetField(QStringLiteral("PlaylistTrackId"))->IsPrimary);
  EXPECT_FALSE(playlisttrack->GetField(QStringLiteral("PlaylistId"))->IsPrimary);
  EXPECT_FALSE(playlisttrack->GetField(QStringLiteral("TrackId"))->IsPrimary);
  EXPECT_GT(db->CountLinks(), 5);
  // The argument is the table at the far end of the link, and the answer is the column there, not
  // the one in album.
  EXPECT_EQ(album->GetLinkedTableDestField(QStringLiteral("artist")), QStringLiteral("ArtistId"));
  EXPECT_EQ(album->CountRecords(false), fixtures::MusicStoreScale().albums);
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
}

TEST_F(MusicStoreModel, PostgreSQLGivesTheSameModel) {
  QRX_REQUIRE_PG();
  qrxtest::PgScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  auto conn = PostgreSQLDatabase::create();
  conn->setConnectionString(scratch.conninfo());
  ASSERT_TRUE(conn->Connect());
  QString error;
  ASSERT_TRUE(fixtures::createMusicStore(*conn, fixtures::MusicStoreScale(), &error)) << error.toStdString();
  // The connection that filled the tables is closed because connect() opens the same object again
  // through the model.
  conn->Close();
  auto pg = connect(conn, false);
  auto local = sqlite();
  // Joining the lines into one string lets GoogleTest print a line-by-line difference when the
  // models disagree.
  EXPECT_EQ(describe(*pg).join(QLatin1Char('\n')).toStdString(),
            describe(*local).join(QLatin1Char('\n')).toStdString());
  EXPECT_EQ(linkLines(*pg).join(QLatin1Char('\n')).toStdString(),
            linkLines(*local).join(QLatin1Char('\n')).toStdString());
  auto albumId = pg->GetField(QStringLiteral("album.albumid"));
  ASSERT_TRUE(albumId);
  // PostgreSQL names the sequence of a serial column table_column_seq: album and albumid give
  // album_albumid_seq.
  EXPECT_EQ(albumId->postgres_sequence_name, QStringLiteral("album_albumid_seq"));
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();

  // Five catalogue queries, whatever the number of tables.
  pg->statements.clear();
  // The list is cleared first, or the statements sent while connecting would be counted with those
  // of the refresh.
  pg->Refresh(true);
  EXPECT_EQ(pg->statements.size(), 5);
}

TEST_F(MusicStoreModel, MariaDBGivesTheSameModel) {
  QRX_REQUIRE_MYSQL();
  qrxtest::MySQLScratchDatabase scratch;
  ASSERT_TRUE(scratch.ok());
  const qrxtest::MySQLParams p = scratch.params();
  auto conn = MySQLCommunityServer::create();
  conn->setHost(p.host);
  conn->setPort(p.port);
  conn->setUserName(p.user);
  conn->setPassword(p.password);
  conn->setDatabaseName(p.database);
  ASSERT_TRUE(conn->Connect());
  QString error;
  ASSERT_TRUE(fixtures::createMusicStore(*conn, fixtures::MusicStoreScale(), &error)) << error.toStdString();
  conn->Close();
  auto my = connect(conn, false);
  auto local = sqlite();
  EXPECT_EQ(describe(*my).join(QLatin1Char('\n')).toStdString(),
            describe(*local).join(QLatin1Char('\n')).toStdString());
  EXPECT_EQ(linkLines(*my).join(QLatin1Char('\n')).toStdString(),
            linkLines(*local).join(QLatin1Char('\n')).toStdString());
  EXPECT_TRUE(qrxtest::doubles().dialogs->shownTexts().isEmpty())
      << qrxtest::doubles().dialogs->shownTexts().join('|').toStdString();
  // Only this object's record is cleared and counted; the SQLite model keeps a separate one, so
  // its queries cannot disturb the number.
  my->statements.clear();
  my->Refresh(true);
  EXPECT_EQ(my->statements.size(), 5);
}
