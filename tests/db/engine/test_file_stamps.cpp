// The stamp by which the file check knows a database untouched since it
// was last found sound: whatever writes, replaces, restores or moves the
// file, or leaves a log beside it, changes the stamp, even when the bytes,
// the length and the modification time are put back as they were; the
// check then reads the file whole again and finds its damage.
#include "db/engine/SQLiteDatabase.h"
#include "db/engine/SQLiteFileCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// A file of a few hundred pages: one table of rows wide enough that the
// pages past the first hold them.
void storeFile(const QString& path) {
  auto db = SQLiteDatabase::create(path);
  ASSERT_TRUE(db->CreateDatabaseFile());
  ASSERT_TRUE(
      db->SQLExecute(QStringLiteral("CREATE TABLE \"a table\" (id INTEGER PRIMARY KEY,\n  name TEXT NOT NULL)")));
  ASSERT_TRUE(
      db->SQLExecute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                    "1500) INSERT INTO \"a table\" (name) SELECT printf('%.300c', 'x') FROM n")));
  db->Close();
}

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// The modification time put back to what it was.
void restoreModified(const QString& path, const struct timespec& modified) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TEST(FileStamps, EveryTouchChangesTheStampEvenWithBytesAndTimesPutBack) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("it's a; \"store\".sqlite"));
  storeFile(path);
  const QByteArray bytes = bytesOf(path);
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
  const struct timespec modified = status.st_mtim;

  struct Touch {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Touch> touches = {
      {"the same bytes written again, the time put back",
       [&] {
         writeBytes(path, bytes);
         restoreModified(path, modified);
       }},
      {"a copy put in its place, the time put back",
       [&] {
         const QString copy = path + QStringLiteral(".copy");
         QFile::copy(path, copy);
         QFile::remove(path);
         QFile::rename(copy, path);
         restoreModified(path, modified);
       }},
      {"a row written through SQLite",
       [&] {
         auto db = SQLiteDatabase::create(path);
         ASSERT_TRUE(db->Connect());
         ASSERT_TRUE(db->SQLExecute(QStringLiteral("UPDATE \"a table\" SET name = 'y' WHERE id = 7")));
         db->Close();
       }},
      {"a log left beside it", [&] { writeBytes(path + QStringLiteral("-wal"), QByteArray()); }},
      {"the log gone again", [&] { QFile::remove(path + QStringLiteral("-wal")); }},
  };
  for (const Touch& touch : touches) {
    SCOPED_TRACE(touch.what);
    const QByteArray before = SQLiteFileCheck::stampOf(path);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(SQLiteFileCheck::stampOf(path), before);  // looking changes nothing
    // File times move with the system's clock tick (a few milliseconds):
    // the touch comes a tick after the stamp, as anything after a close does.
    QThread::msleep(20);
    touch.apply();
    EXPECT_NE(SQLiteFileCheck::stampOf(path), before);
  }
  EXPECT_TRUE(SQLiteFileCheck::stampOf(folder.filePath(QStringLiteral("gone.sqlite"))).isEmpty());
}

// A file whose pages are written over in place, its length kept: the
// check given the stamp the file had before finds the damage; given the
// stamp it has now (as if it had been found sound so), it trusts it.
TEST(FileStamps, TheCheckReadsAFileWholeUnlessItsStampIsTheSoundOne) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("store.sqlite"));
  storeFile(path);
  const SQLiteFileCheck first = SQLiteFileCheck::of(path);
  ASSERT_EQ(first.state, SQLiteFileCheck::State::Usable);
  EXPECT_TRUE(first.wholeChecked);
  const QByteArray sound = SQLiteFileCheck::stampOf(path);
  const SQLiteFileCheck trusted = SQLiteFileCheck::of(path, sound);
  EXPECT_EQ(trusted.state, SQLiteFileCheck::State::Usable);
  EXPECT_TRUE(trusted.wholeChecked);
  EXPECT_EQ(trusted.tables, first.tables);

  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(3 * 4096);
    file.write(QByteArray(8 * 4096, '\x5a'));
  }
  EXPECT_EQ(SQLiteFileCheck::of(path).state, SQLiteFileCheck::State::Damaged);
  EXPECT_EQ(SQLiteFileCheck::of(path, sound).state, SQLiteFileCheck::State::Damaged);
  EXPECT_EQ(SQLiteFileCheck::of(path, SQLiteFileCheck::stampOf(path)).state, SQLiteFileCheck::State::Usable);
}

}  // namespace
