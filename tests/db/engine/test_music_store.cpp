// The music-store fixture on each engine: every table filled to its scale,
// keys that hold, invoice totals that add up, and rows that regenerate
// identically.
#include "EngineTestConnection.h"

#include "fixtures/MusicStore.h"

#include <gtest/gtest.h>

using enginetest::Engine;

namespace {

class MusicStoreFixture : public ::testing::TestWithParam<Engine> {};

qint64 scalar(Database& db, const QString& sql) {
  RecordSetPtr rows = db.SQLSelect(sql);
  EXPECT_TRUE(rows) << sql.toStdString() << ": " << db.ErrorMessage().toStdString();
  return rows && !rows->IsEOF() ? rows->IdxField(1).IntegerValue() : -1;
}

TEST_P(MusicStoreFixture, FillsEveryTableConsistently) {
  if (GetParam() == Engine::PostgreSQL) QRX_REQUIRE_PG();
  if (GetParam() == Engine::MariaDB) QRX_REQUIRE_MYSQL();
  enginetest::TestDatabase test(GetParam());
  ASSERT_TRUE(test.available());
  DatabasePtr db = test.connect();
  ASSERT_TRUE(db);
  const fixtures::MusicStoreScale scale = fixtures::MusicStoreScale::forTracks(300);
  QString error;
  ASSERT_TRUE(fixtures::createMusicStore(*db, scale, &error)) << error.toStdString();

  for (const QString& table : fixtures::musicStoreTables()) {
    SCOPED_TRACE(table.toStdString());
    EXPECT_GT(scale.rowsIn(table), 0);
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM ") + table), scale.rowsIn(table));
  }
  // Foreign keys point at existing rows (the engines enforce them on the
  // servers; SQLite's are checked here).
  EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM track t LEFT JOIN album a ON a.AlbumId = t.AlbumId "
                                       "WHERE a.AlbumId IS NULL")),
            0);
  EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM invoiceline l LEFT JOIN track t ON t.TrackId = l.TrackId "
                                       "WHERE t.TrackId IS NULL")),
            0);
  // Each invoice's total is the sum of its lines, to the cent.
  EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM invoice i WHERE i.Total * 100 <> (SELECT "
                                       "SUM(l.UnitPrice * l.Quantity * 100) FROM invoiceline l WHERE l.InvoiceId = "
                                       "i.InvoiceId)")),
            0);
  // The demonstration's joins work as written.
  EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM track JOIN album USING (albumid) JOIN artist USING "
                                       "(artistid) JOIN genre USING (genreid)")),
            scale.tracks);

  // What was stored is what the generator gives, NULLs and quotes included.
  RecordSetPtr artist = db->SQLSelect(QStringLiteral("SELECT ArtistId, Name FROM artist WHERE ArtistId = 8"));
  ASSERT_TRUE(artist);
  const QVariantList expected = fixtures::musicStoreRow(QStringLiteral("artist"), 7, scale);
  EXPECT_EQ(artist->IdxField(2).StringValue(), expected[1].toString());
  EXPECT_TRUE(expected[1].toString().startsWith(QLatin1String("O'")));
  RecordSetPtr tracks = db->SQLSelect(
      QStringLiteral("SELECT TrackId, Composer, UnitPrice FROM track ORDER BY TrackId"));
  ASSERT_TRUE(tracks);
  qint64 nulls = 0;
  for (qint64 n = 0; !tracks->IsEOF(); tracks->MoveNext(), ++n) {
    const QVariantList row = fixtures::musicStoreRow(QStringLiteral("track"), n, scale);
    EXPECT_EQ(tracks->IdxField(2).IsNull(), row[5].isNull());
    EXPECT_EQ(tracks->IdxField(3).CurrencyValue(), qRound64(row[8].toString().toDouble() * 10000));
    nulls += tracks->IdxField(2).IsNull() ? 1 : 0;
  }
  EXPECT_GT(nulls, 0);

  // New rows get keys after the generated ones.
  ASSERT_TRUE(db->SQLExecute(QStringLiteral("INSERT INTO genre (Name) VALUES ('Added')")));
  EXPECT_EQ(scalar(*db, QStringLiteral("SELECT MAX(GenreId) FROM genre")), scale.genres + 1);
}

TEST(MusicStoreSchema, DeclaresKeysAndForeignKeysOnEveryEngine) {
  for (int engine : {5, 6, 2}) {
    const QStringList schema = fixtures::musicStoreSchema(engine);
    ASSERT_EQ(schema.size(), fixtures::musicStoreTables().size());
    const QString text = schema.join(u'\n');
    EXPECT_TRUE(text.contains(QLatin1String("FOREIGN KEY (ArtistId) REFERENCES artist (ArtistId)")));
    // Every table, the link table too, has a one-column key; the link's pair is unique.
    EXPECT_FALSE(text.contains(QLatin1String("PRIMARY KEY (")));
    EXPECT_TRUE(text.contains(QLatin1String("UNIQUE (PlaylistId, TrackId)")));
    EXPECT_EQ(text.count(QLatin1String("PRIMARY KEY")), schema.size());
  }
}

INSTANTIATE_TEST_SUITE_P(AllEngines, MusicStoreFixture,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL, Engine::MariaDB),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return enginetest::engineName(info.param).toStdString();
                         });

}  // namespace
