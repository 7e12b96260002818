// Backups of the local database files with a pinned clock: the names and
// dates of the copies, which databases are copied, a file another
// connection is writing in WAL mode, the pruning of old copies beside files
// that are not backups, failures reported, and the timer.
#include "AppTestSupport.h"

#include "app/QRXBackupTimer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using apptest::AppTest;
using namespace QRXDatabaseModule;

class BackupTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("backups")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data")));
    backups = QDir(dir.filePath(QStringLiteral("backups")));
    program = &makeApp();
    program->realBackup = true;
    qrxtest::doubles().clock->current = moment;
    Utilitaires::SetPrefValue(QStringLiteral("ChooseFileButtonBackupFolder"), QFileInfo(backups.path()), false);
  }

  // An SQLite file with a few rows of a table whose DDL spans lines.
  QString createFile(const QString& name, int rows) {
    const QString path = dir.filePath(QStringLiteral("data/") + name);
    auto db = SQLiteDatabase::create(path);
    EXPECT_TRUE(db->CreateDatabaseFile());
    EXPECT_TRUE(db->SQLExecute(
        QStringLiteral("CREATE TABLE \"the tracks; all\" (id INTEGER PRIMARY KEY,\n  title VARCHAR(200) NOT NULL,\n"
                       "  price NUMERIC(8,2), added DATETIME, cover BLOB);"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)\n"
                       "INSERT INTO \"the tracks; all\" (title, price) SELECT 'track ' || i, i * 0.5 FROM n;")
            .arg(rows)));
    db->Close();
    return path;
  }
  void registerFile(const QString& path) { QRXAppendDatabase(SQLiteDatabase::create(path), QString(), false); }
  QStringList backupNames() const {
    return backups.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  }
  static qint64 rowsIn(const QString& path) {
    auto db = SQLiteDatabase::create(path);
    if (!db->Connect()) return -1;
    auto set = db->SQLSelect(QStringLiteral("SELECT count(*) FROM \"the tracks; all\""));
    const qint64 n = set ? set->IdxField(1).Int64Value() : -1;
    db->Close();
    return n;
  }
  // A file of the backup folder with that modification time.
  void placeFile(const QString& name, const QDateTime& modified) {
    QFile file(backups.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.flush();  // a write after the date would change it again
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  }
  QStringList alerts() const { return qrxtest::doubles().dialogs->shownTexts(); }

  const QDateTime moment = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
  QDir backups;
  apptest::ScriptedApp* program = nullptr;
};

TEST_F(BackupTest, EachLocalFileIsCopiedUnderItsNameAndTheMomentWhichIsAlsoItsDate) {
  const QString music = createFile(QStringLiteral("music.sqlite"), 40);
  const QString shop = createFile(QStringLiteral("the shop; 2.db"), 3);
  registerFile(music);
  registerFile(shop);
  // Skipped: a server database, and a local one without a file.
  auto server = std::make_shared<QRXDatabase>();
  server->mFolderItem = music;
  QRXAppendDatabase(server);
  auto fileless = std::make_shared<QRXDatabase>();
  fileless->IsLocale = true;
  QRXAppendDatabase(fileless);

  program->DoesBackup();
  EXPECT_EQ(backupNames(), (QStringList{"music.sqlite 2024-03-05 140709", "the shop; 2.db 2024-03-05 140709"}));
  for (const QString& source : {music, shop}) {
    const QString copy = backups.filePath(QFileInfo(source).fileName() + QStringLiteral(" 2024-03-05 140709"));
    QFile a(source), b(copy);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_EQ(QFileInfo(copy).lastModified(), moment);
  }
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join('|').toStdString();

  // Within the same second the copy is replaced, not doubled.
  program->DoesBackup();
  EXPECT_EQ(backupNames().size(), 2);
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(BackupTest, WithoutAFolderNothingIsCopiedAndNothingSaid) {
  registerFile(createFile(QStringLiteral("music.sqlite"), 1));
  Utilitaires::SetPrefValue(QStringLiteral("ChooseFileButtonBackupFolder"), QString(), false);
  program->DoesBackup();
  EXPECT_TRUE(backupNames().isEmpty());
  EXPECT_TRUE(alerts().isEmpty());
}

// Rows committed by another connection that still sit in its write-ahead
// log are in the copy: the copy is of the database, not of a stale file.
TEST_F(BackupTest, RowsStillInAnotherConnectionsWriteAheadLogAreInTheCopy) {
  const QString music = createFile(QStringLiteral("music.sqlite"), 10);
  auto writer = SQLiteDatabase::create(music);
  ASSERT_TRUE(writer->Connect());
  ASSERT_TRUE(writer->SQLExecute(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;")));
  ASSERT_TRUE(writer->SQLExecute(
      QStringLiteral("INSERT INTO \"the tracks; all\" (title) VALUES ('late one'), ('late two'), ('it''s late');")));
  ASSERT_GT(QFileInfo(music + QStringLiteral("-wal")).size(), 0);
  registerFile(music);
  program->DoesBackup();
  EXPECT_EQ(rowsIn(backups.filePath(QStringLiteral("music.sqlite 2024-03-05 140709"))), 13);
  EXPECT_TRUE(alerts().isEmpty()) << alerts().join('|').toStdString();
  // The writer goes on after the copy.
  EXPECT_TRUE(writer->SQLExecute(QStringLiteral("INSERT INTO \"the tracks; all\" (title) VALUES ('after');")));
  writer->Close();
}

// A writer in the middle of a transaction when the backup starts: the copy
// waits for its commit and holds all of it, in either journal mode.
TEST_F(BackupTest, TheCopyWaitsForAWriterAndHoldsItsWholeTransaction) {
  for (const char* mode : {"DELETE", "WAL"}) {
    const QString music = createFile(QStringLiteral("music %1.sqlite").arg(QLatin1String(mode)), 10);
    {
      auto db = SQLiteDatabase::create(music);
      ASSERT_TRUE(db->Connect());
      ASSERT_TRUE(db->SQLExecute(QStringLiteral("PRAGMA journal_mode=%1;").arg(QLatin1String(mode))));
      db->Close();
    }
    QRXDisconnect();
    registerFile(music);
    std::atomic<bool> locked{false};
    std::thread writer([&] {
      auto db = SQLiteDatabase::create(music);
      if (!db->Connect()) return;
      db->SQLExecute(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO \"the tracks; all\" (title) VALUES ('one');"));
      locked = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      db->SQLExecute(QStringLiteral("INSERT INTO \"the tracks; all\" (title) VALUES ('two'); COMMIT;"));
      db->Close();
    });
    while (!locked) std::this_thread::yield();
    program->DoesBackup();
    writer.join();
    const QString copy = backups.filePath(QFileInfo(music).fileName() + QStringLiteral(" 2024-03-05 140709"));
    EXPECT_EQ(rowsIn(copy), 12) << mode;
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join('|').toStdString();
  }
}

TEST_F(BackupTest, FailuresAreReportedAndTheOtherDatabasesStillCopied) {
  const QString gone = createFile(QStringLiteral("gone.sqlite"), 1);
  const QString music = createFile(QStringLiteral("music.sqlite"), 1);
  registerFile(gone);
  registerFile(music);
  ASSERT_TRUE(QFile::remove(gone));
  program->DoesBackup();
  EXPECT_EQ(backupNames(), QStringList{"music.sqlite 2024-03-05 140709"});
  ASSERT_EQ(alerts().size(), 1);
  EXPECT_TRUE(alerts().first().startsWith("The backup could not be made: gone.sqlite"))
      << alerts().first().toStdString();

  // A folder that is gone: each copy fails and says so.
  qrxtest::installFreshDoubles();
  Utilitaires::SetPrefValue(QStringLiteral("ChooseFileButtonBackupFolder"),
                            QFileInfo(dir.filePath(QStringLiteral("gone folder"))), false);
  program->DoesBackup();
  EXPECT_EQ(alerts().size(), 2) << alerts().join('|').toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("gone folder"))));
}

TEST_F(BackupTest, PruningKeepsTheNewestCopiesOfEachDatabaseAndLeavesOtherFilesAlone) {
  struct Case {
    QString keeps;   // CheckBoxBackupXKeeps
    QString number;  // TextFieldBackupNbBackup
    int expectedMusicCopies;
  };
  const std::vector<Case> cases = {
      {"1", "2", 2},   {"1", "2.9", 2}, {"1", "1", 1},  {"1", "10", 4}, {"1", "", 4},
      {"1", "abc", 4}, {"1", "0", 4},   {"1", "-3", 4}, {"0", "1", 4},
  };
  registerFile(createFile(QStringLiteral("music.sqlite"), 2));
  for (const Case& c : cases) {
    for (const QString& name : backupNames()) QFile::remove(backups.filePath(name));
    // Three older copies, named in an order their dates do not follow.
    placeFile(QStringLiteral("music.sqlite 2024-03-01 090000"), moment.addDays(-2));
    placeFile(QStringLiteral("music.sqlite 2024-02-01 090000"), moment.addDays(-3));
    placeFile(QStringLiteral("music.sqlite 2024-03-04 090000"), moment.addDays(-1));
    // Not backups of a registered database.
    placeFile(QStringLiteral("other.sqlite 2020-01-01 000000"), moment.addYears(-4));
    placeFile(QStringLiteral("notes.txt"), moment.addYears(-5));
    placeFile(QStringLiteral("music.sqlite 2020-01-01 000000.bak"), moment.addYears(-4));
    Utilitaires::SetPrefValue(QStringLiteral("CheckBoxBackupXKeeps"), c.keeps, false);
    Utilitaires::SetPrefValue(QStringLiteral("TextFieldBackupNbBackup"), c.number, false);

    program->DoesBackup();
    const QStringList names = backupNames();
    const QStringList music = names.filter(
        QRegularExpression(QStringLiteral("^music\\.sqlite \\d{4}-\\d\\d-\\d\\d \\d{6}$")));
    EXPECT_EQ(music.size(), c.expectedMusicCopies) << c.number.toStdString() << " " << names.join('|').toStdString();
    // The newest copies stay: this run's and the latest older ones.
    EXPECT_TRUE(music.contains("music.sqlite 2024-03-05 140709")) << c.number.toStdString();
    if (c.expectedMusicCopies == 2) {
      EXPECT_TRUE(music.contains("music.sqlite 2024-03-04 090000"));
    }
    for (const char* other : {"other.sqlite 2020-01-01 000000", "notes.txt", "music.sqlite 2020-01-01 000000.bak"})
      EXPECT_TRUE(names.contains(QString::fromLatin1(other))) << other;
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join('|').toStdString();
  }
}

TEST_F(BackupTest, TheTimerBacksUpThroughTheRunningApplication) {
  program->realBackup = false;
  QRXBackupTimer timer(60000);
  EXPECT_EQ(timer.interval(), 60000);
  EXPECT_FALSE(timer.isSingleShot());
  timer.Action();
  EXPECT_EQ(program->events, QStringList{"backup"});
  // A time-out runs the same action.
  timer.setInterval(5);
  timer.start();
  QTest::qWait(60);
  timer.stop();
  EXPECT_GE(program->events.count("backup"), 2);
}

}  // namespace
