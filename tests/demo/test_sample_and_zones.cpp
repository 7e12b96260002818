// The sample database's first run and the transparent zones' pressed
// picture, in pixels.
#include "DemoTestSupport.h"

#include "db/engine/RecordSet.h"
#include "db/engine/SQLiteDatabase.h"
#include "demo/QRXTransparentButton.h"
#include "demo/WindowStructure.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

using demotest::DataFolder;
using demotest::q;

// ------------------------------------------------------ sample database

class SampleDatabaseTest : public ::testing::Test {
protected:
  // Each test keeps its preferences under its own temporary folder, so nothing is read from or
  // written to the preferences of the person running the tests.
  void SetUp() override { Preference::overrideConfigFolder(dir.filePath(QStringLiteral("config"))); }
  void TearDown() override {
    // The preference store is static and outlives the fixture. Without this reset the next test
    // would start with the location this one chose.
    Utilitaires::mLocalPreferences.reset();
    Preference::overrideConfigFolder(QString());
  }
  // GoogleTest builds a new fixture for each test, so each starts with an empty folder, which is
  // removed with its content when the fixture is destroyed, after TearDown.
  QTemporaryDir dir;
};

TEST_F(SampleDatabaseTest, TheFirstRunWritesTheWholeSampleAndLaterRunsKeepIt) {
  // Neither "data" nor "deeper" exists yet, so the first run can only succeed if it also creates
  // the missing folders.
  const QString path = dir.filePath(QStringLiteral("data/deeper/MusicStore.sqlite"));
  const musicstore::MusicStoreScale scale = musicstore::MusicStoreScale::forTracks(200);
  QString error;
  ASSERT_TRUE(musicstore::ensureSampleDatabase(path, scale, &error)) << error.toStdString();
  // The exact list matters: a journal or a temporary file left beside the database would be a
  // second entry and fail the comparison.
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{q("MusicStore.sqlite")});
  auto db = SQLiteDatabase::create(path);
  ASSERT_TRUE(db->Connect());
  for (const QString& table : musicstore::musicStoreTables()) {
    RecordSetPtr count = db->SQLSelect(q("select count(*) from ") + table);
    // IdxField counts columns from 1, so this is the single count(*) value, compared with the rows
    // the scale promises for that table.
    EXPECT_EQ(count->IdxField(1).IntegerValue(), scale.rowsIn(table)) << table.toStdString();
  }
  // A link row is one record with its own key; the pair stays unique.
  EXPECT_FALSE(db->SQLExecute(q("INSERT INTO playlisttrack (PlaylistId, TrackId) "
                                "SELECT PlaylistId, TrackId FROM playlisttrack LIMIT 1")));
  // Stands for a user's change between two runs. Only tracks that no playlist or invoice line
  // refers to are deleted, so no link is left dangling. The later count needs at least one such
  // track above 150.
  EXPECT_TRUE(db->SQLExecute(q("DELETE FROM track WHERE TrackId NOT IN (SELECT TrackId FROM playlisttrack) AND "
                               "TrackId NOT IN (SELECT TrackId FROM invoiceline) AND TrackId > 150")));
  // Closed before the size is taken, so that the figure kept for the last check is not read while
  // a connection still has the file open.
  db->Close();
  const qint64 sizeAfterChange = QFileInfo(path).size();
  ASSERT_TRUE(musicstore::ensureSampleDatabase(path, scale, &error));
  auto again = SQLiteDatabase::create(path);
  ASSERT_TRUE(again->Connect());
  // This is the check that tells a kept file from a rewritten one: a second filling would bring
  // the count back to the full 200 tracks.
  EXPECT_LT(again->SQLSelect(q("select count(*) from track"))->IdxField(1).IntegerValue(), scale.tracks);
  again->Close();
  EXPECT_EQ(QFileInfo(path).size(), sizeAfterChange);
}

TEST_F(SampleDatabaseTest, AFailedFirstRunLeavesNothingBehind) {
  // A plain file stands where the path needs a folder. Creating the folder then fails whatever
  // rights the test runs with, which a read-only folder would not ensure.
  QFile blocker(dir.filePath(QStringLiteral("plain file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString path = dir.filePath(QStringLiteral("plain file/MusicStore.sqlite"));
  QString error;
  EXPECT_FALSE(musicstore::ensureSampleDatabase(path, musicstore::MusicStoreScale::forTracks(20), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(SampleDatabaseTest, TheLocationIsPointedAtTheSampleOnlyWhenNoneWasChosen) {
  App program;  // the preference file is the application's
  Utilitaires::InitPreferences();
  // The path is only recorded here and no such file exists, so the test covers the preferences
  // alone and opens no database.
  musicstore::pointLocationPreferencesAt(q("/data/first/MusicStore.sqlite"));
  EXPECT_TRUE(QRXDatabaseModule::QRXDatabasePreferenceExists());
  EXPECT_TRUE(Utilitaires::GetPrefBoolValue(q("baselocalechoice0")));
  EXPECT_EQ(Utilitaires::GetPrefFolderItemValue(q("baselocalepath")).filePath(), q("/data/first/MusicStore.sqlite"));
  // All three are in the file: a store read afresh finds them.
  Utilitaires::InitPreferences();
  EXPECT_TRUE(Utilitaires::GetPrefBoolValue(q("baselocalechoice0")));
  EXPECT_TRUE(Utilitaires::GetPrefBoolValue(q("qrx-connect-databases")));
  EXPECT_EQ(Utilitaires::GetPrefFolderItemValue(q("baselocalepath")).filePath(), q("/data/first/MusicStore.sqlite"));
  // A location the user chose stays.
  musicstore::pointLocationPreferencesAt(q("/data/second/MusicStore.sqlite"));
  EXPECT_EQ(Utilitaires::GetPrefFolderItemValue(q("baselocalepath")).filePath(), q("/data/first/MusicStore.sqlite"));
}

TEST_F(SampleDatabaseTest, BeforeTheApplicationOpensTheLocationIsWrittenToItsFile) {
  App program;
  // Unlike in the test above, InitPreferences has not run yet. The second call must still find
  // what the first one left and keep it, so the first path is the one expected below.
  musicstore::pointApplicationLocationAt(q("/data/first/MusicStore.sqlite"));
  musicstore::pointApplicationLocationAt(q("/data/second/MusicStore.sqlite"));
  Utilitaires::InitPreferences();  // what Open reads
  EXPECT_TRUE(QRXDatabaseModule::QRXDatabasePreferenceExists());
  EXPECT_TRUE(Utilitaires::GetPrefBoolValue(q("baselocalechoice0")));
  EXPECT_EQ(Utilitaires::GetPrefFolderItemValue(q("baselocalepath")).filePath(), q("/data/first/MusicStore.sqlite"));
}

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// The sample is written on the very first run only: once a location was
// chosen, a missing file is left for the start-up to say, never replaced
// by a fresh sample that would pass for the user's data.
TEST_F(SampleDatabaseTest, OnlyTheFirstRunWritesASample) {
  // Must come before the default path is asked for: the sample's location is expected to follow
  // this folder for as long as the object lives.
  const DataFolder data(dir.filePath(QStringLiteral("data")));
  App program;
  const QString sample = musicstore::defaultSampleDatabasePath();
  // Stops the test if the default path lies outside the temporary folder, because the file at that
  // path is deleted further down.
  ASSERT_TRUE(sample.startsWith(dir.path()));
  ASSERT_TRUE(musicstore::prepareSampleDatabase());
  EXPECT_TRUE(QFileInfo::exists(sample));
  Utilitaires::InitPreferences();
  EXPECT_EQ(Utilitaires::GetPrefFolderItemValue(q("baselocalepath")).filePath(), sample);

  ASSERT_TRUE(QFile::remove(sample));  // the data folder moved away
  // Success is expected although the file is gone: a location already chosen decides that this is
  // not a first run, not the presence of the file.
  ASSERT_TRUE(musicstore::prepareSampleDatabase());
  EXPECT_FALSE(QFileInfo::exists(sample));
  Utilitaires::InitPreferences();
  EXPECT_EQ(Utilitaires::GetPrefFolderItemValue(q("baselocalepath")).filePath(), sample);
}

// A new sample the user asks for goes under a name no file holds: a file
// already there, damaged or not, is left as it is; the location points at
// the new one.
TEST_F(SampleDatabaseTest, ANewSampleNeverReplacesAFile) {
  const DataFolder data(dir.filePath(QStringLiteral("data")));
  App program;
  Utilitaires::InitPreferences();
  const QString first = musicstore::defaultSampleDatabasePath();
  // Opening a QFile for writing does not create missing folders, and no sample has been written
  // yet to create this one.
  QDir().mkpath(QFileInfo(first).absolutePath());
  {
    // The inner block closes the file at its end, so the bytes are on disk before the new sample
    // is made.
    QFile damaged(first);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // These 15 bytes are the start of an SQLite header and nothing more, so the file looks like a
    // database but cannot serve as one.
    damaged.write("SQLite format 3");
  }
  QString error;
  const std::optional<QString> made = musicstore::makeNewSampleDatabase(&error);
  ASSERT_TRUE(made) << error.toStdString();
  // The plain name is taken by the damaged file, so the new sample gets the number 2.
  EXPECT_EQ(QFileInfo(*made).fileName(), q("MusicStore 2.sqlite"));
  EXPECT_EQ(bytesOf(first), QByteArray("SQLite format 3"));
  auto db = SQLiteDatabase::create(*made);
  ASSERT_TRUE(db->Connect());
  EXPECT_EQ(db->SQLSelect(q("select count(*) from track"))->IdxField(1).IntegerValue(),
            musicstore::sampleScale().tracks);
  db->Close();
  // Written to the file at once: a store read afresh finds it.
  Utilitaires::InitPreferences();
  EXPECT_TRUE(Utilitaires::GetPrefBoolValue(q("baselocalechoice0")));
  EXPECT_EQ(Utilitaires::GetPrefFolderItemValue(q("baselocalepath")).filePath(), *made);
}

// ------------------------------------------------------------ zones

// A picture well 300 × 200 whose every pixel differs from its neighbours.
QImage pattern() {
  QImage image(300, 200, QImage::Format_RGB32);
  // A step to the right changes red by 1 and blue by 7, a step down changes green by 1 and blue by
  // 3, modulo 256, so a snapshot shifted by one pixel shows. The pixel at (10, 20), for example,
  // is red 10, green 20 and blue 70 + 60 = 130.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
  return image;
}

class ZoneTest : public ::testing::Test {
protected:
  void SetUp() override {
    well.setPixmap(QPixmap::fromImage(pattern()));
    // The label has exactly the size of its picture, so a position in the label is the same
    // position in pattern() and the tests can compare the two directly.
    well.setGeometry(0, 0, 300, 200);
    well.show();
  }
  QLabel well;
  demotest::RunningClock clock;
};

TEST_F(ZoneTest, AHeldZoneShowsThePixelsUnderItInvertedWhereverItLies) {
  const QImage under = pattern();
  // One zone touches the top left corner, one lies inside, and one ends exactly at the bottom
  // right corner, as 250 + 50 = 300 and 160 + 40 = 200.
  for (const QRect& place : {QRect(0, 0, 40, 30), QRect(120, 70, 55, 44), QRect(250, 160, 50, 40)}) {
    SCOPED_TRACE(place.x());
    auto* zone = new QRXTransparentButton(&well);
    zone->setGeometry(place);
    zone->show();
    QTest::mousePress(zone, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(zone->backPicture.size(), place.size());
    // The two opposite corners catch a shifted or cropped picture; (17, 11) lies inside even the
    // smallest zone, 40 × 30.
    for (const QPoint& p : {QPoint(0, 0), QPoint(place.width() - 1, place.height() - 1), QPoint(17, 11)}) {
      // The picture has the zone's coordinates, the pattern the well's. In the second zone (17,
      // 11) is (137, 81) of the well, with colour 137, 81, 178, so the held pixel must be 118,
      // 174, 77.
      const QRgb parent = under.pixel(place.topLeft() + p);
      const QRgb held = zone->backPicture.pixel(p);
      EXPECT_EQ(qRed(held), 255 - qRed(parent));
      EXPECT_EQ(qGreen(held), 255 - qGreen(parent));
      EXPECT_EQ(qBlue(held), 255 - qBlue(parent));
    }
    // Pixels outside the zone are the well's own.
    QImage shown(well.size(), QImage::Format_RGB32);
    well.render(&shown, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // Takes the pixel just left of the zone, or just right of it when the zone starts at column 0.
    // QRect::right() is the last column inside, 39 for the first zone, hence the + 1.
    const QPoint outside = place.x() > 0 ? QPoint(place.x() - 1, place.y()) : QPoint(place.right() + 1, 0);
    EXPECT_EQ(shown.pixel(outside), under.pixel(outside));
    QTest::mouseRelease(zone, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(zone->backPicture.isNull());
    // Deleted here and not left to the well, so that only one zone at a time lies on it.
    delete zone;
  }
}

TEST_F(ZoneTest, EachPressTakesAFreshSnapshotOfItsParent) {
  auto* zone = new QRXTransparentButton(&well);
  zone->setGeometry(10, 10, 20, 20);
  // This first press and release gives the zone a chance to keep an old picture, which the second
  // press must not show again.
  QTest::mousePress(zone, Qt::LeftButton, {}, QPoint(1, 1));
  QTest::mouseRelease(zone, Qt::LeftButton, {}, QPoint(1, 1));
  QImage white(300, 200, QImage::Format_RGB32);
  white.fill(Qt::white);
  well.setPixmap(QPixmap::fromImage(white));
  QTest::mousePress(zone, Qt::LeftButton, {}, QPoint(1, 1));
  // The mask drops the alpha byte, which is not under test. A picture kept from the first press
  // would show the pattern's (15, 15) inverted, which is 240, 240, 105 and not 0.
  EXPECT_EQ(zone->backPicture.pixel(5, 5) & 0xFFFFFF, 0u);  // white inverted is black
  QTest::mouseRelease(zone, Qt::LeftButton, {}, QPoint(1, 1));
}

TEST_F(ZoneTest, AReleaseRaisesActionOnceWhereverItHappensAfterTheZoneClears) {
  auto* zone = new QRXTransparentButton(&well);
  zone->setGeometry(100, 100, 30, 30);
  bool clearedFirst = false;
  int actions = 0;
  QObject::connect(zone, &QRXTransparentButton::Action, [&](QRXTransparentButton* sender) {
    ++actions;
    // Read inside the handler, because after the release returns nothing would tell whether the
    // picture was cleared before or after Action was raised.
    clearedFirst = sender == zone && sender->backPicture.isNull();
  });
  QTest::mousePress(zone, Qt::LeftButton, {}, QPoint(5, 5));
  // The position is relative to the zone, so this is (50, 190) on the well. An ordinary Qt button
  // would not click when released outside itself; this zone must still act.
  QTest::mouseRelease(zone, Qt::LeftButton, {}, QPoint(-50, 90));  // released outside the zone
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(clearedFirst);
  // A release without a press of this zone raises nothing.
  QTest::mouseRelease(zone, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(actions, 1);
}

TEST_F(ZoneTest, AZoneWithoutParentStaysUpAndStillActs) {
  QRXTransparentButton zone;
  zone.resize(20, 20);
  int actions = 0;
  QObject::connect(&zone, &QRXTransparentButton::Action, [&] { ++actions; });
  QTest::mousePress(&zone, Qt::LeftButton, {}, QPoint(5, 5));
  // With no parent there is nothing to take a picture of. Since Action must still follow, the zone
  // cannot use a non-null backPicture as its only sign of having been pressed.
  EXPECT_TRUE(zone.backPicture.isNull());
  QTest::mouseRelease(&zone, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(actions, 1);
}

TEST_F(ZoneTest, ThePointerIsTheFingerOverAZone) {
  auto* zone = new QRXTransparentButton(&well);
  // The events are built and sent by hand, so the result does not depend on where the real pointer
  // is.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(zone, &enter);
  EXPECT_EQ(zone->cursor().shape(), Qt::PointingHandCursor);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(zone, &leave);
  EXPECT_EQ(zone->cursor().shape(), Qt::ArrowCursor);
}

TEST(StructurePictureTest, EachTablesBoxLiesUnderItsZone) {
  const QImage picture = musicstore::drawStructurePicture();
  EXPECT_EQ(picture.size(), QSize(1129, 626));
  const QRgb background = qRgb(255, 255, 255);
  for (const musicstore::StructureZone& zone : musicstore::structureZones()) {
    SCOPED_TRACE(zone.name);
    // QRect::right() and bottom() are the last column and row inside the rectangle, left + width -
    // 1 and top + height - 1, so the checks below sample the zone's own edge pixels and not those
    // beyond.
    const QRect box(zone.left, zone.top, zone.width, zone.height);
    // The box's frame runs along the zone's edges; its title bar is dark.
    EXPECT_NE(picture.pixel(box.left(), box.center().y()), background);
    EXPECT_NE(picture.pixel(box.right(), box.center().y()), background);
    EXPECT_NE(picture.pixel(box.center().x(), box.bottom()), background);
    // Sampled 2 pixels in and 3 down, to land past the frame. White has a blue value of 255, so a
    // title bar that was not drawn fails the limit of 200.
    EXPECT_LT(qBlue(picture.pixel(box.left() + 2, box.top() + 3)), 200);
  }
  // A point between the boxes is blank.
  EXPECT_EQ(picture.pixel(5, 615), background);
}

}  // namespace
